// The alarm log listener end to end: simulated device, factory, center,
// listener, local log thread, AlarmLog row.

#include <gtest/gtest.h>

#include "Base/MessageLoop.h"
#include "logical/Alarm/AlarmLogsSave.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "tests/support/AlarmTestSupport.h"
#include "tests/support/TestFolder.h"

using namespace alarm_test;
using localdata_test::Column;
using localdata_test::Exec;

namespace {

// Checks the AlarmLog rows that fired records leave behind. The program folder, the groups and the
// log thread are set up once for the suite, while each test starts with an empty table, a newly
// registered listener and a newly logged-in device. A test fires, settles so that the listener has
// been called, and then reads through Rows(), which flushes the log thread first. Both waits are
// needed, in that order, or a row may still be on its way.
class AlarmLogsSaveTest : public SimAlarmTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Start());
        s_folder = new localdata_test::CProgramFolder;
        ASSERT_TRUE(s_folder->IsValid());
        // Channel 401 of the NVR is a camera in two groups; channel 400 and
        // alarm input 452 are in group 1; channel 402 is in no group.
        Exec(s_folder->Path("Entity"),
             std::string("INSERT INTO Grouping (ID, Name, Sequence) VALUES (1, 'Lobby', 0), (2, 'Gate', 1);"
                         "INSERT INTO Camera (ID, GroupID, Name, ChannelID, PID, Sequence) VALUES"
                         " (7, 1, 'Door cam', 400, '") +
                 kPID + "', 0), (8, 1, 'Hall cam', 401, '" + kPID + "', 1), (9, 2, 'Hall again', 401, '" + kPID +
                 "', 0);"
                 "INSERT INTO AlarmInputNode (ID, GroupID, Name, AbsAlarmInputID, PID, Sequence) VALUES"
                 " (11, 1, 'Door contact', 452, '" +
                 kPID + "', 0);");
        // The groups are loaded after the rows above are inserted, so that the listener can find
        // the cameras and the alarm input in them.
        GetConfigManager()->Init();
        GetGroupManager()->Load();
        GetLocalDataHolder()->Init();
    }

    static void TearDownTestSuite()
    {
        // Undone in the reverse order of the set-up; the folder goes after the managers that work
        // on its files.
        GetLocalDataHolder()->Uninit();
        GetGroupManager()->Unload();
        GetConfigManager()->UnInit();
        delete s_folder;
        Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Stop();
    }

    void SetUp() override
    {
        SimAlarmTest::SetUp();
        // The database is shared by the suite, so the rows of the test before have to go.
        Exec(s_folder->Path("Local"), "DELETE FROM AlarmLog;");
        ASSERT_TRUE(Center().AddListener(&saver));
        m_login = AddLoggedInDevice(MakeDevice(4, "NVR", -1, 8, 4), "10.0.0.4");
    }

    void TearDown() override
    {
        // The listener is a member of the fixture and must be out of the center before the fixture
        // is destroyed.
        Center().RemoveListener(&saver);
        SimAlarmTest::TearDown();
    }

    // The rows written so far: the columns joined by '|'.
    static std::vector<std::string> Rows()
    {
        GetLocalDataHolder()->GetLocalLog()->Flush();
        // In SQL, joining with a NULL gives NULL, so an expected row also shows that no column is
        // NULL: empty texts are stored as '' and missing IDs as -1.
        return Column(s_folder->Path("Local"),
                      "SELECT LogType||'|'||DeviceName||'|'||DeviceID||'|'||DeviceCategory||'|'||GroupName||'|'||"
                      "ElementName||'|'||ElementType||'|'||ElementID||'|'||UserName||'|'||UserID||'|'||"
                      "RelatedChannelNames||'|'||RelatedHDDNames||'|'||Comment FROM AlarmLog ORDER BY ID");
    }

    static localdata_test::CProgramFolder* s_folder;
    CAlarmLogsSave saver;
    int m_login = -1;
};

localdata_test::CProgramFolder* AlarmLogsSaveTest::s_folder = nullptr;

