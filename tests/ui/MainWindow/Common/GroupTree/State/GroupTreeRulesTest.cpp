// The group tree's press, drag and drop rules.

#include <gtest/gtest.h>

#include "ui/MainWindow/Common/GroupTree/State/GroupTreeRules.h"

using namespace GroupTree;

namespace {

// Checks the tree's rules as plain functions, without a view or model: what a press does to the
// selection, which keys are held back, which pixmap a drag shows and where a drop goes. Press and
// drop cases stand in tables, which fill TreePress and DropTarget by position, so the order of
// those fields matters here. Act lists the flags of a PressAction in short form, and operator==()
// lets a table row be compared with the real result.
constexpr auto None = TreeRow::None;
constexpr auto Group = TreeRow::Group;
constexpr auto Member = TreeRow::Member;

// record, clear, standard, range, toggle
struct Act
{
    bool record, clear, standard, range, toggle;
};

// Compares flag by flag, so a flag added to PressAction goes unnoticed until it is added here and
// to Act.
bool operator==(const PressAction& a, const Act& b)
{
    return a.record == b.record && a.clearSelection == b.clear && a.standard == b.standard &&
           a.selectGroupRange == b.range && a.toggleRow == b.toggle;
}

TEST(GroupTreeRulesTest, PressKeepsASelectionWithinOneLevel)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier,
                                alt = Qt::AltModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // An ignored press is not even recorded, unlike a plain press below the rows, which is
    // recorded but changes no selection.
    const Act ignored{false, false, false, false, false};
    const struct
    {
        const char* name;
        // In order: modifiers, button, pressed row, current row, whether both are in the same
        // group, whether the pressed one is in the recorded press's group, and whether multiple
        // selection is on. Cases leave out the last values where the defaults do; multiple
        // selection is on by default, as the ctrl case that toggles shows.
        TreePress press;
        Act act;
    } cases[] = {
        {"plain press below the rows", {none, Qt::LeftButton, None, Group}, {true, false, false, false, false}},
        {"plain press on a member", {none, Qt::LeftButton, Member, Group}, {true, false, true, false, false}},
        {"right press on a row clears first", {none, Qt::RightButton, Member, Group}, {true, true, true, false, false}},
        {"right press below the rows", {none, Qt::RightButton, None, Member}, {true, false, false, false, false}},
        {"modifier with the right button", {ctrl, Qt::RightButton, Group, Group}, ignored},
        {"ctrl on a member, current a group", {ctrl, Qt::LeftButton, Member, Group}, {true, true, true, false, false}},
        {"ctrl on a group, current a group", {ctrl, Qt::LeftButton, Group, Group}, {true, false, true, false, false}},
        {"ctrl on a group, nothing current", {ctrl, Qt::LeftButton, Group, None}, {true, false, true, false, false}},
        {"ctrl+shift with a group current counts as ctrl",
         {ctrlShift, Qt::LeftButton, Group, Group},
         {true, false, true, false, false}},
        {"shift on a group, current a group", {shift, Qt::LeftButton, Group, Group}, {true, false, false, true, false}},
        {"shift on a member, current a group",
         {shift, Qt::LeftButton, Member, Group},
         {true, false, false, false, false}},
        {"shift on a member of the same group",
         {shift, Qt::LeftButton, Member, Member, true},
         {false, false, true, false, false}},
        {"shift on a member of another group", {shift, Qt::LeftButton, Member, Member, false}, ignored},
        {"shift on a group, current a member", {shift, Qt::LeftButton, Group, Member, false}, ignored},
        {"shift with nothing current", {shift, Qt::LeftButton, Group, None}, {true, false, true, false, false}},
        {"ctrl on a member of the recorded press's group",
         {ctrl, Qt::LeftButton, Member, Member, false, true},
         {false, false, false, false, true}},
        {"ctrl on a member of another group", {ctrl, Qt::LeftButton, Member, Member, false, false}, ignored},
        {"ctrl on a member in single selection", {ctrl, Qt::LeftButton, Member, Member, false, true, false}, ignored},
        {"ctrl below the rows, current a member", {ctrl, Qt::LeftButton, None, Member, false, true}, ignored},
        {"alt with nothing current", {alt, Qt::LeftButton, Member, None}, {true, false, true, false, false}},
        {"alt with a current row", {alt, Qt::LeftButton, Member, Group}, ignored},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(GroupTreePress(c.press) == c.act) << c.name;
}

TEST(GroupTreeRulesTest, ShiftNavigationKeysAreKept)
{
    // Qt gives Home, End, the four arrows, PageUp and PageDown consecutive codes, so the loop
    // covers all eight.
    for (int key = Qt::Key_Home; key <= Qt::Key_PageDown; ++key) {
        EXPECT_TRUE(IsBlockedTreeKey(key, Qt::ShiftModifier)) << key;
        EXPECT_FALSE(IsBlockedTreeKey(key, Qt::NoModifier)) << key;
    }
    EXPECT_TRUE(IsBlockedTreeKey(Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier));
    // Letters have to pass with shift, or typing a capital could not search the tree.
    EXPECT_FALSE(IsBlockedTreeKey(Qt::Key_A, Qt::ShiftModifier));
    EXPECT_FALSE(IsBlockedTreeKey(Qt::Key_Escape, Qt::ShiftModifier)); // just before Home
    EXPECT_FALSE(IsBlockedTreeKey(Qt::Key_Shift, Qt::ShiftModifier));  // just after PageDown
}

TEST(GroupTreeRulesTest, DragPixmapByRow)
{
    const QString tree = ":/Orka6300/Tree/Images/Public/Control/Tree/";
    EXPECT_EQ(GroupTreeDragPixmap(Member, 4, true), tree + "Camera.png");
    EXPECT_EQ(GroupTreeDragPixmap(Member, 5, false), tree + "DecodeOutput.png");
    EXPECT_EQ(GroupTreeDragPixmap(Member, 6, false), tree + "AlarmInputOnline.png");
    // Kinds without a pixmap give an empty string, and so does a group when the last flag is off;
    // the members 5 and 6 above get theirs with that flag off.
    EXPECT_EQ(GroupTreeDragPixmap(Member, 1, true), QString());
    EXPECT_EQ(GroupTreeDragPixmap(Member, 12, true), QString());
    EXPECT_EQ(GroupTreeDragPixmap(Group, 0, true), tree + "Group.png");
    EXPECT_EQ(GroupTreeDragPixmap(Group, 0, false), QString());
    EXPECT_EQ(GroupTreeDragPixmap(None, 4, true), QString());
}

TEST(GroupTreeRulesTest, RowHalves)
{
    // A row from y 20, 20 high: its middle is 30.
    EXPECT_TRUE(IsUpperHalf(20, 20, 21));
    // The middle itself still counts as upper: 20 + 20 / 2 = 30, so 31 is the first y of the lower
    // half.
    EXPECT_TRUE(IsUpperHalf(20, 20, 30));
    EXPECT_FALSE(IsUpperHalf(20, 20, 31));
    EXPECT_FALSE(IsUpperHalf(0, 0, 5)); // no row there
    EXPECT_EQ(DropIndicatorY(20, 20, 30), 20);
    // The lower line lies on the row's last pixel row, 20 + 20 - 1 = 39, not on the first of the
    // next row.
    EXPECT_EQ(DropIndicatorY(20, 20, 31), 39);
    EXPECT_EQ(DropIndicatorY(20, 21, 30), 20); // integer middle
}

TEST(GroupTreeRulesTest, DropPlaces)
{
    using P = std::optional<std::pair<int, int>>;
    const P none;
    const struct
    {
        const char* name;
        DropTarget target; // row, rowNumber, parentRow, expanded, memberCount, upper, groupAboveMembers
        // A place is the row to insert at and the parent's row. For the upper half of group 2 with
        // 5 members in the group above it is {5, 1}: behind the last member of group 1.
        P member;          // a dragged member or a drag from another view
        P group;           // a dragged group
    } cases[] = {
        {"upper half of a member", {Member, 2, 1, false, 0, true}, P{{2, 1}}, P{{2, -1}}},
        {"lower half of a member", {Member, 2, 1, false, 0, false}, P{{3, 1}}, P{{3, -1}}},
        {"upper half of the first group", {Group, 0, -1, true, 3, true, -1}, none, P{{0, -1}}},
        {"upper half of a group appends to the one above", {Group, 2, -1, true, 3, true, 5}, P{{5, 1}}, P{{2, -1}}},
        {"lower half of an expanded group: its top", {Group, 0, -1, true, 3, false}, P{{0, 0}}, P{{1, -1}}},
        {"lower half of a collapsed group: its end", {Group, 0, -1, false, 3, false}, P{{3, 0}}, P{{1, -1}}},
        {"lower half of group row 2", {Group, 2, -1, false, 0, false}, P{{0, 2}}, P{{3, -1}}},
        {"below the last row", {None, -1, -1, false, 0, false}, none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MemberDropPlace(c.target), c.member);
        // A dragged member of the tree must land where one from another view would; with None
        // dragged there is no place at all.
        EXPECT_EQ(OwnDropPlace(Member, c.target), c.member);
        EXPECT_EQ(OwnDropPlace(Group, c.target), c.group);
        EXPECT_EQ(OwnDropPlace(None, c.target), none);
    }
}

} // namespace
