// The layer's callback thread: alarm messages and exceptions are delivered
// here, never on the thread that caused them, as from a real device link.
#include "SimState.h"

#include <algorithm>
#include <cstring>

namespace VexSim {
namespace detail {

namespace {
// Demo alarms are checked about this often.
constexpr auto kTickPeriod = std::chrono::milliseconds(250);
// Events delivered under one hold of the callback lock: a callback being
// replaced waits at most for this many.
constexpr std::size_t kDeliveredPerHold = 256;
// Where a message's record starts in its block, after the alarmer.
constexpr std::size_t kRecordOffset = (sizeof(VEX_ALARMER) + 15) / 16 * 16;
// A tick with fewer messages delivered since the last one is quiet: the kept
// blocks are trimmed only then.
constexpr std::size_t kQuietMessages = 1024;
} // namespace

Dispatcher& Dispatcher::Instance()
{
    static Dispatcher dispatcher;
    return dispatcher;
}

void Dispatcher::Start(std::function<void()> tick)
{
    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_running)
            return;
        finished = std::move(m_thread); // left running by a stop from inside a callback
    }
    if (finished.joinable())
        finished.join();
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (m_running)
        return;
    m_running = true;
    m_delivering = true;
    m_tick = std::move(tick);
    m_thread = std::thread(&Dispatcher::Run, this);
}

Dispatcher::~Dispatcher()
{
    Stop();
    if (m_thread.joinable())
        m_thread.detach();
}

void Dispatcher::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_running)
            return;
        m_running = false;
        m_delivering = false;
        for (const Event& event : m_queue)
            if (event.isMessage)
                --m_undelivered;
        m_queue.clear();
    }
    m_wake.notify_all();
    if (m_thread.get_id() == std::this_thread::get_id())
        return; // stopped from a callback: the thread ends after it returns
    if (m_thread.joinable())
        m_thread.join();
    m_idle.notify_all();
    std::lock_guard<std::mutex> blocks(m_blockMutex);
    m_keptBlocks.clear();
    m_keptCount = 0;
    m_keptLimit = 0;
    m_takenHighWater = 0;
    m_deliveredSinceTick = 0;
}

void Dispatcher::PostMessage(int command, const VEX_ALARMER& alarmer, const void* record, unsigned int length)
{
    const Message message{command, alarmer, record, length};
    PostMessages(&message, 1);
}

void Dispatcher::PostMessages(const Message* messages, std::size_t count)
{
    std::vector<Event> events;
    std::vector<const Message*> posted;
    events.reserve(count);
    posted.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Counted before the copy, so a full buffer costs the sender nothing more.
        if (m_undelivered.fetch_add(1) >= m_messageBound.load()) {
            --m_undelivered;
            ++m_dropped;
            continue;
        }
        Event event;
        event.isMessage = true;
        event.command = messages[i].command;
        event.length = messages[i].length;
        events.push_back(std::move(event));
        posted.push_back(&messages[i]);
    }
    TakeBlocks(events.data(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        // The record ends the block exactly, so a reader that trusts a fixed
        // size over the length it was given reads past it.
        std::memcpy(events[i].block.get(), &posted[i]->alarmer, sizeof posted[i]->alarmer);
        if (posted[i]->length > 0 && posted[i]->record)
            std::memcpy(events[i].block.get() + kRecordOffset, posted[i]->record, posted[i]->length);
    }
    Enqueue(events.data(), events.size());
}

void Dispatcher::TakeBlocks(Event* events, std::size_t count)
{
    {
        std::lock_guard<std::mutex> lock(m_blockMutex);
        for (std::size_t i = 0; i < count && m_keptCount > 0; ++i) {
            const std::size_t size = kRecordOffset + events[i].length;
            for (SizedBlocks& kept : m_keptBlocks) {
                if (kept.size == size && !kept.blocks.empty()) {
                    events[i].block = std::move(kept.blocks.back());
                    kept.blocks.pop_back();
                    --m_keptCount;
                    break;
                }
            }
        }
    }
    // New ones outside the lock, which the delivering thread shares.
    for (std::size_t i = 0; i < count; ++i)
        if (!events[i].block)
            events[i].block.reset(new char[kRecordOffset + events[i].length]);
}

void Dispatcher::KeepBlocks(std::deque<Event>& delivered)
{
    m_takenHighWater = std::max(m_takenHighWater, delivered.size());
    std::lock_guard<std::mutex> lock(m_blockMutex);
    m_keptLimit = std::max(m_keptLimit, std::min(m_takenHighWater, m_messageBound.load()));
    for (Event& event : delivered) {
        if (!event.isMessage || !event.block || m_keptCount >= m_keptLimit)
            continue;
        const std::size_t size = kRecordOffset + event.length;
        auto kept = std::find_if(m_keptBlocks.begin(), m_keptBlocks.end(),
                                 [size](const SizedBlocks& k) { return k.size == size; });
        if (kept == m_keptBlocks.end())
            kept = m_keptBlocks.insert(m_keptBlocks.end(), SizedBlocks{size, {}});
        kept->blocks.push_back(std::move(event.block));
        ++m_keptCount;
    }
}

