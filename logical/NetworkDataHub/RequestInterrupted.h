#pragma once

// The change requests of the server-side protocol: each is made on a protocol
// thread, performed by the network data hub on the GUI thread, and waited for
// by the protocol thread. A request whose wait timed out is abandoned: the
// caller has been told it failed, so the GUI thread must not apply it later.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Base/RefCounted.h"
#include "Base/Thread.h"
#include "logical/Common/ElementStruct.h"
#include "logical/Common/SystemDBStruct.h"

namespace orka6300 {

class CRequestInterrupted : public Base::CInterrupted
{
public:
    // Result-code pair (category, code).
    void SetError(int category, int code);
    void GetError(int& category, int& code) const;

    // GUI thread, before any change: false when the waiter gave up, and the
    // request must then only be woken.
    bool BeginPerform();
    // Waiting thread, after its wait timed out: true when the request will
    // never be applied; false when the GUI thread is already performing it.
    bool Abandon();

protected:
    CRequestInterrupted() = default;

private:
    enum State
    {
        Pending,
        Performing,
        Abandoned
    };

    mutable std::mutex m_mutex;
    State m_state = Pending;
    int m_category = 0;
    int m_code = 0;
};

// Outcome: a success flag.
class CChangeRequest : public CRequestInterrupted
{
public:
    void SetSuccess(bool success) { m_success = success; }
    bool IsSuccess() const { return m_success; }

private:
    bool m_success = false;
};

// Outcome: the new entity's ID, -1 until created.
class CCreateRequest : public CRequestInterrupted
{
public:
    void SetNewID(int id) { m_newID = id; }
    int GetNewID() const { return m_newID; }

private:
    int m_newID = -1;
};

#define ORKA_REQUEST_CLASS(Name, Base_) class Name : public Base::CRefCountedThreadSafe<Name>, public Base_

ORKA_REQUEST_CLASS(CDeleteCameraInterrupted, CChangeRequest)
{
public:
    CDeleteCameraInterrupted(int groupID, int cameraID) : groupID(groupID), cameraID(cameraID) {}
    const int groupID;
    const int cameraID;
};

ORKA_REQUEST_CLASS(CDeleteCameraListInterrupted, CChangeRequest)
{
public:
    explicit CDeleteCameraListInterrupted(int groupID) : groupID(groupID) {}
    const int groupID;
};

ORKA_REQUEST_CLASS(CCreateCameraInterrupted, CCreateRequest)
{
public:
    CCreateCameraInterrupted(int groupID, int channelID, const std::string& pid, int index)
        : groupID(groupID), channelID(channelID), pid(pid), index(index)
    {}
    const int groupID;
    const int channelID;
    const std::string pid;
    const int index;
};

ORKA_REQUEST_CLASS(CModifyCameraInterrupted, CChangeRequest)
{
public:
    CModifyCameraInterrupted(int groupID, int cameraID, const std::string& name, int streamType, int protocolType,
                             int smsID)
        : groupID(groupID), cameraID(cameraID), name(name), streamType(streamType), protocolType(protocolType),
          smsID(smsID)
    {}
    const int groupID;
    const int cameraID;
    const std::string name;
    const int streamType;
    const int protocolType;
    const int smsID;
};

ORKA_REQUEST_CLASS(CModifyCameraIndexInterrupted, CChangeRequest)
{
public:
    CModifyCameraIndexInterrupted(int groupID, int cameraID, int index)
        : groupID(groupID), cameraID(cameraID), index(index)
    {}
    const int groupID;
    const int cameraID;
    const int index;
};

ORKA_REQUEST_CLASS(CDeleteGroupInterrupted, CChangeRequest)
{
public:
    explicit CDeleteGroupInterrupted(int groupID) : groupID(groupID) {}
    const int groupID;
};

ORKA_REQUEST_CLASS(CCreateGroupInterrupted, CCreateRequest)
{
public:
    CCreateGroupInterrupted(const std::string& name, int index) : name(name), index(index) {}
    const std::string name;
    const int index;
};

ORKA_REQUEST_CLASS(CModifyGroupInterrupted, CChangeRequest)
{
public:
    CModifyGroupInterrupted(int groupID, const std::string& name) : groupID(groupID), name(name) {}
    const int groupID;
    const std::string name;
};

ORKA_REQUEST_CLASS(CModifyGroupIndexInterrupted, CChangeRequest)
{
public:
    CModifyGroupIndexInterrupted(int groupID, int index) : groupID(groupID), index(index) {}
    const int groupID;
    const int index;
};

ORKA_REQUEST_CLASS(CCreateStorageServerInterrupted, CCreateRequest)
{
public:
    CCreateStorageServerInterrupted(const std::string& name, const DeviceLoginInfo& loginInfo)
        : name(name), loginInfo(loginInfo)
    {}
    const std::string name;
    const DeviceLoginInfo loginInfo;
};

// An empty password in loginInfo keeps the stored one while the login
// goes to the same destination; otherwise the change is refused with 3.
ORKA_REQUEST_CLASS(CModifyStorageServerInterrupted, CChangeRequest)
{
public:
    CModifyStorageServerInterrupted(int serverID, const std::string& name, const DeviceLoginInfo& loginInfo)
        : serverID(serverID), name(name), loginInfo(loginInfo)
    {}
    const int serverID;
    const std::string name;
    const DeviceLoginInfo loginInfo;
};

ORKA_REQUEST_CLASS(CDeleteStorageServerInterrupted, CChangeRequest)
{
public:
    explicit CDeleteStorageServerInterrupted(int serverID) : serverID(serverID) {}
    const int serverID;
};

ORKA_REQUEST_CLASS(CCreateSMSInterrupted, CCreateRequest)
{
public:
    CCreateSMSInterrupted(const std::string& name, const std::string& address, std::uint16_t port)
        : name(name), address(address), port(port)
    {}
    const std::string name;
    const std::string address;
    const std::uint16_t port;
    const int protocol = 0;
};

ORKA_REQUEST_CLASS(CModifySMSInterrupted, CChangeRequest)
{
public:
    CModifySMSInterrupted(int serverID, const std::string& name, const std::string& address, std::uint16_t port)
        : serverID(serverID), name(name), address(address), port(port)
    {}
    const int serverID;
    const std::string name;
    const std::string address;
    const std::uint16_t port;
    const int protocol = 0;
};

ORKA_REQUEST_CLASS(CDeleteSMSInterrupted, CChangeRequest)
{
public:
    explicit CDeleteSMSInterrupted(int serverID) : serverID(serverID) {}
    const int serverID;
};

ORKA_REQUEST_CLASS(CCreateUserInterrupted, CCreateRequest)
{
public:
    CCreateUserInterrupted(const std::string& name, const std::string& password, int role,
                           const std::vector<UserPermissionInfo>& permissions)
        : name(name), password(password), role(role), permissions(permissions)
    {}
    const std::string name;
    const std::string password;
    const int role;
    const std::vector<UserPermissionInfo> permissions;
};

// An empty password keeps the stored one.
ORKA_REQUEST_CLASS(CModifyUserInterrupted, CChangeRequest)
{
public:
    CModifyUserInterrupted(int userID, const std::string& name, const std::string& password, int role,
                           const std::vector<UserPermissionInfo>& permissions)
        : userID(userID), name(name), password(password), role(role), permissions(permissions)
    {}
    const int userID;
    const std::string name;
    const std::string password;
    const int role;
    const std::vector<UserPermissionInfo> permissions;
};

ORKA_REQUEST_CLASS(CDeleteUserInterrupted, CChangeRequest)
{
public:
    explicit CDeleteUserInterrupted(int userID) : userID(userID) {}
    const int userID;
};

#undef ORKA_REQUEST_CLASS

} // namespace orka6300
