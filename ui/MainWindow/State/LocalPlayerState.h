#pragma once

// What the local video player, its play frame and the photo browser decide,
// as plain values and functions: the widgets only show them.

#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTime>
#include <Qt>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class QMimeData;

namespace LocalPlayer {

// ---- the player dialog ----

// B-frames the player skips for the system parameter PlayPerformance.
unsigned BFrameSkipCount(int playPerformance);

// The speed text of a speed exponent (the picture plays at 2^e): "1/8x" .. "8x".
QString SpeedText(int exponent);

// 00:00:00 advanced by `seconds` (wrapping past midnight).
QTime TimeFromSeconds(unsigned seconds);
// "played/total", each as hh:mm:ss.
QString TimeText(unsigned playedSeconds, const QTime& total);
QString IdleTimeText();

// Exactly one dropped URL, a local file whose name ends with ".mp4" (lower case).
bool IsMp4FileDrop(const QMimeData* data);

// A clip path the callers may hand over: not empty and under 256 bytes.
constexpr std::size_t kMaxBoundedPath = 256;
bool IsBoundedPath(const std::string& path);

// The snapshot file of a clip: the clip's path without the suffix of its
// file name, "_", the shown picture's local time (yyyyMMddhhmmss), "_", a
// counter and ".jpg".
std::string SnapshotName(const std::string& clipPath, std::int64_t pictureSeconds, std::int64_t counter);
// The counter of the next snapshot name: the steady milliseconds, but always
// above the last one handed out, so two names in one millisecond differ.
std::int64_t NextSnapshotCounter(std::int64_t steadyMs, std::int64_t& last);

// The window's outer size for a size mode: 0 CIF, 1 4CIF; none for others.
std::optional<QSize> WindowSizeOfMode(int mode);
// The video area of a size mode (352 x 288 or 704 x 576).
QSize VideoSizeOfMode(int mode);
// A window size that counts as full screen.
bool IsMaximizedSize(const QSize& size);

// The title bar's size and full-screen buttons.
struct TitleLook
{
    bool maxShown = true;
    bool normalShown = false;
    // The pictures of the CIF and 4CIF buttons ("Cif.png", "CifHover.png", ...).
    QString cifPicture;
    QString cif4Picture;
    // Set only where the look changes the enabled states.
    std::optional<bool> cifEnabled;
    std::optional<bool> cif4Enabled;
};
TitleLook TitleLookOf(bool maximised, int sizeMode);

// Notices of the local-file player (as MultimediaComm::StateType).
enum Notice
{
    NoticeStart = 1,
    NoticeStop = 2,
    NoticePause = 3,
    NoticeResume = 4,
    NoticeFrame = 5,
    NoticeFast = 6,
    NoticeSlow = 7,
    NoticeNormal = 8,
    NoticeVolume = 9,
    NoticeSoundOpen = 10,
    NoticeSoundClose = 11,
    NoticeEnd = 12,
};

// What the dialog's controls show: which play button, which buttons are
// enabled, the slider, the timer and the speed label.
struct PlayerLook
{
    bool playShown = true;
    bool normalShown = false;
    bool pauseShown = false;
    bool stopEnabled = false;
    bool speedEnabled = false;
    bool frameEnabled = false;
    bool snapshotEnabled = false;
    bool volumeEnabled = false;
    bool zoomEnabled = false;
    bool sliderEnabled = false;
    bool timerRunning = false;
    bool speedLabelShown = false;

    bool operator==(const PlayerLook& o) const;
};
PlayerLook IdleLook();

// What a notice changes beside the look.
struct NoticeEffect
{
    PlayerLook look;
    bool changed = false;         // the look is to be applied
    bool speedFromPlayer = false; // speed text from GetPlaySpeed
    bool speedNormal = false;     // speed text "1x"
    bool resetSpeedButton = false;
    bool sliderToZero = false;
    bool sliderToPlayerPos = false;
    bool refreshVolume = false;
    bool startTimes = false; // total time read, "00:00:00/total"
    bool emitStop = false;   // idle look follows, log 803
    bool emitEnd = false;    // the dialog stops the player
    int playbackLog = 0;     // 802 or 803 against the clip's camera, 0 none
};
NoticeEffect EffectOfNotice(const PlayerLook& current, int notice);

// ---- the play frame's digital zoom ----

// A region as fractions of the whole picture: left, top, right, bottom.
struct ZoomRegion
{
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ZoomRegion& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// The running drag as fractions of the frame; (-1, -1) marks none.
struct Selection
{
    QPointF start{-1, -1};
    QPointF end{-1, -1};
    bool IsNone() const;
};

// The dragged part (x, y, w, h in pixels of the view as shown) in pixels of
// the whole picture, given the frame and the region now shown.
QRect MapToRegion(const QRect& frame, const QRect& region, int x, int y, int w, int h);

// The box of a running drag in frame pixels, (x1, y1) to (x2, y2); none
// when there is no drag.
std::optional<QRect> SelectionBox(const Selection& selection, const QSize& frame);

// The play frame's drag and current region. A release acts only when it
// ends a left-button drag.
class FrameZoom
{
public:
    // The frame's size, refreshed at every event.
    void SetFrameSize(const QSize& size);
    void SetRegionSize(const QSize& size);
    QRect Region() const { return m_region; }
    const Selection& GetSelection() const { return m_selection; }
    bool IsDragging() const { return m_dragging; }

    void Press(const QPointF& pos, Qt::MouseButtons buttons);
    // True when the frame is to be repainted (a drag runs).
    bool Move(const QPointF& pos);
    // The region to emit, when the release ends a left-button drag.
    std::optional<ZoomRegion> Release(Qt::MouseButton button);

private:
    Selection m_selection;
    QPointF m_pressF;
    bool m_dragging = false;
    QRect m_region;
    QRect m_frame;
    QPoint m_press;
    QPoint m_current;
};

// ---- the photo browser ----

constexpr int kThumbWidth = 240;
constexpr int kThumbHeight = 120;
constexpr int kThumbGap = 3;
constexpr int kThumbStep = kThumbWidth + kThumbGap;
constexpr int kBrowserButtonWidth = 27;
constexpr int kBrowserHeight = 121;

// The thumbnail strip's paging: hidden widths, the pressed x and the paging
// buttons' enabled states.
class PhotoStrip
{
public:
    void AddPhoto() { m_totalWidth += kThumbStep; }
    // A resize from oldWidth (negative: the first) to width.
    void Resize(int width, int oldWidth);
    // Page by one thumbnail step; false when nothing was hidden that way.
    bool MoveLeft();
    bool MoveRight();
    void Press(int x) { m_clickX = x; }

    // The left edge of thumbnail i in widget pixels.
    int ThumbnailX(int index) const;
    // The thumbnail under the last press among `count`, or -1.
    int FramedThumbnail(int count) const;

    int HiddenLeft() const { return m_hiddenLeft; }
    int HiddenRight() const { return m_hiddenRight; }
    int ViewWidth() const { return m_viewWidth; }
    int TotalWidth() const { return m_totalWidth; }
    int ClickX() const { return m_clickX; }
    bool LeftEnabled() const { return m_leftEnabled; }
    bool RightEnabled() const { return m_rightEnabled; }

private:
    int m_hiddenLeft = 0;
    int m_hiddenRight = 0;
    int m_viewWidth = 0;
    int m_totalWidth = 0;
    int m_clickX = 0;
    bool m_leftEnabled = false;
    bool m_rightEnabled = true;
};

} // namespace LocalPlayer
