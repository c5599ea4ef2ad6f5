#pragma once

// One process-wide pool of fixed blocks per class: objects that come and go
// in bursts (alarms, alarm parse tasks) reuse the blocks of the last burst
// instead of the heap's. A pool keeps the blocks its recent use needed: the
// alarm center's pass trims every pool twice a second (TrimObjectPools), and
// each trim keeps the most blocks in use since the last one, or half of what
// it kept before, whichever is more. A load that comes in waves keeps its
// blocks from wave to wave; after a burst its blocks go back over a few
// seconds.

#include <cstddef>
#include <mutex>
#include <new>

namespace orka6300 {
namespace details {

// Adds a pool's trim to TrimObjectPools.
void RegisterObjectPool(void (*trim)());
// Trims every pool that has served a block.
void TrimObjectPools();

template <class T>
class CObjectPool
{
public:
    // Kept whatever the use: a quiet pool never shrinks below this.
    static constexpr std::size_t kMinKept = 32;

    // One block whatever the size asked (a derived class brings its own pool).
    static void* Allocate()
    {
        static const bool registered = (RegisterObjectPool(&Trim), true);
        (void)registered;
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            if (++s_live > s_highWater)
                s_highWater = s_live;
            if (s_free != nullptr) {
                Block* block = s_free;
                s_free = block->next;
                --s_freeCount;
                return block;
            }
        }
        try {
            return ::operator new(sizeof(Block));
        } catch (...) {
            std::lock_guard<std::mutex> lock(s_mutex);
            --s_live;
            throw;
        }
    }

    static void Free(void* block)
    {
        if (block == nullptr)
            return;
        std::lock_guard<std::mutex> lock(s_mutex);
        Block* freed = static_cast<Block*>(block);
        freed->next = s_free;
        s_free = freed;
        ++s_freeCount;
        --s_live;
    }

    // Gives back the free blocks beyond what the pool keeps (see above).
    static void Trim()
    {
        Block* surplus = nullptr;
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            std::size_t keep = s_kept / 2;
            if (keep < s_highWater)
                keep = s_highWater;
            if (keep < kMinKept)
                keep = kMinKept;
            s_kept = keep;
            s_highWater = s_live;
            while (s_free != nullptr && s_live + s_freeCount > keep) {
                Block* block = s_free;
                s_free = block->next;
                --s_freeCount;
                block->next = surplus;
                surplus = block;
            }
        }
        while (surplus != nullptr) {
            Block* block = surplus;
            surplus = block->next;
            ::operator delete(block);
        }
    }

    // Blocks in use, and blocks held free for reuse.
    static std::size_t LiveBlocks()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_live;
    }
    static std::size_t FreeBlocks()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_freeCount;
    }

private:
    union Block
    {
        Block* next;
        alignas(T) unsigned char object[sizeof(T)];
    };

    static inline std::mutex s_mutex;
    static inline Block* s_free = nullptr;
    static inline std::size_t s_freeCount = 0;
    static inline std::size_t s_live = 0;
    static inline std::size_t s_highWater = 0; // most blocks in use since the last trim
    static inline std::size_t s_kept = kMinKept;
};

} // namespace details
} // namespace orka6300

// Class-level allocation from the class's own pool.
#define ORKA_POOLED_ALLOCATION(Class)                                                                                  \
public:                                                                                                                \
    static void* operator new(std::size_t) { return ::orka6300::details::CObjectPool<Class>::Allocate(); }             \
    static void operator delete(void* block) { ::orka6300::details::CObjectPool<Class>::Free(block); }
