// The group tree driven offscreen as an operator would: clicks with
// modifiers, keys, drags started by the mouse and drops from other views.

#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/Views.h"
#include "UiDataController/ItemRoles.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"

namespace {

// Drives a CGroupTreeView over a standard model with mouse, key, context menu and drag events, and
// checks the selection, the current row and the signals sent. The fixture fills the model and
// shows the view before a test starts; tests name rows by paths such as "Beta/1", which At() turns
// into an index and Center(), Upper() and Lower() into viewport points. Those points come from the
// laid out rows, so a member's group must be open when its point is taken. HostFormat is the
// format set on the view: its own drags carry it, and drops without it are refused.
const QString HostFormat = "application/x-qstandarditemmodeldatalist";

// Groups "Alpha", "Beta", "Gamma" with cameras "<group> 0".."<group> 2";
// Beta's last member is a category row (kind 1), which cannot be dragged.
void Fill(QStandardItemModel& model)
{
    for (const QString name : {"Alpha", "Beta", "Gamma"}) {
        auto* group = new QStandardItem(name);
        group->setData(UiDataController::GroupKind, UiDataController::ItemKindRole);
        for (int i = 0; i < 3; ++i) {
            auto* member = new QStandardItem(QString("%1 %2").arg(name).arg(i));
            member->setData(name == "Beta" && i == 2 ? 1 : UiDataController::CameraKind,
                            UiDataController::ItemKindRole);
            group->appendRow(member);
        }
        model.appendRow(group);
    }
}

class GroupTreeViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Fill(m_model);
        m_view.SetRowButtonsShown(true); // as on the group page
        m_view.SetMultiSelection(true);
        m_view.SetMimeFormat(HostFormat);
        m_view.setAcceptDrops(true);
        m_view.setDragDropMode(QAbstractItemView::DragDrop);
        m_view.SetDragEnabled(true);
        // The groups are expected to be open as soon as the model is set: tests click on members
        // such as "Alpha/0" without expanding anything first.
        m_view.setModel(&m_model);
        // The height has to leave free space under all twelve rows, because BelowRows() takes a
        // point 3 pixels above the viewport's lower edge and expects no row there.
        m_view.resize(300, 400);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }

    // "Beta" is a group, "Beta/1" a member.
    QModelIndex At(const QString& path) const
    {
        const QStringList parts = path.split('/');
        // Without the recursive flag match() looks at the top level alone, so parts[0] has to be a
        // group's full text. "Beta/1" finds the group in row 1 and then its child in row 1, "Beta
        // 1"; an unknown group leaves an invalid index.
        const QModelIndex group =
            m_model.match(m_model.index(0, 0), Qt::DisplayRole, parts[0], 1, Qt::MatchExactly).value(0);
        return parts.size() == 1 ? group : m_model.index(parts[1].toInt(), 0, group);
    }

    QPoint Center(const QString& path) const { return m_view.visualRect(At(path)).center(); }
    QPoint Upper(const QString& path) const { return m_view.visualRect(At(path)).topLeft() + QPoint(5, 1); }
    // bottomLeft() is the last pixel row inside the rectangle, not the one after it. For a row
    // from y 20, 20 high, it is 39, so this gives 38, while Upper() gives 21.
    QPoint Lower(const QString& path) const { return m_view.visualRect(At(path)).bottomLeft() + QPoint(5, -1); }
    QPoint BelowRows() const { return QPoint(5, m_view.viewport()->height() - 3); }

    QStringList Selected() const
    {
        QStringList names;
        for (const QModelIndex& index : m_view.selectionModel()->selectedRows())
            names << index.data().toString();
        // selectedRows() promises no order by row, so the names are sorted; the lists a test
        // expects must be in sorted order too.
        names.sort();
        return names;
    }

    QString Current() const { return m_view.currentIndex().data().toString(); }

    void Click(const QPoint& pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(m_view.viewport(), button, modifiers, pos);
    }

    // Presses at `from` and moves with the left button held to `to`; the drag
    // that starts, if any (offscreen, it ends at once without a drop).
    QDrag* DragFrom(const QPoint& from, const QPoint& to)
    {
        // A drag from an earlier call can still be a child of the view waiting for its deferred
        // delete. Without this flush findChild() could return that one where no new drag started.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mousePress(m_view.viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view.viewport(), &move);
        QTest::mouseRelease(m_view.viewport(), Qt::LeftButton, Qt::NoModifier, to);
        // QDrag makes its source its parent, so a drag started by the view is found among its
        // children. The pointer is good until deferred deletes run, so look at it before the next
        // DragFrom().
        return m_view.findChild<QDrag*>();
    }

    // Declared before the view, so that the view is destroyed first, while its model still exists.
    QStandardItemModel m_model;
    CGroupTreeView m_view;
};

