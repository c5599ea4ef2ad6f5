#include "EntityTestSupport.h"
#include "tests/support/FaultVfs.h"

namespace {

// Before the store opens: a test may plan a volume that refuses.
class Environment : public entitytest::NotifyLoopEnvironment
{
public:
    void SetUp() override
    {
        testsupport::InstallFaultVfs();
        entitytest::NotifyLoopEnvironment::SetUp();
    }
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace
