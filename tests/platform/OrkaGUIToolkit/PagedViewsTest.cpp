// The paged log table as its owner wires it: the pager and the view keep in
// step through page choices, filters, sorting, a search in batches and clearing.

#include <algorithm>
#include <utility>
#include <vector>

#include <QHeaderView>
#include <QPointer>
#include <QSharedPointer>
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

// A search's batches come in their order: placing them compares no rows, so a
// batch costs the same however many rows stand before it; the sort chosen
// before the search (either way) still orders every row at its end.
TEST(FilterTreeView, BatchesOfASearchArePlacedWithoutComparingRows)
{
    // Counts the cells the filter's comparisons ask for (each asks for two).
    class CCountingModel : public CTreeViewModel
    {
    public:
        QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
        {
            if (counting && column == 0)
                ++asked;
            return CTreeViewModel::index(row, column, parent);
        }
        bool counting = false;
        mutable int asked = 0;
    };
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        CCountingModel model;
        CFilterTreeView view;
        view.SetSourceModel(&model);
        order == Qt::AscendingOrder ? view.SetAscendingOrder(0) : view.SetDescendingOrder(0);
        view.StartSearch();
        model.counting = true;
        view.AddTopLevelItems(Rows(0, 1000));
        view.AddTopLevelItems(Rows(1000, 1000));
        model.counting = false;
        EXPECT_LT(model.asked, 100) << "cells asked for while placing 2000 rows";
        // Shown as they came meanwhile.
        EXPECT_EQ(view.GetModelNoPageInfo()->index(0, 0).data().toString(), "0000");
        view.EndSearch();
        EXPECT_EQ(FirstShown(view), order == Qt::AscendingOrder ? "0000" : "1999");
        // Sorting goes on as chosen once the search is over.
        view.AddTopLevelItems(Rows(5000, 1));
        EXPECT_EQ(FirstShown(view), order == Qt::AscendingOrder ? "0000" : "5000");
    }
}

