#pragma once

// The group tree's and the device tables' mouse and keyboard rules as plain
// functions of rows, row halves, buttons and modifiers. A group tree has
// groups as top-level rows and their members (cameras, alarm inputs, decode
// outputs) below them; a multi-selection stays within one level.

#include <optional>
#include <utility>

#include <QString>
#include <Qt>

namespace GroupTree {

enum class TreeRow
{
    None,   // no row there
    Group,  // a top-level row
    Member, // a row under a group
};

struct TreePress
{
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    Qt::MouseButton button = Qt::LeftButton;
    TreeRow pressed = TreeRow::None;
    TreeRow current = TreeRow::None;
    bool sameParentAsCurrent = false;  // the pressed row shares the current row's parent
    bool sameParentAsRecorded = false; // the pressed row shares the last recorded press's parent
    bool extendedSelection = true;
};

// What the view does with a press, in this order.
struct PressAction
{
    bool record = false;           // remember position and index for drags and drops
    bool clearSelection = false;   // before anything else
    bool standard = false;         // the tree's own press handling
    bool selectGroupRange = false; // select the groups from the current to the pressed one
    bool toggleRow = false;        // make the pressed row current and flip its selection
};

PressAction GroupTreePress(const TreePress& press);

// Whether a key press is kept from the view: with Shift, the navigation keys
// would stretch the selection across levels.
bool IsBlockedTreeKey(int key, Qt::KeyboardModifiers modifiers);

// The drag pixmap of a row, by its kind (role 433) for members; empty when the
// row cannot be dragged.
QString GroupTreeDragPixmap(TreeRow row, int memberKind, bool groupDragEnabled);

// The drop indicator lies between rows: the cursor's y moved to the bottom of
// the row under it when the cursor is below its middle, else to its top.
int DropIndicatorY(int rowTop, int rowHeight, int cursorY);

// Whether the cursor lies in the upper half of a row (an empty rectangle with
// top 0 and height 0 when there is no row).
bool IsUpperHalf(int rowTop, int rowHeight, int y);

// The row a drop lands on, and the group just above it.
struct DropTarget
{
    TreeRow row = TreeRow::None;
    int rowNumber = -1;         // its row under its parent
    int parentRow = -1;         // members: their group's row
    bool expanded = false;      // groups: shown open
    int memberCount = 0;        // groups: their members
    bool upper = false;         // the drop is on the row's upper half
    int groupAboveMembers = -1; // the group row just above a group row: its member count; -1 when none
};

// Where dropped members go: (row among the members, group row); none when the
// drop names no place (above the first group, below the last row).
std::optional<std::pair<int, int>> MemberDropPlace(const DropTarget& target);

// What a drop from the tree itself signals: a dragged member goes to its
// member place, a dragged group to its new top-level row (group row -1).
std::optional<std::pair<int, int>> OwnDropPlace(TreeRow dragged, const DropTarget& target);

} // namespace GroupTree
