#pragma once

// A combo box whose drop-down is a filterable tree of groups and their
// members. Pressing a member chooses it; pressing a group (or the hosts'
// "Clear" row) only reports the press. The choice follows the model's row
// insertions, removals and name changes.

#include <QModelIndex>

#include "OrkaGUIToolkit/LocationWidgets.h"
#include "ui/MainWindow/Common/GroupTree/State/GroupComboChoice.h"

namespace OrkaGUIToolkit {
class CTreeView;
}

class CGroupComboBox : public OrkaGUIToolkit::CLocationComboBox
{
    Q_OBJECT

public:
    explicit CGroupComboBox(QWidget* parent = nullptr);

    void SetLocationModel(QAbstractItemModel* model) override;
    // Invalid while nothing is chosen.
    QModelIndex CurrentModelIndex() const;
    // Chooses a member; a group row or an invalid index changes nothing.
    void SetCurrentModelIndex(const QModelIndex& index);
    // Nothing chosen, nothing shown; no signal.
    void Clear();
    void HidePopup();

    OrkaGUIToolkit::CTreeView* GetTreeView() const { return m_pTreeView; }

signals:
    void SignalPressed(const QModelIndex& index);
    // The choice changed; invalid: nothing is chosen any more.
    void SignalCurrentIndexChanged(const QModelIndex& index);

protected slots:
    void OnPressed(const QModelIndex& index);
    void OnRowsInserted(const QModelIndex& parent, int first, int last);
    void OnRowsRemoved(const QModelIndex& parent, int first, int last);
    void OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void OnItemRightClicked(QModelIndex& index);
    void OnExpandStateChanged();

private:
    void ShowText(const QString& text);
    QModelIndex MemberIndex(int parentRow, int childRow) const;
    void Follow(const GroupTree::ComboFollow& follow);

    GroupTree::GroupComboChoice m_choice;
    OrkaGUIToolkit::CTreeView* m_pTreeView = nullptr;
    QList<QMetaObject::Connection> m_modelConnections;
};
