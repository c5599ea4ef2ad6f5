// The device management widgets other pages reuse, over the demo
// installation: the add and modify group dialogs (also with the device list),
// the modify camera dialog, the group tree panel and the open group combo box.

#include <cerrno>
#include <memory>

#include <QHeaderView>
#include <QVBoxLayout>

#include "Base/FileUtil.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/LocationWidgets.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "OrkaGUIToolkit/Views.h"
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "UiDataController/ItemRoles.h"
#include "logical/Entity/GroupManager.h"
#include "UiDataController/Models/DeviceCombinationModels.h"
#include "UiDataController/Models/DeviceListModels.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "ui/DeviceManagement/Widgets/AddGroup.h"
#include "ui/MainWindow/Common/GroupTree/GroupComboBox.h"
#include "ui/DeviceManagement/Widgets/ModifyCameraDlg.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#ifdef ORKA_SCREENS_FAULT_VFS
#include "tests/support/FaultVfs.h"
#endif

using OrkaScreens::CControllerSession;
using OrkaScreens::CLogicSession;

ORKA_SCREEN("add-group-dialog")
{
    auto* dialog = new CAddGroup(nullptr, CAddGroup::AddMode);
    dialog->SetTitle("Add Group");
    dialog->SetName("Entrance");
    return dialog;
}

ORKA_SCREEN("modify-group-dialog")
{
    auto* dialog = new CAddGroup(nullptr, CAddGroup::ModifyMode);
    dialog->SetTitle("Modify Group");
    dialog->SetName("Entrance");
    return dialog;
}

ORKA_SCREEN("add-group-by-device")
{
    // The list as the group page gives it: the demo devices with their kind.
    auto* dialog = new CAddGroup(nullptr, CAddGroup::AddMode);
    dialog->SetTitle("Add Group");
    auto* session = new CControllerSession(dialog);
    if (session->IsRunning()) {
        auto* devices = new CDeviceListModel(session);
        devices->SetAllCheckState(Qt::Unchecked);
        for (int row = 0; row < devices->rowCount(); ++row) {
            const int kind = devices->index(row, 0).data(UiDataController::ItemKindRole).toInt();
            devices->setData(devices->index(row, 1), kind == UiDataController::EncodeDeviceKind ? "Encode Device" : "");
        }
        auto* proxy = new OrkaGUIToolkit::CSortFilterModel(session);
        proxy->SetFilterMode(1);
        proxy->setFilterRole(UiDataController::ItemKindRole);
        proxy->setFilterRegularExpression(QRegularExpression("11|17"));
        proxy->setSourceModel(devices);
        dialog->SetDeviceModel(proxy);
        proxy->setData(proxy->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    }
    dialog->GetCheckBox()->setChecked(true);
    return dialog;
}

ORKA_SCREEN("modify-camera-dialog")
{
    // The dialog asks the controller which device types are in use when it is made.
    auto* session = new CControllerSession(nullptr);
    auto* dialog = new CModifyCameraDlg;
    session->setParent(dialog);
    dialog->SetTitle("Modify Camera");
    if (session->IsRunning()) {
        std::vector<orka6300::CGroupManager::GroupRef> groups;
        orka6300::GetGroupManager()->GetGroupList(groups);
        std::vector<CModifyCameraDlg::CameraRef> cameras;
        if (!groups.empty())
            groups.front()->GetCameraList(cameras);
        if (!cameras.empty()) {
            dialog->SetName(QString::fromStdString(cameras.front()->GetName()));
            dialog->SetCamera(cameras.front());
        }
    }
    return dialog;
}

// A new name alone the store refuses: the dialog stays open with the name
// typed (the refusal is told in the corner).
ORKA_SCREEN("modify-camera-name-refused")
{
#ifdef ORKA_SCREENS_FAULT_VFS
    // Before the stores are opened: they then meet the plan.
    testsupport::InstallFaultVfs();
    auto* session = new CControllerSession(nullptr);
    auto* dialog = new CModifyCameraDlg;
    session->setParent(dialog);
    dialog->SetTitle("Modify Camera");
    std::vector<orka6300::CGroupManager::GroupRef> groups;
    orka6300::GetGroupManager()->GetGroupList(groups);
    std::vector<CModifyCameraDlg::CameraRef> cameras;
    if (!groups.empty())
        groups.front()->GetCameraList(cameras);
    if (cameras.empty())
        return dialog;
    const CModifyCameraDlg::CameraRef camera = cameras.front();
    dialog->SetName(QString::fromStdString(camera->GetName()));
    dialog->SetCamera(camera);
    dialog->SetRename([camera](const QString& name) {
        static CGroupMgrInterface groupModel;
        return groupModel.ModifyCamera(camera->GetID(), name);
    });
    dialog->GetEdit()->setText(QStringLiteral("North Gate"));
    {
        testsupport::CRefusingStore store(Base::FileUtil::GetCurExeDirUtf8(), "Entity",
                                          {"read-only volume", ZUT_FAULT_READ_ONLY, 0, EROFS});
        dialog->OnOKBtnClicked();
    }
    return dialog;
#else
    return nullptr;
#endif
}

ORKA_SCREEN("group-tree-panel")
{
    auto* panel = new CTreeViewWidget;
    auto* session = new CLogicSession(panel);
    if (session->IsRunning()) {
        panel->SetLabelText("Camera Group");
        panel->SetModel(new CEncodeGroupMgrModel(session));
    }
    panel->resize(315, 563);
    return panel;
}

ORKA_SCREEN("group-combo-box-open")
{
    // The drop-down is a window of its own: here it is laid under the combo
    // in one frame, as the operator sees it open.
    auto* frame = new QWidget;
    frame->resize(280, 360);
    auto* combo = new CGroupComboBox(frame);
    combo->setGeometry(10, 10, 260, 24);
    auto* session = new CLogicSession(frame);
    if (session->IsRunning()) {
        auto* model = new CCombinationModelWithClearItem(session);
        model->AddModel(new CEncodeGroupMgrModel(session));
        combo->SetLocationModel(model);
        const QModelIndex group = model->index(1, 0);
        combo->SetCurrentModelIndex(model->index(1, 0, group));
    }
    OrkaGUIToolkit::CFilterViewContainer* dropDown = combo->GetViewContainer();
    dropDown->setParent(frame, Qt::Widget);
    dropDown->setGeometry(10, 35, 260, 300);
    combo->GetTreeView()->expandAll();
    dropDown->show();
    return frame;
}
