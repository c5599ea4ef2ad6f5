/*
 * Reads log rows of three kinds page by page, puts them in one time order and turns them into
 * batches or display rows. FetchClientLogs fills a ClientLogRecords, SortedLogSearchData makes
 * light objects that point into its lists, and TakeClientLogBatch moves the records out by sorted
 * position. The lists must therefore stay in place, neither resized nor destroyed, until the last
 * batch is taken. Cell texts are made apart from this, by CClientLogTexts, which caches them for
 * CClientLogRowBuilder.
 */
#include "ui/LocalLog/Search/LogSearchData.h"

#include <algorithm>
#include <iterator>

#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "logical/Local/LocalLog.h"
#include "ui/LocalLog/Search/ClientLogTexts.h"
#include "ui/LocalLog/State/LogBackupFormat.h"

using orka6300::LogPageKey;
using OrkaGUIToolkit::CTreeViewItem;

namespace {

// The store's search of one kind: the first page, and a page after a row.
template <class Record>
struct StoreSearch
{
    bool (orka6300::CLocalLog::*first)(std::vector<Record>&, std::int64_t, std::int64_t, const std::vector<int>&, int);
    bool (orka6300::CLocalLog::*next)(std::vector<Record>&, std::int64_t, std::int64_t, const std::vector<int>&, int,
                                      const LogPageKey&);
};

// The range and users of a client search, read from the store.
struct ClientSearch
{
    orka6300::CLocalLog& store;
    std::int64_t start;
    std::int64_t end;
    const std::vector<int>& userIDs;
    const std::function<bool()>& stopRequested;

