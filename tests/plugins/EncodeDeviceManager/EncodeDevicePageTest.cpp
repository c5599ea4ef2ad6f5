// The plug-in's device page driven as an operator would, offscreen, over a
// copy of the demo store and the simulated device network: adding, changing
// (the stored password kept when the field is left empty) and deleting
// devices, each refusal with its text and no change in the store, and the
// device management right at every command.

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "EncodeDeviceDialog.h"
#include "EncodeDeviceManager.h"
#include "EncodeDevicePage.h"
#include "EncodeDeviceStore.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/InformationSink.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Config/Permission.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/TestFolder.h"
#include "tests/support/Slowdown.h"

namespace {

using namespace orka6300;
using namespace orka6300::EncodeDevice;

// A rights stub that can grant device management and refuses every other type, so a command that
// asks for a different right fails in these tests. Changing manageDevices takes effect at the next
// HasPermission call.
class CRights : public IUserConfig
{
public:
    bool HasPermission(int type, int, int, const std::string&) override
    {
        return type == Permission::DeviceManagement && manageDevices;
    }
    bool GetCurrentUserInfo(int&, std::string&, int&) override { return false; }
    // No observer is ever taken, so the stub reports no change of rights by itself. A test that
    // changes manageDevices calls the page's OnUserLogin when it wants the buttons brought up to
    // date.
    bool AddObserver(CUserConfigObserver*) override { return false; }
    bool RemoveObserver(CUserConfigObserver*) override { return false; }
    bool RemoveObserverAndWait(CUserConfigObserver*) override { return false; }
    bool manageDevices = true;
};

// The page reaches its rights through this object. The other configurations are null, so whatever
// the page does in these tests must manage without them.
class CSystem : public ISystemManager
{
public:
    IUserConfig* GetUserConfig() override { return &rights; }
    ISystemConfig* GetSystemConfig() override { return nullptr; }
    IEmailConfig* GetEmailConfig() override { return nullptr; }
    IJoystickConfig* GetJoystickConfig() override { return nullptr; }
    IKeyboardConfig* GetKeyboardConfig() override { return nullptr; }
    CRights rights;
};

// Keeps each notice in the order it was shown, without its parent widget or flag. Tests compare
// the whole list, so one notice too many fails as surely as a wrong text.
class CNotices : public UiDataController::IInformationSink
{
public:
    void ShowInformation(const QString& text, QWidget*, bool) override { texts << text; }
    QStringList texts;
};

// A device of the simulated network that the demo store does not hold.
const char kAddress[] = "10.7.0.1";
constexpr int kChannels = 4;
// Its mosaic channel counts as one more camera.
constexpr int kCameras = kChannels + 1;

class EncodeDevicePageTest : public ::testing::Test
{
protected:
    // Builds from the bottom up: network, store, manager, page, then the notice sink. The
    // simulated network is reached through static calls shared by the process, so it is reset
    // first to drop what an earlier test left. A failed ASSERT here skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsValid());
        VexSim::Reset();
        ASSERT_TRUE(VEX_Init());
        VexSim::Device sim;
        sim.name = "Lobby";
        sim.address = kAddress;
        // The same password that AddLobby types. A test that wants a failed login types another
        // one or asks the simulator for a failure.
        sim.password = "Lobby.Pw1";
        sim.channels = kChannels;
        sim.zeroChannels = 1;
        sim.alarmInputs = 2;
        ASSERT_TRUE(VexSim::AddDevice(sim));

        m_store.reset(new CDeviceStore(m_folder.Path("EncodeDevice")));
        StoreContents contents;
        std::string error;
        ASSERT_TRUE(m_store->Read(contents, true, error)) << error;
        m_manager.reset(new CManager("EncodeDeviceManager", contents.devices, contents.channels, contents.alarmInputs));
        // The hook holds its own copy of the store object, so it does not depend on how long
        // m_store lives. It gives the manager a way to write the channels and alarm inputs a
        // device reports.
        const CDeviceStore store = *m_store;
        m_manager->SetElementsHook([store](std::vector<ChannelRow>& c, std::vector<AlarmInputRow>& a) {
            return static_cast<bool>(store.InsertElements(c, a));
        });
        m_page.reset(new CEncodeDevicePage(m_manager.get(), *m_store, &m_system));
        m_widget = m_page->GetWidget();
        m_widget->resize(800, 400);
        // Shown at a fixed size so that RunForm has a real window rectangle to measure the form's
        // position against.
        m_widget->show();
        // Installed last, so only notices sent after the page is built are recorded.
        UiDataController::InstallInformationSink(&m_notices);
    }

