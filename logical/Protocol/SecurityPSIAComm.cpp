/*
 * Answers logins and user account requests, and translates rights between UserPermissionInfo
 * records and their XML form. Two tables pair a right's type with its member in the XML, and both
 * directions walk them, so a right is read from where it was written. User requests check the
 * caller first; those that change an account also weigh the caller against the target or the
 * rights asked for before anything goes to the hub. Login has no caller yet: it yields the user ID
 * and session stamp, the two values CheckCaller looks up on later requests.
 */
#include "logical/Protocol/SecurityPSIAComm.h"

#include <climits>
#include <cstdint>
#include <string>
#include <utility>

#include "NetworkComm/PsiaID.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/Permission.h"
#include "logical/Config/UserConfig.h"
#include "logical/Protocol/ProtocolCommon.h"

namespace orka6300 {

using namespace networkcomm::security;
using networkcomm::userpermission::XmlCameraIdList;
using networkcomm::userpermission::XmlDevice;
using networkcomm::userpermission::XmlDeviceList;
using networkcomm::userpermission::XmlUserPermission;

// ---- permission XML ---------------------------------------------------------------

namespace {

// Ties a per-camera right to the XML member that lists its cameras. The pointer to member lets one
// loop serve all these lists.
struct CameraListPlace
{
    int type;
    XmlCameraIdList XmlUserPermission::*list;
};

// A row here is enough for a right to be both written and read. Its type must not stand in kFlags
// as well: PermissionsToXml stops at the first place it finds, but PermissionsFromXml reads both
// tables and would look for the right twice.
const CameraListPlace kCameraLists[] = {
    {Permission::Preview, &XmlUserPermission::preview},
    {Permission::PTZControl, &XmlUserPermission::ptzControl},
    {Permission::Snapshot, &XmlUserPermission::snapshot},
    {Permission::Record, &XmlUserPermission::record},
    {Permission::CameraConfig, &XmlUserPermission::cameraConfig},
    {Permission::RemotePlayback, &XmlUserPermission::remotePlayback},
    {Permission::RemoteDownload, &XmlUserPermission::remoteDownload},
    {Permission::RemoteRecord, &XmlUserPermission::remoteRecord},
    {Permission::VoiceTalk, &XmlUserPermission::voiceTalk},
    {Permission::SyncTime, &XmlUserPermission::syncTime},
    {Permission::BackupLocalSnapshot, &XmlUserPermission::backupLocalSnapshot},
    {Permission::BackupLocalRecord, &XmlUserPermission::backupLocalRecord},
};

// A right that names no camera or device. Its XML member is a number: 0 for not granted, anything
// else for granted.
struct FlagPlace
{
    int type;
    networkcomm::XmlIntegerElement XmlUserPermission::*flag;
};

// The order of the rows is also the order in which PermissionsFromXml appends these rights, after
// those for cameras and devices.
const FlagPlace kFlags[] = {
    {Permission::SendEmail, &XmlUserPermission::sendEmail},
    {Permission::OperateTVWall, &XmlUserPermission::operateTVWall},
    {Permission::DeviceManagement, &XmlUserPermission::deviceManagement},
    {Permission::GroupManagement, &XmlUserPermission::groupManagement},
    {Permission::StreamMediaServerManagement, &XmlUserPermission::streamMediaManagement},
    {Permission::NVRManagement, &XmlUserPermission::nvrManagement},
    {Permission::DecoderManagement, &XmlUserPermission::decoderManagement},
    {Permission::MatrixManagement, &XmlUserPermission::matrixManagement},
    {Permission::AlarmHostManagement, &XmlUserPermission::alarmHostManagement},
    {Permission::CloseSoftware, &XmlUserPermission::closeSoftware},
    {Permission::LocalParamSettings, &XmlUserPermission::localParamSettings},
    {Permission::EMapConfig, &XmlUserPermission::emapConfig},
    {Permission::TVWallConfig, &XmlUserPermission::tvWallConfig},
    {Permission::ImportExportConfig, &XmlUserPermission::importExportConfig},
    {Permission::SetRecordSchedule, &XmlUserPermission::recordSchedule},
    {Permission::UserManagement, &XmlUserPermission::userManagement},
    {Permission::EventConfig, &XmlUserPermission::eventConfig},
    {Permission::Reserved500, &XmlUserPermission::reserved500},
    {Permission::Reserved501, &XmlUserPermission::reserved501},
};

// A PsiaID number that fits an int; -1 otherwise.
int IDNumber(const networkcomm::PsiaID& id)
{
    // The bound is tested before the cast. An accepted number is 0 or more, so -1 cannot be
    // mistaken for an ID.
    return id.IsValid() && id.Number() <= static_cast<unsigned>(INT_MAX) ? static_cast<int>(id.Number()) : -1;
}

// An entry whose ID does not parse, or whose value does not fit an int, is skipped without failing
// the request. The ID's number, the value and the ID's text are stored in the places from which
// PermissionsToXml writes them.
void ReadDevices(const XmlDeviceList& list, int type, std::vector<UserPermissionInfo>& permissions)
{
    std::vector<const XmlDevice*> devices;
    list.Get(devices);
    for (const XmlDevice* device : devices) {
        const networkcomm::PsiaID id(device->device.Data());
        const long long value = device->value.Data();
        if (IDNumber(id) != -1 && value >= INT_MIN && value <= INT_MAX)
            permissions.emplace_back(type, IDNumber(id), static_cast<int>(value), id.Text());
    }
}

void FillUser(XmlUser& xml, const UserInfo& user, const std::vector<UserPermissionInfo>& permissions)
{
    xml.userID.SetData(EntityIDString(user.ID));
    xml.name.SetData(user.Name);
    xml.password.SetData(std::string()); // never handed out
    xml.role.SetData(user.Role);
    PermissionsToXml(permissions, xml.permission);
}

// Passes the caller's record on, since the handlers that change accounts need it for their second
// check.
bool Allowed(const networkcomm::RequestContext& context, int* pair, UserInfo* caller = nullptr)
{
    return CheckCaller(context, Permission::UserManagement, pair, caller);
}

CUserConfig* Users() { return GetConfigManager()->GetUserConfig(); }

// Returns false so that it can end a || chain: the pair is set only when the check before it has
// failed.
bool NoRight(int* pair)
{
    FailWith(pair, ProtocolError::kNoRightCategory, ProtocolError::kNoRightCode);
    return false;
}

// The rights as they come back through the XML: those without a place in
// it are dropped, as a change through the protocol drops them.
std::vector<UserPermissionInfo> AsInXml(const std::vector<UserPermissionInfo>& permissions)
{
    // The round trip also evens out parameters the XML does not keep: a camera right stored with 5
    // and 3 comes back with 5 and -1, just as one read from a request would.
    XmlUserPermission xml;
    PermissionsToXml(permissions, xml);
    std::vector<UserPermissionInfo> read;
    PermissionsFromXml(xml, read);
    return read;
}

// Weighs the caller against the target as stored and as it would become. The stored rights pass
// through AsInXml so that both sets have the same form; otherwise a right the XML cannot carry
// would look like one the request takes away.
bool MayModify(const UserInfo& caller, int targetID, int role, const std::vector<UserPermissionInfo>& permissions,
               int* pair)
{
    UserInfo target;
    std::vector<UserPermissionInfo> stored;
    if (!Users()->GetUserInfoWithPermissions(target, stored, targetID))
        return true; // answered as not found on the GUI thread
    return MayModifyUser(caller, target, AsInXml(stored), role, permissions) || NoRight(pair);
}

bool MayDelete(const UserInfo& caller, int targetID, int* pair)
{
    UserInfo target;
    // As in MayModify, an unknown ID passes here, and the delete request that follows gives the
    // answer.
    if (!Users()->GetUserInfo(target, targetID))
        return true;
    return MayDeleteUser(caller, target) || NoRight(pair);
}

} // namespace

// Adds to xml without clearing it, so the caller has to pass one that holds no rights yet. Each
// right is looked for in the camera lists, then the two device lists, then the flags; a type found
// in none of them is dropped without an error.
void PermissionsToXml(const std::vector<UserPermissionInfo>& permissions, XmlUserPermission& xml)
{
    for (const UserPermissionInfo& p : permissions) {
        bool placed = false;
        for (const CameraListPlace& place : kCameraLists) {
            // Only IParam is written: a right for camera 12 becomes the bare ID of 12, and IParam2
            // and SParam are left behind.
            if (place.type == p.PermissionType) {
                (xml.*place.list).Add(networkcomm::PsiaID(static_cast<unsigned>(p.IParam)).ToString());
                placed = true;
                break;
            }
        }
        if (placed)
            continue;
        if (p.PermissionType == Permission::DeviceParamConfig || p.PermissionType == Permission::Broadcast) {
            // The casts give both branches the same type, so list refers to the chosen member
            // itself and Add reaches xml.
            XmlDeviceList& list = p.PermissionType == Permission::DeviceParamConfig
                                      ? static_cast<XmlDeviceList&>(xml.deviceParamConfig)
                                      : static_cast<XmlDeviceList&>(xml.broadcast);
            // IParam2 travels as the value, and IParam with SParam as the device ID; ReadDevices
            // takes them apart in the same way.
            list.Add(p.IParam2, networkcomm::PsiaID::ToString(static_cast<unsigned>(p.IParam), p.SParam));
            continue;
        }
        for (const FlagPlace& place : kFlags) {
            if (place.type == p.PermissionType) {
                (xml.*place.flag).SetData(1);
                break;
            }
        }
    }
}

// Replaces whatever permissions held. The result follows the tables: camera rights first, then
// device rights, then flags, whatever order they were granted in. A camera ID that does not parse
// costs that one entry and not the whole request.
void PermissionsFromXml(const XmlUserPermission& xml, std::vector<UserPermissionInfo>& permissions)
{
    permissions.clear();
    for (const CameraListPlace& place : kCameraLists) {
        std::vector<std::string> ids;
        (xml.*place.list).Get(ids);
        for (const std::string& text : ids) {
            const networkcomm::PsiaID id(text);
            if (IDNumber(id) != -1)
                permissions.emplace_back(place.type, IDNumber(id), -1, id.Text());
        }
    }
    ReadDevices(xml.deviceParamConfig, Permission::DeviceParamConfig, permissions);
    ReadDevices(xml.broadcast, Permission::Broadcast, permissions);
    // Any number but 0 grants the right, although PermissionsToXml writes only 1.
    for (const FlagPlace& place : kFlags)
        if ((xml.*place.flag).Data() != 0)
            permissions.emplace_back(place.type, -1, -1, std::string());
}

// ---- requests ---------------------------------------------------------------------

int CSecurityPSIAComm::Login(const std::string& name, const std::string& password, const std::string& clientAddress,
                             XmlLoginResult* result, int* pair)
{
    // The attempt ends in one of three answers: held back (429), passed (200), or anything else
    // (401). The result is filled in each case, while pair is set only for the two failures.
    const LoginAttempt attempt = Users()->AttemptLogin(name, password, clientAddress);
    if (attempt.outcome == LoginAttempt::Held) {
        // Answered at once, no password checked: a guesser holds no worker.
        const long long seconds = (attempt.retryAfter.count() + 999) / 1000;
        result->statusCode.SetData(429);
        result->statusText.SetData(
            attempt.hold == CLoginThrottle::Hold::Name
                ? "this name is receiving many wrong passwords: log in from an address used before, or at the client"
                : "too many wrong passwords for this name from this address: try again in " + std::to_string(seconds) +
                      " s");
        // Rounded up, so that a client waiting this long does not come back early: a count of 1500
        // gives 2, and 1000 gives exactly 1.
        result->retryAfterSeconds.SetData(seconds);
        return FailWith(pair, networkcomm::kTooManyRequestsCategory, networkcomm::kTooManyRequestsCode);
    }
    if (attempt.outcome == LoginAttempt::Passed) {
        result->statusCode.SetData(200);
        result->statusText.SetData("OK");
        result->userID.SetData(attempt.userID);
        // Carried as a signed number; CheckCaller casts the session's stamp back to unsigned,
        // which restores a value from the upper half of the range.
        result->sessionStamp.SetData(static_cast<long long>(attempt.stamp));
        return 0;
    }
    // Every other failure gets this one answer, so the reply does not tell an unknown name from a
    // wrong password.
    result->statusCode.SetData(401);
    result->statusText.SetData("Unauthorized");
    return FailWith(pair, 0, 526);
}

int CSecurityPSIAComm::GetUserList(Ctx context, Path, XmlUserList* users, int* pair)
{
    if (!Allowed(context, pair))
        return -1;
    std::vector<UserInfo> infos;
    std::vector<std::vector<UserPermissionInfo>> permissions;
    Users()->GetUserInfoListWithPermissions(infos, permissions);
    for (std::size_t i = 0; i < infos.size(); ++i) {
        XmlUser xml;
        // The two lists run side by side by index. A user past the end of the second is sent
        // without rights.
        FillUser(xml, infos[i], i < permissions.size() ? permissions[i] : std::vector<UserPermissionInfo>());
        users->Add(std::move(xml));
    }
    return 0;
}

int CSecurityPSIAComm::PutUserList(Ctx, Path, const XmlUserList&, int* pair) { return Unsupported(pair); }

int CSecurityPSIAComm::PostUser(Ctx context, Path, const XmlUser& user, std::string* newID, int* pair)
{
    UserInfo caller;
    int role;
    if (!Allowed(context, pair, &caller) || !ReadRanged(user.role.Data(), INT_MIN, INT_MAX, role, pair))
        return -1;
    std::vector<UserPermissionInfo> permissions;
    PermissionsFromXml(user.permission, permissions);
    // The user management right alone is not enough: the role and rights asked for are also
    // weighed against the caller's own record. This is settled on the calling thread, before the
    // hub sees a request.
    if (!MayCreateUser(caller, role, permissions))
        return FailWith(pair, ProtocolError::kNoRightCategory, ProtocolError::kNoRightCode);
    Base::CScopedRefptr<CCreateUserInterrupted> request(
        new CCreateUserInterrupted(user.name.Data(), user.password.Data(), role, permissions));
    return PerformCreate(request, &INetworkDataHub::CreateUser, newID, pair);
}

int CSecurityPSIAComm::DeleteUserList(Ctx, Path, int* pair) { return Unsupported(pair); }

int CSecurityPSIAComm::GetUser(Ctx context, Path, const std::string& userID, XmlUser* user, int* pair)
{
    if (!Allowed(context, pair))
        return -1;
    UserInfo info;
    std::vector<UserPermissionInfo> permissions;
    // An ID that does not parse is looked up as -1. A lookup that finds no user is answered with
    // (0, 525).
    if (!Users()->GetUserInfoWithPermissions(info, permissions, PsiaNumber(userID)))
        return FailWith(pair, 0, 525);
    FillUser(*user, info, permissions);
    return 0;
}

int CSecurityPSIAComm::PutUser(Ctx context, Path, const std::string& userID, const XmlUser& user, int* pair)
{
    UserInfo caller;
    int role;
    if (!Allowed(context, pair, &caller) || !ReadRanged(user.role.Data(), INT_MIN, INT_MAX, role, pair))
        return -1;
    // The full set of rights asked for, not a list of differences: a flag of 0 leaves its right
    // out of the modify request.
    std::vector<UserPermissionInfo> permissions;
    PermissionsFromXml(user.permission, permissions);
    if (!MayModify(caller, PsiaNumber(userID), role, permissions, pair))
        return -1;
    // Built from the same role and permissions that MayModify judged, so what was allowed is what
    // is handed over.
    Base::CScopedRefptr<CModifyUserInterrupted> request(
        new CModifyUserInterrupted(PsiaNumber(userID), user.name.Data(), user.password.Data(), role, permissions));
    return PerformChange(request, &INetworkDataHub::ModifyUser, pair);
}

int CSecurityPSIAComm::DeleteUser(Ctx context, Path, const std::string& userID, int* pair)
{
    UserInfo caller;
    // Allowed has to stand on the left: it fills caller, which MayDelete then reads, and a refused
    // caller never gets as far as the target lookup.
    if (!Allowed(context, pair, &caller) || !MayDelete(caller, PsiaNumber(userID), pair))
        return -1;
    Base::CScopedRefptr<CDeleteUserInterrupted> request(new CDeleteUserInterrupted(PsiaNumber(userID)));
    return PerformChange(request, &INetworkDataHub::DeleteUser, pair);
}

} // namespace orka6300
