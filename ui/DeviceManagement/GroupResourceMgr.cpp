#include "ui/DeviceManagement/GroupResourceMgr.h"

#include <algorithm>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/LocationWidgets.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/PublicClientController.h"
#include "ui/DeviceManagement/PanelForm.h"
#include "ui/MainWindow/Common/InputInfoDlg.h"

using namespace UiDataController;

namespace {

enum
{
    kGroupManagement = 301,
};

const char kLoading[] = ":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif";

bool Allowed(QWidget* parent, int way)
{
    CPublicClientController* controller = CPublicClientController::Instance();
    return controller != nullptr && controller->CheckOtherOperRight(kGroupManagement, parent, way);
}

bool IsCategoryRow(const QModelIndex& index)
{
    const int kind = index.data(ItemKindRole).toInt();
    return index.isValid() && (kind == CameraCategoryKind || kind == 2 || kind == 3);
}

} // namespace

CGroupResourceModel::CGroupResourceModel(QObject* parent) : CGroupMgrModel(parent) {}

int CGroupResourceModel::rowCount(const QModelIndex& parent) const
{
    return IsCategoryRow(parent) ? 0 : CGroupMgrModel::rowCount(parent);
}

bool CGroupResourceModel::hasChildren(const QModelIndex& parent) const
{
    return IsCategoryRow(parent) ? false : CGroupMgrModel::hasChildren(parent);
}

CGroupResourceMgr::CGroupResourceMgr(QWidget* parent) : QFrame(parent)
{
    QGridLayout* grid =
        DeviceManagement::BuildPanelForm(this, "CGroupResourceMgr", QSize(279, 660), QMargins(6, 5, 6, 9));
    QWidget* widget = grid->parentWidget();
    auto text = [](const char* source) { return QCoreApplication::translate("CGroupResourceMgr", source); };
    m_pAddGroupBtn = new OrkaGUIToolkit::CPushButton(widget);
    m_pAddGroupBtn->setObjectName(QStringLiteral("m_pAddGroupBtn"));
    m_pAddGroupBtn->setFixedSize(100, 24);
    m_pAddGroupBtn->setFlat(true);
    m_pAddGroupBtn->setIcon(QIcon(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/AddGroup.png")));
    m_pAddGroupBtn->setText(text("Add Group"));
    m_pAddGroupBtn->setToolTip(text("Add Group"));
    grid->addWidget(m_pAddGroupBtn, 0, 0);
    m_pDeleteGroupBtn = new OrkaGUIToolkit::CPushButton(widget);
    m_pDeleteGroupBtn->setObjectName(QStringLiteral("m_pDeleteGroupBtn"));
    m_pDeleteGroupBtn->setFixedSize(110, 24);
    m_pDeleteGroupBtn->setFlat(true);
    m_pDeleteGroupBtn->setIcon(QIcon(QStringLiteral(":/Orka6300/Icon/Images/Public/Icon/DeleteGroup.png")));
    m_pDeleteGroupBtn->setText(text("Delete Group"));
    m_pDeleteGroupBtn->setToolTip(text("Delete Group"));
    grid->addWidget(m_pDeleteGroupBtn, 0, 1);
    m_pLocationViewWidget = new OrkaGUIToolkit::CLocationViewWidget(widget);
    m_pLocationViewWidget->setObjectName(QStringLiteral("m_pLocationViewWidget"));
    m_pLocationViewWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pLocationViewWidget->setMinimumHeight(23);
    grid->addWidget(m_pLocationViewWidget, 1, 0, 1, 3);
    auto* tree = new OrkaGUIToolkit::CTreeView(widget);
    tree->setObjectName(QStringLiteral("m_pGroupTreeView"));
    tree->header()->hide();
    m_pGroupTreeView = tree;
    grid->addWidget(m_pGroupTreeView, 2, 0, 1, 3);

    m_bOperateRight = Allowed(this, 0);
    m_pGroupTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);

    connect(m_pAddGroupBtn, &QPushButton::clicked, this, &CGroupResourceMgr::OnAddGroupBtnClicked);
    connect(m_pDeleteGroupBtn, &QPushButton::clicked, this, &CGroupResourceMgr::OnDeleteGroupBtnClicked);
    m_pLocationViewWidget->SetView(m_pGroupTreeView);
    connect(this, &CGroupResourceMgr::SignalDeleteGroup, this, &CGroupResourceMgr::OnDeleteGroup,
            Qt::BlockingQueuedConnection);
}

void CGroupResourceMgr::ConnectTreeModel(bool connectIt)
{
    QAbstractItemModel* model = m_pGroupTreeView->model();
    if (model == nullptr)
        return;
    if (connectIt) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &CGroupResourceMgr::OnRowsInserted);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &CGroupResourceMgr::OnRowsRemoved);
        connect(m_pGroupTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &CGroupResourceMgr::OnGroupTreeSelectionChanged);
    } else {
        disconnect(model, &QAbstractItemModel::rowsInserted, this, &CGroupResourceMgr::OnRowsInserted);
        disconnect(model, &QAbstractItemModel::rowsRemoved, this, &CGroupResourceMgr::OnRowsRemoved);
        disconnect(m_pGroupTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   &CGroupResourceMgr::OnGroupTreeSelectionChanged);
    }
}

