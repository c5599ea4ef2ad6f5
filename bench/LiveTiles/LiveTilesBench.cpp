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
// each in turn, and scales each picture into a tile of the same size. The
// two take turns, so that the machine's load weighs on both alike: the run
// is cut into periods of `sample` seconds, each followed by a whole pass of
// the plain loop on the GUI thread (the tiles' figures leave the passes
// out), and each period's ratio is printed with the load beside it. The
// plain loop's decoders and pictures are made once and warmed by a first
// pass, printed apart: memory touched the first time costs page faults,
// which a loaded machine makes many times dearer (a baseline made fresh for
// each pass grew with the load, and its ratio fell as the load rose). Also
// the GUI thread's CPU and its longest event-loop stall, the pictures a
// paint pass, the sleeps, preemptions and page faults a picture, and the
// resident memory every `sample` seconds. The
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

// The CPU nanoseconds of the engines' decoding threads so far.
long long DecoderCpuNs(const Engines& engines)
{
    long long total = 0;
    for (PreviewLogical::CBasePreview* e : engines)
        total += std::max(0LL, PreviewSim::DecoderCpuNs(*e));
    return total;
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

// Context switches, sleeps (voluntary) and preemptions (involuntary), and
// page faults (minor: memory touched the first time).
struct Switches
{
    long sleeps = 0;
    long preemptions = 0;
    long faults = 0;
};

// Of every thread of the process (who = RUSAGE_SELF) or of the calling one (RUSAGE_THREAD).
Switches SwitchesOf(int who)
{
    rusage u{};
    getrusage(who, &u);
    return Switches{u.ru_nvcsw, u.ru_nivcsw, u.ru_minflt};
}

// A pass of the plain loop: its CPU a picture, and this thread's preemptions
// and page faults a picture meanwhile.
struct PassFigures
{
    PlainUs us;
    double preemptions = 0;
    double faults = 0;
};

// The goal's baseline: the packets of every stream the tiles show decoded in
// turn, a picture of each stream at a time, as the client's stream threads
// take them (the same cache pressure), back to back (no thread wakes, no
// waiting), on the GUI thread: a whole pass over the recorded packets, from
// each stream's first (a key frame), between the tiles' periods, so that
// every pass does the same work.
class CPlainLoop
{
public:
    CPlainLoop(const std::vector<BenchCommon::Packets>& streams, QSize subTile, QSize mainTile) : m_streams(streams)
    {
        for (std::size_t s = 0; s < streams.size(); ++s)
            m_decoders.push_back(std::make_unique<CPlainDecoder>(s < kSubTiles ? subTile : mainTile));
    }

    // One pass; counted: added to the total.
    PassFigures Pass(bool counted)
    {
        double cpu[2] = {};
        long long pictures[2] = {};
        std::size_t longest = 0;
        for (std::size_t s = 0; s < m_streams.size(); ++s) {
            m_decoders[s]->Reset();
            longest = std::max(longest, m_streams[s].size());
        }
        const Switches before = SwitchesOf(RUSAGE_THREAD);
        for (std::size_t i = 0; i < longest; ++i) {
            for (std::size_t s = 0; s < m_streams.size(); ++s) {
                if (i >= m_streams[s].size())
                    continue;
                const int kind = s < kSubTiles ? 0 : 1;
                const long long was = m_decoders[s]->Pictures();
                const double cpu0 = BenchCommon::ThreadCpuSeconds();
                m_decoders[s]->Decode(m_streams[s][i]);
                cpu[kind] += BenchCommon::ThreadCpuSeconds() - cpu0;
                pictures[kind] += m_decoders[s]->Pictures() - was;
            }
        }
        const Switches after = SwitchesOf(RUSAGE_THREAD);
        for (int kind = 0; counted && kind < 2; ++kind) {
            m_cpu[kind] += cpu[kind];
            m_pictures[kind] += pictures[kind];
        }
        const double all = double(std::max(1LL, pictures[0] + pictures[1]));
        return PassFigures{Us(cpu, pictures), (after.preemptions - before.preemptions) / all,
                           (after.faults - before.faults) / all};
    }
    // Over the counted passes.
    PlainUs Total() const { return Us(m_cpu, m_pictures); }

private:
    static PlainUs Us(const double* cpu, const long long* pictures)
    {
        return PlainUs{pictures[0] > 0 ? 1e6 * cpu[0] / pictures[0] : 0,
                       pictures[1] > 0 ? 1e6 * cpu[1] / pictures[1] : 0};
    }

    const std::vector<BenchCommon::Packets>& m_streams;
    std::vector<std::unique_ptr<CPlainDecoder>> m_decoders;
    double m_cpu[2] = {};
    long long m_pictures[2] = {};
};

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

// Each tile's count over the periods.
void AddDeltas(std::vector<long long>& sum, const std::vector<long long>& before, const std::vector<long long>& after)
{
    sum.resize(before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        sum[i] += after[i] - before[i];
}

// Painted beside made: a tile can paint no more than its camera makes, which
// on a busy machine falls short of its 25 a second.
void PrintRates(const char* what, const std::vector<long long>& painted, const std::vector<long long>& made,
                double seconds)
{
    const std::vector<long long> none(painted.size(), 0);
    const std::vector<double> paintedRates = BenchCommon::Rates(none, painted, seconds);
    const std::vector<double> madeRates = BenchCommon::Rates(none, made, seconds);
    std::vector<double> shares;
    for (std::size_t i = 0; i < painted.size(); ++i)
        shares.push_back(made[i] > 0 ? 100.0 * double(painted[i]) / double(made[i]) : 0);
    std::sort(shares.begin(), shares.end());
    std::printf("  %s: painted a second a tile, lowest %.1f, median %.1f; the simulated cameras made lowest %.1f, "
                "median %.1f (they aim at 25); painted of what its camera made, a tile: lowest %.1f %%, median %.1f "
                "%% (goal: 100 %%)\n",
                what, paintedRates.front(), paintedRates[paintedRates.size() / 2], madeRates.front(),
                madeRates[madeRates.size() / 2], shares.front(), shares[shares.size() / 2]);
}

// Counts the paint passes of a window: each paints every tile due at once.
class CPaintPasses : public QObject
{
public:
    explicit CPaintPasses(QWidget& window) { window.installEventFilter(this); }
    long long Count() const { return m_passes; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++m_passes;
        return false;
    }

private:
    long long m_passes = 0;
};

// One period of the tiles and the plain loop's pass after it, with the machine's load.
struct Period
{
    double load = 0;        // the 1-minute average at the period's end
    double clientUs = 0;    // the client's own CPU a shown picture
    double guiUs = 0;       // of that, the GUI thread's
    double decoderUs = 0;   // of that, the decoding threads'
    long long notShown = 0; // pictures decoded but not shown
    double perPass = 0;     // pictures painted a paint pass
    double shownShare = 0;  // painted of decoded, %
    double sleeps = 0;      // the process's threads' sleeps a shown picture (the encoders' with them)
    double preemptions = 0; // their preemptions
    double faults = 0;      // their page faults
    double plainUs = 0;     // the pass's CPU for the same mix of pictures
    PassFigures plain;
    double Ratio() const { return plainUs > 0 ? clientUs / plainUs : 0; }
};

// How the ratio moves with the load over the periods: the least-squares slope
// of the ratio against the load, per 10 of load; none when the loads were too alike.
bool RatioSlope(const std::vector<Period>& periods, double& perTen)
{
    double lo = 1e9, hi = -1e9, mx = 0, my = 0;
    for (const Period& p : periods) {
        lo = std::min(lo, p.load);
        hi = std::max(hi, p.load);
        mx += p.load;
        my += p.Ratio();
    }
    if (periods.size() < 3 || hi - lo < 5)
        return false;
    mx /= double(periods.size());
    my /= double(periods.size());
    double sxy = 0, sxx = 0;
    for (const Period& p : periods) {
        sxy += (p.load - mx) * (p.Ratio() - my);
        sxx += (p.load - mx) * (p.load - mx);
    }
    perTen = 10 * sxy / sxx;
    return true;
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
    std::vector<Period> periods;
    QSize subTile, mainTile;
    PlainUs oneStream[2]; // before and after the tiles
    double clientUs = 0, encodeUs = 0, plainUs = 0, oneStreamUs = 0;
    // Beside the ratio: the client's CPU a shown picture by its decoding threads and its GUI thread,
    // the decoding threads' cores and CPU a decoded picture, and the pictures decoded but not shown.
    double decoderUs = 0, guiUs = 0, decoderCores = 0, decoderUsDecoded = 0;
    long long shownAll = 0, decodedAll = 0;
    PlainUs plainTotal;
    PassFigures firstPass;
    double firstLoad = 0;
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

        CPlainLoop plain(packets, subTile, mainTile);
        firstPass = plain.Pass(false); // memory touched the first time: printed apart, not counted
        firstLoad = BenchCommon::LoadAverage();
        const auto pass = [&] {
            const PassFigures figures = plain.Pass(true);
            RunEvents(1); // the tiles catch up with the pictures that came meanwhile, not counted
            return figures;
        };
        oneStream[0] = PlainUs{OneStreamUs(*longestSub, subTile), OneStreamUs(*longestMain, mainTile)};
        RunEvents(3); // encoders and decoders settle
        CPaintPasses passes(wall);
        std::vector<long long> subPainted, mainPainted, subMade, mainMade;
        long long subShown = 0, mainShown = 0, decoded = 0;
        double cpu = 0, gui = 0, decoders = 0, encode = 0, wallSeconds = 0, longestStall = 0;
        // Periods of `sample` seconds of the tiles, each followed by a pass of the plain loop
        // (the GUI thread's events wait meanwhile; the tiles' figures leave the passes out).
        for (double done = 0; done < seconds;) {
            const double step = std::min(sample, seconds - done);
            const auto sub0 = Counts(subEngines, true), main0 = Counts(mainEngines, true);
            const auto subMade0 = Made(shownStreams, 0, kSubTiles),
                       mainMade0 = Made(shownStreams, kSubTiles, shownStreams.size());
            const auto subDecoded0 = Counts(subEngines, false), mainDecoded0 = Counts(mainEngines, false);
            const double cpu0 = BenchCommon::CpuSeconds();
            const double gui0 = BenchCommon::ThreadCpuSeconds();
            const long long decoders0 = DecoderCpuNs(subEngines) + DecoderCpuNs(mainEngines);
            const long long encode0 = EncodeNs();
            const long long passes0 = passes.Count();
            const Switches switches0 = SwitchesOf(RUSAGE_SELF);
            BenchCommon::CStallMeter stalls;
            const auto wall0 = BenchCommon::Clock::now();
            RunEvents(step);
            done += step;
            longestStall = std::max(longestStall, stalls.Longest());
            const double periodSeconds = BenchCommon::MsSince(wall0) / 1000;
            const double periodGui = BenchCommon::ThreadCpuSeconds() - gui0;
            const double periodDecoders = (DecoderCpuNs(subEngines) + DecoderCpuNs(mainEngines) - decoders0) / 1e9;
            const double periodEncode = (EncodeNs() - encode0) / 1e9;
            const double periodCpu = BenchCommon::CpuSeconds() - cpu0 - periodEncode;
            const long long periodPasses = passes.Count() - passes0;
            const Switches switches1 = SwitchesOf(RUSAGE_SELF);
            const auto sub1 = Counts(subEngines, true), main1 = Counts(mainEngines, true);
            AddDeltas(subPainted, sub0, sub1);
            AddDeltas(mainPainted, main0, main1);
            AddDeltas(subMade, subMade0, Made(shownStreams, 0, kSubTiles));
            AddDeltas(mainMade, mainMade0, Made(shownStreams, kSubTiles, shownStreams.size()));
            const long long periodSub = Sum(sub0, sub1), periodMain = Sum(main0, main1);
            const long long periodDecoded =
                Sum(subDecoded0, Counts(subEngines, false)) + Sum(mainDecoded0, Counts(mainEngines, false));
            memory.emplace_back(done, BenchCommon::ResidentKB());
            const double load = BenchCommon::LoadAverage();
            Period p;
            p.plain = pass();
            const PlainUs& us = p.plain.us;
            const long long shown = std::max(1LL, periodSub + periodMain);
            p.load = load;
            p.sleeps = double(switches1.sleeps - switches0.sleeps) / shown;
            p.preemptions = double(switches1.preemptions - switches0.preemptions) / shown;
            p.faults = double(switches1.faults - switches0.faults) / shown;
            p.clientUs = 1e6 * periodCpu / shown;
            p.guiUs = 1e6 * periodGui / shown;
            p.decoderUs = 1e6 * periodDecoders / shown;
            p.notShown = std::max(0LL, periodDecoded - (periodSub + periodMain));
            p.perPass = periodPasses > 0 ? double(periodSub + periodMain) / periodPasses : 0;
            p.shownShare = periodDecoded > 0 ? 100.0 * double(periodSub + periodMain) / periodDecoded : 0;
            p.plainUs = (periodSub * us.sub + periodMain * us.main) / shown;
            periods.push_back(p);
            subShown += periodSub;
            mainShown += periodMain;
            decoded += periodDecoded;
            cpu += periodCpu;
            gui += periodGui;
            decoders += periodDecoders;
            encode += periodEncode;
            wallSeconds += periodSeconds;
        }
        oneStream[1] = PlainUs{OneStreamUs(*longestSub, subTile), OneStreamUs(*longestMain, mainTile)};
        const long long shown = std::max(1LL, subShown + mainShown);
        clientUs = 1e6 * cpu / shown;
        encodeUs = 1e6 * encode / shown;
        decoderUs = 1e6 * decoders / shown;
        guiUs = 1e6 * gui / shown;
        decoderCores = wallSeconds > 0 ? decoders / wallSeconds : 0;
        decoderUsDecoded = decoded > 0 ? 1e6 * decoders / decoded : 0;
        shownAll = subShown + mainShown;
        decodedAll = decoded;
        // The plain loops' cost of the same mix of pictures.
        plainTotal = plain.Total();
        plainUs = (subShown * plainTotal.sub + mainShown * plainTotal.main) / shown;
        const auto lower = [](double a, double b) { return a > 0 && b > 0 ? std::min(a, b) : std::max(a, b); };
        oneStreamUs = (subShown * lower(oneStream[0].sub, oneStream[1].sub) +
                       mainShown * lower(oneStream[0].main, oneStream[1].main)) /
                      shown;

        std::printf("%d sub-stream tiles of %dx%d and %d main-stream tiles of %dx%d for %.0f s in %zu periods, each "
                    "followed by a pass of the plain loop; load %.1f\n",
                    kSubTiles, subTile.width(), subTile.height(), g_mainTiles, mainTile.width(), mainTile.height(),
                    wallSeconds, periods.size(), BenchCommon::LoadAverage());
        PrintRates("sub streams", subPainted, subMade, wallSeconds);
        PrintRates("main streams", mainPainted, mainMade, wallSeconds);
        std::printf("  pictures shown %lld (decoded %lld); client CPU %.2f cores, the simulator's encoding %.2f "
                    "cores apart (at the lowest priority)\n",
                    subShown + mainShown, decoded, cpu / wallSeconds, encode / wallSeconds);
        std::printf("  GUI thread: CPU %.2f cores (%.0f us a shown picture), longest event-loop stall %.1f ms (the "
                    "plain loop's passes left out)\n",
                    gui / wallSeconds, 1e6 * gui / shown, longestStall);
        subView->StopAll();
        mainView->StopAll();
        RunEvents(1);
    }
    std::printf("each period beside the plain loop's pass after it (CPU a picture), with the machine's load "
                "(1-minute average) at the period's end; the process's sleeps, preemptions and page faults a shown "
                "picture are its threads', the simulator's encoders with them:\n");
    for (std::size_t i = 0; i < periods.size(); ++i) {
        const Period& p = periods[i];
        std::printf("  period %zu, load %5.1f: client %4.0f us a shown picture (decoding threads %3.0f us, GUI thread "
                    "%3.0f us, %.1f pictures a paint pass, %.0f %% of the decoded shown, %lld decoded not shown; %.2f "
                    "sleeps, %.2f preemptions, %.1f page faults a picture), plain %4.0f us (sub %.0f, main %.0f; %.3f "
                    "preemptions, %.1f page faults a picture): %.2fx\n",
                    i + 1, p.load, p.clientUs, p.decoderUs, p.guiUs, p.perPass, p.shownShare, p.notShown, p.sleeps,
                    p.preemptions, p.faults, p.plainUs, p.plain.us.sub, p.plain.us.main, p.plain.preemptions,
                    p.plain.faults, p.Ratio());
    }
    std::printf("  the plain loop's first pass, on fresh decoders and pictures (not counted), load %.1f: sub %.0f us, "
                "main %.0f us, %.1f page faults a picture\n",
                firstLoad, firstPass.us.sub, firstPass.us.main, firstPass.faults);
    double perTen = 0;
    if (RatioSlope(periods, perTen))
        std::printf("  the ratio against the load over these periods: %+.2fx for each 10 of load more\n", perTen);
    else
        std::printf("  the ratio against the load: the periods' loads were too alike to say (compare runs)\n");
    std::printf("plain decode-and-scale loop over the same %d streams' packets, a picture of each in turn, converted "
                "straight to the tile's size, a pass between the periods, CPU a picture: sub %.0f us, main %.0f "
                "us\n",
                kSubTiles + g_mainTiles, plainTotal.sub, plainTotal.main);
    std::printf("client's own CPU a shown picture %.0f us, the plain loop's for the same pictures %.0f us: %.2fx "
                "(goal: 2x) at a load of %.1f to %.1f; the simulator's encoding %.0f us a shown picture, left out\n",
                clientUs, plainUs, plainUs > 0 ? clientUs / plainUs : 0,
                periods.empty() ? 0.0
                                : std::min_element(periods.begin(), periods.end(),
                                                   [](const Period& a, const Period& b) { return a.load < b.load; })
                                      ->load,
                periods.empty() ? 0.0
                                : std::max_element(periods.begin(), periods.end(),
                                                   [](const Period& a, const Period& b) { return a.load < b.load; })
                                      ->load,
                encodeUs);
    // What moves the ratio from run to run: the decoding threads' share, and decoding for pictures never shown.
    const long long notShown = std::max(0LL, decodedAll - shownAll);
    std::printf("  beside the ratio: the decoding threads %.0f us a shown picture (%.2f cores, %.0f us a decoded "
                "picture), the GUI thread %.0f us, the rest of the client %.0f us; decoded but not shown %lld of %lld "
                "pictures (%.1f %%), their decoding %.0f us a shown picture\n",
                decoderUs, decoderCores, decoderUsDecoded, guiUs, std::max(0.0, clientUs - decoderUs - guiUs), notShown,
                decodedAll, decodedAll > 0 ? 100.0 * double(notShown) / double(decodedAll) : 0.0,
                shownAll > 0 ? decoderUsDecoded * double(notShown) / double(shownAll) : 0.0);
    std::printf("  one stream's packets alone (its pictures alone in the caches): sub %.0f|%.0f us, main %.0f|%.0f us "
                "(before|after); the client against it %.2fx\n",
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
