// The storage server and stream media server pages, their add dialogs and
// models on the demo installation, with the logic layer running and storage
// servers on the simulated network: driven by clicks offscreen.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include "Base/MessageLoop.h"
#include "OrkaGUIToolkit/Core/TemporaryData.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Server/LogicalWorkThread.h"
#include "logical/Server/SMSManager.h"
#include "logical/Server/StorageServerManager.h"
#include "tests/support/Contrast.h"
#include "tests/support/ClientControllerFixture.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/LogicDrain.h"
#include "tests/support/NoticeTestSupport.h"
#include "tests/support/StoreRefusalText.h"
#include "ui/ServerManagement/AddServerDialogs.h"
#include "ui/ServerManagement/Model/NVRDeviceMgrModel.h"
#include "ui/ServerManagement/Model/SMSMDeviceMgrModel.h"
#include "ui/ServerManagement/NVRManage.h"
#include "ui/ServerManagement/SMSConfigDlg.h"
#include "ui/ServerManagement/SMSManage.h"

using namespace orka6300;

namespace {

// RowOfServer looks a row up by this role, and the last test reads a row's server ID back through
// it, so it ties a table row to the manager's server whatever the order of the rows.
const int kServerIDRole = 33;
// Read on column 3, this role gives the net status as text: the tests expect "1" for an offline
// row and "2" for a logged-in one.
const int kSortRole = 172;
// Address, password and serial number describe one simulated device and have to agree with it: the
// first two let AddDemoServer log in, and the serial is what column 2 must show after the login.
const char* const kDemoAddress = "127.0.0.31";
const char* const kDemoPassword = "Demo.Store";
const char* const kDemoSerial = "SS2020260920CCWR900000001";

// The user name is fixed to admin. The default password is enough for servers that only have to be
// listed; a test that needs a successful login passes the device's real one.
DeviceLoginInfo Login(const std::string& address, const std::string& password = "pw", std::uint16_t port = 8000)
{
    DeviceLoginInfo login;
    login.address = address;
    login.port = port;
    login.userName = "admin";
    login.password = password;
    return login;
}

// Rows pile up over the whole run, so the tests take this count before they act and compare with
// that baseline plus the rows they expect.
int LogRows(int type)
{
    const std::string count =
        assembly::QueryLocal("SELECT COUNT(*) FROM OperationLog WHERE LogType = " + std::to_string(type));
    // An empty result counts as no rows; std::stoi would throw on an empty string.
    return count.empty() ? 0 : std::stoi(count);
}

// The log rows are written by the log thread: waits for the count.
bool LogRowsReach(int type, int rows)
{
    // The comparison is for equality, so a count that has already gone past the expected number
    // fails the wait just as one that stays short of it.
    return assembly::WaitFor([&] { return LogRows(type) == rows; });
}

// Runs `act` on the next modal dialog of type T once it is shown (in the
// click's nested loop); whatever stays open afterwards is closed. The flag
// tells whether one was there when the timer fired.
template <class T>
std::shared_ptr<bool> OnNextDialog(const std::function<void(T&)>& act)
{
    // The flag is shared because the timer's lambda runs after this function has returned. It
    // stays false until the timer finds a dialog, so a caller may read it only once the timer has
    // fired.
    auto opened = std::make_shared<bool>(false);
    // This must be called before the click. The click blocks in the dialog's own event loop, and
    // the timer fires inside that loop. When no dialog opens, the timer stays pending until events
    // are processed, so whatever `act` captures by reference must live until then.
    QTimer::singleShot(0, [act, opened] {
        // The cast also yields null when the active modal dialog is of another type, so a false
        // flag means that no dialog of type T was in front.
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        *opened = dialog != nullptr;
        if (dialog == nullptr)
            return;
        act(*dialog);
        // A dialog that `act` has already accepted is hidden and keeps its result. One still open
        // is rejected, because its nested loop would otherwise go on and the click that opened it
        // would not return.
        if (dialog->isVisible())
            dialog->reject();
    });
    return opened;
}

// The form's widgets by their object names.
template <class T>
T* Child(QObject* parent, const char* name)
{
    // The search goes through all descendants, so the nesting of the form does not matter. The
    // check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}
QWidget* W(QObject* parent, const char* name) { return Child<QWidget>(parent, name); }
QLineEdit* Edit(QObject* parent, const char* name) { return Child<QLineEdit>(parent, name); }
QLabel* Label(QObject* parent, const char* name) { return Child<QLabel>(parent, name); }
QTableView* Table(QObject* parent, const char* name) { return Child<QTableView>(parent, name); }

void Type(QLineEdit* edit, const QString& text)
{
    // Key clicks pass through the field's validator and edit signals as an operator's typing does,
    // which setText would partly bypass. With an empty text only the clearing remains, and that is
    // how the tests empty a prefilled field.
    edit->clear();
    QTest::keyClicks(edit, text);
}

void Confirm(OrkaGUIToolkit::CBaseDialog& dialog) { QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton); }

// Each test starts from the same state: super logged in, no servers of either kind, no remembered
// session values and no notice. The helpers work on the process-wide managers, so pages and
// dialogs built in a test see what the helpers put there.
class ServerPagesTest : public ClientControllerFixture
{
protected:
    // Before the stores are opened: their files then meet the faults a test plans.
    static void SetUpTestSuite() { testsupport::InstallFaultVfs(); }

    void SetUp() override
    {
        // A fatal failure in the base only leaves the base's SetUp. The wrapper makes this one
        // stop too, instead of going on to use managers that were not set up.
        ASSERT_NO_FATAL_FAILURE(ClientControllerFixture::SetUp());
        EnsureUser("super", "Super.Pass1", 0);
        ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
        ClearServers();
        // A user name remembered from an earlier test would otherwise fill the next add dialog,
        // and the test of remembered credentials expects the first dialog to be empty.
        OrkaGUIToolkit::CTemporaryDataManager::Instance()->ForgetSessionValues();
        ClearNotice();
    }

    void TearDown() override
    {
        ClearServers();
        ClientControllerFixture::TearDown();
    }

    static void ClearServers()
    {
        // The servers are gathered in a list of their own first, so the deletions do not disturb
        // the loop, and the references keep each server valid while its ID is read.
        std::vector<CStorageServerManager::ServerRef> storage;
        GetStorageServerManager()->GetStorageServerList(storage);
        for (const auto& server : storage)
            static_cast<void>(GetStorageServerManager()->DeleteStorageServer(server->GetID()));
        std::vector<CSMSManager::ServerRef> media;
        GetSMSManager()->GetStreamMediaServerList(media);
        for (const auto& server : media)
            static_cast<void>(GetSMSManager()->DeleteStreamMediaServer(server->GetID()));
        // One drain after both loops lets the work that the deletions started in the logic layer
        // settle before a test counts servers or rows.
        assembly::DrainLogic();
    }

    // `count` servers of the kind (addresses 10.9.0.1 on), through the managers.
    static void FillServers(bool storage, int count)
    {
        for (int i = 1; i <= count; ++i) {
            const std::string address = "10.9.0." + std::to_string(i);
            if (storage)
                ASSERT_TRUE(GetStorageServerManager()->AddStorageServer("S" + std::to_string(i), Login(address)));
            else
                ASSERT_TRUE(GetSMSManager()->AddStreamMediaServer("M" + std::to_string(i), address, 554));
        }
        assembly::DrainLogic();
    }

