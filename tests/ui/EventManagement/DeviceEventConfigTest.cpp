// The "Device Event" page on the demo installation with the logic layer
// running, driven as an operator would (device tree, type choice, boxes,
// tables, "Save", "Copy to..."), checked against what the simulated devices
// then hold: the types offered, a save that writes the exception block and
// the client actions, the copy of "Enable" to other devices, and a device
// without a login.

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/Widgets/ExpandTreeView.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "UiDataController/DeviceModels.h"
#include "VexNetSDK/VexSim.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Server/LinkageFlags.h"
#include "logical/Server/StorageServerManager.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui/EventManagement/DeviceEventConfig.h"
#include "ui/EventManagement/EventManagement.h"
#include "ui/EventManagement/EventParamCopy.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/NoticeTestSupport.h"
#include "tests/support/StoreRefusalText.h"
#include "tests/ui/EventManagement/EventPageFixture.h"

using namespace orka6300;
using Orka6300::CEventManagement;

using namespace eventtest;

namespace {

const char* const kStore = "127.0.0.31";
const char* const kCvr = "127.0.0.33";
const int kBlockSize = 3204;

int Word(int type) { return 4 + 100 * type; }

// An exception block whose handling words are all set, so that a word written
// by mistake shows, and whose first output is on for every other type.
std::vector<unsigned char> Patterned(int seed)
{
    std::vector<unsigned char> block(kBlockSize, 0);
    PutU32(block, 0, kBlockSize);
    for (int t = 0; t < 32; ++t) {
        PutU32(block, Word(t), 0x01010101u * static_cast<std::uint32_t>(t * 7 + seed));
        block[Word(t) + 4] = t % 2;
    }
    return block;
}

int LogCount(const char* deviceName)
{
    return std::stoi(assembly::QueryLocal(
        std::string("SELECT COUNT(*) FROM OperationLog WHERE LogType = 610 AND DeviceName = '") + deviceName + "'"));
}

QStringList Texts(QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

DeviceLoginInfo Login(const std::string& address, const std::string& password)
{
    DeviceLoginInfo login;
    login.address = address;
    login.port = kPort;
    login.userName = "admin";
    login.password = password;
    return login;
}

void ClearStorageServers()
{
    std::vector<CStorageServerManager::ServerRef> servers;
    GetStorageServerManager()->GetStorageServerList(servers);
    for (const auto& server : servers)
        static_cast<void>(GetStorageServerManager()->DeleteStorageServer(server->GetID()));
}

class DeviceEventConfigTest : public EventPageFixture
{
protected:
    DeviceEventConfigTest() : EventPageFixture(2) {}

    // Before the stores are opened: their files then meet the faults a test plans.
    static void SetUpTestSuite() { testsupport::InstallFaultVfs(); }

    void BeforeStart() override
    {
        VexSim::Device cvr;
        cvr.name = "CVR";
        cvr.address = kCvr;
        cvr.password = "Store.Pass1";
        cvr.typeCode = 203;
        VexSim::AddDevice(cvr);
        for (const char* address : {kRecorder, kEntrance, kYard})
            VexSim::SetOnline(address, kPort, true);
    }
    void AfterLogin() override
    {
        ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() >= 3; }, 15000));
        ClearStorageServers();
        for (const auto& server : {std::make_pair("NVR A", Login(kStore, "Demo.Store")),
                                   std::make_pair("CVR", Login(kCvr, "Store.Pass1"))}) {
            CStorageServerManager::ServerRef added =
                GetStorageServerManager()->AddStorageServer(server.first, server.second);
            ASSERT_TRUE(added);
            added->Login(true);
            ASSERT_TRUE(assembly::WaitFor([&] { return added->IsLogin(); }, 10000)) << server.first;
        }
    }
    void BeforeLogout() override
    {
        ClearStorageServers();
        VexSim::RemoveDevice(kCvr, kPort);
    }
    void AfterLogout() override
    {
        for (const char* address : {kRecorder, kEntrance, kYard})
            VexSim::SetOnline(address, kPort, true);
        ResetBlocks({kRecorder, kEntrance, kYard}, {100u, 1026u, 1034u}, 3);
    }

    CDeviceEventConfig* Page() const { return dynamic_cast<CDeviceEventConfig*>(m_module->GetPage(5)); }

    static CStorageServerManager::ServerRef StorageServer(const std::string& name)
    {
        std::vector<CStorageServerManager::ServerRef> servers;
        GetStorageServerManager()->GetStorageServerList(servers);
        for (const auto& server : servers)
            if (server->GetName() == name)
                return server;
        return CStorageServerManager::ServerRef();
    }

    QModelIndex DeviceRow(int kind, const QString& name)
    {
        return FindRow(W<CTreeViewWidget>("m_pDeviceTreeViewWidget")->GetModel(), [&](const QModelIndex& index) {
            return index.data(433).toInt() == kind && index.data(Qt::DisplayRole).toString() == name;
        });
    }

    // Selects the device's row and waits for its load.
    void Select(int kind, const char* name)
    {
        const QModelIndex row = DeviceRow(kind, QString::fromLatin1(name));
        ASSERT_TRUE(row.isValid()) << name;
        W<CTreeViewWidget>("m_pDeviceTreeViewWidget")->SetCurrentIndex(row);
        const QString title = QString::fromLatin1(name) + QStringLiteral(" Event Configuration");
        ASSERT_TRUE(assembly::WaitFor([&] { return W<QLabel>("m_pLabelTitle_Device")->text() == title; }));
    }

    void ChooseType(int type)
    {
        QComboBox* combo = W<QComboBox>("m_pComboBoxType");
        const int entry = combo->findData(type);
        ASSERT_GE(entry, 0) << type;
        combo->setCurrentIndex(entry);
    }

    void Save() { QTest::mouseClick(W<QPushButton>("m_pBtnDeviceSave"), Qt::LeftButton); }

    // A recorder with alarm output 1 only.
    static void WithOneAlarmOutput(const char* address)
    {
        std::vector<unsigned char> config = VexSim::GetBlock(address, kPort, 100, -1);
        config[117] = 2;
        VexSim::SetBlock(address, kPort, 100, -1, config);
        std::vector<unsigned char> output(280, 0);
        output[0] = 1;
        VexSim::SetBlock(address, kPort, 1026, 0, output);
        VexSim::SetBlock(address, kPort, 1026, 1, std::vector<unsigned char>(280, 0));
    }

    // "Copy to..." with the dialog's tree rows of these names checked (each
    // offered unchecked); the names of the rows offered.
    QStringList CopyTo(const QStringList& names)
    {
        QStringList offered;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CEventParamCopy*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QAbstractItemModel* model = dialog->findChild<UiDataController::CExpandTreeView*>("m_pCopyTree")->model();
            FindRow(model, [&](const QModelIndex& index) {
                offered << index.data(Qt::DisplayRole).toString();
                // A row without a state draws no box to tick.
                EXPECT_EQ(index.data(Qt::CheckStateRole), QVariant(Qt::Unchecked)) << offered.last().toStdString();
                if (names.contains(index.data(Qt::DisplayRole).toString()))
                    model->setData(index, Qt::Checked, Qt::CheckStateRole);
                return false;
            });
            emit dialog->SignalClickedOKBtn();
        });
        QTest::mouseClick(W<QPushButton>("m_pBtnCopyto_Device"), Qt::LeftButton);
        return offered;
    }
};

} // namespace

