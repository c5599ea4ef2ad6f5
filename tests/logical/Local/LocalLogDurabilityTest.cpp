// The local log store under a hard kill: a child process inserts rows from
// several threads and reports what is committed; it is killed with SIGKILL at
// random moments. A start afterwards must find every reported row, each
// thread's rows an unbroken prefix, and a sound file. A stop while threads
// keep inserting must keep exactly the rows it accepted.

#include <chrono>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include "tests/support/TestFolder.h"
#include "tests/support/Slowdown.h"

using localdata_test::CProgramFolder;

namespace {

const int kThreads = 4;

struct ThreadRows
{
    long long count = 0, distinct = 0, min = -1, max = -1;
};

QStringList Arguments(std::initializer_list<std::string> args)
{
    QStringList list;
    for (const std::string& a : args)
        list << QString::fromStdString(a);
    return list;
}

// The "<word> <thread> <n>" lines of the output, the last n of each thread.
std::map<int, long long> Reported(const std::string& output, const std::string& word)
{
    std::map<int, long long> last;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string w;
        int thread = 0;
        long long n = 0;
        if (fields >> w >> thread >> n && w == word)
            last[thread] = n;
    }
    return last;
}

class LocalLogDurabilityTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }

    std::string Folder() const { return m_folder.Path(); }

    static std::string Run(const QStringList& args, int* exitCode = nullptr)
    {
        QProcess child;
        child.start(QString::fromUtf8(LOCAL_LOG_WRITER), args);
        EXPECT_TRUE(child.waitForStarted(TestSupport::ScaledMs(10000)));
        EXPECT_TRUE(child.waitForFinished(TestSupport::ScaledMs(60000)));
        if (exitCode != nullptr)
            *exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        return child.readAllStandardOutput().toStdString();
    }

    // Opens the store as a start does and checks the file and that each
    // thread's rows are 0 .. count-1 with no gap and no repeat; the counts.
    std::map<int, long long> StoredRows() const
    {
        int exitCode = -1;
        const std::string output = Run(Arguments({"check", Folder()}), &exitCode);
        EXPECT_EQ(exitCode, 0) << output;
        std::string integrity;
        std::map<int, long long> counts;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string word;
            fields >> word;
            int thread = 0;
            ThreadRows r;
            if (word == "integrity") {
                std::getline(fields >> std::ws, integrity);
            } else if (word == "rows" && fields >> thread >> r.count >> r.distinct >> r.min >> r.max) {
                EXPECT_EQ(r.distinct, r.count) << "thread " << thread;
                EXPECT_EQ(r.min, 0) << "thread " << thread;
                EXPECT_EQ(r.max, r.count - 1) << "thread " << thread;
                counts[thread] = r.count;
            }
        }
        EXPECT_EQ(integrity, "ok");
        return counts;
    }

    void ClearRows() const { localdata_test::Exec(m_folder.Path("Local"), "DELETE FROM SystemLog;"); }

    CProgramFolder m_folder;
};

TEST_F(LocalLogDurabilityTest, KilledWriterLosesNoReportedRowAndLeavesASoundStore)
{
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfterMs(0, 300);
    long long reportedInAll = 0;
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ClearRows();
        QProcess child;
        child.start(QString::fromUtf8(LOCAL_LOG_WRITER), Arguments({"write", Folder(), std::to_string(kThreads)}));
        ASSERT_TRUE(child.waitForStarted(TestSupport::ScaledMs(10000)));
        // Killed a random time after the first commit was reported.
        std::string output;
        QElapsedTimer sinceFirst;
        const int killAt = killAfterMs(random);
        TestSupport::CDeadline firstCommit(std::chrono::seconds(20));
        while (!sinceFirst.isValid() || sinceFirst.elapsed() < killAt) {
            ASSERT_FALSE(!sinceFirst.isValid() && firstCommit.Passed()) << "no commit reported";
            child.waitForReadyRead(5);
            output += child.readAllStandardOutput().toStdString();
            if (!sinceFirst.isValid() && output.find('\n') != std::string::npos)
                sinceFirst.start();
        }
        child.kill();
        ASSERT_TRUE(child.waitForFinished(TestSupport::ScaledMs(10000)));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
        output += child.readAllStandardOutput().toStdString();

        std::map<int, long long> stored = StoredRows();
        for (const auto& entry : Reported(output, "committed")) {
            EXPECT_GE(stored[entry.first], entry.second) << "thread " << entry.first;
            reportedInAll += entry.second;
        }
    }
    EXPECT_GT(reportedInAll, 0);
}

TEST_F(LocalLogDurabilityTest, StopWhileThreadsInsertKeepsExactlyTheAcceptedRows)
{
    for (int stopAfterMs : {5, 60}) {
        SCOPED_TRACE("stop after " + std::to_string(stopAfterMs) + " ms");
        ClearRows();
        int exitCode = -1;
        const std::string output =
            Run(Arguments({"stop", Folder(), std::to_string(kThreads), std::to_string(stopAfterMs)}), &exitCode);
        ASSERT_EQ(exitCode, 0) << output;
        const std::map<int, long long> accepted = Reported(output, "accepted");
        ASSERT_EQ(accepted.size(), static_cast<std::size_t>(kThreads)) << output;
        std::map<int, long long> stored = StoredRows();
        for (const auto& entry : accepted)
            EXPECT_EQ(stored[entry.first], entry.second) << "thread " << entry.first;
    }
}

} // namespace
