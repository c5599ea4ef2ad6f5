#pragma once

// Tree and table views whose rows can carry up to two buttons at their right
// end: the pixmaps of roles 212 and 213 (tips in roles 227 and 228). A click
// on one is reported with its role through SignalClicked instead of
// selecting.

#include <QList>
#include <QPair>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>

#include "OrkaGUIToolkit/Models/FilterModels.h"

namespace OrkaGUIToolkit {

class CTreeViewWithRightPixmapDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum { FirstButtonRole = 212, SecondButtonRole = 213, FirstTipRole = 227, SecondTipRole = 228 };

    explicit CTreeViewWithRightPixmapDelegate(QObject* parent = nullptr);

    // The buttons of the index inside the cell rectangle, left to right,
    // with their pixmap roles.
    static QList<QPair<int, QRect>> ButtonRects(const QRect& cell, const QModelIndex& index);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

class CTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit CTreeView(QWidget* parent = nullptr);

signals:
    void SignalClicked(const QModelIndex& index, OrkaGUIToolkit::CItemDataRole role);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class CTableView : public QTableView
{
    Q_OBJECT

public:
    explicit CTableView(QWidget* parent = nullptr);

signals:
    void SignalClicked(const QModelIndex& index, OrkaGUIToolkit::CItemDataRole role);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace OrkaGUIToolkit