    void TearDown() override
    {
        // The sink goes first, so nothing said during the teardown reaches m_notices.
        UiDataController::InstallInformationSink(nullptr);
        // The page holds raw pointers to the manager and to m_system, so it must go before both.
        // Left to member order, m_system would be destroyed first, as it is declared after m_page.
        m_page.reset();
        m_manager.reset();
        VexSim::Reset();
    }

    // Widgets are found by object name, and a name that does not match gives null, which the
    // callers use unchecked. Renaming a widget in the page or the form means renaming it here too.
    QTreeWidget* List() const { return m_widget->findChild<QTreeWidget*>(QStringLiteral("m_pDeviceList")); }
    QPushButton* Button(const char* name) const { return m_widget->findChild<QPushButton*>(QLatin1String(name)); }
    QLineEdit* Field(QDialog* dialog, const char* name) { return dialog->findChild<QLineEdit*>(QLatin1String(name)); }

    // The store's devices, one line each (with the stored password column).
    std::vector<std::string> Stored() const
    {
        return localdata_test::Column(m_store->Path(), "SELECT ID || '|' || Name || '|' || Address || '|' || Port || "
                                                       "'|' || UserName || '|' || Password FROM Device ORDER BY ID");
    }
    // Gives an empty string both for an empty column and for a device that is not there; the
    // delete test relies on the second. The column name is pasted into the SQL, so pass only
    // literal names.
    std::string StoredOf(const char* column, int id) const
    {
        const auto values = localdata_test::Column(
            m_store->Path(), std::string("SELECT ") + column + " FROM Device WHERE ID = " + std::to_string(id));
        return values.empty() ? std::string() : values.front();
    }

