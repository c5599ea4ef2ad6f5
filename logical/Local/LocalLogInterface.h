#pragma once

// What callers above the logic layer write to the local log store through,
// so that they depend on this interface and not on the store.

#include "logical/Common/LocalDBStruct.h"
#include "logical/Common/StoreResult.h"

namespace orka6300 {

// Told, on the store's thread, when alarm rows stop being stored (they are
// kept and written once they can be; refusal: the refused write's own error)
// and when storing resumes; and of the other log rows the store refused and
// lost. Return at once.
class IAlarmStoreObserver
{
public:
    virtual void OnAlarmStoring(bool storing, const StoreFailure& refusal) = 0;
    virtual void OnLogRowsLost(int rows, const StoreFailure& refusal) = 0;

protected:
    ~IAlarmStoreObserver() = default;
};

class ILogcalLog
{
public:
    virtual ~ILogcalLog() = default;
    // False when the store refused the row: its stop has begun, or it has not started.
    [[nodiscard]] virtual bool InsertAlarmLog(const CAlarmLogRecord& log) = 0;
    [[nodiscard]] virtual bool InsertOperationLog(const COperationLogRecord& log) = 0;
    [[nodiscard]] virtual bool InsertSystemLog(const CSystemLogRecord& log) = 0;
    // Null removes it; returns once a call in progress has ended. One set
    // while alarm rows are kept is told so.
    virtual void SetAlarmStoreObserver(IAlarmStoreObserver* observer) {}
    // Tries the alarm rows and notations the file refused (kept for later)
    // now, and returns how many it still keeps, with the notations among
    // them; refusal, when given, receives the error of the write refused then.
    virtual int StoreKeptAlarms(StoreFailure* /*refusal*/ = nullptr, int* /*notations*/ = nullptr) { return 0; }
};

} // namespace orka6300
