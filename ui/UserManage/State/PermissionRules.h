#pragma once

// The rules of the permission trees as plain functions over permission
// lists: which records a type is held on in this installation, how a query
// matches a list, what checking or unchecking a type grants or takes away,
// and the permissions a new user of a role starts with.
//
// Keys of a record: a channel right (types 1 to 99) {type, camera ID, -1, ""};
// a device right (100, 101) {type, device ID, device category, plug-in ID};
// right 100 on a sub-system element of a cascading server {100, element ID,
// element type, element's identifier string}; any other type a global right
// {type, -1, -1, ""}.

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QList>

#include "logical/Common/SystemDBStruct.h"

namespace Orka6300 {

using PermissionList = std::vector<orka6300::UserPermissionInfo>;

bool IsChannelRight(int type);
bool IsDeviceRight(int type);

// One object a device right is held on: a device, or a sub-system element
// of the cascading server listed before it.
struct PermissionObject
{
    int id = -1;
    int category = -1; // the device category, or the element's type
    std::string pid;   // the plug-in ID, or the element's identifier string
    bool subsystemElement = false;
};

// What rights are held on in this installation: the cameras of the groups
// in group order, and the devices in device order, each cascading server
// followed by its sub-system elements.
struct PermissionObjects
{
    std::vector<int> cameraIds;
    std::vector<PermissionObject> devices;
};

// A permission list with its look-ups: the matching rule, a query matches a
// record when the types are equal and either the query's IParam is -1 (any
// record of the type) or IParam, IParam2 and SParam are all equal. Keeps the
// records in their order.
class CPermissionSet
{
public:
    CPermissionSet() = default;
    explicit CPermissionSet(const PermissionList& list) { Assign(list); }

    void Assign(const PermissionList& list);
    const PermissionList& List() const { return m_list; }
    bool Matches(int type, int iParam, int iParam2, const std::string& sParam) const;
    bool Matches(const orka6300::UserPermissionInfo& query) const;
    bool HoldsType(int type) const;
    // Appends the record unless the set matches it already (for a global
    // right, any record of its type); true when appended.
    bool Add(const orka6300::UserPermissionInfo& record);
    // Erases the first record equal in all four fields; true when erased.
    bool Remove(const orka6300::UserPermissionInfo& record);
    // Remove for each record in turn, in one pass; how many were erased.
    int RemoveEach(const PermissionList& records);
    // The records of the type, in order.
    PermissionList OfType(int type) const;

private:
    struct KeyHash
    {
        std::size_t operator()(const orka6300::UserPermissionInfo& p) const;
    };
    struct KeyEqual
    {
        bool operator()(const orka6300::UserPermissionInfo& a, const orka6300::UserPermissionInfo& b) const
        {
            return a == b;
        }
    };

    PermissionList m_list;
    std::unordered_multiset<orka6300::UserPermissionInfo, KeyHash, KeyEqual> m_keys;
    std::unordered_map<int, int> m_typeCounts;
};

// Every record the type can be held on here: per camera, per device (for 100
// with the sub-system elements), or once.
PermissionList RecordsOfType(int type, const PermissionObjects& objects);
// Every record of the types, in type order.
PermissionList AllPermissions(const QList<int>& types, const PermissionObjects& objects);
// The records of the type that a holder of `grantable` may give or take away.
PermissionList GrantableRecords(int type, const PermissionObjects& objects, const CPermissionSet& grantable);
// What a new user of the role starts with: an administrator every listed
// type on every object, anybody else nothing.
PermissionList DefaultPermissions(int role, const QList<int>& listedTypes, const PermissionObjects& objects);

// Keeps a list in line with the device families an installation supports,
// told by whether the trees list a type: the management type of a listed
// family is added once when missing (-1, -1, ""), that of an unlisted one
// removed; "Operate TVwall" and "TVwall Parameter Configuration" come and go
// together with decoders or matrices. True when the list changed.
bool ApplyListedManagementTypes(PermissionList& list, const std::function<bool(int type)>& listed);

} // namespace Orka6300
