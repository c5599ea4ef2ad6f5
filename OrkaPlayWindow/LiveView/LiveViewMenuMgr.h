#pragma once

// The right-click menu of a play window showing live video, and the one set
// of live view actions that the menu, the play window's tool bar (tied with
// CAction::SetLinkButton) and the live view controller share. Which actions
// exist is the play window's creator's list (BuildMenu, once); a triggered
// action becomes one SignalLiveViewActionTriggered. Menus and actions have
// the play window as Qt parent, which owns them. GUI thread only.

#include <QList>
#include <QObject>
#include <QPoint>

class QAction;
class QMenu;
class QWidget;

namespace OrkaGUIToolkit {
class CAction;
class CMenu;
} // namespace OrkaGUIToolkit

class CLiveViewMenuMgr : public QObject
{
    Q_OBJECT

public:
    enum LiveViewActionType
    {
        LIVEVIEW_ACTION_NONE = 0,
        LIVEVIEW_ACTION_PREVIEW = 1,
        LIVEVIEW_ACTION_SNAPSHOT = 2,
        LIVEVIEW_ACTION_PRINT_SNAPSHOT = 3,
        LIVEVIEW_ACTION_EMAIL_SNAPSHOT = 4,
        LIVEVIEW_ACTION_RECORD = 5,
        LIVEVIEW_ACTION_WINDOW_PTZ = 6,
        LIVEVIEW_ACTION_ZOOM = 7,
        LIVEVIEW_ACTION_PLAYBACK = 8,
        LIVEVIEW_ACTION_TALK = 9,
        LIVEVIEW_ACTION_SOUND = 10,
        LIVEVIEW_ACTION_CAMERA_STATE = 11,
        LIVEVIEW_ACTION_CAMERA_CONFIGURE = 12,
        LIVEVIEW_ACTION_SYNC_TIME = 13,
    };
    Q_ENUM(LiveViewActionType)

    explicit CLiveViewMenuMgr(QObject* parent);

    // Builds the menu from the creator's list of action values (values
    // outside 1 to 13 and repeats are ignored); an empty list builds none.
    // Every action but "Playback" and its times starts disabled.
    void BuildMenu(QList<int> actions);
    // Runs the menu at the global point; nothing without a menu.
    void ExecMenu(const QPoint& globalPos);
    QMenu* GetMenu() const;

    // The action of the value; null when it was not built, for 0 and above 13.
    // "Playback" only while the list held it; its times are not reachable here.
    OrkaGUIToolkit::CAction* GetAction(LiveViewActionType type) const;
    // The time sub-menu of "Playback", or null.
    QMenu* GetPlaybackRelayMenu() const;
    void SetActionEnabled(LiveViewActionType type, bool enabled);
    void SetActionVisible(LiveViewActionType type, bool visible);

    // Toggle states: the text says what the action does next, the icon shows
    // the state now. Nothing when the action was not built.
    void SetPreviewState(bool previewing);
    void SetRecordState(bool recording);
    void SetWindowPtzState(bool on);
    void SetZoomState(bool on);
    void SetTalkState(bool talking);
    void SetSoundState(bool open);

    // The caller's extra action, shown last in the menu (it emits nothing
    // here); replaces the previous one, null removes it.
    void SetRelayAction(QAction* action);

signals:
    // iRelayTime: the seconds to go back for LIVEVIEW_ACTION_PLAYBACK, else -1.
    void SignalLiveViewActionTriggered(CLiveViewMenuMgr::LiveViewActionType enumActionType, int iRelayTime);

public slots:
    void OnActionTriggered();

private:
    OrkaGUIToolkit::CAction* NewAction(LiveViewActionType type);
    void SetToggle(OrkaGUIToolkit::CAction* action, bool on, const char* onText, const char* offText,
                   const char* onIcon, const char* offIcon);

    QWidget* m_pParentWidget = nullptr;
    bool m_bMenuSuppressed = false;
    bool m_bHasPlayback = false;
    OrkaGUIToolkit::CMenu* m_pMenu = nullptr;
    OrkaGUIToolkit::CAction* m_pPreviewAction = nullptr;
    OrkaGUIToolkit::CAction* m_pSnapshotAction = nullptr;
    OrkaGUIToolkit::CAction* m_pPrintSnapshotAction = nullptr;
    OrkaGUIToolkit::CAction* m_pEmailSnapshotAction = nullptr;
    OrkaGUIToolkit::CAction* m_pRecordAction = nullptr;
    OrkaGUIToolkit::CAction* m_pWindowPtzAction = nullptr;
    OrkaGUIToolkit::CAction* m_pZoomAction = nullptr;
    OrkaGUIToolkit::CAction* m_pPlaybackAction = nullptr;
    OrkaGUIToolkit::CMenu* m_pPlaybackRelayMenu = nullptr;
    OrkaGUIToolkit::CAction* m_pRelay30sAction = nullptr;
    OrkaGUIToolkit::CAction* m_pRelay1minAction = nullptr;
    OrkaGUIToolkit::CAction* m_pRelay3minAction = nullptr;
    OrkaGUIToolkit::CAction* m_pRelay5minAction = nullptr;
    OrkaGUIToolkit::CAction* m_pRelay8minAction = nullptr;
    OrkaGUIToolkit::CAction* m_pRelay10minAction = nullptr;
    OrkaGUIToolkit::CAction* m_pTalkAction = nullptr;
    OrkaGUIToolkit::CAction* m_pSoundAction = nullptr;
    OrkaGUIToolkit::CAction* m_pCameraStateAction = nullptr;
    OrkaGUIToolkit::CAction* m_pCameraConfigureAction = nullptr;
    OrkaGUIToolkit::CAction* m_pSyncTimeAction = nullptr;
    QAction* m_pRelayAction = nullptr;
};
