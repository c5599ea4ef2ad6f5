// Alarm rows on a full volume: the program's databases on a size-limited
// folder (tmpfs, which needs root to mount) whose last free byte a filler
// file takes. Refused alarm rows are kept and written once the filler goes,
// with no new row posted; the store says so once each way. A process of its
// own: the Local connection is opened once per process.

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "tests/support/MediaWait.h"
#include "tests/support/TestFolder.h"

using namespace orka6300;

namespace {

class CReports : public IAlarmStoreObserver
{
public:
    void OnAlarmStoring(bool storing, const StoreFailure&) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(storing);
    }
    void OnLogRowsLost(int, const StoreFailure&) override {}
    std::vector<bool> Seen() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<bool> m_seen;
};

CAlarmLogRecord Alarm(int element)
{
    return CAlarmLogRecord(-1, 3, Base::TimeUtil::Now(), "Recorder", 1, 0, "Group", "Camera", 0, element, "operator", 1,
                           "", "", "");
}

// The figures of the store's "stored again" lines, summed: rows written, rows lost.
std::pair<int, int> StoredAgain(const Base::details::CLogCapture& log)
{
    std::pair<int, int> sum{0, 0};
    for (const Base::details::CLogLine& line : log.Lines()) {
        int written = 0, lost = 0;
        if (std::sscanf(line.message.c_str(), "Local log: alarm rows are stored again; %d kept rows written, %d lost",
                        &written, &lost) == 2) {
            sum.first += written;
            sum.second += lost;
        }
    }
    return sum;
}

TEST(LocalLogKeptAlarmsTest, RefusedAlarmRowsAreKeptToTheLimitAndWrittenWhenSpaceReturns)
{
    localdata_test::CSmallVolume volume("24m");
    if (!volume.Mounted()) {
        GTEST_SKIP() << "no size-limited folder: mounting a tmpfs needs root";
    }
    ASSERT_TRUE(volume.HoldProgramDatabases());
    const std::string dir = volume.Path() + "/";
    const std::string file = dir + "Local";
    auto rows = [&file](const std::string& where) {
        return localdata_test::Scalar(file, "SELECT count(*) FROM AlarmLog WHERE " + where);
    };

    Base::details::CLogCapture log;
    CReports reports;
    GetLocalDataHolder()->Init();
    CLocalLog* store = GetLocalDataHolder()->GetLocalLog();
    store->SetAlarmStoreObserver(&reports);

    // A short outage over several wakes, before any row took room in the
    // write-ahead log: nothing is stored, the store says so once.
    const int kWakes = 5, kPerWake = 7;
    {
        localdata_test::CVolumeFiller filler(dir + "filler");
        for (int wake = 0; wake < kWakes; ++wake) {
            for (int i = 0; i < kPerWake; ++i)
                ASSERT_TRUE(store->InsertAlarmLog(Alarm(wake * kPerWake + i)));
            store->Flush();
        }
        EXPECT_EQ(reports.Seen(), std::vector<bool>{false});
        EXPECT_EQ(rows("1"), 0);
    }
    // Space returns and nothing new comes: the kept rows are written, once each.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return reports.Seen().size() == 2; }, 30000))
        << "the kept rows were never written";
    EXPECT_EQ(reports.Seen(), (std::vector<bool>{false, true}));
    EXPECT_EQ(rows("ElementID < " + std::to_string(kWakes * kPerWake)), kWakes * kPerWake);
    EXPECT_EQ(localdata_test::Scalar(file, "SELECT count(*) - count(DISTINCT ElementID) FROM AlarmLog"), 0);
    EXPECT_EQ(StoredAgain(log), std::make_pair(kWakes * kPerWake, 0));
    EXPECT_EQ(log.Count("alarm rows cannot be stored"), 1);

    // A long outage: past the limit the newest are lost and counted; the
    // store says so again, once each way. Some rows may still fit in room
    // the write-ahead log took before.
    const int first = 1000, posted = CLocalLog::kKeptAlarmRows + 2000;
    {
        localdata_test::CVolumeFiller filler(dir + "filler");
        for (int i = 0; i < posted; ++i) {
            ASSERT_TRUE(store->InsertAlarmLog(Alarm(first + i)));
            if (i % 1000 == 999)
                store->Flush();
        }
        store->Flush();
        EXPECT_EQ(reports.Seen(), (std::vector<bool>{false, true, false}));
    }
    ASSERT_TRUE(TestSupport::WaitFor([&] { return reports.Seen().size() == 4; }, 60000))
        << "the kept rows were never written";
    EXPECT_EQ(reports.Seen(), (std::vector<bool>{false, true, false, true}));
    const int lost = StoredAgain(log).second;
    EXPECT_GT(lost, 0);
    const std::int64_t stored = rows("ElementID >= " + std::to_string(first));
    EXPECT_EQ(stored + lost, posted);
    EXPECT_LE(stored, CLocalLog::kKeptAlarmRows + 1000) << "the limit held nothing back";
    // The oldest are the ones kept.
    EXPECT_EQ(localdata_test::Scalar(file, "SELECT max(ElementID) FROM AlarmLog"), first + stored - 1);
    EXPECT_EQ(localdata_test::Scalar(file, "SELECT count(*) - count(DISTINCT ElementID) FROM AlarmLog"), 0);
    EXPECT_EQ(log.Count("alarm rows cannot be stored"), 2);

    store->SetAlarmStoreObserver(nullptr);
    GetLocalDataHolder()->Uninit();
}

} // namespace
