// The server management pages on the demo installation (the demo storage
// server added and logged in, two stream media servers; storage servers found
// on the local network below), the add server dialog in its modes, the
// network parameters and default password dialogs of a found device, the
// stream media server dialog and the configuration of the cameras a stream
// media server forwards.

#include <cstring>
#include <string>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "VexNetSDK/VexSim.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Server/SMSManager.h"
#include "logical/Server/StorageServerManager.h"
#include "ui/ServerManagement/AddServerDialogs.h"
#include "ui/ServerManagement/FenxDialogs.h"
#include "ui/ServerManagement/NVRManage.h"
#include "ui/ServerManagement/SMSConfigDlg.h"
#include "ui/ServerManagement/SMSManage.h"

namespace {

using OrkaScreens::CControllerSession;
using OrkaScreens::ShootWhen;
using OrkaScreens::WaitUntil;

// A page over a session that goes after it.
class CPageScreen : public QWidget
{
public:
    // The session is made first, so anything a screen adds or builds after this constructor finds
    // it running. With no margins, the page fills the whole widget.
    CPageScreen()
    {
        m_session = new CControllerSession(nullptr);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        resize(1092, 580);
    }
    // Left to Qt, the page would be deleted as a child only after this body, when the session is
    // already gone. Deleting it here keeps the order, and a deleted child removes itself from its
    // parent, so it is not deleted twice. Without a page the first delete does nothing.
    ~CPageScreen() override
    {
        delete m_page;
        delete m_session;
    }
    // Adding the page to the layout makes it a child of this widget. Only one page is remembered:
    // after a second call the earlier one would be left to Qt and go after the session.
    void SetPage(QWidget* page)
    {
        m_page = page;
        layout()->addWidget(page);
    }

private:
    CControllerSession* m_session;
    QWidget* m_page = nullptr;
};

// Needs a running session. One server has an IPv4 and the other an IPv6 address, so the screens
// show both forms.
void AddStreamMediaServers()
{
    orka6300::GetSMSManager()->AddStreamMediaServer("Media Gateway", "127.0.0.41", 554);
    orka6300::GetSMSManager()->AddStreamMediaServer("Media Backup", "fd00::41", 554);
}

// Searches all levels below the dialog for the object name. The result is null when nothing
// matches, and the callers use it directly, so the names must be those the dialog sets.
QLineEdit* Edit(QWidget* dialog, const char* name) { return dialog->findChild<QLineEdit*>(name); }

// Two more storage servers that answer discovery beside the demo's.
void SimulateFoundStorageServers()
{
    const char* const addresses[] = {"127.0.0.33", "127.0.0.34"};
    // Address, serial number and MAC address differ for each device, so they count as separate
    // finds. For i = 0 the name is "Store2" and the MAC address ends in 21; for i = 1 they are
    // "Store3" and 22.
    for (int i = 0; i < 2; ++i) {
        VexSim::Device d;
        d.name = "Store" + std::to_string(i + 2);
        d.address = addresses[i];
        d.password = "Store.Pass1";
        d.serial = "SS2020261010CCWR90000000" + std::to_string(i + 2);
        d.typeCode = 202;
        d.discovery.deviceType = 0x9F00;
        d.discovery.mac = "02:00:7f:00:00:2" + std::to_string(i + 1);
        d.discovery.softwareVersion = "V2.3.1 build 261010";
        d.discovery.description = i == 0 ? "Archive Hall" : "Archive Yard";
        VexSim::AddDevice(d);
    }
}

// Fills a record as discovery would deliver it, starting from the empty one so that fields not
// named here have defined values. The strings are copied into fixed arrays and must fit with their
// terminating zero.
FenxDeviceRecord FoundDevice(bool hasGateway)
{
    FenxDeviceRecord record = ServerManagement::EmptyFenxRecord();
    std::strcpy(record.serialNo, "SS2020260920CCWR900000001");
    std::strcpy(record.macAddress, "02:00:7f:00:00:1f");
    std::strcpy(record.ipv4Address, "127.0.0.31");
    std::strcpy(record.subnetMask, "255.0.0.0");
    // The text and the hasGateway flag below follow the same argument, so an empty gateway always
    // comes with a flag of 0.
    std::strcpy(record.gateway, hasGateway ? "127.0.0.1" : "");
    std::strcpy(record.softwareVersion, "V2.3.1 build 260920");
    std::strcpy(record.description, "StorageServer");
    record.deviceType = ServerManagement::kStorageServerType;
    record.port = 8000;
    record.hasGateway = hasGateway ? 1 : 0;
    return record;
}

} // namespace

