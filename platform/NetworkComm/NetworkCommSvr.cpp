/*
 * Holds the process-wide state of the protocol server: the one server instance, its limits, the
 * registered handlers, the refusal counters and the key by which the web server proves itself.
 * Start copies the limits, draws a fresh key and opens the listener; Stop drains the workers, then
 * clears the key and the sessions. Logins over HTTP and from CClientSession share one path, which
 * asks the security handler and opens a session only on success. Later calls turn the token back
 * into a caller, and a handler's "not logged in" answer ends that session.
 */
#include "NetworkComm/NetworkCommSvr.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "Base/Log.h"
#include "NetworkComm/Counters.h"
#include "NetworkComm/HttpServer.h"
#include "NetworkComm/Sessions.h"

namespace networkcomm {

namespace {

const char kLogger[] = "NetworkComm";

// Atomic, because workers must be able to read these while Stop holds g_serverMutex and waits for
// them.
std::atomic<bool> g_running(false);
std::atomic<bool> g_stopping(false);
// Guards the handler pointers, the limits and the key, for short copies only. Start and Stop take
// it while holding g_serverMutex, so nothing may take the two in the opposite order.
std::mutex g_mutex;
// Start and Stop, one at a time.
std::mutex g_serverMutex;
std::unique_ptr<details::CHttpServer> g_server;
NetworkCommLimits g_limits;
// Under g_mutex.
std::string g_forwardKey;

// Bumped from several threads without a lock. Start and Stop do not reset them, so the totals run
// on across restarts.
struct Counters
{
    std::atomic<std::uint64_t> badRequest{0}, notLoggedIn{0}, noRight{0}, notFound{0}, notSupported{0}, tooLarge{0},
        tooManyConnections{0}, evicted{0}, tooManyRequests{0}, timedOut{0}, abandoned{0}, conflict{0};
} g_counters;
groups::GroupsInter* g_groups = nullptr;
security::SecurityInter* g_security = nullptr;
devices::storage::StorageInter* g_storage = nullptr;
devices::streammedia::StreamMediaInter* g_streamMedia = nullptr;

// Replacing a handler does not wait for calls already running on the old one, so that object must
// outlive them.
template <class T>
void Store(T*& slot, T* handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    slot = handler;
}

// The slot comes by reference so that the pointer is read under the lock; by value it would be
// read before the lock is taken. The lock is released before the handler is used, so a slow
// handler does not block registration.
template <class T>
T* Load(T* const& slot)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return slot;
}

} // namespace

namespace groups {
void RegisterGroupsInter(GroupsInter* handler) { Store(g_groups, handler); }
} // namespace groups
namespace security {
void RegisterSecurityInter(SecurityInter* handler) { Store(g_security, handler); }
} // namespace security
namespace devices {
namespace storage {
void RegisterStorageInter(StorageInter* handler) { Store(g_storage, handler); }
} // namespace storage
namespace streammedia {
void RegisterStreamMediaInter(StreamMediaInter* handler) { Store(g_streamMedia, handler); }
} // namespace streammedia
} // namespace devices

namespace details {
groups::GroupsInter* RegisteredGroups() { return Load(g_groups); }
security::SecurityInter* RegisteredSecurity() { return Load(g_security); }
devices::storage::StorageInter* RegisteredStorage() { return Load(g_storage); }
devices::streammedia::StreamMediaInter* RegisteredStreamMedia() { return Load(g_streamMedia); }
} // namespace details