    static int ServerCount(bool storage)
    {
        return storage ? static_cast<int>(GetStorageServerManager()->GetStorageServerCount())
                       : static_cast<int>(GetSMSManager()->GetStreamMediaServerCount());
    }

    // The row numbers are those of the proxy, that is, the rows as the table shows them. An empty
    // list just clears the selection.
    static void SelectRows(CServerManagePage& page, const QList<int>& rows)
    {
        QTableView* table = Table(&page, "m_pTableViewNVR");
        table->clearSelection();
        // Select adds to what is already selected, so several rows build up one after the other,
        // and Rows widens each to the full row as a click would.
        for (int row : rows)
            table->selectionModel()->select(page.Proxy()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The last row becomes current as well as selected. NoUpdate keeps this step from altering
        // the selection just made.
        if (!rows.isEmpty())
            table->selectionModel()->setCurrentIndex(page.Proxy()->index(rows.last(), 0),
                                                     QItemSelectionModel::NoUpdate);
    }

    // The result is an invalid index when no row carries the ID. The row is looked up afresh
    // because sorting in the proxy can put a server anywhere.
    static QModelIndex RowOfServer(QAbstractItemModel* model, int serverID)
    {
        const QModelIndexList found =
            model->match(model->index(0, 0), kServerIDRole, static_cast<unsigned int>(serverID), 1, Qt::MatchExactly);
        return found.isEmpty() ? QModelIndex() : found.first();
    }

    // The reference is null when the add is refused, which callers assert on. They also wait for
    // IsLogin() themselves, since the login may still be under way when this returns.
    static CStorageServerManager::ServerRef AddDemoServer()
    {
        CStorageServerManager::ServerRef server =
            GetStorageServerManager()->AddStorageServer("Demo Store", Login(kDemoAddress, kDemoPassword));
        if (server)
            server->Login(true);
        return server;
    }
};

// Both pages hold at most 16 servers: a range that would pass the limit is
// refused as a whole, one that fills it is added, and a full list opens no dialog.
TEST_F(ServerPagesTest, LimitOfSixteenForBothKinds)
{
    // The sums behind the rows: 13 + 3 = 16 and 15 + 1 = 16 just fit; 14 + 3 = 17 and 15 + 2 = 17
    // are refused, and the count stays at 14 or 15 rather than being filled up to 16. With 16
    // already there, the add button gives a different notice.
    const struct
    {
        int before;
        const char* end; // of a range from 10.8.0.1; empty: the add button alone
        int after;
        const char* notice;
    } cases[] = {
        {13, "10.8.0.3", 16, ""},
        {14, "10.8.0.3", 14, "Devices number will achieve maximum."},
        {15, "10.8.0.1", 16, ""},
        {15, "10.8.0.2", 15, "Devices number will achieve maximum."},
        {16, "", 16, "Devices number already achieved maximum."},
    };
    for (bool storage : {true, false}) {
        for (const auto& c : cases) {
            const std::string name =
                std::string(storage ? "storage " : "media ") + std::to_string(c.before) + " " + c.end;
            ClearServers();
            ClearNotice();
            FillServers(storage, c.before);
            // The page is made after the servers, so it starts with them in its list, and each
            // case gets a new one. The common base class lets the same steps drive both kinds.
            std::unique_ptr<CServerManagePage> page(storage ? static_cast<CServerManagePage*>(new CNVRManage)
                                                            : new CSMSManage);
            // The handler types into the user name and password fields for both kinds, including
            // the media dialog, where they are hidden; key clicks are sent to the widget directly.
            const std::shared_ptr<bool> opened = OnNextDialog<CAddServerDialogBase>([&](CAddServerDialogBase& dialog) {
                QTest::mouseClick(W(&dialog, "m_pRadioBtnIPRegion"), Qt::LeftButton);
                Type(Edit(&dialog, "m_pIpLEdit"), "10.8.0.1");
                Type(Edit(&dialog, "m_pEndIpLEdit"), c.end);
                Type(Edit(&dialog, "m_pUserNameLEdit"), "admin");
                Type(Edit(&dialog, "m_pPasswordLEdit"), "pw");
                Confirm(dialog);
            });
            QTest::mouseClick(W(page.get(), "m_pBtnAdd"), Qt::LeftButton);
            // In the full-list case no dialog ran a nested loop, so the timer is still waiting. It
            // has to fire here, while the case it refers to is alive; left pending, it could act
            // on the next case's dialog.
            QCoreApplication::processEvents();
            // An empty range end marks the full-list case, so a dialog is expected exactly when
            // the case names an end.
            EXPECT_EQ(*opened, *c.end != '\0') << name;
            EXPECT_EQ(ServerCount(storage), c.after) << name;
            // The manager's count changes at once, but the page learns of it through notices, so
            // its rows have to be waited for.
            EXPECT_TRUE(assembly::WaitFor([&] { return page->Proxy()->rowCount() == c.after; })) << name;
            EXPECT_EQ(LastNotice(), c.notice) << name;
            EXPECT_EQ(Label(page.get(), "label")->text(), QString("Management device (%1)").arg(c.after)) << name;
        }
    }
    EXPECT_TRUE(m_sink.onGuiThread);
}

// A range adds one server per address, named by it, with the dialog's port
// and credentials; each add is logged once.
TEST_F(ServerPagesTest, RangeAddsOneServerPerAddress)
{
    // Storage adds are counted under type 4 and media adds under type 8, so each kind has its own
    // baseline.
    const int logsBefore = LogRows(4), mediaLogsBefore = LogRows(8);
    CNVRManage storagePage;
    OnNextDialog<CAddNvrServerDialog>([](CAddNvrServerDialog& dialog) {
        QTest::mouseClick(W(&dialog, "m_pRadioBtnIPRegion"), Qt::LeftButton);
        Type(Edit(&dialog, "m_pIpLEdit"), "192.168.1.10");
        Type(Edit(&dialog, "m_pEndIpLEdit"), "192.168.1.12");
        Type(Edit(&dialog, "m_pPortLEdit"), "8100");
        // The spaces are typed on purpose: the stored user name is expected to be "keeper",
        // without them.
        Type(Edit(&dialog, "m_pUserNameLEdit"), " keeper ");
        Type(Edit(&dialog, "m_pPasswordLEdit"), "Range.Pw");
        Confirm(dialog);
    });
    QTest::mouseClick(W(&storagePage, "m_pBtnAdd"), Qt::LeftButton);
    std::vector<CStorageServerManager::ServerRef> servers;
    GetStorageServerManager()->GetStorageServerList(servers);
    ASSERT_EQ(servers.size(), 3u);
    // Both ends belong to the range: .10 to .12 gives 12 - 10 + 1 = 3 servers, listed in ascending
    // order of address.
    for (int i = 0; i < 3; ++i) {
        const std::string address = "192.168.1." + std::to_string(10 + i);
        EXPECT_EQ(servers[i]->GetName(), address);
        const DeviceLoginInfo login = servers[i]->GetLoginInfo();
        EXPECT_EQ(login.address, address);
        EXPECT_EQ(login.port, 8100);
        EXPECT_EQ(login.userName, "keeper");
        EXPECT_EQ(login.password, "Range.Pw");
    }
    EXPECT_TRUE(LogRowsReach(4, logsBefore + 3));

    CSMSManage mediaPage;
    // No port is typed here, so the three servers must carry the 554 that the dialog offers.
    OnNextDialog<CAddStreamMediaServerDialog>([](CAddStreamMediaServerDialog& dialog) {
        QTest::mouseClick(W(&dialog, "m_pRadioBtnIPRegion"), Qt::LeftButton);
        Type(Edit(&dialog, "m_pIpLEdit"), "10.0.0.1");
        Type(Edit(&dialog, "m_pEndIpLEdit"), "10.0.0.3");
        Confirm(dialog);
    });
    QTest::mouseClick(W(&mediaPage, "m_pBtnAdd"), Qt::LeftButton);
    std::vector<CSMSManager::ServerRef> media;
    GetSMSManager()->GetStreamMediaServerList(media);
    ASSERT_EQ(media.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(media[i]->GetName(), "10.0.0." + std::to_string(1 + i));
        EXPECT_EQ(media[i]->GetAddress(), "10.0.0." + std::to_string(1 + i));
        EXPECT_EQ(media[i]->GetPort(), 554);
    }
    EXPECT_TRUE(LogRowsReach(8, mediaLogsBefore + 3));
    EXPECT_TRUE(assembly::WaitFor([&] { return mediaPage.Proxy()->rowCount() == 3; }));
}

// The add dialogs refuse the first faulty field with its tip and the focus on
// it; what passes comes back in the record.
TEST_F(ServerPagesTest, AddDialogRefusalsByClicks)
{
    // Each case fills one form. A refused case names both the tip and the field that must get the
    // focus; an accepted one leaves both empty.
    struct Case
    {
        const char* name;
        bool storage;
        int mode;           // the radio button: 1 range, 2 address, 3 IP server
        QStringList fields; // nick, address, end, port, serial, user, password; null: left as the dialog has it
        const char* tip;    // empty: accepted
        const char* field;  // the focused field's object name
    };
    // A default-constructed QString is null, while "" is empty but not null. That difference
    // separates "leave the field alone" from "clear the field" in the table, so replacing `keep`
    // with "" would change a case's meaning.
    const QString keep;
    // The cases come in pairs around each limit: 1999 is refused and 2000 accepted for storage, 0
    // refused and 1 accepted for media. Otherwise each refused case has a single fault, so the tip
    // can only come from that field. A host name passes for storage but not for media.
    const std::vector<Case> cases = {
        {"port 1999",
         true,
         2,
         {"East", "10.0.0.1", keep, "1999", keep, "admin", "pw"},
         "Port No. ranges from 2000 to 65535.",
         "m_pPortLEdit"},
        {"port 2000", true, 2, {"East", "10.0.0.1", keep, "2000", keep, "admin", "pw"}, "", ""},
        {"port 65535", true, 2, {"East", "10.0.0.1", keep, "65535", keep, "admin", "pw"}, "", ""},
        {"empty port",
         true,
         2,
         {"East", "10.0.0.1", keep, "", keep, "admin", "pw"},
         "Port No. ranges from 2000 to 65535.",
         "m_pPortLEdit"},
        {"empty nick",
         true,
         2,
         {"", "10.0.0.1", keep, "8000", keep, "admin", "pw"},
         "Nick name cannot be empty.",
         "m_pLineEditDevName"},
        {"domain name", true, 2, {"East", "nvr.example", keep, "8000", keep, "admin", "pw"}, "", ""},
        {"quoted nick",
         true,
         2,
         {"East's", "10.0.0.1", keep, "8000", keep, "admin", "pw"},
         "Nick name cannot contain the following symbol (').",
         "m_pLineEditDevName"},
        {"empty user",
         true,
         2,
         {"East", "10.0.0.1", keep, "8000", keep, "", "pw"},
         "User name cannot be empty.",
         "m_pUserNameLEdit"},
        {"quoted user",
         true,
         2,
         {"East", "10.0.0.1", keep, "8000", keep, "o'brien", "pw"},
         "User name cannot contain the following symbol (').",
         "m_pUserNameLEdit"},
        {"quoted password",
         true,
         2,
         {"East", "10.0.0.1", keep, "8000", keep, "admin", "p'w"},
         "Password cannot contain the following symbol (').",
         "m_pPasswordLEdit"},
        {"range end below start",
         true,
         1,
         {keep, "192.168.1.10", "192.168.1.9", "8000", keep, "admin", "pw"},
         "the end ip can not smaller than the start ip.",
         "m_pEndIpLEdit"},
        {"crossed section",
         true,
         1,
         {keep, "192.168.1.10", "192.168.2.20", "8000", keep, "admin", "pw"},
         "The IP address can not cross section.",
         "m_pEndIpLEdit"},
        {"range of one", true, 1, {keep, "192.168.1.10", "192.168.1.10", "8000", keep, "admin", "pw"}, "", ""},
        {"range port 1999",
         true,
         1,
         {keep, "192.168.1.9", "192.168.1.10", "1999", keep, "admin", "pw"},
         "Port No. ranges from 2000 to 65535.",
         "m_pPortLEdit"},
        {"IP server without serial",
         true,
         3,
         {"East", "10.0.0.1", keep, keep, "", "admin", "pw"},
         "Device Name Or Serial cannot be both empty.",
         "m_pLineEditSerial"},
        {"IP server", true, 3, {"East", "10.0.0.1", keep, keep, "SN-1", "admin", "pw"}, "", ""},
        {"media IPv6", false, 2, {"Media", "fe80::1", keep, "554", keep, keep, keep}, "", ""},
        {"media host name",
         false,
         2,
         {"Media", "media.example", keep, "554", keep, keep, keep},
         "IP Address not correct.",
         "m_pIpLEdit"},
        {"media port 0",
         false,
         2,
         {"Media", "10.0.0.1", keep, "0", keep, keep, keep},
         "Port No. ranges from 1 to 65535.",
         "m_pPortLEdit"},
        {"media port 1", false, 2, {"Media", "10.0.0.1", keep, "1", keep, keep, keep}, "", ""},
        {"media range crossed",
         false,
         1,
         {keep, "10.0.0.1", "10.0.1.3", "554", keep, keep, keep},
         "The IP address can not cross section.",
         "m_pEndIpLEdit"},
    };
    for (const Case& c : cases) {
        // The dialog gets a pointer to this record and fills it when accepted. It is declared
        // before the dialog so that it outlives it, and is new for each case so that nothing
        // carries over.
        DEVICE_LOGIN_INFO record;
        std::unique_ptr<CAddServerDialogBase> dialog;
        if (c.storage)
            dialog.reset(new CAddNvrServerDialog(nullptr, false, 2, &record));
        else
            dialog.reset(new CAddStreamMediaServerDialog(nullptr, false, 2, &record));
        // The dialog is shown without exec(), so there is no nested loop: the clicks run straight
        // through, and afterwards the result, visibility and focus can be read directly.
        dialog->show();
        QWidget* form = dialog.get();
        // The null at the front lets the mode numbers 1 to 3 serve as indices.
        QWidget* modes[] = {nullptr, W(form, "m_pRadioBtnIPRegion"), W(form, "m_pRadioBtnIP"),
                            W(form, "m_pRadioBtnIPServer")};
        QTest::mouseClick(modes[c.mode], Qt::LeftButton);
        // The order has to match that of Case::fields, since the loop below pairs the two by
        // index.
        QLineEdit* edits[] = {Edit(form, "m_pLineEditDevName"), Edit(form, "m_pIpLEdit"),
                              Edit(form, "m_pEndIpLEdit"),      Edit(form, "m_pPortLEdit"),
                              Edit(form, "m_pLineEditSerial"),  Edit(form, "m_pUserNameLEdit"),
                              Edit(form, "m_pPasswordLEdit")};
        for (int i = 0; i < 7; ++i) {
            if (!c.fields[i].isNull())
                Type(edits[i], c.fields[i]);
        }
        // The tip is global to the application. A text left from an earlier step could otherwise
        // be taken for this case's refusal.
        QToolTip::hideText();
        Confirm(*dialog);
        const bool accepted = dialog->result() == QDialog::Accepted;
        EXPECT_EQ(accepted, *c.tip == '\0') << c.name;
        if (!accepted) {
            EXPECT_EQ(QToolTip::text(), c.tip) << c.name;
            ASSERT_NE(dialog->focusWidget(), nullptr) << c.name;
            EXPECT_EQ(dialog->focusWidget()->objectName(), c.field) << c.name;
            EXPECT_TRUE(dialog->isVisible()) << c.name;
        } else {
            // The dialog reports the chosen mode with the same number that the case used to pick
            // the radio button.
            EXPECT_EQ(record.addMode, c.mode) << c.name;
        }
        QToolTip::hideText();
    }

    // Trimmed names, an untrimmed password, the IP server's port, a stream
    // media server's own credentials.
    DEVICE_LOGIN_INFO record;
    CAddNvrServerDialog storage(nullptr, false, 2, &record);
    storage.show();
    QTest::mouseClick(W(&storage, "m_pRadioBtnIPServer"), Qt::LeftButton);
    Type(Edit(&storage, "m_pLineEditDevName"), "  East  ");
    Type(Edit(&storage, "m_pIpLEdit"), " 10.0.0.1 ");
    Type(Edit(&storage, "m_pLineEditSerial"), "SN-1");
    Type(Edit(&storage, "m_pUserNameLEdit"), " admin ");
    Type(Edit(&storage, "m_pPasswordLEdit"), " p w ");
    // The port field is hidden in this mode, so the 7071 expected below is supplied by the dialog
    // and not typed.
    EXPECT_FALSE(Edit(&storage, "m_pPortLEdit")->isVisibleTo(&storage));
    Confirm(storage);
    ASSERT_EQ(storage.result(), QDialog::Accepted);
    EXPECT_EQ(record.nickName, "East");
    EXPECT_EQ(record.address, "10.0.0.1");
    EXPECT_EQ(record.userName, "admin");
    EXPECT_EQ(record.password, " p w ");
    EXPECT_EQ(record.port, 7071);
    EXPECT_EQ(record.deviceSerial, "SN-1");

    DEVICE_LOGIN_INFO media;
    CAddStreamMediaServerDialog mediaDialog(nullptr, false, 2, &media);
    mediaDialog.show();
    EXPECT_FALSE(W(&mediaDialog, "m_pRadioBtnIPServer")->isVisibleTo(&mediaDialog));
    EXPECT_FALSE(Edit(&mediaDialog, "m_pUserNameLEdit")->isVisibleTo(&mediaDialog));
    EXPECT_EQ(Edit(&mediaDialog, "m_pPortLEdit")->text(), "554");
    Type(Edit(&mediaDialog, "m_pLineEditDevName"), "Media");
    Type(Edit(&mediaDialog, "m_pIpLEdit"), "10.0.0.1");
    Confirm(mediaDialog);
    ASSERT_EQ(mediaDialog.result(), QDialog::Accepted);
    // The credential fields are hidden for a media server, yet the record carries admin and an
    // empty password, so code that uses the record finds both set.
    EXPECT_EQ(media.userName, "admin");
    EXPECT_EQ(media.password, "");
    EXPECT_EQ(media.port, 554);
}

// The remembered user name fills the next dialog until the user goes; no
// password is kept, and a modify dialog never shows the stored one.
TEST_F(ServerPagesTest, RememberedCredentialsAndTheModifyDialog)
{
    {
        // Each dialog lives in its own block, so the next one is constructed after the previous is
        // gone and can have the name only from the session values.
        DEVICE_LOGIN_INFO record;
        CAddNvrServerDialog first(nullptr, false, 2, &record);
        EXPECT_EQ(Edit(&first, "m_pUserNameLEdit")->text(), "") << "not the form's admin";
        Type(Edit(&first, "m_pLineEditDevName"), "East");
        Type(Edit(&first, "m_pIpLEdit"), "10.0.0.1");
        Type(Edit(&first, "m_pUserNameLEdit"), "keeper");
        Type(Edit(&first, "m_pPasswordLEdit"), "Keep.Pw");
        first.show();
        Confirm(first);
        ASSERT_EQ(first.result(), QDialog::Accepted);
    }
    {
        DEVICE_LOGIN_INFO record;
        CAddNvrServerDialog next(nullptr, false, 2, &record);
        EXPECT_EQ(Edit(&next, "m_pUserNameLEdit")->text(), "keeper");
        EXPECT_EQ(Edit(&next, "m_pPasswordLEdit")->text(), "") << "a typed password is never offered again";
        // The fallback passed in is an invalid QVariant, so a valid result would mean that a value
        // had been stored under this key.
        EXPECT_FALSE(OrkaGUIToolkit::CTemporaryDataManager::Instance()
                         ->GetValue(QStringLiteral("NVR/Password"), QVariant())
                         .isValid())
            << "nor kept";
    }
    // A user switch, a logout or the lock forgets them.
    OrkaGUIToolkit::CTemporaryDataManager::Instance()->ForgetSessionValues();
    {
        DEVICE_LOGIN_INFO record;
        CAddNvrServerDialog after(nullptr, false, 2, &record);
        EXPECT_EQ(Edit(&after, "m_pUserNameLEdit")->text(), "");
        EXPECT_EQ(Edit(&after, "m_pPasswordLEdit")->text(), "");
    }

    const CStorageServerManager::ServerRef server =
        GetStorageServerManager()->AddStorageServer("East", Login("10.0.0.1", "Stored.Pw"));
    ASSERT_TRUE(server);
    CNVRManage page;
    ASSERT_TRUE(assembly::WaitFor([&] { return page.Proxy()->rowCount() == 1; }));
    SelectRows(page, {0});
    // Each use opens the modify dialog for the selected row, checks what must hold before any
    // typing, lets `act` edit and then confirms. The range mode is disabled because a modify
    // concerns one server.
    const auto modify = [&](const std::function<void(QWidget*)>& act) {
        OnNextDialog<CAddNvrServerDialog>([&](CAddNvrServerDialog& dialog) {
            EXPECT_EQ(Edit(&dialog, "m_pPasswordLEdit")->text(), "") << "the stored password is never shown";
            EXPECT_FALSE(W(&dialog, "m_pRadioBtnIPRegion")->isEnabled());
            act(&dialog);
            Confirm(dialog);
        });
        QTest::mouseClick(W(&page, "m_pBtnModify"), Qt::LeftButton);
    };
    // The name alone keeps the stored password.
    const int modifyLogs = LogRows(5);
    modify([](QWidget* form) { Type(Edit(form, "m_pLineEditDevName"), "East 2"); });
    EXPECT_EQ(server->GetName(), "East 2");
    EXPECT_EQ(server->GetLoginInfo().password, "Stored.Pw");
    EXPECT_EQ(LastNotice(), "");
    EXPECT_TRUE(LogRowsReach(5, modifyLogs + 1));
    // A new address without a password: the dialog asks for it at its field
    // (the stored one goes nowhere else), and takes the change with it.
    OnNextDialog<CAddNvrServerDialog>([&](CAddNvrServerDialog& dialog) {
        // All of this happens within one opening of the dialog: the first confirm is refused and
        // leaves it open, the password is typed into the focused field, and the second confirm
        // closes it. Checking the server in between shows that the refusal changed nothing.
        Type(Edit(&dialog, "m_pIpLEdit"), "10.0.0.2");
        QToolTip::hideText();
        Confirm(dialog);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(QToolTip::text(), "The server's address or account changed: type its password again.");
        ASSERT_NE(dialog.focusWidget(), nullptr);
        EXPECT_EQ(dialog.focusWidget()->objectName(), "m_pPasswordLEdit");
        EXPECT_EQ(server->GetLoginInfo().address, "10.0.0.1");
        Type(Edit(&dialog, "m_pPasswordLEdit"), "New.Pw");
        Confirm(dialog);
    });
    QTest::mouseClick(W(&page, "m_pBtnModify"), Qt::LeftButton);
    // The refusal was told by a tip at the field, so no notice is expected even though one confirm
    // failed.
    EXPECT_EQ(LastNotice(), "");
    EXPECT_EQ(server->GetLoginInfo().address, "10.0.0.2");
    EXPECT_EQ(server->GetLoginInfo().password, "New.Pw");
    EXPECT_TRUE(LogRowsReach(5, modifyLogs + 2)) << "the refused change wrote no row";
}

// Removing leaves the row above a single removed row current, else the first.
TEST_F(ServerPagesTest, CurrentRowAfterRemovals)
{
    FillServers(false, 8);
    CSMSManage page;
    ASSERT_EQ(page.Proxy()->rowCount(), 8);
    const int logsBefore = LogRows(10);
    // The cases run on the same list, one after the other. From 8 rows, removing row 5 leaves 7
    // with row 4 current; removing row 0 leaves 6, with no row above, so the first is current;
    // removing rows 1 and 2 leaves 4 with the first current.
    const struct
    {
        QList<int> selected;
        int current;
        int rowsAfter;
    } cases[] = {
        {{5}, 4, 7},
        {{0}, 0, 6},
        {{1, 2}, 0, 4},
    };
    for (const auto& c : cases) {
        SelectRows(page, c.selected);
        // The script answers the confirmation question that the click raises, so no real dialog
        // has to be driven. It must exist before the click.
        OrkaGUIToolkit::CWarningDlgScript confirm({1});
        QTest::mouseClick(W(&page, "m_pBtnDel"), Qt::LeftButton);
        EXPECT_EQ(ServerCount(false), c.rowsAfter);
        // The row goes with the manager's notice, after the server itself. Reading the current row
        // before that would test the state from before the removal.
        ASSERT_TRUE(assembly::WaitFor([&] { return page.Proxy()->rowCount() == c.rowsAfter; }));
        EXPECT_EQ(Table(&page, "m_pTableViewNVR")->currentIndex().row(), c.current) << c.selected.first();
    }
    // The three rounds removed 1 + 1 + 2 = 4 servers, with one log row for each server rather than
    // one for each click.
    EXPECT_TRUE(LogRowsReach(10, logsBefore + 4));

    // A declined question removes nothing.
    SelectRows(page, {0});
    OrkaGUIToolkit::CWarningDlgScript decline({0});
    QTest::mouseClick(W(&page, "m_pBtnDel"), Qt::LeftButton);
    EXPECT_EQ(ServerCount(false), 4);
}

// Rows follow the managers' notices from the notification thread, on the GUI
// thread; every row starts offline; a login fills address, serial number
// and the online status.
TEST_F(ServerPagesTest, StorageModelFollowsNoticesAndLogins)
{
    const CStorageServerManager::ServerRef demo = AddDemoServer();
    ASSERT_TRUE(demo);
    // The login must be complete before the model is built; only then does the check below show
    // that a new model starts its rows offline regardless of the server's state.
    ASSERT_TRUE(assembly::WaitFor([&] { return demo->IsLogin(); }));

    CNVRDeviceMgrModel model;
    bool insertedOnGuiThread = true;
    // The connection has no context object, so the lambda runs directly in the thread that emits
    // the signal, and that is what it records. Once false, the flag stays false, so one insertion
    // on a wrong thread is enough to fail the test.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] {
        insertedOnGuiThread = insertedOnGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 3).data(kSortRole).toString(), "1") << "a logged-in server starts offline";
    // The reload takes the status from the server itself, which turns the "1" of the new row into
    // "2".
    model.Reload();
    EXPECT_EQ(model.index(0, 3).data(kSortRole).toString(), "2");
    EXPECT_EQ(model.index(0, 1).data().toString(), kDemoAddress);
    EXPECT_EQ(model.index(0, 2).data().toString(), kDemoSerial);

