#include "ui/OrkaApplication/InitGuiObject.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>

#include "ui/DeviceManagement/ResourceMgr.h"
#include "ui/MainWindow/ControlPanel.h"
#include "ui/MainWindow/LayoutManager.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/UserManage/UserManagement.h"

namespace Orka6300 {

namespace {

QPointer<CControlPanelManager>& ControlPanelManager()
{
    static QPointer<CControlPanelManager> manager;
    return manager;
}

} // namespace

CControlPanelManager* CreateControlPanelManager()
{
    if (ControlPanelManager().isNull())
        ControlPanelManager() = CControlPanelManager::CreateInstance(nullptr);
    return ControlPanelManager().data();
}

CControlPanelManager* GetControlPanelManager()
{
    return ControlPanelManager().data();
}

void DestroyControlPanelManager()
{
    if (!ControlPanelManager().isNull())
        CControlPanelManager::DeleteInstance();
    ControlPanelManager().clear();
}

CInitGuiObject::CInitGuiObject(QObject* parent) : QObject(parent) {}

CInitGuiObject::~CInitGuiObject()
{
    Uninit();
}

bool CInitGuiObject::Init()
{
    if (m_initialised)
        return true;
    m_initialised = true;
    CControlPanelManager* panel = CreateControlPanelManager();
    CLayoutManager* layout = CLayoutManager::Instance();
    layout->LoadLayoutPlugin();
    CViewStoregeManager::Instance()->RegisterOwnModule(QString::fromLatin1(kResourceManagementId),
                                                       [] { return new CResourceMgr; });
    CViewStoregeManager::Instance()->RegisterOwnModule(QString::fromLatin1(kAccountManagementId),
                                                       [] { return new CUserManagement; });
    CViewStoregeManager::Instance()->CreateModules();
    CViewElementManager::Instance()->Init();
    CViewStoregeManager::Instance()->NotifyCreated();
    if (IClientControlPanelAPI* api = layout->GetControlPanelAPI())
        api->SetControlPanelManager(panel);
    return true;
}

bool CInitGuiObject::Uninit()
{
    if (!m_initialised)
        return true;
    CViewElementManager::Instance()->Uninit();
    CViewStoregeManager::Instance()->ReleaseOwnModules();
    CLayoutManager::Instance()->UnloadLayoutPlugin();
    DestroyControlPanelManager();
    m_initialised = false;
    return true;
}

COverrideCursorGuard::COverrideCursorGuard(const QCursor& cursor)
{
    QApplication::setOverrideCursor(cursor);
}

COverrideCursorGuard::~COverrideCursorGuard()
{
    QApplication::restoreOverrideCursor();
}

} // namespace Orka6300
