// Alarm output labels and the small records of the event pages.

#include <climits>

#include <gtest/gtest.h>

#include "ui/EventManagement/State/EventHelpers.h"

namespace {

// Pins the alarm output label to "A->" plus the plain decimal number, and checks that the event
// page records start unset and are replaced whole on assignment.
TEST(EventHelpers, AlarmOutputNames)
{
    EXPECT_EQ("A->1", MakeAlarmOutputName(1));
    EXPECT_EQ("A->16", MakeAlarmOutputName(16));
    EXPECT_EQ("A->0", MakeAlarmOutputName(0));
    // INT_MIN has no positive int counterpart, so formatting that negates first would overflow
    // here.
    EXPECT_EQ("A->-2147483648", MakeAlarmOutputName(INT_MIN));
}

TEST(EventHelpers, PageRecords)
{
    const EventCopyItems none;
    EXPECT_FALSE(none.bEnable || none.bArmSchedule || none.bArmRegions || none.bSensitivity || none.bLocalLinkage ||
                 none.bLinkCamera);

    const EventConfigTarget unset;
    EXPECT_EQ(-1, unset.nLoginID);
    EXPECT_EQ(-1, unset.nChannel);
    EXPECT_EQ(-1, unset.nSubChannel);
    EXPECT_TRUE(unset.strName.isEmpty());

    EventConfigTarget target(3, 33, -1, QStringLiteral("Hall"));
    // Every field differs from the old value (channel 33 becomes 2, sub-channel -1 becomes 1), so
    // a field missed by the assignment fails below.
    target = EventConfigTarget(5, 2, 1, QStringLiteral("Yard"));
    EXPECT_EQ(5, target.nLoginID);
    EXPECT_EQ(2, target.nChannel);
    EXPECT_EQ(1, target.nSubChannel);
    EXPECT_EQ(QStringLiteral("Yard"), target.strName);
}

} // namespace
