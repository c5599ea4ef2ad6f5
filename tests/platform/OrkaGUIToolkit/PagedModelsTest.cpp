// The log table's models: the rows, the filter over all rows and the page
// shown, and the paging arithmetic.

#include <algorithm>
#include <iterator>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "OrkaGUIToolkit/Models/PagedModels.h"
#include "OrkaGUIToolkit/Models/TreeViewModel.h"

using namespace OrkaGUIToolkit;

namespace {

CTreeViewItem* Row(const QStringList& texts)
{
    // The new item has no owner until a model takes it, so each caller passes it straight on or
    // keeps the pointer.
    auto* item = new CTreeViewItem;
    for (int column = 0; column < texts.size(); ++column)
        item->SetText(column, texts.at(column));
    return item;
}

// Reads the display texts of the top-level rows in the order the given model shows them, so the
// same helper serves the filter and the page.
QStringList Column(const QAbstractItemModel& model, int column = 0)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

TEST(Paging, Arithmetic)
{
    struct Case
    {
        int total, pageSize, pageCount;
        int page, firstRow, rowsOnPage;
    };
    // Pages count from 1 and rows from 0: page 3 of 250 rows starts at (3 - 1) * 100 = 200 and
    // holds the last 50. Pages 0 and 4 lie outside and hold no rows. A page size of 0 counts as 1,
    // so 5 rows make 5 pages and page 5 starts at row 4.
    const Case cases[] = {
        {0, 100, 0, 1, 0, 0},      {1, 100, 1, 1, 0, 1},     {100, 100, 1, 1, 0, 100}, {101, 100, 2, 2, 100, 1},
        {250, 100, 3, 3, 200, 50}, {250, 100, 3, 4, 300, 0}, {250, 100, 3, 0, 0, 0},   {5, 0, 5, 5, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " rows, " << c.pageSize << " a page, page " << c.page);
        EXPECT_EQ(Paging::PageCount(c.total, c.pageSize), c.pageCount);
        EXPECT_EQ(Paging::FirstRow(c.page, c.pageSize), c.firstRow);
        EXPECT_EQ(Paging::RowsOnPage(c.page, c.pageSize, c.total), c.rowsOnPage);
    }

    struct Window
    {
        int current, pageCount, buttons, start;
    };
    // The window keeps the current page in the middle where it can: page 5 with 7 buttons starts
    // at 5 - 3 = 2. The start is held between 1 and pageCount - buttons + 1, so page 19 of 20
    // gives 14 and not 16. With an even number of buttons the extra one falls after the current
    // page: page 10 with 6 buttons starts at 8.
    const Window windows[] = {
        {1, 3, 7, 1},    {3, 3, 7, 1},    {1, 20, 7, 1},   {4, 20, 7, 1},  {5, 20, 7, 2},
        {19, 20, 7, 14}, {20, 20, 7, 14}, {30, 20, 7, 14}, {10, 20, 6, 8}, {1, 0, 7, 1},
    };
    for (const Window& w : windows)
        EXPECT_EQ(Paging::WindowStart(w.current, w.pageCount, w.buttons), w.start)
            << "page " << w.current << " of " << w.pageCount << ", " << w.buttons << " buttons";
}

TEST(TreeViewModel, TakesRowsOverAndReportsLaterChanges)
{
    CTreeViewModel model;
    model.setHeaderData(0, Qt::Horizontal, "Time");
    model.setHeaderData(1, Qt::Horizontal, "User");
    EXPECT_EQ(model.columnCount(), 2);

    CTreeViewItem* wide = Row({"a", "b", "c"});
    CTreeViewItem* narrow = Row({"d"});
    model.AddTopLevelItems({wide, nullptr, narrow, wide});
    EXPECT_EQ(model.TopLevelItemCount(), 2) << "null and repeated rows are skipped";
    EXPECT_EQ(model.columnCount(), 3) << "the widest row adds columns";
    EXPECT_EQ(wide->Model(), &model);

    // The row stays with the first model; the second refuses it instead of taking it over.
    CTreeViewModel other;
    other.AddTopLevelItems({wide});
    EXPECT_EQ(other.TopLevelItemCount(), 0) << "a row belongs to one model";

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The row was made with column 0 only. Writing column 1 must still report a valid index, which
    // the model has because the wide row gave it three columns.
    narrow->SetData(1, 568, "pic.png");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(1, 1));
    EXPECT_EQ(model.index(1, 1).data(568).toString(), "pic.png");
    // setData without a role writes the edit role.
    EXPECT_TRUE(model.setData(model.index(0, 0), "edited"));
    EXPECT_EQ(wide->Text(0), "edited") << "the edit role is the display role";
    EXPECT_EQ(model.ItemFromIndex(model.index(1, 0)), narrow);

    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "User") << "headers stay";
}

