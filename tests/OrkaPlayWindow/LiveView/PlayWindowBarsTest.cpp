// The play window's tool bar, state bar and event tip, offscreen: buttons
// against the menus' actions in both modes, the extension window, the
// relay-time menu, the pressed signal; the state bar's items, alarm tool
// tip, speed text and place; the event tip's plain, elided text.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaPlayWindow/LiveView/LiveViewEventTip.h"
#include "OrkaPlayWindow/LiveView/LiveViewMenuMgr.h"
#include "OrkaPlayWindow/Playback/PlaybackMenuManager.h"
#include "OrkaPlayWindow/LiveView/StreamPlayStateBar.h"
#include "OrkaPlayWindow/LiveView/StreamPlayToolBar.h"

using namespace OrkaPlayWindow;

namespace {

// Checks the widgets laid over a play window by building them on a plain host widget and driving
// them with public calls, simulated clicks and menu actions. The tests find buttons and labels by
// object name, so a renamed child makes a lookup return null here. For the tool bar, the menus'
// lists decide which buttons exist and SetPlaybackMode decides which of them show, while signal
// spies tell what a click ran. The state bar and event tip are judged by hidden flags, texts and
// exact rectangles measured against the host. Shown() sees only the buttons named in this array.
const char* const kAllButtons[] = {
    "m_pSnapshotBtn", "m_pRecordBtn",      "m_pPlaybackBtn",         "m_pSequencePlayBtn",   "m_pPauseBtn",
    "m_pStopBtn",     "m_pSingleFrameBtn", "m_pPlaybackSnapshotBtn", "m_pPlaybackRecordBtn", "m_pPreviewBtn"};

// window is declared before the menus because they take its address, and since members are
// destroyed in reverse it also outlives them. The fixture never deletes bar itself.
struct ToolBarFixture
{
    // An empty list reaches the bar as a null menu, so the case with two empty lists covers a bar
    // without menus. Window and bar must both be shown, because Shown() relies on isVisible(),
    // which is false under a hidden parent.
    ToolBarFixture(const QList<int>& live, const QList<int>& playback) : liveMenu(&window), playbackMenu(&window)
    {
        window.resize(400, 300);
        window.show();
        liveMenu.BuildMenu(live);
        playbackMenu.BuildMenu(playback);
        bar = new CStreamPlayToolBar(live.isEmpty() ? nullptr : &liveMenu, playback.isEmpty() ? nullptr : &playbackMenu,
                                     &window);
        bar->setGeometry(1, 273, 398, 26);
        bar->show();
    }
    // findChild searches all descendants, not just direct children. It returns null when the bar
    // made no such button, as for m_pPlaybackBtn when the live list has no 8.
    QToolButton* Button(const char* name) const { return bar->findChild<QToolButton*>(QString::fromLatin1(name)); }
    // The buttons shown on the bar or in its extension window.
    QStringList Shown() const
    {
        QStringList names;
        for (const char* name : kAllButtons)
            if (QToolButton* button = Button(name))
                if (button->isVisible())
                    names << QString::fromLatin1(name);
        return names;
    }

