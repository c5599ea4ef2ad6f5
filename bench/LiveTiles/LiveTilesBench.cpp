// An operator's live wall: the main view's 64-window split showing the sub
// streams of a generated recorder of 64 channels, beside a second main view
// in its 16-window split (or another square split of `main tiles`) showing
// the main streams of as many of them in tiles of the main stream's own size
// (1280 x 720, the view sized to fit), every picture at 25 a second, in one
// window. Reports the picture rates a
// tile (lowest, median) of each kind beside what the simulated cameras made
// of the same streams (they aim at 25 a second, and fall short of it on a
// busy machine) and the share of those painted, the client's own CPU time per shown
// (painted) picture, the simulator's encoding left out and printed apart,
// beside a plain loop that decodes the same 80 streams' packets, a picture of
// each in turn, and scales each picture into a tile of the same size, run
// before and after the tiles (the lower taken: the first pass pays for
// memory touched the first time); the GUI thread's CPU and its longest event-loop
// stall; and the resident memory every `sample` seconds over the run. The
// simulated cameras stand in for machines of their own: their encoders run
// at the lowest priority, so that they do not take the client's share of
// the processor (they took three times the client's, and the GUI thread
// painted one picture in three).
//
//   xvfb-run -a -s "-screen 0 7200x3200x24" LiveTilesBench [seconds] [sample seconds] [main tiles]   (60 10 16)

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Base/MallocArenas.h"
#include "MainViewPage.h"
#include "MediaCore/Decoders.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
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
#include "logical/View/SplitWindowCount.h"

using namespace orka6300;

