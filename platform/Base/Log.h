#pragma once

// Logging over log4cxx.
//
// Base::details::CLog writes one line at a level under a logger name with the
// source location. It is reached as Base::CSingleton<Base::details::CLog>::Instance()
// (the operations are static, so CLog::Info(...) works too).
//
// Configuration (InitLog): the file "log4cxx.properties" in the program folder
// (Base::FileUtil::GetCurExeDirUtf8()); in it ${orka.home} stands for the
// program folder (with its trailing "/"). Without the file: everything to
// standard error. A program that logs before InitLog (tests) gets warnings and
// above on standard error.
//
// The convenience macros format printf-style without a fixed buffer and add
// the location:
//   ORKA_LOG_INFO("Kelm", "%s Success.", "InitBase");
//
// Tests: Base::details::CLogCapture records every line written while it lives.

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include <log4cxx/spi/location/locationinfo.h>

namespace Base {
namespace details {

enum class LogLevel
{
    Debug,
    Info,
    Warn,
    Error,
    Fatal
};

// Name of a level: "DEBUG", "INFO", "WARN", "ERROR", "FATAL".
const char* LogLevelName(LogLevel level);

class CLog
{
public:
    CLog() = default;

    // Configures log4cxx from GetCurExeDirUtf8() + "log4cxx.properties", or
    // the console when the file is absent. True when the file was used.
    static bool InitLog();
    // The same from an explicit configuration file (console when absent).
    static bool InitLog(const std::string& configFile);
    // Flushes and closes every appender; a later line goes to standard error
    // as before InitLog (warnings and above).
    static void UninitLog();

    static void Debug(const std::string& logger, const std::string& message,
                      const log4cxx::spi::LocationInfo& location);
    static void Info(const std::string& logger, const std::string& message, const log4cxx::spi::LocationInfo& location);
    static void Warn(const std::string& logger, const std::string& message, const log4cxx::spi::LocationInfo& location);
    static void Error(const std::string& logger, const std::string& message,
                      const log4cxx::spi::LocationInfo& location);
    static void Fatal(const std::string& logger, const std::string& message,
                      const log4cxx::spi::LocationInfo& location);

    static void Write(LogLevel level, const std::string& logger, const std::string& message,
                      const log4cxx::spi::LocationInfo& location);
};

// printf-style formatting into a std::string of any length.
std::string FormatLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatLogV(const char* format, va_list args);

// One captured line.
struct CLogLine
{
    LogLevel level;
    std::string logger;
    std::string message;
    std::string file;     // source file as given by the location
    std::string function; // function as given by the location
    int line;
};

// Records every line written (on any thread) while it lives. Several may live
// at once; each sees every line.
class CLogCapture
{
public:
    CLogCapture();
    ~CLogCapture();

    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    std::vector<CLogLine> Lines() const;
    // True when a captured message contains the text.
    bool Contains(const std::string& substring) const;
    // True when a captured message of that level (and, when not empty, that
    // logger) contains the text.
    bool Contains(LogLevel level, const std::string& substring, const std::string& logger = std::string()) const;
    // Number of captured messages that contain the text.
    int Count(const std::string& substring) const;
    void Clear();

    // Called by CLog::Write.
    void Add(const CLogLine& line);

private:
    mutable std::mutex m_mutex;
    std::vector<CLogLine> m_lines;
};

} // namespace details
} // namespace Base

#define ORKA_LOG_DEBUG(logger, ...)                                                                                    \
    ::Base::details::CLog::Debug((logger), ::Base::details::FormatLog(__VA_ARGS__), LOG4CXX_LOCATION)
#define ORKA_LOG_INFO(logger, ...)                                                                                     \
    ::Base::details::CLog::Info((logger), ::Base::details::FormatLog(__VA_ARGS__), LOG4CXX_LOCATION)
#define ORKA_LOG_WARN(logger, ...)                                                                                     \
    ::Base::details::CLog::Warn((logger), ::Base::details::FormatLog(__VA_ARGS__), LOG4CXX_LOCATION)
#define ORKA_LOG_ERROR(logger, ...)                                                                                    \
    ::Base::details::CLog::Error((logger), ::Base::details::FormatLog(__VA_ARGS__), LOG4CXX_LOCATION)
#define ORKA_LOG_FATAL(logger, ...)                                                                                    \
    ::Base::details::CLog::Fatal((logger), ::Base::details::FormatLog(__VA_ARGS__), LOG4CXX_LOCATION)
