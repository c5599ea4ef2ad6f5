// The camera saves of the table: the groups of the Device Management page,
// their cameras and alarm inputs, from the page and from the import dialog;
// a preset named in the PTZ panel.

#include <functional>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "OrkaPlayWindow/ptz/InputPresetInfoDlg.h"
#include "OrkaPlayWindow/ptz/PTZControlWnd.h"
#include "SaveFlowTable.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/AlarmInputNode.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Plugin/AbstractDeviceManager.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Plugin/ChannelPtzState.h"
#include "logical/Server/SMSManager.h"
#include "tests/support/AssemblyEnvironment.h"
#include "ui/DeviceManagement/GroupResourceMgr.h"
#include "ui/DeviceManagement/Import/ImportGroupWidget.h"
#include "ui/DeviceManagement/Import/ImportResource.h"
#include "ui/DeviceManagement/ResourceMgr.h"
#include "ui/DeviceManagement/Widgets/AddGroup.h"
#include "ui/DeviceManagement/Widgets/ModifyCameraDlg.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"
#include "ui/MainWindow/Common/InputInfoDlg.h"

using namespace orka6300;
using namespace UiDataController;
using Orka6300::CResourceMgr;

namespace saveflows {

namespace {

void Click(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_TRUE(index.isValid());
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
}

QModelIndex Row(const QAbstractItemModel* model, const QString& text, const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row)
        if (model->index(row, 0, parent).data().toString() == text)
            return model->index(row, 0, parent);
    return QModelIndex();
}

void Retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The groups in their order, each with its cameras (name, channel, stream
// media server) and alarm inputs in theirs.
std::string GroupsKept()
{
    return assembly::QueryText(
        "Entity",
        "SELECT group_concat(line, ' | ') FROM (SELECT g.Name || ': ' || "
        "IFNULL((SELECT group_concat(n, ', ') FROM (SELECT c.Name || '/' || c.ChannelID || '/' || "
        "IFNULL((SELECT s.Name FROM SMS s WHERE s.ID = c.SMSID), '-') AS n FROM Camera c WHERE c.GroupID = g.ID "
        "ORDER BY c.Sequence, c.ID)), '') || '; ' || "
        "IFNULL((SELECT group_concat(n, ', ') FROM (SELECT a.Name || '/' || a.AbsAlarmInputID AS n "
        "FROM AlarmInputNode a WHERE a.GroupID = g.ID ORDER BY a.Sequence, a.ID)), '') AS line "
        "FROM Grouping g ORDER BY g.Sequence, g.ID)");
}

std::string GroupsShown()
{
    std::vector<CGroupManager::GroupRef> groups;
    GetGroupManager()->GetGroupList(groups);
    std::string text;
    for (const auto& group : groups) {
        text += (text.empty() ? "" : " | ") + group->GetName() + ": ";
        std::vector<CGroup::CameraRef> cameras;
        group->GetCameraList(cameras);
        std::string list;
        for (const auto& camera : cameras) {
            const auto server = GetSMSManager()->GetStreamMediaServer(camera->GetSMSID());
            list += (list.empty() ? "" : ", ") + camera->GetName() + "/" + std::to_string(camera->GetChannelID()) +
                    "/" + (server ? server->GetName() : std::string("-"));
        }
        std::vector<CGroup::AlarmInputRef> inputs;
        group->GetAlarmInputList(inputs);
        std::string alarms;
        for (const auto& input : inputs)
            alarms +=
                (alarms.empty() ? "" : ", ") + input->GetName() + "/" + std::to_string(input->GetAbsAlarmInputID());
        text += list + "; " + alarms;
    }
    return text;
}

// The demo's groups, then "Flow A" with the recorder's first two channels and
// its first alarm input and an empty "Flow B"; one stream media server "M1".
void FlowGroups()
{
    // The demo's devices are put into groups of their own at the first start.
    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() >= 11; }, 15000));
    std::vector<CGroupManager::GroupRef> groups;
    GetGroupManager()->GetGroupList(groups);
    for (const auto& group : groups) {
        if (group->GetName().rfind("Flow", 0) == 0) {
            ASSERT_TRUE(GetGroupManager()->DeleteGroup(group->GetID())) << group->GetName();
        }
    }
    std::vector<CSMSManager::ServerRef> servers;
    GetSMSManager()->GetStreamMediaServerList(servers);
    if (servers.size() != 1 || servers.front()->GetName() != "M1") {
        for (const auto& server : servers)
            ASSERT_TRUE(GetSMSManager()->DeleteStreamMediaServer(server->GetID()));
        ASSERT_TRUE(GetSMSManager()->AddStreamMediaServer("M1", "10.9.0.1", 554));
    }
    const auto a = GetGroupManager()->AddGroup("Flow A", 1 << 30);
    ASSERT_TRUE(a);
    IAbstractEncodeDeviceManager* devices = GetDeviceManagerPluginRegistry()->GetEncodeDeviceManager();
    for (int channelID : {1, 2}) {
        IAbstractChannel* channel = devices->GetChannel(channelID);
        ASSERT_NE(channel, nullptr);
        if (!a->AddCamera(channel, 1 << 30)) {
            devices->ReleaseChannel(channel);
            FAIL() << "channel " << channelID;
        }
    }
    IAbstractAlarmInput* input = devices->GetAlarmInput(1);
    ASSERT_NE(input, nullptr);
    if (!a->AddAlarmInput(input, 1 << 30)) {
        devices->ReleaseAlarmInput(input);
        FAIL() << "alarm input 1";
    }
    ASSERT_TRUE(GetGroupManager()->AddGroup("Flow B", 1 << 30));
}