// The types by device: the recorder's capability without "Network Broken"
// and "IP Address Conflict", the storage server's default list; the client
// rows; no device selected disables the controls.
TEST_F(DeviceEventConfigTest, TypesOfferedByDevice)
{
    EXPECT_FALSE(W<QPushButton>("m_pBtnDeviceSave")->isEnabled());
    EXPECT_FALSE(W<QComboBox>("m_pComboBoxType")->isEnabled());
    EXPECT_EQ(Rows(W<CCheckTableWidget>("m_pTableWidget_Device_Other")),
              QStringList({"Audio Warning", "Email Linkage"}));

    Select(8, "Recorder-8CH");
    EXPECT_EQ(Texts(W<QComboBox>("m_pComboBoxType")),
              QStringList({"HDD Full", "HDD Fault", "Illegal Access", "Video Out Standard Mismatch",
                           "Video Signal Exception", "Record | Capture Exception"}));
    EXPECT_TRUE(W<QPushButton>("m_pBtnDeviceSave")->isEnabled());
    EXPECT_TRUE(W<QComboBox>("m_pComboBoxType")->isEnabled());
    EXPECT_TRUE(W<CCheckTableWidget>("m_pTableWidget_Device_AlarmOutput")->isVisibleTo(m_module.get()));
    EXPECT_FALSE(W<QWidget>("m_pLineEditMaxValue")->isVisibleTo(m_module.get()));
    EXPECT_FALSE(W<QWidget>("m_pComboBoxDeviceArmSchedule")->isVisibleTo(m_module.get()));

    Select(17, "NVR A");
    EXPECT_EQ(
        Texts(W<QComboBox>("m_pComboBoxType")),
        QStringList({"HDD Full", "HDD Fault", "Illegal Access", "Video Out Standard Mismatch", "Video Signal Exception",
                     "Record | Capture Exception", "Array Exception", "Input/recording resolution mismatch"}));
    const QStringList offered = CopyTo({"CVR"});
    EXPECT_EQ(offered.join(",").toStdString(), "CVR") << "storage servers only, without the source";
    EXPECT_TRUE(Page()->State().copyTargetIDs.isEmpty()) << "a CVR is never a target";

    // A CVR is not read at all.
    VexSim::ClearCallLog();
    Select(17, "CVR");
    EXPECT_EQ(VexSim::CallCount("VEX_GetDVRConfig"), 0);
    EXPECT_EQ(Events().last(), QStringLiteral("CVR: The device is not supported."));
    EXPECT_EQ(W<QComboBox>("m_pComboBoxType")->count(), 0);
    EXPECT_FALSE(W<QPushButton>("m_pBtnDeviceSave")->isEnabled());
}

