// Groups and the group manager's group operations.

#include <functional>
#include <utility>

#include "Base/FileUtil.h"
#include "EntityTestSupport.h"
#include "logical/Entity/EntityServices.h"
#include "tests/support/FaultVfs.h"

namespace entitytest {
namespace {

// Runs group adds, deletes, moves, renames and lookups through the manager and compares the groups
// in memory with the rows of the Grouping table and with the records the observers receive.
// Notifications arrive on another thread, so a test calls Drain() before it reads a recorder. An
// error code is read with LastCode() straight after the refused call, before another call can
// replace it. The fixture empties the tables and loads the manager before each test, so counts and
// positions start from zero.
typedef CGroupManager::GroupRef GroupRef;

class GroupTest : public EntityTest
{
protected:
    // Besides collecting the names in list order, this checks that a group's sequence equals its
    // index, since names.size() is the index of the group being visited. A comparison with Names()
    // therefore also proves a numbering of 0, 1, 2 without gaps.
    std::vector<std::string> Names()
    {
        std::vector<GroupRef> groups;
        Manager()->GetGroupList(groups);
        std::vector<std::string> names;
        for (const GroupRef& group : groups) {
            EXPECT_EQ(group->GetSequence(), static_cast<int>(names.size())) << group->GetName();
            names.push_back(group->GetName());
        }
        return names;
    }
};

TEST_F(GroupTest, AddGroupPlacesByPositionAndNotifies)
{
    GroupRef a = Manager()->AddGroup("A", -1);
    ASSERT_TRUE(a);
    Manager()->AddGroup("B", 1000);
    Manager()->AddGroup("C", 0);
    Manager()->AddGroup("D", -5);
    Manager()->AddGroup("E", 2);
    // A negative position or one past the end appends. The list grows as A; A B; C A B; C A B D;
    // and E at 2 gives C A E B D.
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "A", "E", "B", "D"}));

    EXPECT_EQ(RowInt("SELECT ID FROM Grouping WHERE Name = 'A'"), a->GetID());
    ASSERT_TRUE(Drain());
    const auto notes = managerRecorder.Params();
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_EQ(notes[0].kind, IGroupManagerObserver::GroupAdded);
    EXPECT_EQ(notes[0].groupID, a->GetID());
    // Observers run on a thread other than the caller's, so observer code must not count on the
    // caller's thread.
    EXPECT_NE(managerRecorder.Threads()[0], std::this_thread::get_id());
}

TEST_F(GroupTest, AddGroupRefusesADuplicateNameAndTheGroupAfterTheLimit)
{
    ASSERT_TRUE(Manager()->AddGroup("Lobby", -1));
    EXPECT_FALSE(Manager()->AddGroup("Lobby", -1));
    EXPECT_EQ(LastCode(), 210);
    EXPECT_TRUE(Manager()->AddGroup("lobby", -1)) << "names differ in case";

    EXPECT_TRUE(GroupingSession::BeginTransaction());
    // Together with "Lobby" and "lobby", the 254 names G2 to G255 fill the manager to exactly 256
    // groups.
    for (int i = 2; i < 256; ++i)
        ASSERT_TRUE(Manager()->AddGroup("G" + std::to_string(i), -1)) << i;
    EXPECT_TRUE(GroupingSession::CommitTransaction());
    EXPECT_EQ(Manager()->GetGroupCount(), 256u);
    EXPECT_FALSE(Manager()->AddGroup("one too many", -1));
    EXPECT_EQ(LastCode(), 200);
    EXPECT_EQ(RowCount("Grouping"), 256);

    // A deletion frees a place at once, and the name refused before is still available.
    ASSERT_TRUE(Manager()->DeleteGroup(Manager()->FindGroupByName("G7")->GetID()));
    EXPECT_TRUE(Manager()->AddGroup("one too many", -1));
}

