// PTZ heads of the simulated channels: motions run on the steady clock
// (Base::TimeUtil, so tests can step it), presets, patrols and the pattern.
#include "Media.h"

#include "Base/TimeUtil.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include <QJsonArray>
#include <QJsonObject>

using namespace VexSim::detail;

namespace {

// Callers count from 1: presets 1 to 255, patrols 1 to 16, points 1 to 32. The preset array has
// one spare slot so that a preset's number is its index, while patrols and points are stored one
// place lower. A patrol point gets its preset number through a cast to uint8_t, so kPresets cannot
// grow past 255 without losing numbers.
constexpr int kPresets = 255;
constexpr int kPatrols = 16;
constexpr int kPatrolPoints = 32;

struct Position
{
    double pan, tilt, zoom, focus, iris;
};

// One recorded motion command. atMs counts from the start of the recording, so the same list can
// be replayed from any later moment. A step with stop set ends the running motion whatever its
// code says.
struct PatternStep
{
    int64_t atMs;
    unsigned int code;
    bool stop;
    unsigned int speed;
};

// What one head remembers between calls. The view is right only for the moment in lastMs, so code
// that reads or moves it calls Advance first to apply the time that has passed. Motions, patrols
// and the pattern are worked out on demand in this way; no thread moves the head in between.
struct PtzState
{
    ViewState view;
    // Zero until Advance has run once; a new head therefore starts at the present with no time to
    // catch up.
    int64_t lastMs = 0;
    // The motion under way, 0 for none. Operator commands and the replayed pattern share this
    // field, so ending a pattern must also clear it.
    unsigned int moveCode = 0;
    unsigned int moveSpeed = 0;
    unsigned int autoPanSpeed = 0;
    std::array<std::optional<Position>, kPresets + 1> presets;
    VEX_CRUISE_RET patrols[kPatrols] = {};
    bool patternRecording = false;
    bool patternRunning = false;
    int64_t patternRecordStart = 0;
    Position patternStart{};
    std::vector<PatternStep> pattern;
    // Stays 0 until a recording is stopped or a pattern is loaded, and a length that is not
    // positive makes VEX_PTZ_PATTERN_RUN fail.
    int64_t patternLength = 0;
    int64_t patternRunStart = 0;
    // Index of the step to replay next. Once it equals pattern.size() the last motion simply runs
    // on until the round's length is over.
    size_t patternNext = 0;
    // The running patrol by its number from 1, or 0 for none; RunPatrol subtracts 1 to find it in
    // the array.
    int patrolRunning = 0;
    int64_t patrolStart = 0;
};

// The mutex guards the map and the states in it. Where a call holds net.mutex as well, it takes
// that one first, and the reverse order could deadlock. std::map does not move its elements, so a
// PtzState pointer stays good when other heads are added.
struct PtzHeads
{
    std::mutex mutex;
    std::map<std::pair<std::string, int>, PtzState> heads;
};

PtzHeads& Heads()
{
    static PtzHeads heads;
    return heads;
}

Position PositionOf(const ViewState& v) { return {v.pan, v.tilt, v.zoom, v.focus, v.iris}; }

void Apply(ViewState& v, const Position& p)
{
    v.pan = p.pan;
    v.tilt = p.tilt;
    v.zoom = p.zoom;
    v.focus = p.focus;
    v.iris = p.iris;
}

// Pan wraps around while the other values stop at their limits. Two fmod calls are needed because
// the first keeps the sign: -30 stays -30, becomes 330 with 360 added, and the second leaves 330,
// whereas 5 becomes 365 and is brought back to 5. Zoom ends up at least 1, which the divisions by
// v.zoom rely on.
void Clamp(ViewState& v)
{
    v.pan = std::fmod(std::fmod(v.pan, 360.0) + 360.0, 360.0);
    v.tilt = std::clamp(v.tilt, -10.0, 90.0);
    v.zoom = std::clamp(v.zoom, 1.0, 30.0);
    v.focus = std::clamp(v.focus, -1.0, 1.0);
    v.iris = std::clamp(v.iris, -1.0, 1.0);
}

// Moves the head as its running motion says for `ms` milliseconds.
void Integrate(PtzState& s, int64_t ms)
{
    // Pattern steps can share a millisecond, and then there is nothing to move between them.
    if (ms <= 0)
        return;
    const double dt = static_cast<double>(ms) / 1000.0;
    ViewState& v = s.view;
    // At speed 7 and zoom 1 a second turns the head 42 degrees, at zoom 2 only 21.
    const double step = 6.0 * s.moveSpeed * dt / v.zoom; // degrees: slower when zoomed in
    switch (s.moveCode) {
    case VEX_PTZ_ZOOM_IN:
        // Zoom changes by a factor per second, 1.3 at speed 1. With the power of dt, two calls of
        // 500 ms give the same zoom as one of 1000 ms, so the result does not depend on how often
        // the head is asked for its view.
        v.zoom *= std::pow(1.0 + 0.3 * s.moveSpeed, dt);
        break;
    case VEX_PTZ_ZOOM_OUT:
        v.zoom /= std::pow(1.0 + 0.3 * s.moveSpeed, dt);
        break;
    case VEX_PTZ_FOCUS_NEAR:
        v.focus -= 0.1 * s.moveSpeed * dt;
        break;
    case VEX_PTZ_FOCUS_FAR:
        v.focus += 0.1 * s.moveSpeed * dt;
        break;
    case VEX_PTZ_IRIS_OPEN:
        v.iris += 0.1 * s.moveSpeed * dt;
        break;
    case VEX_PTZ_IRIS_CLOSE:
        v.iris -= 0.1 * s.moveSpeed * dt;
        break;
    case VEX_PTZ_TILT_UP:
        // Tilt counts downwards: going up makes it smaller, going down larger.
        v.tilt -= step;
        break;
    case VEX_PTZ_TILT_DOWN:
        v.tilt += step;
        break;
    case VEX_PTZ_PAN_LEFT:
        v.pan -= step;
        break;
    case VEX_PTZ_PAN_RIGHT:
        v.pan += step;
        break;
    case VEX_PTZ_UP_LEFT:
        v.tilt -= step;
        v.pan -= step;
        break;
    case VEX_PTZ_UP_RIGHT:
        v.tilt -= step;
        v.pan += step;
        break;
    case VEX_PTZ_DOWN_LEFT:
        v.tilt += step;
        v.pan -= step;
        break;
    case VEX_PTZ_DOWN_RIGHT:
        v.tilt += step;
        v.pan += step;
        break;
    default:
        break;
    }
    // Auto pan is added on top of the motion above and, unlike `step`, is not slowed by zoom.
    if (v.autoPan)
        v.pan += 6.0 * s.autoPanSpeed * dt;
    Clamp(v);
}

// Finds the point whose dwell time covers `now` and puts the head straight on its preset, with no
// travel between points. With dwells of 5, 0 and 10 the round lasts 5 + 1 + 10 = 16 seconds, a
// dwell of 0 counting as 1. After 21.5 seconds the phase is 5.5: the first point leaves 0.5, the
// second makes it negative, so the second point is shown. patrolRunning must not be 0 here.
void RunPatrol(PtzState& s, int64_t now)
{
    const VEX_CRUISE_RET& patrol = s.patrols[s.patrolRunning - 1];
    int64_t total = 0;
    for (const VEX_CRUISE_POINT& p : patrol.struCruisePoint) {
        // The first point without a preset ends the patrol; points stored behind a gap are not
        // visited.
        if (!p.PresetNum)
            break;
        total += std::max<int64_t>(1, p.Dwell) * 1000;
    }
    // The first point may have been removed while the patrol runs, and the modulo below must not
    // divide by zero.
    if (total == 0)
        return;
    int64_t phase = (now - s.patrolStart) % total;
    for (const VEX_CRUISE_POINT& p : patrol.struCruisePoint) {
        phase -= std::max<int64_t>(1, p.Dwell) * 1000;
        if (phase < 0) {
            // A preset cleared in the meantime leaves the view as it is for that dwell. The loop
            // needs no test for an empty point, since the phase is below the total and turns
            // negative before one is reached.
            if (s.presets[p.PresetNum])
                Apply(s.view, *s.presets[p.PresetNum]);
            return;
        }
    }
}

// Brings the head up to `now`: motions, the running pattern and patrol.
void Advance(PtzState& s, int64_t now)
{
    // A first call, or a clock that was set back, counts as no time passed instead of a huge or
    // negative step.
    if (s.lastMs == 0 || now < s.lastMs)
        s.lastMs = now;
    if (s.patternRunning && s.patternLength > 0) {
        // Whole rounds that passed need not be replayed step by step.
        const int64_t rounds = (now - s.patternRunStart) / s.patternLength;
        // One whole round is left to replay besides the part under way. With a length of 1000 ms,
        // a start at 0 and now at 5300, rounds is 5 and the start moves to 4000; the loop finishes
        // that round at 5000 and then plays 300 ms. Skipping loses nothing because a round's end
        // puts the head back on patternStart.
        if (rounds > 1) {
            s.patternRunStart += (rounds - 1) * s.patternLength;
            // Time before the new start belongs to skipped rounds and must not be integrated as
            // one long motion.
            s.lastMs = std::max(s.lastMs, s.patternRunStart);
        }
        while (true) {
            if (s.patternNext < s.pattern.size()) {
                const PatternStep& step = s.pattern[s.patternNext];
                const int64_t at = s.patternRunStart + step.atMs;
                if (at > now)
                    break;
                // The old motion has to run up to the step's own time before the step replaces it;
                // the other way round the new motion would be applied to time that came before it.
                Integrate(s, at - s.lastMs);
                s.lastMs = at;
                s.moveCode = step.stop ? 0 : step.code;
                s.moveSpeed = step.speed;
                ++s.patternNext;
                continue;
            }
            // A round ends by its recorded length, not at its last step, so a last motion or pause
            // lasts as long as it did in the recording.
            const int64_t end = s.patternRunStart + s.patternLength;
            if (end > now)
                break;
            s.patternRunStart = end;
            s.patternNext = 0;
            s.moveCode = 0;
            // Starting from the same position again keeps limits reached and rounding from adding
            // up over the rounds.
            Apply(s.view, s.patternStart);
            s.lastMs = end;
        }
    }
    // What is left after the last replayed step, or the whole time when no pattern runs.
    Integrate(s, now - s.lastMs);
    s.lastMs = now;
    // Comes last because the patrol's preset overrides what the motions did to the position.
    if (s.patrolRunning)
        RunPatrol(s, now);
}

// Ends a patrol or pattern before something else takes the head. The motion is cleared only when a
// pattern was running, since it was then the pattern's own; a motion the operator started goes on.
// A recording is left alone, as the motions to be recorded pass through here too.
void StopRunning(PtzState& s)
{
    s.patrolRunning = 0;
    if (s.patternRunning) {
        s.patternRunning = false;
        s.moveCode = 0;
    }
}

// Tests two ranges of codes, which works as long as the codes inside each range stay contiguous in
// the SDK header. They should match the cases in Integrate: a code accepted here without a case
// there would be reported as a running motion but move nothing.
bool IsMotion(unsigned int code)
{
    return (code >= VEX_PTZ_ZOOM_IN && code <= VEX_PTZ_IRIS_CLOSE) ||
           (code >= VEX_PTZ_TILT_UP && code <= VEX_PTZ_DOWN_RIGHT);
}

// The PTZ head of a login's channel, brought up to now; null with the error set.
PtzState* ReachHead(Network& net, const char* function, int loginID, int channel,
                    std::unique_lock<std::mutex>& headsLock, long long arg = 0)
{
    DeviceState* device = EnterDevice(net, function, loginID, channel, arg);
    if (!device)
        return nullptr;
    ChannelSpec spec;
    if (!ChannelOf(*device, channel, VEX_STREAM_MAIN, spec)) {
        Fail(VEX_CHANNEL_ERROR);
        return nullptr;
    }
    if (!spec.ptz) {
        Fail(VEX_NOSUPPORT);
        return nullptr;
    }
    // Taken only after the checks, so a null return leaves headsLock empty. On success the
    // caller's headsLock keeps the mutex, and the returned pointer may be used only while it is
    // held.
    headsLock = std::unique_lock<std::mutex>(Heads().mutex);
    PtzState& s = Heads().heads[{spec.deviceKey, channel}];
    // Settles the time up to now under the old motion, so a command may change the motion or speed
    // without affecting time already passed.
    Advance(s, Base::TimeUtil::SteadyMs());
    return &s;
}

// What the settings file keeps of a head.
struct KeptHead
{
    // A copy made before a command changes the head, from which SucceedKept can restore it. The
    // view and whatever is running are not part of it, so undoing a change does not move the head
    // back.
    explicit KeptHead(const PtzState& s)
        : presets(s.presets), patternStart(s.patternStart), pattern(s.pattern), patternLength(s.patternLength)
    {
        std::copy(std::begin(s.patrols), std::end(s.patrols), std::begin(patrols));
    }
    void PutBack(PtzState& s) const
    {
        s.presets = presets;
        std::copy(std::begin(patrols), std::end(patrols), std::begin(s.patrols));
        s.patternStart = patternStart;
        s.pattern = pattern;
        s.patternLength = patternLength;
    }
    std::array<std::optional<Position>, kPresets + 1> presets;
    VEX_CRUISE_RET patrols[kPatrols] = {};
    Position patternStart{};
    std::vector<PatternStep> pattern;
    int64_t patternLength = 0;
};

// Success once the changed presets, patrols or pattern are kept in the
// device's settings file (which reads the heads: their lock is let go
// first); a change the file refuses is undone and the call fails.
bool SucceedKept(Network& net, int loginID, std::unique_lock<std::mutex>& headsLock, PtzState& s,
                 const KeptHead& before)
{
    headsLock.unlock();
    DeviceState* device = Reach(net, loginID);
    // A login that no longer leads to a device has nothing to save and counts as success.
    if (device == nullptr || SaveSettings(*device))
        return Succeed();
    // The caller holds net.mutex throughout, so no other PTZ command could change this head while
    // headsLock was open, and PutBack undoes this call's change alone.
    headsLock.lock();
    before.PutBack(s);
    return Fail(VEX_OPERATE_FAILED);
}

} // namespace

