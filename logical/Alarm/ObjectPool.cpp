#include "logical/Alarm/ObjectPool.h"

#include <vector>

namespace orka6300 {
namespace details {

namespace {

// Never destroyed: the alarm center's thread trims the pools until the
// center's own teardown at exit, which comes after that of statics made later
// than it, as these are.
std::mutex& PoolsMutex()
{
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}

std::vector<void (*)()>& Pools()
{
    static std::vector<void (*)()>* const pools = new std::vector<void (*)()>;
    return *pools;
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
