#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "OrkaGUIToolkit/TabScene.h"

using OrkaGUIToolkit::CTabScene;

namespace {

// A move with the left button held.
void DragTo(QWidget* widget, const QPoint& pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

QStringList Texts(const CTabScene& scene)
{
    QStringList texts;
    for (int i = 0; i < scene.Count(); ++i)
        texts << scene.TabText(i);
    return texts;
}

// A scene with tabs a, b, c shown in its view.
struct Bar
{
    explicit Bar(const QPoint& at = QPoint(0, 0))
    {
        for (const char* text : {"a", "b", "c"})
            scene.InsertTab(scene.Count(), QIcon(), QString::fromLatin1(text), QStringList{text}, true);
        scene.View()->setGeometry(QRect(at, QSize(600, 45)));
        scene.View()->show();
    }
    QWidget* Viewport() { return scene.View()->viewport(); }
    QPoint Centre(int index) { return scene.TabRect(index).center() - QPoint(20, 0); }

    CTabScene scene;
};

} // namespace

TEST(TabSceneTest, TabsAndTheCurrentOne)
{
    CTabScene scene;
    QSignalSpy current(&scene, &CTabScene::SignalCurrentChanged);
    EXPECT_EQ(scene.CurrentIndex(), -1);
    EXPECT_EQ(scene.InsertTab(7, QIcon(), "a", 1, false), 0);
    EXPECT_EQ(scene.InsertTab(-2, QIcon(), "b", 2, true), 0);
    EXPECT_EQ(Texts(scene), (QStringList{"b", "a"}));
    EXPECT_TRUE(scene.TabDragFlag(0));
    EXPECT_FALSE(scene.TabData(5).isValid());
    scene.SetCurrentIndex(1);
    EXPECT_EQ(current.count(), 1);
    scene.InsertTab(0, QIcon(), "c", 3, false); // in front of the current tab: it moves along
    EXPECT_EQ(scene.CurrentIndex(), 2);
    EXPECT_EQ(scene.TabText(scene.CurrentIndex()), QStringLiteral("a"));
    scene.RemoveTab(2); // the current tab: its left neighbour's place is taken
    EXPECT_EQ(scene.CurrentIndex(), 1);
    EXPECT_EQ(current.last().at(0).toInt(), 1);
    scene.RemoveTab(0);
    scene.RemoveTab(0);
    EXPECT_EQ(scene.CurrentIndex(), -1);
    scene.SetTabToolTip(0, "x"); // no tab: nothing
    scene.SetTabStyle(CTabScene::IconOnly);
    EXPECT_EQ(scene.GetTabStyle(), 1);
}

TEST(TabSceneTest, ClickSelectsAndTheCloseMarkOnlyAsks)
{
    Bar bar;
    QSignalSpy closing(&bar.scene, &CTabScene::SignalTabAboutToClose);
    QTest::mouseClick(bar.Viewport(), Qt::LeftButton, Qt::NoModifier, bar.Centre(2));
    EXPECT_EQ(bar.scene.CurrentIndex(), 2);
    QTest::mouseClick(bar.Viewport(), Qt::LeftButton, Qt::NoModifier, bar.scene.CloseRect(1).center());
    ASSERT_EQ(closing.count(), 1);
    EXPECT_EQ(closing.at(0).at(0).toInt(), 1);
    EXPECT_EQ(bar.scene.Count(), 3);
    EXPECT_EQ(bar.scene.CurrentIndex(), 2);
}

TEST(TabSceneTest, DraggingAlongOutOfAndBetweenBars)
{
    Bar left;
    Bar right(QPoint(0, 300));
    QSignalSpy moved(&left.scene, &CTabScene::SignalTabMoved);
    QSignalSpy leaving(&left.scene, &CTabScene::SignalDragLeaveTabBar);
    QSignalSpy out(&left.scene, &CTabScene::SignalDragOutTabBar);
    QSignalSpy finished(&left.scene, &CTabScene::SignalDragFinished);
    QSignalSpy added(&right.scene, &CTabScene::SignalTabDragAdded);

    // Along the bar.
    QTest::mousePress(left.Viewport(), Qt::LeftButton, Qt::NoModifier, left.Centre(0));
    DragTo(left.Viewport(), left.Centre(1));
    QTest::mouseRelease(left.Viewport(), Qt::LeftButton, Qt::NoModifier, left.Centre(1));
    EXPECT_EQ(Texts(left.scene), (QStringList{"b", "a", "c"}));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 0);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 1);

    // Dragging off: nothing leaves the bar.
    left.scene.SetDragEnable(false);
    QTest::mousePress(left.Viewport(), Qt::LeftButton, Qt::NoModifier, left.Centre(2));
    DragTo(left.Viewport(), QPoint(left.Centre(2).x(), 200));
    EXPECT_EQ(left.scene.DragCarrier(), nullptr);
    QTest::mouseRelease(left.Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(left.Centre(2).x(), 200));
    EXPECT_EQ(left.scene.Count(), 3);
    left.scene.SetDragEnable(true);

    // Out of the bar, released where no bar is.
    QTest::mousePress(left.Viewport(), Qt::LeftButton, Qt::NoModifier, left.Centre(2));
    DragTo(left.Viewport(), left.Centre(2) + QPoint(0, 6));
    DragTo(left.Viewport(), QPoint(left.Centre(2).x(), 150));
    EXPECT_EQ(leaving.count(), 1);
    EXPECT_EQ(Texts(left.scene), (QStringList{"b", "a"}));
    EXPECT_EQ(left.scene.GetDragOutData().toStringList(), QStringList{"c"});
    QWidget* carrier = left.scene.DragCarrier();
    ASSERT_NE(carrier, nullptr);
    const QPoint nowhere = left.Viewport()->mapToGlobal(QPoint(100, 150));
    QTest::mouseRelease(carrier, Qt::LeftButton, Qt::NoModifier, carrier->mapFromGlobal(nowhere));
    EXPECT_EQ(out.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(added.count(), 0);

    // Out of the bar, released over the other bar between its first two tabs.
    QTest::mousePress(left.Viewport(), Qt::LeftButton, Qt::NoModifier, left.Centre(0));
    DragTo(left.Viewport(), left.Centre(0) + QPoint(0, 6));
    DragTo(left.Viewport(), QPoint(left.Centre(0).x(), 150));
    carrier = left.scene.DragCarrier();
    ASSERT_NE(carrier, nullptr);
    const QPoint between = right.Viewport()->mapToGlobal(QPoint(right.scene.TabRect(1).left() + 5, 20));
    QTest::mouseRelease(carrier, Qt::LeftButton, Qt::NoModifier, carrier->mapFromGlobal(between));
    EXPECT_EQ(Texts(left.scene), QStringList{"a"});
    EXPECT_EQ(Texts(right.scene), (QStringList{"a", "b", "b", "c"}));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toInt(), 1);
    EXPECT_EQ(right.scene.CurrentIndex(), 1);
    EXPECT_EQ(out.count(), 1);
    EXPECT_EQ(finished.count(), 2);
}

