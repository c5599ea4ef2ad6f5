// The panel's preset, pattern and patrol tabs.
#include "OrkaPlayWindow/ptz/PTZControlWnd.h"

#include <QHeaderView>
#include <QTimer>

#include <cstring>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "OrkaPlayWindow/ptz/InputPresetInfoDlg.h"
#include "OrkaPlayWindow/ptz/PTZCommandHelper.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/SaveOutcome.h"
#include "UiDataController/StorageProblem.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "pictures/Icon.h"
#include "pictures/Toolbar.h"
#include "ui_PTZAddPatrolPath.h"
#include "ui_PTZControlWnd.h"

using namespace OrkaPlayWindow;
using UiDataController::CInformationMgr;

namespace {

const char kIconImages[] = ":/Orka6300/Icon/Images/Public/Icon/";

QIcon TableIcon(const char* name) { return QIcon(QString::fromLatin1(kIconImages) + QLatin1String(name)); }

QString Number(int value) { return QString::number(value); }

// Pads to two digits, so 7 becomes "07", while a three-digit number keeps its full length.
QString TwoDigits(int value) { return QString::asprintf("%02d", value); }

// Removes every "s" and reads the rest as a decimal number; 0 when unreadable.
int SecondsOf(QString text) { return text.remove(QLatin1Char('s')).toInt(); }

} // namespace

// Shown wherever a preset has no stored name; it is display text and is not itself written to the
// camera's state.
QString CPTZControlWnd::DefaultPresetName(int preset) const { return tr("Preset ") + Number(preset); }

// Set-up

void CPTZControlWnd::InitTables()
{
    InitPresetTable();
    InitPatrolTable();
}

// Fixes the rule the preset methods rely on: row r holds preset r + 1, so row 0 is preset 1.
// Sorting or inserting rows would send commands to the wrong preset.
void CPTZControlWnd::InitPresetTable()
{
    OrkaGUIToolkit::CTableWidget* table = m_pUi->m_pTreeViewPreset;
    table->SetColumnCount(2);
    table->SetHeaderLabel(0, tr("No."));
    table->SetHeaderLabel(1, tr("Name"));
    table->horizontalHeader()->hide();
    table->setColumnWidth(0, 30);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setRowCount(Ptz::kPresetCount);
    for (int row = 0; row < Ptz::kPresetCount; ++row) {
        table->SetText(row, 0, TwoDigits(row + 1));
        table->SetText(row, 1, DefaultPresetName(row + 1));
    }
    // Gives the table a current row from the start, so that the preset buttons have something to
    // act on.
    table->setCurrentCell(0, 0);
}

void CPTZControlWnd::InitPatrolTable()
{
    // Entries are added in patrol order, which lets CurrentPatrol take index + 1 as the patrol
    // number.
    for (int i = 0; i < Ptz::kPatrolCount; ++i)
        m_pUi->m_pComboPatrol->addItem(tr("Track") + QStringLiteral(" %1").arg(i + 1));
    OrkaGUIToolkit::CTableWidget* table = m_pUi->m_pTreeViewPatrol;
    table->SetColumnCount(5);
    // The dwell column holds "30s" whole.
    const int widths[] = {20, 20, 70, 36, 30};
    for (int column = 0; column < 5; ++column)
        table->setColumnWidth(column, widths[column]);
    table->horizontalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // The patrol table ends with a row that adds a point. The methods below count points as
    // rowCount() - 1 and leave that last row out.
    AddPatrolRow();
}

