#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logical/Common/EntityDBStruct.h"

namespace orka6300 {

// Login user name and password are kept sealed in the table (SecretStore);
// the records carry them in clear.
namespace StorageServerSession {

void Query(std::vector<StorageServerInfo>& servers);
// 0 for an empty table, -1 when the query failed.
int GetMaxID();
// The writes: false when the store refused (logged, the cause kept on the
// connection), or when the login could not be sealed.
bool Insert(const StorageServerInfo& server);
bool UpdateBasicInfo(const std::string& name, int loginMode, const std::string& loginAddress, std::uint16_t loginPort,
                     const std::string& userName, const std::string& password, const std::string& loginServerID,
                     unsigned int id);
void Update(const StorageServerInfo& server);
bool Delete(int id);
bool BeginTransaction();
// A commit the store refuses rolls the transaction back.
bool CommitTransaction();
void RollbackTransaction();

} // namespace StorageServerSession

namespace StorageServerEventSession {

void Query(std::vector<StorageServerEventInfo>& events, int storageServerID);
int GetMaxID();
bool Insert(const std::vector<StorageServerEventInfo>& events);
void Update(const StorageServerEventInfo& event);
void Delete(int id);
void BeginTransaction();
void CommitTransaction();

} // namespace StorageServerEventSession

namespace StorageServerGuardSession {

// False, with autoGuard untouched, when the server has no guard row.
bool Query(bool& autoGuard, int storageServerID);
void Insert(bool autoGuard, int storageServerID);
void Update(bool autoGuard, int storageServerID);

} // namespace StorageServerGuardSession
} // namespace orka6300
