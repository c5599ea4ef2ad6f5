/*
 * Turns device alarm messages into alarm objects in two halves. On the SDK's thread a message is
 * checked, admitted by the center and copied into a chain of blocks. A single posted task then
 * brings the work thread to take the whole chain and call each record's parse function. The
 * factories' ParseAlarm methods read fields at fixed offsets, choose a builder by alarm type and
 * look devices, channels and inputs up by login ID. What they build collects in a batch that goes
 * to the center at the end. Every record taken from the chain is reported back with RecordsDone,
 * parsed or not, because admission holds a place for it.
 */
#include "logical/Alarm/AlarmFactory.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <new>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "Base/Log.h"
#include "Base/Task.h"
#include "Base/TimeUtil.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/Alarm/Alarm.h"
#include "logical/Alarm/AlarmCenter.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Alarm/ObjectPool.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"

namespace orka6300 {

// The queue copies only the first kAlarmerCopiedSize bytes of the alarmer, and the record's bytes
// follow directly. A login ID reaching past that head would not be whole in the copy.
static_assert(offsetof(VEX_ALARMER, lUserID) + sizeof(std::int32_t) <= kAlarmerCopiedSize,
              "the copied head of the alarmer holds the login ID");

namespace details {

// A longer message passes, since only recordSize bytes are copied later. A shorter one must be
// refused, because the copy would read beyond the buffer.
bool IsAlarmMessageComplete(int command, const VEX_ALARMER* alarmer, const char* buffer, unsigned int length,
                            unsigned recordSize)
{
    if (alarmer != nullptr && buffer != nullptr && length >= recordSize)
        return true;
    // A missing pointer is logged as 0 bytes, whatever length came with it.
    ORKA_LOG_WARN("jw", "Alarm message 0x%x dropped: %u bytes, its record needs %u", static_cast<unsigned>(command),
                  buffer != nullptr && alarmer != nullptr ? length : 0u, recordSize);
    return false;
}

// A true answer takes one of the center's places, so it must be followed by queueing the record.
// Only the RecordsDone of its block gives the place back.
bool AdmitAlarmRecord() { return Base::CSingleton<CAlarmCenter>::Instance().AdmitRecord(); }

namespace {

// A block of queued messages, each a header and then its copy, back to back.
struct RecordBlock
{
    ORKA_POOLED_ALLOCATION(RecordBlock)

public:
    struct Header
    {
        ParseRecordFn parse;
        void* factory;
        std::size_t size; // header and copy, to the next header
    };
    // Leaves space for the two members in front, so a whole block stays under 32 KB: 32704 + 16 =
    // 32720 bytes where both take 8 bytes.
    static constexpr std::size_t kBytes = 32 * 1024 - 64;

    RecordBlock* next = nullptr;
    std::size_t used = 0;
    // Aligned for any type because headers are constructed in place here; Push rounds each size up
    // to keep the following header aligned too.
    alignas(std::max_align_t) unsigned char bytes[kBytes];
};

// The queue the SDK's threads fill and the parse thread empties. The lock is
// held for a copy or a swap, never for a parse.
class CRecordQueue
{
public:
    // Copies everything it is given, so the caller's buffers are free again on return. A record is
    // not split over blocks: with its header it must fit in kBytes.
    void Push(ParseRecordFn parse, void* factory, int command, const VEX_ALARMER* alarmer, const char* record,
              unsigned recordSize)
    {
        constexpr std::size_t kAlign = alignof(std::max_align_t);
        // Rounded up to the alignment: with 16, a sum of 100 becomes (100 + 15) / 16 * 16 = 112.
        const std::size_t size =
            (sizeof(RecordBlock::Header) + sizeof(std::int32_t) + kAlarmerCopiedSize + recordSize + kAlign - 1) /
            kAlign * kAlign;
        // Carries the decision out of the locked scope. A refused task drains the queue from its
        // destructor, which takes this same mutex, so posting under the lock could deadlock.
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // When the rest of the last block is too small it stays unused; the reader stops at
            // `used`, not at kBytes.
            if (m_last == nullptr || m_last->used + size > RecordBlock::kBytes) {
                RecordBlock* block = new RecordBlock;
                (m_last != nullptr ? m_last->next : m_first) = block;
                m_last = block;
            }
            unsigned char* at = m_last->bytes + m_last->used;
            new (at) RecordBlock::Header{parse, factory, size};
            unsigned char* raw = at + sizeof(RecordBlock::Header);
            // Command, alarmer head and record are packed without padding, in this order. The
            // parse function gets a pointer to this spot.
            std::memcpy(raw, &command, sizeof(std::int32_t));
            std::memcpy(raw + sizeof(std::int32_t), static_cast<const void*>(alarmer), kAlarmerCopiedSize);
            std::memcpy(raw + sizeof(std::int32_t) + kAlarmerCopiedSize, record, recordSize);
            m_last->used += size;
            ++m_waiting;
            // Only the first record since the last take posts a task. If 500 records arrive before
            // it runs, one task parses them all.
            wake = !m_wakePosted;
            m_wakePosted = true;
        }
        // Not running: the refused task drops what waits, this record too.
        if (wake)
            GetAlarmWorkThread()->PostTask(new CParseTask(*this));
    }

