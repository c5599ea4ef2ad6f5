// The SQLite access wrapper and the database connections.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <malloc.h>
#include <sys/stat.h>

#include "Base/Log.h"
#include "tests/support/DBTestSupport.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/ScopedTz.h"
#include "Sqlite3DO/SQLite3Database.h"
#include "logical/Common/RowField.h"

using Sqlite3DO::CSQLite3Database;
using Sqlite3DO::CSQlite3Error;
using Sqlite3DO::CSQLite3Params;
using Sqlite3DO::CSQLite3Recordset;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new dbtest::ProgramDirEnvironment);

class WrapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath("test.db").toStdString();
        m_db.Open(m_path);
        m_db.ExecDML("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT, At TEXT)");
    }

    QTemporaryDir m_dir;
    std::string m_path;
    CSQLite3Database m_db;
};

std::int64_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

TEST(SqliteWrapper, OpenInMissingFolderThrowsCannotOpen)
{
    CSQLite3Database db;
    ::testing::internal::CaptureStderr();
    try {
        db.Open("/nonexistent-folder/sub/test.db");
        FAIL() << "no exception";
    } catch (const CSQlite3Error& e) {
        EXPECT_EQ(14, e.GetErrorCode());
        EXPECT_FALSE(std::string(e.what()).empty());
    }
    const std::string debug = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(" ======= sqlite error, code[14], message[unable to open database file] ======= \nerrno[2]\n", debug);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(db.ExecDML("SELECT 1"));
    CSQLite3Recordset rs;
    EXPECT_FALSE(db.ExecQuery("SELECT 1", rs));
    EXPECT_EQ("2.1.0.0", CSQLite3Database::GetVersion());
}

