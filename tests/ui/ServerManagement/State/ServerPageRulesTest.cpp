// The limit of 16 for both kinds of server, the expansion of a range, the
// buttons of a selection and the rights, and the current row after a removal.

#include <gtest/gtest.h>

#include "ui/ServerManagement/State/ServerPageRules.h"

using namespace ServerManagement;

namespace {

// A range is added whole or not at all: the rows already listed plus the range's addresses may
// reach 16 but not pass it. Three addresses with 13 rows make 16 and are added; with 14 they make
// 17, and none is.
TEST(ServerPageRulesTest, RangesAgainstTheLimitOfSixteen)
{
    const struct
    {
        const char* name;
        const char* start;
        const char* end;
        int rows;
        bool refused;
        QStringList addresses;
    } cases[] = {
        {"one address with 15", "10.0.0.1", "10.0.0.1", 15, false, {"10.0.0.1"}},
        {"two addresses with 15", "10.0.0.1", "10.0.0.2", 15, true, {}},
        {"three with 13 fill it", "10.0.0.1", "10.0.0.3", 13, false, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
        {"three with 14 pass it", "10.0.0.1", "10.0.0.3", 14, true, {}},
        {"full list", "10.0.0.1", "10.0.0.1", 16, true, {}},
        {"a whole section", "10.0.0.0", "10.0.0.255", 0, true, {}},
        {"named by the start's parts",
         "192.168.1.10",
         "192.168.1.12",
         0,
         false,
         {"192.168.1.10", "192.168.1.11", "192.168.1.12"}},
    };
    for (const auto& c : cases) {
        const RangeAdd add = ExpandAddressRange(c.start, c.end, c.rows);
        EXPECT_EQ(add.refused, c.refused) << c.name;
        EXPECT_EQ(add.addresses, c.addresses) << c.name;
    }
    // The argument is the count before the addition, so 15 leaves one place and 16 leaves none. A
    // count already past the limit is refused too.
    EXPECT_TRUE(MayAddServer(15));
    EXPECT_FALSE(MayAddServer(16));
    EXPECT_FALSE(MayAddServer(17));
    // A start with three parts is no address, so nothing is expanded even though the list has
    // room.
    EXPECT_TRUE(ExpandAddressRange("10.0.0", "10.0.0.3", 0).addresses.isEmpty());
}

// One selection is carried through the whole test and each step sets only what it changes, so the
// steps depend on their order. Conditions are joined with || under EXPECT_FALSE and with && under
// EXPECT_TRUE, so one wrong button fails the line.
TEST(ServerPageRulesTest, StorageButtonsFollowSelectionAndRights)
{
    StorageSelection s;
    s.manageRight = true;
    StorageButtons b = StorageButtonStates(s);
    EXPECT_TRUE(b.add);
    EXPECT_FALSE(b.remove || b.modify || b.remoteConfig);
    EXPECT_FALSE(b.addAll || b.addToClient || b.modifyNet || b.comeback) << "no online list yet";

    s.managed = 1;
    s.configRight = true;
    b = StorageButtonStates(s);
    EXPECT_TRUE(b.remove && b.modify && b.remoteConfig);
    // Removing works on several servers at once, while modifying and remote configuration need
    // exactly one.
    s.managed = 2;
    b = StorageButtonStates(s);
    EXPECT_TRUE(b.remove);
    EXPECT_FALSE(b.modify || b.remoteConfig);

    s.onlineListed = true;
    s.online = 1;
    b = StorageButtonStates(s);
    EXPECT_TRUE(b.addAll && b.addToClient && b.modifyNet && b.comeback);
    s.online = 2;
    b = StorageButtonStates(s);
    EXPECT_TRUE(b.addToClient);
    EXPECT_FALSE(b.modifyNet || b.comeback);

    // Without the management right only the remote configuration may stay.
    s.manageRight = false;
    // Back to one managed server, since with two the remote configuration would be off for the
    // count and not show the effect of the rights. Two online devices stay selected, which enabled
    // addToClient a step earlier, so its loss now comes from the right.
    s.managed = 1;
    b = StorageButtonStates(s);
    EXPECT_FALSE(b.add || b.remove || b.modify || b.addAll || b.addToClient || b.modifyNet || b.comeback);
    EXPECT_TRUE(b.remoteConfig);
    s.configRight = false;
    EXPECT_FALSE(StorageButtonStates(s).remoteConfig);
}

// Takes the number of selected servers and the right. Unlike the storage page, the configuration
// button has no right of its own: it goes with the others when this one is missing.
TEST(ServerPageRulesTest, StreamMediaButtonsAllFollowTheRight)
{
    StreamMediaButtons b = StreamMediaButtonStates(1, true);
    EXPECT_TRUE(b.add && b.remove && b.modify && b.config);
    b = StreamMediaButtonStates(2, true);
    EXPECT_TRUE(b.add && b.remove);
    EXPECT_FALSE(b.modify || b.config);
    b = StreamMediaButtonStates(0, true);
    EXPECT_FALSE(b.remove || b.modify || b.config);
    b = StreamMediaButtonStates(1, false);
    EXPECT_FALSE(b.add || b.remove || b.modify || b.config);
}

// After a single removal the row above becomes current, so 5 gives 4, and row 0 stays at 0.
// Removing several rows or none gives 0.
TEST(ServerPageRulesTest, CurrentRowAfterRemovalAndRefusalTexts)
{
    EXPECT_EQ(CurrentRowAfterRemoval({0}), 0);
    EXPECT_EQ(CurrentRowAfterRemoval({5}), 4);
    EXPECT_EQ(CurrentRowAfterRemoval({3, 4}), 0);
    EXPECT_EQ(CurrentRowAfterRemoval({}), 0);
    EXPECT_EQ(RefusalLine("10.0.0.1", "Too many."), "10.0.0.1: Too many.");
    // The newline comes before each line and not between them, so the notice starts with one and
    // does not end with one.
    EXPECT_EQ(RefusalNotice({"a:x", "b:y"}), "\na:x\nb:y");
}

} // namespace
