#pragma once

// The protocol's XML bodies: each object of the four families read from and
// written to its document. Elements come in the order of the object's members;
// each may be left out (it then keeps its initial value), but none may come out
// of order, twice, unknown, or hold what its type cannot take. A document that
// fails is answered as a bad request with the short reason given.

#include <string>

#include "NetworkComm/Devices.h"
#include "NetworkComm/Groups.h"
#include "NetworkComm/Security.h"

namespace networkcomm {

// A login request's name and password.
struct XmlLogin
{
    XmlStringElement userName;
    XmlStringElement password;
};

namespace xmlbody {

bool Read(const std::string& body, groups::XmlCamera& out, std::string& reason);
bool Read(const std::string& body, groups::XmlCameraList& out, std::string& reason);
bool Read(const std::string& body, groups::XmlGroup& out, std::string& reason);
bool Read(const std::string& body, groups::XmlGroupList& out, std::string& reason);
bool Read(const std::string& body, security::XmlUser& out, std::string& reason);
bool Read(const std::string& body, security::XmlUserList& out, std::string& reason);
bool Read(const std::string& body, devices::storage::XmlStorage& out, std::string& reason);
bool Read(const std::string& body, devices::storage::XmlStorageList& out, std::string& reason);
bool Read(const std::string& body, devices::streammedia::XmlStreamMedia& out, std::string& reason);
bool Read(const std::string& body, devices::streammedia::XmlStreamMediaList& out, std::string& reason);
bool Read(const std::string& body, XmlLogin& out, std::string& reason);

std::string Write(const groups::XmlCamera& in);
std::string Write(const groups::XmlCameraList& in);
std::string Write(const groups::XmlGroup& in);
std::string Write(const groups::XmlGroupList& in);
std::string Write(const security::XmlUser& in);
std::string Write(const security::XmlUserList& in);
std::string Write(const devices::storage::XmlStorage& in);
std::string Write(const devices::storage::XmlStorageList& in);
std::string Write(const devices::streammedia::XmlStreamMedia& in);
std::string Write(const devices::streammedia::XmlStreamMediaList& in);
std::string Write(const XmlLogin& in);

// The answer to a login that succeeded: the user and the session's token.
std::string WriteSession(long long userID, const std::string& token);

// The answer to every request that does not return an object: the HTTP status,
// a short text, the result-code pair and, for a create, the new identifier.
struct Status
{
    int httpStatus = 200;
    std::string text;
    int category = 0;
    int code = 0;
    std::string newID;
};
std::string WriteStatus(const Status& status);
bool ReadStatus(const std::string& body, Status& out, std::string& reason);
// The token of a session document (tests and clients).
bool ReadSessionToken(const std::string& body, std::string& token, std::string& reason);

} // namespace xmlbody
} // namespace networkcomm
