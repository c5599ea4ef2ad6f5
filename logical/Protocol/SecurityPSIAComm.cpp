#include "logical/Protocol/SecurityPSIAComm.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>

#include "Base/TimeUtil.h"
#include "NetworkComm/PsiaID.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/Permission.h"
#include "logical/Protocol/ProtocolCommon.h"

namespace orka6300 {

using namespace networkcomm::security;
using networkcomm::userpermission::XmlCameraIdList;
using networkcomm::userpermission::XmlDevice;
using networkcomm::userpermission::XmlDeviceList;
using networkcomm::userpermission::XmlUserPermission;

// ---- login throttle ------------------------------------------------------------

namespace {
// A flood of made-up names or addresses must not grow the tables without bound.
const std::size_t kMaxTracked = 16384;
// Stored user names are cut to this length, so longer texts name the same user.
const std::size_t kMaxNameKey = 256;
// Longer than any written address (an IPv6 one with its zone).
const std::size_t kMaxAddressKey = 64;
const std::int64_t kForgetAfterMs = 15 * 60 * 1000;
// Failures of a name from anywhere before its attempts from unknown addresses wait.
const int kNameFreeFailures = 3;
// Addresses a name logged in from: kept this long after the last login, the
// newest few of each name.
const std::int64_t kTrustForMs = 30LL * 24 * 60 * 60 * 1000;
const std::size_t kMaxTrustedPerName = 8;
const std::size_t kMaxTrusted = 4096;
const int kMaxFailures = 64;

std::string NameKey(const std::string& name) { return name.substr(0, kMaxNameKey); }

std::int64_t DelayFor(int failures, std::chrono::milliseconds first, std::chrono::milliseconds max)
{
    std::chrono::milliseconds delay = first;
    for (int i = 1; i < failures && delay < max; ++i)
        delay *= 2;
    return (delay < max ? delay : max).count();
}

// Rounded up to whole milliseconds already: waiting the returned time is enough.
std::chrono::milliseconds Until(std::int64_t then, std::int64_t now)
{
    return std::chrono::milliseconds(then > now ? then - now : 0);
}

bool RunOut(std::int64_t nextAllowedMs, std::int64_t now) { return nextAllowedMs + kForgetAfterMs < now; }

// The failures an entry still counts: none once forgotten.
template <typename Entry>
int LiveFailures(const Entry& entry, std::int64_t now)
{
    return RunOut(entry.nextAllowedMs, now) ? 0 : entry.failures;
}

// Counts one more failure for the key in a table held to kMaxTracked entries.
// A full table forgets what has run out and then its lowest quarter by
// failures (the oldest first among equals), so a flood of one-off names or
// addresses does not push out the count of one guessed again and again.
template <typename Table>
typename Table::mapped_type& CountFailure(Table& table, const typename Table::key_type& key, std::int64_t now)
{
    if (table.size() >= kMaxTracked && table.find(key) == table.end()) {
        std::vector<typename Table::iterator> kept;
        kept.reserve(table.size());
        for (auto it = table.begin(); it != table.end();) {
            if (RunOut(it->second.nextAllowedMs, now))
                it = table.erase(it);
            else
                kept.push_back(it++);
        }
        const std::size_t keep = kMaxTracked / 4 * 3;
        if (kept.size() > keep) {
            const auto lower = [](typename Table::iterator a, typename Table::iterator b) {
                return std::make_pair(a->second.failures, a->second.nextAllowedMs) <
                       std::make_pair(b->second.failures, b->second.nextAllowedMs);
            };
            const auto cut = kept.begin() + static_cast<std::ptrdiff_t>(kept.size() - keep);
            std::nth_element(kept.begin(), cut, kept.end(), lower);
            for (auto it = kept.begin(); it != cut; ++it)
                table.erase(*it);
        }
    }
    auto& entry = table[key];
    entry.failures = std::min(LiveFailures(entry, now), kMaxFailures - 1) + 1;
    return entry;
}

// The form an address is counted by: an IPv6 one as its /64, IPv4 as
// written; a text that is no address as it is (cut short).
std::string AddressKey(const std::string& address)
{
    // A zone names the interface, not another host.
    const std::string host = address.substr(0, std::min(address.find('%'), kMaxAddressKey));
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return host;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) != 1)
        return address.substr(0, kMaxAddressKey);
    char text[INET6_ADDRSTRLEN] = {};
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::memcpy(&v4, &v6.s6_addr[12], sizeof v4);
        inet_ntop(AF_INET, &v4, text, sizeof text);
        return text;
    }
    std::memset(&v6.s6_addr[8], 0, 8);
    inet_ntop(AF_INET6, &v6, text, sizeof text);
    return std::string(text) + "/64";
}
} // namespace

