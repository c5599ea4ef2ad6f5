#pragma once

#include "logical/Common/SystemDBStruct.h"

namespace orka6300 {
namespace SystemSession {

// False, with the record untouched, when the table has no row.
bool Query(SystemParamStruct& param);
// Replaces the row. Delete and insert succeed or fail together: on failure
// the old row stays and the result is false.
bool ClearAndInsert(const SystemParamStruct& param);
// False when the file refused it: the rows stay.
bool Clear();
void BeginTransaction();
// False when the file refused it: nothing of the transaction stays.
bool CommitTransaction();
// Undoes an open transaction of the System database.
void RollbackTransaction();

} // namespace SystemSession
} // namespace orka6300
