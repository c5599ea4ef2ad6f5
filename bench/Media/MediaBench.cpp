// N live sub streams (352 x 288, 25 pictures a second) of a simulated
// recorder through the preview engine, decoded and drawn into an N-way grid
// of widgets, N = 1, 16, 36, 64. Reports per stream the decoded and the
// painted picture rates (lowest, median), decoded pictures per second of
// process CPU time without the simulator's encoding (per core), the delay
// from a picture's arrival from the device to the end of its paint (median,
// 99th percentile) and the resident memory; then 64 streams for `minutes`
// minutes with the memory after the first and the last minute.
// The baseline, measured in the same run: the same stream's packets,
// recorded once, decoded and converted in a plain loop on one thread.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" MediaBench [seconds per run, default 20] [minutes, default 10]

#include "Base/MallocArenas.h"
#include "MediaCore/Decoders.h"
#include "bench/common/PaintDelay.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/StreamPackets.h"
#include "MediaCore/VideoSurface.h"
#include "PreviewLogical/PreviewSim.h"
#include "VexNetSDK/VexSim.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QGridLayout>
#include <QUuid>
#include <QWidget>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char* const kAddr = "127.0.0.91";
constexpr int kChannels = 64;

using BenchCommon::CpuSeconds;

long ResidentMB() { return BenchCommon::ResidentKB() / 1024; }

long long EncodeNs()
{
    long long total = 0;
    for (int c = 1; c <= kChannels; ++c)
        total += std::max(0LL, VexSim::StreamEncodeNs(kAddr, 8000, c, VEX_STREAM_SUB));
    return total;
}

using BenchCommon::Percentile;
using BenchCommon::Rates;
using BenchCommon::RunEvents;

class CGrid
{
public:
    CGrid(int login, int n)
    {
        const int side = static_cast<int>(std::ceil(std::sqrt(n)));
        m_window.setStyleSheet("background: black;");
        auto* grid = new QGridLayout(&m_window);
        grid->setSpacing(1);
        grid->setContentsMargins(0, 0, 0, 0);
        const QSize cell(1280 / side - 1, 960 / side - 1);
        for (int i = 0; i < n; ++i) {
            auto* w = new QWidget(&m_window);
            w->setFixedSize(cell);
            grid->addWidget(w, i / side, i % side);
            m_cells.push_back(w);
        }
        m_window.show();
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<PreviewSim::CChannelPreview>(login, i + 1, static_cast<unsigned>(i + 1));
            if (!p->StartPreview(m_cells[i]->winId(), VEX_STREAM_SUB))
                std::fprintf(stderr, "stream %d did not start\n", i + 1);
            m_previews.push_back(std::move(p));
        }
    }
    ~CGrid() { m_previews.clear(); }

    std::vector<long long> Decoded() const
    {
        std::vector<long long> out;
        for (const auto& p : m_previews)
            out.push_back(PreviewSim::FramesDecoded(*p));
        return out;
    }
    std::vector<long long> Painted() const
    {
        std::vector<long long> out;
        for (const auto& p : m_previews)
            out.push_back(PreviewSim::FramesPainted(*p));
        return out;
    }

private:
    QWidget m_window;
    std::vector<QWidget*> m_cells;
    std::vector<std::unique_ptr<PreviewSim::CChannelPreview>> m_previews;
};

// The baseline: one stream's packets decoded and converted in a plain loop.
double BaselinePicturesPerCpuSecond(int login)
{
    // About 260 pictures, five key frames.
    const BenchCommon::Packets packets = BenchCommon::RecordVideoPackets(login, 1, VEX_STREAM_SUB, 10.5);
    MediaCore::CVideoDecoder decoder;
    decoder.OpenH264();
    long long pictures = 0;
    const auto count = [&](const QImage&, int64_t) { ++pictures; };
    timespec a{}, b{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    for (int round = 0; round < 8; ++round) {
        for (const auto& p : packets)
            decoder.Decode(p.data(), static_cast<int>(p.size()), 0, count);
        decoder.Reset();
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    const double cpu = (b.tv_sec - a.tv_sec) + (b.tv_nsec - a.tv_nsec) / 1e9;
    return pictures / cpu;
}

} // namespace

int main(int argc, char** argv)
{
    Base::BoundMallocArenas(); // as the client does
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    const double minutes = argc > 2 ? std::atof(argv[2]) : 10;

    VEX_Init();
    VexSim::Device recorder;
    recorder.name = "Bench-64CH";
    recorder.address = kAddr;
    recorder.password = QUuid::createUuid().toString().toStdString();
    recorder.serial = "BENCH-MEDIA";
    recorder.channels = kChannels;
    recorder.subWidth = 352;
    recorder.subHeight = 288;
    recorder.audioChannels = 0;
    VexSim::AddDevice(recorder);
    VEX_DEVICEINFO_V30 info{};
    const int login = VEX_Login_V30(kAddr, 8000, recorder.userName.c_str(), recorder.password.c_str(), &info);
    if (login < 0) {
        std::fprintf(stderr, "no login\n");
        return 1;
    }
    BenchCommon::CPaintDelays::Install();

    const double baseline = BaselinePicturesPerCpuSecond(login);
    std::printf("baseline: one stream's packets decoded in a plain loop: %.0f pictures per CPU second\n", baseline);
    std::printf("%4s %22s %22s %16s %12s %22s %8s\n", "N", "decoded/s low|median", "painted/s low|median",
                "pictures/core/s", "cores used", "paint delay ms p50|p99", "RSS MB");
    for (int n : {1, 16, 36, 64}) {
        CGrid grid(login, n);
        RunEvents(3); // encoders and decoders settle
        BenchCommon::CPaintDelays::Clear();
        const auto decoded0 = grid.Decoded();
        const auto painted0 = grid.Painted();
        const double cpu0 = CpuSeconds();
        const long long encode0 = EncodeNs();
        const auto wall0 = std::chrono::steady_clock::now();
        RunEvents(seconds);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const double cpu = CpuSeconds() - cpu0 - (EncodeNs() - encode0) / 1e9;
        const auto decoded = Rates(decoded0, grid.Decoded(), wall);
        const auto painted = Rates(painted0, grid.Painted(), wall);
        double total = 0;
        for (double r : decoded)
            total += r * wall;
        const std::vector<double> delays = BenchCommon::CPaintDelays::Take();
        std::printf("%4d %10.1f|%-11.1f %10.1f|%-11.1f %16.0f %12.2f %10.1f|%-11.1f %8ld\n", n, decoded.front(),
                    decoded[decoded.size() / 2], painted.front(), painted[painted.size() / 2], total / cpu, cpu / wall,
                    Percentile(delays, 0.5) / 1000, Percentile(delays, 0.99) / 1000, ResidentMB());
        std::fflush(stdout);
    }

    if (minutes > 0) {
        CGrid grid(login, 64);
        RunEvents(60);
        const long first = ResidentMB();
        RunEvents(std::max(0.0, minutes * 60 - 60));
        const long last = ResidentMB();
        std::printf("64 streams: RSS after 1 min %ld MB, after %.0f min %ld MB (%+.1f %%)\n", first, minutes, last,
                    first > 0 ? 100.0 * (last - first) / first : 0.0);
    }
    VexSim::Reset();
    return 0;
}
