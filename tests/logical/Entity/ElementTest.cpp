// Group elements and the element containers of a group.

#include <functional>

#include "Base/FileUtil.h"
#include "EntityTestSupport.h"
#include "logical/Entity/DatabaseSession/SMSSession.h"
#include "tests/support/FaultVfs.h"

namespace entitytest {
namespace {

typedef CGroupManager::GroupRef GroupRef;
typedef CGroup::CameraRef CameraRef;

// Gives each test a fake device "D" with 70 channels and 4 alarm inputs, and a group "G" whose
// notifications go to groupRecorder. 70 channels are more than the 64 cameras a group takes, so
// the limit can be passed with one device.
class ElementTest : public EntityTest
{
protected:
    void SetUp() override
    {
        EntityTest::SetUp();
        device = &encode.AddDevice(1, "D", 70, 4);
        group = Manager()->AddGroup("G", -1);
        group->AddObserver(&groupRecorder);
    }
    void TearDown() override
    {
        // Waits for a notification that may still be running, so that none can reach groupRecorder
        // after the fixture is gone.
        group->RemoveObserverAndWait(&groupRecorder);
        group = nullptr;
        EntityTest::TearDown();
        // Checked after the base class has torn down, when the cameras have let go of their
        // channels. A hand-out that was not given back, or was given back twice, shows up here for
        // whichever test caused it.
        for (const auto& channel : device->channels)
            EXPECT_TRUE(channel->Balanced()) << "channel " << channel->channelID;
        for (const auto& channel : device->channels)
            EXPECT_EQ(channel->ObserverCount(), 0);
    }

    // Hands a channel out as its manager would.
    FakeChannel* Channel(int i)
    {
        // Whoever receives the channel owes one release. A successful add passes that duty to the
        // group; after a refused add it stays with the test, which then calls Refused or hands the
        // channel to another add.
        FakeChannel* channel = device->channels[i].get();
        ++channel->handOuts;
        return channel;
    }
    // The same bookkeeping for alarm inputs. TearDown looks at the channels alone, so tests that
    // care about inputs check their balance themselves.
    FakeAlarmInput* AlarmInput(int i)
    {
        FakeAlarmInput* input = device->alarmInputs[i].get();
        ++input->handOuts;
        return input;
    }
    // A channel the caller keeps because the add refused it.
    void Refused(FakeChannel* channel) { encode.ReleaseChannel(channel); }

    // Also checks that the camera at index i has sequence i, so the tests that compare an order
    // prove at the same time that the numbering has no gaps.
    std::vector<int> Order(const GroupRef& g)
    {
        std::vector<CameraRef> cameras;
        EXPECT_TRUE(g->GetCameraList(cameras));
        std::vector<int> ids;
        for (const CameraRef& camera : cameras) {
            EXPECT_EQ(camera->GetSequence(), static_cast<int>(ids.size()));
            ids.push_back(camera->GetID());
        }
        return ids;
    }

    // The column text goes into the SELECT unchanged, so it can also be an expression that joins
    // several columns with || into one string.
    std::string CameraRow(const std::string& column, int id)
    {
        return dbtest::Scalar(EntityDB(), "SELECT " + column + " FROM Camera WHERE ID = " + std::to_string(id));
    }

    FakeEncodeManager::Device* device = nullptr;
    // TearDown dereferences this, so a test that drops it for a reload has to assign a group again
    // before it ends.
    GroupRef group;
    GroupRecorder groupRecorder;
};

TEST_F(ElementTest, AddCameraPlacesWritesTheRowAndNotifies)
{
    CameraRef k = group->AddCamera(Channel(0), -1);
    CameraRef l = group->AddCamera(Channel(1), -1);
    // The list grows from k, l to n, k, l here. Position 7 is past the end and -5 is negative, so
    // m and o are both appended, just as -1 would do.
    CameraRef n = group->AddCamera(Channel(2), 0);
    CameraRef m = group->AddCamera(Channel(3), 7);
    CameraRef o = group->AddCamera(Channel(4), -5);
    ASSERT_TRUE(k && l && n && m && o);
    EXPECT_EQ(Order(group), (std::vector<int>{n->GetID(), k->GetID(), l->GetID(), m->GetID(), o->GetID()}));

    // The channel at index 2 has number 3 and ID 1002. The name is put together from the device
    // name and the number.
    EXPECT_EQ(n->GetName(), "D_Ch3");
    EXPECT_EQ(CameraRow("Name", n->GetID()), "D_Ch3");
    EXPECT_EQ(CameraRow("ChannelID", n->GetID()), "1002");
    EXPECT_EQ(CameraRow("PID", n->GetID()), "EncodeDevicePlugin");
    EXPECT_EQ(CameraRow("GroupID", n->GetID()), std::to_string(group->GetID()));
    // The first values of a new camera: no sub-system, stream and protocol 0, no stream server
    // (-1), and sequence 0 because n stands at the top.
    EXPECT_EQ(CameraRow("IsSubsystem || ',' || StreamType || ',' || ProtocolType || ',' || SMSID || ',' || Sequence",
                        n->GetID()),
              "0,0,0,-1,0");
    EXPECT_EQ(n->GetStreamType(), 0);
    EXPECT_EQ(n->GetSMSID(), -1);
    EXPECT_TRUE(device->channels[2]->HasObserver(n.get()));

    // Group notifications are queued, so the recorder is complete only after the queue has been
    // drained.
    ASSERT_TRUE(Drain());
    const auto notes = groupRecorder.Params();
    ASSERT_EQ(notes.size(), 5u);
    // The positions are those at the time of each add. The first camera is reported at 0 although
    // the third add later moves it to 1.
    const int positions[] = {0, 1, 0, 3, 4};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(notes[i].kind, IGroupObserver::CameraAdded);
        EXPECT_EQ(notes[i].position, positions[i]) << i;
        EXPECT_EQ(notes[i].alarmInputID, -1);
    }
    EXPECT_EQ(notes[2].cameraID, n->GetID());

