// The server pages' saves of the table: stream media servers and storage servers.

#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "SaveFlowTable.h"
#include "UiDataController/Models/DeviceManager.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Server/LinkageFlags.h"
#include "logical/Server/SMSManager.h"
#include "logical/Server/StorageServerManager.h"
#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/FindRow.h"
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui/EventManagement/EventManagement.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/MainWindow/Title/DeviceSetalarm.h"
#include "ui/ServerManagement/AddServerDialogs.h"
#include "ui/ServerManagement/NVRManage.h"
#include "ui/ServerManagement/SMSManage.h"

using namespace orka6300;

namespace saveflows {

namespace {

void Type(QObject* form, const char* name, const QString& text)
{
    auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->clear();
    QTest::keyClicks(edit, text);
}

void Click(QObject* form, const char* name)
{
    auto* widget = form->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(widget, nullptr) << name;
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Makes the row of the server with that name the page's current and only selected one.
void SelectServer(CServerManagePage& page, const QString& name)
{
    QTableView* table = page.findChild<QTableView*>(QStringLiteral("m_pTableViewNVR"));
    ASSERT_NE(table, nullptr);
    const QModelIndexList found =
        page.Proxy()->match(page.Proxy()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    table->clearSelection();
    table->selectionModel()->select(found.first(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->setCurrentIndex(found.first(), QItemSelectionModel::NoUpdate);
}

// Every camera and the stream media server it goes through, by name (a
// reference to a server that is gone shows as dangling).
const char* const kCameraServers =
    "SELECT group_concat(Ref, ' ') FROM (SELECT Camera.ID || ':' || CASE WHEN Camera.SMSID = -1 THEN '-' ELSE "
    "COALESCE(SMS.Name, 'dangling ' || Camera.SMSID) END AS Ref FROM Camera LEFT JOIN SMS ON SMS.ID = Camera.SMSID "
    "ORDER BY Camera.ID)";

std::string MediaServersKept()
{
    return assembly::QueryText("Entity", "SELECT group_concat(Name || '/' || Address || '/' || Port, ' ') FROM "
                                         "(SELECT * FROM SMS ORDER BY ID)") +
           " | " + assembly::QueryText("Entity", kCameraServers);
}

std::string MediaServersShown()
{
    std::vector<CSMSManager::ServerRef> servers;
    GetSMSManager()->GetStreamMediaServerList(servers);
    std::string text;
    for (const auto& server : servers)
        text += server->GetName() + "/" + server->GetAddress() + "/" + std::to_string(server->GetPort()) + " ";
    text += "|";
    for (const auto& camera : GetGroupManager()->GetAllCameras()) {
        const CSMSManager::ServerRef server = GetSMSManager()->GetStreamMediaServer(camera->GetSMSID());
        text += " " + std::to_string(camera->GetID()) + ":" +
                (camera->GetSMSID() == -1 ? std::string("-")
                 : server                 ? server->GetName()
                                          : "dangling " + std::to_string(camera->GetSMSID()));
    }
    return text;
}

// One stream media server, "M1" at 10.9.0.1, with the first camera going
// through it and the others through none.
void OneMediaServer()
{
    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() >= 1; }));
    std::vector<CSMSManager::ServerRef> servers;
    GetSMSManager()->GetStreamMediaServerList(servers);
    for (const auto& server : servers) {
        ASSERT_TRUE(GetSMSManager()->DeleteStreamMediaServer(server->GetID()));
        GetGroupManager()->ClearCamerasSMS(server->GetID());
    }
    const CSMSManager::ServerRef server = GetSMSManager()->AddStreamMediaServer("M1", "10.9.0.1", 554);
    ASSERT_TRUE(server);
    const std::vector<CGroup::CameraRef> cameras = GetGroupManager()->GetAllCameras();
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        const int wanted = i == 0 ? server->GetID() : -1;
        if (cameras[i]->GetSMSID() != wanted) {
            ASSERT_TRUE(cameras[i]->SetSMSID(wanted));
        }
    }
}

// The storage servers with their login (the account by its length: the store
// holds it enciphered, with a salt of its own each write), the flags of each
// event type (sound, email) and whether they are armed (no guard row is
// disarmed).
std::string StorageServersKept()
{
    return assembly::QueryText(
        "Entity",
        "SELECT group_concat(Row, ' ') FROM (SELECT S.Name || '/' || S.LoginAddress || ':' || S.LoginPort || '/' || "
        "length(S.UserName) || '/' || length(S.UserPwd) || ' armed ' || COALESCE((SELECT AutoGuard FROM "
        "StorageServerGuard G "
        "WHERE G.StorageServerID = S.ID), 0) || ' events ' || COALESCE((SELECT group_concat(Flags, ',') FROM (SELECT "
        "E.EventType || '=' || E.TriggerAlarmSound || E.TriggerSendEmail AS Flags FROM StorageServerEvent E WHERE "
        "E.StorageServerID = S.ID ORDER BY E.EventType)), '') AS Row FROM StorageServer S ORDER BY S.ID)");
}

std::string StorageServersShown()
{
    std::vector<CStorageServerManager::ServerRef> servers;
    GetStorageServerManager()->GetStorageServerList(servers);
    std::string text;
    for (const auto& server : servers) {
        const DeviceLoginInfo login = server->GetLoginInfo();
        text += server->GetName() + "/" + login.address + ":" + std::to_string(login.port) + "/" + login.userName +
                "/" + std::to_string(login.password.size()) + " armed " + (server->IsAutoGuard() ? "1" : "0") +
                " events ";
        for (int type = CStorageServerEventSettings::kFirstEventType;
             type <= CStorageServerEventSettings::kLastEventType; ++type) {
            CameraConfigFlags flags;
            if (server->GetEventSetting(flags, type))
                text += std::to_string(type) + "=" + (flags.AudioWarning ? "1" : "0") +
                        (flags.EmailLinkage ? "1" : "0") + ",";
        }
        text += " ";
    }
    return text;
}

DeviceLoginInfo StorageLogin(const std::string& address, const std::string& password)
{
    DeviceLoginInfo login;
    login.address = address;
    login.port = 8000;
    login.userName = "admin";
    login.password = password;
    return login;
}

// The one storage server, named and reached as given, armed or not, every
// event type with both client actions; kept from the last run when it is
// already there (a new one would log in anew).
CStorageServerManager::ServerRef OneStorageServer(const std::string& name, const DeviceLoginInfo& login, bool armed)
{
    CStorageServerManager::ServerRef kept;
    std::vector<CStorageServerManager::ServerRef> servers;
    GetStorageServerManager()->GetStorageServerList(servers);
    for (const auto& server : servers) {
        if (!kept && server->GetName() == name && server->GetLoginInfo() == login)
            kept = server;
        else
            EXPECT_TRUE(GetStorageServerManager()->DeleteStorageServer(server->GetID()));
    }
    if (!kept)
        kept = GetStorageServerManager()->AddStorageServer(name, login);
    EXPECT_TRUE(kept);
    if (!kept)
        return kept;
    EXPECT_TRUE(kept->SetAutoGuard(armed));
    for (int type = CStorageServerEventSettings::kFirstEventType; type <= CStorageServerEventSettings::kLastEventType;
         ++type)
        EXPECT_TRUE(kept->SetEventSetting(type, CameraConfigFlags(true, true, false, false, false, -1)));
    return kept;
}

void OneStorageServer() { OneStorageServer("S1", StorageLogin("10.9.0.1", "pw"), false); }

// The page's table as it lists the servers, opened afresh: every cell of every row.
template <class Page>
std::string PageRows()
{
    Page page;
    page.show();
    std::string text;
    QAbstractItemModel* rows = page.Proxy();
    for (int row = 0; row < rows->rowCount(); ++row) {
        for (int column = 0; column < rows->columnCount(); ++column)
            text += rows->index(row, column).data().toString().toStdString() + "/";
        text += " ";
    }
    return text;
}

// "Device Setalarm" opened afresh: each storage server's row and whether it is ticked.
std::string StorageServersTicked()
{
    std::string text;
    {
        CDeviceSetalarm dialog;
        dialog.show();
        QStandardItemModel* model = dialog.GetModel(3);
        for (int row = 0; row < model->rowCount(); ++row)
            text += model->item(row, 0)->text().toStdString() +
                    (model->item(row, 0)->checkState() == Qt::Checked ? " ticked " : " clear ");
    }
    CDeviceManager::DeleteInstance();
    return text;
}

// The event page of the demo storage server, opened afresh, on its device tab.
struct StorageEventPage
{
    StorageEventPage()
    {
        module.resize(1060, 648);
        module.show();
        module.findChild<QTabWidget*>(QStringLiteral("m_pTabWidget"))->setCurrentIndex(2);
        auto* tree = module.findChild<CTreeViewWidget*>(QStringLiteral("m_pDeviceTreeViewWidget"));
        EXPECT_NE(tree, nullptr);
        if (tree == nullptr)
            return;
        QModelIndex row;
        EXPECT_TRUE(assembly::WaitFor([&] {
            row = FindRow(tree->GetModel(), [](const QModelIndex& index) {
                return index.data(433).toInt() == 17 && index.data(Qt::DisplayRole).toString() == "NVR A";
            });
            return row.isValid();
        }));
        tree->SetCurrentIndex(row);
        auto* title = module.findChild<QLabel*>(QStringLiteral("m_pLabelTitle_Device"));
        picked = assembly::WaitFor([&] { return title->text() == "NVR A Event Configuration"; });
        EXPECT_TRUE(picked);
        type = module.findChild<QComboBox*>(QStringLiteral("m_pComboBoxType"));
        client = module.findChild<CCheckTableWidget*>(QStringLiteral("m_pTableWidget_Device_Other"));
    }
    // The client actions of the first two event types as the page ticks them.
    std::string Ticked()
    {
        std::string text;
        for (int t : {0, 1}) {
            type->setCurrentIndex(type->findData(t));
            text += std::to_string(t) + "=" + (client->GetCheckState(0, 0) ? "1" : "0") +
                    (client->GetCheckState(1, 0) ? "1" : "0") + " ";
        }
        return text;
    }
    Orka6300::CEventManagement module;
    QComboBox* type = nullptr;
    CCheckTableWidget* client = nullptr;
    bool picked = false;
};

} // namespace

// Logged in, so that arming it also opens its alarm channel.
void DemoStorageServer(bool armed)
{
    const CStorageServerManager::ServerRef server =
        OneStorageServer("NVR A", StorageLogin("127.0.0.31", "Demo.Store"), armed);
    ASSERT_TRUE(server);
    if (!server->IsLogin())
        server->Login(true);
    ASSERT_TRUE(assembly::WaitFor([&] { return server->IsLogin(); }, 10000));
}

void TickDevice(int tab, const QString& name, bool arm)
{
    const char* const frames[] = {"pEncodeFrame", "pDecodeFrame", "pCascadFrame", "pStorageFrame"};
    const char* const views[] = {"m_pViewEncoderSetalarm", "m_pViewDecoderSetalarm", "m_pViewCascadeServerSetalarm",
                                 "m_pViewStorageServerSetalarm"};
    {
        CDeviceSetalarm dialog;
        dialog.show();
        auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("m_pTabWidget"));
        auto* view = dialog.findChild<QTableView*>(QString::fromLatin1(views[tab]));
        EXPECT_TRUE(tabs && view);
        if (tabs != nullptr && view != nullptr) {
            const int shown = tabs->indexOf(dialog.findChild<QWidget*>(QString::fromLatin1(frames[tab])));
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(shown).center());
            const QList<QStandardItem*> found = dialog.GetModel(tab)->findItems(name);
            EXPECT_EQ(found.size(), 1);
            if (found.size() == 1) {
                EXPECT_EQ(found[0]->checkState() == Qt::Checked, !arm);
                view->setFocus();
                view->setCurrentIndex(found[0]->index());
                QTest::keyClick(view, Qt::Key_Space);
            }
        }
        QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
    }
    // Over the controller's models, which go with the logic layer's restart.
    CDeviceManager::DeleteInstance();
}