// The flow groups with a second alarm input in "Flow A".
void FlowGroupsTwoInputs()
{
    ASSERT_NO_FATAL_FAILURE(FlowGroups());
    const auto a = GetGroupManager()->FindGroupByName("Flow A");
    ASSERT_TRUE(a);
    IAbstractEncodeDeviceManager* devices = GetDeviceManagerPluginRegistry()->GetEncodeDeviceManager();
    IAbstractAlarmInput* input = devices->GetAlarmInput(2);
    ASSERT_NE(input, nullptr);
    if (!a->AddAlarmInput(input, 1 << 30)) {
        devices->ReleaseAlarmInput(input);
        FAIL() << "alarm input 2";
    }
}

// The flow groups, and no group named after the entrance camera: the
// demo's is renamed (once; other rows find the recorder's by its name), a
// group a whole-device import made there goes.
void FlowGroupsWithoutEntranceGroup()
{
    ASSERT_NO_FATAL_FAILURE(FlowGroups());
    if (const auto group = GetGroupManager()->FindGroupByName("IPCam-Entrance")) {
        if (group->GetCameraCount() == 0) {
            ASSERT_TRUE(GetGroupManager()->DeleteGroup(group->GetID()));
        } else {
            ASSERT_TRUE(group->SetName("IPCam-Entrance Demo"));
        }
    }
}

// The import dialog as the page opens it on a tab (0 channels, 1 alarm
// inputs), on the list view.
struct ImportDialog
{
    explicit ImportDialog(int tab = 0) : dialog(nullptr, tab)
    {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        if (tab == 0)
            QTest::mouseClick(dialog.GetPage()->GetListViewBtn(), Qt::LeftButton);
        EXPECT_TRUE(assembly::WaitFor([this] { return Group("Flow B").isValid(); }));
    }
    CGroupTreeView* Groups() const { return dialog.GetPage()->GetGroupWidget()->GetGroupView(); }
    QModelIndex Group(const QString& name) const
    {
        QAbstractItemModel* model = Groups()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(GroupNameRole).toString() == name)
                return model->index(row, 0);
        return QModelIndex();
    }
    // The first camera of "Flow A", selected in the group tree.
    void SelectFirstOfA()
    {
        Groups()->expand(Group("Flow A"));
        Click(Groups(), Groups()->model()->index(0, 0, Group("Flow A")));
    }
    CImportResourceDialog dialog;
};

// The alarm input at the row of "Flow A" dragged in the import tree before
// the member at `before` of the group (-1: to its end).
QString DragAlarmInput(int row, const QString& group, int before)
{
    CTold told;
    ImportDialog import(1);
    const QModelIndex a = import.Group("Flow A");
    import.Groups()->expand(a);
    Click(import.Groups(), import.Groups()->model()->index(row, 0, a));
    const QModelIndex target = import.Group(group);
    emit import.Groups()->SignalDrop(before == -1 ? import.Groups()->model()->rowCount(target) : before, target.row());
    return told.Text();
}