    // Unknown IDs change nothing.
    model.OnStorageServerManagerChanged({IServerManagerObserver::ServerDeleted, 999});
    model.OnStorageServerManagerChanged({IServerManagerObserver::ServerAdded, 999});
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 1);

    // A server added from another thread: its row starts offline with an
    // empty serial number, then its failed login (wrong password) tips that
    // row only.
    VexSim::Device wrong;
    // The device exists and answers at this address but expects Right.Pw, while the record below
    // sends Wrong.Pw. The login therefore fails on the password and not for want of a device.
    wrong.address = "10.2.0.1";
    wrong.password = "Right.Pw";
    wrong.serial = "SS-WRONG";
    wrong.typeCode = 202;
    ASSERT_TRUE(VexSim::AddDevice(wrong));
    DEVICE_LOGIN_INFO record;
    record.addMode = 2;
    record.nickName = "Wrong";
    record.address = "10.2.0.1";
    record.userName = "admin";
    record.password = "Wrong.Pw";
    bool added = false;
    // The add runs off the GUI thread on purpose, to show that the row is still inserted on it.
    // Joining first makes it sound to read `added` afterwards.
    std::thread adder([&] { added = static_cast<bool>(model.AddServer(&record, true)); });
    adder.join();
    EXPECT_TRUE(added);
    ASSERT_TRUE(assembly::WaitFor([&] { return model.rowCount() == 2; }));
    EXPECT_TRUE(insertedOnGuiThread);
    EXPECT_EQ(model.index(1, 0).data().toString(), "Wrong");
    EXPECT_EQ(model.index(1, 2).data().toString(), "");
    EXPECT_EQ(model.index(1, 3).data(kSortRole).toString(), "1");
    // The failed login shows itself only by the tip on the status cell, so the tip is what to wait
    // for. The demo row is checked next, to catch a tip set on the wrong row.
    ASSERT_TRUE(assembly::WaitFor([&] { return !model.index(1, 3).data(Qt::ToolTipRole).toString().isEmpty(); }));
    EXPECT_TRUE(model.index(0, 3).data(Qt::ToolTipRole).toString().isEmpty());
    EXPECT_EQ(model.index(0, 3).data(kSortRole).toString(), "2");

    // A modify of the name alone neither logs out nor in; of the password, both.
    // (The wrong server's own logins go on meanwhile: the demo's login is
    // told by its handle.)
    VexSim::ClearCallLog();
    // The handle identifies this one session. If it is unchanged after the rename, the server was
    // not logged out and in again.
    const int demoLogin = demo->GetLoginID();
    DEVICE_LOGIN_INFO change;
    ASSERT_TRUE(model.GetLoginInfo(model.index(0, 0), &change));
    // The record comes back with an empty password, and passing it on to ModifyServer unchanged
    // leaves the stored one in force, as the demo server stays logged in.
    EXPECT_EQ(change.password, "") << "a stored password is never read out";
    change.nickName = "Demo Renamed";
    ASSERT_TRUE(model.ModifyServer(model.index(0, 0), &change));
    ASSERT_TRUE(assembly::WaitFor([&] { return model.index(0, 0).data().toString() == "Demo Renamed"; }));
    EXPECT_EQ(VexSim::CallCount("VEX_Logout_V30"), 0);
    EXPECT_EQ(demo->GetLoginID(), demoLogin);
    EXPECT_TRUE(demo->IsLogin());

    VexSim::Device changed;
    changed.address = kDemoAddress;
    changed.password = "Changed.Pw";
    changed.serial = kDemoSerial;
    changed.typeCode = 202;
    // The device is given the new password before the server is modified, so that the login
    // following the change can succeed.
    ASSERT_TRUE(VexSim::AddDevice(changed));
    change.password = "Changed.Pw";
    ASSERT_TRUE(model.ModifyServer(model.index(0, 0), &change));
    // IsLogin() alone could still be true for the old session; the handle must differ too before
    // the new login counts as done.
    ASSERT_TRUE(assembly::WaitFor([&] { return demo->IsLogin() && demo->GetLoginID() != demoLogin; }));
    EXPECT_EQ(VexSim::CallCount("VEX_Logout_V30"), 1);

    // Deleting removes the row with the manager's notice.
    ASSERT_TRUE(model.DeleteServer(static_cast<unsigned>(demo->GetID())));
    ASSERT_TRUE(assembly::WaitFor([&] { return model.rowCount() == 1; }));
    EXPECT_EQ(model.index(0, 0).data().toString(), "Wrong");

    // The demo device as shipped.
    changed.password = kDemoPassword;
    // The simulated devices outlast this test. AddDemoServer logs in with the demo password, so
    // the device must accept it again for the tests that follow.
    VexSim::AddDevice(changed);
    VexSim::RemoveDevice("10.2.0.1", 8000);
}