    // Only sets a flag that is read before each record: the one being parsed finishes, the later
    // ones are counted off unparsed. False lets parsing go on again.
    void Stop(bool stop) { m_stopping = stop; }

    // Both counts are read under the lock because a take moves records from one to the other under
    // it; otherwise a batch could be missed or counted twice. The record being parsed is in
    // neither.
    int Waiting()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting + m_batchLeft.load();
    }

private:
    class CParseTask : public Base::CTask
    {
    public:
        explicit CParseTask(CRecordQueue& queue) : m_queue(queue) {}
        // Never run (a stop, or a loop that does not run): the records are dropped.
        ~CParseTask() override
        {
            // Without this the wake flag would stay set, no later Push would post a task, and the
            // admitted records would keep their places in the center.
            if (!m_ran)
                m_queue.ParseWaiting(false);
        }
        void Run() override
        {
            // Set before parsing, so that the destructor does not drain a second time, even if an
            // exception leaves ParseWaiting.
            m_ran = true;
            m_queue.ParseWaiting(true);
        }

    private:
        CRecordQueue& m_queue;
        bool m_ran = false;
    };

    static std::int32_t Command(const RecordBlock::Header* header)
    {
        // Copied out bytewise, since behind the header lie raw bytes and not an int object.
        std::int32_t command;
        std::memcpy(&command, header + 1, sizeof command);
        return command;
    }

    // On the parse thread: every block waiting, in order.
    void ParseWaiting(bool parse)
    {
        RecordBlock* blocks;
        {
            // Takes the whole chain in one step, so the SDK's threads fill a new one while this
            // one is parsed without the lock.
            std::lock_guard<std::mutex> lock(m_mutex);
            blocks = m_first;
            m_first = m_last = nullptr;
            // Added rather than set, so that a batch still being counted down keeps its count.
            m_batchLeft += m_waiting;
            m_waiting = 0;
            // Cleared under the same lock as the take: a record pushed before is in this chain,
            // one pushed after posts a new task. Cleared later, a record could be left waiting
            // with no task coming.
            m_wakePosted = false;
        }
        CAlarmCenter& center = Base::CSingleton<CAlarmCenter>::Instance();
        while (blocks != nullptr) {
            // Ended a block at a time: the counters are shared with the SDK's thread.
            int parsed = 0, count = 0;
            for (std::size_t at = 0; at < blocks->used; ++count) {
                const auto* header = reinterpret_cast<const RecordBlock::Header*>(blocks->bytes + at);
                // Moves on before the parse, so a record that throws is passed over.
                at += header->size;
                // Counted off before the parse, so that Waiting leaves out the record in hand.
                --m_batchLeft;
                if (parse && !m_stopping.load()) {
                    try {
                        header->parse(header->factory, header + 1);
                        ++parsed;
                    } catch (const std::exception& e) {
                        ORKA_LOG_ERROR("jw", "Alarm record 0x%x not parsed: %s", static_cast<unsigned>(Command(header)),
                                       e.what());
                    }
                }
            }
            // `count` takes in failed and dropped records, so all their places come free: of 200
            // records with one failure, the center is told 199 and 200.
            center.RecordsDone(parsed, count);
            // The records live inside the block, so it goes only after its last parse and after
            // its `next` has been read.
            RecordBlock* done = blocks;
            blocks = blocks->next;
            delete done;
        }
    }

