#pragma once

// Called by the user configuration after a user was added, changed or
// deleted. No local user change is pushed to the protocol library, so
// each returns at once.

namespace orka6300 {

class CUser;

void SyncPostUser(const CUser* user);
void SyncPutUser(const CUser* user);
void SyncDeleteUser(int userID);

} // namespace orka6300
