// A statement's answer is its own: the failure it met, on whichever thread,
// never another statement's.

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Base/Log.h"
#include "logical/Common/BaseDBConn.h"
#include "tests/support/DBTestSupport.h"

using namespace orka6300;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new dbtest::ProgramDirEnvironment);

// Runs work on two threads at once, each with its own index; each thread's
// answers in order.
std::vector<std::vector<std::string>> OnTwoThreadsAtOnce(const std::function<StoreResult(int)>& work, int runs)
{
    std::vector<std::vector<std::string>> causes(2);
    std::atomic<int> started{0};
    auto run = [&](int index) {
        ++started;
        while (started < 2)
            std::this_thread::yield();
        for (int i = 0; i < runs; ++i) {
            const StoreResult answer = work(index);
            causes[index].push_back(answer ? "taken" : answer.Failure().message);
        }
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();
    return causes;
}

} // namespace

TEST(StoreAnswer, ThreadsRefusedAtOnceEachGetTheirOwnCause)
{
    CBaseDBConn* conn = GetLocalDBConn();
    const char* const tables[] = {"NoSuchFirst", "NoSuchSecond"};
    const int runs = 500;
    // A write on one thread, a query on the other: both ways a refusal is answered.
    const auto causes = OnTwoThreadsAtOnce(
        [&](int index) {
            const std::string table = tables[index];
            if (index == 0)
                return conn->Execute("INSERT INTO " + table + " VALUES (?)", Sqlite3DO::CSQLite3Params{1});
            Sqlite3DO::CSQLite3Recordset rs;
            return conn->Execute("SELECT * FROM " + table, rs);
        },
        runs);
    for (int index = 0; index < 2; ++index) {
        ASSERT_EQ(static_cast<std::size_t>(runs), causes[index].size());
        for (const std::string& cause : causes[index])
            EXPECT_EQ(std::string("no such table: ") + tables[index], cause);
    }
}

// SQLite rolls a transaction back itself on some refusals (a full disk, a
// constraint whose conflict rule says so): the commit is refused with that
// statement's cause, not with a later statement's, nor an earlier
// transaction's.
TEST(StoreAnswer, ACommitSQLiteRolledBackNamesTheStatementThatDidIt)
{
    CBaseDBConn* conn = GetLocalDBConn();
    ASSERT_TRUE(conn->Execute("CREATE TABLE IF NOT EXISTS AnswerTest (a INTEGER NOT NULL)"));
    ASSERT_TRUE(conn->BeginTransaction());
    EXPECT_TRUE(conn->Execute("INSERT INTO AnswerTest VALUES (1)"));
    const StoreResult rolledBack = conn->Execute("INSERT OR ROLLBACK INTO AnswerTest VALUES (NULL)");
    ASSERT_FALSE(rolledBack);
    EXPECT_EQ(SQLITE_CONSTRAINT_NOTNULL, rolledBack.Failure().code);
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_FALSE(conn->Execute("INSERT INTO NoSuchTable VALUES (1)"));

    const StoreResult committed = conn->CommitTransaction();
    EXPECT_FALSE(committed);
    EXPECT_EQ(rolledBack.Failure().code, committed.Failure().code);
    EXPECT_EQ(rolledBack.Failure().message, committed.Failure().message);
    EXPECT_EQ(0, dbtest::ScalarInt(conn, "SELECT COUNT(*) FROM AnswerTest"));

    // The next transaction starts clean: taken when nothing refused it.
    ASSERT_TRUE(conn->BeginTransaction());
    EXPECT_TRUE(conn->Execute("INSERT INTO AnswerTest VALUES (2)"));
    EXPECT_TRUE(conn->CommitTransaction());
    EXPECT_EQ(1, dbtest::ScalarInt(conn, "SELECT COUNT(*) FROM AnswerTest"));
    EXPECT_TRUE(conn->Execute("DROP TABLE AnswerTest"));
}

// Every statement of a connection whose file could not be opened answers
// with the open's failure, which was logged once, at the open.
TEST(StoreAnswer, AConnectionThatNeverOpenedAnswersWithTheOpensFailure)
{
    Base::details::CLogCapture capture;
    CBaseDBConn conn("no such folder/Store");
    ASSERT_FALSE(conn.IsOpen());
    Sqlite3DO::CSQLite3Recordset rs;
    Sqlite3DO::CSQLite3Statement statement;
    const std::pair<const char*, std::function<StoreResult()>> statements[] = {
        {"write", [&] { return conn.Execute("DELETE FROM T"); }},
        {"write with values", [&] { return conn.Execute("DELETE FROM T WHERE a = ?", Sqlite3DO::CSQLite3Params{1}); }},
        {"query", [&] { return conn.Execute("SELECT 1", rs); }},
        {"query with values", [&] { return conn.Execute("SELECT ?", rs, Sqlite3DO::CSQLite3Params{1}); }},
        {"prepare", [&] { return conn.Prepare("SELECT 1", statement); }},
        {"begin", [&] { return conn.BeginTransaction(); }},
    };
    for (const auto& [what, run] : statements) {
        const StoreResult answer = run();
        EXPECT_FALSE(answer) << what;
        EXPECT_EQ(SQLITE_CANTOPEN, answer.Failure().code) << what << ": " << answer.Failure().message;
    }
    EXPECT_EQ(1, capture.Count("data base error, error code: 14,"));
}