namespace {

void TickStorageServer(const QString& name, bool arm) { TickDevice(3, name, arm); }

QString ArmStorageServer(bool arm)
{
    CTold told;
    TickStorageServer(QStringLiteral("S1"), arm);
    return told.Text();
}

// The demo storage server armed, its refusal told where it stays until the
// operator closes it (the event strip's line goes with the next alarm).
SaveFlow DemoArmFlow(const SaveFlow& storage)
{
    SaveFlow flow = storage;
    flow.name = "Demo storage server armed, told in a box";
    flow.arrange = [] { DemoStorageServer(false); };
    flow.save = [] {
        CTold told;
        TickStorageServer(QStringLiteral("NVR A"), true);
        return told.Boxes();
    };
    flow.reopened = StorageServersTicked;
    return flow;
}

// The page's dialog opened by `button` (on the row of `server` when one is
// named), with `fields` typed in and confirmed.
using Fields = std::vector<std::pair<const char*, QString>>;
template <class Page, class Dialog>
QString DialogSave(const char* server, const char* button, const Fields& fields)
{
    CTold told;
    Page page;
    if (server != nullptr)
        SelectServer(page, server);
    OnNextDialog<Dialog>([fields](Dialog& dialog) {
        for (const auto& field : fields)
            Type(&dialog, field.first, field.second);
        QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
    });
    Click(&page, button);
    return told.Text();
}

// The server's row removed on the page, the question confirmed.
template <class Page>
QString RemoveSave(const char* server)
{
    CTold told({1});
    Page page;
    SelectServer(page, server);
    Click(&page, "m_pBtnDel");
    return told.Text();
}

} // namespace

