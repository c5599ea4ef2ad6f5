#pragma once

// What the benchmarks read of their own process: CPU time and resident memory.

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace BenchCommon {

// User and system CPU seconds of all the process's threads.
inline double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline long ResidentKB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace BenchCommon
