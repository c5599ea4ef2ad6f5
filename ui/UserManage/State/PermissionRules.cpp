/*
 * Turns permission types and the objects of an installation into permission records, and keeps
 * such records in a set that can be searched quickly. CPermissionSet holds an ordered list
 * together with a key index and a count for each type, so its questions need no walk through the
 * list. RecordsOfType decides the shape of a record for each kind of right; AllPermissions,
 * GrantableRecords and DefaultPermissions build on it. ApplyListedManagementTypes instead adjusts
 * a plain list to the types that are listed.
 */
#include "ui/UserManage/State/PermissionRules.h"

#include <algorithm>

#include "logical/Config/Permission.h"

namespace Orka6300 {

using orka6300::UserPermissionInfo;
namespace Permission = orka6300::Permission;

namespace {

// The two -1 values and the empty text mean that the right is bound to no object.
UserPermissionInfo Global(int type) { return UserPermissionInfo(type, -1, -1, std::string()); }

bool ListHolds(const PermissionList& list, int type)
{
    return std::any_of(list.begin(), list.end(),
                       [type](const UserPermissionInfo& p) { return p.PermissionType == type; });
}

void RemoveType(PermissionList& list, int type)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [type](const UserPermissionInfo& p) { return p.PermissionType == type; }),
               list.end());
}

} // namespace

// Both ends belong to the range: 1 and 99 are channel rights, 0 and 100 are not.
bool IsChannelRight(int type) { return type >= 1 && type <= 99; }

bool IsDeviceRight(int type) { return type == Permission::DeviceParamConfig || type == Permission::Broadcast; }

// ---- CPermissionSet ----

std::size_t CPermissionSet::KeyHash::operator()(const UserPermissionInfo& p) const
{
    // Records that KeyEqual takes as equal must hash alike, so a change to the fields compared
    // there has to be made here too. The shifts make the order of the fields count.
    std::size_t h = std::hash<int>()(p.PermissionType);
    for (std::size_t part :
         {std::hash<int>()(p.IParam), std::hash<int>()(p.IParam2), std::hash<std::string>()(p.SParam)})
        h ^= part + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

void CPermissionSet::Assign(const PermissionList& list)
{
    // The list, the keys and the counts describe the same records. Every method that changes one
    // must change all three, or HoldsType and Matches would contradict the list.
    m_list = list;
    m_keys.clear();
    m_typeCounts.clear();
    m_keys.reserve(list.size());
    for (const UserPermissionInfo& p : m_list) {
        m_keys.insert(p);
        ++m_typeCounts[p.PermissionType];
    }
}

bool CPermissionSet::HoldsType(int type) const
{
    auto it = m_typeCounts.find(type);
    // A count that Remove has brought down to 0 keeps its entry, so finding the type is not
    // enough.
    return it != m_typeCounts.end() && it->second > 0;
}

bool CPermissionSet::Matches(int type, int iParam, int iParam2, const std::string& sParam) const
{
    // -1 works as a wildcard. If a right is held on camera 4 only, a query with -1 is true, with 4
    // true and with 7 false.
    if (iParam == -1)
        return HoldsType(type);
    return m_keys.count(UserPermissionInfo(type, iParam, iParam2, sParam)) > 0;
}

bool CPermissionSet::Matches(const UserPermissionInfo& query) const
{
    return Matches(query.PermissionType, query.IParam, query.IParam2, query.SParam);
}

bool CPermissionSet::Add(const UserPermissionInfo& record)
{
    // Because of the wildcard, a record with iParam -1 is refused as soon as the type is held on
    // any object.
    if (Matches(record))
        return false;
    m_list.push_back(record);
    m_keys.insert(record);
    ++m_typeCounts[record.PermissionType];
    return true;
}

bool CPermissionSet::Remove(const UserPermissionInfo& record)
{
    // Looks for an equal record, without the wildcard of Matches, and removes the first one found.
    auto it = std::find(m_list.begin(), m_list.end(), record);
    if (it == m_list.end())
        return false;
    m_list.erase(it);
    m_keys.erase(m_keys.find(record));
    --m_typeCounts[record.PermissionType];
    return true;
}

int CPermissionSet::RemoveEach(const PermissionList& records)
{
    // Each entry pays for one removal. With A, B, B held and B, C given, the first B goes, A and
    // the second B stay in order, C is ignored and the result is 1.
    std::unordered_multiset<UserPermissionInfo, KeyHash, KeyEqual> pending(records.begin(), records.end());
    int removed = 0;
    PermissionList kept;
    kept.reserve(m_list.size());
    for (UserPermissionInfo& p : m_list) {
        auto it = pending.find(p);
        if (it == pending.end()) {
            kept.push_back(std::move(p));
            continue;
        }
        pending.erase(it);
        // The record is still whole here, since only kept ones are moved from, so its key can be
        // looked up.
        m_keys.erase(m_keys.find(p));
        --m_typeCounts[p.PermissionType];
        ++removed;
    }
    m_list.swap(kept);
    return removed;
}

PermissionList CPermissionSet::OfType(int type) const
{
    PermissionList records;
    for (const UserPermissionInfo& p : m_list)
        if (p.PermissionType == type)
            records.push_back(p);
    return records;
}

// ---- Records ----

PermissionList RecordsOfType(int type, const PermissionObjects& objects)
{
    PermissionList records;
    if (IsChannelRight(type)) {
        records.reserve(objects.cameraIds.size());
        for (int id : objects.cameraIds)
            records.emplace_back(type, id, -1, std::string());
    } else if (IsDeviceRight(type)) {
        // Sub-system elements count for DeviceParamConfig only. A server with two elements gives
        // three records for that right and one for Broadcast.
        for (const PermissionObject& object : objects.devices)
            if (!object.subsystemElement || type == Permission::DeviceParamConfig)
                records.emplace_back(type, object.id, object.category, object.pid);
    } else {
        records.push_back(Global(type));
    }
    return records;
}

PermissionList AllPermissions(const QList<int>& types, const PermissionObjects& objects)
{
    PermissionList all;
    for (int type : types) {
        PermissionList records = RecordsOfType(type, objects);
        all.insert(all.end(), records.begin(), records.end());
    }
    return all;
}

PermissionList GrantableRecords(int type, const PermissionObjects& objects, const CPermissionSet& grantable)
{
    PermissionList records = RecordsOfType(type, objects);
    // A right bound to no object stays if its type is grantable at all, while an object's record
    // needs that same object: of cameras 1, 2 and 3, only 2 remains if only 2 is grantable.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&grantable](const UserPermissionInfo& p) { return !grantable.Matches(p); }),
                  records.end());
    return records;
}

