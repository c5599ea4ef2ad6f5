// Instant playback, "Playback" > "1min", in one window of the main view's
// 16-window split while the 15 others show their cameras live, on a generated
// recorder whose channel 16 records in 10-minute files (the file being
// recorded began `minutes` before). Beside it, in the same run and in turn
// (who goes first alternating from round to round), the plain engine (the
// playback engine's camera playback on a bare widget) opens the same file at
// the same time. Each run starts on an empty record cache, so the simulated
// recorder encodes what is read.
//
// Reports per round and as medians over the rounds: the longest stall of the
// GUI thread's event loop from the start until 3 s after the first picture
// (goal: under 50 ms), the time to the first picture, and the on-screen time
// against the one asked; the live windows' painted pictures a second meanwhile
// (lowest); and, apart, what the simulated recorder spends on encoding one piece.
//
//   xvfb-run -a -s "-screen 0 1600x1200x24" InstantPlaybackBench [rounds, default 4] [minutes, default 9.9]

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Base/TimeUtil.h"
#include "MainViewPage.h"
#include "OrkaPlayWindow/Playback/InstantPlaybackDisplayWnd.h"
#include "OrkaPlayWindow/LiveView/LiveViewMenuMgr.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "OrkaPlayWindow/controller/Playback/InstantPlaybackController.h"
#include "OrkaPlayWindow/controller/Search/SearchFileController.h"
#include "PlaybackLogical/BasePlayback.h"
#include "PlaybackLogical/SearchFile.h"
#include "PreviewLogical/PreviewSim.h"
#include "VexNetSDK/VexMedia.h"
#include "VexNetSDK/VexSim.h"
#include "bench/common/BenchController.h"
#include "bench/common/BenchLogic.h"
#include "bench/common/Installation.h"
#include "bench/common/PaintDelay.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/StallMeter.h"
#include "bench/common/Timing.h"
#include "logical/View/View.h"

using namespace orka6300;
using BenchCommon::Clock;
using BenchCommon::Ms;
using BenchCommon::WaitFor;