TEST_F(AlarmLogsSaveTest, DiskAlarmRowNamesTheDisks)
{
    VEX_ALARMINFO record = {};
    record.dwAlarmType = 1;
    record.dwDiskNumber[0] = 1;
    record.dwDiskNumber[2] = 1;
    Fire(m_login, VEX_COMM_ALARM, record);
    Settle();
    // An alarm without an object has no group or element name and -1 as element type and ID.
    // Nobody is logged in, so the user name is empty and the user ID -1.
    EXPECT_EQ(Rows(), std::vector<std::string>{"1|NVR|4|0|||-1|-1||-1||HDD1 HDD3|"});
}

TEST_F(AlarmLogsSaveTest, ChannelAndAlarmInputAlarmsNameTheirGroupElement)
{
    VEX_ALARMINFO_V30 motion = {};
    motion.dwAlarmType = 3;
    motion.byChannel[0] = 1;
    motion.byChannel[1] = 1; // in two groups: logged once
    motion.byChannel[2] = 1; // in no group: not logged
    Fire(m_login, VEX_COMM_ALARM_V30, motion);
    VEX_ALARMINFO input = {};
    input.dwAlarmType = 0;
    input.dwAlarmInputNumber = 2;
    input.dwAlarmRelateChannel[0] = 1;
    input.dwAlarmRelateChannel[3] = 1;
    Fire(m_login, VEX_COMM_ALARM, input);
    Settle();
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    // The row takes name and ID from the group's element, not from the device: Door cam with ID 7,
    // not NVR-Camera1 with 400. Element type 0 is a camera, and 1 in the last row an alarm input.
    EXPECT_EQ(rows[0], "3|NVR|4|0|Lobby|Door cam|0|7||-1|||");
    // Which of the two groups gets the row is left open; just one of them may.
    const bool firstGroup = rows[1] == "3|NVR|4|0|Lobby|Hall cam|0|8||-1|||";
    const bool secondGroup = rows[1] == "3|NVR|4|0|Gate|Hall again|0|9||-1|||";
    EXPECT_TRUE(firstGroup || secondGroup) << rows[1];
    // Related channels keep the device's names, here for flags 0 and 3.
    EXPECT_EQ(rows[2], "0|NVR|4|0|Lobby|Door contact|1|11||-1|NVR-Camera1 NVR-Camera4||");
}

TEST_F(AlarmLogsSaveTest, MatrixObjectsAndTheLoggedInUser)
{
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    orka6300::CUser* root = users->AddUser("root", "pw", 0).User();
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(users->Login("root", "pw"));
    int userID = -1;
    std::string name;
    int role = 0;
    // The ID is read back instead of assumed, as the user configuration assigns it.
    ASSERT_TRUE(users->GetCurrentUserInfo(userID, name, role));

    VEX_MATRIX_ALARM_RESULT fans = {};
    fans.byAlarmType = 4;
    fans.byFanStatus[2] = 1;
    Fire(m_login, VEX_COMM_MATRIX_ALARM, fans);
    Settle();
    // Comes after Settle(), so the alarm is heard while root is logged in, and before the check,
    // so a failure can't leave the user logged in for other tests.
    users->Logout();
    EXPECT_EQ(Rows(), std::vector<std::string>{"304|NVR|4|0||Fan3|21|3|root|" + std::to_string(userID) + "|||"});
}

TEST_F(AlarmLogsSaveTest, StopsWriteNothingAndAReRegisteredListenerLogsTheActiveAlarmsAgain)
{
    VEX_ALARMINFO access = {};
    access.dwAlarmType = 8;
    Fire(m_login, VEX_COMM_ALARM, access);
    Settle();
    ASSERT_EQ(Rows().size(), 1u);
    ASSERT_TRUE(Center().RemoveListener(&saver));
    ASSERT_TRUE(Center().AddListener(&saver));
    Center().Run();               // the replay
    Center().ClearActiveAlarms(); // stops
    // One row from the first start and one from the replay; the stop adds none.
    EXPECT_EQ(Rows().size(), 2u);
}

} // namespace