void CPTZControlWnd::InitToolTips()
{
    const Ui::CPTZControlClass& ui = *m_pUi;
    ui.m_pBtnFocusDistanceAdd->setToolTip(tr("Zoom In"));
    ui.m_pBtnFocusDistanceSub->setToolTip(tr("Zoom Out"));
    ui.m_pBtnFocusPointAdd->setToolTip(tr("Focus Near"));
    ui.m_pBtnFocusPointSub->setToolTip(tr("Focus Far"));
    ui.m_pBtnApertureAdd->setToolTip(tr("Iris Open"));
    ui.m_pBtnApertureSub->setToolTip(tr("Iris Close"));
    ui.m_pBtnKeyFocus->setToolTip(tr("One-Touch Focus"));
    ui.m_pBtn3D->setToolTip(tr("3D Positioning"));
    ui.m_pBtnLight->setToolTip(tr("Light"));
    ui.m_pBtnWiper->setToolTip(tr("Wiper"));
    ui.m_pBtnResetPos->setToolTip(tr("Lens Initialization"));
    ui.m_pBtnPresetRun->setToolTip(tr("Call Preset"));
    ui.m_pBtnPresetEdit->setToolTip(tr("Add/Modify Preset"));
    ui.m_pBtnPresetRemove->setToolTip(tr("Remove Preset"));
    ui.m_pBtnPatternRun->setToolTip(tr("Call Pattern"));
    ui.m_pBtnPatternStop->setToolTip(tr("Stop Pattern"));
    ui.m_pBtnPatternStart->setToolTip(tr("Start Recording Pattern"));
    ui.m_pBtnPatternEnd->setToolTip(tr("Stop Recording Pattern"));
    ui.m_pBtnPatrolRun->setToolTip(tr("Call Patrol"));
    ui.m_pBtnPatrolStop->setToolTip(tr("Stop Patrol"));
    ui.m_pBtnPatrolEdit->setToolTip(tr("Modify patrol point"));
}

// Presets

void CPTZControlWnd::OnUpdateTable() { RefreshPresetTable(); }

// Reads the names through the helper, so a panel without a usable camera falls back to default
// names too.
void CPTZControlWnd::RefreshPresetTable()
{
    OrkaGUIToolkit::CTableWidget* table = m_pUi->m_pTreeViewPreset;
    for (int preset = 1; preset <= Ptz::kPresetCount; ++preset) {
        const QString name = m_pPtzHelper->GetPresetName(preset);
        table->SetText(preset - 1, 0, TwoDigits(preset));
        table->SetText(preset - 1, 1, name.isEmpty() ? DefaultPresetName(preset) : name);
    }
}

// Resets the display without asking the camera: stored names stay as they are and return with the
// next RefreshPresetTable.
void CPTZControlWnd::OnSetTablesDefault()
{
    OrkaGUIToolkit::CTableWidget* table = m_pUi->m_pTreeViewPreset;
    for (int preset = 1; preset <= Ptz::kPresetCount; ++preset)
        table->SetText(preset - 1, 1, DefaultPresetName(preset));
    table->setCurrentCell(0, 0);
    if (m_pUi->m_pTreeViewPatrol->rowCount() > 0)
        m_pUi->m_pTreeViewPatrol->Clear();
}

// The running actions are stopped only once the device has accepted the preset, so a refused call
// leaves them alone.
bool CPTZControlWnd::CallPreset(int preset)
{
    if (!IsBound())
        return false;
    if (!m_pPtzHelper->Preset(Ptz::CodeGotoPreset, preset))
        return false;
    StopRunningActions(true, true);
    return true;
}

void CPTZControlWnd::OnClickBtnPresetRun()
{
    // currentRow() is -1 when no cell is current, which would otherwise ask for preset 0.
    const int row = m_pUi->m_pTreeViewPreset->currentRow();
    if (IsBound() && row >= 0)
        CallPreset(row + 1);
}

void CPTZControlWnd::OnDoubleClickedPreset(const QModelIndex& index)
{
    if (IsBound() && index.isValid())
        CallPreset(index.row() + 1);
}

// The dialog lives on the stack and runs its own event loop in exec(). OK reaches OnSavePresetData
// while that loop runs, and ClosePresetDlg ends it from there, so the dialog stays open until the
// save decides.
void CPTZControlWnd::OnClickBtnPresetEdit()
{
    const int row = m_pUi->m_pTreeViewPreset->currentRow();
    if (!IsBound() || row < 0)
        return;
    // Centred on the window the panel is in, as every dialog.
    CInputPresetInfoDlg dialog(this);
    // The stored name, not the table text, decides between adding and modifying: a default such as
    // "Preset 5" must not count as a name already given.
    const QString stored = m_pPtzHelper->GetPresetName(row + 1);
    dialog.SetTitle(stored.isEmpty() ? tr("Add Preset") : tr("Modify Preset"));
    dialog.SetName(stored);
    connect(&dialog, &CInputPresetInfoDlg::ClickedOKSig, this, &CPTZControlWnd::OnSavePresetData);
    connect(this, &CPTZControlWnd::ClosePresetDlg, &dialog, &QDialog::accept);
    dialog.exec();
}

