// The play frame's drags and drawn selection, and the photo browser's
// paging, framing and caption, driven with the mouse.

#include <gtest/gtest.h>

#include "ui/MainWindow/Title/DisplayWnd/PhotoBrowser.h"
#include "ui/MainWindow/Title/DisplayWnd/PlayWndFrame.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// Mouse events straight to the widget, so no double click or pointer
// tracking of the platform comes between.
void Mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos.toPoint()), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Click(QWidget* w, QPoint at, Qt::MouseButton button)
{
    Mouse(w, QEvent::MouseButtonPress, at, button, button);
    Mouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

void Drag(QWidget* w, QPoint from, QPoint to)
{
    Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

QList<float> Emitted(const QSignalSpy& spy)
{
    QList<float> out;
    for (const QVariant& v : spy.last())
        out << v.toFloat();
    return out;
}

TEST(LocalMediaWidgetsTest, PlayFrameZoomsByDrags)
{
    QWidget host;
    CPlayWndFrame frame(&host);
    frame.resize(352, 288);
    frame.SetRegionSize(frame.size());
    host.show();
    QSignalSpy spy(&frame, &CPlayWndFrame::SignalEZoomCtrl);

    Drag(&frame, {0, 0}, {176, 144});
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(Emitted(spy), (QList<float>{0, 0, 0.5f, 0.5f}));
    Drag(&frame, {0, 0}, {176, 144});
    EXPECT_EQ(Emitted(spy), (QList<float>{0, 0, 0.25f, 0.25f}));

    // A right click maps nothing; a plain click shows the whole picture.
    Click(&frame, {100, 100}, Qt::RightButton);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(frame.Region(), QRect(0, 0, 88, 72));
    Click(&frame, {100, 100}, Qt::LeftButton);
    EXPECT_EQ(Emitted(spy), (QList<float>{1, 1, 0, 0}));
    EXPECT_EQ(frame.Region(), QRect(0, 0, 352, 288));

    // Leaving zoom mode resets the region to the frame.
    Drag(&frame, {0, 0}, {176, 144});
    frame.SetZoomMode(true);
    EXPECT_EQ(frame.cursor().shape(), Qt::BitmapCursor);
    frame.SetZoomMode(false);
    EXPECT_EQ(frame.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(frame.Region(), QRect(0, 0, 352, 288));
}

TEST(LocalMediaWidgetsTest, PlayFrameDrawsTheRunningDrag)
{
    CPlayWndFrame frame;
    frame.resize(100, 80);
    frame.show();
    auto draw = [&] {
        QImage image(frame.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        frame.DrawSelection(&painter);
        return image;
    };
    EXPECT_EQ(draw().pixel(10, 10), QColor(Qt::black).rgb()); // no drag, nothing drawn

    Mouse(&frame, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    Mouse(&frame, QEvent::MouseMove, {200, 200}, Qt::NoButton, Qt::LeftButton);
    const QImage image = draw();
    const QRgb pen = QColor(172, 168, 168).rgb();
    EXPECT_EQ(image.pixel(10, 10), pen);
    EXPECT_EQ(image.pixel(98, 78), pen); // cut one short of the right and bottom edges
    EXPECT_EQ(image.pixel(99, 79), QColor(Qt::black).rgb());
    EXPECT_EQ(image.pixel(50, 40), QColor(Qt::black).rgb());

    // The drawing side reads whole selections while the GUI thread drags.
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        QImage img(frame.size(), QImage::Format_RGB32);
        while (!stop) {
            QPainter p(&img);
            frame.DrawSelection(&p);
        }
    });
    for (int i = 0; i < 200; ++i) {
        Mouse(&frame, QEvent::MouseMove, QPointF(i % 100, i % 80), Qt::NoButton, Qt::LeftButton);
    }
    stop = true;
    reader.join();
    Mouse(&frame, QEvent::MouseButtonRelease, {50, 50}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(draw().pixel(10, 10), QColor(Qt::black).rgb());
}

QPixmap Photo(QColor color)
{
    QPixmap p(480, 360);
    p.fill(color);
    return p;
}

TEST(LocalMediaWidgetsTest, PhotoBrowserPagesAndFrames)
{
    CPhotoBrowser browser;
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta};
    for (const QColor& c : colors)
        browser.AddPhoto(Photo(c));
    browser.SetCaption("Gate 1");
    browser.resize(600, 121);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    EXPECT_EQ(browser.height(), 121);
    EXPECT_EQ(browser.Strip().HiddenRight(), 669);

    auto* left = browser.findChild<QPushButton*>("m_pBtnLeft");
    auto* right = browser.findChild<QPushButton*>("m_pBtnRight");
    ASSERT_TRUE(left && right);
    EXPECT_FALSE(left->isEnabled());
    EXPECT_EQ(right->pos(), QPoint(573, 2));
    // Thumbnails scaled to 240 x 120, the first at (27, 3).
    EXPECT_EQ(browser.Cache().toImage().pixel(30, 10), QColor(Qt::red).rgb());
    EXPECT_EQ(browser.Cache().toImage().pixel(27 + 243 + 5, 10), QColor(Qt::green).rgb());

    const int moves[] = {243, 243, 183};
    int hidden = 0;
    for (int step : moves) {
        QTest::mouseClick(right, Qt::LeftButton);
        hidden += step;
        EXPECT_EQ(browser.Strip().HiddenLeft(), hidden);
    }
    EXPECT_FALSE(right->isEnabled());
    EXPECT_TRUE(left->isEnabled());
    // The last thumbnail ends at the right end of the view.
    EXPECT_EQ(browser.Cache().toImage().pixel(600 - 27 - 5, 60), QColor(Qt::magenta).rgb());

    // A press frames the thumbnail under it in yellow and shows the caption; a release hides it.
    QLabel* caption = browser.findChild<QLabel*>();
    ASSERT_TRUE(caption);
    const int x = browser.Strip().ThumbnailX(4);
    Mouse(&browser, QEvent::MouseButtonPress, QPointF(x + 100, 60), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text(), "Gate 1");
    EXPECT_EQ(caption->pos(), browser.mapToGlobal(QPoint(x, 3 + 120 - 1 + 5)));
    EXPECT_EQ(browser.Cache().toImage().pixel(x, 60), QColor(Qt::yellow).rgb());
    EXPECT_EQ(browser.Cache().toImage().pixel(x + 100, 60), QColor(Qt::magenta).rgb()); // framed, not covered
    Mouse(&browser, QEvent::MouseButtonRelease, QPointF(x + 100, 60), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(caption->isVisible());

    // Paging left keeps the frame on its thumbnail.
    QTest::mouseClick(left, Qt::LeftButton);
    EXPECT_EQ(browser.Strip().ClickX(), x + 100 + 243);
    EXPECT_EQ(browser.Strip().FramedThumbnail(browser.PhotoCount()), 4);
    QTest::mouseClick(left, Qt::LeftButton);
    EXPECT_EQ(browser.Cache().toImage().pixel(browser.Strip().ThumbnailX(2) + 5, 60), QColor(Qt::blue).rgb());
}

TEST(LocalMediaWidgetsTest, EmptyPhotoBrowserShowsOnlyTheBackground)
{
    CPhotoBrowser browser;
    browser.resize(600, 121);
    browser.show();
    auto* right = browser.findChild<QPushButton*>("m_pBtnRight");
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_EQ(browser.Strip().HiddenLeft(), 0);
    EXPECT_FALSE(browser.Cache().isNull());
    Click(&browser, {100, 60}, Qt::LeftButton);
}

} // namespace
