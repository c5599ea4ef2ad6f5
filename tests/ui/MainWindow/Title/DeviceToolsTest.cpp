// The device tools on the demo installation: the alarm outputs listed,
// switched and filtered; arming and disarming with their log rows and
// failure notices; the voice broadcast with its notices, retries and
// handles; and a disarmed device staying disarmed.

#include <cstring>
#include <functional>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "Base/Log.h"
#include "FakeToolDevice.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/Models/DeviceManager.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "UiDataController/PublicClientController.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "logical/Server/StorageServerManager.h"
#include "tests/support/ClientControllerFixture.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/Slowdown.h"
#include "tests/support/StoreRefusalText.h"
#include "ui/MainWindow/Title/AlarmIO/AlarmIOConfig/AlarmControlModel.h"
#include "ui/MainWindow/Title/AlarmIO/AlarmIOConfig/AlarmIOControlDialog.h"
#include "ui/MainWindow/Title/AlarmIO/AlarmIOConfig/AlarmOutControllor.h"
#include "ui/MainWindow/Title/BroadcastDlg.h"
#include "ui/MainWindow/Title/BroadcastMgr.h"
#include "ui/MainWindow/Title/DeviceSetalarm.h"
#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"

using orka6300::CStorageServerManager;
using orka6300::CUser;
using orka6300::GetStorageServerManager;

namespace {

const char kRecorder[] = "127.0.0.11";
const char kEntrance[] = "127.0.0.21";
const char kYard[] = "127.0.0.22";
const unsigned short kPort = 8000;

// The demo devices, with the entrance camera's outputs all behind IP
// channels and the yard camera's both its own and behind an IP channel.
std::vector<VexSim::Device> SimDevices()
{
    auto device = [](const char* name, const char* address, const char* password) {
        VexSim::Device d;
        d.name = name;
        d.address = address;
        d.password = password;
        d.channels = 1;
        d.audioChannels = 1;
        return d;
    };
    VexSim::Device recorder = device("Recorder-8CH", kRecorder, "Demo.Rec8");
    recorder.channels = 8;
    recorder.alarmInputs = 4;
    recorder.alarmOutputs = 2;
    VexSim::Device entrance = device("IPCam-Entrance", kEntrance, "Demo.Cam1");
    entrance.alarmInputs = 1;
    entrance.ipChannels = 2;
    entrance.ipAlarmOutputs = 3;
    VexSim::Device yard = device("IPCam-Yard", kYard, "Demo.Cam2");
    yard.alarmOutputs = 1;
    yard.ipChannels = 1;
    yard.ipAlarmOutputs = 2;
    return {recorder, entrance, yard};
}

void Click(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// Toggles a row's box with the space key, as an operator would.
void Tick(QAbstractItemView* view, const QModelIndex& index)
{
    view->setFocus();
    view->setCurrentIndex(index);
    QTest::keyClick(view, Qt::Key_Space);
}

void ClickHeaderBox(QTableView* view)
{
    auto* header = qobject_cast<OrkaGUIToolkit::CCheckHeaderView*>(view->horizontalHeader());
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->CheckBoxRect(0).center());
}

int Rows(const std::string& table, const std::string& where)
{
    orka6300::GetLocalDataHolder()->GetLocalLog()->Flush();
    return std::atoi(assembly::QueryLocal("SELECT COUNT(*) FROM " + table + " WHERE " + where).c_str());
}

int OperationRows(int type, const std::string& device)
{
    return Rows("OperationLog",
                "LogType = " + std::to_string(type) + " AND DeviceName = '" + device + "' AND DeviceCategory = 0");
}

QStringList Events() { return UiDataController::CInformationMgr::Instance()->GetEvents(); }

} // namespace

class DeviceToolsTest : public ClientControllerFixture
{
protected:
    // Before the stores are opened: their files then meet the faults a test plans.
    static void SetUpTestSuite() { testsupport::InstallFaultVfs(); }

    void SetUp() override
    {
        ASSERT_TRUE(VEX_Init()); // the demo network, read once for the process
        for (const VexSim::Device& device : SimDevices())
            VexSim::AddDevice(device);
        ASSERT_NO_FATAL_FAILURE(ClientControllerFixture::SetUp());
        // The notices of the dialogs are events; refusals go to the sink.
        UiDataController::CInformationMgr::Instance();
        UiDataController::InstallInformationSink(&m_sink);
        CUser* super = EnsureUser("super", "Super.Pass1", 0);
        CUser* oper = EnsureUser("oper1", "Oper.Pass1", 2);
        ASSERT_TRUE(super && oper);
        ASSERT_TRUE(oper->SetPermissions({}));
        ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
        ASSERT_TRUE(assembly::WaitFor(
            [] {
                const std::vector<IAbstractDevice*> devices = Encoders();
                for (IAbstractDevice* device : devices)
                    if (device->GetLoginID() < 0)
                        return false;
                return devices.size() == 3;
            },
            15000));
        // A test that stopped half-way leaves no device disarmed for the next.
        for (IAbstractDevice* device : Encoders())
            if (!device->IsAutoGuard()) {
                EXPECT_TRUE(device->SetAutoGuard(true));
            }
        VexSim::ClearCallLog();
    }

    void TearDown() override
    {
        CBroadcastMgr::Instance()->StopAll();
        GetBroadcastCtrl()->StopBroadcast();
        CBroadcastMgr::DeleteInstance();
        CDeviceManager::DeleteInstance();
        UiDataController::CInformationMgr::DeleteInstance();
        Users()->Logout();
        ClientControllerFixture::TearDown();
    }

