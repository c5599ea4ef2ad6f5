#pragma once

#include <string>
#include <vector>

#include "NetworkComm/Security.h"
#include "logical/Common/SystemDBStruct.h"

namespace orka6300 {

// The user-permission XML and the permission list. Types without a place in
// the XML (6, 11 and unknown ones) are dropped; reading gives the fixed order
// camera lists, device lists, flags.
void PermissionsToXml(const std::vector<UserPermissionInfo>& permissions,
                      networkcomm::userpermission::XmlUserPermission& xml);
void PermissionsFromXml(const networkcomm::userpermission::XmlUserPermission& xml,
                        std::vector<UserPermissionInfo>& permissions);

// User requests. The login ties the peer's session to a user; every other
// request needs a caller with the user management right. Passwords are
// never handed out.
class CSecurityPSIAComm : public networkcomm::security::SecurityInter
{
public:
    int Login(const std::string& name, const std::string& password, const std::string& clientAddress,
              networkcomm::security::XmlLoginResult* result, int* pair) override;
    int GetUserList(Ctx, Path, networkcomm::security::XmlUserList* users, int* pair) override;
    int PutUserList(Ctx, Path, const networkcomm::security::XmlUserList& users, int* pair) override;
    int PostUser(Ctx, Path, const networkcomm::security::XmlUser& user, std::string* newID, int* pair) override;
    int DeleteUserList(Ctx, Path, int* pair) override;
    int GetUser(Ctx, Path, const std::string& userID, networkcomm::security::XmlUser* user, int* pair) override;
    int PutUser(Ctx, Path, const std::string& userID, const networkcomm::security::XmlUser& user, int* pair) override;
    int DeleteUser(Ctx, Path, const std::string& userID, int* pair) override;
};

} // namespace orka6300