// Enable, an alarm output and "Email Linkage" on one type; leaving the type
// keeps them; Save writes that type's 100 bytes of the block, every other
// byte as the device had it, the client action under key 24, and one log
// row. A second Save with nothing changed writes nothing.
TEST_F(DeviceEventConfigTest, SaveWritesTheTypeAndItsClientActions)
{
    std::vector<unsigned char> block = Patterned(1);
    PutU32(block, Word(4), 0x100u);
    VexSim::SetBlock(kRecorder, kPort, 1034, -1, block);
    WithOneAlarmOutput(kRecorder);
    Select(8, "Recorder-8CH");
    IAbstractDevice* device = Page()->CurrentDevice();
    ASSERT_NE(device, nullptr);
    ClientLinkageFlags flags;
    ASSERT_TRUE(device->SetRecordParam(24, &flags));
    const int logged = LogCount("Recorder-8CH");

    ChooseType(4);
    auto* outputs = W<CCheckTableWidget>("m_pTableWidget_Device_AlarmOutput");
    auto* client = W<CCheckTableWidget>("m_pTableWidget_Device_Other");
    EXPECT_FALSE(W<QCheckBox>("m_pcheckBox_Device")->isChecked());
    EXPECT_EQ(Rows(outputs), QStringList({"A->1"}));
    EXPECT_FALSE(outputs->isEnabled()) << "the detail frame follows the Enable box";
    W<QCheckBox>("m_pcheckBox_Device")->setChecked(true);
    EXPECT_TRUE(outputs->isEnabled());
    outputs->SetCheckState(0, 0, true);
    client->SetCheckState(1, 0, true);

    ChooseType(0);
    EXPECT_EQ(Rows(client), QStringList({"Audio Warning", "Email Linkage"}));
    ChooseType(4);
    EXPECT_TRUE(W<QCheckBox>("m_pcheckBox_Device")->isChecked());
    EXPECT_EQ(Rows(outputs), QStringList({"A->1*"}));
    EXPECT_EQ(Rows(client), QStringList({"Audio Warning", "Email Linkage*"}));

    Save();
    EXPECT_EQ(SetCalls(1035), 1);
    std::vector<unsigned char> expected = block;
    PutU32(expected, Word(4), 0x10Cu);
    for (int k = 0; k < 96; ++k)
        expected[Word(4) + 4 + k] = k == 0 ? 1 : 0;
    EXPECT_EQ(VexSim::GetBlock(kRecorder, kPort, 1034, -1), expected);
    ASSERT_TRUE(device->GetRecordParam(&flags, 24));
    EXPECT_TRUE(flags.EmailLinkage);
    EXPECT_FALSE(flags.AudioWarning);
    EXPECT_TRUE(assembly::WaitFor([&] { return LogCount("Recorder-8CH") == logged + 1; }));
    EXPECT_FALSE(Events().join(' ').contains("Save failed")) << Events().join(" | ").toStdString();

    VexSim::ClearCallLog();
    Save();
    EXPECT_EQ(VexSim::CallCount("VEX_SetDVRConfig"), 0);
}

// A storage server's client action ("Email Linkage", on for a new server)
// cleared, whose save the Entity store refuses (its volume full or read-only,
// an I/O error), is told failed with the server, the cause and what to do;
// the server's setting and its row stay as they were and the page keeps the
// cleared box. Saved, it is in its row and read back after the logic layer
// starts again.
TEST_F(DeviceEventConfigTest, AStorageServerActionTheStoreRefusesIsToldAndKept)
{
    const auto nvr = [] { return StorageServer("NVR A"); };
    const auto emailLinkage = [&] {
        CameraConfigFlags flags;
        EXPECT_TRUE(nvr()->GetEventSetting(flags, 20));
        return flags.EmailLinkage;
    };
    ASSERT_TRUE(nvr());
    const std::string row = "SELECT TriggerAlarmSound || TriggerSendEmail FROM StorageServerEvent WHERE "
                            "StorageServerID = " +
                            std::to_string(nvr()->GetID()) + " AND EventType = 20";
    const std::string stored = assembly::QueryText("Entity", row);
    ASSERT_EQ(stored, "11");
    Select(17, "NVR A");
    ChooseType(0);
    auto* client = W<CCheckTableWidget>("m_pTableWidget_Device_Other");
    ASSERT_EQ(Rows(client), QStringList({"Audio Warning*", "Email Linkage*"}));
    client->SetCheckState(1, 0, false);
    const QString entity = QString::fromStdString(assembly::ProgramDir() + "Entity");
    for (const testsupport::Refusal& refusal : testsupport::StoreWriteRefusals()) {
        SCOPED_TRACE(refusal.label);
        const int events = Events().size();
        {
            testsupport::CRefusingStore volume(assembly::ProgramDir(), "Entity", refusal);
            Save();
        }
        ASSERT_GT(Events().size(), events);
        EXPECT_EQ(Events().last(), "Device Event Configuration Save failed! Error item:\nNVR A\nThe event settings "
                                   "could not be stored in " +
                                       entity + ". " + testsupport::RefusalCauseText(refusal, "save again"));
        EXPECT_FALSE(Events().mid(events).contains("Save successful."));
        EXPECT_TRUE(emailLinkage());
        EXPECT_EQ(assembly::QueryText("Entity", row), stored);
        EXPECT_EQ(Rows(client), QStringList({"Audio Warning*", "Email Linkage"}));
    }

    Save();
    EXPECT_EQ(Events().last(), "Save successful.");
    EXPECT_FALSE(emailLinkage());
    EXPECT_EQ(assembly::QueryText("Entity", row), "10");
    m_module.reset();
    m_session.Stop();
    m_session.Start();
    m_controller = m_session.m_controller;
    ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
    ASSERT_TRUE(nvr());
    EXPECT_FALSE(emailLinkage());
}

