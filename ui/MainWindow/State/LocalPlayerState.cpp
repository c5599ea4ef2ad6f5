/*
 * Computes what a video player window, its zoomable picture and a strip of thumbnails should show,
 * leaving the drawing to the caller. EffectOfNotice takes the current look and a player notice and
 * returns the new look plus flags for further work. FrameZoom expects its sizes to be set first,
 * then a press, moves and a release; the release maps the drag onto the region already shown, so
 * repeated drags zoom deeper. PhotoStrip keeps the widths hidden on both sides and shifts the
 * remembered press together with the thumbnails. The other functions are small conversions for
 * names, times and sizes.
 */
#include "ui/MainWindow/State/LocalPlayerState.h"

#include <QDateTime>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace LocalPlayer {

unsigned BFrameSkipCount(int playPerformance)
{
    switch (playPerformance) {
    case 0:
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

QString SpeedText(int exponent)
{
    // The sign only chooses the form of the text: -3 gives 8 and "1/8x", 3 gives "8x", and 0 gives
    // "1x".
    const int n = static_cast<int>(std::pow(2.0, std::abs(exponent)));
    return exponent >= 0 ? QStringLiteral("%1x").arg(n) : QStringLiteral("1/%1x").arg(n);
}

QTime TimeFromSeconds(unsigned seconds)
{
    // addSecs takes an int: reduce to a day first so large values wrap, not overflow.
    return QTime(0, 0, 0).addSecs(static_cast<int>(seconds % 86400u));
}

QString TimeText(unsigned playedSeconds, const QTime& total)
{
    // The played part wraps at 24 hours through TimeFromSeconds. An invalid total formats as empty
    // text, leaving nothing after the slash.
    return TimeFromSeconds(playedSeconds).toString(QStringLiteral("hh:mm:ss")) + QLatin1Char('/') +
           total.toString(QStringLiteral("hh:mm:ss"));
}

QString IdleTimeText() { return QStringLiteral("00:00:00/00:00:00"); }

bool IsMp4FileDrop(const QMimeData* data)
{
    // A null pointer counts as no drop. The case-sensitive ending means "clip.MP4" is refused.
    if (!data)
        return false;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return false;
    return urls.front().toLocalFile().endsWith(QStringLiteral(".mp4"), Qt::CaseSensitive);
}

bool IsBoundedPath(const std::string& path) { return !path.empty() && path.size() < kMaxBoundedPath; }

std::string SnapshotName(const std::string& clipPath, std::int64_t pictureSeconds, std::int64_t counter)
{
    std::string name = clipPath;
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "/a.b/clip" is not cut. "/v/clip.mp4"
    // becomes "/v/clip", to which the time and the counter are added.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    const QString time = QDateTime::fromSecsSinceEpoch(pictureSeconds).toString(QStringLiteral("yyyyMMddhhmmss"));
    name += '_';
    name += time.toStdString();
    name += '_';
    name += std::to_string(counter);
    name += ".jpg";
    return name;
}

std::int64_t NextSnapshotCounter(std::int64_t steadyMs, std::int64_t& last)
{
    // The caller must pass the same `last` every time. With last at 1000, two calls at 1000 ms
    // give 1001 and 1002, and a later call at 1500 ms gives 1500.
    last = std::max(steadyMs, last + 1);
    return last;
}

std::optional<QSize> WindowSizeOfMode(int mode)
{
    // Both sizes are the video area of the mode plus 8 pixels in width and 120 in height, so they
    // must change together with VideoSizeOfMode.
    if (mode == 0)
        return QSize(360, 408);
    if (mode == 1)
        return QSize(712, 696);
    return std::nullopt;
}

// A mode other than 1 gets the small area here, whereas WindowSizeOfMode returns no size for modes
// other than 0 and 1.
QSize VideoSizeOfMode(int mode) { return mode == 1 ? QSize(704, 576) : QSize(352, 288); }

// Both sides must be strictly larger: 1024 x 768 itself does not count, nor does a wide but low
// window such as 1920 x 700.
bool IsMaximizedSize(const QSize& size) { return size.width() > 1024 && size.height() > 768; }

TitleLook TitleLookOf(bool maximised, int sizeMode)
{
    TitleLook look;
    look.maxShown = !maximised;
    look.normalShown = maximised;
    if (maximised) {
        look.cifPicture = QStringLiteral("Cif.png");
        look.cif4Picture = QStringLiteral("4Cif.png");
        look.cifEnabled = true;
        // Both buttons are enabled in full screen. The two branches below leave the optional
        // states unset, so the caller can tell "no change" from "disable".
        look.cif4Enabled = true;
    } else if (sizeMode != 0) {
        look.cifPicture = QStringLiteral("Cif.png");
        look.cif4Picture = QStringLiteral("4CifHover.png");
    } else {
        look.cifPicture = QStringLiteral("CifHover.png");
        look.cif4Picture = QStringLiteral("4Cif.png");
    }
    return look;
}

// Each field of PlayerLook is compared, so a new field has to be added here too or two differing
// looks would count as equal.
bool PlayerLook::operator==(const PlayerLook& o) const
{
    return playShown == o.playShown && normalShown == o.normalShown && pauseShown == o.pauseShown &&
           stopEnabled == o.stopEnabled && speedEnabled == o.speedEnabled && frameEnabled == o.frameEnabled &&
           snapshotEnabled == o.snapshotEnabled && volumeEnabled == o.volumeEnabled && zoomEnabled == o.zoomEnabled &&
           sliderEnabled == o.sliderEnabled && timerRunning == o.timerRunning && speedLabelShown == o.speedLabelShown;
}

PlayerLook IdleLook() { return PlayerLook{}; }

namespace {

// Playing and Paused touch just the three buttons that share the play position and leave exactly
// one of them shown. The enabled states are left to the caller.
void Playing(PlayerLook& look)
{
    look.playShown = false;
    look.normalShown = false;
    look.pauseShown = true;
}

void Paused(PlayerLook& look)
{
    look.playShown = false;
    look.pauseShown = false;
    look.normalShown = true;
}

} // namespace

NoticeEffect EffectOfNotice(const PlayerLook& current, int notice)
{
    NoticeEffect e;
    // Starts from the current look so that fields a notice does not mention survive; a pause, for
    // example, leaves the snapshot and volume buttons as they were.
    e.look = current;
    PlayerLook& l = e.look;
    switch (notice) {
    case NoticeStart:
        Playing(l);
        l.stopEnabled = l.speedEnabled = l.frameEnabled = l.snapshotEnabled = l.volumeEnabled = l.zoomEnabled = true;
        l.timerRunning = true;
        l.sliderEnabled = true;
        l.speedLabelShown = true;
        e.changed = e.refreshVolume = e.sliderToZero = e.speedNormal = e.startTimes = true;
        e.playbackLog = 802;
        break;
    case NoticeStop:
        // The look stays as it was and `changed` stays false; the caller acts on emitStop instead.
        e.emitStop = true;
        e.playbackLog = 803;
        break;
    case NoticePause:
        Paused(l);
        l.stopEnabled = true;
        l.speedEnabled = l.frameEnabled = false;
        e.changed = true;
        break;
    case NoticeResume:
        Playing(l);
        l.speedEnabled = l.frameEnabled = true;
        e.changed = true;
        break;
    case NoticeFrame:
        Paused(l);
        // Stepping stays enabled so that further frames can follow, while the speed button is
        // locked and its text goes back to normal.
        l.stopEnabled = l.frameEnabled = true;
        l.speedEnabled = false;
        e.changed = e.sliderToPlayerPos = e.resetSpeedButton = e.speedNormal = true;
        break;
    case NoticeFast:
    case NoticeSlow:
    case NoticeNormal:
        Playing(l);
        l.stopEnabled = l.speedEnabled = l.frameEnabled = l.snapshotEnabled = true;
        e.changed = true;
        // Exactly one of the two speed flags is set: fast and slow take the text from the player,
        // normal uses the fixed one.
        e.speedFromPlayer = notice != NoticeNormal;
        e.speedNormal = notice == NoticeNormal;
        break;
    case NoticeSoundOpen:
    case NoticeSoundClose:
        e.refreshVolume = true;
        break;
    case NoticeEnd:
        e.emitEnd = true;
        break;
    // NoticeVolume and unknown numbers end here with the look copied and no flag set.
    default:
        break;
    }
    return e;
}

bool Selection::IsNone() const
{
    const QPointF none(-1, -1);
    // One unset corner is enough to count as no drag.
    return start == none || end == none;
}

namespace {

// A pixel value computed in double, rounded to single precision, truncated.
int Scaled(double offset, double value, double of, double by)
{
    return static_cast<int>(static_cast<float>(offset + value / of * by));
}

} // namespace

QRect MapToRegion(const QRect& frame, const QRect& region, int x, int y, int w, int h)
{
    // Guards the divisions below; with an empty frame the region stays as it is.
    if (frame.width() <= 0 || frame.height() <= 0)
        return region;
    // The view shows `region` stretched over `frame`, so a drag is scaled by region over frame and
    // shifted by the region's origin. With a 352 x 288 frame and a region at (88, 72) of 176 x
    // 144, a drag at (176, 144) of 88 x 72 gives (176, 144) of 44 x 36.
    int nx = Scaled(frame.x() + region.x(), x, frame.width(), region.width());
    // Stopping 4 pixels before the edge leaves room for the smallest box, which is 4 pixels wide
    // and high.
    nx = std::min(nx, frame.x() + frame.width() - 4);
    int ny = Scaled(frame.y() + region.y(), y, frame.height(), region.height());
    ny = std::min(ny, frame.y() + frame.height() - 4);
    const int nw = std::max(4, Scaled(0, w, frame.width(), region.width()));
    const int nh = std::max(4, Scaled(0, h, frame.height(), region.height()));
    return QRect(nx, ny, nw, nh);
}

std::optional<QRect> SelectionBox(const Selection& selection, const QSize& frame)
{
    if (selection.IsNone())
        return std::nullopt;
    const double w = frame.width(), h = frame.height();
    const int x1 = static_cast<int>(selection.start.x() * w);
    const int y1 = static_cast<int>(selection.start.y() * h);
    // The far corner is held 2 pixels short of the frame size: an end of 1.0 in a width of 352
    // gives 350, not 352.
    const int x2 = static_cast<int>(std::min(selection.end.x() * w, w - 2));
    const int y2 = static_cast<int>(std::min(selection.end.y() * h, h - 2));
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

void FrameZoom::SetFrameSize(const QSize& size) { m_frame = QRect(QPoint(0, 0), size); }

// The region is placed at the origin again, so a call drops any offset gained by zooming.
void FrameZoom::SetRegionSize(const QSize& size) { m_region = QRect(QPoint(0, 0), size); }

void FrameZoom::Press(const QPointF& pos, Qt::MouseButtons buttons)
{
    // The left button must be the only one held; left and right together do not start a drag.
    if (buttons != Qt::MouseButtons(Qt::LeftButton))
        return;
    // Setting the current point to the press makes a click without a move an empty drag, which
    // Release answers by showing the whole frame again.
    m_press = m_current = pos.toPoint();
    m_pressF = pos;
    m_dragging = true;
}

bool FrameZoom::Move(const QPointF& pos)
{
    if (!m_dragging || m_frame.isEmpty())
        return false;
    const double w = m_frame.width(), h = m_frame.height();
    m_selection.start = QPointF(m_pressF.x() / w, m_pressF.y() / h);
    // The end is clamped because the pointer may leave the frame during a drag.
    m_selection.end = QPointF(std::clamp(pos.x() / w, 0.0, 1.0), std::clamp(pos.y() / h, 0.0, 1.0));
    m_current = pos.toPoint();
    return true;
}

std::optional<ZoomRegion> FrameZoom::Release(Qt::MouseButton button)
{
    // Only the end of a left-button drag maps a region: any other release
    // would map the last drag once more onto the region it produced.
    if (!m_dragging || button != Qt::LeftButton)
        return std::nullopt;
    if (m_current.x() >= m_frame.width())
        m_current.setX(m_frame.width() - 1);
    if (m_current.y() >= m_frame.height())
        m_current.setY(m_frame.height() - 1);

    // This inverted region, with left beyond right, is the answer for a reset; a zoom yields left
    // below right.
    ZoomRegion out{1, 1, 0, 0};
    // Only a drag to the right and down zooms. Other directions and plain clicks go back to the
    // full frame.
    if (m_press.x() < m_current.x() && m_press.y() < m_current.y() && !m_frame.isEmpty()) {
        m_region = MapToRegion(m_frame, m_region, m_press.x(), m_press.y(), m_current.x() - m_press.x(),
                               m_current.y() - m_press.y());
        const float w = m_frame.width(), h = m_frame.height();
        // Continuing the 352 x 288 example, a region at (176, 144) of 44 x 36 becomes 0.5, 0.5,
        // 0.625, 0.625.
        out = {m_region.x() / w, m_region.y() / h, (m_region.x() + m_region.width()) / w,
               (m_region.y() + m_region.height()) / h};
    } else {
        m_region = m_frame;
    }
    m_dragging = false;
    m_selection = Selection{};
    return out;
}

void PhotoStrip::Resize(int width, int oldWidth)
{
    m_viewWidth = width - 2 * kBrowserButtonWidth;
    // The first resize counts as no growth, so the right hidden width is worked out from the
    // total. Four photos take 972 pixels; a width of 600 leaves a view of 546 and hides 426.
    const int grown = oldWidth < 0 ? 0 : width - oldWidth;
    if (grown <= 0) {
        if (m_totalWidth > m_viewWidth + m_hiddenLeft)
            m_hiddenRight = m_totalWidth - m_viewWidth - m_hiddenLeft;
        return;
    }
    // Growth uncovers the right side first and takes the rest from the left: 100 hidden on the
    // right and 150 grown leaves 0 there and 50 less on the left.
    const int t = m_hiddenRight - grown;
    if (t >= 0) {
        m_hiddenRight = t;
    } else {
        m_hiddenRight = 0;
        m_hiddenLeft = std::max(0, m_hiddenLeft + t);
    }
}

bool PhotoStrip::MoveLeft()
{
    if (m_hiddenLeft < 1)
        return false;
    m_rightEnabled = true;
    // The last step may be shorter than a thumbnail. The two hidden widths trade the same amount,
    // so their sum is unchanged.
    const int step = std::min(m_hiddenLeft, kThumbStep);
    m_hiddenLeft -= step;
    m_hiddenRight += step;
    // The remembered press moves with the thumbnails, so FramedThumbnail keeps finding the same
    // photo after paging.
    m_clickX += step;
    if (m_hiddenLeft < 1) {
        m_rightEnabled = true;
        m_leftEnabled = false;
    }
    return true;
}

bool PhotoStrip::MoveRight()
{
    if (m_hiddenRight < 1)
        return false;
    m_leftEnabled = true;
    const int step = std::min(m_hiddenRight, kThumbStep);
    m_hiddenLeft += step;
    m_hiddenRight -= step;
    m_clickX -= step;
    if (m_hiddenRight < 1) {
        m_rightEnabled = false;
        m_leftEnabled = true;
    }
    return true;
}

// With 243 pixels hidden on the left, thumbnail 2 starts at 27 - 243 + 486 = 270.
int PhotoStrip::ThumbnailX(int index) const { return kBrowserButtonWidth - m_hiddenLeft + kThumbStep * index; }

int PhotoStrip::FramedThumbnail(int count) const
{
    for (int i = 0; i < count; ++i) {
        const int x = ThumbnailX(i);
        // Both edges count as inside. The next thumbnail starts 243 pixels on, so ranges cannot
        // overlap, and a press in the gap matches none.
        if (m_clickX >= x && m_clickX <= x + kThumbWidth)
            return i;
    }
    return -1;
}

} // namespace LocalPlayer
