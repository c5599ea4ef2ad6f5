/*
 * Turns an alarm number into live video: OnUpdateState reads the model's previewable alarms, sets
 * the two step buttons, hands the alarm's span to the playback plug-in, starts the camera and
 * fills the labels. The constructor, SetCurrentAlarm, both step buttons and the model's
 * SignalUpdateAlarm all lead there, so a step changes just the current number beforehand.
 * m_iPreviewCamera holds the camera asked for, or -1, and lets the group model's removal signal
 * stop the video in time. The dialog owns both plug-ins, and the play window must let go of them
 * before they are deleted.
 */
#include "ui/MainWindow/Title/AlarmEvent/AlarmPreview.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QToolButton>

#include <vector>

#include "Base/TimeUtil.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "OrkaPlayWindow/ptz/PTZControlWnd.h"
#include "OrkaPlayWindow/ptz/PlayWindowsPtzMgr.h"
#include "UiDataController/GroupModels.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "ui/MainWindow/Title/AlarmEvent/AlarmLiveViewPlugin.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmModel.h"
#include "ui/MainWindow/Title/AlarmEvent/State/AlarmPanelState.h"
#include "ui_AlarmPreview.h"

namespace {

// What the play window offers here: its live view menu without "Stop
// Preview", camera state and configuration; its playback menu without
// reverse play, tags, smart search, precise position, download, channel
// switch and fish-eye expansion.
const QList<int> kLiveViewActions = {2, 3, 4, 5, 6, 7, 8, 9, 10, 13};
const QList<int> kPlaybackMenus = {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 24, 25, 26, 27, 29, 32};

// Must equal the format CAlarmModel writes into its time column, because that text is parsed back
// in OnUpdateState.
constexpr char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
constexpr unsigned kNoAlarmID = unsigned(-1);

// Keeps the order of the list, which GetPreviewAlarms gives by ascending number, so the stepping
// helpers see for example 3, 5, 9.
std::vector<std::uint32_t> NumbersOf(const QModelIndexList& alarms)
{
    std::vector<std::uint32_t> numbers;
    numbers.reserve(std::size_t(alarms.size()));
    for (const QModelIndex& alarm : alarms)
        numbers.push_back(alarm.data(CAlarmModel::NumberRole).toUInt());
    return numbers;
}

} // namespace

CAlarmPreview::CAlarmPreview(unsigned alarmNumber, CAlarmModel* model, QWidget* parent)
    // No OK or Cancel (Exit closes), and not modal: the panel stays usable,
    // so that its Preview icons switch this window to their alarm.
    : CBaseDialog(parent, false, false, false, false, true), m_ui(new Ui::CAlarmPreviewClass)
{
    setFixedSize(kWidth, kHeight);
    GetCloseBtn()->show();
    // The dialog deletes itself once closed, so a plain pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    SetTitle(tr("Preview"));
    m_ui->setupUi(GetSetUpUiWidget());

    m_uCurrentAlarm = alarmNumber;
    m_iPreviewCamera = -1;
    m_pAlarmModel = model;
    // Both plug-ins must exist before the play window, whose constructor takes them. They get no
    // parent here, so the destructor deletes them.
    m_pCameraPlugin = new CAlarmLiveViewPlugin;
    m_pPlaybackPlugin = new CAlarmLiveViewPlaybackPlugin;

    m_pPlayWindow = new CStreamPlayWindow(kLiveViewActions, kPlaybackMenus, m_pCameraPlugin, m_pPlaybackPlugin,
                                          m_ui->m_pPreviewFrame, 1);
    m_pPlayWindow->SetCloseBtnEnabled(false);
    m_pPlayWindow->SetSelectedFrameEnabled(false);

    auto* frameLayout = new QGridLayout(m_ui->m_pPreviewFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_pPlayWindow, 0, 0);
    m_ui->m_pPreviewFrame->setFocus();

    m_pPTZControlWnd = new CPTZControlWnd(this);
    m_pPTZControlWnd->hide();
    m_pPtzMgr = new CPlayWindowsPtzMgr(this);
    m_pPtzMgr->SetPTZControlWnd(m_pPTZControlWnd);
    m_pPtzMgr->SetPlayWindows({m_pPlayWindow});

    connect(m_ui->m_pPreBtn, &QPushButton::clicked, this, &CAlarmPreview::OnPreBtnClicked);
    connect(m_ui->m_pNextBtn, &QPushButton::clicked, this, &CAlarmPreview::OnNextBtnClicked);
    // Exit is forwarded to the close button's signal, so both ways out run the same closing path.
    connect(m_ui->m_pExitBtn, &QPushButton::clicked, GetCloseBtn(), &QToolButton::clicked);
    if (model != nullptr)
        connect(model, &CAlarmModel::SignalUpdateAlarm, this, &CAlarmPreview::OnUpdateState);
    CPublicClientController* controller = CPublicClientController::Instance();
    if (UiDataController::CIGroupManagerModel* groups =
            controller != nullptr ? controller->GetEncodeGroupMgrModel() : nullptr)
        connect(groups, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CAlarmPreview::OnGroupRowsAboutToBeRemoved);

    // Comes last because it uses the buttons, the playback plug-in and the play window set up
    // above.
    OnUpdateState();
}

