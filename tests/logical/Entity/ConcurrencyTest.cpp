// One thread changes groups and cameras while another reads names and
// observes, a third reports device events, and notifications run on the
// notification loop. Meant for a ThreadSanitizer build.

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "EntityTestSupport.h"

namespace entitytest {
namespace {

typedef CGroupManager::GroupRef GroupRef;
typedef CGroup::CameraRef CameraRef;

// Reads the name in every notification, so a ThreadSanitizer build sees a clash with a rename. The
// added 1 makes an empty name count too, and the atomic keeps the counter itself from being a
// race.
class CountingGroupObserver : public IGroupObserver
{
public:
    void UpdateGroupState(const Param& param) override { seen += param.name.size() + 1; }
    std::atomic<std::size_t> seen{0};
};

class CountingCameraObserver : public ICameraObserver
{
public:
    void UpdateCameraState(const Param& param) override { seen += param.name.size() + 1; }
    std::atomic<std::size_t> seen{0};
};

TEST_F(EntityTest, GroupsChangeWhileOtherThreadsReadAndObserve)
{
    auto& device = encode.AddDevice(1, "D", 16, 0);
    std::atomic<bool> done{false};

    std::thread writer([&] {
        for (int i = 0; i < 120; ++i) {
            // Every third group goes to the front, the others to the end (-1), so both ways of
            // inserting run against the reader.
            GroupRef group = Manager()->AddGroup("W" + std::to_string(i), i % 3 == 0 ? 0 : -1);
            ASSERT_TRUE(group);
            std::vector<CameraRef> cameras;
            for (int c = 0; c < 3; ++c) {
                // The 16 channels are used in turn and wrap round: round 5 takes 15, 0 and 1. A
                // channel may therefore still be bound to an earlier camera when it is offered
                // again.
                FakeChannel* channel = device.channels[(i * 3 + c) % 16].get();
                // Counted before the call, as a manager would on handing it out. If no camera
                // comes back, the channel is released below; otherwise the camera owes the
                // release. `Balanced` checks the sum at the end.
                ++channel->handOuts;
                CameraRef camera = group->AddCamera(channel, -1);
                if (camera)
                    cameras.push_back(camera);
                else
                    encode.ReleaseChannel(channel);
            }
            static_cast<void>(group->SetName("Renamed" + std::to_string(i)));
            for (const CameraRef& camera : cameras)
                static_cast<void>(camera->SetName(camera->GetName() + "+"));
            if (!cameras.empty())
                static_cast<void>(group->MoveCameraTo(cameras.front()->GetID(), -1));
            // The list is read before the move, so its front is the group that led until then. In
            // round 1 that is the group of round 0; in round 3 the new group was itself inserted
            // at the front and is deleted.
            if (i % 2 == 1) {
                std::vector<GroupRef> groups;
                Manager()->GetGroupList(groups);
                static_cast<void>(Manager()->SetGroupSequence(group->GetID(), 0));
                static_cast<void>(Manager()->DeleteGroup(groups.front()->GetID()));
            }
        }
        // Ends the loops of the two other threads, so it comes after the last change.
        done = true;
    });

    CountingGroupObserver groupObserver;
    CountingCameraObserver cameraObserver;
    std::thread reader([&] {
        std::size_t chars = 0;
        while (!done) {
            // The list holds references, so a group stays usable here even after the writer has
            // deleted it.
            std::vector<GroupRef> groups;
            Manager()->GetGroupList(groups);
            for (const GroupRef& group : groups) {
                chars += group->GetName().size() + static_cast<std::size_t>(group->GetSequence() + 1);
                if (Manager()->FindGroupByName(group->GetName()))
                    ++chars;
                // Stays registered during the whole walk over the group's cameras, so group
                // notifications can arrive while they are read. The camera observer comes and goes
                // once per camera.
                group->AddObserver(&groupObserver);
                std::vector<CameraRef> cameras;
                group->GetCameraList(cameras);
                for (const CameraRef& camera : cameras) {
                    chars += camera->GetName().size() + camera->GetGroupName().size();
                    chars += camera->GetCameraInfo().cameraName.size();
                    camera->AddObserver(&cameraObserver);
                    camera->RemoveObserverAndWait(&cameraObserver);
                }
                group->RemoveObserverAndWait(&groupObserver);
            }
            chars += Manager()->GetCameraCount();
        }
        EXPECT_GT(chars, 0u);
    });

    // Fires at every channel, bound or not, and alternates between kinds 2 and 3 after each pass.
    std::thread plugin([&] {
        int kind = 2;
        while (!done) {
            for (auto& channel : device.channels)
                channel->Fire(kind);
            kind = kind == 2 ? 3 : 2;
        }
    });

    // The writer is joined first because the others run until it sets `done`.
    writer.join();
    reader.join();
    plugin.join();
    // Lets the queued notifications run out before the groups go. After the unload each channel
    // must have been given back as often as it was handed out, with no observer left on it.
    EXPECT_TRUE(Drain());
    Manager()->Unload();
    for (const auto& channel : device.channels) {
        EXPECT_TRUE(channel->Balanced());
        EXPECT_EQ(channel->ObserverCount(), 0);
    }
}

// One thread adds and deletes groups while another moves a group: every
// write of the group list takes the manager's lock before the connection, so
// both end. A hang fails the test and ends the program, which cannot unwind
// threads that wait for good.
TEST_F(EntityTest, TwoWritersOfTheGroupListBothEnd)
{
    const int rounds = 100;
    GroupRef moving = Manager()->AddGroup("Moving", -1);
    ASSERT_TRUE(moving);
    ASSERT_TRUE(Manager()->AddGroup("Still", -1));
    // Only for the message of a hang; the waiting itself goes by `writersDone`, which is guarded
    // by the mutex.
    std::atomic<int> added{0}, moved{0};
    std::mutex mutex;
    std::condition_variable ended;
    int writersDone = 0;
    const auto done = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        ++writersDone;
        ended.notify_all();
    };
    std::thread adder([&] {
        for (int i = 0; i < rounds; ++i) {
            // Positions 0, 1 and 2 in turn, so the passing group lands before, between or behind
            // the two lasting ones and shifts the group being moved.
            GroupRef group = Manager()->AddGroup("Passing" + std::to_string(i), i % 3);
            EXPECT_TRUE(group);
            if (group) {
                EXPECT_TRUE(Manager()->DeleteGroup(group->GetID())) << i;
            }
            ++added;
        }
        done();
    });
    std::thread mover([&] {
        for (int i = 0; i < rounds; ++i) {
            // Even rounds move to the end, odd ones to the front. The last round is 99, hence
            // place 0 in the final check.
            EXPECT_TRUE(Manager()->SetGroupSequence(moving->GetID(), i % 2 == 0 ? -1 : 0)) << i;
            ++moved;
        }
        done();
    });
    // Far past what a loaded machine takes for these few hundred writes.
    const auto bound = std::chrono::seconds(120 * TestSupport::kSanitizerSlowdown);
    bool bothEnded = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is checked before waiting, so writers that ended earlier are not missed.
        bothEnded = ended.wait_for(lock, bound, [&] { return writersDone == 2; });
    }
    if (!bothEnded) {
        ADD_FAILURE() << "the writers wait for each other: " << added << " adds and deletes and " << moved
                      << " moves of " << rounds << " each";
        // `_Exit` does not flush the streams, so the failure message could be lost without this.
        std::fflush(stdout);
        std::_Exit(EXIT_FAILURE);
    }
    adder.join();
    mover.join();
    EXPECT_EQ(RowCount("Grouping"), 2);
    EXPECT_EQ(Manager()->GetGroupCount(), 2u);
    EXPECT_EQ(moving->GetSequence(), 0);
}

