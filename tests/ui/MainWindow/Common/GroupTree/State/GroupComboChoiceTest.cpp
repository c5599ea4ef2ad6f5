// The combo's choice through sequences of model changes.

#include <functional>

#include <gtest/gtest.h>

#include "ui/MainWindow/Common/GroupTree/State/GroupComboChoice.h"

using namespace GroupTree;

namespace {

// Runs a GroupComboChoice through sequences of model changes and compares, after each step, the
// follow it returns and the two rows it stores. Ins(), Rem() and Take() only build the steps, as
// callables that run later on the choice under test. A parent of -1 in a change means the groups
// themselves, and a stored row of -1 that nothing is chosen there. Steps of one case share a
// choice and build on each other, while each case starts with a new one.
struct Step
{
    std::function<ComboFollow(GroupComboChoice&)> change;
    ComboFollow::Kind follow;
    int parentRow, childRow; // the stored rows afterwards
};

// The rows first to last are both included: Ins(-1, 1, 2) puts in two groups and moves a chosen
// group from 2 to 4.
auto Ins(int parent, int first, int last)
{
    return [=](GroupComboChoice& c) { return c.RowsInserted(parent, first, last); };
}
// remaining counts the rows left under that parent after the removal; firstGroupHasMembers tells
// whether row 0 can take over when the chosen group goes.
auto Rem(int parent, int first, int last, int remaining, bool firstGroupHasMembers = false)
{
    return [=](GroupComboChoice& c) { return c.RowsRemoved(parent, first, last, remaining, firstGroupHasMembers); };
}
auto Take(int parent, int child)
{
    return [=](GroupComboChoice& c) {
        // The result of Take() is dropped and an empty follow returned instead, so the tables
        // expect Nothing for these steps.
        c.Take(parent, child);
        return ComboFollow{};
    };
}

TEST(GroupComboChoiceTest, FollowsRowChanges)
{
    using K = ComboFollow::Kind;
    const struct
    {
        const char* name;
        // When the chosen member is removed, the choice goes to the first removed row, or to the
        // last one left if that lies past the end: removing members 1 to 2 with one left gives row
        // 0.
        std::vector<Step> steps;
    } cases[] = {
        {"a group inserted above the chosen one moves it down",
         {{Take(2, 1), K::Nothing, 2, 1}, {Ins(-1, 1, 2), K::Nothing, 4, 1}}},
        {"a group inserted at the chosen group's row moves it down",
         {{Take(2, 1), K::Nothing, 2, 1}, {Ins(-1, 2, 2), K::Nothing, 3, 1}}},
        {"a group inserted below changes nothing", {{Take(2, 1), K::Nothing, 2, 1}, {Ins(-1, 3, 4), K::Nothing, 2, 1}}},
        {"members inserted above the chosen member move it down",
         {{Take(2, 1), K::Nothing, 2, 1}, {Ins(2, 0, 1), K::Nothing, 2, 3}}},
        {"members inserted in another group change nothing",
         {{Take(2, 1), K::Nothing, 2, 1}, {Ins(1, 0, 0), K::Nothing, 2, 1}}},
        {"nothing chosen: the first group inserted waits for its first member",
         {{Ins(-1, 1, 1), K::Nothing, 1, -1}, {Ins(2, 0, 0), K::Nothing, 1, -1}, {Ins(1, 0, 2), K::Choose, 1, 0}}},
        {"nothing chosen: a member inserted anywhere is chosen", {{Ins(3, 2, 2), K::Choose, 3, 2}}},
        {"members removed above the chosen one keep it",
         {{Take(1, 4), K::Nothing, 1, 4}, {Rem(1, 0, 1, 3), K::Nothing, 1, 2}}},
        {"members removed below the chosen one change nothing",
         {{Take(1, 1), K::Nothing, 1, 1}, {Rem(1, 2, 3, 2), K::Nothing, 1, 1}}},
        {"the chosen member removed: the one moved into its row",
         {{Take(1, 1), K::Nothing, 1, 1}, {Rem(1, 1, 1, 3), K::Choose, 1, 1}}},
        {"the chosen last member removed: the new last",
         {{Take(1, 2), K::Nothing, 1, 2}, {Rem(1, 1, 2, 1), K::Choose, 1, 0}}},
        {"the group's last member removed: nothing chosen",
         {{Take(1, 0), K::Nothing, 1, 0}, {Rem(1, 0, 0, 0), K::Cleared, -1, -1}}},
        {"members of another group removed change nothing",
         {{Take(1, 0), K::Nothing, 1, 0}, {Rem(2, 0, 0, 0), K::Nothing, 1, 0}}},
        {"groups removed above the chosen one keep it",
         {{Take(3, 0), K::Nothing, 3, 0}, {Rem(-1, 1, 2, 2), K::Nothing, 1, 0}}},
        {"the chosen group removed, row 0 the empty clear row",
         {{Take(2, 3), K::Nothing, 2, 3}, {Rem(-1, 2, 2, 3), K::Cleared, 2, -1}}},
        {"the chosen group removed as the last: the group row follows the end",
         {{Take(2, 3), K::Nothing, 2, 3}, {Rem(-1, 2, 2, 2), K::Cleared, 1, -1}}},
        {"the chosen group removed, row 0 has members: its first is chosen",
         {{Take(2, 3), K::Nothing, 2, 3}, {Rem(-1, 1, 2, 2, true), K::Choose, 0, 0}}},
        {"groups removed while nothing is chosen", {{Rem(-1, 0, 1, 3, true), K::Nothing, -1, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GroupComboChoice choice;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.steps[i].change(choice).kind, c.steps[i].follow);
            EXPECT_EQ(choice.ParentRow(), c.steps[i].parentRow);
            EXPECT_EQ(choice.ChildRow(), c.steps[i].childRow);
        }
    }
}

TEST(GroupComboChoiceTest, TakeReportsOnlyANewChoice)
{
    GroupComboChoice choice;
    EXPECT_FALSE(choice.IsChosen());
    EXPECT_TRUE(choice.Take(1, 2));
    EXPECT_TRUE(choice.IsChosen());
    EXPECT_FALSE(choice.Take(1, 2));
    EXPECT_TRUE(choice.Take(2, 2));
    choice.Clear();
    EXPECT_FALSE(choice.IsChosen());
    EXPECT_EQ(choice.ParentRow(), -1);
    EXPECT_EQ(choice.ChildRow(), -1);
}

TEST(GroupComboChoiceTest, ChooseNamesTheNewRows)
{
    GroupComboChoice choice;
    choice.Take(1, 2);
    // The member in row 3 moves up into row 2, so the rows come back unchanged; Choose still has
    // to be reported because they now name another member.
    const ComboFollow f = choice.RowsRemoved(1, 2, 2, 5, false);
    EXPECT_EQ(f.kind, ComboFollow::Choose);
    EXPECT_EQ(f.parentRow, 1);
    EXPECT_EQ(f.childRow, 2);
}

} // namespace
