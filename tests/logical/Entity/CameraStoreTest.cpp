// The cameras' writes to the Entity store: a change the store refuses (a full
// volume, a read-only folder, an I/O error) leaves memory, the rows, the
// bindings and the observers as they were and says why with the refused
// write's own error; a change it takes is stored at once and read back after
// the entity layer starts again.

#include <functional>
#include <string>
#include <vector>

#include "Base/FileUtil.h"
#include "EntityTestSupport.h"
#include "logical/Entity/EntityServices.h"
#include "tests/support/FaultVfs.h"

namespace entitytest {
namespace {

typedef CGroupManager::GroupRef GroupRef;
typedef CGroup::CameraRef CameraRef;

class CameraStoreTest : public EntityTest
{
protected:
    // "A" holds the device's first three channels, "D" (the device's name)
    // its fourth; the fifth and sixth are in no group.
    void SetUp() override
    {
        EntityTest::SetUp();
        device = &encode.AddDevice(1, "D", 6, 0);
        a = Manager()->AddGroup("A", -1);
        d = Manager()->AddGroup("D", -1);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(a->AddCamera(Hand(i), -1));
        ASSERT_TRUE(d->AddCamera(Hand(3), -1));
        ASSERT_TRUE(Drain());
        a->AddObserver(&toA);
        d->AddObserver(&toD);
    }
    void TearDown() override
    {
        a->RemoveObserverAndWait(&toA);
        d->RemoveObserverAndWait(&toD);
        a = d = nullptr;
        EntityTest::TearDown();
        for (const auto& channel : device->channels)
            EXPECT_TRUE(channel->Balanced()) << "channel " << channel->channelID;
    }

    // Hands a channel out as its manager would.
    FakeChannel* Hand(int i)
    {
        ++device->channels[i]->handOuts;
        return device->channels[i].get();
    }
    static CameraRef At(const GroupRef& group, std::size_t position)
    {
        std::vector<CameraRef> cameras;
        group->GetCameraList(cameras);
        return cameras.at(position);
    }

    // The groups' cameras as memory holds them, in their order: ID, name,
    // stream type, protocol type, server and place.
    static std::string Memory()
    {
        std::string text;
        std::vector<GroupRef> groups;
        Manager()->GetGroupList(groups);
        for (const GroupRef& group : groups) {
            text += group->GetName() + ":";
            std::vector<CameraRef> cameras;
            group->GetCameraList(cameras);
            for (const CameraRef& c : cameras)
                text += " " + std::to_string(c->GetID()) + "/" + c->GetName() + "/" +
                        std::to_string(c->GetStreamType()) + std::to_string(c->GetProtocolType()) + "/" +
                        std::to_string(c->GetSMSID()) + "@" + std::to_string(c->GetSequence());
            text += "; ";
        }
        return text;
    }
    // The rows: ID, group, name, stream type, protocol type, server and place.
    static std::string Rows()
    {
        return dbtest::Scalar(EntityDB(), "SELECT group_concat(ID || '/' || GroupID || '/' || Name || '/' || "
                                          "StreamType || ProtocolType || '/' || SMSID || '@' || Sequence, ' ') "
                                          "FROM (SELECT * FROM Camera ORDER BY ID)");
    }
    // Which channels are bound to a camera.
    std::string Bindings() const
    {
        std::string text;
        for (const auto& channel : device->channels)
            text += std::to_string(channel->ObserverCount());
        return text;
    }