PermissionList DefaultPermissions(int role, const QList<int>& listedTypes, const PermissionObjects& objects)
{
    if (role != orka6300::UserRole::Administrator)
        return PermissionList();
    return AllPermissions(listedTypes, objects);
}

// Returns true only if the list was changed. With the same answers from listed, a second call
// finds nothing to do and returns false.
bool ApplyListedManagementTypes(PermissionList& list, const std::function<bool(int type)>& listed)
{
    bool changed = false;
    for (int type : {Permission::DeviceManagement, Permission::DecoderManagement, Permission::MatrixManagement,
                     Permission::NVRManagement, Permission::StreamMediaServerManagement}) {
        const bool held = ListHolds(list, type);
        if (listed(type) && !held) {
            list.push_back(Global(type));
            changed = true;
        } else if (!listed(type) && held) {
            // Removes every record of the type, including any that are bound to an object.
            RemoveType(list, type);
            changed = true;
        }
    }
    // The TV wall's pair follows "Operate TVwall"; its configuration right alone stays as it is.
    const bool tvWall = ListHolds(list, Permission::OperateTVWall);
    if (listed(Permission::OperateTVWall) && !tvWall) {
        list.push_back(Global(Permission::OperateTVWall));
        // The configuration right may already be held by itself, and a second record of it is
        // avoided.
        if (!ListHolds(list, Permission::TVWallConfig))
            list.push_back(Global(Permission::TVWallConfig));
        changed = true;
    } else if (!listed(Permission::OperateTVWall) && tvWall) {
        RemoveType(list, Permission::OperateTVWall);
        RemoveType(list, Permission::TVWallConfig);
        changed = true;
    }
    return changed;
}

} // namespace Orka6300
