#include "OrkaGUIToolkit/Views.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace OrkaGUIToolkit {

namespace {

constexpr int kButtonSize = 16;
constexpr int kButtonGap = 4;

// The role of the row button under the point, or 0.
int ButtonAt(QAbstractItemView* view, const QPoint& pos, QModelIndex& index)
{
    index = view->indexAt(pos);
    if (!index.isValid())
        return 0;
    for (const auto& button : CTreeViewWithRightPixmapDelegate::ButtonRects(view->visualRect(index), index))
        if (button.second.contains(pos))
            return button.first;
    return 0;
}

// A left press on a row button: reported, and the press goes no further.
template <class Report>
bool PressedRowButton(QAbstractItemView* view, QMouseEvent* event, Report report)
{
    QModelIndex index;
    const int role = event->button() == Qt::LeftButton ? ButtonAt(view, event->pos(), index) : 0;
    if (role == 0)
        return false;
    report(index, CItemDataRole(role));
    event->accept();
    return true;
}

} // namespace

CTreeViewWithRightPixmapDelegate::CTreeViewWithRightPixmapDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    qRegisterMetaType<OrkaGUIToolkit::CItemDataRole>("OrkaGUIToolkit::CItemDataRole");
}

QList<QPair<int, QRect>> CTreeViewWithRightPixmapDelegate::ButtonRects(const QRect& cell, const QModelIndex& index)
{
    QList<int> roles;
    for (int role : {int(FirstButtonRole), int(SecondButtonRole)})
        if (!index.data(role).value<QPixmap>().isNull() || !index.data(role).value<QIcon>().isNull())
            roles << role;
    QList<QPair<int, QRect>> rects;
    int right = cell.right() - kButtonGap;
    for (int i = roles.size() - 1; i >= 0; --i) {
        const QRect rect(right - kButtonSize + 1, cell.center().y() - kButtonSize / 2, kButtonSize, kButtonSize);
        rects.prepend(qMakePair(roles.at(i), rect));
        right = rect.left() - kButtonGap - 1;
    }
    return rects;
}

void CTreeViewWithRightPixmapDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    for (const auto& button : ButtonRects(option.rect, index)) {
        const QVariant value = index.data(button.first);
        const QPixmap pixmap = value.canConvert<QPixmap>() && !value.value<QPixmap>().isNull()
                                   ? value.value<QPixmap>()
                                   : value.value<QIcon>().pixmap(kButtonSize, kButtonSize);
        painter->drawPixmap(button.second, pixmap);
    }
}

bool CTreeViewWithRightPixmapDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                                 const QStyleOptionViewItem& option, const QModelIndex& index)
{
    for (const auto& button : ButtonRects(option.rect, index)) {
        if (!button.second.contains(event->pos()))
            continue;
        const int tipRole = button.first == FirstButtonRole ? FirstTipRole : SecondTipRole;
        QToolTip::showText(event->globalPos(), index.data(tipRole).toString(), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

CTreeView::CTreeView(QWidget* parent) : QTreeView(parent)
{
    setItemDelegate(new CTreeViewWithRightPixmapDelegate(this));
}

void CTreeView::mousePressEvent(QMouseEvent* event)
{
    if (!PressedRowButton(this, event, [this](const QModelIndex& i, CItemDataRole r) { emit SignalClicked(i, r); }))
        QTreeView::mousePressEvent(event);
}

CTableView::CTableView(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new CTreeViewWithRightPixmapDelegate(this));
}

void CTableView::mousePressEvent(QMouseEvent* event)
{
    if (!PressedRowButton(this, event, [this](const QModelIndex& i, CItemDataRole r) { emit SignalClicked(i, r); }))
        QTableView::mousePressEvent(event);
}

} // namespace OrkaGUIToolkit
