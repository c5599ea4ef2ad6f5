// The filter proxies (hiding what matches, matching any column), finding
// the next match in a tree, and the combo box model's "All" row.

#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include "OrkaGUIToolkit/Models/ComboBoxModel.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"

using namespace OrkaGUIToolkit;

namespace {

// Builds small item models, puts the toolkit's models over them and compares the rows that come
// out. Rows() walks column 0 depth first and puts two blanks before a child for each level, so one
// list of strings shows both order and nesting. Changes are made in the source as well as through
// the upper model, since the two must stay in step. Each source is declared before the models over
// it and so outlives them. Where a filter goes by kind, the number it matches sits in a custom
// role (433 or 495), apart from the text shown.
QStringList Rows(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        rows << index.data().toString();
        for (const QString& child : Rows(model, index))
            rows << "  " + child;
    }
    return rows;
}

TEST(SortFilterModel, ModeOneHidesTheMatchingKinds)
{
    QStandardItemModel source;
    for (const auto& row : {qMakePair(QString("NVR"), 8), qMakePair(QString("Sub"), 11), qMakePair(QString("SMS"), 17),
                            qMakePair(QString("IPC"), 8)}) {
        auto* item = new QStandardItem(row.first);
        // The filter reads this role as text, so the number 8 is matched as "8".
        item->setData(row.second, 433);
        source.appendRow(item);
    }
    CSortFilterModel proxy;
    proxy.setSourceModel(&source);
    proxy.setFilterRole(433);
    // Anchored at both ends, so only the whole numbers 11 and 17 match. In the starting mode
    // matching rows are the ones shown.
    proxy.setFilterRegularExpression("^(11|17)$");
    EXPECT_EQ(Rows(proxy), (QStringList{"Sub", "SMS"}));
    proxy.SetFilterMode(1);
    EXPECT_EQ(Rows(proxy), (QStringList{"NVR", "IPC"}));
    // An empty pattern matches every row, so simply turning the match round would hide them all;
    // mode 1 has to treat it apart.
    proxy.setFilterRegularExpression("");
    EXPECT_EQ(Rows(proxy).size(), 4) << "an empty pattern hides nothing";
}

TEST(MutilColumnFilter, AnyColumnMatchesAndParentsStayForTheirChildren)
{
    QStandardItemModel source;
    auto* group = new QStandardItem("Lobby");
    group->appendRow({new QStandardItem("Door"), new QStandardItem("10.0.0.7")});
    group->appendRow({new QStandardItem("Desk"), new QStandardItem("10.0.0.8")});
    // The group has an empty second cell, so only its name or its children can keep it in view.
    source.appendRow({group, new QStandardItem("")});
    source.appendRow({new QStandardItem("Yard"), new QStandardItem("10.0.1.1")});
    CMutilColumnFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    EXPECT_EQ(Rows(proxy).size(), 4);
    proxy.SetCoustomFilter(QRegExp("0.0.8", Qt::CaseInsensitive, QRegExp::FixedString));
    EXPECT_EQ(Rows(proxy), (QStringList{"Lobby", "  Desk"}));
    // Replaces the earlier filter instead of narrowing it. Lobby goes, as neither it nor a child
    // matches.
    proxy.SetCoustomFilter(QRegExp("yard", Qt::CaseInsensitive, QRegExp::FixedString));
    EXPECT_EQ(Rows(proxy), (QStringList{"Yard"}));
}

TEST(FindNextMatch, WalksTheTreeFromTheCurrentRowAndWrapsRound)
{
    QStandardItemModel source;
    auto* lobby = new QStandardItem("Lobby");
    lobby->appendRow(new QStandardItem("Door 1"));
    lobby->appendRow(new QStandardItem("Desk"));
    auto* yard = new QStandardItem("Yard");
    yard->appendRow(new QStandardItem("Gate"));
    yard->appendRow(new QStandardItem("door 2"));
    source.appendRow(lobby);
    source.appendRow(yard);
    // The walk takes a parent before its children: Lobby, Door 1, Desk, Yard, Gate, door 2.
    const QModelIndex door1 = source.index(0, 0, source.index(0, 0));
    const QModelIndex door2 = source.index(1, 0, source.index(1, 0));

    // An invalid index means no current row, so the walk begins with the very first one.
    EXPECT_EQ(FindNextMatch(&source, QModelIndex(), "DOOR"), door1) << "from the top, case-insensitive";
    EXPECT_EQ(FindNextMatch(&source, door1, "door"), door2) << "into the next group's children";
    EXPECT_EQ(FindNextMatch(&source, door2, "door"), door1) << "wraps round";
    // Only the current row holds a 2, so the search passes all the others, wraps and ends where it
    // began.
    EXPECT_EQ(FindNextMatch(&source, door2, "2"), door2) << "the current row is found last";
    EXPECT_EQ(FindNextMatch(&source, source.index(1, 1), "gate"), source.index(0, 0, source.index(1, 0)))
        << "a cell of another column starts at its row";
    // One full round without a match ends the search with an invalid index.
    EXPECT_FALSE(FindNextMatch(&source, door1, "camera").isValid());
    // An empty text finds nothing, although every row would contain it.
    EXPECT_FALSE(FindNextMatch(&source, door1, "").isValid());
    QStandardItemModel empty;
    EXPECT_FALSE(FindNextMatch(&empty, QModelIndex(), "x").isValid());
}

// A tree's ticks through the proxy over a filter, three levels deep (a
// group, its device, the cameras): a row shows its descendants' state and
// passes its tick down to the leaves, to the rows the filter leaves only; a
// leaf changed below the proxy repaints the boxes of every row above it.
TEST(CheckTreeModel, TicksFollowTheTreeOverTheRowsShown)
{
    QStandardItemModel source;
    auto* group = new QStandardItem("Site");
    group->setCheckable(true);
    auto* device = new QStandardItem("Recorder");
    device->setCheckable(true);
    for (const char* name : {"Cam 1", "Cam 2", "Zero", "Cam 3"}) {
        auto* camera = new QStandardItem(name);
        camera->setCheckable(true);
        // Only Zero carries the 2 that the filter below hides; mode 1 leaves the rows that do not
        // match.
        camera->setData(QString(name) == "Zero" ? 2 : 0, 495);
        device->appendRow(camera);
    }
    group->appendRow(device);
    auto* empty = new QStandardItem("Empty group");
    empty->setCheckable(true);
    source.appendRow(group);
    source.appendRow(empty);
    CSortFilterModel filter;
    filter.setSourceModel(&source);
    filter.setFilterRole(495);
    filter.SetFilterMode(1);
    filter.setFilterRegularExpression("^2$");
    // Three layers: the ticks are stored in the source items, the filter drops rows, and the tree
    // works out the parents' states from what is left.
    CCheckTreeModel tree;
    tree.setSourceModel(&filter);
    QSignalSpy changed(&tree, &QAbstractItemModel::dataChanged);
    const QModelIndex top = tree.index(0, 0);
    const QModelIndex row = tree.index(0, 0, top);
    // Four cameras less the hidden one. Cam 3 is row 2 here but child 3 of the source item.
    ASSERT_EQ(tree.rowCount(row), 3);
    auto state = [](const QModelIndex& index) { return index.data(Qt::CheckStateRole).toInt(); };
    // Looks at the first index of each signal only, so a row counts as told when a changed range
    // starts at it.
    auto told = [&](const QModelIndex& index) {
        for (const QList<QVariant>& signal : changed)
            if (signal.at(0).toModelIndex() == index)
                return true;
        return false;
    };
    // Reads the source items directly, past both proxies, so the hidden row is seen as well.
    auto held = [&] {
        QList<int> states;
        for (int i = 0; i < device->rowCount(); ++i)
            states << device->child(i)->checkState();
        return states;
    };

    EXPECT_EQ(state(top), Qt::Unchecked);
    // Row 1 is Cam 2: one of three shown leaves is ticked, which makes the recorder partial, and
    // the site above it too.
    EXPECT_TRUE(tree.setData(tree.index(1, 0, row), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(state(row), Qt::PartiallyChecked);
    EXPECT_EQ(state(top), Qt::PartiallyChecked);
    EXPECT_TRUE(told(row));
    EXPECT_TRUE(told(top));

    EXPECT_TRUE(tree.setData(top, Qt::Checked, Qt::CheckStateRole));
    // Checked, not partial, although Zero is still unticked in the source: only rows the filter
    // shows count towards a parent's state.
    EXPECT_EQ(state(top), Qt::Checked);
    EXPECT_EQ(state(row), Qt::Checked);
    EXPECT_EQ(held(), (QList<int>{Qt::Checked, Qt::Checked, Qt::Unchecked, Qt::Checked})) << "the hidden row stays";

    // Emptied so that the signals found below can only come from the next change.
    changed.clear();
    // Changes Cam 3 in the source, not through the tree, so the tree has to pick up the change
    // from the models beneath it.
    device->child(3)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(state(row), Qt::PartiallyChecked);
    EXPECT_EQ(state(top), Qt::PartiallyChecked);
    EXPECT_TRUE(told(row));
    EXPECT_TRUE(told(top));

    EXPECT_TRUE(tree.setData(top, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(held(), (QList<int>{Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));

    // No group test is set yet, so a row without children counts as a leaf and takes the tick
    // itself.
    EXPECT_TRUE(tree.setData(tree.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(empty->checkState(), Qt::Checked) << "a row without children keeps its own tick";

    // Groups: one with nothing under it, or only what the filter hides, has no tick box.
    auto* hidden = new QStandardItem("Zero only");
    hidden->setCheckable(true);
    auto* zero = new QStandardItem("Zero");
    zero->setCheckable(true);
    zero->setData(2, 495);
    hidden->appendRow(zero);
    source.appendRow(hidden);
    // From here every top-level row counts as a group, whatever it contains.
    tree.SetGroupTest([](const QModelIndex& index) { return !index.parent().isValid(); });
    // Row 1 has no children at all; row 2 has one, but its 2 makes the filter hide it.
    for (int group : {1, 2}) {
        SCOPED_TRACE(group);
        const QModelIndex index = tree.index(group, 0);
        EXPECT_FALSE(index.data(Qt::CheckStateRole).isValid());
        EXPECT_FALSE(index.flags().testFlag(Qt::ItemIsUserCheckable));
        EXPECT_FALSE(tree.setData(index, Qt::Unchecked, Qt::CheckStateRole));
    }
    // The tick set before the group test is still in the source: the refused setData did not clear
    // it, the tree merely stops showing it.
    EXPECT_EQ(empty->checkState(), Qt::Checked);
    EXPECT_TRUE(tree.index(0, 0).flags().testFlag(Qt::ItemIsUserCheckable)) << "a group with rows keeps its box";
    EXPECT_EQ(state(tree.index(0, 0)), Qt::Unchecked);
}

TEST(ComboBoxModel, AllComesFirstAndTheDevicesFollowTheirModel)
{
    QStandardItemModel devices;
    devices.appendRow(new QStandardItem("NVR"));
    CComboBoxModel combo;
    ASSERT_TRUE(combo.AddComboBoxModel(&devices));
    // A model already added is refused, so its rows are not listed twice.
    EXPECT_FALSE(combo.AddComboBoxModel(&devices));
    EXPECT_EQ(Rows(combo), (QStringList{"All", "NVR"}));
    // Row 0 of the model is entry 1 of the combo box: even a row put in front stays behind "All".
    devices.insertRow(0, new QStandardItem("IPC"));
    devices.appendRow(new QStandardItem("DVR"));
    EXPECT_EQ(Rows(combo), (QStringList{"All", "IPC", "NVR", "DVR"}));
    // Takes out NVR, the model's row 1 and the combo box's entry 2; DVR moves up into its place.
    devices.removeRow(1);
    EXPECT_EQ(Rows(combo), (QStringList{"All", "IPC", "DVR"}));
    EXPECT_EQ(combo.MapToSource(combo.index(2, 0)), devices.index(1, 0)) << "entry n is the model's row n - 1";
    EXPECT_FALSE(combo.flags(combo.index(0, 0)) & Qt::ItemIsEditable);
}

} // namespace
