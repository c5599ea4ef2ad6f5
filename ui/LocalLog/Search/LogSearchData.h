#pragma once

// The client log search's plain steps: the three kinds of log rows read page
// by page from the local log store, wrapped in one uniform search data type,
// merged, ordered by time and turned into display rows of eleven columns.
// CLogSearchThread runs them; each can be called on its own.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QString>

#include "Base/QtMetaType.h"
#include "logical/Common/LocalDBStruct.h"
#include "ui/LocalLog/Search/LogSearchTypes.h"

namespace orka6300 {
class CLocalLog;
}

// One client log row, for the time of a search, with the getters of all
// three kinds. The record is not owned: it lives in the search's lists, and
// the texts are its own (a row is built from them without a copy).
class CLogSearchData
{
public:
    virtual ~CLogSearchData() = default;

    virtual const std::string& GetUserName() const = 0;
    virtual const std::string& GetServerName() const { return Empty(); }
    // A resource path for operation rows with a picture or a clip, else empty.
    virtual const char* GetOperationIcon() const { return ""; }
    virtual const std::string& GetObjectName() const { return Empty(); }
    virtual const std::string& GetGroupName() const { return Empty(); }
    virtual int GetClipFileID() const { return -1; }
    virtual int GetCaptureID() const { return -1; }
    virtual int GetObjectID() const { return -1; }

    virtual int GetLogType() const = 0;
    virtual int GetRecordID() const = 0;
    // Position in the merged list when it was made (before the sort).
    int GetIndex() const { return m_index; }
    virtual std::int64_t GetOccurTime() const = 0;
    virtual int GetUserID() const = 0;
    virtual const std::string& GetComment() const { return Empty(); }
    // 0 alarm, 1 operation, 2 system.
    virtual int GetLogKind() const = 0;
    // The row's DeviceCategory; -1 for system rows.
    virtual int GetServerType() const { return -1; }
    // The row's ElementType; -1 for system rows.
    virtual int GetObjectType() const { return -1; }

protected:
    explicit CLogSearchData(int index) : m_index(index) {}
    static const std::string& Empty()
    {
        static const std::string empty;
        return empty;
    }

    int m_index;
};

// The action picture of a row with a captured picture or a recorded clip
// (-1: none), else empty.
const char* OperationIcon(int captureID, int clipID);

// The getters that every kind reads from its record alike.
template <class Record>
class CRecordLogSearchData : public CLogSearchData
{
public:
    const std::string& GetUserName() const override { return m_record->UserName; }
    int GetLogType() const override { return m_record->LogType; }
    int GetRecordID() const override { return -1; }
    std::int64_t GetOccurTime() const override { return m_occurTime; }
    int GetUserID() const override { return m_record->UserID; }

protected:
    CRecordLogSearchData(const Record* record, int index)
        : CLogSearchData(index), m_occurTime(record->OccurTime), m_record(record)
    {}

    std::int64_t m_occurTime; // here for the sort: no look into the record
    const Record* m_record;
};

// The server and object of alarm and operation rows.
template <class Record>
class CElementLogSearchData : public CRecordLogSearchData<Record>
{
public:
    const std::string& GetServerName() const override { return this->m_record->DeviceName; }
    const std::string& GetObjectName() const override { return this->m_record->ElementName; }
    const std::string& GetGroupName() const override { return this->m_record->GroupName; }
    int GetObjectID() const override { return this->m_record->ElementID; }
    int GetServerType() const override { return this->m_record->DeviceCategory; }
    int GetObjectType() const override { return this->m_record->ElementType; }

protected:
    using CRecordLogSearchData<Record>::CRecordLogSearchData;
};

class CAlarmLogSearchData final : public CElementLogSearchData<CAlarmLogRecord>
{
public:
    CAlarmLogSearchData(const CAlarmLogRecord* record, int index) : CElementLogSearchData(record, index) {}

    const std::string& GetComment() const override { return m_record->Comment; }
    int GetLogKind() const override { return 0; }
};

class COperatorLogSearchData final : public CElementLogSearchData<COperationLogRecord>
{
public:
    COperatorLogSearchData(const COperationLogRecord* record, int index) : CElementLogSearchData(record, index) {}

