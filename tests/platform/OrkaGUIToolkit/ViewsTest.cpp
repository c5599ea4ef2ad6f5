// Row buttons of the views: a click on one reports its role and selects
// nothing; a click beside them selects as usual. The header's tick-all box,
// a table's release over a row, and the row order of indexes.

#include <algorithm>
#include <type_traits>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Views.h"

using namespace OrkaGUIToolkit;

namespace {

// Drives the toolkit's item views with simulated mouse clicks and tool tip events over small
// standard item models, then checks the signals that come out and the state left in the model or
// selection. Two template functions hold the checks that tree and table share, and one-line tests
// run them for each view type. Click points come from the views' own geometry, so a view needs its
// model before a cell is located. Drawing is judged pixel by pixel, hence the plain red and
// transparent pixmaps. Models are declared before the views that show them, so the view is
// destroyed first.
QPixmap Swatch()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return pixmap;
}

template <class View>
void ExpectRowButtonsReported()
{
    QStandardItemModel model;
    // Row 0 holds a pixmap under both roles, row 1 only under 213 and row 2 under neither, which
    // covers two buttons, one button and none.
    auto* both = new QStandardItem("Lobby");
    both->setData(Swatch(), 212);
    both->setData(Swatch(), 213);
    auto* one = new QStandardItem("Yard");
    one->setData(Swatch(), 213);
    // The model takes ownership of the items here, so the raw pointers need no cleanup.
    model.appendRow(both);
    model.appendRow(one);
    model.appendRow(new QStandardItem("Plain"));
    View view;
    // if constexpr drops this call when View is CTableView, so the table type need not have such a
    // method for the template to compile.
    if constexpr (std::is_same_v<View, CTreeView>)
        view.SetRowButtonsShown(true); // a tree shows them only when it handles them
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    // The spy keeps the signal's arguments as variants, the index first and the role second, which
    // is how the loop reads them back.
    QSignalSpy clicked(&view, &View::SignalClicked);

    struct Row
    {
        int row;
        int expectedRole;
    };
    // Row 0 is clicked once on each of its buttons and row 1 on its single one, so three signals
    // are due after the loop.
    for (const Row& r : {Row{0, 212}, Row{0, 213}, Row{1, 213}}) {
        const QModelIndex index = model.index(r.row, 0);
        const auto buttons = CTreeViewWithRightPixmapDelegate::ButtonRects(view.visualRect(index), index);
        // Stays invalid when no button carries the expected role; the fatal check below then ends
        // the run before a click at a meaningless point.
        QRect rect;
        for (const auto& b : buttons)
            if (b.first == r.expectedRole)
                rect = b.second;
        ASSERT_TRUE(rect.isValid()) << r.row;
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rect.center());
        // last() must not be called on an empty list, so this check is fatal and comes first.
        ASSERT_FALSE(clicked.isEmpty());
        EXPECT_EQ(clicked.last().at(0).value<QModelIndex>(), index);
        EXPECT_EQ(int(clicked.last().at(1).value<CItemDataRole>()), r.expectedRole);
    }
    EXPECT_EQ(clicked.count(), 3);
    // All three clicks landed inside cells, where an ordinary click would select. This has to be
    // checked before the click beside the buttons, which does select.
    EXPECT_FALSE(view.selectionModel()->hasSelection());
    EXPECT_TRUE(
        CTreeViewWithRightPixmapDelegate::ButtonRects(view.visualRect(model.index(2, 0)), model.index(2, 0)).isEmpty());

    // A point near the left end of row 1's cell, clear of its button. The unchanged count of 3
    // shows that no button was reported, and the selection shows that the click still reached the
    // view's usual handling.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.visualRect(model.index(1, 0)).topLeft() + QPoint(20, 4));
    EXPECT_EQ(clicked.count(), 3);
    EXPECT_TRUE(view.selectionModel()->isSelected(model.index(1, 0)));
}

