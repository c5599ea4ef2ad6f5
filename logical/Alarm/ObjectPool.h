#pragma once

// One process-wide pool of fixed blocks per class: objects that come and go
// in bursts (alarms, alarm parse tasks) reuse the blocks of the last burst.
// Once a burst has grown the pool past kKeptBlocks, its memory goes back when
// the last of its objects is freed; a smaller pool keeps its blocks.

#include <cstddef>
#include <new>

#include <boost/pool/pool.hpp>
#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

namespace orka6300 {
namespace details {

template <class T>
class CObjectPool
{
public:
    static constexpr std::size_t kFirstChunk = 32;
    static constexpr std::size_t kKeptBlocks = 1024;

    // One block whatever the size asked (a derived class brings its own pool).
    static void* Allocate()
    {
        void* block;
        {
            boost::lock_guard<boost::mutex> lock(s_mutex);
            block = s_pool.malloc();
            if (block != nullptr)
                ++s_live;
        }
        if (block == nullptr)
            throw std::bad_alloc();
        return block;
    }

    static void Free(void* block)
    {
        if (block == nullptr)
            return;
        boost::lock_guard<boost::mutex> lock(s_mutex);
        s_pool.free(block);
        if (--s_live == 0 && s_pool.get_next_size() > kKeptBlocks)
            s_pool.purge_memory(); // also starts the next growth at the first chunk again
    }

    // Blocks the next growth of the pool adds (32, then doubling).
    static std::size_t NextChunkSize()
    {
        boost::lock_guard<boost::mutex> lock(s_mutex);
        return s_pool.get_next_size();
    }

private:
    static inline boost::pool<> s_pool{sizeof(T), kFirstChunk, 0};
    static inline boost::mutex s_mutex;
    static inline std::size_t s_live = 0;
};

} // namespace details
} // namespace orka6300

// Class-level allocation from the class's own pool.
#define ORKA_POOLED_ALLOCATION(Class)                                                            \
public:                                                                                          \
    static void* operator new(std::size_t) { return ::orka6300::details::CObjectPool<Class>::Allocate(); } \
    static void operator delete(void* block) { ::orka6300::details::CObjectPool<Class>::Free(block); }
