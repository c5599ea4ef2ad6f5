// The login record's defaults and conversions, and the rule that decides
// when a changed storage server keeps its stored password and logs in again.

#include <gtest/gtest.h>

#include <QList>

#include "ui/ServerManagement/State/ServerRecords.h"

using namespace ServerManagement;

namespace {

// The login a changed record is compared with. Its loginMode 0 is what AddModeAddress converts to,
// so a record in that mode with the same address, port and user names the same destination.
DeviceLoginInfo Stored()
{
    DeviceLoginInfo login;
    login.loginMode = 0;
    login.address = "10.0.0.5";
    login.port = 8000;
    login.userName = "admin";
    login.password = "Stored#1";
    return login;
}

// The nick is fixed because it plays no part in the destination. A row passes an empty password to
// say that none was typed.
DEVICE_LOGIN_INFO Record(int addMode, const QString& address, quint16 port, const QString& user,
                         const QString& password, const QString& serial = QString())
{
    DEVICE_LOGIN_INFO record;
    record.addMode = addMode;
    record.nickName = "NVR";
    record.address = address;
    record.port = port;
    record.userName = user;
    record.password = password;
    record.deviceSerial = serial;
    return record;
}

TEST(ServerRecordsTest, DefaultsAndCopiesCarryEveryField)
{
    DEVICE_LOGIN_INFO record;
    EXPECT_FALSE(record.reserved);
    EXPECT_EQ(record.port, 8000);
    EXPECT_EQ(record.reservedValue, 0);
    EXPECT_EQ(record.serverID, 0);
    EXPECT_TRUE(record.nickName.isEmpty() && record.address.isEmpty() && record.password.isEmpty());

    record.reserved = true;
    record.reservedValue = 7;
    record.endAddress = "10.0.0.9";
    record.serialNumber = "SN1";
    // The record is copied into the list, so these checks read the copy. They cover fields the
    // dialogs' tests barely touch, which a hand-written copy could drop unnoticed.
    QList<DEVICE_LOGIN_INFO> list{record};
    EXPECT_TRUE(list[0].reserved);
    EXPECT_EQ(list[0].reservedValue, 7);
    EXPECT_EQ(list[0].endAddress, "10.0.0.9");
    EXPECT_EQ(list[0].serialNumber, "SN1");
}

// Add modes and login modes are numbered separately: address and range both become login mode 0,
// and an IP server becomes 2 with the device serial as its resolveID. Two add modes share 0, so a
// login mode alone cannot tell that a server came from a range.
TEST(ServerRecordsTest, ConvertsBetweenTheRecordsByTheModeTable)
{
    const DeviceLoginInfo byAddress = ToDeviceLoginInfo(Record(AddModeAddress, "nvr.example", 8001, "u", " p "));
    EXPECT_EQ(byAddress.loginMode, 0);
    EXPECT_EQ(byAddress.address, "nvr.example");
    EXPECT_EQ(byAddress.port, 8001);
    EXPECT_EQ(byAddress.password, " p ");
    const DeviceLoginInfo byServer = ToDeviceLoginInfo(Record(AddModeIPServer, "10.1.1.1", 7071, "u", "p", "SN-9"));
    EXPECT_EQ(byServer.loginMode, 2);
    EXPECT_EQ(byServer.resolveID, "SN-9");
    EXPECT_EQ(ToDeviceLoginInfo(Record(AddModeRange, "10.1.1.1", 8000, "u", "p")).loginMode, 0);

    // The record starts with a mode and a password of its own, so the checks can tell what the
    // fill overwrites, what it clears and what it leaves alone.
    DEVICE_LOGIN_INFO read;
    read.addMode = 7;
    read.password = "left over";
    DeviceLoginInfo login = Stored();
    login.loginMode = 3; // names no add mode: the record keeps its own
    FillFromServer(read, "East", login, 12);
    EXPECT_EQ(read.addMode, 7);
    EXPECT_EQ(read.nickName, "East");
    EXPECT_EQ(read.address, "10.0.0.5");
    EXPECT_EQ(read.serverID, 12);
    EXPECT_TRUE(read.password.isEmpty()) << "a stored password is never handed out";
    // The same record is filled again, still with mode 7; a login mode the table knows now
    // replaces it.
    login.loginMode = 2;
    FillFromServer(read, "East", login, 12);
    EXPECT_EQ(read.addMode, AddModeIPServer);
}

// With the password left empty, an unchanged destination keeps the stored one and a changed
// address, port, user or mode is refused. A typed password is always accepted here, and
// loginChanged then tells whether the server must log in again: true for a new password or
// address, false when everything typed matches the stored login.
TEST(ServerRecordsTest, AChangeKeepsTheStoredPasswordOnlyForTheSameDestination)
{
    const struct
    {
        const char* name;
        DEVICE_LOGIN_INFO record;
        bool refused;
        bool loginChanged;
        const char* password;
    } cases[] = {
        {"name only", Record(AddModeAddress, "10.0.0.5", 8000, "admin", ""), false, false, "Stored#1"},
        {"same password typed", Record(AddModeAddress, "10.0.0.5", 8000, "admin", "Stored#1"), false, false,
         "Stored#1"},
        {"new password", Record(AddModeAddress, "10.0.0.5", 8000, "admin", "New#2"), false, true, "New#2"},
        {"new address without password", Record(AddModeAddress, "10.0.0.6", 8000, "admin", ""), true, false, ""},
        {"new port without password", Record(AddModeAddress, "10.0.0.5", 8001, "admin", ""), true, false, ""},
        {"new user without password", Record(AddModeAddress, "10.0.0.5", 8000, "root", ""), true, false, ""},
        {"new mode without password", Record(AddModeIPServer, "10.0.0.5", 8000, "admin", ""), true, false, ""},
        {"new address with password", Record(AddModeAddress, "10.0.0.6", 8000, "admin", "New#2"), false, true, "New#2"},
        {"only the mode, password typed", Record(AddModeIPServer, "10.0.0.5", 8000, "admin", "Stored#1"), false, false,
         "Stored#1"},
    };
    for (const auto& c : cases) {
        const ServerChange change = PlanServerChange(Stored(), c.record);
        EXPECT_EQ(change.refused, c.refused) << c.name;
        // A refused plan is judged by its flag alone, so the loginChanged and password columns of
        // those rows are not compared.
        if (c.refused)
            continue;
        EXPECT_EQ(change.loginChanged, c.loginChanged) << c.name;
        EXPECT_EQ(change.login.password, c.password) << c.name;
    }
    // The plan's login takes the new mode, 2 for an IP server, although loginChanged is false for
    // this same record. Code that looks only at that flag would miss the change.
    EXPECT_EQ(
        PlanServerChange(Stored(), Record(AddModeIPServer, "10.0.0.5", 8000, "admin", "Stored#1")).login.loginMode, 2);
}

} // namespace