    // Rows are matched by the device ID kept in column 0's user data, so this works whatever the
    // device is called now. An ID that is not listed leaves the earlier row current, which the
    // assertion reports.
    void Select(int deviceID)
    {
        QTreeWidget* list = List();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == deviceID)
                list->setCurrentItem(list->topLevelItem(i));
        ASSERT_EQ(list->currentItem()->data(0, Qt::UserRole).toInt(), deviceID);
    }

    // Matches the whole name in column 0, so "Lobby" does not find "Lobby East". It returns null
    // while the row is not there yet, which the waiting conditions test before reading column 3
    // (channels) or 4 (state).
    QTreeWidgetItem* Row(const QString& name) const
    {
        const QList<QTreeWidgetItem*> items = List()->findItems(name, Qt::MatchExactly, 0);
        return items.isEmpty() ? nullptr : items.first();
    }

    // Opens the form with the button, runs `fill` on it, presses OK and
    // reports what the form showed; the form is closed afterwards.
    struct FormResult
    {
        bool opened = false;
        // Read straight after the key press and before RunForm closes a form that stayed open, so
        // it is true only when the form accepted the input itself.
        bool closedByOk = false;
        QString reason;
        QString title;
        QString passwordShown;
        QString passwordPlaceholder;
        QString state;
        // How far the form's centre lay from its window's.
        int offCentre = -1;
    };
    // The click does not return while the modal form is open, so the work is queued beforehand:
    // the zero timer fires inside the form's own event loop, finds the form as the active modal
    // widget and drives it from there.
    FormResult RunForm(const char* button, const std::function<void(QDialog*)>& fill)
    {
        FormResult result;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CEncodeDeviceDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            result.opened = true;
            result.title = dialog->windowTitle();
            // The texts are read before fill runs, so they are what the form itself put there and
            // not what the test typed.
            result.passwordShown = Field(dialog, "m_pEditPassword")->text();
            result.passwordPlaceholder = Field(dialog, "m_pEditPassword")->placeholderText();
            result.state = dialog->findChild<QLabel*>(QStringLiteral("m_pLabelState"))->text();
            result.offCentre =
                (dialog->frameGeometry().center() - m_widget->window()->frameGeometry().center()).manhattanLength();
            fill(dialog);
            // QTest delivers the key directly, so the form has already accepted or refused when
            // the next line looks at it.
            QTest::keyClick(Field(dialog, "m_pEditName"), Qt::Key_Return);
            result.closedByOk = !dialog->isVisible();
            result.reason = dialog->Reason();
            // A refused form must be closed here, or its event loop would go on and the click
            // below would never return. The reason has been read by then.
            if (dialog->isVisible())
                dialog->reject();
        });
        // With no form (a refused right) the timer finds nothing and returns.
        QTest::mouseClick(Button(button), Qt::LeftButton);
        // When no form opened, the timer is still waiting. It has to fire now, because it holds
        // references to result and fill, which end with this call.
        QApplication::processEvents();
        return result;
    }

    // The field is cleared and then typed into key by key, so validators and length limits act as
    // they would for an operator; setText would pass by the validator. An empty text just leaves
    // the field empty.
    static void Type(QDialog* dialog, const char* field, const QString& text)
    {
        QLineEdit* edit = dialog->findChild<QLineEdit*>(QLatin1String(field));
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // The returned function runs later, inside the form, so it keeps its own copies of the texts.
    static std::function<void(QDialog*)> Fill(const QString& name, const QString& address, const QString& port,
                                              const QString& user, const QString& password)
    {
        return [=](QDialog* dialog) {
            Type(dialog, "m_pEditName", name);
            Type(dialog, "m_pEditAddress", address);
            Type(dialog, "m_pEditPort", port);
            Type(dialog, "m_pEditUserName", user);
            Type(dialog, "m_pEditPassword", password);
        };
    }

    // Takes the last ID in the manager's list as the new device's, or -1 when there is none. It
    // uses EXPECT because ASSERT cannot be used in a function that returns a value. The login may
    // still be under way on return, so tests wait for the row.
    int AddLobby()
    {
        const FormResult added = RunForm("m_pBtnAdd", Fill("Lobby", kAddress, "8000", "admin", "Lobby.Pw1"));
        EXPECT_TRUE(added.closedByOk) << added.reason.toStdString();
        const std::vector<int> ids = m_manager->GetDeviceIDs();
        return ids.empty() ? -1 : ids.back();
    }

    localdata_test::CProgramFolder m_folder;
    std::unique_ptr<CDeviceStore> m_store;
    std::unique_ptr<CManager> m_manager;
    std::unique_ptr<CEncodeDevicePage> m_page;
    QWidget* m_widget = nullptr;
    CSystem m_system;
    CNotices m_notices;
};

