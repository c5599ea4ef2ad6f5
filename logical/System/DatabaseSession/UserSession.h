#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// users by ID, so an ID is never given twice). False, with why as a
// sentence, when the User table or the mark of deleted IDs cannot be read or
// that mark is no ID.
bool GetLastGivenID(int& id, std::string& why);
// user.Password is the new clear password; it is stored hashed.
void Insert(const UserInfo& user);
// password is the new clear password; it is stored hashed. False when not stored.
bool UpdateBasicInfo(const std::string& name, const std::string& password, UserRole::Type role, unsigned int id);
// The same with the stored password kept.
bool UpdateNameAndRole(const std::string& name, UserRole::Type role, unsigned int id);
void UpdateLoginInfo(int loginTimes, std::int64_t lastLoginTime, int id);
// Deletes the account together with its rights, and keeps its ID as given;
// false when that could not be stored.
bool Delete(int id);
// True when password is the account's password. An account still stored in
// the form of earlier versions is rewritten as a hash on a match.
bool CheckPassword(int id, const std::string& password);
// The check CheckPassword makes, for a name without an account: a refusal
// then takes as long whether the name exists or not.
void CheckAgainstNoAccount(const std::string& password);
void BeginTransaction();
void CommitTransaction();

} // namespace UserSession

namespace UserPermissionSession {

void QueryByUser(std::vector<UserPermissionInfo>& permissions, int userID);
bool Exists(int permissionType, int iParam, int iParam2, const std::string& sParam, int userID);
// Appends the rows; false at the first one not stored.
bool Insert(const std::vector<UserPermissionInfo>& permissions, int userID);
bool DeleteByUser(int userID);
// DeleteByUser then Insert in one savepoint: the user's rights become
// permissions, all of them or (false) none.
bool Replace(const std::vector<UserPermissionInfo>& permissions, int userID);
// Every administrator (role 1) gets the channel rights on the camera.
void GrantChannelToAdministrators(int cameraID);
void DeleteChannelPermissions(int cameraID);
// Every administrator gets the device rights 100 and 101 on the device.
void GrantDeviceToAdministrators(int iParam, int iParam2, const std::string& sParam);
void DeleteDevicePermissions(int iParam, int iParam2, const std::string& sParam);
void BeginTransaction();
void CommitTransaction();

} // namespace UserPermissionSession
} // namespace orka6300
