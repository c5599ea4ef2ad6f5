// DiscoveryFloodBench [reports] [rounds]: one host answering discovery with
// `reports` (default 50,000) storage servers of distinct serial numbers, fed
// to the storage server page's callback from a thread of their own as the
// discovery layer would (the layer's own cost is not in it). The GUI thread
// runs its event loop with a 1 ms timer; printed: the longest gap between
// two ticks while the flood is applied, and the same over an idle loop of
// the same length (the baseline), interleaved over the rounds (default 3),
// with the time until the last report shows, the rows and the machine's
// load. Aim: the longest stall under 50 ms.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QStandardItemModel>

#include "Fenx/Fenx.h"
#include "bench/common/BenchController.h"
#include "bench/common/BenchLogic.h"
#include "bench/common/ProcessStats.h"
#include "bench/common/StallMeter.h"
#include "bench/common/Timing.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "ui/ServerManagement/NVRManage.h"

using namespace orka6300;

namespace {

using BenchCommon::Clock;
using BenchCommon::LongestStall;
using BenchCommon::Ms;

FenxDeviceReport Report(int i)
{
    FenxDeviceReport r{};
    std::snprintf(r.serialNo, sizeof r.serialNo, "SS-FLOOD-%08d", i);
    std::snprintf(r.macAddress, sizeof r.macAddress, "02:00:00:00:00:01");
    std::snprintf(r.ipv4Address, sizeof r.ipv4Address, "127.0.2.1");
    std::snprintf(r.subnetMask, sizeof r.subnetMask, "255.0.0.0");
    std::snprintf(r.description, sizeof r.description, "Store");
    r.deviceType = 0x9F00;
    r.port = 8000;
    r.result = 1;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    BenchCommon::OffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const int reports = BenchCommon::CountArg(argc, argv, 1, 50000);
    const int rounds = BenchCommon::CountArg(argc, argv, 2, 3);

    Installation::CBenchLogic logic("orka-discovery-bench", Installation::Shape::InGroups(1, 1));
    if (!logic.Ok())
        return 1;
    Installation::CBenchController client;
    CUserConfig* users = GetConfigManager()->GetUserConfig();
    if (!users->AddUser("root", "Root.Pass1", UserRole::SuperUser) || !users->Login("root", "Root.Pass1")) {
        std::fprintf(stderr, "the user could not be made\n");
        return 1;
    }
    // No periodic inquiries: the reports come from the flood alone.
    FenxSettings settings = FENX_DefaultSettings();
    settings.inquiryPeriodMs = 0;
    FENX_SetSettings(settings);

    std::vector<FenxDeviceReport> flood;
    flood.reserve(std::size_t(reports));
    for (int i = 0; i < reports; ++i)
        flood.push_back(Report(i));
    const QByteArray last = QByteArray(flood.back().serialNo);

    std::printf("%d storage server reports from one host, %d rounds\n", reports, rounds);
    std::printf("  %-5s %14s %14s %12s %12s %6s %6s\n", "round", "flood stall", "idle stall", "all shown", "feed",
                "rows", "load");
    for (int round = 0; round < rounds; ++round) {
        CNVRManage page;
        page.resize(1092, 580);
        page.show();
        QCoreApplication::processEvents();
        std::atomic<bool> fed(false);
        double feedMs = 0;
        const Clock::time_point start = Clock::now();
        std::thread discovery([&] {
            const Clock::time_point begin = Clock::now();
            for (const FenxDeviceReport& report : flood)
                OnFenxDeviceFound(&report, &page);
            feedMs = Ms(Clock::now() - begin);
            fed = true;
        });
        const double floodStall = LongestStall([&] {
            const QStandardItemModel* rows = page.OnlineModel();
            return fed && rows->rowCount() > 0 && rows->index(rows->rowCount() - 1, 3).data(1033).toByteArray() == last;
        });
        const double shownMs = Ms(Clock::now() - start);
        discovery.join();
        const int rows = page.OnlineModel()->rowCount();
        // The baseline: the same loop as long, with nothing fed.
        const Clock::time_point idleEnd = Clock::now() + (Clock::now() - start);
        const double idleStall = LongestStall([&] { return Clock::now() >= idleEnd; });
        std::printf("  %-5d %11.1f ms %11.1f ms %9.0f ms %9.0f ms %6d %6.1f\n", round, floodStall, idleStall, shownMs,
                    feedMs, rows, BenchCommon::LoadAverage());
    }
    std::printf("aim: the flood's longest stall under 50 ms\n");
    CPublicClientController::DeleteInstance();
    return 0;
}