// A storage server's "Enable" and "Email Linkage" of a type saved: the
// Entity store's rows go first. The server refusing its part is told in the
// box with the server's name and the device's cause, and the rows written
// ahead are taken back; a store refusing the rows leaves the server
// unwritten. Either way the words say that nothing changed, the corner and
// the event list alike, and the server and the rows hold what they held.
TEST_F(DeviceEventConfigTest, AStorageServerSaveToldWithWhatTook)
{
    const auto nvr = [] { return StorageServer("NVR A"); };
    ASSERT_TRUE(nvr());
    const std::string row = "SELECT TriggerAlarmSound || TriggerSendEmail FROM StorageServerEvent WHERE "
                            "StorageServerID = " +
                            std::to_string(nvr()->GetID()) + " AND EventType = 20";
    const std::string stored = assembly::QueryText("Entity", row);
    Select(17, "NVR A");
    ChooseType(0);
    auto* enable = W<QCheckBox>("m_pcheckBox_Device");
    auto* client = W<CCheckTableWidget>("m_pTableWidget_Device_Other");
    const std::vector<unsigned char> block = VexSim::GetBlock(kStore, kPort, 1034, -1);
    const std::string nothing = "\nNVR A: nothing was changed; the device and this client keep their earlier settings.";
    const testsupport::Refusal readOnly{"read-only volume", ZUT_FAULT_READ_ONLY, 0, EROFS};
    const struct
    {
        const char* label;
        bool storeRefuses;
        std::string told;
    } cases[] = {
        {"the server refuses", false,
         "Device Event Configuration Save failed! Error item:\nNVR A: Parameter error. (1-17)" + nothing},
        {"the store refuses", true,
         "Device Event Configuration Save failed! Error item:\nNVR A\nThe event settings could not be stored in " +
             assembly::ProgramDir() + "Entity. " + testsupport::RefusalCauseText(readOnly, "save again").toStdString() +
             nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        enable->setChecked(!enable->isChecked());
        client->SetCheckState(1, 0, !client->GetCheckState(1, 0));
        VexSim::ClearCallLog();
        if (!c.storeRefuses)
            VexSim::FailNext("VEX_SetDVRConfig", 1, 17);
        ClearNotice();
        {
            std::unique_ptr<testsupport::CRefusingStore> volume;
            if (c.storeRefuses)
                volume.reset(new testsupport::CRefusingStore(assembly::ProgramDir(), "Entity", readOnly));
            Save();
        }
        EXPECT_EQ(LastNotice().toStdString(), c.told);
        ASSERT_FALSE(Events().isEmpty());
        EXPECT_EQ(Events().last().toStdString(), c.told);
        EXPECT_EQ(SetCalls(1035), c.storeRefuses ? 0 : 1);
        EXPECT_EQ(VexSim::GetBlock(kStore, kPort, 1034, -1), block);
        EXPECT_EQ(assembly::QueryText("Entity", row), stored);
        EXPECT_TRUE(Page()->IsModified()) << "the edits stay for another save";
        Page()->RestoreParameters();
    }
}

// Save writes the client actions of every type a device offers as one
// write. A storage server's (the Entity store) and an encoding device's (its
// plug-in's store) with "Email Linkage" turned over on every type, saved
// while the store fails each of the save's writes in turn (an I/O error at
// the first, the second, ... the last): each refused save is told with the
// device and the cause, and the store read again and the device both hold
// every type as before, none written. Once the error lies past the save's
// last write, every type is stored.
TEST_F(DeviceEventConfigTest, AClientActionSaveTheStoreRefusesAtAnyWriteKeepsEveryType)
{
    const QString dir = QString::fromStdString(assembly::ProgramDir());
    const struct
    {
        int kind;
        const char* name;
        const char* store;
        const char* row; // the stored actions of a type, %1 the device, %2 the type
        QString told;    // the notice after the device's name, %1 the cause
    } cases[] = {
        {17, "NVR A", "Entity",
         "SELECT TriggerAlarmSound || TriggerSendEmail FROM StorageServerEvent WHERE StorageServerID = %1 AND "
         "EventType = %2",
         "\nThe event settings could not be stored in " + dir + "Entity. %1"},
        {8, "Recorder-8CH", "EncodeDevice",
         "SELECT AudioWarning || EmailLinkage FROM Linkage WHERE Owner = 3 AND OwnerID = %1 AND Kind = %2",
         "\nThe event settings could not be stored in " + dir + "EncodeDevice. %1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.kind, c.name);
        IAbstractDevice* device = Page()->CurrentDevice();
        ASSERT_NE(device, nullptr);
        QComboBox* types = W<QComboBox>("m_pComboBoxType");
        std::vector<int> keys;
        for (int i = 0; i < types->count(); ++i)
            keys.push_back(20 + types->itemData(i).toInt());
        ASSERT_GE(keys.size(), 2u);
        // Each type's actions "key:stored/held", a type never stored held as cleared.
        const auto linkage = [&] {
            std::string text;
            for (int key : keys) {
                ClientLinkageFlags held;
                EXPECT_TRUE(device->GetRecordParam(&held, key));
                text += std::to_string(key) + ":" +
                        assembly::QueryText(c.store,
                                            QString::fromLatin1(c.row).arg(device->GetID()).arg(key).toStdString()) +
                        "/" + (held.AudioWarning ? "1" : "0") + (held.EmailLinkage ? "1" : "0") + " ";
            }
            return text;
        };
        std::string turned;
        for (int key : keys) {
            ClientLinkageFlags held;
            ASSERT_TRUE(device->GetRecordParam(&held, key));
            const std::string flags = std::string(held.AudioWarning ? "1" : "0") + (held.EmailLinkage ? "0" : "1");
            turned += std::to_string(key) + ":" + flags + "/" + flags + " ";
        }
        auto* client = W<CCheckTableWidget>("m_pTableWidget_Device_Other");
        for (int i = 0; i < types->count(); ++i) {
            ChooseType(types->itemData(i).toInt());
            client->SetCheckState(1, 0, !Rows(client).value(1).endsWith('*'));
        }
        const std::string before = linkage();

        bool saved = false;
        unsigned long long refused = 0;
        for (unsigned long long write = 1; write <= 200 && !saved; ++write) {
            const testsupport::Refusal refusal{"I/O error", ZUT_FAULT_IO_ERROR, write, EIO};
            const int events = Events().size();
            {
                testsupport::CRefusingStore volume(assembly::ProgramDir(), c.store, refusal);
                Save();
            }
            ASSERT_GT(Events().size(), events);
            saved = Events().last() == "Save successful.";
            if (saved)
                break;
            ++refused;
            SCOPED_TRACE("I/O error at write " + std::to_string(write));
            const QString cause = testsupport::RefusalCauseText(refusal, "save again");
            EXPECT_EQ(Events().last().toStdString(),
                      (QString("Device Event Configuration Save failed! Error item:\n") + c.name + c.told.arg(cause))
                          .toStdString());
            ASSERT_EQ(linkage(), before);
        }
        EXPECT_TRUE(saved);
        EXPECT_GE(refused, 2u) << "the error met the save at its first write and at a later one";
        EXPECT_EQ(linkage(), turned);
    }
}

// "Copy to..." offers only the other encoding devices; a classic "Enable"
// copy sets bit 2 of each type on the target and nothing else; an offline
// target fails, is named and is not logged, while the source and the other
// target are.
TEST_F(DeviceEventConfigTest, CopyEnableToOtherDevices)
{
    std::vector<unsigned char> source = Patterned(1);
    PutU32(source, Word(0), 0x04u);
    PutU32(source, Word(1), 0x00u);
    VexSim::SetBlock(kRecorder, kPort, 1034, -1, source);
    std::vector<unsigned char> target = Patterned(9);
    PutU32(target, Word(0), 0x108u);
    PutU32(target, Word(1), 0x0Cu);
    VexSim::SetBlock(kEntrance, kPort, 1034, -1, target);
    Select(8, "Recorder-8CH");

    ChooseType(1);
    W<QCheckBox>("m_pcheckBox_Device")->setChecked(true);
    const QStringList offered = CopyTo({"IPCam-Entrance", "IPCam-Yard"});
    EXPECT_FALSE(offered.contains("Recorder-8CH")) << "the source is not a target";
    EXPECT_FALSE(offered.contains("StorageServer"));
    EXPECT_TRUE(offered.contains("IPCam-Entrance"));
    ASSERT_EQ(Page()->State().copyTargetIDs.size(), 2);

    ASSERT_TRUE(VexSim::SetOnline(kYard, kPort, false));
    const int logged[] = {LogCount("Recorder-8CH"), LogCount("IPCam-Entrance"), LogCount("IPCam-Yard")};
    Save();

    ASSERT_FALSE(Events().isEmpty());
    const QString notice = Events().last();
    // The device's cause beside its name (offline, or its login already
    // gone), and that its client records were taken back.
    const QStringList lines = notice.split('\n');
    ASSERT_EQ(lines.size(), 3) << notice.toStdString();
    EXPECT_EQ(lines[0], "Device Event Configuration Save failed! Error item:");
    EXPECT_TRUE(lines[1] ==
                    "IPCam-Yard: Failed to connect to the device: it is offline or the address is wrong. (1-7)" ||
                lines[1] == "IPCam-Yard: The device is not logged in. (1-47)")
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], "IPCam-Yard: nothing was changed; the device and this client keep their earlier settings.");
    std::vector<unsigned char> expected = target;
    for (int t = 0; t < 32; ++t) {
        const std::uint32_t bit = U32(source, Word(t)) & 4u;
        PutU32(expected, Word(t), (U32(target, Word(t)) & ~4u) | bit);
    }
    // Type 1 as checked on the source before the save.
    PutU32(expected, Word(1), U32(target, Word(1)) | 4u);
    EXPECT_EQ(VexSim::GetBlock(kEntrance, kPort, 1034, -1), expected);
    EXPECT_TRUE(assembly::WaitFor([&] { return LogCount("Recorder-8CH") == logged[0] + 1; }));
    EXPECT_TRUE(assembly::WaitFor([&] { return LogCount("IPCam-Entrance") == logged[1] + 1; }));
    EXPECT_EQ(LogCount("IPCam-Yard"), logged[2]);
    EXPECT_TRUE(Page()->State().copyTargetIDs.isEmpty());
}

