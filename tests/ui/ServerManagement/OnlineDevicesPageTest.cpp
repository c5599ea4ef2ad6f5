// The storage server page's online half on the demo installation: storage
// servers found by LAN discovery over loopback, added from the list by
// clicks, and the network parameters and default password dialogs against
// simulated devices. Reports the discovery layer would hand over are also
// fed to the page's callback directly, to script the kinds of change.

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include "Fenx/Fenx.h"
#include "Fenx/FenxWire.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Server/StorageServerManager.h"
#include "tests/support/ClientControllerFixture.h"
#include "tests/support/MediaWait.h"
#include "tests/support/NoticeTestSupport.h"
#include "ui/ServerManagement/AddServerDialogs.h"
#include "ui/ServerManagement/FenxDialogs.h"
#include "ui/ServerManagement/Model/NVRDeviceMgrModel.h"
#include "ui/ServerManagement/NVRManage.h"

using namespace orka6300;

namespace {

// Role numbers under which the online model keeps its hidden data; they have to match the model's
// own. The tests read the sort key and port from column 0, the serial number and added mark from
// column 3.
const int kSortRole = 172;
const int kPortRole = 1032;
const int kSerialRole = 1033;
const int kAddedRole = 32;
const char* const kDemoSerial = "SS2020260920CCWR900000001";

// Runs `act` on the modal dialog of type T that the next click opens; what
// stays open afterwards is closed. True once it ran.
template <class T>
std::shared_ptr<bool> WhenShown(std::function<void(T&)> act)
{
    // Shared between the timer's lambda and the caller, so the flag lives as long as either still
    // needs it.
    auto ran = std::make_shared<bool>(false);
    // The timer fires from the event loop that the modal dialog runs, so this has to be called
    // before the click. Were events processed in between, it would fire with no dialog open and
    // the flag would stay false.
    QTimer::singleShot(0, [act, ran] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            *ran = true;
            act(*dialog);
            // A click that opens a modal dialog does not return until it closes, so one left open
            // would hold up the test.
            if (dialog->isVisible())
                dialog->reject();
        }
    });
    return ran;
}

