/*
 * Connects the pages of the system options dialog with the stored configuration. The page objects
 * work on one shared Ui::CSysOptWidget: Load fills the controls from the configuration, IsModified
 * compares the two, and Save passes the control values through the setters and then stores them.
 * The decisions for the general, file and e-mail pages lie in SysOpt; the code here moves values
 * and carries out side effects such as the SDK time-out, time synchronisation and the status
 * monitor's folders. Load has to come before IsModified and Save, which take the controls as they
 * stand.
 */
#include "ui/SystemOption/SysOptPages.h"

#include <stdexcept>

#include <QFileDialog>
#include <QHeaderView>
#include <QTime>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/EmailSender.h"
#include "UiDataController/SystemStatusMonitor.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/Config/ConfigManager.h"
#include "ui/MainWindow/Common/SyncTimeMgr.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/EventModel.h"
#include "ui/SystemOption/KeyboardTableDelegate.h"
#include "ui/SystemOption/Model/KeyboardJoystickModel.h"
#include "ui/SystemOption/State/KeyMapRules.h"
#include "ui/SystemOption/SystemOptionWidget.h"
#include "ui_SysOptWidget.h"

namespace Orka6300 {

namespace {

// The settings hold 8-bit text and the widgets hold QString; these two convert at that border.
QString Unicode(const std::string& text) { return OrkaGUIToolkit::ConvertToUnicode(QByteArray::fromStdString(text)); }
std::string Bytes(const QString& text) { return OrkaGUIToolkit::ConvertFromUnicode(text).toStdString(); }

orka6300::CSystemConfig* System() { return GetConfigManager()->GetSystemConfig(); }

// The edited copy of the settings.
orka6300::SystemParamStruct StoredSystem()
{
    // Collected through the getters at each call, so a page compares against the configuration as
    // it is now, and setters called later do not alter the copy.
    orka6300::CSystemConfig* c = System();
    orka6300::SystemParamStruct s;
    s.LogRetentionTime = c->GetLogRetentionTime();
    s.DisplayScale = c->GetDisplayScale();
    s.InstantPlaybackTime = c->GetInstantPlaybackTime();
    s.NetworkPerformance = c->GetNetworkPerformance();
    s.PlayPerformance = c->GetPlayPerformance();
    s.EnableToolBar = c->GetEnableToolBar();
    s.EnableAutoLogin = c->GetEnableAutoLogin();
    s.PlaybackPriority = c->GetPlaybackPriority();
    s.EnableResumePreview = c->GetEnableResumePreview();
    s.EnableAutoChangeStreamType = c->GetEnableAutoChangeStreamType();
    s.EnableAutoSyncTime = c->GetEnableAutoSyncTime();
    s.SyncTime = c->GetSyncTime();
    s.COMJoystick = c->GetCOMJoystick();
    s.VideoSavedPath = c->GetVideoSavedPath();
    s.PictureSavedPath = c->GetPictureSavedPath();
    s.ProfileSavedPath = c->GetProfileSavedPath();
    s.MotionSoundFile = c->GetMotionSoundFile();
    s.VideoAbnormalSoundFile = c->GetVideoAbnormalSoundFile();
    s.AlarmInputSoundFile = c->GetAlarmInputSoundFile();
    s.DeviceAbnormalSoundFile = c->GetDeviceAbnormalSoundFile();
    s.OtherAlarmSoundFile = c->GetOtherAlarmSoundFile();
    return s;
}

orka6300::CEmailConfig* Email() { return GetConfigManager()->GetEmailConfig(); }

orka6300::EmailParamStruct StoredEmail() { return UiDataController::EmailParamOf(*Email()); }

// Serves both key config classes, which supply kCount and GetKey. The vector is indexed by key and
// holds function codes, the form the key table works with.
template <class Config>
std::vector<int> KeyMapOf(const Config* config)
{
    std::vector<int> map(Config::kCount);
    for (int i = 0; i < Config::kCount; ++i)
        map[i] = config->GetKey(i);
    return map;
}

// Sets just the keys that differ. Moving the function with code 2 from key 5 to key 6 changes two
// entries: key 5 becomes 0 and key 6 becomes 2. Both vectors need Config::kCount entries.
template <class Config>
void SetKeyMap(Config* config, const std::vector<int>& before, const std::vector<int>& after)
{
    for (int i = 0; i < Config::kCount; ++i)
        if (after[i] != before[i])
            config->SetKey(i, after[i]);
}

void FillCombo(QComboBox* box, const QStringList& texts)
{
    box->clear();
    box->addItems(texts);
}

// Texts and values are paired by index, so values must be at least as long as texts.
void FillComboWithData(QComboBox* box, const QStringList& texts, const QVector<int>& values)
{
    box->clear();
    for (int i = 0; i < texts.size(); ++i)
        box->addItem(texts[i], values[i]);
}

// Clearing first leaves the stored path as the single entry. CSysOptFileSettings::Save uses the
// same call to undo a rejected choice.
void LoadPathBox(OrkaGUIToolkit::CPathComboBox* box, const std::string& stored, QFileDialog::FileMode mode)
{
    box->clear();
    box->addItem(Unicode(stored));
    box->SetFileMode(mode);
}

} // namespace

// ---- Base -----------------------------------------------------------------

CBaseSysOpt::CBaseSysOpt(Ui::CSysOptWidget* ui, CSystemOptionWidget* dialog)
    : QWidget(nullptr), m_pUi(ui), m_pParentDlg(dialog)
{}

// The dialog is asked at each call, so the answer follows its present state. The page constructors
// hand it to their ApplyRight.
bool CBaseSysOpt::HasLocalParamRight() const { return m_pParentDlg->HasLocalParamRight(); }

// ---- General --------------------------------------------------------------

CSysOptSysInfo::CSysOptSysInfo(Ui::CSysOptWidget* ui, CSystemOptionWidget* dialog) : CBaseSysOpt(ui, dialog)
{
    ApplyRight(HasLocalParamRight());
}

// Qt disables the child widgets along with their parent, so one call covers the page.
void CSysOptSysInfo::ApplyRight(bool hasRight) { m_pUi->page_1->setEnabled(hasRight); }

bool CSysOptSysInfo::Load()
{
    const orka6300::SystemParamStruct stored = StoredSystem();
    const SysOpt::GeneralControls c = SysOpt::GeneralFromSettings(stored);
    // The texts pair by position with the 7, 15 and 30 days of LogRetentionDays; a change to one
    // list needs the same change in the other.
    FillComboWithData(m_pUi->m_pCmbLogRemainTime, {tr("A Week"), tr("Half a Month"), tr("A Month")},
                      SysOpt::LogRetentionDays());
    m_pUi->m_pCmbLogRemainTime->setCurrentIndex(c.logRetentionEntry);
    FillCombo(m_pUi->m_pCmbDisplayScale,
              {tr("Full Screen"), QStringLiteral("4:3"), QStringLiteral("16:9"), tr("Original Proportions")});
    m_pUi->m_pCmbDisplayScale->setCurrentIndex(c.displayScale);
    // Hidden, yet still filled and selected: ReadControls reads the index on a save, and the
    // selected entry brings the stored value back unchanged.
    m_pUi->labelInstantPlaybackTime->hide();
    m_pUi->m_pCmbInstantPlaybackTime->hide();
    FillComboWithData(m_pUi->m_pCmbInstantPlaybackTime, {tr("3m"), tr("5m"), tr("10m")},
                      SysOpt::InstantPlaybackSeconds());
    m_pUi->m_pCmbInstantPlaybackTime->setCurrentIndex(c.instantPlaybackEntry);
    // Hidden as well. The choice is made on the keyboard page, and neither IsGeneralModified nor
    // SaveGeneral uses this index.
    m_pUi->labelCOMJoystick->hide();
    m_pUi->m_pCmbCOMJoystick->hide();
    FillComboWithData(m_pUi->m_pCmbCOMJoystick,
                      {QStringLiteral("NULL"), QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                       QStringLiteral("COM4")},
                      {0, 1, 2, 3, 4});
    m_pUi->m_pCmbCOMJoystick->setCurrentIndex(c.comJoystick);
    // The buttons run from Normal to Best while the stored value runs the other way: a stored 0
    // selects button 2, Best.
    OrkaGUIToolkit::CSelfDrawnButton* levels = m_pUi->m_pRankBtnNetworkPerformance;
    levels->SetDrawType(1);
    levels->SetButtonCount(3);
    levels->SetTextList({tr("Normal"), tr("Better"), tr("Best")});
    levels->SetCurIndex(c.networkButton);
    FillCombo(m_pUi->m_pCmbPlayPerformance, {tr("Shortest Delay"), tr("Real Time"), tr("Balance"), tr("Fluency")});
    m_pUi->m_pCmbPlayPerformance->setCurrentIndex(c.playPerformance);
    m_pUi->m_pChkEnableToolbar->setChecked(c.toolBar);
    m_pUi->m_pChkAutoLogin->setChecked(c.autoLogin);
    m_pUi->m_pChkPlaybackPriority->setChecked(c.playbackPriority);
    m_pUi->m_pChkResumePreview->setChecked(c.resumePreview);
    m_pUi->m_pChkAutoChangeStreamType->setChecked(c.autoChangeStreamType);
    m_pUi->m_pChkAutoSyncTime->setChecked(c.autoSyncTime);
    // The time edit follows the loaded check box, since Save takes the time over only while
    // synchronisation is on.
    m_pUi->m_pEditSyncTime->setEnabled(c.autoSyncTime);
    // GeneralFromSettings has already replaced an unreadable time with 00:00:00, so this parse
    // succeeds.
    m_pUi->m_pEditSyncTime->setTime(QTime::fromString(c.syncTime, Qt::TextDate));
    m_bLoaded = true;
    return m_bLoaded;
}

SysOpt::GeneralControls CSysOptSysInfo::ReadControls() const
{
    // Indexes are passed on as they are; for the retention and instant playback boxes -1 makes the
    // SysOpt functions fall back on the stored value.
    SysOpt::GeneralControls c;
    c.logRetentionEntry = m_pUi->m_pCmbLogRemainTime->currentIndex();
    c.displayScale = m_pUi->m_pCmbDisplayScale->currentIndex();
    c.instantPlaybackEntry = m_pUi->m_pCmbInstantPlaybackTime->currentIndex();
    c.comJoystick = m_pUi->m_pCmbCOMJoystick->currentIndex();
    c.networkButton = m_pUi->m_pRankBtnNetworkPerformance->GetCurIndex();
    c.playPerformance = m_pUi->m_pCmbPlayPerformance->currentIndex();
    c.toolBar = m_pUi->m_pChkEnableToolbar->isChecked();
    c.autoLogin = m_pUi->m_pChkAutoLogin->isChecked();
    c.playbackPriority = m_pUi->m_pChkPlaybackPriority->isChecked();
    c.resumePreview = m_pUi->m_pChkResumePreview->isChecked();
    c.autoChangeStreamType = m_pUi->m_pChkAutoChangeStreamType->isChecked();
    c.autoSyncTime = m_pUi->m_pChkAutoSyncTime->isChecked();
    // Has to be the format GeneralFromSettings parses, because this text is what gets stored.
    c.syncTime = m_pUi->m_pEditSyncTime->time().toString(Qt::TextDate);
    return c;
}

bool CSysOptSysInfo::IsModified() { return SysOpt::IsGeneralModified(StoredSystem(), ReadControls()); }

orka6300::StoreResult CSysOptSysInfo::Save(SysOptSaveResult* result)
{
    // Read once, so that the settings to store and the later choice between starting and stopping
    // the synchronisation rest on the same state.
    const SysOpt::GeneralControls controls = ReadControls();
    const SysOpt::GeneralSave save = SysOpt::SaveGeneral(StoredSystem(), controls);
    const orka6300::SystemParamStruct& s = save.settings;
    orka6300::CSystemConfig* system = System();
    system->SetLogRetentionTime(s.LogRetentionTime);
    system->SetDisplayScale(s.DisplayScale);
    system->SetInstantPlaybackTime(s.InstantPlaybackTime);
    if (save.networkChanged)
        system->SetNetworkPerformance(s.NetworkPerformance);
    if (save.playChanged)
        system->SetPlayPerformance(s.PlayPerformance);
    system->SetEnableToolBar(s.EnableToolBar);
    system->SetEnableAutoLogin(s.EnableAutoLogin);
    system->SetPlaybackPriority(s.PlaybackPriority);
    system->SetEnableResumePreview(s.EnableResumePreview);
    system->SetEnableAutoChangeStreamType(s.EnableAutoChangeStreamType);
    system->SetEnableAutoSyncTime(s.EnableAutoSyncTime);
    if (controls.autoSyncTime)
        system->SetSyncTime(s.SyncTime);
    // Filled in before the write, so the flags are set even when storing fails; Status is what
    // marks success.
    result->PlayPerformanceChanged = save.playChanged;
    result->NetworkPerformanceChanged = save.networkChanged;
    // The write comes before the live effects: if it fails, the time-out and the synchronisation
    // stay untouched and Status keeps the value the caller gave it.
    orka6300::StoreResult stored = system->Save();
    if (!stored)
        return stored;
    // Going from Normal to Best turns the value from 2 into 0 and the time-out from 30000 into
    // 3000 ms.
    if (save.networkChanged)
        VEX_SetConnectTime(static_cast<unsigned int>(SysOpt::ConnectTimeMsOfNetwork(s.NetworkPerformance)), 0);
    // Reached on each successful save, not just when the option changed, so a new time alone also
    // leads to StartSync.
    CSyncTimeMgr* sync = CSyncTimeMgr::Instance();
    if (controls.autoSyncTime)
        sync->StartSync();
    else
        sync->StopSync();
    result->Status = 1;
    return stored;
}

// ---- File -----------------------------------------------------------------

CSysOptFileSettings::CSysOptFileSettings(Ui::CSysOptWidget* ui, CSystemOptionWidget* dialog) : CBaseSysOpt(ui, dialog)
{
    ApplyRight(HasLocalParamRight());
}

void CSysOptFileSettings::ApplyRight(bool hasRight) { m_pUi->page_21->setEnabled(hasRight); }

bool CSysOptFileSettings::Load()
{
    const orka6300::SystemParamStruct s = StoredSystem();
    LoadPathBox(m_pUi->m_pCmbVideoSavePath, s.VideoSavedPath, QFileDialog::Directory);
    LoadPathBox(m_pUi->m_pCmbPicSavePath, s.PictureSavedPath, QFileDialog::Directory);
    LoadPathBox(m_pUi->m_pCmbConfigFileSavePath, s.ProfileSavedPath, QFileDialog::Directory);
    m_bLoaded = true;
    return m_bLoaded;
}

bool CSysOptFileSettings::IsModified()
{
    // Compared as text, letter case included, so another spelling of the same folder counts as a
    // change.
    const orka6300::SystemParamStruct s = StoredSystem();
    return m_pUi->m_pCmbVideoSavePath->currentText() != Unicode(s.VideoSavedPath) ||
           m_pUi->m_pCmbPicSavePath->currentText() != Unicode(s.PictureSavedPath) ||
           m_pUi->m_pCmbConfigFileSavePath->currentText() != Unicode(s.ProfileSavedPath);
}

orka6300::StoreResult CSysOptFileSettings::Save(SysOptSaveResult* result)
{
    // Taken before the setters run: it is the reference for DecideFolder and the source for
    // putting a rejected folder back.
    const orka6300::SystemParamStruct stored = StoredSystem();
    orka6300::CSystemConfig* system = System();
    UiDataController::CSystemStatusMonitor* monitor = UiDataController::CSystemStatusMonitor::Instance();
    const QString video = m_pUi->m_pCmbVideoSavePath->currentText();
    const QString picture = m_pUi->m_pCmbPicSavePath->currentText();
    const std::string videoBytes = Bytes(video);
    const std::string pictureBytes = Bytes(picture);
    // The space check is an ordinary argument, so it runs even for an unchanged folder;
    // DecideFolder then ignores its result.
    const SysOpt::FolderStep videoStep =
        SysOpt::DecideFolder(Unicode(stored.VideoSavedPath), video, monitor->IsRecordSpaceEnoughForPath(video));
    const SysOpt::FolderStep pictureStep =
        SysOpt::DecideFolder(Unicode(stored.PictureSavedPath), picture, monitor->IsSnapshotSpaceEnoughForPath(picture));
    const QString question =
        SysOpt::FolderQuestion(videoStep == SysOpt::FolderStep::Short, pictureStep == SysOpt::FolderStep::Short);
    // Stays true when there is nothing to ask; ResolveFolders then finds no short folder and the
    // answer has no effect. Both folders share one question, so a single answer decides for both.
    bool yes = true;
    if (!question.isEmpty())
        yes = OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(tr("Information"), question, m_pParentDlg) == 1;
    const SysOpt::FileOutcome outcome = SysOpt::ResolveFolders(videoStep, pictureStep, yes);
    bool videoStored = false;
    // The monitor follows a folder only once the settings took it.
    if (outcome.storeVideo && system->SetVideoSavedPath(videoBytes)) {
        monitor->SetRecordPath(video);
        videoStored = true;
    }
    // No success flag is kept for the pictures folder, as the restart notice concerns the
    // recordings folder alone.
    if (outcome.storePicture && system->SetPictureSavedPath(pictureBytes))
        monitor->SetSnapshotPath(picture);
    // With the stored folder back in its box, IsModified sees no difference there any more.
    if (outcome.reloadVideo)
        LoadPathBox(m_pUi->m_pCmbVideoSavePath, stored.VideoSavedPath, QFileDialog::Directory);
    if (outcome.reloadPicture)
        LoadPathBox(m_pUi->m_pCmbPicSavePath, stored.PictureSavedPath, QFileDialog::Directory);
    // Set whatever the answer was: the question concerns recordings and pictures, and this folder
    // has no space check.
    system->SetProfileSavedPath(Bytes(m_pUi->m_pCmbConfigFileSavePath->currentText()));
    // Status carries the operator's decision, while the returned StoreResult reports the write.
    // Refusing a short recordings folder, for example, gives 0.
    result->Status = outcome.status;
    result->VideoPathChanged = outcome.status == 1 && videoStored;
    // Runs even after a no, since the configuration folder and a folder with enough space may have
    // changed all the same.
    return system->Save();
}

// ---- Keyboard and joystick ------------------------------------------------

CSysOptKeyboardJoystick::CSysOptKeyboardJoystick(Ui::CSysOptWidget* ui, CSystemOptionWidget* dialog)
    : CBaseSysOpt(ui, dialog), m_pKeyMapModel(new CKeyboardJoystickModel(dialog))
{
    // A view does not take ownership of its delegate or its model, so the table is passed as
    // parent of the one and the dialog as parent of the other.
    m_pUi->m_pTableView->setItemDelegate(new CKeyboardTableDelegate(m_pUi->m_pTableView));
    m_pUi->m_pTableView->setModel(m_pKeyMapModel);
    m_pUi->m_pTableView->verticalHeader()->hide();
    // A double click, a click on an already selected cell or the edit key opens the editor; a
    // first click just selects.
    m_pUi->m_pTableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                         QAbstractItemView::EditKeyPressed);
    ApplyRight(HasLocalParamRight());
}