// Without a login the page stays disabled with a notice; when the login is
// lost before a save, nothing is written and every copy target is named.
TEST_F(DeviceEventConfigTest, NoLoginFailsTheDeviceAndEveryTarget)
{
    const std::vector<unsigned char> target = Patterned(5);
    VexSim::SetBlock(kEntrance, kPort, 1034, -1, target);
    Select(8, "Recorder-8CH");
    ChooseType(0);
    W<QCheckBox>("m_pcheckBox_Device")->setChecked(!W<QCheckBox>("m_pcheckBox_Device")->isChecked());
    CopyTo({"IPCam-Entrance"});
    ASSERT_EQ(Page()->State().copyTargetIDs.size(), 1);

    ASSERT_TRUE(VexSim::SetOnline(kRecorder, kPort, false));
    IAbstractDevice* device = Page()->CurrentDevice();
    ASSERT_TRUE(assembly::WaitFor([&] { return device->GetLoginID() < 0; }, 10000));
    VexSim::ClearCallLog();
    Save();
    EXPECT_EQ(SetCalls(1035), 0);
    EXPECT_EQ(VexSim::GetBlock(kEntrance, kPort, 1034, -1), target);
    ASSERT_FALSE(Events().isEmpty());
    EXPECT_EQ(Events().last(),
              QStringLiteral("Device Event Configuration Save failed! Error item:\nRecorder-8CH\nIPCam-Entrance"));

    {
        OrkaGUIToolkit::CWarningDlgScript drop({OrkaGUIToolkit::CWarningDlg::DiscardAnswer});
        Select(8, "IPCam-Entrance");
        EXPECT_EQ(drop.Asked().size(), 1) << "the edits stay unsaved";
    }
    Select(8, "Recorder-8CH");
    EXPECT_EQ(Events().last(), QStringLiteral("Recorder-8CH: Failed to connect to the device."));
    EXPECT_FALSE(W<QPushButton>("m_pBtnDeviceSave")->isEnabled());
    EXPECT_FALSE(W<QCheckBox>("m_pcheckBox_Device")->isEnabled());
}

