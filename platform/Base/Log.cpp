#include "Base/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>

#include <log4cxx/basicconfigurator.h>
#include <log4cxx/helpers/fileinputstream.h>
#include <log4cxx/helpers/properties.h>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/consoleappender.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/helpers/transcoder.h>
#include <log4cxx/propertyconfigurator.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "Base/FileUtil.h"

namespace Base {
namespace details {

namespace {

std::mutex g_configMutex;
std::atomic<bool> g_configured{false};
// A line's write failed (a full disk may have cut it short): the next line
// first ends it, once the file takes the line break.
std::atomic<bool> g_torn{false};

std::mutex g_captureMutex;
std::vector<CLogCapture*> g_captures;

log4cxx::LevelPtr ToLevel(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return log4cxx::Level::getDebug();
    case LogLevel::Info:
        return log4cxx::Level::getInfo();
    case LogLevel::Warn:
        return log4cxx::Level::getWarn();
    case LogLevel::Error:
        return log4cxx::Level::getError();
    case LogLevel::Fatal:
        return log4cxx::Level::getFatal();
    }
    return log4cxx::Level::getInfo();
}

void ConfigureConsole(const log4cxx::LevelPtr& rootLevel)
{
    log4cxx::LogManager::resetConfiguration();
    log4cxx::LayoutPtr layout(
        new log4cxx::PatternLayout(LOG4CXX_STR("%d{yyyy-MM-dd HH:mm:ss,SSS} %-5p [%c] %m (%F:%L)%n")));
    log4cxx::AppenderPtr console(new log4cxx::ConsoleAppender(layout, LOG4CXX_STR("System.err")));
    log4cxx::BasicConfigurator::configure(console);
    log4cxx::Logger::getRootLogger()->setLevel(rootLevel);
    g_configured.store(true, std::memory_order_release);
}

// A program (or test) that logs before InitLog gets warnings and errors on
// standard error instead of log4cxx's complaint about a missing configuration.
void EnsureConfigured()
{
    if (g_configured.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(g_configMutex);
    if (!g_configured.load(std::memory_order_relaxed))
        ConfigureConsole(log4cxx::Level::getWarn());
}

// A file whose last line was cut short (a full disk at the last exit, or a
// moment ago) gets its line break, so that the next line begins a line of its
// own. False when the file still ends inside a line (the break refused too).
bool EndWithLineBreak(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return true;
    struct stat st;
    char last = '\n';
    bool ended = true;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 &&
        last != '\n')
        ended = ::write(fd, "\n", 1) == 1;
    ::close(fd);
    return ended;
}

// True when every file appender's file ends with a line break.
bool EndTornLines()
{
    bool ended = true;
    log4cxx::LoggerList loggers = log4cxx::LogManager::getCurrentLoggers();
    loggers.push_back(log4cxx::Logger::getRootLogger());
    std::set<std::string> done;
    for (const log4cxx::LoggerPtr& logger : loggers) {
        for (const log4cxx::AppenderPtr& appender : logger->getAllAppenders()) {
            const auto file = log4cxx::cast<log4cxx::FileAppender>(appender);
            if (!file)
                continue;
            LOG4CXX_ENCODE_CHAR(path, file->getFile());
            if (done.insert(path).second)
                ended = EndWithLineBreak(path) && ended;
        }
    }
    return ended;
}

} // namespace

const char* LogLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return "DEBUG";
    case LogLevel::Info:
        return "INFO";
    case LogLevel::Warn:
        return "WARN";
    case LogLevel::Error:
        return "ERROR";
    case LogLevel::Fatal:
        return "FATAL";
    }
    return "INFO";
}

// ---- CLog ---------------------------------------------------------------------

bool CLog::InitLog() { return InitLog(Base::FileUtil::GetCurExeDirUtf8() + "log4cxx.properties"); }

bool CLog::InitLog(const std::string& configFile)
{
    std::lock_guard<std::mutex> lock(g_configMutex);
    bool exists = false;
    {
        std::ifstream probe(configFile.c_str());
        exists = probe.good();
    }
    if (!exists) {
        ConfigureConsole(log4cxx::Level::getDebug());
        return false;
    }
    try {
        log4cxx::helpers::Properties props;
        log4cxx::helpers::InputStreamPtr in(new log4cxx::helpers::FileInputStream(configFile));
        props.load(in);
        // ${orka.home} in the file stands for the program folder.
        props.setProperty(LOG4CXX_STR("orka.home"), Base::FileUtil::GetCurExeDirUtf8());
        log4cxx::LogManager::resetConfiguration();
        log4cxx::PropertyConfigurator::configure(props);
        g_torn.store(!EndTornLines(), std::memory_order_relaxed);
        g_configured.store(true, std::memory_order_release);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Base::CLog: cannot read %s: %s; logging to the console\n", configFile.c_str(), e.what());
        ConfigureConsole(log4cxx::Level::getDebug());
        return false;
    }
}

