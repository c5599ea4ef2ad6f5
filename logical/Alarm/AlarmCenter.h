#pragma once

// The alarm center: the one place where device alarms become the system's
// alarms. The SDK's alarm messages go to the factory of their command; the
// parse tasks push alarm objects back here. Every 500 ms a pass on the
// center's own thread drops an alarm that repeats an active one (refreshing
// it instead), numbers the new ones, announces them to the listeners (after
// replaying the active alarms to a listener that registered since the last
// pass) and retires an active alarm 10 s after it last arrived.
//
// Ages are measured on the steady clock, so setting the wall clock changes
// nothing; the alarms' own times are wall-clock times, for display and logs.
//
// The intake is bounded: at most kIntakeBound records wait for the parse
// thread. Beyond, the SDK's thread waits up to kIntakeWaitMs for room and
// then drops the record, counted, with a log line at most once a second; a
// drop right after a drop does not wait again (the device raises the alarm
// again while it lasts, and an SDK thread is never held for long).
//
// Lock order: the alarm mutex before the listener mutex. Listeners are called
// with the listener mutex held (and both during a replay, a retirement and a
// clear).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "Base/Thread.h"
#include "zut/zut.h"

struct VEX_ALARMER;

namespace orka6300 {

class IAlarm;
class IAlarmListener;
class CBaseAlarmFactory;

// The thread the alarm parse tasks run on.
class CAlarmWorkThread : public Base::CMessageLoopWorkThread
{};

// Created on first use; lives until program exit.
CAlarmWorkThread* GetAlarmWorkThread();

// The center's rule for "the same alarm" (for alarms of a known object type):
// same alarm type, source device and key, object type and object ID.
bool IsSameAlarmDetail(const IAlarm* a, const IAlarm* b);

class CAlarmCenter : public Base::CSingleton<CAlarmCenter>, public Base::CSingleBaseThread
{
    friend class Base::CSingleton<CAlarmCenter>;

public:
    // Time after its last arrival at which an active alarm stops.
    static constexpr std::int64_t kAlarmLifeMs = 10000;
    static constexpr int kPassIntervalMs = 500;
    // Longest wait of a stop for the records still waiting (not for the one
    // being parsed).
    static constexpr int kStopDrainMs = 3000;
    // A quarter of a second of 250,000 records a second (about 21 MB of
    // copies when full): on a loaded machine the parse thread waits 100-200
    // ms for a core, or for a lock whose holder waits for one, now and then.
    static constexpr int kIntakeBound = 65536;
    static constexpr int kIntakeWaitMs = 2;
    // Once this many records have waited at a time, the quiet passes after
    // it give the burst's freed memory back to the system, this many of them
    // (the pools let go of their blocks over a few seconds).
    static constexpr int kBurstQueued = 4096;
    static constexpr int kHeapTrimPasses = 16;
    // A pass with fewer records since the last one, and none waiting, is quiet.
    static constexpr std::uint64_t kQuietRecords = 1024;
    // The heap is trimmed only at a pass after this many quiet passes in a
    // row: a trim holds each malloc arena's lock while it gives pages back, so
    // one during a stall of a loaded machine's SDK thread (no records for a
    // pass, a backlog in the SDK's buffer) stalled every thread that
    // allocates, the SDK's with it, and the next pass found it quiet again.
    static constexpr int kQuietPassesBeforeTrim = 2;

    // Since program start: records offered to the intake, parsed, dropped
    // at the bound; passes that merged the pushed alarms.
    struct IntakeCounters
    {
        std::uint64_t received = 0;
        std::uint64_t parsed = 0;
        std::uint64_t dropped = 0;
        std::uint64_t passes = 0;
    };
    IntakeCounters GetIntakeCounters() const;
    // For the factories, on the SDK's thread: room for one more record
    // (false: dropped and counted). Each admitted record ends with RecordsDone,
    // `count` records at a time of which `parsed` were parsed.
    bool AdmitRecord();
    void RecordsDone(int parsed, int count);

