// The event management module on the demo installation, one window for each
// of its tabs (the camera tab on the motion, tampering, video loss and PIR
// pages with a camera loaded, the first two over its live video; the alarm
// input tab with an alarm input loaded; the device tab with the recorder
// loaded), and the copy dialogs of the video loss, alarm input and device pages.

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "Base/FileUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaPlayWindow/EventArea/EventPlayWindow.h"
#include "OrkaPlayWindow/controller/LiveView/LiveViewController.h"
#include "PreviewLogical/PreviewSim.h"
#include "ScreenNotices.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Entity/AlarmInputNode.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Server/StorageServerManager.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/EventManagement/AlarmInEventConfig.h"
#include "ui/EventManagement/CameraEventConfig.h"
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui/EventManagement/DeviceEventConfig.h"
#include "ui/EventManagement/EventManagement.h"
#include "ui/EventManagement/EventParamCopy.h"
#ifdef ORKA_SCREENS_FAULT_VFS
#include "tests/support/FaultVfs.h"
#endif

namespace {

orka6300::CCamera* FirstCameraOf(const char* address)
{
    std::vector<orka6300::CGroupManager::GroupRef> groups;
    orka6300::GetGroupManager()->GetGroupList(groups);
    orka6300::CCamera* found = nullptr;
    for (const auto& group : groups) {
        std::vector<orka6300::CGroup::CameraRef> cameras;
        group->GetCameraList(cameras);
        for (const auto& camera : cameras) {
            if (camera->GetLoginInfo().address == address &&
                (found == nullptr || camera->GetChannelNo() < found->GetChannelNo()))
                found = camera.get();
        }
    }
    return found;
}

orka6300::CAlarmInputNode* FirstAlarmInputOf(const char* address)
{
    std::vector<orka6300::CGroupManager::GroupRef> groups;
    orka6300::GetGroupManager()->GetGroupList(groups);
    orka6300::CAlarmInputNode* found = nullptr;
    for (const auto& group : groups) {
        std::vector<orka6300::CGroup::AlarmInputRef> inputs;
        group->GetAlarmInputList(inputs);
        for (const auto& input : inputs) {
            if (input->GetLoginInfo().address == address &&
                (found == nullptr || input->GetAlarmInputNo() < found->GetAlarmInputNo()))
                found = input.get();
        }
    }
    return found;
}

// The row whose `role` (the camera ID 452, the alarm input ID 472) is the ID.
QModelIndex RowOf(QAbstractItemModel* model, int id, const QModelIndex& parent = QModelIndex(), int role = 452)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data(role).isValid() && index.data(role).toInt() == id)
            return index;
        const QModelIndex below = RowOf(model, id, index, role);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// The module over a running demo installation, on the tab, with the event
// type's camera loaded.
Orka6300::CEventManagement* Module(int tab, int eventType, const char* address,
                                   const std::function<void()>& prepare = {})
{
    auto* session = new OrkaScreens::CClientSession(nullptr);
    if (prepare)
        prepare();
    auto* module = new Orka6300::CEventManagement;
    // The page goes first, then what the client set up under it.
    QObject::connect(module, &QObject::destroyed, [session] { delete session; });
    module->resize(1060, 648);
    module->show();
    module->SetCurrentTab(tab);
    if (eventType >= 0)
        module->findChild<QComboBox*>("m_pComboBoxCameraEventType")->setCurrentIndex(eventType);
    if (address != nullptr) {
        if (orka6300::CCamera* camera = FirstCameraOf(address)) {
            auto* tree = module->findChild<CTreeViewWidget*>("m_pCameraTreeViewWidget");
            const QModelIndex row = RowOf(tree->GetModel(), camera->GetID());
            if (row.isValid())
                tree->SetCurrentIndex(row);
        }
    }
    OrkaGUIToolkit::qWait(200);
    return module;
}

// The module on the alarm input tab with the recorder's first alarm input loaded.
Orka6300::CEventManagement* AlarmInputModule(const std::function<void()>& prepare = {})
{
    Orka6300::CEventManagement* module = Module(1, -1, nullptr, prepare);
    auto* tree = module->findChild<CTreeViewWidget*>("m_pAlarmInTreeViewWidget");
    if (const orka6300::CAlarmInputNode* input = FirstAlarmInputOf("127.0.0.11")) {
        const QModelIndex row = RowOf(tree->GetModel(), input->GetID(), QModelIndex(), 472);
        if (row.isValid())
            tree->SetCurrentIndex(row);
    }
    OrkaGUIToolkit::qWait(200);
    return module;
}