    // Each add writes the places of the cameras it moves down.
    EXPECT_EQ(CameraRow("Sequence", k->GetID()), "1");
    EXPECT_EQ(CameraRow("Sequence", m->GetID()), "3");
    EXPECT_EQ(CameraRow("Sequence", o->GetID()), "4");
}

TEST_F(ElementTest, AddCameraRefusesNullTheSameChannelAndAFullGroup)
{
    EXPECT_FALSE(group->AddCamera(nullptr, -1));
    EXPECT_EQ(LastCode(), 3);

    FakeChannel* first = Channel(0);
    ASSERT_TRUE(group->AddCamera(first, -1));
    // The same channel is handed out a second time. The refused add does not take it over, so this
    // hand-out can go straight into the other group below.
    FakeChannel* again = Channel(0);
    EXPECT_FALSE(group->AddCamera(again, -1));
    EXPECT_EQ(LastCode(), 204);
    GroupRef other = Manager()->AddGroup("Other", -1);
    EXPECT_TRUE(other->AddCamera(again, -1)) << "another group takes the same channel";

    // One camera is already in the group, so 63 more make 64. The channel at index 64 is then the
    // first one too many.
    for (int i = 1; i < 64; ++i)
        ASSERT_TRUE(group->AddCamera(Channel(i), -1)) << i;
    FakeChannel* extra = Channel(64);
    EXPECT_FALSE(group->AddCamera(extra, -1));
    EXPECT_EQ(LastCode(), 212);
    // The refusal must come without a trace: no observer left on the channel, and its release
    // still up to the caller.
    EXPECT_EQ(extra->ObserverCount(), 0);
    Refused(extra);
    // Counts the rows of this group alone, because the other group stored a camera too.
    EXPECT_EQ(RowCount("Camera", "GroupID = " + std::to_string(group->GetID())), 64);
}

TEST_F(ElementTest, AddsFailWhenTheLargestIDCannotBeRead)
{
    // A new ID drawn from a failed read would collide with an existing row.
    ASSERT_TRUE(GetEntityDBConn()->Execute("ALTER TABLE Camera RENAME TO CameraAside"));
    FakeChannel* channel = Channel(0);
    EXPECT_FALSE(group->AddCamera(channel, -1));
    EXPECT_EQ(LastCode(), 1);
    EXPECT_EQ(channel->ObserverCount(), 0);
    ASSERT_TRUE(GetEntityDBConn()->Execute("ALTER TABLE CameraAside RENAME TO Camera"));
    // The same channel can be added once the table is back, with no new hand-out, because the
    // failed add neither kept nor released it.
    EXPECT_TRUE(group->AddCamera(channel, -1));

    ASSERT_TRUE(GetEntityDBConn()->Execute("ALTER TABLE Grouping RENAME TO GroupingAside"));
    EXPECT_FALSE(Manager()->AddGroup("Unnumbered", -1));
    EXPECT_EQ(LastCode(), 1);
    ASSERT_TRUE(GetEntityDBConn()->Execute("ALTER TABLE GroupingAside RENAME TO Grouping"));
}

TEST_F(ElementTest, AddsFailWhenTheNextIDWouldPassTheLargestInt)
{
    // Rows at the largest ID, in a group the manager has not loaded.
    const char* const rows[] = {
        "INSERT INTO Grouping (ID, Name) VALUES (2147483647, 'Last')",
        "INSERT INTO Camera (ID, GroupID) VALUES (2147483647, 2147483647)",
        "INSERT INTO AlarmInputNode (ID, GroupID) VALUES (2147483647, 2147483647)",
        "INSERT INTO DecodeOutputNode (ID, GroupID) VALUES (2147483647, 2147483647)",
    };
    for (const char* row : rows)
        ASSERT_TRUE(EntityDB()->Execute(row)) << row;
    // The outputs come from a device of their own, since the fixture's device has just channels
    // and alarm inputs.
    FakeDecodeOutput* output = decode.AddDevice(60, "Dec", 1, 0).outputs[0].get();

    // One entry for each table with the add that has to fail and the code it gives. The adds that
    // take a device release it themselves on refusal, since the group did not take it over.
    const struct
    {
        const char* table;
        std::function<bool()> add;
        int code;
    } cases[] = {
        {"Grouping", [&] { return bool(Manager()->AddGroup("Next", -1)); }, 200},
        {"Camera",
         [&] {
             FakeChannel* channel = Channel(0);
             const bool added = bool(group->AddCamera(channel, -1));
             if (!added)
                 Refused(channel);
             return added;
         },
         201},
        {"AlarmInputNode",
         [&] {
             FakeAlarmInput* input = AlarmInput(0);
             const bool added = bool(group->AddAlarmInput(input, -1));
             if (!added)
                 encode.ReleaseAlarmInput(input);
             return added;
         },
         202},
        {"DecodeOutputNode",
         [&] {
             ++output->handOuts;
             const bool added = bool(group->AddDecodeOutput(output, -1));
             if (!added)
                 decode.ReleaseDecodeOutput(output);
             return added;
         },
         203},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const int before = RowCount(c.table);
        EXPECT_FALSE(c.add());
        EXPECT_EQ(LastCode(), c.code);
        EXPECT_EQ(RowCount(c.table), before);
        // 2147483647 plus one would typically wrap round to a negative number, so a row with an ID
        // below 0 would show that the overflow had been stored.
        EXPECT_EQ(RowCount(c.table, "ID < 0"), 0);
    }
}

TEST_F(ElementTest, AllGroupsTogetherHoldAtMost1024OfAKind)
{
    // One transaction round the whole loop spares a separate commit for each of the 1024 inserts.
    EXPECT_TRUE(GroupingSession::BeginTransaction());
    for (int g = 0; g < 16; ++g) {
        FakeEncodeManager::Device& d = encode.AddDevice(100 + g, "Dev" + std::to_string(g), 64, 0);
        // The fixture's own group is the first of the 16, and each takes 64 cameras, so the total
        // of 1024 is reached without passing the limit of a single group.
        GroupRef full = g == 0 ? group : Manager()->AddGroup("Full" + std::to_string(g), -1);
        for (auto& channel : d.channels) {
            ++channel->handOuts;
            ASSERT_TRUE(full->AddCamera(channel.get(), -1));
        }
    }
    EXPECT_TRUE(GroupingSession::CommitTransaction());
    EXPECT_EQ(Manager()->GetCameraCount(), 1024u);
    EXPECT_TRUE(Manager()->IsCameraCountFull());

    // This group is empty, so the refusal can come only from the limit on the total. The code
    // tells the two apart: 201 here, 212 for a full group.
    GroupRef roomy = Manager()->AddGroup("Roomy", -1);
    FakeChannel* channel = Channel(0);
    EXPECT_FALSE(roomy->AddCamera(channel, -1));
    EXPECT_EQ(LastCode(), 201);
    Refused(channel);
    ASSERT_TRUE(Drain());
}

TEST_F(ElementTest, DeleteCameraRenumbersDetachesAndTellsThePlugins)
{
    CameraRef k = group->AddCamera(Channel(0), -1);
    CameraRef l = group->AddCamera(Channel(1), -1);
    CameraRef m = group->AddCamera(Channel(2), -1);
    ASSERT_TRUE(Drain());
    // Drops the notes of the three adds so that the count at the end covers the deletion alone.
    groupRecorder.Clear();

    EXPECT_FALSE(group->DeleteCamera(9999));
    EXPECT_EQ(LastCode(), 207);
    // Deletes the middle camera, so the last one has to move from place 2 to 1, which Order checks
    // along with the IDs.
    ASSERT_TRUE(group->DeleteCamera(l->GetID()));
    EXPECT_EQ(Order(group), (std::vector<int>{k->GetID(), m->GetID()}));
    EXPECT_EQ(RowCount("Camera", "ID = " + std::to_string(l->GetID())), 0);
    EXPECT_EQ(registry.deletedCameras, (std::vector<int>{l->GetID()}));
    // The channel is released by the deletion itself, while this test still holds a reference to
    // the camera. Waiting for the last reference would keep the device bound for as long as a
    // caller kept the camera.
    EXPECT_EQ(device->channels[1]->releases, 1);
    EXPECT_EQ(device->channels[1]->ObserverCount(), 0);

    // The caller still holds it: readable, refuses changes without a code.
    Base::Error::SetLastError(0, 77);
    EXPECT_FALSE(l->IsValid());
    EXPECT_EQ(l->GetName(), "D_Ch2");
    EXPECT_EQ(l->GetSequence(), -1);
    EXPECT_EQ(l->GetSMSID(), -1);
    EXPECT_FALSE(l->SetName("X"));
    EXPECT_FALSE(l->SetSequence(3));
    EXPECT_EQ(l->GetGroupID(), -1);
    EXPECT_EQ(LastCode(), 77);
    l = nullptr;

    ASSERT_TRUE(Drain());
    const auto notes = groupRecorder.Params();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].kind, IGroupObserver::CameraRemoved);
    // A removed camera has no place any more, so its notification carries -1 instead of the old
    // position.
    EXPECT_EQ(notes[0].position, -1);
}

