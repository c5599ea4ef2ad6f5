#pragma once

// The logic layer's protocol handlers over real databases made from the
// shipped schema, with three users, a simulated encoding device and the
// protocol server running: what the protocol tests share.

#include <chrono>
#include <future>

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "NetworkComm/NetworkCommSvr.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/LoginThrottle.h"
#include "logical/Config/Permission.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Protocol/PSIACommSet.h"
#include "logical/Protocol/ProtocolCommon.h"
#include "logical/Server/LogicalWorkThread.h"
#include "logical/Server/SMSManager.h"
#include "logical/Server/StorageServerManager.h"
#include "tests/support/DBTestSupport.h"
#include "tests/support/FakeDevices.h"

namespace protocoltest {

using namespace orka6300;
using networkcomm::NetworkCommSvr;

inline const char kPid[] = "EncodeDevicePlugin";
inline const char kAdminPassword[] = "Adm1n-Secret";
inline const char kOperatorPassword[] = "0perator-Secret";

inline entitytest::FakeEncodeManager* g_encode = nullptr;
// The loopback port the protocol server listens on.
inline int g_port = -1;

class ProtocolEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_dir.SetUp();
        ASSERT_TRUE(Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Start());
        GetLogicalWorkThread()->Start();
        GetConfigManager()->Init();
        GetGroupManager()->Load();
        GetSMSManager()->Load();
        GetStorageServerManager()->Load();

        g_encode = new entitytest::FakeEncodeManager(kPid);
        g_encode->AddDevice(1, "Gate", 4, 0);
        GetDeviceManagerPluginRegistry()->SetEncodeDeviceManager(g_encode);

        CUserConfig* users = GetConfigManager()->GetUserConfig();
        ASSERT_NE(nullptr, users->AddUser("admin", kAdminPassword, UserRole::SuperUser).User());
        ASSERT_NE(nullptr, users->AddUser("viewer", kOperatorPassword, UserRole::Operator).User());
        CUser* grouper = users->AddUser("grouper", kOperatorPassword, UserRole::Operator).User();
        ASSERT_NE(nullptr, grouper);
        ASSERT_TRUE(grouper->SetPermissions({UserPermissionInfo(Permission::GroupManagement, -1, -1, "")}));

        // Failed logins of the tests should not slow the whole run down.
        GetLoginThrottle().SetDelays(std::chrono::milliseconds(20), std::chrono::milliseconds(80));
        GetPSIACommSet().Register();
        ASSERT_TRUE(NetworkCommSvr::Start(g_port));
    }

    void TearDown() override
    {
        NetworkCommSvr::Stop();
        GetPSIACommSet().Unregister();
        GetStorageServerManager()->Unload();
        GetGroupManager()->Unload();
        GetSMSManager()->Unload();
        GetConfigManager()->UnInit();
        GetLogicalWorkThread()->Stop();
        Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Stop();
    }

private:
    dbtest::ProgramDirEnvironment m_dir;
};

// Runs fn on a thread of its own, as the protocol library does, while this
// (the GUI) thread keeps its event loop going.
template <class Fn>
auto FromPeerThread(Fn fn) -> decltype(fn())
{
    auto result = std::async(std::launch::async, fn);
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return result.get();
}

} // namespace protocoltest
