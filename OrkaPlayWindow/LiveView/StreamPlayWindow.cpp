/*
 * Joins a live picture, an instant playback display, menus, a tool bar, a state bar and an
 * on-screen mouse controller in one preview window. Menu and mouse input goes out to the live view
 * controller, the playback display or the PTZ panel, and their notices come back as signals that
 * change icons, tips and layout. m_pCurrentDisplay tells which of the two pictures is in front,
 * and many methods branch on it through IsInstantPlayback. Live notices arrive queued, so they may
 * describe a state already left; playback notices are expected inside the call that causes them,
 * which m_bSwitching relies on.
 */
#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "Base/QtMetaType.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QWheelEvent>

#include "Base/Error.h"
#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaPlayWindow/Playback/InstantPlaybackDisplayWnd.h"
#include "OrkaPlayWindow/LiveView/LiveViewEventTip.h"
#include "OrkaPlayWindow/LiveViewPlugin.h"
#include "OrkaPlayWindow/State/StreamPlayWindowRules.h"
#include "OrkaPlayWindow/LiveView/StreamPlayStateBar.h"
#include "OrkaPlayWindow/LiveView/StreamPlayToolBar.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindowAlarmListener.h"
#include "OrkaPlayWindow/ptz/OnScreenPtzController.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Config/Permission.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Plugin/ChannelPtzState.h"
#include "logical/Remote/DeviceTime.h"
#include "pictures/MainView.h"
#include "pictures/Tree.h"

using namespace OrkaPlayWindow::PlayWindow;

namespace {

// Written by MakeDragData and read by Drop; a drop that carries it is an exchange of two play
// windows.
const char kDragProperty[] = "CStreamPlayWindowDragFrom";
// SetSelectedStyle swaps the object name between these two, so style sheets that select by name
// depend on the exact texts.
const char kSelectedName[] = "m_pStreamPlayWindow_Selected";
const char kNotSelectedName[] = "m_pStreamPlayWindow_NotSelected";
const int kToolBarHeight = 26;
// State bar items.
const int kItemPlayback = 7;
// These numbers repeat CStreamPlayStateBar::Item and must change together with it. Item 10 there
// is the schedule record, so a recording started from this window shows with that icon.
const int kItemSound = 8;
const int kItemTalk = 9;
const int kItemRecord = 10;
// The relay time log of a device clock set from here.
const int kLogSyncTime = 500;

CPublicClientController* ClientController() { return CPublicClientController::Instance(); }

} // namespace

// Draws the selection over the live picture. It is registered in mousePressEvent and taken off
// again in mouseReleaseEvent, and user is the value given at registration.
void DrawOverlayCallback(long /*port*/, QPainter* painter, long user)
{
    auto* window = reinterpret_cast<CStreamPlayWindow*>(user);
    if (window == nullptr || window->m_pOnScreenPtzController == nullptr)
        return;
    window->m_pOnScreenPtzController->DrawSelection(painter);
}