template <class T = QWidget>
T* Find(QObject* parent, const char* name)
{
    // Searches the whole tree below the parent. A missing child is reported by name here, where
    // the name is still known.
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void Click(QObject* parent, const char* button)
{
    // The click is delivered at once. When it opens a modal dialog, the next line of the test runs
    // after that dialog has closed.
    QTest::mouseClick(Find<QPushButton>(parent, button), Qt::LeftButton);
}

void Retype(QLineEdit* edit, const QString& text)
{
    // Typing sends key events, so input limits of the field apply as they do for a person; setText
    // would pass by a validator.
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Builds a report as discovery would hand it over. By their use in these tests, result 1 adds a
// device, 2 changes it, 3 removes it and 4 repeats one already listed. The default type is the one
// that gets a row; 0x9001 does not.
FenxDeviceReport Report(int result, const std::string& serial, const std::string& address, int type = 0x9F00,
                        int port = 8000, const std::string& description = "Store")
{
    FenxDeviceReport r;
    // Zeroed first because strncpy writes no terminator when it fills its limit. Copying at most
    // size - 1 characters then leaves a zero at the end of each field.
    std::memset(&r, 0, sizeof r);
    std::strncpy(r.serialNo, serial.c_str(), sizeof r.serialNo - 1);
    std::strncpy(r.macAddress, "02:00:00:00:00:01", sizeof r.macAddress - 1);
    std::strncpy(r.ipv4Address, address.c_str(), sizeof r.ipv4Address - 1);
    std::strncpy(r.subnetMask, "255.0.0.0", sizeof r.subnetMask - 1);
    std::strncpy(r.description, description.c_str(), sizeof r.description - 1);
    r.deviceType = type;
    r.port = port;
    r.result = result;
    return r;
}

// A storage server that answers both discovery and logins. Its login password, restore code and
// default password all differ, so a test can tell which one the device accepted or now holds.
VexSim::Device SimStorage(const std::string& address, const std::string& serial, bool hasGateway = true,
                          unsigned short port = 8000)
{
    VexSim::Device d;
    d.name = serial;
    d.address = address;
    d.port = port;
    d.password = "Store.Pass1";
    d.serial = serial;
    d.typeCode = 202;
    d.discovery.deviceType = 0x9F00;
    d.discovery.mac = "02:00:7f:00:01:" + address.substr(address.size() - 2);
    d.discovery.hasGateway = hasGateway;
    d.discovery.gateway = hasGateway ? "127.0.0.1" : "";
    d.discovery.softwareVersion = "V2.3.1";
    d.discovery.description = "Sim " + serial;
    d.discovery.restoreCode = "Restore.Code7";
    d.discovery.defaultPassword = "Default.Pass9";
    return d;
}

// Each test gets a new page, but the server manager, the discovery settings and the simulator
// outlive it. SetUp and TearDown therefore empty the server list, and TearDown removes the devices
// a test added.
class OnlineDevicesPageTest : public ClientControllerFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base only leaves the base function, so it is checked here before
        // anything relies on the login and managers.
        ASSERT_NO_FATAL_FAILURE(ClientControllerFixture::SetUp());
        EnsureUser("super", "Super.Pass1", 0);
        ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
        FenxSettings settings = FENX_DefaultSettings();
        settings.inquiryPeriodMs = 0;
        // The simulated devices derive their keys on this machine's processors.
        settings.requestTimeoutMs = TestSupport::ScaledMs(settings.requestTimeoutMs);
        FENX_SetSettings(settings);
        // Servers and the last notice are cleared before the page is made, so nothing left by an
        // earlier test shows up in it.
        ClearServers();
        ClearNotice();
        m_page.reset(new CNVRManage);
        m_page->resize(1092, 580);
    }

    void TearDown() override
    {
        // The page goes first: its destructor stops discovery, so no report can reach it while the
        // devices and servers are taken away.
        m_page.reset();
        for (const auto& device : m_simulated)
            VexSim::RemoveDevice(device.first, device.second);
        ClearServers();
        ClientControllerFixture::TearDown();
    }

    static void ClearServers()
    {
        // The references are copied into a vector first, so deleting servers does not disturb the
        // loop.
        std::vector<CStorageServerManager::ServerRef> servers;
        GetStorageServerManager()->GetStorageServerList(servers);
        for (const auto& server : servers)
            static_cast<void>(GetStorageServerManager()->DeleteStorageServer(server->GetID()));
        // A deletion is not taken as finished on return. Events are run until the manager counts
        // no servers.
        assembly::WaitFor([] {
            QCoreApplication::processEvents();
            return GetStorageServerManager()->GetStorageServerCount() == 0;
        });
        // One more pass delivers what the last deletion may have queued, so it does not run into
        // the next test.
        QCoreApplication::processEvents();
    }

    // Remembers address and port for TearDown. A test that moves a device to another address has
    // to add the new pair itself.
    void Simulate(const VexSim::Device& device)
    {
        ASSERT_TRUE(VexSim::AddDevice(device));
        m_simulated.emplace_back(device.address, device.port);
    }

    // Hands a report to the page's callback with the page as its user pointer. The callback only
    // queues the work, so the posted events are sent right here and the caller can check the rows
    // on its next line.
    void Post(const FenxDeviceReport& report)
    {
        OnFenxDeviceFound(&report, m_page.get());
        QCoreApplication::sendPostedEvents(m_page.get());
    }

    // The source model, whose rows are not in the order shown. The table displays the proxy, so
    // clicking a row needs an index mapped through OnlineProxy().
    QStandardItemModel* Online() const { return m_page->OnlineModel(); }
    QTableView* OnlineTable() const { return m_page->findChild<QTableView*>("m_pTableViewFenx"); }

    // Gives the source row holding the serial number, or -1. Rows move as devices come and go, so
    // it is looked up anew each time.
    int RowOf(const std::string& serial) const
    {
        for (int row = 0; row < Online()->rowCount(); ++row)
            if (Online()->index(row, 3).data(kSerialRole).toByteArray() == serial.c_str())
                return row;
        return -1;
    }
    QString Cell(const std::string& serial, int column, int role = Qt::DisplayRole) const
    {
        // For an unlisted serial the row is -1, the index is invalid and the text comes out empty.
        // Waits can thus poll a cell before its row exists.
        return Online()->index(RowOf(serial), column).data(role).toString();
    }

    bool WaitForRows(int rows)
    {
        // Returns at the first moment the count fits. It does not show that no further rows will
        // follow.
        return assembly::WaitFor(
            [&] {
                QCoreApplication::processEvents();
                return Online()->rowCount() == rows;
            },
            15000);
    }

    // Clicks the online row of the device, as a person selects it.
    void SelectOnline(const std::string& serial)
    {
        // The table shows the proxy, so the source row is mapped first; with a sort active the two
        // differ.
        const QModelIndex index = m_page->OnlineProxy()->mapFromSource(Online()->index(RowOf(serial), 0));
        QTableView* table = OnlineTable();
        // visualRect is relative to the viewport, so the row has to be scrolled into view before
        // its centre can be clicked.
        table->scrollTo(index);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(index).center());
    }

    // Showing the page also starts discovery. The wait makes sure the window is really up before
    // positions in it are clicked.
    void ShowPage()
    {
        m_page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    }

    static bool LoggedIn(const std::string& address)
    {
        // Needs both the address and a finished login, since a server is in the list before its
        // login succeeds.
        std::vector<CStorageServerManager::ServerRef> servers;
        GetStorageServerManager()->GetStorageServerList(servers);
        for (const auto& server : servers)
            if (server->GetDeviceIP() == address && server->IsLogin())
                return true;
        return false;
    }

    static int RequestsOfType(std::uint8_t type)
    {
        int count = 0;
        // The comparison yields 0 or 1, which is added to the count.
        for (const auto& datagram : VexSim::DiscoveryTraffic())
            count += Fenx::Wire::PeekType(datagram.data(), datagram.size()) == type;
        return count;
    }

    std::unique_ptr<CNVRManage> m_page;
    // Address and port of each simulated device, the pair by which TearDown removes it.
    std::vector<std::pair<std::string, unsigned short>> m_simulated;
};