TEST_F(ElementTest, DeleteAllCamerasDeletesEveryRowWithOneNotificationEach)
{
    for (int i = 0; i < 3; ++i)
        group->AddCamera(Channel(i), -1);
    ASSERT_TRUE(Drain());
    groupRecorder.Clear();
    ASSERT_TRUE(group->DeleteAllCameras());
    EXPECT_EQ(group->GetCameraCount(), 0u);
    EXPECT_EQ(RowCount("Camera"), 0);
    ASSERT_TRUE(Drain());
    // The cameras go in a single call, but observers still hear of them one at a time.
    EXPECT_EQ(groupRecorder.Params().size(), 3u);
}

// Every alarm input or decode output of a group goes in one write: a delete
// the store refuses keeps them all, in memory, bound and stored, and says why.
TEST_F(ElementTest, DeletingAllOfAKindIsOneWrite)
{
    auto& decoder = decode.AddDevice(60, "Dec", 2, 0);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(group->AddAlarmInput(AlarmInput(i), -1));
        ++decoder.outputs[i]->handOuts;
        ASSERT_TRUE(group->AddDecodeOutput(decoder.outputs[i].get(), -1));
    }
    // The table lets one body test both kinds. The bound function adds up the observers on the two
    // devices, which gives 2 while both elements are attached and 0 once both are gone.
    const struct
    {
        const char* table;
        std::function<unsigned()> count;
        std::function<WriteAnswer()> deleteAll;
        std::function<int()> bound;
    } kinds[] = {
        {"AlarmInputNode", [&] { return group->GetAlarmInputCount(); }, [&] { return group->DeleteAllAlarmInputs(); },
         [&] { return device->alarmInputs[0]->ObserverCount() + device->alarmInputs[1]->ObserverCount(); }},
        {"DecodeOutputNode", [&] { return group->GetDecodeOutputCount(); },
         [&] { return group->DeleteAllDecodeOutputs(); },
         [&] { return decoder.outputs[0]->ObserverCount() + decoder.outputs[1]->ObserverCount(); }},
    };
    for (const auto& kind : kinds) {
        for (const testsupport::Refusal& refusal : testsupport::StoreWriteRefusals()) {
            SCOPED_TRACE(std::string(kind.table) + ", " + refusal.label);
            {
                // The store refuses writes just within this block. The checks after it and the
                // delete that has to succeed run once the fault has been lifted.
                testsupport::CRefusingVolume volume(Base::FileUtil::GetCurExeDirUtf8(), refusal.fault, refusal.value);
                const WriteAnswer answer = kind.deleteAll();
                EXPECT_FALSE(answer);
                // The answer has to carry the system error of the injected fault, so that a caller
                // can say why the delete failed.
                EXPECT_EQ(answer.Stored().Failure().systemErrno, refusal.systemErrno);
            }
            EXPECT_EQ(kind.count(), 2u);
            EXPECT_EQ(kind.bound(), 2);
            EXPECT_EQ(RowCount(kind.table), 2);
        }
        // The same call goes through as soon as the store accepts writes, so the refused attempts
        // before it left nothing behind that would block it.
        ASSERT_TRUE(kind.deleteAll()) << kind.table;
        EXPECT_EQ(kind.count(), 0u);
        EXPECT_EQ(kind.bound(), 0);
        EXPECT_EQ(RowCount(kind.table), 0);
    }
    ASSERT_TRUE(Drain());
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(device->alarmInputs[i]->Balanced());
        EXPECT_TRUE(decoder.outputs[i]->Balanced());
    }
}

