/*
 * Works out the window grid of a split type and applies split changes, drops, clears and swaps to
 * a MainViewState, without touching a widget. Window counts come from GetSplitWindowCount while
 * the grids come from the table here, so both must agree on each type. Input that does not fit is
 * turned down before anything in the state is written. ChangeSplit hands its caller a plan of
 * windows to stop and restart, as the state alone cannot carry that out.
 */
#include "MainViewRules.h"

#include <utility>

#include "logical/View/SplitWindowCount.h"

namespace MainView {

namespace {

struct Shape
{
    int splitType;
    int rows;
    int columns;
    // Windows larger than one cell; every other cell is a window of its own.
    std::vector<Cell> large;
};

const std::vector<Shape>& Shapes()
{
    // The order of these rows is the order ChooserSplitTypes offers. Type 2 puts a 2x2 window at
    // the top left of a 3x3 grid, which leaves five single cells: six windows.
    static const std::vector<Shape> shapes = {
        {0, 1, 1, {}},
        {1, 2, 2, {}},
        {2, 3, 3, {{0, 0, 2, 2}}},
        {3, 4, 4, {{0, 0, 3, 3}}},
        {4, 3, 3, {}},
        {5, 4, 4, {{1, 1, 2, 2}}},
        {6, 4, 4, {}},
        {7, 5, 5, {}},
        {8, 4, 8, {}},
        {9, 6, 6, {}},
        {10, 8, 8, {}},
        {100, 2, 2, {}},
        {101, 2, 3, {}},
        {102, 4, 4, {{0, 0, 2, 2}, {0, 2, 2, 2}, {2, 0, 2, 2}}},
        {103, 3, 3, {}},
        {104, 3, 4, {}},
        {105, 4, 4, {}},
        {106, 4, 6, {}},
        {107, 6, 6, {}},
        {108, 6, 8, {}},
    };
    return shapes;
}

bool InSplit(const MainViewState& state, int window)
{
    // The list can be longer than the split, since hidden windows keep their entries, so an index
    // may exist there and still lie outside the split.
    return window >= 0 && window < WindowCount(state) && window < static_cast<int>(state.windows.size());
}

} // namespace

SplitLayout LayoutOfSplit(int splitType)
{
    SplitLayout layout;
    if (orka6300::GetSplitWindowCount(splitType) <= 0)
        return layout;
    for (const Shape& shape : Shapes()) {
        if (shape.splitType != splitType)
            continue;
        layout.rows = shape.rows;
        layout.columns = shape.columns;
        for (int row = 0; row < shape.rows; ++row) {
            for (int column = 0; column < shape.columns; ++column) {
                bool covered = false;
                for (const Cell& large : shape.large) {
                    // A large window is added when the scan reaches its top-left corner; its other
                    // cells are only skipped. In type 5 it follows the four cells of row 0 and
                    // cell (1,0), so it has index 5.
                    if (row == large.row && column == large.column)
                        layout.cells.push_back(large);
                    if (row >= large.row && row < large.row + large.rowSpan && column >= large.column &&
                        column < large.column + large.columnSpan)
                        covered = true;
                }
                if (!covered)
                    layout.cells.push_back(Cell{row, column, 1, 1});
            }
        }
    }
    return layout;
}

std::vector<int> ChooserSplitTypes()
{
    std::vector<int> types;
    for (const Shape& shape : Shapes())
        types.push_back(shape.splitType);
    return types;
}

int StreamTypeForWindows(int windowCount) { return windowCount > 4 ? SubStream : MainStream; }

int WindowCount(const MainViewState& state) { return orka6300::GetSplitWindowCount(state.splitType); }

SplitChange ChangeSplit(MainViewState& state, int splitType)
{
    SplitChange change;
    const int count = orka6300::GetSplitWindowCount(splitType);
    if (count <= 0)
        return change;
    // Taken before the type is overwritten, as WindowCount reads it from the state.
    const int shownBefore = WindowCount(state);
    state.splitType = splitType;
    // The list only grows; shrinking it would lose what the hidden windows keep.
    if (static_cast<int>(state.windows.size()) < count)
        state.windows.resize(count);
    const int stream = StreamTypeForWindows(count);
    for (int i = 0; i < static_cast<int>(state.windows.size()); ++i) {
        WindowContent& content = state.windows[i];
        if (content.IsEmpty())
            continue;
        // A window that was shown and keeps its stream is left running. From four windows to nine,
        // the filled ones change from main to sub stream and restart; from nine to sixteen, none
        // of those nine does.
        const bool wasShown = i < shownBefore;
        if (i >= count) {
            // Hidden windows keep what they show, to show it again when the split grows.
            if (wasShown)
                change.stop.push_back(i);
        } else if (!wasShown || content.streamType != stream) {
            content.streamType = stream;
            change.restart.push_back(i);
        }
    }
    if (state.selected >= count)
        state.selected = 0;
    return change;
}

bool DropCamera(MainViewState& state, int window, int cameraID)
{
    if (!InSplit(state, window) || cameraID < 0)
        return false;
    state.windows[window] = WindowContent{cameraID, -1, StreamTypeForWindows(WindowCount(state))};
    state.selected = window;
    return true;
}

bool DropGroup(MainViewState& state, int window, int groupID)
{
    if (!InSplit(state, window) || groupID < 0)
        return false;
    state.windows[window] = WindowContent{-1, groupID, StreamTypeForWindows(WindowCount(state))};
    state.selected = window;
    return true;
}

void ClearWindow(MainViewState& state, int window)
{
    // Checked against the list rather than the split, so a hidden window can be cleared too.
    if (window >= 0 && window < static_cast<int>(state.windows.size()))
        state.windows[window] = WindowContent();
}

bool ExchangeWindows(MainViewState& state, int from, int to)
{
    if (from == to || !InSplit(state, from) || !InSplit(state, to))
        return false;
    std::swap(state.windows[from], state.windows[to]);
    if (state.selected == from)
        state.selected = to;
    else if (state.selected == to)
        state.selected = from;
    return true;
}

} // namespace MainView
