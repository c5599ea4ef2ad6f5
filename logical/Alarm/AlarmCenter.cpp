#include "logical/Alarm/AlarmCenter.h"

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <chrono>
#include <climits>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/Alarm/Alarm.h"
#include "logical/Alarm/AlarmFactory.h"
#include "logical/Alarm/AlarmListener.h"
#include "logical/Alarm/ObjectPool.h"

namespace orka6300 {

namespace {

// Runs a step once: when asked, or else when the scope is left.
template <class Fn>
class CScopeExitT
{
public:
    explicit CScopeExitT(Fn fn) : m_fn(std::move(fn)) {}
    CScopeExitT(const CScopeExitT&) = delete;
    CScopeExitT& operator=(const CScopeExitT&) = delete;
    ~CScopeExitT() { Run(); }
    void Run()
    {
        if (m_done)
            return;
        m_done = true;
        m_fn();
    }

private:
    Fn m_fn;
    bool m_done = false;
};

void ReturnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

CAlarmWorkThread* GetAlarmWorkThread() { return &Base::CSingleton<CAlarmWorkThread>::Instance(); }

bool IsSameAlarmDetail(const IAlarm* a, const IAlarm* b)
{
    return a->GetAlarmType() == b->GetAlarmType() && a->GetSourceID() == b->GetSourceID() &&
           a->GetSourceKey() == b->GetSourceKey() && a->GetObjectType() == b->GetObjectType() &&
           a->GetObjectID() == b->GetObjectID();
}

CAlarmCenter::CAlarmCenter()
    : m_inited(false), m_alarmFactory(nullptr), m_alarmV30Factory(nullptr), m_auxAlarmFactory(nullptr),
      m_matrixAlarmFactory(nullptr), m_alarmCounter(0)
{}

CAlarmCenter::~CAlarmCenter()
{
    // At program exit: the SDK may already be gone, so it is not called; the
    // logic layer's stop has unregistered the callback before.
    EndThread();
    if (m_inited) {
        // The parse tasks hold the factories: stop them first.
        details::StopParsingAlarmRecords(true);
        if (Base::CSingleton<CAlarmWorkThread>::HasInstance())
            GetAlarmWorkThread()->Stop();
        DestroyFactories();
    }
    for (const Entry& entry : m_pendingAlarms)
        delete entry.alarm;
    for (const Entry& entry : m_activeAlarms)
        delete entry.alarm;
}

void CAlarmCenter::InitCenter()
{
    std::lock_guard<std::mutex> control(m_controlMutex);
    if (m_inited)
        return;
    {
        std::unique_lock<std::shared_mutex> factories(m_factoryMutex);
        m_alarmFactory = new CAlarmFactory;
        m_alarmV30Factory = new CAlarmV30Factory;
        m_auxAlarmFactory = new CAUXAlarmResultFactory;
        m_matrixAlarmFactory = new CMatrixAlarmResultFactory;
    }
    details::StopParsingAlarmRecords(false);
    GetAlarmWorkThread()->Start();
    BeginThread(kPassIntervalMs);
    if (!VEX_SetDVRMessageCallBack_V30(&CAlarmCenter::OnDeviceMessage, this))
        ORKA_LOG_DEBUG("jw", "Failed to VEX_SetDVRMessageCallBack_V30, error code: %d",
                       static_cast<int>(VEX_GetLastError()));
    m_inited = true;
}

void CAlarmCenter::UnInitCenter()
{
    std::lock_guard<std::mutex> control(m_controlMutex);
    if (!m_inited)
        return;
    // No new records once this returns: the SDK waits for a callback in progress.
    VEX_SetDVRMessageCallBack_V30(nullptr, nullptr);
    // Every record taken so far reaches the listeners: the parse tasks run,
    // then one last pass. Records still waiting at the bound (a plug-in holds
    // a parse up) are dropped; the record being parsed is waited for below,
    // however long: it works in the factories and the plug-in, which are
    // destroyed and unloaded next.
    CAlarmWorkThread* workThread = GetAlarmWorkThread();
    if (!workThread->WaitForIdle(kStopDrainMs))
        ORKA_LOG_WARN("jw", "Alarm center stop: %d alarm records still waiting after %d ms are dropped",
                      details::WaitingAlarmRecords(), kStopDrainMs);
    EndThread();
    try {
        Run();
    } catch (const std::exception& e) {
        ORKA_LOG_ERROR("jw", "Alarm center stop: a listener failed in the last pass: %s", e.what());
    } catch (...) {
        ORKA_LOG_ERROR("jw", "Alarm center stop: a listener failed in the last pass");
    }
    details::StopParsingAlarmRecords(true);
    workThread->Stop();
    DestroyFactories();
    m_inited = false;
}

void CAlarmCenter::DestroyFactories()
{
    // Exclusive: a callback still on its way finds no factory.
    std::unique_lock<std::shared_mutex> factories(m_factoryMutex);
    for (CBaseAlarmFactory** factory :
         {&m_alarmFactory, &m_alarmV30Factory, &m_auxAlarmFactory, &m_matrixAlarmFactory}) {
        delete *factory;
        *factory = nullptr;
    }
}

bool CAlarmCenter::IsInited() const
{
    std::lock_guard<std::mutex> control(m_controlMutex);
    return m_inited;
}

std::size_t CAlarmCenter::GetActiveAlarmCount() const
{
    ZUT_Guard guard(m_alarmMutex);
    return m_activeAlarms.size();
}

std::size_t CAlarmCenter::GetPendingAlarmCount() const
{
    ZUT_Guard guard(m_alarmMutex);
    return m_pendingAlarms.size();
}

bool CAlarmCenter::AddListener(IAlarmListener* listener)
{
    if (listener == nullptr)
        return false;
    ZUT_Guard guard(m_listenerMutex);
    m_newListeners.push_back(listener);
    return true;
}

bool CAlarmCenter::RemoveListener(IAlarmListener* listener)
{
    if (listener == nullptr)
        return false;
    ZUT_Guard guard(m_listenerMutex);
    for (std::vector<IAlarmListener*>* list : {&m_listeners, &m_newListeners}) {
        auto it = std::find(list->begin(), list->end(), listener);
        if (it != list->end()) {
            list->erase(it);
            return true;
        }
    }
    return false;
}

void CAlarmCenter::OnDeviceMessage(int command, VEX_ALARMER* alarmer, char* buffer, unsigned int length, void* user)
{
    if (user != nullptr)
        static_cast<CAlarmCenter*>(user)->DispatchDeviceMessage(command, alarmer, buffer, length);
}

void CAlarmCenter::DispatchDeviceMessage(int command, const VEX_ALARMER* alarmer, const char* buffer,
                                         unsigned int length)
{
    std::shared_lock<std::shared_mutex> factories(m_factoryMutex);
    CBaseAlarmFactory* factory = nullptr;
    switch (command) {
    case VEX_COMM_ALARM:
        factory = m_alarmFactory;
        break;
    case VEX_COMM_ALARM_V30:
        factory = m_alarmV30Factory;
        break;
    case VEX_COMM_IPC_AUXALARM_RESULT:
        factory = m_auxAlarmFactory;
        break;
    case VEX_COMM_MATRIX_ALARM:
        factory = m_matrixAlarmFactory;
        break;
    default:
        return;
    }
    if (factory != nullptr)
        factory->OnMessage(command, alarmer, buffer, length);
}

CAlarmCenter::IntakeCounters CAlarmCenter::GetIntakeCounters() const
{
    IntakeCounters counters;
    counters.received = m_received.load();
    counters.parsed = m_parsed.load();
    counters.dropped = m_dropped.load();
    counters.passes = m_passes.load();
    return counters;
}

bool CAlarmCenter::AdmitRecord()
{
    ++m_received;
    // The clock is read only once the intake is full: a record that finds
    // room costs no time reading.
    std::chrono::steady_clock::time_point deadline{};
    for (;;) {
        int queued = m_queued.load();
        while (queued < kIntakeBound) {
            if (m_queued.compare_exchange_weak(queued, queued + 1)) {
                if (queued + 1 == kBurstQueued)
                    m_burst = true;
                // Written only when it changes: a write for every record
                // would take the line from the other threads each time.
                if (m_dropping.load(std::memory_order_relaxed))
                    m_dropping = false;
                return true;
            }
        }
        if (deadline == std::chrono::steady_clock::time_point{})
            deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(m_dropping.load() ? 0 : kIntakeWaitMs);
        std::unique_lock<std::mutex> lock(m_roomMutex);
        if (!m_room.wait_until(lock, deadline, [this] { return m_queued.load() < kIntakeBound; }))
            break;
    }
    m_dropping = true;
    const std::uint64_t dropped = ++m_dropped;
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    std::int64_t logged = m_dropLoggedMs.load();
    if (now - logged >= 1000 && m_dropLoggedMs.compare_exchange_strong(logged, now))
        ORKA_LOG_WARN("jw", "Alarm intake full (%d records waiting): alarm records dropped, %llu since the start",
                      kIntakeBound, static_cast<unsigned long long>(dropped));
    return false;
}

void CAlarmCenter::RecordsDone(int parsed, int count)
{
    if (parsed > 0)
        m_parsed += static_cast<std::uint64_t>(parsed);
    if (count > 0 && m_queued.fetch_sub(count) >= kIntakeBound) {
        // A waiting SDK thread checks under this mutex: it cannot miss the room.
        {
            std::lock_guard<std::mutex> lock(m_roomMutex);
        }
        m_room.notify_all();
    }
}

std::size_t CAlarmCenter::AlarmKeyHash::operator()(const AlarmKey& k) const
{
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    for (int v : {k.alarmType, k.sourceID, k.objectType, k.objectID, k.sourceIndex}) {
        h ^= static_cast<std::uint32_t>(v);
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    return static_cast<std::size_t>(h);
}

std::size_t CAlarmCenter::CPendingKeys::Find(const AlarmKey& key) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = AlarmKeyHash()(key) & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.generation != m_generation || slot.key == key)
            return i;
    }
}

