// The live view menu: the creator's list against the built menu (texts,
// icons, separators, sub-menu), triggers against the emitted (type, relay
// time), the toggle states, the relay action and a menu built from nothing.

#include <gtest/gtest.h>

#include <QIcon>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaPlayWindow/LiveView/LiveViewMenuMgr.h"

namespace {

using Type = CLiveViewMenuMgr::LiveViewActionType;

// Qt resource folders. The trailing slash is needed because file names are appended directly.
const QString kToolbar = QStringLiteral(":/Orka6300/Toolbar/Images/Public/Control/Toolbar/");
const QString kVolume = QStringLiteral(":/Orka6300/Volume/Images/Public/Control/Volume/");

// The icon as pixels (null when its resource is missing).
QImage IconImage(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

// The menu's entries as text, "-" for a separator.
QStringList Entries(const QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The window is declared before the manager that receives its address, so it is constructed first
// and destroyed last.
struct MenuFixture
{
    explicit MenuFixture(const QList<int>& list) : manager(&window) { manager.BuildMenu(list); }
    QWidget window;
    CLiveViewMenuMgr manager;
};

TEST(LiveViewMenuMgr, CreatorListsAgainstTheBuiltMenu)
{
    // Entries follow a fixed order, whatever the order of the list, and each group that has an
    // entry ends with a separator: 1, then 2 to 8, 9 and 10, and 11 to 13. In {11, 0, 14, 2, 2}
    // the values 0 and 14 are dropped and the second 2 adds nothing, so the menu equals that of
    // {2, 11}.
    const struct
    {
        QList<int> list;
        QStringList entries;
    } cases[] = {
        {{1}, {"Stop Preview", "-"}},
        {{2, 11}, {"Snapshot", "-", "Camera State", "-"}},
        {{11, 0, 14, 2, 2}, {"Snapshot", "-", "Camera State", "-"}},
        {{2, 3, 4, 5, 6, 7, 8, 9, 10, 13},
         {"Snapshot", "Print Snapshot", "Email Snapshot", "Start Recording", "Open Window PTZ Control", "Open Zoom",
          "Playback", "-", "Start Talking", "Open Sound", "-", "Synchronize Time", "-"}},
        {{13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
         {"Stop Preview", "-", "Snapshot", "Print Snapshot", "Email Snapshot", "Start Recording",
          "Open Window PTZ Control", "Open Zoom", "Playback", "-", "Start Talking", "Open Sound", "-", "Camera State",
          "Camera Configure", "Synchronize Time", "-"}},
    };
    for (const auto& c : cases) {
        MenuFixture f(c.list);
        ASSERT_NE(f.manager.GetMenu(), nullptr);
        EXPECT_EQ(Entries(f.manager.GetMenu()), c.entries);
        // Runs one step past both ends of the valid types 1 to 13, so that 0 and 14 are shown to
        // have no action even when the list names them.
        for (int value = 0; value <= 14; ++value) {
            OrkaGUIToolkit::CAction* action = f.manager.GetAction(static_cast<Type>(value));
            EXPECT_EQ(action != nullptr, value >= 1 && value <= 13 && c.list.contains(value)) << value;
            if (action == nullptr)
                continue;
            // The actions are children of the window, not of the menu, so Qt's parent ownership
            // ties them to the window's lifetime.
            EXPECT_EQ(action->parent(), &f.window);
            // Built disabled, but the sub-menu entry.
            EXPECT_EQ(action->isEnabled(), value == CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK) << value;
        }
    }
}

TEST(LiveViewMenuMgr, IconsAreTheToolbarPictures)
{
    MenuFixture f({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    // The pictures of a freshly built menu. Preview starts in its "on" state (StopSmall.png),
    // while recording, talking and sound start "off".
    const struct
    {
        Type type;
        QString path;
    } icons[] = {
        {CLiveViewMenuMgr::LIVEVIEW_ACTION_PREVIEW, kToolbar + "StopSmall.png"},
        {CLiveViewMenuMgr::LIVEVIEW_ACTION_SNAPSHOT, kToolbar + "SnapshotSmall.png"},
        {CLiveViewMenuMgr::LIVEVIEW_ACTION_PRINT_SNAPSHOT, kToolbar + "Print.png"},
        {CLiveViewMenuMgr::LIVEVIEW_ACTION_EMAIL_SNAPSHOT, kToolbar + "MailSend.png"},
        {CLiveViewMenuMgr::LIVEVIEW_ACTION_RECORD, kToolbar + "Record.png"},
        {CLiveViewMenuMgr::LIVEVIEW_ACTION_WINDOW_PTZ, kToolbar + "PTZ.png"},
        {CLiveViewMenuMgr::LIVEVIEW_ACTION_ZOOM, kToolbar + "EZoom.png"},
        {CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK, kToolbar + "Switch.png"},
        {CLiveViewMenuMgr::LIVEVIEW_ACTION_TALK, kToolbar + "Speech.png"},
        {CLiveViewMenuMgr::LIVEVIEW_ACTION_SOUND, kVolume + "CloseSound.png"},
        {CLiveViewMenuMgr::LIVEVIEW_ACTION_CAMERA_STATE, kToolbar + "StreamState.png"},
        {CLiveViewMenuMgr::LIVEVIEW_ACTION_CAMERA_CONFIGURE, kToolbar + "StreamConfigure.png"},
        {CLiveViewMenuMgr::LIVEVIEW_ACTION_SYNC_TIME, ":/Orka6300/Menu/Images/System/Menu/Synchronization.png"},
    };
    for (const auto& icon : icons) {
        // QIcon has no equality operator, so both icons are rendered at 16 x 16 and compared as
        // images.
        const QImage expected = IconImage(QIcon(icon.path));
        // Two null images compare equal, so without this check a picture missing on both sides
        // would pass.
        ASSERT_FALSE(expected.isNull()) << "the picture is linked in: " << icon.path.toStdString();
        EXPECT_EQ(IconImage(f.manager.GetAction(icon.type)->icon()), expected) << icon.type;
    }
}

TEST(LiveViewMenuMgr, PlaybackEntryCarriesTheTimesAndWithoutItThereAreNone)
{
    MenuFixture with({2, 8});
    QMenu* relay = with.manager.GetPlaybackRelayMenu();
    ASSERT_NE(relay, nullptr);
    // The entry opens the very menu the manager returns, not a copy of it.
    EXPECT_EQ(with.manager.GetAction(CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK)->menu(), relay);
    EXPECT_EQ(Entries(relay), (QStringList{"30s", "1min", "3min", "5min", "8min", "10min"}));
    for (QAction* time : relay->actions())
        EXPECT_TRUE(time->isEnabled());

    // Type 8 is not in this list, so neither the entry nor its sub-menu is created.
    MenuFixture without({2, 11});
    EXPECT_EQ(without.manager.GetPlaybackRelayMenu(), nullptr);
    EXPECT_EQ(without.manager.GetAction(CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK), nullptr);
}

TEST(LiveViewMenuMgr, TriggersAgainstTheEmittedTypeAndRelayTime)
{
    MenuFixture f({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    QSignalSpy spy(&f.manager, &CLiveViewMenuMgr::SignalLiveViewActionTriggered);
    for (int value = 1; value <= 13; ++value) {
        if (value == CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK)
            continue;
        QAction* action = f.manager.GetAction(static_cast<Type>(value));
        // The action was built disabled, and trigger() does nothing on a disabled QAction.
        action->setEnabled(true);
        action->trigger();
        // Stops the test here on a wrong count, because spy.first() must not be called on an empty
        // list.
        ASSERT_EQ(spy.count(), 1) << value;
        EXPECT_EQ(spy.first().at(0).value<Type>(), value);
        // -1 is the relay time of every action that is not one of the playback times.
        EXPECT_EQ(spy.first().at(1).toInt(), -1);
        spy.clear();
    }
    // Same order as the sub-menu's entries, in seconds: "8min" is 480. The loop below runs over
    // the menu, so a new time there needs a value here.
    const int seconds[] = {30, 60, 180, 300, 480, 600};
    const QList<QAction*> times = f.manager.GetPlaybackRelayMenu()->actions();
    for (int i = 0; i < times.size(); ++i) {
        times[i]->trigger();
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.first().at(0).value<Type>(), CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK);
        EXPECT_EQ(spy.first().at(1).toInt(), seconds[i]);
        spy.clear();
    }
    // The "Playback" entry itself emits nothing; a stranger's action is NONE.
    f.manager.GetAction(CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK)->trigger();
    EXPECT_EQ(spy.count(), 0);
    OrkaGUIToolkit::CAction stranger(&f.window);
    QObject::connect(&stranger, &QAction::triggered, &f.manager, &CLiveViewMenuMgr::OnActionTriggered);
    stranger.trigger();
    // The signal is still emitted for an action the manager did not build, so receivers must be
    // ready for type NONE.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().at(0).value<Type>(), CLiveViewMenuMgr::LIVEVIEW_ACTION_NONE);
}

TEST(LiveViewMenuMgr, ToggleStatesChangeTextAndIconOnly)
{
    MenuFixture f({1, 5, 6, 7, 9, 10});
    const struct
    {
        // A pointer to the setter lets one loop drive all six toggles. PTZ and zoom use the same
        // picture in both states, so only their text tells the states apart.
        void (CLiveViewMenuMgr::*set)(bool);
        Type type;
        QString on, off, onIcon, offIcon;
    } toggles[] = {
        {&CLiveViewMenuMgr::SetPreviewState, CLiveViewMenuMgr::LIVEVIEW_ACTION_PREVIEW, "Stop Preview", "Start Preview",
         kToolbar + "StopSmall.png", kToolbar + "PlaySmall.png"},
        {&CLiveViewMenuMgr::SetRecordState, CLiveViewMenuMgr::LIVEVIEW_ACTION_RECORD, "Stop Recording",
         "Start Recording", kToolbar + "Recording.png", kToolbar + "Record.png"},
        {&CLiveViewMenuMgr::SetWindowPtzState, CLiveViewMenuMgr::LIVEVIEW_ACTION_WINDOW_PTZ, "Close Window PTZ Control",
         "Open Window PTZ Control", kToolbar + "PTZ.png", kToolbar + "PTZ.png"},
        {&CLiveViewMenuMgr::SetZoomState, CLiveViewMenuMgr::LIVEVIEW_ACTION_ZOOM, "Close Zoom", "Open Zoom",
         kToolbar + "EZoom.png", kToolbar + "EZoom.png"},
        {&CLiveViewMenuMgr::SetTalkState, CLiveViewMenuMgr::LIVEVIEW_ACTION_TALK, "Stop Talking", "Start Talking",
         kToolbar + "Talking.png", kToolbar + "Speech.png"},
        {&CLiveViewMenuMgr::SetSoundState, CLiveViewMenuMgr::LIVEVIEW_ACTION_SOUND, "Close Sound", "Open Sound",
         kVolume + "OpenSound.png", kVolume + "CloseSound.png"},
    };
    for (const auto& t : toggles) {
        QAction* action = f.manager.GetAction(t.type);
        // Without a tool tip of its own a QAction returns one derived from its text, which would
        // change with each toggle. A fixed one shows that the setters leave it alone.
        action->setToolTip("kept");
        // Three steps cover both changes from either starting state: preview starts on and first
        // changes at false, while the others start off and change at true.
        for (bool on : {true, false, true}) {
            (f.manager.*t.set)(on);
            EXPECT_EQ(action->text(), on ? t.on : t.off);
            const QImage expected = IconImage(QIcon(on ? t.onIcon : t.offIcon));
            ASSERT_FALSE(expected.isNull()) << (on ? t.onIcon : t.offIcon).toStdString();
            EXPECT_EQ(IconImage(action->icon()), expected) << t.type;
            EXPECT_EQ(action->toolTip(), "kept");
        }
    }
    // On actions that were not built: nothing.
    MenuFixture bare({2});
    bare.manager.SetRecordState(true);
    bare.manager.SetActionEnabled(CLiveViewMenuMgr::LIVEVIEW_ACTION_RECORD, true);
    bare.manager.SetActionVisible(CLiveViewMenuMgr::LIVEVIEW_ACTION_TALK, false);
    // The calls above neither fail on the absent actions nor add entries for them.
    EXPECT_EQ(Entries(bare.manager.GetMenu()), (QStringList{"Snapshot", "-"}));
}

TEST(LiveViewMenuMgr, RelayActionIsShownLastAndReplaced)
{
    MenuFixture f({2});
    // These stack objects have the window as parent. Declared after the fixture, they are
    // destroyed first and leave the window's child list; in the opposite order the window would
    // delete them itself.
    QAction first("First", &f.window);
    QAction second("Second", &f.window);
    QSignalSpy spy(&f.manager, &CLiveViewMenuMgr::SignalLiveViewActionTriggered);
    f.manager.SetRelayAction(&first);
    // There is one relay slot: setting the second action takes the first out of the menu, and null
    // below empties it.
    f.manager.SetRelayAction(&second);
    EXPECT_EQ(Entries(f.manager.GetMenu()), (QStringList{"Snapshot", "-", "Second"}));
    second.trigger();
    // The manager does not report the relay action, so whoever supplies it must connect to its
    // triggered signal.
    EXPECT_EQ(spy.count(), 0);
    f.manager.SetRelayAction(nullptr);
    EXPECT_EQ(Entries(f.manager.GetMenu()), (QStringList{"Snapshot", "-"}));

    // Stored before the menu is built: appended after the closing separator.
    QWidget window;
    CLiveViewMenuMgr early(&window);
    early.SetRelayAction(&first);
    early.BuildMenu({11});
    EXPECT_EQ(Entries(early.GetMenu()), (QStringList{"Camera State", "-", "First"}));
}

TEST(LiveViewMenuMgr, AnEmptyListBuildsNoMenu)
{
    QWidget window;
    CLiveViewMenuMgr manager(&window);
    manager.BuildMenu({});
    EXPECT_EQ(manager.GetMenu(), nullptr);
    EXPECT_EQ(manager.GetPlaybackRelayMenu(), nullptr);
    for (int value = 0; value <= 13; ++value)
        EXPECT_EQ(manager.GetAction(static_cast<Type>(value)), nullptr);
    QAction relay("Relay", &window);
    // A relay action alone does not bring a menu into being; the last check of this test confirms
    // that the window has no QMenu child.
    manager.SetRelayAction(&relay);
    // A right click shows nothing: ExecMenu returns at once.
    bool closedByTimer = false;
    // The timer can fire only while an event loop runs. The flag therefore stays false unless
    // ExecMenu opens a menu and waits in it for two seconds.
    QTimer::singleShot(2000, &window, [&closedByTimer] { closedByTimer = true; });
    manager.ExecMenu(QPoint(10, 10));
    EXPECT_FALSE(closedByTimer);
    EXPECT_TRUE(window.findChildren<QMenu*>().isEmpty());
}

} // namespace