namespace details {

// Groups related statuses under one counter: 405 and 501 both raise notSupported, 413 and 431 both
// raise tooLarge. A status without a case, such as 200 or 304, counts nothing.
void CountAnswer(int httpStatus)
{
    switch (httpStatus) {
    case 400:
        ++g_counters.badRequest;
        break;
    case 401:
        ++g_counters.notLoggedIn;
        break;
    case 403:
        ++g_counters.noRight;
        break;
    case 404:
        ++g_counters.notFound;
        break;
    case 405:
    case 501:
        ++g_counters.notSupported;
        break;
    case 409:
        ++g_counters.conflict;
        break;
    case 413:
    case 431:
        ++g_counters.tooLarge;
        break;
    case 429:
        ++g_counters.tooManyRequests;
        break;
    case 503:
        ++g_counters.abandoned;
        break;
    default:
        break;
    }
}

void CountTimedOut() { ++g_counters.timedOut; }

void CountTooManyConnections() { ++g_counters.tooManyConnections; }

void CountEvicted() { ++g_counters.evicted; }

void CountTooManyRequests() { ++g_counters.tooManyRequests; }

std::string StatusText(int httpStatus)
{
    switch (httpStatus) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

// Returning 0 means only that the handler answered. With rc 0 and a statusCode other than 200 no
// session is opened and token stays empty, so callers must look at the result too.
int Login(const std::string& name, const std::string& password, const std::string& clientAddress,
          security::XmlLoginResult* result, int* pair, std::string& token)
{
    token.clear();
    if (!NetworkCommSvr::IsRunning()) {
        pair[0] = kNotRunningCategory;
        pair[1] = kNotRunningCode;
        return -1;
    }
    security::SecurityInter* handler = RegisteredSecurity();
    if (handler == nullptr) {
        pair[0] = kNotSupportedCategory;
        pair[1] = kNotSupportedCode;
        return -1;
    }
    const int rc = handler->Login(name, password, clientAddress, result, pair);
    if (rc == 0 && result->statusCode.Data() == 200) {
        CallerIdentity caller;
        caller.loggedIn = true;
        caller.userID = static_cast<int>(result->userID.Data());
        caller.userName = name;
        caller.sessionStamp = result->sessionStamp.Data();
        token = CSessionTable::Instance().Open(caller);
    }
    return rc;
}

RequestContext ContextOf(const std::string& token)
{
    RequestContext context;
    if (!token.empty())
        CSessionTable::Instance().Find(token, context.caller);
    return context;
}

// Drops the session once a handler no longer accepts its login, so that the token stops working
// here as well. The pair is looked at only when rc is nonzero, since a successful call need not
// have filled it.
void AfterCall(const std::string& token, int rc, const int* pair)
{
    if (rc != 0 && pair[0] == kNotLoggedInCategory && pair[1] == kNotLoggedInCode && !token.empty())
        CSessionTable::Instance().End(token);
}

} // namespace details

// Fails without touching port when a server already exists, no key could be drawn or the listener
// cannot open.
bool NetworkCommSvr::Start(int& port)
{
    std::lock_guard<std::mutex> lock(g_serverMutex);
    if (g_server)
        return false;
    NetworkCommLimits limits = Limits();
    CSessionTable::Instance().SetIdleLimitMs(limits.sessionIdleMs);
    CSessionTable::Instance().SetMaxSessionsPerUser(limits.sessionsPerUser);
    const std::string key = RandomToken();
    if (key.empty())
        return false;
    std::unique_ptr<details::CHttpServer> server(new details::CHttpServer);
    // Set before listening, because connections are accepted inside Start of the server, and a
    // login arriving at once would otherwise be answered as not running.
    g_running = true;
    int listening = -1;
    if (!server->Start(limits, key, listening)) {
        g_running = false;
        return false;
    }
    g_server = std::move(server);
    {
        std::lock_guard<std::mutex> keyLock(g_mutex);
        g_forwardKey = key;
    }
    port = listening;
    ORKA_LOG_INFO(kLogger, "Protocol server listens on 127.0.0.1:%d", listening);
    return true;
}

// Holds g_serverMutex until the worker pools are joined. A handler must therefore not call Stop,
// Start or the connection counts below: it would wait for the mutex while Stop waits for it.
void NetworkCommSvr::Stop()
{
    std::lock_guard<std::mutex> lock(g_serverMutex);
    // Raised before g_running falls, so that whoever sees the server not running during this call
    // can already see that it is stopping.
    g_stopping = true;
    g_running = false;
    if (g_server) {
        g_server->Stop();
        g_server.reset();
        ORKA_LOG_INFO(kLogger, "Protocol server stopped");
    }
    {
        std::lock_guard<std::mutex> keyLock(g_mutex);
        g_forwardKey.clear();
    }
    // Comes after the workers have ended: a login still in progress on one of them could otherwise
    // open a session after the table was emptied.
    CSessionTable::Instance().EndAll();
    g_stopping = false;
}

std::string NetworkCommSvr::ForwardKey()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_forwardKey;
}

bool NetworkCommSvr::IsRunning() { return g_running.load(); }

bool NetworkCommSvr::IsStopping() { return g_stopping.load(); }

// A running server keeps the copy that Start gave it, so its connection limits and pool sizes
// change only at the next Start.
void NetworkCommSvr::SetLimits(const NetworkCommLimits& limits)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_limits = limits;
}

NetworkCommLimits NetworkCommSvr::Limits()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_limits;
}

// The counters are read one after another while others may be raising them, so the result is not a
// snapshot of a single moment.
RefusalCounts NetworkCommSvr::Refusals()
{
    RefusalCounts counts;
    counts.badRequest = g_counters.badRequest;
    counts.notLoggedIn = g_counters.notLoggedIn;
    counts.noRight = g_counters.noRight;
    counts.notFound = g_counters.notFound;
    counts.notSupported = g_counters.notSupported;
    counts.tooLarge = g_counters.tooLarge;
    counts.tooManyConnections = g_counters.tooManyConnections;
    counts.evicted = g_counters.evicted;
    counts.tooManyRequests = g_counters.tooManyRequests;
    counts.timedOut = g_counters.timedOut;
    counts.abandoned = g_counters.abandoned;
    counts.conflict = g_counters.conflict;
    return counts;
}

std::size_t NetworkCommSvr::OpenConnections()
{
    std::lock_guard<std::mutex> lock(g_serverMutex);
    return g_server ? g_server->OpenConnections() : 0;
}

std::size_t NetworkCommSvr::ConnectionsAtWork()
{
    std::lock_guard<std::mutex> lock(g_serverMutex);
    return g_server ? g_server->ConnectionsAtWork() : 0;
}

std::size_t NetworkCommSvr::QueuedLogins()
{
    std::lock_guard<std::mutex> lock(g_serverMutex);
    return g_server ? g_server->QueuedLogins() : 0;
}

// Returns -1 so that a caller can fill the pair and leave in one return statement.
int CClientSession::Refuse(int* pair, int category, int code)
{
    pair[0] = category;
    pair[1] = code;
    return -1;
}

// The old session ends before the new attempt, so a failed login leaves this client with no
// session at all.
int CClientSession::Login(const std::string& name, const std::string& password, security::XmlLoginResult* result,
                          int* pair, const std::string& clientAddress)
{
    Logout();
    return details::Login(name, password, clientAddress, result, pair, m_token);
}

void CClientSession::Logout()
{
    // The token is empty after a logout or a failed login, which makes a repeated Logout do
    // nothing.
    if (!m_token.empty())
        CSessionTable::Instance().End(m_token);
    m_token.clear();
}

} // namespace networkcomm