bool CAlarmCenter::CPendingKeys::Contains(const AlarmKey& key) const
{
    return m_slots[Find(key)].generation == m_generation;
}

std::uint32_t CAlarmCenter::CPendingKeys::EntryOf(const AlarmKey& key) const
{
    const Slot& slot = m_slots[Find(key)];
    return slot.generation == m_generation ? slot.entry : kNoEntry;
}

void CAlarmCenter::CPendingKeys::Insert(const AlarmKey& key, std::uint32_t entry)
{
    // At most half full, so that a look-up ends soon on an empty slot.
    if (2 * (m_count + 1) > m_slots.size()) {
        std::vector<Slot> old(2 * m_slots.size());
        old.swap(m_slots);
        const std::uint32_t generation = m_generation;
        m_generation = 1;
        m_count = 0;
        for (const Slot& slot : old)
            if (slot.generation == generation)
                Insert(slot.key, slot.entry);
    }
    Slot& slot = m_slots[Find(key)];
    if (slot.generation != m_generation) {
        slot = Slot{key, m_generation, entry};
        ++m_count;
    }
}

void CAlarmCenter::CPendingKeys::Clear()
{
    m_count = 0;
    if (++m_generation == 0) {
        // Once in four billion passes: no slot may look current by chance.
        std::fill(m_slots.begin(), m_slots.end(), Slot());
        m_generation = 1;
    }
}