namespace {

// The operator's words for a refused name: `what` failed, and why.
QString NameRefusal(const QString& what, const QString& storePart, const orka6300::WriteAnswer& answer)
{
    // A nonzero code is explained by its own text. With code 0 the reason lies in the store's
    // answer, and only then is storePart used.
    if (answer.Code() != 0)
        return what + QLatin1Char(' ') + CPublicClientController::AnswerText(answer);
    return UiDataController::StoreAnswerText(what + QLatin1Char(' ') + storePart, answer.Store(), answer.Stored(),
                                             CPTZControlWnd::tr("try again"));
}

} // namespace

// The name is the client's part and goes first, as it can be taken back: a
// name the store refuses leaves the device unasked, a device that refuses
// gets the earlier name back. Every panel of the camera then shows what is
// stored.
CPTZControlWnd::PresetOutcome CPTZControlWnd::StoreNameAndSend(int preset, const QString& name, int code,
                                                               const QString& refusal)
{
    // Must be read before SetPresetName replaces it, as it is the only copy for taking the change
    // back.
    const QString earlier = m_pPtzHelper->GetPresetName(preset);
    const orka6300::WriteAnswer stored = m_pPtzHelper->SetPresetName(name, preset);
    if (!stored) {
        CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(
            NameRefusal(refusal,
                        name.isEmpty() ? tr("its name could not be removed from") : tr("its name could not be kept in"),
                        stored),
            this);
        // Sent on refusal too, so that panels reread the stored name and drop what the operator
        // typed.
        NotifyPanels(StatePresetName, preset);
        return PresetOutcome::NameRefused;
    }
    const bool sent = m_pPtzHelper->Preset(code, preset);
    if (!sent) {
        // The helper told the device's refusal.
        const orka6300::WriteAnswer back = m_pPtzHelper->SetPresetName(earlier, preset);
        if (!back) {
            // Describes that state for the message: the device was asked, the client was asked,
            // and the client's new name still stands.
            UiDataController::SaveOutcome outcome;
            outcome.deviceAsked = 1;
            outcome.clientAsked = true;
            outcome.clientStands = true;
            CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(
                NameRefusal(UiDataController::WhatStandsText(DefaultPresetName(preset), outcome,
                                                             name.isEmpty() ? tr("name (none)") : tr("name")),
                            tr("The earlier name could not be put back in"), back),
                this);
        }
    }
    NotifyPanels(StatePresetName, preset);
    // A device refusal gives DeviceRefused whether or not the earlier name could be restored; the
    // failed restore has been told above.
    return sent ? PresetOutcome::Done : PresetOutcome::DeviceRefused;
}

// Runs inside the edit dialog's exec(). The row is taken from the table again, as the dialog
// passes only the name and a position for the tooltip.
void CPTZControlWnd::OnSavePresetData(const QString& name, const QPoint& pos)
{
    OrkaGUIToolkit::CTableWidget* table = m_pUi->m_pTreeViewPreset;
    const int row = table->currentRow();
    if (!IsBound() || row < 0)
        return;
    // Takes the names as shown, so the defaults of unnamed presets are compared as well.
    QStringList names;
    for (int i = 0; i < table->rowCount(); ++i)
        names << table->GetText(i, 1);
    if (Ptz::IsDuplicatePresetName(names, row, name)) {
        OrkaGUIToolkit::CToolTip::ShowText(pos, tr("This preset name already exist."));
        // Returns without ClosePresetDlg, which leaves the dialog open for another name.
        return;
    }
    // For row 4 this stores the name of preset 5 and then sends the set command for it.
    if (StoreNameAndSend(row + 1, name, Ptz::CodeSetPreset, tr("%1 was not set:").arg(DefaultPresetName(row + 1))) ==
        PresetOutcome::Done)
        StopRunningActions(true, true);
    // Closes the dialog after a refusal as well as after success; the refusal has been shown by
    // then.
    emit ClosePresetDlg();
}

