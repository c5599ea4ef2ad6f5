// The overlays' and the state bar's plain rules: the zoom region a drag
// selects inside the region shown, what its release does, the rubber band,
// the smart area's grid and the device's cell grid, the speed text and the
// bar's place.

#include <gtest/gtest.h>

#include <vector>

#include "OrkaPlayWindow/State/OverlayRules.h"

using namespace OrkaPlayWindow;

namespace {

void ExpectLine(const QLineF& expected, const QLineF& actual)
{
    EXPECT_NEAR(expected.x1(), actual.x1(), 1e-9);
    EXPECT_NEAR(expected.y1(), actual.y1(), 1e-9);
    EXPECT_NEAR(expected.x2(), actual.x2(), 1e-9);
    EXPECT_NEAR(expected.y2(), actual.y2(), 1e-9);
}

TEST(OverlayRules, ZoomRegionNestsIntoTheRegionShown)
{
    const QLineF shown(0.25, 0.25, 0.75, 0.5);
    const struct
    {
        QLineF previous;
        QPointF press, current;
        QLineF region;
    } cases[] = {
        // 100,100 to 300,200 of 400 x 400 with nothing shown.
        {Overlay::NoRect(), {0.25, 0.25}, {0.75, 0.5}, shown},
        // The whole widget of that zoomed picture, then its left half.
        {shown, {0, 0}, {1, 1}, shown},
        {shown, {0, 0}, {0.5, 1}, {0.25, 0.25, 0.5, 0.5}},
        // Beyond the right edge the region may leave the picture.
        {Overlay::NoRect(), {0.5, 0.5}, {1.25, 0.75}, {0.5, 0.5, 1.25, 0.75}},
    };
    for (const auto& c : cases)
        ExpectLine(c.region, Overlay::NestedZoomRegion(c.previous, c.press, c.current));
}

TEST(OverlayRules, ZoomReleaseShowsTurnsOffOrRestores)
{
    const QSize widget(400, 400);
    const QPointF press(100, 100);
    const struct
    {
        QPointF release;
        QLineF region;
        Overlay::ZoomRelease expected;
    } cases[] = {
        {{300, 200}, {0.25, 0.25, 0.75, 0.5}, Overlay::ZoomRelease::Show},
        // 4 pixels wide is not more than 4: the region shown stays.
        {{104, 200}, {0.25, 0.25, 0.26, 0.5}, Overlay::ZoomRelease::Restore},
        {{105, 200}, {0.25, 0.25, 0.2625, 0.5}, Overlay::ZoomRelease::Show},
        {{300, 100}, {0.25, 0.25, 0.75, 0.25}, Overlay::ZoomRelease::Restore},
        {{100, 200}, {0.25, 0.25, 0.25, 0.5}, Overlay::ZoomRelease::Off},
        {{50, 200}, {0.25, 0.25, 0.125, 0.5}, Overlay::ZoomRelease::Off},
        {{300, 99}, {0.25, 0.25, 0.75, 0.2475}, Overlay::ZoomRelease::Off},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Overlay::ZoomReleaseFor(press, c.release, widget, c.region)) << c.release.x();
}

TEST(OverlayRules, RubberBandStopsAtTheWidgetsEdges)
{
    QPoint topLeft;
    QPoint bottomRight;
    ASSERT_TRUE(Overlay::RubberBand(QRect(0, 0, 400, 400), QLineF(0.25, 0.25, 1, 0.5), topLeft, bottomRight));
    EXPECT_EQ(QPoint(100, 100), topLeft);
    EXPECT_EQ(QPoint(399, 200), bottomRight);
    EXPECT_FALSE(Overlay::RubberBand(QRect(), QLineF(0.25, 0.25, 1, 0.5), topLeft, bottomRight));
    EXPECT_FALSE(Overlay::RubberBand(QRect(0, 0, 400, 400), Overlay::NoRect(), topLeft, bottomRight));
    EXPECT_FALSE(
        Overlay::RubberBand(QRect(0, 0, 400, 400), QLineF(QPointF(0.1, 0.1), QPointF(-1, -1)), topLeft, bottomRight));
}

TEST(OverlayRules, SmartAreaFrameAndCells)
{
    const QRect widget(0, 0, 400, 400);
    Overlay::SmartFrame frame;
    // 25 x 100 pixels: the frame without a grid.
    ASSERT_TRUE(Overlay::SmartAreaFrame(widget, QLineF(0.25, 0.25, 0.3125, 0.5), frame));
    EXPECT_EQ(QRect(QPoint(100, 100), QPoint(125, 200)), frame.frame);
    EXPECT_TRUE(frame.cells.isEmpty());
    // 90 x 60: three by two cells of 30.
    ASSERT_TRUE(Overlay::SmartAreaFrame(widget, QLineF(0.25, 0.25, 0.475, 0.4), frame));
    ASSERT_EQ(6, frame.cells.size());
    EXPECT_EQ(QRect(QPoint(100, 100), QPoint(130, 130)), frame.cells.first());
    EXPECT_EQ(QRect(QPoint(160, 130), QPoint(190, 160)), frame.cells.last());
    EXPECT_FALSE(Overlay::SmartAreaFrame(widget, Overlay::NoRect(), frame));

    const Overlay::SmartFrame whole = Overlay::SmartWholeFrame(QRect(0, 0, 400, 300));
    EXPECT_EQ(QRect(QPoint(0, 0), QPoint(400, 300)), whole.frame);
    EXPECT_EQ(13 * 10, whole.cells.size());
}

std::vector<int> Marked(const std::vector<char>& grid)
{
    std::vector<int> cells;
    for (int i = 0; i < Overlay::kGridBytes; ++i)
        if (grid[i] != 0)
            cells.push_back(i);
    return cells;
}

TEST(OverlayRules, DeviceGridMarksTheCellsTheAreaTouches)
{
    std::vector<char> grid(Overlay::kGridBytes, 7);
    Overlay::MarkWholeGrid(grid.data());
    std::vector<int> marked = Marked(grid);
    ASSERT_EQ(18u * 22u, marked.size());
    EXPECT_EQ(0, marked.front());
    EXPECT_EQ(17 * 96 + 21, marked.back());

    // 440 x 360: cells of 20 x 20; the top-left quarter reaches 220, 180
    // (excluded), so 11 columns of 9 rows.
    const QSize widget(440, 360);
    ASSERT_TRUE(Overlay::MarkAreaGrid(grid.data(), widget, QLineF(0, 0, 0.5, 0.5)));
    marked = Marked(grid);
    ASSERT_EQ(99u, marked.size());
    EXPECT_EQ(1, grid[10]);
    EXPECT_EQ(0, grid[11]);
    EXPECT_EQ(1, grid[8 * 96 + 10]);
    EXPECT_EQ(0, grid[9 * 96]);

    ASSERT_TRUE(Overlay::MarkAreaGrid(grid.data(), widget, QLineF(0, 0, 1, 1)));
    EXPECT_EQ(18u * 22u, Marked(grid).size());
    // No area, or an area inside one cell's corner: that cell only.
    EXPECT_FALSE(Overlay::MarkAreaGrid(grid.data(), widget, Overlay::NoRect()));
    EXPECT_TRUE(Marked(grid).empty());
    ASSERT_TRUE(Overlay::MarkAreaGrid(grid.data(), widget, QLineF(0.99, 0.99, 1, 1)));
    EXPECT_EQ(std::vector<int>{17 * 96 + 21}, Marked(grid));
    EXPECT_FALSE(Overlay::MarkAreaGrid(grid.data(), QSize(), QLineF(0, 0, 1, 1)));
}

TEST(StateBarRules, SpeedTextAndPlace)
{
    const struct
    {
        int speed;
        const char* text;
    } cases[] = {{-3, "1/8x"}, {-2, "1/4x"}, {-1, "1/2x"}, {0, "1x"}, {1, "2x"},
                 {2, "4x"},    {3, "8x"},    {4, ""},      {-4, ""},  {100, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromLatin1(c.text), StateBar::SpeedText(c.speed)) << c.speed;

    EXPECT_EQ(QRect(243, 1, 40, 16), StateBar::Geometry(300, 40, 1, 0, 16));
    EXPECT_EQ(QRect(259, 4, 40, 16), StateBar::Geometry(300, 40, 1, 3, 0));
    EXPECT_STREQ("Motion Alarm", StateBar::AlarmNames()[0]);
    EXPECT_STREQ("Help Alarm", StateBar::AlarmNames()[6]);
}

} // namespace
