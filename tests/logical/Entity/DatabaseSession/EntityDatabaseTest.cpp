// Table sessions of the Entity database against a copy of the shipped file.

#include <sys/stat.h>

#include "Base/Encrypt.h"
#include "Base/Log.h"
#include "tests/support/DBTestSupport.h"
#include "logical/Common/SecretStore.h"
#include "logical/Common/SessionUtil.h"
#include "logical/Entity/DatabaseSession/AlarmInputNodeSession.h"
#include "logical/Entity/DatabaseSession/CameraSession.h"
#include "logical/Entity/DatabaseSession/DecodeOutputNodeSession.h"
#include "logical/Entity/DatabaseSession/GroupingSession.h"
#include "logical/Entity/DatabaseSession/SMSSession.h"
#include "logical/Entity/DatabaseSession/StorageServerSession.h"
#include "logical/Entity/DatabaseSession/ViewInfoSession.h"

using namespace orka6300;
using dbtest::Scalar;
using dbtest::ScalarInt;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new dbtest::ProgramDirEnvironment);

// 63 ASCII bytes followed by a two-byte character: a 64-byte cut must not split it.
const std::string kLongName = std::string(63, 'n') + "\xC3\xA9" + "tail";

// Clears the tables that the session tests write to before each test, so the tests can use small
// fixed IDs and count on an empty start. Rows in a table that is not listed here would carry over
// from one test to the next.
class EntityDB : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dbtest::ClearTables(GetEntityDBConn(),
                            {"Grouping", "Camera", "AlarmInputNode", "DecodeOutputNode", "StorageServer",
                             "StorageServerEvent", "StorageServerGuard", "SMS", "ViewInfo"});
    }
};

TEST_F(EntityDB, GroupsKeepQuotesNonAsciiAndTheirOrder)
{
    // An empty table gives 0, which is a valid answer. A failed query gives -1 instead, as
    // FailedMaxIdQueryReportsMinusOne checks.
    EXPECT_EQ(0, GroupingSession::GetMaxID());
    GroupingInfo a;
    a.ID = 1;
    // The quotes, the closing parenthesis and the semicolon would end the INSERT early if the name
    // were pasted into the SQL text. Reading it back unchanged shows that it travels as plain
    // data.
    CopyToRowField(a.Name, "Tom's 'x'); DROP TABLE Grouping; --");
    GroupingInfo b;
    b.ID = 2;
    CopyToRowField(b.Name, "Gruppe Süd 東");
    EXPECT_TRUE(GroupingSession::Insert(a));
    EXPECT_TRUE(GroupingSession::Insert(b));
    EXPECT_EQ(2, GroupingSession::GetMaxID());

    // Rows inserted without a position come after placed ones.
    EXPECT_TRUE(GroupingSession::UpdateSequence(0, 2));
    // Group 1 was inserted first but has no position, while group 2 was just given position 0, so
    // the query returns 2 and then 1.
    std::vector<GroupingInfo> groups;
    GroupingSession::Query(groups);
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ(2, groups[0].ID);
    EXPECT_STREQ("Gruppe Süd 東", groups[0].Name);
    EXPECT_STREQ("Tom's 'x'); DROP TABLE Grouping; --", groups[1].Name);

    EXPECT_TRUE(GroupingSession::UpdateName(kLongName, 1));
    EXPECT_TRUE(GroupingSession::Delete(2));
    groups.clear();
    GroupingSession::Query(groups);
    ASSERT_EQ(1u, groups.size());
    // Bytes 64 and 65 of the long name are the two halves of one character. A limit of 64 bytes
    // would keep the first half, so the cut falls back to the 63 letters before it.
    EXPECT_EQ(std::string(63, 'n'), groups[0].Name);
}