// The demo storage server is found (the recorder and cameras answer with
// other types and make no rows), added from the list with its password and
// logged in; its "Be Added" mark follows; hiding empties the list, showing
// finds it again.
TEST_F(OnlineDevicesPageTest, DemoStorageServerFoundAddedAndLoggedIn)
{
    ShowPage();
    ASSERT_TRUE(WaitForRows(1));
    // WaitForRows returned at the first row. This pause gives the recorder and cameras time to
    // answer, so a wrongly listed one would be seen by the next check.
    QTest::qWait(300);
    ASSERT_EQ(Online()->rowCount(), 1) << "only the storage server";
    EXPECT_EQ(Cell(kDemoSerial, 0), "127.0.0.31");
    EXPECT_EQ(Cell(kDemoSerial, 1), "StorageServer");
    EXPECT_EQ(Cell(kDemoSerial, 2), "8000");
    EXPECT_EQ(Cell(kDemoSerial, 3), kDemoSerial);
    EXPECT_EQ(Cell(kDemoSerial, 4), "No");
    EXPECT_EQ(Find<QLabel>(m_page.get(), "label_2")->text(), "Online device (1)");

    SelectOnline(kDemoSerial);
    EXPECT_TRUE(Find(m_page.get(), "m_pBtnAddToClient")->isEnabled());
    EXPECT_TRUE(Find(m_page.get(), "m_pBtnModifyNet")->isEnabled());
    EXPECT_TRUE(Find(m_page.get(), "m_pBtnComeback")->isEnabled());

    // Armed before the click. Address and port are already filled in from the selected row, while
    // name, user and password are typed.
    auto shown = WhenShown<CAddNvrServerDialog>([](CAddNvrServerDialog& dialog) {
        EXPECT_EQ(Find<QLineEdit>(&dialog, "m_pIpLEdit")->text(), "127.0.0.31");
        EXPECT_EQ(Find<QLineEdit>(&dialog, "m_pPortLEdit")->text(), "8000");
        Retype(Find<QLineEdit>(&dialog, "m_pLineEditDevName"), "Found Store");
        Retype(Find<QLineEdit>(&dialog, "m_pUserNameLEdit"), "admin");
        Retype(Find<QLineEdit>(&dialog, "m_pPasswordLEdit"), "Demo.Store");
        QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
    });
    Click(m_page.get(), "m_pBtnAddToClient");
    ASSERT_TRUE(*shown);
    ASSERT_TRUE(assembly::WaitFor([] { return LoggedIn("127.0.0.31"); }, 15000));
    // The server is logged in by now, but the mark is changed on the page's own thread, so events
    // have to run until it shows.
    ASSERT_TRUE(assembly::WaitFor([&] {
        QCoreApplication::processEvents();
        return Cell(kDemoSerial, 4) == "Yes";
    }));
    // The same state as the text in column 4, kept as a number under its own role.
    EXPECT_EQ(Online()->index(RowOf(kDemoSerial), 3).data(kAddedRole).toUInt(), 1u);

    // Removed on the page: the mark goes back.
    QTableView* managed = Find<QTableView>(m_page.get(), "m_pTableViewNVR");
    managed->selectRow(0);
    {
        // Answers the confirmation with 1 in place of a person. The inner block ends the script
        // once the click is done, so later dialogs are not affected.
        OrkaGUIToolkit::CWarningDlgScript confirm({1});
        Click(m_page.get(), "m_pBtnDel");
    }
    ASSERT_TRUE(assembly::WaitFor([&] {
        QCoreApplication::processEvents();
        return Cell(kDemoSerial, 4) == "No";
    }));

    m_page->hide();
    EXPECT_EQ(Online()->rowCount(), 0);
    // The page's own collection of devices has to be emptied along with the rows, or a device
    // found again could pass for one already listed.
    EXPECT_TRUE(m_page->DiscoveredDevices().Empty());
    ShowPage();
    EXPECT_TRUE(WaitForRows(1)) << "showing starts discovery again";
}

