#pragma once

// The group tree on the right of the resource import page: the groups of one
// group manager model with their cameras or alarm inputs. Groups are added
// and renamed, elements renamed, deleted from their groups and moved within a
// group or into another by dragging, groups reordered by dragging, and
// element names reset to those their devices define. Every change needs the
// group management right.

#include <QModelIndex>
#include <QWidget>

#include "Base/Error.h"
#include "OrkaGUIToolkit/Views.h"
#include "logical/Common/WriteAnswer.h"
#include "ui/DeviceManagement/State/ImportState.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class CBaseGroupMgrModel;

namespace OrkaGUIToolkit {
class CLocationViewWidget;
}
class CGroupTreeView;

// How an element operation ended that the entity model turned down.
DeviceManagement::ElementOutcome ElementFailure(const orka6300::WriteAnswer& answer);
// The group management right of the user logged in; way 1 tells a refusal.
bool HasGroupManagementRight(QWidget* parent, int way);

class CImportGroupWidget : public QWidget
{
    Q_OBJECT

public:
    enum Kind
    {
        CameraKind = 0,
        AlarmInputKind = 2,
    };

    explicit CImportGroupWidget(QWidget* parent = nullptr);
    ~CImportGroupWidget() override;

    void SetKindModel(int kind, CBaseGroupMgrModel* model);
    QModelIndex CurrentIndex() const;
    QModelIndexList SelectedIndexes() const;
    void SetCurrentIndex(const QModelIndex& index);
    void SetExpanded(const QModelIndex& index, bool expanded);
    void SetOperateEnabled(bool enabled);
    // The group's row becomes current, now or when it is listed.
    void MakeCurrentWhenListed(int groupID);

    CGroupTreeView* GetGroupView() const { return m_pGroupView; }
    QMenu* GetContextMenu() const { return m_pContextMenu; }
    QAction* GetUpdateNameAction() const { return m_pUpdateNameAction; }
    QPushButton* GetAddGroupBtn() const { return m_pAddGroupBtn; }

public slots:
    void OnAddGroupBtnClicked();
    void OnDelSelectedRows();
    void OnModifyGroupBtnClicked();
    void OnTreeItemDoubleClicked(const QModelIndex& index);
    // row: the insert position (or the target top-level row for groups);
    // groupRow: the target group's top-level row, -1 when groups were dragged.
    void OnDrop(int row, int groupRow);
    void OnGroupTreeItemRightClicked(const QModelIndex& index, int role);
    void OnMenuTriggered();
    void OnRowsInserted(const QModelIndex& parent, int first, int last);
    void OnTreeItemRightClicked(const QModelIndex& index);

private:
    // Way 1: a refusal is told to the operator.
    bool HasGroupRight();
    QModelIndexList SortedSelection() const;
    void MoveElements(const QModelIndex& source, const QModelIndex& target, int position, const QModelIndexList& rows);
    void MoveGroups(int targetRow, const QModelIndexList& rows);

    QLabel* m_pLabelTitle = nullptr;
    QPushButton* m_pAddGroupBtn = nullptr;
    QPushButton* m_pModifyGroupBtn = nullptr;
    QPushButton* m_pRemoveGroupBtn = nullptr;
    OrkaGUIToolkit::CLocationViewWidget* m_pLocationViewWidget = nullptr;
    CGroupTreeView* m_pGroupView = nullptr;
    QMenu* m_pContextMenu = nullptr;
    QAction* m_pUpdateNameAction = nullptr;
    CBaseGroupMgrModel* m_pModel = nullptr;
    int m_iResourceKind = CameraKind;
    int m_iPendingGroupID = -1;
    bool m_bOperateEnabled = true;
};