// The debug output of an error as its readers match it: the line, and the
// errno on a line of its own where the system named one.
TEST(SqliteWrapper, ErrorDebugLines)
{
    const struct
    {
        int code;
        const char* message;
        int systemErrno;
        const char* printed;
    } cases[] = {
        {19, "UNIQUE constraint failed: T.ID", 0,
         " ======= sqlite error, code[19], message[UNIQUE constraint failed: T.ID] ======= \n"},
        {13, "database or disk is full", 28,
         " ======= sqlite error, code[13], message[database or disk is full] ======= \nerrno[28]\n"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        const CSQlite3Error error(c.code, c.message, c.systemErrno);
        EXPECT_EQ(c.printed, ::testing::internal::GetCapturedStderr());
    }
}

TEST_F(WrapperTest, EmptyResultsAndColumnMisuse)
{
    CSQLite3Recordset never;
    EXPECT_TRUE(never.IsEOF());
    EXPECT_FALSE(never.MoveNext());
    EXPECT_THROW(never.GetIntField(0), std::out_of_range);

    CSQLite3Recordset max;
    ASSERT_TRUE(m_db.ExecQuery("SELECT MAX(ID) FROM T ", max));
    ASSERT_FALSE(max.IsEOF());
    EXPECT_EQ(0, max.GetIntField(0));
    EXPECT_EQ("", max.GetStringField(0));
    EXPECT_THROW(max.GetIntField(1), std::out_of_range);
    EXPECT_THROW(max.GetIntField(-1), std::out_of_range);

    CSQLite3Recordset rows;
    ASSERT_TRUE(m_db.ExecQuery("SELECT ID, Name FROM T", rows));
    EXPECT_TRUE(rows.IsEOF());
    EXPECT_FALSE(rows.MoveNext());
    EXPECT_EQ(0, rows.GetColumnIndex("ID"));
    EXPECT_EQ(-1, rows.GetColumnIndex("id"));
    EXPECT_THROW(rows.GetIntField("id"), std::invalid_argument);
    std::vector<std::string> names;
    ASSERT_TRUE(rows.GetColumnNames(names));
    EXPECT_EQ((std::vector<std::string>{"ID", "Name"}), names);
}

TEST_F(WrapperTest, StepsAndRequeriesRows)
{
    m_db.ExecDML("INSERT INTO T (Name) VALUES ('a'); INSERT INTO T (Name) VALUES ('b');");
    CSQLite3Recordset rs;
    ASSERT_TRUE(m_db.ExecQuery("SELECT Name FROM T ORDER BY ID", rs));
    EXPECT_EQ("a", rs.GetStringField("Name"));
    EXPECT_TRUE(rs.MoveNext());
    EXPECT_EQ("b", rs.GetStringField(0));
    EXPECT_FALSE(rs.MoveNext());
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_TRUE(rs.Requery());
    EXPECT_EQ("a", rs.GetStringField(0));
}

TEST_F(WrapperTest, ReadsDateTimeAndTimeTexts)
{
    struct Case
    {
        const char* text;
        bool timeOnly;
        std::int64_t expected;
    } cases[] = {
        {"2014-05-19 08:30:00", false, LocalTime(2014, 5, 19, 8, 30, 0)},
        {"2014-5-19 08:30:00", false, 0},
        {"", false, 0},
        {"xxxx-xx-xx xx:xx:xx", false, -1},
        {"2014-05-+9 08:30:00", false, LocalTime(2014, 5, 9, 8, 30, 0)}, // read as the C library reads numbers
        {"08:30:00", true, LocalTime(1970, 1, 4, 8, 30, 0)},
        {"8:30:00", true, 0},
        {"ab:cd:ef", true, -1},
    };
    for (const Case& c : cases) {
        m_db.ExecDML("DELETE FROM T");
        m_db.ExecDML("INSERT INTO T (At) VALUES (?)", CSQLite3Params{c.text});
        CSQLite3Recordset rs;
        m_db.ExecQuery("SELECT At FROM T", rs);
        EXPECT_EQ(c.expected, c.timeOnly ? rs.GetTimeField(0) : rs.GetDateTimeField("At")) << c.text;
    }
    CSQLite3Recordset null;
    m_db.ExecQuery("SELECT NULL", null);
    EXPECT_EQ(0, null.GetDateTimeField(0));
}

// One recordset reads rows across both daylight-saving changes of a zone
// (and a day past the month's end) as the C library's mktime reads each.
TEST_F(WrapperTest, DateTimesOfOneQueryFollowTheZoneAcrossDaylightSavingChanges)
{
    const testsupport::CScopedTz zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const int times[][6] = {
        {2024, 3, 31, 1, 59, 59}, {2024, 3, 31, 2, 30, 0},  {2024, 3, 31, 3, 0, 0},  {2024, 3, 31, 3, 0, 1},
        {2024, 6, 1, 12, 0, 0},   {2024, 10, 27, 1, 0, 0},  {2024, 10, 27, 3, 0, 0}, {2024, 10, 27, 3, 59, 59},
        {2024, 2, 30, 10, 0, 0},  {1969, 12, 31, 23, 0, 0}, {2038, 7, 1, 8, 0, 0},
    };
    m_db.ExecDML("DELETE FROM T");
    for (const auto& t : times) {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t[0], t[1], t[2], t[3], t[4], t[5]);
        m_db.ExecDML("INSERT INTO T (At) VALUES (?)", CSQLite3Params{std::string(text)});
    }
    CSQLite3Recordset rs;
    ASSERT_TRUE(m_db.ExecQuery("SELECT At FROM T ORDER BY ID", rs));
    for (const auto& t : times) {
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(LocalTime(t[0], t[1], t[2], t[3], t[4], t[5]), rs.GetDateTimeField(0)) << rs.GetStringField(0);
        rs.MoveNext();
    }
}

TEST_F(WrapperTest, BoundTextsRoundTripUnchanged)
{
    const std::string texts[] = {"O'Brien", "x'); DROP TABLE T; --", "Kamera Süd 東京", std::string("a\0b", 3)};
    for (const std::string& text : texts) {
        ASSERT_TRUE(m_db.ExecDML("INSERT INTO T (Name) VALUES (?)", CSQLite3Params{text}));
        CSQLite3Recordset rs;
        m_db.ExecQuery("SELECT Name FROM T WHERE Name = ?", rs, CSQLite3Params{text});
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(text, rs.GetStringField(0));
    }
    CSQLite3Recordset count;
    m_db.ExecQuery("SELECT COUNT(*) FROM T", count);
    EXPECT_EQ(4, count.GetIntField(0));
    EXPECT_THROW(m_db.ExecDML("INSERT INTO T (Name) VALUES (?)", CSQLite3Params{}), CSQlite3Error);
}

