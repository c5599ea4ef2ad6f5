#pragma once

// Which copy items the copy dialog offers for each page kind, where each box
// stands in its three-column grid, and which start checked. Boxes, in order:
// Enable, Arm Schedule, Arm Regions, Sensitivity, Local Linkage, Linked
// Camera. Kinds: 1 motion, 2 tamper, 3 video loss, 4 device exception,
// 5 PIR, 6 alarm input, 7 and 8 further alarm inputs.

#include <array>

struct CopyItemBox
{
    bool shown = true;
    int row = 0;
    int column = 0;
    bool checked = false;
};

struct CopyItemLayout
{
    std::array<CopyItemBox, 6> boxes;
    // Kind 6 names the third box "Alarm Status".
    bool alarmStatus = false;
};

// Any other kind: all six at their form places, none checked.
CopyItemLayout CopyItemLayoutOf(int kind);
