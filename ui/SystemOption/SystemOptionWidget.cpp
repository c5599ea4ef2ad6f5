/*
 * Runs the system options dialog around five page objects that share one form. A page is loaded
 * when it is first shown; a mouse click on another page name passes the event filter first, which
 * settles unsaved changes before the list may move. Saves from the button, from a page change and
 * from closing meet in SaveAndPrompt, which records refused saves so that they still count as
 * unsaved. Restoring the defaults works on the configuration objects and then reloads the pages.
 * The test e-mail is built from the fields as they stand and handed to a worker through a member
 * job.
 */
#include "ui/SystemOption/SystemOptionWidget.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QSound>
#include <QStyleOptionViewItem>
#include <QToolButton>

#include "Base/Error.h"
#include "Base/Log.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/StorageProblem.h"
#include "UiDataController/EmailSender.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/InformationSink.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/Permission.h"
#include "pictures/Dialog.h"
#include "pictures/Icon.h"
#include "pictures/LocalConfig.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/EventModel.h"
#include "ui/SystemOption/State/SysOptRules.h"
#include "ui/SystemOption/SysOptPages.h"

namespace {

const int kLocalParamLog = 1800;

// One player serves every dialog, created on first use. While it is empty, PlaySound falls back to
// QSound.
CSystemOptionWidget::SoundPlayer& Player()
{
    static CSystemOptionWidget::SoundPlayer player;
    return player;
}

// Without a controller the answer is no, so the dialog then stays without the right instead of
// granting it.
bool CheckRight(int permission, QWidget* parent)
{
    CPublicClientController* controller = CPublicClientController::Instance();
    return controller != nullptr &&
           controller->CheckOtherOperRight(permission, parent, UiDataController::NoPrivilegeShowMessage);
}

void WriteLocalParamLog()
{
    if (CPublicClientController* controller = CPublicClientController::Instance())
        controller->WriteOtherLog(kLocalParamLog);
}

// Through the installed sink: the information manager's notice at the
// screen's bottom right in the program.
void Notice(const QString& text, QWidget* parent) { UiDataController::ShowInformation(text, parent, false); }
// A save's answer: an event too, as the next notice soon replaces the corner's.
void SaveNotice(const QString& text, QWidget* parent) { UiDataController::ShowInformation(text, parent, true); }

// Both texts are escaped before they enter the HTML, so a translation containing < or & shows as
// written. An empty second text gives a single paragraph without the extra margins.
QString Description(const QString& first, const QString& second)
{
    const QString span = QStringLiteral(
        "<span style=\" font-family:'Arial'; font-size:10pt; font-weight:400; color:#467735;\">%1</span>");
    QString html = QStringLiteral("<html><head/><body style=\" font-family:'Arial'; font-size:9pt;\">");
    if (second.isEmpty()) {
        html += QStringLiteral("<p style=\" margin-top:0px; margin-bottom:0px;\">") + span.arg(first.toHtmlEscaped()) +
                QStringLiteral("</p>");
    } else {
        html += QStringLiteral("<p style=\" margin-top:0px; margin-bottom:0px;\">") +
                span.arg(first.toHtmlEscaped() + QLatin1Char(' ')) + QStringLiteral("</p>");
        html += QStringLiteral("<p style=\" margin-top:6px; margin-bottom:6px;\">") + span.arg(second.toHtmlEscaped()) +
                QStringLiteral("</p>");
    }
    return html + QStringLiteral("</body></html>");
}

// The list keeps its fixed width, so a page name wider than the room beside
// its icon ("Keyboard And Joystick") wraps, its row as high as its lines.
void FitPageNames(QListWidget* list)
{
    list->setWordWrap(true);
    // The frame takes room on both sides: a list 150 wide with a frame of 1 leaves 148 for the
    // rows.
    const int width = list->width() - 2 * list->frameWidth();
    QStyleOptionViewItem option;
    option.initFrom(list);
    // The delegate wraps the text to the width of this rectangle. The height of 1 only keeps the
    // rectangle valid; the real height comes from the size hint.
    option.rect = QRect(0, 0, width, 1);
    option.features = QStyleOptionViewItem::WrapText;
    option.decorationSize = list->iconSize();
    option.decorationPosition = QStyleOptionViewItem::Left;
    for (int row = 0; row < list->count(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QSize hint = list->itemDelegate()->sizeHint(option, index);
        // The row takes the list's inner width, not the hint's, so that a long name makes it
        // higher and not wider.
        list->item(row)->setSizeHint(QSize(width, hint.height()));
    }
}

} // namespace

CSystemOptionWidget::CSystemOptionWidget(QWidget* parent, int page)
    : CBaseDialog(parent, false, false, false, false, true)
{
    m_ui.setupUi(GetSetUpUiWidget());
    GetCloseBtn()->show();
    SetTitle(tr("System Option"));

    // Asked before the pages exist, so only the two buttons are set here. ApplyRight, which also
    // goes through the pages, serves the later changes.
    m_bLocalParamRight = CheckRight(orka6300::Permission::LocalParamSettings, this);
    m_ui.m_pSaveBtn->setEnabled(m_bLocalParamRight);
    m_ui.m_pDefaultBtn->setEnabled(m_bLocalParamRight);
    // The right taken away or given elsewhere while the dialog is open: its controls follow at once.
    if (CPublicClientController* controller = CPublicClientController::Instance())
        connect(controller, &CPublicClientController::SignalUserRightsChanged, this, [this, controller] {
            // Asked with the silent flag, unlike CheckRight: the change came from elsewhere, and
            // the user did nothing here that a message would answer.
            m_bLocalParamRight = controller->CheckOtherOperRight(orka6300::Permission::LocalParamSettings, this,
                                                                 UiDataController::NoPrivilegeSilent);
            ApplyRight();
        });

    // A quote typed stays, so that the check refuses it with its reason.
    m_ui.m_pEditSmtpServer->setMaxLength(32);
    // A validator still lets the field be empty while it is edited, so the range 1 to 65535 is not
    // assured by it alone. The test e-mail therefore checks the port text again.
    m_ui.m_pEditSmtpPort->setValidator(new OrkaGUIToolkit::CIntValidator(1, 65535, this));
    m_ui.m_pEditUserName->setValidator(new OrkaGUIToolkit::CRegExpValidator(32, this));
    m_ui.m_pEditPassword->setValidator(new OrkaGUIToolkit::CRegExpValidator(32, this));
    m_ui.m_pEditEmailFrom->setValidator(new OrkaGUIToolkit::CRegExpValidator(48, this));
    m_ui.m_pEditEmailTo1->setValidator(new OrkaGUIToolkit::CRegExpValidator(48, this));
    m_ui.m_pEditEmailTo2->setValidator(new OrkaGUIToolkit::CRegExpValidator(48, this));
    m_ui.m_pEditEmailTo3->setValidator(new OrkaGUIToolkit::CRegExpValidator(48, this));

    // Without tracking, the list gets move events only while a button is held, and the event
    // filter could not update the tool tip on plain hovering.
    m_ui.m_pListWidget->setMouseTracking(true);
    FitPageNames(m_ui.m_pListWidget);
    connect(m_ui.m_pListWidget, &QListWidget::currentRowChanged, this, &CSystemOptionWidget::OnClickSytemOption);
    connect(m_ui.pBtnMotion, &QPushButton::clicked, this, &CSystemOptionWidget::OnBtnMotionClicked);
    connect(m_ui.pBtnVideo, &QPushButton::clicked, this, &CSystemOptionWidget::OnBtnVideoClicked);
    connect(m_ui.pBtnAlarm, &QPushButton::clicked, this, &CSystemOptionWidget::OnBtnAlarmClicked);
    connect(m_ui.pBtnDevice, &QPushButton::clicked, this, &CSystemOptionWidget::OnBtnDeviceClicked);
    connect(m_ui.pTestEmailBtn, &QPushButton::clicked, this, &CSystemOptionWidget::OnBtnTestEmailClicked);
    // The clicked signal comes from the user's action and not from setChecked, so code that sets
    // the box must set the time field's state itself.
    connect(m_ui.m_pChkAutoSyncTime, &QCheckBox::clicked, this, &CSystemOptionWidget::OnChkAutoSyncTime);
    connect(m_ui.m_pDefaultBtn, &QPushButton::clicked, this, &CSystemOptionWidget::OnDefault);
    connect(m_ui.m_pSaveBtn, &QPushButton::clicked, this, &CSystemOptionWidget::OnSave);
    // Drops whatever links the base class made from this button to the dialog, so that a click
    // goes to OnClose and cannot close the dialog before the question about unsaved changes.
    disconnect(GetCloseBtn(), &QAbstractButton::clicked, this, nullptr);
    connect(GetCloseBtn(), &QAbstractButton::clicked, this, &CSystemOptionWidget::OnClose);

    setFixedSize(800, 600);

    // The order is fixed: one index serves this vector, the list rows and the stacked widget.
    // ApplyRight counts on the keyboard page at 2, and OnBtnTestEmailClicked casts the entry at 4
    // to the e-mail page.
    m_vecSysOptPages << new Orka6300::CSysOptSysInfo(&m_ui, this) << new Orka6300::CSysOptFileSettings(&m_ui, this)
                     << new Orka6300::CSysOptKeyboardJoystick(&m_ui, this)
                     << new Orka6300::CSysOptAlarmSound(&m_ui, this) << new Orka6300::CSysOptEmailSettings(&m_ui, this);

    // Called directly because setCurrentRow emits nothing when the row is already current. With
    // page 3, page 0 is loaded first and then page 3; with page 0, a signal that does come finds
    // the page loaded and returns.
    OnClickSytemOption(0);
    m_ui.m_pListWidget->setCurrentRow(page);
    m_ui.m_pListWidget->viewport()->installEventFilter(this);
    FillDescriptions();
}

CSystemOptionWidget::~CSystemOptionWidget()
{
    // Runs before the base class destructor deletes the child widgets, so the pages go while the
    // form's controls still exist.
    qDeleteAll(m_vecSysOptPages);
    m_vecSysOptPages.clear();
}

// Replaces the player for all dialogs, open ones included. An empty player brings QSound back.
void CSystemOptionWidget::SetSoundPlayer(SoundPlayer player) { Player() = std::move(player); }

void CSystemOptionWidget::FillDescriptions()
{
    m_ui.m_pGeneralInfoLabel->setText(Description(tr("Configure general settings of Orka-6300"),
                                                  tr("(Log expired time, display scale, play performance, etc.).")));
    m_ui.m_pFileInfoLabel->setText(Description(tr("Configure the saving path for record files, captured images,"),
                                               tr("remote configuration files, etc.")));
    m_ui.m_pKeyBoardLbl->setText(
        Description(tr("Configure Tarn keyboard COM joystick,"), tr("PC keyboard and USB joystick shortcuts, etc.")));
    m_ui.m_pAlarmSoundInfoLabel->setText(Description(tr("Configure alarm sound for motion detection, video abnormal,"),
                                                     tr("alarm input and device abnormal.")));
    m_ui.m_pEmailInfoLabel->setText(Description(tr("Configure Email sending/receiving parameters."), QString()));
}

void CSystemOptionWidget::ApplyRight()
{
    m_ui.m_pSaveBtn->setEnabled(m_bLocalParamRight);
    m_ui.m_pDefaultBtn->setEnabled(m_bLocalParamRight);
    for (Orka6300::CBaseSysOpt* page : m_vecSysOptPages)
        page->ApplyRight(m_bLocalParamRight);
    // The key table shows the right from its next load.
    const int shown = m_ui.m_pStackedWidget->currentIndex();
    if (shown == 2)
        m_vecSysOptPages[2]->Load();
}

int CSystemOptionWidget::exec()
{
    // A kept dialog runs again for whoever is logged in now.
    if (!m_bRightFresh) {
        // The flag lets one run go without this check. It is cleared below, so each later exec
        // asks again.
        m_bLocalParamRight = CheckRight(orka6300::Permission::LocalParamSettings, this);
        ApplyRight();
    }
    m_bRightFresh = false;
    // OnClose leaves this set after closing. Without the reset, a kept dialog would stay silent
    // about successful saves in its next run.
    m_bClosing = false;
    return CBaseDialog::exec();
}

void CSystemOptionWidget::OnClickSytemOption(int row)
{
    // The list reports -1 when no row is current, and a signal sent before the pages are created
    // finds the vector empty. Both end here.
    if (row < 0 || row >= m_vecSysOptPages.size())
        return;
    // The page is switched before it is loaded, so a page whose load fails is still the one shown,
    // with the notice naming it.
    m_ui.m_pStackedWidget->setCurrentIndex(row);
    Orka6300::CBaseSysOpt* page = m_vecSysOptPages[row];
    if (page->IsLoaded())
        return;
    bool loaded = false;
    try {
        // An exception is turned into an ordinary failure, since Qt does not support exceptions
        // leaving a slot.
        loaded = page->Load();
    } catch (...) {
        loaded = false;
    }
    if (!loaded)
        Notice(tr("Failed to Load %1.").arg(m_ui.m_pListWidget->item(row)->text()), this);
}

// Returning true keeps an event from the list, so its row stays. Returning false lets the list
// handle the click, change its current row and so reach OnClickSytemOption.
bool CSystemOptionWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_ui.m_pListWidget->viewport())
        return CBaseDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QListWidgetItem* item = m_ui.m_pListWidget->itemAt(mouse->pos());
        // A click below the last name is swallowed, so that the list cannot lose its current row
        // while a page is still shown.
        if (item == nullptr)
            return true;
        const int row = m_ui.m_pListWidget->row(item);
        const int shown = m_ui.m_pStackedWidget->currentIndex();
        if (row == shown)
            return false;
        Orka6300::CBaseSysOpt* page = m_vecSysOptPages.value(shown);
        if (page == nullptr || !HoldsUnsaved(page))
            return false;
        if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
                tr("Information"), tr("Do you want to save the modified system settings?"), this) == 1) {
            // A page whose save failed stays, with what was not stored.
            return !page->Validate() || !SaveAndPrompt(page);
        }
        // The user chose to discard: the mark of an earlier refused save goes too, and loading
        // puts the configuration's values back into the controls. Keeping the mark would bring the
        // question again for a page without edits.
        m_failedSaves.remove(page);
        page->Load();
        return false;
    }
    case QEvent::MouseButtonDblClick:
        // A double click arrives as its own event type. Passed on, it could change the row without
        // the question asked for a single press.
        return true;
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (QListWidgetItem* item = m_ui.m_pListWidget->itemAt(mouse->pos()))
            m_ui.m_pListWidget->setToolTip(item->text());
        // Swallowed after the tool tip is set, because a move with the button held would otherwise
        // let the list drag its current row to another page.
        return true;
    }
    default:
        return CBaseDialog::eventFilter(watched, event);
    }
}