void CGroupResourceMgr::SetGroupMgrModel(CBaseGroupMgrModel* model)
{
    if (model == nullptr)
        return;
    ConnectTreeModel(false);
    if (m_pModel == nullptr)
        m_pModel = new CGroupResourceModel(this);
    m_pGroupTreeView->setModel(m_pModel);
    ConnectTreeModel(true);
    m_pGroupTreeView->setCurrentIndex(m_pModel->index(0, 0));
}

void CGroupResourceMgr::SetCurrentIndex(const QModelIndex& index)
{
    if (index.isValid() && m_pGroupTreeView->selectionModel() != nullptr)
        m_pGroupTreeView->setCurrentIndex(index);
}

QModelIndex CGroupResourceMgr::CurrentIndex() const
{
    return m_pGroupTreeView->currentIndex();
}

void CGroupResourceMgr::SetOperateEnabled(bool enabled)
{
    m_bOperateRight = enabled;
    m_pGroupTreeView->setDragEnabled(enabled);
    m_pAddGroupBtn->setEnabled(enabled);
    m_pDeleteGroupBtn->setEnabled(enabled);
}

void CGroupResourceMgr::OnGroupTreeSelectionChanged()
{
    QModelIndex index = m_pGroupTreeView->currentIndex();
    if (!index.isValid()) {
        emit SignalGroupResourceItemClicked(static_cast<unsigned int>(-1), -1);
        return;
    }
    int row = -1;
    if (index.parent().isValid()) {
        row = index.row();
        index = index.parent();
    }
    const QVariant id = index.data(GroupIDRole);
    if (id.isValid())
        emit SignalGroupResourceItemClicked(id.toUInt(), row);
}

void CGroupResourceMgr::OnAddGroupBtnClicked()
{
    if (!Allowed(this, 1) || m_pModel == nullptr)
        return;
    m_newGroupId = -1;
    CInputInfoDlg dialog(this);
    dialog.SetTitle(tr("Add Group"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (CGroupMgrInterface::GroupRef group = m_pModel->CreateGroup(dialog.GetInputText(), -1)) {
        m_newGroupId = group->GetID();
        // The row may already stand when the model follows synchronously.
        const QModelIndexList hits =
            m_pModel->match(m_pModel->index(0, 0), GroupIDRole, m_newGroupId, 1, Qt::MatchExactly);
        if (!hits.isEmpty()) {
            m_pGroupTreeView->setCurrentIndex(hits.first());
            m_newGroupId = -1;
        }
    }
}

void CGroupResourceMgr::OnDeleteGroupBtnClicked()
{
    if (!Allowed(this, 1) || m_pModel == nullptr)
        return;
    QModelIndexList rows = m_pGroupTreeView->selectionModel()->selectedRows(0);
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    if (rows.isEmpty())
        return;
    int rowAbove = rows.first().row() - 1;
    QList<int> ids;
    for (int i = rows.size() - 1; i >= 0; --i) {
        const QVariant id = rows[i].data(GroupIDRole);
        if (id.isValid() && !rows[i].parent().isValid())
            ids << id.toInt();
    }
    if (ids.isEmpty())
        return;
    if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
            tr("Information"), tr("This operation will delete all resources in the group, are you sure to delete?"),
            this) == 0)
        return;
    m_pendingDeletes = ids;
    OrkaGUIToolkit::CWaitWatcher::Instance()->RunPageWorkerInWaitDialog(
        this, &CGroupResourceMgr::WaitForDeleteGroupFinished, this, QLatin1String(kLoading), tr("Processing..."),
        false);
    if (rowAbove < 0)
        rowAbove = 1;
    SetCurrentIndex(m_pModel->index(rowAbove, 0));
}

void CGroupResourceMgr::WaitForDeleteGroupFinished()
{
    for (int id : m_pendingDeletes)
        emit SignalDeleteGroup(id);
}

void CGroupResourceMgr::OnDeleteGroup(int groupId)
{
    if (m_pModel != nullptr)
        m_pModel->DeleteGroup(groupId);
}

void CGroupResourceMgr::OnRowsInserted(const QModelIndex& parent, int first, int)
{
    if (m_newGroupId == -1 || parent.isValid())
        return;
    const QModelIndex row = m_pModel->index(first, 0);
    const QVariant id = row.data(GroupIDRole);
    if (id.isValid() && id.toInt() == m_newGroupId) {
        m_pGroupTreeView->setCurrentIndex(row);
        m_newGroupId = -1;
    }
}

void CGroupResourceMgr::OnRowsRemoved(const QModelIndex& parent, int, int)
{
    if (parent.isValid())
        return;
    const QModelIndex current = m_pGroupTreeView->currentIndex();
    if (current.isValid())
        m_pGroupTreeView->setCurrentIndex(current);
}