void CSysOptKeyboardJoystick::ApplyRight(bool hasRight)
{
    // The table is not disabled but made read-only, so it can still be looked through. The model
    // takes the flag up at its next load, so a change of rights reaches the cells with the
    // following Load.
    m_pUi->m_pLabel_COMJoystick2->setEnabled(hasRight);
    m_pUi->m_pCmbCOMJoystick2->setEnabled(hasRight);
    m_pKeyMapModel->SetReadOnly(!hasRight);
}

bool CSysOptKeyboardJoystick::Load()
{
    FillComboWithData(m_pUi->m_pCmbCOMJoystick2,
                      {QStringLiteral("NULL"), QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                       QStringLiteral("COM4")},
                      {0, 1, 2, 3, 4});
    // The values of the entries equal their indexes, so the stored number selects directly;
    // IsModified and Save read it back through currentData.
    m_pUi->m_pCmbCOMJoystick2->setCurrentIndex(System()->GetCOMJoystick());
    m_pKeyMapModel->LoadKeyMap(KeyMapOf(GetConfigManager()->GetKeyboardConfig()),
                               KeyMapOf(GetConfigManager()->GetJoystickConfig()));
    // One width per model column, in the order number, name, keyboard, joystick.
    const int widths[] = {60, 150, 180, 150};
    for (int c = 0; c < 4; ++c)
        m_pUi->m_pTableView->setColumnWidth(c, widths[c]);
    // Not marked loaded: the table is rebuilt each time the page is shown.
    return true;
}