    static std::vector<IAbstractDevice*> Encoders()
    {
        std::vector<IAbstractDevice*> devices;
        CDeviceManager::Instance()->GetEncodeDevices(devices);
        return devices;
    }

    static IAbstractDevice* Encoder(const std::string& name)
    {
        for (IAbstractDevice* device : Encoders())
            if (device->GetName() == name)
                return device;
        ADD_FAILURE() << "no device " << name;
        return nullptr;
    }
};

// Own outputs are "A->n", IP entry k is 33 + k, each with its state; a click
// on a state cell switches that output on the device and the cell follows;
// choosing a device shows its rows numbered from 1; without right 100 a click
// sends nothing.
TEST_F(DeviceToolsTest, IOControlListsSwitchesAndFiltersOutputs)
{
    ASSERT_TRUE(VexSim::SetAlarmOutState(kRecorder, kPort, 1, true));
    ASSERT_TRUE(VexSim::SetAlarmOutState(kYard, kPort, 32, true));
    CAlarmIOControlDialog dialog;
    dialog.show();
    auto* view = dialog.findChild<QTableView*>(QStringLiteral("m_pTreeView"));
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("pComboDevice"));
    ASSERT_TRUE(view && combo);
    QSortFilterProxyModel* rows = dialog.GetProxyModel();
    auto text = [rows](int row, int column) { return rows->index(row, column).data().toString(); };
    auto state = [rows](int row) { return rows->index(row, CAlarmControlModel::StateColumn).data(Qt::ToolTipRole); };

    const struct
    {
        const char* name;
        const char* address;
        const char* state;
    } listed[] = {
        {"A->1", kRecorder, "Off"},  {"A->2", kRecorder, "On"},   {"A->33", kEntrance, "Off"},
        {"A->34", kEntrance, "Off"}, {"A->35", kEntrance, "Off"}, {"A->1", kYard, "Off"},
        {"A->33", kYard, "On"},      {"A->34", kYard, "Off"},
    };
    ASSERT_EQ(rows->rowCount(), 8);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(text(row, 0), QString::number(row + 1));
        EXPECT_EQ(text(row, 1), listed[row].name) << row;
        EXPECT_EQ(text(row, 2), listed[row].address) << row;
        EXPECT_EQ(state(row), listed[row].state) << row;
    }

    Click(view, rows->index(0, CAlarmControlModel::StateColumn));
    EXPECT_EQ(VexSim::GetAlarmOutState(kRecorder, kPort, 0), 1);
    EXPECT_EQ(state(0), "On");
    EXPECT_EQ(rows->index(0, CAlarmControlModel::StateColumn).data(Qt::UserRole).toInt(), 0);
    Click(view, rows->index(6, CAlarmControlModel::StateColumn));
    EXPECT_EQ(VexSim::GetAlarmOutState(kYard, kPort, 32), 0);
    EXPECT_EQ(state(6), "Off");
    const int switches = VexSim::CallCount("VEX_SetAlarmOut");
    Click(view, rows->index(0, 1)); // only the state cell acts
    EXPECT_EQ(VexSim::CallCount("VEX_SetAlarmOut"), switches);

    combo->setCurrentIndex(2); // the entrance camera (after "All" and the recorder)
    ASSERT_EQ(rows->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(text(row, 0), QString::number(row + 1));
        EXPECT_EQ(text(row, 2), kEntrance);
    }
    combo->setCurrentIndex(0);
    ASSERT_EQ(rows->rowCount(), 8);
    EXPECT_EQ(text(7, 0), "8");
    EXPECT_EQ(text(2, 1), "A->33");

    // Without the device parameter right: the library's refusal, nothing sent.
    ASSERT_TRUE(Users()->Login("oper1", "Oper.Pass1"));
    m_sink.notices.clear();
    Click(view, rows->index(0, CAlarmControlModel::StateColumn));
    EXPECT_EQ(VexSim::CallCount("VEX_SetAlarmOut"), switches);
    EXPECT_EQ(VexSim::GetAlarmOutState(kRecorder, kPort, 0), 1);
    EXPECT_EQ(state(0), "On");
    EXPECT_EQ(m_sink.notices.size(), 1);

    // A device that vanished while the dialog is open: no call, nothing changes.
    ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
    dialog.GetModel()->setData(dialog.GetModel()->index(0, CAlarmControlModel::StateColumn), 999,
                               CAlarmControlModel::DeviceIdRole);
    Click(view, rows->index(0, CAlarmControlModel::StateColumn));
    EXPECT_EQ(VexSim::CallCount("VEX_SetAlarmOut"), switches);
    EXPECT_EQ(state(0), "On");
}

