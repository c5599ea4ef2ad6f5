// The detection areas' geometry without a window: the motion grid's cells,
// hit test and block toggling, and the cover rectangle's handles, moves,
// flips, clamping and hatch.

#include <gtest/gtest.h>

#include <vector>

#include "OrkaPlayWindow/State/EventAreas.h"

using namespace OrkaPlayWindow::EventArea;

namespace {

MotionGrid Grid(const QRect& reference = QRect(0, 0, 352, 288), int rows = 18, int columns = 22)
{
    MotionGrid grid;
    grid.SetGrid(reference, rows, columns);
    return grid;
}

void Drag(MotionGrid& grid, const QPoint& from, const QPoint& to)
{
    grid.Press(from);
    grid.Move((from + to) / 2);
    grid.Move(to);
    grid.Release(to);
}

std::vector<int> Armed(const MotionGrid& grid)
{
    std::vector<int> armed;
    for (int i = 0; i < grid.CellCount(); ++i) {
        if (grid.Cells()[static_cast<size_t>(i)])
            armed.push_back(i);
    }
    return armed;
}

TEST(MotionGrid, CellsTileTheReferenceWithTheRemainderInTheLastRowAndColumn)
{
    const struct
    {
        QRect reference;
        int rows, columns;
        int count, cellWidth, lastColumnWidth, cellHeight, lastRowHeight;
    } cases[] = {
        {QRect(0, 0, 352, 288), 18, 22, 396, 16, 16, 16, 16},
        {QRect(0, 0, 352, 240), 15, 22, 330, 16, 16, 16, 16},
        {QRect(0, 0, 350, 290), 18, 22, 396, 15, 35, 16, 18},
        {QRect(0, 0, 352, 288), 0, 22, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference.width());
        const MotionGrid grid = Grid(c.reference, c.rows, c.columns);
        ASSERT_EQ(c.count, grid.CellCount());
        EXPECT_EQ(c.cellWidth, grid.CellWidth());
        EXPECT_EQ(c.lastColumnWidth, grid.LastColumnWidth());
        EXPECT_EQ(c.cellHeight, grid.CellHeight());
        EXPECT_EQ(c.lastRowHeight, grid.LastRowHeight());
        EXPECT_EQ(std::vector<int>(), Armed(grid));
        if (c.count == 0)
            continue;
        // Every pixel of the reference lies in exactly one cell.
        QRect united;
        int area = 0;
        for (int i = 0; i < grid.CellCount(); ++i) {
            united |= grid.CellRect(i);
            area += grid.CellRect(i).width() * grid.CellRect(i).height();
        }
        EXPECT_EQ(c.reference, united);
        EXPECT_EQ(c.reference.width() * c.reference.height(), area);
        EXPECT_EQ(QRect((c.columns - 1) * c.cellWidth, (c.rows - 1) * c.cellHeight, c.lastColumnWidth, c.lastRowHeight),
                  grid.CellRect(grid.CellCount() - 1));
    }
}

TEST(MotionGrid, HitTestIncludesEdgesAndFindsNothingOutside)
{
    const MotionGrid grid = Grid();
    const struct
    {
        QPoint point;
        int cell;
    } cases[] = {
        {{0, 0}, 0},       {{15, 15}, 0},   {{16, 0}, 1},   {{15, 16}, 22}, {{351, 0}, 21},
        {{351, 287}, 395}, {{0, 287}, 374}, {{352, 0}, -1}, {{0, 288}, -1}, {{-1, 5}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.cell, grid.HitTest(c.point)) << c.point.x() << "," << c.point.y();
    // A reference away from the window's corner moves the cells with it.
    EXPECT_EQ(0, Grid(QRect(10, 20, 352, 288)).HitTest({10, 20}));
    EXPECT_EQ(-1, Grid(QRect(10, 20, 352, 288)).HitTest({9, 20}));
}

TEST(MotionGrid, PressDragReleaseTogglesTheBlockAgainstThePressCell)
{
    MotionGrid grid = Grid();
    // A click toggles one cell, a second click turns it back.
    Drag(grid, {20, 20}, {20, 20});
    EXPECT_EQ(std::vector<int>({23}), Armed(grid));
    Drag(grid, {31, 31}, {31, 31});
    EXPECT_EQ(std::vector<int>(), Armed(grid));

    // A drag from a disarmed cell arms the block, drawn backwards too.
    Drag(grid, {40, 40}, {0, 0});
    EXPECT_EQ(std::vector<int>({0, 1, 2, 22, 23, 24, 44, 45, 46}), Armed(grid));
    // A drag from an armed cell disarms its block, whatever the cells were.
    Drag(grid, {20, 20}, {60, 20});
    EXPECT_EQ(std::vector<int>({0, 1, 2, 22, 44, 45, 46}), Armed(grid));

    // Released beyond the frame: the block ends on the edge cell.
    grid.SetAll(false);
    Drag(grid, {340, 280}, {900, 900});
    EXPECT_EQ(std::vector<int>({395}), Armed(grid));
    Drag(grid, {0, 280}, {-50, 400});
    EXPECT_EQ(std::vector<int>({374, 395}), Armed(grid));
    Drag(grid, {100, 100}, {100, -30});
    std::vector<int> column;
    for (int r = 0; r <= 6; ++r)
        column.push_back(r * 22 + 6);
    const std::vector<int> armed = Armed(grid);
    EXPECT_EQ(column, std::vector<int>(armed.begin(), armed.end() - 2));
}

TEST(MotionGrid, PressOutsideTheReferenceStartsNothing)
{
    MotionGrid grid = Grid(QRect(0, 0, 352, 240), 15, 22);
    grid.Press({100, 260});
    EXPECT_FALSE(grid.IsDragging());
    grid.Move({100, 100});
    grid.Release({100, 100});
    EXPECT_EQ(std::vector<int>(), Armed(grid));
    // The drag rectangle follows the clamped mouse.
    grid.Press({100, 100});
    grid.Move({500, 300});
    EXPECT_TRUE(grid.IsDragging());
    EXPECT_EQ(QRect(QPoint(100, 100), QPoint(351, 239)), grid.DragRect());
}

TEST(MotionGrid, CellsOfAnotherSizeFillWhatFitsAndSetGridResets)
{
    MotionGrid grid = Grid(QRect(0, 0, 352, 240), 15, 22);
    grid.SetAll(true);
    grid.SetCells({true, false, true});
    EXPECT_EQ(std::vector<int>({0, 2}), Armed(grid));
    grid.SetCells(std::vector<bool>(1000, true));
    EXPECT_EQ(330u, Armed(grid).size());
    grid.SetGrid(QRect(0, 0, 352, 288), 18, 22);
    EXPECT_EQ(396, grid.CellCount());
    EXPECT_EQ(std::vector<int>(), Armed(grid));
}

TEST(MotionGrid, OverlayShowsArmedCellsAndTheDrag)
{
    MotionGrid grid = Grid();
    grid.SetCells({false, true});
    MotionOverlay overlay = OverlayOf(grid);
    EXPECT_EQ(std::vector<QRect>({QRect(16, 0, 16, 16)}), overlay.armed);
    EXPECT_FALSE(overlay.dragging);
    grid.Press({50, 60});
    grid.Move({20, 100});
    overlay = OverlayOf(grid);
    EXPECT_TRUE(overlay.dragging);
    EXPECT_EQ(QRect(QPoint(20, 60), QPoint(50, 100)), overlay.drag);
}

CoverArea Cover(const QRect& rect, const QRect& reference = QRect(0, 0, 352, 288))
{
    CoverArea area;
    area.SetReference(reference);
    area.SetCoverRect(rect);
    return area;
}

// Presses at from, moves to each point, releases at the last.
void Drag(CoverArea& area, const QPoint& from, const std::vector<QPoint>& to)
{
    Qt::CursorShape cursor = Qt::ArrowCursor;
    area.Press(from, cursor);
    for (const QPoint& p : to)
        area.Move(p, cursor);
    area.Release(to.back(), cursor);
}

TEST(CoverArea, RectangleRulesClampSpanAndUsability)
{
    const QRect ref(0, 0, 352, 288);
    EXPECT_FALSE(CoverArea::IsUsableRect(QRect()));
    EXPECT_FALSE(CoverArea::IsUsableRect(QRect(QPoint(5, 5), QPoint(5, 9))));
    EXPECT_TRUE(CoverArea::IsUsableRect(QRect(QPoint(5, 5), QPoint(6, 6))));
    EXPECT_EQ(QRect(QPoint(3, 1), QPoint(9, 7)), CoverArea::NormalizedRect({9, 1}, {3, 7}));
    EXPECT_EQ(QRect(QPoint(0, 10), QPoint(351, 287)),
              CoverArea::ClampRect(ref, QRect(QPoint(-5, 10), QPoint(400, 300))));
    EXPECT_TRUE(CoverArea::ClampRect(ref, QRect(QPoint(360, 10), QPoint(400, 30))).isNull());

    // From outside: clamped to the outer edges, where "All Area" puts them.
    EXPECT_EQ(QRect(QPoint(0, 0), QPoint(352, 288)), Cover(QRect(QPoint(-20, -1), QPoint(999, 600))).GetCoverRect());
    EXPECT_EQ(QRect(QPoint(10, 20), QPoint(109, 69)), Cover(QRect(QPoint(10, 20), QPoint(109, 69))).GetCoverRect());
}

TEST(CoverArea, HandlesLieOutsideButArePulledInsideNearTheEdges)
{
    // Inside, far from the edges: each handle outside its corner or edge.
    CoverArea inner = Cover(QRect(QPoint(100, 100), QPoint(199, 149)));
    const QRect expected[] = {
        QRect(QPoint(96, 96), QPoint(100, 100)),   QRect(QPoint(148, 96), QPoint(152, 100)),
        QRect(QPoint(199, 96), QPoint(203, 100)),  QRect(QPoint(199, 123), QPoint(203, 127)),
        QRect(QPoint(199, 149), QPoint(203, 153)), QRect(QPoint(148, 149), QPoint(152, 153)),
        QRect(QPoint(96, 149), QPoint(100, 153)),  QRect(QPoint(96, 123), QPoint(100, 127)),
    };
    for (int id = 1; id <= 8; ++id)
        EXPECT_EQ(expected[id - 1], inner.Handle(id)) << id;

    // Touching the left edge: the left handles start at the rectangle's left.
    const CoverArea left = Cover(QRect(QPoint(0, 100), QPoint(99, 149)));
    for (int id : {1, 7, 8})
        EXPECT_EQ(0, left.Handle(id).left()) << id;
    // Two pixels from the top: pulled in by two.
    EXPECT_EQ(QRect(QPoint(0, 0), QPoint(4, 4)), Cover(QRect(QPoint(0, 2), QPoint(99, 149))).Handle(1));

    // "All Area": every corner handle inside its corner.
    CoverArea all = Cover(QRect());
    all.SelectAll(true);
    EXPECT_EQ(QRect(0, 0, 352, 288), all.GetCoverRect());
    EXPECT_EQ(QRect(QPoint(0, 0), QPoint(4, 4)), all.Handle(1));
    EXPECT_EQ(QRect(QPoint(347, 0), QPoint(351, 4)), all.Handle(3));
    EXPECT_EQ(QRect(QPoint(347, 283), QPoint(351, 287)), all.Handle(5));
    EXPECT_EQ(QRect(QPoint(0, 283), QPoint(4, 287)), all.Handle(7));

    // No usable rectangle: no handles.
    all.SelectAll(false);
    for (int id = 1; id <= 8; ++id)
        EXPECT_TRUE(all.Handle(id).isNull()) << id;
}

TEST(CoverArea, DrawingMovingAndResizing)
{
    // Press and release without moving draws nothing.
    CoverArea area = Cover(QRect());
    Qt::CursorShape cursor = Qt::BlankCursor;
    area.Press({50, 50}, cursor);
    EXPECT_EQ(Qt::ArrowCursor, cursor);
    area.Release({50, 50}, cursor);
    EXPECT_TRUE(area.GetCoverRect().isNull());
    EXPECT_TRUE(area.Handle(1).isNull());

    // A new rectangle drawn backwards, ending beyond the frame.
    Drag(area, {100, 80}, {{60, 40}, {-10, 30}});
    EXPECT_EQ(QRect(QPoint(0, 30), QPoint(100, 80)), area.GetCoverRect());
    // While one exists, a press beside it starts no second one.
    Drag(area, {300, 200}, {{320, 250}});
    EXPECT_EQ(QRect(QPoint(0, 30), QPoint(100, 80)), area.GetCoverRect());

    // Moved against the right and bottom edges: stopped there, size kept.
    Drag(area, {50, 50}, {{200, 150}, {500, 400}});
    EXPECT_EQ(QRect(QPoint(251, 237), QPoint(351, 287)), area.GetCoverRect());
    // And back past the top-left corner.
    Drag(area, {300, 260}, {{-100, -100}});
    EXPECT_EQ(QRect(QPoint(0, 0), QPoint(100, 50)), area.GetCoverRect());

    // Handle 4 (right middle) dragged left past the left edge turns it over.
    area = Cover(QRect(QPoint(100, 100), QPoint(199, 149)));
    const QPoint grip = area.Handle(4).center();
    Drag(area, grip, {{grip.x() - 150, grip.y()}, {grip.x() - 250, grip.y()}});
    EXPECT_EQ(QRect(QPoint(0, 100), QPoint(100, 149)), area.GetCoverRect());
    EXPECT_EQ(0, area.Handle(8).left());
    EXPECT_EQ(QRect(QPoint(100, 96), QPoint(104, 100)), area.Handle(3));

    // Handle 5 (bottom right) pulls both far edges.
    area = Cover(QRect(QPoint(100, 100), QPoint(199, 149)));
    Drag(area, area.Handle(5).center(), {{area.Handle(5).center() + QPoint(20, 10)}});
    EXPECT_EQ(QRect(QPoint(100, 100), QPoint(219, 159)), area.GetCoverRect());
}

TEST(CoverArea, CursorsFollowTheHandlesAndTheInside)
{
    CoverArea area = Cover(QRect(QPoint(100, 100), QPoint(199, 149)));
    const struct
    {
        QPoint point;
        Qt::CursorShape cursor;
    } hover[] = {
        {area.Handle(1).center(), Qt::SizeFDiagCursor},
        {area.Handle(2).center(), Qt::SizeVerCursor},
        {area.Handle(3).center(), Qt::SizeBDiagCursor},
        {area.Handle(4).center(), Qt::SizeHorCursor},
        {area.Handle(5).center(), Qt::SizeFDiagCursor},
        {area.Handle(6).center(), Qt::SizeVerCursor},
        {area.Handle(7).center(), Qt::SizeBDiagCursor},
        {area.Handle(8).center(), Qt::SizeHorCursor},
        {{150, 120}, Qt::OpenHandCursor},
        {{20, 20}, Qt::ArrowCursor},
    };
    for (const auto& h : hover) {
        Qt::CursorShape cursor = Qt::BlankCursor;
        area.Move(h.point, cursor);
        EXPECT_EQ(h.cursor, cursor) << h.point.x() << "," << h.point.y();
    }
    Qt::CursorShape cursor = Qt::BlankCursor;
    area.Press({150, 120}, cursor);
    EXPECT_EQ(Qt::ClosedHandCursor, cursor);
    area.Release({150, 120}, cursor);
    EXPECT_EQ(Qt::ClosedHandCursor, cursor);
    // A press outside the reference leaves the cursor and the area alone.
    cursor = Qt::BlankCursor;
    area.Press({400, 120}, cursor);
    EXPECT_EQ(Qt::BlankCursor, cursor);
    EXPECT_FALSE(area.IsPressed());
}

TEST(CoverArea, HatchEverySixteenPixelsNeverWithinEightOfTheFarEdge)
{
    const struct
    {
        int extent;
        std::vector<int> offsets;
    } cases[] = {
        {20, {}},
        {24, {16}},
        {16, {}},
        {7, {}},
        {39, {16}},
        {40, {16, 32}},
        {288, {16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 256, 272}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.offsets, CoverArea::HatchOffsets(c.extent)) << c.extent;

    const CoverOverlay overlay = OverlayOf(Cover(QRect(10, 20, 40, 24)));
    ASSERT_TRUE(overlay.shown);
    EXPECT_EQ(std::vector<QLine>({QLine(10, 36, 49, 36), QLine(26, 20, 26, 43), QLine(42, 20, 42, 43)}), overlay.hatch);
    EXPECT_EQ(8u, overlay.handles.size());
    EXPECT_FALSE(OverlayOf(Cover(QRect())).shown);
}

} // namespace
