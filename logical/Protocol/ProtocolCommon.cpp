/*
 * Checks what a peer sends, and lets a protocol thread wait for a change that the GUI thread
 * performs. The state of a request settles the race between the two: BeginPerform claims it for
 * the performing side, Abandon for the waiting side, and the first to get the mutex wins. The
 * checks fill pair and return false on failure, so handlers can chain them.
 */
#include "logical/Protocol/ProtocolCommon.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>

#include "NetworkComm/PsiaID.h"
#include "logical/Config/ConfigManager.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"

namespace orka6300 {

// Both numbers change under one lock, so GetError cannot pair the category of one error with the
// code of another.
void CRequestInterrupted::SetError(int category, int code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_category = category;
    m_code = code;
}

void CRequestInterrupted::GetError(int& category, int& code) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    category = m_category;
    code = m_code;
}

// False tells the performing side to leave the request alone, because its caller has given up on
// it.
bool CRequestInterrupted::BeginPerform()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state == Abandoned)
        return false;
    m_state = Performing;
    return true;
}

// False means the work has begun and cannot be called back; the caller must then wait for its
// outcome.
bool CRequestInterrupted::Abandon()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state == Performing)
        return false;
    m_state = Abandoned;
    return true;
}

namespace {
std::atomic<int> g_timeoutMs(30000);
} // namespace

bool ParseEntityID(const std::string& text, int& id, int* pair)
{
    const networkcomm::PsiaID psia(text);
    // The upper bound keeps the cast below in range: 2147483648 is refused, as it does not fit an
    // int.
    if (!psia.IsValid() || !psia.Text().empty() || psia.Number() > static_cast<unsigned>(INT_MAX)) {
        FailWith(pair, ProtocolError::kBadIDCategory, ProtocolError::kBadIDCode);
        return false;
    }
    id = static_cast<int>(psia.Number());
    return true;
}

int PsiaNumber(const std::string& text) { return static_cast<int>(networkcomm::PsiaID(text).Number()); }

std::string EntityIDString(int id) { return networkcomm::PsiaID(static_cast<unsigned>(id)).ToString(); }

bool ReadRanged(long long value, long long low, long long high, int& out, int* pair)
{
    if (value < low || value > high) {
        FailWith(pair, 0, 3);
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool CheckCaller(const networkcomm::RequestContext& context, int right, int* pair, UserInfo* callerOut)
{
    const networkcomm::CallerIdentity& caller = context.caller;
    UserInfo user;
    // The session holds only as long as what it authenticated: the same
    // account (IDs are given out again) with the same password, role and rights.
    if (!caller.loggedIn || !GetConfigManager()->GetUserConfig()->GetSessionUser(
                                user, caller.userID, static_cast<std::uint64_t>(caller.sessionStamp))) {
        FailWith(pair, ProtocolError::kNotLoggedInCategory, ProtocolError::kNotLoggedInCode);
        return false;
    }
    // The two -1 and the empty string ask for the right as such, tied to no camera or device, in
    // the form PermissionsFromXml gives flag rights.
    if (!HoldsPermission(user, right, -1, -1, std::string())) {
        FailWith(pair, ProtocolError::kNoRightCategory, ProtocolError::kNoRightCode);
        return false;
    }
    // Written only on success; a refused call leaves the record as it was.
    if (callerOut != nullptr)
        *callerOut = user;
    return true;
}

void SetRequestTimeout(int ms) { g_timeoutMs = ms; }

int GetRequestTimeout() { return g_timeoutMs.load(); }

INetworkDataHub* GetRequestHub() { return GetDeviceManagerPluginRegistry()->GetNetworkDataHub(); }

bool WaitForRequest(CRequestInterrupted& request, int* pair)
{
    // In slices, so that a stopping server need not wait for a busy GUI thread.
    const int kSliceMs = 50;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(GetRequestTimeout());
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // With a time-out of 120 ms the slices are about 50, 50 and 20. A slice under 50 was the
        // rest of the time, so the loop ends after it. A deadline already past gives 0, which
        // still looks once.
        const int slice = static_cast<int>(std::max<long long>(0, std::min<long long>(left.count(), kSliceMs)));
        if (request.TimedWait(slice))
            return true;
        if (slice < kSliceMs || networkcomm::NetworkCommSvr::IsStopping())
            break;
    }
    if (request.Abandon()) {
        FailWith(pair, ProtocolError::kTimeoutCategory, ProtocolError::kTimeoutCode);
        return false;
    }
    // The GUI thread took it just now; its answer is the true one.
    request.Wait();
    return true;
}

} // namespace orka6300