TEST_F(WrapperTest, QueryKeepsItsBoundTextsForLaterRows)
{
    // The values passed to a query are gone when ExecQuery returns, but the
    // statement compares with them again on every later step.
    for (int i = 0; i < 5; ++i)
        m_db.ExecDML("INSERT INTO T (At) VALUES (?)", CSQLite3Params{"2014-05-19 08:30:0" + std::to_string(i)});
    CSQLite3Recordset rs;
    m_db.ExecQuery("SELECT At FROM T WHERE At >= ? AND At <= ? ORDER BY ID", rs,
                   CSQLite3Params{"2014-05-19 08:30:00", "2014-05-19 08:30:09"});
    // Reuse the freed memory of those texts with values that match nothing.
    std::vector<std::string> reuse;
    for (int i = 0; i < 16; ++i)
        reuse.emplace_back(19, '!');
    int rows = 0;
    for (; !rs.IsEOF(); rs.MoveNext())
        ++rows;
    EXPECT_EQ(5, rows);
}

TEST_F(WrapperTest, TransactionsBelongToTheConnection)
{
    EXPECT_FALSE(m_db.CommitTransaction());
    EXPECT_FALSE(m_db.RollbackTransaction());
    ASSERT_TRUE(m_db.BeginTransaction());
    std::thread([this] {
        // Another thread's statement joins the open transaction, and so
        // does its refused second begin.
        EXPECT_TRUE(m_db.ExecDML("INSERT INTO T (Name) VALUES ('other thread')"));
        EXPECT_FALSE(m_db.BeginTransaction());
    }).join();
    ASSERT_TRUE(m_db.RollbackTransaction());
    {
        CSQLite3Recordset rs;
        m_db.ExecQuery("SELECT COUNT(*) FROM T", rs);
        EXPECT_EQ(0, rs.GetIntField(0));
    }

    // Closing with an unfinished transaction commits it.
    ASSERT_TRUE(m_db.BeginTransaction());
    m_db.ExecDML("INSERT INTO T (Name) VALUES ('kept')");
    EXPECT_TRUE(m_db.Close());
    m_db.Open(m_path);
    CSQLite3Recordset kept;
    m_db.ExecQuery("SELECT Name FROM T", kept);
    ASSERT_FALSE(kept.IsEOF());
    EXPECT_EQ("kept", kept.GetStringField(0));
}

TEST_F(WrapperTest, WriteWaitsForAnotherConnectionsBriefLock)
{
    // Connections opened through the test file layer, which tells when a lock is refused.
    m_db.Close();
    testsupport::InstallFaultVfs();
    m_db.Open(m_path);
    // A second connection (an export copying the file) holds the write lock
    // until the write has found it held.
    CSQLite3Database other;
    other.Open(m_path);
    ASSERT_TRUE(other.ExecDML("BEGIN IMMEDIATE;"));
    // Let go from a thread of its own: the refused connection still holds
    // its read lock when told, and drops it before it waits.
    std::promise<void> met;
    std::atomic<int> refused{0};
    testsupport::SetRefusedLockHook([&](const std::string& path) {
        if (path == m_path && refused++ == 0)
            met.set_value();
    });
    std::thread release([&] {
        met.get_future().wait();
        other.ExecDML("COMMIT;");
    });
    EXPECT_TRUE(m_db.ExecDML("INSERT INTO T (Name) VALUES ('waited')"));
    if (refused == 0)
        met.set_value(); // never blocked: the thread still ends
    release.join();
    testsupport::SetRefusedLockHook(nullptr);
    EXPECT_GE(refused.load(), 1) << "the write met the lock";
    CSQLite3Recordset rs;
    m_db.ExecQuery("SELECT COUNT(*) FROM T WHERE Name = 'waited'", rs);
    EXPECT_EQ(1, rs.GetIntField(0));
}

TEST_F(WrapperTest, ReusedStatementsRecoverFromErrorsAndServeManyThreads)
{
    m_db.ExecDML("CREATE TABLE U (K TEXT UNIQUE)");
    const std::string insert = "INSERT INTO U (K) VALUES (?)";
    ASSERT_TRUE(m_db.ExecDML(insert, CSQLite3Params{"a"}));
    ::testing::internal::CaptureStderr();
    try {
        m_db.ExecDML(insert, CSQLite3Params{"a"});
        FAIL() << "no exception";
    } catch (const CSQlite3Error& e) {
        EXPECT_EQ(2067, e.GetErrorCode()); // SQLITE_CONSTRAINT_UNIQUE
    }
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(m_db.ExecDML(insert, CSQLite3Params{"b"}));

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 200; ++i)
                m_db.ExecDML("INSERT INTO T (Name) VALUES (?)", CSQLite3Params{std::to_string(t * 1000 + i)});
        });
    for (std::thread& t : threads)
        t.join();
    {
        CSQLite3Recordset rs;
        m_db.ExecQuery("SELECT COUNT(DISTINCT Name) FROM T", rs);
        EXPECT_EQ(800, rs.GetIntField(0));
    }
    EXPECT_TRUE(m_db.Close()) << "kept statements are released on close";
}