    // Guards the chain, m_waiting and m_wakePosted. The two atomics are also used outside it, by
    // the parse loop and by Stop.
    std::mutex m_mutex;
    RecordBlock* m_first = nullptr;
    RecordBlock* m_last = nullptr;
    int m_waiting = 0;               // records in the blocks
    bool m_wakePosted = false;       // a parse task is on its way
    std::atomic<int> m_batchLeft{0}; // records of the batch taken, not yet begun
    std::atomic<bool> m_stopping{false};
};

// Never destroyed: the center's destructor, at exit, still stops it.
CRecordQueue& RecordQueue()
{
    static CRecordQueue* const queue = new CRecordQueue;
    return *queue;
}

} // namespace

// The pointers must already be checked and the record admitted. `factory` is kept as a bare
// pointer, so the factory must outlive its queued records.
void QueueAlarmRecord(ParseRecordFn parse, void* factory, int command, const VEX_ALARMER* alarmer, const char* record,
                      unsigned recordSize)
{
    RecordQueue().Push(parse, factory, command, alarmer, record, recordSize);
}

void StopParsingAlarmRecords(bool stop) { RecordQueue().Stop(stop); }

int WaitingAlarmRecords() { return RecordQueue().Waiting(); }

} // namespace details

namespace {

// Channel flag tables: 16 for 0x1100, 64 for 0x4000.
constexpr unsigned kFlags1100 = 16;
constexpr unsigned kFlagsV30 = 64;
constexpr unsigned kDisksV30 = 33;

// The pointers are owning; CAlarmBatch frees those that were not handed over.
typedef std::vector<IAlarm*> AlarmList;

std::mutex g_wordsMutex;
MatrixNameWords g_words;

CDeviceManagerPluginRegistry* Registry() { return GetDeviceManagerPluginRegistry(); }

// The time at which the record is parsed, not one carried in the message.
std::int64_t AlarmTime() { return Base::TimeUtil::Now(); }

// The alarms one message gives; pushed to the center together at the end, or
// destroyed when building fails half-way (no memory for the next one).
class CAlarmBatch
{
public:
    CAlarmBatch() = default;
    // A copy would hold the same pointers and delete them twice.
    CAlarmBatch(const CAlarmBatch&) = delete;
    CAlarmBatch& operator=(const CAlarmBatch&) = delete;
    ~CAlarmBatch()
    {
        for (IAlarm* alarm : alarms)
            delete alarm;
    }

    void PushAll()
    {
        CAlarmCenter& center = Base::CSingleton<CAlarmCenter>::Instance();
        for (IAlarm*& alarm : alarms) {
            IAlarm* pushed = alarm;
            // Cleared before the call because the center may destroy a repeat at once. If a push
            // throws, the destructor then frees only the alarms not yet offered.
            alarm = nullptr; // the center's from here
            center.PushAlarm(pushed);
        }
        alarms.clear();
    }

