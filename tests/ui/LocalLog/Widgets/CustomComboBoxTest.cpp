// The checkable type combo driven as an operator would: the drop-down
// opens, rows are ticked with the keyboard, and closing it reads the ticks.

#include <QHeaderView>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTest>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/LocationWidgets.h"
#include "OrkaGUIToolkit/Views.h"
#include "ui/LocalLog/Widgets/CustomComboBox.h"

namespace {

// Toggles the row's tick in the open drop-down with the space bar.
void Toggle(CCustomComboBox& combo, int row)
{
    OrkaGUIToolkit::CTableView* view = combo.GetView();
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Space);
}

TEST(CustomComboBoxTest, ClosingTheDropDownReadsTheTicks)
{
    CCustomComboBox combo;
    combo.resize(240, 24);
    combo.show();
    combo.SetItems({"b", "a\nsecond", "b", "<b>bold</b>"});
    EXPECT_EQ(combo.currentText(), "All");
    CCustomComboBoxModel* model = combo.GetModel();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->item(1)->text(), "a second");
    EXPECT_EQ(model->item(1)->toolTip(), "a\nsecond");
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "All");
    EXPECT_TRUE(model->headerData(0, Qt::Horizontal, 162).toBool());

    QSignalSpy closed(&combo, &CCustomComboBox::SignalOk);
    combo.showPopup();
    ASSERT_TRUE(combo.GetViewContainer()->isVisible());
    // The drop-down is exactly as wide as the combo.
    EXPECT_EQ(combo.GetViewContainer()->width(), combo.width());
    Toggle(combo, 2);
    // Nothing changes until the drop-down closes.
    EXPECT_EQ(combo.currentText(), "All");
    combo.hidePopup();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(combo.currentText(), "<b>bold</b>;a second");
    EXPECT_EQ(combo.GetCheckedItems(), (QStringList{"<b>bold</b>", "a second"}));
    // The tool tip shows the values as plain text.
    EXPECT_TRUE(combo.toolTip().contains("&lt;b&gt;bold&lt;/b&gt;")) << combo.toolTip().toStdString();

    combo.showPopup();
    Toggle(combo, 0);
    Toggle(combo, 1);
    combo.hidePopup();
    EXPECT_EQ(combo.currentText(), "");
    EXPECT_EQ(combo.GetCheckedItems(), QStringList{"None"});
}

TEST(CustomComboBoxTest, TypingChangesNothing)
{
    CCustomComboBox combo;
    combo.show();
    combo.SetItems({"x", "y"});
    combo.setFocus();
    QTest::keyClicks(&combo, "zz");
    QTest::keyClick(&combo, Qt::Key_Backspace);
    EXPECT_EQ(combo.currentText(), "All");
}

TEST(CustomComboBoxTest, ResetForgetsTheValuesButKeepsTheRows)
{
    CCustomComboBox combo;
    combo.SetItems({"x", "y"});
    combo.ReSetModel();
    EXPECT_EQ(combo.currentText(), "");
    EXPECT_EQ(combo.GetModel()->rowCount(), 2);
    EXPECT_FALSE(combo.IsAllChecked({"x", "y"}));
    EXPECT_TRUE(combo.IsAllChecked({}));
}

} // namespace
