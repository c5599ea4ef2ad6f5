// Alarm objects and their per-class pools.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "logical/Alarm/Alarm.h"
#include "logical/Alarm/ObjectPool.h"

using namespace orka6300;

namespace {

TEST(AlarmObjects, FreshAlarmCarriesItsDataAndNoNumber)
{
    CChannelAlarm channel(3, 7, "NVR", 0, "{pid}", 1400000000, 701, "Lobby");
    EXPECT_EQ(channel.GetAlarmID(), -1);
    EXPECT_EQ(channel.GetObjectType(), IAlarm::ChannelObject);
    EXPECT_EQ(channel.GetObjectID(), 701);
    EXPECT_EQ(channel.GetObjectName(), "Lobby");
    EXPECT_EQ(channel.GetAlarmType(), 3);
    EXPECT_EQ(channel.GetSourceID(), 7);
    EXPECT_EQ(channel.GetSourceName(), "NVR");
    EXPECT_EQ(channel.GetSourceKey(), "{pid}");
    EXPECT_EQ(channel.GetAlarmTime(), 1400000000);
    EXPECT_TRUE(channel.GetRelatedChannels().empty());
    channel.SetAlarmID(12);
    EXPECT_EQ(channel.GetAlarmID(), 12);

    CNoneObjectAlarm device(1, 7, "NVR", 0, "{pid}", 1400000000);
    EXPECT_EQ(device.GetObjectType(), IAlarm::NoObject);
    EXPECT_EQ(device.GetObjectID(), -1);
    EXPECT_EQ(device.GetObjectName(), "");
    device.SetExtraText("HDD1 HDD3");
    EXPECT_EQ(device.GetExtraText(), "HDD1 HDD3");

    CAlarmInputAlarm input(0, 7, "NVR", 0, "{pid}", 1400000000, 750, "Door");
    input.SetRelatedChannels({701, 702}, "Lobby Hall");
    EXPECT_EQ(input.GetRelatedChannels(), (std::vector<int>{701, 702}));
    EXPECT_EQ(input.GetRelatedNames(), "Lobby Hall");
}

TEST(AlarmObjects, ObjectTypesOfTheSixClasses)
{
    std::vector<std::unique_ptr<IAlarm>> alarms;
    alarms.emplace_back(new CNoneObjectAlarm(8, 1, "d", 0, "k", 0));
    alarms.emplace_back(new CChannelAlarm(3, 1, "d", 0, "k", 0, 1, "c"));
    alarms.emplace_back(new CAlarmInputAlarm(0, 1, "d", 0, "k", 0, 2, "i"));
    alarms.emplace_back(new CSubBoardAlarm(300, 1, "d", 4, "k", 0, 3, "Board3"));
    alarms.emplace_back(new CFanAlarm(304, 1, "d", 4, "k", 0, 4, "Fan4"));
    alarms.emplace_back(new CSubSystemAlarm(305, 1, "d", 4, "k", 0, 5, "Sub System5"));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(alarms[i]->GetObjectType(), i);
}

// A block freed through IAlarm* goes back to its own class's pool: the next
// allocation of that class gets it again, another class does not.
template <class T, class... Args>
void ExpectBlockReused(Args... args)
{
    IAlarm* first = new T(args...);
    void* block = first;
    delete first;
    IAlarm* again = new T(args...);
    EXPECT_EQ(static_cast<void*>(again), block);
    delete again;
}

TEST(AlarmObjects, DestroyingThroughTheInterfaceReturnsTheBlockToItsClassPool)
{
    ExpectBlockReused<CNoneObjectAlarm>(1, 1, std::string("d"), 0, std::string("k"), std::int64_t(0));
    ExpectBlockReused<CChannelAlarm>(3, 1, std::string("d"), 0, std::string("k"), std::int64_t(0), 1, std::string());
    ExpectBlockReused<CAlarmInputAlarm>(0, 1, std::string("d"), 0, std::string("k"), std::int64_t(0), 1, std::string());
    ExpectBlockReused<CSubBoardAlarm>(300, 1, std::string("d"), 0, std::string("k"), std::int64_t(0), 1, std::string());
    ExpectBlockReused<CFanAlarm>(304, 1, std::string("d"), 0, std::string("k"), std::int64_t(0), 1, std::string());
    ExpectBlockReused<CSubSystemAlarm>(305, 1, std::string("d"), 0, std::string("k"), std::int64_t(0), 1,
                                       std::string());

    // Different classes never share a block while both live.
    std::unique_ptr<IAlarm> fan(new CFanAlarm(304, 1, "d", 0, "k", 0, 1, ""));
    std::unique_ptr<IAlarm> board(new CSubBoardAlarm(300, 1, "d", 0, "k", 0, 1, ""));
    EXPECT_NE(static_cast<void*>(fan.get()), static_cast<void*>(board.get()));
}

// A burst's blocks are kept when its last object goes, so the next wave
// reuses them; once the load is gone, each trim gives back half of them,
// down to the pool's minimum.
TEST(AlarmObjects, PoolKeepsABurstsBlocksForTheNextWaveAndGivesThemBackSlowly)
{
    typedef details::CObjectPool<CFanAlarm> Pool;
    constexpr std::size_t kBurst = 4096;
    std::vector<std::unique_ptr<IAlarm>> alive;
    auto wave = [&] {
        for (std::size_t i = 0; i < kBurst; ++i)
            alive.emplace_back(new CFanAlarm(304, 1, "d", 0, "k", 0, 1, "name"));
    };
    wave();
    std::set<void*> blocks;
    for (const auto& a : alive)
        blocks.insert(a.get());
    alive.clear();
    EXPECT_GE(Pool::FreeBlocks(), kBurst) << "kept when the last object of the burst goes";

    Pool::Trim();
    wave();
    EXPECT_EQ(Pool::LiveBlocks(), kBurst);
    std::size_t reused = 0;
    for (const auto& a : alive)
        reused += blocks.count(a.get());
    EXPECT_EQ(reused, kBurst) << "the next wave is served from the same blocks";
    alive.clear();

    Pool::Trim(); // the wave's trim keeps what the wave used
    std::size_t held = Pool::FreeBlocks();
    EXPECT_GE(held, kBurst);
    for (int quiet = 0; quiet < 16; ++quiet) {
        Pool::Trim();
        EXPECT_EQ(Pool::FreeBlocks(), std::max<std::size_t>(held / 2, Pool::kMinKept)) << "trim " << quiet;
        held = Pool::FreeBlocks();
    }
    EXPECT_EQ(held, Pool::kMinKept);
    std::unique_ptr<IAlarm> again(new CFanAlarm(304, 1, "d", 0, "k", 0, 1, "again"));
    EXPECT_EQ(again->GetObjectName(), "again");
}

// The pools and their registry outlive what the program tears down at exit:
// a trim that comes after every static made later than the first pool is gone
// (the alarm center's pass, whose thread ends with the center's own teardown)
// still finds each pool and its blocks.
TEST(AlarmObjectsDeathTest, PoolsOutliveTheStaticsTornDownAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Registered before the first pool: it runs after the teardown
            // of whatever the pools make.
            std::atexit([] {
                details::TrimObjectPools();
                delete new CFanAlarm(304, 1, "d", 0, "k", 0, 1, "late");
                details::TrimObjectPools();
                std::_Exit(details::CObjectPool<CFanAlarm>::FreeBlocks() == 1 ? 3 : 4);
            });
            delete new CFanAlarm(304, 1, "d", 0, "k", 0, 1, "first");
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace
