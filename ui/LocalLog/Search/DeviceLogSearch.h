#pragma once

// The device and matrix log searches' plain steps: records read out of the
// SDK's record buffers (never past a field), paging by record time, the
// cycles of finds, and the display rows of eight columns. Record times stay
// SdkTime fields (the device's local calendar) throughout: they are compared
// and stepped field by field, never converted to seconds, so a repeated
// daylight-saving hour neither reorders nor refetches records.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "ui/LocalLog/Search/BatchHandOver.h"
#include "ui/LocalLog/Search/LogSearchTypes.h"

// t broken down in local time (four-digit year, month 1-12, ...); six zero
// fields for a negative t. For the page's search range.
SdkTime TimeTToSdkTime(std::int64_t t);
// The fields read as a local date and time (daylight saving decided by the calendar).
std::int64_t SdkTimeToTimeT(const SdkTime& time);
// A 16-byte name field, which may use all 16 bytes, in the default codec.
QString SdkName16ToQString(const char* name);

// Field by field, year first.
bool SdkTimeLess(const SdkTime& a, const SdkTime& b);
bool SdkTimeEqual(const SdkTime& a, const SdkTime& b);
// The next second of the Gregorian calendar, as a device clock counts (no
// time zone involved).
SdkTime NextSdkSecond(const SdkTime& time);

// What a row shows of one log record, copied out of the SDK's record buffer.
struct DeviceLogEntry
{
    SdkTime time{};
    std::uint32_t majorType = 0;
    std::uint32_t minorType = 0;
    std::array<char, 16> localOperator{};
    std::array<char, 16> remoteOperator{};
    std::string remoteHost; // up to its zero byte, within its field
    std::uint32_t channel = 0;
    std::string description; // up to its zero byte, within its field

    bool operator==(const DeviceLogEntry& other) const;
};

DeviceLogEntry ReadDeviceLogRecord(const DeviceLogRecord& record);
// The matrix form: the description starts at byte 287.
DeviceLogEntry ReadDeviceLogRecord(const MatrixLogRecord& record);

// Stable, by record time.
void SortDeviceLogEntries(std::vector<DeviceLogEntry>& entries);

// A device limits a find to bound one reply, never to a handful of records:
// fewer that a find could not get past are taken for all their second holds.
constexpr std::size_t kSmallestFindLimit = 10;

// What a device's finds have shown of how many records it gives in one. A
// find ends alike whether the device gave everything or stopped at its
// limit, and carries no count; kept for the device while the client runs.
struct DeviceFindSizes
{
    // The most records one find returned: the device cuts no find below it.
    std::size_t largest = 0;
    // Records of a find seen cut short, as large as any find (0: none learnt).
    std::size_t limit = 0;

    // A find returned `records`; one larger than a limit learnt disproves it.
    void Found(std::size_t records);
    // A find of `records`, as large as any, left out records it covered.
    void Cut(std::size_t records);
    // Whether a find of `records` (already Found) may have stopped at the
    // device's limit: a limit learnt, or none and no find was larger.
    bool MayBeCut(std::size_t records) const;
};

// What a search thread has learnt of each device's finds, by the page's key of the device.
using DeviceFindSizesByDevice = std::map<QString, DeviceFindSizes>;

// Where the next find of a pass starts. Each follow-up find starts at the
// latest record's own second (a find may have been cut inside it); what it
// returns again of that second, as many copies as were already gathered,
// is dropped. A find that brings nothing new moves the start one second on.
// A device that gives at most a number of records a find cannot hand out
// the rest of a second holding more: such a second is kept as one whose
// records may be incomplete when the find that could not get past it may
// have stopped at the device's limit. A find followed by one that brings
// new records had stopped short; the device's sizes learn it.
class CLogFindPager
{
public:
    CLogFindPager(const SdkTime& start, DeviceFindSizes& sizes) : m_start(start), m_sizes(sizes) {}

    const SdkTime& NextStart() const { return m_start; }
    // Takes one find's records (sorted here) and returns the new ones in time
    // order. `retry` is set when the find returned records but none was
    // new: the start has moved on and another find is due.
    std::vector<DeviceLogEntry> Take(std::vector<DeviceLogEntry> found, bool& retry);
    // How many records a find over the device's whole log should be read to,
    // to tell whether the last second moved past may lack records: one more
    // than the find that could not get past it (0: no such find is needed).
    std::size_t WholeLogFindSize() const;
    // That find returned `records`: more prove the device gives more at once.
    void TakeWholeLogFind(std::size_t records) { m_sizes.Found(records); }
    // In time order: the seconds a find started at brought nothing but
    // records of that second already gathered, when that find may have
    // stopped at the device's limit: later records came after all, or it
    // was the pass's last find with records and no find showed it complete.
    // A pass `stopped` before its end names its last such second only by a
    // limit learnt: what would have shown it complete never came.
    std::vector<SdkTime> IncompleteSeconds(bool stopped) const;

private:
    SdkTime m_start;
    DeviceFindSizes& m_sizes;
    bool m_paging = false; // a find has brought records: m_start is the latest record's second
    // The records of m_start's second gathered so far.
    std::vector<DeviceLogEntry> m_startSecond;
    // The records the latest find with records returned.
    std::size_t m_lastFind = 0;
    // The last second moved past for bringing nothing new, until a find
    // from a later second returns records.
    bool m_movedPast = false;
    SdkTime m_movedPastSecond{};
    std::vector<SdkTime> m_incomplete;
};

// One login's finds of one kind (device log or matrix log, and pass).
class ILogFinder
{
public:
    virtual ~ILogFinder() = default;
    // A find handle: 0 or more when a find is open, negative for none.
    virtual int Open(const SdkTime& start, const SdkTime& end) = 0;
    // The SDK status of the next record; on VEX_FILE_SUCCESS `entry` holds it.
    virtual int Next(int handle, DeviceLogEntry& entry) = 0;
    virtual void Close(int handle) = 0;
    // False when no record buffer could be had.
    virtual bool HasBuffer() const = 0;
};

// The SDK finds of one record form: each record is read into one buffer of
// the record's full size and copied out at once.
template <class Record>
class CSdkLogFinder : public ILogFinder
{
public:
    using NextCall = int (*)(int handle, Record* record);

    explicit CSdkLogFinder(NextCall next) : m_record(new (std::nothrow) Record), m_next(next) {}

    int Next(int handle, DeviceLogEntry& entry) override
    {
        const int status = m_next(handle, m_record.get());
        if (status == VEX_FILE_SUCCESS)
            entry = ReadDeviceLogRecord(*m_record);
        return status;
    }
    void Close(int handle) override { VEX_FindLogClose_V30(handle); }
    bool HasBuffer() const override { return m_record != nullptr; }

private:
    std::unique_ptr<Record> m_record;
    NextCall m_next;
};

// What a search's steps ask of their thread.
struct DeviceLogSearchSteps
{
    std::function<bool()> stopped;
    // Asks to stop (no record buffer could be had).
    std::function<void()> requestStop;
    // Waits a little while the device answers VEX_ISFINDING.
    std::function<void()> pause;
    // Hands a cycle's records over, in order.
    std::function<void(const std::vector<DeviceLogEntry>& cycle)> handOver;
    // Whether a stop also ends the finds of a cycle (the device log search),
    // or only the reading of a find (the matrix log search).
    bool stepsTestStop = true;
};

// Reads a find to its end (or a stop, or `most` records) into `into` and
// closes it. A negative handle is no find.
void FindNextLogs(ILogFinder& finder, int handle, std::vector<DeviceLogEntry>& into, const DeviceLogSearchSteps& steps,
                  std::size_t most = std::numeric_limits<std::size_t>::max());

// One pass over the range: finds from `start` to `end`, gathered two finds
// to a cycle and handed over cycle by cycle, until a find brings nothing,
// the gathered records reach kMaxLogSearchRecords or a stop. Every cycle is
// handed over whole, so the last may carry the count past the limit.
// When the last second moved past may lack records, one find over the
// device's whole log, read no further than needed, may show it complete.
// Returns the records gathered, `gathered` (the earlier passes') included;
// adds the seconds whose records may be incomplete to `incomplete` (after a
// stop, only those a limit learnt shows cut). `sizes`: what the device's
// finds have shown, which this pass's finds add to.
int RunDeviceLogPass(ILogFinder& finder, const SdkTime& start, const SdkTime& end, int gathered,
                     const DeviceLogSearchSteps& steps, DeviceFindSizes& sizes,
                     std::vector<SdkTime>* incomplete = nullptr);

// How a search ended: at its end, by a stop asked of it (Cancel, a memory
// warning), or by its own stop when no record buffer could be had.
enum class DeviceLogSearchEnd
{
    Finished,
    Stopped,
    OutOfMemory
};

// The outcome of a whole search of `gathered` records: NoResult or
// TooManyResults after its end, Cancelled after a stop, MemoryShort after its
// own; none (false) for a search that found what it kept.
bool DeviceLogSearchError(int gathered, DeviceLogSearchEnd end, ErrorMsg::Type& error);

// How a search thread hands its rows over: through `handOver`, rows built
// with the channel text of `channelContext`, to emitBatch(rows, handed,
// total); the seconds whose records may be incomplete (as the time column
// shows them), if any, to emitIncomplete; the outcome, if any, to emitError.
struct DeviceLogSearchThreadCalls
{
    CBatchHandOver& handOver;
    const char* channelContext;
    std::function<void(const QList<OrkaGUIToolkit::CTreeViewItem*>&, int, int)> emitBatch;
    std::function<void(const QStringList&)> emitIncomplete;
    std::function<void(ErrorMsg::Type)> emitError;
};

// The calls of a device or matrix log search thread, whose signals carry
// the batches and the outcome.
template <class Thread>
DeviceLogSearchThreadCalls SignalsOf(Thread* thread, CBatchHandOver& handOver, const char* channelContext)
{
    return DeviceLogSearchThreadCalls{
        handOver, channelContext,
        [thread](const QList<OrkaGUIToolkit::CTreeViewItem*>& rows, int handed, int total) {
            emit thread->SignalSetLogInfoToView(rows, handed, total);
        },
        [thread](const QStringList& seconds) { emit thread->SignalIncompleteSeconds(seconds); },
        [thread](ErrorMsg::Type error) { emit thread->SignalSetErrorInfoToView(error); }};
}

// A whole search on its thread: the passes one after the other over the
// range (finds polled every 5 ms while the device is busy), then the
// seconds of all passes whose records may be incomplete, then the outcome
// of all the records gathered, or of the stop, which also stops the run (the
// stop stays until the next start). `sizes`: what the device's finds have shown.
void RunDeviceLogSearch(const std::vector<ILogFinder*>& passes, const SdkTime& start, const SdkTime& end,
                        bool stepsTestStop, DeviceFindSizes& sizes, const DeviceLogSearchThreadCalls& calls);

// The display row of one device log record (eight columns; see the page's
// table); the channel text is translated in `channelContext`.
OrkaGUIToolkit::CTreeViewItem* BuildDeviceLogRow(const DeviceLogEntry& entry, const char* channelContext);