namespace VexSim {
namespace detail {

// A head that nobody has used yet gets the default view and is not created by asking. Takes only
// the heads' mutex, which the caller must not hold already.
ViewState CurrentView(const std::string& deviceKey, int channel)
{
    PtzHeads& heads = Heads();
    std::lock_guard<std::mutex> lock(heads.mutex);
    auto it = heads.heads.find({deviceKey, channel});
    if (it == heads.heads.end())
        return ViewState();
    Advance(it->second, Base::TimeUtil::SteadyMs());
    return it->second.view;
}

void ResetPtz()
{
    std::lock_guard<std::mutex> lock(Heads().mutex);
    Heads().heads.clear();
}

namespace {

QJsonArray PositionJson(const Position& p) { return {p.pan, p.tilt, p.zoom, p.focus, p.iris}; }

Position PositionFrom(const QJsonArray& a)
{
    // A missing entry reads as 0, but zoom falls back to 1 because a zoom of 0 would be divided by
    // in Integrate.
    return {a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble(1), a.at(3).toDouble(), a.at(4).toDouble()};
}

} // namespace

// Takes the heads' mutex itself, which is why SucceedKept has to let go of it before saving. Heads
// of other devices in the shared map are passed over.
QJsonArray PtzSettings(const std::string& deviceKey)
{
    QJsonArray out;
    std::lock_guard<std::mutex> lock(Heads().mutex);
    for (const auto& head : Heads().heads) {
        if (head.first.first != deviceKey)
            continue;
        const PtzState& s = head.second;
        QJsonArray presets;
        for (int i = 1; i <= kPresets; ++i)
            if (s.presets[i])
                presets.append(QJsonObject{{"number", i}, {"position", PositionJson(*s.presets[i])}});
        QJsonArray patrols; // [patrol, point, preset, dwell, speed] of the points set
        for (int i = 0; i < kPatrols; ++i)
            for (int k = 0; k < kPatrolPoints; ++k) {
                const VEX_CRUISE_POINT& p = s.patrols[i].struCruisePoint[k];
                // A dwell or speed set before its preset is kept too, so a half-entered point
                // survives a restart.
                if (p.PresetNum || p.Dwell || p.Speed)
                    patrols.append(QJsonArray{i + 1, k + 1, p.PresetNum, p.Dwell, p.Speed});
            }
        QJsonObject entry{{"channel", head.first.second}, {"presets", presets}, {"patrols", patrols}};
        // A pattern still being recorded has no final length and is left out.
        if (s.patternLength > 0 && !s.patternRecording) {
            QJsonArray steps;
            for (const PatternStep& step : s.pattern)
                steps.append(QJsonArray{static_cast<double>(step.atMs), static_cast<double>(step.code), step.stop,
                                        static_cast<double>(step.speed)});
            entry.insert("pattern", QJsonObject{{"start", PositionJson(s.patternStart)},
                                                {"length", static_cast<double>(s.patternLength)},
                                                {"steps", steps}});
        }
        out.append(entry);
    }
    return out;
}

// Fills in what the array holds, creating heads as needed; presets and patrol points it does not
// mention keep their values. Entries with a number out of range are skipped, and as a missing
// number reads as 0 it is skipped as well.
void LoadPtzSettings(const std::string& deviceKey, const QJsonArray& heads)
{
    std::lock_guard<std::mutex> lock(Heads().mutex);
    for (const QJsonValue& v : heads) {
        const QJsonObject o = v.toObject();
        PtzState& s = Heads().heads[{deviceKey, o.value("channel").toInt()}];
        for (const QJsonValue& p : o.value("presets").toArray()) {
            const int number = p.toObject().value("number").toInt();
            if (number >= 1 && number <= kPresets)
                s.presets[number] = PositionFrom(p.toObject().value("position").toArray());
        }
        for (const QJsonValue& p : o.value("patrols").toArray()) {
            const QJsonArray a = p.toArray();
            const int patrol = a.at(0).toInt();
            const int point = a.at(1).toInt();
            if (patrol < 1 || patrol > kPatrols || point < 1 || point > kPatrolPoints)
                continue;
            VEX_CRUISE_POINT& to = s.patrols[patrol - 1].struCruisePoint[point - 1];
            to.PresetNum = static_cast<uint8_t>(a.at(2).toInt());
            to.Dwell = static_cast<uint8_t>(a.at(3).toInt());
            to.Speed = static_cast<uint8_t>(a.at(4).toInt());
        }
        const QJsonObject pattern = o.value("pattern").toObject();
        if (!pattern.isEmpty()) {
            s.patternStart = PositionFrom(pattern.value("start").toArray());
            s.patternLength = static_cast<int64_t>(pattern.value("length").toDouble());
            // The steps are replaced, not added to: a pattern is one recording with its own start
            // and length.
            s.pattern.clear();
            for (const QJsonValue& step : pattern.value("steps").toArray()) {
                const QJsonArray a = step.toArray();
                s.pattern.push_back({static_cast<int64_t>(a.at(0).toDouble()),
                                     static_cast<unsigned int>(a.at(1).toDouble()), a.at(2).toBool(),
                                     static_cast<unsigned int>(a.at(3).toDouble())});
            }
        }
    }
}

} // namespace detail

// Checks the channel under net.mutex and lets go of it before taking the heads' mutex. Unlike
// CurrentView it creates the head when it is not there yet, so a PTZ channel nobody has moved
// still reports its default position.
bool GetPtzView(const std::string& address, unsigned short port, int channel, PtzView& view)
{
    {
        Network& net = Net();
        std::lock_guard<std::mutex> lock(net.mutex);
        auto it = net.devices.find(DeviceKey(address, port));
        ChannelSpec spec;
        if (it == net.devices.end() || !ChannelOf(*it->second, channel, VEX_STREAM_MAIN, spec) || !spec.ptz)
            return false;
    }
    PtzHeads& heads = Heads();
    std::lock_guard<std::mutex> lock(heads.mutex);
    PtzState& s = heads.heads[{DeviceKey(address, port), channel}];
    Advance(s, Base::TimeUtil::SteadyMs());
    view.pan = s.view.pan;
    view.tilt = s.view.tilt;
    view.zoom = s.view.zoom;
    view.focus = s.view.focus;
    view.iris = s.view.iris;
    view.light = s.view.light;
    view.wiper = s.view.wiper;
    view.autoPan = s.view.autoPan;
    view.patternRecording = s.patternRecording;
    view.patternRunning = s.patternRunning;
    view.patrolRunning = s.patrolRunning;
    view.motion = s.moveCode;
    return true;
}

} // namespace VexSim