CStreamPlayWindow::CStreamPlayWindow(const QList<int>& liveViewActions, const QList<int>& playbackMenus,
                                     CLiveViewControllerPlugin* controllerPlugin,
                                     CLiveViewPlaybackPlugin* playbackPlugin, QWidget* parent, int /*unused*/)
    : QFrame(parent), m_pControllerPlugin(controllerPlugin), m_pPlaybackPlugin(playbackPlugin)
{
    // Queued connections store copies of their arguments, which Qt can do only for registered
    // types; this has to precede the connects below.
    OrkaPlayWindow::CLiveViewEvent::RegisterMetaType();
    Base::RegisterMetaType<CLiveViewController::CycleState>("CLiveViewController::CycleState");
    setObjectName(kNotSelectedName);

    m_pStateBar = new CStreamPlayStateBar(1, this, 0);
    m_pStateBar->setObjectName("Windows_m_pStateBar");
    m_pStateBar->installEventFilter(this);
    m_pStateBar->setMouseTracking(true);

    m_pLiveViewEventTip = new CLiveViewEventTip(1, this);
    m_pLiveViewEventTip->setObjectName("m_pLiveViewEventTip");

    m_pLiveViewWindow = new QLabel(this);
    m_pLiveViewWindow->setObjectName("m_pLiveViewWindow");
    // Leaves a one-pixel border of the frame visible around the picture.
    m_pLiveViewWindow->move(1, 1);
    m_pLiveViewWindow->installEventFilter(this);
    m_pLiveViewWindow->setMouseTracking(true);
    m_pLiveViewWindow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_pLiveViewWindow->raise();
    m_pLiveViewWindow->setUpdatesEnabled(true);
    // The live view is in front from the start. Only the two switch methods change this pointer
    // afterwards.
    m_pCurrentDisplay = m_pLiveViewWindow;

    m_pCloseBtn = new QPushButton(this);
    m_pCloseBtn->setObjectName("m_pCloseBtn");
    m_pCloseBtn->setStyleSheet("CStreamPlayWindow QPushButton#m_pCloseBtn{ "
                               "border-image:url(:/Orka6300/MainView/Images/MainView/CloseView.png); }"
                               "CStreamPlayWindow QPushButton:hover#m_pCloseBtn{ "
                               "border-image:url(:/Orka6300/MainView/Images/MainView/CloseViewHover.png); }");
    m_pCloseBtn->setMinimumSize(16, 16);
    m_pCloseBtn->setMaximumSize(16, 16);
    m_pCloseBtn->installEventFilter(this);
    ShowCloseButton(false);

    // The raise above put the picture on top of its siblings; these calls put it back below the
    // controls that lie over it.
    m_pLiveViewWindow->stackUnder(m_pCloseBtn);
    m_pLiveViewWindow->stackUnder(m_pStateBar);
    m_pLiveViewWindow->stackUnder(m_pLiveViewEventTip);

    // Without this action in the menu no playback display is created, and m_pInstantPlaybackWnd
    // stays null; its users have to test for that.
    m_bHasInstantPlayback = liveViewActions.contains(CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK);

    m_pLiveViewMenuMgr = new CLiveViewMenuMgr(this);
    m_pLiveViewMenuMgr->BuildMenu(liveViewActions);
    m_pPlaybackMenuMgr = new OrkaPlayWindow::CPlaybackMenuManager(this);
    m_pPlaybackMenuMgr->BuildMenu(playbackMenus);

    if (m_bHasInstantPlayback) {
        m_pInstantPlaybackWnd = new OrkaPlayWindow::CInstantPlaybackDisplayWnd(m_pPlaybackMenuMgr, this);
        m_pInstantPlaybackWnd->move(1, 1);
        m_pInstantPlaybackWnd->installEventFilter(this);
        m_pInstantPlaybackWnd->setMouseTracking(true);
        m_pInstantPlaybackWnd->hide();
        m_pInstantPlaybackWnd->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        m_pInstantPlaybackWnd->stackUnder(m_pCloseBtn);
        m_pInstantPlaybackWnd->stackUnder(m_pStateBar);
        m_pInstantPlaybackWnd->stackUnder(m_pLiveViewEventTip);
    }

    m_pLiveViewEventTip->raise();
    m_pStateBar->raise();
    m_pCloseBtn->raise();

    // Comes after both BuildMenu calls, because the tool bar takes its buttons from the menus'
    // actions as it is constructed.
    m_pToolBar = new CStreamPlayToolBar(m_pLiveViewMenuMgr, m_pPlaybackMenuMgr, this);
    m_pToolBar->SetPlaybackMode(0);
    m_pToolBar->installEventFilter(this);
    m_pToolBar->setMouseTracking(true);
    m_pToolBar->hide();

    m_pOnScreenPtzController = new COnScreenPtzController(this, m_pLiveViewMenuMgr);
    m_pOnScreenPtzController->SetMode(COnScreenPtzController::OnScreenModeNone, true);

    m_pLiveViewController = new CLiveViewController(this, m_pLiveViewWindow, m_pLiveViewMenuMgr, controllerPlugin);

    setMouseTracking(true);
    SetSelectedStyle(false);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt emit customContextMenuRequested, which OnShowMenu answers.
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAcceptDrops(true);

    connect(this, &QWidget::customContextMenuRequested, this, &CStreamPlayWindow::OnShowMenu);
    connect(m_pLiveViewMenuMgr, &CLiveViewMenuMgr::SignalLiveViewActionTriggered, this,
            &CStreamPlayWindow::OnLiveViewActionTriggered);
    connect(m_pPlaybackMenuMgr, &OrkaPlayWindow::CPlaybackMenuManager::SignalPlaybackMenuTriggered, this,
            &CStreamPlayWindow::OnPlaybackMenu);
    connect(m_pCloseBtn, &QPushButton::clicked, this, &CStreamPlayWindow::OnCloseBtnClicked);
    connect(m_pToolBar, &CStreamPlayToolBar::SignalToolButtonPressed, this, &CStreamPlayWindow::OnToolBarButtonPressed);
    // Queued, so the slot runs from the event loop after the controller's call has returned. By
    // then the preview may have changed again, which StoppedReaction allows for.
    connect(m_pLiveViewController, &CLiveViewController::SignalUpdateVoiceTalkState, this,
            &CStreamPlayWindow::OnUpdateVoiceTalkState, Qt::QueuedConnection);
    connect(m_pLiveViewController, &CLiveViewController::SignalUpdateLiveViewState, this,
            &CStreamPlayWindow::OnUpdateLiveViewState, Qt::QueuedConnection);
    connect(m_pLiveViewController, &CLiveViewController::SignalUpdateCycleState, this,
            &CStreamPlayWindow::SignalUpdateSingalCycleState, Qt::QueuedConnection);
    connect(m_pOnScreenPtzController, &COnScreenPtzController::SignalOnScreenPtzCtrl, this,
            &CStreamPlayWindow::OnPtzControl);
    connect(m_pOnScreenPtzController, &COnScreenPtzController::SignalEZoomCtrl, this,
            &CStreamPlayWindow::OnEZoomControl);
    connect(m_pOnScreenPtzController, &COnScreenPtzController::Signal3DPosition, this,
            &CStreamPlayWindow::On3DPositionControl);
    connect(m_pOnScreenPtzController, &COnScreenPtzController::SignalRestoreMouseCursor, this,
            &CStreamPlayWindow::OnRestoreMouseCursor);
    if (m_pInstantPlaybackWnd) {
        using Display = OrkaPlayWindow::CInstantPlaybackDisplayWnd;
        // Not queued: a failure emitted during StartPlayback in this thread must reach
        // OnPlaybackStopped before that call returns, or SwitchToInstantPlayback would miss it.
        connect(m_pInstantPlaybackWnd, &Display::SignalPlaybackStopped, this, &CStreamPlayWindow::OnPlaybackStopped);
        connect(m_pInstantPlaybackWnd, &Display::SignalStartPlaybackFailed, this,
                &CStreamPlayWindow::OnPlaybackStopped);
        connect(m_pInstantPlaybackWnd, &Display::SignalSoundChanged, this, &CStreamPlayWindow::OnPlaybackSoundOpened);
        connect(m_pInstantPlaybackWnd, &Display::SignalSoundValueChanged, this,
                &CStreamPlayWindow::OnPlaybackSoundValueChanged);
        connect(m_pInstantPlaybackWnd, &Display::SignalRecordChanged, this, &CStreamPlayWindow::OnPlaybackRecord);
        connect(m_pInstantPlaybackWnd, &Display::SignalPlaySpeedChanged, this,
                &CStreamPlayWindow::OnPlaybackSpeedChanged);
        connect(m_pInstantPlaybackWnd, &Display::SignalScaleTypeChanged, this,
                &CStreamPlayWindow::OnPlaybackResolutionChanged);
    }
    // One listener serves every play window, so OnUpdateAlarmState has to pick out the alarms of
    // its own channel.
    connect(&OrkaPlayWindow::CStreamPlayWindowAlarmListener::Instance(),
            &OrkaPlayWindow::CStreamPlayWindowAlarmListener::SignalUpdateAlarmState, this,
            &CStreamPlayWindow::OnUpdateAlarmState);
}

CStreamPlayWindow::~CStreamPlayWindow()
{
    // The display and the controller go first, while this window is whole:
    // what they stop on their way out must not reach a half-destroyed window.
    ClearHostPlugins();
    if (m_pInstantPlaybackWnd) {
        disconnect(m_pInstantPlaybackWnd, nullptr, this, nullptr);
        // Deleting a child takes it out of its parent's list, so the base destructor does not
        // delete it a second time.
        delete m_pInstantPlaybackWnd;
    }
    if (m_pLiveViewController) {
        disconnect(m_pLiveViewController, nullptr, this, nullptr);
        delete m_pLiveViewController;
    }
}

// ---- Public operations ----------------------------------------------------

bool CStreamPlayWindow::StartPreview(int cameraID, int streamType)
{
    return m_pLiveViewController && m_pLiveViewController->StartPreview(cameraID, streamType);
}

