#pragma once

// What the benchmarks read of their own process: CPU time, the time its
// threads waited for a core and resident memory; and the machine's load
// beside their figures.

#include <dirent.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace BenchCommon {

// User and system CPU seconds of all the process's threads.
inline double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of the calling thread.
inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Nanoseconds the process's live threads have waited for a core (runnable
// but not running), from the kernel's scheduler statistics; -1 when it does
// not keep them.
inline long long RunQueueWaitNs()
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    long long total = -1;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream stat(std::string("/proc/self/task/") + task->d_name + "/schedstat");
        long long running = 0, waiting = -1;
        if (stat >> running >> waiting)
            total = (total < 0 ? 0 : total) + waiting;
    }
    closedir(tasks);
    return total;
}

// The machine's load: the 1-minute average of runnable tasks.
inline double LoadAverage()
{
    std::ifstream loadavg("/proc/loadavg");
    double load = 0;
    loadavg >> load;
    return load;
}

inline long ResidentKB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace BenchCommon
