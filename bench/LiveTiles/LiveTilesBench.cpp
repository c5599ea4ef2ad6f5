// An operator's live wall: the main view's 64-window split showing the sub
// streams of a generated recorder of 64 channels, beside a second main view
// in its 16-window split showing the main streams (1280 x 720) of 16 of them,
// every picture at 25 a second, in one window. Reports the picture rates a
// tile (lowest, median) of each kind, the client's own CPU time per shown
// (painted) picture, the simulator's encoding left out and printed apart,
// beside a plain loop that decodes the same streams' packets and scales each
// picture into a tile of the same size, run before and after the tiles; the
// GUI thread's CPU and its longest event-loop stall; and the resident memory
// every `sample` seconds over the run.
//
//   xvfb-run -a -s "-screen 0 2600x1200x24" LiveTilesBench [seconds] [sample seconds]   (60 10)

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "MainViewPage.h"
#include "MediaCore/Decoders.h"
#include "OrkaPlayWindow/StreamPlayWindow.h"
#include "PreviewLogical/PreviewSim.h"
#include "VexNetSDK/VexSim.h"
#include "bench/common/BenchController.h"
#include "bench/common/BenchLogic.h"
#include "bench/common/Installation.h"
#include "bench/common/PaintDelay.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/StallMeter.h"
#include "bench/common/StreamPackets.h"
#include "bench/common/Timing.h"

using namespace orka6300;