CLoginThrottle::CLoginThrottle(std::chrono::milliseconds firstDelay, std::chrono::milliseconds maxDelay)
    : m_firstDelay(firstDelay), m_maxDelay(maxDelay)
{}

void CLoginThrottle::SetDelays(std::chrono::milliseconds firstDelay, std::chrono::milliseconds maxDelay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_firstDelay = firstDelay;
    m_maxDelay = maxDelay;
    m_entries.clear();
    m_names.clear();
    m_trusted.clear();
}

bool CLoginThrottle::TrustedLocked(const Key& key, std::int64_t now) const
{
    const auto it = m_trusted.find(key);
    return it != m_trusted.end() && now - it->second < kTrustForMs;
}

bool CLoginThrottle::TryBegin(const std::string& name, const std::string& address,
                              std::chrono::milliseconds& retryAfter)
{
    const Key key(NameKey(name), AddressKey(address));
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_inFlight.count(key) != 0) {
        // The one being checked decides when the next may come; about a second.
        retryAfter = std::chrono::seconds(1);
        return false;
    }
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    const auto it = m_entries.find(key);
    if (it != m_entries.end() && now < it->second.nextAllowedMs) {
        retryAfter = Until(it->second.nextAllowedMs, now);
        return false;
    }
    const bool heldByName = !TrustedLocked(key, now);
    if (heldByName) {
        const auto named = m_names.find(key.first);
        const int failures = named == m_names.end() ? 0 : LiveFailures(named->second, now);
        const int inFlight = HeldInFlightLocked(key.first);
        // Attempts being checked count as failures to come: many addresses at
        // once get no more checks than one after another.
        if (failures > 0 && failures + inFlight >= kNameFreeFailures) {
            if (inFlight > 0) {
                retryAfter = std::chrono::seconds(1);
                return false;
            }
            if (now < named->second.nextAllowedMs) {
                retryAfter = Until(named->second.nextAllowedMs, now);
                return false;
            }
        }
    }
    m_inFlight.emplace(key, heldByName);
    return true;
}

int CLoginThrottle::HeldInFlightLocked(const std::string& name) const
{
    int held = 0;
    for (auto it = m_inFlight.lower_bound(Key(name, std::string())); it != m_inFlight.end() && it->first.first == name;
         ++it)
        held += it->second ? 1 : 0;
    return held;
}

void CLoginThrottle::Failed(const std::string& name, const std::string& address)
{
    const Key key(NameKey(name), AddressKey(address));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inFlight.erase(key);
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    Entry& entry = CountFailure(m_entries, key, now);
    entry.nextAllowedMs = now + DelayFor(entry.failures, m_firstDelay, m_maxDelay);
    Entry& named = CountFailure(m_names, key.first, now);
    named.nextAllowedMs = named.failures < kNameFreeFailures
                              ? now
                              : now + DelayFor(named.failures - kNameFreeFailures + 1, m_firstDelay, m_maxDelay);
}

void CLoginThrottle::Succeeded(const std::string& name, const std::string& address)
{
    const Key key(NameKey(name), AddressKey(address));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inFlight.erase(key);
    m_entries.erase(key);
    // The name's count stays: the owner's logins must not give a guesser elsewhere fresh tries.
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    m_trusted[key] = now;
    // The newest few of the name, the newest of all; never the one just made.
    const auto oldestOf = [&key](auto first, auto last) {
        auto oldest = last;
        for (auto it = first; it != last; ++it)
            if (it->first != key && (oldest == last || it->second < oldest->second))
                oldest = it;
        return oldest;
    };
    const auto first = m_trusted.lower_bound(Key(key.first, std::string()));
    auto last = first;
    std::size_t ofName = 0;
    for (; last != m_trusted.end() && last->first.first == key.first; ++last)
        ++ofName;
    if (ofName > kMaxTrustedPerName)
        m_trusted.erase(oldestOf(first, last));
    if (m_trusted.size() > kMaxTrusted) {
        for (auto it = m_trusted.begin(); it != m_trusted.end();) {
            if (now - it->second >= kTrustForMs)
                it = m_trusted.erase(it);
            else
                ++it;
        }
        if (m_trusted.size() > kMaxTrusted)
            m_trusted.erase(oldestOf(m_trusted.begin(), m_trusted.end()));
    }
}

CLoginThrottle::Sizes CLoginThrottle::TableSizes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Sizes sizes;
    sizes.pairs = m_entries.size();
    sizes.names = m_names.size();
    sizes.trusted = m_trusted.size();
    return sizes;
}

std::chrono::milliseconds CLoginThrottle::PendingDelay(const std::string& name, const std::string& address) const
{
    const Key key(NameKey(name), AddressKey(address));
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::int64_t now = Base::TimeUtil::SteadyMs();
    std::int64_t until = now;
    const auto it = m_entries.find(key);
    if (it != m_entries.end())
        until = std::max(until, it->second.nextAllowedMs);
    const auto named = m_names.find(key.first);
    if (named != m_names.end() && LiveFailures(named->second, now) >= kNameFreeFailures && !TrustedLocked(key, now))
        until = std::max(until, named->second.nextAllowedMs);
    return Until(until, now);
}

CLoginThrottle& GetLoginThrottle()
{
    static CLoginThrottle throttle(std::chrono::milliseconds(500), std::chrono::seconds(30));
    return throttle;
}

// ---- permission XML ---------------------------------------------------------------

namespace {

struct CameraListPlace
{
    int type;
    XmlCameraIdList XmlUserPermission::*list;
};

const CameraListPlace kCameraLists[] = {
    {Permission::Preview, &XmlUserPermission::preview},
    {Permission::PTZControl, &XmlUserPermission::ptzControl},
    {Permission::Snapshot, &XmlUserPermission::snapshot},
    {Permission::Record, &XmlUserPermission::record},
    {Permission::CameraConfig, &XmlUserPermission::cameraConfig},
    {Permission::RemotePlayback, &XmlUserPermission::remotePlayback},
    {Permission::RemoteDownload, &XmlUserPermission::remoteDownload},
    {Permission::RemoteRecord, &XmlUserPermission::remoteRecord},
    {Permission::VoiceTalk, &XmlUserPermission::voiceTalk},
    {Permission::SyncTime, &XmlUserPermission::syncTime},
    {Permission::BackupLocalSnapshot, &XmlUserPermission::backupLocalSnapshot},
    {Permission::BackupLocalRecord, &XmlUserPermission::backupLocalRecord},
};

struct FlagPlace
{
    int type;
    networkcomm::XmlIntegerElement XmlUserPermission::*flag;
};

const FlagPlace kFlags[] = {
    {Permission::SendEmail, &XmlUserPermission::sendEmail},
    {Permission::OperateTVWall, &XmlUserPermission::operateTVWall},
    {Permission::DeviceManagement, &XmlUserPermission::deviceManagement},
    {Permission::GroupManagement, &XmlUserPermission::groupManagement},
    {Permission::StreamMediaServerManagement, &XmlUserPermission::streamMediaManagement},
    {Permission::NVRManagement, &XmlUserPermission::nvrManagement},
    {Permission::DecoderManagement, &XmlUserPermission::decoderManagement},
    {Permission::MatrixManagement, &XmlUserPermission::matrixManagement},
    {Permission::AlarmHostManagement, &XmlUserPermission::alarmHostManagement},
    {Permission::CloseSoftware, &XmlUserPermission::closeSoftware},
    {Permission::LocalParamSettings, &XmlUserPermission::localParamSettings},
    {Permission::EMapConfig, &XmlUserPermission::emapConfig},
    {Permission::TVWallConfig, &XmlUserPermission::tvWallConfig},
    {Permission::ImportExportConfig, &XmlUserPermission::importExportConfig},
    {Permission::SetRecordSchedule, &XmlUserPermission::recordSchedule},
    {Permission::UserManagement, &XmlUserPermission::userManagement},
    {Permission::EventConfig, &XmlUserPermission::eventConfig},
    {Permission::Reserved500, &XmlUserPermission::reserved500},
    {Permission::Reserved501, &XmlUserPermission::reserved501},
};

// A PsiaID number that fits an int; -1 otherwise.
int IDNumber(const networkcomm::PsiaID& id)
{
    return id.IsValid() && id.Number() <= static_cast<unsigned>(INT_MAX) ? static_cast<int>(id.Number()) : -1;
}

void ReadDevices(const XmlDeviceList& list, int type, std::vector<UserPermissionInfo>& permissions)
{
    std::vector<const XmlDevice*> devices;
    list.Get(devices);
    for (const XmlDevice* device : devices) {
        const networkcomm::PsiaID id(device->device.Data());
        const long long value = device->value.Data();
        if (IDNumber(id) != -1 && value >= INT_MIN && value <= INT_MAX)
            permissions.emplace_back(type, IDNumber(id), static_cast<int>(value), id.Text());
    }
}

void FillUser(XmlUser& xml, const UserInfo& user, const std::vector<UserPermissionInfo>& permissions)
{
    xml.userID.SetData(EntityIDString(user.ID));
    xml.name.SetData(user.Name);
    xml.password.SetData(std::string()); // never handed out
    xml.role.SetData(user.Role);
    PermissionsToXml(permissions, xml.permission);
}

bool Allowed(const networkcomm::RequestContext& context, int* pair, UserInfo* caller = nullptr)
{
    return CheckCaller(context, Permission::UserManagement, pair, caller);
}

CUserConfig* Users() { return GetConfigManager()->GetUserConfig(); }

bool NoRight(int* pair)
{
    FailWith(pair, ProtocolError::kNoRightCategory, ProtocolError::kNoRightCode);
    return false;
}

// The rights as they come back through the XML: those without a place in
// it are dropped, as a change through the protocol drops them.
std::vector<UserPermissionInfo> AsInXml(const std::vector<UserPermissionInfo>& permissions)
{
    XmlUserPermission xml;
    PermissionsToXml(permissions, xml);
    std::vector<UserPermissionInfo> read;
    PermissionsFromXml(xml, read);
    return read;
}

bool MayModify(const UserInfo& caller, int targetID, int role, const std::vector<UserPermissionInfo>& permissions,
               int* pair)
{
    UserInfo target;
    std::vector<UserPermissionInfo> stored;
    if (!Users()->GetUserInfoWithPermissions(target, stored, targetID))
        return true; // answered as not found on the GUI thread
    return MayModifyUser(caller, target, AsInXml(stored), role, permissions) || NoRight(pair);
}

bool MayDelete(const UserInfo& caller, int targetID, int* pair)
{
    UserInfo target;
    if (!Users()->GetUserInfo(target, targetID))
        return true;
    return MayDeleteUser(caller, target) || NoRight(pair);
}

} // namespace

