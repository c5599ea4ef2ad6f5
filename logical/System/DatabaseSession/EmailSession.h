#pragma once

#include "logical/Common/StoreResult.h"
#include "logical/Common/SystemDBStruct.h"

namespace orka6300 {

// The account name and password are kept sealed in the table (SecretStore);
// the record carries them in clear.
namespace EmailSession {

// False when the table has no row (record reset to the defaults) or a login
// text cannot be opened.
bool Query(EmailParamStruct& param);
// Updates the row, or inserts one when there is none; refused when nothing
// was written.
[[nodiscard]] StoreResult ClearAndInsert(const EmailParamStruct& param);
// Refused when the file refused it: the rows stay.
[[nodiscard]] StoreResult Clear();
[[nodiscard]] StoreResult BeginTransaction();
// Refused when the file refused it: nothing of the transaction stays.
[[nodiscard]] StoreResult CommitTransaction();

} // namespace EmailSession
} // namespace orka6300
