// Raw alarm records from the simulated devices through the SDK's message
// callback, the factories and the registry's test manager to the listener.

#include <gtest/gtest.h>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "logical/Alarm/AlarmFactory.h"
#include "tests/support/AlarmTestSupport.h"

using namespace alarm_test;

namespace {

// Each test fires raw records at a login of the simulated device, settles, and compares what the
// listener heard. Parsing happens on another thread, so nothing may be checked before Settle() or
// Starts(), which settles first. The fixture's device has ID 4; its channels carry the IDs 400 and
// up and its alarm inputs 450 and up, so an expected object ID names both the device and the
// position. The look-up count and the active alarm count show what the listener can't hear:
// repeats dropped early and records that left nothing behind.
class AlarmFactoryTest : public SimAlarmTest
{
protected:
    void SetUp() override
    {
        SimAlarmTest::SetUp();
        // Channels numbered from 33 (an IP-channel device), four alarm inputs.
        m_login = AddLoggedInDevice(MakeDevice(4, "NVR", -1, 8, 4, 33), "10.0.0.4");
    }

    // Settles before reading, so the result covers every record fired so far. Stops are filtered
    // out; tests that care about them read listener.Events() directly.
    std::vector<Heard> Starts()
    {
        Settle();
        std::vector<Heard> starts;
        for (const Heard& h : listener.Events())
            if (h.start)
                starts.push_back(h);
        return starts;
    }

    int m_login = -1;
};

TEST_F(AlarmFactoryTest, V30RecordWithTwoChannelFlagsGivesTwoNumberedChannelAlarms)
{
    VEX_ALARMINFO_V30 record = {};
    record.dwAlarmType = 3;
    record.byChannel[0] = 1;
    record.byChannel[5] = 1;
    record.byChannel[6] = 2; // only 1 counts
    Fire(m_login, VEX_COMM_ALARM_V30, record);
    const std::vector<Heard> starts = Starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].alarmType, 3);
    EXPECT_EQ(starts[0].objectType, IAlarm::ChannelObject);
    // Flags count from the device's first channel, not by channel number: flag 0 is channel 400
    // although this device numbers its channels from 33, and flag 5 is 405.
    EXPECT_EQ(starts[0].objectID, 400);
    EXPECT_EQ(starts[0].objectName, "NVR-Camera1");
    EXPECT_EQ(starts[1].objectID, 405);
    // One record's alarms are numbered in the order of its flags, without a gap.
    EXPECT_EQ(starts[1].alarmID, starts[0].alarmID + 1);
    EXPECT_EQ(starts[0].sourceID, 4);
    EXPECT_EQ(starts[0].sourceName, "NVR");
    EXPECT_EQ(starts[0].sourceKey, kPID);
}

// Most records repeat an alarm that is still pending: their channels are
// told apart by ID (one look-up), and only a new channel is looked up whole.
TEST_F(AlarmFactoryTest, RepeatsOfPendingAlarmsAreDroppedBeforeTheirChannelsAreLookedUp)
{
    VEX_ALARMINFO_V30 record = {};
    record.dwAlarmType = 3;
    record.byChannel[0] = 1;
    record.byChannel[5] = 1;
    // Shares channel 0 with the first record and adds channel 6, so just 406 is new.
    VEX_ALARMINFO_V30 overlapping = record;
    overlapping.byChannel[5] = 0;
    overlapping.byChannel[6] = 1;
    // Same channels as the first record but another type. A repeat has to match in type and
    // channel, so both alarms are new.
    VEX_ALARMINFO_V30 otherType = record;
    otherType.dwAlarmType = 2;
    const int before = manager.LookupCount();
    // No Settle() between the records: the alarms of the first must still be pending, not yet
    // active, when the others are parsed.
    for (const VEX_ALARMINFO_V30& r : {record, record, overlapping, otherType})
        Fire(m_login, VEX_COMM_ALARM_V30, r);
    std::vector<int> started;
    // Packs type and channel into one number: type 3 on channel 405 becomes 3 * 1000 + 405 = 3405.
    // The IDs stay below 1000, so two pairs can't collide.
    for (const Heard& h : Starts())
        started.push_back(h.alarmType * 1000 + h.objectID);
    EXPECT_EQ(started, (std::vector<int>{3400, 3405, 3406, 2400, 2405}));
    // IDs and records for the first; IDs only for the repeat; both for the
    // other two, which bring new alarms.
    EXPECT_EQ(manager.LookupCount() - before, 2 + 1 + 2 + 2);
}