int CAlarmCenter::SourceIndex(const std::string& sourceKey)
{
    std::lock_guard<std::mutex> lock(m_sourceMutex);
    // A handful of plug-ins: a walk over their keys is the quickest look-up.
    for (std::size_t i = 0; i < m_sourceKeys.size(); ++i)
        if (m_sourceKeys[i] == sourceKey)
            return static_cast<int>(i);
    m_sourceKeys.push_back(sourceKey);
    return static_cast<int>(m_sourceKeys.size() - 1);
}

CAlarmCenter::Entry CAlarmCenter::MakeEntry(IAlarm* alarm)
{
    const int objectType = alarm->GetObjectType();
    const bool keyed = objectType >= 0 && objectType <= 6;
    int sourceIndex = -1;
    if (keyed) {
        const CBaseAlarm* base = dynamic_cast<const CBaseAlarm*>(alarm);
        sourceIndex = base != nullptr ? SourceIndex(base->SourceKeyRef()) : SourceIndex(alarm->GetSourceKey());
    }
    return Entry{alarm, keyed,
                 AlarmKey{alarm->GetAlarmType(), alarm->GetSourceID(), objectType, alarm->GetObjectID(), sourceIndex},
                 0};
}

bool CAlarmCenter::IsAlarmPendingLocked(const AlarmKey& key) const { return m_pendingKeys.Contains(key); }

