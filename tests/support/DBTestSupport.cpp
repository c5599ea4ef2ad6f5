/*
 * Gives a test program a temporary program folder and small helpers that query, empty or corrupt
 * its databases. SetUp has to run first: it fills the folder from a template and makes it the
 * program directory, and until then Dir returns an empty string. The query helpers turn a failure
 * into a plain value instead of failing the test.
 */
#include "DBTestSupport.h"

#include <cstdio>
#include <vector>

#include <QtCore/QFile>

#include "Base/FileUtil.h"

namespace dbtest {

namespace {
std::string g_dir;
}

void ProgramDirEnvironment::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    const QString templateDir = qEnvironmentVariable("ORKA6300_PROGRAM_TEMPLATE");
    ASSERT_FALSE(templateDir.isEmpty());
    for (const char* name : {"Entity", "System", "Local"})
        ASSERT_TRUE(QFile::copy(templateDir + "/" + name, m_dir.filePath(name))) << name;
    // The trailing slash lets callers append a file name directly.
    g_dir = m_dir.path().toStdString() + "/";
    Base::FileUtil::InitCurExeDirUtf8(g_dir);
}

std::string ProgramDirEnvironment::Dir() { return g_dir; }

void ClearTables(orka6300::CBaseDBConn* conn, std::initializer_list<const char*> tables)
{
    // A fatal assertion returns only from this function: the remaining tables stay as they are and
    // the calling test goes on.
    for (const char* table : tables)
        ASSERT_TRUE(conn->Execute(std::string("DELETE FROM ") + table)) << table;
}

std::string Scalar(orka6300::CBaseDBConn* conn, const std::string& sql)
{
    Sqlite3DO::CSQLite3Recordset rs;
    // A failed query (logged) reads as no row.
    if (!conn->Execute(sql, rs) || rs.IsEOF())
        return std::string();
    return rs.GetStringField(0);
}

int ScalarInt(orka6300::CBaseDBConn* conn, const std::string& sql)
{
    Sqlite3DO::CSQLite3Recordset rs;
    // A failed query and a missing row both read as -999.
    if (!conn->Execute(sql, rs) || rs.IsEOF())
        return -999;
    return rs.GetIntField(0);
}

std::string Rows(orka6300::CBaseDBConn* conn, const std::string& sql)
{
    Sqlite3DO::CSQLite3Recordset rs;
    if (!conn->Execute(sql, rs))
        return std::string();
    std::vector<std::string> columns;
    rs.GetColumnNames(columns);
    std::string text;
    for (; !rs.IsEOF(); rs.MoveNext())
        for (std::size_t c = 0; c < columns.size(); ++c)
            text += rs.GetStringField(static_cast<int>(c)) + (c + 1 == columns.size() ? "\n" : ",");
    return text;
}

void DamagePage(const std::string& file, long page, long pageSize)
{
    FILE* f = std::fopen(file.c_str(), "r+b");
    ASSERT_NE(nullptr, f) << file;
    const std::string garbage(static_cast<std::size_t>(pageSize), '\xA5');
    // Pages count from 1, so page 3 with 4096-byte pages starts at byte 8192.
    EXPECT_EQ(0, std::fseek(f, (page - 1) * pageSize, SEEK_SET));
    EXPECT_EQ(garbage.size(), std::fwrite(garbage.data(), 1, garbage.size(), f));
    std::fclose(f);
}

} // namespace dbtest
