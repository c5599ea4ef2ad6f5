#pragma once

// Clicks on the rows of an item view as a person makes them: on a row's
// check box, where a click ticks it.

#include <QAbstractItemView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

namespace testsupport {

// The row's check box, in the view's viewport.
inline QPoint CheckBoxAt(QAbstractItemView* view, const QModelIndex& index)
{
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = view->visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view).center();
}

// Brings the row into sight (a tree opens its parents) and clicks its box.
inline void ClickBox(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, CheckBoxAt(view, index));
}

} // namespace testsupport