// A page's copy dialog, made by the page as "Copy to..." makes it, standing
// alone: it takes the hidden module (holding the session) with it when it
// goes, after its own models.
QWidget* AloneWithModule(QWidget* dialog, QWidget* module)
{
    if (dialog == nullptr)
        return module;
    dialog->setParent(nullptr, dialog->windowFlags());
    module->hide();
    module->setParent(dialog);
    return dialog;
}

} // namespace

ORKA_SCREEN("event-management-video-loss")
{
    // Video loss on, output 1 linked, weekdays 08:00-18:00.
    return Module(0, 3, "127.0.0.11", [] {
        const orka6300::CCamera* camera = FirstCameraOf("127.0.0.11");
        const int channel = camera != nullptr ? camera->GetChannelNo() : 1;
        std::vector<unsigned char> picture = VexSim::GetBlock("127.0.0.11", 8000, 1002, channel);
        if (picture.size() != 7752)
            return;
        unsigned char* part = picture.data() + 112;
        part[0] = 1;
        const std::uint32_t bits = 4 | 8;
        std::memcpy(part + 4, &bits, 4);
        part[8] = 1;
        for (int day = 0; day < 5; ++day) {
            part[104 + day * 32] = 8;
            part[104 + day * 32 + 2] = 18;
        }
        VexSim::SetBlock("127.0.0.11", 8000, 1002, channel, picture);
    });
}

// The shot waits for the page's live video with its area drawn over it.
// Each area page has a play window of its own; the shown page's is the one
// on the screen and previewing.
static void WaitForAreaVideo(QWidget* module)
{
    OrkaScreens::ShootWhen(module, [module] {
        for (CEventPlayWindow* window : module->findChildren<CEventPlayWindow*>())
            if (window->isVisible() && window->IsPreviewing())
                return PreviewSim::FramesPainted(*window->GetLiveViewController()->GetPreviewEngine()) >= 5;
        return false;
    });
}

// Writes the part into the first camera's picture block.
static void PreparePart(const char* address, int at, const std::function<void(unsigned char*)>& fill)
{
    const orka6300::CCamera* camera = FirstCameraOf(address);
    const int channel = camera != nullptr ? camera->GetChannelNo() : 1;
    std::vector<unsigned char> picture = VexSim::GetBlock(address, 8000, 1002, channel);
    if (picture.size() != 7752)
        return;
    fill(picture.data() + at);
    VexSim::SetBlock(address, 8000, 1002, channel, picture);
}

ORKA_SCREEN("event-management-motion")
{
    // Motion on at sensitivity 4, a block of cells and a diagonal armed.
    QWidget* module = Module(0, 0, "127.0.0.11", [] {
        PreparePart("127.0.0.11", 768, [](unsigned char* part) {
            for (int r = 3; r <= 8; ++r)
                for (int c = 4; c <= 12; ++c)
                    part[r * 96 + c] = 1;
            for (int i = 0; i < 15; ++i)
                part[(i + 2) * 96 + 14 + i / 2] = 1;
            part[6144] = 3;
            part[6145] = 1;
            const std::uint32_t bits = 4;
            std::memcpy(part + 6148, &bits, 4);
        });
    });
    WaitForAreaVideo(module);
    return module;
}

ORKA_SCREEN("event-management-tamper")
{
    // Tampering on at sensitivity 2 over a rectangle of 300 x 200 device pixels.
    QWidget* module = Module(0, 1, "127.0.0.11", [] {
        PreparePart("127.0.0.11", 7304, [](unsigned char* part) {
            const std::uint32_t level = 2;
            std::memcpy(part, &level, 4);
            const std::uint16_t rect[] = {120, 100, 300, 200};
            std::memcpy(part + 4, rect, sizeof rect);
            const std::uint32_t bits = 4;
            std::memcpy(part + 12, &bits, 4);
        });
    });
    WaitForAreaVideo(module);
    return module;
}

ORKA_SCREEN("event-management-pir") { return Module(0, 2, "127.0.0.21"); }