TEST_F(EncodeDevicePageTest, AddedDeviceIsStoredSealedLogsInAndReportsItsChannels)
{
    const std::vector<std::string> before = Stored();
    // The name is typed with a space at each end, while the store and the list must hold it as
    // "Lobby".
    const FormResult added = RunForm("m_pBtnAdd", Fill(" Lobby ", kAddress, "8000", "admin", "Lobby.Pw1"));
    ASSERT_TRUE(added.opened);
    EXPECT_EQ(added.title, QStringLiteral("Add Device"));
    // The distance is across plus down, so 2 and 2 pixels still pass. It stays -1 when no form
    // opened, which would pass as well, hence the assertion on opened above.
    EXPECT_LE(added.offCentre, 4) << "opens centred on the page's window";
    ASSERT_TRUE(added.closedByOk) << added.reason.toStdString();

    ASSERT_EQ(Stored().size(), before.size() + 1);
    const int id = m_manager->GetDeviceIDs().back();
    EXPECT_EQ(StoredOf("Name", id), "Lobby");
    EXPECT_EQ(StoredOf("Address", id), kAddress);
    const std::string sealed = StoredOf("Password", id);
    EXPECT_EQ(sealed.find("Lobby.Pw1"), std::string::npos) << "never in the clear";
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // stored text begins with the prefix.
    EXPECT_EQ(sealed.rfind("$sb1$", 0), 0u) << sealed;

    // Logged in on the simulated network, with the channels and inputs it reported, stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Row("Lobby") && Row("Lobby")->text(4) == "Online"; }));
    // 4 channels and 1 zero channel make 5, in the list here and in the Channel table below.
    EXPECT_EQ(Row("Lobby")->text(3), QString::number(kCameras));
    EXPECT_EQ(
        localdata_test::Scalar(m_store->Path(), "SELECT COUNT(*) FROM Channel WHERE DeviceID = " + std::to_string(id)),
        kCameras);
    EXPECT_EQ(localdata_test::Scalar(m_store->Path(),
                                     "SELECT COUNT(*) FROM AlarmInput WHERE DeviceID = " + std::to_string(id)),
              2);
    EXPECT_EQ(localdata_test::Column(m_store->Path(), "SELECT Name FROM Channel WHERE DeviceID = " +
                                                          std::to_string(id) + " ORDER BY ChannelNo LIMIT 1"),
              std::vector<std::string>{"Camera 01"});
    // The zero channel is stored under number 256, beyond the ordinary channels, so it comes first
    // in descending order.
    EXPECT_EQ(localdata_test::Column(m_store->Path(), "SELECT ChannelNo || ' ' || Name FROM Channel WHERE DeviceID = " +
                                                          std::to_string(id) + " ORDER BY ChannelNo DESC LIMIT 1"),
              std::vector<std::string>{"256 Zero Channel"});
    EXPECT_TRUE(List()->currentItem() == Row("Lobby")) << "the new device is selected";

    // A login that succeeds is not announced. The list must also be empty here because the wait
    // further down ends at the first notice.
    EXPECT_TRUE(m_notices.texts.isEmpty()) << m_notices.texts.join('|').toStdString();

    // A device the network does not simulate is kept, and shows offline; the
    // operator is told once that its first login failed, and why.
    ASSERT_TRUE(RunForm("m_pBtnAdd", Fill("Nowhere", "nowhere.example", "8000", "admin", "pw")).closedByOk);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Row("Nowhere") != nullptr; }));
    EXPECT_EQ(Row("Nowhere")->text(4), QStringLiteral("Offline"));
    EXPECT_EQ(Row("Nowhere")->text(3), QStringLiteral("0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_notices.texts.isEmpty(); }));
    EXPECT_EQ(m_notices.texts, QStringList{"Nowhere login failed.\nFailed to connect to the device: it is offline or "
                                           "the address is wrong. (1-7)"});
    // Tries the unreachable device again; processing the events gives a second notice the chance
    // to arrive before the count is checked.
    m_manager->ReloginNow();
    QApplication::processEvents();
    EXPECT_EQ(m_notices.texts.size(), 1) << "later tries are not told";
}

// The notice names the error of the failed first login, though a retry
// logged the device in before the page heard of the failure.
TEST_F(EncodeDevicePageTest, AFirstLoginFailureIsToldWithItsOwnError)
{
    m_manager->ReloginNow(); // the next login is the new device's
    EncodeDevice::DeviceRow row;
    // The row goes straight to the manager and not through the form, so the store never holds
    // device 90 and the test decides when each login happens.
    row.id = 90;
    row.name = "Lobby";
    row.loginInfo.address = kAddress;
    row.loginInfo.port = 8000;
    row.loginInfo.userName = "admin";
    row.loginInfo.password = "Lobby.Pw1";
    m_manager->AddDevice(row);
    // Fails one login, whichever device makes it. That is why the devices already in the manager
    // had their turn above.
    VexSim::FailNext("VEX_Login_V30", 1, VEX_PASSWORD_ERROR);
    m_manager->ReloginNow(); // fails; the page hears of it later, on its own thread
    // Runs before any event is processed, so the page learns of the failure when the device is
    // already logged in. The notice must carry the error of that failure, not the device's state
    // at that time.
    m_manager->ReloginNow(); // logs in
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_notices.texts.isEmpty(); }));
    ASSERT_EQ(m_notices.texts.size(), 1);
    EXPECT_TRUE(m_notices.texts.first().startsWith("Lobby login failed.\n")) << m_notices.texts.first().toStdString();
    EXPECT_TRUE(m_notices.texts.first().endsWith("(1-1)")) << m_notices.texts.first().toStdString();
    m_manager->RemoveDevice(90);
}