// Every case makes one row current with a plain click and then presses once more. Mixing groups
// with members, or members of two groups, must not happen: such a press is either ignored or
// starts a new selection.
TEST_F(GroupTreeViewTest, PressesKeepTheSelectionWithinOneLevel)
{
    const struct
    {
        const char* name;
        QString start; // plain click first
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButton button;
        QString target; // empty: below the rows
        QStringList selected;
        // Not simply the pressed row: shift from "Alpha" to "Gamma" selects three groups and
        // leaves "Alpha" current, while shift from "Alpha 0" to "Alpha 2" makes the pressed member
        // current.
        QString current;
    } cases[] = {
        {"plain press below the rows", "Beta", Qt::NoModifier, Qt::LeftButton, "", {"Beta"}, "Beta"},
        {"ctrl on a member while a group is current",
         "Alpha",
         Qt::ControlModifier,
         Qt::LeftButton,
         "Beta/1",
         {"Beta 1"},
         "Beta 1"},
        {"ctrl on another group adds it",
         "Alpha",
         Qt::ControlModifier,
         Qt::LeftButton,
         "Gamma",
         {"Alpha", "Gamma"},
         "Gamma"},
        {"shift on a member while a group is current",
         "Alpha",
         Qt::ShiftModifier,
         Qt::LeftButton,
         "Beta/0",
         {"Alpha"},
         "Alpha"},
        {"shift on a group selects the groups between",
         "Alpha",
         Qt::ShiftModifier,
         Qt::LeftButton,
         "Gamma",
         {"Alpha", "Beta", "Gamma"},
         "Alpha"},
        {"shift on a member of another group",
         "Alpha/0",
         Qt::ShiftModifier,
         Qt::LeftButton,
         "Beta/1",
         {"Alpha 0"},
         "Alpha 0"},
        {"shift on a member of the same group",
         "Alpha/0",
         Qt::ShiftModifier,
         Qt::LeftButton,
         "Alpha/2",
         {"Alpha 0", "Alpha 1", "Alpha 2"},
         "Alpha 2"},
        {"shift on a group while a member is current",
         "Alpha/0",
         Qt::ShiftModifier,
         Qt::LeftButton,
         "Gamma",
         {"Alpha 0"},
         "Alpha 0"},
        {"ctrl on a member of the same group adds it",
         "Alpha/0",
         Qt::ControlModifier,
         Qt::LeftButton,
         "Alpha/2",
         {"Alpha 0", "Alpha 2"},
         "Alpha 2"},
        {"ctrl on the selected member removes it",
         "Alpha/0",
         Qt::ControlModifier,
         Qt::LeftButton,
         "Alpha/0",
         {},
         "Alpha 0"},
        {"ctrl on a member of another group",
         "Alpha/0",
         Qt::ControlModifier,
         Qt::LeftButton,
         "Gamma/1",
         {"Alpha 0"},
         "Alpha 0"},
        {"right click leaves only that row",
         "Alpha",
         Qt::NoModifier,
         Qt::RightButton,
         "Gamma/1",
         {"Gamma 1"},
         "Gamma 1"},
        {"a modifier with the right button",
         "Alpha",
         Qt::ControlModifier,
         Qt::RightButton,
         "Gamma",
         {"Alpha"},
         "Alpha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // clear() drops the current row along with the selection, so a case starts without either;
        // the plain click then sets both anew.
        m_view.selectionModel()->clear();
        Click(Center(c.start));
        ASSERT_EQ(Current(), At(c.start).data().toString());
        Click(c.target.isEmpty() ? BelowRows() : Center(c.target), c.modifiers, c.button);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(Current(), c.current);
    }
}

// A click on a row's button (the hosts' delete mark) is reported, not a selection.
TEST_F(GroupTreeViewTest, RowButtonClicksAreReported)
{
    QPixmap mark(12, 12);
    mark.fill(Qt::red);
    m_model.itemFromIndex(At("Gamma"))
        ->setData(mark, OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::FirstButtonRole);
    QSignalSpy clicked(&m_view, &OrkaGUIToolkit::CTreeView::SignalClicked);
    Click(Center("Alpha"));
    const QRect row = m_view.visualRect(At("Gamma"));
    const auto buttons = OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::ButtonRects(row, At("Gamma"));
    ASSERT_EQ(buttons.size(), 1);
    Click(buttons[0].second.center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toModelIndex(), At("Gamma"));
    EXPECT_EQ(clicked[0][1].value<OrkaGUIToolkit::CItemDataRole>(),
              OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::FirstButtonRole);
    EXPECT_EQ(Selected(), QStringList{"Alpha"});
    Click(Center("Gamma"));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(Selected(), QStringList{"Gamma"});
}

TEST_F(GroupTreeViewTest, SingleSelectionIgnoresCtrlOnMembers)
{
    m_view.SetMultiSelection(false);
    Click(Center("Alpha/0"));
    Click(Center("Alpha/1"), Qt::ControlModifier);
    EXPECT_EQ(Selected(), QStringList{"Alpha 0"});
    EXPECT_EQ(Current(), "Alpha 0");
}

TEST_F(GroupTreeViewTest, DoubleClickRightClickAndKeys)
{
    QSignalSpy doubled(&m_view, &CGroupTreeView::SignalItemDoubleClicked);
    QSignalSpy right(&m_view, &CGroupTreeView::SignalItemRightClicked);
    QTest::mouseDClick(m_view.viewport(), Qt::LeftButton, Qt::NoModifier, Center("Beta"));
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled[0][0].toModelIndex(), At("Beta"));
    EXPECT_TRUE(m_view.isExpanded(At("Beta"))); // a double click neither opens nor closes

    for (const QPoint& pos : {Center("Gamma/1"), BelowRows()}) {
        // QTest clicks send no context menu event, so it is made by hand, with the position both
        // in the viewport and on the screen.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, m_view.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(m_view.viewport(), &menu);
    }
    ASSERT_EQ(right.count(), 1); // nothing below the rows
    EXPECT_EQ(right[0][0].toModelIndex(), At("Gamma/1"));
    EXPECT_FALSE(m_view.GetMenu()->isVisible());

    Click(Center("Alpha/0"));
    // Shift with a navigation key would stretch the selection past the level rules, so it must do
    // nothing; the same key without shift moves on.
    QTest::keyClick(&m_view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Current(), "Alpha 0");
    EXPECT_EQ(Selected(), QStringList{"Alpha 0"});
    QTest::keyClick(&m_view, Qt::Key_Down);
    EXPECT_EQ(Current(), "Alpha 1");
    QTest::keyClick(&m_view, Qt::Key_G, Qt::ShiftModifier, 0); // typed "G" finds "Gamma"
    EXPECT_EQ(Current(), "Gamma");
}

