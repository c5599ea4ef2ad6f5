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

// A size-limited folder (tmpfs) to fill a volume; Mounted() is false where
// this process may not mount (not root): the caller skips then.
class CSmallVolume
{
public:
    explicit CSmallVolume(const char* size);
    ~CSmallVolume();
    bool Mounted() const { return m_mounted; }
    // Why it is not mounted, for the skip's message.
    std::string Why() const { return m_why; }
    std::string Path() const { return m_dir.path().toStdString(); }
    // Mounts it again read-only, with what it holds; false when refused.
    bool MakeReadOnly() const;
    // Copies the build's Entity, System and Local databases in and records
    // the folder as the program folder (Base::FileUtil); false when a copy fails.
    bool HoldProgramDatabases() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    std::string m_why;
};

// Takes every free byte of the volume holding `path` (a file made there)
// while it lives: writes to the volume fail as on a full disk.
class CVolumeFiller
{
public:
    explicit CVolumeFiller(const std::string& path);
    ~CVolumeFiller();
    CVolumeFiller(const CVolumeFiller&) = delete;
    CVolumeFiller& operator=(const CVolumeFiller&) = delete;

private:
    const std::string m_path;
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

} // namespace localdata_test