TEST_F(ElementTest, MoveCameraToReordersWithinTheGroup)
{
    CameraRef k = group->AddCamera(Channel(0), -1);
    CameraRef l = group->AddCamera(Channel(1), -1);
    CameraRef m = group->AddCamera(Channel(2), -1);
    ASSERT_TRUE(Drain());
    groupRecorder.Clear();

    EXPECT_TRUE(group->MoveCameraTo(l->GetID(), 0));
    EXPECT_EQ(Order(group), (std::vector<int>{l->GetID(), k->GetID(), m->GetID()}));
    // The camera is already at place 0. The call succeeds but changes nothing, and it sends no
    // notification.
    EXPECT_TRUE(group->MoveCameraTo(l->GetID(), 0));
    // -1 means the end of the list, and the notification gives the place reached, which is 2 here.
    EXPECT_TRUE(group->MoveCameraTo(l->GetID(), -1));
    EXPECT_EQ(Order(group), (std::vector<int>{k->GetID(), m->GetID(), l->GetID()}));
    EXPECT_FALSE(group->MoveCameraTo(4242, 0));
    EXPECT_EQ(LastCode(), 207);

    ASSERT_TRUE(Drain());
    const auto notes = groupRecorder.Params();
    // Three successful moves and one for an unknown camera make two notes, since only a real
    // change of place is reported.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].kind, IGroupObserver::CameraMoved);
    EXPECT_EQ(notes[0].position, 0);
    EXPECT_EQ(notes[1].position, 2);
}

TEST_F(ElementTest, CameraSettersCheckTheirValuesAndWriteChangesOnly)
{
    CameraRef camera = group->AddCamera(Channel(0), -1);
    const int id = camera->GetID();
    struct Case
    {
        // A pointer to the setter, so that the loop below can run the same checks on different
        // setters.
        WriteAnswer (CCamera::*set)(int);
        int value;
        bool accepted;
    };
    // The protocol values have a gap: 5 is accepted while 3 and 4 are refused, so a plain check
    // against an upper bound would not do.
    const Case cases[] = {
        {&CCamera::SetStreamType, 1, true},    {&CCamera::SetStreamType, 2, false},
        {&CCamera::SetProtocolType, 5, true},  {&CCamera::SetProtocolType, 3, false},
        {&CCamera::SetProtocolType, 4, false}, {&CCamera::SetSMSID, 4, true},
    };
    for (const Case& c : cases) {
        // Clears the last code so that 0 after an accepted value means that this call set none.
        Base::Error::ClearLastError();
        EXPECT_EQ(static_cast<bool>(((*camera).*c.set)(c.value)), c.accepted) << c.value;
        EXPECT_EQ(LastCode(), c.accepted ? 0 : 3) << c.value;
    }
    // The three columns run together as 1, 5 and 4. The refused values came after accepted ones
    // for stream and protocol, so this also shows that they did not reach the row.
    EXPECT_EQ(CameraRow("StreamType || ProtocolType || SMSID", id), "154");

    // An unchanged value writes nothing: the row keeps what was put there.
    ASSERT_TRUE(EntityDB()->Execute("UPDATE Camera SET StreamType = 0 WHERE ID = " + std::to_string(id)));
    // The camera still holds 1 in memory and compares against that, so it does not notice the 0
    // that was put into the row behind its back.
    EXPECT_TRUE(camera->SetStreamType(1));
    EXPECT_EQ(CameraRow("StreamType", id), "0");
    EXPECT_TRUE(camera->SetSMSID(-1));
    EXPECT_EQ(CameraRow("SMSID", id), "-1");

    CameraRecorder recorder;
    camera->AddObserver(&recorder);
    EXPECT_TRUE(camera->SetName("Gate"));
    EXPECT_TRUE(camera->SetName("Gate"));
    EXPECT_EQ(CameraRow("Name", id), "Gate");
    ASSERT_TRUE(Drain());
    // Two calls with the same name give one note, since the second changes nothing.
    ASSERT_EQ(recorder.Params().size(), 1u);
    EXPECT_EQ(recorder.Params()[0].kind, 4);
    EXPECT_EQ(recorder.Params()[0].name, "Gate");
    camera->RemoveObserverAndWait(&recorder);
}

