// The discovered-device table's press rule and its Shift range.

#include <gtest/gtest.h>

#include "ui/MainWindow/State/WidgetRules.h"

using namespace MainWindowCommon;

namespace {

// record, clear, standard, range
struct Act
{
    bool record, clear, standard, range;
};

// Act keeps its four flags in the order a case row is written; this pairs each with the field of
// the rule's own result.
bool operator==(const TablePressAction& a, const Act& b)
{
    return a.record == b.record && a.clearSelection == b.clear && a.standard == b.standard && a.selectRange == b.range;
}

TEST(WidgetRulesTest, DeviceTablePress)
{
    const struct
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButton button;
        // Matters for Alt with the left button: false gives record and standard, true gives no
        // action at all.
        bool current;
        Act act;
    } cases[] = {
        {"plain left", Qt::NoModifier, Qt::LeftButton, true, {true, false, true, false}},
        {"plain right clears, not recorded", Qt::NoModifier, Qt::RightButton, true, {false, true, true, false}},
        {"modifier with right", Qt::ControlModifier, Qt::RightButton, true, {false, false, false, false}},
        {"ctrl", Qt::ControlModifier, Qt::LeftButton, true, {true, false, true, false}},
        {"shift selects a range", Qt::ShiftModifier, Qt::LeftButton, true, {true, false, false, true}},
        {"alt without a current row", Qt::AltModifier, Qt::LeftButton, false, {true, false, true, false}},
        {"alt with a current row", Qt::AltModifier, Qt::LeftButton, true, {false, false, false, false}},
    };
    // The whole action is compared at once, so a failure names the case but not the flag that
    // differs.
    for (const auto& c : cases)
        EXPECT_TRUE(DeviceTablePress(c.modifiers, c.button, c.current) == c.act) << c.name;

    // The two rows may come in either order; the lower one is always first in the pair.
    EXPECT_EQ(RowRange(4, 1), std::make_pair(1, 4));
    EXPECT_EQ(RowRange(1, 4), std::make_pair(1, 4));
    EXPECT_EQ(RowRange(-1, 3), std::make_pair(0, 3)); // a press outside the rows
    // With both ends outside the rows nothing is left to select, so the result is empty rather
    // than (0, 0).
    EXPECT_FALSE(RowRange(-1, -1));
}

} // namespace