TEST_F(EncodeDevicePageTest, EachRefusalGivesItsReasonAndChangesNothing)
{
    const std::vector<std::string> before = Stored();
    const struct
    {
        const char* name;
        const char* address;
        const char* port;
        const char* password;
        const char* reason;
    } cases[] = {
        {"", kAddress, "8000", "pw", "Device name cannot be empty."},
        {"Recorder-8CH", kAddress, "8000", "pw", "A device with this name already exists."},
        {"Lobby", "10.7.0.300", "8000", "pw", "The address must be an IPv4 or IPv6 address or a host name."},
        {"Lobby", kAddress, "0", "pw", "The port must be between 1 and 65535."},
        {"Lobby", kAddress, "70000", "pw", "The port must be between 1 and 65535."},
        {"Lobby", "127.0.0.11", "8000", "pw", "A device at this address and port is already registered."},
        {"Lobby", kAddress, "8000", "", "Password cannot be empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const FormResult result = RunForm("m_pBtnAdd", Fill(c.name, c.address, c.port, "admin", c.password));
        ASSERT_TRUE(result.opened);
        EXPECT_FALSE(result.closedByOk) << "the form stays open";
        EXPECT_EQ(result.reason, QString::fromLatin1(c.reason));
        EXPECT_EQ(Stored(), before);
        // The manager is checked beside the store, since a refused device must not live on in
        // memory alone.
        EXPECT_EQ(m_manager->GetDeviceIDs().size(), before.size());
    }
}

TEST_F(EncodeDevicePageTest, ChangeKeepsTheStoredPasswordWhenTheFieldIsLeftEmpty)
{
    const int id = AddLobby();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Row("Lobby") && Row("Lobby")->text(4) == "Online"; }));
    const std::string sealed = StoredOf("Password", id);
    // Modify and Delete work on the current row, so the row is chosen before each command.
    Select(id);

    // Renamed only: the form shows no password, the stored one stays and the device stays logged in.
    FormResult renamed = RunForm("m_pBtnModify", [](QDialog* dialog) { Type(dialog, "m_pEditName", "Lobby East"); });
    ASSERT_TRUE(renamed.opened);
    EXPECT_EQ(renamed.title, QStringLiteral("Modify Device"));
    EXPECT_TRUE(renamed.passwordShown.isEmpty()) << "never pre-filled";
    EXPECT_FALSE(renamed.passwordPlaceholder.isEmpty());
    EXPECT_EQ(renamed.state, QStringLiteral("Online, channels: %1").arg(kCameras));
    ASSERT_TRUE(renamed.closedByOk) << renamed.reason.toStdString();
    EXPECT_EQ(StoredOf("Name", id), "Lobby East");
    // The sealed text itself is compared, not the password it opens to, so the stored value must
    // be left exactly as it was.
    EXPECT_EQ(StoredOf("Password", id), sealed);
    // The manager's copy must keep the password too: an empty field means unchanged, and taking it
    // literally would break the next login.
    EXPECT_EQ(m_manager->GetDeviceState(id).row.loginInfo.password, "Lobby.Pw1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Row("Lobby East") != nullptr; }));
    EXPECT_EQ(Row("Lobby East")->text(4), QStringLiteral("Online"));

    // Another address without the password: the stored one is not sent there.
    const std::vector<std::string> before = Stored();
    Select(id);
    FormResult moved = RunForm("m_pBtnModify", [](QDialog* dialog) { Type(dialog, "m_pEditAddress", "10.7.0.2"); });
    EXPECT_FALSE(moved.closedByOk);
    EXPECT_EQ(moved.reason,
              QStringLiteral("The address, port or user name changed: enter the device's password again."));
    EXPECT_EQ(Stored(), before);

    // A wrong new password is stored (sealed) and the device goes offline.
    Select(id);
    // Only the password is typed, so the rule about a changed address does not apply. The form
    // accepts it without a successful login, and the failure shows afterwards as the device's
    // state.
    FormResult wrong = RunForm("m_pBtnModify", [](QDialog* dialog) { Type(dialog, "m_pEditPassword", "Wrong.Pw"); });
    ASSERT_TRUE(wrong.closedByOk) << wrong.reason.toStdString();
    EXPECT_NE(StoredOf("Password", id), sealed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Row("Lobby East") && Row("Lobby East")->text(4) == "Offline"; }));
}