// A long name is cut before the row buttons: the area under a clear button stays untouched.
TEST(RowButtons, LongTextEndsBeforeTheButtons)
{
    // Transparent pixmaps still give buttons with rectangles but leave no ink of their own, so a
    // coloured pixel in a button's area can only come from text running under it.
    QPixmap clear(16, 16);
    clear.fill(Qt::transparent);
    QStandardItemModel model;
    // Sixty wide letters are far wider than a view of 200 pixels, so the delegate has to cut them.
    auto* item = new QStandardItem(QString(60, QLatin1Char('W')));
    item->setData(clear, 212);
    item->setData(clear, 213);
    model.appendRow(item);
    // The view lends its geometry, font and style here; the painting is done by a delegate made
    // separately below.
    CTreeView view;
    view.setModel(&model);
    view.resize(200, 100);
    view.show();
    const QModelIndex index = model.index(0, 0);
    const QRect cell = view.visualRect(index);

    // The image reaches from the viewport's origin to the cell's far corner, so cell coordinates
    // serve directly as pixel coordinates. A cell starting at x = 20 and 180 wide gives an image
    // 200 wide, in which the cell covers 20 to 199.
    QImage image(cell.size() + QSize(cell.left(), cell.top()), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = cell;
    // A selected cell would be filled with the highlight colour, and every filled pixel would
    // count as ink.
    option.state &= ~QStyle::State_Selected;
    option.widget = &view;
    CTreeViewWithRightPixmapDelegate delegate;
    delegate.paint(&painter, option, index);
    // Ended by hand so that the painter no longer holds the image while its pixels are read.
    painter.end();

    const auto buttons = CTreeViewWithRightPixmapDelegate::ButtonRects(cell, index);
    ASSERT_EQ(buttons.size(), 2);
    int inked = 0;
    // Counts the inked pixels from the cell's left edge to four pixels short of the first button;
    // each comparison adds 0 or 1. Without this count a delegate that drew nothing at all would
    // pass the check of the button areas.
    for (int x = cell.left(); x < buttons.first().second.left() - 4; ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            inked += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 0) << "the text is drawn";
    // The assertion is fatal, so the first stray pixel ends the test with its position instead of
    // filling the log with one failure for each pixel.
    for (const auto& button : buttons)
        for (int x = button.second.left(); x <= button.second.right(); ++x)
            for (int y = button.second.top(); y <= button.second.bottom(); ++y)
                ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST(RowButtons, TreeView) { ExpectRowButtonsReported<CTreeView>(); }

// The table is given no switch in the shared body: its buttons are expected to work as
// constructed.
TEST(RowButtons, TableView) { ExpectRowButtonsReported<CTableView>(); }

// A tree that does not handle its rows' buttons neither draws them nor lets a
// click stop at them: the click picks the row. Turned on, they are drawn.
TEST(RowButtons, ATreeShowsNoneUnlessItHandlesThem)
{
    QStandardItemModel model;
    for (const char* name : {"Lobby", "Yard"}) {
        auto* row = new QStandardItem(QString::fromLatin1(name));
        row->setData(Swatch(), 212);
        row->setData(Swatch(), 213);
        model.appendRow(row);
    }
    CTreeView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    // The grab and the click both rely on a window that is up and laid out, so the test ends here
    // if it is not exposed in time.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The red pixels inside the rows' button areas.
    auto redInButtons = [&] {
        // Grabbing renders the viewport anew, so each call sees the current setting without
        // waiting for a paint event. The rectangles index the image directly, which fits a device
        // pixel ratio of 1.
        const QImage shown = view.viewport()->grab().toImage();
        int red = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            // ButtonRects is static and is told only the cell and the index, so it yields the
            // areas whether or not this view draws buttons there.
            for (const auto& button : CTreeViewWithRightPixmapDelegate::ButtonRects(view.visualRect(index), index))
                for (int y = button.second.top(); y <= button.second.bottom(); ++y)
                    for (int x = button.second.left(); x <= button.second.right(); ++x)
                        red += shown.pixel(x, y) == qRgb(255, 0, 0);
        }
        return red;
    };
    EXPECT_EQ(redInButtons(), 0);
    QSignalSpy clicked(&view, &CTreeView::SignalClicked);
    const QModelIndex second = model.index(1, 0);
    const auto buttons = CTreeViewWithRightPixmapDelegate::ButtonRects(view.visualRect(second), second);
    ASSERT_EQ(buttons.size(), 2);
    // Aims at the middle of the place a button would take. With the buttons off this is ordinary
    // cell area: no signal, and row 1 becomes current.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, buttons.first().second.center());
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(view.currentIndex(), second) << "the click picks the row";

    view.SetRowButtonsShown(true);
    // Each swatch is solid red, so two rows with two buttons of 16 by 16 give 2 * 2 * 256 = 1024
    // pixels. The exact number also fails if a button is scaled, clipped or painted over.
    EXPECT_EQ(redInButtons(), 2 * 2 * 16 * 16) << "a tree that handles them shows them";
    // Switching back shows that the setting can be undone on a view already on screen, not just
    // chosen before it is shown.
    view.SetRowButtonsShown(false);
    EXPECT_EQ(redInButtons(), 0);
}

// A name cut short in a narrow cell shows whole in its tool tip, in trees and
// tables; a name that fits, or a cell with a tip of its own, shows no such tip.
template <class View>
void ExpectCutNamesTipped()
{
    const QString longName = QStringLiteral("Recorder-8CH_Camera 01 at the loading bay entrance");
    QStandardItemModel model;
    model.appendRow(new QStandardItem(longName));
    model.appendRow(new QStandardItem(QStringLiteral("Yard")));
    // The name is as long as row 0's and is cut as well, so the item's own tip has to win over the
    // whole name.
    auto* tipped = new QStandardItem(longName);
    tipped->setToolTip(QStringLiteral("its own tip"));
    model.appendRow(tipped);
    View view;
    view.setModel(&model);
    view.resize(160, 200);
    view.show();
    // The tip window hides at once (QToolTip::hideText lets it fade).
    auto hideTip = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel"))
                w->hide();
    };
    auto tipOver = [&](int row) {
        hideTip();
        const QRect cell = view.visualRect(model.index(row, 0));
        // Sent straight to the viewport, so there is no hover delay to wait for. The local
        // position picks the cell, and the global one places the tip on the screen.
        QHelpEvent help(QEvent::ToolTip, cell.center(), view.viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(view.viewport(), &help);
        // No visible tip reads as an empty string, so that case can be compared like any other
        // text.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipOver(0), longName);
    EXPECT_EQ(tipOver(1), QString()) << "a name that fits";
    EXPECT_EQ(tipOver(2), QStringLiteral("its own tip"));
    // The tip window belongs to the application and not to the view, so one left up would carry
    // over into the next test.
    hideTip();
}

TEST(CutNames, TreeView) { ExpectCutNamesTipped<CTreeView>(); }

// A tree that cuts names in their middle keeps their ends: the last glyphs
// drawn for "Recorder-8CH_Camera 01" in a narrow tree are "Camera 01" drawn
// alone, and the start is there too; the tool tip names it whole.
TEST(CutNames, TheMiddleGoesAndTheEndStays)
{
    const QString name = QStringLiteral("Recorder-8CH_Camera 01");
    const QString end = QStringLiteral("Camera 01");
    QStandardItemModel model;
    // Row 0 holds the name to be cut; rows 1 and 2 draw its end and its start alone and serve as
    // the patterns it is compared with.
    model.appendRow(new QStandardItem(name));
    model.appendRow(new QStandardItem(end));
    model.appendRow(new QStandardItem(QStringLiteral("Rec")));
    CTreeView view;
    QFont font = view.font();
    // Whole-pixel glyph places: the same glyphs draw alike wherever they stand.
    font.setHintingPreference(QFont::PreferFullHinting);
    view.setFont(font);
    view.setTextElideMode(Qt::ElideMiddle);
    view.setRootIsDecorated(false);
    view.setFocusPolicy(Qt::NoFocus); // no focus frame among the glyphs
    view.setModel(&model);
    // Nine tenths of the name's full width forces a cut yet leaves room for both the start and the
    // end. A name 150 pixels wide gives a view 135 wide.
    view.resize(view.fontMetrics().horizontalAdvance(name) * 9 / 10, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage shown = view.viewport()->grab().toImage();
    // A pixel close to the bottom right corner, below the three rows, gives the background colour
    // against which ink is judged.
    const QRgb paper = shown.pixel(shown.width() - 2, shown.height() - 2);

    // The columns of a row that carry ink, first to last.
    auto inked = [&](int row) {
        const QRect cell = view.visualRect(model.index(row, 0));
        QList<int> columns;
        // The inner loop stops at a column's first inked pixel, so a column is listed once and the
        // list ascends. Its first and last entries are therefore the left and right edges of the
        // text; blank columns between letters are missing from it.
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (shown.pixel(x, y) != paper) {
                    columns << x;
                    break;
                }
        return columns;
    };
    // Whether the row's columns from `at` on show what `other`'s do from `from`.
    auto same = [&](int row, int at, int other, int from, int width) {
        // Pixels are compared at equal heights below each row's own top, so the match needs both
        // rows to place their text alike.
        const int top = view.visualRect(model.index(row, 0)).top();
        const int otherTop = view.visualRect(model.index(other, 0)).top();
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < view.visualRect(model.index(row, 0)).height(); ++y)
                if (shown.pixel(at + x, top + y) != shown.pixel(from + x, otherTop + y))
                    return false;
        return true;
    };
    const QList<int> cut = inked(0);
    const QList<int> whole = inked(1);
    const QList<int> start = inked(2);
    ASSERT_FALSE(cut.isEmpty());
    ASSERT_FALSE(whole.isEmpty());
    // Both edge columns carry ink, hence the + 1: ink from 5 to 64 is 60 columns. If the cut name
    // ends at column 130, its last 60 columns start at 130 - 60 + 1 = 71.
    const int endWidth = whole.last() - whole.first() + 1;
    EXPECT_LT(cut.last(), view.viewport()->width()) << "the text ends inside the tree";
    EXPECT_TRUE(same(0, cut.last() - endWidth + 1, 1, whole.first(), endWidth)) << "the end shows whole";
    EXPECT_TRUE(same(0, cut.first(), 2, start.first(), start.last() - start.first() + 1)) << "and the start";
    // ShownText gives the text as it is drawn: something other than the name when it is cut, and
    // the name itself when it fits.
    EXPECT_NE(view.ShownText(model.index(0, 0)), name);
    EXPECT_EQ(view.ShownText(model.index(1, 0)), end);

    auto hideTip = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel"))
                w->hide();
    };
    hideTip();
    const QPoint over = view.visualRect(model.index(0, 0)).center();
    QHelpEvent help(QEvent::ToolTip, over, view.viewport()->mapToGlobal(over));
    QApplication::sendEvent(view.viewport(), &help);
    EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), name);
    hideTip();
}

