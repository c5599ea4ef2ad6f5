#pragma once

// What the protocol handlers share: identifier checks, the caller's rights,
// and the hand-over of a change request to the GUI thread with its wait.

#include <string>

#include "Base/RefCounted.h"
#include "NetworkComm/NetworkCommSvr.h"
#include "NetworkComm/RequestContext.h"
#include "logical/NetworkDataHub/INetworkDataHub.h"

namespace orka6300 {

// Fixed result-code pairs of the protocol.
namespace ProtocolError {
const int kBadIDCategory = -500, kBadIDCode = -501;
const int kTimeoutCategory = networkcomm::kAbandonedCategory, kTimeoutCode = networkcomm::kAbandonedCode;
const int kUnsupportedCategory = networkcomm::kNotSupportedCategory, kUnsupportedCode = networkcomm::kNotSupportedCode;
// The session has no logged-in user (or that user is gone).
const int kNotLoggedInCategory = networkcomm::kNotLoggedInCategory, kNotLoggedInCode = networkcomm::kNotLoggedInCode;
// The logged-in user lacks the right the request needs.
const int kNoRightCategory = networkcomm::kNoRightCategory, kNoRightCode = networkcomm::kNoRightCode;
} // namespace ProtocolError

inline int FailWith(int* pair, int category, int code)
{
    pair[0] = category;
    pair[1] = code;
    return -1;
}

inline int Unsupported(int* pair)
{
    return FailWith(pair, ProtocolError::kUnsupportedCategory, ProtocolError::kUnsupportedCode);
}

// An entity or server identifier: a PsiaID with no text part. Otherwise
// -500, -501 and false.
bool ParseEntityID(const std::string& text, int& id, int* pair);
// The number of a PsiaID, unchecked (-1 when it does not parse).
int PsiaNumber(const std::string& text);
std::string EntityIDString(int id);

// A number read from a peer: false with (0, 3) when it does not fit [low, high].
bool ReadRanged(long long value, long long low, long long high, int& out, int* pair);

// The caller must be logged in as a user that still exists and holds the
// right (the super user holds all). Otherwise the pair is set and false.
// caller, when given, receives the caller's record.
bool CheckCaller(const networkcomm::RequestContext& context, int right, int* pair, UserInfo* caller = nullptr);

// How long a protocol thread waits for the GUI thread (30000 ms by default).
void SetRequestTimeout(int ms);
int GetRequestTimeout();

// The hub the change requests go through (the plug-in registry's).
INetworkDataHub* GetRequestHub();

// Hands the request to the hub and waits for it. False with the time-out pair
// when it was abandoned (it is then never applied): after the time-out, or at
// once when the protocol server stops.
bool WaitForRequest(CRequestInterrupted& request, int* pair);

// A change whose outcome is a success flag: 0, or -1 with the request's pair.
template <class Request>
int PerformChange(const Base::CScopedRefptr<Request>& request,
                  void (INetworkDataHub::*op)(const Base::CScopedRefptr<Request>&), int* pair)
{
    INetworkDataHub* hub = GetRequestHub();
    if (hub == nullptr)
        return FailWith(pair, ProtocolError::kTimeoutCategory, ProtocolError::kTimeoutCode);
    (hub->*op)(request);
    if (!WaitForRequest(*request, pair))
        return -1;
    if (request->IsSuccess())
        return 0;
    request->GetError(pair[0], pair[1]);
    return -1;
}

// A create: 0 with the new ID's string form in newID, or -1 with the pair.
template <class Request>
int PerformCreate(const Base::CScopedRefptr<Request>& request,
                  void (INetworkDataHub::*op)(const Base::CScopedRefptr<Request>&), std::string* newID, int* pair)
{
    INetworkDataHub* hub = GetRequestHub();
    if (hub == nullptr)
        return FailWith(pair, ProtocolError::kTimeoutCategory, ProtocolError::kTimeoutCode);
    (hub->*op)(request);
    if (!WaitForRequest(*request, pair))
        return -1;
    if (request->GetNewID() == -1) {
        request->GetError(pair[0], pair[1]);
        return -1;
    }
    *newID = EntityIDString(request->GetNewID());
    return 0;
}

} // namespace orka6300
