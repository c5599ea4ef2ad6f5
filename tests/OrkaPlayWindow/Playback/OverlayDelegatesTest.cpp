// The digital-zoom and smart-area delegates on a plain widget, driven by
// mouse events: the regions a drag reports (nested, too small, turned off,
// disabled), the rubber band and the smart area drawn through the draw
// callbacks, and the device grid of the smart area.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>

#include <vector>

#include "OrkaPlayWindow/Playback/DigitalZoomDelegate.h"
#include "OrkaPlayWindow/Playback/SmartDelegate.h"

using namespace OrkaPlayWindow;

namespace {

void Mouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void Press(QWidget* widget, const QPoint& from) { Mouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton); }

void Drag(QWidget* widget, const QPoint& from, const QPoint& to)
{
    Press(widget, from);
    Mouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    Mouse(widget, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The regions reported since the last call.
std::vector<QList<float>> Regions(QSignalSpy& spy)
{
    std::vector<QList<float>> regions;
    for (const QList<QVariant>& args : spy)
        regions.push_back({args[0].toFloat(), args[1].toFloat(), args[2].toFloat(), args[3].toFloat()});
    spy.clear();
    return regions;
}

QImage Drawn(void (*callback)(long, QPainter*, long), QObject* delegate, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    callback(0, &painter, reinterpret_cast<long>(delegate));
    return image;
}

struct Widget
{
    explicit Widget(const QSize& size)
    {
        widget.resize(size);
        widget.show();
    }
    QWidget widget;
};

TEST(DigitalZoomDelegate, DragsReportRegionsNestedIntoTheRegionShown)
{
    Widget w(QSize(400, 400));
    CDigitalZoomDelegate delegate;
    QSignalSpy changed(&delegate, &CDigitalZoomDelegate::SignalDigitalZoomChanged);
    QSignalSpy regions(&delegate, &CDigitalZoomDelegate::SignalDigitalZoomRegion);
    EXPECT_FALSE(delegate.IsEnabled());
    delegate.SetPlayWindow(nullptr);
    EXPECT_EQ(0, changed.count());
    delegate.SetPlayWindow(&w.widget);
    ASSERT_TRUE(delegate.IsEnabled());
    ASSERT_EQ(1, changed.count());
    EXPECT_TRUE(changed.takeFirst()[0].toBool());

    const QList<float> off{-1, -1, -1, -1};
    const struct
    {
        QPoint from, to;
        std::vector<QList<float>> reported;
    } steps[] = {
        {{100, 100}, {300, 200}, {{0.25f, 0.25f, 0.75f, 0.5f}}},
        // The whole widget of the zoomed picture, then its left half.
        {{0, 0}, {400, 400}, {{0.25f, 0.25f, 0.75f, 0.5f}}},
        {{0, 0}, {200, 400}, {{0.25f, 0.25f, 0.5f, 0.5f}}},
        // 4 pixels wide is too small: nothing, and the region shown stays
        // what the next drag nests into.
        {{100, 100}, {104, 200}, {}},
        {{0, 0}, {400, 400}, {{0.25f, 0.25f, 0.5f, 0.5f}}},
        // Released left of or above the press: zoom off, the next drag
        // starts from the whole picture.
        {{100, 100}, {50, 200}, {off}},
        {{100, 100}, {300, 200}, {{0.25f, 0.25f, 0.75f, 0.5f}}},
        {{100, 100}, {300, 99}, {off}},
        // Beyond the right edge the region leaves the picture.
        {{200, 200}, {500, 300}, {{0.5f, 0.5f, 1.25f, 0.75f}}},
    };
    int step = 0;
    for (const auto& s : steps) {
        Drag(&w.widget, s.from, s.to);
        EXPECT_EQ(s.reported, Regions(regions)) << "step " << step;
        ++step;
    }

    // A right-button press and a release without a press drag nothing.
    Mouse(&w.widget, QEvent::MouseButtonPress, {10, 10}, Qt::RightButton);
    Mouse(&w.widget, QEvent::MouseMove, {300, 300}, Qt::RightButton);
    Mouse(&w.widget, QEvent::MouseButtonRelease, {300, 300}, Qt::NoButton);
    EXPECT_TRUE(Regions(regions).empty());

    // Disabled: the whole picture and zoom off; drags report nothing, and
    // once enabled again the first drag starts from the whole picture.
    delegate.Disable();
    EXPECT_FALSE(delegate.IsEnabled());
    EXPECT_EQ(std::vector<QList<float>>{off}, Regions(regions));
    ASSERT_EQ(1, changed.count());
    EXPECT_FALSE(changed.takeFirst()[0].toBool());
    Drag(&w.widget, {0, 0}, {200, 200});
    EXPECT_TRUE(Regions(regions).empty());
    delegate.Disable();
    EXPECT_EQ(0, changed.count());
    delegate.SetPlayWindow(&w.widget);
    Drag(&w.widget, {0, 0}, {200, 200});
    EXPECT_EQ((std::vector<QList<float>>{{0, 0, 0.5f, 0.5f}}), Regions(regions));
}

TEST(DigitalZoomDelegate, RubberBandWhileDraggingAndCursor)
{
    Widget w(QSize(400, 400));
    CDigitalZoomDelegate delegate;
    delegate.SetPlayWindow(&w.widget);
    const QColor band(172, 168, 168);

    EXPECT_EQ(QColor(Qt::black), Drawn(&DigitalZoomDrawCallback, &delegate, w.widget.size()).pixelColor(100, 150));
    Press(&w.widget, {100, 100});
    Mouse(&w.widget, QEvent::MouseMove, {500, 200}, Qt::LeftButton);
    QImage image = Drawn(&DigitalZoomDrawCallback, &delegate, w.widget.size());
    EXPECT_EQ(band, image.pixelColor(100, 150));
    EXPECT_EQ(band, image.pixelColor(250, 100));
    EXPECT_EQ(band, image.pixelColor(250, 200));
    // Up to the widget's edge, not beyond.
    EXPECT_EQ(band, image.pixelColor(399, 150));
    EXPECT_EQ(QColor(Qt::black), image.pixelColor(250, 150));
    // A null user value draws nothing and does not fail.
    EXPECT_EQ(QColor(Qt::black), Drawn(&DigitalZoomDrawCallback, nullptr, w.widget.size()).pixelColor(100, 150));
    Mouse(&w.widget, QEvent::MouseButtonRelease, {500, 200}, Qt::NoButton);
    EXPECT_EQ(QColor(Qt::black), Drawn(&DigitalZoomDrawCallback, &delegate, w.widget.size()).pixelColor(100, 150));

    // ResetRegion drops the band of a drag under way.
    Press(&w.widget, {100, 100});
    Mouse(&w.widget, QEvent::MouseMove, {300, 300}, Qt::LeftButton);
    delegate.ResetRegion();
    EXPECT_EQ(QColor(Qt::black), Drawn(&DigitalZoomDrawCallback, &delegate, w.widget.size()).pixelColor(100, 150));
    Mouse(&w.widget, QEvent::MouseButtonRelease, {300, 300}, Qt::NoButton);

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&w.widget, &enter);
    EXPECT_EQ(Qt::BitmapCursor, w.widget.cursor().shape());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&w.widget, &leave);
    EXPECT_EQ(Qt::ArrowCursor, w.widget.cursor().shape());
    QApplication::sendEvent(&w.widget, &enter);
    delegate.Disable();
    EXPECT_EQ(Qt::ArrowCursor, w.widget.cursor().shape());
}

