/*
 * Exercises the logger in two ways: through CLogCapture, which collects lines in memory while it
 * lives, and through real log4cxx configurations whose output files are read back. The file tests
 * share a pattern: make a temporary folder, write or copy a configuration there, point the program
 * folder at it, call InitLog, log, call UninitLog, then read the file. The logger and the program
 * folder are process-wide state, so these tests put the earlier folder back before they end. The
 * last test runs in a child process because it ends in an exit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "Base/Singleton.h"

using Base::details::CLog;
using Base::details::CLogCapture;
using Base::details::LogLevel;

TEST(Log, CaptureRecordsLevelLoggerMessageAndLocation)
{
    CLogCapture capture;
    // The expected line number is taken from the very next line as __LINE__ - 1, so nothing may be
    // put between the two statements.
    CLog::Info("Kelm", "InitBase Success.", LOG4CXX_LOCATION);
    const int line = __LINE__ - 1;
    Base::CSingleton<CLog>::Instance().Fatal("jw", "data base error, error code: 14, error message: x",
                                             LOG4CXX_LOCATION);
    // The macros format printf-style, whereas the direct calls above pass a finished message.
    ORKA_LOG_ERROR("RWD", "[%s] is not exist in '%s'.", "foo", "EventType");
    ORKA_LOG_DEBUG("jw", "plain text");
    ORKA_LOG_WARN("jw", "%d%%", 5);

    const std::vector<Base::details::CLogLine> lines = capture.Lines();
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ(LogLevel::Info, lines[0].level);
    EXPECT_EQ("Kelm", lines[0].logger);
    EXPECT_EQ("InitBase Success.", lines[0].message);
    EXPECT_NE(std::string::npos, lines[0].file.find("LogTest.cpp"));
    EXPECT_EQ(line, lines[0].line);
    EXPECT_EQ(LogLevel::Fatal, lines[1].level);
    EXPECT_EQ(LogLevel::Error, lines[2].level);
    EXPECT_EQ("[foo] is not exist in 'EventType'.", lines[2].message);
    // "%d%%" with 5 shows that the doubled percent sign collapses to one.
    EXPECT_EQ("5%", lines[4].message);

    EXPECT_TRUE(capture.Contains("Success."));
    EXPECT_TRUE(capture.Contains(LogLevel::Fatal, "error code: 14", "jw"));
    // The text exists, but on a Fatal line of logger "jw". Level, text and logger must all match
    // the same line, so a wrong level here and a wrong logger below both find nothing.
    EXPECT_FALSE(capture.Contains(LogLevel::Info, "error code: 14"));
    EXPECT_FALSE(capture.Contains(LogLevel::Fatal, "error code: 14", "Kelm"));
    EXPECT_EQ(1, capture.Count("not exist"));
    capture.Clear();
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(Log, CapturesOnlyWhileAliveAndFromEveryThread)
{
    // Logged before any capture exists, so it must not turn up later.
    ORKA_LOG_INFO("jw", "before");
    CLogCapture capture;
    {
        // Captures can overlap: both receive this line, and the end of the inner one must leave
        // the outer one collecting.
        CLogCapture inner;
        ORKA_LOG_INFO("jw", "both");
        EXPECT_TRUE(inner.Contains("both"));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                ORKA_LOG_DEBUG("jw", "thread %d line %d", t, i);
        });
    // All writers must be done before the count, or lines could still be on their way.
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(capture.Contains("before"));
    EXPECT_TRUE(capture.Contains("both"));
    // 4 threads with 50 lines each make 200; a lost or doubled line changes the number.
    EXPECT_EQ(200, capture.Count("thread "));
}

TEST(Log, FormatsLongTextWithoutFixedBuffer)
{
    CLogCapture capture;
    const std::string big(5000, 'z');
    ORKA_LOG_INFO("jw", "<%s>", big.c_str());
    ASSERT_EQ(1u, capture.Lines().size());
    // 5000 letters plus "<" and ">" make 5002, so any cut at a fixed buffer length would show.
    EXPECT_EQ(5002u, capture.Lines()[0].message.size());
}

TEST(Log, ConfigFileWritesRollingFileInProgramFolder)
{
    // mkdtemp overwrites the X characters in place, which is why this is a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/orka-log-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    const std::string dir = std::string(tmpl) + "/";
    {
        // The inner block closes the stream, so the configuration is completely on disk before
        // InitLog reads it.
        std::ofstream cfg(dir + "log4cxx.properties");
        // ${orka.home} is followed directly by "log/", so the program folder has to end in a
        // slash, as dir does.
        cfg << "log4j.rootLogger=DEBUG, file\n"
               "log4j.appender.file=org.apache.log4j.RollingFileAppender\n"
               "log4j.appender.file.File=${orka.home}log/test.log\n"
               "log4j.appender.file.MaxFileSize=1MB\n"
               "log4j.appender.file.MaxBackupIndex=2\n"
               "log4j.appender.file.layout=org.apache.log4j.PatternLayout\n"
               "log4j.appender.file.layout.ConversionPattern=%p [%c] %m%n\n";
    }
    const std::string previous = Base::FileUtil::GetCurExeDirUtf8();
    Base::FileUtil::InitCurExeDirUtf8(dir);
    EXPECT_TRUE(CLog::InitLog());
    ORKA_LOG_INFO("Kelm", "InitDatabase %s", "Failed.");
    // Stopping the logger closes the file before it is read back.
    CLog::UninitLog();
    std::ifstream in(dir + "log/test.log");
    std::stringstream text;
    text << in.rdbuf();
    // The pattern "%p [%c] %m%n" yields level, logger in brackets, message and line end.
    EXPECT_NE(std::string::npos, text.str().find("INFO [Kelm] InitDatabase Failed.")) << text.str();

    // A last line cut short (a full disk at the exit): the next run begins a line of its own.
    std::ofstream(dir + "log/test.log", std::ios::app) << "INFO [Kelm] UninitGui Succ";
    EXPECT_TRUE(CLog::InitLog());
    ORKA_LOG_INFO("Kelm", "next start");
    CLog::UninitLog();
    std::ifstream again(dir + "log/test.log");
    std::stringstream lines;
    lines << again.rdbuf();
    // The line break after "Succ" was never written by the test; the second start has to supply
    // it.
    EXPECT_NE(std::string::npos, lines.str().find("UninitGui Succ\nINFO [Kelm] next start\n")) << lines.str();

    // Without the file: console, and InitLog says so.
    Base::FileUtil::InitCurExeDirUtf8(dir + "nowhere/");
    EXPECT_FALSE(CLog::InitLog());
    ORKA_LOG_DEBUG("jw", "to the console");
    // Later tests in this process rely on the program folder being what it was.
    Base::FileUtil::InitCurExeDirUtf8(previous);
    std::system((std::string("rm -rf ") + tmpl).c_str());
}

// A line the full volume cut short while the program runs: once there is
// room again, the next line begins a line of its own instead of being glued
// onto the cut one.
TEST(Log, LineAfterAShortWriteStartsOnANewLine)
{
    char tmpl[] = "/tmp/orka-log-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    const std::string dir = std::string(tmpl) + "/";
    // A private 64k volume can be filled quickly without touching the real disk. Mounting needs
    // privileges, so the test is skipped where it fails.
    if (::mount("tmpfs", tmpl, "tmpfs", 0, "size=64k,mode=0700") != 0) {
        ::rmdir(tmpl);
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    // Gone on every way out, a failed check's too; detached even while a
    // file on it is still open.
    struct Unmount
    {
        const char* path;
        // Taken when the guard is built, so the guard must be declared before the program folder
        // is changed below.
        const std::string previous = Base::FileUtil::GetCurExeDirUtf8();
        ~Unmount()
        {
            // The logger is stopped first, so that its file is closed before the volume is
            // detached and the folder removed.
            CLog::UninitLog();
            Base::FileUtil::InitCurExeDirUtf8(previous);
            ::umount2(path, MNT_DETACH);
            ::rmdir(path);
        }
    } unmount{tmpl};
    {
        std::ofstream cfg(dir + "log4cxx.properties");
        cfg << "log4j.rootLogger=INFO, file\n"
               "log4j.appender.file=org.apache.log4j.FileAppender\n"
               "log4j.appender.file.File=${orka.home}test.log\n"
               "log4j.appender.file.layout=org.apache.log4j.PatternLayout\n"
               "log4j.appender.file.layout.ConversionPattern=%p [%c] %m%n\n";
    }
    // Room freed later.
    std::ofstream(dir + "filler") << std::string(8192, 'f');
    Base::FileUtil::InitCurExeDirUtf8(dir);
    EXPECT_TRUE(CLog::InitLog());
    auto size = [&dir] {
        struct stat st;
        return ::stat((dir + "test.log").c_str(), &st) == 0 ? st.st_size : -1;
    };
    // 100 bytes a line: the volume's last page ends inside one.
    const std::string padding(80, 'a');
    bool cut = false;
    // "INFO [Kelm] " is 12 bytes, the number and its space 7, the padding 80 and the line end 1:
    // 100 in all. Starting at 100000 keeps six digits throughout, and 1000 lines make 100000
    // bytes, more than the volume holds.
    for (int i = 100000; i < 101000 && !cut; ++i) {
        const off_t before = size();
        ORKA_LOG_INFO("Kelm", "%d %s", i, padding.c_str());
        // Growth of anything but 100 bytes means that the line did not fit whole.
        cut = size() - before != 100;
    }
    ASSERT_TRUE(cut) << "the volume never filled";
    // With the volume full this line is lost. Deleting the filler afterwards gives back its 8192
    // bytes for the next one.
    ORKA_LOG_INFO("Kelm", "%s", "refused whole");
    ::unlink((dir + "filler").c_str());
    ORKA_LOG_INFO("Kelm", "%s", "after the space came back");
    CLog::UninitLog();
    std::ifstream in(dir + "test.log");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    // The leading "\n" in the searched text is the point: it is found only if the line is not
    // glued to the cut one. A failure prints the last 300 bytes.
    EXPECT_NE(std::string::npos, log.find("\nINFO [Kelm] after the space came back\n"))
        << log.substr(log.size() > 300 ? log.size() - 300 : 0);
}

TEST(Log, ShippedDemoConfigurationIsReadable)
{
    // The folder comes from the environment; without it, or without the configuration in it, there
    // is nothing to test and the test is skipped.
    const char* program = std::getenv("ORKA6300_PROGRAM_TEMPLATE");
    if (program == nullptr) {
        GTEST_SKIP() << "no program folder template";
    }
    const std::string file = std::string(program) + "/log4cxx.properties";
    if (!Base::FileUtil::PathExists(file)) {
        GTEST_SKIP() << "demo program folder not built";
    }
    char tmpl[] = "/tmp/orka-log-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    const std::string dir = std::string(tmpl) + "/";
    // Working on a copy makes the log land in the temporary folder instead of the template.
    std::system(("cp " + file + " " + dir).c_str());
    const std::string previous = Base::FileUtil::GetCurExeDirUtf8();
    Base::FileUtil::InitCurExeDirUtf8(dir);
    EXPECT_TRUE(CLog::InitLog());
    ORKA_LOG_INFO("Kelm", "demo config line");
    CLog::UninitLog();
    // This name is set by the copied configuration, so changing the log path there breaks this
    // check.
    std::ifstream in(dir + "log/Orka6300.log");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("demo config line"));
    Base::FileUtil::InitCurExeDirUtf8(previous);
    std::system((std::string("rm -rf ") + tmpl).c_str());
}

// A line written after the stop (a thread or a destructor still at work at
// exit) never draws log4cxx's complaint about a logger without appenders; an
// error still reaches the terminal.
TEST(LogDeathTest, LinesAfterTheStopDrawNoComplaint)
{
    // The "threadsafe" style starts the test binary anew for the child instead of only forking, so
    // the child does not inherit logger state from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The matcher looks at what the child wrote to stderr: the error must be there, and log4cxx's
    // complaint must not.
    EXPECT_EXIT(
        {
            CLog::InitLog(std::string("/nonexistent/log4cxx.properties"));
            CLog::UninitLog();
            ORKA_LOG_INFO("jw", "a note after the stop");
            ORKA_LOG_ERROR("jw", "an error after the stop");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        ::testing::AllOf(::testing::Not(::testing::HasSubstr("No appender")),
                         ::testing::HasSubstr("an error after the stop")));
}