TEST_F(ElementTest, ChannelEventsReachObserversAtOnceOnTheDeviceThread)
{
    FakeChannel* channel = Channel(0);
    CameraRef camera = group->AddCamera(channel, -1);
    CameraRecorder recorder;
    camera->AddObserver(&recorder);

    channel->Fire(3);
    // Being enabled and being online are separate states: after event 3 the channel is offline but
    // still enabled.
    EXPECT_TRUE(camera->IsChannelEnabled());
    EXPECT_FALSE(camera->IsChannelOnline());
    channel->Fire(2);
    channel->Fire(1);
    EXPECT_FALSE(camera->IsChannelEnabled());
    EXPECT_FALSE(camera->IsChannelOnline());
    channel->Fire(4);
    channel->Fire(5);
    channel->Fire(0);
    EXPECT_TRUE(camera->IsChannelEnabled());

    // Read without draining first, because device events are passed on within the Fire call. Six
    // events make four notes; events 4 and 5 reach no observer.
    const auto notes = recorder.Params();
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0].kind, 3);
    EXPECT_EQ(notes[2].kind, 1);
    EXPECT_EQ(notes[3].kind, 0);
    EXPECT_EQ(recorder.Threads()[0], std::this_thread::get_id());

    // Removed from the device: the hub is asked to delete it, nobody is told.
    channel->Fire(6);
    EXPECT_FALSE(camera->IsChannelEnabled());
    // The camera does not delete itself from within its device's callback. It hands the request to
    // the hub with its group and its own ID, and the fake hub merely records it.
    ASSERT_EQ(hub.requests.size(), 1u);
    EXPECT_EQ(hub.requests[0].kind, 'c');
    EXPECT_EQ(hub.requests[0].groupID, group->GetID());
    EXPECT_EQ(hub.requests[0].id, camera->GetID());
    EXPECT_EQ(recorder.Params().size(), 4u);
    camera->RemoveObserverAndWait(&recorder);
}

TEST_F(ElementTest, InfoRecordsComeFromTheDeviceOrFromTheStoredValues)
{
    CameraRef camera = group->AddCamera(Channel(5), -1);
    CameraStruct bound = camera->GetCameraInfo();
    EXPECT_EQ(bound.pid, "EncodeDevicePlugin");
    EXPECT_EQ(bound.deviceName, "D");
    EXPECT_EQ(bound.loginID, 7);
    EXPECT_EQ(bound.deviceText, "SN-D");
    EXPECT_EQ(bound.deviceOption, 5);
    EXPECT_EQ(bound.loginInfo.port, 8000);
    EXPECT_EQ(bound.group.groupName, "G");
    EXPECT_EQ(bound.cameraName, "D_Ch6");
    EXPECT_EQ(bound.channelID, 1005);
    EXPECT_EQ(bound.channelNo, 6);
    EXPECT_TRUE(bound.online);

    // Loaded from its row, not bound: the camera's name stands in the device name field.
    const int id = camera->GetID();
    // Lets go of the old camera before the reload, then fetches the object that was newly built
    // from the row.
    camera = nullptr;
    Reload();
    camera = Manager()->GetCamera(id);
    ASSERT_TRUE(camera);
    CameraStruct unbound = camera->GetCameraInfo();
    EXPECT_EQ(unbound.pid, "EncodeDevicePlugin");
    EXPECT_EQ(unbound.cameraID, id);
    EXPECT_EQ(unbound.deviceName, "D_Ch6");
    EXPECT_TRUE(unbound.cameraName.empty());
    EXPECT_EQ(unbound.loginID, -1);
    // The record and the getter differ for an unbound camera: the record holds option 1, while
    // GetDeviceOption below returns -1.
    EXPECT_EQ(unbound.deviceOption, 1);
    EXPECT_EQ(unbound.group.groupID, group->GetID());
    EXPECT_EQ(camera->GetLoginID(), -1);
    EXPECT_EQ(camera->GetDeviceOption(), -1);
    EXPECT_FALSE(camera->UpdateNameFromDevice());

    // Bound again as the plug-in loader does; a second binding is refused.
    FakeChannel* channel = Channel(5);
    EXPECT_TRUE(Manager()->AttachCameraDevice(id, channel));
    // The camera is already bound, so this further hand-out is refused and the test has to give it
    // back.
    FakeChannel* second = Channel(5);
    EXPECT_FALSE(camera->AttachDevice(second));
    EXPECT_EQ(LastCode(), 3);
    Refused(second);
    EXPECT_EQ(camera->GetLoginID(), 7);
    // An unknown camera ID must not release the channel either. Its hand-out already belongs to
    // the bound camera, and a release here would upset the balance that TearDown checks.
    EXPECT_FALSE(Manager()->AttachCameraDevice(9999, channel));
    EXPECT_EQ(LastCode(), 207);
}

TEST_F(ElementTest, AlarmInputRenamesFromItsDeviceAndReportsDeviceEvents)
{
    FakeAlarmInput* input = AlarmInput(0);
    CGroup::AlarmInputRef node = group->AddAlarmInput(input, -1);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetName(), "D_In1");
    AlarmInputRecorder recorder;
    node->AddObserver(&recorder);

    EXPECT_TRUE(node->SetName("x"));
    EXPECT_TRUE(node->UpdateNameFromDevice());
    EXPECT_EQ(node->GetName(), "D_In1");
    // From here on the fake device has no name to offer. The update fails and sends nothing, which
    // is why two notes are expected and not three.
    input->hasName = false;
    EXPECT_FALSE(node->UpdateNameFromDevice());
    ASSERT_TRUE(Drain());
    auto notes = recorder.Params();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].kind, 2);
    EXPECT_EQ(notes[0].name, "x");
    EXPECT_EQ(notes[1].name, "D_In1");
    recorder.Clear();

    // The device and the observers number their events differently: device event 2 arrives as kind
    // 3, with the extra values passed along.
    input->Fire(2, 4, 5, 6);
    input->Fire(1);
    EXPECT_FALSE(node->IsOnline());
    // Event 3 means that the input is gone from the device. As with cameras, the hub gets a
    // request, here of kind 'a', and the observers get no note.
    input->Fire(3);
    ASSERT_EQ(hub.requests.size(), 1u);
    EXPECT_EQ(hub.requests[0].kind, 'a');
    notes = recorder.Params();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].kind, 3);
    EXPECT_EQ(notes[0].value3, 6);
    EXPECT_EQ(notes[1].kind, 1);
    node->RemoveObserverAndWait(&recorder);

    const AlarmInputStruct info = node->GetAlarmInputInfo();
    EXPECT_EQ(info.absAlarmInputID, 1000);
    EXPECT_EQ(info.alarmInputStatus, 2);
}

