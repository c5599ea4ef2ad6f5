// The server management pages on the demo installation (the demo storage
// server added and logged in, two stream media servers), the add server
// dialog in its modes, the stream media server dialog and the configuration
// of the cameras a stream media server forwards.

#include <functional>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Server/SMSManager.h"
#include "logical/Server/StorageServerManager.h"
#include "ui/ServerManagement/AddServerDialogs.h"
#include "ui/ServerManagement/NVRManage.h"
#include "ui/ServerManagement/SMSConfigDlg.h"
#include "ui/ServerManagement/SMSManage.h"

namespace {

using OrkaScreens::CControllerSession;

// A page over a session that goes after it.
class CPageScreen : public QWidget
{
public:
    CPageScreen()
    {
        m_session = new CControllerSession(nullptr);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        resize(1092, 580);
    }
    ~CPageScreen() override
    {
        delete m_page;
        delete m_session;
    }
    void SetPage(QWidget* page)
    {
        m_page = page;
        layout()->addWidget(page);
    }

private:
    CControllerSession* m_session;
    QWidget* m_page = nullptr;
};

bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        OrkaGUIToolkit::qWait(50);
    return done();
}

void AddStreamMediaServers()
{
    orka6300::GetSMSManager()->AddStreamMediaServer("Media Gateway", "127.0.0.41", 554);
    orka6300::GetSMSManager()->AddStreamMediaServer("Media Backup", "fd00::41", 554);
}

QLineEdit* Edit(QWidget* dialog, const char* name) { return dialog->findChild<QLineEdit*>(name); }

} // namespace

ORKA_SCREEN("storage-server-page")
{
    auto* screen = new CPageScreen;
    DeviceLoginInfo login;
    login.address = "127.0.0.31";
    login.port = 8000;
    login.userName = "admin";
    login.password = "Demo.Store";
    orka6300::CStorageServerManager::ServerRef demo =
        orka6300::GetStorageServerManager()->AddStorageServer("Demo Storage Server", login);
    DeviceLoginInfo absent = login;
    absent.address = "127.0.0.32";
    orka6300::GetStorageServerManager()->AddStorageServer("Archive (offline)", absent);
    if (demo) {
        demo->Login(true);
        WaitUntil([&] { return demo->IsLogin(); });
    }
    auto* page = new CNVRManage(screen);
    page->ReloadDeviceList();
    screen->SetPage(page);
    page->findChild<QTableView*>("m_pTableViewNVR")->selectRow(0);
    return screen;
}

ORKA_SCREEN("stream-media-server-page")
{
    auto* screen = new CPageScreen;
    AddStreamMediaServers();
    auto* page = new CSMSManage(screen);
    screen->SetPage(page);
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
    dialog->findChild<QAbstractButton*>("m_pRadioBtnIPServer")->click();
    Edit(dialog, "m_pLineEditDevName")->setText("Branch Archive");
    Edit(dialog, "m_pIpLEdit")->setText("resolve.example.net");
    Edit(dialog, "m_pLineEditSerial")->setText("SS2020260920CCWR900000001");
    return dialog;
}

ORKA_SCREEN("modify-storage-server-dialog")
{
    static DEVICE_LOGIN_INFO record;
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
    const int serverID = servers.empty() ? 1 : servers.front()->GetID();
    const std::vector<orka6300::CGroup::CameraRef> cameras = orka6300::GetGroupManager()->GetAllCameras();
    for (std::size_t i = 0; i < cameras.size(); ++i)
        cameras[i]->SetSMSID(i % 3 == 0 ? serverID : -1);
    auto* dialog = new CSMSConfigDlg(serverID);
    session->setParent(dialog);
    dialog->findChild<QTreeView*>()->expandAll();
    return dialog;
}