// The Device Management page on its group tab.
struct Page
{
    Page()
    {
        module.resize(945, 556);
        module.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&module));
        module.SetCurrentTab(1);
        EXPECT_TRUE(assembly::WaitFor([this] { return Group("Flow B").isValid(); }));
    }
    CGroupTreeView* Groups() const { return module.GroupResourceMgr()->GroupTree(); }
    QModelIndex Group(const QString& name) const { return Row(Groups()->model(), name); }
    // The group's resources of the kind (0 cameras, 1 alarm inputs) in the table.
    void Show(const QString& group, int kind)
    {
        Groups()->expand(Group(group));
        Click(Groups(), Group(group));
        Click(Groups(), Groups()->model()->index(kind, 0, Group(group)));
        const QString title = (kind == 0 ? "Encode Channel" : "Alarm Input") + QString(" Resources of Group ") + group;
        ASSERT_TRUE(assembly::WaitFor([&] { return module.TitleLabel()->text() == title; }));
        ASSERT_TRUE(assembly::WaitFor([&] { return module.ResourceTable()->model()->rowCount() > 0; }));
    }
    // The first of the group's resources of the kind chosen in the table.
    void ChooseFirst(const QString& group, int kind)
    {
        Show(group, kind);
        QTableView* table = module.ResourceTable();
        Click(table, table->model()->index(0, 0));
    }
    void Menu(const QString& group, const char* action)
    {
        Click(Groups(), Group(group));
        QMenu* menu = module.GroupResourceMgr()->Menu();
        QTimer::singleShot(0, menu, &QMenu::close);
        emit Groups()->SignalItemRightClicked(Group(group));
        for (QAction* entry : menu->actions())
            if (entry->text() == QLatin1String(action)) {
                entry->trigger();
            }
    }
    CResourceMgr module;
};

// The group page opened afresh: the groups in the tree's order, and the
// resources the table lists for each "Flow" group (every cell of each row).
std::string GroupsReopened()
{
    Page page;
    CGroupTreeView* tree = page.Groups();
    QAbstractItemModel* groups = tree->model();
    QTableView* table = page.module.ResourceTable();
    std::string text;
    for (int row = 0; row < groups->rowCount(); ++row) {
        const QString name = groups->index(row, 0).data().toString();
        text += name.toStdString() + "; ";
        if (!name.startsWith(QLatin1String("Flow")))
            continue;
        // As many rows as the group holds (the lists fill from the logic layer).
        int listed = -1;
        std::vector<CGroupManager::GroupRef> all;
        GetGroupManager()->GetGroupList(all);
        for (const auto& group : all) {
            if (group->GetName() != name.toStdString())
                continue;
            std::vector<CGroup::CameraRef> cameras;
            group->GetCameraList(cameras);
            std::vector<CGroup::AlarmInputRef> inputs;
            group->GetAlarmInputList(inputs);
            listed = int(cameras.size() + inputs.size());
        }
        EXPECT_NE(listed, -1) << name.toStdString();
        Click(tree, groups->index(row, 0));
        EXPECT_TRUE(assembly::WaitFor([&] {
            return page.module.TitleLabel()->text() == "Resources of Group " + name &&
                   table->model()->rowCount() == listed;
        })) << name.toStdString();
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            for (int c = 0; c < table->model()->columnCount(); ++c)
                text += table->model()->index(r, c).data().toString().toStdString() + "/";
            text += " ";
        }
        text += "| ";
    }
    return text;
}

const int kNamedPreset = 6;

// The demo recorder's camera on its first channel, a PTZ camera, as a panel
// binds it.
ICamera* PtzCamera()
{
    EXPECT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() >= 11; }, 15000));
    for (const auto& camera : GetGroupManager()->GetAllCameras())
        if (camera->GetLoginInfo().address == "127.0.0.11" && camera->GetChannelNo() == 1)
            return CPublicClientController::Instance()->GetICameraByID(camera->GetID());
    ADD_FAILURE() << "no PTZ camera";
    return nullptr;
}

// A PTZ panel bound to that camera, on its preset tab with the named preset chosen.
struct PtzPanel
{
    PtzPanel()
    {
        panel.resize(202, 413);
        panel.show();
        panel.SetCamera(PtzCamera());
        panel.SetControlEnabled(true);
        Presets()->setCurrentCell(kNamedPreset - 1, 0);
    }
    OrkaGUIToolkit::CTableWidget* Presets()
    {
        return panel.findChild<OrkaGUIToolkit::CTableWidget*>("m_pTreeViewPreset");
    }
    std::string Shown() { return Presets()->GetText(kNamedPreset - 1, 1).toStdString(); }
    CPTZControlWnd panel;
};