CAlarmPreview::~CAlarmPreview()
{
    // The live view ends while the host plug-ins it may still ask exist.
    StopVideo();
    // The play window is a child widget and lives until the base destructor runs, after this body,
    // so it has to drop the plug-ins before they are deleted.
    m_pPlayWindow->ClearHostPlugins();
    delete m_pCameraPlugin;
    delete m_pPlaybackPlugin;
    delete m_ui;
}

void CAlarmPreview::SetCurrentAlarm(unsigned alarmNumber)
{
    m_uCurrentAlarm = alarmNumber;
    OnUpdateState();
}

void CAlarmPreview::OnUpdateState()
{
    // CAlarmModel counts from 1, so 0 stands for no alarm. A model that has gone also resets the
    // number to 0.
    if (m_pAlarmModel == nullptr || m_uCurrentAlarm == 0) {
        m_ui->m_pPreBtn->setEnabled(false);
        m_ui->m_pNextBtn->setEnabled(false);
        m_uCurrentAlarm = 0;
        return;
    }
    // An empty list disables both and leaves video and labels as they are.
    const QModelIndexList alarms = m_pAlarmModel->GetPreviewAlarms();
    const AlarmPanel::PreviewButtons buttons = AlarmPanel::ButtonStates(NumbersOf(alarms), m_uCurrentAlarm);
    m_ui->m_pPreBtn->setEnabled(buttons.previous);
    m_ui->m_pNextBtn->setEnabled(buttons.next);

    for (const QModelIndex& alarm : alarms) {
        if (alarm.data(CAlarmModel::NumberRole).toUInt() != m_uCurrentAlarm)
            continue;
        const QVariant linked = alarm.data(CAlarmModel::LinkCameraRole);
        // The model sets this role just for a start with a linked camera; an invalid value becomes
        // -1 and ends the update before the video or labels change.
        const int cameraID = linked.isValid() ? int(linked.toUInt()) : -1;
        if (cameraID == -1)
            return;
        const std::int64_t begin = alarm.data(CAlarmModel::AlarmTimeRole).toLongLong();
        const QVariant alarmID = alarm.data(CAlarmModel::AlarmIDRole);
        const bool hasAlarmID = alarmID.toUInt() != kNoAlarmID;
        std::vector<AlarmPanel::SpanRow> rows;
        if (hasAlarmID) {
            // Two hits are enough: rows go in at the top, so a stopped alarm yields its stop row
            // and then its start row, a running one its start row alone.
            const QModelIndexList hits = m_pAlarmModel->match(m_pAlarmModel->index(0, CAlarmModel::PreviewColumn),
                                                              CAlarmModel::AlarmIDRole, alarmID, 2, Qt::MatchExactly);
            for (const QModelIndex& hit : hits) {
                const QString shown = m_pAlarmModel->index(hit.row(), CAlarmModel::TimeColumn).data().toString();
                rows.push_back({hit.data(CAlarmModel::StartRole).toBool(),
                                QDateTime::fromString(shown, QLatin1String(kTimeFormat)).toSecsSinceEpoch()});
            }
        }
        // The span is set before the preview starts, so a play window that asks for it while
        // starting gets this alarm's span and not the previous one's.
        m_pPlaybackPlugin->SetTimeSpan(begin, AlarmPanel::SpanEnd(rows, hasAlarmID, Base::TimeUtil::Now()));
        PreviewCamera(cameraID);
        SetAlarmInfo(alarm.data(CAlarmModel::DetailRole).toString(), alarm.data(CAlarmModel::TypeTextRole).toString());
        return;
    }
}

