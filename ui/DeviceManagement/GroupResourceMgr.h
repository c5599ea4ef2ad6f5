#pragma once

// The group tree page of the device management module's Group tab: the
// groups of the installation with their channel and alarm input rows, a
// location filter and the "Add Group" and "Delete Group" buttons. From it the
// operator creates groups by name or from devices, renames, deletes and
// reorders them, and picks the group whose resources the module shows. Every
// change goes through the group manage operations of the tree's model; the
// page adds the questions, the wait dialog and the import bookkeeping.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include <QFrame>
#include <QItemSelection>
#include <QList>

#include "UiDataController/Models/GroupMgrModels.h"
#include "ui/DeviceManagement/State/ResourceMgrState.h"

class QAction;
class QMenu;
class CDeviceListModel;
class CGroupTreeView;

namespace OrkaGUIToolkit {
class CLocationViewWidget;
class CPushButton;
} // namespace OrkaGUIToolkit

// The group manager model with its category rows shown without children.
class CGroupResourceModel : public CGroupMgrModel
{
    Q_OBJECT

public:
    explicit CGroupResourceModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
};

class CGroupResourceMgr : public QFrame
{
    Q_OBJECT

public:
    explicit CGroupResourceMgr(QWidget* parent = nullptr);

    // The model whose import results the page follows; the tree gets a model of its own.
    void SetGroupMgrModel(CBaseGroupMgrModel* model);
    void SetCurrentIndex(const QModelIndex& index);
    QModelIndex CurrentIndex() const;
    void SetOperateEnabled(bool enabled);

    // How long an import from devices waits for the devices' results.
    void SetImportTimeout(int milliseconds) { m_importTimeoutMs = milliseconds; }

    CGroupTreeView* GroupTree() const { return m_pGroupTreeView; }
    CGroupResourceModel* Model() const { return m_pModel; }
    QMenu* Menu() const { return m_pMenu; }
    OrkaGUIToolkit::CPushButton* AddGroupButton() const { return m_pAddGroupBtn; }
    OrkaGUIToolkit::CPushButton* DeleteGroupButton() const { return m_pDeleteGroupBtn; }

signals:
    // The current group and its current category row (-1: the group row;
    // (-1, -1): nothing current).
    void SignalGroupResourceItemClicked(unsigned int groupId, int row);
    void SignalDeviceToGroup(unsigned int deviceId, const std::string& pluginId, int category);
    void SignalDeleteGroup(int groupId);

private slots:
    void OnAddGroupBtnClicked();
    void OnDeleteGroupBtnClicked();
    void OnGroupTreeSelectionChanged();
    void OnGroupTreeItemDeleteRectClicked(const QModelIndex& index);
    void OnGroupTreeItemRightClicked(const QModelIndex& index);
    void OnMenuTriggered();
    void OnGroupTreeItemDoubleClicked(const QModelIndex& index);
    void OnDrop(int row, int groupRow);
    void OnDeviceImportGroupSucceed(CBaseGroupMgrModel::DeviceImportGroupResult result);
    void OnDeviceImportGroupFailed(CBaseGroupMgrModel::DeviceImportGroupResult result);
    void OnRowsInserted(const QModelIndex& parent, int first, int last);
    void OnRowsRemoved(const QModelIndex& parent, int first, int last);
    void OnDeviceToGroup(unsigned int deviceId, const std::string& pluginId, int category);
    void OnDeleteGroup(int groupId);

private:
    void WaitForDeviceToGroupFinished();
    void WaitForDeleteGroupFinished();
    void ConnectTreeModel(bool connectIt);
    void DeleteCurrentGroup();
    void RenameGroup(const QModelIndex& index);
    void MoveCurrentGroup(int step);
    void SelectGroupAt(int groupId, int row);
    bool AskDelete();
    void Report();

    CGroupTreeView* m_pGroupTreeView = nullptr;
    OrkaGUIToolkit::CLocationViewWidget* m_pLocationViewWidget = nullptr;
    OrkaGUIToolkit::CPushButton* m_pAddGroupBtn = nullptr;
    OrkaGUIToolkit::CPushButton* m_pDeleteGroupBtn = nullptr;
    CGroupResourceModel* m_pModel = nullptr;
    QMenu* m_pMenu = nullptr;
    QAction* m_pMoveUpAction = nullptr;
    QAction* m_pMoveDownAction = nullptr;
    QAction* m_pNewAction = nullptr;
    QAction* m_pRenameAction = nullptr;
    QAction* m_pDeleteAction = nullptr;
    CDeviceListModel* m_pDeviceModel = nullptr;
    QList<int> m_pendingDeletes;
    // A delete of m_pendingDeletes was refused (told by the model): the rest stay.
    std::atomic<bool> m_deleteRefused{false};
    // The import run is read by the worker, which waits for its results.
    std::mutex m_importMutex;
    std::condition_variable m_importAnswered;
    DeviceManagement::GroupImportRun m_importRun;
    int m_importTimeoutMs = 15000;
    // The group whose row is awaited to become current (made or moved), -1 for none.
    int m_newGroupId = -1;
    bool m_bOperateRight = false;
};