// The first alarm input of the recorder: enabled, NC, output 1 and camera 2 linked.
ORKA_SCREEN("event-management-alarm-input")
{
    return AlarmInputModule([] {
        std::vector<unsigned char> block = VexSim::GetBlock("127.0.0.11", 8000, 1024, 0);
        if (block.size() != 1020)
            return;
        block[36] = 1;
        block[37] = 1;
        const std::uint32_t bits = 4 | 8;
        std::memcpy(block.data() + 40, &bits, 4);
        block[44] = 1;
        block[364 + 1] = 1;
        VexSim::SetBlock("127.0.0.11", 8000, 1024, 0, block);
    });
}

namespace {

// The module on the device tab with the recorder loaded on "Illegal Access":
// on, alarm output 1 linked.
Orka6300::CEventManagement* DeviceModule()
{
    Orka6300::CEventManagement* module = Module(2, -1, nullptr, [] {
        std::vector<unsigned char> config = VexSim::GetBlock("127.0.0.11", 8000, 100, -1);
        if (config.size() > 117)
            config[117] = 2;
        VexSim::SetBlock("127.0.0.11", 8000, 100, -1, config);
        std::vector<unsigned char> output(280, 0);
        output[0] = 1;
        VexSim::SetBlock("127.0.0.11", 8000, 1026, 0, output);
        std::vector<unsigned char> block(3204, 0);
        const std::uint32_t bits = 4 | 8;
        std::memcpy(block.data() + 4 + 100 * 4, &bits, 4);
        block[8 + 100 * 4] = 1;
        VexSim::SetBlock("127.0.0.11", 8000, 1034, -1, block);
    });
    auto* tree = module->findChild<CTreeViewWidget*>("m_pDeviceTreeViewWidget");
    QAbstractItemModel* model = tree->GetModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(433).toInt() == 8 && index.data(Qt::DisplayRole).toString() == QLatin1String("Recorder-8CH"))
            tree->SetCurrentIndex(index);
    }
    OrkaGUIToolkit::qWait(300);
    auto* types = module->findChild<QComboBox*>("m_pComboBoxType");
    types->setCurrentIndex(types->findData(4));
    return module;
}

} // namespace

ORKA_SCREEN("event-management-device") { return DeviceModule(); }

// The device page's copy dialog for the recorder, as "Copy to..." opens it:
// the other encoding devices.
ORKA_SCREEN("device-event-param-copy")
{
    Orka6300::CEventManagement* module = DeviceModule();
    auto* page = dynamic_cast<CDeviceEventConfig*>(module->GetPage(5));
    QAbstractItemModel* targets = nullptr;
    return AloneWithModule(page != nullptr ? page->NewCopyDialog(targets) : nullptr, module);
}

// The video loss page's copy dialog for the recorder's first camera.
ORKA_SCREEN("event-param-copy")
{
    Orka6300::CEventManagement* module = Module(0, 3, "127.0.0.11");
    auto* page = dynamic_cast<CCameraEventConfig*>(module->GetPage(Orka6300::VideoLossPageKey));
    CCheckedEncodeGroupModel* targets = nullptr;
    return AloneWithModule(page != nullptr ? page->NewCopyDialog(targets) : nullptr, module);
}

// The copy dialog of the recorder's first alarm input: inputs of the list's
// kinds, the source left out.
ORKA_SCREEN("event-param-copy-alarm-input")
{
    Orka6300::CEventManagement* module = AlarmInputModule();
    auto* page = dynamic_cast<CAlarmInEventConfig*>(module->GetPage(Orka6300::AlarmInPageKey));
    CCheckedAlarmInModel* targets = nullptr;
    return AloneWithModule(page != nullptr ? page->NewCopyDialog(targets) : nullptr, module);
}

