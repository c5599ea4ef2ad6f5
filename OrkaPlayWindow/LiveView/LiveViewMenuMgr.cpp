/*
 * Builds one set of live view actions with its context menu and turns their triggers into a typed
 * signal. BuildMenu comes first: it fills the action members that GetAction finds by value, and
 * until then lookups give null and the state setters do nothing. Those setters change enabled
 * state, visibility, text and icon of the shared actions. On a trigger, OnActionTriggered compares
 * the sender with the stored pointers to find the action value or the playback time to report. The
 * relay action belongs to the caller and is only shown in the menu.
 */
#include "OrkaPlayWindow/LiveView/LiveViewMenuMgr.h"
#include "Base/QtMetaType.h"

#include <QIcon>
#include <QWidget>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaPlayWindow/State/PlayWindowRules.h"
#include "pictures/Menu.h"
#include "pictures/Toolbar.h"
#include "pictures/Volume.h"

namespace {

const char kStopSmall[] = ":/Orka6300/Toolbar/Images/Public/Control/Toolbar/StopSmall.png";
const char kPlaySmall[] = ":/Orka6300/Toolbar/Images/Public/Control/Toolbar/PlaySmall.png";
const char kSnapshot[] = ":/Orka6300/Toolbar/Images/Public/Control/Toolbar/SnapshotSmall.png";
const char kPrint[] = ":/Orka6300/Toolbar/Images/Public/Control/Toolbar/Print.png";
const char kMailSend[] = ":/Orka6300/Toolbar/Images/Public/Control/Toolbar/MailSend.png";
const char kRecord[] = ":/Orka6300/Toolbar/Images/Public/Control/Toolbar/Record.png";
const char kRecording[] = ":/Orka6300/Toolbar/Images/Public/Control/Toolbar/Recording.png";
const char kPtz[] = ":/Orka6300/Toolbar/Images/Public/Control/Toolbar/PTZ.png";
const char kZoom[] = ":/Orka6300/Toolbar/Images/Public/Control/Toolbar/EZoom.png";
const char kPlayback[] = ":/Orka6300/Toolbar/Images/Public/Control/Toolbar/Switch.png";
const char kSpeech[] = ":/Orka6300/Toolbar/Images/Public/Control/Toolbar/Speech.png";
const char kTalking[] = ":/Orka6300/Toolbar/Images/Public/Control/Toolbar/Talking.png";
const char kCloseSound[] = ":/Orka6300/Volume/Images/Public/Control/Volume/CloseSound.png";
const char kOpenSound[] = ":/Orka6300/Volume/Images/Public/Control/Volume/OpenSound.png";
const char kStreamState[] = ":/Orka6300/Toolbar/Images/Public/Control/Toolbar/StreamState.png";
const char kStreamConfigure[] = ":/Orka6300/Toolbar/Images/Public/Control/Toolbar/StreamConfigure.png";
const char kSynchronization[] = ":/Orka6300/Menu/Images/System/Menu/Synchronization.png";

// The text is the untranslated source, marked for the translation tools and passed through tr when
// the action is made. Rows follow the enum: kLooks[5] is "Start Recording" with kRecord, the look
// of LIVEVIEW_ACTION_RECORD, and row 0 is empty because value 0 stands for no action. A new action
// value needs its row at the same position.
struct ActionLook
{
    const char* text;
    const char* icon;
};

// Initial text and icon of each action value (index = value).
const ActionLook kLooks[] = {
    {nullptr, nullptr},
    {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "Stop Preview"), kStopSmall},
    {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "Snapshot"), kSnapshot},
    {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "Print Snapshot"), kPrint},
    {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "Email Snapshot"), kMailSend},
    {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "Start Recording"), kRecord},
    {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "Open Window PTZ Control"), kPtz},
    {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "Open Zoom"), kZoom},
    {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "Playback"), kPlayback},
    {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "Start Talking"), kSpeech},
    {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "Open Sound"), kCloseSound},
    {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "Camera State"), kStreamState},
    {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "Camera Configure"), kStreamConfigure},
    {QT_TRANSLATE_NOOP("CLiveViewMenuMgr", "Synchronize Time"), kSynchronization},
};

} // namespace