using testsupport::Contrast;

// The net status picture of a selected row, online or offline, stands out
// from the selection's colour (at least 3:1 over a good part of the picture).
TEST_F(ServerPagesTest, NetStatusPictureStandsOutOnASelectedRow)
{
    const CStorageServerManager::ServerRef demo = AddDemoServer();
    ASSERT_TRUE(demo);
    // This server is added without a login, so it supplies the offline row next to the demo's
    // online one.
    ASSERT_TRUE(GetStorageServerManager()->AddStorageServer("Away", Login("10.0.0.9")));
    ASSERT_TRUE(assembly::WaitFor([&] { return demo->IsLogin(); }));
    CNVRManage page;
    page.resize(1000, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Rows start offline even for a logged-in server, so the page is reloaded to show the online
    // picture.
    page.ReloadDeviceList();
    QAbstractItemModel* rows = page.Proxy();
    const QModelIndex online = RowOfServer(rows, demo->GetID());
    ASSERT_TRUE(online.isValid());
    ASSERT_EQ(rows->rowCount(), 2);
    ASSERT_EQ(rows->index(online.row(), 3).data(kSortRole).toString(), "2");
    QTableView* table = Table(&page, "m_pTableViewNVR");
    for (int row = 0; row < rows->rowCount(); ++row) {
        SelectRows(page, {row});
        QCoreApplication::processEvents();
        // The picture is taken of the viewport and not of the whole table, because visualRect()
        // gives viewport coordinates; the header would otherwise shift the cell.
        const QImage shot = table->viewport()->grab().toImage();
        const QRect cell = table->visualRect(rows->index(row, 3));
        // The background is sampled 4 pixels in from the right edge at mid height, which relies on
        // the status picture not reaching that far.
        const QRgb selection = shot.pixel(cell.right() - 4, cell.center().y());
        int standing = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x)
                standing += Contrast(shot.pixel(x, y), selection) >= 3.0 ? 1 : 0;
        }
        // At least 100 pixels have to stand out: a solid 10 by 10 patch is just enough, one of 9
        // by 9, with 81, is not. Each state is checked on its own, so a good online picture cannot
        // cover for a faint offline one.
        EXPECT_GE(standing, 100) << (row == online.row() ? "online" : "offline") << " row, selection "
                                 << QColor(selection).name().toStdString();
    }
}

