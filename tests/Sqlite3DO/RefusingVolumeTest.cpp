// The seam the flow tests run through (faults planned with ZUT_PlanFault,
// met by SQLite through the tests' file layer) answers as a refusing volume
// does: the wrapper's statements fail with the codes a full or a read-only
// tmpfs gives, and the rows stay the same. Where this process may not mount
// a tmpfs, the seam's answers are checked against those codes alone.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "Sqlite3DO/SQLite3Database.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/TestFolder.h"

using Sqlite3DO::CSQLite3Database;
using Sqlite3DO::CSQlite3Error;
using Sqlite3DO::CSQLite3Recordset;

namespace {

struct Answers
{
    int read = SQLITE_OK;  // reading a store in write-ahead-log mode
    int write = SQLITE_OK; // adding a megabyte to one in rollback mode
    long long rows = -1;   // its rows afterwards

    bool operator==(const Answers& o) const { return read == o.read && write == o.write && rows == o.rows; }
};

std::ostream& operator<<(std::ostream& out, const Answers& a)
{
    return out << "read " << a.read << ", write " << a.write << ", rows " << a.rows;
}

// "Log" in write-ahead-log mode, as the local log keeps it, and "Plain" in
// rollback mode, each with one row.
void Prepare(const std::string& dir)
{
    for (const char* name : {"Log", "Plain"}) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(std::string(dir + "/" + name).c_str(), &db), SQLITE_OK);
        const std::string mode = name == std::string("Log") ? "PRAGMA journal_mode = WAL; " : "";
        EXPECT_EQ(sqlite3_exec(db, (mode + "CREATE TABLE T (B BLOB); INSERT INTO T VALUES (1)").c_str(), nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
}

Answers Ask(const std::string& dir)
{
    Answers answers;
    try {
        CSQLite3Database db;
        db.Open(dir + "/Log");
        CSQLite3Recordset rows;
        db.ExecQuery("SELECT count(*) FROM T", rows);
    } catch (const CSQlite3Error& error) {
        answers.read = error.GetErrorCode();
    }
    try {
        CSQLite3Database db;
        db.Open(dir + "/Plain");
        db.ExecDML(
            "INSERT INTO T SELECT randomblob(4096) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
            "FROM c WHERE x < 256) SELECT x FROM c)");
    } catch (const CSQlite3Error& error) {
        answers.write = error.GetErrorCode();
    }
    answers.rows = localdata_test::Scalar(dir + "/Plain", "SELECT count(*) FROM T");
    return answers;
}

TEST(RefusingVolumeTest, SeamAnswersAsARefusingVolume)
{
    struct Case
    {
        const char* label;
        ZUT_Fault fault;
        Answers expected;
    } const cases[] = {
        {"full", ZUT_FAULT_FULL, {SQLITE_IOERR_SHMSIZE, SQLITE_FULL, 1}},
        {"read-only", ZUT_FAULT_READ_ONLY, {SQLITE_CANTOPEN, SQLITE_READONLY, 1}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string path = dir.path().toStdString();
        Prepare(path);
        Answers seam;
        {
            testsupport::CRefusingVolume volume(path, c.fault);
            seam = Ask(path);
        }
        EXPECT_EQ(seam, c.expected) << c.label;

        localdata_test::CSmallVolume real("2m");
        if (!real.Mounted()) {
            std::printf("%s: the seam is not compared with a real volume: %s\n", c.label, real.Why().c_str());
            continue;
        }
        Prepare(real.Path());
        if (c.fault == ZUT_FAULT_FULL) {
            localdata_test::CVolumeFiller filler(real.Path() + "/filler");
            EXPECT_EQ(Ask(real.Path()), seam) << c.label << ": the seam and the real volume differ";
        } else {
            ASSERT_TRUE(real.MakeReadOnly());
            EXPECT_EQ(Ask(real.Path()), seam) << c.label << ": the seam and the real volume differ";
        }
    }
}

} // namespace
