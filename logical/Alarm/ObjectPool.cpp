#include "logical/Alarm/ObjectPool.h"

#include <vector>

namespace orka6300 {
namespace details {

namespace {

std::mutex& PoolsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<void (*)()>& Pools()
{
    static std::vector<void (*)()> pools;
    return pools;
}

} // namespace

void RegisterObjectPool(void (*trim)())
{
    std::lock_guard<std::mutex> lock(PoolsMutex());
    Pools().push_back(trim);
}

void TrimObjectPools()
{
    std::vector<void (*)()> pools;
    {
        std::lock_guard<std::mutex> lock(PoolsMutex());
        pools = Pools();
    }
    for (void (*trim)() : pools)
        trim();
}

} // namespace details
} // namespace orka6300