TEST_F(EncodeDevicePageTest, DeleteAsksFirstAndRemovesTheDeviceWithItsChannels)
{
    const int id = AddLobby();
    // Waits until the 5 channels are listed. Deleting earlier could find no channel rows at all,
    // and the count of 0 below would then prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Row("Lobby") && Row("Lobby")->text(3) == QString::number(kCameras); }));
    const std::vector<std::string> before = Stored();
    Select(id);
    {
        // Answers the question in place of an operator: 0 declines and 1 agrees. Each script lives
        // in its own block, so the first has ended before the second begins.
        OrkaGUIToolkit::CWarningDlgScript no({0});
        QTest::mouseClick(Button("m_pBtnDelete"), Qt::LeftButton);
        ASSERT_EQ(no.Asked().size(), 1);
        EXPECT_EQ(
            no.Asked().first().second,
            QStringLiteral("Delete the device Lobby? Its channels and alarm inputs are removed from every group."));
    }
    EXPECT_EQ(Stored(), before);
    // Other devices may be logged in as well, so the test compares the difference and not a fixed
    // number.
    const int logins = VexSim::OpenLoginCount();
    {
        OrkaGUIToolkit::CWarningDlgScript yes({1});
        QTest::mouseClick(Button("m_pBtnDelete"), Qt::LeftButton);
    }
    // The store is checked straight after the click, as the deletion is written within it; the
    // list follows through the event loop and is waited for.
    EXPECT_EQ(Stored().size(), before.size() - 1);
    EXPECT_TRUE(StoredOf("Name", id).empty());
    EXPECT_EQ(
        localdata_test::Scalar(m_store->Path(), "SELECT COUNT(*) FROM Channel WHERE DeviceID = " + std::to_string(id)),
        0);
    EXPECT_EQ(VexSim::OpenLoginCount(), logins - 1) << "logged out";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Row("Lobby") == nullptr; }));
}

// A write the volume refuses names the cause from the refused write's own
// error (a full volume with its free bytes, a read-only one) and what to do,
// as the program's other stores do; nothing changes in the store or the list.
TEST_F(EncodeDevicePageTest, AStoreWriteTheVolumeRefusesNamesTheCause)
{
    const int id = AddLobby();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Row("Lobby") != nullptr; }));
    const std::vector<std::string> before = Stored();
    const std::string store = m_store->Path();
    {
        // The refusal lasts as long as this object, so the checks after the block read the store
        // normally. The 4096 given here is the number of free bytes the message must name.
        testsupport::CRefusingVolume full(m_folder.Path(), ZUT_FAULT_FULL, 4096);
        // Name, address and port are all free and valid, so the form's own checks pass and only
        // the write can fail.
        const FormResult result = RunForm("m_pBtnAdd", Fill("Porch", "127.0.0.99", "8000", "admin", "Porch.Pw1"));
        ASSERT_TRUE(result.opened);
        EXPECT_FALSE(result.closedByOk) << "the form stays open";
        EXPECT_EQ(result.reason.toStdString(), "The device could not be stored in " + store +
                                                   ". The volume holding it is full (4096 bytes free). Free space "
                                                   "on it, then save again.");
    }
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(m_manager->GetDeviceIDs().size(), before.size());

    Select(id);
    // Drops whatever was said earlier, so the text compared below comes from the deletion alone.
    m_notices.texts.clear();
    {
        testsupport::CRefusingVolume readOnly(m_folder.Path(), ZUT_FAULT_READ_ONLY);
        OrkaGUIToolkit::CWarningDlgScript yes({1});
        QTest::mouseClick(Button("m_pBtnDelete"), Qt::LeftButton);
    }
    // A deletion has no form that could stay open with a reason, so the cause arrives as a notice.
    EXPECT_EQ(m_notices.texts.join('|').toStdString(),
              "The device Lobby could not be deleted from " + store +
                  ". Its folder is on a read-only volume. Make the folder writable, then delete it again.");
    EXPECT_EQ(Stored(), before);
    EXPECT_NE(Row("Lobby"), nullptr);
}

