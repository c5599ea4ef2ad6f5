#pragma once

#include <utility>

#include "NetworkComm/Devices.h"
#include "NetworkComm/Groups.h"
#include "NetworkComm/Security.h"

namespace networkcomm {

// Pair the library answers with while its server is stopped.
const int kNotRunningCategory = -600;
const int kNotRunningCode = -601;
// Pair for a request of a family that has no handler registered.
const int kNotSupportedCategory = -300;
const int kNotSupportedCode = -301;

class NetworkCommSvr
{
public:
    // Requests are dispatched only between Start and Stop. This build carries
    // requests in-process only (see CClientSession), so port stays as given.
    static bool Start(int& port);
    static void Stop();
    static bool IsRunning();
};

namespace details {
// The registered handlers (null when none).
groups::GroupsInter* RegisteredGroups();
security::SecurityInter* RegisteredSecurity();
devices::storage::StorageInter* RegisteredStorage();
devices::streammedia::StreamMediaInter* RegisteredStreamMedia();

template <class Inter>
struct Registered;
template <>
struct Registered<groups::GroupsInter>
{
    static groups::GroupsInter* Get() { return RegisteredGroups(); }
};
template <>
struct Registered<security::SecurityInter>
{
    static security::SecurityInter* Get() { return RegisteredSecurity(); }
};
template <>
struct Registered<devices::ServerInter<devices::storage::XmlStorage>>
{
    static devices::storage::StorageInter* Get() { return RegisteredStorage(); }
};
template <>
struct Registered<devices::ServerInter<devices::streammedia::XmlStreamMedia>>
{
    static devices::streammedia::StreamMediaInter* Get() { return RegisteredStreamMedia(); }
};
} // namespace details

// One client connection: sends requests to the registered handlers from the
// calling thread, the way the server does for a connected peer. A successful
// login ties the session to that user; every later request carries it.
class CClientSession
{
public:
    // On status 200 the session carries the answered user; any other answer
    // leaves it without a user.
    int Login(const std::string& name, const std::string& password, security::XmlLoginResult* result, int* pair);
    void Logout() { m_context.caller = CallerIdentity(); }
    const CallerIdentity& Caller() const { return m_context.caller; }

    // Calls the operation of the registered handler of its family with the
    // session's caller, the arguments and the result-code pair (last).
    template <class Inter, class... Params, class... Args>
    int Call(int (Inter::*op)(const RequestContext&, const std::string&, Params...), int* pair, Args&&... args)
    {
        if (!NetworkCommSvr::IsRunning())
            return Refuse(pair, kNotRunningCategory, kNotRunningCode);
        Inter* handler = details::Registered<Inter>::Get();
        if (handler == nullptr)
            return Refuse(pair, kNotSupportedCategory, kNotSupportedCode);
        return (handler->*op)(m_context, std::string(), std::forward<Args>(args)..., pair);
    }

private:
    static int Refuse(int* pair, int category, int code);

    RequestContext m_context;
};

} // namespace networkcomm
