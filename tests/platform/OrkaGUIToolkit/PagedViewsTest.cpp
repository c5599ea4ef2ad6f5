// The paged log table as its owner wires it: the pager and the view keep in
// step through page choices, filters, sorting, a search in batches and clearing.

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "OrkaGUIToolkit/PagedViews.h"

using namespace OrkaGUIToolkit;

namespace {

QList<CTreeViewItem*> Rows(int first, int count)
{
    QList<CTreeViewItem*> rows;
    for (int i = first; i < first + count; ++i) {
        auto* row = new CTreeViewItem;
        row->SetText(0, QString("%1").arg(i, 4, 10, QChar('0')));
        row->SetText(1, i % 10 == 0 ? "Alarm" : "Operation");
        rows << row;
    }
    return rows;
}

QString FirstShown(const CFilterTreeView& view) { return view.model()->index(0, 0).data().toString(); }

void Click(CPagerCtrl& pager, const char* name)
{
    auto* button = pager.findChild<QToolButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// The owner's wiring: the pager's choice shows the page; a reported change
// resets the pager.
class PagedTable : public testing::Test
{
protected:
    void SetUp() override
    {
        model.setHeaderData(0, Qt::Horizontal, "Time");
        model.setHeaderData(1, Qt::Horizontal, "Kind");
        view.SetSourceModel(&model);
        QObject::connect(&pager, &CPagerCtrl::SignalShowPage, &view,
                         [this](unsigned int page) { view.OnCurrentPageChanged(int(page)); });
        QObject::connect(&pager, &CPagerCtrl::SignalForceChangePage, &view, &CFilterTreeView::OnCurrentPageChanged);
        QObject::connect(&view, &CFilterTreeView::SignalModelChanged, &pager, [this](int pages, int, bool reset) {
            pager.SetPageCount(pages);
            pager.ShowSelectedPage(reset ? 1 : pager.GetCurrentPage(), true);
        });
        pager.show();
        view.show();
    }

    CTreeViewModel model;
    CFilterTreeView view;
    CPagerCtrl pager;
};

TEST_F(PagedTable, PagerAndViewKeepInStep)
{
    QSignalSpy changed(&view, &CFilterTreeView::SignalModelChanged);
    view.AddTopLevelItems(Rows(0, 250));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.last(), (QList<QVariant>{3, 250, false}));
    EXPECT_EQ(view.model()->rowCount(), 100);
    EXPECT_EQ(pager.GetShownPages(), (QList<int>{1, 2, 3}));

    Click(pager, "m_pNext");
    EXPECT_EQ(view.GetCurrentPage(), 2);
    EXPECT_EQ(FirstShown(view), "0100");
    Click(pager, "m_pLast");
    EXPECT_EQ(view.model()->rowCount(), 50);
    EXPECT_EQ(FirstShown(view), "0200");

    view.AddTopLevelItems(Rows(250, 60));
    EXPECT_EQ(view.GetCurrentPage(), 3) << "a batch keeps the page";
    EXPECT_EQ(pager.GetCurrentPage(), 3);
    EXPECT_EQ(pager.GetPageCount(), 4);

    view.StartFilterByCustomStr("alarm");
    EXPECT_EQ(changed.last(), (QList<QVariant>{1, 31, true}));
    EXPECT_EQ(pager.GetCurrentPage(), 1);
    EXPECT_EQ(view.GetModelNoPageInfo()->rowCount(), 31) << "the filtered rows of all pages";

    view.StartFilterByTextgroup({{}, {"Operation"}}, {true, false});
    EXPECT_EQ(changed.last(), (QList<QVariant>{3, 279, true}));
    view.SetDescendingOrder(0);
    EXPECT_EQ(FirstShown(view), "0309") << "sorted across all pages";
    view.ResetFilterModel();
    EXPECT_EQ(changed.last(), (QList<QVariant>{4, 310, true}));
    EXPECT_EQ(view.TopLevelItemCount(), 310);

    view.Clear();
    EXPECT_EQ(changed.last(), (QList<QVariant>{0, 0, true}));
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(pager.GetPageCount(), 1);
    EXPECT_EQ(view.model()->headerData(1, Qt::Horizontal).toString(), "Kind");
}

TEST_F(PagedTable, ASearchInBatchesIsSortedWhenItEnds)
{
    view.SetAscendingOrder(0);
    QSignalSpy widths(&view, &CFilterTreeView::SignalReSetColumnWidth);
    view.StartSearch();
    view.AddTopLevelItems(Rows(150, 50));
    view.AddTopLevelItems(Rows(0, 150));
    view.EndSearch();
    EXPECT_EQ(widths.count(), 1);
    EXPECT_EQ(FirstShown(view), "0000");
    Click(pager, "m_pPage1");
    EXPECT_EQ(FirstShown(view), "0100");
}

TEST(PagerCtrl, NumberedButtonsFollowTheCurrentPage)
{
    CPagerCtrl pager;
    pager.show();
    QSignalSpy chosen(&pager, &CPagerCtrl::SignalShowPage);
    QSignalSpy forced(&pager, &CPagerCtrl::SignalForceChangePage);
    pager.SetPageCount(20);
    EXPECT_EQ(pager.GetShownPages(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(pager.findChild<QToolButton*>("m_pPrevious")->isEnabled());

    Click(pager, "m_pLast");
    EXPECT_EQ(pager.GetShownPages(), (QList<int>{14, 15, 16, 17, 18, 19, 20}));
    EXPECT_FALSE(pager.findChild<QToolButton*>("m_pNext")->isEnabled());
    Click(pager, "m_pPage2"); // page 16
    EXPECT_EQ(pager.GetCurrentPage(), 16);
    EXPECT_TRUE(pager.findChild<QToolButton*>("m_pPage3")->isChecked()) << "page 16 stands in the middle";
    Click(pager, "m_pPage3"); // the current page again
    EXPECT_EQ(chosen.count(), 2) << "choosing the current page reports nothing";
    EXPECT_EQ(chosen.last().at(0).toUInt(), 16u);
    EXPECT_EQ(forced.count(), 0) << "the operator's choice is not forced";

    pager.SetPageCount(5);
    EXPECT_EQ(pager.GetCurrentPage(), 5) << "bounded to the pages left";
    pager.ShowSelectedPage(2, true);
    EXPECT_EQ(forced.last().at(0).toInt(), 2);
    pager.SetPageCount(0);
    EXPECT_EQ(pager.GetPageCount(), 1);
}

} // namespace

// Every column is at least as wide as its title, whether the titles come
// before the model is set or after.
TEST(FilterTreeView, ColumnsFitTheirTitles)
{
    const QStringList titles{"Operation Time", "User Name", "Log Type", "Log Description of the operation", "Server"};
    CFilterTreeView view;
    auto* before = new CTreeViewModel(&view);
    for (int column = 0; column < titles.size(); ++column)
        before->setHeaderData(column, Qt::Horizontal, titles.at(column));
    view.SetSourceModel(before);
    view.resize(900, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QHeaderView* header = view.header();
    for (int column = 0; column + 1 < titles.size(); ++column)
        EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(titles.at(column)) + 8)
            << titles.at(column).toStdString();
    before->setHeaderData(1, Qt::Horizontal, QStringLiteral("The name of the user who did it"));
    EXPECT_GE(header->sectionSize(1), header->fontMetrics().horizontalAdvance("The name of the user who did it") + 8);
}
