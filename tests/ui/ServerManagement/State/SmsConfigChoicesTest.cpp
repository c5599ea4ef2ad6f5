// The camera choice of a stream media server: what reading the rows back
// makes of it and what a confirmation writes, in ascending camera ID.

#include <gtest/gtest.h>

#include "ui/ServerManagement/State/SmsConfigChoices.h"

using namespace ServerManagement;

namespace {

TEST(SmsConfigChoicesTest, ConfirmationWritesTheChangedChoicesInAscendingIDs)
{
    SmsChoices opened;
    CollectChoice(opened, 9, true); // forwarded by this server at the start
    CollectChoice(opened, 4, true);
    CollectChoice(opened, 2, false); // never ticked: not a choice
    EXPECT_EQ(opened, (SmsChoices{{4, true}, {9, true}}));

    SmsChoices now = opened;
    CollectChoice(now, 9, false); // unticked
    CollectChoice(now, 7, true);  // ticked (may belong to another server)
    CollectChoice(now, 2, false); // still never ticked
    CollectChoice(now, 4, true);
    EXPECT_EQ(now, (SmsChoices{{4, true}, {7, true}, {9, false}}));
    const std::vector<std::pair<unsigned, int>> writes{{4, 5}, {7, 5}, {9, -1}};
    EXPECT_EQ(ChoiceWrites(now, 5), writes);

    // Unticked twice stays unticked, ticked again is chosen again.
    CollectChoice(now, 9, false);
    EXPECT_FALSE(now[9]);
    CollectChoice(now, 9, true);
    EXPECT_TRUE(now[9]);
}

TEST(SmsConfigChoicesTest, GroupStateFollowsItsCameras)
{
    EXPECT_EQ(GroupCheckState(true, true), 1);
    EXPECT_EQ(GroupCheckState(false, true), 0);
    EXPECT_EQ(GroupCheckState(true, false), 2);
    EXPECT_EQ(GroupCheckState(false, false), 2) << "every camera hidden";
}

} // namespace
