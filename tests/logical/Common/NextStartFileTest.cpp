// The file of what waits for the next start: its parts kept apart, replaced
// only whole, its owner's alone; a file that cannot be trusted is set aside
// with a log line and never read.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "logical/Common/NextStartFile.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/TestFolder.h"

namespace {

namespace NextStartFile = orka6300::NextStartFile;
using localdata_test::Exists;
using localdata_test::List;
using localdata_test::ReadFile;
using localdata_test::WriteFile;

class NextStartFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        m_runtimeBefore = runtime != nullptr ? runtime : "";
        m_runtime = m_dir.path().toStdString() + "/run";
        ASSERT_EQ(0, ::mkdir(m_runtime.c_str(), 0700));
        ::setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
        UseFolder("program");
    }
    void TearDown() override
    {
        ::setenv("XDG_RUNTIME_DIR", m_runtimeBefore.c_str(), 1);
        Base::FileUtil::InitCurExeDirUtf8(std::string());
    }
    // A program folder of its own below the test's folder.
    void UseFolder(const std::string& name)
    {
        const std::string folder = m_dir.path().toStdString() + "/" + name;
        ASSERT_TRUE(Base::FileUtil::CreateDir(folder));
        Base::FileUtil::InitCurExeDirUtf8(folder + "/");
    }
    static mode_t Mode(const std::string& path)
    {
        struct stat info;
        return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    QTemporaryDir m_dir;
    std::string m_runtime;
    std::string m_runtimeBefore;
};

TEST_F(NextStartFileTest, PartsAreKeptApartWholeAndTheOwnersAlone)
{
    const std::string path = NextStartFile::Path();
    ASSERT_EQ(path.rfind(m_runtime + "/orka6300-", 0), 0u) << path;
    EXPECT_EQ(NextStartFile::Read(NextStartFile::AlarmRows), "");

    ASSERT_TRUE(NextStartFile::Keep(NextStartFile::AlarmRows, std::string("rows\0and more", 13)));
    ASSERT_TRUE(NextStartFile::Keep(NextStartFile::LoginCounts, "counts"));
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(NextStartFile::Read(NextStartFile::AlarmRows), std::string("rows\0and more", 13));
    EXPECT_EQ(NextStartFile::Read(NextStartFile::LoginCounts), "counts");
    ASSERT_TRUE(NextStartFile::Keep(NextStartFile::AlarmRows, "newer rows"));
    EXPECT_EQ(NextStartFile::Read(NextStartFile::AlarmRows), "newer rows");

    // Another program folder has a file of its own.
    UseFolder("other");
    EXPECT_NE(NextStartFile::Path(), path);
    EXPECT_EQ(NextStartFile::Read(NextStartFile::AlarmRows), "");
    UseFolder("program");

    // A part stored goes; the file goes with the last.
    ASSERT_TRUE(NextStartFile::Keep(NextStartFile::AlarmRows, ""));
    EXPECT_EQ(NextStartFile::Read(NextStartFile::AlarmRows), "");
    EXPECT_EQ(NextStartFile::Read(NextStartFile::LoginCounts), "counts");
    ASSERT_TRUE(NextStartFile::Keep(NextStartFile::LoginCounts, ""));
    EXPECT_EQ(List(m_runtime), std::vector<std::string>{});

    // A volume that refuses the write leaves the file as it was, and says why.
    ASSERT_TRUE(NextStartFile::Keep(NextStartFile::LoginCounts, "counts"));
    const std::string before = ReadFile(path);
    {
        testsupport::CRefusingVolume full(m_runtime, ZUT_FAULT_FULL, 0);
        std::string why;
        EXPECT_FALSE(NextStartFile::Keep(NextStartFile::AlarmRows, "rows", &why));
        EXPECT_NE(why.find(path), std::string::npos) << why;
    }
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(List(m_runtime), std::vector<std::string>{path.substr(m_runtime.size() + 1)});
    ASSERT_TRUE(NextStartFile::Keep(NextStartFile::LoginCounts, ""));
}

// Damaged, foreign or no file at all: set aside, read as holding nothing, and
// the next stop's file is written in its place.
TEST_F(NextStartFileTest, AFileThatCannotBeTrustedIsSetAsideUnread)
{
    const std::string path = NextStartFile::Path();
    const std::string aside = NextStartFile::SetAsidePath();
    const auto whole = [&] {
        EXPECT_TRUE(NextStartFile::Keep(NextStartFile::AlarmRows, "rows of the last stop"));
        return ReadFile(path);
    };
    // Bytes the owner alone may read, as the stop leaves them.
    const auto lay = [&](const std::string& data) {
        WriteFile(path, data);
        EXPECT_EQ(0, ::chmod(path.c_str(), 0600));
        return true;
    };
    struct Case
    {
        const char* label;
        std::function<bool()> lay; // false: not here (skipped)
    };
    const std::vector<Case> cases = {
        {"cut short",
         [&] {
             const std::string data = whole();
             return lay(data.substr(0, data.size() - 5));
         }},
        {"a byte changed",
         [&] {
             // A letter of the rows, which read as well as before.
             std::string data = whole();
             data[data.find("last stop") + 5] ^= 0x20;
             return lay(data);
         }},
        {"of another format", [&] { return lay("rows of the last stop"); }},
        {"of another program folder",
         [&] {
             UseFolder("other");
             const std::string other = NextStartFile::Path();
             EXPECT_TRUE(NextStartFile::Keep(NextStartFile::AlarmRows, "rows of another folder"));
             UseFolder("program");
             EXPECT_EQ(0, ::rename(other.c_str(), path.c_str()));
             return true;
         }},
        {"readable by others",
         [&] {
             whole();
             EXPECT_EQ(0, ::chmod(path.c_str(), 0644));
             return true;
         }},
        {"another user's",
         [&] {
             whole();
             // Only root may give a file away.
             return ::chown(path.c_str(), 65534, 65534) == 0;
         }},
        {"a symbolic link",
         [&] {
             const std::string target = m_dir.path().toStdString() + "/target";
             WriteFile(target, whole());
             ::unlink(path.c_str());
             EXPECT_EQ(0, ::symlink(target.c_str(), path.c_str()));
             return true;
         }},
        {"a FIFO",
         [&] {
             EXPECT_EQ(0, ::mkfifo(path.c_str(), 0600));
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.lay()) {
            std::printf("skipped: %s (needs root)\n", c.label);
            ::unlink(path.c_str());
            continue;
        }
        Base::details::CLogCapture log;
        EXPECT_EQ(NextStartFile::Read(NextStartFile::AlarmRows), "");
        EXPECT_FALSE(Exists(path));
        EXPECT_NE(Mode(aside), 0u) << "set aside";
        EXPECT_EQ(log.Count("is not trusted, set aside as " + aside), 1);
        // The next stop writes its own.
        ASSERT_TRUE(NextStartFile::Keep(NextStartFile::LoginCounts, "counts"));
        EXPECT_EQ(NextStartFile::Read(NextStartFile::LoginCounts), "counts");
        EXPECT_EQ(NextStartFile::Read(NextStartFile::AlarmRows), "");
        ASSERT_TRUE(NextStartFile::Keep(NextStartFile::LoginCounts, ""));
        ::unlink(aside.c_str());
    }
    EXPECT_EQ(List(m_runtime), std::vector<std::string>{});
}

} // namespace
