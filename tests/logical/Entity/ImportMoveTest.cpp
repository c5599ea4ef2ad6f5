// The group manager's element operations: moves between groups, deletions by
// ID, lookups by device, detaching every device, and the import of a device.

#include <functional>

#include "Base/FileUtil.h"
#include "EntityTestSupport.h"
#include "tests/support/FaultVfs.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Config/Permission.h"
#include "logical/System/DatabaseSession/UserSession.h"

namespace entitytest {
namespace {

// Runs device imports and the moves, deletions and lookups of single elements through the manager,
// using fake devices. The fakes count hand-outs, releases and bound observers, which lets the
// tests prove that a channel, input or output goes back once, whether it was kept, refused or
// deleted. Import results are read from the manager's records after Drain(), and stored results
// from the tables. Several tests put a refusing volume under the store and expect memory, rows and
// observers to be unchanged. The move tests share a second fixture with two groups, the first of
// which holds three cameras.
typedef CGroupManager::GroupRef GroupRef;
typedef CGroup::CameraRef CameraRef;

class ImportMoveTest : public EntityTest
{
protected:
    // Imports and waits for the record.
    IGroupManagerObserver::Param Import(int deviceID, const std::string& pid, int category = 0, bool* result = nullptr)
    {
        // Without this, a record of an earlier import could be taken for the one of this call.
        managerRecorder.Clear();
        const bool ok = static_cast<bool>(
            Manager()->ImportGroup(deviceID, pid, static_cast<Device::DeviceCategory>(category), false));
        if (result)
            *result = ok;
        EXPECT_TRUE(Drain());
        const auto notes = managerRecorder.Params();
        EXPECT_FALSE(notes.empty());
        // A new group posts its own GroupAdded record before the import record, so the last one is
        // the result. If nothing arrived, the check above has already failed and a blank record
        // spares back() on an empty list.
        return notes.empty() ? IGroupManagerObserver::Param(-1) : notes.back();
    }