void CLog::UninitLog()
{
    std::lock_guard<std::mutex> lock(g_configMutex);
    log4cxx::LogManager::shutdown();
    // A line written later (a thread or a destructor still at work at exit)
    // goes to the console as before InitLog, warnings and above; log4cxx
    // would otherwise complain of a logger without appenders.
    g_configured.store(false, std::memory_order_release);
}

void CLog::Write(LogLevel level, const std::string& logger, const std::string& message,
                 const log4cxx::spi::LocationInfo& location)
{
    {
        std::lock_guard<std::mutex> lock(g_captureMutex);
        if (!g_captures.empty()) {
            CLogLine line{level,
                          logger,
                          message,
                          location.getFileName() ? location.getFileName() : "",
                          location.getMethodName(),
                          location.getLineNumber()};
            for (CLogCapture* capture : g_captures)
                capture->Add(line);
        }
    }
    try {
        EnsureConfigured();
        if (g_torn.load(std::memory_order_relaxed)) {
            std::lock_guard<std::mutex> lock(g_configMutex);
            if (g_torn.load(std::memory_order_relaxed) && EndTornLines())
                g_torn.store(false, std::memory_order_relaxed);
        }
        log4cxx::LoggerPtr l = log4cxx::Logger::getLogger(logger);
        const log4cxx::LevelPtr lv = ToLevel(level);
        if (l->isEnabledFor(lv))
            l->log(lv, message, location);
    } catch (...) {
        // Logging never throws into the caller. A file appender's refused
        // write may have left part of the line.
        g_torn.store(true, std::memory_order_relaxed);
    }
}

void CLog::Debug(const std::string& logger, const std::string& message, const log4cxx::spi::LocationInfo& location)
{
    Write(LogLevel::Debug, logger, message, location);
}

void CLog::Info(const std::string& logger, const std::string& message, const log4cxx::spi::LocationInfo& location)
{
    Write(LogLevel::Info, logger, message, location);
}

void CLog::Warn(const std::string& logger, const std::string& message, const log4cxx::spi::LocationInfo& location)
{
    Write(LogLevel::Warn, logger, message, location);
}

void CLog::Error(const std::string& logger, const std::string& message, const log4cxx::spi::LocationInfo& location)
{
    Write(LogLevel::Error, logger, message, location);
}

void CLog::Fatal(const std::string& logger, const std::string& message, const log4cxx::spi::LocationInfo& location)
{
    Write(LogLevel::Fatal, logger, message, location);
}

// ---- formatting ---------------------------------------------------------------

std::string FormatLogV(const char* format, va_list args)
{
    if (format == nullptr)
        return std::string();
    va_list copy;
    va_copy(copy, args);
    char small[512];
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    if (static_cast<std::size_t>(n) < sizeof small)
        return std::string(small, static_cast<std::size_t>(n));
    std::string result(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(&result[0], result.size(), format, args);
    result.resize(static_cast<std::size_t>(n));
    return result;
}

std::string FormatLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = FormatLogV(format, args);
    va_end(args);
    return s;
}

// ---- CLogCapture --------------------------------------------------------------

CLogCapture::CLogCapture()
{
    std::lock_guard<std::mutex> lock(g_captureMutex);
    g_captures.push_back(this);
}

CLogCapture::~CLogCapture()
{
    std::lock_guard<std::mutex> lock(g_captureMutex);
    g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
}

std::vector<CLogLine> CLogCapture::Lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

bool CLogCapture::Contains(const std::string& substring) const { return Count(substring) > 0; }

bool CLogCapture::Contains(LogLevel level, const std::string& substring, const std::string& logger) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const CLogLine& l : m_lines) {
        if (l.level == level && (logger.empty() || l.logger == logger) &&
            l.message.find(substring) != std::string::npos)
            return true;
    }
    return false;
}

int CLogCapture::Count(const std::string& substring) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const CLogLine& l : m_lines) {
        if (l.message.find(substring) != std::string::npos)
            ++n;
    }
    return n;
}

void CLogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

void CLogCapture::Add(const CLogLine& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(line);
}

} // namespace details
} // namespace Base

#if defined(ORKA_ASAN)
// log4cxx 1.0.0 (Debian 12) deletes its RollingFileAppender's private part
// with the wrong size (a defect inside the library), which AddressSanitizer
// reports as new-delete-type-mismatch whenever such an appender is destroyed
// (UninitLog, exit). Programs that log are built with this check off; every
// other AddressSanitizer check stays on. ASAN_OPTIONS still overrides it.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif
