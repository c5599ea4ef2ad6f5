/*
 * Gives each name a child process of its own, forked from this one, and turns the way that child
 * ended into one status number. The children run strictly one after another, so they can share a
 * single path: the copy there is replaced before each fork, and the temporary folder around it
 * goes when the parent returns. The callback runs in the child alone, and the parent learns its
 * result only through the exit status.
 */
#include "FreshRuns.h"

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OrkaScreens {

namespace {

bool FreshCopy(const QString& from, const QString& to)
{
    std::error_code ec;
    // A target that is not there yet, as in the first round, is no error. Without the removal the
    // copy would fail on files left by the round before, since no overwrite option is given.
    std::filesystem::remove_all(to.toStdString(), ec);
    std::filesystem::copy(from.toStdString(), to.toStdString(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks, ec);
    if (ec)
        std::fprintf(stderr, "cannot copy %s: %s\n", qPrintable(from), ec.message().c_str());
    return !ec;
}

// Waits for the child until it ends or the time is up; false when it is up.
bool WaitFor(pid_t pid, int limitSeconds, int& status)
{
    // Without a limit the wait blocks, and it starts again when a signal handler interrupts it.
    if (limitSeconds <= 0) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return true;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    // Readable once the child has ended; without it, looked at every 50 ms.
    const int handle = int(::syscall(SYS_pidfd_open, pid, 0));
    bool ended = false;
    for (;;) {
        const pid_t waited = ::waitpid(pid, &status, WNOHANG);
        if (waited < 0 && errno == EINTR)
            continue;
        // Zero means the child is still running. The child is asked before the clock, so one that
        // ends right at the limit still counts as ended.
        ended = waited != 0;
        const long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (ended || left <= 0)
            break;
        pollfd exit{handle, POLLIN, 0};
        // With a limit of 2 s and 1.3 s gone, poll waits up to 700 ms, while the fallback sleeps
        // 50 ms and asks again.
        if (handle < 0 || ::poll(&exit, 1, int(left)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 50LL)));
    }
    if (handle >= 0)
        ::close(handle);
    return ended;
}

} // namespace

bool RunFresh(const QStringList& names, const FreshRunOptions& options,
              const std::function<int(const QString& name, const QString& program)>& show)
{
    QTemporaryDir work;
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return false;
    }
    const QString program = work.filePath(QStringLiteral("program"));
    bool allPassed = true;
    for (const QString& name : names) {
        // Stands when the copy or the fork fails, so such a name is reported with status 1.
        int status = 1;
        if (FreshCopy(options.templateDir, program)) {
            // Text still buffered would be inherited by the child and written twice.
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            if (pid == 0) {
                // A group of its own: what it started goes with it at the limit.
                ::setpgid(0, 0);
                if (!options.logs.isEmpty()) {
                    const QString log = QDir(options.logs).filePath(name + QStringLiteral(".err"));
                    const int fd =
                        ::open(log.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0 || ::dup2(fd, STDERR_FILENO) < 0)
                        ::_exit(1);
                }
                const int rc = show(name, program);
                std::fflush(nullptr);
                // Exits without unwinding the stack, so the child's copy of `work` does not delete
                // the folder the parent still uses.
                std::exit(rc);
            }
            if (pid > 0)
                ::setpgid(pid, pid); // here too: the group stands before any kill below
            // After a false from WaitFor the child is not reaped yet. It is killed with its group
            // and waited for before the next round replaces the folder.
            if (pid < 0) {
                std::perror("fork");
            } else if (!WaitFor(pid, options.limitSeconds, status)) {
                ::kill(-pid, SIGKILL);
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                status = 124;
            } else {
                // An exit code of 3 stays 3; a child ended by signal 11 gives 139.
                status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        std::printf("%s %d\n", qPrintable(name), status);
        std::fflush(stdout);
        allPassed = allPassed && status == 0;
    }
    return allPassed;
}

} // namespace OrkaScreens