// A group the store refuses to add, rename or delete (a full volume, a
// read-only folder, an I/O error) is none of them: the store's refusal as the
// answer, and the groups, their elements and rows as they were.
TEST_F(GroupTest, AnAddRenameOrDeleteTheStoreRefusesChangesNothing)
{
    GroupRef lobby = Manager()->AddGroup("Lobby", -1);
    ASSERT_TRUE(lobby);
    FakeChannel* channel = encode.AddDevice(1, "D", 1, 0).channels[0].get();
    ++channel->handOuts;
    ASSERT_TRUE(lobby->AddCamera(channel, -1));
    const std::pair<const char*, std::function<WriteAnswer()>> changes[] = {
        {"add",
         [] {
             // AddGroup returns the group, so the store's answer comes back through the last
             // parameter. The other two changes return it directly.
             WriteAnswer answer;
             EXPECT_FALSE(Manager()->AddGroup("Yard", 0, &answer));
             return answer;
         }},
        {"rename", [&lobby] { return lobby->SetName("Hall"); }},
        {"delete", [&lobby] { return Manager()->DeleteGroup(lobby->GetID()); }},
    };
    for (const testsupport::Refusal& c : testsupport::StoreWriteRefusals()) {
        for (const auto& change : changes) {
            {
                // The fault lasts for this block. The row counts below need a store that answers
                // again, so they must stay outside it.
                testsupport::CRefusingVolume volume(Base::FileUtil::GetCurExeDirUtf8(), c.fault, c.value);
                const WriteAnswer answer = change.second();
                EXPECT_FALSE(answer) << change.first << ", " << c.label;
                EXPECT_EQ(answer.Stored().Failure().systemErrno, c.systemErrno) << change.first << ", " << c.label;
            }
            EXPECT_EQ(std::vector<std::string>{"Lobby"}, Names()) << change.first << ", " << c.label;
            EXPECT_TRUE(lobby->IsValid()) << change.first << ", " << c.label;
            EXPECT_EQ(1u, lobby->GetCameraCount()) << change.first << ", " << c.label;
            EXPECT_EQ(1, RowCount("Grouping", "Name = 'Lobby'")) << change.first << ", " << c.label;
            EXPECT_EQ(1, RowCount("Grouping")) << change.first << ", " << c.label;
            EXPECT_EQ(1, RowCount("Camera")) << change.first << ", " << c.label;
        }
    }
    // The add and the rename refused above now succeed, so a refusal leaves nothing behind that
    // blocks a later attempt. The reload then reads names and order from the rows alone.
    ASSERT_TRUE(Manager()->AddGroup("Yard", 0));
    ASSERT_TRUE(lobby->SetName("Hall"));
    Reload();
    EXPECT_EQ((std::vector<std::string>{"Yard", "Hall"}), Names());
    ASSERT_TRUE(Manager()->DeleteGroup(Manager()->FindGroupByName("Hall")->GetID()));
    // The camera added to "Lobby" leaves with its group, although the group was renamed and
    // reloaded in between.
    EXPECT_EQ(0, RowCount("Camera"));
    Reload();
    EXPECT_EQ(std::vector<std::string>{"Yard"}, Names());
}

