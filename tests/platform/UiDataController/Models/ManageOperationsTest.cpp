// The group manage operations on a generated installation of two groups, the
// first full with 64 cameras: each operation's result, entity error, log row
// and notice, the limits included.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Base/Error.h"
#include "bench/common/Installation.h"
#include "logical/Entity/GroupManager.h"
#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/ClientControllerFixture.h"
#include "UiDataController/Models/GroupMgrModels.h"

using namespace orka6300;

namespace {

// The installation is generated once and changed in place by the cases, so what one case does to a
// group or camera is there for the next.
class ManageOperationsTest : public ClientControllerFixture
{
protected:
    static void SetUpTestSuite()
    {
        // Five recorders of 16 channels give the 80 cameras the test waits for: cameras 1 to 64
        // fill group 1, the other 16 go to group 2.
        Installation::Shape shape;
        shape.recorders = 5;
        shape.channelsPerRecorder = 16;
        shape.groups = 2;
        shape.camerasPerGroup = 64;
        std::string error;
        ASSERT_TRUE(Installation::Generate(assembly::ProgramDir(), shape, error)) << error;
    }

    // The clause is pasted into the statement as it stands, so a name in it must hold no single
    // quote. An empty answer counts as 0 rows, so a polling caller simply tries again.
    static int OperationLogRows(const std::string& where)
    {
        const std::string count = assembly::QueryLocal("SELECT COUNT(*) FROM OperationLog WHERE " + where);
        return count.empty() ? 0 : std::stoi(count);
    }
};

TEST_F(ManageOperationsTest, ResultsLogsAndNoticesOfEachOperation)
{
    // Camera 66 is dereferenced below without a check, so the test stops here unless the cameras
    // are loaded.
    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() == 80; }));
    CGroupMgrModel model;
    const int full = 1, other = 2;
    // Set by the first case and read by later ones through their reference captures; it stays -1
    // if the creation fails.
    int lobby = -1;
    std::vector<int> created;
    // Read now because a case deletes camera 66, and the log row of that deletion is looked up by
    // this name.
    const std::string deletedCamera = GetGroupManager()->GetCamera(66)->GetName();

    // The rows are a script and must keep their order: "Lobby" is created, renamed to "Hall",
    // offered as a move target and then deleted.
    const struct
    {
        const char* name;
        std::function<bool()> operation;
        bool result;
        int error;           // the entity model's error code after a failure, 0: not looked at
        int logType;         // 0: none
        std::string logName; // group or element name of the row
        QString notice;      // the notice's first line; empty: none
    } cases[] = {
        {"create",
         [&] {
             auto g = model.CreateGroup("Lobby", -1);
             lobby = g ? g->GetID() : -1;
             return bool(g);
         },
         true, 0, 100, "Lobby", ""},
        {"create with a name in use", [&] { return bool(model.CreateGroup("Lobby", -1)); }, false, 210, 0, "",
         "create group failed!"},
        {"rename", [&] { return model.ModifyGroup(lobby, "Hall"); }, true, 0, 101, "Lobby", ""},
        {"rename to a name in use", [&] { return model.ModifyGroup(lobby, "Group 1"); }, false, 210, 0, "",
         "Hall modify group failed!"},
        {"delete a group that is not there", [&] { return model.DeleteGroup(9999); }, false, 0, 0, "", ""},
        {"rename a camera", [&] { return model.ModifyCamera(65, "Gate"); }, true, 0, 104, "Gate", ""},
        {"rename a camera that is not there", [&] { return model.ModifyCamera(9999, "Gate"); }, false, 0, 0, "", ""},
        {"move into a full group", [&] { return static_cast<bool>(model.MoveCamera(65, other, full, -1)); }, false, 212,
         0, "", ""},
        {"move from a group that does not hold it",
         [&] { return static_cast<bool>(model.MoveCamera(1, other, lobby, -1)); }, false, 207, 0, "", ""},
        {"move into a group that is not there",
         [&] { return static_cast<bool>(model.MoveCamera(65, other, 9999, -1)); }, false, 211, 0, "", ""},
        {"move within one group", [&] { return static_cast<bool>(model.MoveCamera(66, other, other, 0)); }, true, 0, 0,
         "", ""},
        {"delete a camera from its group", [&] { return model.DeleteCameraFromGroup(other, 66); }, true, 0, 105,
         deletedCamera, ""},
        {"delete a camera that is not there", [&] { return model.DeleteCamera(9999); }, false, 0, 0, "", ""},
        {"delete a group", [&] { return model.DeleteGroup(lobby); }, true, 0, 102, "Hall", ""},
        {"the 257th group",
         [&] {
             // Filled up through the manager and not the model, since the final row count allows
             // no log rows for these groups. From 2 groups it takes G0 to G253 to reach 256.
             while (GetGroupManager()->GetGroupCount() < 256) {
                 auto g = GetGroupManager()->AddGroup("G" + std::to_string(created.size()), -1);
                 // The case expects false, so returning true reports the failure and also ends a
                 // loop that could not reach 256.
                 if (!g)
                     return true;
                 created.push_back(g->GetID());
             }
             return bool(model.CreateGroup("One too many", -1));
         },
         false, 200, 0, "", "create group failed!"},
    };
    // Counting starts from the rows already there, so only those added by the cases matter.
    int logged = OperationLogRows("LogType BETWEEN 100 AND 105");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int notices = m_sink.notices.size();
        // Without this, a code left by the case before could pass for this one's.
        Base::Error::ClearLastError();
        EXPECT_EQ(c.operation(), c.result);
        if (c.error != 0) {
            const Base::Error::ErrorCode error = Base::Error::GetLastError();
            EXPECT_EQ(error.kind, 0);
            EXPECT_EQ(error.code, c.error);
        }
        if (c.notice.isEmpty()) {
            EXPECT_EQ(m_sink.notices.size(), notices);
        } else {
            ASSERT_EQ(m_sink.notices.size(), notices + 1);
            EXPECT_EQ(m_sink.notices.last().section('\n', 0, 0), c.notice);
            EXPECT_FALSE(m_sink.notices.last().section('\n', 1).isEmpty()); // the error text
        }
        if (c.logType != 0) {
            ++logged;
            // Group rows and camera rows carry the name in different columns, so either may match.
            // The type keeps the creation and the renaming of "Lobby" (100 and 101) apart.
            const std::string where = "LogType = " + std::to_string(c.logType) + " AND (GroupName = '" + c.logName +
                                      "' OR ElementName = '" + c.logName + "')";
            EXPECT_TRUE(assembly::WaitFor([&] { return OperationLogRows(where) == 1; })) << where;
        }
    }
    // No failure wrote a row.
    EXPECT_EQ(OperationLogRows("LogType BETWEEN 100 AND 105"), logged);
    // Takes the filler groups out again, so the installation does not stay at its limit.
    for (int id : created)
        static_cast<void>(GetGroupManager()->DeleteGroup(id));
}

} // namespace