// With remember set, the camera's ID is kept for StoppedReaction, which hands it to the background
// rule when the queued stop notice arrives.
void CStreamPlayWindow::StopPreview(bool remember)
{
    if (remember) {
        // Read before anything stops, as the controller may no longer report a camera afterwards.
        // With no camera the remembered ID is -1.
        orka6300::ICamera* camera = GetPreviewCamera();
        m_iStoppedCameraID = camera == nullptr ? -1 : camera->GetID();
    }
    // Playback ends first, then the on-screen mode, and the live stream beneath them last. The
    // display's stop notice can bring the window back to the live view at this point.
    if (m_pInstantPlaybackWnd)
        m_pInstantPlaybackWnd->StopPlayback();
    // Passing the current mode with false switches that mode off.
    if (GetOnScreenMode() != COnScreenPtzController::OnScreenModeNone)
        m_pOnScreenPtzController->SetMode(GetOnScreenMode(), false);
    if (m_pLiveViewController)
        m_pLiveViewController->StopPreview();
}

bool CStreamPlayWindow::IsPreview() const { return m_pLiveViewController && m_pLiveViewController->IsPreview(); }

orka6300::ICamera* CStreamPlayWindow::GetPreviewCamera() const
{
    return m_pLiveViewController ? m_pLiveViewController->GetPreviewCamera() : nullptr;
}

bool CStreamPlayWindow::IsPTZAvailable() const { return IsPreview() && !m_pLiveViewController->GetBlockFlag(); }

int CStreamPlayWindow::GetOnScreenMode() const
{
    return m_pOnScreenPtzController ? m_pOnScreenPtzController->GetMode() : COnScreenPtzController::OnScreenModeNone;
}

// The plugins are only forgotten, not deleted. From here on live view notices are dropped, and
// instant playback gets its span without the host's times.
void CStreamPlayWindow::ClearHostPlugins()
{
    m_pControllerPlugin = nullptr;
    m_pPlaybackPlugin = nullptr;
}

// Takes effect at the next ShowCloseButton; a button already on screen stays there.
void CStreamPlayWindow::SetCloseButtonEnabled(bool enabled) { m_bCloseButtonEnabled = enabled; }

void CStreamPlayWindow::SetSelectionEnabled(bool enabled) { m_bSelectionEnabled = enabled; }

void CStreamPlayWindow::SetPTZControlWnd(CPTZControlWnd* panel)
{
    m_pPTZControlWnd = panel;
    m_pOnScreenPtzController->SetPTZControlWnd(panel);
}

void CStreamPlayWindow::SetScaleType(int scaleType)
{
    // Kept even without a preview, since every later layout reads it, the one on resize included.
    m_iScaleType = scaleType;
    if (!IsPreview())
        return;
    if (IsInstantPlayback())
        LayoutPicture(false, true);
    else
        LayoutPicture(true, false);
}

// The live picture's place in window coordinates, as of the last live layout; laying out the
// playback picture does not change it.
QRect CStreamPlayWindow::GetPictureRect() const
{
    return QRect(m_iPictureX, m_iPictureY, m_iPictureWidth, m_iPictureHeight);
}

void CStreamPlayWindow::SetDragSources(const QList<QWidget*>& sources)
{
    m_listDragSources.clear();
    for (QWidget* source : sources)
        m_listDragSources.append(source);
}

void CStreamPlayWindow::SetRelayAction(QAction* action)
{
    // Both menus share the one relay action.
    m_pLiveViewMenuMgr->SetRelayAction(action);
    m_pPlaybackMenuMgr->SetRelayAction(action);
}

bool CStreamPlayWindow::StartCycle(const std::vector<int>& cameraIDs, int streamType, unsigned int seconds)
{
    return m_pLiveViewController && m_pLiveViewController->StartCycle(cameraIDs, streamType, seconds);
}

void CStreamPlayWindow::StopCycle()
{
    if (m_pInstantPlaybackWnd)
        m_pInstantPlaybackWnd->StopPlayback();
    if (m_pLiveViewController)
        m_pLiveViewController->StopCycle();
    // Set at once here, without waiting for a stop notice.
    SetLiveViewBackground(true);
}

std::vector<orka6300::ICamera*> CStreamPlayWindow::GetCycleCameras() const
{
    return m_pLiveViewController ? m_pLiveViewController->GetCycleCameras() : std::vector<orka6300::ICamera*>();
}

int CStreamPlayWindow::GetCycleGroupID() const
{
    // The first camera with a valid ID decides for the whole cycle; an empty queue gives -1.
    for (orka6300::ICamera* camera : GetCycleCameras())
        if (camera != nullptr && camera->GetID() != -1)
            return camera->GetGroupID();
    return -1;
}

bool CStreamPlayWindow::IsZeroChannelZoomed()
{
    // Both zero-channel queries ask the controller only when a preview runs and the client
    // confirms that its camera is a zero channel; otherwise the answer is false.
    CPublicClientController* client = ClientController();
    if (!IsPreview() || client == nullptr || !client->IsZeroChannel(GetPreviewCamera()))
        return false;
    return m_pLiveViewController->IsZeroChannelZoomed();
}

bool CStreamPlayWindow::IsZeroChannelModeZero()
{
    CPublicClientController* client = ClientController();
    if (!IsPreview() || client == nullptr || !client->IsZeroChannel(GetPreviewCamera()))
        return false;
    return m_pLiveViewController->IsZeroChannelModeZero();
}

OrkaPlayWindow::CInstantPlaybackDisplayWnd* CStreamPlayWindow::GetInstantPlaybackWnd() const
{
    return m_pInstantPlaybackWnd;
}

bool CStreamPlayWindow::IsInstantPlayback() const { return m_pCurrentDisplay != m_pLiveViewWindow; }

// ---- Selection, close button, look -----------------------------------------

void CStreamPlayWindow::SetSelectedStyle(bool selected)
{
    // Qt does not apply style rules again when an object name changes, so the widget is unpolished
    // and polished by hand. m_bSelected records the request even when selection is disabled and
    // the look stays unselected.
    setObjectName(selected && m_bSelectionEnabled ? kSelectedName : kNotSelectedName);
    style()->unpolish(this);
    style()->polish(this);
    update();
    m_bSelected = selected;
}

void CStreamPlayWindow::Select(bool selected)
{
    SetSelectedStyle(selected);
    if (selected) {
        // Listeners hear of the selection before the focus moves; deselecting emits nothing.
        emit SignalPlayWindowSelected();
        setFocus();
    }
}