// Records of alarms already active build nothing either, pass after pass:
// one look-up of the channels' IDs each, and the passes refresh the alarms.
TEST_F(AlarmFactoryTest, RecordsOfActiveAlarmsAreRefreshedWithoutBuildingAlarms)
{
    Base::TimeUtil::CTestClock clock;
    VEX_ALARMINFO_V30 record = {};
    record.dwAlarmType = 3;
    record.byChannel[0] = 1;
    record.byChannel[5] = 1;
    Fire(m_login, VEX_COMM_ALARM_V30, record);
    Settle();
    // Read after the alarms have become active, so the look-ups that built them stay out of the
    // count.
    const int before = manager.LookupCount();
    for (int pass = 0; pass < 6; ++pass) {
        // Five seconds stays under the ten after which an unrepeated alarm stops, so the alarms
        // live on only if the repeats refresh them.
        clock.AdvanceSeconds(5);
        Fire(m_login, VEX_COMM_ALARM_V30, record);
        Fire(m_login, VEX_COMM_ALARM_V30, record);
        Settle();
    }
    // Six passes of two records at one look-up each: 6 * 2 * 1 = 12. Building alarms again would
    // add a second look-up per record.
    EXPECT_EQ(manager.LookupCount() - before, 12);
    // 30 s on, refreshed every 5 s: the two alarms, started once, not stopped.
    const std::vector<Heard> heard = listener.Events();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[0].start && heard[1].start);
    EXPECT_EQ(Center().GetActiveAlarmCount(), 2u);
}

// The stop is timed from the last arrival, not from the start. Records arrive at 0, 3, ... 60 s
// and must give a single start; the alarm then stops in the first pass that finds it ten seconds
// old.
TEST_F(AlarmFactoryTest, DeviceRepeatingAnAlarmEveryThreeSecondsForAMinute)
{
    Base::TimeUtil::CTestClock clock;
    VEX_ALARMINFO_V30 record = {};
    record.dwAlarmType = 2;
    record.byChannel[3] = 1;
    for (int second = 0; second <= 60; second += 3) {
        Fire(m_login, VEX_COMM_ALARM_V30, record);
        Settle();
        clock.AdvanceSeconds(3);
    }
    // The loop above advances the clock once more after its last record, so three seconds have
    // already gone by here.
    int elapsedMs = 3000; // since the last arrival
    for (; elapsedMs <= 12000; elapsedMs += 500) {
        // The pass runs before the clock moves, so on the break elapsedMs is the alarm's exact age
        // in the pass that stopped it. From 3000 that takes 14 steps of 500 to reach 10000; with
        // no stop at all the loop ends at 12500 and the checks fail.
        Center().Run();
        if (listener.Count() > 1)
            break;
        clock.AdvanceMs(500);
    }
    const std::vector<Heard> heard = listener.Events();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[0].start);
    EXPECT_FALSE(heard[1].start);
    EXPECT_EQ(heard[1].alarmID, heard[0].alarmID);
    EXPECT_EQ(heard[1].objectID, 403);
    EXPECT_EQ(elapsedMs, 10000);
}