TEST_F(ElementTest, AlarmInputLimitsAndANullDevice)
{
    // A null alarm input is refused without setting a code, so the marker 77 stays. AddCamera
    // differs and sets 3 for null.
    Base::Error::SetLastError(0, 77);
    EXPECT_FALSE(group->AddAlarmInput(nullptr, -1));
    EXPECT_EQ(LastCode(), 77);

    EXPECT_TRUE(GroupingSession::BeginTransaction());
    // One input more than a group takes, so the last one meets the limit. Its refusal has a code
    // of its own, 213, next to 212 for cameras.
    FakeEncodeManager::Device& many = encode.AddDevice(50, "Many", 0, 65);
    for (int i = 0; i < 64; ++i) {
        ++many.alarmInputs[i]->handOuts;
        ASSERT_TRUE(group->AddAlarmInput(many.alarmInputs[i].get(), -1)) << i;
    }
    EXPECT_TRUE(GroupingSession::CommitTransaction());
    ++many.alarmInputs[64]->handOuts;
    EXPECT_FALSE(group->AddAlarmInput(many.alarmInputs[64].get(), -1));
    EXPECT_EQ(LastCode(), 213);
    encode.ReleaseAlarmInput(many.alarmInputs[64].get());
    // Unloads within the test so that the group has let go of the inputs before the loop checks
    // them. The fixture's tear-down does not look at this device.
    Manager()->Unload();
    for (const auto& input : many.alarmInputs)
        EXPECT_TRUE(input->Balanced() && input->ObserverCount() == 0);
}

TEST_F(ElementTest, DecodeOutputsPlainAndOnAMatrix)
{
    auto& decoder = decode.AddDevice(60, "Dec", 2, 0);
    auto& matrix = cascading.AddDecodeSubsystem(61, 62, "Matrix", 1);
    FakeDecodeOutput* plain = decoder.outputs[0].get();
    FakeSubsystemDecodeOutput* onMatrix = matrix.outputs[0].get();
    ++plain->handOuts;
    ++onMatrix->handOuts;

    CGroup::DecodeOutputRef output = group->AddDecodeOutput(plain, -1);
    CGroup::DecodeOutputRef subsystem = group->AddDecodeOutput(onMatrix, 0); // takes the sub-system branch
    ASSERT_TRUE(output && subsystem);
    EXPECT_EQ(output->GetName(), "Dec_Out1");
    EXPECT_EQ(subsystem->GetName(), "Out1") << "a matrix output is named without its device";
    EXPECT_TRUE(subsystem->IsSubsystemElement());
    // The matrix output was inserted at place 0, which moved the plain one to 1.
    EXPECT_EQ(output->GetSequence(), 1);
    EXPECT_EQ(RowInt("SELECT IsSubsystem FROM DecodeOutputNode WHERE ID = " + std::to_string(subsystem->GetID())), 1);

    const DecodeOutputStruct info = subsystem->GetDecodeOutputInfo();
    EXPECT_TRUE(info.isSubsystem);
    EXPECT_EQ(info.decodeOutputNo, 1);
    EXPECT_EQ(info.group.groupName, "G");
    // The cast shows that the add picked the sub-system class, whose extra location fields are
    // read below.
    auto* node = dynamic_cast<CSubsystemDecodeOutputNode*>(subsystem.get());
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetSubsystemDecodeOutputInfo().location.value[4], 5);
    EXPECT_EQ(node->GetLocation2(), 2);

    // The same output with a second hand-out. It is refused as a duplicate and goes back to the
    // decode manager, which keeps the balance checked at the end right.
    FakeDecodeOutput* again = decoder.outputs[0].get();
    ++again->handOuts;
    EXPECT_FALSE(group->AddDecodeOutput(again, -1));
    EXPECT_EQ(LastCode(), 206);
    decode.ReleaseDecodeOutput(again);

    class Observer : public IDecodeOutputObserver, public Recorder<IDecodeOutputObserver::Param>
    {
    public:
        void UpdateDecodeOutputState(const Param& param) override { Record(param); }
    } observer;
    output->AddObserver(&observer);
    plain->Fire(1);
    EXPECT_FALSE(output->IsOnline());
    plain->Fire(0);
    // Event 2 takes the output offline and asks the hub to delete it, but sends no note. That is
    // why three events leave two notes.
    plain->Fire(2);
    EXPECT_FALSE(output->IsOnline());
    ASSERT_EQ(observer.Params().size(), 2u);
    EXPECT_EQ(observer.Params()[0].kind, 1);
    EXPECT_EQ(observer.Params()[1].kind, 0);
    ASSERT_EQ(hub.requests.size(), 1u);
    EXPECT_EQ(hub.requests[0].kind, 'd');
    EXPECT_EQ(hub.requests[0].id, output->GetID());
    // The observer is a local object, so it has to be removed, with the wait, before the test
    // leaves its scope.
    output->RemoveObserverAndWait(&observer);

    // Accepted because the output is bound to its device. After the deletion the same call is
    // refused, and the state falls back to its default.
    EXPECT_TRUE(output->SetDecodeOutputParam(1));
    ASSERT_TRUE(group->DeleteDecodeOutput(output->GetID()));
    EXPECT_FALSE(group->DeleteDecodeOutput(output->GetID()));
    EXPECT_EQ(LastCode(), 209);
    EXPECT_FALSE(output->SetDecodeOutputParam(1));
    EXPECT_EQ(output->GetDecodeOutputState(), 1) << "unbound default";
    EXPECT_TRUE(plain->Balanced());
    EXPECT_EQ(plain->ObserverCount(), 0);
    output = nullptr;
    subsystem = nullptr;
    Manager()->Unload();
    EXPECT_TRUE(onMatrix->Balanced());
    EXPECT_EQ(onMatrix->ObserverCount(), 0);
}

