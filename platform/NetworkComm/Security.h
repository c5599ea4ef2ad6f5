/*
 * Holds what passes between the protocol side and the one handler that answers for users, their
 * permissions and logins. The objects are plain elements that the xmlbody functions read and
 * write; the handler receives them as arguments and fills them through pointers. A login supplies
 * the user that later operations get back in their RequestContext, which is how the handler knows
 * on whose behalf it acts.
 */
#pragma once

#include <string>
#include <vector>

#include "NetworkComm/RequestContext.h"
#include "NetworkComm/Xml.h"

namespace networkcomm {
namespace userpermission {

// One entry of a device list, carried in XML as a Device element with a value and a device text.
struct XmlDevice
{
    XmlIntegerElement value;
    XmlStringElement device;
};

// Keeps entries in the order they were added, duplicates included.
class XmlDeviceList
{
public:
    void Add(long long value, const std::string& device);
    // Pointers into this list, valid while it is not changed.
    void Get(std::vector<const XmlDevice*>& devices) const;

private:
    std::vector<XmlDevice> m_devices;
};

// Adds no members: the reader and writer take it as a plain XmlDeviceList, and only the element
// name around it differs from XmlBroadcast.
class XmlDeviceParamCfg : public XmlDeviceList
{};

class XmlBroadcast : public XmlDeviceList
{};

// Unlike XmlDeviceList, Get copies the texts out and replaces what ids held, so the result
// outlives later changes to the list.
class XmlCameraIdList
{
public:
    void Add(const std::string& cameraID) { m_ids.push_back(cameraID); }
    void Get(std::vector<std::string>& ids) const { ids = m_ids; }

private:
    std::vector<std::string> m_ids;
};

// Flags are 1 when granted.
struct XmlUserPermission
{
    // An integer element starts at 0, so a flag that a body leaves out reads as not granted.
    XmlIntegerElement sendEmail;             // 200
    XmlIntegerElement operateTVWall;         // 201
    XmlIntegerElement deviceManagement;      // 300
    XmlIntegerElement groupManagement;       // 301
    XmlIntegerElement streamMediaManagement; // 302
    XmlIntegerElement nvrManagement;         // 303
    XmlIntegerElement decoderManagement;     // 304
    XmlIntegerElement matrixManagement;      // 305
    XmlIntegerElement alarmHostManagement;   // 306
    XmlIntegerElement closeSoftware;         // 400
    XmlIntegerElement localParamSettings;    // 401
    XmlIntegerElement emapConfig;            // 402
    XmlIntegerElement tvWallConfig;          // 403
    XmlIntegerElement importExportConfig;    // 404
    XmlIntegerElement recordSchedule;        // 405
    XmlIntegerElement userManagement;        // 406
    XmlIntegerElement eventConfig;           // 407
    XmlIntegerElement reserved500;           // 500
    XmlIntegerElement reserved501;           // 501
    // From here on the rights are lists instead of flags; a list that a body leaves out stays
    // empty.
    XmlDeviceParamCfg deviceParamConfig;     // 100
    XmlBroadcast broadcast;                  // 101
    XmlCameraIdList preview;                 // 1
    XmlCameraIdList ptzControl;              // 2
    XmlCameraIdList snapshot;                // 3
    XmlCameraIdList record;                  // 4
    XmlCameraIdList cameraConfig;            // 5
    XmlCameraIdList remotePlayback;          // 7
    XmlCameraIdList remoteDownload;          // 8
    XmlCameraIdList remoteRecord;            // 9
    XmlCameraIdList voiceTalk;               // 10
    XmlCameraIdList syncTime;                // 12
    XmlCameraIdList backupLocalSnapshot;     // 13
    XmlCameraIdList backupLocalRecord;       // 14
};

} // namespace userpermission

namespace security {

// Elements never set stay an empty text or 0, so a handler cannot tell a missing role from a role
// of 0.
struct XmlUser
{
    XmlStringElement userID;
    XmlStringElement name;
    XmlStringElement password;
    XmlIntegerElement role;
    userpermission::XmlUserPermission permission;
};

typedef XmlList<XmlUser> XmlUserList;

// statusCode starts at 0, not 200: a handler has to set 200 itself for the session to carry the
// user.
struct XmlLoginResult
{
    XmlIntegerElement statusCode;
    XmlStringElement statusText;
    // A number here, while XmlUser and the operations below carry the user's ID as text.
    XmlIntegerElement userID;
    // Kept by the library with the session and handed back with each request
    // (CallerIdentity); never sent to the peer.
    XmlIntegerElement sessionStamp;
    // With status 429: when the name may be tried again (sent as Retry-After).
    XmlIntegerElement retryAfterSeconds;
};

class SecurityInter
{
public:
    // CClientSession::Call accepts operations that begin with these two arguments and end with the
    // pair; an operation of another shape cannot go through it.
    typedef const RequestContext& Ctx;
    typedef const std::string& Path;

    virtual ~SecurityInter() = default;
    // The login has no leading arguments: it is what ties a session to a user.
    // clientAddress: where the attempt comes from (empty for an in-process one).
    virtual int Login(const std::string& name, const std::string& password, const std::string& clientAddress,
                      XmlLoginResult* result, int* pair) = 0;
    // As in the other operations, the return value and the pair (category, then code) together
    // tell the outcome, and both are handed to details::AfterCall, which may end the session.
    virtual int GetUserList(Ctx, Path, XmlUserList* users, int* pair) = 0;
    virtual int PutUserList(Ctx, Path, const XmlUserList& users, int* pair) = 0;
    virtual int PostUser(Ctx, Path, const XmlUser& user, std::string* newID, int* pair) = 0;
    virtual int DeleteUserList(Ctx, Path, int* pair) = 0;
    virtual int GetUser(Ctx, Path, const std::string& userID, XmlUser* user, int* pair) = 0;
    virtual int PutUser(Ctx, Path, const std::string& userID, const XmlUser& user, int* pair) = 0;
    virtual int DeleteUser(Ctx, Path, const std::string& userID, int* pair) = 0;
};

// While no handler is registered, CClientSession::Call answers with the not-supported pair instead
// of calling.
void RegisterSecurityInter(SecurityInter* handler);

} // namespace security
} // namespace networkcomm
