/*
 * Three empty hooks: a call changes nothing and keeps no pointer.
 */
#include "logical/Config/UserChangeHooks.h"

namespace orka6300 {

void SyncPostUser(const CUser*) {}
void SyncPutUser(const CUser*) {}
void SyncDeleteUser(int) {}

} // namespace orka6300