bool CSysOptKeyboardJoystick::IsModified()
{
    if (m_pUi->m_pCmbCOMJoystick2->currentData().toInt() != System()->GetCOMJoystick())
        return true;
    // Both maps are read anew, so the table is compared with the present configuration rather than
    // with what Load saw.
    return m_pKeyMapModel->IsModified(KeyMapOf(GetConfigManager()->GetKeyboardConfig()),
                                      KeyMapOf(GetConfigManager()->GetJoystickConfig()));
}

orka6300::StoreResult CSysOptKeyboardJoystick::Save(SysOptSaveResult* result)
{
    System()->SetCOMJoystick(m_pUi->m_pCmbCOMJoystick2->currentData().toInt());
    orka6300::CKeyboardConfig* keyboard = GetConfigManager()->GetKeyboardConfig();
    orka6300::CJoystickConfig* joystick = GetConfigManager()->GetJoystickConfig();
    // Each map is held twice: the table is written into the second copy, and the untouched first
    // one lets SetKeyMap find the entries that changed.
    const std::vector<int> keyboardBefore = KeyMapOf(keyboard);
    const std::vector<int> joystickBefore = KeyMapOf(joystick);
    std::vector<int> keyboardAfter = keyboardBefore;
    std::vector<int> joystickAfter = joystickBefore;
    m_pKeyMapModel->SaveKeyMap(keyboardAfter, joystickAfter);
    SetKeyMap(keyboard, keyboardBefore, keyboardAfter);
    SetKeyMap(joystick, joystickBefore, joystickAfter);
    // The page is stored whole or not at all.
    const orka6300::StoreResult stored = GetConfigManager()->SaveTogether([&] {
        // A write runs only if the one before it succeeded, so the first failure is the result
        // handed back.
        orka6300::StoreResult saved = System()->Save();
        if (saved)
            saved = keyboard->Save();
        if (saved)
            saved = joystick->Save();
        return saved;
    });
    if (stored)
        result->Status = 1;
    return stored;
}

