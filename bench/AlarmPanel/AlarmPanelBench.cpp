// Client alarm events into the running alarm panel: a worker thread hands
// `events` alarm starts and stops (sound off) to the GUI thread as the data
// controller does (copied values, one queued call each, the controller's
// SignalClientAlarmEvent emitted there with the alarm's values), while
// a 10 ms timer measures how late the GUI thread's event loop gets.
// Figures: rows a second from the first hand-over to the last row, and the
// largest lateness of the timer; beside the same events into a plain item
// model (the same hand-over, a row of nine texts inserted at the top, capped
// at 1000 rows) and the timer with no events at all. Aim: 2,000 rows a second
// and no stall over 50 ms. Runs offscreen without a display.
//
// Each is run twice: the events handed over all at once (rows a second and
// the stall), and paced at `rate` events a second, as a burst arrives from
// the devices (the stall).
//
//   AlarmPanelBench [events] [rounds] [rate]   (10000 3 2000)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTimer>

#include "UiDataController/ClientAlarmEvent.h"
#include "UiDataController/PublicClientController.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/Timing.h"
#include "ui/MainWindow/Title/AlarmEvent/AlarmEvent.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmModel.h"

using BenchCommon::LoadAverage;
using BenchCommon::Median;

namespace {

// The GUI-thread end of the hand-over: what the data controller does with
// each alarm the alarm center reports.
class CDeliverer : public QObject
{
    Q_OBJECT

public:
    bool plain = false;
    QStandardItemModel plainModel{0, 9};

public slots:
    void Deliver(int alarmID, int type, bool start)
    {
        UiDataController::ClientAlarmValues values;
        values.alarmID = alarmID;
        values.alarmType = type;
        values.deviceID = 1;
        values.deviceCategory = 0;
        values.objectType = 1;
        values.start = start;
        values.detail = "Camera 01";
        values.time = 1700000000 + alarmID;
        if (plain) {
            if (plainModel.rowCount() >= 1000)
                plainModel.removeRow(999);
            QList<QStandardItem*> row;
            for (int column = 0; column < 9; ++column)
                row << new QStandardItem(QString::number(alarmID + column));
            plainModel.insertRow(0, row);
            ++rows;
            return;
        }
        emit CPublicClientController::Instance()->SignalClientAlarmEvent(values);
    }

public:
    int rows = 0;
};

struct Result
{
    double rowsPerSecond = 0;
    double maxLateMs = 0;
};

// The largest lateness of a 10 ms timer while `work` runs until `done`.
template <class Start, class Done>
Result Measure(int events, Start start, Done done)
{
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QElapsedTimer since;
    double maxLate = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        maxLate = std::max(maxLate, double(since.nsecsElapsed()) / 1e6 - 10.0);
        since.restart();
    });
    since.start();
    tick.start(10);
    // Settle the timer before the first event.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    maxLate = 0;
    QElapsedTimer clock;
    clock.start();
    std::thread worker(start);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    worker.join();
    // A last tick after the burst.
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    Result result;
    result.rowsPerSecond = events > 0 ? events / seconds : 0;
    result.maxLateMs = maxLate;
    return result;
}

// All at once (rate 0), or `rate` events a second in slices of 1 ms.
void Send(CDeliverer* deliverer, int events, int rate)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < events; ++i) {
        if (rate > 0 && i % std::max(1, rate / 1000) == 0)
            std::this_thread::sleep_until(start + std::chrono::microseconds(std::int64_t(i) * 1000000 / rate));
        const int alarmID = i / 2;
        QMetaObject::invokeMethod(deliverer, "Deliver", Qt::QueuedConnection, Q_ARG(int, alarmID),
                                  Q_ARG(int, (alarmID % 2) ? 3 : 0), Q_ARG(bool, i % 2 == 0));
    }
}

} // namespace

int main(int argc, char** argv)
{
    BenchCommon::OffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const int events = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const int rate = argc > 3 ? std::atoi(argv[3]) : 2000;
    CPublicClientController::CreateInstance();

    std::vector<double> panelRate, panelLate, panelPacedLate, plainRate, plainLate, plainPacedLate, idleLate;
    for (int round = 0; round < rounds; ++round) {
        for (int paced = 0; paced < 2; ++paced) {
            const int sendRate = paced ? rate : 0;
            {
                // The running panel, unfolded, sound off.
                Orka6300::CAlarmEvent panel;
                panel.resize(1200, Orka6300::CAlarmEvent::kExpandedHeight);
                panel.show();
                QMetaObject::invokeMethod(&panel, "OnShowHideContent");
                CAlarmModel* model = panel.GetAlarmModel();
                int rows = 0;
                QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++rows; });
                CDeliverer deliverer;
                const Result r = Measure(
                    events, [&] { Send(&deliverer, events, sendRate); }, [&] { return rows >= events; });
                (paced ? panelPacedLate : panelLate).push_back(r.maxLateMs);
                if (!paced)
                    panelRate.push_back(r.rowsPerSecond);
            }
            {
                CDeliverer deliverer;
                deliverer.plain = true;
                const Result r = Measure(
                    events, [&] { Send(&deliverer, events, sendRate); }, [&] { return deliverer.rows >= events; });
                (paced ? plainPacedLate : plainLate).push_back(r.maxLateMs);
                if (!paced)
                    plainRate.push_back(r.rowsPerSecond);
            }
        }
        {
            QElapsedTimer idle;
            const Result r = Measure(
                0, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1000)); },
                [&] {
                    if (!idle.isValid())
                        idle.start();
                    return idle.elapsed() >= 1000;
                });
            idleLate.push_back(r.maxLateMs);
        }
    }
    std::printf("AlarmPanelBench: %d client alarm events (starts and stops, sound off) from a worker thread, "
                "%d rounds, medians; load %.2f\n",
                events, rounds, LoadAverage());
    std::printf("  panel:    %9.0f rows/s (all at once, stall %6.1f ms)   stall at %d events/s %6.1f ms\n",
                Median(panelRate), Median(panelLate), rate, Median(panelPacedLate));
    std::printf("  baseline: %9.0f rows/s (all at once, stall %6.1f ms)   stall at %d events/s %6.1f ms "
                "(plain item model, same hand-over)\n",
                Median(plainRate), Median(plainLate), rate, Median(plainPacedLate));
    std::printf("  idle:     longest stall %6.1f ms (the timer with no events)\n", Median(idleLate));
    std::printf("  aim: 2000 rows/s and no stall over 50 ms at that rate: %s\n",
                Median(panelRate) >= 2000 && Median(panelPacedLate) <= 50 ? "met" : "NOT met");
    CPublicClientController::DeleteInstance();
    return 0;
}

#include "AlarmPanelBench.moc"
