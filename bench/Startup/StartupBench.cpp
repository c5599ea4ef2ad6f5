// Cold start of the client, a fresh process each run, from the process start
// to the main window shown, with automatic login (no dialog): on the demo
// installation and on a generated one of `cameras` cameras on recorders of
// `channels` channels (16: 1024 cameras are 64 devices; 1: as many devices as
// cameras), up to 1024 of them in 256 groups of 4, as the group manager
// allows; the devices' logins go on after the window shows. The start-up
// pauses 500 ms four times while its splash shows, and 300 ms more with the
// splash's bar at its end; those pauses process events while other threads
// work, so the goal's figure is a start with them set to 0 by the client's
// option --no-startup-waits, not a start less their length. It stands beside a bare Qt window's cold start
// without Qt's GL integration (as the client runs); the bare window with GL
// and the client with its waits are printed too. The kinds of start take
// turns, run by run, so that the machine's load weighs on each alike. The
// start-up's steps are given as its "Kelm" log times them. The simulated
// devices start in the client's process (VEX_Init loads their devices file on
// the main thread), which real devices cost the client nothing of: their
// start is measured in each run and printed apart, and the goal's ratio is
// the client's start less it. The bare window's own time moves from run to
// run (more than the client's, on a busy machine), so it runs before each
// installation's starts and at each round's end: its quartiles are printed,
// each client start is also taken over the bare windows just before and
// after it, and the ratio is said to be unreliable when either spreads wide
// or lies on both sides of the goal. A warm-up round (a first start after a
// build reads its files from the disk) is printed apart.
//
//   StartupBench [cameras [runs [channels]]] [keep]  (1024 5 16, at least 3 runs;
//                                        runs under Xvfb itself when there is
//                                        no display; keep leaves the program
//                                        folders for a profiler)

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/common/Installation.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/Timing.h"
#include "tests/support/AutoLogin.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/OrkaApplication/OrkaApplication.h"
#include "VexNetSDK/VexSim.h"

