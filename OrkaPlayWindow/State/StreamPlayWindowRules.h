#pragma once

// The stream play window's plain rules: where the picture goes in the
// window, what each live view notice makes the window do, which alarm icons
// it shows, how a PTZ command is routed, which drags it takes, the span of
// instant playback, and how the PTZ manager drives its panel.

#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <vector>

namespace OrkaPlayWindow {
namespace PlayWindow {

// ---- Layout -------------------------------------------------------------

// The picture shapes of SetScaleType.
enum ScaleType : int
{
    ScaleFill = 0,
    Scale4x3 = 1,
    Scale16x9 = 2,
    ScaleStream = 3,
};

// The aspect a picture keeps for a scale type; (-1, -1) fills the window.
// `pictureSize` is the stream's own size for ScaleStream, when known.
QSize PictureAspect(int scaleType, bool pictureKnown, const QSize& pictureSize);
// The largest size of that aspect inside the area; the area itself for an
// aspect without positive sides.
QSize FitAspect(const QSize& aspect, const QSize& area);
// The picture's rectangle in a window of that size: one pixel of border on
// each side, the fitted picture centred inside.
QRect LayoutPicture(const QSize& window, const QSize& aspect);
// The picture rectangle the on-screen controller works in: the lower half
// kept clear of the tool bar (toolBarHeight 0 when it never shows).
QRect OnScreenPictureRect(const QRect& picture, int windowHeight, int toolBarHeight);

// ---- Live view notices --------------------------------------------------

enum class NoticeReaction
{
    None,
    Started,
    Stopped,
    RecordIcon,
    Reconnected,
    StreamFailed,
    SoundOn,
    SoundOff,
};
// `state` is a live view notice, a PreviewLogical::PreviewNotice.
NoticeReaction ReactionFor(int state);

// Whether a stop notice shows the window's background again: for the camera
// a stop remembered, without a camera, or when nothing previews now. Else
// another camera already runs in the window and its picture stays.
bool StopShowsBackground(bool cameraGiven, int cameraID, int stoppedCameraID, bool enginePreviews);

// ---- Alarm icons --------------------------------------------------------

// The state bar's alarm icon of an alarm type; -1 for a type without one.
int AlarmIconIndex(int alarmType);
// The icons a starting preview shows: motion when active, then the first
// active of PIR, video lost, tampering, sensor, wireless, help.
std::vector<int> StartAlarmIcons(const std::function<bool(int alarmType)>& isActive);

// ---- PTZ routing ----------------------------------------------------------

// The commands sent as a start and later a stop (focus, zoom, iris and the
// eight directions).
bool IsContinuousPtzCommand(int type);
// The rights check's message way: 0 (silent) for the stop half of a
// continuous command, so that releasing a button repeats no refusal.
int PtzMessageWay(int type, bool stop);

// ---- Drag and drop ------------------------------------------------------

// Whether a drag is taken: from another play window of the same group, or
// from a listed source widget; never from the window itself or from nowhere.
struct DragSource
{
    bool exists = false;
    bool isSelf = false;
    bool isPlayWindow = false;
    int dragGroup = 0;
    bool isListed = false;
};
bool AcceptsDrag(const DragSource& source, int ownDragGroup);

// ---- Instant playback ---------------------------------------------------

struct PlaybackSpan
{
    std::int64_t begin = 0;
    std::int64_t end = 0;
};
// offset: seconds to go back, negative. With a host span, from its begin
// plus the offset to its end; else from now plus the offset to now.
PlaybackSpan InstantPlaybackSpan(bool hostSpan, std::int64_t hostBegin, std::int64_t hostEnd, std::int64_t now,
                                 int offset);

// ---- PTZ manager ----------------------------------------------------------

struct PtzPanelPlan
{
    bool touch = false;      // the panel is changed at all
    bool bindCamera = false; // the window's camera is bound, else none
    bool enabled = false;
    bool mode3D = false;
};
// What the panel shows for a window: nothing changes for a window the
// manager does not hold; no window, an inactive one or one without camera
// unbinds; otherwise the camera is bound and the panel enabled when PTZ is
// available there and the right is granted (asked only then), its 3D button
// pressed while the window is in 3D positioning.
PtzPanelPlan PlanPtzPanel(bool known, bool active, bool hasCamera, bool ptzAvailable,
                          const std::function<bool()>& mayControl, bool window3D);
// The live view notices of the selected window that refresh the panel:
// started, stopped and stream lost (PreviewLogical::PreviewNotice).
bool RefreshesPtzPanel(int state);

} // namespace PlayWindow
} // namespace OrkaPlayWindow
