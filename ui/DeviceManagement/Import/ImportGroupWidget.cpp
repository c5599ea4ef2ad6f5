/*
 * Shows groups and their elements as a tree and turns buttons, menu entries, double clicks and
 * drops into calls on the group model. SetKindModel picks cameras or alarm inputs, and
 * m_iResourceKind then decides which ID role, model class and model method most handlers use.
 * Handlers that write first check for a model and for the group right, then work from IDs, because
 * rows may shift or vanish while the model changes. A new group's row can come later than the call
 * that made the group, so its ID waits in m_iPendingGroupID until the row is there.
 */
#include "ImportGroupWidget.h"

#include <algorithm>

#include <QAction>
#include <QCursor>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>

#include "Base/Error.h"
#include "OrkaGUIToolkit/LocationWidgets.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Entity/AlarmInputNode.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/EntityServices.h"
#include "logical/Entity/Group.h"
#include "logical/Entity/GroupManager.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "ui/DeviceManagement/State/ImportState.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"
#include "ui/DeviceManagement/Widgets/ModifyCameraDlg.h"
#include "ui/MainWindow/Common/InputInfoDlg.h"
#include "pictures/Icon.h"
#include "pictures/Tree.h"
#include "logical/Config/Permission.h"

using namespace UiDataController;
using DeviceManagement::ElementOutcome;

