#pragma once

// The PTZ panel's and the on-screen controller's plain rules: control types
// and the device codes they become, the memory that skips a repeated
// direction start, the picture's sectors, the electronic zoom nested into
// the part shown, the 0 to 255 scale of 3D positioning, where a pop-up goes
// beside the panel, the pattern buttons, and the patrol records and the
// device commands that renumber a patrol's points.

#include <QPoint>
#include <QRect>
#include <QStringList>

#include <functional>
#include <vector>

namespace OrkaPlayWindow {
namespace Ptz {

// The control requests of the panel (CPTZControlWnd::PtzControlType).
enum ControlType : int
{
    ControlNone = 0,
    ControlFocusNear = 1,
    ControlFocusFar = 2,
    ControlZoomIn = 3,
    ControlZoomOut = 4,
    ControlIrisOpen = 5,
    ControlIrisClose = 6,
    ControlLight = 7,
    ControlWiper = 8,
    ControlAutoPan = 9,
    ControlUp = 10,
    ControlUpRight = 11,
    ControlRight = 12,
    ControlDownRight = 13,
    ControlDown = 14,
    ControlDownLeft = 15,
    ControlLeft = 16,
    ControlUpLeft = 17,
    ControlCallPreset = 18,
    ControlRunPatrol = 19,
    ControlRunPattern = 20,
};

// Device command codes.
enum Code : int
{
    CodeLight = 2,
    CodeWiper = 3,
    CodeSetPreset = 8,
    CodeClearPreset = 9,
    CodeZoomIn = 11,
    CodeZoomOut = 12,
    CodeFocusNear = 13,
    CodeFocusFar = 14,
    CodeIrisOpen = 15,
    CodeIrisClose = 16,
    CodeUp = 21,
    CodeDown = 22,
    CodeLeft = 23,
    CodeRight = 24,
    CodeUpLeft = 25,
    CodeUpRight = 26,
    CodeDownLeft = 27,
    CodeDownRight = 28,
    CodeAutoPan = 29,
    CodePatrolPreset = 30,
    CodePatrolDwell = 31,
    CodePatrolSpeed = 32,
    CodePatrolRemove = 33,
    CodePatternRecord = 34,
    CodePatternStop = 35,
    CodePatternRun = 36,
    CodePatrolRun = 37,
    CodePatrolStop = 38,
    CodeGotoPreset = 39,
    CodePatrolOpen = 41,
    CodePatrolClose = 42,
};

constexpr int kPresetCount = 255;
constexpr int kPatrolCount = 16;
constexpr int kPatrolPoints = 32;
constexpr int kPatrolRecordBytes = 128;

// The command code of a control type; -1 for none and unknown types.
int CommandCode(int controlType);
// Zoom, focus, iris (11 to 16) and the directions (21 to 28).
bool IsMotionCode(int code);
bool IsDirectionCode(int code);
// Commands that write the PTZ operation log after the device took them.
bool LogsControl(int code, bool stop);
bool LogsTrack(int code);
bool LogsCruise(int code);

// What a function of the keyboard and joystick key maps does in a play
// window: functions 1 to 21 (snapshot, speed, lens, light, wiper, auto pan,
// the eight directions), 101 to 116 (presets), 501 to 504 (patrols) and 601
// (the pattern).
struct KeyFunction
{
    enum Kind
    {
        None,
        Snapshot,
        Faster,
        Slower,
        Control, // a control type with its number
    };
    Kind kind = None;
    int control = ControlNone;
    int number = -1;
    // Runs while the key is held: started on the press, stopped on the release.
    bool held = false;
};
KeyFunction KeyFunctionOf(int function);

// The last direction start sent; a start of the same direction at the same
// speed is skipped, anything else forgets it.
struct DirectionMemory
{
    int code = 0;
    int speed = -1;
};
bool IsRepeatedStart(DirectionMemory& memory, int code, bool stop, int speed);

// The sector of the 3 x 3 grid over the display that holds the point, as a
// control type (9 centre, 10 to 17 clockwise from up).
int SectorAt(const QRect& display, const QPoint& point);
// The point moved into the rectangle (its inclusive edges).
QPoint Clamp(const QRect& display, const QPoint& point);
// A dragged rectangle (first to second corner) of what is shown, zoom, as
// the new part of the whole picture to show; at least 4 x 4 and starting at
// most 4 pixels before the display's right and bottom edges.
QRect MapToZoomRect(const QRect& zoom, const QRect& display, const QPoint& first, const QPoint& second);
// A zoom rectangle as fractions of the display, for the engine's region.
struct Region
{
    double left = 1;
    double top = 1;
    double right = 0;
    double bottom = 0;
};
Region RegionOf(const QRect& zoom, const QRect& display);
// The corners on the 0 to 255 scale of 3D positioning, in the drag's own
// direction; false for an empty display.
struct Frame3D
{
    int xTop = 0;
    int yTop = 0;
    int xBottom = 0;
    int yBottom = 0;
};
bool To3DFrame(const QRect& display, const QPoint& first, const QPoint& second, Frame3D& frame);

// Which pattern buttons are enabled.
struct PatternButtons
{
    bool run = false;
    bool stop = false;
    bool startRecording = false;
    bool endRecording = false;
};
PatternButtons PatternButtonsFor(bool recording, bool running);

// Another row than `row` of the names holds exactly that name.
bool IsDuplicatePresetName(const QStringList& names, int row, const QString& name);

// One point of a patrol.
struct PatrolPoint
{
    int preset = 0;
    int dwell = 0;
    int speed = 0;
    bool operator==(const PatrolPoint& o) const { return preset == o.preset && dwell == o.dwell && speed == o.speed; }
};
// The points of a 128-byte patrol record: 32 entries of preset, dwell,
// speed and a spare byte; a preset of 0 ends the list.
std::vector<PatrolPoint> PatrolPointsOf(const unsigned char* record);

// One patrol command for the device: code, point number, value.
struct PatrolCommand
{
    int code = 0;
    int point = 0;
    int value = 0;
    bool operator==(const PatrolCommand& o) const { return code == o.code && point == o.point && value == o.value; }
};
// Writing one point: its preset, dwell and speed, opened before and closed
// after when `openClose`.
std::vector<PatrolCommand> WritePointCommands(int point, const PatrolPoint& values, bool openClose);
// Removing the point at index `row` of `points`: that point cleared, then
// each later one cleared under its old number and written again one number
// lower. Each step is one group: the clearing, then one group per point written.
std::vector<std::vector<PatrolCommand>> RemovePointPlan(const std::vector<PatrolPoint>& points, int row);

// Sends the commands in order; a refusal stops the rest, except a refused
// close (42), which leaves the point written. True when every one was taken.
using PatrolSend = std::function<bool(const PatrolCommand&)>;
bool SendPatrolCommands(const std::vector<PatrolCommand>& commands, const PatrolSend& send);
// Sends a removal plan: every clearing whatever the others answer, then the
// points written as SendPatrolCommands does. True when every one was taken.
bool SendRemovePlan(const std::vector<std::vector<PatrolCommand>>& plan, const PatrolSend& send);

} // namespace Ptz
} // namespace OrkaPlayWindow