// An import on a plug-in thread adds elements while the GUI thread adds
// others: every new element must get an ID of its own and a row.
TEST_F(EntityTest, ConcurrentAddsDrawDistinctIDs)
{
    const int perThread = 60;
    auto& first = encode.AddDevice(1, "First", perThread, perThread);
    auto& second = encode.AddDevice(2, "Second", perThread, perThread);
    GroupRef a = Manager()->AddGroup("A", -1);
    GroupRef b = Manager()->AddGroup("B", -1);
    ASSERT_TRUE(a && b);

    // Each thread has a group and a device of its own, so what they contend for is the manager,
    // the store and the drawing of IDs. The group is passed by value, which gives the thread its
    // own reference.
    auto addAll = [](GroupRef group, FakeEncodeManager::Device* device) {
        for (int i = 0; i < perThread; ++i) {
            ++device->channels[i]->handOuts;
            EXPECT_TRUE(group->AddCamera(device->channels[i].get(), -1));
            ++device->alarmInputs[i]->handOuts;
            EXPECT_TRUE(group->AddAlarmInput(device->alarmInputs[i].get(), -1));
        }
    };
    std::thread plugin(addAll, a, &first);
    std::thread gui(addAll, b, &second);
    plugin.join();
    gui.join();

    // A set drops duplicates: of the 120 cameras, two sharing an ID would leave 119. The row
    // counts then show that each element was stored as well.
    std::set<int> cameraIDs, inputIDs;
    for (const GroupRef& group : {a, b}) {
        std::vector<CameraRef> cameras;
        group->GetCameraList(cameras);
        for (const CameraRef& camera : cameras)
            cameraIDs.insert(camera->GetID());
        std::vector<CGroup::AlarmInputRef> inputs;
        group->GetAlarmInputList(inputs);
        for (const auto& input : inputs)
            inputIDs.insert(input->GetID());
    }
    EXPECT_EQ(cameraIDs.size(), 2u * perThread);
    EXPECT_EQ(inputIDs.size(), 2u * perThread);
    EXPECT_EQ(RowCount("Camera"), 2 * perThread);
    EXPECT_EQ(RowCount("AlarmInputNode"), 2 * perThread);
    // References kept here would hold the groups beyond the unload, so they are dropped before the
    // channels are checked.
    a = b = nullptr;
    Manager()->Unload();
    for (auto* device : {&first, &second})
        for (const auto& channel : device->channels)
            EXPECT_TRUE(channel->Balanced() && channel->ObserverCount() == 0);
}

} // namespace
} // namespace entitytest