bool VEX_PtzControl(int lUserID, int lChannel, unsigned int dwCommand, unsigned int dwStop, unsigned int dwSpeed)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    std::unique_lock<std::mutex> headsLock;
    PtzState* s = ReachHead(net, "VEX_PtzControl", lUserID, lChannel, headsLock, dwCommand);
    if (!s)
        return false;
    if (dwStop > 1)
        return Fail(VEX_PARAMETER_ERROR);
    const bool stop = dwStop == 1;
    // Out-of-range speeds are not refused: 0 becomes 1 and 9 becomes 7.
    const unsigned int speed = std::clamp(dwSpeed, 1u, 7u);
    if (IsMotion(dwCommand)) {
        if (stop) {
            // A stop ends the motion under way even if it names another one, and it leaves a
            // running pattern or patrol on.
            s->moveCode = 0;
        } else {
            StopRunning(*s); // the operator takes over
            s->view.autoPan = false;
            s->moveCode = dwCommand;
            s->moveSpeed = speed;
        }
        // Stops are recorded like starts, as the replay needs them to know how long a motion
        // lasted. Lights, wiper, auto pan and preset jumps do not enter the pattern.
        if (s->patternRecording)
            s->pattern.push_back({Base::TimeUtil::SteadyMs() - s->patternRecordStart, dwCommand, stop, speed});
        return Succeed();
    }
    switch (dwCommand) {
    case VEX_PTZ_LIGHT:
        s->view.light = !stop;
        break;
    case VEX_PTZ_WIPER:
        s->view.wiper = !stop;
        break;
    case VEX_PTZ_AUTO_PAN:
        // Switching auto pan off must not end a patrol or pattern, so only switching it on does.
        if (!stop)
            StopRunning(*s);
        s->view.autoPan = !stop;
        s->autoPanSpeed = speed;
        break;
    default:
        return Fail(VEX_PARAMETER_ERROR);
    }
    return Succeed();
}