void CStreamPlayWindow::ShowCloseButton(bool show)
{
    if (show && m_bCloseButtonEnabled) {
        // The state bar shifts left by the button's fixed width of 16 so that the two do not
        // overlap, and moves back when the button goes.
        m_pStateBar->SetRightOffset(m_pCloseBtn->width());
        m_pCloseBtn->show();
    } else {
        m_pStateBar->SetRightOffset(0);
        m_pCloseBtn->hide();
    }
}

void CStreamPlayWindow::SetLiveViewBackground(bool shown)
{
    // The engine paints in the widget's paint events: the updates stay on,
    // only the look that style sheets may select changes.
    m_bLiveViewBackground = shown;
    // The property is the reverse of shown: true while a stream is drawn. Polishing again lets
    // style sheet rules on the property take effect.
    m_pLiveViewWindow->setProperty("streamDrawn", !shown);
    m_pLiveViewWindow->style()->unpolish(m_pLiveViewWindow);
    m_pLiveViewWindow->style()->polish(m_pLiveViewWindow);
    m_pLiveViewWindow->update();
}

// ---- Live view notices ----------------------------------------------------

void CStreamPlayWindow::OnUpdateLiveViewState(const OrkaPlayWindow::CLiveViewEvent& event)
{
    // Notices still queued after ClearHostPlugins end here, as no camera can be looked up any
    // more.
    if (m_pControllerPlugin == nullptr)
        return;
    orka6300::ICamera* camera = m_pControllerPlugin->GetCamera(event.GetCameraID());
    // The camera may be gone from the host by the time the queued notice arrives. The window then
    // cleans up as for a stop, and the notice is not passed on.
    if (camera == nullptr) {
        StoppedReaction(nullptr);
        return;
    }
    switch (ReactionFor(event.GetType())) {
    case NoticeReaction::Started:
        StartedReaction(camera);
        break;
    case NoticeReaction::Stopped:
        StoppedReaction(camera);
        break;
    case NoticeReaction::RecordIcon:
        UpdateRecordIcon();
        break;
    case NoticeReaction::Reconnected:
        ReconnectedReaction();
        break;
    case NoticeReaction::StreamFailed:
        // The notice carries its own error values. They are made the last error again before the
        // tip's text is built, since other calls may have changed it in the meantime.
        Base::Error::SetLastError(event.GetValue1(), event.GetValue2());
        StreamFailedReaction(camera);
        break;
    case NoticeReaction::SoundOn:
        m_pStateBar->ShowItem(kItemSound);
        break;
    case NoticeReaction::SoundOff:
        m_pStateBar->HideItem(kItemSound);
        break;
    case NoticeReaction::None:
        break;
    }
    // Passed on after the window's own reaction, including notices that need none.
    emit SignalUpdateLiveViewState(event);
}

void CStreamPlayWindow::StartedReaction(orka6300::ICamera* camera)
{
    m_pLiveViewEventTip->ClearTipText();
    // A pointer already resting on the window causes no Enter event, so the hover controls are
    // shown from here.
    if (rect().contains(mapFromGlobal(QCursor::pos()))) {
        if (IsShowToolBarOption())
            m_pToolBar->show();
        ShowCloseButton(true);
    }
    SetLiveViewBackground(false);
    auto* listener = &OrkaPlayWindow::CStreamPlayWindowAlarmListener::Instance();
    // OnUpdateAlarmState hears only of changes. Alarms that were active before the preview began
    // are asked for here, or their icons would be missing.
    for (int icon : StartAlarmIcons([listener, camera](int type) {
             return listener->IsAlarmActive(camera, static_cast<orka6300::Alarm::AlarmType>(type));
         }))
        m_pStateBar->ShowItem(icon);
    UpdateRecordIcon();
}

void CStreamPlayWindow::StoppedReaction(orka6300::ICamera* camera)
{
    if (!m_pLiveViewController || m_pLiveViewController->GetPreviewEngine() == nullptr ||
        m_pOnScreenPtzController == nullptr)
        return;
    m_pToolBar->hide();
    // Clears every icon at once, so the steps below start from an empty bar.
    m_pStateBar->Reset();
    m_pLiveViewEventTip->ClearTipText();
    // The stop notice is queued, so a new preview may already be running. The rule weighs that
    // together with the stopped camera's ID and the ID remembered by StopPreview.
    const bool previewsNow = m_pLiveViewController->GetPreviewCamera() != nullptr;
    if (StopShowsBackground(camera != nullptr, camera == nullptr ? -1 : camera->GetID(), m_iStoppedCameraID,
                            previewsNow))
        SetLiveViewBackground(true);
    else
        emit SignalPlayWindowEnableUpdateNeedChange(true);
    if (IsInstantPlayback()) {
        m_pToolBar->SetPlaybackMode(0);
        SwitchToLiveView();
    }
    update();
    // Ends any on-screen tool, so the next preview starts with plain mouse behaviour.
    m_pOnScreenPtzController->SetMode(COnScreenPtzController::OnScreenModeNone, true);
    ShowCloseButton(false);
}

void CStreamPlayWindow::ReconnectedReaction()
{
    SetLiveViewBackground(false);
    m_pLiveViewEventTip->ClearTipText();
}

void CStreamPlayWindow::StreamFailedReaction(orka6300::ICamera* camera)
{
    CPublicClientController* client = ClientController();
    const QString text = OrkaGUIToolkit::ConvertToUnicode(camera->GetName().c_str()) + " " +
                         tr("Get stream failed, begin reconnect.") + " " +
                         (client == nullptr ? QString() : client->GetErrorInfo());
    // The text is stored even during instant playback, where the tip stays hidden;
    // SwitchToLiveView shows it when it finds text.
    m_pLiveViewEventTip->SetTipText(text);
    if (!IsInstantPlayback())
        m_pLiveViewEventTip->show();
    SetLiveViewBackground(true);
}

void CStreamPlayWindow::UpdateRecordIcon()
{
    // The icon follows the picture in front: the playback display's clip state during instant
    // playback, the live recording otherwise. Both switches between them therefore need the icon
    // brought up to date.
    bool recording = false;
    if (IsPreview())
        recording = IsInstantPlayback() ? (m_pInstantPlaybackWnd && m_pInstantPlaybackWnd->IsClips())
                                        : m_pLiveViewController->IsRecord();
    if (recording)
        m_pStateBar->ShowItem(kItemRecord);
    else
        m_pStateBar->HideItem(kItemRecord);
}