// Each tab is wide enough for the longest title between its icon and its close
// mark, in every style that shows text.
TEST(TabSceneTest, TitlesFitBetweenIconAndCloseMark)
{
    const QString longest = QStringLiteral("Device Management and a little more");
    for (int style : {CTabScene::IconAndText, CTabScene::TextOnly}) {
        CTabScene scene;
        scene.SetTabStyle(style);
        scene.InsertTab(0, QIcon(), QStringLiteral("Control Panel"), 1, false);
        scene.InsertTab(1, QIcon(), longest, 2, true);
        const int textLeft = scene.TabRect(1).left() + 8 + (style == CTabScene::TextOnly ? 0 : 26);
        const int textRight = textLeft + QFontMetrics(scene.font()).horizontalAdvance(longest);
        EXPECT_LT(textRight, scene.CloseRect(1).left()) << style;
        EXPECT_EQ(scene.TabRect(0).width(), scene.TabRect(1).width());
        EXPECT_GE(scene.TabRect(0).width(), 160);
    }
}

// More tabs than the bar holds: each change brings the current tab wholly into
// the bar's tab area, and the arrows at the end scroll to the others, along
// either direction.
TEST(TabSceneTest, CurrentTabStaysInSightAndTheArrowsReachTheOthers)
{
    for (int direct : {CTabScene::Horizontal, CTabScene::Vertical}) {
        CTabScene scene;
        scene.SetLayoutDirect(direct);
        scene.View()->setGeometry(direct == CTabScene::Horizontal ? QRect(0, 0, 600, 45) : QRect(0, 0, 45, 300));
        scene.View()->show();
        QWidget* bar = scene.View()->viewport();
        const auto inSight = [&](int index) {
            return scene.TabArea().contains(scene.TabRect(index)) && bar->rect().contains(scene.TabArea());
        };
        for (int i = 0; i < 9; ++i) {
            scene.SetCurrentIndex(scene.InsertTab(i, QIcon(), QStringLiteral("Page %1").arg(i), i, true));
            EXPECT_TRUE(inSight(i)) << direct << " tab " << i;
        }
        ASSERT_FALSE(scene.ScrollBackRect().isEmpty());
        EXPECT_FALSE(scene.TabArea().intersects(scene.ScrollOnRect()));
        EXPECT_EQ(scene.TabAt(scene.ScrollOnRect().center()), -1) << "the arrow covers the tab under it";

        // Back to the first tab by the arrow, then chosen by a click.
        for (int clicks = 0; clicks < 20 && !inSight(0); ++clicks)
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, scene.ScrollBackRect().center());
        ASSERT_TRUE(inSight(0)) << direct;
        EXPECT_EQ(scene.CurrentIndex(), 8) << "scrolling chooses nothing";
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, scene.TabRect(0).center() - QPoint(4, 4));
        EXPECT_EQ(scene.CurrentIndex(), 0);

        // On to the last one; the next change brings the current tab back.
        for (int clicks = 0; clicks < 20 && !inSight(8); ++clicks)
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, scene.ScrollOnRect().center());
        ASSERT_TRUE(inSight(8)) << direct;
        EXPECT_FALSE(inSight(0));
        scene.InsertTab(9, QIcon(), QStringLiteral("Page 9"), 9, true);
        EXPECT_TRUE(inSight(scene.CurrentIndex()));

        // Few enough to fit: no arrows, the first tab at the start.
        while (scene.Count() > 2)
            scene.RemoveTab(scene.Count() - 1);
        EXPECT_TRUE(scene.ScrollBackRect().isNull());
        EXPECT_EQ(scene.TabRect(0).topLeft(), QPoint(0, 0));
        EXPECT_EQ(scene.TabArea(), bar->rect());
    }
}