    AlarmList alarms;
};

template <class Record>
CChannelAlarm* NewChannelAlarm(int alarmType, const Record& r)
{
    return new CChannelAlarm(alarmType, r.deviceID, r.deviceName, r.deviceCategory, r.pid, AlarmTime(), r.channelID,
                             r.channelName);
}

CAlarmInputAlarm* NewAlarmInputAlarm(int alarmType, const AbstractAlarmInputStruct& r)
{
    return new CAlarmInputAlarm(alarmType, r.deviceID, r.deviceName, r.deviceCategory, r.pid, AlarmTime(),
                                r.absAlarmInputID, r.alarmInputName);
}

CNoneObjectAlarm* NewDeviceAlarm(int alarmType, const AbstractDeviceStruct& d)
{
    return new CNoneObjectAlarm(alarmType, d.deviceID, d.deviceName, d.deviceCategory, d.pid, AlarmTime());
}

// Builds one alarm for the input, with the flagged channels attached as IDs and as names joined by
// spaces. With no channel flagged the alarm is still raised; when a look-up fails, nothing is
// added.
bool BuildAlarmInputAlarm(AlarmList& alarms, int alarmInputNumber, const int* relatedFlags, unsigned flagCount,
                          int loginID)
{
    AbstractAlarmInputStruct input;
    if (!Registry()->GetAlarmInputByLoginID(input, alarmInputNumber, loginID))
        return false;
    std::vector<AbstractChannelStruct> channels;
    if (!Registry()->GetChannelsByDeviceID(channels, input.deviceID, input.pid))
        return false;
    std::vector<int> relatedIDs;
    std::string relatedNames;
    for (const AbstractChannelStruct& channel : channels) {
        const long index = ChannelFlagIndex(channel, flagCount);
        if (index < 0)
            break;
        if (relatedFlags[index] != 1)
            continue;
        relatedIDs.push_back(channel.channelID);
        if (!relatedNames.empty())
            relatedNames += ' ';
        relatedNames += channel.channelName;
    }
    CAlarmInputAlarm* alarm = NewAlarmInputAlarm(Alarm::SensorAlarm, input);
    alarm->SetRelatedChannels(relatedIDs, relatedNames);
    alarms.push_back(alarm);
    return true;
}

// The parse thread's memory of the channels the center found pending, for
// one device and alarm type, in one generation of its pending alarms.
struct KnownPending
{
    // A pass count will not reach this value, so a new entry fails the first comparison and is set
    // up then.
    std::uint64_t generation = UINT64_MAX;
    int source = -1;
    std::vector<int> channelIDs;
};
// By device ID (high half) and alarm type.
thread_local std::unordered_map<std::uint64_t, KnownPending> t_knownPending;

// Works in three steps, cheapest first: the thread's own memory of pending channels, then the
// center's answer by key, then the full registry look-up for what is left. Only channels that pass
// all three get an alarm object.
bool BuildChannelAlarms(AlarmList& alarms, const int* channelFlags, unsigned flagCount, int loginID, int alarmType)
{
    // Most records repeat an alarm still pending or active: those channels
    // are told apart by their IDs first, and only the others are looked up whole.
    // Parse tasks run on one thread; the list keeps its room between them.
    static thread_local CDeviceManagerPluginRegistry::FlaggedChannelIDs ids;
    if (!Registry()->GetFlaggedChannelIDsByLoginID(ids, channelFlags, flagCount, loginID) || !ids.pid)
        return false;
    CAlarmCenter& center = Base::CSingleton<CAlarmCenter>::Instance();
    // The center's number for the manager's PID, asked once for each PID object.
    static thread_local std::shared_ptr<const std::string> numberedPID;
    static thread_local int source = -1;
    // Comparing pointers is enough: numberedPID keeps its object alive, so the address cannot
    // return with another PID. An equal text in a new object only costs one more question.
    if (ids.pid != numberedPID) {
        source = center.SourceIndex(*ids.pid);
        // Set after the number has arrived; if SourceIndex throws, the next record asks again.
        numberedPID = ids.pid;
    }
    // Within one generation of the center's pending alarms, a record whose
    // channels were all found pending repeats them: nothing to ask.
    const std::uint64_t generation = center.PendingGeneration();
    // Device 5 with alarm type 3 gives 0x500000003. The 32-bit cast keeps a negative type from
    // filling the device's half.
    KnownPending& remembered =
        t_knownPending[(static_cast<std::uint64_t>(static_cast<std::uint32_t>(ids.deviceID)) << 32) |
                       static_cast<std::uint32_t>(alarmType)];
    // The answers are void once a pass has taken the pending alarms over, or when the same device
    // ID now comes from another manager.
    if (remembered.generation != generation || remembered.source != source) {
        remembered.generation = generation;
        remembered.source = source;
        remembered.channelIDs.clear();
    }
    // With 11 and 12 remembered, a record flagging 12 ends here, while one flagging 12 and 13 goes
    // on with both. A record without flagged channels ends here too.
    if (std::all_of(ids.channels.begin(), ids.channels.end(), [&](const std::pair<unsigned, int>& channel) {
            return std::find(remembered.channelIDs.begin(), remembered.channelIDs.end(), channel.second) !=
                   remembered.channelIDs.end();
        }))
        return true;
    // A channel whose alarm is pending or active needs nothing built: the
    // center refreshes the active one by its key.
    unsigned flagIndexes[kFlagsV30];
    int channelIDs[kFlagsV30];
    bool known[kFlagsV30];
    std::size_t count = 0;
    for (const std::pair<unsigned, int>& channel : ids.channels) {
        // Keeps both the stored flag index and the number of entries within the fixed arrays.
        if (channel.first < kFlagsV30 && count < kFlagsV30) {
            flagIndexes[count] = channel.first;
            channelIDs[count++] = channel.second;
        }
    }
    // More than a question: for an active alarm the center also notes a refresh, so a channel
    // reported as known must not be built as well.
    const std::uint64_t answered = center.TakeKnownAlarms(alarmType, ids.deviceID, IAlarm::ChannelObject, source,
                                                          channelIDs, count, AlarmTime(), known);
    // A pass may have run since the generation was read. If 40 was read and 41 answered, channels
    // remembered from 40 may no longer be pending and must be forgotten before new ones are added.
    if (answered != remembered.generation) {
        remembered.generation = answered;
        remembered.channelIDs.clear();
    }
    // A flag table of the device's own shape with only the unknown channels set: if flags 2 and 5
    // came and 5 is known, only entry 2 is 1.
    int fresh[kFlagsV30] = {};
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        // A channel still to be built is not remembered, because its alarm is pushed only later,
        // perhaps in another generation. The next record learns of it from the center.
        if (!known[i]) {
            fresh[flagIndexes[i]] = 1;
            any = true;
        } else if (std::find(remembered.channelIDs.begin(), remembered.channelIDs.end(), channelIDs[i]) ==
                   remembered.channelIDs.end()) {
            remembered.channelIDs.push_back(channelIDs[i]);
        }
    }
    if (!any)
        return true;
    std::vector<AbstractChannelStruct> channels;
    if (!Registry()->GetFlaggedChannelsByLoginID(channels, fresh, flagCount, loginID))
        return false;
    for (const AbstractChannelStruct& channel : channels)
        alarms.push_back(NewChannelAlarm(alarmType, channel));
    return true;
}