ORKA_SCREEN("storage-server-page")
{
    // Comes before any use of the server manager, because its constructor starts the session.
    auto* screen = new CPageScreen;
    DeviceLoginInfo login;
    login.address = "127.0.0.31";
    login.port = 8000;
    login.userName = "admin";
    login.password = "Demo.Store";
    orka6300::CStorageServerManager::ServerRef demo =
        orka6300::GetStorageServerManager()->AddStorageServer("Demo Storage Server", login);
    // Differs from the demo server in the address alone. Login is never called for it here.
    DeviceLoginInfo absent = login;
    absent.address = "127.0.0.32";
    orka6300::GetStorageServerManager()->AddStorageServer("Archive (offline)", absent);
    // The reference is empty if the server could not be added; the page is then shown without the
    // login.
    if (demo) {
        demo->Login(true);
        WaitUntil([&] { return demo->IsLogin(); });
    }
    // Has to come before the page is shown, since that starts the discovery these devices answer.
    SimulateFoundStorageServers();
    auto* page = new CNVRManage(screen);
    page->ReloadDeviceList();
    screen->SetPage(page);
    page->findChild<QTableView*>("m_pTableViewNVR")->selectRow(0);
    // Discovery starts when the page shows; the shot waits for the three
    // found servers, the first of them chosen.
    auto* found = page->findChild<QTableView*>("m_pTableViewFenx");
    // The condition also does the selecting, because the rows do not exist until discovery has
    // answered. The three are the demo server and the two simulated ones. While the model is
    // missing or shorter it returns false and changes nothing.
    ShootWhen(screen, [found] {
        if (found->model() == nullptr || found->model()->rowCount() < 3)
            return false;
        found->selectRow(0);
        return true;
    });
    return screen;
}

ORKA_SCREEN("fenx-netinfo-dialog")
{
    // Static because the dialog is given a pointer to the record and outlives this function. It is
    // filled once, on the first run.
    static FenxDeviceRecord record = FoundDevice(true);
    return new CFenxNetinfoDlg(nullptr, &record);
}

ORKA_SCREEN("fenx-netinfo-dialog-nogateway")
{
    static FenxDeviceRecord record = FoundDevice(false);
    auto* dialog = new CFenxNetinfoDlg(nullptr, &record);
    // A refusal as the operator sees it.
    Edit(dialog, "m_pLineEditPort")->setText("1999");
    // Handed over to run 200 ms later, because the dialog has not been returned to the caller yet
    // at this point.
    OrkaScreens::ShootAfter(dialog, 200, [dialog] { dialog->OnModifyNetInfo(); });
    return dialog;
}

ORKA_SCREEN("fenx-comeback-dialog")
{
    static FenxDeviceRecord record = FoundDevice(true);
    return new CFenxComebackDlg(nullptr, &record);
}

ORKA_SCREEN("add-storage-server-batch")
{
    // Each screen has a static record of its own, which outlives the function along with the
    // dialog and shares no values with the other screens.
    static DEVICE_LOGIN_INFO record;
    auto* dialog = new CAddNvrServerDialog(nullptr, false, 0, &record);
    dialog->SetBatchAddMode();
    dialog->SetTitle("Add");
    dialog->SetConfirmBtnText("Add");
    return dialog;
}

ORKA_SCREEN("stream-media-server-page")
{
    auto* screen = new CPageScreen;
    // Added before the page is built, and after the screen has started the session.
    AddStreamMediaServers();
    auto* page = new CSMSManage(screen);
    screen->SetPage(page);
    // Gives the page time to fill its table; selecting a row that does not exist would do nothing.
    OrkaGUIToolkit::qWait(200);
    page->findChild<QTableView*>("m_pTableViewNVR")->selectRow(0);
    return screen;
}

ORKA_SCREEN("add-storage-server-dialog")
{
    static DEVICE_LOGIN_INFO record;
    auto* dialog = new CAddNvrServerDialog(nullptr, false, 2, &record);
    dialog->SetTitle("Add");
    dialog->SetConfirmBtnText("Add");
    Edit(dialog, "m_pLineEditDevName")->setText("Archive East");
    Edit(dialog, "m_pIpLEdit")->setText("192.168.1.20");
    Edit(dialog, "m_pUserNameLEdit")->setText("admin");
    return dialog;
}