int MarkedCells(const std::vector<char>& grid)
{
    int count = 0;
    for (char byte : grid)
        count += byte != 0;
    return count;
}

TEST(SmartDelegate, ModesAreaAndDeviceGrid)
{
    Widget w(QSize(440, 360));
    CSmartDelegate delegate;
    std::vector<char> grid(CSmartDelegate::kAreaGridBytes, 9);
    EXPECT_FALSE(delegate.GetAreaGrid(grid.data()));
    EXPECT_EQ(0, MarkedCells(grid));

    delegate.SetPlayWindow(&w.widget);
    delegate.SetAllAreaMode();
    ASSERT_TRUE(delegate.GetAreaGrid(grid.data()));
    EXPECT_EQ(18 * 22, MarkedCells(grid));

    // Draw-area mode starts with no area.
    delegate.SetDrawAreaMode();
    EXPECT_FALSE(delegate.GetAreaGrid(grid.data()));
    Drag(&w.widget, {0, 0}, {220, 180});
    ASSERT_TRUE(delegate.GetAreaGrid(grid.data()));
    EXPECT_EQ(11 * 9, MarkedCells(grid));
    // Dragged beyond the widget, the area stops at its edges.
    Drag(&w.widget, {0, 0}, {900, 900});
    ASSERT_TRUE(delegate.GetAreaGrid(grid.data()));
    EXPECT_EQ(18 * 22, MarkedCells(grid));
    delegate.ClearArea();
    EXPECT_FALSE(delegate.GetAreaGrid(grid.data()));

    // Detached: no mode, no area, drags ignored.
    delegate.SetAllAreaMode();
    delegate.Detach();
    EXPECT_FALSE(delegate.GetAreaGrid(grid.data()));
    delegate.SetDrawAreaMode();
    Drag(&w.widget, {0, 0}, {220, 180});
    EXPECT_FALSE(delegate.GetAreaGrid(grid.data()));
}

TEST(SmartDelegate, DrawsTheAreaWithItsGrid)
{
    Widget w(QSize(400, 400));
    CSmartDelegate delegate;
    delegate.SetPlayWindow(&w.widget);
    const QColor red(255, 0, 0);
    const QColor black(Qt::black);

    // No mode: nothing.
    Drag(&w.widget, {100, 100}, {200, 200});
    EXPECT_EQ(black, Drawn(&SmartDrawCallback, &delegate, w.widget.size()).pixelColor(100, 150));

    // 25 x 100 pixels: its frame, no grid.
    delegate.SetDrawAreaMode();
    EXPECT_EQ(black, Drawn(&SmartDrawCallback, &delegate, w.widget.size()).pixelColor(100, 150));
    Drag(&w.widget, {100, 100}, {125, 200});
    QImage image = Drawn(&SmartDrawCallback, &delegate, w.widget.size());
    EXPECT_EQ(red, image.pixelColor(100, 150));
    EXPECT_EQ(red, image.pixelColor(125, 150));
    EXPECT_EQ(red, image.pixelColor(112, 200));
    EXPECT_EQ(black, image.pixelColor(112, 130));

    // 90 x 60: cells of 30.
    Drag(&w.widget, {100, 100}, {190, 160});
    image = Drawn(&SmartDrawCallback, &delegate, w.widget.size());
    EXPECT_EQ(red, image.pixelColor(130, 115));
    EXPECT_EQ(red, image.pixelColor(115, 130));
    EXPECT_EQ(black, image.pixelColor(115, 115));

    // The whole picture.
    delegate.SetAllAreaMode();
    image = Drawn(&SmartDrawCallback, &delegate, w.widget.size());
    EXPECT_EQ(red, image.pixelColor(0, 200));
    EXPECT_EQ(red, image.pixelColor(30, 15));
    EXPECT_EQ(black, image.pixelColor(15, 15));
    delegate.ClearArea();
    EXPECT_EQ(black, Drawn(&SmartDrawCallback, &delegate, w.widget.size()).pixelColor(30, 15));
}

} // namespace
