// Finding and choosing rows: the locate box over a tree, the combo box with
// a filtered tree as its drop-down, and the filter combo box.

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "OrkaGUIToolkit/LocationWidgets.h"
#include "OrkaGUIToolkit/Models/ComboBoxModel.h"

using namespace OrkaGUIToolkit;

namespace {

// Two groups with their cameras.
void FillGroups(QStandardItemModel& model)
{
    // The model takes ownership of the appended items. "door" occurs at row 0 of Lobby and at row
    // 1 of Yard, so a search for it has to cross from one group into the other.
    auto* lobby = new QStandardItem("Lobby");
    lobby->appendRow(new QStandardItem("Door 1"));
    lobby->appendRow(new QStandardItem("Desk"));
    auto* yard = new QStandardItem("Yard");
    yard->appendRow(new QStandardItem("Gate"));
    yard->appendRow(new QStandardItem("Door 2"));
    model.appendRow(lobby);
    model.appendRow(yard);
}

TEST(LocationViewWidget, TypingFindsTheRowAndEnterTheNext)
{
    QStandardItemModel model;
    FillGroups(model);
    QWidget window;
    auto* tree = new QTreeView(&window);
    tree->setModel(&model);
    auto* locate = new CLocationViewWidget(&window);
    locate->SetView(tree);
    locate->move(0, 200);
    window.resize(300, 240);
    window.show();

    // keyClicks sends one key at a time, so the box sees a growing text. Lower-case "door"
    // reaching "Door 1" shows that case is ignored.
    QTest::keyClicks(locate->GetLineEdit(), "door");
    const QModelIndex door1 = model.index(0, 0, model.index(0, 0));
    EXPECT_EQ(tree->currentIndex(), door1);
    EXPECT_TRUE(tree->isExpanded(model.index(0, 0))) << "the group opens to show it";
    // Enter goes on from the current row. There are only two matches, so a second Enter has to
    // come back to the first.
    QTest::keyClick(locate->GetLineEdit(), Qt::Key_Return);
    EXPECT_EQ(tree->currentIndex(), model.index(1, 0, model.index(1, 0)));
    QTest::keyClick(locate->GetLineEdit(), Qt::Key_Return);
    EXPECT_EQ(tree->currentIndex(), door1) << "wraps round";

    // The text is now "doorx", which no row holds. The miss shows in the notFound property, and
    // taking the x away clears it.
    QTest::keyClicks(locate->GetLineEdit(), "x");
    EXPECT_EQ(tree->currentIndex(), door1) << "nothing found keeps the row";
    EXPECT_TRUE(locate->GetLineEdit()->property("notFound").toBool());
    QTest::keyClick(locate->GetLineEdit(), Qt::Key_Backspace);
    EXPECT_FALSE(locate->GetLineEdit()->property("notFound").toBool());
}

TEST(LocationComboBox, DropDownIsTheFilteredContainerAndReportsTheModelsRow)
{
    QStandardItemModel model;
    FillGroups(model);
    CLocationComboBox combo(nullptr, false);
    auto* tree = new QTreeView;
    tree->setHeaderHidden(true);
    auto* container = new CFilterViewContainer(tree, true, &combo, Qt::Popup);
    combo.SetViewContainer(container);
    combo.SetLocationModel(&model);
    // A width of -1 takes the combo box's own width, hence 180 by 300 once it is open.
    combo.SetViewSize(-1, 300);
    combo.resize(180, 24);
    combo.show();
    QSignalSpy pressed(container, &CFilterViewContainer::SignalPressed);

    combo.showPopup();
    ASSERT_TRUE(container->isVisible());
    EXPECT_EQ(container->size(), QSize(180, 300));
    EXPECT_EQ(combo.LocationModel(), &model);

    // Yard stays because its child matches, and it moves up to row 0. Gate's index in the filtered
    // tree therefore differs from its index in the source model.
    QTest::keyClicks(container->GetFilterEdit(), "gat");
    ASSERT_EQ(tree->model()->rowCount(), 1) << "only the group holding the match";
    const QModelIndex gate = tree->model()->index(0, 0, tree->model()->index(0, 0));
    ASSERT_TRUE(gate.isValid());
    // visualRect gives viewport coordinates, so the click goes to the viewport. The group must be
    // expanded by now, as a row in a closed group has an empty rectangle.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(gate).center());
    ASSERT_EQ(pressed.count(), 1);
    const QModelIndex reported = pressed.last().at(0).toModelIndex();
    EXPECT_EQ(reported.model(), &model);
    EXPECT_EQ(reported, model.index(0, 0, model.index(1, 0)));

    combo.hidePopup();
    EXPECT_FALSE(container->isVisible());
}

TEST(FilterComboBox, TypedTextChoosesAnEntryOrGoesBack)
{
    QStandardItemModel devices;
    for (const char* name : {"NVR Lobby", "IPC Gate", "IPC Yard"})
        devices.appendRow(new QStandardItem(name));
    CComboBoxModel model;
    model.AddComboBoxModel(&devices);
    CFilterComboBox combo;
    combo.setModel(&model);
    combo.show();
    // Connected after setModel, so an entry chosen while the model is set is not counted.
    QSignalSpy changed(&combo, QOverload<int>::of(&QComboBox::currentIndexChanged));

    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), "ipc yard");
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    // "IPC Yard" is row 2 of the devices but entry 3 here: the combined model puts one row ahead
    // of them.
    EXPECT_EQ(combo.currentIndex(), 3);
    EXPECT_EQ(combo.currentText(), "IPC Yard");
    EXPECT_EQ(changed.count(), 1);

    // Selecting everything makes the typed text replace "IPC Yard" instead of being added to it.
    combo.lineEdit()->selectAll();
    QTest::keyClicks(combo.lineEdit(), "camera");
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo.currentIndex(), 3);
    EXPECT_EQ(combo.currentText(), "IPC Yard") << "a text naming no entry goes back";
}

} // namespace
