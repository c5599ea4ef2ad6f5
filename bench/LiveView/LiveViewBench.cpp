// Alarm bursts through the play windows' alarm-state listener: the logic
// layer with the encoding-device plug-in over a generated installation (64
// recorders of 16 channels with 4 alarm inputs each, 1024 cameras in 256
// groups) on the simulated device network, the data controller listening to
// the alarm center, and the listener with a play window's empty slot on its
// SignalUpdateAlarmState.
//
// Each round fires one burst of channel alarms (a start on every camera) and
// one of sensor alarms with a linked camera (one on every recorder) with the
// listener connected, and the same kind of burst to an empty slot alone (the
// baseline), in alternating order; then the alarms are let retire. Figure:
// the GUI thread's CPU time per client alarm event over each burst (the
// data controller's delivery and every receiver), listener beside baseline.
//
//   LiveViewBench [rounds]   (6)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "Base/TimeUtil.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindowAlarmListener.h"
#include "UiDataController/ClientAlarmEvent.h"
#include "UiDataController/PublicClientController.h"
#include "VexNetSDK/VexSim.h"
#include "bench/common/BenchController.h"
#include "bench/common/BenchLogic.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/Timing.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Entity/GroupManager.h"

using namespace orka6300;
using BenchCommon::LoadAverage;
using BenchCommon::Median;
using OrkaPlayWindow::CStreamPlayWindowAlarmListener;