// The kinds of report applied to the rows, the sort key and "Be Added".
TEST_F(OnlineDevicesPageTest, KindsSortAndBeAdded)
{
    // The page is not shown in this test, and showing is what starts discovery, so the rows come
    // from Post alone.
    Post(Report(1, "RC-1", "127.0.0.50", 0x9001));
    EXPECT_EQ(Online()->rowCount(), 0) << "not a storage server";
    Post(Report(1, "SS-A", "127.0.0.101"));
    Post(Report(4, "SS-A", "127.0.0.101"));
    EXPECT_EQ(Online()->rowCount(), 1) << "a listed serial again";
    Post(Report(1, "SS-B", "127.0.0.9", 0x9F00, 8000, "Second"));
    ASSERT_EQ(Online()->rowCount(), 2);
    EXPECT_EQ(Find<QLabel>(m_page.get(), "label_2")->text(), "Online device (2)");

    // Column 0 sorts by its key (numeric order), the others by their text.
    QHeaderView* header = OnlineTable()->horizontalHeader();
    // A few pixels inside the column's header section, since a click there sorts by that column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    auto first = [&](int column) { return m_page->OnlineProxy()->index(0, column).data().toString(); };
    // Read back instead of assumed, so the check holds for whichever direction the first click
    // gives.
    const Qt::SortOrder order = header->sortIndicatorOrder();
    EXPECT_EQ(first(0), order == Qt::AscendingOrder ? "127.0.0.9" : "127.0.0.101");
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    EXPECT_EQ(first(1), header->sortIndicatorOrder() == Qt::AscendingOrder ? "Second" : "Store");

    // A change moves address, sort key and port, and takes the new description.
    Post(Report(2, "SS-A", "127.0.0.102", 0x9F00, 8100, "Moved"));
    EXPECT_EQ(Cell("SS-A", 0), "127.0.0.102");
    EXPECT_EQ(Cell("SS-A", 0, kSortRole), "127.000.000.102");
    EXPECT_EQ(Cell("SS-A", 0, kPortRole), "8100");
    EXPECT_EQ(Cell("SS-A", 2), "8100");
    EXPECT_EQ(Cell("SS-A", 1), "Moved");
    Post(Report(2, "SS-X", "127.0.0.103"));
    Post(Report(3, "SS-X", ""));
    EXPECT_EQ(Online()->rowCount(), 2) << "an unknown serial changes nothing";

    // "Be Added": by address and port, by serial number, or neither; a
    // managed server's address is the one its login reported.
    EXPECT_EQ(Cell("SS-A", 4), "No");
    // The simulated device has the address and port of SS-A but another serial number, so only
    // address and port can set the mark.
    Simulate(SimStorage("127.0.0.102", "SS-OTHER", true, 8100));
    DeviceLoginInfo login;
    login.address = "127.0.0.102";
    login.port = 8100;
    login.userName = "admin";
    login.password = "Store.Pass1";
    const auto server = GetStorageServerManager()->AddStorageServer("A", login);
    ASSERT_TRUE(server);
    server->Login(true);
    // Login runs on after the call returns, so its result has to be waited for.
    ASSERT_TRUE(assembly::WaitFor([&] { return server->IsLogin(); }, 15000));
    ASSERT_TRUE(assembly::WaitFor([&] {
        QCoreApplication::processEvents();
        return Cell("SS-A", 4) == "Yes";
    }));
    EXPECT_EQ(Cell("SS-B", 4), "No");
    login.address = "127.0.0.31";
    login.port = 8000;
    login.password = "Demo.Store";
    const auto demo = GetStorageServerManager()->AddStorageServer("Demo", login);
    ASSERT_TRUE(demo);
    demo->Login(true);
    ASSERT_TRUE(assembly::WaitFor([&] { return demo->IsLogin(); }, 15000));
    // Here neither address nor port fits the managed server, so a "Yes" can only come from the
    // serial number its login reported.
    Post(Report(1, kDemoSerial, "127.0.0.77", 0x9F00, 9000)); // another address: known by its serial
    ASSERT_TRUE(assembly::WaitFor([&] {
        QCoreApplication::processEvents();
        m_page->RefreshAddedState();
        return Cell(kDemoSerial, 4) == "Yes";
    }));
    // SS-A was marked through this server alone, so deleting it takes the mark away; the demo
    // server stays managed.
    static_cast<void>(GetStorageServerManager()->DeleteStorageServer(server->GetID()));
    ASSERT_TRUE(assembly::WaitFor([&] {
        QCoreApplication::processEvents();
        return Cell("SS-A", 4) == "No";
    }));

    Post(Report(3, "SS-B", ""));
    EXPECT_EQ(RowOf("SS-B"), -1);
    // SS-A and the demo's serial are left.
    EXPECT_EQ(Online()->rowCount(), 2);
    EXPECT_EQ(Find<QLabel>(m_page.get(), "label_2")->text(), "Online device (2)");
}

