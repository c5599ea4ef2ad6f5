#pragma once

// The log search of one device (encoding device, decoding device or storage
// server) through the device SDK: every log type of a time range, in two
// passes (the finds' last flag 0, then 1), handed to the page as rows of
// eight columns.
//
// Contract with the page (GUI thread):
// - SetSearchCondition while the thread is not running (the two times are
//   copied), then StartSearch.
// - SignalSetLogInfoToView(rows, handed, total): one batch of at most 5000
//   rows of the current cycle (the records of up to two consecutive finds);
//   `handed` counts the cycle's rows handed over so far, this batch
//   included, of the cycle's `total`. The rows belong to the receiver from
//   the emission on; it calls TakeLogRows(rows) before it reads them. The
//   worker waits until WakeUp (or StopSearch) after every batch: at most
//   one batch is in flight.
// - SignalIncompleteSeconds: after the last batch, the seconds of which a
//   find brought only records already listed when that find may have
//   stopped at the device's limit (a device that gives at most a number of
//   records a find cannot hand out the rest of such a second); the search
//   has moved on past each. After a stop, only those a limit learnt shows cut.
// - SignalSetErrorInfoToView: after the last batch, NoResult when the run
//   gathered no record, TooManyResults when it gathered more than 90000
//   (the last cycle is handed over whole, so more than 90000 rows may come);
//   Cancelled when it was stopped before its end, whatever it gathered (the
//   rows handed over are all there are), MemoryShort when no record buffer
//   could be had.
// - SignalOver: always the last signal of a run, also after a stop.
// - StopSearch ends the wait at once, or the reading of a find before its
//   next record; no batch follows it and no find stays open. The destructor
//   stops and waits for the run.

#include <QStringList>

#include "ui/LocalLog/Search/DeviceLogSearch.h"
#include "ui/LocalLog/Search/LogSearchThreadBase.h"
#include "ui/LocalLog/Search/LogSearchTypes.h"

class CRemoteLogSearchThread : public CLogSearchThreadBase
{
    Q_OBJECT

public:
    CRemoteLogSearchThread();
    ~CRemoteLogSearchThread() override;

    // The device's SDK login and the range, both ends included, in the
    // device's local time. `device`: the page's key of the device, under
    // which what its finds have shown is kept for the thread's life.
    void SetSearchCondition(int loginID, const SdkTime* start, const SdkTime* end, const QString& device);

signals:
    void SignalSetLogInfoToView(QList<OrkaGUIToolkit::CTreeViewItem*> rows, int handed, int total);
    // After the last batch, before the outcome: the seconds (as the time
    // column shows them) whose records the device may have held back.
    void SignalIncompleteSeconds(const QStringList& seconds);
    void SignalSetErrorInfoToView(ErrorMsg::Type type);
    void SignalOver();

protected:
    void run() override;

private:
    int m_loginID = -1;
    SdkTime m_start{};
    SdkTime m_end{};
    QString m_device;
    DeviceFindSizesByDevice m_findSizes; // read and written by run only
};
