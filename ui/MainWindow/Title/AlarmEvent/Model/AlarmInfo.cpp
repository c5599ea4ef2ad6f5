/*
 * Serves the storage of CAlarmInfoEvent from a mutex-guarded pool, to which deleted events return
 * their blocks for reuse.
 */
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmInfo.h"

#include <mutex>
#include <new>

#include <boost/pool/singleton_pool.hpp>

namespace {

struct AlarmInfoPoolTag
{};
// 128-byte blocks, growing by 32 blocks at first, no upper bound.
using AlarmInfoPool = boost::singleton_pool<AlarmInfoPoolTag, CAlarmInfoEvent::kBlockSize,
                                            boost::default_user_allocator_new_delete, std::mutex, 32, 0>;

} // namespace

static_assert(sizeof(CAlarmInfoEvent) <= CAlarmInfoEvent::kBlockSize, "an alarm event fits its pool block");

void* CAlarmInfoEvent::operator new(std::size_t size)
{
    // A derived class inherits this operator but is not covered by the assertion above; one larger
    // than 128 bytes is refused here instead of overrunning its block.
    if (size > kBlockSize)
        throw std::bad_alloc();
    void* block = AlarmInfoPool::malloc();
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void CAlarmInfoEvent::operator delete(void* block, std::size_t)
{
    if (block != nullptr)
        AlarmInfoPool::free(block);
}
