#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "logical/Common/EntityDBStruct.h"
#include "logical/Common/StoreResult.h"

namespace orka6300 {

// Login user name and password are kept sealed in the table (SecretStore);
// the records carry them in clear.
namespace StorageServerSession {

void Query(std::vector<StorageServerInfo>& servers);
// 0 for an empty table, -1 when the query failed.
int GetMaxID();
// The writes: refused with the store's error, or when the login could not
// be sealed.
[[nodiscard]] StoreResult Insert(const StorageServerInfo& server);
[[nodiscard]] StoreResult UpdateBasicInfo(const std::string& name, int loginMode, const std::string& loginAddress,
                                          std::uint16_t loginPort, const std::string& userName,
                                          const std::string& password, const std::string& loginServerID,
                                          unsigned int id);
[[nodiscard]] StoreResult Update(const StorageServerInfo& server);
[[nodiscard]] StoreResult Delete(int id);
[[nodiscard]] StoreResult BeginTransaction();
// A commit the store refuses rolls the transaction back.
[[nodiscard]] StoreResult CommitTransaction();
[[nodiscard]] bool RollbackTransaction();

} // namespace StorageServerSession

namespace StorageServerEventSession {

void Query(std::vector<StorageServerEventInfo>& events, int storageServerID);
int GetMaxID();
// The same answered: refused with the query's own error (maxID -1).
[[nodiscard]] StoreResult ReadMaxID(int& maxID);
[[nodiscard]] StoreResult Insert(const std::vector<StorageServerEventInfo>& events);
[[nodiscard]] StoreResult Update(const StorageServerEventInfo& event);
// Every event of the list in one write: all of them or none.
[[nodiscard]] StoreResult Update(const std::vector<StorageServerEventInfo>& events);
[[nodiscard]] StoreResult Delete(int id);
[[nodiscard]] StoreResult BeginTransaction();
[[nodiscard]] StoreResult CommitTransaction();
// The rows of one save (a server's event types) as one write: work's writes
// all stand, or none does (refused with the error of the write work was
// refused with, or of the savepoint). Nests in a caller's transaction.
[[nodiscard]] StoreResult InOneWrite(const std::function<StoreResult()>& work);

} // namespace StorageServerEventSession

namespace StorageServerGuardSession {

// False, with autoGuard untouched, when the server has no guard row.
bool Query(bool& autoGuard, int storageServerID);
[[nodiscard]] StoreResult Insert(bool autoGuard, int storageServerID);
[[nodiscard]] StoreResult Update(bool autoGuard, int storageServerID);

} // namespace StorageServerGuardSession
} // namespace orka6300
