// The group combo box as the event pages use it: a "Clear" row, then groups
// with their cameras; presses in the open drop-down and model changes while
// it is shown.

#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/Views.h"
#include "ui/MainWindow/Common/GroupTree/GroupComboBox.h"

namespace {

class GroupComboBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_model.appendRow(new QStandardItem("Clear"));
        for (const char* name : {"Lobby", "Yard"}) {
            auto* group = new QStandardItem(name);
            for (int i = 0; i < 3; ++i)
                group->appendRow(new QStandardItem(QString("%1 %2").arg(name).arg(i)));
            m_model.appendRow(group);
        }
        m_combo.SetLocationModel(&m_model);
        m_combo.resize(200, 24);
        m_combo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_combo));
    }

    QModelIndex Member(int group, int row) const { return m_model.index(row, 0, m_model.index(group, 0)); }

    QWidget* Popup() const { return m_combo.GetViewContainer(); }

    // Opens the drop-down and presses the row there.
    void Press(const QModelIndex& index)
    {
        if (!Popup()->isVisible())
            m_combo.showPopup();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Popup()));
        OrkaGUIToolkit::CTreeView* tree = m_combo.GetTreeView();
        tree->expandAll();
        auto* proxy = qobject_cast<QSortFilterProxyModel*>(tree->model());
        const QModelIndex shown = proxy != nullptr ? proxy->mapFromSource(index) : index;
        ASSERT_TRUE(shown.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(shown).center());
    }

    QStandardItemModel m_model;
    CGroupComboBox m_combo;
};

TEST_F(GroupComboBoxTest, PressesInTheDropDown)
{
    QSignalSpy pressed(&m_combo, &CGroupComboBox::SignalPressed);
    QSignalSpy changed(&m_combo, &CGroupComboBox::SignalCurrentIndexChanged);
    EXPECT_FALSE(m_combo.CurrentModelIndex().isValid());
    EXPECT_EQ(m_combo.count(), 0);

    // A group or the "Clear" row is only reported; the drop-down stays.
    for (const QModelIndex& top : {m_model.index(1, 0), m_model.index(0, 0)}) {
        pressed.clear();
        Press(top);
        ASSERT_EQ(pressed.count(), 1);
        EXPECT_EQ(pressed[0][0].toModelIndex(), top);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_TRUE(Popup()->isVisible());
    }

    pressed.clear();
    Press(Member(1, 1));
    EXPECT_FALSE(Popup()->isVisible());
    ASSERT_EQ(pressed.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), Member(1, 1));
    EXPECT_EQ(m_combo.CurrentModelIndex(), Member(1, 1));
    EXPECT_EQ(m_combo.currentText(), "Lobby 1");
    EXPECT_EQ(m_combo.count(), 1);

    // The chosen member again: the drop-down closes, nothing is reported.
    Press(Member(1, 1));
    EXPECT_FALSE(Popup()->isVisible());
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(changed.count(), 1);

    // Another member of the same name: the item stays, the choice moves.
    m_model.itemFromIndex(Member(2, 0))->setText("Lobby 1");
    Press(Member(2, 0));
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(m_combo.CurrentModelIndex(), Member(2, 0));
    EXPECT_EQ(m_combo.count(), 1);

    // How the hosts clear: on the "Clear" row's press.
    m_combo.Clear();
    EXPECT_FALSE(m_combo.CurrentModelIndex().isValid());
    EXPECT_EQ(m_combo.count(), 0);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(GroupComboBoxTest, SetCurrentModelIndexTakesMembersOnly)
{
    QSignalSpy changed(&m_combo, &CGroupComboBox::SignalCurrentIndexChanged);
    for (const QModelIndex& index : {QModelIndex(), m_model.index(1, 0)})
        m_combo.SetCurrentModelIndex(index);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(m_combo.CurrentModelIndex().isValid());
    m_combo.SetCurrentModelIndex(Member(2, 2));
    m_combo.SetCurrentModelIndex(Member(2, 2));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(m_combo.currentText(), "Yard 2");
}

// The choice stays on its member while rows come and go around it.
TEST_F(GroupComboBoxTest, FollowsTheModel)
{
    QSignalSpy changed(&m_combo, &CGroupComboBox::SignalCurrentIndexChanged);
    m_combo.SetCurrentModelIndex(Member(2, 1));
    changed.clear();
    int yardRow = 2;
    auto yard = [&] { return m_model.itemFromIndex(m_model.index(yardRow, 0)); };

    m_model.insertRow(2, new QStandardItem("Hall")); // at the chosen group's row
    EXPECT_EQ(m_combo.CurrentModelIndex().data().toString(), "Yard 1");
    yardRow = 3;
    yard()->insertRow(0, new QStandardItem("Yard new"));
    EXPECT_EQ(m_combo.CurrentModelIndex().data().toString(), "Yard 1");
    yard()->removeRows(0, 2); // "Yard new" and "Yard 0" above it
    EXPECT_EQ(m_combo.CurrentModelIndex().data().toString(), "Yard 1");
    EXPECT_EQ(changed.count(), 0);

    yard()->child(0)->setText("Yard one");
    EXPECT_EQ(m_combo.currentText(), "Yard one");
    yard()->child(1)->setText("Yard two"); // another row: ignored
    EXPECT_EQ(m_combo.currentText(), "Yard one");

    yard()->removeRow(0); // the chosen member: the one moved into its row
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().data().toString(), "Yard two");
    EXPECT_EQ(m_combo.currentText(), "Yard two");

    yard()->removeRow(0); // the group's last member
    ASSERT_EQ(changed.count(), 2);
    EXPECT_FALSE(changed[1][0].toModelIndex().isValid());
    EXPECT_EQ(m_combo.count(), 0);

    yard()->appendRow(new QStandardItem("Yard 9")); // the group waits for a member
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(m_combo.currentText(), "Yard 9");

    m_model.removeRow(3); // the chosen group; row 0 is "Clear", without members
    ASSERT_EQ(changed.count(), 4);
    EXPECT_FALSE(changed[3][0].toModelIndex().isValid());
    EXPECT_FALSE(m_combo.CurrentModelIndex().isValid());
    EXPECT_EQ(m_combo.count(), 0);
}

} // namespace