void CPTZControlWnd::OnClickBtnPresetRemove()
{
    OrkaGUIToolkit::CTableWidget* table = m_pUi->m_pTreeViewPreset;
    const int row = table->currentRow();
    if (!IsBound() || row < 0)
        return;
    // Kept for the messages, since the row may show another text once the name has been removed.
    const QString name = table->GetText(row, 1);
    // Only a confirmation goes on.
    if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(tr("Information"), tr("Are you sure want to delete?"), this) != 1)
        return;
    // Its name goes with it.
    switch (StoreNameAndSend(row + 1, QString(), Ptz::CodeClearPreset,
                             tr("Delete preset failed: ") + name + QLatin1Char(':'))) {
    // Only this outcome means that the device cleared the preset, so only here are the running
    // actions stopped.
    case PresetOutcome::Done:
        StopRunningActions(true, true);
        CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(tr("Delete preset success."), this, false);
        break;
    case PresetOutcome::DeviceRefused:
        CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(tr("Delete preset failed: ") + name, this);
        break;
    // StoreNameAndSend has already shown why the name could not be removed, and the device was not
    // asked.
    case PresetOutcome::NameRefused:
        break;
    }
}

// The pattern

void CPTZControlWnd::UpdatePatternButtons()
{
    // The buttons follow the flags in the camera's PTZ state, not flags of this panel, so call
    // this after each change of either flag.
    const Ptz::PatternButtons enabled =
        Ptz::PatternButtonsFor(m_pPtzHelper->IsPatternRecording(), m_pPtzHelper->IsPatternRunning());
    m_pUi->m_pBtnPatternRun->setEnabled(enabled.run);
    m_pUi->m_pBtnPatternStop->setEnabled(enabled.stop);
    m_pUi->m_pBtnPatternStart->setEnabled(enabled.startRecording);
    m_pUi->m_pBtnPatternEnd->setEnabled(enabled.endRecording);
}

void CPTZControlWnd::OnClickBtnPatternStart()
{
    // The flag is set only after the device accepted the recording; a refusal leaves flag and
    // buttons as they were.
    if (!IsBound() || !m_pPtzHelper->Track(Ptz::CodePatternRecord))
        return;
    m_pPtzHelper->SetPatternRecording(true);
    UpdatePatternButtons();
    StopRunningActions(true, true);
}

void CPTZControlWnd::OnClickBtnPatternEnd()
{
    // Ending a recording and stopping a run send the same code. The two slots differ in the flag
    // they clear, so each must clear its own.
    if (!IsBound() || !m_pPtzHelper->Track(Ptz::CodePatternStop))
        return;
    m_pPtzHelper->SetPatternRecording(false);
    UpdatePatternButtons();
}

// False means that nothing was asked of the device: no camera is bound or a recording is still
// open. A refused start returns true, with the failure shown by the helper and the running flag
// unchanged.
bool CPTZControlWnd::RunPattern()
{
    if (!IsBound())
        return false;
    if (m_pPtzHelper->IsPatternRecording()) {
        OrkaGUIToolkit::CWarningDlg::ShowMessageInfo(tr("Information"), tr("Please stop recording pattern!"), this);
        return false;
    }
    if (m_pPtzHelper->Track(Ptz::CodePatternRun)) {
        m_pPtzHelper->SetPatternRunning(true);
        UpdatePatternButtons();
        // The second argument is false here, unlike the other calls in these tabs, and the pattern
        // has just been marked as running.
        StopRunningActions(true, false);
    }
    return true;
}

void CPTZControlWnd::OnClickBtnPatternRun() { RunPattern(); }

void CPTZControlWnd::OnStopRunPattern()
{
    if (!IsBound() || !m_pPtzHelper->Track(Ptz::CodePatternStop))
        return;
    m_pPtzHelper->SetPatternRunning(false);
    UpdatePatternButtons();
}

// Patrols

int CPTZControlWnd::CurrentPatrol() const { return m_pUi->m_pComboPatrol->currentIndex() + 1; }

// Point and value are 0 because running or stopping concerns the whole patrol.
void CPTZControlWnd::OnClickBtnPatrolRun()
{
    if (!IsBound())
        return;
    // Comes before the command, unlike in CallPreset, so the other actions are stopped even if the
    // device then refuses the patrol.
    StopRunningActions(true, true);
    m_pPtzHelper->Cruise(Ptz::CodePatrolRun, CurrentPatrol(), 0, 0);
}

