#include "ConfigTestSupport.h"

namespace {
// Program folder first: the notification loop needs nothing of it.
::testing::Environment* const g_programDir = ::testing::AddGlobalTestEnvironment(new dbtest::ProgramDirEnvironment);
::testing::Environment* const g_notifyLoop = ::testing::AddGlobalTestEnvironment(new configtest::NotifyLoopEnvironment);
} // namespace