// A statement a writer keeps: bound and run again and again, a failed row
// (a constraint, a failed binding) reported without spoiling the next, and
// the connection free to close while it is still kept.
TEST_F(WrapperTest, KeptStatementRunsRowAfterRowAndOutlivesTheClose)
{
    m_db.ExecDML("CREATE TABLE U (K TEXT UNIQUE, N INTEGER)");
    Sqlite3DO::CSQLite3Statement insert = m_db.PrepareStatement("INSERT INTO U (K, N) VALUES (?, ?)");
    const std::string text = "a-and-more";
    auto row = [&](std::size_t bytes, long long n) {
        insert.Execute([&] {
            insert.BindText(1, text.data(), bytes);
            insert.BindInt(2, n);
        });
    };
    row(1, 1);
    row(5, 2);
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(row(1, 3), CSQlite3Error) << "a duplicate";
    insert.BindInt(3, 1); // no third placeholder
    EXPECT_THROW(insert.Execute(), CSQlite3Error);
    ::testing::internal::GetCapturedStderr();
    row(text.size(), 4);
    CSQLite3Recordset rs;
    ASSERT_TRUE(m_db.ExecQuery("SELECT group_concat(K || '=' || N, ' ') FROM (SELECT * FROM U ORDER BY N)", rs));
    EXPECT_EQ(rs.GetStringField(0), "a=1 a-and=2 a-and-more=4");
    rs.Finalize();
    EXPECT_TRUE(m_db.Close());
    insert.Finalize(); // the connection goes with it
}

// Rows that end on a damaged page end on an error, not as the last row: the
// handler hears of it once, and further steps do not read on.
TEST_F(WrapperTest, DamagedPageAfterTheFirstRowsEndsTheRowsAsAFailure)
{
    m_db.ExecDML("BEGIN");
    for (int i = 0; i < 400; ++i)
        m_db.ExecDML("INSERT INTO T (Name) VALUES ('" + std::string(200, 'a' + i % 26) + "')");
    m_db.ExecDML("COMMIT");
    CSQLite3Recordset probe;
    ASSERT_TRUE(m_db.ExecQuery("SELECT page_count, page_size FROM pragma_page_count, pragma_page_size", probe));
    const long pages = probe.GetIntField(0), pageSize = probe.GetIntField(1);
    probe.Finalize();
    m_db.Close();
    // The last page holds the last rows of T.
    dbtest::DamagePage(m_path, pages, pageSize);
    m_db.Open(m_path);

    CSQLite3Recordset rs;
    std::vector<int> codes;
    rs.SetStepErrorHandler([&](int code, const std::string&) { codes.push_back(code); });
    ASSERT_TRUE(m_db.ExecQuery("SELECT ID FROM T ORDER BY ID", rs));
    int rows = 0;
    for (; !rs.IsEOF(); rs.MoveNext())
        ++rows;
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, 400);
    EXPECT_TRUE(rs.Failed());
    EXPECT_EQ(11, rs.GetStepCode());
    EXPECT_FALSE(rs.MoveNext());
    EXPECT_EQ(std::vector<int>{11}, codes);

    // A complete read ends without failure.
    ASSERT_TRUE(m_db.ExecQuery("SELECT 1", rs));
    EXPECT_FALSE(rs.MoveNext());
    EXPECT_FALSE(rs.Failed());
}

// A connection takes its page cache a page as it reads: a first read of a
// small database holds a few pages of memory, not the cache's full size (2 MB
// written through at once touched some 500 pages of memory a connection, each
// a page fault the first time, for every store and check opened at a start).
TEST_F(WrapperTest, FirstReadHoldsOnlyThePagesItReads)
{
    // Memory held on this thread's heap, blocks of their own included.
    const auto held = [] {
        const struct mallinfo2 info = mallinfo2();
        return static_cast<long long>(info.uordblks + info.hblkhd);
    };
    for (int i = 0; i < 20; ++i)
        m_db.ExecDML("INSERT INTO T (Name) VALUES ('row')");
    CSQLite3Database second;
    second.Open(m_path);
    const long long before = held();
    CSQLite3Recordset rows;
    ASSERT_TRUE(second.ExecQuery("SELECT COUNT(*) FROM T", rows));
    EXPECT_EQ(rows.GetIntField(0), 20);
    EXPECT_LT(held() - before, 256 * 1024);
}

