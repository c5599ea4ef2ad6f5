/*
 * Translates PTZ input into device codes, picture geometry and patrol command lists. KeyFunctionOf
 * and SectorAt yield control types, which CommandCode turns into device codes; IsMotionCode and
 * IsRepeatedStart work on those codes, not on control types. Patrol edits run in two stages:
 * RemovePointPlan and WritePointCommands only build lists, then SendRemovePlan and
 * SendPatrolCommands pass them to the caller's `send`. The one state carried between calls is the
 * DirectionMemory, which the caller owns.
 */
#include "OrkaPlayWindow/State/PtzRules.h"

#include <algorithm>

namespace OrkaPlayWindow {
namespace Ptz {

int CommandCode(int controlType)
{
    // Indexed by ControlType, so the order must match that enum: 3 (ControlZoomIn) picks
    // CodeZoomIn, 11.
    static const int kCodes[] = {
        -1,        CodeFocusNear, CodeFocusFar, CodeZoomIn, CodeZoomOut,    CodeIrisOpen,  CodeIrisClose,
        CodeLight, CodeWiper,     CodeAutoPan,  CodeUp,     CodeUpRight,    CodeRight,     CodeDownRight,
        CodeDown,  CodeDownLeft,  CodeLeft,     CodeUpLeft, CodeGotoPreset, CodePatrolRun, CodePatternRun};
    if (controlType < 0 || controlType >= static_cast<int>(sizeof(kCodes) / sizeof(kCodes[0])))
        return -1;
    return kCodes[controlType];
}

KeyFunction KeyFunctionOf(int function)
{
    KeyFunction f;
    // The offset leaves the number itself: 105 calls preset 5, 502 runs patrol 2. A function that
    // matches no branch keeps the default kind None.
    if (function >= 101 && function <= 116) {
        f.kind = KeyFunction::Control;
        f.control = ControlCallPreset;
        f.number = function - 100;
    } else if (function >= 501 && function <= 504) {
        f.kind = KeyFunction::Control;
        f.control = ControlRunPatrol;
        f.number = function - 500;
    } else if (function == 601) {
        f.kind = KeyFunction::Control;
        f.control = ControlRunPattern;
        f.number = 1;
    } else if (function == 1) {
        f.kind = KeyFunction::Snapshot;
    } else if (function == 2 || function == 3) {
        f.kind = function == 2 ? KeyFunction::Faster : KeyFunction::Slower;
    } else if (function >= 4 && function <= 21 && function != 13) {
        // 4 to 12 in the map's order, then the directions clockwise from up.
        static const int kControls[] = {
            ControlFocusNear, ControlFocusFar,  ControlZoomIn,  ControlZoomOut,  ControlIrisOpen, ControlIrisClose,
            ControlLight,     ControlWiper,     ControlAutoPan, ControlNone,     ControlUp,       ControlUpRight,
            ControlRight,     ControlDownRight, ControlDown,    ControlDownLeft, ControlLeft,     ControlUpLeft};
        f.kind = KeyFunction::Control;
        // The ControlNone slot stands for the excluded function 13 and keeps the rest aligned: 14
        // reads index 10, ControlUp.
        f.control = kControls[function - 4];
        // Decided by the device code: zoom in (11) is held, auto pan (29) is not.
        f.held = IsMotionCode(CommandCode(f.control));
    }
    return f;
}

bool IsMotionCode(int code) { return (code >= CodeZoomIn && code <= CodeIrisClose) || IsDirectionCode(code); }

bool IsDirectionCode(int code) { return code >= CodeUp && code <= CodeDownRight; }

bool LogsControl(int, bool stop) { return !stop; }

bool LogsTrack(int code) { return code == CodePatternRecord || code == CodePatternRun; }

bool LogsCruise(int code) { return code == CodePatrolRun || code == CodePatrolPreset; }

bool IsRepeatedStart(DirectionMemory& memory, int code, bool stop, int speed)
{
    if (!stop && IsDirectionCode(code)) {
        // Up at speed 4 is new, the same again is a repeat, and Up at speed 5 is new once more.
        const bool repeated = code == memory.code && speed == memory.speed;
        memory.code = code;
        memory.speed = speed;
        return repeated;
    }
    // Without this reset, the same direction started again after a stop would pass for a repeat
    // and be skipped.
    memory = DirectionMemory();
    return false;
}

int SectorAt(const QRect& display, const QPoint& p)
{
    // Both boundaries belong to the middle: with left 0 and width 300, x 99 is column 0, 100 to
    // 200 column 1 and 201 column 2. Pixels left over by the division go to the last column, and
    // points outside the display to the nearest edge sector.
    const int x1 = display.left() + display.width() / 3;
    const int x2 = x1 + display.width() / 3;
    const int y1 = display.top() + display.height() / 3;
    const int y2 = y1 + display.height() / 3;
    const int column = p.x() < x1 ? 0 : (p.x() <= x2 ? 1 : 2);
    const int row = p.y() < y1 ? 0 : (p.y() <= y2 ? 1 : 2);
    static const int kSectors[3][3] = {{ControlUpLeft, ControlUp, ControlUpRight},
                                       {ControlLeft, ControlAutoPan, ControlRight},
                                       {ControlDownLeft, ControlDown, ControlDownRight}};
    return kSectors[row][column];
}

QPoint Clamp(const QRect& display, const QPoint& p)
{
    // An empty rectangle has its right edge before its left one, and std::clamp needs ordered
    // bounds; the max makes such a rectangle yield its top left corner.
    return QPoint(std::clamp(p.x(), display.left(), std::max(display.left(), display.right())),
                  std::clamp(p.y(), display.top(), std::max(display.top(), display.bottom())));
}

namespace {

// A value as the zoom mapping takes it: computed in double, rounded to
// float, then truncated.
int Truncated(double value) { return static_cast<int>(static_cast<float>(value)); }

} // namespace

QRect MapToZoomRect(const QRect& zoom, const QRect& display, const QPoint& first, const QPoint& second)
{
    const double w = display.width();
    const double h = display.height();
    if (w <= 0 || h <= 0)
        return zoom;
    const int dw = second.x() - first.x();
    const int dh = second.y() - first.y();
    // With zoom (100, 50) sized 200 x 100 on a 400 x 200 display, a drag from (100, 50) to (300,
    // 150) gives (150, 75) sized 100 x 50.
    const int x = std::min(Truncated(zoom.width() * first.x() / w + zoom.x()), display.width() - 4);
    const int y = std::min(Truncated(zoom.height() * first.y() / h + zoom.y()), display.height() - 4);
    // A drag to the left or upwards has a negative extent, which ends as 4 here.
    const int width = std::max(Truncated(zoom.width() * dw / w), 4);
    const int height = std::max(Truncated(zoom.height() * dh / h), 4);
    return QRect(x, y, width, height);
}

Region RegionOf(const QRect& zoom, const QRect& display)
{
    const double w = display.width();
    const double h = display.height();
    if (w <= 0 || h <= 0)
        return Region();
    Region r;
    r.left = zoom.x() / w;
    r.top = zoom.y() / h;
    // Uses x plus width because QRect::right() is one pixel less; a zoom equal to a display at the
    // origin gives exactly 1.
    r.right = (zoom.x() + zoom.width()) / w;
    r.bottom = (zoom.y() + zoom.height()) / h;
    return r;
}

bool To3DFrame(const QRect& display, const QPoint& first, const QPoint& second, Frame3D& frame)
{
    const int w = display.width();
    const int h = display.height();
    if (w <= 0 || h <= 0)
        return false;
    // Multiplying first keeps the integer division from dropping the fraction to 0: x 200 of 400
    // gives 51000 / 400 = 127.
    frame.xTop = first.x() * 255 / w;
    frame.yTop = first.y() * 255 / h;
    frame.xBottom = second.x() * 255 / w;
    frame.yBottom = second.y() * 255 / h;
    return true;
}

PatternButtons PatternButtonsFor(bool recording, bool running)
{
    PatternButtons b;
    // Recording wins when both flags are set, leaving only its end button enabled.
    if (recording) {
        b.endRecording = true;
    } else if (running) {
        b.stop = true;
    } else {
        b.run = true;
        b.startRecording = true;
    }
    return b;
}

bool IsDuplicatePresetName(const QStringList& names, int row, const QString& name)
{
    for (int i = 0; i < names.size(); ++i)
        if (i != row && names.at(i) == name)
            return true;
    return false;
}

std::vector<PatrolPoint> PatrolPointsOf(const unsigned char* record)
{
    std::vector<PatrolPoint> points;
    if (record == nullptr)
        return points;
    for (int i = 0; i < kPatrolPoints; ++i) {
        const unsigned char* entry = record + i * 4;
        // Entries behind the first zero preset are not read, even if they are filled.
        if (entry[0] == 0)
            break;
        points.push_back({entry[0], entry[1], entry[2]});
    }
    return points;
}

std::vector<PatrolCommand> WritePointCommands(int point, const PatrolPoint& values, bool openClose)
{
    std::vector<PatrolCommand> commands;
    if (openClose)
        commands.push_back({CodePatrolOpen, point, values.preset});
    commands.push_back({CodePatrolPreset, point, values.preset});
    commands.push_back({CodePatrolDwell, point, values.dwell});
    commands.push_back({CodePatrolSpeed, point, values.speed});
    if (openClose)
        commands.push_back({CodePatrolClose, point, values.preset});
    return commands;
}

std::vector<std::vector<PatrolCommand>> RemovePointPlan(const std::vector<PatrolPoint>& points, int row)
{
    std::vector<std::vector<PatrolCommand>> plan;
    const int count = static_cast<int>(points.size());
    if (row < 0 || row >= count)
        return plan;
    std::vector<PatrolCommand> clearing;
    // Point numbers start at 1 and indexes at 0. Removing row 1 of 4 points clears numbers 2, 3
    // and 4.
    for (int old = row + 1; old <= count; ++old)
        clearing.push_back({CodePatrolRemove, old, 1});
    plan.push_back(clearing);
    // The point at index k had number k + 1, so writing it as k moves it down by one; for the last
    // row nothing is left to write.
    for (int k = row + 1; k < count; ++k)
        plan.push_back(WritePointCommands(k, points[k], true));
    return plan;
}

bool SendPatrolCommands(const std::vector<PatrolCommand>& commands, const PatrolSend& send)
{
    bool ok = true;
    for (const PatrolCommand& c : commands) {
        if (send(c))
            continue;
        ok = false;
        // A refused close still makes the result false, but the next point is sent. After any
        // other refusal not even the pending close goes out.
        if (c.code != CodePatrolClose)
            break;
    }
    return ok;
}

bool SendRemovePlan(const std::vector<std::vector<PatrolCommand>>& plan, const PatrolSend& send)
{
    if (plan.empty())
        return true;
    bool ok = true;
    for (const PatrolCommand& c : plan.front())
        ok = send(c) && ok;
    // Joining the groups makes a refusal in one point stop all later points too. The writes go out
    // even when a clearing was refused.
    std::vector<PatrolCommand> writes;
    for (size_t step = 1; step < plan.size(); ++step)
        writes.insert(writes.end(), plan[step].begin(), plan[step].end());
    return SendPatrolCommands(writes, send) && ok;
}

} // namespace Ptz
} // namespace OrkaPlayWindow