// Device-level and disk alarms of both layouts.
TEST_F(AlarmFactoryTest, DiskAndDeviceAlarms)
{
    VEX_ALARMINFO disk = {};
    disk.dwAlarmType = 1;
    disk.dwDiskNumber[0] = 1;
    disk.dwDiskNumber[2] = 1;
    Fire(m_login, VEX_COMM_ALARM, disk);
    VEX_ALARMINFO_V30 raid = {};
    raid.dwAlarmType = 12;
    raid.byDiskNumber[32] = 1;
    Fire(m_login, VEX_COMM_ALARM_V30, raid);
    VEX_ALARMINFO unformatted = {}; // no disk flagged: still one alarm
    unformatted.dwAlarmType = 4;
    Fire(m_login, VEX_COMM_ALARM, unformatted);
    VEX_ALARMINFO access = {};
    access.dwAlarmType = 8;
    Fire(m_login, VEX_COMM_ALARM, access);
    const std::vector<Heard> starts = Starts();
    ASSERT_EQ(starts.size(), 4u);
    // The flagged disks of a record share one alarm and are listed in its extra text. Flags count
    // from 0 and names from 1: flags 0 and 2 give HDD1 HDD3, and flag 32 below gives HDD33.
    EXPECT_EQ(starts[0].extraText, "HDD1 HDD3");
    EXPECT_EQ(starts[0].objectType, IAlarm::NoObject);
    EXPECT_EQ(starts[0].objectID, -1);
    EXPECT_EQ(starts[1].alarmType, 12);
    EXPECT_EQ(starts[1].extraText, "HDD33");
    EXPECT_EQ(starts[2].extraText, "");
    EXPECT_EQ(starts[3].alarmType, 8);
}

TEST_F(AlarmFactoryTest, AlarmInputWithRelatedChannels)
{
    VEX_ALARMINFO record = {};
    record.dwAlarmType = 0;
    // Counts from 0: number 2 is the third input, with ID 452 and the name NVR-Input3. The related
    // channels are flags as well, but they are attached to the input's alarm and start none of
    // their own.
    record.dwAlarmInputNumber = 2;
    record.dwAlarmRelateChannel[0] = 1;
    record.dwAlarmRelateChannel[1] = 1;
    Fire(m_login, VEX_COMM_ALARM, record);
    const std::vector<Heard> starts = Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].objectType, IAlarm::AlarmInputObject);
    EXPECT_EQ(starts[0].objectID, 452);
    EXPECT_EQ(starts[0].objectName, "NVR-Input3");
    EXPECT_EQ(starts[0].relatedChannels, (std::vector<int>{400, 401}));
    EXPECT_EQ(starts[0].relatedNames, "NVR-Camera1 NVR-Camera2");
}

TEST_F(AlarmFactoryTest, ChannelOfTypeTwoEndsTheWalk)
{
    TestDevice device = MakeDevice(5, "DVR", -1, 6, 0);
    // The walk over the channels stops at index 2 instead of skipping it. Flag 1 lies before it
    // and gives 501; flag 4 is never reached, though the device has six channels.
    device.channels[2].channelType = 2;
    const int login = AddLoggedInDevice(device, "10.0.0.5");
    VEX_ALARMINFO record = {};
    record.dwAlarmType = 2;
    record.dwChannel[1] = 1;
    record.dwChannel[4] = 1; // beyond the end of the walk
    Fire(login, VEX_COMM_ALARM, record);
    const std::vector<Heard> starts = Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].objectID, 501);
}

// The records carry a channel flag where their layout has one, so it is the type that makes them
// build nothing. Type 12 shows that the layouts differ: it is a disk alarm in a V30 record but
// builds nothing from the older one.
TEST_F(AlarmFactoryTest, TypesThatBuildNothing)
{
    VEX_ALARMINFO_V30 v30 = {};
    v30.dwAlarmType = 11;
    v30.byChannel[0] = 1;
    Fire(m_login, VEX_COMM_ALARM_V30, v30);
    v30.dwAlarmType = 14;
    Fire(m_login, VEX_COMM_ALARM_V30, v30);
    VEX_ALARMINFO old = {};
    old.dwChannel[0] = 1;
    for (int type : {11, 12, 13, -1}) {
        old.dwAlarmType = type;
        Fire(m_login, VEX_COMM_ALARM, old);
    }
    VEX_AUX_ALARM_RESULT aux = {};
    aux.byAlarmType = 4;
    Fire(m_login, VEX_COMM_IPC_AUXALARM_RESULT, aux);
    VEX_MATRIX_ALARM_RESULT matrix = {};
    matrix.byAlarmType = 7;
    Fire(m_login, VEX_COMM_MATRIX_ALARM, matrix);
    EXPECT_TRUE(Starts().empty());
}