// The parent should be a widget: for any other object the cast gives null, and the menus and
// actions are then created without a Qt parent to delete them.
CLiveViewMenuMgr::CLiveViewMenuMgr(QObject* parent) : QObject(parent), m_pParentWidget(qobject_cast<QWidget*>(parent))
{
    Base::RegisterMetaType<LiveViewActionType>("CLiveViewMenuMgr::LiveViewActionType");
}

// Needs m_pMenu and a type from 1 to 13, as neither is checked here. The action is appended, so
// the order of calls is the order in the menu, and it stays disabled until SetActionEnabled.
OrkaGUIToolkit::CAction* CLiveViewMenuMgr::NewAction(LiveViewActionType type)
{
    const ActionLook& look = kLooks[type];
    auto* action = new OrkaGUIToolkit::CAction(QIcon(QString::fromLatin1(look.icon)), tr(look.text), m_pParentWidget);
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, &CLiveViewMenuMgr::OnActionTriggered);
    m_pMenu->addAction(action);
    return action;
}

// Only the first call with entries builds the menu. A later call still sets m_bHasPlayback from
// its own list: after {1, 8} and then {1}, the menu keeps its entries but GetAction no longer
// returns the playback action.
void CLiveViewMenuMgr::BuildMenu(QList<int> actions)
{
    m_bHasPlayback = actions.contains(LIVEVIEW_ACTION_PLAYBACK);
    if (actions.isEmpty()) {
        m_bMenuSuppressed = true;
        return;
    }
    if (m_bHasPlayback && m_pPlaybackRelayMenu == nullptr) {
        m_pPlaybackRelayMenu = new OrkaGUIToolkit::CMenu(m_pParentWidget);
        // Slot i receives the action of RelayTimes()[i], so both lists must keep the same order,
        // and RelayTimes must not hold more than these six.
        OrkaGUIToolkit::CAction** times[] = {&m_pRelay30sAction,  &m_pRelay1minAction, &m_pRelay3minAction,
                                             &m_pRelay5minAction, &m_pRelay8minAction, &m_pRelay10minAction};
        for (size_t i = 0; i < OrkaPlayWindow::RelayTimes().size(); ++i) {
            auto* time = new OrkaGUIToolkit::CAction(tr(OrkaPlayWindow::RelayTimes()[i].text), m_pParentWidget);
            time->setEnabled(true);
            connect(time, &QAction::triggered, this, &CLiveViewMenuMgr::OnActionTriggered);
            m_pPlaybackRelayMenu->addAction(time);
            *times[i] = time;
        }
    }
    if (m_pMenu != nullptr)
        return;
    m_pMenu = new OrkaGUIToolkit::CMenu(m_pParentWidget);
    // Entries turns the list into the order of the menu with separators in between. The separator
    // mark is tested before the cast, since it is no action value.
    for (int value : OrkaPlayWindow::LiveViewMenuPlan::Entries(actions)) {
        if (value == OrkaPlayWindow::LiveViewMenuPlan::kSeparator) {
            m_pMenu->addSeparator();
            continue;
        }
        const auto type = static_cast<LiveViewActionType>(value);
        // Each case keeps the new action in its own member, which GetAction must return for the
        // same value; an action missing there would be reported as LIVEVIEW_ACTION_NONE when
        // triggered.
        switch (type) {
        case LIVEVIEW_ACTION_PREVIEW:
            m_pPreviewAction = NewAction(type);
            break;
        case LIVEVIEW_ACTION_SNAPSHOT:
            m_pSnapshotAction = NewAction(type);
            break;
        case LIVEVIEW_ACTION_PRINT_SNAPSHOT:
            m_pPrintSnapshotAction = NewAction(type);
            break;
        case LIVEVIEW_ACTION_EMAIL_SNAPSHOT:
            m_pEmailSnapshotAction = NewAction(type);
            break;
        case LIVEVIEW_ACTION_RECORD:
            m_pRecordAction = NewAction(type);
            break;
        case LIVEVIEW_ACTION_WINDOW_PTZ:
            m_pWindowPtzAction = NewAction(type);
            break;
        case LIVEVIEW_ACTION_ZOOM:
            m_pZoomAction = NewAction(type);
            break;
        case LIVEVIEW_ACTION_PLAYBACK:
            // A sub-menu: its times trigger, the entry itself does not.
            m_pPlaybackAction = new OrkaGUIToolkit::CAction(QIcon(QString::fromLatin1(kPlayback)),
                                                            tr(kLooks[type].text), m_pParentWidget);
            m_pPlaybackAction->setMenu(m_pPlaybackRelayMenu);
            m_pMenu->addAction(m_pPlaybackAction);
            break;
        case LIVEVIEW_ACTION_TALK:
            m_pTalkAction = NewAction(type);
            break;
        case LIVEVIEW_ACTION_SOUND:
            m_pSoundAction = NewAction(type);
            break;
        case LIVEVIEW_ACTION_CAMERA_STATE:
            m_pCameraStateAction = NewAction(type);
            break;
        case LIVEVIEW_ACTION_CAMERA_CONFIGURE:
            m_pCameraConfigureAction = NewAction(type);
            break;
        case LIVEVIEW_ACTION_SYNC_TIME:
            m_pSyncTimeAction = NewAction(type);
            break;
        default:
            break;
        }
    }
    // A relay action set before the menu existed is added now; one set later is added by
    // SetRelayAction.
    if (m_pRelayAction != nullptr)
        m_pMenu->addAction(m_pRelayAction);
}

