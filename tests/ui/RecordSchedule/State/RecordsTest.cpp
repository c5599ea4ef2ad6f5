// The records the record schedule page carries: copies take every field.

#include <gtest/gtest.h>

#include "ui/RecordSchedule/State/StreamServerRecord.h"

namespace {

// One camera is filled with values that mostly differ from one another, then copied once by
// construction and once by assignment, so a dropped or swapped field shows up in either copy.
TEST(PageRecords, CopiesTakeEveryField)
{
    DeviceLoginInfo login;
    login.loginMode = 3;
    login.address = "10.1.2.3";
    login.port = 8000;
    login.userName = "admin";
    login.password = "secret";
    login.resolveID = "DS-0001";
    const ElementStructBase base("pid-7", 11, 12, "Recorder", 0, 4, login, 13, "SN0013", "10.1.2.3", 8001, 2);
    orka6300::CameraStruct camera(base, GroupIdName(21, "Lobby"), 31, "Door", 41, 1, 5, 1, 2, true, true);
    // Set apart from the constructor call, and before either copy is made, so both have to carry
    // it over.
    camera.isSubsystem = true;

    const orka6300::CameraStruct copied(camera);
    orka6300::CameraStruct assigned;
    assigned = camera;
    // The braced list needs a single element type: &copied is already a pointer to const,
    // &assigned is not, so the cast makes the two agree.
    for (const orka6300::CameraStruct* c : {&copied, static_cast<const orka6300::CameraStruct*>(&assigned)}) {
        EXPECT_EQ("pid-7", c->pid);
        EXPECT_TRUE(c->isSubsystem);
        EXPECT_EQ(11, c->deviceID);
        EXPECT_EQ(12, c->loginID);
        EXPECT_EQ("Recorder", c->deviceName);
        EXPECT_EQ(0, c->deviceCategory);
        EXPECT_EQ(4, c->deviceSubValue);
        EXPECT_EQ(13, c->deviceNumber);
        EXPECT_EQ("SN0013", c->deviceText);
        EXPECT_EQ("10.1.2.3", c->deviceAddress);
        EXPECT_EQ(8001, c->deviceWord);
        EXPECT_EQ(2, c->deviceOption);
        EXPECT_EQ(login, c->loginInfo);
        EXPECT_EQ(21, c->group.groupID);
        EXPECT_EQ("Lobby", c->group.groupName);
        EXPECT_EQ(31, c->cameraID);
        EXPECT_EQ("Door", c->cameraName);
        EXPECT_EQ(41, c->channelID);
        EXPECT_EQ(1, c->channelType);
        EXPECT_EQ(5, c->channelNo);
        EXPECT_EQ(1, c->streamType);
        EXPECT_EQ(2, c->protocolType);
        EXPECT_TRUE(c->enabled);
        EXPECT_TRUE(c->online);
    }
    DeviceLoginInfo other;
    other = login;
    // Password and resolveID are compared by themselves too, so the check does not rest on
    // operator== alone.
    EXPECT_EQ("secret", other.password);
    EXPECT_EQ("DS-0001", other.resolveID);
    EXPECT_EQ(login, other);

    // A fresh record has ID -1, not 0, with port and protocol at 0.
    const StreamServerRecord none;
    EXPECT_EQ(-1, none.ID);
    EXPECT_EQ(0, none.port);
    EXPECT_EQ(0, none.protocol);
    StreamServerRecord relay;
    relay.ID = 2;
    relay.name = "Relay";
    relay.address = "10.9.9.9";
    relay.port = 554;
    relay.protocol = 1;
    // Assigned over a default record, so -1, 0 and 0 have to become 2, 554 and 1.
    StreamServerRecord held;
    held = relay;
    EXPECT_EQ(2, held.ID);
    EXPECT_EQ("Relay", held.name);
    EXPECT_EQ("10.9.9.9", held.address);
    EXPECT_EQ(554, held.port);
    EXPECT_EQ(1, held.protocol);
}

} // namespace
