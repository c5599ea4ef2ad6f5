// The playback menu: creator lists against the built menu (order,
// separators, hidden and enabled actions, sub-menus, icons), triggers
// against the emitted parameter, the sensitivity group, the state setters,
// the relay action and a date picked in the precise-position sub-menu; and
// the reverse-playback registry.

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QIcon>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QWidget>

#include "OrkaGUIToolkit/CalendarTimeWidget.h"
#include "OrkaPlayWindow/Playback/PlaybackAbilityManager.h"
#include "OrkaPlayWindow/Playback/PlaybackMenuManager.h"
#include "OrkaPlayWindow/Playback/PrecisePositionMenuWidget.h"
#include "PlaybackLogical/BasePlayback.h"

using namespace OrkaPlayWindow;

namespace {

// The ":/" prefix names Qt resources built into the binary, so the icon checks need no files on
// disk.
const QString kToolbar = QStringLiteral(":/Orka6300/Toolbar/Images/Public/Control/Toolbar/");
const QString kVolume = QStringLiteral(":/Orka6300/Volume/Images/Public/Control/Volume/");

// QIcon has no equality operator, so icons are compared by their pixels at one fixed size. A null
// icon gives a null image, and two null images compare equal.
QImage IconImage(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

// The entries as text: "-" a separator, "(x)" hidden, "*" enabled.
QStringList Entries(const QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        // Separators are taken out first: they have no caption worth comparing, and an enabled one
        // would otherwise read as "*".
        if (action->isSeparator()) {
            texts << QStringLiteral("-");
            continue;
        }
        QString text = action->text();
        // A missing star is a statement too: a plain "Stop" in an expected list means the action
        // is there but disabled.
        if (action->isEnabled())
            text += QLatin1Char('*');
        texts << (action->isVisible() ? text : QLatin1Char('(') + text + QLatin1Char(')'));
    }
    return texts;
}

// Element i of the spy is one emission, and its element 0 is the signal's first argument. The
// index is not checked here, so callers assert the count first.
PlaybackMenuParam Param(const QSignalSpy& spy, int i) { return spy.at(i).at(0).value<PlaybackMenuParam>(); }

} // namespace

TEST(PlaybackMenuManager, CreatorListsAgainstTheBuiltMenu)
{
    const struct
    {
        // The menu types handed to BuildMenu. Their order does not decide the menu's: the last
        // case names 1 at the end, yet Reverse Play is expected at the top. In the first case 10,
        // 11 and 12 add nothing, so 16 types give 13 actions and two separators.
        QList<int> list;
        QStringList entries;
    } cases[] = {
        // The alarm preview's list: no tag entries without 9.
        {{2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 24, 25, 26, 27, 29, 32},
         {"(Pause)", "Sequence Play", "Stop", "Fast", "Slow", "Play Single Frame", "Open Digital Zoom", "-", "Snapshot",
          "Print Snapshot", "Email Snapshot", "Start Recording", "Open Sound", "-", "Preview*"}},
        {{32}, {"Preview*"}},
        {{}, {}},
        {{2, 4}, {"Sequence Play", "Stop", "-"}},
        {{9, 23, 28, 30, 31, 1},
         {"Reverse Play", "-", "Tag Control", "-", "Precise Position", "Download", "Switch Channel", "-",
          "FishEye Expansion", "-"}},
    };
    for (const auto& c : cases) {
        // Declared before the menu so that it outlives it, since locals are destroyed in reverse
        // order. Each case gets a new pair, so no entries carry over.
        QWidget window;
        CPlaybackMenuManager menu(&window);
        menu.BuildMenu(c.list);
        // The list's length tells the cases apart in a failure message: 16, 1, 0, 2 and 6.
        EXPECT_EQ(c.entries, Entries(&menu)) << c.list.size();
    }

    QWidget window;
    CPlaybackMenuManager menu(&window);
    // Naming only the two parents is enough: their sub-menus come complete, and GetAction finds
    // the actions inside them as well.
    menu.BuildMenu({9, 13});
    QAction* tags = menu.GetAction(PLAYBACK_MENU_TAG_CONTROL);
    ASSERT_NE(nullptr, tags);
    ASSERT_NE(nullptr, tags->menu());
    EXPECT_EQ((QStringList{"Quick Add Tag", "Custom Add Tag", "Edit Tag"}), Entries(tags->menu()));
    QAction* smart = menu.GetAction(PLAYBACK_MENU_SMART_SEARCH);
    ASSERT_NE(nullptr, smart);
    EXPECT_EQ((QStringList{"Draw Area", "All Area", "Delete Area", "-", "Sensitivity 1", "Sensitivity 2",
                           "Sensitivity 3", "-", "Search", "Previous Event", "Next Event"}),
              Entries(smart->menu()));
    // The first level is the default choice, checked even while the action is still disabled.
    EXPECT_TRUE(menu.GetAction(PLAYBACK_MENU_SENSITIVITY_1)->isChecked());
    // The manager is the parent of a sub-menu's action, not the sub-menu that shows it, so the
    // action's lifetime follows the manager.
    EXPECT_EQ(menu.GetAction(PLAYBACK_MENU_EDIT_TAG)->parent(), &menu);
    EXPECT_EQ(menu.GetAction(PLAYBACK_MENU_DRAW_AREA)->toolTip(), "Draw Area");
    EXPECT_EQ(IconImage(menu.GetAction(PLAYBACK_MENU_EDIT_TAG)->icon()), IconImage(QIcon(kToolbar + "See.png")));
    // Without this, a missing resource would let the comparison above pass on two null images.
    EXPECT_FALSE(IconImage(QIcon(kToolbar + "See.png")).isNull());
    EXPECT_TRUE(menu.GetAction(PLAYBACK_MENU_SENSITIVITY_2)->icon().isNull());
    // 32 was not in the list, so the lookup gives null. The queries must then answer false and the
    // setters return without touching an action.
    EXPECT_EQ(nullptr, menu.GetAction(PLAYBACK_MENU_PREVIEW));
    EXPECT_FALSE(menu.IsActionEnabled(PLAYBACK_MENU_PREVIEW));
    EXPECT_FALSE(menu.IsActionVisible(PLAYBACK_MENU_PREVIEW));
    menu.SetActionEnabled(PLAYBACK_MENU_PREVIEW, true); // absent: nothing
    menu.SetRecordState(true);                          // absent: nothing
}

