#pragma once

// The alarm type codes the alarm center's alarms carry, the parameter kind of
// each type's client linkage, and the kinds of object an alarm is about,
// shared with the data controller, the alarm panel, the play windows and the
// logs.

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

// The parameter kind under which an element or device keeps the client
// linkage of an alarm type's event (ICamera::GetChannelParam and its
// siblings); 0 for a type without one of its own.
inline int LinkageKind(int alarmType)
{
    switch (alarmType) {
    case VideoTampering:
        return 10;
    case MotionDetection:
        return 11;
    case AuxPir:
        return 12;
    case VideoLost:
        return 13;
    case HddFull:
        return 20;
    case HddUnformatted:
    case HddReadWriteError:
        return 21;
    case IllegalAccess:
        return 24;
    case VideoStandardMismatch:
        return 25;
    case VideoSignalError:
        return 26;
    case RecordError:
        return 27;
    case RaidException:
        return 28;
    case ResolutionMismatch:
        return 29;
    case SubBoardPulledOut:
    case SubBoardInserted:
    case TemperatureAboveMax:
    case TemperatureBelowMin:
    case FanException:
    case SubSystemException:
    case MatrixIllegalAccess:
    case OpticalException:
    case FrontPanelException:
        return alarmType; // the matrix alarms' own codes
    default:
        return 0;
    }
}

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