// A row dropped on the managed table opens the add dialog with its address
// and port; "Add all" with 14 managed servers and 5 online devices asks for
// the credentials, hands all 5 over and lists the 3 refused in one notice.
TEST_F(OnlineDevicesPageTest, DropAndAddAll)
{
    ShowPage();
    ASSERT_TRUE(WaitForRows(1));
    Post(Report(3, kDemoSerial, "")); // the demo's storage server is not one of the five
    ASSERT_EQ(Online()->rowCount(), 0);
    for (int i = 1; i <= 5; ++i)
        Post(Report(1, "SS-" + std::to_string(i), "127.0.0.11" + std::to_string(i), 0x9F00, 8000 + i));
    SelectOnline("SS-2");
    // The action only looks. WhenShown then rejects the dialog, which is the cancelling checked
    // below.
    auto dropped = WhenShown<CAddNvrServerDialog>([](CAddNvrServerDialog& dialog) {
        EXPECT_EQ(Find<QLineEdit>(&dialog, "m_pIpLEdit")->text(), "127.0.0.112");
        EXPECT_EQ(Find<QLineEdit>(&dialog, "m_pPortLEdit")->text(), "8002");
    });
    // The table's signal is sent by name instead of dragging a row with the mouse, so the test
    // starts at the point where the drop is reported.
    QMetaObject::invokeMethod(Find(m_page.get(), "m_pTableViewNVR"), "SignalOnlineDeviceDrop");
    EXPECT_TRUE(*dropped);
    EXPECT_EQ(GetStorageServerManager()->GetStorageServerCount(), 0u) << "the dialog was cancelled";

    for (int i = 1; i <= 14; ++i) {
        DeviceLoginInfo login;
        // These addresses match none of the five online devices, so no row counts as added
        // beforehand.
        login.address = "10.9.0." + std::to_string(i);
        login.port = 8000;
        login.userName = "admin";
        login.password = "pw";
        ASSERT_TRUE(GetStorageServerManager()->AddStorageServer("S" + std::to_string(i), login));
    }
    // The page counts its own rows when it works out the room left, so all 14 have to be shown
    // before the click.
    ASSERT_TRUE(assembly::WaitFor([&] {
        QCoreApplication::processEvents();
        return m_page->Model()->rowCount() == 14;
    }));
    ClearNotice();
    auto asked = WhenShown<CAddNvrServerDialog>([](CAddNvrServerDialog& dialog) {
        EXPECT_FALSE(Find(&dialog, "m_pIpLEdit")->isVisible()) << "only the credentials";
        EXPECT_TRUE(Find<QLineEdit>(&dialog, "m_pPasswordLEdit")->text().isEmpty()) << "never pre-filled";
        Retype(Find<QLineEdit>(&dialog, "m_pUserNameLEdit"), "admin");
        Retype(Find<QLineEdit>(&dialog, "m_pPasswordLEdit"), "Batch.Pass1");
        QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
    });
    {
        // Both helpers are needed for one click: the script answers the warning dialog, the timer
        // armed above fills in the credentials.
        OrkaGUIToolkit::CWarningDlgScript confirm({1});
        Click(m_page.get(), "m_pBtnAddAll");
    }
    ASSERT_TRUE(*asked);
    // The list holds 16, so of the five devices handed over two fit next to the 14 and three are
    // refused.
    EXPECT_EQ(GetStorageServerManager()->GetStorageServerCount(), 16u);
    const QString notice = LastNotice();
    EXPECT_EQ(notice.count('\n'), 3) << notice.toStdString();
    // Devices are handed over in the order of the rows, so the first two take the free places and
    // the last three are named.
    for (const char* refused : {"127.0.0.113:", "127.0.0.114:", "127.0.0.115:"})
        EXPECT_TRUE(notice.contains(refused)) << refused;

    // A full list refuses before any dialog. The page counts its own rows,
    // which follow the servers' notices: wait until all 16 are shown.
    ASSERT_TRUE(assembly::WaitFor([&] {
        QCoreApplication::processEvents();
        return m_page->Model()->rowCount() == 16;
    }));
    ClearNotice();
    SelectOnline("SS-5");
    // No WhenShown is armed, because this click has to end in the notice without opening a dialog.
    Click(m_page.get(), "m_pBtnAddToClient");
    EXPECT_EQ(LastNotice(), "Devices number already achieved maximum.");
}

