/*
 * Keeps a mutex-guarded running flag for the library's start and stop, and a countdown that makes
 * the next starts fail.
 */
#include "client/StreamClient.h"

#include <mutex>

namespace {

std::mutex g_mutex;
bool g_running = false;
int g_failCount = 0;

} // namespace

int InitStreamClientLib()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Each failed start uses up one: FailNextInit(2) gives -1, -1, then 0.
    if (g_failCount > 0) {
        --g_failCount;
        return -1;
    }
    g_running = true;
    return 0;
}

int FiniStreamClientLib()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_running = false;
    return 0;
}

namespace StreamClient {

bool IsRunning()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_running;
}

void FailNextInit(int count)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_failCount = count;
}

} // namespace StreamClient