void CPTZControlWnd::OnClickBtnPatrolStop()
{
    if (IsBound() && m_pPtzHelper->Cruise(Ptz::CodePatrolStop, CurrentPatrol(), 0, 0))
        StopRunningActions(true, true);
}

void CPTZControlWnd::OnChangePatrolRoute(int)
{
    if (IsBound())
        RefreshPatrolTable();
}

void CPTZControlWnd::OnTabChanged(int index)
{
    // Compares the page and not its index, so the order of the tabs may change. RefreshPatrolTable
    // checks the binding itself.
    if (m_pUi->m_pTabWidget->widget(index) == m_pUi->m_pTabCruise)
        RefreshPatrolTable();
}

void CPTZControlWnd::AddPatrolRow()
{
    OrkaGUIToolkit::CTableWidget* table = m_pUi->m_pTreeViewPatrol;
    const int row = table->AddBottomLevelItem();
    // QTableWidget::item gives null for a cell without an item, so the empty text is set before
    // the icon.
    table->SetText(row, 0, QString());
    table->item(row, 0)->setIcon(TableIcon("Add.png"));
}

// Writes the layout TablePatrolPoints reads back. For point 1 with preset 4, 30 seconds and speed
// 20, column 1 shows "1" and carries 4 as user data, column 3 shows "30s" and column 4 shows "20".
void CPTZControlWnd::FillPatrolRow(int row, int point, int preset, const QString& name, int dwell, int speed)
{
    OrkaGUIToolkit::CTableWidget* table = m_pUi->m_pTreeViewPatrol;
    table->SetText(row, 0, QString());
    table->item(row, 0)->setIcon(TableIcon("Remove.png"));
    table->SetText(row, 1, Number(point));
    table->SetUserDefineData(row, 1, preset);
    table->SetText(row, 2, name);
    table->SetText(row, 3, Number(dwell) + QLatin1Char('s'));
    table->SetText(row, 4, Number(speed));
}

// Rebuilds the table from the device. Without a camera it returns false and leaves the table
// alone; after a failed read it also returns false, but the table then holds just the row for
// adding.
bool CPTZControlWnd::RefreshPatrolTable()
{
    if (!IsBound())
        return false;
    OrkaGUIToolkit::CTableWidget* table = m_pUi->m_pTreeViewPatrol;
    table->Clear();
    VEX_CRUISE_RET record;
    // Clears the whole record, so that fields the device's answer leaves out read as zero.
    std::memset(&record, 0, sizeof(record));
    const bool read = m_pPtzHelper->GetCruise(CurrentPatrol(), &record);
    if (read) {
        const std::vector<Ptz::PatrolPoint> points =
            Ptz::PatrolPointsOf(reinterpret_cast<const unsigned char*>(&record));
        for (size_t i = 0; i < points.size(); ++i) {
            const Ptz::PatrolPoint& p = points[i];
            const int row = table->AddBottomLevelItem();
            // Points are numbered by their place in the list. The device gives only preset
            // numbers, so the name comes from the preset table, where preset 4 is in row 3.
            FillPatrolRow(row, static_cast<int>(i) + 1, p.preset, m_pUi->m_pTreeViewPreset->GetText(p.preset - 1, 1),
                          p.dwell, p.speed);
        }
    }
    AddPatrolRow();
    table->setCurrentCell(0, 0);
    table->viewport()->update();
    return read;
}

// Turns the rows back into points, leaving out the last: a table of 4 rows gives 3 points. The
// preset comes from the user data, as its name may have changed since.
std::vector<Ptz::PatrolPoint> CPTZControlWnd::TablePatrolPoints() const
{
    const OrkaGUIToolkit::CTableWidget* table = m_pUi->m_pTreeViewPatrol;
    std::vector<Ptz::PatrolPoint> points;
    for (int row = 0; row + 1 < table->rowCount(); ++row)
        points.push_back({table->GetUserDefineData(row, 1).toInt(), SecondsOf(table->GetText(row, 3)),
                          table->GetText(row, 4).toInt()});
    return points;
}

