/*
 * Runs one client log search on the worker thread: it reads the records, sorts them, reports an
 * empty or oversized result and hands the rows over in batches. A missing store gives empty lists
 * and so counts as no result. The outcome message goes out before the first batch, and SignalOver
 * ends the run on every path.
 */
#include "ui/LocalLog/Search/LogSearchThread.h"

#include <algorithm>

#include "logical/Local/LocalData.h"
#include "ui/LocalLog/Search/LogSearchData.h"

CLogSearchThread::CLogSearchThread() = default;

CLogSearchThread::~CLogSearchThread() { StopAndWait(); }

void CLogSearchThread::SetSearchCondition(std::int64_t start, std::int64_t end, const std::vector<int>& userIDs)
{
    m_start = start;
    m_end = end;
    m_userIDs = userIDs;
}

void CLogSearchThread::run()
{
    ClientLogRecords records;
    if (orka6300::CLocalLog* store = orka6300::GetLocalDataHolder()->GetLocalLog())
        records = FetchClientLogs(*store, m_start, m_end, m_userIDs, [this] { return m_handOver.IsStopped(); });
    LogSearchDataList merged;
    if (!records.stopped)
        merged = SortedLogSearchData(records.alarms, records.operations, records.systems);
    const int found = int(merged.size());
    const int total = std::min(found, kMaxLogSearchRecords);
    if (!m_handOver.IsStopped()) {
        if (found == 0)
            emit SignalSetErrorMsgToView(ErrorMsg::NoResult);
        else if (found > total || records.leftOut)
            emit SignalSetErrorMsgToView(ErrorMsg::TooManyResults);
    }
    // `merged` points into `records`, and each batch moves its part out, so both must last until
    // the hand-over returns.
    HandOverInBatches(
        total,
        [&](int begin, int end) {
            return std::make_shared<ClientLogBatch>(TakeClientLogBatch(records, merged, begin, end));
        },
        m_handOver,
        [this](const ClientLogBatchPtr& rows, int handed, int all) { emit SignalSetInfoToView(rows, handed, all); });
    emit SignalOver();
}