// ---- Alarm sound ----------------------------------------------------------

CSysOptAlarmSound::CSysOptAlarmSound(Ui::CSysOptWidget* ui, CSystemOptionWidget* dialog) : CBaseSysOpt(ui, dialog)
{
    ApplyRight(HasLocalParamRight());
}

void CSysOptAlarmSound::ApplyRight(bool hasRight) { m_pUi->page_3->setEnabled(hasRight); }

bool CSysOptAlarmSound::Load()
{
    const orka6300::SystemParamStruct s = StoredSystem();
    // The table gives the four boxes one common setup. OtherAlarmSoundFile has no box here and
    // stays out of loading, comparing and saving.
    const std::pair<OrkaGUIToolkit::CPathComboBox*, std::string> boxes[] = {
        {m_pUi->m_pCmbMotionSound, s.MotionSoundFile},
        {m_pUi->m_pCmbVideoAbnormalSound, s.VideoAbnormalSoundFile},
        {m_pUi->m_pCmbAlarmInputSound, s.AlarmInputSoundFile},
        {m_pUi->m_pCmbDveAbnormalSound, s.DeviceAbnormalSoundFile}};
    for (const auto& box : boxes) {
        // ExistingFile restricts the choice to a file that is there, where the file page asks for
        // a directory.
        LoadPathBox(box.first, box.second, QFileDialog::ExistingFile);
        box.first->SetTitle(tr("Open Audio File"));
        box.first->SetFilter(tr("Audio Files") + QStringLiteral("(*.wav)"));
    }
    m_bLoaded = true;
    return m_bLoaded;
}