bool VEX_PtzPreset(int lUserID, int lChannel, unsigned int dwCommand, unsigned int dwPreset)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    std::unique_lock<std::mutex> headsLock;
    PtzState* s = ReachHead(net, "VEX_PtzPreset", lUserID, lChannel, headsLock, dwCommand);
    if (!s)
        return false;
    const KeptHead before(*s);
    if (dwPreset < 1 || dwPreset > static_cast<unsigned int>(kPresets))
        return Fail(VEX_PARAMETER_ERROR);
    switch (dwCommand) {
    case VEX_PTZ_SET_PRESET:
        s->presets[dwPreset] = PositionOf(s->view);
        break;
    case VEX_PTZ_CLEAR_PRESET:
        s->presets[dwPreset].reset();
        break;
    case VEX_PTZ_GOTO_PRESET:
        // Going to a preset that was not set fails before anything running is stopped.
        if (!s->presets[dwPreset])
            return Fail(VEX_PARAMETER_ERROR);
        StopRunning(*s);
        s->view.autoPan = false;
        s->moveCode = 0;
        Apply(s->view, *s->presets[dwPreset]);
        break;
    default:
        return Fail(VEX_PARAMETER_ERROR);
    }
    // Going to a preset changes nothing that is kept in the settings file, so only setting and
    // clearing are saved.
    if (dwCommand != VEX_PTZ_GOTO_PRESET)
        return SucceedKept(net, lUserID, headsLock, *s, before);
    return Succeed();
}

