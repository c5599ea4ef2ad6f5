#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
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

// A bad request the library itself refuses (malformed body or path, unknown
// resource, method or size); the status document says why.
const int kBadRequestCategory = -700;
const int kBadRequestCode = -701;
const int kUnknownResourceCode = -702;
const int kTooLargeCode = -703;
const int kTooManyConnectionsCode = -704;
// No live session: no token, an unknown or expired one, or one whose user the
// handlers no longer accept.
const int kNotLoggedInCategory = -400;
const int kNotLoggedInCode = -401;
const int kNoRightCategory = -400;
const int kNoRightCode = -403;
// A login for a name that waits out the delay of its failed attempts, or has
// one being checked (429 with Retry-After); no password was checked.
const int kTooManyRequestsCategory = -400;
const int kTooManyRequestsCode = -429;
// The pair of a change the GUI thread did not take in time (abandoned).
const int kAbandonedCategory = -100;
const int kAbandonedCode = -104;

// Bounds of the protocol server, read at Start.
struct NetworkCommLimits
{
    std::size_t maxHeaderBytes = 8 * 1024;
    std::size_t maxBodyBytes = 4 * 1024 * 1024;
    // At the cap, the connection that has waited longest for a request is
    // closed to make room; only when every one is at work is a new one refused.
    std::size_t maxConnections = 256;
    // A request's header and body, and an answer's write, each within this.
    int readTimeoutMs = 10000;
    // A new connection waits this long for its first request, a kept-alive one
    // this long for its next; both shrink as the connections fill the cap.
    int firstRequestTimeoutMs = 5000;
    int idleTimeoutMs = 30000;
    // A session unused this long ends.
    std::int64_t sessionIdleMs = 30 * 60 * 1000;
    // Sessions of one user; a further login ends that user's longest idle one.
    std::size_t sessionsPerUser = 64;
    // Threads for the sockets, for reads, for changes (which wait for the GUI
    // thread) and for logins (which wait out the throttle of failed ones).
    int ioThreads = 2;
    int readWorkers = 8;
    int changeWorkers = 8;
    int loginWorkers = 4;
    // Logins waiting for a worker; more are answered 503 at once.
    std::size_t loginQueue = 64;
};

// What the server refused since the process started, by kind.
struct RefusalCounts
{
    std::uint64_t badRequest = 0;         // 400: malformed body, path or identifier
    std::uint64_t notLoggedIn = 0;        // 401
    std::uint64_t noRight = 0;            // 403
    std::uint64_t notFound = 0;           // 404: unknown resource or ID
    std::uint64_t notSupported = 0;       // 405, 501
    std::uint64_t tooLarge = 0;           // 413, 431
    std::uint64_t tooManyConnections = 0; // connections over the cap
    std::uint64_t evicted = 0;            // idle connections closed to make room
    std::uint64_t tooManyRequests = 0;    // 429 (a throttled login), and logins over the queue
    std::uint64_t timedOut = 0;           // connections closed for a slow or idle peer
    std::uint64_t abandoned = 0;          // 503: the GUI thread did not take a change in time
    std::uint64_t conflict = 0;           // 409: refused by the system's rules
};

// The protocol server: HTTP/1.1 on 127.0.0.1 only; the web server is the
// public door in front of it.
class NetworkCommSvr
{
public:
    // Listens on a free loopback port and writes it into port. False when it
    // already runs or cannot listen.
    static bool Start(int& port);
    // The forwarding key, made anew by each Start (empty while stopped): a
    // request's "X-Forwarded-For" names its client only when the request
    // carries this key; any other request's client is its connection's peer.
    // Only for handing to the web server (never logged or shown).
    static std::string ForwardKey();
    // Closes every connection and returns when no handler call is running.
    // Changes still waiting for the GUI thread are abandoned.
    static void Stop();
    static bool IsRunning();
    // True while Stop runs: a handler waiting for another thread gives up.
    static bool IsStopping();

    static void SetLimits(const NetworkCommLimits& limits);
    static NetworkCommLimits Limits();
    static RefusalCounts Refusals();
    static std::size_t OpenConnections();
    // For tests that wait until requests are read: connections at work on
    // one, and logins waiting for a worker.
    static std::size_t ConnectionsAtWork();
    static std::size_t QueuedLogins();
};

// One HTTP request as the server hands it to the resources, and its answer.
struct HttpRequest
{
    std::string method; // "GET", "PUT", "POST", "DELETE"
    std::string target; // origin form: path and optional query
    std::string token;  // from "Authorization: Bearer <token>"; empty when none
    std::string body;
    std::string ifNoneMatch; // "If-None-Match": the entity tags the peer holds
    // The client's address: the web server's "X-Forwarded-For" for the
    // requests it passes on (with the forwarding key), else the connection's peer.
    std::string clientAddress;
};

struct HttpAnswer
{
    int status = 200;
    std::string body;
    // A body kept and shared by every answer of one document, in place of body.
    std::shared_ptr<const std::string> sharedBody;
    // The document's entity tag ("ETag"); empty when it has none.
    std::string tag;
    // Sent as Retry-After when not 0.
    int retryAfterSeconds = 0;

    const std::string& Body() const { return sharedBody ? *sharedBody : body; }
};

// Runs one request against the registered handlers: the resource of its
// path and method, the caller of its session, its XML body read first.
HttpAnswer Dispatch(const HttpRequest& request);
// The HTTP status of a handler's answer.
int HttpStatusOf(int rc, const int* pair);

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

namespace details {
// The login shared by the server and CClientSession: on success a new
// session's token.
int Login(const std::string& name, const std::string& password, const std::string& clientAddress,
          security::XmlLoginResult* result, int* pair, std::string& token);
// The caller of the session (none when it is not live).
RequestContext ContextOf(const std::string& token);
// Ends the session when the handler answered that its caller is gone.
void AfterCall(const std::string& token, int rc, const int* pair);
} // namespace details

// The tests' in-process client: calls the registered handlers from the calling
// thread through the same sessions as the server. A successful login opens a
// session; every later call carries it.
class CClientSession
{
public:
    // On status 200 the session carries the answered user; any other answer
    // leaves it without one.
    int Login(const std::string& name, const std::string& password, security::XmlLoginResult* result, int* pair,
              const std::string& clientAddress = std::string());
    void Logout();
    CallerIdentity Caller() const { return details::ContextOf(m_token).caller; }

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
        const int rc = (handler->*op)(details::ContextOf(m_token), std::string(), std::forward<Args>(args)..., pair);
        details::AfterCall(m_token, rc, pair);
        return rc;
    }

private:
    static int Refuse(int* pair, int category, int code);

    std::string m_token;
};

} // namespace networkcomm
