/*
 * Holds the chosen member as a pair of row numbers in m_choice and shows its name as the combo
 * box's single item. A choice comes from a press in the popup tree or from SetCurrentModelIndex.
 * After that the model's row signals are handed to m_choice, and Follow turns its answer into text
 * and a signal. Because row numbers go stale when rows move, the model connections made in
 * SetLocationModel are what keeps the choice on its member.
 */
#include "ui/MainWindow/Common/GroupTree/GroupComboBox.h"

#include <QAbstractItemView>
#include <QHeaderView>

#include "OrkaGUIToolkit/Views.h"

using GroupTree::ComboFollow;

CGroupComboBox::CGroupComboBox(QWidget* parent) : CLocationComboBox(parent, false)
{
    setEditable(false);
    m_pTreeView = new OrkaGUIToolkit::CTreeView;
    m_pTreeView->header()->hide();
    auto* container = new OrkaGUIToolkit::CFilterViewContainer(m_pTreeView, true, this, Qt::Popup);
    SetViewContainer(container);
    SetViewSize(-1, 300);
    connect(container, &OrkaGUIToolkit::CFilterViewContainer::SignalPressed, this, &CGroupComboBox::OnPressed);
}

void CGroupComboBox::SetLocationModel(QAbstractItemModel* model)
{
    // The old model's connections go first; otherwise changes in a model no longer shown would
    // still move the choice.
    for (const QMetaObject::Connection& c : m_modelConnections)
        disconnect(c);
    m_modelConnections.clear();
    CLocationComboBox::SetLocationModel(model);
    if (model == nullptr)
        return;
    m_modelConnections << connect(model, &QAbstractItemModel::rowsInserted, this, &CGroupComboBox::OnRowsInserted)
                       << connect(model, &QAbstractItemModel::rowsRemoved, this, &CGroupComboBox::OnRowsRemoved)
                       << connect(model, &QAbstractItemModel::dataChanged, this,
                                  [this](const QModelIndex& tl, const QModelIndex& br) { OnDataChanged(tl, br); });
}

QModelIndex CGroupComboBox::MemberIndex(int parentRow, int childRow) const
{
    QAbstractItemModel* model = LocationModel();
    // A row of -1 means nothing is chosen. It must be caught here: an invalid group index would
    // make the last call return a top-level row instead of a member. The pair (2, 3) gives the
    // fourth member of the third group.
    if (model == nullptr || parentRow == -1 || childRow == -1)
        return QModelIndex();
    return model->index(childRow, 0, model->index(parentRow, 0));
}

QModelIndex CGroupComboBox::CurrentModelIndex() const { return MemberIndex(m_choice.ParentRow(), m_choice.ChildRow()); }

void CGroupComboBox::ShowText(const QString& text)
{
    // Clearing first keeps the list at one item, so the shown name is at row 0, where
    // OnDataChanged rewrites it.
    clear();
    addItem(text, QVariant());
}

void CGroupComboBox::SetCurrentModelIndex(const QModelIndex& index)
{
    // A group row and an invalid index both have an invalid parent, whose row is -1, so this one
    // test turns both away.
    const int group = index.parent().row();
    if (group == -1 || !m_choice.Take(group, index.row()))
        return;
    // The text is set before the signal, so a slot that reads the box finds the new name.
    ShowText(index.data(Qt::DisplayRole).toString());
    view()->setCurrentIndex(view()->model()->index(0, 0));
    emit SignalCurrentIndexChanged(index);
}

void CGroupComboBox::Clear()
{
    m_choice.Clear();
    clear();
}

void CGroupComboBox::HidePopup() { hidePopup(); }

void CGroupComboBox::OnPressed(const QModelIndex& index)
{
    const int group = index.parent().row();
    // The popup stays open after a press on a top-level row, and the choice is not touched.
    if (group == -1) {
        emit SignalPressed(index);
        return;
    }
    hidePopup();
    const QString text = index.data(Qt::DisplayRole).toString();
    // The text is brought up to date before m_choice is asked. If Take then returns false, the
    // popup is closed and the name is right, but neither signal is sent.
    if (currentText() != text)
        ShowText(text);
    if (!m_choice.Take(group, index.row()))
        return;
    emit SignalPressed(index);
    emit SignalCurrentIndexChanged(index);
}

void CGroupComboBox::Follow(const ComboFollow& follow)
{
    // Only the text and the signal are dealt with here; m_choice is not changed. A cleared choice
    // is told by an invalid index.
    switch (follow.kind) {
    case ComboFollow::Nothing:
        break;
    case ComboFollow::Choose: {
        const QModelIndex member = MemberIndex(follow.parentRow, follow.childRow);
        ShowText(member.data(Qt::DisplayRole).toString());
        emit SignalCurrentIndexChanged(member);
        break;
    }
    case ComboFollow::Cleared:
        clear();
        emit SignalCurrentIndexChanged(QModelIndex());
        break;
    }
}

void CGroupComboBox::OnRowsInserted(const QModelIndex& parent, int first, int last)
{
    // For inserted groups the parent is invalid and its row is -1, which is how m_choice tells
    // groups from members.
    Follow(m_choice.RowsInserted(parent.row(), first, last));
}

void CGroupComboBox::OnRowsRemoved(const QModelIndex& parent, int first, int last)
{
    QAbstractItemModel* model = LocationModel();
    if (model == nullptr)
        return;
    // The signal comes after the rows are gone, so the counts are those left: removing rows 1 to 2
    // from a group of 5 passes 3.
    const bool firstGroupHasMembers = model->rowCount(model->index(0, 0)) > 0;
    Follow(m_choice.RowsRemoved(parent.row(), first, last, model->rowCount(parent), firstGroupHasMembers));
}

void CGroupComboBox::OnDataChanged(const QModelIndex& topLeft, const QModelIndex&)
{
    const QModelIndex current = CurrentModelIndex();
    if (!current.isValid() || topLeft != current)
        return;
    const QString text = current.data(Qt::DisplayRole).toString();
    // The item is renamed in place, so the choice stands and no change signal is sent.
    if (currentText() != text)
        setItemText(0, text);
}

void CGroupComboBox::OnItemRightClicked(QModelIndex&) {}

void CGroupComboBox::OnExpandStateChanged() {}