    FakeEncodeManager::Device* device = nullptr;
    GroupRef a, d;
    GroupRecorder toA, toD;
};

TEST_F(CameraStoreTest, AChangeTheStoreRefusesChangesNothing)
{
    const int second = At(a, 1)->GetID();
    const int third = At(a, 2)->GetID();
    struct Change
    {
        const char* label;
        std::function<WriteAnswer()> run; // the write's answer
    };
    const Change changes[] = {
        {"import of two channels into a group",
         [this] {
             const std::vector<IAbstractChannel*> channels{Hand(4), Hand(5)};
             WriteAnswer answer;
             const std::vector<CameraAdd> added = a->AddCameras(channels, -1);
             for (std::size_t i = 0; i < added.size(); ++i) {
                 if (added[i].camera)
                     continue;
                 answer = added[i].answer;
                 encode.ReleaseChannel(channels[i]);
             }
             return answer;
         }},
        {"import of the device into its group",
         [this] {
             managerRecorder.Clear();
             WriteAnswer answer =
                 Manager()->ImportGroup(1, "EncodeDevicePlugin", static_cast<Device::DeviceCategory>(0), false);
             EXPECT_TRUE(Drain());
             const auto notes = managerRecorder.Params();
             if (notes.size() == 1) {
                 EXPECT_EQ(notes[0].kind, IGroupManagerObserver::ImportFailed);
                 EXPECT_TRUE(notes[0].importedCameras.empty());
                 EXPECT_EQ(notes[0].failedCameras.size(), 5u) << "all but the one the group holds";
             } else
                 ADD_FAILURE() << notes.size() << " records";
             return answer;
         }},
        {"rename", [second] { return Manager()->GetCamera(second)->SetName("Gate"); }},
        {"stream type", [second] { return Manager()->GetCamera(second)->SetStreamType(1); }},
        {"protocol type", [second] { return Manager()->GetCamera(second)->SetProtocolType(5); }},
        {"stream media server", [second] { return Manager()->GetCamera(second)->SetSMSID(4); }},
        {"delete from its group", [this, second] { return Manager()->DeleteCameraFromGroup(a->GetID(), second); }},
        {"delete by its ID", [second] { return Manager()->DeleteCamera(second); }},
        {"delete of all of a group's cameras", [this] { return a->SetCamerasFlag(true); }},
        {"move into another group",
         [this, second] { return Manager()->MoveCamera(second, a->GetID(), d->GetID(), 0); }},
        {"reorder within its group", [this, third] { return Manager()->MoveCamera(third, a->GetID(), a->GetID(), 0); }},
    };
    const std::string memory = Memory();
    const std::string rows = Rows();
    const std::string bindings = Bindings();
    for (const testsupport::Refusal& refusal : testsupport::StoreWriteRefusals()) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.label) + ", " + refusal.label);
            {
                testsupport::CRefusingVolume volume(Base::FileUtil::GetCurExeDirUtf8(), refusal.fault, refusal.value);
                // The refusal comes back as the write's answer, with the store's own error.
                const WriteAnswer answer = change.run();
                EXPECT_FALSE(answer);
                EXPECT_EQ(answer.Code(), 0) << "the store's refusal, not a code of the entity model";
                EXPECT_EQ(answer.Stored().Failure().systemErrno, refusal.systemErrno)
                    << answer.Stored().Failure().message;
            }
            EXPECT_EQ(Memory(), memory);
            EXPECT_EQ(Rows(), rows);
            EXPECT_EQ(Bindings(), bindings);
            ASSERT_TRUE(Drain());
            EXPECT_TRUE(toA.Params().empty()) << "nothing told of group A";
            EXPECT_TRUE(toD.Params().empty()) << "nothing told of group D";
            toA.Clear();
            toD.Clear();
        }
    }
}

