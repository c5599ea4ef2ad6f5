#include "ui/EventManagement/BaseEventConfig.h"

#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/DeviceLoginWaitManager.h"
#include "logical/Config/Permission.h"
#include "pictures/Dialog.h"

CBaseEventConfig::CBaseEventConfig(Ui::CEventManagement* ui, QWidget* moduleWidget)
    : QWidget(nullptr, Qt::WindowFlags()), m_pUi(ui), m_pModuleWidget(moduleWidget)
{
}

CBaseEventConfig::~CBaseEventConfig()
{
    delete m_pLoginWaitManager;
}

bool CBaseEventConfig::CheckEventConfigRight()
{
    CPublicClientController* controller = OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance();
    return controller != nullptr &&
           controller->CheckOtherOperRight(static_cast<int>(orka6300::Permission::EventConfig), m_pModuleWidget, 0);
}

void CBaseEventConfig::RunInWaitDialog(void (CBaseEventConfig::*work)())
{
    OrkaGUIToolkit::CWaitWatcher::Instance()->RunPageWorkerInWaitDialog(
        this, work, m_pModuleWidget, QStringLiteral(":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif"),
        tr("Processing..."), false);
}

void CBaseEventConfig::StartNoWaitLogin(int deviceID, int category)
{
    if (m_pLoginWaitManager == nullptr)
        m_pLoginWaitManager = new UiDataController::CDeviceLoginWaitManager(this);
    // A device the controller does not know starts nothing: there is nothing to wait for.
    m_bWaitLogin = deviceID >= 0 && m_pLoginWaitManager->NoWaitLogin(static_cast<unsigned int>(deviceID), category);
}

void CBaseEventConfig::SettleLogin()
{
    if (m_bWaitLogin) {
        m_nLoginID = m_pLoginWaitManager->EmptyWaiteFunction();
        m_bWaitLogin = false;
    } else {
        m_nLoginID = m_nLoadLoginID;
    }
}
