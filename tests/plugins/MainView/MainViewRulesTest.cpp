// The main view's rules without widgets: every split's grid against the
// views' window counts, the stream choice, and what split changes, drops and
// swaps do to what the windows show.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "logical/View/SplitWindowCount.h"
#include "plugins/MainView/State/MainViewRules.h"

using namespace MainView;

namespace {

// Each cell of the grid covered by exactly one window, corners in row order.
void ExpectTiled(const SplitLayout& layout, int splitType)
{
    // One counter for each grid cell in row-major order, so cell (r, c) sits at r * columns + c.
    std::vector<int> covered(layout.rows * layout.columns, 0);
    int lastCorner = -1;
    for (const Cell& cell : layout.cells) {
        const int corner = cell.row * layout.columns + cell.column;
        EXPECT_GT(corner, lastCorner) << "split " << splitType << ": windows out of row order";
        lastCorner = corner;
        for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
            for (int c = cell.column; c < cell.column + cell.columnSpan; ++c) {
                // The column is checked as well as the row because a column past the edge would
                // still give a valid index, that of a cell in the next row. The assertion returns
                // from this helper before the vector is indexed out of bounds; the caller's loop
                // then goes on with the next split.
                ASSERT_TRUE(r < layout.rows && c < layout.columns) << "split " << splitType << ": off the grid";
                ++covered[r * layout.columns + c];
            }
    }
    // A count of 0 is a gap and 2 or more an overlap, so both fail here.
    for (int n : covered)
        EXPECT_EQ(n, 1) << "split " << splitType << ": a cell covered " << n << " times";
}

// Builds a state from pairs of window index and camera ID. The index must be below the split's
// window count, because the vector gets exactly that many entries; windows not named stay empty.
MainViewState StateWith(int splitType, std::vector<std::pair<int, int>> cameras)
{
    MainViewState state;
    state.splitType = splitType;
    state.windows.assign(orka6300::GetSplitWindowCount(splitType), WindowContent());
    for (const auto& placed : cameras)
        state.windows[placed.first] =
            WindowContent{placed.second, -1, StreamTypeForWindows(orka6300::GetSplitWindowCount(splitType))};
    return state;
}

} // namespace

TEST(MainViewRulesTest, EverySplitTypeTilesItsGridWithItsWindowCount)
{
    const std::vector<int> types = ChooserSplitTypes();
    EXPECT_EQ(types.size(), 20u) << "the eleven split types and the nine of the second family";
    int largest = 0;
    for (int type : types) {
        const SplitLayout layout = LayoutOfSplit(type);
        // The layout and the window count come from separate functions, and they must agree for
        // each window to have a cell.
        EXPECT_EQ(static_cast<int>(layout.cells.size()), orka6300::GetSplitWindowCount(type)) << "split " << type;
        ExpectTiled(layout, type);
        largest = std::max(largest, static_cast<int>(layout.cells.size()));
    }
    EXPECT_EQ(largest, 64);
    // Numbers that name no split must give an empty layout, not the grid of a neighbouring type.
    for (int type : {-1, 11, 99, 109, 200}) {
        const SplitLayout layout = LayoutOfSplit(type);
        EXPECT_TRUE(layout.cells.empty() && layout.rows == 0 && layout.columns == 0) << "split " << type;
    }
}