std::size_t Dispatcher::KeptBlocks()
{
    std::lock_guard<std::mutex> lock(m_blockMutex);
    return m_keptCount;
}

void Dispatcher::TrimKeptBlocks()
{
    const bool quiet = m_deliveredSinceTick < kQuietMessages;
    m_deliveredSinceTick = 0;
    if (!quiet)
        return;
    std::vector<std::unique_ptr<char[]>> surplus;
    {
        std::lock_guard<std::mutex> lock(m_blockMutex);
        m_keptLimit = std::max(std::min(m_takenHighWater, m_messageBound.load()), m_keptLimit / 2);
        m_takenHighWater = 0;
        for (SizedBlocks& kept : m_keptBlocks) {
            while (m_keptCount > m_keptLimit && !kept.blocks.empty()) {
                surplus.push_back(std::move(kept.blocks.back()));
                kept.blocks.pop_back();
                --m_keptCount;
            }
        }
    }
}

void Dispatcher::PostException(unsigned long type, long loginID, long handle)
{
    Event event;
    event.isMessage = false;
    event.type = type;
    event.loginID = loginID;
    event.handle = handle;
    Enqueue(&event, 1);
}

void Dispatcher::Enqueue(Event* events, std::size_t count)
{
    if (count == 0)
        return;
    bool wake;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_running) {
            // Dropped: nothing is delivered while stopped.
            for (std::size_t i = 0; i < count; ++i)
                if (events[i].isMessage)
                    --m_undelivered;
            return;
        }
        for (std::size_t i = 0; i < count; ++i)
            m_queue.push_back(std::move(events[i]));
        wake = m_sleeping;
    }
    if (wake)
        m_wake.notify_all();
}

bool Dispatcher::WaitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_queue.empty() && !m_busy; });
}

void Dispatcher::SetMessageCallback(VEX_MSGCallBack callback, void* user)
{
    std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
    m_message = callback;
    m_messageUser = user;
}

void Dispatcher::SetExceptionCallback(VEX_ExceptionCallBack callback, void* user)
{
    std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
    m_exception = callback;
    m_exceptionUser = user;
}

void Dispatcher::Run()
{
    auto nextTick = std::chrono::steady_clock::now();
    std::deque<Event> taken;
    std::unique_lock<std::mutex> lock(m_queueMutex);
    while (m_running) {
        if (m_queue.empty()) {
            m_idle.notify_all();
            m_sleeping = true;
            m_wake.wait_until(lock, nextTick, [this] { return !m_running || !m_queue.empty(); });
            m_sleeping = false;
        }
        if (!m_running)
            break;
        if (std::chrono::steady_clock::now() >= nextTick) {
            nextTick = std::chrono::steady_clock::now() + kTickPeriod;
            std::function<void()> tick = m_tick;
            lock.unlock();
            TrimKeptBlocks();
            if (tick)
                tick(); // may post; takes the network lock, never ours
            lock.lock();
            continue;
        }
        if (m_queue.empty())
            continue;
        // Everything waiting at once: the senders share the lock with one
        // take a round, not one a message.
        taken.swap(m_queue);
        m_busy = true;
        lock.unlock();
        for (std::size_t first = 0; first < taken.size(); first += kDeliveredPerHold) {
            std::size_t messages = 0;
            {
                std::lock_guard<std::recursive_mutex> callback(m_callbackMutex);
                const std::size_t last = std::min(taken.size(), first + kDeliveredPerHold);
                for (std::size_t i = first; i < last; ++i) {
                    if (m_delivering.load())
                        Deliver(taken[i]);
                    messages += taken[i].isMessage ? 1 : 0;
                }
            }
            // Once a hold: the count is shared with every sender, and a write
            // a message took its line from them each time.
            m_undelivered -= messages;
            m_deliveredSinceTick += messages;
        }
        KeepBlocks(taken);
        taken.clear();
        lock.lock();
        m_busy = false;
    }
    m_busy = false;
    m_idle.notify_all();
}

void Dispatcher::Deliver(Event& event)
{
    if (event.isMessage) {
        if (m_message)
            m_message(event.command, reinterpret_cast<VEX_ALARMER*>(event.block.get()),
                      event.block.get() + kRecordOffset, event.length, m_messageUser);
    } else if (m_exception) {
        m_exception(event.type, event.loginID, event.handle, m_exceptionUser);
    }
}

} // namespace detail
} // namespace VexSim