bool CAlarmCenter::IsAlarmPending(int alarmType, int sourceID, int objectType, int objectID, int sourceIndex) const
{
    const AlarmKey key{alarmType, sourceID, objectType, objectID, sourceIndex};
    ZUT_Guard guard(m_alarmMutex);
    return IsAlarmPendingLocked(key);
}

void CAlarmCenter::PushAlarm(IAlarm* alarm)
{
    if (alarm == nullptr)
        return;
    Entry entry = MakeEntry(alarm);
    ZUT_Guard guard(m_alarmMutex);
    if (entry.keyed && IsAlarmPendingLocked(entry.key)) {
        delete alarm;
        return;
    }
    if (entry.keyed)
        m_pendingKeys.Insert(entry.key, static_cast<std::uint32_t>(m_pendingAlarms.size()));
    m_pendingAlarms.push_back(std::move(entry));
}

std::uint64_t CAlarmCenter::TakeKnownAlarms(int alarmType, int sourceID, int objectType, int sourceIndex,
                                            const int* objectIDs, std::size_t count, std::int64_t arrivalTime,
                                            bool* known)
{
    ZUT_Guard guard(m_alarmMutex);
    for (std::size_t i = 0; i < count; ++i) {
        const AlarmKey key{alarmType, sourceID, objectType, objectIDs[i], sourceIndex};
        known[i] = IsAlarmPendingLocked(key);
        if (known[i] || m_activeIndex.find(key) == m_activeIndex.end())
            continue;
        // Active: the next pass refreshes it, as it would a pushed repeat.
        m_pendingKeys.Insert(key, static_cast<std::uint32_t>(m_pendingAlarms.size()));
        m_pendingAlarms.push_back(Entry{nullptr, true, key, arrivalTime});
        known[i] = true;
    }
    return m_passes.load(); // moved by the passes under this mutex only
}

bool CAlarmCenter::RenewIntoRefresh(IAlarm* alarm, const AlarmKey& key)
{
    const std::uint32_t index = m_pendingKeys.EntryOf(key);
    if (index == CPendingKeys::kNoEntry || m_pendingAlarms[index].alarm != nullptr)
        return false;
    Entry& refresh = m_pendingAlarms[index];
    if (CBaseAlarm* base = dynamic_cast<CBaseAlarm*>(alarm))
        base->Renew(refresh.stamp);
    refresh.alarm = alarm;
    refresh.stamp = 0;
    return true;
}

bool CAlarmCenter::TakeActiveAlarm(EntryList& arrived, const Entry& entry)
{
    if (!entry.keyed)
        return false;
    auto found = m_activeIndex.find(entry.key);
    if (found == m_activeIndex.end())
        return false;
    // The node keeps its place in the index while it is away from the list.
    arrived.splice(arrived.end(), m_activeAlarms, found->second);
    return true;
}

void CAlarmCenter::NotifyListeners(IAlarm* alarm, const std::vector<IAlarmListener*>& listeners, bool start)
{
    const int alarmType = alarm->GetAlarmType();
    const int sourceID = alarm->GetSourceID();
    const std::string sourceKey = alarm->GetSourceKey();
    const int objectType = alarm->GetObjectType();
    const int objectID = alarm->GetObjectID();
    for (IAlarmListener* listener : listeners) {
        if (listener->IsAlarmTypeFiltered(alarmType))
            continue;
        if (listener->IsDeviceFiltered(sourceID, sourceKey))
            continue;
        if (objectType == IAlarm::ChannelObject && listener->IsChannelFiltered(objectID))
            continue;
        if (objectType == IAlarm::AlarmInputObject && listener->IsAlarmInputFiltered(objectID))
            continue;
        if (start)
            listener->OnAlarmStart(alarm);
        else
            listener->OnAlarmStop(alarm);
    }
}