void CStreamPlayWindow::OnUpdateAlarmState(int channelID, orka6300::Alarm::AlarmType type, bool start)
{
    if (!IsPreview() || channelID == -1)
        return;
    orka6300::ICamera* camera = GetPreviewCamera();
    // The notice names a channel and not a camera ID, so the two kinds of ID must not be mixed up
    // here.
    if (camera == nullptr || camera->GetID() == -1 || camera->GetChannelID() != channelID)
        return;
    const int icon = AlarmIconIndex(type);
    // A negative index means that this alarm type has no icon.
    if (icon < 0)
        return;
    if (start)
        m_pStateBar->ShowItem(icon);
    else
        m_pStateBar->HideItem(icon);
}

void CStreamPlayWindow::OnUpdateVoiceTalkState(bool on)
{
    if (on)
        m_pStateBar->ShowItem(kItemTalk);
    else
        m_pStateBar->HideItem(kItemTalk);
}

// ---- Instant playback -------------------------------------------------------

void CStreamPlayWindow::SwitchToInstantPlayback()
{
    orka6300::ICamera* camera = GetPreviewCamera();
    // Also makes a second request during playback do nothing.
    if (!m_pInstantPlaybackWnd || camera == nullptr || IsInstantPlayback())
        return;
    // The live picture is turned off before playback starts; the failure branch below turns it on
    // again.
    m_pLiveViewController->Display(false);
    const std::int64_t now = Base::TimeUtil::Now();
    // With a playback plugin its begin and end times enter the rule, without one zeros do; the
    // current time and the chosen offset always go in.
    const PlaybackSpan span = m_pPlaybackPlugin == nullptr
                                  ? InstantPlaybackSpan(false, 0, 0, now, m_iPlaybackOffset)
                                  : InstantPlaybackSpan(true, m_pPlaybackPlugin->GetBeginTime(),
                                                        m_pPlaybackPlugin->GetEndTime(), now, m_iPlaybackOffset);
    // A start refused at once comes back as the display's failure signal
    // inside this call: the window then stays live, with the picture drawn.
    m_bSwitching = true;
    // May still be true from the last return to the live view, because a stop notice during that
    // switch sets it too. Without this reset a good start would be taken for a failed one.
    m_bStartFailed = false;
    m_pInstantPlaybackWnd->StartPlayback(camera, span.begin, span.end);
    m_bSwitching = false;
    if (m_bStartFailed) {
        m_pLiveViewController->Display(true);
        return;
    }
    // The icon goes first, since the state bar shows the speed text only beside a visible playback
    // icon.
    m_pStateBar->ShowItem(kItemPlayback);
    m_pStateBar->SetPlaybackSpeed(m_pInstantPlaybackWnd->GetPlaybackSpeed());
    // Only hidden; the text is kept for the return to the live view.
    if (m_pLiveViewEventTip->HasText())
        m_pLiveViewEventTip->hide();
    m_pLiveViewWindow->hide();
    m_pInstantPlaybackWnd->show();
    // Must precede LayoutPicture, which asks IsInstantPlayback whose picture size to use.
    m_pCurrentDisplay = m_pInstantPlaybackWnd;
    LayoutPicture(false, true);
    m_pToolBar->SetPlaybackMode(1);
    setCursor(Qt::ArrowCursor);
    emit SignalPlayTypeChanged(true);
}

void CStreamPlayWindow::SwitchToLiveView()
{
    // The display's own stop notice from inside StopPlayback finds the
    // switch under way and changes nothing.
    m_bSwitching = true;
    if (m_pInstantPlaybackWnd)
        m_pInstantPlaybackWnd->StopPlayback();
    m_bSwitching = false;
    if (m_pLiveViewController)
        m_pLiveViewController->Display(true);
    if (m_pLiveViewEventTip->HasText())
        m_pLiveViewEventTip->show();
    if (m_pInstantPlaybackWnd)
        m_pInstantPlaybackWnd->hide();
    m_pLiveViewWindow->show();
    // Set before UpdateRecordIcon, so that the icon is worked out from the live recording and not
    // from the playback clip.
    m_pCurrentDisplay = m_pLiveViewWindow;
    m_pToolBar->SetPlaybackMode(0);
    UpdateRecordIcon();
    m_pStateBar->HideItem(kItemPlayback);
    // The pointer need not have moved, so no mouse event would renew the cursor; the on-screen
    // controller is asked for the one that fits its present position.
    QCursor cursor;
    m_pOnScreenPtzController->OnMouseHover(m_pLiveViewWindow->mapFromGlobal(QCursor::pos()), cursor);
    TakeCursor(cursor);
    emit SignalPlayTypeChanged(false);
}

void CStreamPlayWindow::OnPlaybackStopped()
{
    // The same notice has two meanings. During a switch it is only noted, and
    // SwitchToInstantPlayback reads the note as a refused start; at other times it means playback
    // ended, and the window returns to the live view.
    if (m_bSwitching) {
        m_bStartFailed = true;
        return;
    }
    if (IsInstantPlayback())
        SwitchToLiveView();
}

void CStreamPlayWindow::OnPlaybackSoundOpened(bool open)
{
    // Uses the same icon as live sound, so the bar shows the sound of whichever source reported
    // last.
    if (open)
        m_pStateBar->ShowItem(kItemSound);
    else
        m_pStateBar->HideItem(kItemSound);
    emit SignalUpdatePlaybackSoundState();
}

void CStreamPlayWindow::OnPlaybackSoundValueChanged(uint /*value*/) { emit SignalUpdatePlaybackSoundState(); }

void CStreamPlayWindow::OnPlaybackRecord(bool /*recording*/) { UpdateRecordIcon(); }

void CStreamPlayWindow::OnPlaybackSpeedChanged(int /*speed*/)
{
    // The speed is read from the display, and the signal's argument is not used.
    if (m_pInstantPlaybackWnd && IsInstantPlayback())
        m_pStateBar->SetPlaybackSpeed(m_pInstantPlaybackWnd->GetPlaybackSpeed());
}

void CStreamPlayWindow::OnPlaybackResolutionChanged() { LayoutPicture(false, true); }

// ---- Layout -------------------------------------------------------------------

