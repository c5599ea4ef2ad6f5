/*
 * Keeps a tree opened as its model fills. setModel opens the rows already there, rowsInserted
 * those that come later, and both menu actions end in SetAllExpand. A right click goes through
 * OnShowMenu, which a host may also call itself.
 */
#include "ExpandTreeView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

namespace UiDataController {

CExpandTreeView::CExpandTreeView(QWidget* parent) : CTreeView(parent), m_pMenu(new QMenu(this))
{
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Names of one device differ at their ends: a cut name keeps its end.
    setTextElideMode(Qt::ElideMiddle);
    m_pExpandAction = m_pMenu->addAction(tr("Expand All"));
    m_pCollapseAction = m_pMenu->addAction(tr("Collapse All"));
    connect(m_pExpandAction, &QAction::triggered, this, &CExpandTreeView::OnMenuTriggered);
    connect(m_pCollapseAction, &QAction::triggered, this, &CExpandTreeView::OnMenuTriggered);
}

void CExpandTreeView::setModel(QAbstractItemModel* model)
{
    QTreeView::setModel(model);
    expandAll();
}

void CExpandTreeView::OnShowMenu(const QPoint& globalPos) { m_pMenu->popup(globalPos); }

void CExpandTreeView::SetAllExpand(bool expand)
{
    if (expand)
        expandAll();
    else
        collapseAll();
}

void CExpandTreeView::OnMenuTriggered()
{
    // An action that a host added to this menu matches neither pointer and changes nothing here.
    if (sender() == m_pExpandAction)
        SetAllExpand(true);
    else if (sender() == m_pCollapseAction)
        SetAllExpand(false);
}

void CExpandTreeView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QTreeView::rowsInserted(parent, start, end);
    // A parent the user had closed opens again when a child arrives; an invalid parent is the
    // root, which has no row to open.
    if (parent.isValid())
        expand(parent);
    // The range includes end; a row may arrive with children already below it, hence the
    // recursion.
    for (int row = start; row <= end; ++row)
        expandRecursively(model()->index(row, 0, parent));
}

void CExpandTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_defaultMenuClosed || model() == nullptr)
        return;
    OnShowMenu(event->globalPos());
}

} // namespace UiDataController