namespace {

// The MIME type that Qt's QStandardItemModel gives to dragged items.
const char kMimeFormat[] = "application/x-qstandarditemmodeldatalist";

// Entity names are taken to be in the local 8-bit encoding, so they have to be converted before
// they are joined with Qt text.
QString Local(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

// Orders rows as the tree shows them when expanded. Group row 1, its child row 0 and group row 2
// sort in just that order: the child counts under its parent's row 1, comes after the parent
// itself, and stays ahead of group 2. The later comparisons break ties, so that std::sort gets a
// consistent order.
bool IndexLess(const QModelIndex& a, const QModelIndex& b)
{
    // Model-index order: parents first, then row, column, identity.
    const QModelIndex pa = a.parent().isValid() ? a.parent() : a;
    const QModelIndex pb = b.parent().isValid() ? b.parent() : b;
    if (pa.row() != pb.row())
        return pa.row() < pb.row();
    if (a.parent().isValid() != b.parent().isValid())
        return !a.parent().isValid();
    if (a.row() != b.row())
        return a.row() < b.row();
    if (a.column() != b.column())
        return a.column() < b.column();
    return a.internalId() < b.internalId();
}

} // namespace

ElementOutcome ElementFailure(const orka6300::WriteAnswer& answer)
{
    // The entity model's codes are told by the run; a store that refused with its cause.
    if (answer.Code() != 0)
        return ElementOutcome::Failure(0, answer.Code());
    return ElementOutcome::Failure(0, 0, CPublicClientController::AnswerText(answer));
}

// Without a controller the right counts as missing. The way argument is passed on unchanged:
// CChannelCaptureList asks with 0 to set its button state, and this widget's handlers ask with 1
// through HasGroupRight.
bool HasGroupManagementRight(QWidget* parent, int way)
{
    CPublicClientController* controller = CPublicClientController::Instance();
    return controller != nullptr && controller->CheckOtherOperRight(orka6300::Permission::GroupManagement, parent, way);
}

// Lays out the title bar, location bar and tree, sets the tree up for multiple selection and drag
// and drop, and connects its signals. The context menu is extended after the tree exists, because
// it is the tree's own menu.
CImportGroupWidget::CImportGroupWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CImportGroupWidgetClass"));
    resize(307, 548);
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("widget"));
    frame->setStyleSheet(QStringLiteral("QWidget#widget\n{\n\tborder-image:url(:/Orka6300/Tree/Images/Public/Control/"
                                        "Tree/TreeBgEx.png) 34 5 16 5;\n\tborder-width:34 5 16 5;\n}"));
    outer->addWidget(frame, 0, 0);
    auto* grid = new QGridLayout(frame);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(9, 2, 9, 9);
    auto* title = new QHBoxLayout();
    title->setSpacing(2);
    m_pLabelTitle = new QLabel(tr("Group"), frame);
    m_pLabelTitle->setObjectName(QStringLiteral("m_pLabelTitle"));
    m_pLabelTitle->setFixedHeight(28);
    title->addWidget(m_pLabelTitle);
    m_pAddGroupBtn = new QPushButton(frame);
    m_pAddGroupBtn->setObjectName(QStringLiteral("m_pAddGroupBtn"));
    m_pAddGroupBtn->setFixedSize(24, 24);
    m_pAddGroupBtn->setIcon(QIcon(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/Add.png")));
    m_pAddGroupBtn->setIconSize(QSize(24, 24));
    m_pAddGroupBtn->setToolTip(tr("Add Group"));
    title->addWidget(m_pAddGroupBtn);
    m_pModifyGroupBtn =
        new QPushButton(QIcon(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/Edit.png")), tr("Modify"), frame);
    m_pModifyGroupBtn->setObjectName(QStringLiteral("m_pModifyGroupBtn"));
    m_pModifyGroupBtn->setFixedSize(80, 26);
    title->addWidget(m_pModifyGroupBtn);
    m_pRemoveGroupBtn =
        new QPushButton(QIcon(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/Delete.png")), tr("Remove"), frame);
    m_pRemoveGroupBtn->setObjectName(QStringLiteral("m_pRemoveGroupBtn"));
    m_pRemoveGroupBtn->setFixedSize(80, 26);
    title->addWidget(m_pRemoveGroupBtn);
    grid->addLayout(title, 0, 0);
    m_pLocationViewWidget = new OrkaGUIToolkit::CLocationViewWidget(frame);
    m_pLocationViewWidget->setObjectName(QStringLiteral("m_pLocationViewWidget"));
    m_pLocationViewWidget->setMinimumHeight(23);
    grid->addWidget(m_pLocationViewWidget, 1, 0);
    m_pGroupView = new CGroupTreeView(frame);
    m_pGroupView->SetRowButtonsShown(true);
    m_pGroupView->setObjectName(QStringLiteral("m_pGroupView"));
    grid->addWidget(m_pGroupView, 2, 0);
    setTabOrder(m_pAddGroupBtn, m_pModifyGroupBtn);
    setTabOrder(m_pModifyGroupBtn, m_pRemoveGroupBtn);
    setTabOrder(m_pRemoveGroupBtn, m_pGroupView);

    m_pGroupView->SetMultiSelection(true);
    m_pGroupView->SetGroupDragEnabled(true);
    m_pGroupView->setAcceptDrops(true);
    m_pGroupView->SetMimeFormat(QString::fromLatin1(kMimeFormat));
    m_pGroupView->setDragDropMode(QAbstractItemView::DragDrop);
    m_pGroupView->SetDragEnabled(true);

    connect(m_pAddGroupBtn, &QPushButton::clicked, this, &CImportGroupWidget::OnAddGroupBtnClicked);
    m_pModifyGroupBtn->hide();
    m_pRemoveGroupBtn->hide();
    // Registered by its qualified name so that the role can also travel through a queued
    // connection, which needs a known metatype.
    qRegisterMetaType<OrkaGUIToolkit::CItemDataRole>("OrkaGUIToolkit::CItemDataRole");
    // The role tells which part of the row was clicked. It is passed on as an int because the slot
    // compares it with the two row button roles.
    connect(m_pGroupView, &CGroupTreeView::SignalClicked, this,
            [this](const QModelIndex& index, OrkaGUIToolkit::CItemDataRole role) {
                OnGroupTreeItemRightClicked(index, static_cast<int>(role));
            });
    connect(m_pGroupView, &CGroupTreeView::SignalItemDoubleClicked, this, &CImportGroupWidget::OnTreeItemDoubleClicked);
    connect(m_pGroupView, &CGroupTreeView::SignalDrop, this, &CImportGroupWidget::OnDrop);
    // A right click is to go through OnTreeItemRightClicked, which enables or disables the name
    // action before it opens the menu.
    m_pGroupView->CloseDefaultContextMenu(true);
    connect(m_pGroupView, &CGroupTreeView::SignalItemRightClicked, this, &CImportGroupWidget::OnTreeItemRightClicked);

    m_pContextMenu = m_pGroupView->GetMenu();
    m_pContextMenu->addSeparator();
    m_pContextMenu->addAction(QIcon(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/Edit.png")), tr("Modify"), this,
                              &CImportGroupWidget::OnModifyGroupBtnClicked);
    m_pContextMenu->addAction(QIcon(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/Delete.png")), tr("Delete"),
                              this, &CImportGroupWidget::OnDelSelectedRows);
    // Kept as a member because SetKindModel renames, removes and adds it again, and
    // OnMenuTriggered compares it with sender().
    m_pUpdateNameAction = new QAction(tr("Update Camera Name"), this);
    connect(m_pUpdateNameAction, &QAction::triggered, this, &CImportGroupWidget::OnMenuTriggered);
    m_pContextMenu->addAction(m_pUpdateNameAction);

    m_pLocationViewWidget->SetView(m_pGroupView);
}

CImportGroupWidget::~CImportGroupWidget() = default;

bool CImportGroupWidget::HasGroupRight() { return HasGroupManagementRight(this, 1); }

// Switches the tree to another kind of element. The kind is stored first, and the name action is
// taken out and only put back for cameras and alarm inputs, with its text changed to match.
void CImportGroupWidget::SetKindModel(int kind, CBaseGroupMgrModel* model)
{
    m_iResourceKind = kind;
    m_pContextMenu->removeAction(m_pUpdateNameAction);
    if (kind == CameraKind || kind == AlarmInputKind) {
        m_pUpdateNameAction->setText(kind == CameraKind ? tr("Update Camera Name") : tr("Update Alarm Input Name"));
        m_pContextMenu->addAction(m_pUpdateNameAction);
    }
    // Otherwise the former model would still call OnRowsInserted, which would look up that model's
    // row numbers in the new one. It also avoids a double connection when the same model is set
    // again.
    if (m_pModel != nullptr)
        disconnect(m_pModel, &QAbstractItemModel::rowsInserted, this, &CImportGroupWidget::OnRowsInserted);
    m_pModel = model;
    if (m_pModel == nullptr)
        return;
    m_pGroupView->setModel(m_pModel);
    connect(m_pModel, &QAbstractItemModel::rowsInserted, this, &CImportGroupWidget::OnRowsInserted);
    m_pGroupView->setCurrentIndex(m_pModel->index(0, 0));
}

QModelIndex CImportGroupWidget::CurrentIndex() const { return m_pGroupView->currentIndex(); }

QModelIndexList CImportGroupWidget::SelectedIndexes() const
{
    // A view without a model has no selection model, which counts as nothing selected. Asking for
    // column 0 lists each selected row once.
    return m_pGroupView->selectionModel() ? m_pGroupView->selectionModel()->selectedRows(0) : QModelIndexList();
}

void CImportGroupWidget::SetCurrentIndex(const QModelIndex& index) { m_pGroupView->setCurrentIndex(index); }

void CImportGroupWidget::SetExpanded(const QModelIndex& index, bool expanded)
{
    m_pGroupView->setExpanded(index, expanded);
}

void CImportGroupWidget::SetOperateEnabled(bool enabled)
{
    m_bOperateEnabled = enabled;
    m_pAddGroupBtn->setEnabled(enabled);
    // Dragging follows the right as well.
    m_pGroupView->SetDragEnabled(enabled);
}

// Covers both orders in which a new group can show up. If its row was inserted while CreateGroup
// was still running, no ID was pending then, so the loop finds the row now. If the row comes
// later, the ID stays pending for OnRowsInserted. A pending ID of -1 means that nothing is
// awaited.
void CImportGroupWidget::MakeCurrentWhenListed(int groupID)
{
    m_iPendingGroupID = groupID;
    if (m_pModel == nullptr)
        return;
    // The row of a new group comes later; OnRowsInserted makes it current then.
    for (int row = 0; row < m_pModel->rowCount(); ++row)
        if (static_cast<int>(m_pModel->index(row, 0).data(GroupIDRole).toUInt()) == groupID) {
            m_pGroupView->setCurrentIndex(m_pModel->index(row, 0));
            m_iPendingGroupID = -1;
            return;
        }
}

// The selection model promises no order, while the handlers rely on first() and last() being the
// top and bottom selected rows of the tree.
QModelIndexList CImportGroupWidget::SortedSelection() const
{
    QModelIndexList rows = SelectedIndexes();
    std::sort(rows.begin(), rows.end(), IndexLess);
    return rows;
}

void CImportGroupWidget::OnAddGroupBtnClicked()
{
    // A group still pending from an earlier add is given up, so that its late row can't take over
    // the current place while a new name is being typed.
    m_iPendingGroupID = -1;
    if (m_pModel == nullptr || !HasGroupRight())
        return;
    CInputInfoDlg dialog(this);
    dialog.SetTitle(tr("Add Group"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (CGroupMgrInterface::GroupRef group = m_pModel->CreateGroup(dialog.GetInputText(), -1))
        MakeCurrentWhenListed(group->GetID());
}

void CImportGroupWidget::OnRowsInserted(const QModelIndex& parent, int first, int)
{
    // Inserted elements have a valid parent and are passed over, since only a top-level row can be
    // the awaited group. An ID that doesn't match stays pending.
    if (m_iPendingGroupID == -1 || parent.isValid())
        return;
    const QModelIndex row = m_pModel->index(first, 0);
    if (static_cast<int>(row.data(GroupIDRole).toUInt()) == m_iPendingGroupID) {
        m_pGroupView->setCurrentIndex(row);
        m_iPendingGroupID = -1;
    }
}

// Edits the current row: a top-level row is a group and gets a name dialog, a child row is an
// element and gets the dialog of its kind. The rights check comes last among the tests, so nobody
// is asked for a right when there is nothing to edit.
void CImportGroupWidget::OnModifyGroupBtnClicked()
{
    const QModelIndex current = CurrentIndex();
    if (m_pModel == nullptr || !current.isValid() || !HasGroupRight())
        return;
    if (!current.parent().isValid()) {
        const QVariant id = current.data(GroupIDRole);
        // A group with ID -1 can't be renamed. The role is read as unsigned, so -1 arrives as
        // 4294967295 and becomes -1 again through the cast.
        if (!id.isValid() || static_cast<int>(id.toUInt()) == -1)
            return;
        CInputInfoDlg dialog(this);
        dialog.SetTitle(tr("Modify Group"));
        dialog.SetInputText(current.data(GroupNameRole).toString());
        // Refused, the model tells why; the row keeps the stored name.
        if (dialog.exec() == QDialog::Accepted && !dialog.GetInputText().isEmpty())
            static_cast<void>(m_pModel->ModifyGroup(static_cast<int>(id.toUInt()), dialog.GetInputText()));
        return;
    }
    const bool camera = m_iResourceKind == CameraKind;
    const int id = current.data(camera ? CameraIDRole : AlarmInputIDRole).toInt();
    if (id == -1)
        return;
    if (camera) {
        // Cameras can only be looked up through the encode group model; with another model class
        // the cast gives null and no dialog opens. The rename callback captures the camera's ID
        // instead of its index, because an index could go stale while the dialog is open.
        auto* model = dynamic_cast<CEncodeGroupMgrModel*>(m_pModel);
        CGroupMgrInterface::CameraRef element =
            model ? model->GetCameraByIndex(current) : CGroupMgrInterface::CameraRef();
        if (!element)
            return;
        // The dialog writes the camera's connection parameters itself (with a
        // new name).
        CModifyCameraDlg dialog(this);
        dialog.SetTitle(tr("Modify Camera"));
        dialog.SetName(current.data().toString());
        dialog.SetCamera(element);
        // Refused, the model tells why and the dialog keeps what was typed.
        dialog.SetRename([this, id](const QString& name) { return m_pModel->ModifyCamera(id, name); });
        dialog.exec();
        return;
    }
    CInputInfoDlg dialog(this);
    dialog.SetTitle(tr("Modify Alarm Input"));
    dialog.SetInputText(current.data().toString());
    // An emptied name is treated like a cancelled dialog, so no element is stored without a name
    // from here.
    if (dialog.exec() == QDialog::Accepted && !dialog.GetInputText().isEmpty())
        static_cast<void>(m_pModel->ModifyAlarmInput(id, dialog.GetInputText()));
}

void CImportGroupWidget::OnTreeItemDoubleClicked(const QModelIndex&)
{
    // With several rows selected a double click does nothing, because the modify handler would
    // change just the current one.
    if (SelectedIndexes().size() == 1)
        OnModifyGroupBtnClicked();
}

// Deletes elements from their groups in three steps: it picks a row to be current afterwards,
// writes down the IDs, and then deletes by ID. A selected group stands for the elements in it and
// stays in the tree itself.
void CImportGroupWidget::OnDelSelectedRows()
{
    const QModelIndexList rows = SortedSelection();
    if (m_pModel == nullptr || rows.isEmpty() || !HasGroupRight())
        return;
    if (!rows.first().parent().isValid()) {
        if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
                tr("Information"),
                tr("The operation will only delete resources in the group, the group will be kept. Are you sure "
                   "want to delete?"),
                this) == 0)
            return;
        m_pGroupView->setCurrentIndex(rows.last());
    } else {
        // The current row moves to a neighbour that survives. With rows 2 to 4 selected in a group
        // of 6, row 5 becomes current; in a group of 5 there is no row 5, so it is row 1. If the
        // whole group is selected, neither neighbour exists and the group row is used. This has to
        // come before the deletion, while the indexes are still good.
        const QModelIndex last = rows.last();
        const QModelIndex first = rows.first();
        const QModelIndex after = last.sibling(last.row() + 1, 0);
        const QModelIndex before = first.row() > 0 ? first.sibling(first.row() - 1, 0) : QModelIndex();
        m_pGroupView->setCurrentIndex(after.isValid() ? after : before.isValid() ? before : first.parent());
    }
    const int idRole = m_iResourceKind == CameraKind ? CameraIDRole : AlarmInputIDRole;
    // IDs first: the rows go as the elements are deleted.
    std::vector<std::pair<int, int>> doomed; // (group, element)
    // A selected group adds its children and not itself: group 4 with elements 11 and 12 gives the
    // pairs (4, 11) and (4, 12). An element selected on its own takes its group ID from its parent
    // row.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (!it->parent().isValid()) {
            const int groupID = static_cast<int>(it->data(GroupIDRole).toUInt());
            for (int row = 0; row < m_pModel->rowCount(*it); ++row)
                doomed.emplace_back(groupID, m_pModel->index(row, 0, *it).data(idRole).toInt());
        } else {
            doomed.emplace_back(static_cast<int>(it->parent().data(GroupIDRole).toUInt()), it->data(idRole).toInt());
        }
    }
    // Each refusal is told by the model and leaves that element as stored;
    // the others still go (an element listed twice answers false the second time).
    for (const auto& entry : doomed) {
        if (m_iResourceKind == CameraKind)
            static_cast<void>(m_pModel->DeleteCameraFromGroup(entry.first, entry.second));
        else
            static_cast<void>(m_pModel->DeleteAlarmInputFromGroup(entry.first, entry.second));
    }
}

// Handles the buttons drawn in a row: the first deletes, the second modifies. The row is made
// current beforehand, because both handlers take no index and work from the selection or the
// current row.
void CImportGroupWidget::OnGroupTreeItemRightClicked(const QModelIndex& index, int role)
{
    if (!index.isValid())
        return;
    if (role == FirstButtonPixmapRole) {
        m_pGroupView->setCurrentIndex(index);
        OnDelSelectedRows();
    } else if (role == SecondButtonPixmapRole) {
        m_pGroupView->setCurrentIndex(index);
        OnModifyGroupBtnClicked();
    }
}

// Decides whether the name action applies to the clicked row and then opens the menu, in that
// order so that the menu shows the right state. A group row enables it without a look at its
// elements, as OnMenuTriggered passes over those that don't qualify.
void CImportGroupWidget::OnTreeItemRightClicked(const QModelIndex& index)
{
    if (!index.isValid() || m_pModel == nullptr)
        return;
    if (!index.parent().isValid()) {
        m_pUpdateNameAction->setEnabled(true);
    } else if (m_iResourceKind == CameraKind) {
        auto* model = dynamic_cast<CEncodeGroupMgrModel*>(m_pModel);
        CGroupMgrInterface::CameraRef camera = model ? model->GetCameraByIndex(index) : CGroupMgrInterface::CameraRef();
        // Channel type 2 rules out a name update, and so does a camera that can't be found.
        // OnMenuTriggered makes the same test, so the two have to be changed together.
        m_pUpdateNameAction->setEnabled(camera && camera->GetChannelType() != 2);
    } else if (m_iResourceKind == AlarmInputKind) {
        auto* model = dynamic_cast<CAlarmInputGroupMgrModel*>(m_pModel);
        CGroupMgrInterface::AlarmInputRef input =
            model ? model->GetAlarmInputByIndex(index) : CGroupMgrInterface::AlarmInputRef();
        // An input that can't be found gets state -1, which fails the test for 0 or 1 and leaves
        // the action disabled.
        const int state = input ? input->GetAlarmInputState() : -1;
        m_pUpdateNameAction->setEnabled(state == 0 || state == 1);
    }
    m_pGroupView->OnShowMenu(QCursor::pos());
}

// Fetches names from the devices for the selected elements and for those of selected groups.
// Successes are logged one by one, while failures are collected and told in a single notice at the
// end.
void CImportGroupWidget::OnMenuTriggered()
{
    if (sender() != m_pUpdateNameAction || m_pModel == nullptr)
        return;
    const QModelIndexList rows = SortedSelection();
    if (rows.isEmpty() || !HasGroupRight())
        return;
    const bool camera = m_iResourceKind == CameraKind;
    const int idRole = camera ? CameraIDRole : AlarmInputIDRole;
    // IDs are gathered before the first update, so a row that changes during the run can't disturb
    // the walk over the tree.
    std::vector<int> ids;
    for (const QModelIndex& row : rows) {
        if (!row.parent().isValid()) {
            for (int child = 0; child < m_pModel->rowCount(row); ++child)
                ids.push_back(m_pModel->index(child, 0, row).data(idRole).toInt());
        } else {
            ids.push_back(row.data(idRole).toInt());
        }
    }
    CPublicClientController* controller = CPublicClientController::Instance();
    QString text =
        (camera ? tr("Update camera name failed!") : tr("Update alarm input name failed!")) + " " + tr("Failed list:");
    bool failed = false;
    // Elements that are missing or don't qualify are left out silently and don't count as
    // failures. A failed one adds a line with its name and the reason to the text, and the loop
    // goes on with the next.
    for (int id : ids) {
        if (id == -1)
            continue;
        if (camera) {
            auto* model = dynamic_cast<CEncodeGroupMgrModel*>(m_pModel);
            CGroupMgrInterface::CameraRef element = model ? model->GetCamera(id) : CGroupMgrInterface::CameraRef();
            if (!element || element->GetChannelType() == 2)
                continue;
            const orka6300::WriteAnswer renamed = element->UpdateNameFromDevice();
            if (renamed) {
                if (controller)
                    controller->WriteEncodeCameraManageLog(CGroupMgrInterface::ElementRenamed,
                                                           element->GetCameraInfo());
                continue;
            }
            text += "\n" + Local(element->GetName()) + ": " + CPublicClientController::AnswerText(renamed);
        } else {
            auto* model = dynamic_cast<CAlarmInputGroupMgrModel*>(m_pModel);
            CGroupMgrInterface::AlarmInputRef element =
                model ? model->GetAlarmInput(id) : CGroupMgrInterface::AlarmInputRef();
            if (!element || (element->GetAlarmInputState() != 0 && element->GetAlarmInputState() != 1))
                continue;
            const orka6300::WriteAnswer renamed = element->UpdateNameFromDevice();
            if (renamed) {
                if (controller)
                    controller->WriteAlarmInputManageLog(CGroupMgrInterface::ElementRenamed,
                                                         element->GetAlarmInputInfo());
                continue;
            }
            text += "\n" + Local(element->GetName()) + ": " + CPublicClientController::AnswerText(renamed);
        }
        failed = true;
    }
    if (failed)
        CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(text, this);
}

// Takes a drop in one of two forms: groupRow -1 is a drop between groups, where row is the new
// place among them; otherwise groupRow is the receiving group and row the place inside it.
void CImportGroupWidget::OnDrop(int row, int groupRow)
{
    if (m_pModel == nullptr || !HasGroupRight())
        return;
    const int groups = m_pModel->rowCount();
    // A drop below the last group gives a row one past the end. With 3 groups, row 3 is cut to 2
    // so that the target is valid, yet MoveGroups gets the uncut 3. With no groups the result is
    // -1, which gives an invalid index and ends the drop.
    const QModelIndex target =
        groupRow == -1 ? m_pModel->index(std::min(row, groups - 1), 0) : m_pModel->index(groupRow, 0);
    const QModelIndexList rows = SortedSelection();
    if (!target.isValid() || rows.isEmpty())
        return;
    if (groupRow == -1) {
        MoveGroups(row, rows);
        return;
    }
    // The topmost selected row decides the source. If it is a group, it has no parent, and a drop
    // into a group does nothing.
    const QModelIndex source = rows.first().parent();
    if (source.isValid())
        MoveElements(source, target, row, rows);
}

// Moves the dragged groups in front of the target group, one after another. Groups are tracked by
// ID throughout, because each move changes the row numbers of others.
void CImportGroupWidget::MoveGroups(int targetRow, const QModelIndexList& rows)
{
    const QModelIndex target = m_pModel->index(targetRow, 0);
    // A row past the end has no group, and -1 then stands for the end of the list.
    const int targetID = target.isValid() ? static_cast<int>(target.data(GroupIDRole).toUInt()) : -1;
    const QPersistentModelIndex first(rows.first());
    std::vector<int> dragged;
    for (const QModelIndex& row : rows)
        dragged.push_back(row.parent().isValid() ? -1 : static_cast<int>(row.data(GroupIDRole).toUInt()));
    // The order is read anew for each group, since the previous move has changed it and a position
    // worked out from the old list would be off.
    for (int groupID : dragged) {
        std::vector<orka6300::CGroupManager::GroupRef> list;
        orka6300::GetGroupManager()->GetGroupList(list);
        std::vector<int> order;
        for (const auto& group : list)
            order.push_back(group->GetID());
        const int position = DeviceManagement::MovePosition(order, groupID, targetID);
        // An element row among the groups, or a move refused (told by the model).
        if (position == -1 || !m_pModel->SetGroupSequence(groupID, position))
            break;
    }
    // The persistent index follows the first dragged row to its new place; if the model dropped
    // that row, the current row is left as it is.
    if (first.isValid())
        m_pGroupView->setCurrentIndex(first);
}

namespace {

using MovedElements = std::vector<std::pair<int, QString>>;

// The camera or the alarm input rows of the group tree, read alike.
class CElementRows
{
public:
    // At most one of the two typed pointers is set, the one for the chosen kind. It stays null if
    // the model is of another class, which IsValid reports. ElementAt dereferences the pointer
    // without a test, so callers have to check IsValid first.
    CElementRows(CBaseGroupMgrModel* model, bool cameras)
        : m_model(model), m_cameras(cameras),
          m_cameraModel(cameras ? dynamic_cast<CEncodeGroupMgrModel*>(model) : nullptr),
          m_inputModel(cameras ? nullptr : dynamic_cast<CAlarmInputGroupMgrModel*>(model))
    {}
    bool IsValid() const { return m_cameras ? m_cameraModel != nullptr : m_inputModel != nullptr; }
    DeviceManagement::ImportKind Kind() const
    {
        return m_cameras ? DeviceManagement::ImportKind::Camera : DeviceManagement::ImportKind::AlarmInput;
    }
    // The row's element ID and name; -1 and the row's text for a row without one.
    std::pair<int, QString> ElementAt(const QModelIndex& row) const
    {
        if (m_cameras) {
            CGroupMgrInterface::CameraRef camera = m_cameraModel->GetCameraByIndex(row);
            return {camera ? camera->GetID() : -1, camera ? Local(camera->GetName()) : row.data().toString()};
        }
        CGroupMgrInterface::AlarmInputRef input = m_inputModel->GetAlarmInputByIndex(row);
        return {input ? input->GetID() : -1, input ? Local(input->GetName()) : row.data().toString()};
    }
    // The group's elements of this kind, in group order.
    std::vector<int> OrderIn(const orka6300::CGroupManager::GroupRef& group) const
    {
        std::vector<int> order;
        if (m_cameras) {
            std::vector<CGroupMgrInterface::CameraRef> list;
            group->GetCameraList(list);
            for (const auto& camera : list)
                order.push_back(camera->GetID());
        } else {
            std::vector<CGroupMgrInterface::AlarmInputRef> list;
            group->GetAlarmInputList(list);
            for (const auto& input : list)
                order.push_back(input->GetID());
        }
        return order;
    }
    ElementOutcome Move(int id, int sourceID, int targetID, int at) const
    {
        // A refusal is turned into an outcome instead of ending the move, so that the run can
        // report it under the element's name.
        const orka6300::WriteAnswer moved = m_cameras ? m_model->MoveCamera(id, sourceID, targetID, at)
                                                      : m_model->MoveAlarmInput(id, sourceID, targetID, at);
        return moved ? ElementOutcome::Success() : ElementFailure(moved);
    }

private:
    CBaseGroupMgrModel* const m_model;
    const bool m_cameras;
    CEncodeGroupMgrModel* const m_cameraModel;
    CAlarmInputGroupMgrModel* const m_inputModel;
};

// Each element before the reference element (-1: to the end) of its own
// group, in turn; stops at one the group no longer holds.
void ReorderInGroup(const CElementRows& rows, const orka6300::CGroupManager::GroupRef& group, int groupID,
                    const MovedElements& moved, int reference, DeviceManagement::CMoveRun& run)
{
    for (const auto& element : moved) {
        // The order is read again for each element, as the last move has changed it. With order 5,
        // 6, 7, 8 and elements 5 and 6 going before 8, the first move gives 6, 7, 5, 8 and the
        // second 7, 5, 6, 8, so the two keep their order.
        const int at = DeviceManagement::MovePosition(rows.OrderIn(group), element.first, reference);
        if (at == -1)
            break;
        run.Record(element.second, rows.Move(element.first, groupID, groupID, at));
    }
}

// The elements into another group from the position on, in their order.
void MoveIntoGroup(const CElementRows& rows, int sourceID, int targetID, int position, const MovedElements& moved,
                   DeviceManagement::CMoveRun& run)
{
    // The place goes up by one per attempted move, which keeps the elements in order. From
    // position 2, elements 7, -1 and 9 put 7 at 2, record the second as unavailable without using
    // up a place, and put 9 at 3.
    int at = position;
    for (const auto& element : moved) {
        if (element.first == -1) {
            run.Record(element.second, ElementOutcome::Unavailable());
            continue;
        }
        run.Record(element.second, rows.Move(element.first, sourceID, targetID, at));
        ++at;
    }
}

} // namespace

// Moves elements within a group or into another one and tells the result in one notice. It returns
// without a move if the source is neither a camera nor an alarm input group row, or if either
// group no longer exists.
void CImportGroupWidget::MoveElements(const QModelIndex& source, const QModelIndex& target, int position,
                                      const QModelIndexList& rows)
{
    const int kind = source.data(ItemKindRole).toInt();
    if (kind != CameraCategoryKind && kind != AlarmInputCategoryKind)
        return;
    // The kind comes from the source group's row here and not from m_iResourceKind, so the rows
    // are read as what their group holds.
    const CElementRows elementRows(m_pModel, kind == CameraCategoryKind);
    if (!elementRows.IsValid())
        return;
    const int sourceID = static_cast<int>(source.data(GroupIDRole).toUInt());
    const int targetID = static_cast<int>(target.data(GroupIDRole).toUInt());
    orka6300::CGroupManager::GroupRef sourceGroup = orka6300::GetGroupManager()->GetGroup(sourceID);
    orka6300::CGroupManager::GroupRef targetGroup = orka6300::GetGroupManager()->GetGroup(targetID);
    if (!sourceGroup || !targetGroup)
        return;

    // IDs and names are copied before the first move, because the plain indexes in rows can go
    // stale as soon as the model changes.
    MovedElements moved;
    for (const QModelIndex& row : rows)
        moved.push_back(elementRows.ElementAt(row));
    DeviceManagement::CMoveRun run(elementRows.Kind());
    // The target's own row may shift during the moves; the persistent index keeps track of it for
    // the selection afterwards.
    const QPersistentModelIndex targetRow(target);
    int selected = position;
    if (sourceID == targetID) {
        // The row at the drop place is turned into an element ID up front, since row numbers
        // change with each move while the ID doesn't. A place past the last row has no element and
        // gives -1, the end of the group.
        const QModelIndex referenceRow = m_pModel->index(position, 0, source);
        const int reference = referenceRow.isValid() ? elementRows.ElementAt(referenceRow).first : -1;
        ReorderInGroup(elementRows, sourceGroup, sourceID, moved, reference, run);
        // The row just before the drop place becomes current: place 4 gives row 3, and place 0
        // stays 0 instead of turning into -1.
        selected = std::max(0, position - 1);
    } else {
        MoveIntoGroup(elementRows, sourceID, targetID, position, moved, run);
    }
    if (targetRow.isValid())
        m_pGroupView->setCurrentIndex(m_pModel->index(selected, 0, targetRow));
    // The number of selected rows goes along with the recorded outcomes. An empty text means there
    // is nothing to tell, and no notice appears.
    const DeviceManagement::ImportNotice notice = run.Notice(rows.size());
    // An event too, as the next notice soon replaces the corner's.
    if (!notice.text.isEmpty())
        CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(notice.text, this);
}
