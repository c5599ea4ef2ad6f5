#pragma once

// What callers above the logic layer write to the local log store through,
// so that they depend on this interface and not on the store.

#include "logical/Common/LocalDBStruct.h"

namespace orka6300 {

class ILogcalLog
{
public:
    virtual ~ILogcalLog() = default;
    // False when the store refused the row: its stop has begun, or it has not started.
    virtual bool InsertAlarmLog(const CAlarmLogRecord& log) = 0;
    virtual bool InsertOperationLog(const COperationLogRecord& log) = 0;
    virtual bool InsertSystemLog(const CSystemLogRecord& log) = 0;
};

} // namespace orka6300