// The state cell's colour follows the device: red off at opening, green as
// soon as the device has switched the output on, red again once off. A switch
// the device refuses keeps the cell as it was, tells the operator and logs
// its own line; an output whose state byte is unknown shows no colour.
TEST_F(DeviceToolsTest, IOControlCellsFollowTheDevice)
{
    CAlarmIOControlDialog dialog;
    dialog.show();
    auto* view = dialog.findChild<QTableView*>(QStringLiteral("m_pTreeView"));
    ASSERT_NE(view, nullptr);
    QSortFilterProxyModel* rows = dialog.GetProxyModel();
    const QModelIndex cell = rows->index(0, CAlarmControlModel::StateColumn);
    // The cell's colour beside its picture, told apart as the operator does
    // (the mouse left over the cell lightens it a little).
    auto colourAt = [view](const QModelIndex& index) {
        const QColor c =
            view->viewport()->grab().toImage().pixelColor(view->visualRect(index).topLeft() + QPoint(3, 3));
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
            return QStringLiteral("red");
        if (c.green() > 200 && c.red() < 60 && c.blue() < 60)
            return QStringLiteral("green");
        return c.name();
    };
    auto colour = [&colourAt, &cell] { return colourAt(cell); };
    const QString red = QStringLiteral("red");
    const QString green = QStringLiteral("green");
    ASSERT_EQ(VexSim::GetAlarmOutState(kRecorder, kPort, 0), 0);
    EXPECT_EQ(colour(), red);

    Click(view, cell);
    ASSERT_EQ(VexSim::GetAlarmOutState(kRecorder, kPort, 0), 1);
    EXPECT_EQ(colour(), green);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), "On");

    Base::details::CLogCapture log;
    const int events = Events().size();
    VexSim::FailNext("VEX_SetAlarmOut", 1, 23);
    Click(view, cell);
    EXPECT_EQ(VexSim::GetAlarmOutState(kRecorder, kPort, 0), 1);
    EXPECT_EQ(colour(), green);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), "On");
    ASSERT_EQ(Events().size(), events + 1);
    EXPECT_TRUE(Events().last().startsWith("Recorder-8CH A->1 switch off failed!")) << Events().last().toStdString();
    EXPECT_TRUE(log.Contains(Base::details::LogLevel::Error, "Set Device Alarmout State Failed.", "kelm"));
    EXPECT_FALSE(log.Contains("Get Device Alarmout State Failed."));

    Click(view, cell);
    EXPECT_EQ(VexSim::GetAlarmOutState(kRecorder, kPort, 0), 0);
    EXPECT_EQ(colour(), red);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), "Off");

    AlarmOutRowInfo unknown;
    unknown.name = "A->2";
    unknown.address = kRecorder;
    unknown.index = 1;
    unknown.deviceID = cell.data(CAlarmControlModel::DeviceIdRole).toInt();
    unknown.offFlag = -1;
    dialog.GetModel()->AddAlarmOutRow(unknown);
    const QModelIndex added = rows->index(rows->rowCount() - 1, CAlarmControlModel::StateColumn);
    EXPECT_EQ(added.data().toString(), "Unknown");
    EXPECT_NE(colourAt(added), red);
    EXPECT_NE(colourAt(added), green);
}

// Bad arguments and a device not logged in reach no device call; a failed
// read leaves the caller's table as it was.
TEST_F(DeviceToolsTest, AlarmOutputCallsRefuseBadInput)
{
    IAbstractDevice* recorder = Encoder("Recorder-8CH");
    ASSERT_NE(recorder, nullptr);
    FakeToolDevice offline(9, kRecorder, 0, -1);
    std::vector<VEX_ALARMOUTCFG_V30> table(kAlarmOutputCount);
    VexSim::ClearCallLog();
    for (int index : {-1, 96, 1000}) {
        EXPECT_FALSE(CAlarmOutControllor::SetDeviceAlarmOutState(recorder, index, true)) << index;
        EXPECT_EQ(CAlarmOutControllor::GetDeviceAlarmOutState(recorder, index), 0) << index;
    }
    EXPECT_FALSE(CAlarmOutControllor::SetDeviceAlarmOutState(&offline, 0, true));
    EXPECT_EQ(CAlarmOutControllor::GetDeviceAlarmOutState(&offline, 0), 0);
    EXPECT_FALSE(CAlarmOutControllor::GetDeviceAlarmOutInfo(&offline, table.data()));
    EXPECT_FALSE(CAlarmOutControllor::GetDeviceAlarmOutInfo(nullptr, table.data()));
    EXPECT_FALSE(CAlarmOutControllor::SetDeviceAlarmOutState(nullptr, 0, true));
    EXPECT_TRUE(VexSim::CallLog().empty());

    std::memset(table.data(), 0xAB, table.size() * sizeof(VEX_ALARMOUTCFG_V30));
    VexSim::FailNext("VEX_GetDVRConfig", 1, 23);
    EXPECT_FALSE(CAlarmOutControllor::GetDeviceAlarmOutInfo(recorder, table.data()));
    EXPECT_EQ(table[0].dwSize, 0xABABABABu);
    ASSERT_TRUE(CAlarmOutControllor::GetDeviceAlarmOutInfo(recorder, table.data()));
    EXPECT_NE(table[1].dwSize, 0u);
    EXPECT_EQ(table[2].dwSize, 0u);
}