// Return, Enter and Select are dropped because a dialog's standard handling of Enter presses the
// default button, which would act while the user is only finishing a field.
void CSystemOptionWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        return;
    default:
        CBaseDialog::keyPressEvent(event);
    }
}

// Returns whether the configuration took the page, and callers use that to decide if they may
// leave it. It does not check the fields: callers run Validate first. While m_bClosing is set, the
// notices of a successful save are left out.
bool CSystemOptionWidget::SaveAndPrompt(Orka6300::CBaseSysOpt* page)
{
    SysOptSaveResult result;
    const orka6300::StoreResult stored = page->Save(&result);
    if (!stored) {
        ORKA_LOG_ERROR("kelm", "%s", "dbError: local param saving failed.");
        // Told even while closing: the page keeps what was not stored.
        SaveNotice(UiDataController::StoreAnswerText(tr("The settings could not be saved:"), "System", stored,
                                                     tr("save again")),
                   this);
        m_failedSaves.insert(page);
        return false;
    }
    // Reached only by a stored page, so a refused save leaves no entry in the operation log.
    WriteLocalParamLog();
    m_failedSaves.remove(page);
    // Status only chooses the notice, as the page is stored by now: 1 builds the text from what
    // changed, -1 shows the page's own message, and another value stays silent. All of them return
    // true.
    if (result.Status == 1) {
        if (!m_bClosing)
            SaveNotice(Orka6300::SysOpt::SaveNoticeText(result.VideoPathChanged, result.PlayPerformanceChanged,
                                                        result.NetworkPerformanceChanged),
                       this);
        // Outside the closing check on purpose: listeners must learn of a new scale even when no
        // notice is shown.
        if (result.DisplayScaleChanged)
            emit SignalDisplayScaleChanged();
    } else if (result.Status == -1) {
        if (!m_bClosing)
            SaveNotice(page->GetMessage(), this);
    }
    return true;
}