TEST_F(GroupTreeViewTest, DragsStartFromMembersAndGroups)
{
    QDrag* drag = DragFrom(Center("Alpha/1"), Center("Gamma"));
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->source(), &m_view);
    EXPECT_EQ(drag->mimeData()->formats(), QStringList{HostFormat});
    EXPECT_TRUE(drag->mimeData()->data(HostFormat).isEmpty());
    EXPECT_TRUE(m_view.isExpanded(At("Alpha")));

    // A category row is no member to drag; a short move starts nothing.
    EXPECT_EQ(DragFrom(Center("Beta/2"), Center("Gamma")), nullptr);
    // The move is 2 pixels in Manhattan length, below Qt's default start distance of 10.
    EXPECT_EQ(DragFrom(Center("Alpha/1"), Center("Alpha/1") + QPoint(1, 1)), nullptr);

    // A group drag closes every row while it runs; once the drop is over
    // (offscreen at once) the rows are as open as before.
    m_view.collapse(At("Gamma"));
    // Set up after "Gamma" is closed by hand, so that this collapse is not counted.
    QSignalSpy closed(&m_view, &QTreeView::collapsed);
    ASSERT_NE(DragFrom(Center("Beta"), Center("Gamma") + QPoint(0, 40)), nullptr);
    QStringList closedNames;
    // Members may be reported as collapsed too, so rows with a parent are left out. "Gamma" was
    // closed already and sends nothing.
    for (const QList<QVariant>& signal : closed)
        if (!signal.at(0).toModelIndex().parent().isValid())
            closedNames << signal.at(0).toModelIndex().data().toString();
    closedNames.sort();
    EXPECT_EQ(closedNames, QStringList({"Alpha", "Beta"}));
    EXPECT_TRUE(m_view.isExpanded(At("Alpha")));
    EXPECT_TRUE(m_view.isExpanded(At("Beta")));
    EXPECT_FALSE(m_view.isExpanded(At("Gamma")));

    m_view.expandAll();
    m_view.SetGroupDragEnabled(false);
    EXPECT_EQ(DragFrom(Center("Beta"), Center("Gamma") + QPoint(0, 40)), nullptr);
    EXPECT_TRUE(m_view.isExpanded(At("Alpha")));
    EXPECT_NE(DragFrom(Center("Beta/0"), Center("Gamma")), nullptr);

    m_view.SetDragEnabled(false);
    EXPECT_EQ(DragFrom(Center("Beta/0"), Center("Gamma")), nullptr);
}

