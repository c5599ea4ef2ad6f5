#pragma once

// The data controller as the client makes it over a started logic layer
// (CBenchLogic): the delegates it is handed and the controller with its
// alarm listener. The caller takes the controller down
// (CPublicClientController::DeleteInstance) before this goes.

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QObject>

#include "UiDataController/PublicClientController.h"
#include "bench/common/Timing.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/GroupManagerDelegate.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"

namespace orka6300 {
namespace Installation {

struct CBenchController
{
    explicit CBenchController(QObject* parent = nullptr) : controller(CPublicClientController::CreateInstance(parent))
    {
        controller->InitController(&system, &local, &alarms, &groups);
        CDeviceManagerPluginRegistry* registry = GetDeviceManagerPluginRegistry();
        controller->InitAlarmListener(registry->GetEncodeDeviceManager(), registry->GetDecodeDeviceManager(),
                                      registry->GetCascadingServerManager(), &sms, &storage);
    }
    CBenchController(const CBenchController&) = delete;
    CBenchController& operator=(const CBenchController&) = delete;

    CSystemManagerDelegate system;
    CLocalDataManagerDelegate local;
    CAlarmCenterDelegate alarms;
    CGroupManagerDeletage groups;
    CSMSManagerDeletage sms;
    CStorageServerManagerDeletage storage;
    CPublicClientController* const controller;
};

// What the live view benchmarks start from: once all `count` cameras have
// come, an operator logged in and the first camera's recorder logged in. The
// cameras' IDs in ascending order; empty, the reason on standard error, when
// any of it has not happened within a minute.
inline std::vector<int> OperatorCameras(CBenchController& client, unsigned count)
{
    if (!BenchCommon::WaitFor([&] { return GetGroupManager()->GetCameraCount() == count; }, 60000)) {
        std::fprintf(stderr, "the cameras did not come\n");
        return {};
    }
    std::vector<int> cameras;
    for (const auto& camera : GetGroupManager()->GetAllCameras())
        cameras.push_back(camera->GetID());
    std::sort(cameras.begin(), cameras.end());
    CUserConfig* users = ::GetConfigManager()->GetUserConfig();
    if (!users->AddUser("bench", "Bench.Pass1", 0) || !users->Login("bench", "Bench.Pass1")) {
        std::fprintf(stderr, "no login\n");
        return {};
    }
    if (!BenchCommon::WaitFor(
            [&] {
                ICamera* c = client.controller->GetICameraByID(cameras.front());
                return c != nullptr && c->GetLoginID() != -1;
            },
            60000)) {
        std::fprintf(stderr, "the recorder did not log in\n");
        return {};
    }
    return cameras;
}

} // namespace Installation
} // namespace orka6300