TEST_F(GroupTest, DeleteGroupClosesTheGapAndKeepsAHeldGroupReadable)
{
    GroupRef a = Manager()->AddGroup("A", -1);
    GroupRef b = Manager()->AddGroup("B", -1);
    Manager()->AddGroup("C", -1);
    const int id = a->GetID();

    EXPECT_FALSE(Manager()->DeleteGroup(9999));
    EXPECT_EQ(LastCode(), 211);
    ASSERT_TRUE(Manager()->DeleteGroup(id));
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(RowCount("Grouping", "ID = " + std::to_string(id)), 0);
    EXPECT_FALSE(Manager()->GetGroup(id));

    // The caller still holds it: readable, refuses changes with code 2.
    EXPECT_FALSE(a->IsValid());
    EXPECT_EQ(a->GetName(), "A");
    // A group outside the list has no position and answers -1, while B and C have moved up to 0
    // and 1.
    EXPECT_EQ(a->GetSequence(), -1);
    EXPECT_FALSE(a->SetName("Z"));
    EXPECT_EQ(LastCode(), 2);
    std::vector<CGroup::CameraRef> cameras;
    EXPECT_FALSE(a->GetCameraList(cameras));
    EXPECT_EQ(LastCode(), 2);
    // Even with a null channel the answer is code 2, the code of a group that is no longer valid.
    EXPECT_FALSE(a->AddCamera(nullptr, -1));
    EXPECT_EQ(LastCode(), 2);

    // The notification loop keeps it until the last outside holder lets go.
    a = nullptr;
    ASSERT_TRUE(Drain());
    // The reference had to be dropped before Drain(), which waits for deleted entities to be
    // destroyed.
    EXPECT_EQ(NotifyLoop().GetDelayTaskCount(), 0);

    const auto notes = managerRecorder.Params();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().kind, IGroupManagerObserver::GroupDeleted);
    EXPECT_EQ(notes.back().groupID, id);

    // Deleting the last one renumbers nothing.
    ASSERT_TRUE(Manager()->DeleteGroup(Manager()->FindGroupByName("C")->GetID()));
    EXPECT_EQ(b->GetSequence(), 0);
}

TEST_F(GroupTest, SetGroupSequenceMovesAndNotifiesOnlyOnAChange)
{
    GroupRef a = Manager()->AddGroup("A", -1);
    Manager()->AddGroup("B", -1);
    Manager()->AddGroup("C", -1);
    ASSERT_TRUE(Drain());
    // Forgets the three records of the adds, so the count below covers the moves alone.
    managerRecorder.Clear();

    // A is already at 0, so this succeeds without a record. The next call asks for 100, which is
    // limited to the last index, 2, and the record carries that 2 and not the 100.
    EXPECT_TRUE(Manager()->SetGroupSequence(a->GetID(), 0));
    EXPECT_TRUE(Manager()->SetGroupSequence(a->GetID(), 100));
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_FALSE(Manager()->SetGroupSequence(4242, 0));
    EXPECT_EQ(LastCode(), 211);

    ASSERT_TRUE(Drain());
    const auto notes = managerRecorder.Params();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].kind, IGroupManagerObserver::GroupMoved);
    EXPECT_EQ(notes[0].groupID, a->GetID());
    EXPECT_EQ(notes[0].sequence, 2);
}

TEST_F(GroupTest, SequenceColumnsAreWrittenAtUnloadAndRenumberedAtLoad)
{
    GroupRef a = Manager()->AddGroup("A", -1);
    GroupRef b = Manager()->AddGroup("B", 0);
    const std::string aRow = "SELECT Sequence FROM Grouping WHERE ID = " + std::to_string(a->GetID());
    // A was added at 0, and B inserted at 0 pushed it to 1.
    EXPECT_EQ(a->GetSequence(), 1);
    // The order is stored with the add that changes it, not only at the exit.
    EXPECT_EQ(RowInt(aRow), 1);
    EXPECT_EQ(RowInt("SELECT Sequence FROM Grouping WHERE ID = " + std::to_string(b->GetID())), 0);

    Manager()->Unload();
    EXPECT_EQ(RowInt(aRow), 1);

    // Stored values with gaps and duplicates load as 0, 1, 2 in stored order.
    ASSERT_TRUE(EntityDB()->Execute("DELETE FROM Grouping"));
    ASSERT_TRUE(EntityDB()->Execute("INSERT INTO Grouping (ID, Name, Sequence) VALUES (1, 'X', 9), (2, 'Y', 5), "
                                    "(3, 'Z', 9)"));
    // The second load on a loaded manager replaces the groups and does not double them: three
    // names remain.
    Manager()->Load();
    Manager()->Load();
    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 3u);
    // Y has the lowest stored value, 5. X and Z share 9, so their order is left open here.
    EXPECT_EQ(names[0], "Y");
    EXPECT_EQ(RowInt("SELECT Sequence FROM Grouping WHERE ID = 2"), 5) << "loading writes nothing";
}

