#pragma once

// The client log search: the alarm, operation and system log rows of the
// local log store for a time range and a set of users, ordered by time and
// handed to the page as rows of eleven columns, in batches.
//
// Contract with the page (GUI thread):
// - SetSearchCondition while the thread is not running, then StartSearch.
// - SignalSetInfoToView(rows, handed, total): one batch of at most 5000
//   records in time order; `handed` counts the rows handed over so far,
//   this batch included, of `total` (at most 90000). The receiver calls
//   TakeLogRows(rows) before it reads them. The
//   worker waits until WakeUp (or StopSearch) after every batch, the last
//   one too: at most one batch is in flight.
// - SignalSetErrorMsgToView: NoResult when nothing was found (no batch
//   follows); TooManyResults before the first batch when more than 90000
//   rows were found (the first 90000 in time order of those read follow:
//   alarm rows are read first, and once 90000 rows are held the other kinds
//   are left out).
// - SignalOver: always the last signal of a run, also after a stop.
// - StopSearch ends the wait at once, or the reading within one page of the
//   store; no batch follows it. The destructor stops and waits for the run.

#include <cstdint>
#include <vector>

#include "ui/LocalLog/Search/LogSearchData.h"
#include "ui/LocalLog/Search/LogSearchThreadBase.h"
#include "ui/LocalLog/Search/LogSearchTypes.h"

class CLogSearchThread : public CLogSearchThreadBase
{
    Q_OBJECT

public:
    CLogSearchThread();
    ~CLogSearchThread() override;

    // Times in seconds since the epoch, both ends included. An empty user
    // list finds nothing.
    void SetSearchCondition(std::int64_t start, std::int64_t end, const std::vector<int>& userIDs);

signals:
    void SignalSetInfoToView(ClientLogBatchPtr rows, int handed, int total);
    void SignalSetErrorMsgToView(ErrorMsg::Type type);
    void SignalOver();

protected:
    void run() override;

private:
    std::int64_t m_start = 0;
    std::int64_t m_end = 0;
    std::vector<int> m_userIDs;
};
