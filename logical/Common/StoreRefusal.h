#pragma once

// A store write whose caller hears of it only as a false through an interface
// that carries no answer (a plug-in element's parameters) leaves its refusal
// for the thread that made it: the caller takes it right after the false.

#include <string>

#include "logical/Common/StoreResult.h"

namespace orka6300 {

// Kept for the calling thread, in place of one not taken.
void NoteStoreRefusal(const std::string& file, const StoreFailure& failure);
// The refusal noted on the calling thread since its last take (an empty
// file: none), and forgotten.
StoreRefusal TakeStoreRefusal();

} // namespace orka6300