TEST(CutNames, TableView) { ExpectCutNamesTipped<CTableView>(); }

// The model's cells of column 0 that are ticked, depth first.
QStringList Ticked(const QStandardItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList ticked;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex cell = model.index(row, 0, parent);
        // A cell that is not checkable has no check state, which reads as 0 and so as unticked; a
        // partly ticked cell is left out too. Children are visited whether or not their parent is
        // ticked.
        if (cell.data(Qt::CheckStateRole).toInt() == Qt::Checked)
            ticked << cell.data().toString();
        ticked << Ticked(model, cell);
    }
    return ticked;
}

// The returned item has no owner yet; the caller passes it to a model or a parent item, which then
// deletes it.
QStandardItem* Checkable(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setCheckable(true);
    item->setCheckState(Qt::Unchecked);
    return item;
}

// State has to travel both ways: a click on the header writes the rows' states, and a change to a
// row updates the box. The steps build on each other, each starting from the ticks the one before
// left.
TEST(CheckHeader, TheBoxTicksEveryRowAndFollowsThem)
{
    QStandardItemModel model;
    QStandardItem* lobby = Checkable("Lobby");
    // Door sits one level down, so ticking all has to descend into children.
    lobby->appendRow(Checkable("Door"));
    model.appendRow({lobby, new QStandardItem("10.0.0.7")});
    model.appendRow({Checkable("Yard"), new QStandardItem("10.0.0.8")});
    // Plain cannot be ticked. It must be passed over when all are ticked, and must not keep the
    // box from reading as fully checked.
    model.appendRow({new QStandardItem("Plain"), new QStandardItem("")});
    model.setHeaderData(0, Qt::Horizontal, "All");
    // This role gives section 0 its box. Section 1 gets only a caption and serves as the section
    // without one.
    model.setHeaderData(0, Qt::Horizontal, true, CCheckHeaderView::HeaderCheckableRole);
    model.setHeaderData(1, Qt::Horizontal, "Address");
    CTreeView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    auto* header = qobject_cast<CCheckHeaderView*>(view.header());
    ASSERT_NE(header, nullptr);
    const auto clickSection = [header](int section) {
        // Thirty pixels into the section lies beside the box and not on it: once sorting is on,
        // this same click ticks nothing.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 30, header->height() / 2));
    };

    clickSection(0);
    EXPECT_EQ(Ticked(model), (QStringList{"Lobby", "Door", "Yard"})) << "children too; unticked rows stay";
    EXPECT_EQ(header->GetSectionCheckState(0), Qt::Checked);
    // The box's state is also stored in the model's header data, so the header and the model have
    // to agree after each click.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Changed through the model and not by a click. Lobby and Door stay ticked, two of three, so
    // the box turns partly checked.
    model.item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(header->GetSectionCheckState(0), Qt::PartiallyChecked) << "follows the rows";
    clickSection(0);
    EXPECT_EQ(Ticked(model).size(), 3) << "a partly ticked box ticks all";
    // The click before took the box from partly to fully checked, so this one starts from all
    // ticked and clears the three rows.
    clickSection(0);
    EXPECT_TRUE(Ticked(model).isEmpty());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    clickSection(1);
    EXPECT_TRUE(Ticked(model).isEmpty()) << "a section without the box ticks nothing";
    EXPECT_EQ(header->GetSectionCheckState(1), Qt::Unchecked);

    // With sorting, only the box itself ticks; the rest of the section sorts.
    view.setSortingEnabled(true);
    clickSection(0);
    EXPECT_TRUE(Ticked(model).isEmpty());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->CheckBoxRect(0).center());
    EXPECT_EQ(Ticked(model).size(), 3);
}