Ptz::PatrolSend CPTZControlWnd::PatrolSender(int patrol) const
{
    // The patrol is captured by value, so one sequence stays with one patrol even if the selection
    // changes. The panel itself is captured by pointer and must outlive the returned function.
    return
        [this, patrol](const Ptz::PatrolCommand& c) { return m_pPtzHelper->Cruise(c.code, patrol, c.point, c.value); };
}

bool CPTZControlWnd::RunPatrolCommands(int patrol, const std::vector<Ptz::PatrolCommand>& commands)
{
    return Ptz::SendPatrolCommands(commands, PatrolSender(patrol));
}

bool CPTZControlWnd::WritePatrolPoint(int patrol, int point, int preset, int dwell, int speed)
{
    // The final false tells WritePointCommands that the point is already in the patrol;
    // AddPatrolPoint passes true for a new one.
    return RunPatrolCommands(patrol, Ptz::WritePointCommands(point, {preset, dwell, speed}, false));
}

// Fills the values in order and stops at the first empty field, leaving -1 from there on. With
// time 10 and no speed, dwell is 10 while speed and preset stay -1. The texts are tested because
// value() cannot tell an empty field.
void CPTZControlWnd::ReadPatrolPointInput(QString& name, int& preset, int& dwell, int& speed) const
{
    preset = -1;
    dwell = -1;
    speed = -1;
    if (m_pPatrolPointUi->m_pEditTime->text().isEmpty())
        return;
    dwell = m_pPatrolPointUi->m_pEditTime->value();
    if (m_pPatrolPointUi->m_pEditSpeed->text().isEmpty())
        return;
    speed = m_pPatrolPointUi->m_pEditSpeed->value();
    name = m_pPatrolPointUi->m_pComboPreset->currentText();
    preset = m_pPatrolPointUi->m_pComboPreset->currentIndex() + 1;
}

