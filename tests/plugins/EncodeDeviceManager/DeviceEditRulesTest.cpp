// The device form's checks: what a new or changed device may be, against
// the devices there are, and the row that is stored.

#include <gtest/gtest.h>

#include "DeviceEditRules.h"

namespace {

using namespace orka6300::EncodeDevice;

// Passes form input as typed to CheckDeviceEdit with a device list and an ID, then looks at both
// the verdict and the row it fills. The helper builds the stored devices that the tests share, one
// each for IPv4, IPv6 and a host name. An ID of -1 means a new device, compared with all of them;
// an ID from the list means a change to that device. The address functions are also tested alone,
// and the duplicate cases depend on the same matching of different spellings.
DeviceRow Device(int id, const char* name, const char* address, int port, const char* user, const char* password)
{
    DeviceRow row;
    row.id = id;
    row.name = name;
    row.loginInfo.address = address;
    row.loginInfo.port = static_cast<std::uint16_t>(port);
    row.loginInfo.userName = user;
    row.loginInfo.password = password;
    return row;
}

// Port and user are the same throughout, while the passwords differ, so a kept password shows
// which device it came from.
const std::vector<DeviceRow> kDevices = {Device(1, "Recorder", "10.0.0.1", 8000, "admin", "pw1"),
                                         Device(2, "Camera", "fd00::2", 8000, "admin", "pw2"),
                                         Device(3, "Gate", "gate.example", 8000, "admin", "pw3")};

TEST(DeviceEditRulesTest, AddressesOfEveryKindAndOnlyThose)
{
    for (const char* good : {"10.0.0.9", "fd00::9", "::1", "cam-9.site.example", "localhost", "a"})
        EXPECT_TRUE(IsDeviceAddress(good)) << good;
    for (const char* bad : {"", "10.0.0.300", "1.2.3", "-cam.example", "cam-.example", "cam..example", "cam.example.",
                            "cam_9", "cam 9", "fd00::zz", "10.0.0.1:8000"})
        EXPECT_FALSE(IsDeviceAddress(bad)) << bad;
    // Two spellings of one IPv6 address: letter case and a written-out zero group make no
    // difference.
    EXPECT_TRUE(SameAddress("FD00:0::2", "fd00::2"));
    EXPECT_TRUE(SameAddress("Gate.Example", "gate.example"));
    EXPECT_FALSE(SameAddress("10.0.0.1", "10.0.0.01x"));
}

TEST(DeviceEditRulesTest, NewDevicesAreCheckedAgainstTheOthers)
{
    const struct
    {
        DeviceEdit edit;
        EditCheck check;
    } cases[] = {
        {{"  ", "10.0.0.9", "8000", "admin", "pw"}, EditCheck::EmptyName},
        {{std::string(65, 'n'), "10.0.0.9", "8000", "admin", "pw"}, EditCheck::NameTooLong},
        {{"Recorder", "10.0.0.9", "8000", "admin", "pw"}, EditCheck::DuplicateName},
        {{"New", "10.0.0.300", "8000", "admin", "pw"}, EditCheck::BadAddress},
        {{"New", "10.0.0.9", "0", "admin", "pw"}, EditCheck::BadPort},
        {{"New", "10.0.0.9", "65536", "admin", "pw"}, EditCheck::BadPort},
        {{"New", "10.0.0.9", "", "admin", "pw"}, EditCheck::BadPort},
        {{"New", "10.0.0.9", "8000", " ", "pw"}, EditCheck::EmptyUserName},
        {{"New", "10.0.0.9", "8000", "admin", ""}, EditCheck::EmptyPassword},
        {{"New", "10.0.0.1", "8000", "admin", "pw"}, EditCheck::DuplicateAddress},
        {{"New", "FD00:0:0::2", "8000", "admin", "pw"}, EditCheck::DuplicateAddress},
        {{"New", "GATE.example", "8000", "other", "pw"}, EditCheck::DuplicateAddress},
        {{"New", "10.0.0.1", "8001", "admin", "pw"}, EditCheck::Passed},
        {{"recorder", "10.0.0.9", "65535", "admin", "pw"}, EditCheck::Passed},
    };
    for (const auto& c : cases) {
        DeviceRow row;
        // 99 is neither -1 nor a stored ID, so any write to the row shows.
        row.id = 99;
        EXPECT_EQ(CheckDeviceEdit(c.edit, kDevices, -1, row), c.check) << c.edit.name << " " << c.edit.address;
        if (c.check != EditCheck::Passed) {
            EXPECT_EQ(row.id, 99) << "nothing filled on a refusal";
        }
    }

    DeviceRow row;
    // The outer spaces go from the name, address and user name, but stay in the password, where
    // they may be part of it.
    ASSERT_EQ(CheckDeviceEdit({" Lobby Cam ", " cam-9.site.example ", "8080", " viewer ", " p w "}, kDevices, -1, row),
              EditCheck::Passed);
    EXPECT_EQ(row.id, -1);
    EXPECT_EQ(row.name, "Lobby Cam");
    EXPECT_EQ(row.loginInfo.address, "cam-9.site.example");
    EXPECT_EQ(row.loginInfo.port, 8080);
    EXPECT_EQ(row.loginInfo.userName, "viewer");
    EXPECT_EQ(row.loginInfo.password, " p w ") << "a password is taken as typed";
}

// A change keeps its own name and address free; an empty password keeps the
// stored one only for the same destination.
TEST(DeviceEditRulesTest, ChangesKeepTheStoredPasswordOnlyForTheSameDestination)
{
    DeviceRow row;
    ASSERT_EQ(CheckDeviceEdit({"Recorder 2", "10.0.0.1", "8000", "admin", ""}, kDevices, 1, row), EditCheck::Passed);
    EXPECT_EQ(row.id, 1);
    EXPECT_EQ(row.name, "Recorder 2");
    EXPECT_EQ(row.loginInfo.password, "pw1");

    ASSERT_EQ(CheckDeviceEdit({"Recorder", "10.0.0.1", "8000", "admin", "new"}, kDevices, 1, row), EditCheck::Passed);
    EXPECT_EQ(row.loginInfo.password, "new");

    // Each edit changes one part of the destination: address, port or user. Keeping "pw1" here
    // would send it to another host or account.
    for (const DeviceEdit& moved : {DeviceEdit{"Recorder", "10.0.0.7", "8000", "admin", ""},
                                    DeviceEdit{"Recorder", "10.0.0.1", "8001", "admin", ""},
                                    DeviceEdit{"Recorder", "10.0.0.1", "8000", "other", ""}}) {
        // The row still holds "new" from the check above, which would spoil the test for an empty
        // password.
        row = DeviceRow();
        EXPECT_EQ(CheckDeviceEdit(moved, kDevices, 1, row), EditCheck::PasswordNeeded) << moved.address;
        EXPECT_TRUE(row.loginInfo.password.empty());
    }
    EXPECT_EQ(CheckDeviceEdit({"Recorder", "10.0.0.7", "8000", "admin", "pw7"}, kDevices, 1, row), EditCheck::Passed);
    EXPECT_EQ(CheckDeviceEdit({"Camera", "10.0.0.1", "8000", "admin", ""}, kDevices, 1, row), EditCheck::DuplicateName);
    // The typed password rules out PasswordNeeded, leaving the clash with device 2 as the reason.
    EXPECT_EQ(CheckDeviceEdit({"Recorder", "fd00::2", "8000", "admin", "x"}, kDevices, 1, row),
              EditCheck::DuplicateAddress);
}

} // namespace