TEST(PlaybackMenuManager, TriggersSensitivityAndStateSetters)
{
    QWidget window;
    CPlaybackMenuManager menu(&window);
    menu.BuildMenu({1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32});
    QSignalSpy spy(&menu, &CPlaybackMenuManager::SignalPlaybackMenuTriggered);

    // A sample from the top level and both sub-menus: 10 and 12 belong to the tags, 15, 20 and 22
    // to the smart search.
    for (int type : {1, 4, 10, 12, 15, 20, 22, 24, 28, 32}) {
        spy.clear();
        QAction* action = menu.GetAction(PlaybackMenuType(type));
        ASSERT_NE(nullptr, action) << type;
        // Apart from Preview these entries are built disabled, so each is first put in the state
        // in which an operator could pick it.
        action->setEnabled(true);
        action->trigger();
        ASSERT_EQ(1, spy.count()) << type;
        EXPECT_EQ(unsigned(type), Param(spy, 0).enumMenuType);
        // Only a pick in the precise-position sub-menu carries a date; for these types the field
        // stays null.
        EXPECT_TRUE(Param(spy, 0).dtPrecisePosition.isNull());
    }

    spy.clear();
    menu.GetAction(PLAYBACK_MENU_SENSITIVITY_2)->setEnabled(true);
    menu.GetAction(PLAYBACK_MENU_SENSITIVITY_2)->trigger();
    ASSERT_EQ(1, spy.count());
    EXPECT_EQ(18u, Param(spy, 0).enumMenuType);
    // The levels exclude each other: choosing the second (18) unchecks the first, and
    // GetSensitivity reports the new one.
    EXPECT_FALSE(menu.GetAction(PLAYBACK_MENU_SENSITIVITY_1)->isChecked());
    EXPECT_EQ(PLAYBACK_MENU_SENSITIVITY_2, menu.GetSensitivity());

    // An action that is no toolkit action, or has no value, emits nothing.
    spy.clear();
    QAction plain(QStringLiteral("Plain"), nullptr);
    menu.addAction(&plain);
    plain.trigger();
    // Although the menu is its parent, this local is destroyed before the menu and detaches itself
    // then, so it is not deleted twice.
    OrkaGUIToolkit::CAction valueless(QStringLiteral("Valueless"), &menu);
    menu.addAction(&valueless);
    valueless.trigger();
    EXPECT_EQ(0, spy.count());
    menu.removeAction(&plain);
    menu.removeAction(&valueless);

    const struct
    {
        std::function<void(bool)> set;
        PlaybackMenuType type;
        QString on, off, iconOn, iconOff;
    } setters[] = {
        {[&](bool b) { menu.SetDigitalZoomState(b); }, PLAYBACK_MENU_DIGITAL_ZOOM, "Close Digital Zoom",
         "Open Digital Zoom", kToolbar + "EZoom.png", kToolbar + "EZoom.png"},
        {[&](bool b) { menu.SetRecordState(b); }, PLAYBACK_MENU_RECORD, "Stop Recording", "Start Recording",
         kToolbar + "Recording.png", kToolbar + "Record.png"},
        {[&](bool b) { menu.SetSoundState(b); }, PLAYBACK_MENU_SOUND, "Close Sound", "Open Sound",
         kVolume + "OpenSound.png", kVolume + "CloseSound.png"},
    };
    for (const auto& s : setters) {
        // Fetched once for both states: a setter must change the existing action in place, not
        // replace it.
        QAction* action = menu.GetAction(s.type);
        // On comes first, so the off pass has to undo a real change and cannot pass on the texts
        // and icons set at build time.
        for (bool on : {true, false}) {
            s.set(on);
            EXPECT_EQ(on ? s.on : s.off, action->text());
            EXPECT_EQ(action->text(), action->toolTip());
            EXPECT_EQ(IconImage(QIcon(on ? s.iconOn : s.iconOff)), IconImage(action->icon())) << s.on.toStdString();
        }
    }
}

