// Cold start of the client, a fresh process each run, from the process start
// to the main window shown, with automatic login (no dialog).
//
// The start case: on the demo installation and on a generated one of
// `cameras` cameras on recorders of `channels` channels (16: 1024 cameras are
// 64 devices; 1: as many devices as cameras), up to 1024 of them in 256 groups
// of 4, as the group manager allows; the devices' first logins come before
// the window shows, their relogin passes after it. The start-up pauses 500 ms four times while its splash shows,
// and 300 ms more with the splash's bar at its end; those pauses process
// events while other threads work, so the goal's figure is a start with them
// set to 0 by the client's option --no-startup-waits, not a start less their
// length; the start with them is printed too. The simulated devices start in
// the client's process (VEX_Init loads their devices file on the main
// thread), which real devices cost the client nothing of: their start is
// measured in each run and printed apart, and the goal's ratio is the
// client's start less it.
//
// The group case: the generated installation of 1024 cameras in 256 groups of
// 4 with 0 and then each given count of groups more (empty ones, past the 256
// that adds allow: the group manager loads what the store holds), the start
// at 0 of each: the cost a group, each start less the same round's start
// without the groups, over the groups (wall time and the main thread's CPU).
//
// The baseline is a bare Qt window's cold start in a program of Qt alone
// (StartupBareWindow, beside this program), without Qt's GL integration as
// the client runs. The bare window in this program, which links the client's
// libraries, is printed apart: its dynamic loading is the client's. Every
// start, the baseline's too, runs right after a bare window's start (a start
// after the client's runs slower: the client's exit still holds the machine),
// so the baseline runs twice before each other start, the first of the two
// not counted; the kinds of start take turns, run by run, the order reversed
// from round to round. The bare window's own time moves from run to run (more
// than the client's, on a busy machine): its quartiles are printed, each
// client start is also taken over the bare windows just before and after it,
// and the ratio is said to be unreliable when either spreads wide or lies on
// both sides of the goal. On a loaded machine a bare window's start is mostly
// waiting for a core: each reports its CPU time and its threads' wait for a
// core, and when more than a quarter of them ran on a core less than half
// their wall time the ratio is unreliable too. Only a ratio judged reliable
// and under the goal "holds". A warm-up round (a first start after a build
// reads its files from the disk) is printed apart.
//
// `compare <build folder>` runs another build's client in the same rounds
// (its bench/Startup/StartupBench on copies of its test-program folder, the
// installations generated as here): at 0 on the generated installation, and
// in the group case on each.
//
//   StartupBench [cameras [runs [channels]]] [keep] [compare <build folder>]
//                                        (1024 5 16, at least 3 runs)
//   StartupBench groups [runs [groups ...]] [keep] [compare <build folder>]
//                                        (3 1000 10000 100000)
//   (under Xvfb itself when there is no display; keep leaves the program
//   folders for a profiler)

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/common/Installation.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/StartupVerdict.h"
#include "bench/common/Timing.h"
#include "tests/support/AutoLogin.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/OrkaApplication/OrkaApplication.h"
#include "VexNetSDK/VexSim.h"

namespace {

using BenchCommon::Spread;

// The start-up's pauses: four of 500 ms and 300 ms on the splash's full bar.
const int kStartupWaitsMs = 4 * 500 + 300;
// At least this many rounds: enough for the baseline's quartiles.
const int kLeastRuns = 3;
// A start may take long (a client before its group trees were filled at once
// took minutes at 100,000 groups).
const int kChildMs = 900000;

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
        std::printf("shown %lld %lld %d %lld %lld\n", devices.wallNs, devices.cpuNs, devices.devices,
                    static_cast<long long>(BenchCommon::CpuSeconds() * 1e9), BenchCommon::RunQueueWaitNs());
        std::fflush(stdout);
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
}

// The bare window in this program, which links the client's libraries (the
// baseline before the program of Qt alone), without GL integration.
int RunBare(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1024, 768);
    window.show();
    WaitExposed(window);
    std::printf("shown bare %lld %lld\n", static_cast<long long>(BenchCommon::CpuSeconds() * 1e9),
                BenchCommon::RunQueueWaitNs());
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

// The CPU milliseconds the process's main thread has run (-1 when unknown).
double MainThreadCpuMs(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = -1;
    stat >> ns;
    return ns < 0 ? -1 : ns / 1e6;
}

