// The local video player on a clip recorded from a simulated camera, at CIF
// and 4CIF size and zoomed in, and the photo browser with its caption.
#include "ScreenRegistry.h"

#include "MultimediaComm/LocalFileSim.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "ui/MainWindow/Title/DisplayWnd/BasePlayWnd.h"
#include "ui/MainWindow/Title/DisplayWnd/PhotoBrowser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

#ifdef ORKA_SCREENS_RECORDED_CLIP
#include "tests/support/RecordedClip.h"
#endif

namespace {

// Keeps the event loop running until done() holds or ms milliseconds have passed. It returns
// nothing, so a caller goes on the same way after a timeout. A predicate that never holds turns it
// into a plain wait during which painting and timers go on.
template <class Done>
void Settle(Done done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms && !done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Without ORKA_SCREENS_RECORDED_CLIP the window is returned as built, with no file set and not yet
// shown; both arguments then have no effect.
QWidget* Player(bool large, bool zoom)
{
    auto* wnd = new CBasePlayWnd(nullptr, true);
#ifdef ORKA_SCREENS_RECORDED_CLIP
    // Static, so the clip is made on the first call, shared by later ones, and still exists while
    // the returned window plays from its path.
    static TestSupport::CRecordedClip clip(true, 3000);
    wnd->SetFilePath(QString::fromStdString(clip.path));
    wnd->show();
    if (large)
        wnd->On4CifBtnClicked();
    wnd->OnStartPlay();
    Settle([&] { return LocalFileSim::PicturesPainted(wnd->Player()) > 10; });
    if (zoom)
        wnd->findChild<QToolButton*>("m_pBtnZoom")->click();
    Settle([] { return false; }, 600);
    // A paused player holds one picture, so the drag and the screenshot do not race with playback.
    // The state is polled afterwards, then 300 ms are left for the last painting.
    wnd->findChild<QToolButton*>("m_pBtnPause")->click();
    Settle([&] { return wnd->Player().IsPause(); });
    Settle([] { return false; }, 300);
    if (zoom) {
        // The drag comes once the window has its final size: a resize shows
        // the whole picture again.
        OrkaScreens::ShootAfter(wnd, 150, [wnd] {
            auto* frame = wnd->findChild<QWidget*>("m_pFramePlayWnd");
            const QSize s = frame->size();
            // The drag spans the middle half of the frame each way: a frame of 352 x 288 gives
            // (88, 72) to (264, 216).
            const QPoint from(s.width() / 4, s.height() / 4), to(s.width() * 3 / 4, s.height() * 3 / 4);
            for (auto [type, at, buttons] :
                 {std::make_tuple(QEvent::MouseButtonPress, from, Qt::MouseButtons(Qt::LeftButton)),
                  std::make_tuple(QEvent::MouseMove, to, Qt::MouseButtons(Qt::LeftButton)),
                  std::make_tuple(QEvent::MouseButtonRelease, to, Qt::MouseButtons())}) {
                // Qt names the button that changed apart from the buttons held: a move changes
                // none, and a release names the left button while none is held any more.
                QMouseEvent e(type, at, frame->mapToGlobal(at),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
                QApplication::sendEvent(frame, &e);
            }
        });
    }
#else
    (void)large;
    (void)zoom;
#endif
    return wnd;
}

QPixmap Thumbnail(int i)
{
    QPixmap picture(480, 240);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 480, 240);
    // The hue moves 47 degrees per picture and wraps below 360, the range fromHsv accepts: i = 5
    // runs from 235 to 295.
    gradient.setColorAt(0, QColor::fromHsv((i * 47) % 360, 120, 200));
    gradient.setColorAt(1, QColor::fromHsv((i * 47 + 60) % 360, 160, 90));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(36);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Camera %1").arg(i + 1));
    return picture;
}

// The browser and, drawn where it floats, its caption window: a picture of
// the widget alone would leave the caption out.
class CBrowserShot : public QWidget
{
public:
    CBrowserShot()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 40);
        m_browser = new CPhotoBrowser(this);
        for (int i = 0; i < 6; ++i)
            m_browser->AddPhoto(Thumbnail(i));
        layout->addWidget(m_browser);
        // Less the margins, this leaves the browser 800 x 121 pixels.
        resize(820, 171);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        OrkaScreens::ShootAfter(this, 100, [this] {
            m_browser->MoveRight();
            // Asked for after MoveRight(), because the strip's scrolling can change where
            // thumbnail 2 lies. The point is in the browser's own coordinates.
            const QPoint at(m_browser->Strip().ThumbnailX(2) + 120, 60);
            QMouseEvent press(QEvent::MouseButtonPress, at, m_browser->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(m_browser, &press);
            // The caption is the user's text: here it names the framed picture.
            const int framed = m_browser->Strip().FramedThumbnail(m_browser->PhotoCount());
            m_browser->SetCaption(QStringLiteral("Camera %1  2026-12-13 09:41:07").arg(framed + 1));
            // The caption's image is painted by this widget, which a change in the label does not
            // repaint by itself.
            update();
        });
    }
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        auto* caption = m_browser->findChild<QLabel*>();
        if (!caption || !caption->isVisible())
            return;
        QPainter painter(this);
        // The caption is a window of its own, so pos() is in screen coordinates: with this widget
        // at (100, 100), a caption at (130, 220) is drawn at (30, 120).
        painter.drawPixmap(mapFromGlobal(caption->pos()), caption->grab());
    }

private:
    CPhotoBrowser* m_browser = nullptr;
};

} // namespace

ORKA_SCREEN("local-player-cif") { return Player(false, false); }

ORKA_SCREEN("local-player-4cif") { return Player(true, false); }

ORKA_SCREEN("local-player-zoom") { return Player(false, true); }

ORKA_SCREEN("photo-browser") { return new CBrowserShot(); }
