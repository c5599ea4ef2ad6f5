#include "NetworkComm/NetworkCommSvr.h"

#include <atomic>
#include <mutex>

namespace networkcomm {

namespace {

std::atomic<bool> g_running(false);
std::mutex g_mutex;
groups::GroupsInter* g_groups = nullptr;
security::SecurityInter* g_security = nullptr;
devices::storage::StorageInter* g_storage = nullptr;
devices::streammedia::StreamMediaInter* g_streamMedia = nullptr;

template <class T>
void Store(T*& slot, T* handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    slot = handler;
}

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

bool NetworkCommSvr::Start(int& /*port*/)
{
    g_running = true;
    return true;
}

void NetworkCommSvr::Stop()
{
    g_running = false;
}

bool NetworkCommSvr::IsRunning()
{
    return g_running.load();
}

int CClientSession::Refuse(int* pair, int category, int code)
{
    pair[0] = category;
    pair[1] = code;
    return -1;
}

int CClientSession::Login(const std::string& name, const std::string& password, security::XmlLoginResult* result,
                          int* pair)
{
    m_context.caller = CallerIdentity();
    if (!NetworkCommSvr::IsRunning())
        return Refuse(pair, kNotRunningCategory, kNotRunningCode);
    security::SecurityInter* handler = details::RegisteredSecurity();
    if (handler == nullptr)
        return Refuse(pair, kNotSupportedCategory, kNotSupportedCode);
    const int rc = handler->Login(name, password, result, pair);
    if (rc == 0 && result->statusCode.Data() == 200) {
        m_context.caller.loggedIn = true;
        m_context.caller.userID = static_cast<int>(result->userID.Data());
        m_context.caller.userName = name;
        m_context.caller.sessionStamp = result->sessionStamp.Data();
    }
    return rc;
}

} // namespace networkcomm
