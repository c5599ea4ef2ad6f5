#pragma once

// A private program folder holding fresh copies of the shipped databases,
// shared by every test of one test program (the connections live as long as
// the process).

#include <string>

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include "logical/Common/BaseDBConn.h"

namespace dbtest {

class ProgramDirEnvironment : public ::testing::Environment
{
public:
    void SetUp() override;
    static std::string Dir();

private:
    QTemporaryDir m_dir;
};

// Empties the tables through the connection.
void ClearTables(orka6300::CBaseDBConn* conn, std::initializer_list<const char*> tables);
// Column 0 of the first row of a query as text ("" without a row).
std::string Scalar(orka6300::CBaseDBConn* conn, const std::string& sql);
int ScalarInt(orka6300::CBaseDBConn* conn, const std::string& sql);
// Every row of a query as text: cells joined by ",", each row ended by "\n".
std::string Rows(orka6300::CBaseDBConn* conn, const std::string& sql);
// Overwrites page number page (from 1) of a closed database file with garbage.
void DamagePage(const std::string& file, long page, long pageSize);

} // namespace dbtest