std::vector<SaveFlow> ServerFlows()
{
    SaveFlow add;
    add.name = "Stream media server added";
    add.files = [] { return StoreFiles("Entity"); };
    add.arrange = OneMediaServer;
    add.save = [] {
        return DialogSave<CSMSManage, CAddStreamMediaServerDialog>(
            nullptr, "m_pBtnAdd", {{"m_pLineEditDevName", "SMS-Full"}, {"m_pIpLEdit", "10.9.0.50"}});
    };
    add.kept = MediaServersKept;
    add.shown = MediaServersShown;
    add.reopened = PageRows<CSMSManage>;

    SaveFlow modify = add;
    modify.name = "Stream media server modified";
    modify.save = [] {
        return DialogSave<CSMSManage, CAddStreamMediaServerDialog>(
            "M1", "m_pBtnModify", {{"m_pLineEditDevName", "M1 moved"}, {"m_pIpLEdit", "10.9.0.60"}});
    };

    // The server goes with every camera's reference to it, in one write.
    SaveFlow remove = add;
    remove.name = "Stream media server deleted";
    remove.save = [] { return RemoveSave<CSMSManage>("M1"); };

    SaveFlow storageAdd;
    storageAdd.name = "Storage server added";
    storageAdd.files = [] { return StoreFiles("Entity"); };
    storageAdd.arrange = [] { OneStorageServer(); };
    storageAdd.save = [] {
        return DialogSave<CNVRManage, CAddNvrServerDialog>(nullptr, "m_pBtnAdd",
                                                           {{"m_pLineEditDevName", "S2"},
                                                            {"m_pIpLEdit", "10.9.0.2"},
                                                            {"m_pUserNameLEdit", "keeper"},
                                                            {"m_pPasswordLEdit", "Keep.Pw"}});
    };
    storageAdd.kept = StorageServersKept;
    storageAdd.shown = StorageServersShown;
    storageAdd.reopened = PageRows<CNVRManage>;

    SaveFlow storageModify = storageAdd;
    storageModify.name = "Storage server modified";
    storageModify.save = [] {
        return DialogSave<CNVRManage, CAddNvrServerDialog>(
            "S1", "m_pBtnModify",
            {{"m_pLineEditDevName", "S1 moved"}, {"m_pIpLEdit", "10.9.0.60"}, {"m_pPasswordLEdit", "Moved.Pw"}});
    };

    // With its event rows and its guard row.
    SaveFlow storageRemove = storageAdd;
    storageRemove.name = "Storage server deleted";
    storageRemove.save = [] { return RemoveSave<CNVRManage>("S1"); };

    SaveFlow arm = storageAdd;
    arm.name = "Storage server armed";
    arm.save = [] { return ArmStorageServer(true); };
    arm.reopened = StorageServersTicked;

    SaveFlow disarm = storageAdd;
    disarm.name = "Storage server disarmed";
    disarm.arrange = [] { OneStorageServer("S1", StorageLogin("10.9.0.1", "pw"), true); };
    disarm.save = [] { return ArmStorageServer(false); };
    disarm.reopened = StorageServersTicked;

    // Two event types changed: "Email Linkage" of the first, "Audio Warning"
    // of the second, on the demo storage server (its page reads the device).
    SaveFlow events = storageAdd;
    events.name = "Storage server event settings saved";
    events.arrange = [] { DemoStorageServer(false); };
    events.save = [] {
        CTold told;
        {
            StorageEventPage page;
            if (!page.picked)
                return told.Text();
            for (int t : {0, 1}) {
                page.type->setCurrentIndex(page.type->findData(t));
                page.client->SetCheckState(t == 0 ? 1 : 0, 0, false);
            }
            QTest::mouseClick(page.module.findChild<QWidget*>(QStringLiteral("m_pBtnDeviceSave")), Qt::LeftButton);
        }
        return told.Text();
    };
    events.reopened = [] { return StorageEventPage().Ticked(); };
    return {add,           modify, remove, storageAdd, storageModify,
            storageRemove, arm,    disarm, events,     DemoArmFlow(storageAdd)};
}

} // namespace saveflows