namespace {

constexpr int kSubTiles = 64;
constexpr int kSubSplit = 10;  // 64 windows
constexpr int kMainStream = 0; // the play windows' stream types
constexpr int kSubStream = 1;
// The main stream's picture: its tiles show it at this size.
const QSize kMainPicture(1280, 720);
// The main tiles' count, set from the arguments.
int g_mainTiles = 16;

using BenchCommon::RunEvents;
using Engines = std::vector<PreviewLogical::CBasePreview*>;

// The simulator's encoding of every stream shown, in CPU nanoseconds.
long long EncodeNs()
{
    const std::string address = Installation::RecorderAddress(0);
    long long total = 0;
    for (int c = 1; c <= kSubTiles; ++c)
        total += std::max(0LL, VexSim::StreamEncodeNs(address, 8000, c, VEX_STREAM_SUB));
    for (int c = 1; c <= g_mainTiles; ++c)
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

// The plain loop's work: a stream's packets decoded, each picture converted
// straight to a tile-sized picture and drawn, as a paint shows it.
class CPlainDecoder
{
public:
    explicit CPlainDecoder(QSize tile) : m_target(tile, QImage::Format_RGB32) { m_decoder.OpenH264(); }

    void Decode(const std::vector<std::uint8_t>& packet)
    {
        m_decoder.DecodeFrames(packet.data(), static_cast<int>(packet.size()), 0,
                               [this](const MediaCore::CVideoFrame& frame, std::int64_t) {
                                   const QImage picture = m_scaler.Scale(frame, m_target.size());
                                   QPainter painter(&m_target);
                                   painter.drawImage(QPointF(0, 0), picture);
                                   ++m_pictures;
                               });
    }
    // From the first packet (a key frame) again.
    void Reset() { m_decoder.Reset(); }
    long long Pictures() const { return m_pictures; }

private:
    MediaCore::CVideoDecoder m_decoder;
    MediaCore::CFrameScaler m_scaler;
    QImage m_target;
    long long m_pictures = 0;
};

// CPU microseconds a picture of each kind.
struct PlainUs
{
    double sub = 0;
    double main = 0;
};

// The goal's baseline: the packets of every stream the tiles show decoded in
// turn, a picture of each stream at a time, as the client's stream threads
// take them (the same cache pressure), back to back (no thread wakes, no
// waiting), on the GUI thread.
PlainUs InterleavedUs(const std::vector<BenchCommon::Packets>& streams, QSize subTile, QSize mainTile)
{
    std::vector<std::unique_ptr<CPlainDecoder>> decoders;
    std::size_t longest = 0;
    for (std::size_t s = 0; s < streams.size(); ++s) {
        decoders.push_back(std::make_unique<CPlainDecoder>(s < kSubTiles ? subTile : mainTile));
        longest = std::max(longest, streams[s].size());
    }
    double cpu[2] = {};
    long long pictures[2] = {};
    for (std::size_t i = 0; i < longest; ++i) {
        for (std::size_t s = 0; s < streams.size(); ++s) {
            if (i >= streams[s].size())
                continue;
            const int kind = s < kSubTiles ? 0 : 1;
            const long long before = decoders[s]->Pictures();
            const double cpu0 = BenchCommon::ThreadCpuSeconds();
            decoders[s]->Decode(streams[s][i]);
            cpu[kind] += BenchCommon::ThreadCpuSeconds() - cpu0;
            pictures[kind] += decoders[s]->Pictures() - before;
        }
    }
    return PlainUs{pictures[0] > 0 ? 1e6 * cpu[0] / pictures[0] : 0, pictures[1] > 0 ? 1e6 * cpu[1] / pictures[1] : 0};
}

// One stream's packets back to back (three passes, its pictures alone in the
// caches), on the GUI thread; printed beside.
double OneStreamUs(const BenchCommon::Packets& packets, QSize tile)
{
    CPlainDecoder plain(tile);
    const double cpu0 = BenchCommon::ThreadCpuSeconds();
    for (int round = 0; round < 3; ++round) {
        for (const auto& p : packets)
            plain.Decode(p);
        plain.Reset();
    }
    return plain.Pictures() > 0 ? 1e6 * (BenchCommon::ThreadCpuSeconds() - cpu0) / plain.Pictures() : 0;
}

// The pictures the simulated cameras made of the shown streams (channel,
// stream type), from..to of them: the frames their encoders made.
std::vector<long long> Made(const std::vector<std::pair<int, int>>& streams, std::size_t from, std::size_t to)
{
    const std::string address = Installation::RecorderAddress(0);
    std::vector<long long> out;
    for (std::size_t i = from; i < to; ++i)
        out.push_back(std::max(0LL, VexSim::StreamFrames(address, 8000, streams[i].first, streams[i].second)));
    return out;
}

// Painted beside made: a tile can paint no more than its camera makes, which
// on a busy machine falls short of its 25 a second.
void PrintRates(const char* what, const std::vector<long long>& painted0, const std::vector<long long>& painted1,
                const std::vector<long long>& made0, const std::vector<long long>& made1, double seconds)
{
    const std::vector<double> painted = BenchCommon::Rates(painted0, painted1, seconds);
    const std::vector<double> made = BenchCommon::Rates(made0, made1, seconds);
    std::vector<double> shares;
    for (std::size_t i = 0; i < painted0.size(); ++i) {
        const long long m = made1[i] - made0[i];
        shares.push_back(m > 0 ? 100.0 * double(painted1[i] - painted0[i]) / double(m) : 0);
    }
    std::sort(shares.begin(), shares.end());
    std::printf("  %s: painted a second a tile, lowest %.1f, median %.1f; the simulated cameras made lowest %.1f, "
                "median %.1f (they aim at 25); painted of what its camera made, a tile: lowest %.1f %%, median %.1f "
                "%% (goal: 100 %%)\n",
                what, painted.front(), painted[painted.size() / 2], made.front(), made[made.size() / 2], shares.front(),
                shares[shares.size() / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    Base::BoundMallocArenas(); // as the client does
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 60;
    const double sample = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 10;
    g_mainTiles = argc > 3 ? std::max(1, std::atoi(argv[3])) : 16;
    const int mainSide = int(std::lround(std::sqrt(double(g_mainTiles))));
    int mainSplit = -1;
    for (int type = 0; type <= 10; ++type)
        if (GetSplitWindowCount(type) == g_mainTiles)
            mainSplit = type;
    if (mainSplit < 0 || mainSide * mainSide != g_mainTiles || g_mainTiles > kSubTiles) {
        std::fprintf(stderr, "main tiles: 1, 4, 9, 16, 25, 36 or 64\n");
        return 2;
    }

    Installation::CBenchLogic logic("orka-livetiles-bench", Installation::Shape::OneRecorder(kSubTiles));
    if (!logic.Ok())
        return 1;
    Installation::CBenchController client(&app);
    const std::vector<int> cameras = Installation::OperatorCameras(client, kSubTiles);
    if (cameras.empty())
        return 1;
    const int login = client.controller->GetICameraByID(cameras.front())->GetLoginID();
    VexSim::SetStreamNice(19);
    // The streams the tiles show, about 160 pictures each, recorded at once.
    std::vector<std::pair<int, int>> shownStreams;
    for (int i = 0; i < kSubTiles + g_mainTiles; ++i)
        shownStreams.emplace_back(
            client.controller->GetICameraByID(cameras[std::size_t(i % kSubTiles)])->GetChannelNo(),
            i < kSubTiles ? VEX_STREAM_SUB : VEX_STREAM_MAIN);
    const std::vector<BenchCommon::Packets> packets = BenchCommon::RecordVideoPackets(login, shownStreams, 6.5);
    const auto longest = [&](std::size_t from, std::size_t to) {
        return std::max_element(packets.begin() + long(from), packets.begin() + long(to),
                                [](const auto& a, const auto& b) { return a.size() < b.size(); });
    };
    const auto longestSub = longest(0, kSubTiles), longestMain = longest(kSubTiles, packets.size());

    const long startKB = BenchCommon::ResidentKB();
    std::vector<std::pair<double, long>> memory;
    QSize subTile, mainTile;
    PlainUs plain[2], oneStream[2]; // before and after the tiles
    double clientUs = 0, encodeUs = 0, plainUs = 0, oneStreamUs = 0;
    {
        QWidget wall;
        auto* row = new QHBoxLayout(&wall);
        row->setContentsMargins(0, 0, 0, 0);
        auto* subView = new MainView::CMainViewPage;
        auto* mainView = new MainView::CMainViewPage;
        row->addWidget(subView);
        row->addWidget(mainView);
        subView->setFixedSize(1625, 1150);
        QSize mainSize(mainSide * kMainPicture.width() + 100, mainSide * kMainPicture.height() + 200);
        mainView->setFixedSize(mainSize);
        wall.show();
        subView->GetSplitChooser()->setCurrentIndex(subView->GetSplitChooser()->findData(kSubSplit));
        mainView->GetSplitChooser()->setCurrentIndex(mainView->GetSplitChooser()->findData(mainSplit));
        RunEvents(0.5);
        // The main view grown or shrunk until its tiles show the main stream's picture at its size.
        for (int fit = 0; fit < 5; ++fit) {
            const QSize tile = mainView->GetWindow(0)->GetLiveViewWidget()->size();
            if (tile == kMainPicture)
                break;
            mainSize += QSize((kMainPicture.width() - tile.width()) * mainSide,
                              (kMainPicture.height() - tile.height()) * mainSide);
            mainView->setFixedSize(mainSize);
            RunEvents(0.5);
        }
        Engines subEngines, mainEngines;
        int previewing = 0;
        for (int i = 0; i < kSubTiles; ++i) {
            CStreamPlayWindow* window = subView->GetWindow(i);
            previewing += window->StartPreview(cameras[std::size_t(i)], kSubStream) ? 1 : 0;
            subEngines.push_back(window->GetLiveViewController()->GetPreviewEngine());
        }
        for (int i = 0; i < g_mainTiles; ++i) {
            CStreamPlayWindow* window = mainView->GetWindow(i);
            previewing += window->StartPreview(cameras[std::size_t(i)], kMainStream) ? 1 : 0;
            mainEngines.push_back(window->GetLiveViewController()->GetPreviewEngine());
        }
        if (previewing != kSubTiles + g_mainTiles)
            std::fprintf(stderr, "only %d of %d tiles preview\n", previewing, kSubTiles + g_mainTiles);
        subTile = subView->GetWindow(0)->GetLiveViewWidget()->size();
        mainTile = mainView->GetWindow(0)->GetLiveViewWidget()->size();

        // The plain loops before the tiles are measured and after: the same machine load on both sides.
        const auto measurePlain = [&](int when) {
            plain[when] = InterleavedUs(packets, subTile, mainTile);
            oneStream[when] = PlainUs{OneStreamUs(*longestSub, subTile), OneStreamUs(*longestMain, mainTile)};
        };
        measurePlain(0);
        RunEvents(3); // encoders and decoders settle
        const auto sub0 = Counts(subEngines, true), main0 = Counts(mainEngines, true);
        const auto subMade0 = Made(shownStreams, 0, kSubTiles),
                   mainMade0 = Made(shownStreams, kSubTiles, shownStreams.size());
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
        const auto subMade1 = Made(shownStreams, 0, kSubTiles),
                   mainMade1 = Made(shownStreams, kSubTiles, shownStreams.size());
        const long long subShown = Sum(sub0, sub1), mainShown = Sum(main0, main1);
        const long long decoded =
            Sum(subDecoded0, Counts(subEngines, false)) + Sum(mainDecoded0, Counts(mainEngines, false));
        measurePlain(1);
        const long long shown = std::max(1LL, subShown + mainShown);
        clientUs = 1e6 * cpu / shown;
        encodeUs = 1e6 * encode / shown;
        // The plain loops' cost of the same mix of pictures, the lower of their two runs.
        const auto lower = [](double a, double b) { return a > 0 && b > 0 ? std::min(a, b) : std::max(a, b); };
        const auto mix = [&](const PlainUs* us) {
            return (subShown * lower(us[0].sub, us[1].sub) + mainShown * lower(us[0].main, us[1].main)) / shown;
        };
        plainUs = mix(plain);
        oneStreamUs = mix(oneStream);

        std::printf("%d sub-stream tiles of %dx%d and %d main-stream tiles of %dx%d for %.0f s; load %.1f\n", kSubTiles,
                    subTile.width(), subTile.height(), g_mainTiles, mainTile.width(), mainTile.height(), wallSeconds,
                    BenchCommon::LoadAverage());
        PrintRates("sub streams", sub0, sub1, subMade0, subMade1, wallSeconds);
        PrintRates("main streams", main0, main1, mainMade0, mainMade1, wallSeconds);
        std::printf("  pictures shown %lld (decoded %lld); client CPU %.2f cores, the simulator's encoding %.2f "
                    "cores apart (at the lowest priority)\n",
                    subShown + mainShown, decoded, cpu / wallSeconds, encode / wallSeconds);
        std::printf("  GUI thread: CPU %.2f cores (%.0f us a shown picture), longest event-loop stall %.1f ms\n",
                    gui / wallSeconds, 1e6 * gui / shown, longestStall);
        subView->StopAll();
        mainView->StopAll();
        RunEvents(1);
    }
    std::printf("plain decode-and-scale loop over the same %d streams' packets, a picture of each in turn, converted "
                "straight to the tile's size, CPU a picture: sub %.0f|%.0f us, main %.0f|%.0f us (before|after; the "
                "lower taken)\n",
                kSubTiles + g_mainTiles, plain[0].sub, plain[1].sub, plain[0].main, plain[1].main);
    std::printf("client's own CPU a shown picture %.0f us, the plain loop's for the same pictures %.0f us: %.2fx "
                "(goal: 2x); the simulator's encoding %.0f us a shown picture, left out\n",
                clientUs, plainUs, plainUs > 0 ? clientUs / plainUs : 0, encodeUs);
    std::printf("  one stream's packets alone (its pictures alone in the caches): sub %.0f|%.0f us, main %.0f|%.0f us; "
                "the client against it %.2fx\n",
                oneStream[0].sub, oneStream[1].sub, oneStream[0].main, oneStream[1].main,
                oneStreamUs > 0 ? clientUs / oneStreamUs : 0);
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