bool VEX_PtzPattern(int lUserID, int lChannel, unsigned int dwCommand)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    std::unique_lock<std::mutex> headsLock;
    PtzState* s = ReachHead(net, "VEX_PtzPattern", lUserID, lChannel, headsLock, dwCommand);
    if (!s)
        return false;
    const KeptHead before(*s); // a pattern the file refuses is not kept: none is left
    const int64_t now = Base::TimeUtil::SteadyMs();
    switch (dwCommand) {
    case VEX_PTZ_PATTERN_RECORD:
        StopRunning(*s);
        s->patternRecording = true;
        s->patternRecordStart = now;
        // The replay returns here at the start of a round, because the steps hold motions and not
        // positions.
        s->patternStart = PositionOf(s->view);
        s->pattern.clear();
        s->patternLength = 0;
        break;
    case VEX_PTZ_PATTERN_STOP:
        if (s->patternRecording) {
            s->patternRecording = false;
            // The copy in `before` was taken while the length was still 0. If saving fails,
            // PutBack restores that 0 and a later run is refused. The same happens when the
            // recording stops in the millisecond it began.
            s->patternLength = now - s->patternRecordStart;
            s->moveCode = 0;
            return SucceedKept(net, lUserID, headsLock, *s, before);
        }
        if (s->patternRunning) {
            s->patternRunning = false;
            s->moveCode = 0;
        }
        break;
    case VEX_PTZ_PATTERN_RUN:
        if (s->patternRecording || s->patternLength <= 0)
            return Fail(VEX_ORDER_ERROR);
        s->patrolRunning = 0;
        s->view.autoPan = false;
        s->patternRunning = true;
        s->patternRunStart = now;
        s->patternNext = 0;
        s->moveCode = 0;
        Apply(s->view, s->patternStart);
        break;
    default:
        return Fail(VEX_PARAMETER_ERROR);
    }
    return Succeed();
}