    // Creates the factories, starts the work thread and the passes and
    // registers the SDK's message callback. A second call does nothing.
    void InitCenter();
    // Unregisters the callback, runs the waiting parse tasks (for at most
    // kStopDrainMs; records still waiting then are dropped) and one last
    // pass, ends the passes and the work thread (waiting, without bound, for
    // the record being parsed) and destroys the factories. Active alarms,
    // listeners and the counter stay; an alarm the held record gives waits
    // for the next start.
    void UnInitCenter();

    bool AddListener(IAlarmListener* listener);
    bool RemoveListener(IAlarmListener* listener);
    // Ends every active alarm at once, on the caller's thread.
    void ClearActiveAlarms();
    // Takes a new alarm over (a repeat of a pending one is destroyed at once).
    void PushAlarm(IAlarm* alarm);
    // For the parse tasks, before they build an alarm: whether one of this
    // identity (see IsSameAlarmDetail; the source key as SourceIndex numbers
    // it) has been pushed since the last pass, so that a repeat is dropped
    // before a name is copied.
    bool IsAlarmPending(int alarmType, int sourceID, int objectType, int objectID, int sourceIndex) const;
    // The same for the parse tasks' records, one device at a time: for each
    // object ID, whether the record needs no alarm built, because one of that
    // identity is pending, or is active and is now refreshed by the next pass
    // as a pushed repeat would refresh it (a record that arrived at
    // `arrivalTime`, wall-clock seconds). `known[i]` answers `objectIDs[i]`.
    // Returns the generation of the pending alarms the answers belong to.
    std::uint64_t TakeKnownAlarms(int alarmType, int sourceID, int objectType, int sourceIndex, const int* objectIDs,
                                  std::size_t count, std::int64_t arrivalTime, bool* known);
    // The generation of the pending alarms: it moves when a pass takes them
    // over. While it stands, what was pending stays pending, so a parse task
    // may remember the answers of TakeKnownAlarms until it moves.
    std::uint64_t PendingGeneration() const { return m_passes.load(); }
    // The number the center gives a source key (a manager plug-in's PID):
    // the same for equal keys, for the life of the program.
    int SourceIndex(const std::string& sourceKey);
    // One pass.
    bool Run() override;

    // The SDK's alarm message callback; the user pointer is the center.
    static void OnDeviceMessage(int command, VEX_ALARMER* alarmer, char* buffer, unsigned int length, void* user);
    void DispatchDeviceMessage(int command, const VEX_ALARMER* alarmer, const char* buffer, unsigned int length);

    bool IsInited() const;
    std::size_t GetActiveAlarmCount() const;
    std::size_t GetPendingAlarmCount() const;

private:
    CAlarmCenter();
    ~CAlarmCenter() override;

    // What makes two alarms the same alarm (see IsSameAlarmDetail); alarms
    // whose object type is not a known one have no key and equal no other.
    struct AlarmKey
    {
        int alarmType;
        int sourceID;
        int objectType;
        int objectID;
        int sourceIndex; // the source key, numbered by SourceIndex
        bool operator==(const AlarmKey& o) const
        {
            return alarmType == o.alarmType && sourceID == o.sourceID && objectType == o.objectType &&
                   objectID == o.objectID && sourceIndex == o.sourceIndex;
        }
    };
    struct AlarmKeyHash
    {
        std::size_t operator()(const AlarmKey& k) const;
    };
    // The keys pushed since the last pass, looked up for every record: in one
    // flat table (few cache misses a look-up), emptied in one step by moving
    // to the next generation.
    class CPendingKeys
    {
    public:
        static constexpr std::uint32_t kNoEntry = UINT32_MAX;
        bool Contains(const AlarmKey& key) const;
        // The place of the key's entry among the pending alarms, or kNoEntry.
        std::uint32_t EntryOf(const AlarmKey& key) const;
        void Insert(const AlarmKey& key, std::uint32_t entry);
        void Clear();

    private:
        struct Slot
        {
            AlarmKey key;
            std::uint32_t generation = 0; // a slot of another generation is empty
            std::uint32_t entry = kNoEntry;
        };
        std::size_t Find(const AlarmKey& key) const; // its slot, or the empty slot where it would go
        std::vector<Slot> m_slots = std::vector<Slot>(1024);
        std::size_t m_count = 0;
        std::uint32_t m_generation = 1;
    };
    // A pending entry without an alarm refreshes the active alarm of its key
    // (see TakeKnownAlarms); should that alarm end before the pass, the
    // ended alarm is renewed into the entry, as a pushed repeat would have
    // brought it again.
    struct Entry
    {
        IAlarm* alarm;
        bool keyed;
        AlarmKey key;
        // Active alarms: steady ms of the pass that took it in or refreshed
        // it. Pending refreshes: the record's wall-clock arrival time.
        std::int64_t stamp;
    };
    typedef std::list<Entry> EntryList;

    Entry MakeEntry(IAlarm* alarm);
    bool IsAlarmPendingLocked(const AlarmKey& key) const;
    // Moves the active alarm equal to the entry's to the end of `arrived`.
    bool TakeActiveAlarm(EntryList& arrived, const Entry& entry);
    static void NotifyListeners(IAlarm* alarm, const std::vector<IAlarmListener*>& listeners, bool start);
    void RetireFront();
    // Caller holds the alarm mutex: an ended active alarm whose key has a
    // pending refresh becomes that entry's new alarm; true when it did.
    bool RenewIntoRefresh(IAlarm* alarm, const AlarmKey& key);
    void DestroyFactories();

    mutable std::mutex m_controlMutex; // InitCenter and UnInitCenter
    std::mutex m_passMutex;            // one pass at a time, whoever calls Run
    bool m_inited;
    // Guards the factory pointers: shared by the callbacks, exclusive to
    // create and destroy them; never the alarm mutex, so that copying and
    // posting a record holds up neither the parse thread nor the passes.
    mutable std::shared_mutex m_factoryMutex;
    CBaseAlarmFactory* m_alarmFactory;
    CBaseAlarmFactory* m_alarmV30Factory;
    CBaseAlarmFactory* m_auxAlarmFactory;
    CBaseAlarmFactory* m_matrixAlarmFactory;
    // Pushed since the last pass, in push order, with the keys for the repeat test.
    std::vector<Entry> m_pendingAlarms;
    CPendingKeys m_pendingKeys;
    // Announced and not yet retired, oldest stamp first; indexed by key.
    EntryList m_activeAlarms;
    std::unordered_map<AlarmKey, EntryList::iterator, AlarmKeyHash> m_activeIndex;
    mutable ZUT_Mutex m_alarmMutex;
    std::mutex m_sourceMutex;
    std::vector<std::string> m_sourceKeys; // by SourceIndex
    std::vector<IAlarmListener*> m_newListeners;
    std::vector<IAlarmListener*> m_listeners;
    ZUT_Mutex m_listenerMutex;
    int m_alarmCounter;                 // touched by the passes only, under the alarm mutex
    int m_heapTrimPasses = 0;           // touched by the passes only
    std::uint64_t m_receivedAtPass = 0; // touched by the passes only
    int m_quietPasses = 0;              // in a row; touched by the passes only

    std::atomic<std::uint64_t> m_received{0};
    std::atomic<std::uint64_t> m_parsed{0};
    std::atomic<std::uint64_t> m_dropped{0};
    std::atomic<std::uint64_t> m_passes{0};
    std::atomic<int> m_queued{0}; // admitted and not yet done
    std::atomic<bool> m_dropping{false};
    std::atomic<bool> m_burst{false};
    std::atomic<std::int64_t> m_dropLoggedMs{INT64_MIN / 2};
    std::mutex m_roomMutex;
    std::condition_variable m_room;
};

} // namespace orka6300