// "Device Setalarm": each opening applies exactly the changed rows; a device
// the device SDK refuses is reported after the last row, in row order, and
// logs nothing; the plug-in's alarm channels follow.
TEST_F(DeviceToolsTest, ArmDialogAppliesTheChangedRows)
{
    IAbstractDevice* yard = Encoder("IPCam-Yard");
    ASSERT_NE(yard, nullptr);
    ASSERT_TRUE(yard->SetAutoGuard(false));
    const int channels = VexSim::OpenAlarmChannelCount();
    struct Row
    {
        const char* device;
        bool tick;
    };
    const struct
    {
        const char* what;
        std::vector<Row> rows; // ticks to change; the others stay
        std::function<void()> inject;
        QStringList notices;
        std::vector<bool> armedAfter; // recorder, entrance, yard
        int channelsAfter;            // against the start
        int arms, disarms;            // new log rows 2100, 2101
    } steps[] = {
        {"nothing changed", {}, [] {}, {}, {true, true, false}, 0, 0, 0},
        {"a tick cleared again",
         {{"IPCam-Entrance", false}, {"IPCam-Entrance", true}},
         [] {},
         {},
         {true, true, false},
         0,
         0,
         0},
        {"both refused",
         {{"Recorder-8CH", false}, {"IPCam-Yard", true}},
         [] {
             VexSim::FailNext("VEX_CloseAlarmChan_V30", 1, 7);
             VexSim::FailNext("VEX_SetupAlarmChan_V41", 1, 7);
         },
         // Told with the device's own error.
         {"Recorder-8CH set unarmed failed. " + CPublicClientController::GetErrorInfoByCode(1, 7),
          "IPCam-Yard set armed failed. " + CPublicClientController::GetErrorInfoByCode(1, 7)},
         {true, true, false},
         0,
         0,
         0},
        {"arm and disarm",
         {{"Recorder-8CH", false}, {"IPCam-Entrance", false}, {"IPCam-Yard", true}},
         [] {},
         {},
         {false, false, true},
         -1,
         1,
         2},
    };
    for (const auto& step : steps) {
        const int arms = Rows("OperationLog", "LogType = 2100");
        const int disarms = Rows("OperationLog", "LogType = 2101");
        const int events = Events().size();
        step.inject();
        CDeviceSetalarm dialog;
        dialog.show();
        auto* view = dialog.findChild<QTableView*>(QStringLiteral("m_pViewEncoderSetalarm"));
        QStandardItemModel* model = dialog.GetModel(0);
        ASSERT_TRUE(view && model);
        ASSERT_EQ(model->rowCount(), 3);
        for (const Row& row : step.rows) {
            const QList<QStandardItem*> found = model->findItems(QString::fromLatin1(row.device));
            ASSERT_EQ(found.size(), 1);
            if ((found[0]->checkState() == Qt::Checked) != row.tick)
                Tick(view, found[0]->index());
            EXPECT_EQ(found[0]->checkState() == Qt::Checked, row.tick) << step.what;
        }
        OrkaGUIToolkit::CWarningDlgScript boxes({});
        dialog.GetConfirmBtn()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << step.what;
        EXPECT_EQ(Events().mid(events), step.notices) << step.what;
        // Told in a box too, where it stays until the operator closes it.
        QList<QPair<QString, QString>> box;
        if (!step.notices.isEmpty())
            box.append({"Device Setalarm", step.notices.join('\n')});
        EXPECT_EQ(boxes.Asked(), box) << step.what;
        const char* names[] = {"Recorder-8CH", "IPCam-Entrance", "IPCam-Yard"};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Encoder(names[i])->IsAutoGuard(), step.armedAfter[i]) << step.what << " " << names[i];
        EXPECT_EQ(VexSim::OpenAlarmChannelCount(), channels + step.channelsAfter) << step.what;
        EXPECT_EQ(Rows("OperationLog", "LogType = 2100"), arms + step.arms) << step.what;
        EXPECT_EQ(Rows("OperationLog", "LogType = 2101"), disarms + step.disarms) << step.what;
    }
    EXPECT_EQ(OperationRows(2100, "IPCam-Yard"), 1);
    EXPECT_EQ(OperationRows(2101, "IPCam-Entrance"), 1);
}

// Without right 100 neither a row's box nor the header's "All" box changes a
// row, and OK does not apply a tick that came round the check; a device gone
// while the dialog was open is skipped.
TEST_F(DeviceToolsTest, ArmDialogHoldsTheRightOnEveryRow)
{
    ASSERT_TRUE(Users()->Login("oper1", "Oper.Pass1"));
    const int calls = VexSim::CallCount("VEX_CloseAlarmChan_V30") + VexSim::CallCount("VEX_SetupAlarmChan_V41");
    {
        CDeviceSetalarm dialog;
        dialog.show();
        auto* view = dialog.findChild<QTableView*>(QStringLiteral("m_pViewEncoderSetalarm"));
        QStandardItemModel* model = dialog.GetModel(0);
        ASSERT_TRUE(view && model);
        auto ticks = [model] {
            QList<int> states;
            for (int row = 0; row < model->rowCount(); ++row)
                states << model->item(row, 0)->checkState();
            return states;
        };
        const QList<int> before = ticks();
        ASSERT_EQ(before, (QList<int>{2, 2, 2}));
        m_sink.notices.clear();
        ClickHeaderBox(view);
        EXPECT_EQ(ticks(), before);
        EXPECT_EQ(m_sink.notices.size(), 3);
        Tick(view, model->index(1, 0));
        EXPECT_EQ(ticks(), before);
        // One change over several rows: every row is checked, not only the first.
        model->blockSignals(true);
        for (int row = 0; row < 3; ++row)
            model->item(row, 0)->setCheckState(Qt::Unchecked);
        model->blockSignals(false);
        emit model->dataChanged(model->index(0, 0), model->index(2, 0));
        EXPECT_EQ(ticks(), before);
        // A tick no signal reported.
        model->blockSignals(true);
        model->item(0, 0)->setCheckState(Qt::Unchecked);
        model->blockSignals(false);
        dialog.GetConfirmBtn()->click();
    }
    EXPECT_TRUE(Encoder("Recorder-8CH")->IsAutoGuard());

    ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
    CDeviceSetalarm dialog;
    QStandardItemModel* model = dialog.GetModel(0);
    model->setData(model->index(0, 1), 999, CDeviceSetalarm::ObjectIdRole); // its device is gone
    model->item(0, 0)->setCheckState(Qt::Unchecked);
    dialog.GetConfirmBtn()->click();
    EXPECT_TRUE(Encoder("Recorder-8CH")->IsAutoGuard());
    EXPECT_EQ(VexSim::CallCount("VEX_CloseAlarmChan_V30") + VexSim::CallCount("VEX_SetupAlarmChan_V41"), calls);
}