bool BuildDeviceAlarm(AlarmList& alarms, int loginID, int alarmType)
{
    AbstractDeviceStruct device;
    if (!Registry()->GetDeviceByLoginID(device, loginID))
        return false;
    alarms.push_back(NewDeviceAlarm(alarmType, device));
    return true;
}

// Gives one alarm for the device however many disks are flagged; the disks appear only in its
// extra text.
bool BuildDiskAlarm(AlarmList& alarms, const int* diskFlags, unsigned diskCount, int loginID, int alarmType)
{
    AbstractDeviceStruct device;
    if (!Registry()->GetDeviceByLoginID(device, loginID))
        return false;
    CNoneObjectAlarm* alarm = NewDeviceAlarm(alarmType, device);
    alarm->SetExtraText(FormatDiskList(diskFlags, diskCount));
    alarms.push_back(alarm);
    return true;
}

// The alarm records of 0x1100 and 0x4000 differ only in their flag tables.
void ParseDeviceAlarm(AlarmList& alarms, int loginID, int alarmType, int alarmInputNumber, const int* related,
                      const int* channels, unsigned channelCount, const int* disks, unsigned diskCount, bool v30)
{
    // The builders' results are not used: a failed look-up leaves the list empty, and the later
    // push then does nothing.
    switch (alarmType) {
    case Alarm::SensorAlarm:
        BuildAlarmInputAlarm(alarms, alarmInputNumber, related, channelCount, loginID);
        break;
    case Alarm::HddFull:
    case Alarm::HddUnformatted:
    case Alarm::HddReadWriteError:
        BuildDiskAlarm(alarms, disks, diskCount, loginID, alarmType);
        break;
    case Alarm::VideoLost:
    case Alarm::MotionDetection:
    case Alarm::VideoTampering:
    case Alarm::VideoSignalError:
    case Alarm::RecordError:
        BuildChannelAlarms(alarms, channels, channelCount, loginID, alarmType);
        break;
    case Alarm::VideoStandardMismatch:
    case Alarm::IllegalAccess:
        BuildDeviceAlarm(alarms, loginID, alarmType);
        break;
    // This type and ResolutionMismatch give no alarm when they come in a 0x1100 record.
    case Alarm::RaidException:
        if (v30)
            BuildDiskAlarm(alarms, disks, diskCount, loginID, alarmType);
        break;
    case Alarm::ResolutionMismatch:
        if (v30)
            BuildChannelAlarms(alarms, channels, channelCount, loginID, alarmType);
        break;
    default:
        break;
    }
}

