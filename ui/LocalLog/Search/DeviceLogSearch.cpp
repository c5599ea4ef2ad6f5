/*
 * Searches the log kept on a device and turns its records into rows for display.
 * RunDeviceLogSearch runs the passes in turn; in each, FetchStep opens a find at the pager's
 * start, FindNextLogs reads and closes it, and CLogFindPager::Take drops what was gathered before
 * and picks the next start. The new records are handed over in cycles and become rows through
 * BuildDeviceLogRow. The passes share the count gathered, the DeviceFindSizes that tell a find cut
 * short from a complete one, and the stop held by the CBatchHandOver. The outcome is settled once
 * the last pass has returned.
 */
#include "ui/LocalLog/Search/DeviceLogSearch.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include <QCoreApplication>
#include <QTextDocument>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "logical/Common/RowField.h"
#include "zut/zut.h"
#include "ui/LocalLog/Search/RemoteLogTrans.h"

using OrkaGUIToolkit::CTreeViewItem;

namespace {

// A month outside 1 to 12 counts as 31 days, which keeps the table index in range for odd device
// data. The century rule gives February 29 days in 2000 but 28 in 1900.
std::uint32_t DaysInMonth(std::uint32_t year, std::uint32_t month)
{
    static const std::uint32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 31;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Serves both record forms, which share these field names. The entry holds copies only, because
// the finder reads the next record into the same buffer.
template <class Record>
DeviceLogEntry ReadRecord(const Record& record)
{
    DeviceLogEntry entry;
    entry.time = record.strLogTime;
    entry.majorType = record.dwMajorType;
    entry.minorType = record.dwMinorType;
    // Copies all 16 bytes, as a name that fills its field has no zero byte to stop at.
    std::memcpy(entry.localOperator.data(), record.sPanelUser, entry.localOperator.size());
    std::memcpy(entry.remoteOperator.data(), record.sNetUser, entry.remoteOperator.size());
    entry.remoteHost = orka6300::FieldText(record.sRemoteHostAddr);
    entry.channel = record.dwChannel;
    entry.description = orka6300::FieldText(record.sInfo);
    return entry;
}

// Qt shows a tool tip that looks like markup as rich text: such a text is
// handed over as rich text that shows it literally, line breaks kept.
QString PlainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// The next step of a pass: finds from the pager's start until one brings a
// new record or nothing.
std::vector<DeviceLogEntry> FetchStep(ILogFinder& finder, CLogFindPager& pager, const SdkTime& end,
                                      const DeviceLogSearchSteps& steps)
{
    // Take moves the start on before it asks for a retry, so a retry never repeats the same find.
    // A handle that could not be opened leaves `found` empty, which ends the loop with nothing. A
    // stop during a retry also returns an empty step.
    for (;;) {
        std::vector<DeviceLogEntry> found;
        FindNextLogs(finder, finder.Open(pager.NextStart(), end), found, steps);
        bool retry = false;
        std::vector<DeviceLogEntry> fresh = pager.Take(std::move(found), retry);
        if (!retry || steps.stopped())
            return fresh;
    }
}

// The widest range a device's clock shows, for a find over its whole log.
const SdkTime kWholeLogStart{1970, 1, 1, 0, 0, 0};
const SdkTime kWholeLogEnd{2037, 12, 31, 23, 59, 59};

} // namespace

// The tm fields count years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes year
// 2024, month 1. A time that localtime_r cannot convert gives six zero fields too.
SdkTime TimeTToSdkTime(std::int64_t t)
{
    SdkTime time{};
    std::tm tm{};
    const std::time_t value = static_cast<std::time_t>(t);
    if (t < 0 || localtime_r(&value, &tm) == nullptr)
        return time;
    time.dwYear = std::uint32_t(tm.tm_year + 1900);
    time.dwMonth = std::uint32_t(tm.tm_mon + 1);
    time.dwDay = std::uint32_t(tm.tm_mday);
    time.dwHour = std::uint32_t(tm.tm_hour);
    time.dwMinute = std::uint32_t(tm.tm_min);
    time.dwSecond = std::uint32_t(tm.tm_sec);
    return time;
}

std::int64_t SdkTimeToTimeT(const SdkTime& time)
{
    std::tm tm{};
    tm.tm_year = int(time.dwYear) - 1900;
    tm.tm_mon = int(time.dwMonth) - 1;
    tm.tm_mday = int(time.dwDay);
    tm.tm_hour = int(time.dwHour);
    tm.tm_min = int(time.dwMinute);
    tm.tm_sec = int(time.dwSecond);
    // A negative value lets mktime find out whether summer time applies; 0 would read a summer
    // time as standard time and put the result an hour off.
    tm.tm_isdst = -1;
    return std::int64_t(std::mktime(&tm));
}

QString SdkName16ToQString(const char* name)
{
    // fromRawData wraps the bytes without copying them, so `name` must stay valid until the
    // conversion returns, and 16 bytes must be readable.
    return OrkaGUIToolkit::ConvertToUnicode(QByteArray::fromRawData(name, 16));
}

bool SdkTimeLess(const SdkTime& a, const SdkTime& b)
{
    // The first field that differs decides: January 31 23:59:59 comes before February 1 00:00:00
    // because the months differ before the days are reached.
    const std::uint32_t x[] = {a.dwYear, a.dwMonth, a.dwDay, a.dwHour, a.dwMinute, a.dwSecond};
    const std::uint32_t y[] = {b.dwYear, b.dwMonth, b.dwDay, b.dwHour, b.dwMinute, b.dwSecond};
    return std::lexicographical_compare(x, x + 6, y, y + 6);
}

bool SdkTimeEqual(const SdkTime& a, const SdkTime& b) { return !SdkTimeLess(a, b) && !SdkTimeLess(b, a); }

// 2024-02-28 23:59:59 becomes 2024-02-29 00:00:00, and 2023-12-31 23:59:59 becomes 2024-01-01
// 00:00:00.
SdkTime NextSdkSecond(const SdkTime& time)
{
    // Each field that runs over its range carries into the next one, so the
    // result is later field by field whatever the fields held.
    SdkTime next = time;
    if (++next.dwSecond < 60)
        return next;
    next.dwSecond = 0;
    if (++next.dwMinute < 60)
        return next;
    next.dwMinute = 0;
    if (++next.dwHour < 24)
        return next;
    next.dwHour = 0;
    // The length is that of the month being left, so it must be looked up before the month is
    // stepped.
    if (++next.dwDay <= DaysInMonth(next.dwYear, next.dwMonth))
        return next;
    next.dwDay = 1;
    if (++next.dwMonth <= 12)
        return next;
    next.dwMonth = 1;
    ++next.dwYear;
    return next;
}

// The pager drops a record as a repeat when this holds, so a field added to the entry must be
// compared here too, or two different records could pass for one. The names are compared over all
// 16 bytes, including those after a zero byte.
bool DeviceLogEntry::operator==(const DeviceLogEntry& other) const
{
    return SdkTimeEqual(time, other.time) && majorType == other.majorType && minorType == other.minorType &&
           localOperator == other.localOperator && remoteOperator == other.remoteOperator &&
           remoteHost == other.remoteHost && channel == other.channel && description == other.description;
}

DeviceLogEntry ReadDeviceLogRecord(const DeviceLogRecord& record) { return ReadRecord(record); }

DeviceLogEntry ReadDeviceLogRecord(const MatrixLogRecord& record) { return ReadRecord(record); }

void SortDeviceLogEntries(std::vector<DeviceLogEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DeviceLogEntry& a, const DeviceLogEntry& b) { return SdkTimeLess(a.time, b.time); });
}

// With largest and limit both 40, a find of 50 sets largest to 50 and forgets the limit, while a
// find of 40 or fewer changes nothing.
void DeviceFindSizes::Found(std::size_t records)
{
    if (records > largest) {
        largest = records;
        limit = 0;
    }
}

void DeviceFindSizes::Cut(std::size_t records)
{
    largest = std::max(largest, records);
    // Taken from `largest`, not from `records`, so a limit is either 0 or equal to the largest
    // find.
    limit = largest;
}

// With largest 8 and no limit learnt, a find of 8 counts as complete, being under
// kSmallestFindLimit; once a limit of 8 is learnt it may be cut. A find of 30 where 40 have been
// seen was not cut.
bool DeviceFindSizes::MayBeCut(std::size_t records) const
{
    return records > 0 && records >= largest && (limit > 0 || records >= kSmallestFindLimit);
}

std::vector<DeviceLogEntry> CLogFindPager::Take(std::vector<DeviceLogEntry> found, bool& retry)
{
    retry = false;
    SortDeviceLogEntries(found);
    // An empty find leaves the pager untouched, so the later questions about a cut still concern
    // the last find that returned records.
    if (found.empty())
        return found;
    const std::size_t previous = m_lastFind;
    m_lastFind = found.size();
    // Must come before the test of `previous` below: if this find is larger, the previous one was
    // not at the limit.
    m_sizes.Found(found.size());
    std::vector<DeviceLogEntry> fresh;
    if (!m_paging) {
        fresh = std::move(found);
    } else {
        // Each record of the start second gathered before cancels one copy.
        std::vector<bool> matched(m_startSecond.size(), false);
        for (DeviceLogEntry& entry : found) {
            if (SdkTimeEqual(entry.time, m_start)) {
                std::size_t i = 0;
                // If the start second holds two equal records and the find returns three, the
                // first two each use up one match and the third is kept as new. Without the flags,
                // all three would be dropped.
                while (i < m_startSecond.size() && (matched[i] || !(m_startSecond[i] == entry)))
                    ++i;
                if (i < m_startSecond.size()) {
                    matched[i] = true;
                    continue;
                }
            }
            fresh.push_back(std::move(entry));
        }
    }
    if (fresh.empty()) {
        // Every record was one of m_start's second gathered before.
        m_movedPast = true;
        // Keep the second before m_start steps past it.
        m_movedPastSecond = m_start;
        m_start = NextSdkSecond(m_start);
        // With nothing left to match, the next find that returns records brings them all as new,
        // so two retries never follow each other.
        m_startSecond.clear();
        retry = true;
        return fresh;
    }
    // The previous find left out records it covered: it stopped at the
    // device's limit when no find was larger, else records came meanwhile.
    if (previous > 0 && previous >= m_sizes.largest) {
        // After a find of 40, another of 40 with new records teaches a limit of 40. Had the second
        // returned 60, largest would be 60 and nothing would be learnt.
        m_sizes.Cut(previous);
        if (m_movedPast)
            m_incomplete.push_back(m_movedPastSecond);
    }
    m_movedPast = false;
    const SdkTime latest = fresh.back().time;
    // The start never moves back. When the latest new record lies in the start second itself, the
    // list is kept and added to, so the next find is matched against all records gathered of that
    // second.
    if (!m_paging || SdkTimeLess(m_start, latest)) {
        m_start = latest;
        m_startSecond.clear();
    }
    m_paging = true;
    for (const DeviceLogEntry& entry : fresh) {
        if (SdkTimeEqual(entry.time, m_start))
            m_startSecond.push_back(entry);
    }
    return fresh;
}

// If the find that got stuck returned 40, the answer is 41: reading that many raises largest to
// 41, and MayBeCut(40) then turns false.
std::size_t CLogFindPager::WholeLogFindSize() const
{
    // A limit learnt is as large as any find: nothing would read further.
    return m_movedPast && m_sizes.limit == 0 && m_sizes.MayBeCut(m_lastFind) ? m_lastFind + 1 : 0;
}

// Ask only after TakeWholeLogFind, whose count can still clear the last second.
std::vector<SdkTime> CLogFindPager::IncompleteSeconds(bool stopped) const
{
    std::vector<SdkTime> seconds = m_incomplete;
    if (m_movedPast && m_sizes.MayBeCut(m_lastFind) && (!stopped || m_sizes.limit > 0))
        seconds.push_back(m_movedPastSecond);
    return seconds;
}

void FindNextLogs(ILogFinder& finder, int handle, std::vector<DeviceLogEntry>& into, const DeviceLogSearchSteps& steps,
                  std::size_t most)
{
    if (handle < 0)
        return;
    // The find is already open here, so it has to be closed even though nothing can be read.
    if (!finder.HasBuffer()) {
        steps.requestStop();
        finder.Close(handle);
        return;
    }
    try {
        DeviceLogEntry entry;
        // Only records count towards `most`; waiting does not. The stop is tested before each
        // call, so it also ends a wait on a busy device.
        for (std::size_t read = 0; read < most && !steps.stopped();) {
            const int status = finder.Next(handle, entry);
            if (status == VEX_FILE_SUCCESS) {
                into.push_back(std::move(entry));
                ++read;
            } else if (status == VEX_ISFINDING) {
                steps.pause();
            } else { // the end (VEX_FILE_NOFIND, VEX_NOMOREFILE) or a broken find
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory while copying or storing a record ends the search like a missing
        // buffer. The records read so far stay in `into`, and the find is still closed below.
        steps.requestStop();
    }
    finder.Close(handle);
}

// One step is always read ahead. Steps of 40, 40, 25 and 0 records give a cycle of 80, then one of
// 25, and the empty step ends the pass. A step still waiting when the limit or a stop ends the
// loop is neither counted nor handed over.
int RunDeviceLogPass(ILogFinder& finder, const SdkTime& start, const SdkTime& end, int gathered,
                     const DeviceLogSearchSteps& steps, DeviceFindSizes& sizes, std::vector<SdkTime>* incomplete)
{
    CLogFindPager pager(start, sizes);
    std::vector<DeviceLogEntry> step = FetchStep(finder, pager, end, steps);
    std::vector<DeviceLogEntry> cycle;
    const auto goOn = [&] { return !step.empty() && gathered < kMaxLogSearchRecords; };
    while (!steps.stopped() && goOn()) {
        for (int finds = 0; finds < 2 && (!steps.stepsTestStop || !steps.stopped()) && goOn(); ++finds) {
            gathered += int(step.size());
            std::move(step.begin(), step.end(), std::back_inserter(cycle));
            step = FetchStep(finder, pager, end, steps);
        }
        steps.handOver(cycle);
        cycle.clear();
        cycle.shrink_to_fit();
    }
    if (const std::size_t most = pager.WholeLogFindSize(); most > 0 && !steps.stopped()) {
        // These records are only counted, never handed over, as they may lie outside the range
        // searched.
        std::vector<DeviceLogEntry> found;
        FindNextLogs(finder, finder.Open(kWholeLogStart, kWholeLogEnd), found, steps, most);
        pager.TakeWholeLogFind(found.size());
    }
    if (incomplete != nullptr) {
        const std::vector<SdkTime> seconds = pager.IncompleteSeconds(steps.stopped());
        incomplete->insert(incomplete->end(), seconds.begin(), seconds.end());
    }
    return gathered;
}

// The stops are tested before the counts. Exactly kMaxLogSearchRecords records give no error, one
// more gives TooManyResults. `error` is left unset when the result is false.
bool DeviceLogSearchError(int gathered, DeviceLogSearchEnd end, ErrorMsg::Type& error)
{
    // A search that did not run to its end found nothing for certain.
    if (end == DeviceLogSearchEnd::OutOfMemory)
        error = ErrorMsg::MemoryShort;
    else if (end == DeviceLogSearchEnd::Stopped)
        error = ErrorMsg::Cancelled;
    else if (gathered == 0)
        error = ErrorMsg::NoResult;
    else if (gathered > kMaxLogSearchRecords)
        error = ErrorMsg::TooManyResults;
    else
        return false;
    return true;
}

void RunDeviceLogSearch(const std::vector<ILogFinder*>& passes, const SdkTime& start, const SdkTime& end,
                        bool stepsTestStop, DeviceFindSizes& sizes, const DeviceLogSearchThreadCalls& calls)
{
    CBatchHandOver& handOver = calls.handOver;
    bool outOfMemory = false;
    DeviceLogSearchSteps steps;
    steps.stopped = [&handOver] { return handOver.IsStopped(); };
    steps.requestStop = [&handOver, &outOfMemory] {
        // The flag sets this stop apart from one asked for from outside, since both end in the
        // same Stop call.
        outOfMemory = true;
        handOver.Stop();
    };
    steps.pause = [] { ZUT_Sleep(5); };
    steps.handOver = [&calls](const std::vector<DeviceLogEntry>& cycle) {
        // `begin` and `end` are indexes into the cycle, `end` excluded; this `end` hides the
        // search's end time.
        const auto rows = [&](int begin, int end) {
            LogRowList batch;
            batch.reserve(end - begin);
            for (int i = begin; i < end; ++i)
                batch.append(BuildDeviceLogRow(cycle[std::size_t(i)], calls.channelContext));
            return batch;
        };
        HandOverInBatches(int(cycle.size()), rows, calls.handOver, calls.emitBatch);
    };
    steps.stepsTestStop = stepsTestStop;
    int gathered = 0;
    std::vector<SdkTime> incomplete;
    for (ILogFinder* pass : passes)
        gathered = RunDeviceLogPass(*pass, start, end, gathered, steps, sizes, &incomplete);
    // Two passes can name the same second, and unique drops only neighbours, so the list has to be
    // sorted first.
    std::sort(incomplete.begin(), incomplete.end(), SdkTimeLess);
    incomplete.erase(std::unique(incomplete.begin(), incomplete.end(), SdkTimeEqual), incomplete.end());
    if (!incomplete.empty()) {
        const Orka6300::CRemoteLogTrans trans;
        QStringList seconds;
        for (const SdkTime& second : incomplete)
            seconds << trans.GetTimeText(second);
        calls.emitIncomplete(seconds);
    }
    // Read before the Stop below, which would otherwise make a search without results look
    // cancelled.
    const DeviceLogSearchEnd how = outOfMemory            ? DeviceLogSearchEnd::OutOfMemory
                                   : handOver.IsStopped() ? DeviceLogSearchEnd::Stopped
                                                          : DeviceLogSearchEnd::Finished;
    ErrorMsg::Type error;
    if (DeviceLogSearchError(gathered, how, error)) {
        handOver.Stop();
        calls.emitError(error);
    }
}

CTreeViewItem* BuildDeviceLogRow(const DeviceLogEntry& entry, const char* channelContext)
{
    const Orka6300::CRemoteLogTrans trans;
    auto* row = new CTreeViewItem;
    row->SetText(0, trans.GetTimeText(entry.time));
    row->SetText(1, trans.GetMajorTypeText(int(entry.majorType)));
    row->SetText(2, trans.GetMinorTypeText(int(entry.majorType), int(entry.minorType)));
    row->SetText(3, SdkName16ToQString(entry.remoteOperator.data()));
    row->SetText(4, SdkName16ToQString(entry.localOperator.data()));
    row->SetText(5, QString::fromUtf8(entry.remoteHost.c_str()));
    // Channel 0 leaves the cell empty. Others are padded to two digits: 3 shows as 03, while 128
    // stays 128.
    row->SetText(6, entry.channel == 0 ? QString()
                                       : QCoreApplication::translate(channelContext, "Channel") + QLatin1Char(' ') +
                                             QStringLiteral("%1").arg(entry.channel, 2, 10, QLatin1Char('0')));
    const QString description = OrkaGUIToolkit::ConvertToUnicode(entry.description.c_str());
    // replace changes the string it is called on, so it works on a copy: the cell gets one line
    // and the tool tip keeps the line breaks.
    row->SetText(7, QString(description).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    row->SetToolTip(7, PlainToolTip(description));
    return row;
}