// A row keeps its texts and values in several places (inline texts, inline
// values, more values); whatever the order of writes, it must read back as a
// plain map of (column, role) to value would.
TEST(TreeViewItem, ReadsBackEveryWriteLikeAPlainMap)
{
    const int columns[] = {0, 1, 9, 10, 11, 14};
    const int roles[] = {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole, 134, 212, 565, 568, 569};
    const QVariant values[] = {QString("text"), QString(), 7, QVariant(), QString("other"), 2.5};
    CTreeViewItem item;
    QMap<QPair<int, int>, QVariant> expected;
    int expectedColumns = 0;
    EXPECT_FALSE(item.HasRole(Qt::DisplayRole));
    // A fixed seed repeats the same 600 writes in every run, so a failing step can be found again.
    // Unsigned arithmetic wraps by definition, and the picks skip the lowest bits, which repeat
    // soonest in such a generator.
    unsigned seed = 12345;
    for (int step = 0; step < 600; ++step) {
        seed = seed * 1103515245u + 12345u;
        const int column = columns[(seed >> 8) % std::size(columns)];
        const int role = roles[(seed >> 12) % std::size(roles)];
        // An invalid QVariant is a write like the others: its key enters the map, so the column
        // counts and HasRole must report the role.
        const QVariant& value = values[(seed >> 16) % std::size(values)];
        const int stored = role == Qt::EditRole ? int(Qt::DisplayRole) : role;
        // About half of the string writes to the display role go through SetText, so both ways of
        // writing hit the same cells in mixed order.
        if (value.userType() == QMetaType::QString && (seed >> 20) % 2 == 0 && stored == Qt::DisplayRole)
            item.SetText(column, value.toString());
        else
            item.SetData(column, role, value);
        expected[{column, stored}] = value;
        expectedColumns = qMax(expectedColumns, column + 1);

        SCOPED_TRACE(testing::Message() << "after step " << step << ": column " << column << ", role " << role);
        ASSERT_EQ(item.ColumnCount(), expectedColumns);
        for (int c : columns)
            for (int r : roles) {
                // A key never written gives an invalid QVariant, which is also what the item must
                // return for it.
                const QVariant want = expected.value({c, r == Qt::EditRole ? int(Qt::DisplayRole) : r});
                const QVariant got = item.data(c, r);
                // The types are compared first because QVariant's equality can hold between values
                // of different types.
                ASSERT_EQ(got.userType(), want.userType()) << "column " << c << ", role " << r;
                ASSERT_EQ(got, want) << "column " << c << ", role " << r;
            }
        for (int r : roles) {
            const int storedRole = r == Qt::EditRole ? int(Qt::DisplayRole) : r;
            // HasRole speaks for the whole item, so one column holding the role is enough.
            const bool has = std::any_of(expected.keyBegin(), expected.keyEnd(),
                                         [&](const QPair<int, int>& key) { return key.second == storedRole; });
            ASSERT_EQ(item.HasRole(r), has) << "role " << r;
        }
        ASSERT_EQ(item.Text(column), expected.value({column, int(Qt::DisplayRole)}).toString());
    }
}

// Chains the rows through the filter to pages of three. Seven rows, 12:00 to 12:06, make pages of
// 3, 3 and 1; the odd ones are alarms, and only 12:03 has a description.
class FilteredPages : public testing::Test
{
protected:
    void SetUp() override
    {
        // The chain is joined while still empty, so the rows reach the page through the models'
        // insert signals.
        filter.setSourceModel(&rows);
        page.setSourceModel(&filter);
        // time, kind, description (tool tip with the line feeds)
        for (int i = 0; i < 7; ++i) {
            CTreeViewItem* row = Row({QString("12:0%1").arg(i), i % 2 ? "Alarm" : "Operation", ""});
            if (i == 3) {
                row->SetText(2, "door opened twice");
                row->SetToolTip(2, "door opened\ntwice");
            }
            rows.AddTopLevelItems({row});
        }
    }

    // Members are destroyed in reverse order, so each proxy goes before the model it reads from.
    CTreeViewModel rows;
    CTextGroupFilterModel filter;
    CPageProxyModel page{3};
};