// Each change is in its row as soon as it is made (not only once the entity
// layer stops and writes the order), and comes back after a start.
TEST_F(CameraStoreTest, ChangesAreStoredAtOnceAndReadBackAfterAStart)
{
    const int k = At(a, 0)->GetID(), l = At(a, 1)->GetID(), m = At(a, 2)->GetID(), n = At(d, 0)->GetID();
    std::vector<int> ids;
    ASSERT_TRUE(a->AddCameras(ids, {Hand(4), Hand(5)}));
    ASSERT_EQ(ids.size(), 2u);
    const int x = ids[0], y = ids[1];
    ASSERT_NE(x, -1);
    ASSERT_NE(y, -1);
    CameraRef second = Manager()->GetCamera(l);
    ASSERT_TRUE(second->SetName("Gate"));
    ASSERT_TRUE(second->SetStreamType(1));
    ASSERT_TRUE(second->SetProtocolType(5));
    ASSERT_TRUE(second->SetSMSID(4));
    ASSERT_TRUE(Manager()->MoveCamera(m, a->GetID(), a->GetID(), 0)); // A: m k l x y
    ASSERT_TRUE(Manager()->MoveCamera(k, a->GetID(), d->GetID(), 0)); // A: m l x y, D: k n
    ASSERT_TRUE(Manager()->DeleteCameraFromGroup(a->GetID(), x));     // A: m l y

    const std::string A = std::to_string(a->GetID()), D = std::to_string(d->GetID());
    auto row = [](int id, const std::string& group, const std::string& name, const std::string& settings, int at) {
        return std::to_string(id) + "/" + group + "/" + name + "/" + settings + "@" + std::to_string(at);
    };
    EXPECT_EQ(Rows(), row(k, D, "D_Ch1", "00/-1", 0) + " " + row(l, A, "Gate", "15/4", 1) + " " +
                          row(m, A, "D_Ch3", "00/-1", 0) + " " + row(n, D, "D_Ch4", "00/-1", 1) + " " +
                          row(y, A, "D_Ch6", "00/-1", 2));

    a->RemoveObserverAndWait(&toA);
    d->RemoveObserverAndWait(&toD);
    Reload();
    a = Manager()->FindGroupByName("A");
    d = Manager()->FindGroupByName("D");
    ASSERT_TRUE(a && d);
    a->AddObserver(&toA);
    d->AddObserver(&toD);
    auto camera = [](int id, const std::string& name, const std::string& settings, int at) {
        return " " + std::to_string(id) + "/" + name + "/" + settings + "@" + std::to_string(at);
    };
    EXPECT_EQ(Memory(), "A:" + camera(m, "D_Ch3", "00/-1", 0) + camera(l, "Gate", "15/4", 1) +
                            camera(y, "D_Ch6", "00/-1", 2) + "; D:" + camera(k, "D_Ch1", "00/-1", 0) +
                            camera(n, "D_Ch4", "00/-1", 1) + "; ");
}

// The settings of Modify Camera go in one write: a value that is not offered
// or a store that refuses keeps every one of them as it was.
TEST_F(CameraStoreTest, SettingsAreStoredTogetherOrNotAtAll)
{
    CameraRef camera = At(a, 1);
    CameraSettings settings = camera->GetSettings();
    settings.name = "Gate";
    settings.streamType = 1;
    settings.smsID = 4;
    settings.protocolType = 3;
    const std::string memory = Memory();
    const std::string rows = Rows();
    EXPECT_FALSE(camera->SetSettings(settings));
    EXPECT_EQ(LastCode(), 3);
    settings.protocolType = 5;
    for (const testsupport::Refusal& refusal : testsupport::StoreWriteRefusals()) {
        testsupport::CRefusingVolume volume(Base::FileUtil::GetCurExeDirUtf8(), refusal.fault, refusal.value);
        const WriteAnswer answer = camera->SetSettings(settings);
        EXPECT_FALSE(answer) << refusal.label;
        EXPECT_EQ(answer.Stored().Failure().systemErrno, refusal.systemErrno) << refusal.label;
    }
    EXPECT_EQ(Memory(), memory);
    EXPECT_EQ(Rows(), rows);

    ASSERT_TRUE(camera->SetSettings(settings));
    const int id = camera->GetID();
    camera = nullptr;
    a->RemoveObserverAndWait(&toA);
    d->RemoveObserverAndWait(&toD);
    Reload();
    a = Manager()->FindGroupByName("A");
    d = Manager()->FindGroupByName("D");
    a->AddObserver(&toA);
    d->AddObserver(&toD);
    const CameraSettings stored = Manager()->GetCamera(id)->GetSettings();
    EXPECT_EQ(stored.name, "Gate");
    EXPECT_EQ(stored.streamType, 1);
    EXPECT_EQ(stored.protocolType, 5);
    EXPECT_EQ(stored.smsID, 4);
}

} // namespace
} // namespace entitytest