// The network parameters dialog refuses in order, sends a change with the
// device's password (a wrong one changes nothing) and moves the row; the
// default password dialog never sends an empty code.
TEST_F(OnlineDevicesPageTest, NetworkParametersAndDefaultPassword)
{
    // The devices exist before the page is shown, so its first search already finds them. With the
    // demo's server that makes three rows.
    Simulate(SimStorage("127.0.0.36", "SS-SIM36"));
    Simulate(SimStorage("127.0.0.38", "SS-SIM38", false));
    ShowPage();
    ASSERT_TRUE(WaitForRows(3));

    struct Refusal
    {
        const char* address;
        const char* port;
        const char* mask;
        const char* gateway;
        const char* tip;
    };
    const Refusal refusals[] = {
        {"", "8000", "255.0.0.0", "127.0.0.1", "IP address cannot be empty."},
        {"fe80::1", "8000", "255.0.0.0", "127.0.0.1", "IP Address not correct."},
        {"127.0.0.37", "1999", "255.0.0.0", "127.0.0.1", "Port No. ranges from 2000 to 65535."},
        {"127.0.0.37", "8200", "", "127.0.0.1", "Subnet mask cannot be empty."},
        {"127.0.0.37", "8200", "255.0.255.0", "127.0.0.1", "Subnet Mask not correct."},
        {"127.0.0.37", "8200", "255.0.0.0", "", "Default gateway cannot be empty."},
        {"127.0.0.37", "8200", "255.0.0.0", "::1", "Default gateway is not correct."},
    };
    SelectOnline("SS-SIM36");
    auto refused = WhenShown<CFenxNetinfoDlg>([&](CFenxNetinfoDlg& dialog) {
        EXPECT_EQ(Find<QLabel>(&dialog, "m_pLabelMac")->text(), "02:00:7f:00:01:36");
        EXPECT_EQ(Find<QLabel>(&dialog, "m_pLabelSerial")->text(), "SS-SIM36");
        EXPECT_EQ(Find<QLineEdit>(&dialog, "m_pLineEditIpAddr")->text(), "127.0.0.36");
        EXPECT_TRUE(Find(&dialog, "m_pLineEditGateway")->isVisible());
        for (const Refusal& r : refusals) {
            Find<QLineEdit>(&dialog, "m_pLineEditIpAddr")->setText(r.address);
            Find<QLineEdit>(&dialog, "m_pLineEditPort")->setText(r.port);
            Find<QLineEdit>(&dialog, "m_pLineEditSubnetMask")->setText(r.mask);
            Find<QLineEdit>(&dialog, "m_pLineEditGateway")->setText(r.gateway);
            QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
            // A refusal leaves the dialog open, so one dialog serves the whole table.
            EXPECT_TRUE(dialog.isVisible()) << r.tip;
            EXPECT_EQ(QToolTip::text(), r.tip);
        }
        // Checked before the first valid input, so a request sent by any of the refused clicks
        // would be counted.
        EXPECT_EQ(RequestsOfType(Fenx::Wire::TypeModifyRequest), 0) << "nothing was sent";
        // A gateway of 0.0.0.0 passes unchecked; the wrong password fails.
        Find<QLineEdit>(&dialog, "m_pLineEditIpAddr")->setText("127.0.0.37");
        Find<QLineEdit>(&dialog, "m_pLineEditGateway")->setText("0.0.0.0");
        Retype(Find<QLineEdit>(&dialog, "m_pLineEditPassword_2"), "Wrong.Pass");
        QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible()) << "closed after a failure too";
    });
    Click(m_page.get(), "m_pBtnModifyNet");
    ASSERT_TRUE(*refused);
    EXPECT_EQ(LastNotice(), "Modify network parameter failed!");
    // The wrong password was turned down by the device and not by the dialog: the request did go
    // out.
    EXPECT_EQ(RequestsOfType(Fenx::Wire::TypeModifyRequest), 1);
    EXPECT_EQ(Cell("SS-SIM36", 0), "127.0.0.36");

    // A double click opens it too; the right password moves the device.
    ClearNotice();
    // Looked up again, then turned into a point, because the double click needs the position the
    // row has now.
    const QModelIndex index = m_page->OnlineProxy()->mapFromSource(Online()->index(RowOf("SS-SIM36"), 0));
    const QPoint cell = OnlineTable()->visualRect(index).center();
    QTest::mouseClick(OnlineTable()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    // Armed after the single click, directly before the double click that opens the dialog.
    auto changed = WhenShown<CFenxNetinfoDlg>([](CFenxNetinfoDlg& dialog) {
        Find<QLineEdit>(&dialog, "m_pLineEditIpAddr")->setText("127.0.0.37");
        Find<QLineEdit>(&dialog, "m_pLineEditPort")->setText("8200");
        Retype(Find<QLineEdit>(&dialog, "m_pLineEditPassword_2"), "Store.Pass1");
        QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
    });
    QTest::mouseDClick(OnlineTable()->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    ASSERT_TRUE(*changed);
    EXPECT_EQ(LastNotice(), "Modify network parameter succeed.");
    EXPECT_EQ(Cell("SS-SIM36", 0), "127.0.0.37");
    EXPECT_EQ(Cell("SS-SIM36", 2), "8200");
    m_simulated.emplace_back("127.0.0.37", 8200); // removed by its new address
    VEX_DEVICEINFO_V30 info{};
    // The password is the right one, so the failed login shows that the device no longer answers
    // at its old address.
    EXPECT_LT(VEX_Login_V30("127.0.0.36", 8000, "admin", "Store.Pass1", &info), 0);
    // Without this the loop below would pass on an empty list, having looked at nothing.
    EXPECT_FALSE(VexSim::DiscoveryTraffic().empty());
    for (const auto& datagram : VexSim::DiscoveryTraffic()) {
        const std::string bytes(datagram.begin(), datagram.end());
        // The password was typed and used by now, yet its plain text must not occur in any
        // datagram, whichever side sent it. The restore code has not been typed yet, so this also
        // covers the devices' own answers.
        EXPECT_EQ(bytes.find("Store.Pass1"), std::string::npos);
        EXPECT_EQ(bytes.find("Restore.Code7"), std::string::npos);
    }

    // Without a gateway the row is hidden.
    SelectOnline("SS-SIM38");
    // SS-SIM38 was simulated without a gateway. The action leaves the dialog open and WhenShown
    // closes it.
    auto hidden = WhenShown<CFenxNetinfoDlg>([](CFenxNetinfoDlg& dialog) {
        EXPECT_FALSE(Find(&dialog, "m_pLineEditGateway")->isVisible());
        EXPECT_FALSE(Find(&dialog, "label_11")->isVisible());
    });
    Click(m_page.get(), "m_pBtnModifyNet");
    ASSERT_TRUE(*hidden);

    // The default password: an empty code stays here, blanks are a (wrong)
    // code, the right one restores the device's default password.
    ClearNotice();
    auto restore = WhenShown<CFenxComebackDlg>([](CFenxComebackDlg& dialog) {
        // The first click comes with the field still empty. The dialog has to stay open and send
        // nothing.
        QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(QToolTip::text(), "Password cannot be empty.");
        EXPECT_EQ(RequestsOfType(Fenx::Wire::TypeResetRequest), 0);
        Retype(Find<QLineEdit>(&dialog, "m_pLineEditPasswordComeback"), QString(40, QLatin1Char(' ')));
        // Forty blanks were typed and the field kept 32. They are not trimmed away, so the code
        // does not count as empty.
        EXPECT_EQ(Find<QLineEdit>(&dialog, "m_pLineEditPasswordComeback")->text().size(), 32);
        QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    Click(m_page.get(), "m_pBtnComeback");
    ASSERT_TRUE(*restore);
    EXPECT_EQ(LastNotice(), "Restore default password failed!");
    // One request for two clicks: the empty code was never sent, the blanks were.
    EXPECT_EQ(RequestsOfType(Fenx::Wire::TypeResetRequest), 1);
    auto restored = WhenShown<CFenxComebackDlg>([](CFenxComebackDlg& dialog) {
        Retype(Find<QLineEdit>(&dialog, "m_pLineEditPasswordComeback"), "Restore.Code7");
        QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
    });
    Click(m_page.get(), "m_pBtnComeback");
    ASSERT_TRUE(*restored);
    EXPECT_EQ(LastNotice(), "Restore default password succeed.");
    // Asks the simulated device itself, so the test does not depend on the notice alone.
    EXPECT_EQ(VexSim::DevicePassword("127.0.0.38", 8000), "Default.Pass9");
}

// One host answering with far more storage servers than the list holds: the
// list keeps the last 1024 heard from, says it is full, and a gone one frees
// its place.
TEST_F(OnlineDevicesPageTest, AFloodOfDevicesKeepsABoundedListAndSaysItIsFull)
{
    const int kReports = 5000;
    const auto serial = [](int i) { return "SS-FLOOD" + std::to_string(i); };
    // Reports come from a thread other than the page's, as they do from the discovery layer.
    std::thread discovery([&] {
        for (int i = 0; i < kReports; ++i) {
            const FenxDeviceReport report = Report(1, serial(i), "127.0.2.1");
            OnFenxDeviceFound(&report, m_page.get());
        }
    });
    // This thread waits here without running events, so all 5000 calls have to return without the
    // page's help. A callback that waited for the page would never finish.
    discovery.join();
    ASSERT_TRUE(assembly::WaitFor(
        [&] {
            QCoreApplication::processEvents();
            return RowOf(serial(kReports - 1)) >= 0;
        },
        30000));
    EXPECT_EQ(Online()->rowCount(), 1024);
    // The 1024 kept are numbers 3976 to 4999, as 5000 - 1024 = 3976; number 3975 is the newest one
    // dropped.
    EXPECT_GE(RowOf(serial(kReports - 1024)), 0);
    EXPECT_EQ(RowOf(serial(kReports - 1025)), -1) << "the one heard from longest ago made room";
    EXPECT_EQ(RowOf(serial(0)), -1);
    // The label is kept and its text read again later, so the same pointer shows both the full and
    // the freed state.
    const QLabel* count = Find<QLabel>(m_page.get(), "label_2");
    EXPECT_TRUE(count->text().contains("the list is full")) << count->text().toStdString();
    // The view follows the list as it does for a single report: the last row is current.
    EXPECT_EQ(OnlineTable()->currentIndex().row(), m_page->OnlineProxy()->rowCount() - 1);

    Post(Report(3, serial(kReports - 1), "127.0.2.1"));
    EXPECT_EQ(RowOf(serial(kReports - 1)), -1);
    // One gone leaves 1023, and with a place free the label stops saying the list is full.
    EXPECT_EQ(Online()->rowCount(), 1023);
    EXPECT_FALSE(count->text().contains("full")) << count->text().toStdString();
    // Rows are still found by their serial numbers after rows before them went.
    Post(Report(2, serial(kReports - 2), "127.0.2.9"));
    EXPECT_EQ(Cell(serial(kReports - 2), 0), "127.0.2.9");
}

// Destroying the page while reports pour in is safe: its destructor stops
// discovery, which waits for a running callback.
TEST_F(OnlineDevicesPageTest, DestroyedDuringABurst)
{
    for (int i = 0; i < 40; ++i)
        Simulate(SimStorage("127.0.1." + std::to_string(100 + i), "SS-BURST" + std::to_string(i)));
    for (int round = 0; round < 3; ++round) {
        m_page.reset(new CNVRManage);
        ShowPage();
        // Five refreshes in a row make the 40 devices answer several times over, so reports are
        // likely still arriving when the page goes.
        for (int click = 0; click < 5; ++click)
            Click(m_page.get(), "m_pBtnRefreshFENX");
        // Waits 0, 5 and 10 ms in the three rounds, so the page is destroyed at different points
        // of the burst.
        QTest::qWait(5 * round);
        m_page.reset();
        // Runs what is still queued, so an event that wrongly reached the destroyed page would
        // come out here.
        QCoreApplication::processEvents();
    }
    // A last page shows that discovery can still be started, and finds everything, after being
    // stopped in mid-burst three times.
    m_page.reset(new CNVRManage);
    ShowPage();
    EXPECT_TRUE(WaitForRows(41)) << "the demo storage server and the 40";
}

} // namespace