void CStreamPlayWindow::LayoutPicture(bool live, bool playback)
{
    // Stays at (-1, -1) when no picture size is known, and is passed to the layout rule like that.
    QSize liveAspect(-1, -1);
    QSize playbackAspect(-1, -1);
    // The stream scale takes its aspect from the picture itself, and only for the display in
    // front; the other scale types give both displays the same aspect without asking a stream.
    if (m_iScaleType == ScaleStream) {
        unsigned int width = 0;
        unsigned int height = 0;
        if (IsInstantPlayback()) {
            if (m_pInstantPlaybackWnd && m_pInstantPlaybackWnd->GetPictureSize(width, height))
                playbackAspect = QSize(int(width), int(height));
        } else if (m_pLiveViewController && m_pLiveViewController->GetPictureSize(width, height)) {
            liveAspect = QSize(int(width), int(height));
        }
    } else {
        liveAspect = playbackAspect = PictureAspect(m_iScaleType, false, QSize());
    }
    if (live) {
        // The namespace is spelled out because the member function of the same name would hide the
        // free one.
        const QRect picture = OrkaPlayWindow::PlayWindow::LayoutPicture(size(), liveAspect);
        m_iPictureX = picture.x();
        m_iPictureY = picture.y();
        m_iPictureWidth = picture.width();
        m_iPictureHeight = picture.height();
        m_pLiveViewWindow->setGeometry(picture);
        UpdateOnScreenRects();
    }
    if (playback && m_pInstantPlaybackWnd)
        m_pInstantPlaybackWnd->setGeometry(OrkaPlayWindow::PlayWindow::LayoutPicture(size(), playbackAspect));
}

void CStreamPlayWindow::UpdateOnScreenRects()
{
    // The controller works in the live view's own coordinates. The view has just been given this
    // rectangle, so a picture at (1, 61) in the window maps to (0, 0).
    const QPoint topLeft = m_pLiveViewWindow->mapFrom(this, QPoint(m_iPictureX, m_iPictureY));
    const QRect display(topLeft, QSize(m_iPictureWidth, m_iPictureHeight));
    m_pOnScreenPtzController->SetDisplayRect(display);
    // Without the tool bar option no height is kept free for the bar.
    const int toolBar = IsShowToolBarOption() ? m_pToolBar->height() : 0;
    m_pOnScreenPtzController->SetPictureRect(OnScreenPictureRect(display, height(), toolBar));
}

bool CStreamPlayWindow::IsShowToolBarOption() const
{
    CPublicClientController* client = ClientController();
    return client != nullptr && client->IsShowPlayWindowToolbar();
}

void CStreamPlayWindow::resizeEvent(QResizeEvent* event)
{
    // In a window of 400 by 300 the bar gets x 1, y 273, width 398 and height 26, which leaves a
    // one-pixel border on three sides.
    m_pToolBar->setGeometry(1, height() - kToolBarHeight - 1, width() - 2, kToolBarHeight);
    LayoutPicture(true, true);
    m_pCloseBtn->move(width() - m_pCloseBtn->width() - 1, 1);
    // The state bar is placed from the host's width, so it has to be asked again after every
    // resize.
    m_pStateBar->UpdateGeometry();
    m_pLiveViewEventTip->UpdatePosition();
    QFrame::resizeEvent(event);
}

void CStreamPlayWindow::paintEvent(QPaintEvent* event)
{
    if (!IsPreview()) {
        // An empty window still shows its border, and the selected one its frame.
        QFrame::paintEvent(event);
        return;
    }
    // The live picture is refreshed with each paint; while playback is in front it is left alone.
    if (!IsInstantPlayback())
        m_pLiveViewController->RefreshPlay();
    QFrame::paintEvent(event);
}

// ---- Actions and menus ------------------------------------------------------

void CStreamPlayWindow::OnLiveViewActionTriggered(CLiveViewMenuMgr::LiveViewActionType type, int value)
{
    // An action that was not built into this window's menu is ignored, whoever triggered it.
    if (type == CLiveViewMenuMgr::LIVEVIEW_ACTION_NONE || m_pLiveViewMenuMgr->GetAction(type) == nullptr)
        return;
    switch (type) {
    case CLiveViewMenuMgr::LIVEVIEW_ACTION_PREVIEW:
        // Like the close button: the camera is remembered as stopped by the user, and the host is
        // told.
        StopPreview(true);
        emit SignalPreviewClosed();
        break;
    case CLiveViewMenuMgr::LIVEVIEW_ACTION_SNAPSHOT:
        m_pLiveViewController->Snapshot();
        break;
    case CLiveViewMenuMgr::LIVEVIEW_ACTION_PRINT_SNAPSHOT:
        m_pLiveViewController->PrintSnapshot();
        break;
    case CLiveViewMenuMgr::LIVEVIEW_ACTION_EMAIL_SNAPSHOT:
        m_pLiveViewController->EmailSnapshot();
        break;
    case CLiveViewMenuMgr::LIVEVIEW_ACTION_RECORD:
        if (m_pLiveViewController->IsRecord())
            m_pLiveViewController->StopRecord();
        else
            m_pLiveViewController->StartRecord();
        break;
    case CLiveViewMenuMgr::LIVEVIEW_ACTION_WINDOW_PTZ:
    case CLiveViewMenuMgr::LIVEVIEW_ACTION_ZOOM: {
        const int mode = type == CLiveViewMenuMgr::LIVEVIEW_ACTION_WINDOW_PTZ
                             ? COnScreenPtzController::OnScreenModePtz
                             : COnScreenPtzController::OnScreenModeEZoom;
        // Choosing the active mode again switches it off. With zoom active, a second zoom gives
        // SetMode(zoom, false), while window PTZ gives SetMode(PTZ, true).
        m_pOnScreenPtzController->SetMode(mode, GetOnScreenMode() != mode);
        break;
    }
    case CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK:
        // The menu gives how far to go back as a positive number and the span wants an offset: 300
        // becomes -300. It has to be set before the switch, which reads it.
        m_iPlaybackOffset = -value;
        SwitchToInstantPlayback();
        break;
    case CLiveViewMenuMgr::LIVEVIEW_ACTION_TALK:
        m_pLiveViewController->ToggleVoiceTalk();
        break;
    case CLiveViewMenuMgr::LIVEVIEW_ACTION_SOUND:
        if (m_pLiveViewController->IsOpenSound())
            m_pLiveViewController->CloseSound();
        else
            m_pLiveViewController->OpenSound();
        break;
    case CLiveViewMenuMgr::LIVEVIEW_ACTION_CAMERA_STATE:
        ShowCameraState();
        break;
    case CLiveViewMenuMgr::LIVEVIEW_ACTION_CAMERA_CONFIGURE:
        ShowCameraConfig();
        break;
    case CLiveViewMenuMgr::LIVEVIEW_ACTION_SYNC_TIME:
        SynchronizeTime();
        break;
    default:
        break;
    }
}