TEST_F(EntityDB, CamerasRoundTripEveryColumn)
{
    CameraInfo c;
    c.ID = 7;
    c.GroupID = 3;
    CopyToFixed129(c.Name, std::string(200, 'c'));
    c.ChannelID = 33;
    CopyToFixed513(c.PID, "plugin'id");
    c.IsSubsystem = true;
    c.StreamType = 1;
    c.ProtocolType = 5;
    c.SMSID = 4;
    // A stored sequence of -1 stands for a camera that has not been placed yet.
    c.Sequence = -1;
    EXPECT_TRUE(CameraSession::Insert(c));
    EXPECT_EQ(1, ScalarInt(GetEntityDBConn(), "SELECT IsSubsystem FROM Camera WHERE ID = 7"));

    EXPECT_TRUE(CameraSession::UpdateStreamType(0, 7));
    EXPECT_TRUE(CameraSession::UpdateProtocolType(2, 7));
    EXPECT_TRUE(CameraSession::UpdateSMSID(-1, 7));
    EXPECT_TRUE(CameraSession::UpdateName(std::string(200, 'd'), 7));
    // Puts a value other than 0 or 1 into the flag column; the read below must still turn it into
    // true.
    EXPECT_TRUE(GetEntityDBConn()->Execute("UPDATE Camera SET IsSubsystem = 2"));

    std::vector<CameraInfo> cameras;
    CameraSession::Query(cameras, 4);
    EXPECT_TRUE(cameras.empty());
    // The second call into the same vector is deliberate. One stored row read twice gives two
    // entries, so a caller that wants a fresh list has to clear the vector first, as done further
    // down.
    CameraSession::Query(cameras, 3);
    CameraSession::Query(cameras, 3);
    ASSERT_EQ(2u, cameras.size()) << "rows are appended, never cleared";
    const CameraInfo& r = cameras[0];
    // The 200 letters given to UpdateName come back as 128, so a camera name has twice the room of
    // a group name.
    EXPECT_EQ(std::string(128, 'd'), r.Name);
    EXPECT_EQ(33, r.ChannelID);
    EXPECT_STREQ("plugin'id", r.PID);
    EXPECT_TRUE(r.IsSubsystem);
    EXPECT_EQ(0, r.StreamType);
    EXPECT_EQ(2, r.ProtocolType);
    EXPECT_EQ(-1, r.SMSID);

    // Moving the camera changes which group finds it: it was read under group 3 above and must now
    // turn up under group 5.
    EXPECT_TRUE(CameraSession::UpdateGroupID(5, 7));
    cameras.clear();
    CameraSession::Query(cameras, 5);
    EXPECT_EQ(1u, cameras.size());
}

// Maps a node type to its session class so that one typed test body can run for both kinds. The
// primary template has no body, so a type without a specialisation fails to compile. The helpers
// for writing check the session's result themselves, which keeps the test body free of it.
template <class Info>
struct NodeOps;
template <>
struct NodeOps<AlarmInputNodeInfo>
{
    static void Insert(const AlarmInputNodeInfo& n) { EXPECT_TRUE(AlarmInputNodeSession::Insert(n)); }
    static void Query(std::vector<AlarmInputNodeInfo>& v, int g) { AlarmInputNodeSession::Query(v, g); }
    static void UpdateSequence(int s, int id) { EXPECT_TRUE(AlarmInputNodeSession::UpdateSequence(s, id)); }
    static void UpdateName(const std::string& n, int id) { EXPECT_TRUE(AlarmInputNodeSession::UpdateName(n, id)); }
    static void Delete(int id) { EXPECT_TRUE(AlarmInputNodeSession::Delete(id)); }
    static int GetMaxID() { return AlarmInputNodeSession::GetMaxID(); }
    // The absolute ID has a different field name in the two node types, so the typed test reads it
    // through this function.
    static int Abs(const AlarmInputNodeInfo& n) { return n.AbsAlarmInputID; }
};
template <>
struct NodeOps<DecodeOutputNodeInfo>
{
    static void Insert(const DecodeOutputNodeInfo& n) { EXPECT_TRUE(DecodeOutputNodeSession::Insert(n)); }
    static void Query(std::vector<DecodeOutputNodeInfo>& v, int g) { DecodeOutputNodeSession::Query(v, g); }
    static void UpdateSequence(int s, int id) { EXPECT_TRUE(DecodeOutputNodeSession::UpdateSequence(s, id)); }
    static void UpdateName(const std::string& n, int id) { EXPECT_TRUE(DecodeOutputNodeSession::UpdateName(n, id)); }
    static void Delete(int id) { EXPECT_TRUE(DecodeOutputNodeSession::Delete(id)); }
    static int GetMaxID() { return DecodeOutputNodeSession::GetMaxID(); }
    static int Abs(const DecodeOutputNodeInfo& n) { return n.AbsDecodeOutputID; }
};

