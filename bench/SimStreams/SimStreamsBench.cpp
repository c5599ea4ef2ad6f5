// Live sub streams of the simulated devices: N streams watched at once
// (N = 1, 16, 64), each drawing, encoding H.264 and an AAC tone at 25
// pictures a second. Reports encoded pictures per second of process CPU time
// (per core), the cores used, the slowest stream's picture rate and the
// resident memory; the 64-stream run reports memory after its first and
// after its last minute (`minutes`, at least 2). The baseline: the same pictures drawn and encoded in a
// plain loop on one thread, without streams, pacing or viewers.
//
//   SimStreamsBench [seconds per run, default 20] [minutes of the 64 run, default 2]

#include "Base/MallocArenas.h"
#include "bench/common/ProcessStats.h"
#include "VexNetSDK/Media.h"
#include "VexNetSDK/VexMedia.h"
#include "VexNetSDK/VexSim.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

using BenchCommon::CpuSeconds;
using BenchCommon::ResidentKB;

namespace {

const char* const kAddr = "127.0.0.90";
constexpr int kChannels = 64;

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Counter
{
    std::atomic<long long> pictures{0};
};

void CountPicture(int, const VEX_STREAM_PACKET* p, void* user)
{
    if (p->nType == VEX_PACKET_VIDEO_H264)
        ++static_cast<Counter*>(user)->pictures;
}

// Pictures per CPU second of the plain draw-and-encode loop.
double Baseline(int seconds)
{
    using namespace VexSim::detail;
    ChannelSpec spec;
    spec.name = "Bench CH01";
    spec.width = 352;
    spec.height = 288;
    Painter painter(spec.width, spec.height);
    VideoEncoder encoder;
    ToneEncoder tone;
    if (!encoder.Open(spec.width, spec.height, false) || !tone.Open())
        return 0;
    const double cpu0 = CpuSeconds();
    const double wall0 = WallSeconds();
    long long frames = 0;
    long long bytes = 0;
    while (WallSeconds() - wall0 < seconds) {
        const int64_t t = 1765000000000LL + frames * kFrameMs;
        encoder.Encode(painter.Draw(spec, ViewState(), t), frames, frames == 0,
                       [&](const AVPacket& p) { bytes += p.size; });
        tone.EncodeUntil((frames + 1) * kFrameMs, [&](const std::vector<uint8_t>&, int64_t) {});
        ++frames;
    }
    return frames / (CpuSeconds() - cpu0);
}

void Run(int login, int n, int seconds, int minutes)
{
    std::vector<std::unique_ptr<Counter>> counters;
    std::vector<int> handles;
    for (int i = 0; i < n; ++i) {
        counters.push_back(std::make_unique<Counter>());
        handles.push_back(VEX_StreamStart(login, 1 + i, VEX_STREAM_SUB, CountPicture, counters.back().get()));
        if (handles.back() < 0) {
            std::printf("stream %d refused: %u\n", i + 1, VEX_GetLastError());
            return;
        }
    }
    std::this_thread::sleep_for(std::chrono::seconds(2)); // encoders opened, first key frames done
    std::vector<long long> start;
    for (const auto& c : counters)
        start.push_back(c->pictures);
    const double cpu0 = CpuSeconds();
    const double wall0 = WallSeconds();
    long memoryFirst = -1;
    const int total = minutes > 0 ? minutes * 60 : seconds;
    while (WallSeconds() - wall0 < total) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (minutes > 0 && memoryFirst < 0 && WallSeconds() - wall0 >= 60)
            memoryFirst = ResidentKB();
    }
    const double cpu = CpuSeconds() - cpu0;
    const double wall = WallSeconds() - wall0;
    long long frames = 0;
    long long slowest = -1;
    for (size_t i = 0; i < counters.size(); ++i) {
        const long long d = counters[i]->pictures - start[i];
        frames += d;
        slowest = slowest < 0 ? d : std::min(slowest, d);
    }
    std::printf("%3d sub streams: %7.0f pictures/s per core, %5.2f cores, slowest stream "
                "%5.2f pictures/s, resident %ld KB\n",
                n, frames / cpu, cpu / wall, slowest / wall, ResidentKB());
    if (minutes > 0)
        std::printf("    resident after 1 minute %ld KB, after %d minutes %ld KB (%+.1f %%)\n", memoryFirst, minutes,
                    ResidentKB(), 100.0 * (ResidentKB() - memoryFirst) / std::max(1L, memoryFirst));
    for (int h : handles)
        VEX_StreamStop(h);
}

} // namespace

int main(int argc, char** argv)
{
    Base::BoundMallocArenas(); // as the client does
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    // Two minutes at least: the first minute's memory is compared with a later one's.
    const int minutes = argc > 2 ? std::max(2, std::atoi(argv[2])) : 2;
    VexSim::Reset();
    VEX_Init();
    VexSim::Device d;
    d.name = "Bench";
    d.address = kAddr;
    d.password = "Bench.1";
    d.channels = kChannels;
    d.audioChannels = 1;
    VexSim::AddDevice(d);
    VEX_DEVICEINFO_V30 info{};
    const int login = VEX_Login_V30(kAddr, 8000, "admin", "Bench.1", &info);
    if (login < 0) {
        std::printf("login failed: %u\n", VEX_GetLastError());
        return 1;
    }
    std::printf("SimStreamsBench: 352 x 288 sub streams with sound, %u cores on this machine\n",
                std::thread::hardware_concurrency());
    std::printf("baseline, one thread drawing and encoding: %7.0f pictures/s per core\n",
                Baseline(std::min(seconds, 10)));
    Run(login, 1, seconds, 0);
    Run(login, 16, seconds, 0);
    Run(login, 64, seconds, minutes);
    VexSim::Reset();
    return 0;
}
