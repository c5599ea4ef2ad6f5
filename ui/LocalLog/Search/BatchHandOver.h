#pragma once

// The hand-over of result batches from a log search thread to the page, one
// batch in flight. The worker emits a batch while it holds the mutex and
// then waits; WakeUp and Stop take the mutex, so a wake comes only once the
// worker waits and is never lost. Standard locks: the thread sanitizer sees
// their hand-overs (Qt's own locks are hidden from it here).

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "ui/LocalLog/Search/LogSearchTypes.h"

class CBatchHandOver
{
public:
    // A new run: not stopped.
    void Start();
    // Asks the run to stop and wakes a worker waiting for its batch to be taken.
    void Stop();
    // The page has taken the batch: the worker goes on.
    void WakeUp();
    bool IsStopped() const { return m_stopped.load(); }

    // On the worker: calls emitBatch holding the mutex, then, unless a stop
    // was asked meanwhile, waits for WakeUp or Stop.
    template <class Emit>
    void HandOver(Emit emitBatch)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        emitBatch();
        const unsigned long long wakes = m_wakes;
        m_wake.wait(lock, [&] { return m_stopped.load() || m_wakes != wakes; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stopped{false};
    unsigned long long m_wakes = 0; // under m_mutex: WakeUp calls so far
};

// Hands `total` rows over in batches while no stop is asked: each batch is
// made (makeBatch(begin, end) for the rows of positions [begin, end)) and
// given to emitBatch(batch, rows handed so far, total) within
// handOver.HandOver, which then waits for the page.
template <class MakeBatch, class Emit>
void HandOverInBatches(int total, MakeBatch makeBatch, CBatchHandOver& handOver, Emit emitBatch)
{
    for (int handed = 0; handed < total && !handOver.IsStopped();) {
        const int batchEnd = NextBatchEnd(handed, total);
        const auto batch = makeBatch(handed, batchEnd);
        handed = batchEnd;
        handOver.HandOver([&] {
            HandOverLogRows(batch);
            emitBatch(batch, handed, total);
        });
    }
}
