#pragma once

// Shared helpers of the local data tests: a fresh program folder made from
// the build's template, and direct SQLite access to its files.

#include <cstdint>
#include <string>
#include <vector>

#include <QTemporaryDir>

namespace localdata_test {

// A copy of the build's program folder in a temporary folder, recorded as
// the program folder (Base::FileUtil) while it lives.
class CProgramFolder
{
public:
    CProgramFolder();
    ~CProgramFolder();
    bool IsValid() const { return m_valid; }
    // Program folder path + name ("" gives the folder, ending with "/").
    std::string Path(const std::string& name = std::string()) const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// Runs statements on a database file; fails the current test on error.
void Exec(const std::string& file, const std::string& sql);
// The first column of every row of a query, as text.
std::vector<std::string> Column(const std::string& file, const std::string& sql);
std::int64_t Scalar(const std::string& file, const std::string& sql);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool Exists(const std::string& path);
// Names in a folder (files and folders), sorted.
std::vector<std::string> List(const std::string& dir);

// A plug-in store's reference copy "maintain/<target>.benchmark" made from SQL.
void MakePluginBenchmark(const CProgramFolder& folder, const std::string& target, const std::string& schema);

} // namespace localdata_test
