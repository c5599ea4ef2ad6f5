#pragma once

// The alarm type codes the alarm center's alarms carry, and the kinds of
// object an alarm is about, shared with the alarm panel, the play windows
// and the logs.

namespace orka6300 {
namespace Alarm {

enum AlarmType
{
    // Device alarms and exceptions, numbered as the device reports them.
    SensorAlarm = 0,
    HddFull = 1,
    VideoLost = 2,
    MotionDetection = 3,
    HddUnformatted = 4,
    HddReadWriteError = 5,
    VideoTampering = 6,
    VideoStandardMismatch = 7,
    IllegalAccess = 8,
    VideoSignalError = 9,
    RecordError = 10,
    UnusedType11 = 11, // never produced
    RaidException = 12,
    ResolutionMismatch = 13,

    // Matrix alarms: 300 plus the matrix alarm type.
    SubBoardPulledOut = 300,
    SubBoardInserted = 301,
    TemperatureAboveMax = 302,
    TemperatureBelowMin = 303,
    FanException = 304,
    SubSystemException = 305,
    MatrixIllegalAccess = 306,
    OpticalException = 307,
    FrontPanelException = 308,

    // Auxiliary alarms: 800 plus the kind.
    AuxUnknown = 800,
    AuxPir = 801,
    AuxWireless = 802,
    AuxHelp = 803,
};

} // namespace Alarm

// The kinds of object an alarm is about; IAlarm has them as its own
// (IAlarm::ChannelObject).
struct AlarmObjectTypes
{
    enum ObjectType
    {
        NoObject = 0,
        ChannelObject = 1,
        AlarmInputObject = 2,
        SubBoardObject = 3,
        FanObject = 4,
        SubSystemObject = 5,
    };
};

} // namespace orka6300