    QWidget window;
    CLiveViewMenuMgr liveMenu;
    CPlaybackMenuManager playbackMenu;
    CStreamPlayToolBar* bar = nullptr;
};

// Types 1 to 32 yield all seven playback buttons, the number the extension window test counts on;
// the short list 2, 3, 32 yields only three.
QList<int> AllPlayback()
{
    QList<int> all;
    for (int type = 1; type <= 32; ++type)
        all << type;
    return all;
}

TEST(StreamPlayToolBar, ButtonsPerModeTiedToTheMenusActions)
{
    const struct
    {
        QList<int> live, playback;
        QStringList liveShown, playbackShown;
    } cases[] = {
        {{1, 2, 5, 8, 9},
         AllPlayback(),
         {"m_pSnapshotBtn", "m_pRecordBtn", "m_pPlaybackBtn"},
         {"m_pSequencePlayBtn", "m_pPauseBtn", "m_pStopBtn", "m_pSingleFrameBtn", "m_pPlaybackSnapshotBtn",
          "m_pPlaybackRecordBtn", "m_pPreviewBtn"}},
        // A live menu without Playback: no playback button, no relay menu.
        {{2, 5},
         {2, 3, 32},
         {"m_pSnapshotBtn", "m_pRecordBtn"},
         {"m_pSequencePlayBtn", "m_pPauseBtn", "m_pPreviewBtn"}},
        {{}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        ToolBarFixture f(c.live, c.playback);
        EXPECT_EQ(0, f.bar->GetPlaybackMode());
        // The mode already reads 0 here, yet nothing shows. The first SetPlaybackMode(0) must
        // therefore lay out the buttons even though the number does not change.
        EXPECT_TRUE(f.Shown().isEmpty());
        f.bar->SetPlaybackMode(0);
        EXPECT_EQ(c.liveShown, f.Shown());
        f.bar->SetPlaybackMode(1);
        EXPECT_EQ(1, f.bar->GetPlaybackMode());
        EXPECT_EQ(c.playbackShown, f.Shown());
        f.bar->SetPlaybackMode(0);
        EXPECT_EQ(c.liveShown, f.Shown());
        // Without 8 in the live list the button must not exist at all, which Shown() could not
        // tell from a hidden one.
        EXPECT_EQ(c.live.contains(8), f.Button("m_pPlaybackBtn") != nullptr);
    }

    // Playback buttons sit from the left, the others from the right.
    ToolBarFixture f({2, 5, 8}, AllPlayback());
    f.bar->SetPlaybackMode(1);
    // The bar is 398 wide, so 200 is about its middle and 300 leaves roughly the last hundred
    // pixels for the preview button.
    EXPECT_LT(f.Button("m_pSingleFrameBtn")->x(), 200);
    EXPECT_GT(f.Button("m_pPreviewBtn")->x(), 300);
    EXPECT_LT(f.Button("m_pPlaybackRecordBtn")->x(), f.Button("m_pPreviewBtn")->x());
    EXPECT_EQ(QSize(25, 25), f.Button("m_pPreviewBtn")->size());

    // One enabled state: the button follows its action.
    QAction* pause = f.playbackMenu.GetAction(PLAYBACK_MENU_PAUSE);
    // No call to the bar comes between these changes and the checks, so the button has to take its
    // state from the action itself.
    pause->setVisible(true);
    pause->setEnabled(true);
    EXPECT_TRUE(f.Button("m_pPauseBtn")->isEnabled());
    pause->setEnabled(false);
    EXPECT_FALSE(f.Button("m_pPauseBtn")->isEnabled());
}

// pressed counts on through the whole test, one for each click, up to 4. live is emptied by
// takeFirst() after the snapshot, so its next count of 1 can only come from the relay time.
TEST(StreamPlayToolBar, PressReportsAndTheActionRuns)
{
    ToolBarFixture f({2, 5, 8}, AllPlayback());
    f.bar->SetPlaybackMode(0);
    QSignalSpy pressed(f.bar, &CStreamPlayToolBar::SignalToolButtonPressed);
    QSignalSpy live(&f.liveMenu, &CLiveViewMenuMgr::SignalLiveViewActionTriggered);
    QSignalSpy playback(&f.playbackMenu, &CPlaybackMenuManager::SignalPlaybackMenuTriggered);

    // Disabled: the press still selects the window, nothing runs.
    QTest::mouseClick(f.Button("m_pSnapshotBtn"), Qt::LeftButton);
    // A disabled Qt button emits neither pressed nor clicked, so this report cannot rest on the
    // button's own signals.
    EXPECT_EQ(1, pressed.count());
    EXPECT_EQ(0, live.count());
    f.liveMenu.SetActionEnabled(CLiveViewMenuMgr::LIVEVIEW_ACTION_SNAPSHOT, true);
    QTest::mouseClick(f.Button("m_pSnapshotBtn"), Qt::LeftButton);
    EXPECT_EQ(2, pressed.count());
    ASSERT_EQ(1, live.count());
    EXPECT_EQ(CLiveViewMenuMgr::LIVEVIEW_ACTION_SNAPSHOT,
              live.takeFirst()[0].value<CLiveViewMenuMgr::LiveViewActionType>());

    // The playback button opens the relay times below it; a time is the
    // menu's Playback with its seconds.
    QMenu* relay = f.liveMenu.GetPlaybackRelayMenu();
    ASSERT_NE(nullptr, relay);
    QPoint shownAt;
    // The timer is armed before the click because the checks right after the click already read
    // shownAt: the lambda has to run inside the click, in the popup's own event loop. Triggering
    // an action from code does not close a menu, hence the explicit close().
    QTimer::singleShot(0, [&] {
        QMenu* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_EQ(relay, popup);
        shownAt = popup->pos();
        popup->actions().first()->trigger();
        popup->close();
    });
    QTest::mouseClick(f.Button("m_pPlaybackBtn"), Qt::LeftButton);
    EXPECT_EQ(3, pressed.count());
    // 26 is the bar's height, so the menu opens at the button's left edge and just below it.
    EXPECT_EQ(f.Button("m_pPlaybackBtn")->mapToGlobal(QPoint(0, 26)), shownAt);
    ASSERT_EQ(1, live.count());
    EXPECT_EQ(CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK,
              live.first()[0].value<CLiveViewMenuMgr::LiveViewActionType>());
    EXPECT_EQ(30, live.first()[1].toInt());

    f.bar->SetPlaybackMode(1);
    f.playbackMenu.SetActionEnabled(PLAYBACK_MENU_PREVIEW, true);
    QTest::mouseClick(f.Button("m_pPreviewBtn"), Qt::LeftButton);
    EXPECT_EQ(4, pressed.count());
    ASSERT_EQ(1, playback.count());
    EXPECT_EQ(unsigned(PLAYBACK_MENU_PREVIEW), playback.first()[0].value<PlaybackMenuParam>().enumMenuType);
}

TEST(StreamPlayToolBar, ExtensionWindowHoldsWhatDoesNotFit)
{
    ToolBarFixture f({2, 5, 8}, AllPlayback());
    // At 25 pixels each, the size checked for the preview button, seven buttons need 175 pixels,
    // and the bar has only 120.
    f.bar->setGeometry(1, 273, 120, 26);
    f.bar->SetPlaybackMode(1);
    // Every playback button is still there, some in the extension window.
    EXPECT_LT(f.Shown().size(), 7);
    QToolButton* more = f.bar->findChild<QToolButton*>(QStringLiteral("m_pExtendBtn"));
    ASSERT_NE(nullptr, more);
    ASSERT_TRUE(more->isVisible());
    QTest::mouseClick(more, Qt::LeftButton);
    ASSERT_TRUE(f.bar->IsExtendWndVisible());
    EXPECT_EQ(7, f.Shown().size());
    EXPECT_FALSE(f.bar->IsMouseEnterExtend());
    // The same mode keeps it open; the other closes it.
    f.bar->SetPlaybackMode(1);
    EXPECT_TRUE(f.bar->IsExtendWndVisible());
    f.bar->SetPlaybackMode(0);
    EXPECT_FALSE(f.bar->IsExtendWndVisible());
    // Wide enough again: everything on the bar.
    f.bar->setGeometry(1, 273, 398, 26);
    f.bar->SetPlaybackMode(1);
    EXPECT_FALSE(more->isVisible());
    // Visibility alone cannot tell the bar from the extension window, so the parent is compared: a
    // button that had been moved out must be a child of the bar again.
    for (const QString& name : f.Shown())
        EXPECT_EQ(f.bar, f.Button(name.toLatin1().constData())->parentWidget()) << name.toStdString();
}

// host is declared first so that bar is destroyed before it. A Qt parent deletes the children
// still attached to it, which must not happen to a bar that is a member.
struct StateBarFixture
{
    StateBarFixture() : bar(1, &host, 0)
    {
        host.resize(300, 200);
        host.show();
    }
    QLabel* Label(const char* name) const { return bar.findChild<QLabel*>(QString::fromLatin1(name)); }
    // isHidden() reads the label's own flag, so the answer does not depend on the bar being on
    // screen. Sorting removes any dependence on the order in which children are found.
    QStringList Visible() const
    {
        QStringList names;
        for (QLabel* label : bar.findChildren<QLabel*>())
            if (!label->isHidden())
                names << label->objectName();
        names.sort();
        return names;
    }
    QWidget host;
    CStreamPlayStateBar bar;
};

// Several items share one label: 10 to 14 use the record icon, 0 and 6 the alarm icon, and the
// tool tip tells them apart. A fresh fixture per case keeps an earlier item from leaving its mark.
TEST(StreamPlayStateBar, ItemsShowAndHideTheirIcons)
{
    const struct
    {
        int item;
        const char* label;
        const char* tip;
    } cases[] = {
        {7, "m_pLabPlaybackState", ""},
        {8, "m_pLabVoiceState", ""},
        {9, "m_pLabTalkState", ""},
        {10, "m_pLabRecordState", "Schedule Record"},
        {11, "m_pLabRecordState", "Motion Record"},
        {12, "m_pLabRecordState", "Alarm Record"},
        {13, "m_pLabRecordState", "Manual Record"},
        {14, "m_pLabRecordState", "Alarm | Motion Record"},
        {0, "m_pLabAlarmState", "Motion Alarm"},
        {6, "m_pLabAlarmState", "Help Alarm"},
    };
    for (const auto& c : cases) {
        StateBarFixture f;
        EXPECT_TRUE(f.bar.isHidden());
        EXPECT_TRUE(f.bar.ShowItem(c.item)) << c.item;
        EXPECT_FALSE(f.bar.isHidden());
        EXPECT_EQ(QStringList{c.label}, f.Visible()) << c.item;
        EXPECT_EQ(QString::fromLatin1(c.tip), f.Label(c.label)->toolTip()) << c.item;
        // ShowItem returns true only when it changes something; the item is already showing here.
        // Hiding the last item must then hide the bar as well.
        EXPECT_FALSE(f.bar.ShowItem(c.item));
        f.bar.HideItem(c.item);
        EXPECT_TRUE(f.Visible().isEmpty()) << c.item;
        EXPECT_TRUE(f.bar.isHidden()) << c.item;
    }
    StateBarFixture f;
    f.bar.ShowItem(12);
    EXPECT_TRUE(f.Label("m_pLabRecordState")->styleSheet().contains(QStringLiteral("AlarmRecord.png")));
    // 15 lies past the last item tested, 14: it is refused and the icon already showing stays.
    EXPECT_FALSE(f.bar.ShowItem(15));
    EXPECT_EQ(QStringList{"m_pLabRecordState"}, f.Visible());
    f.bar.ShowItem(7);
    f.bar.Reset();
    EXPECT_TRUE(f.bar.isHidden());
    EXPECT_TRUE(f.Visible().isEmpty());
}

TEST(StreamPlayStateBar, AlarmFlagsMakeTheToolTip)
{
    StateBarFixture f;
    QLabel* alarm = f.Label("m_pLabAlarmState");
    // Alarms are flags, not counters: two shows of the same alarm are undone by a single hide.
    f.bar.ShowItem(0);
    f.bar.ShowItem(0);
    f.bar.HideItem(0);
    EXPECT_TRUE(alarm->isHidden());
    EXPECT_TRUE(alarm->toolTip().isEmpty());

    // 2 is raised before 0, yet the motion line comes first, so the order of the names is fixed
    // and not that of arrival. Hiding 0 leaves the icon up because 2 is still set.
    f.bar.ShowItem(2);
    f.bar.ShowItem(0);
    EXPECT_EQ(QStringLiteral("Motion Alarm\nSignal Loss Alarm"), alarm->toolTip());
    f.bar.HideItem(0);
    EXPECT_EQ(QStringLiteral("Signal Loss Alarm"), alarm->toolTip());
    EXPECT_FALSE(alarm->isHidden());
    f.bar.ShowItem(5);
    f.bar.Reset();
    EXPECT_TRUE(alarm->toolTip().isEmpty());
    // Reset cleared the flags: one alarm again gives one name.
    f.bar.ShowItem(5);
    EXPECT_EQ(QStringLiteral("Wireless Alarm"), alarm->toolTip());
}

TEST(StreamPlayStateBar, SpeedTextAndPlace)
{
    StateBarFixture f;
    QLabel* speed = f.Label("m_pLabPlaybackSpeed");
    // Without the playback icon the speed stays hidden.
    f.bar.SetPlaybackSpeed(-2);
    EXPECT_TRUE(speed->isHidden());
    f.bar.ShowItem(7);
    f.bar.SetPlaybackSpeed(-2);
    EXPECT_FALSE(speed->isHidden());
    EXPECT_EQ(QStringLiteral("1/4x"), speed->text());
    // 4 has no text of its own, so the label hides instead of keeping the 1/4x from before.
    f.bar.SetPlaybackSpeed(4);
    EXPECT_TRUE(speed->isHidden());
    f.bar.SetPlaybackSpeed(3);
    EXPECT_EQ(QStringLiteral("8x"), speed->text());
    EXPECT_FALSE(speed->isHidden());
    // The playback icon takes the speed with it, and a later speed does not
    // bring it back alone.
    f.bar.HideItem(7);
    EXPECT_TRUE(speed->isHidden());
    f.bar.SetPlaybackSpeed(1);
    EXPECT_TRUE(speed->isHidden());

    // Two 16-pixel icons: 32 wide at the top right, left of the offset.
    f.bar.ShowItem(8);
    f.bar.ShowItem(9);
    f.bar.SetRightOffset(16);
    // Worked out, x is 300 - 1 - 32 - 16 = 251, with one pixel kept free at the right and at the
    // top.
    EXPECT_EQ(QRect(300 - 1 - 32 - 16, 1, 32, 16), f.bar.geometry());
    f.bar.SetRightOffset(-5);
    // A negative offset counts as 0, which puts x at 267 rather than further right.
    EXPECT_EQ(QRect(300 - 1 - 32, 1, 32, 16), f.bar.geometry());
    f.host.resize(500, 200);
    f.bar.UpdateGeometry();
    EXPECT_EQ(QRect(500 - 1 - 32, 1, 32, 16), f.bar.geometry());
    // With the speed text: 16 + 16 + 16 + 22.
    f.bar.ShowItem(7);
    f.bar.SetPlaybackSpeed(0);
    // Speed 0 still shows a text, since its 22 pixels are part of the 70; x becomes 429.
    EXPECT_EQ(QRect(500 - 1 - 70, 1, 70, 16), f.bar.geometry());
}

TEST(LiveViewEventTip, PlainElidedTextOverTheHost)
{
    QWidget host;
    host.resize(200, 150);
    host.show();
    CLiveViewEventTip tip(1, &host);
    EXPECT_TRUE(tip.isHidden());
    EXPECT_FALSE(tip.HasText());
    EXPECT_EQ(Qt::PlainText, tip.textFormat());

    // Markup in a camera name is shown as it is.
    const QString marked = QStringLiteral("<b>Gate</b> <img src=x> stream failed");
    tip.SetTipText(marked);
    EXPECT_TRUE(tip.HasText());
    EXPECT_TRUE(tip.isHidden()); // showing it is the owner's decision
    // The tip fills the host less one pixel on each side: 200 - 2 by 150 - 2.
    EXPECT_EQ(QRect(1, 1, 198, 148), tip.geometry());
    // Only the start is compared because the text may be elided at this width; the tool tip keeps
    // the full string.
    EXPECT_TRUE(tip.text().startsWith(QStringLiteral("<b>Gate</b>")));
    EXPECT_EQ(marked, tip.toolTip());

    const QString longText = QStringLiteral("Camera 01 of the recorder at the gate: ") + QString(60, QLatin1Char('x'));
    tip.SetTipText(longText);
    tip.show();
    EXPECT_NE(longText, tip.text());
    EXPECT_TRUE(tip.text().endsWith(QChar(0x2026)));
    EXPECT_EQ(longText, tip.toolTip());
    const int narrow = tip.text().size();
    host.resize(800, 150);
    tip.UpdatePosition();
    // More characters can only come back if eliding starts from the stored full text and not from
    // the shortened one on display.
    EXPECT_GT(tip.text().size(), narrow);
    EXPECT_EQ(QRect(1, 1, 798, 148), tip.geometry());

    // An empty text only forgets the stored one.
    tip.SetTipText(QString());
    // Forgetting the text and hiding are separate steps: the tip was shown above, and it is
    // checked as hidden only after UpdatePosition().
    EXPECT_FALSE(tip.HasText());
    tip.UpdatePosition();
    EXPECT_TRUE(tip.isHidden());
    tip.SetTipText(longText);
    tip.show();
    // Unlike setting an empty text, this one call must hide the tip and empty both its text and
    // its tool tip.
    tip.ClearTipText();
    EXPECT_TRUE(tip.isHidden());
    EXPECT_TRUE(tip.text().isEmpty());
    EXPECT_TRUE(tip.toolTip().isEmpty());
}

} // namespace