namespace {

const Installation::Shape kShape = [] {
    Installation::Shape shape;
    shape.alarmInputsPerRecorder = 4;
    return shape;
}();

std::int64_t ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Counts the client alarm events of a burst on the GUI thread and keeps the
// thread's CPU time at the first and the last.
class CBurst : public QObject
{
public:
    // The events counted: starts of that type, or (type -1) every stop.
    void Begin(int expected, int type)
    {
        m_expected = expected;
        m_type = type;
        m_seen = 0;
    }
    void OnEvent(const UiDataController::ClientAlarmValues& alarm)
    {
        const std::int64_t now = ThreadCpuNs();
        if (m_type >= 0 ? alarm.alarmType != m_type || !alarm.start : alarm.start)
            return; // the other devices' alarms
        if (m_seen == 0)
            m_firstNs = now;
        m_lastNs = now;
        ++m_seen;
    }
    bool Wait(int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (m_seen < m_expected && timer.elapsed() < timeoutMs) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return m_seen >= m_expected;
    }
    // GUI-thread ns per event between the first and the last.
    double NsPerEvent() const { return m_seen > 1 ? double(m_lastNs - m_firstNs) / (m_seen - 1) : 0; }
    int Seen() const { return m_seen; }

private:
    int m_expected = 0;
    int m_type = -1;
    int m_seen = 0;
    std::int64_t m_firstNs = 0;
    std::int64_t m_lastNs = 0;
};

// Motion, video lost, tampering: one start on every channel of every recorder.
int FireChannelBurst(int type)
{
    VEX_ALARMINFO_V30 record;
    std::memset(&record, 0, sizeof record);
    record.dwAlarmType = type;
    for (int c = 0; c < kShape.channelsPerRecorder; ++c)
        record.byChannel[c] = 1;
    int fired = 0;
    for (int r = 0; r < kShape.recorders; ++r)
        fired += VexSim::FireAlarm(Installation::RecorderAddress(r), 8000, VEX_COMM_ALARM_V30, &record, sizeof record);
    return fired == kShape.recorders ? kShape.recorders * kShape.channelsPerRecorder : -1;
}

// A sensor alarm of input `input` on every recorder, linked to its channel of that index.
int FireSensorBurst(int input)
{
    VEX_ALARMINFO_V30 record;
    std::memset(&record, 0, sizeof record);
    record.dwAlarmType = Alarm::SensorAlarm;
    record.dwAlarmInputNumber = input;
    record.byAlarmRelateChannel[input] = 1;
    int fired = 0;
    for (int r = 0; r < kShape.recorders; ++r)
        fired += VexSim::FireAlarm(Installation::RecorderAddress(r), 8000, VEX_COMM_ALARM_V30, &record, sizeof record);
    return fired == kShape.recorders ? kShape.recorders : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6;

    Installation::CBenchLogic logic("LiveViewBench", kShape);
    if (!logic.Ok())
        return 1;
    Installation::CBenchController client(&app);
    CPublicClientController* controller = client.controller;
    // The recorders log in and arm in the background.
    const int cameras = kShape.recorders * kShape.channelsPerRecorder;
    QElapsedTimer ready;
    ready.start();
    while (ready.elapsed() < 60000 && (GetGroupManager()->GetCameraCount() < unsigned(cameras) ||
                                       VexSim::OpenAlarmChannelCount() < kShape.recorders))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (VexSim::OpenAlarmChannelCount() < kShape.recorders) {
        std::fprintf(stderr, "the recorders did not arm\n");
        return 1;
    }
    Base::TimeUtil::CTestClock clock(Base::TimeUtil::Now());
    controller->StartListenAlarm();

    // Receivers in the order a play window meets them: the counter first, then
    // the listener (when connected), then the empty slot.
    CBurst burst;
    QObject::connect(controller, &CPublicClientController::SignalClientAlarmEvent, &burst,
                     [&burst](const UiDataController::ClientAlarmValues& alarm) { burst.OnEvent(alarm); });
    CStreamPlayWindowAlarmListener& listener = CStreamPlayWindowAlarmListener::Instance();
    QObject::disconnect(controller, &CPublicClientController::SignalClientAlarmEvent, &listener,
                        &CStreamPlayWindowAlarmListener::OnClientAlarmEvent);
    int updates = 0;
    QObject::connect(&listener, &CStreamPlayWindowAlarmListener::SignalUpdateAlarmState, &burst,
                     [&updates](int, Alarm::AlarmType, bool) { ++updates; });
    QObject emptyReceiver;
    QObject::connect(controller, &CPublicClientController::SignalClientAlarmEvent, &emptyReceiver,
                     [](const UiDataController::ClientAlarmValues&) {});

    auto run = [&](bool withListener, int type, const std::function<int()>& fire, std::vector<double>& out) {
        if (withListener)
            QObject::connect(controller, &CPublicClientController::SignalClientAlarmEvent, &listener,
                             &CStreamPlayWindowAlarmListener::OnClientAlarmEvent, Qt::UniqueConnection);
        const int expected = fire();
        if (expected < 0) {
            std::fprintf(stderr, "a recorder is not armed\n");
            std::exit(1);
        }
        burst.Begin(expected, type);
        if (!burst.Wait(30000)) {
            std::fprintf(stderr, "only %d of %d events arrived\n", burst.Seen(), expected);
            std::exit(1);
        }
        out.push_back(burst.NsPerEvent());
        QObject::disconnect(controller, &CPublicClientController::SignalClientAlarmEvent, &listener,
                            &CStreamPlayWindowAlarmListener::OnClientAlarmEvent);
    };
    // Lets every alarm of the round retire; their stops are not measured.
    auto retire = [&](int starts) {
        clock.AdvanceMs(11000);
        burst.Begin(starts, -1);
        burst.Wait(30000);
    };

    std::vector<double> channelListener, channelBaseline, sensorListener, sensorBaseline;
    const int channelTypes[] = {Alarm::MotionDetection, Alarm::VideoLost};
    for (int round = 0; round < rounds; ++round) {
        const bool listenerFirst = round % 2 == 0;
        const int listenerType = channelTypes[listenerFirst ? 0 : 1];
        const int baselineType = channelTypes[listenerFirst ? 1 : 0];
        auto channelPair = [&](bool first) {
            if (first)
                run(
                    true, listenerType, [&] { return FireChannelBurst(listenerType); }, channelListener);
            else
                run(
                    false, baselineType, [&] { return FireChannelBurst(baselineType); }, channelBaseline);
        };
        channelPair(listenerFirst);
        channelPair(!listenerFirst);
        auto sensorPair = [&](bool first) {
            if (first)
                run(
                    true, Alarm::SensorAlarm, [&] { return FireSensorBurst(listenerFirst ? 0 : 1); }, sensorListener);
            else
                run(
                    false, Alarm::SensorAlarm, [&] { return FireSensorBurst(listenerFirst ? 1 : 0); }, sensorBaseline);
        };
        sensorPair(listenerFirst);
        sensorPair(!listenerFirst);
        retire(2 * cameras + 2 * kShape.recorders);
    }
    const int expectedUpdates = rounds * (cameras + kShape.recorders);
    std::printf("LiveViewBench: %d rounds, %d cameras in %d groups, %d recorders; load %.2f\n", rounds, cameras,
                kShape.groups, kShape.recorders, LoadAverage());
    std::printf("listener updates: %d for %d starts\n", updates, expectedUpdates);
    const double cl = Median(channelListener), cb = Median(channelBaseline);
    const double sl = Median(sensorListener), sb = Median(sensorBaseline);
    std::printf("GUI-thread time per event, median of rounds (listener / empty slot / ratio):\n");
    std::printf("  channel alarms (%d a burst): %.1f us / %.1f us / %.2f\n", cameras, cl / 1000, cb / 1000,
                cb > 0 ? cl / cb : 0);
    std::printf("  linked sensor alarms (%d a burst): %.1f us / %.1f us / %.2f\n", kShape.recorders, sl / 1000,
                sb / 1000, sb > 0 ? sl / sb : 0);
    std::printf("load after: %.2f\n", LoadAverage());
    controller->UninitAlarmListener();
    controller->UninitController();
    CPublicClientController::DeleteInstance();
    return 0;
}