// Caller holds the alarm mutex.
void CAlarmCenter::RetireFront()
{
    // Destroyed even when a listener throws.
    std::unique_ptr<IAlarm> alarm(m_activeAlarms.front().alarm);
    const bool keyed = m_activeAlarms.front().keyed;
    const AlarmKey key = m_activeAlarms.front().key;
    if (keyed)
        m_activeIndex.erase(key);
    m_activeAlarms.pop_front();
    {
        ZUT_Guard listeners(m_listenerMutex);
        NotifyListeners(alarm.get(), m_listeners, false);
    }
    // Arrived again since the last pass: the next pass starts it anew.
    if (keyed && RenewIntoRefresh(alarm.get(), key))
        alarm.release();
}

bool CAlarmCenter::Run()
{
    std::lock_guard<std::mutex> pass(m_passMutex);
    EntryList arrived;
    std::vector<IAlarm*> fresh;
    // The alarms taken in (or off the active list) by this pass go (back) on
    // it even when a listener throws: the index points into `arrived`.
    CScopeExitT activate([this, &arrived] {
        if (arrived.empty())
            return;
        const std::int64_t stamp = Base::TimeUtil::SteadyMs();
        ZUT_Guard guard(m_alarmMutex);
        for (auto it = arrived.begin(); it != arrived.end(); ++it) {
            // A refreshed alarm kept its place in the index; a new one (no
            // stamp yet) takes one, which stays valid through the splice.
            if (it->keyed && it->stamp == 0)
                m_activeIndex[it->key] = it;
            it->stamp = stamp;
        }
        m_activeAlarms.splice(m_activeAlarms.end(), arrived);
    });

    // Merge the pushed alarms: a repeat refreshes the active one.
    {
        ZUT_Guard guard(m_alarmMutex);
        for (Entry& pending : m_pendingAlarms) {
            if (TakeActiveAlarm(arrived, pending)) {
                delete pending.alarm;
                continue;
            }
            if (pending.alarm == nullptr)
                continue; // a refresh whose alarm ended and could not be renewed (a listener threw)
            ++m_alarmCounter;
            if (CBaseAlarm* base = dynamic_cast<CBaseAlarm*>(pending.alarm))
                base->SetAlarmID(m_alarmCounter);
            fresh.push_back(pending.alarm);
            arrived.push_back(std::move(pending));
        }
        m_pendingAlarms.clear();
        m_pendingKeys.Clear();
        ++m_passes;
    }

    // Replay the active alarms to the listeners registered since the last pass.
    {
        ZUT_Guard guard(m_alarmMutex);
        ZUT_Guard listeners(m_listenerMutex);
        if (!m_newListeners.empty()) {
            for (const Entry& active : m_activeAlarms)
                NotifyListeners(active.alarm, m_newListeners, true);
            m_listeners.insert(m_listeners.end(), m_newListeners.begin(), m_newListeners.end());
            m_newListeners.clear();
        }
    }

    for (IAlarm* alarm : fresh) {
        ZUT_Guard listeners(m_listenerMutex);
        NotifyListeners(alarm, m_listeners, true);
    }

    activate.Run();

    // The pools give back what their recent use did not need.
    details::TrimObjectPools();
    // Quiet: nothing waits and few records came since the last pass.
    const std::uint64_t received = m_received.load();
    const bool quiet = m_queued.load() == 0 && received - m_receivedAtPass < kQuietRecords;
    m_receivedAtPass = received;
    m_quietPasses = quiet ? m_quietPasses + 1 : 0;
    if (m_burst.load() && quiet) {
        // The burst has passed. Its records' memory goes back to the system
        // instead of staying with the heap, as the pools let go of it, over
        // the next quiet passes (under load it would only be taken again).
        m_burst = false;
        m_heapTrimPasses = kHeapTrimPasses;
    }
    if (m_heapTrimPasses > 0 && m_quietPasses > kQuietPassesBeforeTrim) {
        --m_heapTrimPasses;
        ReturnFreedMemory();
    }

    const std::int64_t now = Base::TimeUtil::SteadyMs();
    ZUT_Guard guard(m_alarmMutex);
    while (!m_activeAlarms.empty() && now - m_activeAlarms.front().stamp >= kAlarmLifeMs)
        RetireFront();
    return true;
}

void CAlarmCenter::ClearActiveAlarms()
{
    ZUT_Guard guard(m_alarmMutex);
    while (!m_activeAlarms.empty())
        RetireFront();
}

} // namespace orka6300
