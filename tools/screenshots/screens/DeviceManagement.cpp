// The "Device Management" module on the demo installation: the Server tab
// with the device types and the encoding-device plug-in's page, the Group tab
// with a group's resources, and the add-device-type dialog with its
// instructions hidden and shown.

#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Views.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "ui/DeviceManagement/AdvancedSearchWidget.h"
#include "ui/DeviceManagement/DeviceResourceMgr.h"
#include "ui/DeviceManagement/GroupResourceMgr.h"
#include "ui/DeviceManagement/ResourceMgr.h"
#include "ui/DeviceManagement/Widgets/GroupTreeView.h"

namespace {

using OrkaScreens::CControllerSession;

// The module over a session that goes after it.
class CModuleScreen : public QWidget
{
public:
    CModuleScreen()
    {
        m_session = new CControllerSession(nullptr);
        m_module = new Orka6300::CResourceMgr(this);
        m_module->OnUserLogin();
        resize(1100, 640);
        m_module->resize(size());
    }
    ~CModuleScreen() override
    {
        delete m_module;
        delete m_session;
    }
    Orka6300::CResourceMgr* Module() const { return m_module; }

protected:
    void resizeEvent(QResizeEvent*) override { m_module->resize(size()); }

private:
    CControllerSession* m_session;
    Orka6300::CResourceMgr* m_module;
};

} // namespace

ORKA_SCREEN("device-management-server")
{
    auto* screen = new CModuleScreen;
    Orka6300::CResourceMgr* module = screen->Module();
    module->SetCurrentTab(0);
    QTreeView* types = module->DeviceResourceMgr()->TreeView();
    types->setCurrentIndex(types->model()->index(0, 0));
    OrkaGUIToolkit::qWait(300);
    return screen;
}

ORKA_SCREEN("device-management-group")
{
    auto* screen = new CModuleScreen;
    Orka6300::CResourceMgr* module = screen->Module();
    module->SetCurrentTab(1);
    QTreeView* groups = module->GroupResourceMgr()->GroupTree();
    groups->expandAll();
    groups->setCurrentIndex(groups->model()->index(0, 0));
    OrkaGUIToolkit::qWait(100);
    module->ResourceTable()->selectRow(0);
    return screen;
}

ORKA_SCREEN("add-device-type-dialog")
{
    // The dialog reads the plug-ins and the enabled types when it is made.
    auto* session = new CControllerSession(nullptr);
    auto* dialog = new CAddDeviceTypeDlg;
    session->setParent(dialog);
    return dialog;
}

ORKA_SCREEN("add-device-type-dialog-instructions")
{
    // The dialog reads the plug-ins and the enabled types when it is made.
    auto* session = new CControllerSession(nullptr);
    auto* dialog = new CAddDeviceTypeDlg;
    session->setParent(dialog);
    dialog->Toggle()->Button()->click();
    return dialog;
}
