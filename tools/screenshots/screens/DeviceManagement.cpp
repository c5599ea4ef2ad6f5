// The "Device Management" module on the demo installation: the Server tab
// with the device types and the encoding-device plug-in's page (also with a
// device added from it), the plug-in's device form to add and to change a
// device, the Group tab with a group's resources, and the add-device-type
// dialog with its instructions hidden and shown.

#include <utility>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "EncodeDeviceDialog.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Views.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "VexNetSDK/VexSim.h"
#include "ui/DeviceManagement/AdvancedSearchWidget.h"
#include "ui/DeviceManagement/DeviceResourceMgr.h"
#include "ui/DeviceManagement/GroupResourceMgr.h"
#include "ui/DeviceManagement/ResourceMgr.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"

namespace {

using OrkaScreens::CControllerSession;

// Types the fields of the device form and presses Return, as an operator would.
void FillDeviceForm(QWidget* form, const QString& name, const QString& address, const QString& password)
{
    const std::pair<const char*, QString> fields[] = {{"m_pEditName", name},
                                                      {"m_pEditAddress", address},
                                                      {"m_pEditUserName", QStringLiteral("admin")},
                                                      {"m_pEditPassword", password}};
    for (const auto& field : fields)
        if (auto* edit = form->findChild<QLineEdit*>(QLatin1String(field.first)))
            QTest::keyClicks(edit, field.second);
    QTest::keyClick(form->findChild<QLineEdit*>(QStringLiteral("m_pEditName")), Qt::Key_Return);
}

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

ORKA_SCREEN("device-management-server-added")
{
    // A recorder of the simulated network, added through the page's form.
    VexSim::Device sim;
    sim.name = "Lobby Recorder";
    sim.address = "127.0.0.61";
    sim.password = "Lobby.Rec4";
    sim.channels = 4;
    sim.alarmInputs = 2;
    VexSim::AddDevice(sim);
    auto* screen = new CModuleScreen;
    Orka6300::CResourceMgr* module = screen->Module();
    module->SetCurrentTab(0);
    QTreeView* types = module->DeviceResourceMgr()->TreeView();
    types->setCurrentIndex(types->model()->index(0, 0));
    QWidget* page = module->EncodeDevicePage();
    if (page == nullptr)
        return screen;
    // Through the page's Add button and its form.
    QTimer::singleShot(0, [] {
        QWidget* form = QApplication::activeModalWidget();
        if (form == nullptr)
            return;
        FillDeviceForm(form, QStringLiteral("Lobby Recorder"), QStringLiteral("127.0.0.61"),
                       QStringLiteral("Lobby.Rec4"));
        // A refusal leaves the form open; the page is shown without the device then.
        if (form->isVisible())
            form->close();
    });
    if (auto* add = page->findChild<QPushButton*>(QStringLiteral("m_pBtnAdd")))
        QTest::mouseClick(add, Qt::LeftButton);
    // Until the plug-in's relogin pass has logged it in with its channels.
    auto* list = page->findChild<QTreeWidget*>(QStringLiteral("m_pDeviceList"));
    for (int i = 0; i < 100; ++i) {
        const QList<QTreeWidgetItem*> rows = list->findItems(QStringLiteral("Lobby Recorder"), Qt::MatchExactly, 0);
        if (!rows.isEmpty() && rows.first()->text(4) == QLatin1String("Online") &&
            rows.first()->text(3) == QLatin1String("4"))
            break;
        OrkaGUIToolkit::qWait(50);
    }
    return screen;
}

ORKA_SCREEN("encode-device-add")
{
    using namespace orka6300::EncodeDevice;
    return new CEncodeDeviceDialog(nullptr, QString(), [](const DeviceEdit&) { return QString(); });
}

ORKA_SCREEN("encode-device-add-refused")
{
    using namespace orka6300::EncodeDevice;
    auto* dialog = new CEncodeDeviceDialog(nullptr, QString(), [](const DeviceEdit&) {
        return QStringLiteral("A device at this address and port is already registered.");
    });
    FillDeviceForm(dialog, QStringLiteral("Lobby Recorder"), QStringLiteral("127.0.0.11"), QStringLiteral("secret"));
    return dialog;
}

ORKA_SCREEN("encode-device-modify")
{
    using namespace orka6300::EncodeDevice;
    DeviceRow row;
    row.id = 1;
    row.name = "Recorder-8CH";
    row.loginInfo.address = "127.0.0.11";
    row.loginInfo.port = 8000;
    row.loginInfo.userName = "admin";
    return new CEncodeDeviceDialog(&row, QStringLiteral("Online, channels: 9"),
                                   [](const DeviceEdit&) { return QString(); });
}
