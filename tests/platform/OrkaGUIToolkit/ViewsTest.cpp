// Row buttons of the views: a click on one reports its role and selects
// nothing; a click beside them selects as usual.

#include <QPixmap>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include "OrkaGUIToolkit/Views.h"

using namespace OrkaGUIToolkit;

namespace {

QPixmap Swatch()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return pixmap;
}

template <class View>
void ExpectRowButtonsReported()
{
    QStandardItemModel model;
    auto* both = new QStandardItem("Lobby");
    both->setData(Swatch(), 212);
    both->setData(Swatch(), 213);
    auto* one = new QStandardItem("Yard");
    one->setData(Swatch(), 213);
    model.appendRow(both);
    model.appendRow(one);
    model.appendRow(new QStandardItem("Plain"));
    View view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    QSignalSpy clicked(&view, &View::SignalClicked);

    struct Row
    {
        int row;
        int expectedRole;
    };
    for (const Row& r : {Row{0, 212}, Row{0, 213}, Row{1, 213}}) {
        const QModelIndex index = model.index(r.row, 0);
        const auto buttons = CTreeViewWithRightPixmapDelegate::ButtonRects(view.visualRect(index), index);
        QRect rect;
        for (const auto& b : buttons)
            if (b.first == r.expectedRole)
                rect = b.second;
        ASSERT_TRUE(rect.isValid()) << r.row;
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_FALSE(clicked.isEmpty());
        EXPECT_EQ(clicked.last().at(0).value<QModelIndex>(), index);
        EXPECT_EQ(int(clicked.last().at(1).value<CItemDataRole>()), r.expectedRole);
    }
    EXPECT_EQ(clicked.count(), 3);
    EXPECT_FALSE(view.selectionModel()->hasSelection());
    EXPECT_TRUE(CTreeViewWithRightPixmapDelegate::ButtonRects(view.visualRect(model.index(2, 0)), model.index(2, 0))
                    .isEmpty());

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(1, 0)).topLeft() + QPoint(20, 4));
    EXPECT_EQ(clicked.count(), 3);
    EXPECT_TRUE(view.selectionModel()->isSelected(model.index(1, 0)));
}

TEST(RowButtons, TreeView)
{
    ExpectRowButtonsReported<CTreeView>();
}

TEST(RowButtons, TableView)
{
    ExpectRowButtonsReported<CTableView>();
}

} // namespace
