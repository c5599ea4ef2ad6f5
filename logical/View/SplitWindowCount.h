#pragma once

// The number of video windows of a split type (a view's window layout), for
// the logic layer and the pages alike.

namespace orka6300 {

// 0 for an unknown type.
inline int GetSplitWindowCount(int splitType)
{
    static const int kWindows[] = {1, 4, 6, 8, 9, 13, 16, 25, 32, 36, 64};
    static const int kOtherWindows[] = {4, 6, 7, 9, 12, 16, 24, 36, 48};
    if (splitType >= 0 && splitType <= 10)
        return kWindows[splitType];
    if (splitType >= 100 && splitType <= 108)
        return kOtherWindows[splitType - 100];
    return 0;
}

} // namespace orka6300