namespace {

// The notice a save left in the corner, as a window of its own that takes
// the module it came from with it.
QWidget* SaveNotice(QWidget* module)
{
    UiDataController::CNoticeWidget* notice = OrkaScreens::CopyOfShownNotice();
    module->hide();
    module->setParent(notice);
    return notice;
}

// The page's Enable ticked and its "Audio Warning" turned over, then saved
// with refuse() in force: the notice the save left.
QWidget* TickAndSave(Orka6300::CEventManagement* module, const char* enable, const char* actions, const char* save,
                     const std::function<void()>& refuse)
{
    module->findChild<QCheckBox*>(enable)->setChecked(true);
    auto* table = module->findChild<CCheckTableWidget*>(actions);
    table->SetCheckState(0, 0, !table->GetCheckState(0, 0));
    refuse();
    QTest::mouseClick(module->findChild<QPushButton*>(save), Qt::LeftButton);
    return SaveNotice(module);
}

// Motion detection and "Audio Warning" of the recorder's first camera ticked and saved.
QWidget* MotionSave(const std::function<void()>& refuse)
{
    return TickAndSave(Module(0, 0, "127.0.0.11"), "m_pcheckBox_Motion", "m_pTableWidget_Motion_Other",
                       "m_pBtnCoverSave", refuse);
}

// The page module() opens saved as TickAndSave saves it while the
// encoding-device plug-in's store is read-only (without the refusing volume
// there is no such screen).
QWidget* StoreRefusedSave(const std::function<Orka6300::CEventManagement*()>& module, const char* enable,
                          const char* actions, const char* save)
{
#ifdef ORKA_SCREENS_FAULT_VFS
    // Before the stores are opened: they then meet the plan.
    testsupport::InstallFaultVfs();
    std::unique_ptr<testsupport::CRefusingStore> store;
    return TickAndSave(module(), enable, actions, save, [&store] {
        store = std::make_unique<testsupport::CRefusingStore>(
            Base::FileUtil::GetCurExeDirUtf8(), "EncodeDevice",
            testsupport::Refusal{"read-only volume", ZUT_FAULT_READ_ONLY, 0, EROFS});
    });
#else
    (void)module, (void)enable, (void)actions, (void)save;
    return nullptr;
#endif
}

} // namespace

// The save the client's store refuses (read-only): the device is not written,
// and the notice says so with the store's cause; the same on the alarm input
// page (the recorder's first input) and on the device page (the recorder).
ORKA_SCREEN("event-save-store-refused-notice")
{
    return StoreRefusedSave([] { return Module(0, 0, "127.0.0.11"); }, "m_pcheckBox_Motion",
                            "m_pTableWidget_Motion_Other", "m_pBtnCoverSave");
}

ORKA_SCREEN("alarm-input-event-save-store-refused-notice")
{
    return StoreRefusedSave([] { return AlarmInputModule(); }, "m_pcheckBox_AlarmIn", "m_pTableWidget_AlarmIn_Other",
                            "m_pBtnAlarmInSave");
}

ORKA_SCREEN("device-event-save-store-refused-notice")
{
    return StoreRefusedSave(DeviceModule, "m_pcheckBox_Device", "m_pTableWidget_Device_Other", "m_pBtnDeviceSave");
}

// The save the device refuses: the client's part, written first, is taken
// back, and the notice gives the device's cause beside the camera's name.
ORKA_SCREEN("event-save-device-refused-notice")
{
    return MotionSave([] { VexSim::FailNext("VEX_SetDVRConfig", 1, 29); });
}

// A storage server's exception setting and its client action saved, refused
// by the server: its cause in the box beside its name.
ORKA_SCREEN("storage-server-event-refused-notice")
{
    Orka6300::CEventManagement* module = Module(2, -1, nullptr, [] {
        DeviceLoginInfo login;
        login.address = "127.0.0.31";
        login.port = 8000;
        login.userName = "admin";
        login.password = "Demo.Store";
        const orka6300::CStorageServerManager::ServerRef server =
            orka6300::GetStorageServerManager()->AddStorageServer("NVR-Main", login);
        if (server) {
            server->Login(true);
            for (int i = 0; i < 100 && !server->IsLogin(); ++i)
                OrkaGUIToolkit::qWait(50);
        }
    });
    auto* tree = module->findChild<CTreeViewWidget*>("m_pDeviceTreeViewWidget");
    QAbstractItemModel* model = tree->GetModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::DisplayRole).toString() == QLatin1String("NVR-Main"))
            tree->SetCurrentIndex(index);
    }
    OrkaGUIToolkit::qWait(300);
    module->findChild<QCheckBox*>("m_pcheckBox_Device")->setChecked(true);
    module->findChild<CCheckTableWidget*>("m_pTableWidget_Device_Other")->SetCheckState(1, 0, false);
    VexSim::FailNext("VEX_SetDVRConfig", 1, 29);
    QTest::mouseClick(module->findChild<QPushButton*>("m_pBtnDeviceSave"), Qt::LeftButton);
    return SaveNotice(module);
}