void CStreamPlayWindow::OnPlaybackMenu(const OrkaPlayWindow::PlaybackMenuParam& param)
{
    // Only the return to the live view is handled here; other playback entries pass without
    // effect.
    if (param.enumMenuType == OrkaPlayWindow::PLAYBACK_MENU_PREVIEW &&
        m_pPlaybackMenuMgr->GetAction(OrkaPlayWindow::PLAYBACK_MENU_PREVIEW) != nullptr && IsInstantPlayback())
        SwitchToLiveView();
}

void CStreamPlayWindow::OnShowMenu(const QPoint& pos)
{
    // Playback has its own menu. In the live view a blocked or empty window opens none.
    if (IsInstantPlayback())
        m_pPlaybackMenuMgr->ExecMenu(mapToGlobal(pos));
    else if (IsPTZAvailable())
        m_pLiveViewMenuMgr->ExecMenu(mapToGlobal(pos));
}

void CStreamPlayWindow::OnCloseBtnClicked()
{
    // The stop comes before the selection, so whoever hears of the selection finds the stop
    // already requested.
    StopPreview(true);
    Select(true);
    emit SignalPreviewClosed();
}

void CStreamPlayWindow::OnToolBarButtonPressed() { Select(true); }

void CStreamPlayWindow::OnRestoreMouseCursor() { setCursor(Qt::ArrowCursor); }

void CStreamPlayWindow::ShowCameraState()
{
    if (orka6300::ICamera* camera = GetPreviewCamera())
        emit SignalShowStreamState(camera->GetID());
}

void CStreamPlayWindow::ShowCameraConfig()
{
    if (orka6300::ICamera* camera = GetPreviewCamera())
        emit SignalShowStreamConfig(camera->GetID());
}

void CStreamPlayWindow::SynchronizeTime()
{
    orka6300::ICamera* camera = GetPreviewCamera();
    CPublicClientController* client = ClientController();
    // The cheap conditions come first, so the rights check runs only for a real camera in a
    // running preview.
    if (!IsPreview() || camera == nullptr || camera->GetID() == -1 || client == nullptr)
        return;
    if (!client->CheckCameraOperRight(orka6300::Permission::SyncTime, camera->GetID(), camera->GetName(), this, 1))
        return;
    auto* information = UiDataController::CInformationMgr::Instance();
    // The clock is set through the login ID, so it concerns the device as a whole and not one
    // camera. Only a success is logged; a failure shows the error text instead.
    if (SetDeviceTimeToLocal(camera->GetLoginID())) {
        client->WriteLiveViewLog(kLogSyncTime, camera->GetCameraInfo());
        information->ShowInformationAtScreenRightBottom(tr("Synchronize time successful."), this, false);
    } else {
        information->ShowLastErrorInfo(client->GetErrorInfo(),
                                       OrkaGUIToolkit::ConvertToUnicode(camera->GetName().c_str()),
                                       tr("Synchronize time failed."), this);
    }
}

// ---- PTZ ----------------------------------------------------------------------

bool CStreamPlayWindow::SendPtzCommand(int type, bool stop, int param, int speed)
{
    const int way = PtzMessageWay(type, stop);
    orka6300::ICamera* camera = GetPreviewCamera();
    CPublicClientController* client = ClientController();
    // Start and stop commands pass the same gates, the rights check included, and PTZ is refused
    // during playback because the live picture is not in view. False means that the panel was not
    // asked or itself failed.
    if (!IsPreview() || IsInstantPlayback() || camera == nullptr || client == nullptr)
        return false;
    if (!client->CheckCameraOperRight(orka6300::Permission::PTZControl, camera->GetID(), camera->GetName(), this, way))
        return false;
    if (!m_pPTZControlWnd)
        return false;
    return m_pPTZControlWnd->ExecuteControl(static_cast<CPTZControlWnd::PtzControlType>(type), stop, param, speed);
}

void CStreamPlayWindow::OnPtzControl(CPTZControlWnd::PtzControlType type, bool stop)
{
    // Auto pan works as a toggle, so the caller's stop flag is replaced by the camera's present
    // state. Without that state the command is dropped, as the direction would be unknown.
    if (type == CPTZControlWnd::PtzAutoPan) {
        orka6300::ICamera* camera = GetPreviewCamera();
        if (camera == nullptr || camera->GetID() == -1)
            return;
        orka6300::IChannelPtzState* state = camera->GetChannelPtzState();
        if (state == nullptr)
            return;
        // A running auto pan is stopped, one at rest started.
        stop = state->IsAutoPan();
    }
    SendPtzCommand(type, stop, -1, -1);
}

void CStreamPlayWindow::OnEZoomControl(float left, float top, float right, float bottom)
{
    if (m_pLiveViewController)
        m_pLiveViewController->SetDisplayRegion(left, top, right, bottom);
}

void CStreamPlayWindow::On3DPositionControl(int xTop, int yTop, int xBottom, int yBottom)
{
    if (m_pPTZControlWnd)
        m_pPTZControlWnd->Position3D(xTop, yTop, xBottom, yBottom);
}

// ---- Input --------------------------------------------------------------------

void CStreamPlayWindow::TakeCursor(const QCursor& cursor) { setCursor(cursor); }

bool CStreamPlayWindow::IsOnScreenCase() const
{
    // Decides in mousePressEvent whether a press belongs to an on-screen tool or may begin a
    // window drag.
    if (IsInstantPlayback())
        return m_pInstantPlaybackWnd && m_pInstantPlaybackWnd->IsDigitalZoomEnabled();
    return GetOnScreenMode() != COnScreenPtzController::OnScreenModeNone && IsPreview();
}

void CStreamPlayWindow::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // A purely horizontal turn has a y delta of 0 and sends nothing.
    if (delta != 0) {
        const int command = delta > 0 ? CPTZControlWnd::PtzZoomOut : CPTZControlWnd::PtzZoomIn;
        // A turn is sent as a start and a stop with 100 ms between them, so each wheel event zooms
        // for a short, fixed time. The wait blocks this thread and is skipped where SendPtzCommand
        // would refuse anyway, that is without a live picture.
        const bool live = IsPreview() && !IsInstantPlayback();
        SendPtzCommand(command, false, -1, -1);
        if (live)
            QThread::msleep(100);
        SendPtzCommand(command, true, -1, -1);
    }
    QFrame::wheelEvent(event);
}