namespace {

constexpr int kSubTiles = 64;
constexpr int kMainTiles = 16;
constexpr int kSubSplit = 10;  // 64 windows
constexpr int kMainSplit = 6;  // 16 windows
constexpr int kMainStream = 0; // the play windows' stream types
constexpr int kSubStream = 1;

using BenchCommon::RunEvents;
using Engines = std::vector<PreviewLogical::CBasePreview*>;

// The simulator's encoding of every stream shown, in CPU nanoseconds.
long long EncodeNs()
{
    const std::string address = Installation::RecorderAddress(0);
    long long total = 0;
    for (int c = 1; c <= kSubTiles; ++c)
        total += std::max(0LL, VexSim::StreamEncodeNs(address, 8000, c, VEX_STREAM_SUB));
    for (int c = 1; c <= kMainTiles; ++c)
        total += std::max(0LL, VexSim::StreamEncodeNs(address, 8000, c, VEX_STREAM_MAIN));
    return total;
}

std::vector<long long> Counts(const Engines& engines, bool painted)
{
    std::vector<long long> out;
    for (PreviewLogical::CBasePreview* e : engines)
        out.push_back(painted ? PreviewSim::FramesPainted(*e) : PreviewSim::FramesDecoded(*e));
    return out;
}

long long Sum(const std::vector<long long>& before, const std::vector<long long>& after)
{
    long long total = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        total += after[i] - before[i];
    return total;
}

// The plain loop: the packets decoded and each picture converted straight
// to a tile-sized picture and drawn, as a paint shows it; CPU microseconds a
// picture. `fullSize`: converted whole, then scaled by the painter (the
// older way, printed for comparison).
double PlainUsPerPicture(const BenchCommon::Packets& packets, QSize tile, bool fullSize)
{
    MediaCore::CVideoDecoder decoder;
    decoder.OpenH264();
    MediaCore::CFrameScaler scaler;
    QImage target(tile, QImage::Format_RGB32);
    long long pictures = 0;
    const auto draw = [&](const QImage& picture, std::int64_t) {
        QPainter painter(&target);
        painter.drawImage(QRectF(target.rect()), picture, QRectF(picture.rect()));
        ++pictures;
    };
    const auto convert = [&](const MediaCore::CVideoFrame& frame, std::int64_t) {
        const QImage picture = scaler.Scale(frame, tile);
        QPainter painter(&target);
        painter.drawImage(QPointF(0, 0), picture);
        ++pictures;
    };
    const double cpu0 = BenchCommon::ThreadCpuSeconds();
    for (int round = 0; round < 3; ++round) {
        for (const auto& p : packets) {
            if (fullSize)
                decoder.Decode(p.data(), static_cast<int>(p.size()), 0, draw);
            else
                decoder.DecodeFrames(p.data(), static_cast<int>(p.size()), 0, convert);
        }
        decoder.Reset();
    }
    return pictures > 0 ? 1e6 * (BenchCommon::ThreadCpuSeconds() - cpu0) / pictures : 0;
}

struct Plain
{
    double subUs = 0;
    double mainUs = 0;
    double subFullUs = 0;
    double mainFullUs = 0;
};

Plain MeasurePlain(const BenchCommon::Packets& subPackets,
                   const BenchCommon::Packets& mainPackets, QSize subTile, QSize mainTile)
{
    return Plain{PlainUsPerPicture(subPackets, subTile, false), PlainUsPerPicture(mainPackets, mainTile, false),
                 PlainUsPerPicture(subPackets, subTile, true), PlainUsPerPicture(mainPackets, mainTile, true)};
}

void PrintRates(const char* what, const std::vector<long long>& before, const std::vector<long long>& after,
                double seconds)
{
    const std::vector<double> rates = BenchCommon::Rates(before, after, seconds);
    std::printf("  %s: painted a second a tile, lowest %.1f, median %.1f (goal: 25)\n", what, rates.front(),
                rates[rates.size() / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 60;
    const double sample = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 10;

    Installation::CBenchLogic logic("orka-livetiles-bench", Installation::Shape::OneRecorder(kSubTiles));
    if (!logic.Ok())
        return 1;
    Installation::CBenchController client(&app);
    const std::vector<int> cameras = Installation::OperatorCameras(client, kSubTiles);
    if (cameras.empty())
        return 1;
    const int login = client.controller->GetICameraByID(cameras.front())->GetLoginID();
    // About 260 pictures each.
    const BenchCommon::Packets subPackets = BenchCommon::RecordVideoPackets(login, 1, VEX_STREAM_SUB, 10.5);
    const BenchCommon::Packets mainPackets = BenchCommon::RecordVideoPackets(login, 1, VEX_STREAM_MAIN, 10.5);

    const long startKB = BenchCommon::ResidentKB();
    std::vector<std::pair<double, long>> memory;
    QSize subTile, mainTile;
    Plain before, after;
    double clientUs = 0, encodeUs = 0, plainUs = 0, plainFullUs = 0;
    {
        QWidget wall;
        auto* row = new QHBoxLayout(&wall);
        row->setContentsMargins(0, 0, 0, 0);
        auto* subView = new MainView::CMainViewPage;
        auto* mainView = new MainView::CMainViewPage;
        row->addWidget(subView, 5);
        row->addWidget(mainView, 3);
        wall.resize(2600, 1150);
        wall.show();
        subView->GetSplitChooser()->setCurrentIndex(subView->GetSplitChooser()->findData(kSubSplit));
        mainView->GetSplitChooser()->setCurrentIndex(mainView->GetSplitChooser()->findData(kMainSplit));
        RunEvents(0.5);
        Engines subEngines, mainEngines;
        int previewing = 0;
        for (int i = 0; i < kSubTiles; ++i) {
            CStreamPlayWindow* window = subView->GetWindow(i);
            previewing += window->StartPreview(cameras[std::size_t(i)], kSubStream) ? 1 : 0;
            subEngines.push_back(window->GetLiveViewController()->GetPreviewEngine());
        }
        for (int i = 0; i < kMainTiles; ++i) {
            CStreamPlayWindow* window = mainView->GetWindow(i);
            previewing += window->StartPreview(cameras[std::size_t(i)], kMainStream) ? 1 : 0;
            mainEngines.push_back(window->GetLiveViewController()->GetPreviewEngine());
        }
        if (previewing != kSubTiles + kMainTiles)
            std::fprintf(stderr, "only %d of %d tiles preview\n", previewing, kSubTiles + kMainTiles);
        subTile = subView->GetWindow(0)->GetLiveViewWidget()->size();
        mainTile = mainView->GetWindow(0)->GetLiveViewWidget()->size();

        // The plain loop before the tiles are measured (and after): the same machine load on both sides.
        before = MeasurePlain(subPackets, mainPackets, subTile, mainTile);
        RunEvents(3); // encoders and decoders settle
        const auto sub0 = Counts(subEngines, true), main0 = Counts(mainEngines, true);
        const auto subDecoded0 = Counts(subEngines, false), mainDecoded0 = Counts(mainEngines, false);
        const double cpu0 = BenchCommon::CpuSeconds();
        const double gui0 = BenchCommon::ThreadCpuSeconds();
        const long long encode0 = EncodeNs();
        BenchCommon::CStallMeter stalls;
        const auto wall0 = BenchCommon::Clock::now();
        for (double done = 0; done < seconds;) {
            const double step = std::min(sample, seconds - done);
            RunEvents(step);
            done += step;
            memory.emplace_back(done, BenchCommon::ResidentKB());
        }
        const double wallSeconds = BenchCommon::MsSince(wall0) / 1000;
        const double longestStall = stalls.Longest();
        const double gui = BenchCommon::ThreadCpuSeconds() - gui0;
        const double encode = (EncodeNs() - encode0) / 1e9;
        const double cpu = BenchCommon::CpuSeconds() - cpu0 - encode;
        const auto sub1 = Counts(subEngines, true), main1 = Counts(mainEngines, true);
        const long long subShown = Sum(sub0, sub1), mainShown = Sum(main0, main1);
        const long long decoded =
            Sum(subDecoded0, Counts(subEngines, false)) + Sum(mainDecoded0, Counts(mainEngines, false));
        after = MeasurePlain(subPackets, mainPackets, subTile, mainTile);
        const long long shown = std::max(1LL, subShown + mainShown);
        clientUs = 1e6 * cpu / shown;
        encodeUs = 1e6 * encode / shown;
        // The plain loop's cost of the same mix of pictures, its two runs averaged.
        plainUs = (subShown * (before.subUs + after.subUs) / 2 + mainShown * (before.mainUs + after.mainUs) / 2) /
                  shown;
        plainFullUs = (subShown * (before.subFullUs + after.subFullUs) / 2 +
                       mainShown * (before.mainFullUs + after.mainFullUs) / 2) /
                      shown;

        std::printf("%d sub-stream tiles of %dx%d and %d main-stream tiles of %dx%d for %.0f s; load %.1f\n",
                    kSubTiles, subTile.width(), subTile.height(), kMainTiles, mainTile.width(), mainTile.height(),
                    wallSeconds, BenchCommon::LoadAverage());
        PrintRates("sub streams", sub0, sub1, wallSeconds);
        PrintRates("main streams", main0, main1, wallSeconds);
        std::printf("  pictures shown %lld (decoded %lld); client CPU %.2f cores, the simulator's encoding %.2f "
                    "cores apart\n",
                    subShown + mainShown, decoded, cpu / wallSeconds, encode / wallSeconds);
        std::printf("  GUI thread: CPU %.2f cores (%.0f us a shown picture), longest event-loop stall %.1f ms\n",
                    gui / wallSeconds, 1e6 * gui / shown, longestStall);
        subView->StopAll();
        mainView->StopAll();
        RunEvents(1);
    }
    std::printf("plain decode-and-scale loop (converted straight to the tile's size), CPU a picture: sub %.0f|%.0f us, "
                "main %.0f|%.0f us (before|after)\n",
                before.subUs, after.subUs, before.mainUs, after.mainUs);
    std::printf("  the same converted whole, then scaled by the painter: sub %.0f|%.0f us, main %.0f|%.0f us\n",
                before.subFullUs, after.subFullUs, before.mainFullUs, after.mainFullUs);
    std::printf("client's own CPU a shown picture %.0f us, the plain loop's for the same pictures %.0f us: %.2fx "
                "(goal: 2x; %.2fx the loop converting whole pictures, %.0f us); the simulator's encoding %.0f us a "
                "shown picture, left out\n",
                clientUs, plainUs, plainUs > 0 ? clientUs / plainUs : 0,
                plainFullUs > 0 ? clientUs / plainFullUs : 0, plainFullUs, encodeUs);
    std::printf("resident memory: %ld MB before the tiles;", startKB / 1024);
    for (const auto& m : memory)
        std::printf(" %.0f s %ld MB;", m.first, m.second / 1024);
    if (memory.size() > 1)
        std::printf(" from the first sample to the last %+.1f %%",
                    100.0 * (memory.back().second - memory.front().second) / memory.front().second);
    std::printf("\nmachine load (1-minute average) %.1f\n", BenchCommon::LoadAverage());
    CPublicClientController::DeleteInstance();
    return 0;
}