    const char* GetOperationIcon() const override;
    int GetClipFileID() const override { return m_record->VideoFileID; }
    int GetCaptureID() const override { return m_record->PictureFileID; }
    int GetLogKind() const override { return 1; }
};

class CSystemLogSearchData final : public CRecordLogSearchData<CSystemLogRecord>
{
public:
    CSystemLogSearchData(const CSystemLogRecord* record, int index) : CRecordLogSearchData(record, index) {}

    int GetLogKind() const override { return 2; }
};

using LogSearchDataList = std::vector<std::unique_ptr<CLogSearchData>>;

// One search data object per record, ordered by OccurTime; each has as
// index its position in the merged lists (all alarm rows, then all operation
// rows, then all system rows), whose order rows of one second keep. The
// records must outlive the list.
LogSearchDataList SortedLogSearchData(const std::vector<CAlarmLogRecord>& alarms,
                                      const std::vector<COperationLogRecord>& operations,
                                      const std::vector<CSystemLogRecord>& systems);

// The rows of the three kinds that a client search gathers.
struct ClientLogRecords
{
    std::vector<CAlarmLogRecord> alarms;
    std::vector<COperationLogRecord> operations;
    std::vector<CSystemLogRecord> systems;
    bool stopped = false; // a stop was asked between two pages: the lists are incomplete
    bool leftOut = false; // rows of a kind were left out because the limit was reached
};

// Rows a page of the store holds.
constexpr int kClientLogPageSize = 2000;

// Reads the users' rows of the range, kind after kind, page by page, each
// page continued after the last row of the one before, so every row comes
// once. Alarm rows are read until more than kMaxLogSearchRecords are held,
// the others only while fewer than that are (a page read then is left out).
// `stopRequested` is asked before every page.
ClientLogRecords FetchClientLogs(orka6300::CLocalLog& store, std::int64_t start, std::int64_t end,
                                 const std::vector<int>& userIDs, const std::function<bool()>& stopRequested);

// The rows of a batch in their order: the kind (0 alarm, 1 operation,
// 2 system) and the position in that kind's list.
struct ClientLogRowRef
{
    std::uint32_t kind : 2;
    std::uint32_t position : 30;
};

// Client log records handed over at once, each kind in a list of its own.
struct ClientLogBatch
{
    std::vector<CAlarmLogRecord> alarms;
    std::vector<COperationLogRecord> operations;
    std::vector<CSystemLogRecord> systems;
    std::vector<ClientLogRowRef> order;

    // A batch of one kind's records in their order (the records move in).
    static ClientLogBatch Of(std::vector<CAlarmLogRecord>&& records);
    static ClientLogBatch Of(std::vector<COperationLogRecord>&& records);
    static ClientLogBatch Of(std::vector<CSystemLogRecord>&& records);
    // All the records in time order, as a search hands them over (they move in).
    static ClientLogBatch InTimeOrder(ClientLogRecords records);
};
using ClientLogBatchPtr = std::shared_ptr<ClientLogBatch>;

// The records of positions [begin, end) of `sorted` (SortedLogSearchData of
// `records`), in that order; they move out of `records`.
ClientLogBatch TakeClientLogBatch(ClientLogRecords& records, const LogSearchDataList& sorted, int begin, int end);

// The cell texts of client log rows (eleven columns; see the page's table):
// the texts of the codes and the names that repeat row after row are made
// once and shared by the rows.
class CClientLogTexts
{
public:
    QString Text(const CLogSearchData& data, int column);

private:
    enum class CodeKind
    {
        AlarmType,
        OperationType,
        SystemType,
        ServerType,
        ObjectType,
        LogKind
    };
    const QString& CodeText(CodeKind kind, int code);
    QString Name(const std::string& text);

    std::unordered_map<std::int64_t, QString> m_codeTexts;
    std::unordered_map<std::string, QString> m_names;
};

// The display row of one client log, for the tables that hold items (the
// saved-log viewer's rows come from files).
OrkaGUIToolkit::CTreeViewItem* BuildClientLogRow(const CLogSearchData& data);

// Builds display rows of one search with shared texts.
class CClientLogRowBuilder
{
public:
    OrkaGUIToolkit::CTreeViewItem* Build(const CLogSearchData& data);

private:
    CClientLogTexts m_texts;
};

ORKA_DECLARE_METATYPE(ClientLogBatchPtr)
