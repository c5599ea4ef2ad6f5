#pragma once

// The main view's rules without widgets: where each window of a split stands,
// which stream a window takes, and what a split change, a drop or a swap of
// two windows does to what the windows show.

#include <vector>

namespace MainView {

// One window's place in the split's grid.
struct Cell
{
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;

    bool operator==(const Cell& other) const
    {
        return row == other.row && column == other.column && rowSpan == other.rowSpan && columnSpan == other.columnSpan;
    }
};

struct SplitLayout
{
    int rows = 0;
    int columns = 0;
    // In window order: row by row of each window's top-left corner.
    std::vector<Cell> cells;
};

// The grid of a split type; empty (no window) for a type with no windows.
SplitLayout LayoutOfSplit(int splitType);

// The split types the chooser offers, in its order.
std::vector<int> ChooserSplitTypes();

enum StreamType
{
    MainStream = 0,
    SubStream = 1,
};

// Four windows or fewer show the main stream, more the sub stream.
int StreamTypeForWindows(int windowCount);

// What one window shows: nothing, a camera, or a group's cameras in turn.
struct WindowContent
{
    int cameraID = -1;
    int groupID = -1;
    int streamType = MainStream;

    bool IsEmpty() const { return cameraID < 0 && groupID < 0; }
    bool operator==(const WindowContent& other) const
    {
        return cameraID == other.cameraID && groupID == other.groupID && streamType == other.streamType;
    }
};

struct MainViewState
{
    int splitType = 1;
    // One entry per window that exists (at least the split's count).
    std::vector<WindowContent> windows = std::vector<WindowContent>(4);
    int selected = 0;
};

int WindowCount(const MainViewState& state);

// What a split change asks of the windows. A window the split hides keeps
// what it shows, stopped, until a split shows it again.
struct SplitChange
{
    // Windows beyond the new count that showed something: stop them.
    std::vector<int> stop;
    // Windows that show something on the other stream now, or are shown
    // again: start them (on the split's stream).
    std::vector<int> restart;
};

// A type with no windows changes nothing (empty plan).
SplitChange ChangeSplit(MainViewState& state, int splitType);

// A camera or group dropped on a window of the split; false (no change) for
// a window outside it or a negative id.
bool DropCamera(MainViewState& state, int window, int cameraID);
bool DropGroup(MainViewState& state, int window, int groupID);

// The window stopped (closed): it shows nothing now.
void ClearWindow(MainViewState& state, int window);

// Windows from and to swap places with what they show; the selection moves
// with its window. False (no change) unless both are distinct windows of the split.
bool ExchangeWindows(MainViewState& state, int from, int to);

} // namespace MainView
