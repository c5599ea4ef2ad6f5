#include "ui/LocalLog/Search/LogSearchData.h"

#include <algorithm>
#include <iterator>

#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "logical/Local/LocalLog.h"
#include "ui/LocalLog/Search/ClientLogTexts.h"
#include "ui/LocalLog/State/LogBackupFormat.h"

using OrkaGUIToolkit::CTreeViewItem;
using orka6300::LogPageKey;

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
    bool FetchPages(std::vector<Record>& rows, StoreSearch<Record> search, int& total, Full full,
                    bool& leftOut) const
    {
        std::vector<Record> page;
        LogPageKey after{0, 0};
        for (bool first = true;; first = false) {
            if (stopRequested())
                return false;
            page.clear();
            if (first)
                (store.*search.first)(page, start, end, userIDs, kClientLogPageSize);
            else
                (store.*search.next)(page, start, end, userIDs, kClientLogPageSize, after);
            if (page.empty())
                return true;
            if (full(total)) {
                leftOut = true;
                return true;
            }
            after = LogPageKey{page.back().OccurTime, page.back().ID};
            // The records move over, their texts with them.
            rows.insert(rows.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
            total += int(page.size());
        }
    }
};

QString Local8Bit(const std::string& text) { return OrkaGUIToolkit::ConvertToUnicode(text.c_str()); }

} // namespace

const char* COperatorLogSearchData::GetOperationIcon() const
{
    if (m_record->PictureFileID != -1)
        return LocalLogState::kSnapShotOperationIcon;
    if (m_record->VideoFileID != -1)
        return LocalLogState::kVideoOperationIcon;
    return "";
}

LogSearchDataList MergeLogSearchData(const std::vector<CAlarmLogRecord>& alarms,
                                     const std::vector<COperationLogRecord>& operations,
                                     const std::vector<CSystemLogRecord>& systems)
{
    LogSearchDataList list;
    list.reserve(alarms.size() + operations.size() + systems.size());
    for (const CAlarmLogRecord& record : alarms)
        list.push_back(std::make_unique<CAlarmLogSearchData>(&record, int(list.size())));
    for (const COperationLogRecord& record : operations)
        list.push_back(std::make_unique<COperatorLogSearchData>(&record, int(list.size())));
    for (const CSystemLogRecord& record : systems)
        list.push_back(std::make_unique<CSystemLogSearchData>(&record, int(list.size())));
    return list;
}

void SortLogSearchData(LogSearchDataList& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const std::unique_ptr<CLogSearchData>& a, const std::unique_ptr<CLogSearchData>& b) {
                         return a->GetOccurTime() < b->GetOccurTime();
                     });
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
    const auto othersFull = [](int held) { return held >= kMaxLogSearchRecords; };
    found.stopped =
        !search.FetchPages(found.alarms,
                           StoreSearch<CAlarmLogRecord>{&CLocalLog::QueryAlarmLogs, &CLocalLog::QueryAlarmLogs},
                           total, alarmsFull, found.leftOut) ||
        !search.FetchPages(
            found.operations,
            StoreSearch<COperationLogRecord>{&CLocalLog::QueryOperationLogs, &CLocalLog::QueryOperationLogs}, total,
            othersFull, found.leftOut) ||
        !search.FetchPages(found.systems,
                           StoreSearch<CSystemLogRecord>{&CLocalLog::QuerySystemLogs, &CLocalLog::QuerySystemLogs},
                           total, othersFull, found.leftOut);
    return found;
}

CTreeViewItem* BuildClientLogRow(const CLogSearchData& data) { return CClientLogRowBuilder().Build(data); }

const QString& CClientLogRowBuilder::CodeText(CodeKind kind, int code)
{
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
    return m_codeTexts.emplace(key, text).first->second;
}

QString CClientLogRowBuilder::Name(const std::string& text)
{
    // Bounded: names repeat, but a search may hold tens of thousands of distinct ones.
    constexpr std::size_t kMaxNames = 4096;
    auto found = m_names.find(text);
    if (found != m_names.end())
        return found->second;
    const QString name = Local8Bit(text);
    if (m_names.size() < kMaxNames)
        m_names.emplace(text, name);
    return name;
}

CTreeViewItem* CClientLogRowBuilder::Build(const CLogSearchData& data)
{
    auto* row = new CTreeViewItem;
    const char* const icon = data.GetOperationIcon();
    const int kind = data.GetLogKind();
    char time[32];
    row->SetText(0, QString::fromLatin1(time, int(Base::TimeUtil::TimeT2StrDatetime(data.GetOccurTime(), time,
                                                                                       sizeof time))));
    row->SetText(1, Name(data.GetUserName()));
    row->SetText(2, CodeText(CodeKind::LogKind, kind));
    row->SetData(2, LogTypeRole, kind);
    const CodeKind typeKind =
        kind == 0 ? CodeKind::AlarmType : kind == 1 ? CodeKind::OperationType : CodeKind::SystemType;
    row->SetText(3, CodeText(typeKind, data.GetLogType()));
    row->SetText(4, Name(data.GetServerName()));
    row->SetText(5, CodeText(CodeKind::ServerType, data.GetServerType()));
    row->SetText(6, Name(data.GetGroupName()));
    row->SetText(7, Name(data.GetObjectName()));
    row->SetText(8, CodeText(CodeKind::ObjectType, data.GetObjectType()));
    row->SetText(9, QString());
    if (*icon != '\0') {
        row->SetData(9, PixmapRole, QString::fromLatin1(icon));
        row->SetData(9, ObjectIdRole, static_cast<unsigned int>(data.GetObjectID()));
        row->SetData(9, ClipFileIdRole, static_cast<unsigned int>(data.GetClipFileID()));
        row->SetData(9, CaptureIdRole, static_cast<unsigned int>(data.GetCaptureID()));
    }
    const std::string& comment = data.GetComment();
    row->SetText(10, comment.empty() ? QString() : Local8Bit(comment));
    return row;
}