// Inherits from EntityDB so that the typed tests also start with cleared tables. The suite has to
// be registered with its type list before the first TYPED_TEST that uses it.
template <class Info>
class NodeTest : public EntityDB
{};
using NodeTypes = ::testing::Types<AlarmInputNodeInfo, DecodeOutputNodeInfo>;
TYPED_TEST_SUITE(NodeTest, NodeTypes);

TYPED_TEST(NodeTest, InsertLeavesSequenceAndUpdatesReorder)
{
    using Ops = NodeOps<TypeParam>;
    Ops::Insert(TypeParam(1, 9, "first", 11, "pid"));
    Ops::Insert(TypeParam(2, 9, "O'second", 12, "pid"));
    EXPECT_EQ(2, Ops::GetMaxID());
    // Node 1 gets position 3 and node 2 gets position 1, which reverses the order of insertion.
    // The positions need not be contiguous, and the query hands back the stored 3 as it is.
    Ops::UpdateSequence(3, 1);
    Ops::UpdateSequence(1, 2);
    Ops::UpdateName(std::string(150, 'z'), 2);
    std::vector<TypeParam> nodes;
    Ops::Query(nodes, 9);
    ASSERT_EQ(2u, nodes.size());
    EXPECT_EQ(2, nodes[0].ID);
    EXPECT_EQ(std::string(128, 'z'), nodes[0].Name);
    EXPECT_EQ(12, Ops::Abs(nodes[0]));
    EXPECT_EQ(3, nodes[1].Sequence);

    Base::details::CLogCapture capture;
    // Deleting an ID that has no row counts as success, which the helper checks, and it must leave
    // no line in the log.
    Ops::Delete(99);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(EntityDB, StorageServerLoginIsSealedAndReadBack)
{
    StorageServerInfo s;
    s.ID = 1;
    CopyToRowField(s.Name, "NVR 'one'");
    s.LoginMode = 2;
    CopyToRowField(s.LoginAddress, "10.0.0.1");
    s.LoginPort = 65535;
    CopyToRowField(s.UserName, "ad'min");
    CopyToRowField(s.UserPwd, "s3cr3t-Pässword");
    CopyToRowField2(s.LoginServerID, "server-id");
    CopyToRowField2(s.SN, "SN-1");
    // The capture starts before the first write and stays open to the end, so the loop over its
    // lines covers the insert, both queries and both updates.
    Base::details::CLogCapture capture;
    EXPECT_TRUE(StorageServerSession::Insert(s));

    // Raw SQL goes round the session, which would hand back the opened values, and shows what the
    // columns really hold.
    const std::string storedName = Scalar(GetEntityDBConn(), "SELECT UserName FROM StorageServer");
    const std::string storedPwd = Scalar(GetEntityDBConn(), "SELECT UserPwd FROM StorageServer");
    EXPECT_TRUE(SecretStore::IsSealed(storedName));
    EXPECT_TRUE(SecretStore::IsSealed(storedPwd));
    EXPECT_EQ(std::string::npos, storedPwd.find("s3cr3t"));
    std::string base64Pwd;
    Base::Encrypt::Base64Encode(base64Pwd, "s3cr3t-Pässword");
    // Base64 hides the text from a plain search but is not sealing, so the stored value is
    // searched for the encoded password as well.
    EXPECT_EQ(std::string::npos, storedPwd.find(base64Pwd));

    std::vector<StorageServerInfo> servers;
    StorageServerSession::Query(servers);
    ASSERT_EQ(1u, servers.size());
    EXPECT_STREQ("NVR 'one'", servers[0].Name);
    EXPECT_EQ(65535, servers[0].LoginPort);
    EXPECT_STREQ("ad'min", servers[0].UserName);
    EXPECT_STREQ("s3cr3t-Pässword", servers[0].UserPwd);
    EXPECT_STREQ("SN-1", servers[0].SN);

    EXPECT_TRUE(
        StorageServerSession::UpdateBasicInfo("renamed", 0, "host", 8000, "user2", std::string(80, 'p'), "x", 1));
    servers.clear();
    StorageServerSession::Query(servers);
    ASSERT_EQ(1u, servers.size());
    EXPECT_STREQ("user2", servers[0].UserName);
    // The 80-letter password is cut to 64 letters on its way through the session, and the cut
    // value still opens correctly.
    EXPECT_EQ(std::string(64, 'p'), servers[0].UserPwd);
    EXPECT_STREQ("SN-1", servers[0].SN) << "UpdateBasicInfo leaves SN";
    CopyToRowField2(servers[0].SN, "SN-2");
    // Update writes the serial number that UpdateBasicInfo left alone, so a caller of Update must
    // pass a record whose SN is filled in.
    EXPECT_TRUE(StorageServerSession::Update(servers[0]));
    EXPECT_EQ("SN-2", Scalar(GetEntityDBConn(), "SELECT SN FROM StorageServer"));

    for (const auto& line : capture.Lines())
        EXPECT_EQ(std::string::npos, line.message.find("s3cr3t")) << line.message;
    struct stat st;
    ASSERT_EQ(0, ::stat(SecretStore::KeyFilePath().c_str(), &st));
    // The mode also carries the file type bits, so the mask keeps just the permissions. 0600 means
    // that the owner may read and write the key file and nobody else has access.
    EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST_F(EntityDB, StorageServerReadsLegacyBase64AndDropsUnreadableRows)
{
    std::string name, pwd;
    Base::Encrypt::Base64Encode(name, "olduser");
    Base::Encrypt::Base64Encode(pwd, "oldpass");
    // This row has the older form, with both login columns in plain Base64. The INSERT names no
    // columns, so its nine values have to follow the order of the table.
    EXPECT_TRUE(GetEntityDBConn()->Execute("INSERT INTO StorageServer VALUES (1, 'legacy', 0, 'a', 1, ?, ?, '', '')",
                                           SessionUtil::Params{name, pwd}));
    // The space and the exclamation mark are outside the Base64 alphabet, so this user name cannot
    // be decoded. The password beside it can, which shows that one unreadable column is enough to
    // leave out the whole row.
    EXPECT_TRUE(GetEntityDBConn()->Execute(
        "INSERT INTO StorageServer VALUES (2, 'broken', 0, 'a', 1, 'not base64!', ?, '', '')",
        SessionUtil::Params{pwd}));
    Base::details::CLogCapture capture;
    std::vector<StorageServerInfo> servers;
    StorageServerSession::Query(servers);
    ASSERT_EQ(1u, servers.size());
    EXPECT_STREQ("olduser", servers[0].UserName);
    EXPECT_STREQ("oldpass", servers[0].UserPwd);
    EXPECT_TRUE(capture.Contains(Base::details::LogLevel::Error, "The storage server name decode is failed!", "RWD"));
    // The readable row is sealed on load and reads back the same; the broken one stays for a person to see.
    for (const char* column : {"UserName", "UserPwd"})
        EXPECT_TRUE(SecretStore::IsSealed(
            dbtest::Scalar(GetEntityDBConn(), std::string("SELECT ") + column + " FROM StorageServer WHERE ID = 1")))
            << column;
    EXPECT_EQ("not base64!", dbtest::Scalar(GetEntityDBConn(), "SELECT UserName FROM StorageServer WHERE ID = 2"));
    servers.clear();
    StorageServerSession::Query(servers);
    ASSERT_EQ(1u, servers.size());
    EXPECT_STREQ("olduser", servers[0].UserName);
    EXPECT_STREQ("oldpass", servers[0].UserPwd);
}

TEST_F(EntityDB, StorageServerEventsAndGuard)
{
    std::vector<StorageServerEventInfo> events;
    // IDs 10, 11 and 12 get event types 29, 28 and 27, so sorting by ID and sorting by type give
    // opposite orders. Just the middle one, ID 11, sends an email.
    for (int i = 0; i < 3; ++i) {
        StorageServerEventInfo e;
        e.ID = 10 + i;
        e.StorageServerID = 1;
        e.EventType = 29 - i;
        e.TriggerAlarmSound = true;
        e.TriggerSendEmail = i == 1;
        events.push_back(e);
    }
    EXPECT_TRUE(StorageServerEventSession::Insert(events));
    EXPECT_EQ(12, StorageServerEventSession::GetMaxID());
    std::vector<StorageServerEventInfo> read;
    StorageServerEventSession::Query(read, 2);
    EXPECT_TRUE(read.empty());
    StorageServerEventSession::Query(read, 1);
    ASSERT_EQ(3u, read.size());
    // Type 27 comes first, so the list is ordered by event type and not by ID. This entry is
    // therefore ID 12, the row checked after the update below.
    EXPECT_EQ(27, read[0].EventType);
    EXPECT_TRUE(read[1].TriggerSendEmail);
    read[0].TriggerAlarmSound = false;
    EXPECT_TRUE(StorageServerEventSession::Update(read[0]));
    EXPECT_EQ(0, ScalarInt(GetEntityDBConn(), "SELECT TriggerAlarmSound FROM StorageServerEvent WHERE ID = 12"));

    // Starts as true so that the failed query can be seen to leave it alone. A server without a
    // guard row gives false as the result, and the caller's value stands.
    bool guard = true;
    EXPECT_FALSE(StorageServerGuardSession::Query(guard, 1));
    EXPECT_TRUE(guard);
    EXPECT_TRUE(StorageServerGuardSession::Insert(false, 1));
    EXPECT_TRUE(StorageServerGuardSession::Query(guard, 1));
    EXPECT_FALSE(guard);
    EXPECT_TRUE(StorageServerGuardSession::Update(true, 1));
    EXPECT_TRUE(StorageServerGuardSession::Query(guard, 1));
    EXPECT_TRUE(guard);
}

TEST_F(EntityDB, StreamMediaServers)
{
    SMSInfo s;
    s.ID = 1;
    CopyToRowField(s.Name, "relay");
    CopyToRowField(s.Address, "relay.local");
    s.Port = 554;
    s.Protocol = 1;
    EXPECT_TRUE(SMSSession::Insert(s));
    EXPECT_TRUE(SMSSession::Update(kLongName, "O'host", 65535, 2, 1));
    std::vector<SMSInfo> servers;
    SMSSession::Query(servers);
    ASSERT_EQ(1u, servers.size());
    EXPECT_EQ(std::string(63, 'n'), servers[0].Name);
    EXPECT_STREQ("O'host", servers[0].Address);
    EXPECT_EQ(65535, servers[0].Port);
    EXPECT_EQ(2, servers[0].Protocol);
    EXPECT_TRUE(SMSSession::Delete(1));
    EXPECT_EQ(0, SMSSession::GetMaxID());
}

// Needs no fixture, because splitting and joining work on text and lists without touching the
// database.
TEST(ViewCameraList, SplitsAndJoins)
{
    struct Case
    {
        const char* text;
        std::vector<int> ids;
    } cases[] = {
        {"", {}}, {"1,2,3", {1, 2, 3}}, {"5,,7,", {5, 7}}, {",-1,12", {-1, 12}}, {"42", {42}},
    };
    // Empty pieces are skipped wherever they stand: "5,,7," gives 5 and 7, and ",-1,12" gives -1
    // and 12. Negative numbers are kept, since -1 is a regular entry in a camera list.
    for (const Case& c : cases) {
        // The 99 must be gone afterwards. SplitCameraIDs replaces the list it is given, unlike the
        // Query methods, which append.
        std::vector<int> ids{99};
        ViewInfoSession::SplitCameraIDs(ids, c.text, ',');
        EXPECT_EQ(c.ids, ids) << c.text;
    }
    std::string text = "old";
    ViewInfoSession::JoinCameraIDs(text, {}, ',');
    EXPECT_EQ("", text);
    ViewInfoSession::JoinCameraIDs(text, {5, -1, 12}, ',');
    EXPECT_EQ("5,-1,12", text);
}

TEST_F(EntityDB, ViewsStoreSixtyFourPositions)
{
    ViewInfoStruct v;
    v.ID = 1;
    v.Name = "View's " + kLongName;
    v.CameraIDs[0] = 5;
    v.CameraIDs[1] = 12;
    EXPECT_TRUE(ViewInfoSession::Insert(v));
    // A new view has 64 positions set to -1. Two were filled above, so the stored text is "5,12"
    // followed by 62 times ",-1".
    std::string expected = "5,12";
    for (int i = 0; i < 62; ++i)
        expected += ",-1";
    EXPECT_EQ(expected, Scalar(GetEntityDBConn(), "SELECT CameraIDs FROM ViewInfo WHERE ID = 1"));

    ViewInfoStruct defaults;
    defaults.ID = 2;
    EXPECT_TRUE(ViewInfoSession::Insert(defaults));
    EXPECT_TRUE(ViewInfoSession::UpdateCameraIDs({1, 2, 3}, 2)); // shorter list: never read past its end
    EXPECT_TRUE(ViewInfoSession::UpdateSplitType(4, 2));
    EXPECT_TRUE(ViewInfoSession::UpdateViewType(1, 2));
    // An empty text stands for no positions and must be read as an empty list, not as 64 times -1.
    EXPECT_TRUE(GetEntityDBConn()->Execute("INSERT INTO ViewInfo VALUES (3, 'empty', 0, 0, '')"));

    std::vector<ViewInfoStruct> views;
    ViewInfoSession::Query(views);
    ASSERT_EQ(3u, views.size());
    EXPECT_EQ(64u, views[0].CameraIDs.size());
    EXPECT_EQ(12, views[0].CameraIDs[1]);
    EXPECT_EQ(-1, views[0].CameraIDs[63]);
    // "View's " takes 7 characters, which leaves room for 57 of the 63 letters within the 64.
    EXPECT_EQ(std::string("View's ") + std::string(57, 'n'), views[0].Name) << "64 characters kept";
    // A stored list is read back at its own length and is not filled up to 64, so code that walks
    // CameraIDs has to go by its size.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), views[1].CameraIDs);
    EXPECT_EQ(4, views[1].SplitType);
    EXPECT_EQ(1, views[1].ViewType);
    EXPECT_TRUE(views[2].CameraIDs.empty());

    EXPECT_TRUE(ViewInfoSession::UpdateName("Ansicht Süd", 1));
    EXPECT_TRUE(ViewInfoSession::Delete(3));
    views.clear();
    ViewInfoSession::Query(views);
    ASSERT_EQ(2u, views.size());
    EXPECT_EQ("Ansicht Süd", views[0].Name);
}

TEST_F(EntityDB, FailedMaxIdQueryReportsMinusOne)
{
    Base::details::CLogCapture capture;
    // A caller that numbers new rows has to tell this -1 from the 0 of an empty table, or adding
    // one would give it ID 0 after a failed read.
    EXPECT_EQ(-1, SessionUtil::GetMaxID(GetEntityDBConn(), "NoSuchTable"));
    EXPECT_EQ(1, capture.Count("data base error, error code: 1, error message: no such table: NoSuchTable"));
}

// The transaction belongs to the connection, not to the session class that began it. The camera
// insert therefore falls under the one begun through GroupingSession, and a rollback on the
// connection takes back both rows.
TEST_F(EntityDB, TransactionSpansSessions)
{
    ASSERT_TRUE(GroupingSession::BeginTransaction());
    GroupingInfo g;
    g.ID = 1;
    EXPECT_TRUE(GroupingSession::Insert(g));
    CameraInfo c;
    c.ID = 1;
    c.GroupID = 1;
    EXPECT_TRUE(CameraSession::Insert(c));
    ASSERT_TRUE(GetEntityDBConn()->RollbackTransaction());
    EXPECT_EQ(0, ScalarInt(GetEntityDBConn(), "SELECT COUNT(*) FROM Grouping"));
    EXPECT_EQ(0, ScalarInt(GetEntityDBConn(), "SELECT COUNT(*) FROM Camera"));
    EXPECT_FALSE(GroupingSession::CommitTransaction()); // nothing open: nothing committed
}

} // namespace