bool CSysOptAlarmSound::IsModified()
{
    const orka6300::SystemParamStruct s = StoredSystem();
    return m_pUi->m_pCmbMotionSound->currentText() != Unicode(s.MotionSoundFile) ||
           m_pUi->m_pCmbVideoAbnormalSound->currentText() != Unicode(s.VideoAbnormalSoundFile) ||
           m_pUi->m_pCmbAlarmInputSound->currentText() != Unicode(s.AlarmInputSoundFile) ||
           m_pUi->m_pCmbDveAbnormalSound->currentText() != Unicode(s.DeviceAbnormalSoundFile);
}

orka6300::StoreResult CSysOptAlarmSound::Save(SysOptSaveResult* result)
{
    // The four setters run whether or not a path changed; the one Save after them stores the paths
    // together.
    orka6300::CSystemConfig* system = System();
    system->SetMotionSoundFile(Bytes(m_pUi->m_pCmbMotionSound->currentText()));
    system->SetVideoAbnormalSoundFile(Bytes(m_pUi->m_pCmbVideoAbnormalSound->currentText()));
    system->SetAlarmInputSoundFile(Bytes(m_pUi->m_pCmbAlarmInputSound->currentText()));
    system->SetDeviceAbnormalSoundFile(Bytes(m_pUi->m_pCmbDveAbnormalSound->currentText()));
    orka6300::StoreResult stored = system->Save();
    if (stored)
        result->Status = 1;
    return stored;
}