TEST(MainViewRulesTest, LargeWindowsStandWhereTheSplitPutsThem)
{
    struct Case
    {
        int splitType;
        int rows;
        int columns;
        std::vector<Cell> first; // the leading windows, in order
    };
    // Each cell gives row and column, then its spans. Split 2 is a 3 by 3 grid whose first window
    // takes 2 by 2 cells, leaving five single cells and so six windows. In split 5 the large
    // window is the sixth, since four windows of row 0 and one of row 1 have earlier corners.
    const std::vector<Case> cases = {
        {2, 3, 3, {{0, 0, 2, 2}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 0, 1, 1}}},
        {3, 4, 4, {{0, 0, 3, 3}, {0, 3, 1, 1}}},
        {5, 4, 4, {{0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1}, {0, 3, 1, 1}, {1, 0, 1, 1}, {1, 1, 2, 2}, {1, 3, 1, 1}}},
        {102, 4, 4, {{0, 0, 2, 2}, {0, 2, 2, 2}, {2, 0, 2, 2}, {2, 2, 1, 1}}},
        {8, 4, 8, {{0, 0, 1, 1}}},
        {10, 8, 8, {{0, 0, 1, 1}}},
    };
    for (const Case& c : cases) {
        const SplitLayout layout = LayoutOfSplit(c.splitType);
        EXPECT_EQ(layout.rows, c.rows) << "split " << c.splitType;
        EXPECT_EQ(layout.columns, c.columns) << "split " << c.splitType;
        // Guards the indexing below, as a layout may be shorter than the expected list.
        ASSERT_GE(layout.cells.size(), c.first.size());
        for (std::size_t i = 0; i < c.first.size(); ++i)
            EXPECT_TRUE(layout.cells[i] == c.first[i]) << "split " << c.splitType << " window " << i;
    }
}

TEST(MainViewRulesTest, MoreThanFourWindowsTakeTheSubStream)
{
    // Four is the last count here on the main stream and six the first on the sub stream.
    const std::vector<std::pair<int, int>> cases = {{1, MainStream}, {4, MainStream}, {6, SubStream}, {64, SubStream}};
    for (const auto& c : cases)
        EXPECT_EQ(StreamTypeForWindows(c.first), c.second) << c.first << " windows";
}

// The sixteen-window state goes through four changes in a row, splits 6 to 1, 0, 4 and 6 again, so
// each expectation depends on what the earlier change left hidden.
TEST(MainViewRulesTest, SplitChangeStopsWindowsBeyondItKeepingThemAndRestartsOnTheOtherStream)
{
    // Four windows on the main stream grow to sixteen: both cameras go to the sub stream.
    MainViewState four = StateWith(1, {{0, 7}, {3, 9}});
    SplitChange change = ChangeSplit(four, 6);
    // Only windows with content are listed; the empty windows 1 and 2 need no restart.
    EXPECT_EQ(change.restart, (std::vector<int>{0, 3}));
    EXPECT_TRUE(change.stop.empty());
    EXPECT_EQ(four.windows.size(), 16u);
    EXPECT_TRUE((four.windows[3] == WindowContent{9, -1, SubStream}));

    // Sixteen shrink to four: windows 5 and 12 stop but keep their cameras,
    // window 0 goes back to the main stream, the selection beyond returns to 0.
    MainViewState sixteen = StateWith(6, {{0, 7}, {5, 8}, {12, 9}});
    sixteen.selected = 12;
    change = ChangeSplit(sixteen, 1);
    EXPECT_EQ(change.stop, (std::vector<int>{5, 12}));
    EXPECT_EQ(change.restart, (std::vector<int>{0}));
    EXPECT_EQ(sixteen.windows[5].cameraID, 8);
    EXPECT_EQ(sixteen.windows[12].cameraID, 9);
    EXPECT_EQ(sixteen.windows[0].streamType, MainStream);
    EXPECT_EQ(sixteen.selected, 0);
    // The count follows the split, not the vector, which still holds the hidden windows.
    EXPECT_EQ(WindowCount(sixteen), 4);

    // Down to one, the hidden windows are not stopped again; back to nine,
    // those the split shows start again on its stream, 12 stays hidden.
    change = ChangeSplit(sixteen, 0);
    EXPECT_TRUE(change.stop.empty() && change.restart.empty());
    change = ChangeSplit(sixteen, 4);
    EXPECT_TRUE(change.stop.empty());
    // Window 0 restarts because nine windows need the sub stream, window 5 because it was stopped
    // while hidden.
    EXPECT_EQ(change.restart, (std::vector<int>{0, 5}));
    EXPECT_TRUE((sixteen.windows[5] == WindowContent{8, -1, SubStream}));
    EXPECT_EQ(sixteen.windows[12].cameraID, 9);
    change = ChangeSplit(sixteen, 6);
    // Windows 0 and 5 already run on the sub stream that sixteen windows use too, so only the
    // returning window is listed.
    EXPECT_EQ(change.restart, (std::vector<int>{12}));

    // Nine to sixty-four: the same stream, nothing to do.
    MainViewState nine = StateWith(4, {{8, 7}});
    change = ChangeSplit(nine, 10);
    EXPECT_TRUE(change.stop.empty() && change.restart.empty());
    EXPECT_TRUE((nine.windows[8] == WindowContent{7, -1, SubStream}));

    // A type without windows changes nothing.
    MainViewState kept = StateWith(1, {{1, 7}});
    change = ChangeSplit(kept, 11);
    EXPECT_TRUE(change.stop.empty() && change.restart.empty());
    EXPECT_EQ(kept.splitType, 1);
    EXPECT_EQ(kept.windows[1].cameraID, 7);
}