TEST(PlaybackMenuManager, RelayActionAndPrecisePosition)
{
    QWidget window;
    CPlaybackMenuManager menu(&window);
    menu.BuildMenu({2, 23, 32});
    QAction first(QStringLiteral("First"), nullptr);
    QAction second(QStringLiteral("Second"), nullptr);
    menu.SetRelayAction(&first);
    // The second relay action takes the first one's place, so one separator and one entry follow
    // Preview, not two.
    menu.SetRelayAction(&second);
    EXPECT_EQ((QStringList{"Sequence Play", "-", "Precise Position", "-", "Preview*", "-", "Second*"}), Entries(&menu));
    menu.SetRelayAction(nullptr);
    EXPECT_FALSE(menu.actions().contains(&second));

    QAction* precise = menu.GetAction(PLAYBACK_MENU_PRECISE_POSITION);
    // The cast gives null if the sub-menu is of another class, which the assertion below catches
    // before the pointer is used.
    auto* picker = qobject_cast<CPrecisePositionMenuWidget*>(precise->menu());
    ASSERT_NE(nullptr, picker);
    // Its form is built when it first opens, before it takes its size.
    picker->popup(QPoint(10, 10));
    // popup() returns at once, unlike exec(), so the test has to wait for the window before it
    // reads sizes and visibility.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    EXPECT_EQ("CPrecisePositionMenuWidgetClassUi", picker->objectName());
    EXPECT_GE(picker->width(), 400);
    EXPECT_GE(picker->height(), 300);
    OrkaGUIToolkit::CCalendarTimeWidget* calendar = picker->GetCalendarTimeWidget();
    ASSERT_NE(nullptr, calendar);
    EXPECT_EQ("m_pCalendarTimeWidget", calendar->objectName());
    EXPECT_TRUE(calendar->isVisible());
    picker->hide();

    QSignalSpy spy(&menu, &CPlaybackMenuManager::SignalPlaybackMenuTriggered);
    // The odd seconds show that the time arrives whole, not cut to the minute.
    const QDateTime moment(QDate(2026, 11, 30), QTime(21, 15, 40));
    calendar->GetCalendar()->setSelectedDate(moment.date());
    calendar->GetTimeEdit()->setTime(moment.time());
    EXPECT_EQ(0, spy.count()) << "moving through the calendar picks nothing";
    // click() needs an enabled button, not a visible one, so the confirmation works although the
    // picker was hidden above.
    calendar->GetConfirmBtn()->click();
    ASSERT_EQ(1, spy.count());
    EXPECT_EQ(23u, Param(spy, 0).enumMenuType);
    EXPECT_EQ(moment, Param(spy, 0).dtPrecisePosition);
    // A queued delivery copies the value through its registered type.
    EXPECT_NE(0, QMetaType::type("OrkaPlayWindow::PlaybackMenuParam"));
}

TEST(PlaybackAbilityManager, OneReversePlaybackAtATime)
{
    CPlaybackAbilityManager* registry = CPlaybackAbilityManager::Instance();
    ASSERT_EQ(registry, CPlaybackAbilityManager::Instance());
    PlaybackLogical::CPlaybackCamera a;
    PlaybackLogical::CPlaybackCamera b;
    // The registry is shared by the whole process, so this needs earlier users to have removed
    // their entries. The test leaves it empty again, which also keeps it from holding the
    // addresses of the two local cameras.
    EXPECT_FALSE(registry->HasReversePlayback());
    registry->RemoveReversePlayback(&a); // not listed: nothing
    registry->AddReversePlayback(&a);
    registry->AddReversePlayback(&a);
    EXPECT_TRUE(registry->HasReversePlayback());
    // Removing a camera that was not added must not disturb the one that is listed.
    registry->RemoveReversePlayback(&b);
    EXPECT_TRUE(registry->HasReversePlayback());
    registry->RemoveReversePlayback(&a);
    EXPECT_FALSE(registry->HasReversePlayback()) << "added twice, listed once";
    EXPECT_TRUE(registry->IsListedDeviceType(171));
    EXPECT_FALSE(registry->IsListedDeviceType(170));
}
