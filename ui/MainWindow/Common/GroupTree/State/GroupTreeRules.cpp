/*
 * Decides what a press, a key or a drop in a tree of groups and members means, keeping no state:
 * each answer follows from the arguments alone. GroupTreePress turns a press into flags that the
 * view carries out. IsUpperHalf and DropIndicatorY split a row at the same middle, so the line
 * drawn can agree with the place a drop gets. OwnDropPlace handles a dragged group itself and
 * leaves a dragged member to MemberDropPlace.
 */
#include "ui/MainWindow/Common/GroupTree/State/GroupTreeRules.h"

#include <algorithm>

namespace GroupTree {

PressAction GroupTreePress(const TreePress& p)
{
    PressAction a;
    const bool ctrl = p.modifiers.testFlag(Qt::ControlModifier);
    const bool shift = p.modifiers.testFlag(Qt::ShiftModifier);
    if (p.modifiers == Qt::NoModifier) {
        a.record = true;
        if (p.pressed == TreeRow::None)
            return a; // a press below the rows keeps selection and current row
        // A right click leaves the clicked row as the only selected one.
        a.clearSelection = p.button == Qt::RightButton;
        a.standard = true;
        return a;
    }
    if (p.button != Qt::LeftButton)
        return a;
    if (ctrl && p.current != TreeRow::Member) {
        // Ctrl adds groups to groups; a member starts a selection of its own.
        a.record = true;
        a.clearSelection = p.pressed == TreeRow::Member;
        a.standard = true;
        return a;
    }
    // Shift from a group to a member is recorded but selects nothing, so a range never crosses
    // levels.
    if (shift && p.current == TreeRow::Group) {
        a.record = true;
        a.selectGroupRange = p.pressed == TreeRow::Group;
        return a;
    }
    if (shift && p.current == TreeRow::Member) {
        // This press is not recorded, so a later Ctrl press is still compared with the earlier
        // one.
        a.standard = p.pressed != TreeRow::None && p.sameParentAsCurrent;
        return a;
    }
    if (p.current == TreeRow::None) {
        a.record = true;
        a.standard = true;
        return a;
    }
    // Ctrl with a member current: flip members of the recorded press's group only.
    if (p.extendedSelection && ctrl && p.pressed != TreeRow::None && p.sameParentAsRecorded)
        a.toggleRow = true;
    return a;
}

bool IsBlockedTreeKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The comparison relies on Qt numbering Home, End, the four arrows, PageUp and PageDown
    // consecutively.
    return modifiers.testFlag(Qt::ShiftModifier) && key >= Qt::Key_Home && key <= Qt::Key_PageDown;
}

QString GroupTreeDragPixmap(TreeRow row, int memberKind, bool groupDragEnabled)
{
    const QString base = QStringLiteral(":/Orka6300/Tree/Images/Public/Control/Tree/");
    if (row == TreeRow::Group)
        return groupDragEnabled ? base + QStringLiteral("Group.png") : QString();
    if (row != TreeRow::Member)
        return QString();
    switch (memberKind) {
    case 4:
        return base + QStringLiteral("Camera.png");
    case 5:
        return base + QStringLiteral("DecodeOutput.png");
    case 6:
        return base + QStringLiteral("AlarmInputOnline.png");
    default:
        return QString();
    }
}

int DropIndicatorY(int rowTop, int rowHeight, int cursorY)
{
    // For top 40 and height 21 the middle is 50: a cursor at 50 gives 40, one at 51 gives 60, the
    // row's last pixel.
    return rowTop + rowHeight / 2 < cursorY ? rowTop + rowHeight - 1 : rowTop;
}

bool IsUpperHalf(int rowTop, int rowHeight, int y) { return rowTop + rowHeight / 2 >= y; }

std::optional<std::pair<int, int>> MemberDropPlace(const DropTarget& t)
{
    if (t.row == TreeRow::Member)
        return std::make_pair(t.upper ? t.rowNumber : t.rowNumber + 1, t.parentRow);
    if (t.upper) {
        // The upper half of a group appends to the group above it.
        if (t.row == TreeRow::Group && t.groupAboveMembers >= 0)
            return std::make_pair(t.groupAboveMembers, t.rowNumber - 1);
        return std::nullopt;
    }
    if (t.row == TreeRow::Group)
        return std::make_pair(t.expanded ? 0 : t.memberCount, t.rowNumber);
    return std::nullopt;
}

std::optional<std::pair<int, int>> OwnDropPlace(TreeRow dragged, const DropTarget& target)
{
    if (dragged == TreeRow::Member)
        return MemberDropPlace(target);
    // The result is an insertion row counted with the dragged group still in place: group 1
    // dropped on the lower half of group 3 gives 4.
    if (dragged == TreeRow::Group && target.row != TreeRow::None)
        return std::make_pair(target.upper ? target.rowNumber : target.rowNumber + 1, -1);
    return std::nullopt;
}

} // namespace GroupTree