// Returns true only with both time and speed given, and false when the operator cancels. The
// widgets behind m_pPatrolPointUi belong to the local dialog, so ReadPatrolPointInput may be
// called only while this method runs.
bool CPTZControlWnd::RunPatrolPointDialog(const QString& title, const QModelIndex& modify, QString& name, int& preset,
                                          int& dwell, int& speed)
{
    OrkaGUIToolkit::CBaseDialog dialog(this, true, true, true, false, true);
    m_pPatrolPointUi->setupUi(dialog.GetSetUpUiWidget());
    dialog.setFixedSize(300, 225);
    dialog.GetCloseBtn()->show();
    dialog.SetTitle(title);
    OrkaGUIToolkit::CComboBox* combo = m_pPatrolPointUi->m_pComboPreset;
    // Shares the preset table's model, so the list shows the current names and its index i stands
    // for preset i + 1.
    combo->setModel(m_pUi->m_pTreeViewPreset->model());
    combo->setModelColumn(1);
    m_pPatrolPointUi->m_pEditTime->setToolTip(tr("Patrol time ranges from 1 to 30."));
    m_pPatrolPointUi->m_pEditSpeed->setToolTip(tr("Patrol speed ranges from 1 to 40."));
    if (modify.isValid()) {
        const OrkaGUIToolkit::CTableWidget* table = m_pUi->m_pTreeViewPatrol;
        combo->setCurrentIndex(
            combo->findText(table->GetText(modify.row(), 2), Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_pPatrolPointUi->m_pEditTime->setValue(SecondsOf(table->GetText(modify.row(), 3)));
        m_pPatrolPointUi->m_pEditSpeed->setValue(table->GetText(modify.row(), 4).toInt());
    } else {
        m_pPatrolPointUi->m_pEditTime->setFocus();
    }
    // The same dialog is shown again after an empty field, so what was already entered is kept.
    while (true) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        ReadPatrolPointInput(name, preset, dwell, speed);
        // An empty time leaves speed at -1 too, so time must be tested first for the right
        // message.
        if (dwell == -1)
            CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(QObject::tr("Time can't be empty."), this);
        else if (speed == -1)
            CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(QObject::tr("Speed can't be empty."), this);
        else
            return true;
    }
}

void CPTZControlWnd::OnPatrolTableClicked(const QModelIndex& index)
{
    if (!IsBound() || !index.isValid())
        return;
    // With 4 rows, row 3 is the one for adding and rows 0 to 2 are points to remove.
    if (index.row() + 1 == m_pUi->m_pTreeViewPatrol->rowCount())
        AddPatrolPoint(index);
    else
        RemovePatrolPoint(index);
}

void CPTZControlWnd::OnDoubleClickedPatrol(const QModelIndex& index)
{
    if (IsBound())
        EditPatrolPoint(index);
}

void CPTZControlWnd::OnClickBtnPatrolEdit()
{
    if (IsBound())
        EditPatrolPoint(m_pUi->m_pTreeViewPatrol->currentIndex());
}

void CPTZControlWnd::EditPatrolPoint(const QModelIndex& index)
{
    // Rejects the last row, which holds no point to change.
    if (!index.isValid() || index.row() + 1 >= m_pUi->m_pTreeViewPatrol->rowCount())
        return;
    ModifyPatrolPoint(index);
}

// After a failed edit the table shows what the device holds.

void CPTZControlWnd::AddPatrolPoint(const QModelIndex& index)
{
    OrkaGUIToolkit::CTableWidget* table = m_pUi->m_pTreeViewPatrol;
    // The row for adding is not a point, hence the - 1. The limit is checked before the dialog
    // opens, so nobody fills it in for nothing.
    if (table->rowCount() - 1 >= Ptz::kPatrolPoints) {
        CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(
            QObject::tr("The total patrol path number has already achieved maximum."), this, false);
        return;
    }
    QString name;
    int preset = -1;
    int dwell = -1;
    int speed = -1;
    if (!RunPatrolPointDialog(tr("Add patrol point"), QModelIndex(), name, preset, dwell, speed))
        return;
    const int row = index.row();
    const int patrol = CurrentPatrol();
    // The clicked row is the last one, so its number + 1 is the next free point: with 3 points it
    // is row 3, and the new point is 4.
    if (!RunPatrolCommands(patrol, Ptz::WritePointCommands(row + 1, {preset, dwell, speed}, true))) {
        RefreshPatrolTable();
        return;
    }
    // The former row for adding becomes the new point, so another has to be appended after it.
    FillPatrolRow(row, row + 1, preset, name, dwell, speed);
    AddPatrolRow();
    StopRunningActions(true, true);
}

void CPTZControlWnd::RemovePatrolPoint(const QModelIndex& index)
{
    const int row = index.row();
    OrkaGUIToolkit::CTableWidget* table = m_pUi->m_pTreeViewPatrol;
    // Points and names are copied before anything changes, because the plan and the renumbering
    // below both need the old order.
    const std::vector<Ptz::PatrolPoint> points = TablePatrolPoints();
    QStringList names;
    for (int i = 0; i + 1 < table->rowCount(); ++i)
        names << table->GetText(i, 2);
    if (!Ptz::SendRemovePlan(Ptz::RemovePointPlan(points, row), PatrolSender(CurrentPatrol()))) {
        RefreshPatrolTable();
    } else {
        table->removeRow(row);
        for (int i = row; i + 1 < table->rowCount(); ++i) {
            // After removeRow, old row i + 1 stands at row i. With points A, B and C, removing row
            // 1 leaves C there, and points[2] is written again as point 2. Removing the last point
            // leaves nothing to renumber.
            const Ptz::PatrolPoint& p = points[i + 1];
            FillPatrolRow(i, i + 1, p.preset, names.at(i + 1), p.dwell, p.speed);
        }
    }
    StopRunningActions(true, true);
}

void CPTZControlWnd::ModifyPatrolPoint(const QModelIndex& index)
{
    QString name;
    int preset = -1;
    int dwell = -1;
    int speed = -1;
    const int row = index.row();
    if (!RunPatrolPointDialog(tr("Modify patrol point"), index, name, preset, dwell, speed))
        return;
    // The point keeps its place: row 2 is written again as point 3, and the number of rows does
    // not change.
    if (!WritePatrolPoint(CurrentPatrol(), row + 1, preset, dwell, speed)) {
        RefreshPatrolTable();
        return;
    }
    FillPatrolRow(row, row + 1, preset, name, dwell, speed);
    StopRunningActions(true, true);
}