// Preset 6 of the camera has no name; the camera is logged in.
void UnnamedPreset()
{
    ICamera* camera = PtzCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(assembly::WaitFor([camera] { return camera->GetLoginID() != -1; }, 10000));
    IChannelPtzState* state = camera->GetChannelPtzState();
    ASSERT_NE(state, nullptr);
    const WriteAnswer none = state->SetPresetName(kNamedPreset, std::string());
    ASSERT_TRUE(none) << CPublicClientController::AnswerText(none).toStdString();
}

SaveFlow PresetNameFlow()
{
    SaveFlow flow;
    flow.name = "Preset named in the PTZ panel";
    flow.files = [] { return StoreFiles("EncodeDevice"); };
    flow.arrange = UnnamedPreset;
    flow.save = [] {
        CTold told;
        PtzPanel ptz;
        OnNextDialog<CInputPresetInfoDlg>([](CInputPresetInfoDlg& dialog) {
            QTest::keyClicks(dialog.findChild<QLineEdit*>("m_pEditName"), "North Gate");
            QTest::keyClick(&dialog, Qt::Key_Return);
        });
        QTest::mouseClick(ptz.panel.findChild<QAbstractButton*>("m_pBtnPresetEdit"), Qt::LeftButton);
        return told.Text();
    };
    flow.kept = [] {
        ICamera* camera = PtzCamera();
        return assembly::QueryText(
            "EncodeDevice",
            "SELECT IFNULL((SELECT Name FROM ChannelPresetName WHERE Preset = " + std::to_string(kNamedPreset) +
                " AND ChannelID = " + std::to_string(camera != nullptr ? camera->GetChannelID() : -1) + "), '-')");
    };
    // What every panel of the camera reads.
    flow.shown = [] {
        ICamera* camera = PtzCamera();
        IChannelPtzState* state = camera != nullptr ? camera->GetChannelPtzState() : nullptr;
        return state != nullptr ? state->GetPresetName(kNamedPreset) : std::string("-");
    };
    flow.reopened = [] { return PtzPanel().Shown(); };
    return flow;
}

} // namespace

