#pragma once

// The logic layer with the plug-ins of the demo program folder copy, the
// delegates the application hands the client controller, and the controller
// over a simulated cascading server "Matrix" (ID 3) with its encoding board
// "Board A" (30) and decoding board "Board B" (31); only cameras (device
// type 4) are enabled. For the user interface's tests that need the device
// and group managers with matrix rows (accounts, logs). Call the halves in
// order, each under ASSERT_NO_FATAL_FAILURE.

#include <QString>
#include <gtest/gtest.h>

#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/Models/DeviceManager.h"
#include "UiDataController/Models/GroupMgr.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Delegate/GroupManagerDelegate.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/FakeDevices.h"
#include "ui/OrkaApplication/InitLogicalObject.h"

namespace assembly {

struct MatrixClientSession
{
    // The logic layer, its plug-ins and the client configuration.
    void StartLogic()
    {
        RestorePluginList();
        ASSERT_TRUE(init.InitLogical(&hub));
        // Channel pictures go into the program folder copy, not the user's home.
        GetConfigManager()->GetSystemConfig()->SetPictureSavedPath(ProgramDir() + "capture/");
        init.LoadPlugins();
        UiDataController::CClientConfigManager& config = UiDataController::CClientConfigManager::Instance();
        ASSERT_TRUE(config.LoadConfigXml(QString::fromStdString(ProgramDir() + "Setup.xml")));
        config.SetClientConfig(UiDataController::CClientConfigManager::EnabledDeviceTypes, QStringLiteral("4"));
    }

    // The matrix (`matrixLogin`: the login of a simulated matrix device that
    // answers for it, -1 none) and the controller with the UI's managers over it.
    void StartController(int matrixLogin = -1)
    {
        matrix.AddServer(3, "Matrix", matrixLogin);
        matrix.AddEncodeSubsystem(3, 30, "Board A", 2);
        matrix.AddDecodeSubsystem(3, 31, "Board B", 1);
        controller = CPublicClientController::CreateInstance();
        controller->InitController(&system, &local, &alarms, &groups);
        orka6300::CDeviceManagerPluginRegistry* registry = orka6300::GetDeviceManagerPluginRegistry();
        controller->InitAlarmListener(registry->GetEncodeDeviceManager(), nullptr, &matrix, &sms, &storage);
        CDeviceManager::Instance()->SetCascadingServerManager(&matrix);
        GetGroupMgr();
    }

    void StopController()
    {
        CPublicClientController::DeleteInstance();
        controller = nullptr;
    }

    void StopLogic()
    {
        init.UnloadPlugins();
        EXPECT_TRUE(init.UninitLogical());
    }

    Orka6300::CInitLogicalObject init;
    orka6300::CNetworkDataHub hub;
    orka6300::CSystemManagerDelegate system;
    orka6300::CLocalDataManagerDelegate local;
    orka6300::CAlarmCenterDelegate alarms;
    orka6300::CGroupManagerDeletage groups;
    orka6300::CSMSManagerDeletage sms;
    orka6300::CStorageServerManagerDeletage storage;
    entitytest::FakeCascadingManager matrix{"CascadingServerPlugin"};
    CPublicClientController* controller = nullptr;
};

} // namespace assembly
