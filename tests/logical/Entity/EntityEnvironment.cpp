#include "EntityTestSupport.h"

namespace {
::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new entitytest::NotifyLoopEnvironment);
}