std::vector<SaveFlow> CameraFlows()
{
    std::vector<SaveFlow> flows;
    const auto flow = [&flows](const char* name, std::function<QString()> save) {
        SaveFlow f;
        f.name = name;
        f.files = [] { return StoreFiles("Entity"); };
        f.arrange = FlowGroups;
        f.save = std::move(save);
        f.kept = GroupsKept;
        f.shown = GroupsShown;
        f.reopened = GroupsReopened;
        flows.push_back(std::move(f));
    };

    // Two rows and the place of the camera after them: the last write is the
    // camera's move, and a refusal there must leave the new rows out too.
    flow("Channels imported before a camera of the group", [] {
        CTold told;
        ImportDialog import;
        import.SelectFirstOfA();
        CGroupTreeView* devices = import.dialog.GetPage()->GetDeviceTree();
        const QModelIndex recorder = Row(devices->model(), "Recorder-8CH");
        devices->expand(recorder);
        Click(devices, devices->model()->index(2, 0, recorder));
        Click(devices, devices->model()->index(3, 0, recorder), Qt::ControlModifier);
        QTest::mouseClick(import.dialog.GetPage()->GetImportSelectBtn(), Qt::LeftButton);
        return told.Text();
    });

    // The recorder's four alarm inputs in one import: the last write is the
    // fourth one's, and a refusal there must leave the first three out too.
    flow("Alarm inputs of a device imported", [] {
        CTold told;
        ImportDialog import(1);
        Click(import.Groups(), import.Group("Flow B"));
        CGroupTreeView* devices = import.dialog.GetPage()->GetDeviceTree();
        Click(devices, Row(devices->model(), "Recorder-8CH"));
        QTest::mouseClick(import.dialog.GetPage()->GetImportSelectBtn(), Qt::LeftButton);
        return told.Text();
    });

    // The entrance camera imported whole through its "Import to Group" icon:
    // its group is made with its alarm input, and a refusal of either write
    // must leave no group behind.
    flow("Alarm inputs of a whole device imported into a group of its name", [] {
        CTold told;
        ImportDialog import(1);
        CGroupTreeView* devices = import.dialog.GetPage()->GetDeviceTree();
        const QModelIndex camera = Row(devices->model(), "IPCam-Entrance");
        QRect icon;
        for (const auto& button :
             OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::ButtonRects(devices->visualRect(camera), camera))
            if (button.first == OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::SecondButtonRole)
                icon = button.second;
        EXPECT_FALSE(icon.isNull()) << "no Import to Group icon";
        QTest::mouseClick(devices->viewport(), Qt::LeftButton, Qt::NoModifier, icon.center());
        return told.Text();
    });
    flows.back().arrange = FlowGroupsWithoutEntranceGroup;

    // Within its group and into another: the alarm input's place (and group)
    // are stored when the move is told done.
    flow("Alarm input moved before another of its group", [] { return DragAlarmInput(1, "Flow A", 0); });
    flows.back().arrange = FlowGroupsTwoInputs;
    flow("Alarm input dragged into another group", [] { return DragAlarmInput(0, "Flow B", -1); });
    flows.back().arrange = FlowGroupsTwoInputs;

    flow("Camera deleted from its group in the import tree", [] {
        CTold told;
        ImportDialog import;
        import.SelectFirstOfA();
        import.dialog.GetPage()->GetGroupWidget()->OnDelSelectedRows();
        return told.Text();
    });

    flow("Camera dragged into another group", [] {
        CTold told;
        ImportDialog import;
        import.SelectFirstOfA();
        const QModelIndex b = import.Group("Flow B");
        emit import.Groups()->SignalDrop(import.Groups()->model()->rowCount(b), b.row());
        return told.Text();
    });

    flow("Camera renamed and given a stream media server", [] {
        CTold told;
        Page page;
        page.ChooseFirst("Flow A", 0);
        OnNextDialog<CModifyCameraDlg>([](CModifyCameraDlg& dialog) {
            Retype(dialog.GetEdit(), "Flow Gate");
            QTest::mouseClick(dialog.GetUseSMSBox(), Qt::LeftButton);
            dialog.GetSMSBox()->setCurrentIndex(dialog.GetSMSBox()->findText("M1"));
            QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
        });
        QTest::mouseClick(page.module.ModifyButton(), Qt::LeftButton);
        return told.Text();
    });

    flow("Camera deleted on the group page", [] {
        CTold told;
        Page page;
        page.ChooseFirst("Flow A", 0);
        QTest::mouseClick(page.module.DeleteButton(), Qt::LeftButton);
        return told.Text();
    });

    flow("Alarm input renamed on the group page", [] {
        CTold told;
        Page page;
        page.ChooseFirst("Flow A", 1);
        OnNextDialog<CInputInfoDlg>([](CInputInfoDlg& dialog) {
            Retype(dialog.GetEdit(), "Flow Door");
            QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
        });
        QTest::mouseClick(page.module.ModifyButton(), Qt::LeftButton);
        return told.Text();
    });

    flow("Group added", [] {
        CTold told;
        Page page;
        OnNextDialog<CAddGroup>([](CAddGroup& dialog) {
            QTest::keyClicks(dialog.GetEdit(), "Flow C");
            QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
        });
        QTest::mouseClick(page.module.GroupResourceMgr()->AddGroupButton(), Qt::LeftButton);
        return told.Text();
    });

    flow("Group renamed", [] {
        CTold told;
        Page page;
        OnNextDialog<CAddGroup>([](CAddGroup& dialog) {
            Retype(dialog.GetEdit(), "Flow Hall");
            QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
        });
        emit page.Groups()->SignalItemDoubleClicked(page.Group("Flow A"));
        return told.Text();
    });

    flow("Group deleted", [] {
        CTold told({1});
        Page page;
        Click(page.Groups(), page.Group("Flow A"));
        QTest::mouseClick(page.module.GroupResourceMgr()->DeleteGroupButton(), Qt::LeftButton);
        return told.Text();
    });

    flow("Group moved up", [] {
        CTold told;
        Page page;
        page.Menu("Flow B", "Move Up");
        return told.Text();
    });

    flows.push_back(PresetNameFlow());
    return flows;
}

} // namespace saveflows