    // The kept argument is how many of the objects may still be bound to an element. For 70
    // channels of which 64 were taken, the observers must add up to 64; after an unload they must
    // add up to 0. An object refused or released must also have its hand-outs balanced.
    template <class Objects>
    static void ExpectHandedBackOnce(const Objects& objects, std::size_t kept)
    {
        std::size_t bound = 0;
        for (const auto& object : objects) {
            EXPECT_TRUE(object->Balanced());
            bound += object->ObserverCount();
        }
        EXPECT_EQ(bound, kept);
    }
};

TEST_F(ImportMoveTest, RightsOnACameraGoWithItOnEveryPath)
{
    auto& device = encode.AddDevice(1, "Cams", 4, 0);
    // Rights live in the system database, which the fixture does not empty.
    dbtest::ClearTables(GetSystemDBConn(), {"UserPermission"});
    auto grant = [](int cameraID) {
        EXPECT_TRUE(UserPermissionSession::Insert({UserPermissionInfo(Permission::Preview, cameraID, -1, ""),
                                                   UserPermissionInfo(Permission::Record, cameraID, -1, "")},
                                                  9));
    };
    // Counts the rows by camera ID alone, whichever permission they grant. After grant() there are
    // two of them.
    auto rights = [](int cameraID) {
        return dbtest::ScalarInt(GetSystemDBConn(),
                                 "SELECT COUNT(*) FROM UserPermission WHERE IParam = " + std::to_string(cameraID));
    };
    struct Case
    {
        const char* what;
        std::function<void(const GroupRef&, int cameraID)> remove;
    };
    // Four different ways to lose a camera. They differ in who is asked: the group itself, the
    // manager with group and ID, the manager with the ID alone, and the manager deleting the whole
    // group.
    const Case cases[] = {
        {"deleted from its group", [](const GroupRef& g, int id) { EXPECT_TRUE(g->DeleteCamera(id)); }},
        {"its channel removed",
         [](const GroupRef& g, int id) { EXPECT_TRUE(Manager()->DeleteCameraFromGroup(g->GetID(), id)); }},
        {"deleted by ID", [](const GroupRef&, int id) { EXPECT_TRUE(Manager()->DeleteCamera(id)); }},
        {"its group deleted", [](const GroupRef& g, int) { EXPECT_TRUE(Manager()->DeleteGroup(g->GetID())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroupRef group = Manager()->AddGroup(c.what, -1);
        ASSERT_TRUE(group);
        FakeChannel* channel = device.channels[0].get();
        // The test passes the channel to the group itself, so it also counts the hand-out that an
        // import would cause by fetching the channel.
        ++channel->handOuts;
        CameraRef camera = group->AddCamera(channel, -1);
        ASSERT_TRUE(camera);
        const int id = camera->GetID();
        // From here the ID is enough. Dropping the reference lets the removal run with no outside
        // holder of the camera.
        camera = nullptr;
        grant(id);
        c.remove(group, id);
        EXPECT_EQ(0, rights(id));
        // The last case has already deleted the group. The held reference still answers GetID(),
        // so the lookup tells whether there is a group left to delete.
        if (Manager()->GetGroup(group->GetID())) {
            EXPECT_TRUE(Manager()->DeleteGroup(group->GetID()));
        }
    }

    // Rights left behind for the next ID (a crash between the two databases)
    // are not given to the camera an import makes there.
    const int next = RowInt("SELECT COALESCE(MAX(ID), 0) + 1 FROM Camera");
    // No camera row is left at this point, so MAX(ID) is null and next is 1. The rights are
    // planted before any camera has that ID.
    grant(next);
    Import(1, "EncodeDevicePlugin");
    // Confirms that one of the four imported cameras really got the planted ID. Without this
    // check, the zero below could come from a wrong guess of the ID.
    EXPECT_EQ(1, RowCount("Camera", "ID = " + std::to_string(next)));
    EXPECT_EQ(0, rights(next));
}

TEST_F(ImportMoveTest, ImportOfAnUnknownPluginFailsWith103)
{
    // Starts as true so that the false below must come from the call.
    bool result = true;
    const auto record = Import(1, "NoSuchPlugin", 0, &result);
    EXPECT_FALSE(result);
    EXPECT_EQ(record.kind, IGroupManagerObserver::ImportFailed);
    EXPECT_EQ(record.deviceID, 1);
    EXPECT_EQ(record.devicePID, "NoSuchPlugin");
    EXPECT_EQ(record.errorCode, Base::Error::ErrorCode(0, 103));
}

TEST_F(ImportMoveTest, ImportOfTooManyChannelsKeeps64AndHandsTheRestBackOnce)
{
    auto& device = encode.AddDevice(3, "NVR", 70, 2);
    bool result = false;
    const auto record = Import(3, "EncodeDevicePlugin", 0, &result);
    EXPECT_TRUE(result);
    EXPECT_EQ(record.kind, IGroupManagerObserver::ImportFinished);
    EXPECT_EQ(record.deviceID, 3);
    EXPECT_EQ(record.createdGroupName, "NVR");
    EXPECT_EQ(record.importedCameras.size(), 64u);
    ASSERT_EQ(record.failedCameras.size(), 6u);
    // The fakes number channels as device ID times 1000 plus index, so 3064 is index 64 of device
    // 3, the first channel after the 64 that fit.
    EXPECT_EQ(record.failedCameras[0].channelID, 3064);
    EXPECT_EQ(record.importedAlarmInputs.size(), 2u);
    // A partly filled import still returns true and finishes. The code 212 of the full group and
    // the failed list tell the caller about the six left out.
    EXPECT_EQ(record.errorCode, Base::Error::ErrorCode(0, 212));

    GroupRef group = Manager()->FindGroupByName("NVR");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetCameraCount(), 64u);
    EXPECT_EQ(RowCount("Camera"), 64);
    std::vector<CameraRef> list;
    group->GetCameraList(list);
    std::vector<int> ids;
    for (const CameraRef& camera : list)
        ids.push_back(camera->GetID());
    // The record lists the cameras in the order in which the group holds them.
    EXPECT_EQ(ids, record.importedCameras);
    ExpectHandedBackOnce(device.channels, 64);
    ExpectHandedBackOnce(device.alarmInputs, 2);

    Manager()->Unload();
    // The unload releases the 64 channels that were kept. The six refused ones went back during
    // the import and must not be released again here.
    ExpectHandedBackOnce(device.channels, 0);
    ExpectHandedBackOnce(device.alarmInputs, 0);
}

TEST_F(ImportMoveTest, ImportingADeviceTwiceAddsNothingAndReportsNoDuplicates)
{
    auto& device = encode.AddDevice(4, "DVR", 8, 2);
    const auto first = Import(4, "EncodeDevicePlugin");
    EXPECT_EQ(first.importedCameras.size(), 8u);

    const auto again = Import(4, "EncodeDevicePlugin");
    EXPECT_EQ(again.kind, IGroupManagerObserver::ImportFinished);
    // No channel was new, so no group was made for the second import.
    EXPECT_TRUE(again.createdGroupName.empty());
    EXPECT_TRUE(again.importedCameras.empty());
    EXPECT_TRUE(again.importedAlarmInputs.empty());
    // Elements that exist already count neither as imported nor as failed, which keeps the error
    // code at 0.
    EXPECT_TRUE(again.failedCameras.empty());
    EXPECT_TRUE(again.failedAlarmInputs.empty());
    EXPECT_EQ(again.errorCode, Base::Error::ErrorCode(0, 0));
    EXPECT_EQ(Manager()->GetGroupCount(), 1u);
    // The second import fetches the same channels again, and those hand-outs must go back too. The
    // observers stay at 8 and do not become 16.
    ExpectHandedBackOnce(device.channels, 8);
    ExpectHandedBackOnce(device.alarmInputs, 2);
}

TEST_F(ImportMoveTest, ImportWithoutRoomForAGroupHandsEverythingBack)
{
    EXPECT_TRUE(GroupingSession::BeginTransaction());
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(Manager()->AddGroup("G" + std::to_string(i), -1));
    // The transaction has to be closed before the import, which makes a write of its own.
    EXPECT_TRUE(GroupingSession::CommitTransaction());
    auto& device = encode.AddDevice(6, "New", 5, 3);
    bool result = true;
    const auto record = Import(6, "EncodeDevicePlugin", 0, &result);
    EXPECT_FALSE(result);
    EXPECT_EQ(record.kind, IGroupManagerObserver::ImportFailed);
    EXPECT_EQ(record.errorCode, Base::Error::ErrorCode(0, 200));
    // The import fails because it gets no group, and no channel or input may stay bound after
    // that.
    ExpectHandedBackOnce(device.channels, 0);
    ExpectHandedBackOnce(device.alarmInputs, 0);
}

TEST_F(ImportMoveTest, ImportStopsAtTheInstallationLimit)
{
    EXPECT_TRUE(GroupingSession::BeginTransaction());
    for (int g = 0; g < 16; ++g) {
        // Fifteen groups of 64 make 960 cameras and the last group adds 60, which gives 1020. Four
        // places are then left under a limit of 1024.
        const int count = g < 15 ? 64 : 60;
        auto& filler = encode.AddDevice(100 + g, "Filler" + std::to_string(g), count, 0);
        GroupRef group = Manager()->AddGroup("F" + std::to_string(g), -1);
        for (auto& channel : filler.channels) {
            ++channel->handOuts;
            ASSERT_TRUE(group->AddCamera(channel.get(), -1));
        }
    }
    EXPECT_TRUE(GroupingSession::CommitTransaction());
    ASSERT_EQ(Manager()->GetCameraCount(), 1020u);

    auto& device = encode.AddDevice(5, "Cam", 10, 0);
    const auto record = Import(5, "EncodeDevicePlugin");
    // Ten channels meet four free places, so four are imported and six fail. The new group itself
    // is far from its own limit of 64.
    EXPECT_EQ(record.importedCameras.size(), 4u);
    EXPECT_EQ(record.failedCameras.size(), 6u);
    // Unlike the full group, which reports 212, this limit leaves the code at 0. A caller learns
    // of the missing cameras from the failed list alone.
    EXPECT_EQ(record.errorCode, Base::Error::ErrorCode(0, 0));
    ExpectHandedBackOnce(device.channels, 4);
}

TEST_F(ImportMoveTest, ImportFailuresAndTheOtherDeviceKinds)
{
    // A decode device with alarm inputs and no outputs gets its group from the alarm inputs.
    auto& decoder = decode.AddDevice(8, "Decoder", 0, 2);
    auto record = Import(8, "DecodeDevicePlugin", 1);
    EXPECT_EQ(record.createdGroupName, "Decoder");
    EXPECT_EQ(record.importedAlarmInputs.size(), 2u);
    ExpectHandedBackOnce(decoder.alarmInputs, 2);

    // A failed fetch reports the plug-in's error.
    encode.AddDevice(9, "Broken", 2, 0);
    encode.failChannelFetch = true;
    // The import must pass this error on unchanged, so nothing it does between the failed fetch
    // and its record may replace the code.
    Base::Error::SetLastError(1, 47);
    managerRecorder.Clear();
    EXPECT_FALSE(Manager()->ImportGroup(9, "EncodeDevicePlugin", Device::EncodeDevice, false));
    ASSERT_TRUE(Drain());
    // A single record means that no group was added before the fetch failed.
    ASSERT_EQ(managerRecorder.Params().size(), 1u);
    EXPECT_EQ(managerRecorder.Params()[0].kind, IGroupManagerObserver::ImportFailed);
    EXPECT_EQ(managerRecorder.Params()[0].errorCode, Base::Error::ErrorCode(1, 47));

    // A cascading server without sub-systems: false, nothing posted.
    managerRecorder.Clear();
    EXPECT_FALSE(Manager()->ImportGroup(20, "CascadingServerPlugin", Device::CascadingServer, false));
    ASSERT_TRUE(Drain());
    EXPECT_TRUE(managerRecorder.Params().empty());

    // With sub-systems: one record per sub-system, sub-system elements made.
    auto& encoder = cascading.AddEncodeSubsystem(21, 31, "Matrix-E", 3);
    auto& outputs = cascading.AddDecodeSubsystem(21, 32, "Matrix-D", 2);
    managerRecorder.Clear();
    EXPECT_TRUE(Manager()->ImportGroup(21, "CascadingServerPlugin", Device::CascadingServer, false));
    ASSERT_TRUE(Drain());
    const auto notes = managerRecorder.Params();
    // The records come in pairs, a GroupAdded and then the import result, one pair per sub-system.
    // The results are therefore at 1 and 3, in the order in which the sub-systems were added.
    ASSERT_EQ(notes.size(), 4u) << "two added groups, two import records";
    // The record names the sub-system, 31, and not the cascading server, 21, that was passed in.
    EXPECT_EQ(notes[1].deviceID, 31);
    EXPECT_EQ(notes[1].importedCameras.size(), 3u);
    EXPECT_EQ(notes[3].importedDecodeOutputs.size(), 2u);
    CameraRef camera = Manager()->GetCamera(notes[1].importedCameras[0]);
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->IsSubsystemElement());
    EXPECT_EQ(camera->GetName(), "Matrix-E_Ch1");
    EXPECT_EQ(Manager()->GetDecodeOutput(notes[3].importedDecodeOutputs[0])->GetName(), "Out1");
    // The camera is released before the unload, so the test holds no element while the manager
    // lets go of them.
    camera = nullptr;
    Manager()->Unload();
    ExpectHandedBackOnce(encoder.channels, 0);
    ExpectHandedBackOnce(outputs.outputs, 0);
}

// A device's import is one write: refused at any of its writes (the commit's
// flush among them), it leaves no group, element or row behind, is told by
// its answer with the store's error, claims nothing to the observers and
// hands every resource back.
TEST_F(ImportMoveTest, AnImportTheStoreRefusesLeavesNothing)
{
    // The three devices cover different first elements of a new group: Door has alarm inputs
    // alone, Yard starts with cameras, and Wall starts with decode outputs.
    auto& door = encode.AddDevice(11, "Door", 0, 2);
    auto& yard = encode.AddDevice(12, "Yard", 2, 2);
    auto& wall = decode.AddDevice(13, "Wall", 2, 2);
    struct Import
    {
        const char* name;
        int id;
        const char* pid;
        int category;
        // The group's elements once imported, and how many the device has.
        std::function<unsigned(const GroupRef&)> count;
        unsigned elements;
        std::function<bool()> handedBack;
    };
    // Returns a result instead of raising a failure, so the caller can report it together with its
    // own message.
    const auto unbound = [](const auto& objects) {
        for (const auto& object : objects)
            if (!object->Balanced() || object->ObserverCount() != 0)
                return false;
        return true;
    };
    const Import imports[] = {
        {"Door", 11, "EncodeDevicePlugin", 0, [](const GroupRef& g) { return g->GetAlarmInputCount(); }, 2,
         [&] { return unbound(door.alarmInputs); }},
        {"Yard", 12, "EncodeDevicePlugin", 0,
         [](const GroupRef& g) { return g->GetCameraCount() + g->GetAlarmInputCount(); }, 4,
         [&] { return unbound(yard.channels) && unbound(yard.alarmInputs); }},
        {"Wall", 13, "DecodeDevicePlugin", 1,
         [](const GroupRef& g) { return g->GetDecodeOutputCount() + g->GetAlarmInputCount(); }, 4,
         [&] { return unbound(wall.outputs) && unbound(wall.alarmInputs); }},
    };
    // Joins the counts of the four tables into one string to compare. With Door stored and nothing
    // else, it reads "1 0 2 0": one group, no cameras, two alarm inputs, no decode outputs.
    const auto rows = [] {
        return std::to_string(RowCount("Grouping")) + " " + std::to_string(RowCount("Camera")) + " " +
               std::to_string(RowCount("AlarmInputNode")) + " " + std::to_string(RowCount("DecodeOutputNode"));
    };
    // Refused by the volume: false, and nothing left of it; taken (past
    // the import's last write): true, and stored whole.
    const auto importOn = [&](const Import& import, const testsupport::Refusal& refusal) {
        SCOPED_TRACE(std::string(import.name) + ", " + refusal.label + " " + std::to_string(refusal.value));
        // The state is taken before the fault, because imports of earlier devices stay stored and
        // the tables are not empty for the later ones.
        const std::string before = rows();
        const unsigned groups = Manager()->GetGroupCount();
        managerRecorder.Clear();
        WriteAnswer answer;
        {
            // The volume is restored at the end of this block, before the rows are counted below.
            testsupport::CRefusingVolume volume(Base::FileUtil::GetCurExeDirUtf8(), refusal.fault, refusal.value);
            answer = Manager()->ImportGroup(import.id, import.pid, static_cast<Device::DeviceCategory>(import.category),
                                            false);
        }
        EXPECT_TRUE(Drain());
        if (answer) {
            const GroupRef group = Manager()->FindGroupByName(import.name);
            EXPECT_TRUE(group && import.count(group) == import.elements) << "stored whole";
            return true;
        }
        // A code of 0 together with a failed answer tells the two kinds of refusal apart: the
        // entity model sets a code, while the store leaves it at 0 and gives its own failure.
        EXPECT_EQ(answer.Code(), 0) << "the store's refusal, not a code of the entity model";
        EXPECT_EQ(answer.Stored().Failure().systemErrno, refusal.systemErrno) << answer.Stored().Failure().message;
        EXPECT_FALSE(Manager()->FindGroupByName(import.name)) << "a group in memory";
        EXPECT_EQ(Manager()->GetGroupCount(), groups);
        EXPECT_EQ(rows(), before) << "rows in the store";
        // An ImportFailed record is allowed. What must not appear is a claim that a group or an
        // element exists.
        for (const auto& note : managerRecorder.Params()) {
            EXPECT_NE(note.kind, IGroupManagerObserver::GroupAdded);
            EXPECT_NE(note.kind, IGroupManagerObserver::ImportFinished);
            EXPECT_TRUE(note.importedCameras.empty() && note.importedAlarmInputs.empty() &&
                        note.importedDecodeOutputs.empty());
        }
        EXPECT_TRUE(import.handedBack()) << "every resource handed back once";
        return false;
    };
    for (const Import& import : imports) {
        // This fault hits the commit, after the rows were written within the transaction, so it
        // checks that finished work is undone as well.
        EXPECT_FALSE(importOn(import, {"the commit's flush", ZUT_FAULT_SYNC_ERROR, 1, EIO}));
        bool taken = false;
        // Moves the fault one write further on each pass. If an import makes n writes, the faults
        // at 1 to n refuse it, and the one at n + 1 is never reached, so the import succeeds and
        // ends the loop. The bound of 100 stops a run that never succeeds.
        for (unsigned long long write = 1; !taken && write < 100; ++write)
            taken = importOn(import, {"an I/O error at write", ZUT_FAULT_IO_ERROR, write, EIO});
        EXPECT_TRUE(taken) << import.name << " never got past its writes";
    }
    // The checks so far could have been met from memory. After the reload, the groups and their
    // elements come from the rows.
    Reload();
    for (const Import& import : imports) {
        const GroupRef group = Manager()->FindGroupByName(import.name);
        ASSERT_TRUE(group) << import.name;
        EXPECT_EQ(import.count(group), import.elements) << import.name;
    }
}

TEST_F(ImportMoveTest, ImportSkipsNullEntriesOfAPluginList)
{
    auto& device = encode.AddDevice(7, "Gappy", 2, 0);
    // The fake puts a null at the head of its channel list, so the import meets it before any real
    // channel.
    encode.leadingNull = true;
    const auto record = Import(7, "EncodeDevicePlugin");
    EXPECT_EQ(record.kind, IGroupManagerObserver::ImportFinished);
    EXPECT_EQ(record.createdGroupName, "Gappy");
    EXPECT_EQ(record.importedCameras.size(), 2u);
    // A null entry is passed over without a trace: it is neither a camera nor a failure, and the
    // two real channels still arrive.
    EXPECT_TRUE(record.failedCameras.empty());
    ExpectHandedBackOnce(device.channels, 2);
}

// The IDs of a group's elements of a kind, in their order.
template <class Ref>
std::vector<int> IDsOf(const GroupRef& group, bool (CGroup::*list)(std::vector<Ref>&) const)
{
    // The list method comes in as a member pointer, from which Ref is deduced, so one helper
    // serves alarm inputs and decode outputs.
    std::vector<Ref> elements;
    ((*group).*list)(elements);
    std::vector<int> ids;
    for (const Ref& element : elements)
        ids.push_back(element->GetID());
    return ids;
}

// Adds two groups, A with three cameras and B empty, on a device with enough channels to fill a
// group. The device belongs to the fake manager of the base fixture, so the plain pointer stays
// usable until that fixture is destroyed.
class MoveTest : public ImportMoveTest
{
protected:
    void SetUp() override
    {
        // The base must run first: it installs the fake devices and loads the manager that the
        // groups are added to.
        ImportMoveTest::SetUp();
        device = &encode.AddDevice(1, "D", 70, 2);
        a = Manager()->AddGroup("A", -1);
        b = Manager()->AddGroup("B", -1);
        for (int i = 0; i < 3; ++i)
            cameras.push_back(a->AddCamera(Hand(device->channels[i].get()), -1));
    }
    void TearDown() override
    {
        // The references go before the base's teardown, whose Drain() waits for deleted entities
        // to be destroyed. Held cameras or groups would keep that from happening.
        a = b = nullptr;
        cameras.clear();
        ImportMoveTest::TearDown();
        // Checked after the unload, so each move test also proves that no channel stays bound at
        // its end.
        ExpectHandedBackOnce(device->channels, 0);
    }
    // Counts the hand-out of an object that the test passes on itself, so that the later release
    // has a counterpart.
    template <class T>
    static T* Hand(T* object)
    {
        ++object->handOuts;
        return object;
    }

    FakeEncodeManager::Device* device = nullptr;
    GroupRef a, b;
    std::vector<CameraRef> cameras;
};

TEST_F(MoveTest, MoveBetweenGroupsChangesTheRowAndNotifiesBoth)
{
    GroupRecorder fromA, toB;
    ASSERT_TRUE(Drain()); // the adds of the fixture are told before the observers come
    a->AddObserver(&fromA);
    b->AddObserver(&toB);
    const int id = cameras[0]->GetID();
    EXPECT_TRUE(Manager()->MoveCamera(id, a->GetID(), b->GetID(), -1));
    EXPECT_EQ(cameras[0]->GetGroupID(), b->GetID());
    EXPECT_EQ(cameras[0]->GetGroupName(), "B");
    // The second camera moves up into the gap, and the moved one becomes the first of the empty
    // group B. Both are therefore at 0.
    EXPECT_EQ(cameras[1]->GetSequence(), 0);
    EXPECT_EQ(cameras[0]->GetSequence(), 0);
    EXPECT_EQ(RowInt("SELECT GroupID FROM Camera WHERE ID = " + std::to_string(id)), b->GetID());
    // The move keeps the camera object and its tie to the channel. It is not a deletion followed
    // by a new add.
    EXPECT_TRUE(device->channels[0]->HasObserver(cameras[0].get()));

    // An alarm input put at the end is reported with its real position.
    CGroup::AlarmInputRef input = a->AddAlarmInput(Hand(device->alarmInputs[0].get()), -1);
    EXPECT_TRUE(Manager()->MoveAlarmInput(input->GetID(), a->GetID(), b->GetID(), -1));

    ASSERT_TRUE(Drain());
    // The observers are removed before the records are read and before the recorders leave the
    // stack.
    a->RemoveObserverAndWait(&fromA);
    b->RemoveObserverAndWait(&toB);
    const auto left = fromA.Params();
    const auto arrived = toB.Params();
    ASSERT_EQ(arrived.size(), 2u);
    EXPECT_EQ(left[0].kind, IGroupObserver::CameraRemoved);
    EXPECT_EQ(arrived[0].kind, IGroupObserver::CameraAdded);
    // A camera moved to the end is reported with the requested -1, so an observer must read -1 as
    // the end of the list.
    EXPECT_EQ(arrived[0].position, -1);
    EXPECT_EQ(arrived[1].kind, IGroupObserver::AlarmInputAdded);
    EXPECT_EQ(arrived[1].position, 0);
}

TEST_F(MoveTest, MoveRefusalsLeaveTheCameraWhereItWas)
{
    const int id = cameras[1]->GetID();
    // Within the group it is a move-within.
    EXPECT_TRUE(Manager()->MoveCamera(id, a->GetID(), a->GetID(), 0));
    EXPECT_EQ(cameras[1]->GetSequence(), 0);

    // The source group must really hold the camera. B does not, so the answer is the code of an
    // element not found.
    EXPECT_FALSE(Manager()->MoveCamera(id, b->GetID(), a->GetID(), 0));
    EXPECT_EQ(LastCode(), 207);
    EXPECT_FALSE(Manager()->MoveCamera(id, a->GetID(), 777, 0));
    EXPECT_EQ(LastCode(), 211);

    // The same channel is already in B.
    ASSERT_TRUE(b->AddCamera(Hand(device->channels[1].get()), -1));
    EXPECT_FALSE(Manager()->MoveCamera(id, a->GetID(), b->GetID(), 0));
    EXPECT_EQ(LastCode(), 204);

    // B is full.
    EXPECT_TRUE(GroupingSession::BeginTransaction());
    // Channels 3 to 65 are 63 cameras. With channel 1, added above, B reaches its limit of 64.
    for (int i = 3; i < 66; ++i)
        ASSERT_TRUE(b->AddCamera(Hand(device->channels[i].get()), -1));
    EXPECT_TRUE(GroupingSession::CommitTransaction());
    // Uses the third camera, because the second would be refused as a duplicate of channel 1 and
    // never show the full group.
    EXPECT_FALSE(Manager()->MoveCamera(cameras[2]->GetID(), a->GetID(), b->GetID(), 0));
    EXPECT_EQ(LastCode(), 212);
    EXPECT_EQ(cameras[2]->GetGroupID(), a->GetID());
    EXPECT_EQ(a->GetCameraCount(), 3u);
}

TEST_F(MoveTest, AMoveIntoADeletedGroupLeavesTheCameraWhereItWas)
{
    CameraRef moved = cameras[1];
    const int id = moved->GetID();
    ASSERT_TRUE(Manager()->DeleteGroup(b->GetID())); // b is still held, but no longer valid

    // Called on the group itself with the held reference. The manager takes group IDs and would
    // not find the deleted B, so this is the way to reach the check for an invalid target.
    EXPECT_EQ(a->MoveCameraInto(*b, id, 0).Code(), 2);
    EXPECT_TRUE(moved->IsValid());
    EXPECT_EQ(a->GetCamera(id), moved);
    EXPECT_EQ(moved->GetSequence(), 1) << "at its old position";
    EXPECT_EQ(moved->GetGroupID(), a->GetID());
    EXPECT_EQ(RowInt("SELECT GroupID FROM Camera WHERE ID = " + std::to_string(id)), a->GetID());
    EXPECT_TRUE(device->channels[1]->HasObserver(moved.get()));
    // The channel was not released and bound again on the way: the refusal comes without any
    // release.
    EXPECT_EQ(device->channels[1]->releases, 0);
}

// An alarm input or a decode output moved within its group or into another
// is stored at once, its group and both orders in one write: the rows hold
// what memory holds with no unload to write them (a kill -9 keeps the move).
// Refused by the store, the answer carries its cause and neither memory,
// nor the rows, nor the observers change.
TEST_F(MoveTest, AlarmInputAndDecodeOutputMovesAreStoredAtOnceOrNotAtAll)
{
    auto& panel = encode.AddDevice(2, "Panel", 0, 3);
    auto& decoder = decode.AddDevice(60, "Dec", 3, 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(a->AddAlarmInput(Hand(panel.alarmInputs[i].get()), -1));
        ASSERT_TRUE(a->AddDecodeOutput(Hand(decoder.outputs[i].get()), -1));
    }
    // One entry per kind of element, with its table, its list and its move, so the same steps run
    // for both kinds.
    const struct
    {
        const char* table;
        std::function<std::vector<int>(const GroupRef&)> ids;
        std::function<WriteAnswer(int id, const GroupRef& source, const GroupRef& target, int position)> move;
    } kinds[] = {
        {"AlarmInputNode", [](const GroupRef& g) { return IDsOf(g, &CGroup::GetAlarmInputList); },
         [](int id, const GroupRef& s, const GroupRef& t, int at) {
             return Manager()->MoveAlarmInput(id, s->GetID(), t->GetID(), at);
         }},
        {"DecodeOutputNode", [](const GroupRef& g) { return IDsOf(g, &CGroup::GetDecodeOutputList); },
         [](int id, const GroupRef& s, const GroupRef& t, int at) {
             return Manager()->MoveDecodeOutput(id, s->GetID(), t->GetID(), at);
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.table);
        // Each group's elements: in memory, and as the next start reads the rows.
        const auto shown = [&] {
            std::string text;
            for (const GroupRef& g : {a, b}) {
                text += g->GetName() + ":";
                for (int id : kind.ids(g))
                    text += " " + std::to_string(id);
                text += "; ";
            }
            return text;
        };
        // Builds the same text as shown(), but from the rows. The inner query sorts before the IDs
        // are joined, and each ID gets a leading space. An empty group joins to null, which IFNULL
        // turns into nothing, so a start with IDs 1, 2 and 3 reads "A: 1 2 3; B:; " on both sides.
        const auto kept = [&] {
            std::string text;
            for (const GroupRef& g : {a, b})
                text += g->GetName() + ":" +
                        dbtest::Scalar(EntityDB(), "SELECT IFNULL(group_concat(' ' || ID, ''), '') FROM (SELECT ID "
                                                   "FROM " +
                                                       std::string(kind.table) + " WHERE GroupID = " +
                                                       std::to_string(g->GetID()) + " ORDER BY Sequence, ID)") +
                        "; ";
            return text;
        };
        const std::vector<int> ids = kind.ids(a);
        ASSERT_EQ(ids.size(), 3u);
        const std::string name = std::string(" ") + kind.table;
        // The second move starts from the result of the first. With IDs 1, 2 and 3, the first
        // gives A: 3 1 2, and the second takes the 3, now at the front, into B and leaves A: 1 2.
        const struct
        {
            const char* what;
            std::function<WriteAnswer()> move;
            std::string after;
        } moves[] = {
            {"the last before the first", [&] { return kind.move(ids[2], a, a, 0); },
             "A: " + std::to_string(ids[2]) + " " + std::to_string(ids[0]) + " " + std::to_string(ids[1]) + "; B:; "},
            {"the first into another group", [&] { return kind.move(ids[2], a, b, -1); },
             "A: " + std::to_string(ids[0]) + " " + std::to_string(ids[1]) + "; B: " + std::to_string(ids[2]) + "; "},
        };
        for (const auto& move : moves) {
            SCOPED_TRACE(move.what);
            const std::string before = shown();
            // Memory and rows must agree before the fault, or a later match would prove nothing.
            ASSERT_EQ(kept(), before);
            for (const testsupport::Refusal& refusal : testsupport::StoreWriteRefusals()) {
                SCOPED_TRACE(refusal.label);
                // Notifications of earlier changes must have run before the recorders are
                // attached, or they would be counted against the refused move.
                ASSERT_TRUE(Drain());
                managerRecorder.Clear();
                GroupRecorder fromA, toB;
                a->AddObserver(&fromA);
                b->AddObserver(&toB);
                WriteAnswer answer;
                {
                    testsupport::CRefusingVolume volume(Base::FileUtil::GetCurExeDirUtf8(), refusal.fault,
                                                        refusal.value);
                    answer = move.move();
                }
                EXPECT_FALSE(answer);
                EXPECT_EQ(answer.Code(), 0);
                EXPECT_EQ(answer.Stored().Failure().systemErrno, refusal.systemErrno);
                EXPECT_EQ(shown(), before);
                EXPECT_EQ(kept(), before);
                ASSERT_TRUE(Drain());
                // The recorders belong to this pass of the loop and have to be detached before it
                // ends.
                a->RemoveObserverAndWait(&fromA);
                b->RemoveObserverAndWait(&toB);
                EXPECT_TRUE(fromA.Params().empty() && toB.Params().empty()) << "observers told of a move not made";
            }
            // The same move without the fault succeeds, so the refusals left nothing that stands
            // in its way.
            ASSERT_TRUE(move.move());
            EXPECT_EQ(shown(), move.after);
            EXPECT_EQ(kept(), move.after) << "stored at once";
        }
    }
}

TEST_F(MoveTest, DeletionsByIDAndLookupsByDevice)
{
    const int id = cameras[2]->GetID();
    GroupRef group;
    CameraRef camera;
    // The number 1002 is index 2 of device 1, which the fixture put into A as the third camera.
    EXPECT_TRUE(Manager()->FindCameraByDevice(group, camera, 1002, "EncodeDevicePlugin"));
    EXPECT_EQ(camera, cameras[2]);
    EXPECT_EQ(group, a);
    // The plug-in name is part of the key: the same channel number under another plug-in is not
    // found.
    EXPECT_FALSE(Manager()->FindCameraByDevice(group, camera, 1002, "Other"));
    EXPECT_TRUE(Manager()->GetGroupCamera(group, camera, a->GetID(), id));
    // The camera exists, but a lookup with a group succeeds just for the group that holds it.
    EXPECT_FALSE(Manager()->GetGroupCamera(group, camera, b->GetID(), id));
    std::vector<CameraRef> list;
    EXPECT_FALSE(Manager()->GetGroupCameraList(list, 999));
    EXPECT_TRUE(Manager()->GetGroupCameraList(list, a->GetID()));
    EXPECT_EQ(list.size(), 3u);

    // As the network data hub does it: the wrong group fails, the ID alone works.
    EXPECT_FALSE(Manager()->DeleteCameraFromGroup(b->GetID(), id));
    EXPECT_EQ(LastCode(), 207);
    EXPECT_FALSE(Manager()->DeleteCameraFromGroup(999, id));
    EXPECT_EQ(LastCode(), 211);
    EXPECT_TRUE(Manager()->DeleteCamera(id));
    EXPECT_FALSE(Manager()->DeleteCamera(id));
    EXPECT_EQ(LastCode(), 207);
    // The channel is released at the deletion although the test still holds the camera. It does
    // not wait for the last reference.
    EXPECT_EQ(device->channels[2]->releases, 1);
    EXPECT_EQ(device->channels[2]->ObserverCount(), 0);
}

// The look-ups by device answer from an index: it follows every move,
// delete and add.
TEST_F(MoveTest, LookupsByDeviceFollowMovesDeletionsAndAdds)
{
    const std::string pid = "EncodeDevicePlugin";
    GroupRef group;
    CameraRef camera;
    CGroupManager::AlarmInputRef input;
    ASSERT_TRUE(Manager()->FindCameraByDevice(group, camera, 1001, pid));
    EXPECT_EQ(group, a);
    // Cameras and alarm inputs share the number range. The camera with 1000 is in A already, so a
    // lookup that mixed the kinds would find something here.
    EXPECT_FALSE(Manager()->FindAlarmInputByDevice(group, input, 1000, pid));

    ASSERT_TRUE(Manager()->MoveCamera(cameras[1]->GetID(), a->GetID(), b->GetID(), 0));
    ASSERT_TRUE(Manager()->FindCameraByDevice(group, camera, 1001, pid));
    // The index must return the new group with the same camera object.
    EXPECT_EQ(group, b);
    EXPECT_EQ(camera, cameras[1]);

    ASSERT_TRUE(Manager()->DeleteCamera(cameras[1]->GetID()));
    EXPECT_FALSE(Manager()->FindCameraByDevice(group, camera, 1001, pid));
    // Removing one camera must leave the entry of its neighbour on the same device in place.
    EXPECT_TRUE(Manager()->FindCameraByDevice(group, camera, 1002, pid));

    const CGroupManager::AlarmInputRef added = b->AddAlarmInput(Hand(device->alarmInputs[0].get()), -1);
    ASSERT_TRUE(added);
    ASSERT_TRUE(Manager()->FindAlarmInputByDevice(group, input, 1000, pid));
    EXPECT_EQ(group, b);
    // An element added after the load is found at once, without a reload.
    EXPECT_EQ(input, added);
    EXPECT_FALSE(Manager()->FindAlarmInputByDevice(group, input, 1000, "Other"));
}

TEST_F(MoveTest, DeleteGroupDeletesItsElementsAndHandsTheirObjectsBack)
{
    a->AddAlarmInput(Hand(device->alarmInputs[0].get()), -1);
    ASSERT_TRUE(Manager()->DeleteGroup(a->GetID()));
    // The fixture still holds the three cameras, yet their channels are already free of observers.
    ExpectHandedBackOnce(device->channels, 0);
    ExpectHandedBackOnce(device->alarmInputs, 0);
    EXPECT_EQ(RowCount("Camera"), 0);
    EXPECT_EQ(RowCount("AlarmInputNode"), 0);
    // The registry is told of the three cameras. The alarm input is not counted in this list.
    EXPECT_EQ(registry.deletedCameras.size(), 3u);
    for (const CameraRef& camera : cameras)
        EXPECT_FALSE(camera->IsValid());
}

TEST_F(MoveTest, DetachAllDevicesHandsEveryObjectBackAndKeepsTheRows)
{
    // Puts the third camera first, so that the order kept in the rows differs from the order of
    // the adds.
    ASSERT_TRUE(Manager()->MoveCamera(cameras[2]->GetID(), a->GetID(), a->GetID(), 0));
    Manager()->DetachAllDevices();
    ExpectHandedBackOnce(device->channels, 0);
    // Detaching empties the groups in memory but leaves both groups and the three rows, so a later
    // load can build the cameras again.
    EXPECT_EQ(a->GetCameraCount(), 0u);
    EXPECT_EQ(Manager()->GetGroupCount(), 2u);
    EXPECT_EQ(RowCount("Camera"), 3);
    EXPECT_EQ(RowInt("SELECT Sequence FROM Camera WHERE ID = " + std::to_string(cameras[2]->GetID())), 0);
    // A camera still held after the detach belongs to no group and answers -1.
    EXPECT_EQ(cameras[0]->GetGroupID(), -1);
}

} // namespace
} // namespace entitytest
