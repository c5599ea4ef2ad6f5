#include "ConfigTestSupport.h"
#include "tests/support/FaultVfs.h"

namespace {
// The file layer that asks the plan of faults, before any connection opens.
class FaultVfsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { testsupport::InstallFaultVfs(); }
};
::testing::Environment* const g_faultVfs = ::testing::AddGlobalTestEnvironment(new FaultVfsEnvironment);
// Program folder first: the notification loop needs nothing of it.
::testing::Environment* const g_programDir = ::testing::AddGlobalTestEnvironment(new dbtest::ProgramDirEnvironment);
::testing::Environment* const g_notifyLoop = ::testing::AddGlobalTestEnvironment(new configtest::NotifyLoopEnvironment);
} // namespace