void PermissionsToXml(const std::vector<UserPermissionInfo>& permissions, XmlUserPermission& xml)
{
    for (const UserPermissionInfo& p : permissions) {
        bool placed = false;
        for (const CameraListPlace& place : kCameraLists) {
            if (place.type == p.PermissionType) {
                (xml.*place.list).Add(networkcomm::PsiaID(static_cast<unsigned>(p.IParam)).ToString());
                placed = true;
                break;
            }
        }
        if (placed)
            continue;
        if (p.PermissionType == Permission::DeviceParamConfig || p.PermissionType == Permission::Broadcast) {
            XmlDeviceList& list = p.PermissionType == Permission::DeviceParamConfig
                                      ? static_cast<XmlDeviceList&>(xml.deviceParamConfig)
                                      : static_cast<XmlDeviceList&>(xml.broadcast);
            list.Add(p.IParam2, networkcomm::PsiaID::ToString(static_cast<unsigned>(p.IParam), p.SParam));
            continue;
        }
        for (const FlagPlace& place : kFlags) {
            if (place.type == p.PermissionType) {
                (xml.*place.flag).SetData(1);
                break;
            }
        }
    }
}

void PermissionsFromXml(const XmlUserPermission& xml, std::vector<UserPermissionInfo>& permissions)
{
    permissions.clear();
    for (const CameraListPlace& place : kCameraLists) {
        std::vector<std::string> ids;
        (xml.*place.list).Get(ids);
        for (const std::string& text : ids) {
            const networkcomm::PsiaID id(text);
            if (IDNumber(id) != -1)
                permissions.emplace_back(place.type, IDNumber(id), -1, id.Text());
        }
    }
    ReadDevices(xml.deviceParamConfig, Permission::DeviceParamConfig, permissions);
    ReadDevices(xml.broadcast, Permission::Broadcast, permissions);
    for (const FlagPlace& place : kFlags)
        if ((xml.*place.flag).Data() != 0)
            permissions.emplace_back(place.type, -1, -1, std::string());
}

// ---- requests ---------------------------------------------------------------------