// An armed device that is offline shows the open shield, not the guarded
// one, and keeps its tick (the wish OK compares with); back online it is
// guarded again.
TEST_F(DeviceToolsTest, ArmDialogShowsAnOfflineDeviceOffGuard)
{
    const auto shield = [](bool guarded) {
        return QIcon(guarded ? QStringLiteral(":/Orka6300/Alarm/Images/Alarm/Alarm.png")
                             : QStringLiteral(":/Orka6300/Alarm/Images/Alarm/AlarmClear.png"))
            .pixmap(16)
            .toImage();
    };
    ASSERT_NE(shield(true), shield(false));
    const auto recorderRow = [](CDeviceSetalarm& dialog) {
        const QList<QStandardItem*> found = dialog.GetModel(0)->findItems(QStringLiteral("Recorder-8CH"));
        return found.isEmpty() ? nullptr : found.first();
    };
    IAbstractDevice* recorder = Encoder("Recorder-8CH");
    ASSERT_TRUE(recorder->IsAutoGuard());
    ASSERT_TRUE(VexSim::SetOnline(kRecorder, kPort, false));
    ASSERT_TRUE(assembly::WaitFor([recorder] { return recorder->GetLoginID() < 0; }, 10000));
    {
        CDeviceSetalarm dialog;
        QStandardItem* name = recorderRow(dialog);
        ASSERT_NE(name, nullptr);
        QStandardItem* status = dialog.GetModel(0)->item(name->row(), 1);
        EXPECT_EQ(status->icon().pixmap(16).toImage(), shield(false));
        EXPECT_TRUE(status->toolTip().startsWith(QStringLiteral("Off Guard"))) << status->toolTip().toStdString();
        EXPECT_EQ(name->checkState(), Qt::Checked);
        dialog.GetConfirmBtn()->click();
    }
    EXPECT_TRUE(recorder->IsAutoGuard()) << "OK without a change keeps the wish";

    ASSERT_TRUE(VexSim::SetOnline(kRecorder, kPort, true));
    ASSERT_TRUE(assembly::WaitFor([recorder] { return recorder->GetLoginID() >= 0; }, 25000)); // the 10 s relogin
    CDeviceSetalarm dialog;
    QStandardItem* name = recorderRow(dialog);
    ASSERT_NE(name, nullptr);
    QStandardItem* status = dialog.GetModel(0)->item(name->row(), 1);
    EXPECT_EQ(status->icon().pixmap(16).toImage(), shield(true));
    EXPECT_EQ(status->toolTip(), QStringLiteral("On Guard"));
}

