#include "ServerTestSupport.h"

namespace {
::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new servertest::ServerEnvironment);
}