// The shared objects the process has mapped.
int SharedObjects(qint64 pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    QSet<QString> files;
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t at = line.find('/');
        if (at == std::string::npos)
            continue;
        const QString path = QString::fromStdString(line.substr(at));
        if (path.contains(QStringLiteral(".so")))
            files.insert(path);
    }
    return files.size();
}

// One start as the child reported it.
struct Run
{
    double ms = -1;           // from the process start to its "shown" line; -1 on failure
    double mainCpuMs = -1;    // its main thread's CPU time when the line came
    double devicesWallMs = 0; // the simulated devices' start (a client's)
    double devicesCpuMs = 0;
    double cpuMs = -1;  // the process's CPU time (all its threads) when it showed; -1 when unknown
    double waitMs = -1; // the time its live threads had waited for a core by then; -1 when unknown
    int devices = 0;
    int sharedObjects = 0;
    std::vector<Step> steps; // of the "Kelm" log, when the run has a program folder
};

Run TimeChild(const QString& program, const QStringList& args, const QString& dir)
{
    Run run;
    if (!dir.isEmpty())
        QDir(dir + QStringLiteral("/log")).removeRecursively();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    timer.start();
    child.start(program, args);
    QByteArray out;
    while (child.waitForReadyRead(kChildMs)) {
        out += child.readAll();
        if (run.ms < 0 && out.contains("shown")) {
            run.ms = timer.nsecsElapsed() / 1e6;
            run.mainCpuMs = MainThreadCpuMs(child.processId());
            run.sharedObjects = SharedObjects(child.processId());
        }
        if (run.ms >= 0 && out.indexOf('\n', out.indexOf("shown")) >= 0)
            break;
    }
    child.waitForFinished(kChildMs);
    out += child.readAll();
    long long wallNs = 0, cpuNs = 0, processCpuNs = -1, waitNs = -1;
    const int at = out.indexOf("shown");
    if (at >= 0 && std::sscanf(out.constData() + at, "shown bare %lld %lld", &processCpuNs, &waitNs) < 1 &&
        std::sscanf(out.constData() + at, "shown %lld %lld %d %lld %lld", &wallNs, &cpuNs, &run.devices, &processCpuNs,
                    &waitNs) >= 3) {
        run.devicesWallMs = wallNs / 1e6;
        run.devicesCpuMs = cpuNs / 1e6;
    }
    run.cpuMs = processCpuNs >= 0 ? processCpuNs / 1e6 : -1;
    run.waitMs = waitNs >= 0 ? waitNs / 1e6 : -1;
    if (run.ms >= 0 && !dir.isEmpty())
        run.steps = KelmSteps(dir, startMs, startMs + qint64(run.ms));
    return run;
}

// The runs of one kind of start, taken one at a time between the other kinds'.
struct Series
{
    QString label;
    QString program;
    QStringList args;
    QString dir;       // the program folder whose log has the steps; empty for a bare window
    bool less = false; // the figures are less the simulated devices' start
    std::vector<Run> runs;
    // Each run over the mean of the counted bare windows just before and after it.
    std::vector<double> paired;

    Run RunOnce()
    {
        Run run = TimeChild(program, args, dir);
        if (run.ms < 0)
            std::fprintf(stderr, "a run of %s failed\n", label.toLocal8Bit().constData());
        else
            runs.push_back(run);
        return run;
    }
    // The run's own time: less the simulated devices' start when asked.
    double Own(const Run& run) const { return less ? run.ms - run.devicesWallMs : run.ms; }
    std::vector<double> Times() const
    {
        std::vector<double> v;
        for (const Run& run : runs)
            v.push_back(Own(run));
        return v;
    }
    // The field's known (not negative) values.
    std::vector<double> Known(double Run::*field) const
    {
        std::vector<double> v;
        for (const Run& run : runs)
            if (run.*field >= 0)
                v.push_back(run.*field);
        return v;
    }
    std::vector<double> MainCpu() const { return Known(&Run::mainCpuMs); }
    // The runs as bare windows' starts, for the verdict.
    std::vector<BenchCommon::BareStart> BareStarts() const
    {
        std::vector<BenchCommon::BareStart> v;
        for (const Run& run : runs)
            v.push_back({run.ms, run.cpuMs, run.waitMs});
        return v;
    }
    double Median(double Run::*field) const
    {
        std::vector<double> v;
        for (const Run& run : runs)
            v.push_back(run.*field);
        return BenchCommon::Median(v);
    }
    // Each step's median over the runs, in the order of the first run.
    std::vector<Step> Steps() const
    {
        std::vector<Step> steps;
        if (runs.empty())
            return steps;
        for (const Step& step : runs.front().steps) {
            std::vector<double> ms;
            for (const Run& run : runs)
                for (const Step& s : run.steps)
                    if (s.text == step.text) {
                        ms.push_back(s.ms);
                        break;
                    }
            steps.push_back({step.text, BenchCommon::Median(ms)});
        }
        return steps;
    }
};