// Matrix objects. Each first needs the device.
bool MatrixDevice(AbstractDeviceStruct& device, int loginID) { return Registry()->GetDeviceByLoginID(device, loginID); }

// AlarmClass must take the object's number and name after the common device arguments.
template <class AlarmClass>
void AddMatrixAlarm(AlarmList& alarms, const AbstractDeviceStruct& d, int alarmType, int number,
                    const std::string& name)
{
    alarms.push_back(
        new AlarmClass(alarmType, d.deviceID, d.deviceName, d.deviceCategory, d.pid, AlarmTime(), number, name));
}

void BuildSubBoardAlarm(AlarmList& alarms, int loginID, int alarmType, int board)
{
    AbstractDeviceStruct device;
    if (MatrixDevice(device, loginID))
        AddMatrixAlarm<CSubBoardAlarm>(alarms, device, alarmType, board,
                                       GetMatrixNameWords().board + std::to_string(board));
}

void BuildBoardTemperatureAlarm(AlarmList& alarms, int loginID, int alarmType, bool mainBoard, int board,
                                int temperature)
{
    AbstractDeviceStruct device;
    if (!MatrixDevice(device, loginID))
        return;
    const MatrixNameWords words = GetMatrixNameWords();
    // The record gives hundredths: 4550 becomes 45.5 and the name ends in "(45.5)". For board 3
    // that is the board word, then "3(45.5)".
    const std::string degrees = "(" + FloatToText(static_cast<float>(temperature / 100.0)) + ")";
    const std::string name = mainBoard ? words.mainBoard + degrees : words.board + std::to_string(board) + degrees;
    AddMatrixAlarm<CSubBoardAlarm>(alarms, device, alarmType, board, name);
}

void BuildFanAlarm(AlarmList& alarms, int loginID, int alarmType, int fan)
{
    AbstractDeviceStruct device;
    if (MatrixDevice(device, loginID))
        AddMatrixAlarm<CFanAlarm>(alarms, device, alarmType, fan, GetMatrixNameWords().fan + std::to_string(fan));
}

void BuildSubSystemAlarm(AlarmList& alarms, int loginID, int alarmType, int subSystem)
{
    AbstractDeviceStruct device;
    if (MatrixDevice(device, loginID))
        AddMatrixAlarm<CSubSystemAlarm>(alarms, device, alarmType, subSystem,
                                        GetMatrixNameWords().subSystem + std::to_string(subSystem));
}

} // namespace

// Returns a copy, so the caller builds names without the lock while the words may be replaced.
MatrixNameWords GetMatrixNameWords()
{
    std::lock_guard<std::mutex> lock(g_wordsMutex);
    return g_words;
}

// Affects only names built afterwards; alarms already made keep their text.
void SetMatrixNameWords(const MatrixNameWords& words)
{
    std::lock_guard<std::mutex> lock(g_wordsMutex);
    g_words = words;
}

// Numbers disks from 1 and takes only flags equal to 1: {1, 0, 1} gives "HDD1 HDD3". With none set
// the text is empty.
std::string FormatDiskList(const int* flags, unsigned count)
{
    std::string text;
    for (unsigned i = 0; i < count; ++i) {
        if (flags[i] != 1)
            continue;
        if (!text.empty())
            text += ' ';
        text += "HDD" + std::to_string(i + 1);
    }
    return text;
}