// ---- E-mail ---------------------------------------------------------------

CSysOptEmailSettings::CSysOptEmailSettings(Ui::CSysOptWidget* ui, CSystemOptionWidget* dialog) : CBaseSysOpt(ui, dialog)
{
    ApplyRight(HasLocalParamRight());
    connect(m_pUi->m_pCheckBoxServerAuth, &QCheckBox::stateChanged, this, &CSysOptEmailSettings::OnServerAuth);
    // Starts with name and password disabled, as for an unchecked box, until Load brings the
    // stored state.
    OnServerAuth(0);
}

void CSysOptEmailSettings::ApplyRight(bool hasRight) { m_pUi->page_4->setEnabled(hasRight); }

void CSysOptEmailSettings::OnServerAuth(int state)
{
    // The state is a Qt::CheckState, where 0 is Unchecked. Disabled fields keep their text, and
    // ReadControls still reads it.
    m_pUi->m_pEditUserName->setEnabled(state != 0);
    m_pUi->m_pEditPassword->setEnabled(state != 0);
}

bool CSysOptEmailSettings::Load()
{
    const SysOpt::EmailControls c = SysOpt::EmailFromSettings(StoredEmail());
    m_pUi->m_pCheckBoxServerAuth->setChecked(c.serverAuth);
    // Called directly because stateChanged is not emitted when setChecked leaves the box as it
    // was; the two fields could otherwise keep a wrong enabled state.
    OnServerAuth(c.serverAuth ? Qt::Checked : Qt::Unchecked);
    m_pUi->m_pEditSmtpServer->setText(c.server);
    m_pUi->m_pEditSmtpPort->setText(c.port);
    m_pUi->m_pEditUserName->setText(c.userName);
    // The stored password is never shown; an empty field keeps it.
    m_pUi->m_pEditPassword->clear();
    m_pUi->m_pEditEmailFrom->setText(c.from);
    m_pUi->m_pEditEmailTo1->setText(c.to1);
    m_pUi->m_pEditEmailTo2->setText(c.to2);
    m_pUi->m_pEditEmailTo3->setText(c.to3);
    m_pUi->m_pSslCbox->setChecked(c.ssl);
    m_bLoaded = true;
    return m_bLoaded;
}