int CSecurityPSIAComm::Login(const std::string& name, const std::string& password, const std::string& clientAddress,
                             XmlLoginResult* result, int* pair)
{
    CLoginThrottle& throttle = GetLoginThrottle();
    std::chrono::milliseconds retryAfter(0);
    if (!throttle.TryBegin(name, clientAddress, retryAfter)) {
        // Answered at once, no password checked: a guesser holds no worker.
        result->statusCode.SetData(429);
        result->statusText.SetData("Too Many Requests");
        result->retryAfterSeconds.SetData((retryAfter.count() + 999) / 1000);
        return FailWith(pair, networkcomm::kTooManyRequestsCategory, networkcomm::kTooManyRequestsCode);
    }
    int userID = -1;
    std::uint64_t stamp = 0;
    if (Users()->CheckPassword(userID, name, password, &stamp)) {
        throttle.Succeeded(name, clientAddress);
        result->statusCode.SetData(200);
        result->statusText.SetData("OK");
        result->userID.SetData(userID);
        result->sessionStamp.SetData(static_cast<long long>(stamp));
        return 0;
    }
    throttle.Failed(name, clientAddress);
    result->statusCode.SetData(401);
    result->statusText.SetData("Unauthorized");
    return FailWith(pair, 0, 526);
}

int CSecurityPSIAComm::GetUserList(Ctx context, Path, XmlUserList* users, int* pair)
{
    if (!Allowed(context, pair))
        return -1;
    std::vector<UserInfo> infos;
    std::vector<std::vector<UserPermissionInfo>> permissions;
    Users()->GetUserInfoListWithPermissions(infos, permissions);
    for (std::size_t i = 0; i < infos.size(); ++i) {
        XmlUser xml;
        FillUser(xml, infos[i], i < permissions.size() ? permissions[i] : std::vector<UserPermissionInfo>());
        users->Add(std::move(xml));
    }
    return 0;
}

int CSecurityPSIAComm::PutUserList(Ctx, Path, const XmlUserList&, int* pair) { return Unsupported(pair); }

int CSecurityPSIAComm::PostUser(Ctx context, Path, const XmlUser& user, std::string* newID, int* pair)
{
    UserInfo caller;
    int role;
    if (!Allowed(context, pair, &caller) || !ReadRanged(user.role.Data(), INT_MIN, INT_MAX, role, pair))
        return -1;
    std::vector<UserPermissionInfo> permissions;
    PermissionsFromXml(user.permission, permissions);
    if (!MayCreateUser(caller, role, permissions))
        return FailWith(pair, ProtocolError::kNoRightCategory, ProtocolError::kNoRightCode);
    Base::CScopedRefptr<CCreateUserInterrupted> request(
        new CCreateUserInterrupted(user.name.Data(), user.password.Data(), role, permissions));
    return PerformCreate(request, &INetworkDataHub::CreateUser, newID, pair);
}

int CSecurityPSIAComm::DeleteUserList(Ctx, Path, int* pair) { return Unsupported(pair); }

int CSecurityPSIAComm::GetUser(Ctx context, Path, const std::string& userID, XmlUser* user, int* pair)
{
    if (!Allowed(context, pair))
        return -1;
    UserInfo info;
    std::vector<UserPermissionInfo> permissions;
    if (!Users()->GetUserInfoWithPermissions(info, permissions, PsiaNumber(userID)))
        return FailWith(pair, 0, 525);
    FillUser(*user, info, permissions);
    return 0;
}

int CSecurityPSIAComm::PutUser(Ctx context, Path, const std::string& userID, const XmlUser& user, int* pair)
{
    UserInfo caller;
    int role;
    if (!Allowed(context, pair, &caller) || !ReadRanged(user.role.Data(), INT_MIN, INT_MAX, role, pair))
        return -1;
    std::vector<UserPermissionInfo> permissions;
    PermissionsFromXml(user.permission, permissions);
    if (!MayModify(caller, PsiaNumber(userID), role, permissions, pair))
        return -1;
    Base::CScopedRefptr<CModifyUserInterrupted> request(
        new CModifyUserInterrupted(PsiaNumber(userID), user.name.Data(), user.password.Data(), role, permissions));
    return PerformChange(request, &INetworkDataHub::ModifyUser, pair);
}

int CSecurityPSIAComm::DeleteUser(Ctx context, Path, const std::string& userID, int* pair)
{
    UserInfo caller;
    if (!Allowed(context, pair, &caller) || !MayDelete(caller, PsiaNumber(userID), pair))
        return -1;
    Base::CScopedRefptr<CDeleteUserInterrupted> request(new CDeleteUserInterrupted(PsiaNumber(userID)));
    return PerformChange(request, &INetworkDataHub::DeleteUser, pair);
}

} // namespace orka6300
