// The tables whose rows are dragged, driven offscreen: the channel table's
// row payload, the discovered-device table's ranges and drags, and the
// storage server table's status cells and drops.

#include <algorithm>

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/MainWindow/Common/DragTableViews.h"

namespace {

// Gives each test a fresh model of four rows and two columns. The views are locals of the test
// bodies, so they are gone before the model they show is destroyed.
class TableFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int row = 0; row < 4; ++row) {
            QList<QStandardItem*> items{new QStandardItem(QString("Device %1").arg(row)), new QStandardItem("Online")};
            // Row 2 alone gets true under role 572. The server table test enters that cell for the
            // "on" signal, then moves to row 1, whose value is false, for the "leave" signal.
            items[1]->setData(row == 2, 572);
            m_model.appendRow(items);
        }
    }

    // Waits for exposure because cell positions and mouse events need a laid-out view. A failed
    // ASSERT_TRUE returns from this helper only, not from the test calling it.
    template <class View>
    void Show(View& view)
    {
        view.setModel(&m_model);
        view.resize(400, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The point is in viewport coordinates, so the events that use it must go to the viewport and
    // not to the view.
    static QPoint Cell(QTableView& view, int row, int column = 0)
    {
        return view.visualRect(view.model()->index(row, column)).center();
    }

    // Plays press, move and release, then looks for the QDrag among the view's children; null
    // means no drag began. The next call may delete the returned drag, so read its data before
    // that.
    static QDrag* DragFrom(QTableView& view, const QPoint& from)
    {
        // Finished drags are deleted later, through posted events. Without flushing these,
        // findChild could return the drag of an earlier call, and a check for "no drag" would
        // fail.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // The event names the left button as held, without which a move is no drag, and its 30
        // pixels exceed Qt's default start distance of 10.
        QMouseEvent move(QEvent::MouseMove, from + QPoint(0, 30), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 30));
        return view.findChild<QDrag*>();
    }

    QStandardItemModel m_model;
};

using DragTablesTest = TableFixture;

TEST_F(DragTablesTest, ChannelTableDragsTheRowNumber)
{
    CDragableTableView view;
    Show(view);
    // The format name is that of Qt's item models, but the payload is only the row number as text,
    // "2" for row 2, and not Qt's encoded item list.
    const QString format = "application/x-qtablestandarditemmodeldatalist";
    QDrag* drag = DragFrom(view, Cell(view, 2));
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->mimeData()->formats(), QStringList{format});
    EXPECT_EQ(drag->mimeData()->data(format), "2");
    drag = DragFrom(view, QPoint(5, view.viewport()->height() - 3)); // below the rows
    ASSERT_NE(drag, nullptr);
    // Below the last row there is no index, whose row is -1. This table still starts a drag there,
    // so whoever takes the drop has to expect -1.
    EXPECT_EQ(drag->mimeData()->data(format), "-1");
    view.setDragEnabled(false);
    EXPECT_EQ(DragFrom(view, Cell(view, 1)), nullptr);
}

TEST_F(DragTablesTest, DiscoveredDeviceTableSelectsRangesAndDragsRows)
{
    CTableViewDrag view;
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    Show(view);
    // The selection model promises no row order, so the rows are sorted before they are compared.
    auto selectedRows = [&] {
        QList<int> rows;
        for (const QModelIndex& index : view.selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, Cell(view, 1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, Cell(view, 3));
    EXPECT_EQ(selectedRows(), (QList<int>{1, 2, 3}));
    // The Shift click extends the selection to row 3 but leaves the current index at row 1, where
    // the range began.
    EXPECT_EQ(view.currentIndex().row(), 1);
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, Cell(view, 2));
    // A right click selects its row alone, even though row 2 was already part of the selected
    // range.
    EXPECT_EQ(selectedRows(), (QList<int>{2}));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::AltModifier, Cell(view, 0)); // ignored
    EXPECT_EQ(selectedRows(), (QList<int>{2}));

    QDrag* drag = DragFrom(view, Cell(view, 0));
    ASSERT_NE(drag, nullptr);
    // The mime data carries no format at all, so the dragged rows cannot be learned from it.
    EXPECT_TRUE(drag->mimeData()->formats().isEmpty());
    // Unlike the channel table, this one starts no drag from the empty area below the rows.
    EXPECT_EQ(DragFrom(view, QPoint(5, view.viewport()->height() - 3)), nullptr);
}

TEST_F(DragTablesTest, ServerTableReportsStatusCellsAndRefusesOutsideDrops)
{
    CTableViewWithStatus view;
    Show(view);
    QSignalSpy on(&view, &CTableViewWithStatus::SignalModelIndexMouseOn);
    QSignalSpy leave(&view, &CTableViewWithStatus::SignalModelIndexMouseLeave);
    QSignalSpy dropped(&view, &CTableViewWithStatus::SignalOnlineDeviceDrop);
    QTest::mouseMove(view.viewport(), Cell(view, 2, 1));
    // Waits for the signal instead of checking at once, and asserts it because the next line reads
    // the first emission.
    ASSERT_TRUE(QTest::qWaitFor([&] { return on.count() == 1; }));
    EXPECT_EQ(on[0][0].toModelIndex(), m_model.index(2, 1));
    QTest::mouseMove(view.viewport(), Cell(view, 1, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return leave.count() >= 1; }));

    QMimeData anything;
    anything.setText("x");
    QDragEnterEvent enter(Cell(view, 0), Qt::CopyAction | Qt::MoveAction, &anything, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Both actions are offered and the data is plain text; the view accepts the enter all the same
    // and settles on the move action.
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    QDropEvent drop(Cell(view, 0), Qt::CopyAction | Qt::MoveAction, &anything, Qt::LeftButton, Qt::NoModifier);
    // Starts the event as ignored, so an accepted flag afterwards could only come from the view.
    drop.ignore();
    QApplication::sendEvent(view.viewport(), &drop); // from another program: no source
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(dropped.count(), 0);
}

} // namespace