// The page with the test cascading-server plug-in over two simulated matrix
// devices: two servers of one name (with pattern characters), the first with
// an encoding and a decoding board, the second with an encoding board, and a server that reports another
// category over the second device's login.
class DeviceEventConfigMatrixTest : public DeviceEventConfigTest
{
protected:
    void BeforeStart() override
    {
        DeviceEventConfigTest::BeforeStart();
        for (const char* address : kMatrix) {
            VexSim::Device device;
            device.name = "Matrix";
            device.address = address;
            device.password = "Matrix.Pass1";
            ASSERT_TRUE(VexSim::AddDevice(device));
        }
        const QString dir = PluginDir();
        QFile::remove(dir + "CascadePlugin.so");
        ASSERT_TRUE(QFile::copy(QStringLiteral(CASCADE_PLUGIN_FILE), dir + "CascadePlugin.so"));
        QFile list(dir + "CascadePlugin.json");
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(QString::fromLatin1(R"json({"servers": [
  {"id": 3, "name": "Matrix (A)", "address": "%1", "user": "admin", "password": "Matrix.Pass1",
   "boards": [{"id": 30, "name": "Board A", "category": 5}, {"id": 31, "name": "Board B", "category": 6}]},
  {"id": 4, "name": "Matrix (A)", "address": "%2", "user": "admin", "password": "Matrix.Pass1",
   "boards": [{"id": 40, "name": "Board C", "category": 5}]},
  {"id": 5, "name": "Odd Server", "category": 0, "address": "%2", "user": "admin", "password": "Matrix.Pass1"}]})json")
                       .arg(kMatrix[0], kMatrix[1])
                       .toUtf8());
        list.close();
        m_session.extraManagerPlugins = {"plugins/CascadePlugin.so"};
    }
    void AfterLogin() override
    {
        DeviceEventConfigTest::AfterLogin();
        ASSERT_NE(Matrix(), nullptr);
    }
    void AfterLogout() override
    {
        DeviceEventConfigTest::AfterLogout();
        for (const char* address : kMatrix)
            VexSim::RemoveDevice(address, kPort);
        QFile::remove(PluginDir() + "CascadePlugin.so");
        QFile::remove(PluginDir() + "CascadePlugin.json");
    }

    static QString PluginDir() { return QString::fromStdString(assembly::ProgramDir()) + "plugins/"; }

    static IAbstractCascadingServerManager* Matrix()
    {
        return GetDeviceManagerPluginRegistry()->GetCascadingServerManager();
    }

    static constexpr const char* kMatrix[] = {"127.0.0.51", "127.0.0.52"};
};

