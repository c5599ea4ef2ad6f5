#pragma once

// The group tree page of the device management module's Group tab: the
// groups of the installation with their channel and alarm input rows, a
// location filter and the "Add Group" and "Delete Group" buttons. Every
// change goes through the group manage operations of the tree's model.

#include <QFrame>
#include <QItemSelection>
#include <QList>

#include "ui/DeviceManagement/Model/GroupMgrModels.h"

class QTreeView;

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

    QTreeView* GroupTree() const { return m_pGroupTreeView; }
    CGroupResourceModel* Model() const { return m_pModel; }
    OrkaGUIToolkit::CPushButton* AddGroupButton() const { return m_pAddGroupBtn; }
    OrkaGUIToolkit::CPushButton* DeleteGroupButton() const { return m_pDeleteGroupBtn; }

signals:
    // The current group and its current category row (-1: the group row;
    // (-1, -1): nothing current).
    void SignalGroupResourceItemClicked(unsigned int groupId, int row);
    void SignalDeleteGroup(int groupId);

private slots:
    void OnAddGroupBtnClicked();
    void OnDeleteGroupBtnClicked();
    void OnGroupTreeSelectionChanged();
    void OnRowsInserted(const QModelIndex& parent, int first, int last);
    void OnRowsRemoved(const QModelIndex& parent, int first, int last);
    void OnDeleteGroup(int groupId);

private:
    void WaitForDeleteGroupFinished();
    void ConnectTreeModel(bool connectIt);

    QTreeView* m_pGroupTreeView = nullptr;
    OrkaGUIToolkit::CLocationViewWidget* m_pLocationViewWidget = nullptr;
    OrkaGUIToolkit::CPushButton* m_pAddGroupBtn = nullptr;
    OrkaGUIToolkit::CPushButton* m_pDeleteGroupBtn = nullptr;
    CGroupResourceModel* m_pModel = nullptr;
    QList<int> m_pendingDeletes;
    int m_newGroupId = -1;
    bool m_bOperateRight = false;
};