bool VEX_PtzPatrol(int lUserID, int lChannel, unsigned int dwCommand, uint8_t byPatrol, uint8_t byPoint,
                   uint16_t wValue)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    std::unique_lock<std::mutex> headsLock;
    PtzState* s = ReachHead(net, "VEX_PtzPatrol", lUserID, lChannel, headsLock, dwCommand);
    if (!s)
        return false;
    const KeptHead before(*s);
    if (byPatrol < 1 || byPatrol > kPatrols)
        return Fail(VEX_PARAMETER_ERROR);
    VEX_CRUISE_RET& patrol = s->patrols[byPatrol - 1];
    // Running and stopping act on a whole patrol, so byPoint is ignored for them. An unknown
    // command counts as a point command here and is refused either by the point check or by the
    // switch.
    const bool pointCommand = dwCommand != VEX_PTZ_PATROL_RUN && dwCommand != VEX_PTZ_PATROL_STOP;
    if (pointCommand && (byPoint < 1 || byPoint > kPatrolPoints))
        return Fail(VEX_PARAMETER_ERROR);
    VEX_CRUISE_POINT* point = pointCommand ? &patrol.struCruisePoint[byPoint - 1] : nullptr;
    switch (dwCommand) {
    case VEX_PTZ_PATROL_PRESET:
        if (wValue < 1 || wValue > kPresets)
            return Fail(VEX_PARAMETER_ERROR);
        point->PresetNum = static_cast<uint8_t>(wValue);
        break;
    case VEX_PTZ_PATROL_DWELL:
        if (wValue < 1 || wValue > 30)
            return Fail(VEX_PARAMETER_ERROR);
        point->Dwell = static_cast<uint8_t>(wValue);
        break;
    case VEX_PTZ_PATROL_SPEED:
        if (wValue < 1 || wValue > 40)
            return Fail(VEX_PARAMETER_ERROR);
        point->Speed = static_cast<uint8_t>(wValue);
        break;
    case VEX_PTZ_PATROL_REMOVE:
        *point = VEX_CRUISE_POINT{};
        break;
    case VEX_PTZ_PATROL_OPEN:
    case VEX_PTZ_PATROL_CLOSE:
        break;
    case VEX_PTZ_PATROL_RUN:
        // RunPatrol stops at the first empty point, so without a preset in the first there would
        // be nothing to run.
        if (!patrol.struCruisePoint[0].PresetNum)
            return Fail(VEX_ORDER_ERROR);
        StopRunning(*s);
        s->view.autoPan = false;
        s->moveCode = 0;
        s->patrolRunning = byPatrol;
        s->patrolStart = Base::TimeUtil::SteadyMs();
        // Puts the head on the first point at once instead of at the next Advance.
        RunPatrol(*s, s->patrolStart);
        break;
    case VEX_PTZ_PATROL_STOP:
        // Stopping a patrol that is not the one running succeeds and leaves the other on.
        if (s->patrolRunning == byPatrol)
            s->patrolRunning = 0;
        break;
    default:
        return Fail(VEX_PARAMETER_ERROR);
    }
    if (pointCommand)
        return SucceedKept(net, lUserID, headsLock, *s, before);
    return Succeed();
}

