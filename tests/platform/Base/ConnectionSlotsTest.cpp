// Who gets a connection slot when they run short: a newcomer pushes out the
// connection that has waited longest for a request, within its own address
// when that holds its share, among remote peers when they hold theirs.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Base/ConnectionSlots.h"

namespace {

using Base::CConnectionSlots;

class ConnectionSlotsTest : public ::testing::Test
{
protected:
    // Admits a connection named `name`; its close is recorded.
    std::uint64_t Open(CConnectionSlots& table, const std::string& name, const std::string& address, bool loopback)
    {
        const std::uint64_t slot = table.Admit(address, loopback, [this, name] { closed.push_back(name); });
        if (slot != 0)
            ids[name] = slot;
        return slot;
    }

    std::vector<std::string> closed;
    std::map<std::string, std::uint64_t> ids;
};

TEST_F(ConnectionSlotsTest, ANewcomerPushesOutTheLongestWaitingWithinItsShare)
{
    CConnectionSlots::Limits limits;
    limits.total = 6;
    limits.perAddress = 3;
    limits.loopbackReserve = 2;
    CConnectionSlots table(limits);
    struct Step
    {
        const char* name;
        const char* address;
        bool loopback;
        const char* closes; // "" for none, "-" for refused
    };
    const Step steps[] = {
        {"a1", "10.0.0.1", false, ""},   {"a2", "10.0.0.1", false, ""},   {"a3", "10.0.0.1", false, ""},
        {"a4", "10.0.0.1", false, "a1"}, // the address's share is taken: its own longest waiting goes
        {"b1", "10.0.0.2", false, ""},   {"b2", "10.0.0.2", false, "a2"}, // the remote share (6 - 2) is taken
        {"l1", "127.0.0.1", true, ""},   {"l2", "127.0.0.1", true, ""},   // the reserve is loopback's
        {"l3", "127.0.0.1", true, "a3"},                                  // all taken: anyone's longest waiting
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        closed.clear();
        const bool admitted = Open(table, step.name, step.address, step.loopback) != 0;
        EXPECT_EQ(std::string(step.closes) != "-", admitted);
        EXPECT_EQ(std::string(step.closes).empty() || std::string(step.closes) == "-"
                      ? std::vector<std::string>()
                      : std::vector<std::string>{step.closes},
                  closed);
    }
    EXPECT_EQ(6u, table.Count());
    EXPECT_EQ(3u, table.Evicted());

    // A connection at work keeps its slot; it waits again from when it is done.
    for (const char* name : {"a4", "b1", "b2", "l1", "l2", "l3"})
        table.Working(ids[name]);
    closed.clear();
    EXPECT_EQ(0u, Open(table, "l4", "127.0.0.1", true)) << "every slot is at work";
    EXPECT_TRUE(closed.empty());
    table.Waiting(ids["l3"]);
    table.Waiting(ids["b1"]);
    EXPECT_NE(0u, Open(table, "l5", "127.0.0.1", true));
    EXPECT_EQ(std::vector<std::string>{"l3"}, closed);

    // An ended connection frees its slot; one closed to make room is gone already.
    table.Release(ids["l3"]);
    table.Release(ids["a4"]);
    EXPECT_EQ(5u, table.Count());
}

TEST_F(ConnectionSlotsTest, WaitsShrinkAsTheSlotsFill)
{
    CConnectionSlots::Limits limits;
    limits.total = 10;
    CConnectionSlots table(limits);
    const std::chrono::milliseconds full(5000);
    const int expected[] = {5000, 5000, 5000, 5000, 5000, 5000, 4100, 3200, 2300, 1400, 500};
    for (int used = 0; used <= 10; ++used) {
        EXPECT_EQ(expected[used], table.Scaled(full).count()) << used;
        Open(table, "c" + std::to_string(used), "127.0.0.1", true);
    }
}

} // namespace