// A bare window's CPU time and its share of the wall time, and how long its
// threads waited for a core.
void PrintOnCore(const Series& bare)
{
    const std::vector<double> shares = BenchCommon::StartupVerdict::CpuShares(bare.BareStarts());
    std::printf("    its CPU time %s, %.0f %% of its wall time (median; quartiles %.0f-%.0f %%, lowest %.0f %%); its "
                "threads waited for a core %s\n",
                Spread(bare.Known(&Run::cpuMs)).Text().c_str(), 100 * Spread(shares).median, 100 * Spread(shares).q1,
                100 * Spread(shares).q3, 100 * Spread(shares).lowest, Spread(bare.Known(&Run::waitMs)).Text().c_str());
}

// The ratio of a series over the baseline: over its median, over its
// quartiles, and each run over the bare windows beside it, with the mark.
void PrintRatio(const Series& series, const Series& bare)
{
    const Spread baseline(bare.Times());
    const double own = Spread(series.Times()).median;
    const Spread p(series.paired);
    std::printf(
        "    over the bare window: %.2fx its median (%.2fx-%.2fx its quartiles); each start over the mean of the "
        "bare windows just before and after it: median %.2fx, quartiles %.2fx-%.2fx, lowest-highest "
        "%.2fx-%.2fx (%zu runs; goal 3x, moonshot 2x)\n",
        baseline.median > 0 ? own / baseline.median : 0.0, baseline.q3 > 0 ? own / baseline.q3 : 0.0,
        baseline.q1 > 0 ? own / baseline.q1 : 0.0, p.median, p.q1, p.q3, p.lowest, p.highest, p.n);
    const double overMedian = baseline.median > 0 ? own / baseline.median : 0.0;
    const BenchCommon::StartupVerdict::Judgement judgement =
        BenchCommon::StartupVerdict::Judge(bare.BareStarts(), series.paired, overMedian);
    std::printf("    %s\n", BenchCommon::StartupVerdict::Words(judgement).c_str());
}

// The generated installation: recorders of `channels` channels for the
// cameras, up to 1024 of them in groups of 4 (the most the entity model lets
// adds hold), and `extraGroups` empty groups after them.
orka6300::Installation::Shape ShapeOf(int cameras, int channels, int extraGroups = 0)
{
    orka6300::Installation::Shape shape;
    shape.channelsPerRecorder = channels;
    shape.recorders = (cameras + shape.channelsPerRecorder - 1) / shape.channelsPerRecorder;
    shape.groups = std::max(1, std::min(256, cameras / 4));
    shape.camerasPerGroup = 4;
    shape.emptyGroups = extraGroups;
    return shape;
}

// A copy of the program folder `from`, with the installation of the shape
// unless `generate` is false (the demo installation), made ready for the
// automatic login by `program`'s --prepare; empty on failure.
std::string PrepareFolder(const std::string& from, const char* name, bool generate,
                          const orka6300::Installation::Shape& shape, const QString& program)
{
    std::string dir = orka6300::Installation::CopyProgramFolder(from, name);
    if (dir.empty())
        return dir;
    std::string error;
    if (generate && !orka6300::Installation::Generate(dir, shape, error)) {
        std::fprintf(stderr, "cannot generate the installation: %s\n", error.c_str());
        QDir(QString::fromStdString(dir)).removeRecursively();
        return std::string();
    }
    QProcess prepare;
    prepare.setProcessChannelMode(QProcess::ForwardedChannels);
    prepare.start(program, {"--prepare", QString::fromStdString(dir)});
    if (!prepare.waitForFinished(kChildMs) || prepare.exitCode() != 0) {
        std::fprintf(stderr, "cannot prepare the automatic login in %s\n", dir.c_str());
        QDir(QString::fromStdString(dir)).removeRecursively();
        return std::string();
    }
    return dir;
}

