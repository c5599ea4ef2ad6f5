// The camera a client alarm links to for preview.

#include <gtest/gtest.h>

#include "UiDataController/ClientAlarmEvent.h"

namespace {

// A camera's own alarm previews that camera unless a link says otherwise;
// an alarm input previews its linked camera, and nothing without one.
TEST(ClientAlarmValues, LinkedCameraOfEachAlarm)
{
    const struct
    {
        const char* what;
        int eventLink, storedLink, ownCamera, linked;
    } cases[] = {
        {"camera alarm, nothing linked", -1, -1, 7, 7},  {"camera alarm, a camera stored", -1, 9, 7, 9},
        {"camera alarm, a related channel", 4, 9, 7, 4}, {"alarm input, a related channel", 4, 9, -1, 4},
        {"alarm input, a camera stored", -1, 9, -1, 9},  {"alarm input, nothing linked", -1, -1, -1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiDataController::LinkedCamera(c.eventLink, c.storedLink, c.ownCamera), c.linked) << c.what;
}

} // namespace