TEST_F(FilteredPages, PagesFollowRowsFiltersAndSorting)
{
    EXPECT_EQ(page.PageCount(), 3);
    EXPECT_EQ(Column(page), (QStringList{"12:00", "12:01", "12:02"}));
    page.SetPage(3);
    EXPECT_EQ(Column(page), (QStringList{"12:06"}));
    // Row 0 of page 3 is filter row (3 - 1) * 3 = 6. The page maps one step only, to the filter
    // and not to the rows behind it.
    EXPECT_EQ(page.mapToSource(page.index(0, 1)), filter.index(6, 1));
    page.SetPage(9);
    EXPECT_EQ(page.GetPage(), 3) << "bounded to the last page";

    rows.AddTopLevelItems({Row({"12:07", "Alarm", ""}), Row({"12:08", "Alarm", ""})});
    EXPECT_EQ(page.GetPage(), 3) << "new rows keep the page";
    EXPECT_EQ(Column(page), (QStringList{"12:06", "12:07", "12:08"}));

    QSignalSpy pageChanged(&page, &CPageProxyModel::SignalPageChanged);
    // Case is ignored: the alarms are 12:01, 12:03, 12:05, 12:07 and 12:08. Five rows fill two
    // pages, so page 3 no longer exists.
    filter.SetKeyword("ALARM");
    EXPECT_GE(pageChanged.count(), 1);
    EXPECT_EQ(filter.rowCount(), 5);
    EXPECT_EQ(page.PageCount(), 2);
    EXPECT_EQ(page.GetPage(), 2) << "the page shrinks into range";
    EXPECT_EQ(Column(page), (QStringList{"12:07", "12:08"}));

    filter.sort(0, Qt::DescendingOrder);
    page.SetPage(1);
    EXPECT_EQ(Column(page), (QStringList{"12:08", "12:07", "12:05"})) << "sorted across all pages";

    rows.Clear();
    EXPECT_EQ(page.rowCount(), 0);
    EXPECT_EQ(page.PageCount(), 0);
    // With no pages left the current page is still 1, never 0.
    EXPECT_EQ(page.GetPage(), 1);
}

TEST_F(FilteredPages, BatchesOfASearchKeepTheirOrderUntilSortingResumes)
{
    filter.sort(0, Qt::DescendingOrder);
    // The sort column and order stay set while dynamic sorting is off; only the placing of new
    // rows stops following them.
    filter.setDynamicSortFilter(false);
    rows.Clear();
    rows.AddTopLevelItems({Row({"12:01"}), Row({"12:03"}), Row({"12:02"})});
    EXPECT_EQ(Column(filter), (QStringList{"12:01", "12:03", "12:02"})) << "a batch keeps its arrival order";

    // A sort asked for meanwhile compares the cells.
    filter.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(Column(filter), (QStringList{"12:01", "12:02", "12:03"}));
    // This row arrives while dynamic sorting is still off, so it is the resume that has to bring
    // it to the front.
    rows.AddTopLevelItems({Row({"12:00"})});
    filter.ResumeDynamicSort();
    EXPECT_EQ(Column(filter), (QStringList{"12:00", "12:01", "12:02", "12:03"}));

    // With dynamic sorting on, a new row goes to its place by its cell.
    rows.AddTopLevelItems({Row({"12:04"}), Row({"11:59"})});
    // The two rows came in one batch but belong at opposite ends.
    EXPECT_EQ(Column(filter), (QStringList{"11:59", "12:00", "12:01", "12:02", "12:03", "12:04"}));
}

TEST_F(FilteredPages, TextGroupsMatchDisplayTextToolTipOrBlank)
{
    struct Case
    {
        const char* what;
        QVector<QStringList> groups;
        // A true flag frees the column, whatever its group holds. A row must pass every restricted
        // column.
        QVector<bool> unrestricted;
        QStringList times;
    };
    const QStringList all{"12:00", "12:01", "12:02", "12:03", "12:04", "12:05", "12:06"};
    // In the last case only column 0 has a flag. If the "Alarm" group counted too, 12:00 would
    // drop out, as it is an operation.
    const Case cases[] = {
        {"kind only", {{}, {"Alarm"}, {}}, {true, false, true}, {"12:01", "12:03", "12:05"}},
        {"a restricting column with no values keeps nothing", {{}, {}, {}}, {true, false, true}, {}},
        {"every column free", {{}, {}, {}}, {true, true, true}, all},
        {"by the tool tip's full text", {{}, {}, {"door opened\ntwice"}}, {true, true, false}, {"12:03"}},
        {"by the display text", {{}, {}, {"door opened twice"}}, {true, true, false}, {"12:03"}},
        {"empty cells as the blank marker",
         {{}, {"Operation"}, {"(Blank)"}},
         {true, false, false},
         {"12:00", "12:02", "12:04", "12:06"}},
        {"fewer flags than groups: the rest is free", {{"12:00"}, {"Alarm"}}, {false}, {"12:00"}},
    };
    for (const Case& c : cases) {
        // Each call replaces the groups of the case before, so no reset is needed in between.
        filter.SetTextGroups(c.groups, c.unrestricted);
        EXPECT_EQ(Column(filter), c.times) << c.what;
    }
    // The last case let only 12:00 through, so finding 12:03 shows that the groups no longer
    // apply.
    filter.SetKeyword("twice");
    EXPECT_EQ(Column(filter), (QStringList{"12:03"})) << "the keyword replaces the groups";
    filter.ResetFilter();
    EXPECT_EQ(Column(filter), all);
}

TEST_F(FilteredPages, HeadersShowOnAnEmptyPage)
{
    rows.setHeaderData(0, Qt::Horizontal, "Time");
    // The title has to pass through both proxies with no row left. A proxy that looked it up
    // through a cell of row 0 would find nothing here.
    filter.SetKeyword("nothing matches this");
    EXPECT_EQ(page.rowCount(), 0);
    EXPECT_EQ(page.headerData(0, Qt::Horizontal).toString(), "Time");
}

} // namespace
