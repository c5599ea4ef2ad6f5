/*
 * Builds the copy dialog's layout for a page kind. Every box first gets its default grid place,
 * then the kind's case checks, moves and hides boxes. A last pass unchecks whatever ended up
 * hidden, so a case may check and hide in either order.
 */
#include "ui/EventManagement/State/CopyItemLayout.h"

namespace {

// The values index layout.boxes, so their order must match the box order given in the header.
enum Box
{
    Enable,
    ArmSchedule,
    ArmRegions,
    Sensitivity,
    LocalLinkage,
    LinkCamera
};

void Place(CopyItemLayout& layout, Box box, int row, int column)
{
    layout.boxes[box].row = row;
    layout.boxes[box].column = column;
}

void Hide(CopyItemLayout& layout, std::initializer_list<Box> boxes)
{
    for (Box box : boxes)
        layout.boxes[box].shown = false;
}

void Check(CopyItemLayout& layout, std::initializer_list<Box> boxes)
{
    for (Box box : boxes)
        layout.boxes[box].checked = true;
}

} // namespace

CopyItemLayout CopyItemLayoutOf(int kind)
{
    CopyItemLayout layout;
    // Fills three columns row by row: LocalLinkage is 4, so it lands in row 1, column 1.
    for (int i = 0; i < 6; ++i)
        Place(layout, static_cast<Box>(i), i / 3, i % 3);
    switch (kind) {
    case 1:
        Check(layout, {Enable, ArmSchedule, LocalLinkage});
        Hide(layout, {LinkCamera});
        break;
    case 2:
        Check(layout, {Enable, ArmSchedule, LocalLinkage});
        break;
    case 3:
        Check(layout, {Enable, ArmSchedule, LocalLinkage});
        // Moves the two boxes into the places of the hidden ArmRegions and Sensitivity, leaving no
        // gap in the grid.
        Place(layout, LocalLinkage, 0, 2);
        Place(layout, LinkCamera, 1, 0);
        Hide(layout, {ArmRegions, Sensitivity});
        break;
    case 4:
        Check(layout, {Enable, LocalLinkage});
        Place(layout, LocalLinkage, 0, 1);
        Hide(layout, {ArmSchedule, ArmRegions, Sensitivity, LinkCamera});
        break;
    case 5:
    case 7:
    case 8:
        Check(layout, {Enable, LocalLinkage});
        Place(layout, Enable, 1, 0);
        Hide(layout, {ArmSchedule, ArmRegions, Sensitivity, LinkCamera});
        break;
    case 6:
        Check(layout, {Enable, ArmSchedule, ArmRegions, LocalLinkage});
        // The ArmRegions box stands for the alarm status here, and CopyAlarmInItems reads
        // bArmRegions that way.
        layout.alarmStatus = true;
        Place(layout, LocalLinkage, 1, 0);
        Hide(layout, {Sensitivity, LinkCamera});
        break;
    default:
        break;
    }
    // A hidden box is never checked.
    for (CopyItemBox& box : layout.boxes)
        box.checked = box.checked && box.shown;
    return layout;
}