// The view brings this header with it from construction; no model is needed for it to be there.
TEST(CheckHeader, TableViewsCarryTheBoxToo)
{
    CTableView view;
    EXPECT_NE(qobject_cast<CCheckHeaderView*>(view.horizontalHeader()), nullptr);
}

// Without the automatic ticking the box only reports its state; its owner ticks.
TEST(CheckHeader, WithoutAutomaticTickingAClickIsOnlyReported)
{
    QStandardItemModel model;
    model.appendRow(Checkable("Preview"));
    model.appendRow(Checkable("Record"));
    model.item(1)->setCheckState(Qt::Checked);
    model.setHeaderData(0, Qt::Horizontal, "All");
    model.setHeaderData(0, Qt::Horizontal, true, CCheckHeaderView::HeaderCheckableRole);
    CTableView view;
    view.setModel(&model);
    view.show();
    auto* header = qobject_cast<CCheckHeaderView*>(view.horizontalHeader());
    ASSERT_NE(header, nullptr);
    header->SetAutoCheck(false);
    qRegisterMetaType<Qt::CheckState>("Qt::CheckState"); // for the spy
    QSignalSpy clicked(header, &CCheckHeaderView::SignalHeadClicked);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->CheckBoxRect(0).center());
    ASSERT_EQ(clicked.size(), 1);
    // One ticked row of two makes the box partly checked, and the click reports that state as it
    // stands. The rows are then compared to show that Record alone is still ticked.
    EXPECT_EQ(clicked.at(0).at(0).value<Qt::CheckState>(), Qt::PartiallyChecked);
    EXPECT_EQ(Ticked(model), QStringList{"Record"});
}