// The kinds of start taking turns after the bare windows.
class Rounds
{
public:
    Rounds()
    {
        const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/StartupBareWindow");
        m_baseline = Series{QStringLiteral("bare Qt window, program of Qt alone, no GL integration"),
                            bare,
                            {"--nogl"},
                            QString(),
                            false,
                            {},
                            {}};
        m_settle = m_baseline;
    }

    Series& Add(Series series)
    {
        m_kinds.push_back(std::make_unique<Series>(std::move(series)));
        return *m_kinds.back();
    }
    const Series& Baseline() const { return m_baseline; }

    // One start of each kind, each not counted (a first start after a build or a copy reads its files from the
    // disk), printed.
    void WarmUp()
    {
        std::printf("  warm-up, not counted (ms):");
        Series warm = m_baseline;
        std::printf(" %s %.1f;", warm.label.toUtf8().constData(), warm.RunOnce().ms);
        for (const auto& kind : m_kinds) {
            Series copy = *kind;
            copy.runs.clear();
            std::printf(" %s %.1f;", kind->label.toUtf8().constData(), copy.RunOnce().ms);
            std::fflush(stdout);
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    // `runs` rounds: before each kind's start two bare windows, the first not counted; the order reversed in every
    // other round; the last start followed by a counted bare window too.
    void RunAll(int runs)
    {
        struct Pending
        {
            Series* series;
            double own;
            double before;
        };
        std::vector<Pending> pending;
        const auto counted = [&]() {
            m_settle.RunOnce();
            const double ms = m_baseline.RunOnce().ms;
            if (ms > 0)
                for (const Pending& p : pending)
                    if (p.before > 0)
                        p.series->paired.push_back(p.own / ((p.before + ms) / 2));
            pending.clear();
            return ms;
        };
        for (int run = 0; run < runs; ++run) {
            std::vector<Series*> order;
            for (const auto& kind : m_kinds)
                order.push_back(kind.get());
            if (run % 2 == 1)
                std::reverse(order.begin(), order.end());
            for (Series* kind : order) {
                const double before = counted();
                const Run start = kind->RunOnce();
                if (start.ms >= 0)
                    pending.push_back({kind, kind->Own(start), before});
            }
            std::fprintf(stderr, "round %d of %d done\n", run + 1, runs);
        }
        counted();
    }

    void PrintBaseline() const
    {
        const Spread b(m_baseline.Times());
        std::printf("  baseline: %s  %s, %d shared objects loaded\n", m_baseline.label.toUtf8().constData(),
                    b.Text().c_str(), m_baseline.runs.empty() ? 0 : m_baseline.runs.front().sharedObjects);
        std::printf("    its runs in order (ms):");
        for (const Run& run : m_baseline.runs)
            std::printf(" %.1f", run.ms);
        std::printf("\n");
        PrintOnCore(m_baseline);
        const std::string waiting = BenchCommon::StartupVerdict::WaitingDominates(m_baseline.BareStarts());
        if (!waiting.empty())
            std::printf("    UNRELIABLE baseline: %s\n", waiting.c_str());
    }

private:
    Series m_baseline;
    Series m_settle; // the bare window before each counted one, not counted
    std::vector<std::unique_ptr<Series>> m_kinds;
};

// The other build's StartupBench and program folder template, when compared.
struct Other
{
    QString program;
    std::string programDir;
    bool Valid() const { return !program.isEmpty(); }
};

struct Options
{
    std::vector<int> numbers;
    bool keep = false;
    bool groups = false;
    Other other;
};

void PrintClient(const Series& series, const Series& bare, const Series* waiting)
{
    const QByteArray label = series.label.toUtf8();
    const Spread all([&] {
        std::vector<double> v;
        for (const Run& run : series.runs)
            v.push_back(run.ms);
        return v;
    }());
    std::printf("  %s, waits at 0 (--no-startup-waits): %s, %d shared objects loaded; the simulated devices' own "
                "start %.1f ms (CPU %.1f ms; VEX_Init loading %d devices on the main thread), printed apart: the "
                "client's start %s; its main thread's CPU %s\n",
                label.constData(), all.Text().c_str(), series.runs.empty() ? 0 : series.runs.front().sharedObjects,
                series.Median(&Run::devicesWallMs), series.Median(&Run::devicesCpuMs),
                series.runs.empty() ? 0 : series.runs.front().devices, Spread(series.Times()).Text().c_str(),
                Spread(series.MainCpu()).Text().c_str());
    std::printf("    its process's CPU when the window showed %s; its threads had waited for a core %s\n",
                Spread(series.Known(&Run::cpuMs)).Text().c_str(), Spread(series.Known(&Run::waitMs)).Text().c_str());
    PrintRatio(series, bare);
    if (waiting != nullptr && !waiting->runs.empty()) {
        const Spread w(waiting->Times());
        std::printf("    with the waits (%d ms of them), less the simulated devices' start: %s (%.0f ms more than at "
                    "0)\n",
                    kStartupWaitsMs, w.Text().c_str(), w.median - Spread(series.Times()).median);
    }
    const std::vector<Step> steps = series.Steps();
    if (!steps.empty()) {
        std::printf("    steps of the \"Kelm\" log, waits at 0 (median ms since the step before):\n");
        for (const Step& step : steps)
            std::printf("      %-40s %7.1f\n", step.text.toUtf8().constData(), step.ms);
    }
}

void Cleanup(const std::vector<std::string>& dirs, bool keep)
{
    for (const std::string& dir : dirs) {
        // Kept for a profiler's runs when asked.
        if (keep)
            std::printf("  kept: %s\n", dir.c_str());
        else
            QDir(QString::fromStdString(dir)).removeRecursively();
    }
}

Series ClientSeries(const QString& label, const QString& program, const std::string& dir, bool waits)
{
    const QString folder = QString::fromStdString(dir);
    QStringList args{"--run", folder};
    if (!waits)
        args << "--no-startup-waits";
    return Series{label, program, args, folder, true, {}, {}};
}

int StartCase(const Options& options)
{
    const std::vector<int>& numbers = options.numbers;
    const int cameras = numbers.size() > 0 ? std::max(1, numbers[0]) : 1024;
    const int runs = numbers.size() > 1 ? std::max(kLeastRuns, numbers[1]) : 5;
    const int channels = numbers.size() > 2 ? std::min(64, std::max(1, numbers[2])) : 16;
    const orka6300::Installation::Shape shape = ShapeOf(cameras, channels);
    const int grouped = std::min(shape.recorders * channels, shape.groups * shape.camerasPerGroup);
    std::printf(
        "Cold start to the main window shown (the devices' relogin passes go on after it), automatic login, a fresh "
        "process each start, the kinds in turn over %d rounds after a warm-up, each start after a bare "
        "window's; machine load (1-minute average) %.1f:\n",
        runs, BenchCommon::LoadAverage());
    std::printf("  the generated installation: %d devices (recorders of %d channel%s), %d cameras, %d of them in %d "
                "groups\n",
                shape.recorders, channels, channels == 1 ? "" : "s", shape.recorders * channels, grouped, shape.groups);
    std::fflush(stdout);

    const QString self = QCoreApplication::applicationFilePath();
    const QString large = QStringLiteral("%1 devices, %2 cameras").arg(shape.recorders).arg(shape.recorders * channels);
    std::vector<std::string> dirs;
    const std::string demo = PrepareFolder(ORKA_PROGRAM_DIR, "orka-startup-demo", false, shape, self);
    const std::string generated =
        demo.empty() ? demo : PrepareFolder(ORKA_PROGRAM_DIR, "orka-startup-large", true, shape, self);
    std::string otherGenerated;
    if (options.other.Valid() && !generated.empty())
        otherGenerated =
            PrepareFolder(options.other.programDir, "orka-startup-other", true, shape, options.other.program);
    for (const std::string& dir : {demo, generated, otherGenerated})
        if (!dir.empty())
            dirs.push_back(dir);
    if (demo.empty() || generated.empty() || (options.other.Valid() && otherGenerated.empty())) {
        Cleanup(dirs, false);
        return 1;
    }

    Rounds rounds;
    Series& demoAt0 = rounds.Add(ClientSeries(QStringLiteral("demo installation"), self, demo, false));
    Series& demoWaits = rounds.Add(ClientSeries(QStringLiteral("demo installation with the waits"), self, demo, true));
    Series& largeAt0 = rounds.Add(ClientSeries(large, self, generated, false));
    Series& largeWaits = rounds.Add(ClientSeries(large + QStringLiteral(" with the waits"), self, generated, true));
    Series* otherAt0 = nullptr;
    if (options.other.Valid())
        otherAt0 = &rounds.Add(
            ClientSeries(large + QStringLiteral(", the other build"), options.other.program, otherGenerated, false));
    // The client turns Qt's GL integration off (it draws nothing with OpenGL), which spares its first window the GL
    // driver's loading; with it, and the bare window in this program, printed apart.
    Series& withGl = rounds.Add(Series{QStringLiteral("bare Qt window, program of Qt alone, with GL integration"),
                                       rounds.Baseline().program,
                                       {},
                                       QString(),
                                       false,
                                       {},
                                       {}});
    Series& inHere = rounds.Add(Series{QStringLiteral("bare Qt window in this program (linking the client), no GL "
                                                      "integration"),
                                       self,
                                       {"--bare-nogl"},
                                       QString(),
                                       false,
                                       {},
                                       {}});
    rounds.WarmUp();
    rounds.RunAll(runs);

    rounds.PrintBaseline();
    for (const Series* bare : {&withGl, &inHere}) {
        std::printf("  %s  %s, %d shared objects loaded\n", bare->label.toUtf8().constData(),
                    Spread(bare->Times()).Text().c_str(), bare->runs.empty() ? 0 : bare->runs.front().sharedObjects);
        const Spread p(bare->paired);
        std::printf("    over the baseline beside it: median %.2fx, lowest-highest %.2fx-%.2fx\n", p.median, p.lowest,
                    p.highest);
        PrintOnCore(*bare);
    }
    PrintClient(demoAt0, rounds.Baseline(), &demoWaits);
    PrintClient(largeAt0, rounds.Baseline(), &largeWaits);
    if (otherAt0 != nullptr)
        PrintClient(*otherAt0, rounds.Baseline(), nullptr);
    Cleanup(dirs, options.keep);
    std::printf("machine load (1-minute average) at the end: %.1f\n", BenchCommon::LoadAverage());
    return 0;
}

int GroupCase(const Options& options)
{
    const std::vector<int>& numbers = options.numbers;
    const int runs = numbers.size() > 0 ? std::max(kLeastRuns, numbers[0]) : 3;
    std::vector<int> sizes(numbers.size() > 1 ? numbers.begin() + 1 : numbers.end(), numbers.end());
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    for (int& size : sizes)
        size = std::max(1, size);
    sizes.insert(sizes.begin(), 0);
    const orka6300::Installation::Shape base = ShapeOf(1024, 16);
    std::printf("Cold start to the main window shown with many groups, automatic login, waits at 0, a fresh process "
                "each start, the kinds in turn over %d rounds after a warm-up, each start after a bare window's; the "
                "installation: %d devices of %d channels, %d cameras in %d groups of %d, and as many empty groups "
                "more as each size says; machine load (1-minute average) %.1f:\n",
                runs, base.recorders, base.channelsPerRecorder, base.recorders * base.channelsPerRecorder, base.groups,
                base.camerasPerGroup, BenchCommon::LoadAverage());
    std::fflush(stdout);

    const QString self = QCoreApplication::applicationFilePath();
    struct Build
    {
        const char* name;
        QString program;
        std::string programDir;
        std::vector<Series*> series; // by size
    };
    std::vector<Build> builds = {{"this build", self, ORKA_PROGRAM_DIR, {}}};
    if (options.other.Valid())
        builds.push_back({"the other build", options.other.program, options.other.programDir, {}});
    Rounds rounds;
    std::vector<std::string> dirs;
    for (Build& build : builds)
        for (int size : sizes) {
            const std::string dir =
                PrepareFolder(build.programDir, "orka-startup-groups", true, ShapeOf(1024, 16, size), build.program);
            if (dir.empty()) {
                Cleanup(dirs, false);
                return 1;
            }
            dirs.push_back(dir);
            const QString label = QStringLiteral("%1, %2 groups more").arg(build.name).arg(size);
            build.series.push_back(&rounds.Add(ClientSeries(label, build.program, dir, false)));
        }
    rounds.WarmUp();
    rounds.RunAll(runs);

    rounds.PrintBaseline();
    for (const Build& build : builds) {
        const Series& without = *build.series.front();
        std::printf("  %s:\n", build.name);
        std::printf("    without the groups: %s, the main thread's CPU %s (less the simulated devices' start)\n",
                    Spread(without.Times()).Text().c_str(), Spread(without.MainCpu()).Text().c_str());
        // By size, the medians of the rounds' wall and main-thread CPU time a group.
        std::vector<double> perGroupWall, perGroupCpu;
        for (std::size_t i = 1; i < sizes.size(); ++i) {
            const Series& with = *build.series[i];
            // Each round's start less the same round's start without the groups.
            std::vector<double> wall, cpu;
            for (std::size_t r = 0; r < with.runs.size() && r < without.runs.size(); ++r) {
                wall.push_back(1000 * (with.Own(with.runs[r]) - without.Own(without.runs[r])) / sizes[i]);
                if (with.runs[r].mainCpuMs >= 0 && without.runs[r].mainCpuMs >= 0)
                    cpu.push_back(1000 * (with.runs[r].mainCpuMs - without.runs[r].mainCpuMs) / sizes[i]);
            }
            perGroupWall.push_back(Spread(wall).median);
            perGroupCpu.push_back(Spread(cpu).median);
            std::printf("    %d groups more: the start %s, the main thread's CPU %s; a group: %s of wall time, %s of "
                        "the main thread's CPU\n",
                        sizes[i], Spread(with.Times()).Text().c_str(), Spread(with.MainCpu()).Text().c_str(),
                        Spread(wall).Text("us").c_str(), Spread(cpu).Text("us").c_str());
        }
        // A cost a group too small to stand out of the runs' spread says nothing of the growth.
        const auto growth = [&](const char* what, const std::vector<double>& perGroup) {
            if (perGroup.size() < 2)
                return;
            if (perGroup.front() > 0)
                std::printf("    a group's %s at %d groups over its cost at %d: %.2fx (flat: 1x)\n", what, sizes.back(),
                            sizes[1], perGroup.back() / perGroup.front());
            else
                std::printf("    a group's %s at %d groups: lost in the runs' spread\n", what, sizes[1]);
        };
        growth("main-thread CPU", perGroupCpu);
        growth("wall time", perGroupWall);
        const Spread ratio(without.paired);
        std::printf("    the start without the groups over the bare window beside it: median %.2fx, lowest-highest "
                    "%.2fx-%.2fx\n",
                    ratio.median, ratio.lowest, ratio.highest);
    }
    Cleanup(dirs, options.keep);
    std::printf("machine load (1-minute average) at the end: %.1f\n", BenchCommon::LoadAverage());
    return 0;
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
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "keep") {
            options.keep = true;
        } else if (arg == "groups") {
            options.groups = true;
        } else if (arg == "compare" && i + 1 < argc) {
            const QString build = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
            options.other.program = build + QStringLiteral("/bench/Startup/StartupBench");
            options.other.programDir = (build + QStringLiteral("/test-program")).toStdString();
            if (!QFileInfo(options.other.program).isExecutable() ||
                !QFileInfo(QString::fromStdString(options.other.programDir)).isDir()) {
                std::fprintf(stderr, "%s holds no bench/Startup/StartupBench and test-program\n",
                             build.toLocal8Bit().constData());
                return 1;
            }
        } else {
            options.numbers.push_back(std::atoi(argv[i]));
        }
    }
    if (!QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/StartupBareWindow")).isExecutable()) {
        std::fprintf(stderr, "StartupBareWindow is not beside this program\n");
        return 1;
    }
    return options.groups ? GroupCase(options) : StartCase(options);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--prepare" && argc > 2)
        return testsupport::PrepareAutomaticLogin(argc, argv, argv[2], "bench", "Bench.Pass1");
    if (mode == "--run" && argc > 2)
        return RunClient(argc, argv, argv[2]);
    if (mode == "--bare-nogl")
        return RunBare(argc, argv);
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