// A decode output renames with one notice and one row write a change, binds
// one device at a time, and once detached answers its defaults and hands its
// device back; a deleted one takes no name.
TEST_F(ElementTest, DecodeOutputAttachRenameAndNotices)
{
    auto& decoder = decode.AddDevice(70, "Dec", 2, 0);
    FakeDecodeOutput* first = decoder.outputs[0].get();
    FakeDecodeOutput* second = decoder.outputs[1].get();
    ++first->handOuts;
    CGroup::DecodeOutputRef output = group->AddDecodeOutput(first, -1);
    ASSERT_TRUE(output);
    class Observer : public IDecodeOutputObserver, public Recorder<IDecodeOutputObserver::Param>
    {
    public:
        void UpdateDecodeOutputState(const Param& param) override { Record(param); }
    } observer;
    output->AddObserver(&observer);
    const std::string nameRow = "SELECT Name FROM DecodeOutputNode WHERE ID = " + std::to_string(output->GetID());

    struct Rename
    {
        std::string name;
        bool notice;
    };
    // The second entry repeats the current name, so it must succeed without a notice. The recorder
    // is cleared in each round so that the count belongs to that rename alone.
    for (const Rename& r : {Rename{"Hall TV", true}, Rename{"Hall TV", false}, Rename{"Lobby wall", true}}) {
        observer.Clear();
        EXPECT_TRUE(output->SetName(r.name));
        ASSERT_TRUE(Drain());
        EXPECT_EQ(output->GetName(), r.name);
        EXPECT_EQ(dbtest::Scalar(EntityDB(), nameRow), r.name);
        ASSERT_EQ(observer.Params().size(), r.notice ? 1u : 0u) << r.name;
        if (r.notice) {
            EXPECT_EQ(observer.Params()[0].kind, 2);
            EXPECT_EQ(observer.Params()[0].name, r.name);
            EXPECT_EQ(observer.Params()[0].decodeOutputID, output->GetID());
        }
    }

    // The refused attach leaves this hand-out with the test, which returns it below. The first
    // device stays bound throughout, and a null device is refused with the same code.
    ++second->handOuts;
    EXPECT_FALSE(output->AttachDevice(second)) << "one device at a time";
    EXPECT_EQ(LastCode(), 3);
    decode.ReleaseDecodeOutput(second);
    EXPECT_FALSE(output->AttachDevice(nullptr));
    EXPECT_EQ(LastCode(), 3);
    EXPECT_TRUE(output->IsBoundTo(first));

    // Detaching releases the device and takes the observer off it, but the output stays in its
    // group and keeps its name.
    output->DetachDevice();
    EXPECT_FALSE(output->IsBoundTo(first));
    EXPECT_TRUE(first->Balanced());
    EXPECT_EQ(first->ObserverCount(), 0);
    EXPECT_EQ(output->GetDecodeOutputState(), 1) << "unbound default";
    EXPECT_FALSE(output->SetDecodeOutputParam(1));

    // DetachDevice gave back the earlier hand-out, so binding the same device again needs a new
    // one.
    ++first->handOuts;
    ASSERT_TRUE(output->AttachDevice(first));
    EXPECT_TRUE(output->IsBoundTo(first));
    EXPECT_TRUE(output->IsOnline());
    // A bound output answers with the state of its device, here 0, where the unbound default above
    // was 1.
    EXPECT_EQ(output->GetDecodeOutputState(), 0);
    EXPECT_TRUE(output->SetDecodeOutputParam(1));
    observer.Clear();
    first->Fire(1);
    ASSERT_EQ(observer.Params().size(), 1u);
    EXPECT_EQ(observer.Params()[0].kind, 1);
    output->RemoveObserverAndWait(&observer);

    ASSERT_TRUE(group->DeleteDecodeOutput(output->GetID()));
    EXPECT_FALSE(output->SetName("Gone"));
    // The deleted output keeps its last name for those who still hold it, and the refused rename
    // does not touch it.
    EXPECT_EQ(output->GetName(), "Lobby wall");
    EXPECT_TRUE(first->Balanced());
}

TEST_F(ElementTest, LoadRenumbersRowsAndPicksTheClassByIsSubsystem)
{
    const std::string g = std::to_string(group->GetID());
    // The stored sequences are 9, 5 and 9. Camera 2 comes first with 5, the tie between 1 and 3
    // goes by ID, and the three are numbered 0, 1 and 2 in memory.
    ASSERT_TRUE(EntityDB()->Execute("INSERT INTO Camera (ID, GroupID, Name, ChannelID, PID, IsSubsystem, StreamType, "
                                    "ProtocolType, SMSID, Sequence) VALUES (1, " +
                                    g +
                                    ", 'a', 1, 'P', 0, 1, 2, 3, 9), "
                                    "(2, " +
                                    g + ", 'b', 2, 'P', 1, 0, 0, -1, 5), (3, " + g + ", 'c', 3, 'P', 0, 0, 0, -1, 9)"));
    ASSERT_TRUE(EntityDB()->Execute("INSERT INTO AlarmInputNode (ID, GroupID, Name, AbsAlarmInputID, PID, IsSubsystem, "
                                    "Sequence) VALUES (1, " +
                                    g + ", 'i', 4, 'P', 1, 0)"));
    group = nullptr;
    Reload();
    group = Manager()->FindGroupByName("G");
    ASSERT_TRUE(group);
    std::vector<CameraRef> cameras;
    group->GetCameraList(cameras);
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_EQ(cameras[0]->GetName(), "b");
    EXPECT_TRUE(cameras[0]->IsSubsystemElement());
    EXPECT_FALSE(cameras[1]->IsSubsystemElement());
    EXPECT_EQ(cameras[1]->GetSMSID(), 3);
    EXPECT_EQ(cameras[2]->GetSequence(), 2);
    EXPECT_EQ(CameraRow("Sequence", 2), "5") << "loading writes nothing";
    // The alarm input's row has IsSubsystem set to 1, yet it loads as a plain input. Among the
    // rows loaded here, the column picks the class for cameras alone.
    EXPECT_FALSE(group->GetAlarmInput(1)->IsSubsystemElement());

    // A server that no camera uses changes nothing; one that a camera uses is
    // cleared in memory (the server's delete cleared the rows in its write).
    Manager()->ClearCamerasSMS(42);
    EXPECT_EQ(cameras[1]->GetSMSID(), 3);
    Manager()->ClearCamerasSMS(3);
    EXPECT_EQ(cameras[1]->GetSMSID(), -1);
    // ClearCamerasSMS changes the cameras in memory and leaves the row at 3.
    EXPECT_EQ(CameraRow("SMSID", 1), "3");
    // The server's delete resets the camera rows that refer to it. Both halves are needed, or
    // memory and database would disagree about the camera's server.
    EXPECT_TRUE(SMSSession::Delete(3));
    EXPECT_EQ(CameraRow("SMSID", 1), "-1");
}

