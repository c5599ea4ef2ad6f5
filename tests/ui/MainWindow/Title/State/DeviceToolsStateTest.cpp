// The broadcast list's identity rule and entries, the retry tick's choice,
// the notification outcomes and the arm dialog's changes.

#include <gtest/gtest.h>

#include "FakeToolDevice.h"
#include "ui/MainWindow/Title/State/DeviceToolsState.h"

using namespace Orka6300;

TEST(DeviceToolsStateTest, OneBroadcastDeviceIsOneAddressAndType)
{
    FakeToolDevice recorder(1, "10.0.0.1", 0);
    const struct
    {
        FakeToolDevice other;
        bool same;
    } cases[] = {
        {FakeToolDevice(2, "10.0.0.1", 0), true}, // another object, port and ID: the same device
        {FakeToolDevice(1, "10.0.0.1", 1), false},
        {FakeToolDevice(1, "10.0.0.10", 0), false},
        {FakeToolDevice(1, "10.0.0.", 0), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSameBroadcastDevice(&recorder, &c.other), c.same) << c.other.address;
        BroadcastList list;
        SetBroadcastEntry(list, &recorder, true, 5);
        EXPECT_EQ(ContainsBroadcastDevice(list, &c.other), c.same) << c.other.address;
    }
    EXPECT_FALSE(IsSameBroadcastDevice(&recorder, nullptr));
    EXPECT_FALSE(IsSameBroadcastDevice(nullptr, nullptr));
}

// A device's entry is replaced and moved to the end; taking it returns it
// with its handle, and the entry still answers once its object is gone.
TEST(DeviceToolsStateTest, EntriesAreReplacedMovedAndTaken)
{
    FakeToolDevice a(1, "10.0.0.1"), b(2, "10.0.0.2"), aAgain(3, "10.0.0.1");
    BroadcastList list;
    SetBroadcastEntry(list, &a, false, -1);
    SetBroadcastEntry(list, &b, true, 7);
    SetBroadcastEntry(list, &aAgain, true, 9);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].device, &b);
    EXPECT_EQ(list[1].device, &aAgain);
    EXPECT_EQ(list[1].handle, 9);
    EXPECT_EQ(list[1].deviceID, 3);

    const BroadcastList taken = TakeBroadcastEntries(list, &a);
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken[0].handle, 9);
    EXPECT_EQ(list.size(), 1);
    EXPECT_TRUE(TakeBroadcastEntries(list, &a).isEmpty());
    SetBroadcastEntry(list, nullptr, true, 1);
    EXPECT_EQ(list.size(), 1);

    // Only a logged-in device with an open handle still receives.
    BroadcastDeviceInfo entry;
    entry.handle = 4;
    EXPECT_TRUE(HoldsBroadcastHandle(entry, 0));
    EXPECT_FALSE(HoldsBroadcastHandle(entry, -1));
    entry.handle = -1;
    EXPECT_FALSE(HoldsBroadcastHandle(entry, 3));
}

// A tick stops the audio with an empty list or without the data controller;
// otherwise it restarts, in list order, the listed devices that do not
// receive, are still there (as the object there is now) and are allowed.
TEST(DeviceToolsStateTest, ATickRetriesOnlyWhatItMay)
{
    FakeToolDevice receiving(1, "10.0.0.1"), waiting(2, "10.0.0.2"), gone(3, "10.0.0.3"), refused(4, "10.0.0.4");
    FakeToolDevice waitingNow(12, "10.0.0.2"), refusedNow(14, "10.0.0.4"), other(5, "10.0.0.5");
    BroadcastList list;
    SetBroadcastEntry(list, &receiving, true, 3);
    SetBroadcastEntry(list, &refused, false, -1);
    SetBroadcastEntry(list, &gone, false, -1);
    SetBroadcastEntry(list, &waiting, false, -1);
    const std::vector<orka6300::IAbstractDevice*> available = {&other, &refusedNow, &waitingNow, &receiving};
    auto allowed = [](orka6300::IAbstractDevice* device) { return device->GetID() != 14; };

    const BroadcastTick tick = PlanBroadcastTick(list, false, true, available, allowed);
    EXPECT_FALSE(tick.stopAudio);
    EXPECT_EQ(tick.retry, (std::vector<orka6300::IAbstractDevice*>{&waitingNow}));

    EXPECT_TRUE(PlanBroadcastTick(list, false, false, available, allowed).stopAudio);
    EXPECT_TRUE(PlanBroadcastTick(list, false, false, available, allowed).retry.empty());
    EXPECT_TRUE(PlanBroadcastTick(list, true, false, available, allowed).stopAudio);
    const BroadcastTick empty = PlanBroadcastTick(BroadcastList(), false, true, available, allowed);
    EXPECT_TRUE(empty.stopAudio);
    EXPECT_TRUE(empty.retry.empty());
    // Additions under way are not listed yet: the audio they need stays on.
    const BroadcastTick adding = PlanBroadcastTick(BroadcastList(), true, true, available, allowed);
    EXPECT_FALSE(adding.stopAudio);
    EXPECT_TRUE(adding.retry.empty());
}

TEST(DeviceToolsStateTest, NotificationOutcomes)
{
    const struct
    {
        int state;
        bool listed;
        BroadcastOutcome outcome;
    } cases[] = {
        {3, false, BroadcastOutcome::Succeeded},   {3, true, BroadcastOutcome::Succeeded},
        {4, false, BroadcastOutcome::FailedFirst}, {4, true, BroadcastOutcome::FailedAgain},
        {5, true, BroadcastOutcome::None},         {6, false, BroadcastOutcome::None},
        {0, false, BroadcastOutcome::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BroadcastOutcomeOf(c.state, c.listed), c.outcome) << c.state << " " << c.listed;
}

// Only a row whose tick differs from the state at opening changes; a partly
// ticked row counts as not ticked.
TEST(DeviceToolsStateTest, GuardChangesFollowTheTicks)
{
    const struct
    {
        bool armed;
        int checkState;
        GuardChange change;
    } cases[] = {
        {false, 2, GuardChange::Arm},  {true, 2, GuardChange::None},   {true, 0, GuardChange::Disarm},
        {false, 0, GuardChange::None}, {true, 1, GuardChange::Disarm}, {false, 1, GuardChange::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GuardChangeOf(c.armed, c.checkState), c.change) << c.armed << " " << c.checkState;
    EXPECT_EQ(RevertedCheckState(true), 0);
    EXPECT_EQ(RevertedCheckState(false), 2);
    EXPECT_EQ(GuardTabCategories(), (std::vector<int>{0, 1, 4, 2}));
}
