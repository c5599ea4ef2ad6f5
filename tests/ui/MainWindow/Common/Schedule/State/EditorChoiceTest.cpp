// The template a page's list shows after the schedule editor was accepted.

#include <gtest/gtest.h>

#include "ui/MainWindow/Common/Schedule/State/EditorChoice.h"

namespace {

TEST(EditorChoice, TheListFollowsWhatTheOperatorChoseOrDrew)
{
    const int custom = 1000;
    const struct
    {
        const char* what;
        int shown;
        int opened;
        int accepted;
        bool edited;
        int after;
    } cases[] = {
        {"nothing done", 5, 5, 5, false, 5},
        {"drawn on the list's template", 5, 5, 5, true, 5},
        {"another template chosen", 5, 5, 6, false, 6},
        {"the custom one chosen and drawn", 5, 5, custom, true, 11},
        {"opened on the custom one from the list", 11, custom, custom, false, 11},
        // The button opens template 1 while the list shows the custom one.
        {"custom shown, untouched template 1", 11, 0, 0, false, 11},
        {"custom shown, template 1 drawn on", 11, 0, 0, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditorChoice::ShownAfterEditor(c.shown, c.opened, c.accepted, c.edited), c.after) << c.what;
}

} // namespace
