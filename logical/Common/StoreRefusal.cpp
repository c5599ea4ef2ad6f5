/*
 * Hands a store refusal from noter to taker through one thread-local slot, so no lock is needed.
 */
#include "logical/Common/StoreRefusal.h"

#include <utility>

namespace orka6300 {

namespace {
thread_local StoreRefusal t_refusal;
} // namespace

void NoteStoreRefusal(const std::string& file, const StoreFailure& failure) { t_refusal = StoreRefusal{file, failure}; }

// Emptying the slot keeps a second take from returning the same refusal.
StoreRefusal TakeStoreRefusal() { return std::exchange(t_refusal, StoreRefusal()); }

} // namespace orka6300
