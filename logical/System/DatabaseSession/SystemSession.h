#pragma once

#include "logical/Common/StoreResult.h"
#include "logical/Common/SystemDBStruct.h"

namespace orka6300 {
namespace SystemSession {

// False, with the record untouched, when the table has no row.
bool Query(SystemParamStruct& param);
// Replaces the row. Delete and insert succeed or fail together: on a
// refusal the old row stays.
[[nodiscard]] StoreResult ClearAndInsert(const SystemParamStruct& param);
// Refused when the file refused it: the rows stay.
[[nodiscard]] StoreResult Clear();
[[nodiscard]] StoreResult BeginTransaction();
// Refused when the file refused it: nothing of the transaction stays.
[[nodiscard]] StoreResult CommitTransaction();
// Undoes an open transaction of the System database.
[[nodiscard]] bool RollbackTransaction();

} // namespace SystemSession
} // namespace orka6300
