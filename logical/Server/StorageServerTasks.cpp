/*
 * Runs storage-server logins, logouts and alarm channel openings as tasks and routes the results
 * to the installed sink. The Apply functions then pass a result to its server, or close the login
 * or channel it carries when the server is gone. Responsibility for an open login or channel thus
 * moves along with the result, and the stage that finds no taker has to close it.
 */
#include "logical/Server/StorageServerTasks.h"

#include <mutex>

#include "VexNetSDK/VexNetSDK.h"
#include "logical/Server/LogicalWorkThread.h"
#include "logical/Server/StorageServer.h"
#include "logical/Server/StorageServerDevice.h"
#include "logical/Server/StorageServerManager.h"

namespace orka6300 {

namespace {

// Guards g_sink and is held through a whole delivery, so a sink must not call
// SetStorageServerResultSink from inside one: std::mutex is not recursive.
std::mutex g_sinkMutex;
IStorageServerResultSink* g_sink = nullptr;

// Runs the delivery under the sink mutex so the sink cannot go away during
// it; false when no sink is installed.
template <class Deliver>
bool WithSink(Deliver deliver)
{
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    if (g_sink == nullptr)
        return false;
    deliver(g_sink);
    return true;
}

void CloseAlarmChannel(int handle)
{
    if (handle != -1)
        VEX_CloseAlarmChan_V30(handle);
}

} // namespace

void SetStorageServerResultSink(IStorageServerResultSink* sink)
{
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = sink;
}

void CloseSurplusLogin(int loginID)
{
    if (loginID == -1)
        return;
    if (!GetLogicalWorkThread()->PostTask(new details::CLogoutTask(loginID)))
        VEX_Logout_V30(loginID);
}

// A failed or empty result goes to a valid server too; for one that is gone it is simply dropped,
// because CloseSurplusLogin ignores -1.
void ApplyStorageServerLogin(const Base::CScopedRefptr<CStorageServer>& server, const StorageServerLoginData& result,
                             bool forced)
{
    if (server && server->IsValid())
        server->OnLoginResult(result, forced);
    else
        CloseSurplusLogin(result.loginID);
}

// State data holds nothing open on the device, so it needs no clean-up when the server is gone.
void ApplyStorageServerStateData(int serverID, const StorageServerStateData& result, bool forced)
{
    Base::CScopedRefptr<CStorageServer> server = GetStorageServerManager()->GetStorageServer(serverID);
    if (server)
        server->OnStateData(result, forced);
}

void ApplyStorageServerGuard(int serverID, const StorageServerGuard& result)
{
    Base::CScopedRefptr<CStorageServer> server = GetStorageServerManager()->GetStorageServer(serverID);
    if (server)
        server->OnGuardResult(result.handle);
    else
        CloseAlarmChannel(result.handle);
}

namespace details {

CLoginTask::CLoginTask(const Base::CScopedRefptr<CStorageServer>& server, bool forced)
    : m_server(server), m_forced(forced)
{}

CLoginTask::~CLoginTask() = default;

void CLoginTask::Run()
{
    // Every task answers, so the server's count of queued logins falls again;
    // a server that is deleted or logged in already gets an empty result.
    StorageServerLoginData result;
    if (m_server && m_server->IsValid() && !m_server->IsLogin())
        StorageServerSDKLogin(result, m_server->GetLoginInfo());
    // A login that was not attempted is delivered with login ID -1 and both codes 0, so IsFailed
    // is false for it; only the ID shows that there is no login.
    const bool delivered =
        WithSink([&](IStorageServerResultSink* sink) { sink->DeliverStorageServerLogin(m_server, result, m_forced); });
    if (!delivered && result.loginID != -1)
        VEX_Logout_V30(result.loginID);
}

void CLogoutTask::Run() { VEX_Logout_V30(m_loginID); }

void CStorageServerGuardTask::Run()
{
    StorageServerGuard result;
    StorageServerSetupAlarmChan(result, m_loginID);
    // A failed opening is delivered as well, with handle -1 and its codes.
    const bool delivered =
        WithSink([&](IStorageServerResultSink* sink) { sink->DeliverStorageServerGuard(m_serverID, result); });
    if (!delivered)
        CloseAlarmChannel(result.handle);
}

} // namespace details
} // namespace orka6300
