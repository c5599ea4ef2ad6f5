// The group tree panel driven offscreen.

#include <QLabel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/LocationWidgets.h"
#include "UiDataController/Widgets/ExpandTreeView.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"

namespace {

// Hands a shown CTreeViewWidget an empty model, two filled ones and null in turn, and checks which
// row it reports as current and for which model. FillGroups() gives group g a single member
// "Camera g", so a text such as "Camera 1" names one row in a model. The test is one sequence: the
// signal counts add up from step to step, so a step put in between shifts the numbers after it.
void FillGroups(QStandardItemModel& model, int groups)
{
    for (int g = 0; g < groups; ++g) {
        auto* group = new QStandardItem(QString("Group %1").arg(g));
        group->appendRow(new QStandardItem(QString("Camera %1").arg(g)));
        model.appendRow(group);
    }
}

TEST(TreeViewWidgetTest, ReportsTheCurrentRowOfTheModelGiven)
{
    CTreeViewWidget panel;
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_TRUE(panel.GetLabel()->text().isEmpty());
    panel.SetLabelText("Camera Group");
    EXPECT_EQ(panel.GetLabel()->text(), "Camera Group");
    EXPECT_EQ(panel.GetModel(), nullptr);

    QSignalSpy current(&panel, &CTreeViewWidget::SignalCurrentIndexChanged);
    QStandardItemModel empty;
    panel.SetModel(&empty);
    EXPECT_EQ(current.count(), 0);
    EXPECT_FALSE(panel.CurrentIndex().isValid());

    QStandardItemModel groups;
    FillGroups(groups, 3);
    panel.SetModel(&groups);
    // A model with rows makes its first group current, and that is reported once; the empty one
    // above had no row to report.
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current[0][0].toModelIndex(), groups.index(0, 0));
    EXPECT_EQ(panel.GetModel(), &groups);

    // A click on a member reports it.
    UiDataController::CExpandTreeView* tree = panel.GetView();
    const QModelIndex camera = groups.index(0, 0, groups.index(2, 0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(camera).center());
    ASSERT_EQ(current.count(), 2);
    EXPECT_EQ(current[1][0].toModelIndex(), camera);
    panel.SetCurrentIndex(groups.index(1, 0));
    ASSERT_EQ(current.count(), 3);
    EXPECT_EQ(panel.CurrentIndex(), groups.index(1, 0));

    // The locate box finds rows of the tree.
    panel.GetLocationWidget()->GetLineEdit()->setText("Camera 1");
    EXPECT_TRUE(panel.GetLocationWidget()->LocateNext());
    EXPECT_EQ(panel.CurrentIndex().data().toString(), "Camera 1");
    const int afterLocate = current.count();

    // A second model moves the notification: the first one's selection is quiet.
    QStandardItemModel other;
    FillGroups(other, 2);
    // A new spy counts from zero, so the checks for the second model do not depend on how many
    // signals locating sent.
    QSignalSpy late(&panel, &CTreeViewWidget::SignalCurrentIndexChanged);
    panel.SetModel(&other);
    EXPECT_EQ(late.count(), 1);
    EXPECT_EQ(panel.CurrentIndex(), other.index(0, 0));

    // Null: the tree keeps the model it shows; its changes are no longer reported.
    panel.SetModel(nullptr);
    EXPECT_EQ(panel.GetModel(), nullptr);
    EXPECT_EQ(tree->model(), &other);
    // The row does change in the tree, yet the count stays at 1, since the panel reports nothing
    // after null.
    tree->setCurrentIndex(other.index(1, 0));
    EXPECT_EQ(late.count(), 1);
    EXPECT_GE(afterLocate, 3);
}

} // namespace
