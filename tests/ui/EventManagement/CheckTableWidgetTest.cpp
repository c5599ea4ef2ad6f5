// The linkage tables' check table: one checkable column under a checkable
// header; UncheckAll clears the rows' boxes and leaves rows and header be.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "ui/EventManagement/CheckTableWidget.h"

namespace {

void ClickHeader(CCheckTableWidget& table, int column)
{
    QHeaderView* header = table.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

TEST(CheckTableWidget, UncheckAllClearsTheRowsOnly)
{
    CCheckTableWidget table;
    EXPECT_EQ(1, table.columnCount());
    EXPECT_FALSE(table.GetHeaderCheckState(0));
    table.resize(300, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));

    table.UncheckAll(); // no rows: nothing to do
    EXPECT_EQ(0, table.TopLevelItemCount());

    for (const char* text : {"Audio Warning", "Email Linkage", "EMap Alarm"}) {
        const int row = table.AddBottomLevelItem();
        table.SetText(row, 0, QString::fromLatin1(text));
        table.SetCheckState(row, 0, false);
    }
    // The operator ticks every row through the header.
    QSignalSpy changed(&table, &OrkaGUIToolkit::CTableWidget::SignalCheckStateChanged);
    ClickHeader(table, 0);
    EXPECT_EQ(3, changed.count());
    ASSERT_TRUE(table.GetHeaderCheckState(0));
    for (int row = 0; row < 3; ++row)
        ASSERT_TRUE(table.GetCheckState(row, 0));

    table.UncheckAll();
    EXPECT_EQ(3, table.TopLevelItemCount());
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(table.GetCheckState(row, 0)) << row;
    EXPECT_EQ(QStringLiteral("Email Linkage"), table.GetText(1, 0));
    EXPECT_TRUE(table.GetHeaderCheckState(0));
    EXPECT_EQ(3, changed.count()); // not an operator's change
}

} // namespace
