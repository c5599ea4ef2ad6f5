/*
 * Logs a device in on a thread of its own and hands the outcome over through two atomics.
 * NoWaitLogin starts the task and raises the in-progress flag. EmptyWaiteFunction must follow: it
 * collects the result and lowers the flag.
 */
#include "DeviceLoginWaitManager.h"

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Delegate/ServerInterfaces.h"

namespace UiDataController {

CDeviceLoginWaitManager::CDeviceLoginWaitManager(QObject* parent) : QObject(parent) {}

CDeviceLoginWaitManager::~CDeviceLoginWaitManager()
{
    // The login reads the device: it must end before the page goes on.
    if (m_login.valid())
        m_login.wait();
}

bool CDeviceLoginWaitManager::NoWaitLogin(unsigned int deviceID, int category)
{
    CPublicClientController* controller = OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance();
    if (controller == nullptr || m_bLoginInProgress.load())
        return false;
    m_device = controller->GetIDeviceByID(static_cast<int>(deviceID), category);
    if (m_device == nullptr)
        return false;
    m_nLoginResult = -1;
    m_bLoginInProgress = true;
    orka6300::IAbstractDevice* device = m_device;
    // A device already logged in counts as a success without a second Login call.
    m_login = std::async(std::launch::async, [device] { return device->IsLogin() || device->Login(); });
    return true;
}

int CDeviceLoginWaitManager::EmptyWaiteFunction()
{
    if (!m_bLoginInProgress.load())
        return m_nLoginResult.load();
    m_nLoginResult = m_login.get() ? m_device->GetLoginID() : -1;
    // Lowered last: LoginWithWaitDialog polls this flag and then reads the result, which must be
    // stored by then.
    m_bLoginInProgress = false;
    return m_nLoginResult.load();
}

} // namespace UiDataController
