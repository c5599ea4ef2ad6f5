#pragma once

// The right-click menu of a play window showing recorded video. Its actions
// are made from the creator's list of PlaybackMenuType values (BuildMenu,
// once) and carry their value as user data (QAction::data, the user role
// 32); a triggered one becomes SignalPlaybackMenuTriggered. Every action
// starts disabled but "Preview": the playback controller enables, shows and
// relabels them as the play state changes, and the play window's tool bar
// ties its buttons to some of them. "Precise Position" opens a date-and-time
// picker whose pick is sent as PLAYBACK_MENU_PRECISE_POSITION with the
// moment. Actions, sub-menus and the sensitivity group have the menu as Qt
// parent. GUI thread only.

#include <QDateTime>
#include <QList>
#include "Base/QtMetaType.h"
#include <QPoint>

#include "OrkaPlayWindow/Playback/BasePlayWndMenu.h"

class QAction;
class QMenu;

namespace OrkaPlayWindow {

enum PlaybackMenuType
{
    PLAYBACK_MENU_REVERSE_PLAY = 1,
    PLAYBACK_MENU_SEQUENCE_PLAY = 2,
    PLAYBACK_MENU_PAUSE = 3,
    PLAYBACK_MENU_STOP = 4,
    PLAYBACK_MENU_FAST = 5,
    PLAYBACK_MENU_SLOW = 6,
    PLAYBACK_MENU_SINGLE_FRAME = 7,
    PLAYBACK_MENU_DIGITAL_ZOOM = 8,
    PLAYBACK_MENU_TAG_CONTROL = 9,
    PLAYBACK_MENU_QUICK_ADD_TAG = 10,
    PLAYBACK_MENU_CUSTOM_ADD_TAG = 11,
    PLAYBACK_MENU_EDIT_TAG = 12,
    PLAYBACK_MENU_SMART_SEARCH = 13,
    PLAYBACK_MENU_DRAW_AREA = 14,
    PLAYBACK_MENU_ALL_AREA = 15,
    PLAYBACK_MENU_DELETE_AREA = 16,
    PLAYBACK_MENU_SENSITIVITY_1 = 17,
    PLAYBACK_MENU_SENSITIVITY_2 = 18,
    PLAYBACK_MENU_SENSITIVITY_3 = 19,
    PLAYBACK_MENU_SMART_FIND = 20,
    PLAYBACK_MENU_PREVIOUS_EVENT = 21,
    PLAYBACK_MENU_NEXT_EVENT = 22,
    PLAYBACK_MENU_PRECISE_POSITION = 23,
    PLAYBACK_MENU_SNAPSHOT = 24,
    PLAYBACK_MENU_PRINT_SNAPSHOT = 25,
    PLAYBACK_MENU_EMAIL_SNAPSHOT = 26,
    PLAYBACK_MENU_RECORD = 27,
    PLAYBACK_MENU_DOWNLOAD = 28,
    PLAYBACK_MENU_SOUND = 29,
    PLAYBACK_MENU_SWITCH_CHANNEL = 30,
    PLAYBACK_MENU_FISHEYE = 31,
    PLAYBACK_MENU_PREVIEW = 32,
};

struct PlaybackMenuParam
{
    // The triggered action's PlaybackMenuType; 0 in a default value.
    unsigned int enumMenuType = 0;
    // The moment picked for PLAYBACK_MENU_PRECISE_POSITION; null otherwise.
    QDateTime dtPrecisePosition;
};

class CPlaybackMenuManager : public CBasePlayWndMenu
{
    Q_OBJECT

public:
    explicit CPlaybackMenuManager(QWidget* parent);
    ~CPlaybackMenuManager() override;

    void BuildMenu(QList<int> types);
    void ExecMenu(const QPoint& globalPos);

    // The first action of the type in menu order (sub-menus searched
    // depth-first); null when none. 0 matches an action without a value.
    QAction* GetAction(PlaybackMenuType type);
    static QAction* FindAction(PlaybackMenuType type, QMenu* menu);

    void SetActionEnabled(PlaybackMenuType type, bool enabled);
    void SetActionVisible(PlaybackMenuType type, bool visible);
    bool IsActionEnabled(PlaybackMenuType type);
    bool IsActionVisible(PlaybackMenuType type);

    // The text says what the action does next, the icon shows the state now.
    void SetDigitalZoomState(bool open) override;
    void SetRecordState(bool recording);
    void SetSoundState(bool open);

    // The first checked sensitivity; PLAYBACK_MENU_SENSITIVITY_1 when none is.
    PlaybackMenuType GetSensitivity();
    // The caller's action, shown last after a separator; replaces the
    // previous one, null removes it. Not owned.
    void SetRelayAction(QAction* action);
    // The moment the "Precise Position" picker shows; the playback sets the
    // one on screen when the picker is about to open.
    void SetPrecisePositionTime(const QDateTime& time);

signals:
    void SignalPlaybackMenuTriggered(const OrkaPlayWindow::PlaybackMenuParam& struPlaybackMenuParam);
    // "Precise Position" is about to open.
    void SignalPrecisePositionOpening();

public slots:
    void OnPopupMenu();
    void OnActionTriggered(QAction* pAct);
    void OnPrecisePosition(const QDateTime& dtPrecisePosition);

private:
    static void AddSeparatorIfNeeded(QMenu* menu);
    void SetState(PlaybackMenuType type, const QString& text, const QString& icon);

    QAction* m_pRelayAction = nullptr;
};

} // namespace OrkaPlayWindow

ORKA_DECLARE_METATYPE(OrkaPlayWindow::PlaybackMenuParam)
