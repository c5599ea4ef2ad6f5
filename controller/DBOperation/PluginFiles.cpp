/*
 * Holds one replaceable callback under a mutex and asks it afresh on each query, so nothing
 * reported is cached here.
 */
#include "controller/DBOperation/PluginFiles.h"

#include <mutex>

namespace orka6300 {

namespace {

std::mutex g_mutex;
std::function<void(ManagerPluginFileMap&)> g_source;

} // namespace

void SetManagerPluginFileSource(std::function<void(ManagerPluginFileMap&)> source)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_source = std::move(source);
}

void GetManagerPluginFileMap(ManagerPluginFileMap& files)
{
    files.clear();
    std::function<void(ManagerPluginFileMap&)> source;
    {
        // Only the copy is made under the lock: the source runs unlocked, so it can call back into
        // these functions without deadlocking.
        std::lock_guard<std::mutex> lock(g_mutex);
        source = g_source;
    }
    // Calling an empty std::function would throw; with no source set, files stays empty.
    if (source)
        source(files);
}

void GetManagerPluginFileList(std::vector<std::string>& names)
{
    names.clear();
    ManagerPluginFileMap files;
    GetManagerPluginFileMap(files);
    for (const auto& entry : files)
        names.push_back(entry.first);
}

} // namespace orka6300
