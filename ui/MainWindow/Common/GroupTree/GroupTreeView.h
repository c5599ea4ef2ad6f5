#pragma once

// The tree of groups and their members (cameras, alarm inputs, decode
// outputs). A multi-selection stays within one level: several groups, or
// several members of one group. Groups are dragged to reorder them and members
// within and between groups; the view never changes the model: a drop becomes
// a signal naming the insertion row and the group row, and the host moves.

#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>

#include "UiDataController/Widgets/ExpandTreeView.h"
#include "ui/MainWindow/Common/GroupTree/State/GroupTreeRules.h"

class CGroupTreeView : public UiDataController::CExpandTreeView
{
    Q_OBJECT

public:
    explicit CGroupTreeView(QWidget* parent = nullptr);

    void SetDragEnabled(bool enabled);
    void SetGroupDragEnabled(bool enabled) { m_groupDragEnabled = enabled; }
    bool IsGroupDragEnabled() const { return m_groupDragEnabled; }
    // true: extended selection; false: single selection.
    void SetMultiSelection(bool multi);
    // The format the view puts on its drags and accepts on drops.
    void SetMimeFormat(const QString& format) { m_mimeFormat = format; }
    QString GetMimeFormat() const { return m_mimeFormat; }

signals:
    void SignalItemRightClicked(const QModelIndex& index);
    void SignalItemDoubleClicked(const QModelIndex& index);
    // (row among the group's members, group row); group row -1: a group moved to top-level row `row`.
    void SignalDrop(int row, int groupRow);
    void SignalDragDropFromOther(int row, int groupRow);
    void SiganlItemRightOneClicked(const QModelIndex& index);
    void SiganlItemRightTwoClicked(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void RecordPress(const QPoint& pos);
    void ClearSelection();
    GroupTree::DropTarget DropTargetAt(const QPoint& pos) const;
    // The rows shown open under the parent, at every depth.
    QList<QPersistentModelIndex> ExpandedRows(const QModelIndex& parent) const;

    QPoint m_dragStartPos;
    QModelIndex m_pressIndex;
    bool m_groupDragEnabled = true;
    QString m_mimeFormat = QStringLiteral("Group/Stream");
};

// The row kind of an index of a group tree.
GroupTree::TreeRow GroupTreeRowOf(const QModelIndex& index);