TEST_F(AlarmFactoryTest, UnknownLoginBuildsNothing)
{
    // Empties the registry while the simulated login stays open, so records still arrive but no
    // device is found for them. A channel record, a disk record and a matrix record are each
    // tried.
    manager.Clear();
    VEX_ALARMINFO_V30 record = {};
    record.dwAlarmType = 3;
    record.byChannel[0] = 1;
    Fire(m_login, VEX_COMM_ALARM_V30, record);
    record.dwAlarmType = 1;
    Fire(m_login, VEX_COMM_ALARM_V30, record);
    VEX_MATRIX_ALARM_RESULT matrix = {};
    matrix.byAlarmType = 6;
    Fire(m_login, VEX_COMM_MATRIX_ALARM, matrix);
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(Center().GetActiveAlarmCount(), 0u);
}

TEST_F(AlarmFactoryTest, ShortRecordsAreDroppedWithALogLine)
{
    Base::details::CLogCapture capture;
    VEX_ALARMINFO_V30 record = {};
    record.dwAlarmType = 3;
    record.byChannel[0] = 1;
    // One byte short is enough to drop a record. The log line gives the size received, 267 of the
    // 268 bytes of the layout.
    Fire(m_login, VEX_COMM_ALARM_V30, record, sizeof(record) - 1);
    VEX_MATRIX_ALARM_RESULT matrix = {};
    matrix.byAlarmType = 6;
    Fire(m_login, VEX_COMM_MATRIX_ALARM, matrix, 20);
    EXPECT_TRUE(Starts().empty());
    EXPECT_TRUE(capture.Contains("0x4000 dropped: 267 bytes"));
    EXPECT_TRUE(capture.Contains("0x1104 dropped: 20 bytes"));
    // A longer record is read by its layout.
    std::vector<char> longer(sizeof(record) + 64, 0);
    std::memcpy(longer.data(), &record, sizeof(record));
    // The same record, now with 64 zero bytes behind it, is accepted. Its start also shows that
    // the dropped one left no pending alarm to be taken for a repeat.
    ASSERT_TRUE(VexSim::FireAlarmToLogin(m_login, VEX_COMM_ALARM_V30, longer.data(), longer.size()));
    EXPECT_EQ(Starts().size(), 1u);
}

TEST_F(AlarmFactoryTest, MatrixAlarms)
{
    VEX_MATRIX_ALARM_RESULT r = {};
    r.byAlarmType = 4;
    r.byFanStatus[0] = 1;
    // A status of 3 counts as well as 1, unlike the channel flags, where 2 is ignored. The fan's
    // number is its index plus one: 31 gives Fan32.
    r.byFanStatus[31] = 3;
    Fire(m_login, VEX_COMM_MATRIX_ALARM, r);
    r = {};
    r.byAlarmType = 5;
    // Here the value is the number and the index plays no part: entry 1 holds 3 and gives Sub
    // System3.
    r.bySubSystem[1] = 3;
    r.bySubSystem[3] = 7;
    Fire(m_login, VEX_COMM_MATRIX_ALARM, r);
    r = {};
    r.byAlarmType = 2;
    r.byBoardNum = 2;
    // Hundredths of a degree: 5025 / 100 is shown as 50.25.
    r.iTemperature = 5025;
    Fire(m_login, VEX_COMM_MATRIX_ALARM, r);
    r = {};
    r.byAlarmType = 3;
    r.byBoardNum = 1;
    // Changes just the name: the object ID is still the board number, 1.
    r.byMainBoard = 1;
    r.iTemperature = 4550;
    Fire(m_login, VEX_COMM_MATRIX_ALARM, r);
    r = {};
    r.byAlarmType = 0;
    r.byBoardNum = 3;
    Fire(m_login, VEX_COMM_MATRIX_ALARM, r);
    r = {};
    r.byAlarmType = 8;
    Fire(m_login, VEX_COMM_MATRIX_ALARM, r);

    struct Expected
    {
        int type, objectType, objectID;
        const char* name;
    };
    // Six records make eight alarms, in firing order, as the fan and sub system records give two
    // each. The alarm type is the record's type plus 300.
    const Expected expected[] = {
        {304, IAlarm::FanObject, 1, "Fan1"},
        {304, IAlarm::FanObject, 32, "Fan32"},
        {305, IAlarm::SubSystemObject, 3, "Sub System3"},
        {305, IAlarm::SubSystemObject, 7, "Sub System7"},
        {302, IAlarm::SubBoardObject, 2, "Board2(50.25)"},
        {303, IAlarm::SubBoardObject, 1, "Main Board(45.5)"},
        {300, IAlarm::SubBoardObject, 3, "Board3"},
        {308, IAlarm::NoObject, -1, ""},
    };
    const std::vector<Heard> starts = Starts();
    ASSERT_EQ(starts.size(), std::size(expected));
    for (std::size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(starts[i].alarmType, expected[i].type);
        EXPECT_EQ(starts[i].objectType, expected[i].objectType);
        EXPECT_EQ(starts[i].objectID, expected[i].objectID);
        EXPECT_EQ(starts[i].objectName, expected[i].name);
    }
}