// Deleting a stream media server sends its cameras back to their devices;
// the configuration dialog writes what changed, only for cameras the
// operator may configure.
TEST_F(ServerPagesTest, StreamMediaServerCamerasAndConfiguration)
{
    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() >= 4; }));
    std::vector<CGroup::CameraRef> cameras = GetGroupManager()->GetAllCameras();
    ASSERT_GE(cameras.size(), 4u);
    const CSMSManager::ServerRef mine = GetSMSManager()->AddStreamMediaServer("Mine", "10.0.0.1", 554);
    const CSMSManager::ServerRef other = GetSMSManager()->AddStreamMediaServer("Other", "10.0.0.2", 554);
    ASSERT_TRUE(mine && other);
    // All cameras start without a media server, shown by -1, so that the assignments below are the
    // only ones.
    for (const auto& camera : cameras)
        EXPECT_TRUE(camera->SetSMSID(-1));

    // Unticked, ticked, never ticked, ticked elsewhere.
    ASSERT_TRUE(cameras[0]->SetSMSID(mine->GetID()));
    ASSERT_TRUE(cameras[1]->SetSMSID(other->GetID()));
    ASSERT_TRUE(cameras[2]->SetSMSID(other->GetID()));
    ASSERT_TRUE(cameras[3]->SetSMSID(mine->GetID()));
    {
        CSMSConfigDlg dialog(mine->GetID());
        CCheckedEncodeGroupModel* model = dialog.Model();
        // Cameras sit below groups in the tree, hence the recursive match. An invalid index comes
        // back when a camera is not in the model.
        const auto row = [&](const CGroup::CameraRef& camera) {
            const QModelIndexList found = model->match(model->index(0, 0), UiDataController::CameraIDRole,
                                                       camera->GetID(), 1, Qt::MatchExactly | Qt::MatchRecursive);
            return found.isEmpty() ? QModelIndex() : found.first();
        };
        EXPECT_EQ(row(cameras[0]).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        EXPECT_EQ(row(cameras[1]).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        // Two cameras are on this server when the dialog opens, cameras 0 and 3; the other two
        // belong to the other server and do not count.
        EXPECT_EQ(dialog.Choices().size(), 2u);
        model->setData(row(cameras[0]), Qt::Unchecked, Qt::CheckStateRole);
        model->setData(row(cameras[1]), Qt::Checked, Qt::CheckStateRole);
        dialog.show();
        Confirm(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // Only the two edited cameras change: 0 goes to no server and 1 moves over from the other
    // server. Camera 2 was shown unticked and must keep its server, and 3 stays ticked.
    EXPECT_EQ(cameras[0]->GetSMSID(), -1);
    EXPECT_EQ(cameras[1]->GetSMSID(), mine->GetID());
    EXPECT_EQ(cameras[2]->GetSMSID(), other->GetID());
    EXPECT_EQ(cameras[3]->GetSMSID(), mine->GetID());

    // Opening and confirming without a change writes nothing.
    {
        ASSERT_TRUE(cameras[2]->SetSMSID(other->GetID()));
        CSMSConfigDlg dialog(mine->GetID());
        dialog.show();
        Confirm(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(cameras[2]->GetSMSID(), other->GetID());
    }

    // Cameras without right 5 are not shown.
    CUser* op = EnsureUser("smsop", "Sms.Op.Pass1", 2);
    ASSERT_NE(op, nullptr);
    // Camera 1 is the only one given right 5. Camera 3 is also on this server but must not appear,
    // so one camera row and one choice are expected below.
    ASSERT_TRUE(op->SetPermissions({{302, -1, -1, ""}, {5, cameras[1]->GetID(), -1, ""}}));
    ASSERT_TRUE(Users()->Login("smsop", "Sms.Op.Pass1"));
    {
        CSMSConfigDlg dialog(mine->GetID());
        CCheckedEncodeGroupModel* model = dialog.Model();
        const QModelIndexList shown = model->match(model->index(0, 0), UiDataController::CameraIDRole, QVariant(), -1,
                                                   Qt::MatchWildcard | Qt::MatchRecursive);
        int cameraRows = 0;
        for (int group = 0; group < model->rowCount(); ++group)
            cameraRows += model->rowCount(model->index(group, 0));
        EXPECT_EQ(cameraRows, 1);
        EXPECT_EQ(dialog.Choices().size(), 1u);
        Q_UNUSED(shown);
    }
    // The operator's session ends here, because the removal through the page below needs a user
    // who may manage servers.
    ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));

    // Deleting the server clears its cameras; the row goes with the notice.
    CSMSManage page;
    ASSERT_EQ(page.Proxy()->rowCount(), 2);
    SelectRows(page, {RowOfServer(page.Proxy(), mine->GetID()).row()});
    OrkaGUIToolkit::CWarningDlgScript confirm({1});
    QTest::mouseClick(W(&page, "m_pBtnDel"), Qt::LeftButton);
    // Cameras 1 and 3 were on the deleted server and return to -1, while camera 2, on the other
    // server, is left alone.
    EXPECT_EQ(cameras[1]->GetSMSID(), -1);
    EXPECT_EQ(cameras[3]->GetSMSID(), -1);
    EXPECT_EQ(cameras[2]->GetSMSID(), other->GetID());
    EXPECT_TRUE(assembly::WaitFor([&] { return page.Proxy()->rowCount() == 1; }));
}

// A stream media server's add, change and delete that the Entity store
// refuses (its volume full or read-only, an I/O error) are told with the
// cause the refused write names and what to do: the dialog stays open as the
// operator left it, and neither the list, the servers, their cameras nor the
// store change, also after the logic layer starts again. Once the store
// takes them, each is made, listed and logged.
TEST_F(ServerPagesTest, StreamMediaServerChangesTheStoreRefusesAreToldAndChangeNothing)
{
    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() >= 1; }));
    FillServers(false, 1);
    std::vector<CSMSManager::ServerRef> servers;
    GetSMSManager()->GetStreamMediaServerList(servers);
    ASSERT_EQ(servers.size(), 1u);
    // The IDs are kept as plain numbers and the references are dropped below, because the logic
    // layer is stopped and started later and its objects must then be fetched again.
    const int id = servers[0]->GetID();
    const int cameraID = GetGroupManager()->GetAllCameras().front()->GetID();
    ASSERT_TRUE(GetGroupManager()->GetCamera(cameraID)->SetSMSID(id));
    servers.clear();
    // The whole table is folded into one text, with each row as ID/Name/Address/Port. Comparing
    // that text catches an added, changed or missing row at once.
    const std::string table = "SELECT group_concat(ID || '/' || Name || '/' || Address || '/' || Port, ' ') FROM SMS";
    const std::string cameraRow = "SELECT SMSID FROM Camera WHERE ID = " + std::to_string(cameraID);
    const std::string stored = assembly::QueryText("Entity", table);
    ASSERT_EQ(stored, std::to_string(id) + "/M1/10.9.0.1/554");
    const std::string entity = assembly::ProgramDir() + "Entity";
    // The baselines for add, change and delete are taken before the first refusal, so a row
    // written by a refused attempt would make the final counts too high.
    const int logs[] = {LogRows(8), LogRows(9), LogRows(10)};
    // What the operator and the store hold: the one server, its row and the camera on it.
    const auto unchanged = [&](CSMSManage& page) {
        assembly::DrainLogic();
        ASSERT_EQ(ServerCount(false), 1);
        const CSMSManager::ServerRef server = GetSMSManager()->GetStreamMediaServer(id);
        ASSERT_TRUE(server);
        EXPECT_EQ(server->GetName() + "/" + server->GetAddress() + "/" + std::to_string(server->GetPort()),
                  "M1/10.9.0.1/554");
        EXPECT_EQ(assembly::QueryText("Entity", table), stored);
        EXPECT_EQ(GetGroupManager()->GetCamera(cameraID)->GetSMSID(), id);
        EXPECT_EQ(assembly::QueryText("Entity", cameraRow), std::to_string(id));
        ASSERT_EQ(page.Proxy()->rowCount(), 1);
        EXPECT_EQ(page.Proxy()->index(0, 0).data().toString() + "/" + page.Proxy()->index(0, 1).data().toString(),
                  "M1/10.9.0.1");
        EXPECT_EQ(Label(&page, "label")->text(), "Management device (1)");
    };
    // Types the server into the dialog and confirms it on a store that refuses.
    const auto refusedEntry = [&](CAddStreamMediaServerDialog& dialog, const testsupport::Refusal& refusal,
                                  const char* name, const char* address, const QString& told) {
        ClearNotice();
        Type(Edit(&dialog, "m_pLineEditDevName"), name);
        Type(Edit(&dialog, "m_pIpLEdit"), address);
        Type(Edit(&dialog, "m_pPortLEdit"), "5540");
        {
            // The store refuses only within this block, so just the confirm meets the fault; the
            // checks afterwards read from a store that works again.
            testsupport::CRefusingStore volume(assembly::ProgramDir(), "Entity", refusal);
            Confirm(dialog);
        }
        EXPECT_TRUE(dialog.isVisible()) << "open as the operator left it";
        EXPECT_EQ(Edit(&dialog, "m_pLineEditDevName")->text(), name);
        EXPECT_EQ(Edit(&dialog, "m_pIpLEdit")->text(), address);
        EXPECT_EQ(Edit(&dialog, "m_pPortLEdit")->text(), "5540");
        EXPECT_EQ(LastNotice(), told);
    };
    {
        CSMSManage page;
        ASSERT_NO_FATAL_FAILURE(unchanged(page));
        // Each kind of refusal goes through add, change and delete in turn on the same page, with
        // the unchanged state checked after every step so that a failure points to the step that
        // caused it.
        for (const testsupport::Refusal& refusal : testsupport::StoreWriteRefusals()) {
            SCOPED_TRACE(refusal.label);
            const QString cause = "The change could not be saved: " + QString::fromStdString(entity) + ". " +
                                  testsupport::RefusalCauseText(refusal, "try again");

            const std::shared_ptr<bool> added =
                OnNextDialog<CAddStreamMediaServerDialog>([&](CAddStreamMediaServerDialog& dialog) {
                    // The two dialog operations differ only in the first line of the notice; the
                    // cause after it is the same text for all three operations.
                    refusedEntry(dialog, refusal, "SMS-Full", "10.9.0.50", "create device failed!\n" + cause);
                });
            QTest::mouseClick(W(&page, "m_pBtnAdd"), Qt::LeftButton);
            EXPECT_TRUE(*added);
            ASSERT_NO_FATAL_FAILURE(unchanged(page));

            SelectRows(page, {0});
            const std::shared_ptr<bool> modified =
                OnNextDialog<CAddStreamMediaServerDialog>([&](CAddStreamMediaServerDialog& dialog) {
                    refusedEntry(dialog, refusal, "M1 moved", "10.9.0.60", "Modify device failed!\n" + cause);
                });
            QTest::mouseClick(W(&page, "m_pBtnModify"), Qt::LeftButton);
            EXPECT_TRUE(*modified);
            ASSERT_NO_FATAL_FAILURE(unchanged(page));

            SelectRows(page, {0});
            ClearNotice();
            {
                // Both objects must last through the click: one makes the deletion's write fail,
                // the other answers the question that comes before it.
                testsupport::CRefusingStore volume(assembly::ProgramDir(), "Entity", refusal);
                OrkaGUIToolkit::CWarningDlgScript confirm({1});
                QTest::mouseClick(W(&page, "m_pBtnDel"), Qt::LeftButton);
            }
            // The notice for a failed removal lists the server by name in front of the cause. The
            // leading line break is part of the expected text.
            EXPECT_EQ(LastNotice(), "\nM1: " + cause);
            ASSERT_NO_FATAL_FAILURE(unchanged(page));
        }
    }

    // A start of the logic layer reads the same.
    m_session.Stop();
    m_session.Start();
    // The fixture's own pointer is taken from the session again after the restart. The page used
    // in the loop is already gone by the end of its block, before the layer stops.
    m_controller = m_session.m_controller;
    ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
    // The cameras may not be loaded yet after the start, and `unchanged` uses the camera without
    // testing for null.
    ASSERT_TRUE(assembly::WaitFor([&] { return GetGroupManager()->GetCamera(cameraID) != nullptr; }));
    CSMSManage page;
    ASSERT_NO_FATAL_FAILURE(unchanged(page));

    // With the store taking them: the add and the change close their dialog
    // and are listed; the delete takes the server from its camera.
    OnNextDialog<CAddStreamMediaServerDialog>([](CAddStreamMediaServerDialog& dialog) {
        Type(Edit(&dialog, "m_pLineEditDevName"), "SMS-Full");
        Type(Edit(&dialog, "m_pIpLEdit"), "10.9.0.50");
        Confirm(dialog);
        // This is checked inside the handler, before OnNextDialog would reject an open dialog, so
        // it shows that the confirm itself closed it. The port was not typed, which is why 554 is
        // expected in the store at the end.
        EXPECT_FALSE(dialog.isVisible());
    });
    QTest::mouseClick(W(&page, "m_pBtnAdd"), Qt::LeftButton);
    ASSERT_TRUE(assembly::WaitFor([&] { return page.Proxy()->rowCount() == 2; }));
    SelectRows(page, {0});
    OnNextDialog<CAddStreamMediaServerDialog>([](CAddStreamMediaServerDialog& dialog) {
        Type(Edit(&dialog, "m_pLineEditDevName"), "M1 moved");
        Confirm(dialog);
        EXPECT_FALSE(dialog.isVisible());
    });
    QTest::mouseClick(W(&page, "m_pBtnModify"), Qt::LeftButton);
    ASSERT_TRUE(assembly::WaitFor([&] { return page.Proxy()->index(0, 0).data().toString() == "M1 moved"; }));
    SelectRows(page, {0});
    {
        OrkaGUIToolkit::CWarningDlgScript confirm({1});
        QTest::mouseClick(W(&page, "m_pBtnDel"), Qt::LeftButton);
    }
    ASSERT_TRUE(assembly::WaitFor([&] { return page.Proxy()->rowCount() == 1; }));
    EXPECT_EQ(page.Proxy()->index(0, 0).data().toString(), "SMS-Full");
    EXPECT_EQ(GetGroupManager()->GetCamera(cameraID)->GetSMSID(), -1);
    EXPECT_EQ(assembly::QueryText("Entity", cameraRow), "-1");
    // The query returns the single row that is left: the added server with its own address, not
    // the renamed one.
    EXPECT_EQ(assembly::QueryText("Entity", "SELECT Name || '/' || Address || '/' || Port FROM SMS"),
              "SMS-Full/10.9.0.50/554");
    // One log row each: the refused ones wrote none.
    EXPECT_TRUE(LogRowsReach(8, logs[0] + 1));
    EXPECT_TRUE(LogRowsReach(9, logs[1] + 1));
    EXPECT_TRUE(LogRowsReach(10, logs[2] + 1));
}

