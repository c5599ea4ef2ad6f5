#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logical/Common/StoreResult.h"
#include "logical/Common/SystemDBStruct.h"

namespace orka6300 {

// Client accounts. Names are stored as Base64 text; passwords only as salted
// hashes, so no operation here hands a password back.
namespace UserSession {

// Appends every readable row in table order (Password: the stored credential).
void Query(std::vector<UserInfo>& users);
// 0 for an empty table, -1 when the query failed.
int GetMaxID();
// The largest ID any account has had, deleted ones included (the logs name
// users by ID, so an ID is never given twice). Refused, with why as a
// sentence, when the User table or the mark of deleted IDs cannot be read
// (the query's own error) or that mark is no ID.
[[nodiscard]] StoreResult GetLastGivenID(int& id, std::string& why);
// The writes: refused with the store's error.
// user.Password is the new clear password; it is stored hashed. The user's
// rights are stored with it in one savepoint: all of it or nothing.
[[nodiscard]] StoreResult Insert(const UserInfo& user, const std::vector<UserPermissionInfo>& rights = {});
// password is the new clear password; it is stored hashed.
[[nodiscard]] StoreResult UpdateBasicInfo(const std::string& name, const std::string& password, UserRole::Type role,
                                          unsigned int id);
// The same with the stored password kept.
[[nodiscard]] StoreResult UpdateNameAndRole(const std::string& name, UserRole::Type role, unsigned int id);
[[nodiscard]] StoreResult UpdateLoginInfo(int loginTimes, std::int64_t lastLoginTime, int id);
// Deletes the account together with its rights, and keeps its ID as given:
// all of it or nothing.
[[nodiscard]] StoreResult Delete(int id);
// The same for every account of ids, in one savepoint: all of them or none.
[[nodiscard]] StoreResult Delete(const std::vector<int>& ids);
// True when password is the account's password. An account still stored in
// the form of earlier versions is rewritten as a hash on a match.
bool CheckPassword(int id, const std::string& password);
// The check CheckPassword makes, for a name without an account: a refusal
// then takes as long whether the name exists or not.
void CheckAgainstNoAccount(const std::string& password);
[[nodiscard]] StoreResult BeginTransaction();
[[nodiscard]] StoreResult CommitTransaction();

} // namespace UserSession

namespace UserPermissionSession {

void QueryByUser(std::vector<UserPermissionInfo>& permissions, int userID);
bool Exists(int permissionType, int iParam, int iParam2, const std::string& sParam, int userID);
// Appends the rows; refused at the first one not stored.
[[nodiscard]] StoreResult Insert(const std::vector<UserPermissionInfo>& permissions, int userID);
[[nodiscard]] StoreResult DeleteByUser(int userID);
// DeleteByUser then Insert in one savepoint: the user's rights become
// permissions, all of them or (refused) none.
[[nodiscard]] StoreResult Replace(const std::vector<UserPermissionInfo>& permissions, int userID);
// Every administrator (role 1) gets the channel rights on the camera.
[[nodiscard]] StoreResult GrantChannelToAdministrators(int cameraID);
[[nodiscard]] StoreResult DeleteChannelPermissions(int cameraID);
// Every administrator gets the device rights 100 and 101 on the device.
[[nodiscard]] StoreResult GrantDeviceToAdministrators(int iParam, int iParam2, const std::string& sParam);
[[nodiscard]] StoreResult DeleteDevicePermissions(int iParam, int iParam2, const std::string& sParam);
[[nodiscard]] StoreResult BeginTransaction();
[[nodiscard]] StoreResult CommitTransaction();

} // namespace UserPermissionSession
} // namespace orka6300