void CSystemOptionWidget::OnSave()
{
    // The button may still show enabled for a user whose right went meanwhile.
    if (!CheckRight(orka6300::Permission::LocalParamSettings, this))
        return;
    Orka6300::CBaseSysOpt* page = m_vecSysOptPages.value(m_ui.m_pStackedWidget->currentIndex());
    if (page != nullptr && page->Validate())
        SaveAndPrompt(page);
}

void CSystemOptionWidget::OnDefault()
{
    if (!CheckRight(orka6300::Permission::LocalParamSettings, this))
        return;
    CConfigManager* config = GetConfigManager();
    // Kept for comparison with the path after the restore, since the message about the video path
    // is due only when the path really became another.
    const std::string before = config->GetSystemConfig()->GetVideoSavedPath();
    // Each is restored on its own; the first refusal is told.
    orka6300::StoreResult stored = config->GetSystemConfig()->RestoreDefault();
    // The braced list calls all three restores before the first pass, so one refusal does not stop
    // the others. If e-mail and joystick both refuse after the system settings were stored, the
    // e-mail's answer is the one kept.
    for (orka6300::StoreResult next :
         {config->GetEmailConfig()->RestoreDefault(), config->GetKeyboardConfig()->RestoreDefault(),
          config->GetJoystickConfig()->RestoreDefault()})
        if (stored && !next)
            stored = next;
    // Read before EditDefaults below, so that a default merely put up for editing does not count
    // as a changed path.
    const std::string after = config->GetSystemConfig()->GetVideoSavedPath();
    if (!stored) {
        SaveNotice(UiDataController::StoreAnswerText(tr("The default settings could not be saved:"), "System", stored,
                                                     tr("save them again")),
                   this);
        // The pages show the defaults as an edit, which the next save
        // stores; what is stored stays in force.
        config->GetSystemConfig()->EditDefaults();
        config->GetEmailConfig()->EditDefaults();
        config->GetKeyboardConfig()->EditDefaults();
        config->GetJoystickConfig()->EditDefaults();
    }
    // Goes through every page, also those not opened yet, so that none keeps values from before
    // the restore.
    for (Orka6300::CBaseSysOpt* page : m_vecSysOptPages)
        page->Load();
    if (!stored) {
        // Must follow the loading of the pages. The controls now hold the defaults while the
        // configuration goes back to what is stored, and that difference is what makes the pages
        // count as edited. In the reverse order the pages would show the stored values and the
        // offered defaults would be lost.
        config->GetSystemConfig()->ForgetUnstoredSave();
        config->GetEmailConfig()->Load();
        config->GetKeyboardConfig()->Load();
        config->GetJoystickConfig()->Load();
    }
    if (after != before)
        OrkaGUIToolkit::CWarningDlg::ShowMessageInfo(tr("Information"), Orka6300::SysOpt::VideoPathRestartText(), this);
    WriteLocalParamLog();
}