// Without the management right no path changes anything: buttons, double
// click and the slots themselves.
TEST_F(ServerPagesTest, WithoutTheRightNothingChanges)
{
    // The servers are added while super is still logged in, two of each kind, so that every
    // attempt below has an existing target.
    FillServers(true, 2);
    FillServers(false, 2);
    CUser* op = EnsureUser("viewer", "Viewer.Pass1", 2);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(op->SetPermissions({}));
    ASSERT_TRUE(Users()->Login("viewer", "Viewer.Pass1"));

    CNVRManage storage;
    CSMSManage media;
    for (CServerManagePage* page :
         {static_cast<CServerManagePage*>(&storage), static_cast<CServerManagePage*>(&media)}) {
        page->show();
        page->UpdateButtonState();
        SelectRows(*page, {0});
        for (const char* button : {"m_pBtnAdd", "m_pBtnModify", "m_pBtnDel", "m_pBtnRemoteCfg"})
            EXPECT_FALSE(W(page, button)->isEnabled()) << button;

        std::shared_ptr<bool> opened;
        // QDialog as the type catches a dialog of whatever kind, and the empty action lets it be
        // closed at once. Each call puts a new flag in `opened`, so a result from the previous
        // attempt cannot be read by mistake.
        const auto noDialog = [&] { opened = OnNextDialog<QDialog>([](QDialog&) {}); };
        // The answers are all yes: if a removal got as far as its question it would be carried
        // out, and the counts at the end would show it.
        OrkaGUIToolkit::CWarningDlgScript confirm({1, 1, 1});
        noDialog();
        // The slots are called directly because a disabled button would swallow a click; this
        // tests the check within the slot itself.
        page->OnBtnAddClicked();
        // With no dialog there is no nested loop, so the timer has to be run off here before its
        // flag means anything and before the next attempt sets another.
        QCoreApplication::processEvents();
        EXPECT_FALSE(*opened);
        noDialog();
        page->OnModifyBtn();
        QCoreApplication::processEvents();
        EXPECT_FALSE(*opened);
        noDialog();
        QTableView* table = Table(page, "m_pTableViewNVR");
        // The table receives mouse events for its cells on the viewport, so the double click goes
        // there, at the centre of the first cell.
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                           table->visualRect(page->Proxy()->index(0, 0)).center());
        QCoreApplication::processEvents();
        EXPECT_FALSE(*opened);
        noDialog();
        page->OnConfigBtn();
        QCoreApplication::processEvents();
        EXPECT_FALSE(*opened);
        page->OnRemoveBtn();
        DEVICE_LOGIN_INFO record;
        record.addMode = 2;
        // The record is filled as for a valid add by address, so that only the missing right can
        // stop it. Below, it gets the ID of a listed server, for the same reason with the delete.
        record.nickName = record.address = "10.7.0.1";
        page->OnSignalAddDevice(&record);
        record.serverID = page->Proxy()->index(0, 0).data(kServerIDRole).toInt();
        page->OnSignalDeleteDevice(&record);
    }
    EXPECT_EQ(ServerCount(true), 2);
    EXPECT_EQ(ServerCount(false), 2);
    std::vector<CStorageServerManager::ServerRef> servers;
    GetStorageServerManager()->GetStorageServerList(servers);
    EXPECT_EQ(servers[0]->GetName(), "S1");
    // The test ends with super logged in again, so that TearDown clears the servers under the same
    // user as in the other tests.
    ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
}

} // namespace