TEST(RowField, CutsOnCharacterBoundary)
{
    struct Case
    {
        std::string text;
        std::size_t maxBytes;
        std::string expected;
    } cases[] = {
        {"abc", 5, "abc"},
        {"abc", 0, ""},
        {"ab\xC3\xA9", 3, "ab"}, // 2-byte character cut in its middle
        {"ab\xC3\xA9", 4, "ab\xC3\xA9"},
        {"a\xE6\x9D\xB1x", 3, "a"},     // 3-byte character
        {"a\xF0\x9F\x98\x80x", 4, "a"}, // 4-byte character
        {"a\xF0\x9F\x98\x80x", 5, "a\xF0\x9F\x98\x80"},
        {"ab\x80\x80\x80\x80", 4, "ab\x80\x80"}, // stray continuation bytes count alone
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, orka6300::CutUtf8Bytes(c.text, c.maxBytes)) << c.text << " " << c.maxBytes;

    char field[5];
    orka6300::CopyToField(field, "abc\xE6\x9D\xB1");
    EXPECT_STREQ("abc", field);
    EXPECT_EQ('\0', field[4]);
}

TEST(DatabaseConnection, FailingStatementLogsOneFatalLine)
{
    orka6300::CBaseDBConn* conn = orka6300::GetLocalDBConn();
    Base::details::CLogCapture capture;
    EXPECT_FALSE(conn->Execute("SELEC nonsense"));
    Sqlite3DO::CSQLite3Recordset rs;
    EXPECT_FALSE(conn->Execute("SELECT * FROM NoSuchTable", rs));
    EXPECT_TRUE(rs.IsEOF());
    const auto lines = capture.Lines();
    ASSERT_EQ(2u, lines.size());
    for (const auto& line : lines) {
        EXPECT_EQ(Base::details::LogLevel::Fatal, line.level);
        EXPECT_EQ("jw", line.logger);
    }
    EXPECT_EQ(0u, lines[0].message.find("data base error, error code: 1, error message: near \"SELEC\""));
    EXPECT_EQ("data base error, error code: 1, error message: no such table: NoSuchTable", lines[1].message);
    // The connection stays usable.
    EXPECT_TRUE(conn->Execute("DELETE FROM SystemLog"));
}

TEST(DatabaseConnection, FailedOpenLogsOnceAndStaysDead)
{
    Base::details::CLogCapture capture;
    orka6300::CBaseDBConn conn("no-such-folder/Entity");
    EXPECT_FALSE(conn.IsOpen());
    EXPECT_FALSE(conn.Execute("DELETE FROM Camera"));
    EXPECT_FALSE(conn.BeginTransaction());
    EXPECT_FALSE(conn.CommitTransaction());
    ASSERT_EQ(1u, capture.Lines().size());
    EXPECT_EQ(0u, capture.Lines()[0].message.find("data base error, error code: 14, error message: "));
}

TEST(DatabaseConnection, CreatesMissingFilesOwnerOnly)
{
    orka6300::CBaseDBConn conn("Fresh");
    ASSERT_TRUE(conn.IsOpen());
    struct stat st;
    ASSERT_EQ(0, ::stat((dbtest::ProgramDirEnvironment::Dir() + "Fresh").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    // No statement creates the tables: a missing file gives no-such-table failures.
    Base::details::CLogCapture capture;
    EXPECT_FALSE(conn.Execute("DELETE FROM Camera"));
    EXPECT_TRUE(capture.Contains(Base::details::LogLevel::Fatal, "no such table: Camera", "jw"));
}

TEST(DatabaseConnection, ShippedFilesAreOwnerOnly)
{
    for (const char* name : {"Entity", "System", "Local", "maintain/Entity.benchmark", "maintain/System.benchmark",
                             "maintain/Local.benchmark"}) {
        struct stat st;
        const std::string path = qEnvironmentVariable("ORKA6300_PROGRAM_TEMPLATE").toStdString() + "/" + name;
        ASSERT_EQ(0, ::stat(path.c_str(), &st)) << path;
        EXPECT_EQ(0600u, st.st_mode & 0777) << path;
    }
}

} // namespace
