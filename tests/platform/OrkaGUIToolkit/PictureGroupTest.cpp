// Picture groups as the operator uses them: selecting, moving on, title
// buttons per group, showing one group.

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "OrkaGUIToolkit/PictureGroup.h"

using namespace OrkaGUIToolkit;

namespace {

using Selection = QMap<unsigned, QList<int>>;

// Returns the selection keyed by group number, with pictures counted from 1 inside their group: a
// click on the label at index 1 gives 2. A group with nothing selected has no key, so one
// comparison covers the groups without a selection too.
Selection Selected(const CPictureGroup& group)
{
    Selection numbers;
    group.GetSelectedPics(numbers);
    return numbers;
}

TEST(PictureGroup, SelectionTitleButtonsAndShownGroups)
{
    CPictureGroup none;
    EXPECT_EQ(none.AddPicGroup("NVR", {}), -1) << "without Init there is no layout";

    CPictureGroup group;
    group.Init(28, 95, 75, 0);
    // One registration gives each row its own pair of buttons, which the row finds by the id given
    // here: GetTitleButton(1) is "Import to Group" in both rows.
    group.AddButtoninTitle({{0, "Refresh", QIcon()}, {1, "Import to Group", QIcon()}});
    const int a = group.AddPicGroup("NVR", {"a1.png", "a2.png", "a3.png"});
    const int b = group.AddPicGroup("IPC", {"b1.png", "b2.png"});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, a);
    group.resize(400, 400);
    group.show();
    CPicGroupRow* listA = group.GetPicListbyLsh(a);
    CPicGroupRow* listB = group.GetPicListbyLsh(b);
    ASSERT_NE(listA, nullptr);
    EXPECT_EQ(listB->GetPicLabels().at(1)->GetPicPath(), "b2.png");

    QTest::mouseClick(listA->GetPicLabels().at(1), Qt::LeftButton);
    EXPECT_EQ(Selected(group), (Selection{{unsigned(a), {2}}}));
    QTest::mouseClick(listB->GetPicLabels().at(0), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Selected(group), (Selection{{unsigned(a), {2}}, {unsigned(b), {1}}}));
    // a3 is the last picture of its group, so the next step has to leave the group and land on
    // number 1 of the second one.
    QTest::mouseClick(listA->GetPicLabels().at(2), Qt::LeftButton);
    group.OnMoveToNext();
    EXPECT_EQ(Selected(group), (Selection{{unsigned(b), {1}}})) << "moves on into the next group";

    QSignalSpy doubleClicked(&group, &CPictureGroup::SignalPicDbClicked);
    QTest::mouseDClick(listA->GetPicLabels().at(0), Qt::LeftButton);
    ASSERT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(doubleClicked.at(0).at(0).toUInt(), unsigned(a));
    QList<CPicLabel*> labels;
    ASSERT_TRUE(group.GetSelectedPics(labels));
    EXPECT_EQ(labels.first()->GetPicPath(), "a1.png");

    QSignalSpy titleClicked(&group, &CPictureGroup::SignalTitleBtnClicked);
    listB->GetTitleButton(1)->click();
    ASSERT_EQ(titleClicked.count(), 1);
    EXPECT_EQ(titleClicked.at(0).at(0).toInt(), 1);
    EXPECT_EQ(titleClicked.at(0).at(1).toUInt(), unsigned(b));
    // Group 0 addresses all groups at once; real group numbers lie above it, as asserted for the
    // first. The later call names only the second group, so the first one's button has to stay
    // disabled.
    group.UpdateTitleBtn(1, false, 0);
    EXPECT_FALSE(listA->GetTitleButton(1)->isEnabled());
    EXPECT_FALSE(listB->GetTitleButton(1)->isEnabled());
    group.UpdateTitleBtn(1, true, unsigned(b));
    EXPECT_FALSE(listA->GetTitleButton(1)->isEnabled());
    EXPECT_TRUE(listB->GetTitleButton(1)->isEnabled());

    EXPECT_TRUE(group.ShowCurGroup(unsigned(b)));
    EXPECT_TRUE(listA->isHidden());
    EXPECT_FALSE(group.ShowCurGroup(99));
    // b2 ends the last group, so there is nothing to move on to.
    QTest::mouseClick(listB->GetPicLabels().at(1), Qt::LeftButton);
    group.OnMoveToNext();
    EXPECT_EQ(Selected(group), (Selection{{unsigned(b), {2}}})) << "the last picture stays selected";
    EXPECT_TRUE(group.ShowCurGroup(0));
    EXPECT_FALSE(listA->isHidden());

    // The row survives the change: listA, fetched earlier, shows the new title and one picture
    // instead of three. Once the group is deleted it is reached by number only.
    EXPECT_TRUE(group.ModifyPicGroup(unsigned(a), "NVR 2", {"n1.png"}));
    EXPECT_EQ(listA->GetTitle(), "NVR 2");
    EXPECT_EQ(listA->GetPicLabels().size(), 1);
    EXPECT_TRUE(group.DelPicGroup(unsigned(a)));
    EXPECT_FALSE(group.DelPicGroup(unsigned(a)));
    EXPECT_EQ(group.GetPicListbyLsh(unsigned(a)), nullptr);
    EXPECT_FALSE(group.ModifyPicGroup(unsigned(a), "x", {}));
}

} // namespace
