// The main view's 64-window split on a generated recorder of 64 channels:
// every window a stream play window showing its camera's sub stream through
// the live view controller, beside the plain grid of the preview engine (the
// media benchmark's 64-stream grid: bare widgets of the same size, one
// engine each, same cameras), measured in the same run, one after the other.
// Reports per window the decoded and painted picture rates (lowest, median),
// decoded pictures per second of CPU time without the simulator's encoding,
// the cores used, the delay from a picture's arrival to the end of its paint
// (median, 99th percentile), memory and the machine's load. Goal: every
// window paints 25 pictures a second.
//
//   xvfb-run -a -s "-screen 0 1600x1200x24" PlayWindowsBench [seconds per run, default 20]

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Base/MallocArenas.h"
#include "MainViewPage.h"
#include "MediaCore/VideoSurface.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "PreviewLogical/PreviewSim.h"
#include "VexNetSDK/VexSim.h"
#include "bench/common/BenchController.h"
#include "bench/common/BenchLogic.h"
#include "bench/common/Installation.h"
#include "bench/common/PaintDelay.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/Timing.h"

using namespace orka6300;

namespace {

constexpr int kWindows = 64;
constexpr int kFullSplit = 10;

using BenchCommon::Percentile;
using BenchCommon::Rates;
using BenchCommon::RunEvents;

long long EncodeNs()
{
    long long total = 0;
    for (int c = 1; c <= kWindows; ++c)
        total += std::max(0LL, VexSim::StreamEncodeNs(Installation::RecorderAddress(0), 8000, c, VEX_STREAM_SUB));
    return total;
}

// The engines whose pictures are counted.
using Engines = std::vector<PreviewLogical::CBasePreview*>;

struct Figures
{
    std::vector<double> decoded;
    std::vector<double> painted;
    double perCore = 0;
    double cores = 0;
    double delayP50 = 0;
    double delayP99 = 0;
    long rssMB = 0;
    double load = 0;
};

Figures Measure(const Engines& engines, double seconds)
{
    RunEvents(3); // encoders and decoders settle
    BenchCommon::CPaintDelays::Clear();
    const auto counts = [&](bool painted) {
        std::vector<long long> out;
        for (PreviewLogical::CBasePreview* e : engines)
            out.push_back(painted ? PreviewSim::FramesPainted(*e) : PreviewSim::FramesDecoded(*e));
        return out;
    };
    const auto decoded0 = counts(false);
    const auto painted0 = counts(true);
    const double cpu0 = BenchCommon::CpuSeconds();
    const long long encode0 = EncodeNs();
    const auto wall0 = std::chrono::steady_clock::now();
    RunEvents(seconds);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = BenchCommon::CpuSeconds() - cpu0 - (EncodeNs() - encode0) / 1e9;
    Figures f;
    f.decoded = Rates(decoded0, counts(false), wall);
    f.painted = Rates(painted0, counts(true), wall);
    double total = 0;
    for (double r : f.decoded)
        total += r * wall;
    f.perCore = cpu > 0 ? total / cpu : 0;
    f.cores = cpu / wall;
    const std::vector<double> delays = BenchCommon::CPaintDelays::Take();
    f.delayP50 = Percentile(delays, 0.5) / 1000;
    f.delayP99 = Percentile(delays, 0.99) / 1000;
    f.rssMB = BenchCommon::ResidentKB() / 1024;
    f.load = BenchCommon::LoadAverage();
    return f;
}

void Print(const char* what, const Figures& f)
{
    std::printf("%-34s %6.1f|%-6.1f %6.1f|%-6.1f %9.0f %6.2f %7.1f|%-7.1f %6ld %5.1f\n", what, f.decoded.front(),
                f.decoded[f.decoded.size() / 2], f.painted.front(), f.painted[f.painted.size() / 2], f.perCore, f.cores,
                f.delayP50, f.delayP99, f.rssMB, f.load);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    Base::BoundMallocArenas(); // as the client does
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;

    Installation::CBenchLogic logic("PlayWindowsBench", Installation::Shape::OneRecorder(kWindows));
    if (!logic.Ok())
        return 1;
    {
        Installation::CBenchController client(&app);
        const std::vector<int> cameras = Installation::OperatorCameras(client, kWindows);
        if (cameras.empty())
            return 1;
        const int login = client.controller->GetICameraByID(cameras.front())->GetLoginID();
        BenchCommon::CPaintDelays::Install();

        std::printf("%d windows, %.0f s a run, %d cores\n", kWindows, seconds, QThread::idealThreadCount());
        std::printf("%-34s %13s %13s %9s %6s %15s %6s %5s\n", "", "decoded/s", "painted/s", "pics/core", "cores",
                    "paint ms", "RSS MB", "load");
        std::printf("%-34s %13s %13s %9s %6s %15s %6s %5s\n", "", "low|median", "low|median", "per s", "used",
                    "p50|p99", "", "1 min");

        // The main view's page in its 64-window split.
        QSize cell;
        Figures page;
        {
            MainView::CMainViewPage view;
            view.resize(1600, 1100);
            view.show();
            view.GetSplitChooser()->setCurrentIndex(view.GetSplitChooser()->findData(kFullSplit));
            RunEvents(0.5);
            Engines engines;
            for (int i = 0; i < kWindows; ++i) {
                view.PreviewCamera(i, cameras[i]);
                engines.push_back(view.GetWindow(i)->GetLiveViewController()->GetPreviewEngine());
            }
            cell = view.GetWindow(0)->GetLiveViewWidget()->size();
            int previewing = 0;
            for (int i = 0; i < kWindows; ++i)
                previewing += view.GetWindow(i)->IsPreview() ? 1 : 0;
            if (previewing != kWindows)
                std::fprintf(stderr, "only %d of %d windows preview\n", previewing, kWindows);
            page = Measure(engines, seconds);
            Print("main view, 64 stream play windows", page);
            view.StopAll();
            RunEvents(1);
        }

        // The baseline: the same cameras into bare widgets of the picture's size.
        Figures plain;
        {
            QWidget window;
            window.setStyleSheet("background: black;");
            auto* grid = new QGridLayout(&window);
            grid->setSpacing(1);
            grid->setContentsMargins(0, 0, 0, 0);
            std::vector<std::unique_ptr<PreviewSim::CChannelPreview>> previews;
            Engines engines;
            std::vector<QWidget*> cells;
            for (int i = 0; i < kWindows; ++i) {
                auto* w = new QWidget(&window);
                w->setFixedSize(cell);
                grid->addWidget(w, i / 8, i % 8);
                cells.push_back(w);
            }
            window.show();
            for (int i = 0; i < kWindows; ++i) {
                auto p = std::make_unique<PreviewSim::CChannelPreview>(login, i + 1, static_cast<unsigned>(cameras[i]));
                if (!p->StartPreview(cells[i]->winId(), VEX_STREAM_SUB))
                    std::fprintf(stderr, "stream %d did not start\n", i + 1);
                engines.push_back(p.get());
                previews.push_back(std::move(p));
            }
            plain = Measure(engines, seconds);
            Print("baseline, 64 plain engine widgets", plain);
            previews.clear();
            RunEvents(1);
        }
        std::printf("picture %dx%d; main view / baseline: pictures per core %.2f, cores %.2f\n", cell.width(),
                    cell.height(), plain.perCore > 0 ? page.perCore / plain.perCore : 0,
                    plain.cores > 0 ? page.cores / plain.cores : 0);
        std::printf("goal, every window 25 pictures a second painted: %s (slowest %.1f)\n",
                    page.painted.front() >= 24.5 ? "met" : "missed", page.painted.front());
        CPublicClientController::DeleteInstance();
    }
    return 0;
}