TEST_F(GroupTest, RenameChecksOtherGroupsAndNotifiesAChange)
{
    GroupRef a = Manager()->AddGroup("A", -1);
    Manager()->AddGroup("B", -1);
    GroupRecorder recorder;
    a->AddObserver(&recorder);

    // A group does not clash with its own name. Keeping the name counts as success but posts
    // nothing, which is why one record is expected after three calls.
    EXPECT_TRUE(a->SetName("A"));
    EXPECT_FALSE(a->SetName("B"));
    EXPECT_EQ(LastCode(), 210);
    EXPECT_TRUE(a->SetName("b"));
    EXPECT_EQ(dbtest::Scalar(EntityDB(), "SELECT Name FROM Grouping WHERE ID = " + std::to_string(a->GetID())), "b");
    EXPECT_EQ(a->GetIDAndName().groupName, "b");

    ASSERT_TRUE(Drain());
    const auto notes = recorder.Params();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].kind, IGroupObserver::NameChanged);
    EXPECT_EQ(notes[0].name, "b");
    // A rename concerns no camera and no position, so both fields hold -1.
    EXPECT_EQ(notes[0].cameraID, -1);
    EXPECT_EQ(notes[0].position, -1);
    // The recorder lives on the stack, so it must be removed, and a running call waited for,
    // before it goes out of scope.
    a->RemoveObserverAndWait(&recorder);
}

TEST_F(GroupTest, NamesAreCheckedAsTheRowFieldStoresThem)
{
    // Stored cut to 64 bytes and up to a NUL: a name that stores as another's is that name.
    const std::string name64(64, 'n');
    GroupRef cut = Manager()->AddGroup(name64 + "x", -1);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->GetName(), name64);
    EXPECT_EQ(dbtest::Scalar(EntityDB(), "SELECT Name FROM Grouping WHERE ID = " + std::to_string(cut->GetID())),
              name64);
    GroupRef dup = Manager()->AddGroup("Dup", -1);
    ASSERT_TRUE(dup);
    // The explicit length 5 keeps the NUL and the x in the string. Cut at the NUL it stores as
    // "Dup", and name64 + "y" is cut from 65 bytes to the 64 already taken.
    for (const std::string& name : {name64, name64 + "y", std::string("Dup\0x", 5)}) {
        EXPECT_FALSE(Manager()->AddGroup(name, -1)) << name;
        EXPECT_EQ(LastCode(), 210);
    }
    EXPECT_FALSE(dup->SetName(name64 + "z"));
    EXPECT_EQ(LastCode(), 210);
    // The lookup cuts its argument the same way, so it finds "Dup".
    EXPECT_EQ(Manager()->FindGroupByName(std::string("Dup\0x", 5)), dup);
    EXPECT_EQ(RowCount("Grouping"), 2);
}

TEST_F(GroupTest, LookupsFindByIDAndExactNameAndLeaveTheErrorCode)
{
    GroupRef a = Manager()->AddGroup("Front", -1);
    // Plants a known code. Lookups that hit and lookups that miss must both leave it at 77.
    Base::Error::SetLastError(0, 77);
    EXPECT_EQ(Manager()->GetGroup(a->GetID()), a);
    EXPECT_EQ(Manager()->FindGroupByName("Front"), a);
    EXPECT_FALSE(Manager()->FindGroupByName("front"));
    EXPECT_FALSE(Manager()->GetGroup(a->GetID() + 1));
    EXPECT_EQ(LastCode(), 77);

    // The three empty entries must be replaced, not appended to: the result has one element.
    std::vector<GroupRef> groups(3);
    EXPECT_TRUE(Manager()->GetGroupList(groups));
    EXPECT_EQ(groups.size(), 1u);
}

} // namespace
} // namespace entitytest