TEST_F(AlarmFactoryTest, MatrixNamesUseTheTranslatedWords)
{
    const MatrixNameWords original = GetMatrixNameWords();
    MatrixNameWords words;
    words.fan = "Ventilator ";
    SetMatrixNameWords(words);
    VEX_MATRIX_ALARM_RESULT r = {};
    r.byAlarmType = 4;
    r.byFanStatus[6] = 1;
    Fire(m_login, VEX_COMM_MATRIX_ALARM, r);
    const std::vector<Heard> starts = Starts();
    // The words are shared by the whole program. They go back only after Starts() has let the
    // record be parsed with the new ones, and before the ASSERT, which would leave the test and
    // keep them for later tests.
    SetMatrixNameWords(original);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].objectName, "Ventilator 7");
}

TEST_F(AlarmFactoryTest, AuxiliaryAlarms)
{
    TestDevice device = MakeDevice(6, "IPC", -1, 2, 3);
    // Type 3 carries no input number and takes its input from this list, hence 652 below.
    device.loginAlarmInputs = {device.alarmInputs[2]};
    const int login = AddLoggedInDevice(device, "10.0.0.6");
    VEX_AUX_ALARM_RESULT r = {};
    r.byAlarmType = 1;
    // Counts from 1, so 2 is channel 601, whereas byAlarmInNo counts from 0 and 1 is input 651.
    r.dwChannel = 2;
    Fire(login, VEX_COMM_IPC_AUXALARM_RESULT, r);
    r = {};
    r.byAlarmType = 2;
    r.byAlarmInNo = 1;
    Fire(login, VEX_COMM_IPC_AUXALARM_RESULT, r);
    r.byAlarmInNo = 9; // no such alarm input: nothing
    Fire(login, VEX_COMM_IPC_AUXALARM_RESULT, r);
    r = {};
    r.byAlarmType = 3;
    Fire(login, VEX_COMM_IPC_AUXALARM_RESULT, r);
    const std::vector<Heard> starts = Starts();
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].alarmType, 801);
    EXPECT_EQ(starts[0].objectID, 601);
    EXPECT_EQ(starts[1].alarmType, 802);
    EXPECT_EQ(starts[1].objectID, 651);
    EXPECT_TRUE(starts[1].relatedChannels.empty());
    EXPECT_EQ(starts[2].alarmType, 803);
    EXPECT_EQ(starts[2].objectID, 652);
}

TEST(AlarmFactoryText, DiskListAndTemperatureTexts)
{
    const int disks[] = {1, 0, 1, 2, 0};
    EXPECT_EQ(FormatDiskList(disks, 5), "HDD1 HDD3");
    // The count bounds the read: the single entry looked at is 0, so the list is empty despite the
    // flag behind it.
    EXPECT_EQ(FormatDiskList(disks + 1, 1), "");
    EXPECT_EQ(FloatToText(45.5f), "45.5");
    EXPECT_EQ(FloatToText(40.0f), "40");
    EXPECT_EQ(FloatToText(static_cast<float>(5025 / 100.0)), "50.25");
}

} // namespace