// The boards stand under their server in the tree and are resolved by kind:
// an encoding board offers four classic types, a decoding board one, and a
// save writes the board's classic block through the server's login. The
// cascade model lends each board's device object only for its own kind.
TEST_F(DeviceEventConfigMatrixTest, SubsystemBoardsInTheTree)
{
    {
        UiDataController::CICascadeServerManagerModel model(UiDataController::CascadeServerParam{}, Matrix());
        ASSERT_NE(model.GetEncodeSubsystem(30), nullptr);
        EXPECT_EQ(model.GetEncodeSubsystem(30)->GetName(), "Board A");
        EXPECT_EQ(model.GetDecodeSubsystem(30), nullptr);
        ASSERT_NE(model.GetDecodeSubsystem(31), nullptr);
        EXPECT_EQ(model.GetDecodeSubsystem(31)->GetDeviceType(), Device::DecodeSubsystem);
        EXPECT_EQ(model.GetEncodeSubsystem(31), nullptr);
        EXPECT_EQ(model.GetEncodeSubsystem(99), nullptr);
    }

    const QModelIndex board = DeviceRow(10, "Board A");
    ASSERT_TRUE(board.isValid());
    EXPECT_EQ(board.parent().data(433).toInt(), 18);
    EXPECT_EQ(board.parent().data(532).toInt(), 3);
    EXPECT_EQ(board.data(482).toInt(), 30);

    std::vector<unsigned char> block = Patterned(3);
    PutU32(block, Word(6), 0x100u);
    VexSim::SetBlock(kMatrix[0], kPort, 1034, -1, block);
    Select(10, "Board A");
    EXPECT_EQ(Texts(W<QComboBox>("m_pComboBoxType")),
              QStringList({"HDD Full", "HDD Fault", "Illegal Access", "Video Signal Exception"}));
    EXPECT_TRUE(W<QWidget>("m_pTableWidget_Device_AlarmOutput")->isVisibleTo(m_module.get()));
    EXPECT_FALSE(W<QWidget>("m_pLineEditMaxValue")->isVisibleTo(m_module.get()));
    ChooseType(6);
    W<QCheckBox>("m_pcheckBox_Device")->setChecked(true);
    Save();
    PutU32(block, Word(6), 0x104u);
    EXPECT_EQ(VexSim::GetBlock(kMatrix[0], kPort, 1034, -1), block);
    EXPECT_EQ(SetCalls(1131), 0);

    Select(11, "Board B");
    EXPECT_EQ(Texts(W<QComboBox>("m_pComboBoxType")), QStringList({"Illegal Access"}));
}

// A board's classic copy offers the other boards of its kind as rows of
// their own (not its server, the other kind or the devices) and copies
// only the Enable bits onto the target board's device.
TEST_F(DeviceEventConfigMatrixTest, BoardCopiesToTheOtherBoardsOfItsKind)
{
    std::vector<unsigned char> source = Patterned(3);
    VexSim::SetBlock(kMatrix[0], kPort, 1034, -1, source);
    const std::vector<unsigned char> target = Patterned(7);
    VexSim::SetBlock(kMatrix[1], kPort, 1034, -1, target);
    Select(10, "Board A");
    ChooseType(6);
    W<QCheckBox>("m_pcheckBox_Device")->setChecked(true);
    const QStringList offered = CopyTo({"Board C"});
    EXPECT_EQ(offered, QStringList({"Board C"}));
    ASSERT_EQ(Page()->State().copyTargetIDs, QList<int>({40}));
    Save();
    PutU32(source, Word(6), U32(source, Word(6)) | 4u);
    std::vector<unsigned char> expected = target;
    for (int t = 0; t < 32; ++t)
        PutU32(expected, Word(t), (U32(target, Word(t)) & ~4u) | (U32(source, Word(t)) & 4u));
    EXPECT_EQ(VexSim::GetBlock(kMatrix[1], kPort, 1034, -1), expected);
}