bool VEX_PtzGetPatrol(int lUserID, int lChannel, int lPatrol, VEX_CRUISE_RET* lpPatrol)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    std::unique_lock<std::mutex> headsLock;
    PtzState* s = ReachHead(net, "VEX_PtzGetPatrol", lUserID, lChannel, headsLock, lPatrol);
    if (!s)
        return false;
    if (!lpPatrol || lPatrol < 1 || lPatrol > kPatrols)
        return Fail(VEX_PARAMETER_ERROR);
    *lpPatrol = s->patrols[lPatrol - 1];
    return Succeed();
}

bool VEX_PtzZoomToFrame(int lUserID, int lChannel, const VEX_POINT_FRAME* lpFrame)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    std::unique_lock<std::mutex> headsLock;
    PtzState* s = ReachHead(net, "VEX_PtzZoomToFrame", lUserID, lChannel, headsLock);
    if (!s)
        return false;
    if (!lpFrame)
        return Fail(VEX_PARAMETER_ERROR);
    const VEX_POINT_FRAME& f = *lpFrame;
    for (int v : {f.xTop, f.yTop, f.xBottom, f.yBottom})
        if (v < 0 || v > 255)
            return Fail(VEX_PARAMETER_ERROR);
    // From here on the frame decides the position; a motion or patrol still running would carry
    // the head away from it.
    StopRunning(*s);
    s->view.autoPan = false;
    s->moveCode = 0;
    ViewState& v = s->view;
    // Frame coordinates run from 0 to 255 over the picture. At zoom 2 the picture is 30 degrees
    // wide; a frame from x 204 to 255 has its middle 0.4 of the width right of centre, so pan
    // grows by 12 degrees. If it is no taller than its 51 units of width, the factor is 255 / 51 =
    // 5 and zoom goes to 10. The angles must be taken before zoom changes.
    const double fovH = 60.0 / v.zoom;
    const double fovV = fovH * 9.0 / 16.0;
    const double cx = (f.xTop + f.xBottom) / 2.0 / 255.0 - 0.5;
    const double cy = (f.yTop + f.yBottom) / 2.0 / 255.0 - 0.5;
    v.pan += cx * fovH;
    v.tilt += cy * fovV;
    const int size = std::max(std::abs(f.xBottom - f.xTop), std::abs(f.yBottom - f.yTop));
    // A frame of no size is a plain click: the head centres on it and keeps its zoom.
    if (size > 0) {
        const double factor = 255.0 / size;
        v.zoom = f.xTop < f.xBottom ? v.zoom * factor : v.zoom / factor;
    }
    // The sums above can leave the ranges, for instance a pan of 355 plus 12, which wraps to 7.
    Clamp(v);
    return Succeed();
}

namespace {

// Sharp focus again; with `iris`, the iris back to its middle as well.
bool ResetLens(const char* function, int loginID, int channel, bool iris)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    std::unique_lock<std::mutex> headsLock;
    PtzState* s = ReachHead(net, function, loginID, channel, headsLock);
    if (!s)
        return false;
    // Zero is the middle of the -1 to 1 that Clamp allows, and the value a sharp picture has here.
    s->view.focus = 0;
    if (iris)
        s->view.iris = 0;
    return Succeed();
}

} // namespace

bool VEX_PtzFocusOnePush(int lUserID, int lChannel)
{
    return ResetLens("VEX_PtzFocusOnePush", lUserID, lChannel, false);
}

bool VEX_PtzResetLens(int lUserID, int lChannel) { return ResetLens("VEX_PtzResetLens", lUserID, lChannel, true); }