SysOpt::EmailControls CSysOptEmailSettings::ReadControls() const
{
    // The texts are taken untrimmed; IsEmailModified and SaveEmail do the trimming.
    SysOpt::EmailControls c;
    c.serverAuth = m_pUi->m_pCheckBoxServerAuth->isChecked();
    c.server = m_pUi->m_pEditSmtpServer->text();
    c.port = m_pUi->m_pEditSmtpPort->text();
    c.userName = m_pUi->m_pEditUserName->text();
    c.password = m_pUi->m_pEditPassword->text();
    c.from = m_pUi->m_pEditEmailFrom->text();
    c.to1 = m_pUi->m_pEditEmailTo1->text();
    c.to2 = m_pUi->m_pEditEmailTo2->text();
    c.to3 = m_pUi->m_pEditEmailTo3->text();
    c.ssl = m_pUi->m_pSslCbox->isChecked();
    return c;
}

bool CSysOptEmailSettings::IsModified() { return SysOpt::IsEmailModified(StoredEmail(), ReadControls()); }

orka6300::StoreResult CSysOptEmailSettings::Save(SysOptSaveResult* result)
{
    // The password is already settled in this copy: the typed one, the stored one, or an empty one
    // when the field is empty and the account changed. That is why it can be set below without a
    // condition.
    const orka6300::EmailParamStruct s = SysOpt::SaveEmail(StoredEmail(), ReadControls());
    orka6300::CEmailConfig* email = Email();
    email->SetEnableSmtpServerVerify(s.EnableSmtpServerVerify);
    email->SetSMTPAddr(s.SMTPAddr);
    email->SetSMTPPort(s.SMTPPort);
    email->SetSMTPUserName(s.SMTPUserName);
    email->SetSMTPPwd(s.SMTPPwd);
    email->SetEmailFrom(s.EmailFrom);
    email->SetEmailTo(s.EmailTo);
    email->SetEnableSSL(s.EnableSSL);
    orka6300::StoreResult stored = email->Save();
    if (!stored)
        return stored;
    // After a successful write the field is empty again, which means keeping the stored password.
    // After a failure it still holds the typed text for another attempt.
    m_pUi->m_pEditPassword->clear();
    result->Status = 1;
    return stored;
}