void CLiveViewMenuMgr::ExecMenu(const QPoint& globalPos)
{
    if (m_pMenu != nullptr)
        m_pMenu->exec(globalPos);
}

QMenu* CLiveViewMenuMgr::GetMenu() const { return m_pMenu; }

// Maps a value to its member, the reverse of the switch in BuildMenu. SetActionEnabled,
// SetActionVisible and OnActionTriggered go through it, so they pass over actions that were not
// built.
OrkaGUIToolkit::CAction* CLiveViewMenuMgr::GetAction(LiveViewActionType type) const
{
    switch (type) {
    case LIVEVIEW_ACTION_PREVIEW:
        return m_pPreviewAction;
    case LIVEVIEW_ACTION_SNAPSHOT:
        return m_pSnapshotAction;
    case LIVEVIEW_ACTION_PRINT_SNAPSHOT:
        return m_pPrintSnapshotAction;
    case LIVEVIEW_ACTION_EMAIL_SNAPSHOT:
        return m_pEmailSnapshotAction;
    case LIVEVIEW_ACTION_RECORD:
        return m_pRecordAction;
    case LIVEVIEW_ACTION_WINDOW_PTZ:
        return m_pWindowPtzAction;
    case LIVEVIEW_ACTION_ZOOM:
        return m_pZoomAction;
    case LIVEVIEW_ACTION_PLAYBACK:
        return m_bHasPlayback ? m_pPlaybackAction : nullptr;
    case LIVEVIEW_ACTION_TALK:
        return m_pTalkAction;
    case LIVEVIEW_ACTION_SOUND:
        return m_pSoundAction;
    case LIVEVIEW_ACTION_CAMERA_STATE:
        return m_pCameraStateAction;
    case LIVEVIEW_ACTION_CAMERA_CONFIGURE:
        return m_pCameraConfigureAction;
    case LIVEVIEW_ACTION_SYNC_TIME:
        return m_pSyncTimeAction;
    default:
        return nullptr;
    }
}

QMenu* CLiveViewMenuMgr::GetPlaybackRelayMenu() const { return m_bHasPlayback ? m_pPlaybackRelayMenu : nullptr; }

void CLiveViewMenuMgr::SetActionEnabled(LiveViewActionType type, bool enabled)
{
    if (QAction* action = GetAction(type))
        action->setEnabled(enabled);
}

void CLiveViewMenuMgr::SetActionVisible(LiveViewActionType type, bool visible)
{
    if (QAction* action = GetAction(type))
        action->setVisible(visible);
}

// Shows one of two looks. The text names the next step and must be marked with QT_TR_NOOP by the
// caller, because tr here sees only a variable. With recording on, SetRecordState gives "Stop
// Recording" and kRecording; with it off, "Start Recording" and kRecord.
void CLiveViewMenuMgr::SetToggle(OrkaGUIToolkit::CAction* action, bool on, const char* onText, const char* offText,
                                 const char* onIcon, const char* offIcon)
{
    if (action == nullptr)
        return;
    action->setText(tr(on ? onText : offText));
    // Without an onIcon the icon from the build stays, as for PTZ and zoom; with one, offIcon is
    // needed too.
    if (onIcon != nullptr)
        action->setIcon(QIcon(QString::fromLatin1(on ? onIcon : offIcon)));
}