namespace {

using BenchCommon::Median;
using BenchCommon::Percentile;

// The start-up's pauses: four of 500 ms and 300 ms on the splash's full bar.
const int kStartupWaitsMs = 4 * 500 + 300;
// The demo installation and the generated one.
const int kInstallations = 2;
// The goal's ratio to the bare window.
const double kGoal = 3.0;
// At least this many rounds: the baseline runs before each client start at 0
// and at each round's end, so 3 rounds of the two installations give it 9
// runs, enough for its quartiles.
const int kLeastRuns = 3;
// Quartiles further apart than this share of their median make a ratio over
// them unreliable: the bare window's own time moved by as much.
const double kReliableSpread = 0.2;

void WaitExposed(QWidget& window)
{
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QCoreApplication::processEvents();
}

// As the program's entry does, then reports (with the simulated devices' own
// start: its wall and CPU nanoseconds and its devices) and shuts down.
int RunClient(int argc, char** argv, const std::string& dir)
{
    return testsupport::RunClient(argc, argv, dir, [](Orka6300::COrkaApplication& app, Orka6300::CMainWindow& window) {
        window.show();
        app.StartListenAlarm();
        WaitExposed(window);
        const VexSim::DevicesStart devices = VexSim::LastDevicesStart();
        std::printf("shown %lld %lld %d\n", devices.wallNs, devices.cpuNs, devices.devices);
        std::fflush(stdout);
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
}

// withoutGl: as the client runs, with no GL integration (the client leaves it off).
int RunBare(int argc, char** argv, bool withoutGl)
{
    if (withoutGl)
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1024, 768);
    window.show();
    WaitExposed(window);
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}

// One step of the start-up as the "Kelm" log has it: its text and the
// milliseconds since the step before (the first: since the process started).
struct Step
{
    QString text;
    double ms;
};

// The steps of one run, from the log of the program folder dir, up to the
// main window shown.
std::vector<Step> KelmSteps(const QString& dir, qint64 startMs, qint64 shownMs)
{
    std::vector<Step> steps;
    QFile log(dir + QStringLiteral("/log/Orka6300.log"));
    if (!log.open(QIODevice::ReadOnly))
        return steps;
    qint64 last = startMs;
    while (!log.atEnd()) {
        const QByteArray line = log.readLine();
        const int at = line.indexOf("[Kelm] ");
        if (at < 0)
            continue;
        const QDateTime time =
            QDateTime::fromString(QString::fromLatin1(line.left(23)), QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz"));
        if (!time.isValid())
            continue;
        QString text = QString::fromUtf8(line.mid(at + 7)).trimmed();
        const int source = text.lastIndexOf(QStringLiteral(" ("));
        if (source > 0)
            text.truncate(source);
        const qint64 ms = time.toMSecsSinceEpoch();
        steps.push_back({text, double(ms - last)});
        last = ms;
        if (text == QStringLiteral("InitRemoteConfig Success."))
            break; // the shut-down's steps follow
    }
    steps.push_back({QStringLiteral("main window shown"), double(shownMs - last)});
    return steps;
}

// The simulated devices' start in one run of the client.
struct DevicesStart
{
    double wallMs = 0;
    double cpuMs = 0;
    int devices = 0;
};

// Milliseconds from the start of a fresh process to its "shown" line (-1 on
// failure); the steps of its "Kelm" log when dir names its program folder,
// and the simulated devices' start the line gives.
double TimeChild(const QStringList& args, const QString& dir, std::vector<Step>& steps, DevicesStart& devices)
{
    if (!dir.isEmpty())
        QDir(dir + QStringLiteral("/log")).removeRecursively();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), args);
    double ms = -1;
    QByteArray out;
    while (child.waitForReadyRead(120000)) {
        out += child.readAll();
        if (ms < 0 && out.contains("shown"))
            ms = timer.nsecsElapsed() / 1e6;
        if (ms >= 0 && out.indexOf('\n', out.indexOf("shown")) >= 0)
            break;
    }
    child.waitForFinished(60000);
    out += child.readAll();
    long long wallNs = 0, cpuNs = 0;
    const int at = out.indexOf("shown");
    if (at >= 0 && std::sscanf(out.constData() + at, "shown %lld %lld %d", &wallNs, &cpuNs, &devices.devices) == 3) {
        devices.wallMs = wallNs / 1e6;
        devices.cpuMs = cpuNs / 1e6;
    }
    if (ms >= 0 && !dir.isEmpty())
        steps = KelmSteps(dir, startMs, startMs + qint64(ms));
    return ms;
}

struct Figures
{
    double median = -1;
    double best = -1;
    double worst = -1;
    double q1 = -1; // quartiles
    double q3 = -1;
    DevicesStart devices; // the medians of the runs' simulated devices' start
    // Each step's median over the runs, in the order of the first run.
    std::vector<Step> steps;
};

// The runs of one kind of start, taken one at a time between the other kinds'.
struct Series
{
    QStringList args;
    QString dir; // the program folder whose log has the steps; empty for a bare window
    std::vector<double> times;
    std::vector<std::vector<Step>> runSteps;
    std::vector<DevicesStart> runDevices;

    // The run's milliseconds (-1 when it failed), less the simulated devices' start when own.
    double RunOnce(bool own = false)
    {
        std::vector<Step> steps;
        DevicesStart devices;
        const double ms = TimeChild(args, dir, steps, devices);
        if (ms < 0) {
            std::fprintf(stderr, "a run of %s failed\n", args.join(QLatin1Char(' ')).toLocal8Bit().constData());
            return -1;
        }
        times.push_back(ms);
        runSteps.push_back(steps);
        runDevices.push_back(devices);
        return own ? ms - devices.wallMs : ms;
    }

