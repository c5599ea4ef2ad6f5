#pragma once

// The logic layer with the plug-ins of the demo program folder copy, the
// delegates the application hands the client controller, and the controller
// (CPublicClientController::Instance) with a notice sink that keeps the texts.
// For assembly tests (orka_add_assembly_test).

#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include "tests/support/AssemblyEnvironment.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/InformationSink.h"
#include "UiDataController/PublicClientController.h"
#include "ui/OrkaApplication/InitLogicalObject.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/GroupManagerDelegate.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"

class CNoticeSink : public UiDataController::IInformationSink
{
public:
    void ShowInformation(const QString& text, QWidget*, bool) override
    {
        notices << text;
        onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    QStringList notices;
    bool onGuiThread = true;
};

// The logic layer, its plug-ins, the delegates and the controller, started
// and stopped as one (a fixture per test, or one for a whole suite).
class CClientControllerSession
{
public:
    void Start()
    {
        assembly::RestorePluginList(extraManagerPlugins);
        if (!applicationPlugins)
            assembly::DropApplicationPlugins();
        ASSERT_TRUE(m_init.InitLogical(&m_hub));
        // Channel pictures and recordings go into the program folder copy, not the user's home.
        ::GetConfigManager()->GetSystemConfig()->SetPictureSavedPath(assembly::ProgramDir() + "capture/");
        ::GetConfigManager()->GetSystemConfig()->SetVideoSavedPath(assembly::ProgramDir() + "video/");
        m_init.LoadPlugins();
        ASSERT_TRUE(UiDataController::CClientConfigManager::Instance().LoadConfigXml(
            QString::fromStdString(assembly::ProgramDir() + "Setup.xml")));
        m_controller = CPublicClientController::CreateInstance();
        m_controller->InitController(&m_system, &m_local, &m_alarms, &m_groups);
        orka6300::CDeviceManagerPluginRegistry* registry = orka6300::GetDeviceManagerPluginRegistry();
        m_controller->InitAlarmListener(registry->GetEncodeDeviceManager(), registry->GetDecodeDeviceManager(),
                                        registry->GetCascadingServerManager(), &m_sms, &m_storage);
        UiDataController::InstallInformationSink(&m_sink);
    }

    void Stop()
    {
        UiDataController::InstallInformationSink(nullptr);
        CPublicClientController::DeleteInstance();
        m_controller = nullptr;
        m_init.UnloadPlugins();
        EXPECT_TRUE(m_init.UninitLogical());
    }

    // Whether the shipped application plug-ins load too.
    bool applicationPlugins = true;
    // Manager plug-ins loaded after the shipped ones (paths from the program folder).
    std::vector<std::string> extraManagerPlugins;
    Orka6300::CInitLogicalObject m_init;
    orka6300::CNetworkDataHub m_hub;
    orka6300::CSystemManagerDelegate m_system;
    orka6300::CLocalDataManagerDelegate m_local;
    orka6300::CAlarmCenterDelegate m_alarms;
    orka6300::CGroupManagerDeletage m_groups;
    orka6300::CSMSManagerDeletage m_sms;
    orka6300::CStorageServerManagerDeletage m_storage;
    CNoticeSink m_sink;
    CPublicClientController* m_controller = nullptr;
};

// The users the program folder copy holds, "name (role n)" each, for the
// reason a fixture gives when it cannot start.
inline std::string ClientUserList()
{
    std::vector<orka6300::CUser*> all;
    ::GetConfigManager()->GetUserConfig()->GetUserList(all);
    std::string text;
    for (const orka6300::CUser* user : all)
        text += (text.empty() ? "" : ", ") + user->GetName() + " (role " + std::to_string(user->GetRole()) + ")";
    return text.empty() ? std::string("none") : text;
}

// The user of that name, made with the role when there is none (after a
// super user when there are no users at all). One that cannot be made stops
// the test with the reason (gtest reports the exception) instead of handing
// the caller a null user.
inline orka6300::CUser* EnsureClientUser(const std::string& name, const std::string& password, int role)
{
    orka6300::CUserConfig* users = ::GetConfigManager()->GetUserConfig();
    if (orka6300::CUser* user = users->GetUserByName(name))
        return user;
    std::vector<orka6300::CUser*> all;
    users->GetUserList(all);
    orka6300::UserWrite added;
    if (all.empty() && role != 0)
        added = users->AddUser("super", "Super.Pass1", 0);
    if (added)
        added = users->AddUser(name, password, role);
    if (added)
        return added.User();
    throw std::runtime_error("cannot add the user \"" + name + "\" with role " + std::to_string(role) +
                             " to the program folder copy (error " + std::to_string(added.Code()) + " " +
                             added.Answer().Failure().message + "); its users: " + ClientUserList());
}

// The id of the camera on that channel in the group (a device's own group
// bears its name); -1 when there is none.
inline int CameraInGroup(const char* group, int channelNo)
{
    orka6300::CGroupManager::GroupRef ref = orka6300::GetGroupManager()->FindGroupByName(group);
    std::vector<orka6300::CGroup::CameraRef> cameras;
    if (!ref || !ref->GetCameraList(cameras))
        return -1;
    for (const auto& camera : cameras)
        if (camera->GetChannelNo() == channelNo)
            return camera->GetID();
    return -1;
}

class ClientControllerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session.Start();
        m_controller = m_session.m_controller;
    }

    void TearDown() override
    {
        m_session.Stop();
        m_controller = nullptr;
    }

    static orka6300::CUserConfig* Users() { return ::GetConfigManager()->GetUserConfig(); }

    static orka6300::CUser* EnsureUser(const std::string& name, const std::string& password, int role)
    {
        return EnsureClientUser(name, password, role);
    }

    CClientControllerSession m_session;
    CNoticeSink& m_sink = m_session.m_sink;
    CPublicClientController* m_controller = nullptr;
};