// A refused save counts as unsaved whatever IsModified answers, until a later save succeeds or the
// user discards the page in the event filter.
bool CSystemOptionWidget::HoldsUnsaved(Orka6300::CBaseSysOpt* page) const
{
    return page->IsModified() || m_failedSaves.contains(page);
}

void CSystemOptionWidget::OnClose()
{
    // Set before the question, because a save made from it should not show its success notice over
    // a dialog that is going away.
    m_bClosing = true;
    // Only the shown page is looked at. An index without a page gives null here, and the dialog
    // then closes without a question.
    Orka6300::CBaseSysOpt* page = m_vecSysOptPages.value(m_ui.m_pStackedWidget->currentIndex());
    if (page != nullptr && HoldsUnsaved(page)) {
        if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
                tr("Information"), tr("Do you want to save the modified system settings?"), this) == 1) {
            if (!page->Validate() || !SaveAndPrompt(page)) {
                // Not closing after all: later saves show their notices again.
                m_bClosing = false;
                return;
            }
        }
    }
    close();
}

void CSystemOptionWidget::OnChkAutoSyncTime()
{
    // Follows the box's state after the click, so the time can be edited only while the automatic
    // synchronisation is ticked.
    m_ui.m_pEditSyncTime->setEnabled(m_ui.m_pChkAutoSyncTime->isChecked());
}

