// The network data hub reaches the parts that hand it work only through
// InstallLogicalServices; making a hub installs nothing.

#include <gtest/gtest.h>

#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/EntityServices.h"
#include "logical/InitLogical/LogicalServices.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"

using namespace orka6300;

namespace {

TEST(LogicalServicesTest, HubIsInstalledAndRemovedInOnePlace)
{
    CDeviceManagerPluginRegistry* registry = GetDeviceManagerPluginRegistry();
    {
        CNetworkDataHub idle;
        EXPECT_EQ(registry->GetNetworkDataHub(), nullptr);
        EXPECT_EQ(GetEntityNetworkHub(), nullptr);
    }

    CNetworkDataHub hub;
    InstallLogicalServices(&hub);
    EXPECT_EQ(registry->GetNetworkDataHub(), &hub);
    EXPECT_EQ(GetEntityNetworkHub(), static_cast<IEntityNetworkHub*>(&hub));

    // A second hub made while the first serves changes nothing.
    {
        CNetworkDataHub other;
    }
    EXPECT_EQ(registry->GetNetworkDataHub(), &hub);
    EXPECT_EQ(GetEntityNetworkHub(), static_cast<IEntityNetworkHub*>(&hub));

    UninstallLogicalServices();
    EXPECT_EQ(registry->GetNetworkDataHub(), nullptr);
    EXPECT_EQ(GetEntityNetworkHub(), nullptr);
}

} // namespace