void CAlarmPreview::OnPreBtnClicked()
{
    if (m_pAlarmModel == nullptr)
        return;
    // The numbers are fetched at the click, since alarms may have come in or been dropped since
    // the buttons were last set.
    m_uCurrentAlarm = AlarmPanel::PreviousNumber(NumbersOf(m_pAlarmModel->GetPreviewAlarms()), m_uCurrentAlarm);
    OnUpdateState();
}

void CAlarmPreview::OnNextBtnClicked()
{
    if (m_pAlarmModel == nullptr)
        return;
    m_uCurrentAlarm = AlarmPanel::NextNumber(NumbersOf(m_pAlarmModel->GetPreviewAlarms()), m_uCurrentAlarm);
    OnUpdateState();
}

// Listens to the signal sent before removal, while the rows can still be read. With camera 12 on
// show and rows 0 to 2 holding cameras 5, 12 and 20, the video stops at row 1.
void CAlarmPreview::OnGroupRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    // Only cameras inside a group count; every removed row is checked.
    if (!parent.isValid() || m_iPreviewCamera == -1)
        return;
    for (int row = first; row <= last; ++row) {
        const QModelIndex child = parent.model()->index(row, 0, parent);
        const QVariant id = child.isValid() ? child.data(UiDataController::CameraIDRole) : QVariant();
        if (!id.isValid() || id.toInt() == -1 || id.toInt() != m_iPreviewCamera)
            continue;
        StopVideo();
        return;
    }
}

void CAlarmPreview::closeEvent(QCloseEvent* event)
{
    // Qt defers the deletion after a close, so the video is stopped here at once. The destructor
    // stops it again for a dialog destroyed without being closed.
    StopVideo();
    CBaseDialog::closeEvent(event);
}

void CAlarmPreview::PreviewCamera(int cameraID)
{
    if (m_pPlayWindow == nullptr)
        return;
    m_iPreviewCamera = cameraID;
    orka6300::ICamera* shown = m_pPlayWindow->IsPreview() ? m_pPlayWindow->GetPreviewCamera() : nullptr;
    // Every new previewable alarm triggers an update; without this return each one would restart
    // the stream already on show.
    if (shown != nullptr && int(shown->GetID()) == cameraID)
        return;
    m_pPlayWindow->StartPreview(cameraID, kPreviewStreamType);
}

void CAlarmPreview::SetAlarmInfo(const QString& detail, const QString& type)
{
    m_ui->m_pInfoLable->setText(detail);
    m_ui->m_pInfoLable->setToolTip(detail);
    m_ui->m_pTypeLable->setText(type);
}

void CAlarmPreview::StopVideo()
{
    if (m_pPlayWindow != nullptr && m_pPlayWindow->IsPreview())
        m_pPlayWindow->StopPreview(true);
    // Reset even when nothing was playing, so that later row removals are ignored until the next
    // PreviewCamera.
    m_iPreviewCamera = -1;
}