// A release over a row is told after the view has handled it (its box ticked).
TEST(TableView, ReportsTheReleaseOverARow)
{
    QStandardItemModel model;
    model.appendRow(Checkable("Preview"));
    model.appendRow(Checkable("Record"));
    CTableView view;
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    QSignalSpy released(&view, &CTableView::SignalClickRelease);
    // Starts at a state neither row takes, so a slot that did not run cannot pass for one that saw
    // the box ticked.
    Qt::CheckState stateWhenTold = Qt::PartiallyChecked;
    // The lambda runs inside the emit, so it records the state at the moment of the signal and not
    // after the click has finished.
    QObject::connect(&view, &CTableView::SignalClickRelease, [&](const QModelIndex& index) {
        stateWhenTold = index.data(Qt::CheckStateRole).value<Qt::CheckState>();
    });
    const QRect row = view.visualRect(model.index(1, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_EQ(released.size(), 1);
    EXPECT_EQ(released.at(0).at(0).value<QModelIndex>().row(), 1);
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, row.center());
    // Five pixels above the viewport's lower edge is below both rows, where there is no index to
    // report.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, view.viewport()->height() - 5));
    EXPECT_EQ(released.size(), 1) << "the right button and empty space are not told";

    // Its box: ticked by the view first.
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = row;
    // The style works out the box's place from this option and reserves room for a box only when
    // the flag is set.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(model.item(1)->checkState(), Qt::Checked);
    // A signal sent before the view had handled the release would have recorded Unchecked here.
    EXPECT_EQ(stateWhenTold, Qt::Checked);
}

TEST(GuiUtil, SortIndexByRowOrdersByRow)
{
    QStandardItemModel model(4, 2);
    // The rows come as 3, 0, 2 with mixed columns. Ordering by column first would give 2, 0, 3, so
    // only a comparison by row yields 0, 2, 3.
    QModelIndexList indexes{model.index(3, 1), model.index(0, 1), model.index(2, 0)};
    std::sort(indexes.begin(), indexes.end(), SortIndexByRow);
    EXPECT_EQ(indexes.at(0).row(), 0);
    EXPECT_EQ(indexes.at(1).row(), 2);
    EXPECT_EQ(indexes.at(2).row(), 3);
}

} // namespace
