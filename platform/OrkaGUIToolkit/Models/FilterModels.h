#pragma once

// Item models of the toolkit's look: the standard model, the role type the
// views report, two filter proxies and a proxy whose ticks follow the tree.

#include <functional>

#include <QIdentityProxyModel>
#include <QList>
#include <QMetaType>
#include <QRegExp>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

namespace OrkaGUIToolkit {

// The item data role a view reports with a click on a row's button.
enum CItemDataRole : int
{
};

class CStandardItemModel : public QStandardItemModel
{
    Q_OBJECT

public:
    explicit CStandardItemModel(QObject* parent = nullptr) : QStandardItemModel(parent) {}

public slots:
    // Removes every row; the columns and their header data stay.
    void OnRemoveAllRows() { removeRows(0, rowCount()); }
};

// A sort and filter proxy whose filter either keeps (mode 0) or hides
// (mode 1) the rows that match.
class CSortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CSortFilterModel(QObject* parent = nullptr);
    void SetFilterMode(int mode);
    int GetFilterMode() const { return m_mode; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int m_mode = 0;
};

// Keeps the rows where any column's text matches the custom filter (an
// empty pattern keeps all); a parent stays while one of its children does.
class CMutilColumnFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CMutilColumnFilterProxyModel(QObject* parent = nullptr);
    void SetCoustomFilter(const QRegExp& filter);
    QRegExp GetCoustomFilter() const { return m_filter; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool RowMatches(int sourceRow, const QModelIndex& sourceParent) const;

    QRegExp m_filter;
};

// Ticks that follow the tree: a row with checkable children shows their
// state (ticked when all are, partly when some are), and ticking or clearing
// it ticks or clears each of them, down to the leaves. Only the rows this
// proxy shows take part, so a row that a filter below hides is never ticked
// through its parent. A row without checkable children keeps its own state,
// unless it is a group: that has no tick box then, as it would tick nothing.
class CCheckTreeModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit CCheckTreeModel(QObject* parent = nullptr);
    void setSourceModel(QAbstractItemModel* source) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Which rows are groups (rows standing for what is under them).
    void SetGroupTest(std::function<bool(const QModelIndex&)> isGroup) { m_isGroup = std::move(isGroup); }

private:
    bool IsGroup(const QModelIndex& index) const;
    // A group with no checkable row under it.
    bool IsEmptyGroup(const QModelIndex& index) const;
    // The children's state, or -1 when no child is checkable.
    int ChildrenState(const QModelIndex& index) const;
    // The rows above the index show a state of their children: they change with it.
    void TellAncestors(const QModelIndex& index);

    QList<QMetaObject::Connection> m_connections;
    bool m_writing = false;
    std::function<bool(const QModelIndex&)> m_isGroup;
};

// The next index after `from` (depth first, wrapping round to the first
// row; from the first row when `from` is invalid) whose display text holds
// the text, case-insensitive; `from` itself is found last. Invalid when
// nothing matches or the text is empty.
QModelIndex FindNextMatch(const QAbstractItemModel* model, const QModelIndex& from, const QString& text);

} // namespace OrkaGUIToolkit

Q_DECLARE_METATYPE(OrkaGUIToolkit::CItemDataRole)
