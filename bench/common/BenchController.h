#pragma once

// The data controller as the client makes it over a started logic layer
// (CBenchLogic): the delegates it is handed and the controller with its
// alarm listener. The caller takes the controller down
// (CPublicClientController::DeleteInstance) before this goes.

#include <QObject>

#include "UiDataController/PublicClientController.h"
#include "logical/Delegate/GroupManagerDelegate.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"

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

} // namespace Installation
} // namespace orka6300