TEST_F(ElementTest, LoadGivesEachGroupItsOwnRowsInTheirOrder)
{
    const std::string g = std::to_string(group->GetID());
    const std::string h = std::to_string(Manager()->AddGroup("H", -1)->GetID());
    // The groups' rows interleaved, each group's out of its order, and a row of no group.
    ASSERT_TRUE(EntityDB()->Execute("INSERT INTO Camera (ID, GroupID, Name, ChannelID, PID, IsSubsystem, StreamType, "
                                    "ProtocolType, SMSID, Sequence) VALUES (1, " +
                                    g + ", 'a', 1, 'P', 0, 0, 0, -1, 2), (2, " + h +
                                    ", 'b', 2, 'P', 0, 0, 0, -1, 0), (3, " + g +
                                    ", 'c', 3, 'P', 0, 0, 0, -1, 0), (4, " + h +
                                    ", 'd', 4, 'P', 0, 0, 0, -1, 1), (5, 999, 'e', 5, 'P', 0, 0, 0, -1, 0)"));
    // The input with the lower ID belongs to the second group, so handing out rows in ID order
    // without looking at GroupID would mix them up.
    ASSERT_TRUE(EntityDB()->Execute("INSERT INTO AlarmInputNode (ID, GroupID, Name, AbsAlarmInputID, PID, IsSubsystem, "
                                    "Sequence) VALUES (1, " +
                                    h + ", 'i', 4, 'P', 0, 0), (2, " + g + ", 'j', 5, 'P', 0, 0)"));
    ASSERT_TRUE(EntityDB()->Execute("INSERT INTO DecodeOutputNode (ID, GroupID, Name, AbsDecodeOutputID, PID, "
                                    "IsSubsystem, Sequence) VALUES (1, " +
                                    h + ", 'o', 1, 'P', 0, 1), (2, " + h + ", 'p', 2, 'P', 0, 0), (3, " + g +
                                    ", 'q', 3, 'P', 0, 0)"));
    group = nullptr;
    Reload();
    // Takes any of the element lists, since it relies on nothing but GetID.
    const auto ids = [](const auto& list) {
        std::vector<int> out;
        for (const auto& element : list)
            out.push_back(element->GetID());
        return out;
    };
    // The expected IDs follow the stored sequences. In G, camera 3 has 0 and camera 1 has 2; Order
    // also checks that the gap between them is closed to 0 and 1. In H, decode output 2 has 0 and
    // comes before output 1.
    const struct
    {
        const char* name;
        std::vector<int> cameras, alarmInputs, decodeOutputs;
    } cases[] = {{"G", {3, 1}, {2}, {3}}, {"H", {2, 4}, {1}, {2, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GroupRef loaded = Manager()->FindGroupByName(c.name);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(Order(loaded), c.cameras);
        std::vector<CGroup::AlarmInputRef> inputs;
        loaded->GetAlarmInputList(inputs);
        EXPECT_EQ(ids(inputs), c.alarmInputs);
        std::vector<CGroup::DecodeOutputRef> outputs;
        loaded->GetDecodeOutputList(outputs);
        EXPECT_EQ(ids(outputs), c.decodeOutputs);
    }
    // Camera 5 names group 999, which does not exist, so it is not loaded at all.
    EXPECT_FALSE(Manager()->GetCamera(5));
    // TearDown needs a group to remove its observer from.
    group = Manager()->FindGroupByName("G");
}

TEST(ElementRecordTest, DeviceRecordTakesItsValuesInFieldOrder)
{
    // A record without values uses -1 for unknown IDs and codes, but the start channel is 0.
    const AbstractDeviceStruct empty;
    EXPECT_EQ(empty.deviceID, -1);
    EXPECT_EQ(empty.deviceCategory, -1);
    EXPECT_EQ(empty.loginID, -1);
    EXPECT_EQ(empty.deviceTypeCode, -1);
    EXPECT_EQ(empty.startChannel, 0);

    DeviceLoginInfo login;
    login.address = "10.0.0.9";
    login.port = 8000;
    // The numbers all differ, so two integer arguments in the wrong order would show up below. The
    // sub-system flag is not among the arguments and stays false.
    const AbstractDeviceStruct record("P", 3, "NVR", 2, 4, login, 11, "SN", 16, 33, true);
    EXPECT_EQ(record.pid, "P");
    EXPECT_FALSE(record.isSubsystem);
    EXPECT_EQ(record.deviceID, 3);
    EXPECT_EQ(record.deviceName, "NVR");
    EXPECT_EQ(record.deviceCategory, 2);
    EXPECT_EQ(record.deviceSubType, 4);
    EXPECT_EQ(record.loginInfo, login);
    EXPECT_EQ(record.loginID, 11);
    EXPECT_EQ(record.serialNumber, "SN");
    EXPECT_EQ(record.deviceTypeCode, 16);
    EXPECT_EQ(record.startChannel, 33);
    EXPECT_TRUE(record.flag);
}

} // namespace
} // namespace entitytest