// Drops from another view of the tree's format name the member place; the
// data itself is not read.
TEST_F(GroupTreeViewTest, DropsFromOtherViews)
{
    // Closed so that the table has both kinds of group: a drop on the lower half goes to the top
    // of an open one and to the end of a closed one.
    m_view.collapse(At("Gamma"));
    QSignalSpy fromOther(&m_view, &CGroupTreeView::SignalDragDropFromOther);
    QSignalSpy own(&m_view, &CGroupTreeView::SignalDrop);
    const struct
    {
        const char* name;
        QPoint pos;
        // Place to insert at: the row within the group, then the group's row. "Beta" is group 1,
        // so the lower half of "Beta/1" gives 2, 1, and the upper half of "Beta" itself gives 3,
        // 0, behind the three members of "Alpha".
        int row, groupRow; // -1, -1: no signal
    } cases[] = {
        {"upper half of a member", Upper("Beta/1"), 1, 1},
        {"lower half of a member", Lower("Beta/1"), 2, 1},
        {"upper half of the first group", Upper("Alpha"), -1, -1},
        {"lower half of an open group: its top", Lower("Alpha"), 0, 0},
        {"upper half of a group: the end of the group above", Upper("Beta"), 3, 0},
        {"lower half of a closed group: its end", Lower("Gamma"), 3, 2},
        {"below the last row", BelowRows(), -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fromOther.clear();
        QMimeData data;
        data.setData(HostFormat, QByteArray());
        // The three events come in Qt's order of enter, move and drop. They are made by hand with
        // no QDrag running, so they have no source and count as coming from another view.
        QDragEnterEvent enter(c.pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view.viewport(), &enter);
        // Enter and move are accepted on the format, whatever the position: also where the drop
        // then names no place, such as below the last row.
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(c.pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view.viewport(), &move);
        EXPECT_TRUE(move.isAccepted());
        QDropEvent drop(c.pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view.viewport(), &drop);
        if (c.row == -1) {
            EXPECT_EQ(fromOther.count(), 0);
        } else {
            ASSERT_EQ(fromOther.count(), 1);
            EXPECT_EQ(fromOther[0][0].toInt(), c.row);
            EXPECT_EQ(fromOther[0][1].toInt(), c.groupRow);
        }
    }
    EXPECT_EQ(own.count(), 0);
    EXPECT_EQ(m_model.rowCount(), 3); // the view moves nothing itself
    EXPECT_EQ(m_model.rowCount(At("Beta")), 3);

    // Another format is neither entered nor dropped.
    fromOther.clear();
    QMimeData other;
    other.setData("Group/Stream", QByteArray());
    QDragEnterEvent enter(Center("Beta/1"), Qt::MoveAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view.viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDragMoveEvent move(Center("Beta/1"), Qt::MoveAction, &other, Qt::LeftButton, Qt::NoModifier);
    // Refused beforehand, so the check after sending fails only if the view accepts the event.
    move.ignore();
    QApplication::sendEvent(m_view.viewport(), &move);
    EXPECT_FALSE(move.isAccepted());
    QDropEvent drop(Center("Beta/1"), Qt::MoveAction, &other, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_view.viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(fromOther.count(), 0);
}

} // namespace
