/*
 * Finds and remembers the program's folder, and wraps a few folder operations so that they report
 * failure by their result and not by a file system exception. The folder is the one recorded by
 * InitCurExeDirUtf8, or else worked out on first request and kept; it ends in a slash, so file
 * names can be appended directly.
 */
#include "Base/FileUtil.h"

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <filesystem>

#include <unistd.h>

namespace fs = std::filesystem;

namespace Base {
namespace FileUtil {

namespace {

std::mutex g_mutex;
std::string g_programDir; // empty until recorded

std::string WithSlash(std::string dir)
{
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

std::string DefaultProgramDir()
{
    // The environment variable wins over the executable's own folder; set but empty counts as
    // unset.
    const char* home = std::getenv("ORKA6300_HOME");
    if (home != nullptr && *home != '\0')
        return WithSlash(home);
    return GetExeDirUtf8();
}

} // namespace

std::string GetExeDirUtf8()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        // Without the link the working directory stands in, and "." when even that cannot be read.
        fs::path cwd = fs::current_path(ec);
        return WithSlash(ec ? std::string(".") : cwd.string());
    }
    return WithSlash(exe.parent_path().string());
}

void InitCurExeDirUtf8()
{
    const std::string dir = DefaultProgramDir();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_programDir = dir;
}

void InitCurExeDirUtf8(const std::string& dir)
{
    if (dir.empty()) {
        InitCurExeDirUtf8();
        return;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_programDir = WithSlash(dir);
}

std::string GetCurExeDirUtf8()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_programDir.empty())
            return g_programDir;
    }
    const std::string dir = DefaultProgramDir();
    std::lock_guard<std::mutex> lock(g_mutex);
    // Checked again because another thread may have recorded a folder while the lock was free; the
    // recorded one stays.
    if (g_programDir.empty())
        g_programDir = dir;
    return g_programDir;
}

bool DeleteDir(const std::string& dir)
{
    if (dir.empty())
        return false;
    std::error_code ec;
    fs::remove_all(fs::path(dir), ec);
    // Judged by what is left, so a folder that was already absent counts as deleted.
    // symlink_status does not follow links, so a remaining dangling link counts as present.
    return !fs::exists(fs::symlink_status(fs::path(dir), ec));
}

bool CreateDir(const std::string& dir)
{
    if (dir.empty())
        return false;
    std::error_code ec;
    fs::create_directories(fs::path(dir), ec);
    // An existing folder is a success, a plain file of that name is not.
    return fs::is_directory(fs::path(dir), ec);
}

bool PathExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::exists(fs::path(path), ec);
}

} // namespace FileUtil
} // namespace Base