// A device's arming that its store refuses (a storage server's, the Entity
// store; an encoding device's, its plug-in's store; the volume full or
// read-only, an I/O error) is told with the device, the cause and what to do,
// and no code pair, in the event strip and in a box with the error icon; it
// logs nothing, the device stays disarmed and the next opening shows its open
// shield unticked. Armed with the store taking it, it opens with its tick and
// stays armed after the logic layer starts again.
TEST_F(DeviceToolsTest, ArmingTheStoreRefusesIsToldAndKept)
{
    DeviceLoginInfo login;
    login.address = "127.0.0.31";
    login.port = kPort;
    login.userName = "admin";
    login.password = "Demo.Store";
    const CStorageServerManager::ServerRef added = GetStorageServerManager()->AddStorageServer("NVR A", login);
    ASSERT_TRUE(added);
    ASSERT_FALSE(added->IsAutoGuard());
    const auto storage = [] {
        std::vector<IAbstractDevice*> devices;
        CDeviceManager::Instance()->GetStorageDevices(devices);
        return devices;
    };
    ASSERT_TRUE(assembly::WaitFor([&] { return storage().size() == 1; }));
    IAbstractDevice* yard = Encoder("IPCam-Yard");
    ASSERT_NE(yard, nullptr);
    ASSERT_TRUE(yard->SetAutoGuard(false));
    const int yardID = yard->GetID();
    const struct
    {
        const char* name;
        int tab; // of the dialog's models
        const char* frame;
        const char* view;
        const char* store;
        std::string guard; // the stored state
        std::function<IAbstractDevice*()> device;
    } cases[] = {
        {"NVR A", 3, "pStorageFrame", "m_pViewStorageServerSetalarm", "Entity",
         "SELECT AutoGuard FROM StorageServerGuard WHERE StorageServerID = " + std::to_string(added->GetID()),
         [&] { return storage().empty() ? nullptr : storage().front(); }},
        {"IPCam-Yard", 0, "pEncodeFrame", "m_pViewEncoderSetalarm", "EncodeDevice",
         "SELECT AutoGuard FROM Device WHERE ID = " + std::to_string(yardID), [] { return Encoder("IPCam-Yard"); }},
    };
    const QImage openShield =
        QIcon(QStringLiteral(":/Orka6300/Alarm/Images/Alarm/AlarmClear.png")).pixmap(16).toImage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ticks the device's row and presses OK, on a store that refuses when
        // one is given; the texts of the boxes it showed.
        QStringList boxes;
        const auto arm = [&](const testsupport::Refusal* refusal) {
            boxes.clear();
            CDeviceSetalarm dialog;
            dialog.show();
            auto* view = dialog.findChild<QTableView*>(QString::fromLatin1(c.view));
            auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("m_pTabWidget"));
            ASSERT_TRUE(view && tabs);
            const int tab = tabs->indexOf(dialog.findChild<QWidget*>(QString::fromLatin1(c.frame)));
            ASSERT_GE(tab, 0);
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tab).center());
            ASSERT_TRUE(view->isVisible());
            const QList<QStandardItem*> found = dialog.GetModel(c.tab)->findItems(QString::fromLatin1(c.name));
            ASSERT_EQ(found.size(), 1);
            EXPECT_EQ(found[0]->checkState(), Qt::Unchecked);
            Tick(view, found[0]->index());
            std::unique_ptr<testsupport::CRefusingStore> volume;
            if (refusal != nullptr)
                volume.reset(new testsupport::CRefusingStore(assembly::ProgramDir(), c.store, *refusal));
            OrkaGUIToolkit::CWarningDlgScript script({});
            dialog.GetConfirmBtn()->click();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            for (const auto& box : script.Asked())
                boxes << box.second;
        };
        const int arms = Rows("OperationLog", "LogType = 2100");
        const std::string stored = assembly::QueryText(c.store, c.guard);
        ASSERT_EQ(stored, "0");
        const QString file = QString::fromStdString(assembly::ProgramDir() + c.store);
        for (const testsupport::Refusal& refusal : testsupport::StoreWriteRefusals()) {
            SCOPED_TRACE(refusal.label);
            const int events = Events().size();
            ASSERT_NO_FATAL_FAILURE(arm(&refusal));
            const QStringList told(QString::fromLatin1(c.name) + " set armed failed. The change could not be saved: " +
                                   file + ". " + testsupport::RefusalCauseText(refusal, "try again"));
            EXPECT_EQ(Events().mid(events), told);
            EXPECT_EQ(boxes, told) << "told where it stays, not only in the event strip";
            EXPECT_FALSE(c.device()->IsAutoGuard());
            EXPECT_EQ(assembly::QueryText(c.store, c.guard), stored);
            EXPECT_EQ(Rows("OperationLog", "LogType = 2100"), arms);
            CDeviceSetalarm again;
            const QList<QStandardItem*> found = again.GetModel(c.tab)->findItems(QString::fromLatin1(c.name));
            ASSERT_EQ(found.size(), 1);
            EXPECT_EQ(found[0]->checkState(), Qt::Unchecked);
            EXPECT_EQ(again.GetModel(c.tab)->item(found[0]->row(), 1)->icon().pixmap(16).toImage(), openShield);
        }

        const int events = Events().size();
        ASSERT_NO_FATAL_FAILURE(arm(nullptr));
        EXPECT_EQ(Events().mid(events), QStringList());
        EXPECT_EQ(boxes, QStringList());
        EXPECT_TRUE(c.device()->IsAutoGuard());
        EXPECT_EQ(assembly::QueryText(c.store, c.guard), "1");
        EXPECT_EQ(Rows("OperationLog", "LogType = 2100"), arms + 1);
    }

    CDeviceManager::DeleteInstance();
    m_session.Stop();
    m_session.Start();
    m_controller = m_session.m_controller;
    UiDataController::InstallInformationSink(&m_sink);
    ASSERT_TRUE(assembly::WaitFor([&] { return storage().size() == 1 && Encoders().size() == 3; }));
    CDeviceSetalarm reopened;
    for (const auto& c : cases) {
        EXPECT_TRUE(c.device()->IsAutoGuard()) << c.name;
        const QList<QStandardItem*> found = reopened.GetModel(c.tab)->findItems(QString::fromLatin1(c.name));
        ASSERT_EQ(found.size(), 1) << c.name;
        EXPECT_EQ(found[0]->checkState(), Qt::Checked) << c.name;
    }
    EXPECT_TRUE(GetStorageServerManager()->DeleteStorageServer(added->GetID()));
}

// A refusal's box shows the error icon, as every box telling a refusal does.
TEST_F(DeviceToolsTest, ARefusedArmingIsToldInAnErrorBox)
{
    IAbstractDevice* yard = Encoder("IPCam-Yard");
    ASSERT_NE(yard, nullptr);
    ASSERT_TRUE(yard->SetAutoGuard(false));
    CDeviceSetalarm dialog;
    dialog.show();
    auto* view = dialog.findChild<QTableView*>(QStringLiteral("m_pViewEncoderSetalarm"));
    ASSERT_NE(view, nullptr);
    const QList<QStandardItem*> found = dialog.GetModel(0)->findItems(QStringLiteral("IPCam-Yard"));
    ASSERT_EQ(found.size(), 1);
    Tick(view, found[0]->index());
    QImage icon;
    QString text;
    bool clicked = false;
    // The box as it is shown, its 32-pixel icon beside the text.
    std::function<void()> look;
    look = [&] {
        auto* box = qobject_cast<OrkaGUIToolkit::CWarningDlg*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            if (!clicked)
                QTimer::singleShot(10, look);
            return;
        }
        text = box->GetText();
        for (QLabel* label : box->findChildren<QLabel*>()) {
            const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
            if (pixmap.size() == QSize(32, 32))
                icon = pixmap.toImage();
        }
        box->reject();
    };
    QTimer::singleShot(0, look);
    {
        testsupport::CRefusingStore volume(assembly::ProgramDir(), "EncodeDevice",
                                           testsupport::StoreWriteRefusals().front());
        dialog.GetConfirmBtn()->click();
    }
    clicked = true;
    EXPECT_TRUE(text.startsWith("IPCam-Yard set armed failed. The change could not be saved:")) << text.toStdString();
    const QImage critical = dialog.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32), critical.convertToFormat(QImage::Format_ARGB32));
}

// A device disarmed stays disarmed when it comes back and after a restart:
// no alarm channel opens for it, and an alarm it raises leaves no row.
TEST_F(DeviceToolsTest, ADisarmedDeviceStaysDisarmed)
{
    VEX_ALARMINFO_V30 record;
    std::memset(&record, 0, sizeof record);
    record.dwAlarmType = 3; // motion
    record.byChannel[0] = 1;
    const std::string recorderRows = "DeviceName = 'Recorder-8CH'";
    const int recorderAlarms = Rows("AlarmLog", recorderRows);

    IAbstractDevice* recorder = Encoder("Recorder-8CH");
    const int channels = VexSim::OpenAlarmChannelCount();
    ASSERT_TRUE(recorder->SetAutoGuard(false));
    EXPECT_EQ(VexSim::OpenAlarmChannelCount(), channels - 1);

    ASSERT_TRUE(VexSim::SetOnline(kRecorder, kPort, false));
    ASSERT_TRUE(assembly::WaitFor([recorder] { return recorder->GetLoginID() < 0; }, 10000));
    ASSERT_TRUE(VexSim::SetOnline(kRecorder, kPort, true));
    ASSERT_TRUE(assembly::WaitFor([recorder] { return recorder->GetLoginID() >= 0; }, 25000)); // the 10 s relogin
    EXPECT_FALSE(recorder->IsAutoGuard());
    EXPECT_EQ(VexSim::OpenAlarmChannelCount(), channels - 1);
    EXPECT_EQ(VexSim::FireAlarm(kRecorder, kPort, VEX_COMM_ALARM_V30, &record, sizeof record), 0);

    CDeviceManager::DeleteInstance();
    m_session.Stop();
    m_session.Start();
    UiDataController::InstallInformationSink(&m_sink);
    ASSERT_TRUE(assembly::WaitFor([] { return Encoders().size() == 3 && Encoder("IPCam-Yard")->GetLoginID() >= 0; }));
    recorder = Encoder("Recorder-8CH");
    ASSERT_GE(recorder->GetLoginID(), 0);
    EXPECT_FALSE(recorder->IsAutoGuard());
    EXPECT_TRUE(Encoder("IPCam-Yard")->IsAutoGuard());
    const int yardAlarms = Rows("AlarmLog", "DeviceName = 'IPCam-Yard'");
    EXPECT_EQ(VexSim::FireAlarm(kRecorder, kPort, VEX_COMM_ALARM_V30, &record, sizeof record), 0);
    EXPECT_EQ(VexSim::FireAlarm(kYard, kPort, VEX_COMM_ALARM_V30, &record, sizeof record), 1);
    ASSERT_TRUE(VexSim::WaitIdle(TestSupport::ScaledMs(5000)));
    // The armed camera's alarm makes its row; by then the recorder's would have.
    EXPECT_TRUE(assembly::WaitFor([&] { return Rows("AlarmLog", "DeviceName = 'IPCam-Yard'") > yardAlarms; }, 8000));
    EXPECT_EQ(Rows("AlarmLog", recorderRows), recorderAlarms);
    ASSERT_TRUE(recorder->SetAutoGuard(true));
}

class BroadcastTest : public DeviceToolsTest
{
protected:
    void SetUp() override
    {
        DeviceToolsTest::SetUp();
        m_dialog = new CBroadcastDlg;
        m_dialog->GetTimer()->setInterval(50);
    }

    void TearDown() override
    {
        delete m_dialog;
        DeviceToolsTest::TearDown();
    }

    // Opens the dialog, sets the encode rows' ticks by name and confirms.
    void Confirm(const QStringList& ticked)
    {
        m_dialog->show();
        auto* view = m_dialog->findChild<QTableView*>(QStringLiteral("pEncodeView"));
        QStandardItemModel* model = m_dialog->GetEncodeModel();
        ASSERT_TRUE(view && model);
        for (int row = 0; row < model->rowCount(); ++row) {
            QStandardItem* item = model->item(row, 0);
            if ((item->checkState() == Qt::Checked) != ticked.contains(item->text()))
                Tick(view, item->index());
        }
        m_dialog->GetConfirmBtn()->click();
        EXPECT_FALSE(m_dialog->isVisible());
    }

    QStringList Ticked()
    {
        m_dialog->show();
        QStringList names;
        QStandardItemModel* model = m_dialog->GetEncodeModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->item(row, 0)->checkState() == Qt::Checked)
                names << model->item(row, 0)->text();
        m_dialog->hide();
        return names;
    }

    CBroadcastDlg* m_dialog = nullptr;
};

// Two ticked devices: two notices and log rows; a failing one is announced
// once and retried silently until it receives; unticking deletes its handle;
// an empty list stops the client audio at the next tick.
TEST_F(BroadcastTest, DevicesJoinRetryAndLeave)
{
    const int logged = Rows("OperationLog", "LogType = 2000");
    Confirm({"Recorder-8CH", "IPCam-Entrance"});
    ASSERT_TRUE(assembly::WaitFor([] { return VexSim::OpenBroadcastCount() == 2; }));
    ASSERT_TRUE(assembly::WaitFor([] { return Events().size() == 2; }));
    EXPECT_EQ(Events(), (QStringList{"Recorder-8CH Broadcast succeed.", "IPCam-Entrance Broadcast succeed."}));
    EXPECT_EQ(Rows("OperationLog", "LogType = 2000"), logged + 2);
    EXPECT_EQ(OperationRows(2000, "IPCam-Entrance"), 1);
    EXPECT_TRUE(GetBroadcastCtrl()->IsStarted());

    // Confirmed again with the same ticks: nothing is added twice.
    Confirm({"Recorder-8CH", "IPCam-Entrance"});
    QTest::qWait(200);
    EXPECT_EQ(VexSim::CallCount("VEX_AddDVR_V30"), 2);

    VexSim::FailNext("VEX_AddDVR_V30", 3, 17);
    Confirm({"Recorder-8CH", "IPCam-Entrance", "IPCam-Yard"});
    ASSERT_TRUE(assembly::WaitFor([] { return VexSim::OpenBroadcastCount() == 3; }, 8000));
    ASSERT_TRUE(assembly::WaitFor([] { return Events().size() == 4; }));
    EXPECT_EQ(VexSim::CallCount("VEX_AddDVR_V30"), 6); // three refused, then received
    const QStringList yard = Events().mid(2);
    EXPECT_TRUE(yard[0].startsWith("IPCam-Yard Broadcast failed.")) << yard[0].toStdString();
    EXPECT_GT(yard[0].size(), QString("IPCam-Yard Broadcast failed.").size()); // with the reason
    EXPECT_EQ(yard[1], "IPCam-Yard Broadcast succeed.");
    EXPECT_EQ(Ticked(), (QStringList{"Recorder-8CH", "IPCam-Entrance", "IPCam-Yard"}));

    Confirm({"Recorder-8CH", "IPCam-Yard"});
    EXPECT_TRUE(assembly::WaitFor([] { return VexSim::OpenBroadcastCount() == 2; }));
    Confirm({});
    EXPECT_TRUE(assembly::WaitFor([] { return VexSim::OpenBroadcastCount() == 0; }));
    EXPECT_TRUE(assembly::WaitFor([] { return !GetBroadcastCtrl()->IsStarted(); }));
    EXPECT_TRUE(CBroadcastMgr::Instance()->IsEmpty());
    EXPECT_EQ(Events().size(), 4);
}

// A device let go while its addition runs does not go on receiving; the user
// switch ends everything.
TEST_F(BroadcastTest, NothingKeepsReceivingOnceLetGo)
{
    Confirm({"Recorder-8CH"});
    Confirm({}); // before the addition was reported
    QTest::qWait(300);
    EXPECT_EQ(VexSim::OpenBroadcastCount(), 0);
    EXPECT_TRUE(CBroadcastMgr::Instance()->IsEmpty());

    Confirm({"Recorder-8CH", "IPCam-Yard"});
    ASSERT_TRUE(assembly::WaitFor([] { return VexSim::OpenBroadcastCount() == 2; }));
    Orka6300::CSystemMenu::SetSwitchUserDialog([](QWidget*) { return 0; });
    QWidget window;
    auto* system = new Orka6300::CSystemMenu(nullptr, &window);
    {
        OrkaGUIToolkit::CWarningDlgScript script({1});
        for (QAction* action : system->actions())
            if (action->text() == "Switch User")
                action->trigger();
        EXPECT_EQ(script.Asked().size(), 1);
    }
    Orka6300::CSystemMenu::SetSwitchUserDialog(nullptr);
    EXPECT_TRUE(assembly::WaitFor([] { return VexSim::OpenBroadcastCount() == 0; }));
    EXPECT_FALSE(GetBroadcastCtrl()->IsStarted());
    EXPECT_TRUE(CBroadcastMgr::Instance()->IsEmpty());
    QTest::qWait(200); // ticks after the switch start nothing again
    EXPECT_EQ(VexSim::OpenBroadcastCount(), 0);
}

// Without right 101 no box stays ticked, the header's "All" box included,
// and OK adds nothing.
TEST_F(BroadcastTest, TheRightHoldsOnEveryRow)
{
    ASSERT_TRUE(Users()->Login("oper1", "Oper.Pass1"));
    m_dialog->show();
    auto* view = m_dialog->findChild<QTableView*>(QStringLiteral("pEncodeView"));
    ASSERT_NE(view, nullptr);
    m_sink.notices.clear();
    ClickHeaderBox(view);
    EXPECT_EQ(m_sink.notices.size(), 3);
    Tick(view, m_dialog->GetEncodeModel()->index(0, 0));
    QStandardItemModel* model = m_dialog->GetEncodeModel();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model->item(row, 0)->checkState(), Qt::Unchecked) << row;
    // One change over several rows: every row is checked, not only the first.
    model->blockSignals(true);
    for (int row = 0; row < 3; ++row)
        model->item(row, 0)->setCheckState(Qt::Checked);
    model->blockSignals(false);
    emit model->dataChanged(model->index(0, 0), model->index(2, 0));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(model->item(row, 0)->checkState(), Qt::Unchecked) << row;
    model->blockSignals(true);
    model->item(1, 0)->setCheckState(Qt::Checked);
    model->blockSignals(false);
    m_dialog->GetConfirmBtn()->click();
    QTest::qWait(200);
    EXPECT_EQ(VexSim::CallCount("VEX_AddDVR_V30"), 0);
    EXPECT_TRUE(CBroadcastMgr::Instance()->IsEmpty());
}