bool CSysOptEmailSettings::Validate()
{
    // One problem is reported per call, the first that ValidateEmail finds; a further one shows up
    // at the next call.
    const SysOpt::EmailCheck check = SysOpt::ValidateEmail(ReadControls());
    // None returns at once and the other enumerators each set the pointer, so it is not null when
    // the focus is set. A new EmailField value needs its own case here.
    QWidget* field = nullptr;
    switch (check.field) {
    case SysOpt::EmailField::None:
        return true;
    case SysOpt::EmailField::Server:
        field = m_pUi->m_pEditSmtpServer;
        break;
    case SysOpt::EmailField::Port:
        field = m_pUi->m_pEditSmtpPort;
        break;
    case SysOpt::EmailField::UserName:
        field = m_pUi->m_pEditUserName;
        break;
    case SysOpt::EmailField::Password:
        field = m_pUi->m_pEditPassword;
        break;
    case SysOpt::EmailField::From:
        field = m_pUi->m_pEditEmailFrom;
        break;
    case SysOpt::EmailField::To1:
        field = m_pUi->m_pEditEmailTo1;
        break;
    case SysOpt::EmailField::To2:
        field = m_pUi->m_pEditEmailTo2;
        break;
    case SysOpt::EmailField::To3:
        field = m_pUi->m_pEditEmailTo3;
        break;
    }
    field->setFocus();
    // The tooltip takes screen coordinates, so the field's top left corner is mapped to global
    // ones to place the message at the field in question.
    OrkaGUIToolkit::CToolTip::ShowText(field->mapToGlobal(QPoint(0, 0)), check.message);
    return false;
}

} // namespace Orka6300