void CStreamPlayWindow::mousePressEvent(QMouseEvent* event)
{
    Select(true);
    if (IsOnScreenCase()) {
        if (!IsInstantPlayback() && event->button() == Qt::LeftButton) {
            QCursor cursor = this->cursor();
            // The position is mapped to the live view's coordinates, the same ones
            // UpdateOnScreenRects gives the controller.
            m_pOnScreenPtzController->OnMousePress(m_pLiveViewWindow->mapFrom(this, event->pos()), cursor);
            TakeCursor(cursor);
            const int mode = GetOnScreenMode();
            // Only these two modes have a selection to draw, so the overlay is registered just for
            // the time the button is held.
            if (mode == COnScreenPtzController::OnScreenModeEZoom || mode == COnScreenPtzController::OnScreenMode3D)
                m_pLiveViewController->RegisterDrawFun(DrawOverlayCallback, reinterpret_cast<long>(this));
        }
    } else {
        // In window coordinates, as mouseMoveEvent compares it with later positions of the same
        // kind.
        m_ptDragStart = event->pos();
    }
    QFrame::mousePressEvent(event);
}

void CStreamPlayWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (GetOnScreenMode() == COnScreenPtzController::OnScreenModeNone && (event->buttons() & Qt::LeftButton)) {
        // A null point means that no drag is prepared. With a drag distance of 10, a move from
        // (50, 50) to (56, 54) adds up to 6 + 4 = 10 and begins the drag.
        if (IsPreview() && !m_ptDragStart.isNull() &&
            (event->pos() - m_ptDragStart).manhattanLength() >= QApplication::startDragDistance()) {
            auto* drag = new QDrag(this);
            drag->setMimeData(MakeDragData());
            drag->setPixmap(QPixmap(":/Orka6300/Tree/Images/Public/Control/Tree/Camera.png"));
            // Returns only when the drag has ended. The window is the drag's source, which is how
            // the target recognises it.
            drag->exec(Qt::MoveAction);
        }
    } else if (IsPreview() && !IsInstantPlayback()) {
        // Also runs with no button held, so the controller can change the cursor as the pointer
        // moves over the live picture.
        QCursor cursor = this->cursor();
        m_pOnScreenPtzController->OnMouseMove(m_pLiveViewWindow->mapFrom(this, event->pos()), cursor);
        TakeCursor(cursor);
    }
    QFrame::mouseMoveEvent(event);
}

void CStreamPlayWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (GetOnScreenMode() == COnScreenPtzController::OnScreenModeNone || IsInstantPlayback()) {
        // Forgets the start point, so a later move cannot begin a drag from an old press.
        m_ptDragStart = QPoint();
    } else if (event->button() == Qt::LeftButton) {
        m_pOnScreenPtzController->OnMouseRelease(m_pLiveViewWindow->mapFrom(this, event->pos()));
        const int mode = GetOnScreenMode();
        // Registering null takes the overlay off again once the selection is finished.
        if (mode == COnScreenPtzController::OnScreenModeEZoom || mode == COnScreenPtzController::OnScreenMode3D)
            m_pLiveViewController->RegisterDrawFun(nullptr, reinterpret_cast<long>(this));
    }
    QFrame::mouseReleaseEvent(event);
}

void CStreamPlayWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Goes through global coordinates, so the signal carries a point relative to the live picture
    // and not to the window.
    const QPoint point = m_pLiveViewWindow->mapFromGlobal(mapToGlobal(event->pos()));
    emit SignalLiveViewPlayWindowDoubleClick(point.x(), point.y());
    QFrame::mouseDoubleClickEvent(event);
}

bool CStreamPlayWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        if (IsPreview() && IsShowToolBarOption()) {
            m_pToolBar->show();
            ShowCloseButton(true);
        }
    } else if (event->type() == QEvent::Leave) {
        // Moving onto the tool bar's extension window also counts as leaving this one. The bar
        // must stay then, or it would vanish from under what the user is reaching for.
        if (!m_pToolBar->IsMouseEnterExtend()) {
            m_pToolBar->hide();
            ShowCloseButton(false);
        }
    }
    return QFrame::event(event);
}

bool CStreamPlayWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The window's cursor is inherited by its children, so an on-screen tool's cursor would also
    // show over the controls. The event itself is passed on.
    if (event->type() == QEvent::Enter && (watched == m_pToolBar || watched == m_pStateBar || watched == m_pCloseBtn))
        setCursor(Qt::ArrowCursor);
    return QFrame::eventFilter(watched, event);
}

// ---- Drag and drop --------------------------------------------------------------

QMimeData* CStreamPlayWindow::MakeDragData() const
{
    auto* data = new QMimeData;
    // A property and not a MIME format, so the index has meaning only within this process.
    data->setProperty(kDragProperty, QVariant(m_iWindowIndex));
    return data;
}

bool CStreamPlayWindow::IsAcceptedDragSource(QObject* source) const
{
    DragSource drag;
    drag.exists = source != nullptr;
    drag.isSelf = source == this;
    // The cast also copes with a null source, which is what a drag from another application gives.
    if (auto* window = qobject_cast<const CStreamPlayWindow*>(source)) {
        drag.isPlayWindow = true;
        drag.dragGroup = window->m_iDragGroup;
    }
    // The null test skips listed widgets that have been destroyed since SetDragSources.
    for (const QPointer<QWidget>& listed : m_listDragSources)
        if (listed && listed == source)
            drag.isListed = true;
    return AcceptsDrag(drag, m_iDragGroup);
}

void CStreamPlayWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (IsAcceptedDragSource(event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CStreamPlayWindow::dragMoveEvent(QDragMoveEvent* event)
{
    // A looser test than on entering is enough, because Qt sends moves only to a widget that
    // accepted the enter.
    if (event->source() != nullptr && event->source() != this) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}

void CStreamPlayWindow::dropEvent(QDropEvent* event)
{
    if (!Drop(event->source(), event->mimeData(), event))
        event->ignore();
}

bool CStreamPlayWindow::Drop(QObject* source, const QMimeData* data, QDropEvent* event)
{
    if (source == nullptr || source == this)
        return false;
    const QVariant from = data == nullptr ? QVariant() : data->property(kDragProperty);
    // Window 2 dropped on window 5 emits (2, 5), and the host does the exchange. Anything else is
    // handed on as the raw event, and this window becomes the selected one.
    if (from.isValid()) {
        emit SignalExchangePlayWindow(from.toInt(), m_iWindowIndex);
    } else {
        // The event lives only as long as the drop is being handled, so receivers must use it
        // inside this call; it is null when Drop was called without one.
        emit SignalDropEvent(event);
        Select(true);
    }
    if (event != nullptr) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
    return true;
}
