// The kept group list: readers are answered from the last complete list while
// the next one is built, a change made through the protocol waits until the
// list shows it, and an unchanged list is built and written once.
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "logical/Protocol/GroupListCache.h"
#include "tests/support/Slowdown.h"

using namespace orka6300;
using networkcomm::groups::XmlGroup;
using networkcomm::groups::XmlGroupList;
using namespace std::chrono_literals;

namespace {

// A grouping whose revision the test moves, and whose build the test can hold.
struct Grouping
{
    std::atomic<std::uint64_t> revision{1};
    std::atomic<int> builds{0};
    std::mutex gate; // held by the test: builds wait for it
    std::promise<void> entered;
    std::atomic<bool> holding{false};

    XmlGroupList Build()
    {
        const std::uint64_t seen = revision;
        ++builds;
        if (holding.exchange(false)) {
            entered.set_value();
            std::lock_guard<std::mutex> wait(gate);
        }
        XmlGroup group;
        group.name.SetData("r" + std::to_string(seen));
        XmlGroupList list;
        list.Add(group);
        return list;
    }
};

std::string NameOf(const XmlGroupList& list) { return list.Size() == 1 ? list.Items()[0].name.Data() : "?"; }

} // namespace

TEST(GroupListCacheTest, ReaderIsAnsweredWhileTheNextListIsBuilt)
{
    Grouping grouping;
    CGroupListCache cache([&] { return grouping.revision.load(); }, [&] { return grouping.Build(); });
    cache.Start();

    // The first read waits for the first list; later ones take it as built.
    const XmlGroupList first = cache.Get();
    EXPECT_EQ("r1", NameOf(first));
    ASSERT_TRUE(first.Document());
    EXPECT_NE(std::string::npos, first.Document()->body.find("<name>r1</name>"));
    const std::string firstTag = first.Document()->tag;
    EXPECT_EQ('"', firstTag.front());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(first.Document(), cache.Get().Document());
    EXPECT_EQ(1, grouping.builds);

    // A change; the next build is held once it starts.
    std::unique_lock<std::mutex> hold(grouping.gate);
    grouping.holding = true;
    grouping.revision = 2;
    std::future<void> entered = grouping.entered.get_future();
    auto read = std::async(std::launch::async, [&] { return cache.Get(); });
    ASSERT_EQ(std::future_status::ready, read.wait_for(TestSupport::Scaled(5s))) << "a reader waited for the build";
    EXPECT_EQ("r1", NameOf(read.get()));
    ASSERT_EQ(std::future_status::ready, entered.wait_for(TestSupport::Scaled(5s))) << "the change started no build";
    // While the build is held, readers still get the last complete list at once.
    read = std::async(std::launch::async, [&] { return cache.Get(); });
    ASSERT_EQ(std::future_status::ready, read.wait_for(TestSupport::Scaled(5s)))
        << "a reader waited for the build in progress";
    const XmlGroupList during = read.get();
    EXPECT_EQ("r1", NameOf(during));
    EXPECT_EQ(firstTag, during.Document()->tag);

    // A change made through the protocol returns once the list shows it.
    auto caughtUp = std::async(std::launch::async, [&] { cache.CatchUp(); });
    EXPECT_EQ(std::future_status::timeout, caughtUp.wait_for(100ms));
    hold.unlock();
    ASSERT_EQ(std::future_status::ready, caughtUp.wait_for(TestSupport::Scaled(5s)));
    const XmlGroupList after = cache.Get();
    EXPECT_EQ("r2", NameOf(after));
    EXPECT_NE(firstTag, after.Document()->tag);
    EXPECT_NE(std::string::npos, after.Document()->body.find("<name>r2</name>"));

    // Stopped, the cache keeps nothing: each reader builds the list as it is.
    cache.Stop();
    grouping.revision = 3;
    EXPECT_EQ("r3", NameOf(cache.Get()));
    const int builds = grouping.builds;
    cache.Get();
    EXPECT_EQ(builds + 1, grouping.builds);
}

TEST(GroupListCacheTest, ChangeBeyondTheProtocolShowsWithoutAnotherRead)
{
    Grouping grouping;
    CGroupListCache cache([&] { return grouping.revision.load(); }, [&] { return grouping.Build(); });
    cache.Start();
    EXPECT_EQ("r1", NameOf(cache.Get()));
    // A change made elsewhere (the GUI): the builder, looking while the list
    // is read, has the new list ready for the next reader.
    grouping.revision = 2;
    TestSupport::PollUntil([&] { return grouping.builds >= 2; }, 5s);
    EXPECT_EQ(2, grouping.builds);
    std::string name;
    TestSupport::PollUntil([&] { return (name = NameOf(cache.Get())) == "r2"; }, 5s, 1ms);
    EXPECT_EQ("r2", name);
    EXPECT_EQ(2, grouping.builds);
}
