#pragma once

// Tree and table views whose rows can carry up to two buttons at their right
// end: the pixmaps of roles 212 and 213 (tips in roles 227 and 228). A click
// on one is reported with its role through SignalClicked instead of
// selecting. A header section whose role 162 is true carries a check box
// that ticks every row (CCheckHeaderView).

#include <QList>
#include <QHeaderView>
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
    enum
    {
        FirstButtonRole = 212,
        SecondButtonRole = 213,
        FirstTipRole = 227,
        SecondTipRole = 228
    };

    explicit CTreeViewWithRightPixmapDelegate(QObject* parent = nullptr);

    // false: the rows' buttons are neither drawn nor given tips (the names
    // keep their cells' whole width and their cut-name tips).
    void SetButtonsShown(bool shown) { m_buttons = shown; }
    bool IsButtonsShown() const { return m_buttons; }

    // The buttons of the index inside the cell rectangle, left to right,
    // with their pixmap roles.
    static QList<QPair<int, QRect>> ButtonRects(const QRect& cell, const QModelIndex& index);

    // The index's text as the cell shows it: whole when it fits; in a view
    // whose elide mode is Qt::ElideMiddle, cut in its middle with the end kept
    // (ElideKeepingEnd); otherwise cut as the view says.
    QString ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // The buttons drawn in the cell: none while they are hidden.
    QList<QPair<int, QRect>> ShownButtons(const QRect& cell, const QModelIndex& index) const;
    // Of an option the item's data is in: the width its text may take.
    static int TextRoom(const QStyleOptionViewItem& option, const QList<QPair<int, QRect>>& buttons);
    static QString ShownText(const QStyleOptionViewItem& option, const QList<QPair<int, QRect>>& buttons);

    bool m_buttons = true;
};

// A horizontal header whose sections with role 162 set show a box for the
// check state (role 10) of the rows' cells below: a click on it ticks or
// clears every checkable cell of the column (top-level rows and their
// children), and the box follows the cells: ticked when all are, partly
// when some are. The state is written back to the header's role 10. With
// the automatic ticking off, a click only reports the box's state
// (SignalHeadClicked) and its owner decides.
class CCheckHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    enum
    {
        HeaderCheckableRole = 162
    };

    explicit CCheckHeaderView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    bool IsSectionCheckable(int section) const;
    Qt::CheckState GetSectionCheckState(int section) const;
    // Ticks (or clears) every checkable cell of the column.
    void SetSectionChecked(int section, bool checked);
    // Where the box of the section is drawn, in header coordinates.
    QRect CheckBoxRect(int section) const;
    void SetAutoCheck(bool automatic) { m_autoCheck = automatic; }
    bool IsAutoCheck() const { return m_autoCheck; }

signals:
    void SignalHeadClicked(Qt::CheckState state);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Recount();
    void OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);

    QMap<int, Qt::CheckState> m_states;
    QList<QMetaObject::Connection> m_connections;
    bool m_applying = false;
    bool m_autoCheck = true;
};

class CTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit CTreeView(QWidget* parent = nullptr);

    // The rows' buttons are drawn and clicked only in a tree that handles
    // them (SignalClicked); off by default, so that a tree that only picks
    // rows of a shared model shows no button that does nothing.
    void SetRowButtonsShown(bool shown);

    // The row's text as the row shows it, cut as its delegate cuts it.
    QString ShownText(const QModelIndex& index) const;

signals:
    void SignalClicked(const QModelIndex& index, OrkaGUIToolkit::CItemDataRole role);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_rowButtons = false;
};

// A section whose horizontal header data holds a width under role 164 is
// that wide, now and whenever the header's data changes.
class CTableView : public QTableView
{
    Q_OBJECT

public:
    enum
    {
        ColumnWidthRole = 164
    };

    explicit CTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

signals:
    void SignalClicked(const QModelIndex& index, OrkaGUIToolkit::CItemDataRole role);
    // The left button let go over a row, after the view has handled it.
    void SignalClickRelease(const QModelIndex& index);
    // An edit of the cell ended and its text is in the model.
    void SignalEditingFinished(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void commitData(QWidget* editor) override;

private:
    void ApplyColumnWidths();

    QList<QMetaObject::Connection> m_widthConnections;
};

} // namespace OrkaGUIToolkit