TEST(MainViewRulesTest, DropsFillTheWindowDroppedOn)
{
    MainViewState state = StateWith(4, {});
    // Index 8 is the last window of the nine, and the drop also selects it.
    EXPECT_TRUE(DropCamera(state, 8, 21));
    EXPECT_TRUE((state.windows[8] == WindowContent{21, -1, SubStream}));
    EXPECT_EQ(state.selected, 8);
    EXPECT_TRUE(DropGroup(state, 8, 3)) << "a group replaces the camera";
    EXPECT_TRUE((state.windows[8] == WindowContent{-1, 3, SubStream}));

    MainViewState four = StateWith(1, {});
    four.windows.resize(16); // windows made for a larger split earlier
    EXPECT_TRUE(DropCamera(four, 2, 21));
    // The stream follows the four windows of the split; going by the vector's sixteen entries
    // would give the sub stream.
    EXPECT_EQ(four.windows[2].streamType, MainStream);
    // Pairs of window and ID: window 4 exists in the vector but lies just past the split, -1 is no
    // window, and the last has no valid ID.
    for (const auto& refused : std::vector<std::pair<int, int>>{{4, 21}, {-1, 21}, {1, -1}}) {
        EXPECT_FALSE(DropCamera(four, refused.first, refused.second)) << refused.first << "," << refused.second;
        EXPECT_FALSE(DropGroup(four, refused.first, refused.second)) << refused.first << "," << refused.second;
    }
    EXPECT_TRUE(four.windows[1].IsEmpty() && four.windows[4].IsEmpty());
    ClearWindow(four, 2);
    EXPECT_TRUE(four.windows[2].IsEmpty());
}

TEST(MainViewRulesTest, ExchangeSwapsContentsAndTheSelectionFollowsItsWindow)
{
    MainViewState state = StateWith(1, {{0, 7}});
    state.windows.resize(16);
    state.selected = 0;
    EXPECT_TRUE(ExchangeWindows(state, 0, 3));
    EXPECT_TRUE(state.windows[0].IsEmpty());
    EXPECT_EQ(state.windows[3].cameraID, 7);
    EXPECT_EQ(state.selected, 3);
    // This time the selected window is the second argument, so the selection must follow in either
    // direction.
    EXPECT_TRUE(ExchangeWindows(state, 1, 3));
    EXPECT_EQ(state.windows[1].cameraID, 7);
    EXPECT_EQ(state.selected, 1);
    // Refused are a window with itself and an index outside the four shown, even where the vector
    // has an entry for it.
    for (const auto& refused : std::vector<std::pair<int, int>>{{1, 1}, {1, 4}, {-1, 2}, {5, 0}})
        EXPECT_FALSE(ExchangeWindows(state, refused.first, refused.second)) << refused.first << "," << refused.second;
    EXPECT_EQ(state.windows[1].cameraID, 7);
}