    // Appends pages of one kind to `rows`, each after the last row of the
    // one before, until a page comes empty or the rows held are `full`
    // (that page is left out); false when a stop was asked before a page.
    template <class Record, class Full>
    bool FetchPages(std::vector<Record>& rows, StoreSearch<Record> search, int& total, Full full, bool& leftOut) const
    {
        std::vector<Record> page;
        LogPageKey after{0, 0};
        for (bool first = true;; first = false) {
            if (stopRequested())
                return false;
            // The records moved out in the last round still stand in the page as emptied objects,
            // so they are dropped first.
            page.clear();
            if (first)
                (store.*search.first)(page, start, end, userIDs, kClientLogPageSize);
            else
                (store.*search.next)(page, start, end, userIDs, kClientLogPageSize, after);
            if (page.empty())
                return true;
            // Tested with the rows held before this page, so a page may overshoot: with 89999
            // held, 2000 operation rows still go in and make 91999. As the page is read first,
            // `leftOut` is set only when there really were more rows.
            if (full(total)) {
                leftOut = true;
                return true;
            }
            // Time alone would not mark a place among rows of the same second, so the ID goes with
            // it.
            after = LogPageKey{page.back().OccurTime, page.back().ID};
            // The records move over, their texts with them.
            rows.insert(rows.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
            total += int(page.size());
        }
    }
};

QString Local8Bit(const std::string& text) { return OrkaGUIToolkit::ConvertToUnicode(text.c_str()); }

} // namespace

const char* OperationIcon(int captureID, int clipID)
{
    // A picture wins over a clip when the row has both. Only -1 means none, so an ID of 0 still
    // gets an icon.
    if (captureID != -1)
        return LocalLogState::kSnapShotOperationIcon;
    if (clipID != -1)
        return LocalLogState::kVideoOperationIcon;
    return "";
}

const char* COperatorLogSearchData::GetOperationIcon() const
{
    return OperationIcon(m_record->PictureFileID, m_record->VideoFileID);
}

LogSearchDataList SortedLogSearchData(const std::vector<CAlarmLogRecord>& alarms,
                                      const std::vector<COperationLogRecord>& operations,
                                      const std::vector<CSystemLogRecord>& systems)
{
    LogSearchDataList list;
    list.reserve(alarms.size() + operations.size() + systems.size());
    // The size is read before the new element goes in, so it is the row's merged position: after 2
    // alarm rows the first operation row gets index 2.
    for (const CAlarmLogRecord& record : alarms)
        list.push_back(std::make_unique<CAlarmLogSearchData>(&record, int(list.size())));
    for (const COperationLogRecord& record : operations)
        list.push_back(std::make_unique<COperatorLogSearchData>(&record, int(list.size())));
    for (const CSystemLogRecord& record : systems)
        list.push_back(std::make_unique<CSystemLogSearchData>(&record, int(list.size())));
    std::stable_sort(list.begin(), list.end(),
                     [](const std::unique_ptr<CLogSearchData>& a, const std::unique_ptr<CLogSearchData>& b) {
                         return a->GetOccurTime() < b->GetOccurTime();
                     });
    return list;
}

ClientLogRecords FetchClientLogs(orka6300::CLocalLog& store, std::int64_t start, std::int64_t end,
                                 const std::vector<int>& userIDs, const std::function<bool()>& stopRequested)
{
    using orka6300::CLocalLog;
    const ClientSearch search{store, start, end, userIDs, stopRequested};
    ClientLogRecords found;
    int total = 0;
    // Alarm rows go on until more than the limit are held, so that a search
    // over the limit is told; the other kinds only fill up to it.
    const auto alarmsFull = [](int held) { return held > kMaxLogSearchRecords; };
    // With full pages, 45 make 90000: alarm rows then still take a 46th page, making 92000, and
    // leave out a 47th, while the other kinds already leave out the 46th.
    const auto othersFull = [](int held) { return held >= kMaxLogSearchRecords; };
    // The kinds share one total. A stop makes its call return false, and the || then skips the
    // kinds after it; a full total does not, so the next kind still reads one page to learn
    // whether it has rows to leave out.
    found.stopped =
        !search.FetchPages(found.alarms,
                           StoreSearch<CAlarmLogRecord>{&CLocalLog::QueryAlarmLogs, &CLocalLog::QueryAlarmLogs}, total,
                           alarmsFull, found.leftOut) ||
        !search.FetchPages(
            found.operations,
            StoreSearch<COperationLogRecord>{&CLocalLog::QueryOperationLogs, &CLocalLog::QueryOperationLogs}, total,
            othersFull, found.leftOut) ||
        !search.FetchPages(found.systems,
                           StoreSearch<CSystemLogRecord>{&CLocalLog::QuerySystemLogs, &CLocalLog::QuerySystemLogs},
                           total, othersFull, found.leftOut);
    return found;
}

namespace {

// `kind` must be the number of the list that `list` points to, as the refs in `order` name the
// list by that number alone.
template <class Record>
ClientLogBatch OneKind(std::vector<Record>&& records, std::vector<Record> ClientLogBatch::*list, unsigned kind)
{
    ClientLogBatch batch;
    batch.order.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        batch.order.push_back(ClientLogRowRef{kind, std::uint32_t(i)});
    batch.*list = std::move(records);
    return batch;
}

template <class Record>
void MoveInto(std::vector<Record>& to, Record& record, unsigned kind, ClientLogBatch& batch)
{
    // Noted before the push, while the list's size is still the position the record will get.
    batch.order.push_back(ClientLogRowRef{kind, std::uint32_t(to.size())});
    to.push_back(std::move(record));
}

} // namespace

ClientLogBatch ClientLogBatch::Of(std::vector<CAlarmLogRecord>&& records)
{
    return OneKind(std::move(records), &ClientLogBatch::alarms, 0);
}

ClientLogBatch ClientLogBatch::Of(std::vector<COperationLogRecord>&& records)
{
    return OneKind(std::move(records), &ClientLogBatch::operations, 1);
}

ClientLogBatch ClientLogBatch::Of(std::vector<CSystemLogRecord>&& records)
{
    return OneKind(std::move(records), &ClientLogBatch::systems, 2);
}

ClientLogBatch ClientLogBatch::InTimeOrder(ClientLogRecords records)
{
    // `sorted` points into the parameter `records`, which lives until the return, after the last
    // record has moved. No record limit is applied here.
    const LogSearchDataList sorted = SortedLogSearchData(records.alarms, records.operations, records.systems);
    return TakeClientLogBatch(records, sorted, 0, int(sorted.size()));
}

ClientLogBatch TakeClientLogBatch(ClientLogRecords& records, const LogSearchDataList& sorted, int begin, int end)
{
    ClientLogBatch batch;
    batch.order.reserve(std::size_t(std::max(0, end - begin)));
    // Merged positions: all alarm rows, then the operation rows, then the system rows.
    const int operations = int(records.alarms.size());
    // With 3 alarm and 2 operation rows the bounds are 3 and 5, so index 4 is operations[1].
    // Moving records out leaves the lists' sizes as they were, so later calls find the same
    // bounds. Take each position only once: the move empties its record.
    const int systems = operations + int(records.operations.size());
    for (int i = begin; i < end; ++i) {
        const int index = sorted[std::size_t(i)]->GetIndex();
        if (index < operations)
            MoveInto(batch.alarms, records.alarms[std::size_t(index)], 0, batch);
        else if (index < systems)
            MoveInto(batch.operations, records.operations[std::size_t(index - operations)], 1, batch);
        else
            MoveInto(batch.systems, records.systems[std::size_t(index - systems)], 2, batch);
    }
    return batch;
}

// The builder lives for this call only, so no text is shared between rows; for many rows keep one
// CClientLogRowBuilder.
CTreeViewItem* BuildClientLogRow(const CLogSearchData& data) { return CClientLogRowBuilder().Build(data); }

const QString& CClientLogTexts::CodeText(CodeKind kind, int code)
{
    // The kind fills the upper half, the code the lower. The unsigned cast keeps a negative code
    // from spreading its sign bits over the kind: ServerType, 3, with code -1 gives 0x3FFFFFFFF.
    const std::int64_t key = (std::int64_t(kind) << 32) | std::uint32_t(code);
    auto found = m_codeTexts.find(key);
    if (found != m_codeTexts.end())
        return found->second;
    QString text;
    switch (kind) {
    case CodeKind::AlarmType:
        text = GetAlarmLogTypeText(code);
        break;
    case CodeKind::OperationType:
        text = GetOperationLogTypeText(code);
        break;
    case CodeKind::SystemType:
        text = GetSystemLogTypeText(code);
        break;
    case CodeKind::ServerType:
        text = GetServerTypeText(code);
        break;
    case CodeKind::ObjectType:
        text = GetObjectTypeText(code);
        break;
    case CodeKind::LogKind:
        GetLogKindName(text, code);
        break;
    }
    // The returned reference stays valid as the map grows, since an unordered_map does not move
    // its elements on a rehash.
    return m_codeTexts.emplace(key, text).first->second;
}

QString CClientLogTexts::Name(const std::string& text)
{
    if (text.empty())
        return QString();
    // Bounded: names repeat, but a search may hold tens of thousands of distinct ones.
    constexpr std::size_t kMaxNames = 4096;
    auto found = m_names.find(text);
    if (found != m_names.end())
        return found->second;
    const QString name = Local8Bit(text);
    // Nothing is evicted: the first 4096 distinct texts stay, and later ones are converted on each
    // use.
    if (m_names.size() < kMaxNames)
        m_names.emplace(text, name);
    return name;
}

QString CClientLogTexts::Text(const CLogSearchData& data, int column)
{
    const int kind = data.GetLogKind();
    switch (column) {
    case 0: {
        char time[32];
        return QString::fromLatin1(time,
                                   int(Base::TimeUtil::TimeT2StrDatetime(data.GetOccurTime(), time, sizeof time)));
    }
    case 1:
        return Name(data.GetUserName());
    case 2:
        return CodeText(CodeKind::LogKind, kind);
    case 3:
        return CodeText(kind == 0   ? CodeKind::AlarmType
                        : kind == 1 ? CodeKind::OperationType
                                    : CodeKind::SystemType,
                        data.GetLogType());
    case 4:
        return Name(data.GetServerName());
    case 5:
        return CodeText(CodeKind::ServerType, data.GetServerType());
    case 6:
        return Name(data.GetGroupName());
    case 7:
        return Name(data.GetObjectName());
    case 8:
        return CodeText(CodeKind::ObjectType, data.GetObjectType());
    case 10:
        return Name(data.GetComment());
    // Column 9 has no text: CClientLogRowBuilder gives it the icon path and the IDs as item data.
    default:
        return QString();
    }
}

CTreeViewItem* CClientLogRowBuilder::Build(const CLogSearchData& data)
{
    auto* row = new CTreeViewItem;
    for (int column = 0; column < 11; ++column)
        row->SetText(column, m_texts.Text(data, column));
    row->SetData(2, LogTypeRole, data.GetLogKind());
    const char* const icon = data.GetOperationIcon();
    // Alarm and system rows keep the base getter's empty icon, so their column 9 stays bare. For
    // an operation with a clip alone, the capture ID -1 is stored as 4294967295.
    if (*icon != '\0') {
        row->SetData(9, PixmapRole, QString::fromLatin1(icon));
        row->SetData(9, ObjectIdRole, static_cast<unsigned int>(data.GetObjectID()));
        row->SetData(9, ClipFileIdRole, static_cast<unsigned int>(data.GetClipFileID()));
        row->SetData(9, CaptureIdRole, static_cast<unsigned int>(data.GetCaptureID()));
    }
    return row;
}