ORKA_SCREEN("add-storage-server-range")
{
    static DEVICE_LOGIN_INFO record;
    auto* dialog = new CAddNvrServerDialog(nullptr, false, 2, &record);
    dialog->SetTitle("Add");
    dialog->SetConfirmBtnText("Add");
    // The mode is switched before the fields are filled, so whatever the switch does to them comes
    // ahead of the text. The range from .10 to .12 covers three addresses.
    dialog->findChild<QAbstractButton*>("m_pRadioBtnIPRegion")->click();
    Edit(dialog, "m_pIpLEdit")->setText("192.168.1.10");
    Edit(dialog, "m_pEndIpLEdit")->setText("192.168.1.12");
    return dialog;
}

ORKA_SCREEN("add-storage-server-ipserver")
{
    static DEVICE_LOGIN_INFO record;
    auto* dialog = new CAddNvrServerDialog(nullptr, false, 2, &record);
    dialog->SetTitle("Add");
    dialog->SetConfirmBtnText("Add");
    // In this mode the address field takes a host name, and the serial number is entered beside
    // it.
    dialog->findChild<QAbstractButton*>("m_pRadioBtnIPServer")->click();
    Edit(dialog, "m_pLineEditDevName")->setText("Branch Archive");
    Edit(dialog, "m_pIpLEdit")->setText("resolve.example.net");
    Edit(dialog, "m_pLineEditSerial")->setText("SS2020260920CCWR900000001");
    return dialog;
}

ORKA_SCREEN("modify-storage-server-dialog")
{
    static DEVICE_LOGIN_INFO record;
    // The record is filled before the dialog is made, unlike in the adding screens, where the text
    // goes into the fields afterwards. Its addMode is the same 2 that is passed to the
    // constructor.
    record.addMode = 2;
    record.nickName = "Demo Storage Server";
    record.address = "127.0.0.31";
    record.port = 8000;
    record.userName = "admin";
    auto* dialog = new CAddNvrServerDialog(nullptr, true, 2, &record);
    dialog->SetTitle("Modify");
    dialog->SetConfirmBtnText("Modify");
    return dialog;
}

ORKA_SCREEN("add-stream-media-server-dialog")
{
    static DEVICE_LOGIN_INFO record;
    auto* dialog = new CAddStreamMediaServerDialog(nullptr, false, 2, &record);
    dialog->SetTitle("Add");
    dialog->SetConfirmBtnText("Add");
    Edit(dialog, "m_pLineEditDevName")->setText("Media Gateway");
    Edit(dialog, "m_pIpLEdit")->setText("127.0.0.41");
    return dialog;
}

ORKA_SCREEN("add-stream-media-server-range")
{
    static DEVICE_LOGIN_INFO record;
    auto* dialog = new CAddStreamMediaServerDialog(nullptr, false, 2, &record);
    dialog->SetTitle("Add");
    dialog->SetConfirmBtnText("Add");
    dialog->findChild<QAbstractButton*>("m_pRadioBtnIPRegion")->click();
    Edit(dialog, "m_pIpLEdit")->setText("10.0.0.1");
    Edit(dialog, "m_pEndIpLEdit")->setText("10.0.0.3");
    return dialog;
}

ORKA_SCREEN("stream-media-server-config-dialog")
{
    // The dialog reads the groups and the cameras' servers when it is made.
    auto* session = new CControllerSession(nullptr);
    AddStreamMediaServers();
    std::vector<orka6300::CSMSManager::ServerRef> servers;
    orka6300::GetSMSManager()->GetStreamMediaServerList(servers);
    // Uses the first server's ID, or 1 when the list is empty, so the dialog can be made either
    // way.
    const int serverID = servers.empty() ? 1 : servers.front()->GetID();
    const std::vector<orka6300::CGroup::CameraRef> cameras = orka6300::GetGroupManager()->GetAllCameras();
    // A choice the store refused shows as unticked: the shot shows what is stored.
    for (std::size_t i = 0; i < cameras.size(); ++i)
        static_cast<void>(cameras[i]->SetSMSID(i % 3 == 0 ? serverID : -1));
    auto* dialog = new CSMSConfigDlg(serverID);
    // Parented only now, after the dialog has made its own children, so the session is deleted
    // after them.
    session->setParent(dialog);
    // Without a name, findChild returns the first tree view it meets in the dialog.
    dialog->findChild<QTreeView*>()->expandAll();
    return dialog;
}