void CLiveViewMenuMgr::SetPreviewState(bool previewing)
{
    // Here the icon follows the text: while previewing both offer the stop.
    SetToggle(m_pPreviewAction, previewing, QT_TR_NOOP("Stop Preview"), QT_TR_NOOP("Start Preview"), kStopSmall,
              kPlaySmall);
}

void CLiveViewMenuMgr::SetRecordState(bool recording)
{
    SetToggle(m_pRecordAction, recording, QT_TR_NOOP("Stop Recording"), QT_TR_NOOP("Start Recording"), kRecording,
              kRecord);
}

void CLiveViewMenuMgr::SetWindowPtzState(bool on)
{
    SetToggle(m_pWindowPtzAction, on, QT_TR_NOOP("Close Window PTZ Control"), QT_TR_NOOP("Open Window PTZ Control"),
              nullptr, nullptr);
}

void CLiveViewMenuMgr::SetZoomState(bool on)
{
    SetToggle(m_pZoomAction, on, QT_TR_NOOP("Close Zoom"), QT_TR_NOOP("Open Zoom"), nullptr, nullptr);
}

void CLiveViewMenuMgr::SetTalkState(bool talking)
{
    SetToggle(m_pTalkAction, talking, QT_TR_NOOP("Stop Talking"), QT_TR_NOOP("Start Talking"), kTalking, kSpeech);
}

void CLiveViewMenuMgr::SetSoundState(bool open)
{
    SetToggle(m_pSoundAction, open, QT_TR_NOOP("Close Sound"), QT_TR_NOOP("Open Sound"), kOpenSound, kCloseSound);
}

void CLiveViewMenuMgr::SetRelayAction(QAction* action)
{
    // The old action leaves the menu while its pointer is still known. The caller keeps ownership
    // and has to pass null before deleting the action, since the stored pointer is used again here
    // and in BuildMenu.
    if (m_pMenu != nullptr && m_pRelayAction != nullptr)
        m_pMenu->removeAction(m_pRelayAction);
    m_pRelayAction = action;
    if (m_pMenu != nullptr && action != nullptr)
        m_pMenu->addAction(action);
}

void CLiveViewMenuMgr::OnActionTriggered()
{
    // sender() is valid only inside a slot called by a signal; a direct call finds null and
    // reports nothing.
    auto* action = qobject_cast<OrkaGUIToolkit::CAction*>(sender());
    if (action == nullptr)
        return;
    // "Playback" itself only opens its times; the relay action is the
    // caller's and emits nothing here.
    for (int value = LIVEVIEW_ACTION_PREVIEW; value <= LIVEVIEW_ACTION_SYNC_TIME; ++value) {
        const auto type = static_cast<LiveViewActionType>(value);
        if (type != LIVEVIEW_ACTION_PLAYBACK && GetAction(type) == action) {
            emit SignalLiveViewActionTriggered(type, -1);
            return;
        }
    }
    // Same order as in BuildMenu, so the index gives the seconds: a trigger of m_pRelay3minAction
    // matches at i = 2 and emits RelayTimes()[2].seconds.
    const OrkaGUIToolkit::CAction* const times[] = {m_pRelay30sAction,  m_pRelay1minAction, m_pRelay3minAction,
                                                    m_pRelay5minAction, m_pRelay8minAction, m_pRelay10minAction};
    for (size_t i = 0; i < OrkaPlayWindow::RelayTimes().size() && m_bHasPlayback; ++i)
        if (action == times[i]) {
            emit SignalLiveViewActionTriggered(LIVEVIEW_ACTION_PLAYBACK, OrkaPlayWindow::RelayTimes()[i].seconds);
            return;
        }
    if (action == m_pRelayAction)
        return;
    // Reached when no member matches, for example by a time action after a later list dropped
    // playback; listeners have to expect this value.
    emit SignalLiveViewActionTriggered(LIVEVIEW_ACTION_NONE, -1);
}