void CSystemOptionWidget::PlaySound(QComboBox* box)
{
    const QString text = box->currentText();
    // A chosen file is a full path; the defaults are names in the program folder.
    const QString path = QFileInfo(text).isAbsolute() ? text : OrkaGUIToolkit::GetTargetPathFile(text);
    // The empty text is tested separately, because joined to the program folder it could name the
    // folder itself, which exists but cannot be played.
    if (!text.isEmpty() && QFileInfo::exists(path)) {
        if (Player())
            Player()(path);
        else
            QSound::play(path);
        return;
    }
    Notice(tr("Local Parameters Settings") + QLatin1Char(' ') + tr("File does not exist."), this);
}

void CSystemOptionWidget::OnBtnMotionClicked() { PlaySound(m_ui.m_pCmbMotionSound); }
void CSystemOptionWidget::OnBtnVideoClicked() { PlaySound(m_ui.m_pCmbVideoAbnormalSound); }
void CSystemOptionWidget::OnBtnAlarmClicked() { PlaySound(m_ui.m_pCmbAlarmInputSound); }
void CSystemOptionWidget::OnBtnDeviceClicked() { PlaySound(m_ui.m_pCmbDveAbnormalSound); }

// Packs the four text parameters into one content record and passes the rest through. The mail
// code's result comes back unchanged, so callers compare it with values such as MailSent.
int CSystemOptionWidget::SendTestEmail(const MailAddressRecord& sender, const MailAddressRecord* receivers, int count,
                                       const std::string& subject, const std::string& priority, const std::string& body,
                                       const std::string& charset, bool authenticate, bool ssl,
                                       const std::string& server, int port, const std::string& password)
{
    UiDataController::MailContent content;
    content.subject = subject;
    content.priority = priority;
    content.body = body;
    content.charset = charset;
    return UiDataController::SendMailRecords(sender, receivers, count, content, authenticate, ssl, server, port,
                                             password);
}