namespace {

constexpr int kWindows = 16;
constexpr int kPlayed = kWindows - 1; // the window, and the channel less one, played back
constexpr int kSpan = 60;             // "1min"

struct Round
{
    double stallMs = 0;
    double firstPictureMs = -1;
    long long shownOff = 0; // the first on-screen time less the one asked (s)
    double liveLowest = 0;  // pictures painted a second by the slowest live window
};

// Runs the event loop until `shown` gives a time (the first picture), then 3 s more.
Round Measure(BenchCommon::CStallMeter& stall, const std::function<void()>& start,
              const std::function<long long()>& shown, const std::vector<PreviewLogical::CBasePreview*>& live,
              long long asked)
{
    Round r;
    std::vector<long long> painted0;
    for (PreviewLogical::CBasePreview* e : live)
        painted0.push_back(PreviewSim::FramesPainted(*e));
    stall.Reset();
    const Clock::time_point t0 = Clock::now();
    start();
    if (WaitFor([&] { return shown() >= 0; }, 60000)) {
        r.firstPictureMs = Ms(Clock::now() - t0);
        r.shownOff = shown() - asked;
    }
    BenchCommon::RunEvents(3);
    r.stallMs = stall.Longest();
    const double wall = Ms(Clock::now() - t0) / 1000;
    r.liveLowest = 1e9;
    for (size_t i = 0; i < live.size(); ++i)
        r.liveLowest = std::min(r.liveLowest, (PreviewSim::FramesPainted(*live[i]) - painted0[i]) / wall);
    return r;
}

void Print(const char* what, const char* round, const Round& r)
{
    std::printf("%-30s %6s %10.1f %12.1f %8lld %12.1f %5.1f\n", what, round, r.stallMs, r.firstPictureMs, r.shownOff,
                r.liveLowest, BenchCommon::LoadAverage());
    std::fflush(stdout);
}

// Each figure's median over the rounds.
Round Medians(const std::vector<Round>& rounds)
{
    std::vector<double> stall, first, off, live;
    for (const Round& r : rounds) {
        stall.push_back(r.stallMs);
        first.push_back(r.firstPictureMs);
        off.push_back(double(r.shownOff));
        live.push_back(r.liveLowest);
    }
    using BenchCommon::Median;
    return Round{Median(stall), Median(first), static_cast<long long>(Median(off)), Median(live)};
}

// What the simulated recorder spends on one piece of the file, on an empty cache.
double PieceEncodeMs(int login, const std::string& name, const std::string& cache)
{
    VexSim::SetRecordCache(cache, 512ULL << 20);
    char path[1024] = {};
    const Clock::time_point t0 = Clock::now();
    VEX_RecordPiece(login, name.c_str(), 0, path, sizeof(path));
    return Ms(Clock::now() - t0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    const double minutes = argc > 2 ? std::atof(argv[2]) : 9.9;

    Installation::CBenchLogic logic("InstantPlaybackBench", Installation::Shape::OneRecorder(kWindows));
    if (!logic.Ok())
        return 1;
    const std::string recorder = Installation::RecorderAddress(0);
    const std::filesystem::path caches = logic.Folder() / "bench-cache";
    {
        Installation::CBenchController client(&app);
        const std::vector<int> cameras = Installation::OperatorCameras(client, kWindows);
        if (cameras.empty())
            return 1;
        ICamera* played = client.controller->GetICameraByID(cameras[kPlayed]);
        const int channel = played->GetChannelNo();
        const long long since = Base::TimeUtil::Now() - static_cast<long long>(minutes * 60);
        VexSim::SetContinuousRecording(recorder, 8000, channel, since, 600);

        MainView::CMainViewPage view;
        view.resize(1600, 1100);
        view.show();
        int split = -1;
        for (int type = 0; type < 64 && split < 0; ++type)
            if (GetSplitWindowCount(type) == kWindows)
                split = type;
        view.GetSplitChooser()->setCurrentIndex(view.GetSplitChooser()->findData(split));
        BenchCommon::RunEvents(0.5);
        std::vector<PreviewLogical::CBasePreview*> live;
        for (int i = 0; i < kWindows; ++i) {
            view.PreviewCamera(i, cameras[i]);
            if (i != kPlayed)
                live.push_back(view.GetWindow(i)->GetLiveViewController()->GetPreviewEngine());
        }
        BenchCommon::RunEvents(3);
        BenchCommon::CStallMeter stall;
        BenchCommon::RunEvents(1);
        std::printf("%d windows (%d live), a file of %.1f minutes being recorded, %d cores\n", kWindows, kWindows - 1,
                    minutes, QThread::idealThreadCount());
        std::printf("%-30s %6s %10s %12s %8s %12s %5s\n", "", "round", "stall ms", "1st pic ms", "shown-",
                    "live pics/s", "load");
        std::printf("%-30s %6s %10s %12s %8s %12s %5s\n", "", "", "(<50)", "", "asked s", "lowest", "1 min");

        std::string fileName;
        QWidget bare;
        bare.resize(view.GetWindow(kPlayed)->size());
        bare.show();
        std::vector<Round> windowRounds, plainRounds;
        // The window, as the operator does it: "Playback" > "1min".
        const auto windowRun = [&](int round) {
            VexSim::SetRecordCache((caches / ("window-" + std::to_string(round))).string(), 512ULL << 20);
            CStreamPlayWindow* window = view.GetWindow(kPlayed);
            long long asked = 0;
            const Round page = Measure(
                stall,
                [&] {
                    asked = Base::TimeUtil::Now() - kSpan;
                    window->OnLiveViewActionTriggered(CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK, kSpan);
                },
                [&] {
                    OrkaPlayWindow::CInstantPlaybackDisplayWnd* display = window->GetInstantPlaybackWnd();
                    auto* c = display == nullptr
                                  ? nullptr
                                  : qobject_cast<OrkaPlayWindow::CInstantPlaybackController*>(display->GetController());
                    return c == nullptr ? -1LL : static_cast<long long>(c->GetOSDTime());
                },
                live, 0);
            windowRounds.push_back(Round{page.stallMs, page.firstPictureMs,
                                         page.firstPictureMs >= 0 ? page.shownOff - asked : 0, page.liveLowest});
            Print("window, Playback > 1min", std::to_string(round).c_str(), windowRounds.back());
            if (auto* display = window->GetInstantPlaybackWnd()) {
                auto* c = qobject_cast<OrkaPlayWindow::CInstantPlaybackController*>(display->GetController());
                std::vector<PlaybackLogical::CPlaybackFile*> files;
                if (c != nullptr && c->GetRecordFiles(files) && !files.empty())
                    fileName = files.front()->GetFileName();
            }
            view.PreviewCamera(kPlayed, cameras[kPlayed]); // back to live
            BenchCommon::RunEvents(1);
        };
        // The plain engine: the same file, the same span.
        const auto plainRun = [&](int round) {
            VexSim::SetRecordCache((caches / ("plain-" + std::to_string(round))).string(), 512ULL << 20);
            PlaybackLogical::CSearchFileCamera search;
            PlaybackLogical::CPlaybackCamera playback;
            long long asked = 0;
            const Round plain = Measure(
                stall,
                [&] {
                    asked = Base::TimeUtil::Now() - kSpan;
                    search.SearchRecordFiles(played, asked, asked + kSpan, 255, PlaybackLogical::LockedType::ALL, false,
                                             std::string());
                },
                [&] {
                    if (!playback.IsEnable()) {
                        std::vector<PlaybackLogical::CPlaybackFile*> files;
                        if (!search.GetFiles(files) || files.empty())
                            return -1LL;
                        playback.SetParams(bare.winId(), played, files);
                        playback.StartSequencePlayback(0, false);
                    }
                    return static_cast<long long>(playback.GetOSDTime());
                },
                live, 0);
            plainRounds.push_back(Round{plain.stallMs, plain.firstPictureMs,
                                        plain.firstPictureMs >= 0 ? plain.shownOff - asked : 0, plain.liveLowest});
            Print("plain engine, same file", std::to_string(round).c_str(), plainRounds.back());
            playback.StopPlayback(false);
            playback.DisableParams();
            BenchCommon::RunEvents(1);
        };
        for (int round = 1; round <= rounds; ++round)
            for (int turn = 0; turn < 2; ++turn)
                (turn + round) % 2 == 1 ? windowRun(round) : plainRun(round);
        Print("window, Playback > 1min", "median", Medians(windowRounds));
        Print("plain engine, same file", "median", Medians(plainRounds));
        if (!fileName.empty())
            std::printf("simulated recorder, apart: %.1f ms to encode one piece (2 s) of the file\n",
                        PieceEncodeMs(played->GetLoginID(), fileName, (caches / "apart").string()));
        view.StopAll();
        BenchCommon::RunEvents(1);
        CPublicClientController::DeleteInstance();
    }
    std::error_code ec;
    std::filesystem::remove_all(caches, ec);
    return 0;
}