// Rows handed over in batches end in the order of a stable sort of all of
// them, whether they came in the sort order (kept after one pass) or not;
// rows of equal time keep the order the table had for them.
TEST(FilterTreeView, ASearchEndsInTheOrderOfAStableSort)
{
    using Row = std::pair<QString, int>; // time, arrival
    const auto byTime = [](Qt::SortOrder order) {
        return [order](const Row& a, const Row& b) {
            return order == Qt::AscendingOrder ? a.first < b.first : b.first < a.first;
        };
    };
    struct Case
    {
        const char* name;
        QList<QStringList> batches; // times, in arrival order
        Qt::SortOrder order;
        bool resortAfterFirst; // by arrival descending, then by time again, while rows still come
    };
    const QList<Case> cases{
        {"in order", {{"10:00", "10:01", "10:01"}, {"10:01", "10:02"}}, Qt::AscendingOrder, false},
        {"in descending order", {{"10:02", "10:01"}, {"10:01", "10:00"}}, Qt::DescendingOrder, false},
        {"out of order", {{"10:05", "10:01"}, {"10:03", "10:01", "10:00"}}, Qt::AscendingOrder, false},
        {"in order, shown descending", {{"10:00", "10:01", "10:01"}, {"10:02"}}, Qt::DescendingOrder, false},
        {"re-sorted while rows come", {{"10:00", "10:01", "10:01", "10:01"}, {"10:02"}}, Qt::AscendingOrder, true},
    };
    const auto sortBy = [](CFilterTreeView& view, int column, Qt::SortOrder order) {
        order == Qt::AscendingOrder ? view.SetAscendingOrder(column) : view.SetDescendingOrder(column);
    };
    for (const Case& c : cases) {
        CTreeViewModel model;
        CFilterTreeView view;
        view.SetSourceModel(&model);
        sortBy(view, 0, c.order);
        view.StartSearch();
        std::vector<Row> expected;
        int arrival = 0;
        for (int b = 0; b < c.batches.size(); ++b) {
            QList<CTreeViewItem*> rows;
            std::vector<Row> batch;
            for (const QString& time : c.batches.at(b)) {
                auto* row = new CTreeViewItem;
                row->SetText(0, time);
                row->SetText(1, QString("%1").arg(arrival, 3, 10, QChar('0')));
                rows << row;
                batch.emplace_back(time, arrival++);
            }
            view.AddTopLevelItems(rows);
            // A batch is sorted on its own and goes after the rows before it.
            std::stable_sort(batch.begin(), batch.end(), byTime(c.order));
            expected.insert(expected.end(), batch.begin(), batch.end());
            if (b == 0 && c.resortAfterFirst) {
                view.SetDescendingOrder(1);
                sortBy(view, 0, c.order);
                std::stable_sort(expected.begin(), expected.end(),
                                 [](const Row& a, const Row& b) { return a.second > b.second; });
                std::stable_sort(expected.begin(), expected.end(), byTime(c.order));
            }
        }
        view.EndSearch();
        std::stable_sort(expected.begin(), expected.end(), byTime(c.order));
        QStringList shown, wanted;
        QAbstractItemModel* all = view.GetModelNoPageInfo();
        for (int row = 0; row < all->rowCount(); ++row)
            shown << all->index(row, 0).data().toString() + "/" + all->index(row, 1).data().toString();
        for (const Row& row : expected)
            wanted << row.first + "/" + QString("%1").arg(row.second, 3, 10, QChar('0'));
        EXPECT_EQ(shown.join(" ").toStdString(), wanted.join(" ").toStdString()) << c.name;

        // Rows a filter lets back in still take their sorted place.
        view.StartFilterByCustomStr("10:00");
        view.ResetFilterModel();
        QStringList times, sortedTimes;
        for (int row = 0; row < all->rowCount(); ++row)
            times << all->index(row, 0).data().toString();
        for (const Row& row : expected)
            sortedTimes << row.first;
        EXPECT_EQ(times.join(" ").toStdString(), sortedTimes.join(" ").toStdString())
            << c.name << ": sorting stays on after the search";
    }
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

namespace {

// Rows the owner appends itself, whose sort role orders them apart from
// their texts (as times sort by their seconds).
class CKeyedRows : public CRowsModel
{
public:
    void Append(const QStringList& texts, const QList<int>& keys)
    {
        beginInsertRows(QModelIndex(), m_texts.size(), m_texts.size() + texts.size() - 1);
        m_texts << texts;
        m_keys << keys;
        endInsertRows();
    }
    void Clear() override
    {
        beginResetModel();
        m_texts.clear();
        m_keys.clear();
        endResetModel();
    }
    int SortRole() const override { return Qt::UserRole; }
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() || row < 0 || row >= m_texts.size() || column != 0 ? QModelIndex()
                                                                                   : createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex&) const override { return QModelIndex(); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_texts.size();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        return role == Qt::UserRole ? QVariant(m_keys.at(index.row())) : QVariant(m_texts.at(index.row()));
    }

private:
    QStringList m_texts;
    QList<int> m_keys;
};

} // namespace

// A model of the owner's own: rows it appends are reported, columns sort by
// the model's sort role, and a clear empties it.
TEST(FilterTreeView, SortsAnOwnersRowsByTheirSortRole)
{
    CFilterTreeView view;
    CKeyedRows rows;
    view.SetSourceModel(&rows);
    QSignalSpy changed(&view, &CFilterTreeView::SignalModelChanged);
    view.StartSearch();
    rows.Append({"b", "a", "c"}, {1, 3, 2});
    view.SourceRowsAdded();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.last().at(1).toInt(), 3);
    view.EndSearch();
    view.SetAscendingOrder(0);
    QStringList shown;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        shown << view.model()->index(row, 0).data().toString();
    EXPECT_EQ(shown, (QStringList{"b", "c", "a"}));
    EXPECT_EQ(view.TopLevelItemCount(), 3);
    // Items have nowhere to go: they are deleted, the owner's rows stay.
    QPointer<QObject> held;
    {
        QSharedPointer<QObject> value(new QObject);
        held = value.data();
        auto* stray = new CTreeViewItem;
        stray->SetData(0, Qt::UserRole, QVariant::fromValue(value));
        view.AddTopLevelItems({stray});
    }
    EXPECT_TRUE(held.isNull());
    EXPECT_EQ(view.TopLevelItemCount(), 3);
    view.Clear();
    EXPECT_EQ(view.TopLevelItemCount(), 0);
    view.SetSourceModel(nullptr);
}