// The demo's network holds an encoding device its store does not register:
// an operator adds it by the address the devices file gives, and it comes
// online with its channels.
TEST_F(EncodeDevicePageTest, TheDemoLeavesADeviceToAdd)
{
    QFile file(QString::fromStdString(m_folder.Path("devices/devices.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A missing or malformed file yields an empty array here instead of an error. The search then
    // finds nothing and the assertion on spare fails.
    const QJsonArray devices = QJsonDocument::fromJson(file.readAll()).object().value("devices").toArray();
    const std::vector<std::string> stored = Stored();
    auto registered = [&](const QJsonObject& d) {
        const std::string place =
            "|" + d.value("address").toString().toStdString() + "|" + std::to_string(d.value("port").toInt()) + "|";
        return std::any_of(stored.begin(), stored.end(),
                           [&](const std::string& row) { return row.find(place) != std::string::npos; });
    };
    QJsonObject spare;
    for (const QJsonValue& value : devices) {
        const QJsonObject d = value.toObject();
        const bool storageServer = d.value("discovery").toObject().value("deviceType").toString() == "0x9F00";
        // The first device that is no storage server, is not in the store and has at least one
        // channel is taken, since the test needs channels to count.
        if (!storageServer && !registered(d) && d.value("channels").toInt() > 0) {
            spare = d;
            break;
        }
    }
    ASSERT_FALSE(spare.isEmpty()) << "every encoding device of the demo is registered already";

    const QString name = spare.value("name").toString();
    const FormResult added =
        RunForm("m_pBtnAdd", Fill(name, spare.value("address").toString(), QString::number(spare.value("port").toInt()),
                                  spare.value("user").toString(), spare.value("password").toString()));
    ASSERT_TRUE(added.closedByOk) << added.reason.toStdString();
    // The expected count comes from the file, so the test follows changes to the demo. A device
    // without zeroChannels counts 0 for it.
    const int cameras = spare.value("channels").toInt() + spare.value("zeroChannels").toInt();
    // Allows 15 seconds before scaling, where qWaitFor by itself would give up after 5.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Row(name) && Row(name)->text(4) == "Online"; }, TestSupport::ScaledMs(15000)));
    EXPECT_EQ(Row(name)->text(3), QString::number(cameras));
}

TEST_F(EncodeDevicePageTest, EveryCommandNeedsTheDeviceManagementRight)
{
    const int id = AddLobby();
    const std::vector<std::string> before = Stored();
    // With a row selected, Modify and Delete can be disabled only for want of the right, not for
    // want of a device.
    Select(id);
    m_system.rights.manageDevices = false;
    m_page->OnUserLogin();
    for (const char* button : {"m_pBtnAdd", "m_pBtnModify", "m_pBtnDelete"}) {
        SCOPED_TRACE(button);
        EXPECT_FALSE(Button(button)->isEnabled());
        // A button enabled by mistake still does nothing without the right.
        Button(button)->setEnabled(true);
        m_notices.texts.clear();
        // The script would agree to a deletion, so a missing check of the right would show as a
        // question asked and a device gone.
        OrkaGUIToolkit::CWarningDlgScript script({1});
        EXPECT_FALSE(RunForm(button, [](QDialog*) {}).opened);
        EXPECT_TRUE(script.Asked().isEmpty());
        EXPECT_EQ(m_notices.texts, QStringList{QStringLiteral("No permission for this operation.")});
    }
    EXPECT_EQ(Stored(), before);

    // A right taken away while the form is open is checked again at OK.
    m_system.rights.manageDevices = true;
    m_page->OnUserLogin();
    // The right is withdrawn after the fields are filled and before RunForm presses Return, so the
    // form opens with the right and is refused only at OK.
    const FormResult result = RunForm("m_pBtnAdd", [this](QDialog* dialog) {
        Fill("Late", "10.7.0.9", "8000", "admin", "pw")(dialog);
        m_system.rights.manageDevices = false;
    });
    EXPECT_FALSE(result.closedByOk);
    // With the form open, the refusal appears as its reason, where the buttons above answered with
    // a notice.
    EXPECT_EQ(result.reason, QStringLiteral("No permission for this operation."));
    EXPECT_EQ(Stored(), before);
}

} // namespace
