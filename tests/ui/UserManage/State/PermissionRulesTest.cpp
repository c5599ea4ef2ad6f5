/*
 * Exercises the permission rules on plain data: a set that matches, adds and removes records, and
 * the functions that expand a type into records for an installation. The expansion tests share one
 * small installation, and expected lists are compared in order, so a change of ordering fails as
 * surely as a missing record. The last test applies a changing set of supported device families to
 * one list, each step starting from the result of the one before.
 */
#include <gtest/gtest.h>

#include <set>

#include "logical/Config/Permission.h"
#include "ui/UserManage/State/PermissionRules.h"

using namespace Orka6300;
using orka6300::UserPermissionInfo;
namespace Permission = orka6300::Permission;

namespace {

// Shortens the expected lists. The defaults, -1 and an empty string, stand for unused parts, so
// P(type) alone is a global right tied to no object.
UserPermissionInfo P(int type, int i = -1, int i2 = -1, const std::string& s = std::string())
{
    return UserPermissionInfo(type, i, i2, s);
}

// Two cameras, an encoding device, a storage server and a cascading server
// with one sub-system board.
PermissionObjects Installation()
{
    PermissionObjects objects;
    objects.cameraIds = {11, 12};
    // The two numbers and the name reappear in that order in device records: {7, 2, "nvr", false}
    // becomes P(100, 7, 2, "nvr"). The flag marks the board, which some types leave out.
    objects.devices = {{1, 0, "enc", false}, {7, 2, "nvr", false}, {3, 4, "cas", false}, {30, 5, "board", true}};
    return objects;
}

TEST(PermissionRulesTest, MatchingRule)
{
    const CPermissionSet set(
        {P(Permission::Preview, 11), P(Permission::DeviceParamConfig, 1, 0, "enc"), P(Permission::UserManagement)});
    EXPECT_TRUE(set.Matches(Permission::Preview, 11, -1, ""));
    EXPECT_FALSE(set.Matches(Permission::Preview, 12, -1, ""));
    EXPECT_TRUE(set.Matches(Permission::Preview, -1, -1, "")); // -1: any record of the type
    EXPECT_TRUE(set.Matches(Permission::DeviceParamConfig, 1, 0, "enc"));
    EXPECT_FALSE(set.Matches(Permission::DeviceParamConfig, 1, 0, "ENC")); // byte for byte
    EXPECT_FALSE(set.Matches(Permission::DeviceParamConfig, 1, 1, "enc"));
    EXPECT_TRUE(set.Matches(Permission::UserManagement, -1, -1, ""));
    EXPECT_FALSE(set.Matches(Permission::SendEmail, -1, -1, ""));
}

TEST(PermissionRulesTest, AddAndRemoveKeepOrderAndCounts)
{
    CPermissionSet set({P(Permission::Preview, 11)});
    // A duplicate is refused and reported with false, so the list checked below holds 11 once.
    EXPECT_FALSE(set.Add(P(Permission::Preview, 11)));
    EXPECT_TRUE(set.Add(P(Permission::Preview, 12)));
    EXPECT_TRUE(set.Add(P(Permission::SendEmail)));
    EXPECT_FALSE(set.Add(P(Permission::SendEmail))); // a global right once
    EXPECT_EQ(set.List(),
              (PermissionList{P(Permission::Preview, 11), P(Permission::Preview, 12), P(Permission::SendEmail)}));

    EXPECT_FALSE(set.Remove(P(Permission::Preview, 13)));
    EXPECT_TRUE(set.Remove(P(Permission::Preview, 11)));
    // Removing camera 11 leaves camera 12, so the type is still held; it stops being held only
    // when its last record goes.
    EXPECT_TRUE(set.HoldsType(Permission::Preview));
    // Returns how many records were really removed: 12 is present and 99 is not, giving 1.
    EXPECT_EQ(set.RemoveEach({P(Permission::Preview, 12), P(Permission::Preview, 99)}), 1);
    EXPECT_FALSE(set.HoldsType(Permission::Preview));
    EXPECT_FALSE(set.Matches(Permission::Preview, 12, -1, ""));
    EXPECT_EQ(set.List(), PermissionList{P(Permission::SendEmail)});
}

TEST(PermissionRulesTest, RecordsOfEachKindOfType)
{
    const PermissionObjects objects = Installation();
    EXPECT_EQ(RecordsOfType(Permission::Preview, objects),
              (PermissionList{P(Permission::Preview, 11), P(Permission::Preview, 12)}));
    // Device parameters: every device, the board after its server.
    EXPECT_EQ(RecordsOfType(Permission::DeviceParamConfig, objects),
              (PermissionList{P(100, 1, 0, "enc"), P(100, 7, 2, "nvr"), P(100, 3, 4, "cas"), P(100, 30, 5, "board")}));
    // Broadcast: every device, no board.
    EXPECT_EQ(RecordsOfType(Permission::Broadcast, objects),
              (PermissionList{P(101, 1, 0, "enc"), P(101, 7, 2, "nvr"), P(101, 3, 4, "cas")}));
    // A type not tied to cameras or devices gives a single global record, whatever the
    // installation contains.
    EXPECT_EQ(RecordsOfType(Permission::EventConfig, objects), PermissionList{P(Permission::EventConfig)});
}

// Checking a type grants what the granter holds of it, nothing else.
TEST(PermissionRulesTest, GrantableRecordsFollowTheGranter)
{
    const PermissionObjects objects = Installation();
    // Camera 55 is held but not part of the installation, and camera 11 is installed but not held.
    // Only 12 is both, so only 12 can be granted.
    const CPermissionSet granter(
        {P(Permission::Preview, 12), P(Permission::Preview, 55), P(100, 30, 5, "board"), P(Permission::SendEmail)});
    EXPECT_EQ(GrantableRecords(Permission::Preview, objects, granter), PermissionList{P(Permission::Preview, 12)});
    EXPECT_EQ(GrantableRecords(Permission::DeviceParamConfig, objects, granter),
              PermissionList{P(100, 30, 5, "board")});
    EXPECT_EQ(GrantableRecords(Permission::SendEmail, objects, granter), PermissionList{P(Permission::SendEmail)});
    // The cameras exist, but the granter holds no Snapshot record, so the result is empty rather
    // than a fallback to all cameras.
    EXPECT_TRUE(GrantableRecords(Permission::Snapshot, objects, granter).empty());
}

TEST(PermissionRulesTest, DefaultPermissions)
{
    const PermissionObjects objects = Installation();
    // The result follows this order of types, and within a type the order of the objects.
    const QList<int> listed = {Permission::Preview, Permission::Broadcast, Permission::GroupManagement};
    const PermissionList admin = DefaultPermissions(orka6300::UserRole::Administrator, listed, objects);
    // The literals 1 and 101 are the values of Preview and Broadcast. The board is absent because
    // Broadcast skips it.
    EXPECT_EQ(admin, (PermissionList{P(1, 11), P(1, 12), P(101, 1, 0, "enc"), P(101, 7, 2, "nvr"), P(101, 3, 4, "cas"),
                                     P(Permission::GroupManagement)}));
    EXPECT_EQ(AllPermissions(listed, objects), admin);
    // Only the administrator starts with records; the other two roles get an empty list from the
    // same input.
    EXPECT_TRUE(DefaultPermissions(orka6300::UserRole::Operator, listed, objects).empty());
    EXPECT_TRUE(DefaultPermissions(orka6300::UserRole::SuperUser, listed, objects).empty());
}

// The management types follow the supported device families; the TV wall
// pair comes and goes together, its configuration right alone stays.
TEST(PermissionRulesTest, ManagementTypesFollowTheSupportedFamilies)
{
    std::set<int> supported;
    // Captures the set by reference, so assigning to supported changes the answers without
    // rebuilding the lambda. The two TV wall types count as listed when either decoders or
    // matrices are supported.
    const auto listed = [&supported](int type) {
        return type == Permission::OperateTVWall || type == Permission::TVWallConfig
                   ? supported.count(Permission::DecoderManagement) + supported.count(Permission::MatrixManagement) > 0
                   : supported.count(type) > 0;
    };
    // Preview is not a management type and must survive every step; NVRManagement is not supported
    // and must be dropped by the first.
    PermissionList list = {P(Permission::Preview, 11), P(Permission::NVRManagement)};
    supported = {Permission::DeviceManagement, Permission::DecoderManagement};
    EXPECT_TRUE(ApplyListedManagementTypes(list, listed));
    EXPECT_EQ(list, (PermissionList{P(Permission::Preview, 11), P(Permission::DeviceManagement),
                                    P(Permission::DecoderManagement), P(Permission::OperateTVWall),
                                    P(Permission::TVWallConfig)}));
    // A second run with the same families finds nothing to change and returns false, so the result
    // tells a caller whether the list was altered.
    EXPECT_FALSE(ApplyListedManagementTypes(list, listed));

    supported = {Permission::DeviceManagement, Permission::MatrixManagement};
    // Asserts rather than expects, because the steps below continue from this list and would mean
    // nothing if it had not changed.
    ASSERT_TRUE(ApplyListedManagementTypes(list, listed));
    // The decoder right goes and the matrix right is appended at the end. The TV wall pair keeps
    // its place, since one supporting family has replaced the other.
    EXPECT_EQ(list,
              (PermissionList{P(Permission::Preview, 11), P(Permission::DeviceManagement), P(Permission::OperateTVWall),
                              P(Permission::TVWallConfig), P(Permission::MatrixManagement)}));

    supported = {Permission::DeviceManagement};
    ASSERT_TRUE(ApplyListedManagementTypes(list, listed));
    // With neither decoders nor matrices left, both TV wall rights go together with the matrix
    // right.
    EXPECT_EQ(list, (PermissionList{P(Permission::Preview, 11), P(Permission::DeviceManagement)}));

    PermissionList configOnly = {P(Permission::TVWallConfig)};
    supported = {Permission::DecoderManagement};
    ASSERT_TRUE(ApplyListedManagementTypes(configOnly, listed)); // 304 and the pair come, 403 once
    EXPECT_EQ(configOnly, (PermissionList{P(Permission::TVWallConfig), P(Permission::DecoderManagement),
                                          P(Permission::OperateTVWall)}));
    // The configuration right is held without its partner here, so no supported family is no
    // reason to remove it and the call reports no change.
    configOnly = {P(Permission::TVWallConfig)};
    supported = {};
    EXPECT_FALSE(ApplyListedManagementTypes(configOnly, listed));
}

} // namespace
