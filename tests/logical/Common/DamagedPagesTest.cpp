// Tables whose pages are damaged on disk: each read logs the database error
// once and reads as a failure, never as an empty table.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Base/Log.h"
#include "tests/support/DBTestSupport.h"
#include "logical/Entity/DatabaseSession/CameraSession.h"
#include "logical/Local/DatabaseSession/LogSession.h"
#include "logical/System/DatabaseSession/KeyboardSession.h"
#include "logical/System/DatabaseSession/UserSession.h"

using namespace orka6300;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new dbtest::ProgramDirEnvironment);

// Fills the table with rows, then overwrites its root page with garbage,
// before any connection of the program has opened the file.
void DamageRootPage(const std::string& file, const std::string& table, const std::string& insert)
{
    // This connection goes straight through the sqlite3 API, so none of the program's sessions or
    // cached connections is involved. It is closed again before the bytes of the file are
    // overwritten.
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &db));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
    sqlite3_stmt* stmt = nullptr;
    // One row answers both values needed to find the page in the file. SQLite counts pages from 1,
    // so a root page of 5 with pages of 4096 bytes starts at byte 16384.
    ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db,
                                            "SELECT rootpage, (SELECT page_size FROM pragma_page_size) "
                                            "FROM sqlite_master WHERE name = ?",
                                            -1, &stmt, nullptr));
    sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(stmt));
    const long root = sqlite3_column_int(stmt, 0), pageSize = sqlite3_column_int(stmt, 1);
    // The statement goes first, because sqlite3_close refuses with SQLITE_BUSY while a statement
    // is still open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    dbtest::DamagePage(file, root, pageSize);
}

} // namespace

TEST(DamagedPages, EachTableReadLogsTheErrorOnceAndFails)
{
    // File names are appended to this directly, so it has to end with a separator.
    const std::string dir = dbtest::ProgramDirEnvironment::Dir();
    struct Case
    {
        const char* table;
        const char* file;
        // Run before the damage. Camera, User and AlarmLog are judged by whether anything came
        // back, so without rows an intact table would look like a failed read.
        const char* rows;
        // Reads the table through its session; true when the read succeeded.
        bool (*read)();
    } const cases[] = {
        {"Camera", "Entity",
         "INSERT INTO Camera (ID, GroupID, Name, ChannelID, PID) VALUES (1, 1, 'Door', 1, 'enc'), (2, 1, 'Gate', 2, "
         "'enc')",
         [] {
             std::vector<CameraInfo> cameras;
             CameraSession::Query(cameras, 1);
             return !cameras.empty();
         }},
        {"User", "System", "INSERT INTO User (ID, Name, Password, Role) VALUES (7, 'b3A=', 'x', 1)",
         [] {
             std::vector<UserInfo> users;
             UserSession::Query(users);
             return !users.empty();
         }},
        {"Keyboard", "System", "INSERT INTO Keyboard VALUES (0, 65), (1, 66)",
         [] {
             KeyboardKeyMap keys;
             return KeyboardSession::Query(keys);
         }},
        {"AlarmLog", "Local", "INSERT INTO AlarmLog (LogType, OccurTime, UserID) VALUES (1, '2024-01-01 00:00:00', 3)",
         [] {
             std::vector<CAlarmLogRecord> logs;
             // The arguments fit the row inserted above: its UserID is 3, and 2024-01-01 is about
             // 1704067200 in Unix seconds, inside 0 to 4000000000.
             AlarmLogSession::Query(logs, 0, 4000000000LL, {3}, 100);
             return !logs.empty();
         }},
    };
    // All damage is done before the first read, since User and Keyboard share the System file and
    // reading one would open it. The second pass over that file still works, because sqlite_master
    // starts on page 1, not on the root page already overwritten.
    for (const Case& c : cases)
        DamageRootPage(dir + c.file, c.table, c.rows);

    for (const Case& c : cases) {
        // A new capture for each case, so the count below belongs to this table's read alone.
        Base::details::CLogCapture capture;
        EXPECT_FALSE(c.read()) << c.table;
        // Code 11 is SQLITE_CORRUPT. A count of 0 would mean a silent failure, and 2 a failure
        // reported twice.
        EXPECT_EQ(1, capture.Count("data base error, error code: 11, error message: database disk image is malformed"))
            << c.table;
    }
}