void CSystemOptionWidget::RunTestMail()
{
    // The worker is started as a method without arguments, so its input and its result both travel
    // in this member. The job must be filled before the start and read after the end.
    TestMailJob& m = m_testMail;
    m.result = SendTestEmail(m.sender, m.receivers, m.count, m.subject, "3", m.body, "UTF-8", m.authenticate, m.ssl,
                             m.server, m.port, m.password);
}

void CSystemOptionWidget::OnBtnTestEmailClicked()
{
    // A right of its own: a user who may not change the settings can still send a test, and the
    // reverse.
    if (!CheckRight(orka6300::Permission::SendEmail, this))
        return;
    auto* page = static_cast<Orka6300::CSysOptEmailSettings*>(m_vecSysOptPages[4]);
    const Orka6300::SysOpt::EmailControls controls = page->ReadControls();
    // Zero stands for a text that is not a usable port. The hint appears at the field and nothing
    // is sent.
    if (Orka6300::SysOpt::PortOfText(controls.port) == 0) {
        OrkaGUIToolkit::CToolTip::ShowText(m_ui.m_pEditSmtpPort->mapToGlobal(QPoint(0, 0)),
                                           Orka6300::SysOpt::PortMessage());
        return;
    }
    orka6300::CEmailConfig* email = GetConfigManager()->GetEmailConfig();
    const orka6300::EmailParamStruct stored =
        email != nullptr ? UiDataController::EmailParamOf(*email) : orka6300::EmailParamStruct();
    // Built from the fields as typed, so settings can be tried before they are saved. The stored
    // parameters are passed along, empty ones when there is no e-mail configuration.
    const Orka6300::SysOpt::TestMail mail = Orka6300::SysOpt::BuildTestMail(controls, stored);
    TestMailJob& job = m_testMail;
    // Starts from a fresh job, so that receivers of an earlier test do not get this mail. The
    // counting below continues from the count set here.
    job = TestMailJob();
    job.subject = OrkaGUIToolkit::ConvertFromUnicode(tr("Email Test")).toStdString();
    job.body = OrkaGUIToolkit::ConvertFromUnicode(tr("Email test send successful.")).toStdString();
    job.authenticate = mail.authenticate;
    job.ssl = mail.ssl;
    job.server = mail.server.toStdString();
    job.port = mail.port;
    job.password = mail.password.toStdString();
    // A text that does not fit its field is never cut to another address.
    bool fits =
        !mail.fieldTooLong && UiDataController::FillMailAddress(job.sender, mail.userName.toStdString(),
                                                                mail.userName.toStdString(), mail.from.toStdString());
    // Once fits is false the right side is not evaluated, so neither the filling nor the count
    // goes on. With three receivers and a second one that is too long, count ends at 2, the third
    // is not touched, and nothing is sent.
    for (const QByteArray& to : mail.receivers)
        fits = fits && UiDataController::FillMailAddress(job.receivers[job.count++], std::string(), to.toStdString(),
                                                         to.toStdString());
    if (fits) {
        // The lines below wipe the password and read the result, so they rely on this call
        // returning only after RunTestMail has ended.
        OrkaGUIToolkit::CWaitWatcher::Instance()->RunPageWorkerInWaitDialog(
            this, &CSystemOptionWidget::RunTestMail, this,
            QStringLiteral(":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif"),
            tr("Sending the test e-mail..."), true);
    } else {
        job.result = UiDataController::MailNotBuilt;
    }
    // The password leaves memory the dialog keeps.
    std::fill(job.password.begin(), job.password.end(), '\0');
    // Clearing comes after the overwriting: on its own it resets the length and can leave the
    // characters in the buffer.
    job.password.clear();
    const int result = job.result;
    if (result == UiDataController::MailSent) {
        Notice(tr("Email test send successful."), this);
        return;
    }
    // GetErrorInfo takes no code, so the result has to be set as the last error before it is
    // called. Without a controller the code is passed directly instead.
    Base::Error::SetLastError(0, result);
    CPublicClientController* controller = CPublicClientController::Instance();
    const QString errorText =
        controller != nullptr ? controller->GetErrorInfo() : CPublicClientController::GetErrorInfoByCode(0, result);
    // Sent with the event flag set, unlike the success notice, so that the reason outlasts the
    // next notice. The fallback text tells a mail that could not be built from one that could not
    // be sent.
    UiDataController::ShowInformation(UiDataController::LastErrorText(errorText, QString(),
                                                                      result == UiDataController::MailNotBuilt
                                                                          ? tr("construct email failed.")
                                                                          : tr("send email failed.")),
                                      this, true);
}