    Figures Result() const
    {
        Figures f;
        if (times.empty())
            return f;
        f.median = Median(times);
        f.best = *std::min_element(times.begin(), times.end());
        f.worst = *std::max_element(times.begin(), times.end());
        f.q1 = Percentile(times, 0.25);
        f.q3 = Percentile(times, 0.75);
        std::vector<double> wall, cpu;
        for (const DevicesStart& d : runDevices) {
            wall.push_back(d.wallMs);
            cpu.push_back(d.cpuMs);
            f.devices.devices = d.devices;
        }
        f.devices.wallMs = Median(wall);
        f.devices.cpuMs = Median(cpu);
        for (const Step& step : runSteps.front()) {
            std::vector<double> ms;
            for (const std::vector<Step>& run : runSteps)
                for (const Step& s : run)
                    if (s.text == step.text) {
                        ms.push_back(s.ms);
                        break;
                    }
            f.steps.push_back({step.text, Median(ms)});
        }
        return f;
    }
};

// The generated installation: recorders of `channels` channels for the cameras,
// up to 1024 of them in groups of 4 (the most the entity model lets adds hold).
orka6300::Installation::Shape ShapeOf(int cameras, int channels)
{
    orka6300::Installation::Shape shape;
    shape.channelsPerRecorder = channels;
    shape.recorders = (cameras + shape.channelsPerRecorder - 1) / shape.channelsPerRecorder;
    shape.groups = std::max(1, std::min(256, cameras / 4));
    shape.camerasPerGroup = 4;
    return shape;
}

// "median / best ms, quartiles q1-q3, lowest-highest, n runs" of a kind of start.
std::string Spread(const Figures& f, std::size_t runs)
{
    char text[200];
    std::snprintf(text, sizeof text, "%8.1f / %8.1f ms (quartiles %.1f-%.1f, lowest-highest %.1f-%.1f, %zu runs)",
                  f.median, f.best, f.q1, f.q3, f.best, f.worst, runs);
    return text;
}

// Why the ratio of the client's start to the baseline cannot be trusted
// (empty when it can): the bare window's own time spread too wide, the
// ratios of the runs each over the bare windows just before and after it
// spread too wide, or lying on both sides of the goal.
std::string Unreliable(const Figures& baseline, const std::vector<double>& paired)
{
    std::string why;
    const auto add = [&why](const std::string& reason) { why += (why.empty() ? "" : "; ") + reason; };
    char text[200];
    const double spread = baseline.median > 0 ? (baseline.q3 - baseline.q1) / baseline.median : 1;
    if (spread > kReliableSpread) {
        std::snprintf(text, sizeof text,
                      "the bare window's quartiles lie %.0f %% of its median apart (more than %.0f %%)", 100 * spread,
                      100 * kReliableSpread);
        add(text);
    }
    const double median = Median(paired), p1 = Percentile(paired, 0.25), p3 = Percentile(paired, 0.75);
    if (paired.size() < 3) {
        add("fewer than 3 runs paired with their bare windows");
    } else {
        if (median > 0 && (p3 - p1) / median > kReliableSpread) {
            std::snprintf(text, sizeof text, "the paired ratios' quartiles lie %.0f %% of their median apart",
                          100 * (p3 - p1) / median);
            add(text);
        }
        if (p1 <= kGoal && p3 >= kGoal) {
            std::snprintf(text, sizeof text, "the paired ratios' quartiles lie on both sides of the goal of %.0fx",
                          kGoal);
            add(text);
        }
    }
    return why;
}

std::string PrepareFolder(const char* name, int cameras, int channels)
{
    const std::string dir = orka6300::Installation::CopyProgramFolder(ORKA_PROGRAM_DIR, name);
    if (dir.empty() || cameras <= 0)
        return dir;
    const orka6300::Installation::Shape shape = ShapeOf(cameras, channels);
    std::string error;
    if (!orka6300::Installation::Generate(dir, shape, error)) {
        std::fprintf(stderr, "cannot generate the installation: %s\n", error.c_str());
        return std::string();
    }
    return dir;
}

int Drive(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // An own single-instance lock place: a client running elsewhere does not refuse these.
    QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/orka-startup-bench-run-XXXXXX"));
    if (!runtime.isValid())
        return 1;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // The numbers in order; "keep" anywhere.
    std::vector<int> numbers;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "keep")
            keep = true;
        else
            numbers.push_back(std::atoi(argv[i]));
    }
    const int cameras = numbers.size() > 0 ? std::max(1, numbers[0]) : 1024;
    const int runs = numbers.size() > 1 ? std::max(kLeastRuns, numbers[1]) : 5;
    const int channels = numbers.size() > 2 ? std::min(64, std::max(1, numbers[2])) : 16;
    const orka6300::Installation::Shape shape = ShapeOf(cameras, channels);
    const int grouped = std::min(shape.recorders * channels, shape.groups * shape.camerasPerGroup);
    std::printf("Cold start to the main window shown (the devices' logins go on after it), automatic login, a fresh "
                "process each start, the kinds in turn over %d rounds after a warm-up: each client %d times with its "
                "waits at 0 and with them, the bare window without GL %d times (before each installation's starts "
                "and at each round's end), with GL %d times (median / best ms); machine load (1-minute average) "
                "%.1f:\n",
                runs, runs, runs * (kInstallations + 1), runs, BenchCommon::LoadAverage());
    std::printf("  the generated installation: %d devices (recorders of %d channel%s), %d cameras, %d of them in %d "
                "groups\n",
                shape.recorders, channels, channels == 1 ? "" : "s", shape.recorders * channels, grouped, shape.groups);
    std::fflush(stdout);

    const QString large = QStringLiteral("%1 devices, %2 cameras").arg(shape.recorders).arg(shape.recorders * channels);
    const struct
    {
        QString label;
        const char* name;
        int cameras; // 0: the demo installation
    } installations[kInstallations] = {{QStringLiteral("demo installation"), "orka-startup-demo", 0},
                                       {large, "orka-startup-large", cameras}};
    std::vector<std::string> dirs;
    for (const auto& inst : installations) {
        const std::string dir = PrepareFolder(inst.name, inst.cameras, channels);
        if (dir.empty())
            return 1;
        QProcess prepare;
        prepare.setProcessChannelMode(QProcess::ForwardedChannels);
        prepare.start(QCoreApplication::applicationFilePath(), {"--prepare", QString::fromStdString(dir)});
        if (!prepare.waitForFinished(120000) || prepare.exitCode() != 0) {
            std::fprintf(stderr, "cannot prepare the automatic login in %s\n", dir.c_str());
            return 1;
        }
        dirs.push_back(dir);
    }

    // The client turns Qt's GL integration off (it draws nothing with OpenGL), which spares its first
    // window the GL driver's loading: the bare window without it is the baseline on equal terms.
    Series bareNoGl{{"--bare-nogl"}, QString(), {}, {}, {}};
    Series bare{{"--bare"}, QString(), {}, {}, {}};
    // Each installation's client with its waits at 0 (the goal's figure) and with them.
    std::vector<Series> clients, waiting;
    for (const std::string& dir : dirs) {
        const QString folder = QString::fromStdString(dir);
        clients.push_back(Series{{"--run", folder, "--no-startup-waits"}, folder, {}, {}, {}});
        waiting.push_back(Series{{"--run", folder}, folder, {}, {}, {}});
    }
    // A first start after a build or a copy reads its files from the disk: one of each kind, not counted.
    {
        Series warmBare = bareNoGl, warmGl = bare;
        std::printf("  warm-up, not counted: bare window without GL %.1f ms, with GL %.1f ms", warmBare.RunOnce(),
                    warmGl.RunOnce());
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Series warm = clients[i];
            std::printf(", %s at 0 %.1f ms", installations[i].label.toUtf8().constData(), warm.RunOnce());
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    // The bare window runs before each installation's pair of starts and at the round's end,
    // so that each client start at 0 has a bare window just before and just after it.
    std::vector<std::vector<double>> paired(clients.size());
    for (int run = 0; run < runs; ++run) {
        double before = bareNoGl.RunOnce();
        for (std::size_t i = 0; i < clients.size(); ++i) {
            // Who goes first alternates: a start warms the caches for the next.
            double own = -1;
            if (run % 2 == 0) {
                own = clients[i].RunOnce(true);
                waiting[i].RunOnce();
            } else {
                waiting[i].RunOnce();
                own = clients[i].RunOnce(true);
            }
            const double after = bareNoGl.RunOnce();
            if (own >= 0 && before > 0 && after > 0)
                paired[i].push_back(own / ((before + after) / 2));
            before = after;
        }
        bare.RunOnce();
    }

    const Figures baseline = bareNoGl.Result();
    const Figures withGl = bare.Result();
    std::printf("  baseline: bare Qt window, no GL integration  %s\n", Spread(baseline, bareNoGl.times.size()).c_str());
    std::printf("    its runs in order (ms):");
    for (double ms : bareNoGl.times)
        std::printf(" %.1f", ms);
    std::printf("\n  bare Qt window with GL integration           %s\n", Spread(withGl, bare.times.size()).c_str());
    const auto ratio = [](double ms, const Figures& base) { return base.median > 0 ? ms / base.median : 0.0; };
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const Figures f = clients[i].Result();
        const Figures w = waiting[i].Result();
        const QByteArray name = installations[i].label.toUtf8();
        const char* label = name.constData();
        const double own = f.median - f.devices.wallMs;
        std::printf("  %-26s waits at 0 (--no-startup-waits) %s  (%.2fx the bare window without GL, "
                    "%.2fx with GL), of which the simulated devices' own start %.1f ms (CPU %.1f ms; VEX_Init "
                    "loading %d devices on the main thread), printed apart: the client's start %.1f ms, %.2fx the "
                    "bare window without GL (goal: 3x, moonshot 2x), %.2fx with GL\n",
                    label, Spread(f, clients[i].times.size()).c_str(), ratio(f.median, baseline),
                    ratio(f.median, withGl), f.devices.wallMs, f.devices.cpuMs, f.devices.devices, own,
                    ratio(own, baseline), ratio(own, withGl));
        const std::vector<double>& runsPaired = paired[i];
        std::printf("    the client's start over the bare window's quartiles %.2fx-%.2fx; each run's over the mean of "
                    "the bare windows just before and after it: median %.2fx, quartiles %.2fx-%.2fx, "
                    "lowest-highest %.2fx-%.2fx (%zu runs)\n",
                    baseline.q3 > 0 ? own / baseline.q3 : 0.0, baseline.q1 > 0 ? own / baseline.q1 : 0.0,
                    Median(runsPaired), Percentile(runsPaired, 0.25), Percentile(runsPaired, 0.75),
                    runsPaired.empty() ? 0.0 : *std::min_element(runsPaired.begin(), runsPaired.end()),
                    runsPaired.empty() ? 0.0 : *std::max_element(runsPaired.begin(), runsPaired.end()),
                    runsPaired.size());
        const std::string why = Unreliable(baseline, runsPaired);
        if (why.empty())
            std::printf("    the ratio holds: the bare window's and the paired ratios' quartiles lie within %.0f %% of "
                        "their medians, on one side of the goal\n",
                        100 * kReliableSpread);
        else
            std::printf("    UNRELIABLE ratio: %s; run it again on a quieter machine or with more runs\n", why.c_str());
        std::printf("  %-26s with the waits (%d ms of them)  %8.1f / %8.1f ms  (%.0f ms more than at 0)\n", label,
                    kStartupWaitsMs, w.median, w.best, w.median - f.median);
        std::printf("    steps of the \"Kelm\" log, waits at 0 (median ms since the step before):\n");
        for (const Step& step : f.steps)
            std::printf("      %-40s %7.1f\n", step.text.toUtf8().constData(), step.ms);
    }
    for (const std::string& dir : dirs) {
        // Kept for a profiler's runs when asked: `StartupBench N R keep`.
        if (keep)
            std::printf("  kept: %s\n", dir.c_str());
        else
            QDir(QString::fromStdString(dir)).removeRecursively();
    }
    std::printf("machine load (1-minute average) at the end: %.1f\n", BenchCommon::LoadAverage());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--prepare" && argc > 2)
        return testsupport::PrepareAutomaticLogin(argc, argv, argv[2], "bench", "Bench.Pass1");
    if (mode == "--run" && argc > 2)
        return RunClient(argc, argv, argv[2]);
    if (mode == "--bare" || mode == "--bare-nogl")
        return RunBare(argc, argv, mode == "--bare-nogl");
    // The client needs a screen of 1024 x 768 or more: Xvfb when there is no display.
    if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') {
        std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                   const_cast<char*>("-screen 0 1280x1024x24")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::perror("xvfb-run");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    return Drive(argc, argv);
}
