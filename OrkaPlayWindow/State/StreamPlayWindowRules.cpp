/*
 * Answers the play window's questions as plain functions of their arguments: nothing is stored
 * here, no widget is touched, and rights or alarm states are asked through callbacks the caller
 * passes in. The layout functions build on each other, from PictureAspect through FitAspect to
 * LayoutPicture. The notice functions map engine states to reactions, and the rest decide on
 * alarms, PTZ, drags and playback spans.
 */
#include "OrkaPlayWindow/State/StreamPlayWindowRules.h"

#include "logical/Common/PreviewNotice.h"

namespace OrkaPlayWindow {
namespace PlayWindow {

QSize PictureAspect(int scaleType, bool pictureKnown, const QSize& pictureSize)
{
    switch (scaleType) {
    case Scale4x3:
        return QSize(4, 3);
    case Scale16x9:
        return QSize(16, 9);
    case ScaleStream:
        return pictureKnown ? pictureSize : QSize(-1, -1);
    default:
        return QSize(-1, -1);
    }
}

QSize FitAspect(const QSize& aspect, const QSize& area)
{
    if (aspect.width() <= 0 || aspect.height() <= 0)
        return area;
    // 64-bit products: a stream's own size times a large window stays exact.
    const std::int64_t t = std::int64_t(aspect.width()) * area.height() / aspect.height();
    // The full height is tried first. 4:3 in 998x598 gives t = 797, which fits, so 797x598; 16:9
    // gives t = 1063, too wide, so the full width is taken with a height of 9 * 998 / 16 = 561.
    if (t < area.width())
        return QSize(int(t), area.height());
    return QSize(area.width(), int(std::int64_t(aspect.height()) * area.width() / aspect.width()));
}

QRect LayoutPicture(const QSize& window, const QSize& aspect)
{
    const QSize area(window.width() - 2, window.height() - 2);
    const QSize fit = FitAspect(aspect, area);
    // A 1000x600 window with 16:9 leaves an area of 998x598 and a fit of 998x561, so the picture
    // starts at x = 1 and y = 37 / 2 + 1 = 19.
    return QRect((area.width() - fit.width()) / 2 + 1, (area.height() - fit.height()) / 2 + 1, fit.width(),
                 fit.height());
}

QRect OnScreenPictureRect(const QRect& picture, int windowHeight, int toolBarHeight)
{
    // Both are measured from the middle: a is the room down to the tool bar, b is half the
    // picture. Window 600, bar 40, picture 561 give a = 260 and b = 280, so 20 rows are cut and
    // 541 stay.
    const int a = windowHeight / 2 - toolBarHeight;
    const int b = picture.height() / 2;
    const int height = a < b ? picture.height() - (b - a) : picture.height();
    return QRect(picture.x(), picture.y(), picture.width(), height);
}

NoticeReaction ReactionFor(int state)
{
    switch (state) {
    case PreviewLogical::PreviewStarted:
        return NoticeReaction::Started;
    case PreviewLogical::PreviewStopped:
        return NoticeReaction::Stopped;
    case PreviewLogical::RecordStarted:
    case PreviewLogical::RecordStopped:
        return NoticeReaction::RecordIcon;
    case PreviewLogical::StreamBack:
        return NoticeReaction::Reconnected;
    case PreviewLogical::StreamLost:
    case PreviewLogical::StreamStillLost:
        return NoticeReaction::StreamFailed;
    case PreviewLogical::SoundOpened:
        return NoticeReaction::SoundOn;
    case PreviewLogical::SoundClosed:
        return NoticeReaction::SoundOff;
    default:
        return NoticeReaction::None;
    }
}

bool StopShowsBackground(bool cameraGiven, int cameraID, int stoppedCameraID, bool enginePreviews)
{
    return !cameraGiven || cameraID == stoppedCameraID || !enginePreviews;
}

int AlarmIconIndex(int alarmType)
{
    switch (alarmType) {
    case 3:
        return 0; // motion
    case 801:
        return 1; // PIR
    case 2:
        return 2; // signal loss
    case 6:
        return 3; // mask
    case 0:
        return 4; // sensor
    case 802:
        return 5; // wireless
    case 803:
        return 6; // help
    default:
        return -1;
    }
}

std::vector<int> StartAlarmIcons(const std::function<bool(int alarmType)>& isActive)
{
    std::vector<int> icons;
    if (isActive(3))
        icons.push_back(AlarmIconIndex(3));
    // The list order is the priority, and the break ends it at the first hit: with types 3, 2 and
    // 6 active the result is {0, 2}.
    for (int type : {801, 2, 6, 0, 802, 803})
        if (isActive(type)) {
            icons.push_back(AlarmIconIndex(type));
            break;
        }
    return icons;
}

bool IsContinuousPtzCommand(int type) { return (type >= 1 && type <= 6) || (type >= 10 && type <= 17); }

int PtzMessageWay(int type, bool stop) { return IsContinuousPtzCommand(type) && stop ? 0 : 1; }

bool AcceptsDrag(const DragSource& source, int ownDragGroup)
{
    if (!source.exists || source.isSelf)
        return false;
    if (source.isPlayWindow)
        return source.dragGroup == ownDragGroup;
    return source.isListed;
}

PlaybackSpan InstantPlaybackSpan(bool hostSpan, std::int64_t hostBegin, std::int64_t hostEnd, std::int64_t now,
                                 int offset)
{
    PlaybackSpan span;
    if (hostSpan) {
        span.begin = hostBegin + offset;
        span.end = hostEnd;
    } else {
        // With now = 1000 and an offset of -30 the span is 970 to 1000.
        span.end = now;
        span.begin = now + offset;
    }
    return span;
}

PtzPanelPlan PlanPtzPanel(bool known, bool active, bool hasCamera, bool ptzAvailable,
                          const std::function<bool()>& mayControl, bool window3D)
{
    PtzPanelPlan plan;
    if (!known)
        return plan;
    plan.touch = true;
    if (!active || !hasCamera)
        return plan;
    plan.bindCamera = true;
    // The short circuit keeps the rights callback from running where PTZ is unavailable.
    plan.enabled = ptzAvailable && mayControl();
    plan.mode3D = plan.enabled && window3D;
    return plan;
}

bool RefreshesPtzPanel(int state)
{
    using namespace PreviewLogical;
    return state == PreviewStarted || state == PreviewStopped || state == StreamLost || state == StreamStillLost;
}

} // namespace PlayWindow
} // namespace OrkaPlayWindow
