#pragma once

#include "logical/Common/StoreResult.h"
#include "logical/Common/SystemDBStruct.h"

namespace orka6300 {
namespace KeyboardSession {

// The default map with the stored key codes laid over it; true when at least
// one row was taken.
bool Query(KeyboardKeyMap& keyMap);
// Replaces every row by the map's key codes, all or nothing; false when the
// rows could not be written (the table then keeps its old rows).
[[nodiscard]] StoreResult ClearAndInsert(const KeyboardKeyMap& keyMap);
// Refused when the file refused it: the rows stay.
[[nodiscard]] StoreResult Clear();
[[nodiscard]] StoreResult BeginTransaction();
[[nodiscard]] StoreResult CommitTransaction();

} // namespace KeyboardSession
} // namespace orka6300
