/*
 * Builds the surroundings of a screen in three layers, each class's constructor adding to what its
 * base has set up: the logic layer, the data controller with a logged-in user, then the user
 * interface. Destructors run the other way round, so each layer is taken down while those below it
 * still work. If the logic layer does not start, the upper constructors return early and leave
 * their pointers null, which the teardown checks for.
 */
#include "ScreenSessions.h"

#include <QRandomGenerator>

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "UiDataController/ClientConfigManager.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"
#include "ui/MainWindow/ViewStoregeManager.h"

namespace OrkaScreens {

CLogicSession::CLogicSession(QObject* parent, bool plugins) : QObject(parent), m_plugins(plugins)
{
    // The three loops run before the logic layer starts and stop only after it has been shut down.
    Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Start();
    Base::CSingleton<Base::CMessageLoopForCleanup>::Instance().Start();
    Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().Start();
    m_running = m_plugins ? m_init.InitLogical(&m_hub) : m_init.InitLogical();
    if (!m_running || !m_plugins)
        return;
    m_init.LoadPlugins();
    // The plug-in puts the demo devices' channels into groups (when the list let it load).
    if (orka6300::GetDeviceManagerPluginRegistry()->GetEncodeDeviceManager() == nullptr)
        return;
    // Waits at most 500 times 10 ms, about 5 s, with events running, and then goes on even with
    // fewer than 11 cameras.
    for (int i = 0; i < 500 && orka6300::GetGroupManager()->GetCameraCount() < 11; ++i)
        OrkaGUIToolkit::qWait(10);
}

CLogicSession::~CLogicSession()
{
    qDeleteAll(children());
    if (m_running) {
        // Plug-ins go first, while the logic layer they were loaded into is still up.
        if (m_plugins)
            m_init.UnloadPlugins();
        m_init.UninitLogical();
    }
    Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Stop();
    Base::CSingleton<Base::CMessageLoopForCleanup>::Instance().Stop();
    Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().Stop();
}

CControllerSession::CControllerSession(QObject* parent) : CLogicSession(parent)
{
    if (!IsRunning())
        return;
    UiDataController::CClientConfigManager::Instance().LoadConfigXml(
        OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("Setup.xml")));
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    // A new random 64-bit number for each session, written in base 36. The same string registers
    // the user and logs it in, so the two calls must stay together.
    const std::string password = QString::number(QRandomGenerator::system()->generate64(), 36).toStdString();
    Staged(users->AddUser("admin", password, orka6300::UserRole::SuperUser), "the super user");
    users->Login("admin", password);
    m_controller = CPublicClientController::CreateInstance();
    // The delegates are members, so they still exist when the destructor's body calls the Uninit
    // functions.
    m_controller->InitController(&m_system, &m_local, &m_alarms, &m_groups);
    orka6300::CDeviceManagerPluginRegistry* registry = orka6300::GetDeviceManagerPluginRegistry();
    // The device managers come from the plug-in registry, so this has to follow the base
    // constructor, which loads the plug-ins.
    m_controller->InitAlarmListener(registry->GetEncodeDeviceManager(), registry->GetDecodeDeviceManager(),
                                    registry->GetCascadingServerManager(), &m_sms, &m_storage);
}

CControllerSession::~CControllerSession()
{
    qDeleteAll(children());
    if (m_controller != nullptr) {
        // The reverse of the set-up: the alarm listener, then the controller, then the instance
        // itself.
        m_controller->UninitAlarmListener();
        m_controller->UninitController();
        CPublicClientController::DeleteInstance();
    }
}

CClientSession::CClientSession(QObject* parent) : CControllerSession(parent)
{
    if (!IsRunning())
        return;
    m_gui = new Orka6300::CInitGuiObject(this);
    m_gui->Init();
    Orka6300::CViewStoregeManager::Instance()->NotifyUserLogin();
    // Listening starts last, when the interface is set up and has been told of the login.
    if (CPublicClientController* controller = CPublicClientController::Instance())
        controller->StartListenAlarm();
}

// Runs before the base destructor deletes the controller, so the pages are released while it still
// exists.
CClientSession::~CClientSession() { ReleasePages(); }

void CClientSession::ReleasePages()
{
    // Null when the logic layer did not start, as no interface was made then.
    if (m_gui != nullptr)
        m_gui->Uninit();
}

} // namespace OrkaScreens