std::string FloatToText(float value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

void CAlarmFactory::ParseAlarm(const RawAlarm& raw)
{
    int related[kFlags1100], channels[kFlags1100], disks[kFlags1100];
    for (unsigned i = 0; i < kFlags1100; ++i) {
        // Three tables of 16 four-byte flags lie back to back: 24 + 64 = 88 and 88 + 64 = 152.
        // Channel flag 2 is read at 88 + 8 = 96.
        related[i] = raw.Int32(24 + 4 * i);
        channels[i] = raw.Int32(88 + 4 * i);
        disks[i] = raw.Int32(152 + 4 * i);
    }
    CAlarmBatch batch;
    ParseDeviceAlarm(batch.alarms, raw.LoginID(), raw.Int32(0), raw.Int32(4), related, channels, kFlags1100, disks,
                     kFlags1100, false);
    batch.PushAll();
}

void CAlarmV30Factory::ParseAlarm(const RawAlarmV30& raw)
{
    int related[kFlagsV30], channels[kFlagsV30], disks[kDisksV30];
    for (unsigned i = 0; i < kFlagsV30; ++i) {
        // Here a flag is one byte, so the tables start at 104, 104 + 64 = 168 and 168 + 64 = 232.
        // Widening them to int lets both record kinds share one parser.
        related[i] = raw.Byte(104 + i);
        channels[i] = raw.Byte(168 + i);
    }
    for (unsigned i = 0; i < kDisksV30; ++i)
        disks[i] = raw.Byte(232 + i);
    CAlarmBatch batch;
    ParseDeviceAlarm(batch.alarms, raw.LoginID(), raw.Int32(0), raw.Int32(4), related, channels, kFlagsV30, disks,
                     kDisksV30, true);
    batch.PushAll();
}

void CAUXAlarmResultFactory::ParseAlarm(const RawAUXAlarm& raw)
{
    const int loginID = raw.LoginID();
    CAlarmBatch batch;
    AlarmList& alarms = batch.alarms;
    // Byte 8 selects the kind of alarm; other values give none.
    switch (raw.Byte(8)) {
    case 1: {
        AbstractChannelStruct channel;
        if (Registry()->GetChannelByLoginID(channel, raw.Int32(4), loginID))
            alarms.push_back(NewChannelAlarm(Alarm::AuxPir, channel));
        break;
    }
    case 2: {
        std::vector<AbstractAlarmInputStruct> inputs;
        if (!Registry()->GetAlarmInputsByLoginID(inputs, loginID))
            break;
        const int number = raw.Byte(45);
        // The input is found by its number on the device, not by its ID. The first match is used,
        // and without a match no alarm is raised.
        for (const AbstractAlarmInputStruct& input : inputs) {
            if (input.alarmInputNo == number) {
                alarms.push_back(NewAlarmInputAlarm(Alarm::AuxWireless, input));
                break;
            }
        }
        break;
    }
    case 3: {
        // No input number is read from the record here: the registry chooses the input from the
        // login alone.
        AbstractAlarmInputStruct input;
        if (Registry()->GetLoginAlarmInput(input, loginID))
            alarms.push_back(NewAlarmInputAlarm(Alarm::AuxHelp, input));
        break;
    }
    default:
        break;
    }
    batch.PushAll();
}

void CMatrixAlarmResultFactory::ParseAlarm(const RawMatrixAlarm& raw)
{
    const int loginID = raw.LoginID();
    const int type = raw.Byte(4);
    // Relies on the alarm codes following SubBoardPulledOut in the order of the record's types:
    // type 3 becomes SubBoardPulledOut + 3. A code inserted between them would shift the later
    // ones.
    const int code = Alarm::SubBoardPulledOut + type;
    CAlarmBatch batch;
    AlarmList& alarms = batch.alarms;
    switch (type) {
    case 0:
    case 1:
        BuildSubBoardAlarm(alarms, loginID, code, raw.Byte(5));
        break;
    case 2:
    case 3:
        BuildBoardTemperatureAlarm(alarms, loginID, code, raw.Byte(20) != 0, raw.Byte(5), raw.Int32(16));
        break;
    case 4:
        // The position gives the fan's number: a non-zero byte at 26 is j = 2, so fan 3. Each
        // flagged fan gets its own alarm.
        for (int j = 0; j < 32; ++j)
            if (raw.Byte(24 + j) != 0)
                BuildFanAlarm(alarms, loginID, code, j + 1);
        break;
    case 5:
        // Unlike the fans, the byte's value is the number and 0 marks an unused place: bytes 2, 0,
        // 5 give alarms for subsystems 2 and 5.
        for (int i = 0; i < 8; ++i)
            if (raw.Byte(8 + i) != 0)
                BuildSubSystemAlarm(alarms, loginID, code, raw.Byte(8 + i));
        break;
    case 6:
    case 8:
        BuildDeviceAlarm(alarms, loginID, code);
        break;
    default:
        break;
    }
    batch.PushAll();
}

} // namespace orka6300