// A cascading server: its seven types, the temperature limits with their
// tool tips (the operator kept on the type, nothing written), and a save
// whose "Copy to..." offers the other servers, the one of the same name
// found by ID, and replaces that server's whole block; the server of
// another category fails and is named.
TEST_F(DeviceEventConfigMatrixTest, CascadingServerEditsAndCopiesTheExtendedBlock)
{
    std::vector<unsigned char> source(2364, 0);
    PutU32(source, 0, 2364);
    PutU32(source, 8, 5000);
    PutU32(source, 12, static_cast<std::uint32_t>(-2500));
    PutU32(source, 16, 0x30u);
    VexSim::SetBlock(kMatrix[0], kPort, 1130, 0xFFFF, source);
    std::vector<unsigned char> target(2364, 0);
    for (size_t i = 0; i < target.size(); ++i)
        target[i] = static_cast<unsigned char>(i * 3 + 1);
    VexSim::SetBlock(kMatrix[1], kPort, 1130, 0xFFFF, target);

    Select(18, "Matrix (A)");
    EXPECT_EQ(Texts(W<QComboBox>("m_pComboBoxType")),
              QStringList({"Illegal Access", "Fan Exception", "Sub System Exception", "Optical Exception",
                           "Front Panel Exception", "Temperature Exception", "Hot Plug"}));
    EXPECT_FALSE(W<QWidget>("m_pTableWidget_Device_AlarmOutput")->isVisibleTo(m_module.get()));

    ChooseType(7);
    auto* max = W<QLineEdit>("m_pLineEditMaxValue");
    auto* min = W<QLineEdit>("m_pLineEditMinValue");
    EXPECT_TRUE(max->isVisibleTo(m_module.get()));
    EXPECT_TRUE(W<QWidget>("m_pComboBoxDeviceArmSchedule")->isVisibleTo(m_module.get()));
    EXPECT_EQ(max->text().toStdString(), "50.00");
    EXPECT_EQ(min->text().toStdString(), "-25.00");
    EXPECT_FALSE(W<QCheckBox>("m_pcheckBox_Device")->isChecked());

    max->setText("85.01");
    ChooseType(2);
    EXPECT_EQ(W<QComboBox>("m_pComboBoxType")->currentData().toInt(), 7) << "kept on the type";
    EXPECT_EQ(QToolTip::text().toStdString(), "The max temperature value range is  -25 to 85.");
    const struct
    {
        const char* max;
        const char* min;
        const char* tip;
    } refused[] = {
        {"-25.01", "-25", "The max temperature value range is  -25 to 85."},
        {"85", "-25.01", "The min temperature value range is  -25 to 85."},
        {"20", "30", "The min value can not bigger than max value."},
        {"85", "85.01", "The min temperature value range is  -25 to 85."},
        // Emptied or unreadable: refused at its field, not written as 0.00.
        {"", "-25", "The max temperature value range is  -25 to 85."},
        {"30", "", "The min temperature value range is  -25 to 85."},
        {"-", "0", "The max temperature value range is  -25 to 85."},
    };
    VexSim::ClearCallLog();
    for (const auto& c : refused) {
        max->setText(c.max);
        min->setText(c.min);
        Save();
        EXPECT_EQ(QToolTip::text().toStdString(), c.tip) << c.max << " " << c.min;
    }
    EXPECT_EQ(SetCalls(1131), 0);
    max->setText("20");
    min->setText("20");
    W<QCheckBox>("m_pcheckBox_Device")->setChecked(true);
    W<CCheckTableWidget>("m_pTableWidget_Device_Other")->SetCheckState(0, 0, true);

    const QStringList offered = CopyTo({"Matrix (A)", "Odd Server"});
    EXPECT_EQ(offered.join(",").toStdString(), "Matrix (A),Odd Server") << "the others, not the source";
    ASSERT_EQ(Page()->State().copyTargetIDs, QList<int>({4, 5}));
    Save();
    ASSERT_FALSE(Events().isEmpty());
    EXPECT_EQ(Events().last().toStdString(),
              "Device Event Configuration Save failed! Error item:\nOdd Server\nOdd Server: nothing was changed; the "
              "device and this client keep their earlier settings.");
    const std::vector<unsigned char> written = VexSim::GetBlock(kMatrix[0], kPort, 1130, 0xFFFF);
    EXPECT_EQ(written[4], 1);
    EXPECT_EQ(U32(written, 16), 0x34u);
    EXPECT_EQ(U32(written, 8), 2000u);
    EXPECT_EQ(U32(written, 12), 2000u);
    EXPECT_EQ(VexSim::GetBlock(kMatrix[1], kPort, 1130, 0xFFFF), written) << "the whole block copied";
    for (int id : {3, 4, 5}) {
        ClientLinkageFlags flags;
        ASSERT_TRUE(Matrix()->GetAbstractDevice(id)->GetRecordParam(&flags, 302));
        EXPECT_EQ(flags.AudioWarning, id != 5) << id;
    }
}

// The tree's selection changing while a save runs waits for the save: the
// client action edit reaches the device saved, the log row is its own, and
// the page then shows the device the tree shows.
TEST_F(DeviceEventConfigTest, SelectionDuringASaveWaitsForIt)
{
    Select(8, "Recorder-8CH");
    IAbstractDevice* device = Page()->CurrentDevice();
    ASSERT_NE(device, nullptr);
    // The client store outlives a test: start from no client action, shown afresh.
    ClientLinkageFlags flags;
    ASSERT_TRUE(device->SetRecordParam(24, &flags));
    Select(8, "IPCam-Entrance");
    Select(8, "Recorder-8CH");
    const int logged[] = {LogCount("Recorder-8CH"), LogCount("IPCam-Entrance")};
    ChooseType(4);
    auto* client = W<CCheckTableWidget>("m_pTableWidget_Device_Other");
    ASSERT_EQ(Rows(client), QStringList({"Audio Warning", "Email Linkage"}));
    client->SetCheckState(1, 0, true);
    OrkaGUIToolkit::CWarningDlgScript script({0});
    CWhileWaiting during([&] {
        W<CTreeViewWidget>("m_pDeviceTreeViewWidget")->SetCurrentIndex(DeviceRow(8, QStringLiteral("IPCam-Entrance")));
    });
    Save();
    ASSERT_TRUE(during.Done());
    EXPECT_TRUE(script.Asked().isEmpty()) << "the saved edits are not asked about";
    ASSERT_TRUE(device->GetRecordParam(&flags, 24));
    EXPECT_TRUE(flags.EmailLinkage);
    EXPECT_TRUE(assembly::WaitFor([&] { return LogCount("Recorder-8CH") == logged[0] + 1; }));
    EXPECT_EQ(LogCount("IPCam-Entrance"), logged[1]);
    EXPECT_TRUE(assembly::WaitFor([&] {
        return W<QLabel>("m_pLabelTitle_Device")->text() == QStringLiteral("IPCam-Entrance Event Configuration");
    }));
}
