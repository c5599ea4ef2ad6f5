/*
 * Declares how changes in the grouping reach interested code: each observer interface has one
 * callback that takes a const record, and the record's kind says which of its other fields matter.
 * A sender fills a record and passes it to the registered observers, as CGroup does through its
 * observer list. The kinds are plain integers whose meaning belongs to the one record type. Fields
 * that a notification doesn't use keep their defaults, mostly -1 or empty.
 */
#pragma once

// Observer interfaces of the groups, their elements and the group manager,
// with the records of their notifications. Posted notifications run on the
// notification loop; the device events of bound elements (online, offline,
// enabled, disabled, alarm) reach the element observers at once on the
// plug-in's thread.

#include <string>
#include <vector>

#include "Base/Error.h"
#include "logical/Common/ElementStruct.h"
#include "logical/Common/StoreResult.h"
#include "logical/Plugin/AbstractDevice.h"

namespace orka6300 {

class ICameraObserver : public IBaseObserver
{
public:
    struct Param
    {
        Param(int cameraID, int kind) : cameraID(cameraID), kind(kind) {}
        Param(int cameraID, int kind, const std::string& name) : cameraID(cameraID), kind(kind), name(name) {}

        int cameraID;
        // The numbering holds for this record alone: online is 2 here but 0 for alarm inputs and
        // decode outputs, so a kind must not be carried from one record type to another.
        int kind; // 0 enabled, 1 disabled, 2 online, 3 offline, 4 name changed
        std::string name;
    };

    virtual void UpdateCameraState(const Param& param) = 0;
};

class IAlarmInputObserver : public IBaseObserver
{
public:
    struct Param
    {
        Param(int alarmInputID, int kind) : alarmInputID(alarmInputID), kind(kind) {}
        Param(int alarmInputID, int kind, const std::string& name, int value1, int value2, int value3)
            : alarmInputID(alarmInputID), kind(kind), name(name), value1(value1), value2(value2), value3(value3)
        {}

        int alarmInputID;
        int kind; // 0 online, 1 offline, 2 name changed, 3 device alarm input event
        std::string name;
        // The short constructor leaves these at 0, -1 and -1.
        int value1 = 0;
        int value2 = -1;
        int value3 = -1;
    };

    virtual void UpdateAlarmInputState(const Param& param) = 0;
};

class IDecodeOutputObserver : public IBaseObserver
{
public:
    struct Param
    {
        Param(int decodeOutputID, int kind) : decodeOutputID(decodeOutputID), kind(kind) {}
        Param(int decodeOutputID, int kind, const std::string& name)
            : decodeOutputID(decodeOutputID), kind(kind), name(name)
        {}

        int decodeOutputID;
        int kind; // 0 online, 1 offline, 2 name changed
        std::string name;
    };

    virtual void UpdateDecodeOutputState(const Param& param) = 0;
};

class IGroupObserver : public IBaseObserver
{
public:
    // After the rename, the kinds run in threes, added, removed, moved: 1 to 3 for cameras, 4 to 6
    // for alarm inputs, 7 to 9 for decode outputs.
    enum Kind
    {
        NameChanged = 0,
        CameraAdded = 1,
        CameraRemoved = 2,
        CameraMoved = 3,
        AlarmInputAdded = 4,
        AlarmInputRemoved = 5,
        AlarmInputMoved = 6,
        DecodeOutputAdded = 7,
        DecodeOutputRemoved = 8,
        DecodeOutputMoved = 9,
    };

    struct Param
    {
        // A rename passes just the first three arguments, so the three element IDs and the
        // position all stay -1.
        Param(int groupID, int kind, const std::string& name = std::string(), int cameraID = -1, int alarmInputID = -1,
              int decodeOutputID = -1, int position = -1)
            : groupID(groupID), kind(kind), name(name), cameraID(cameraID), alarmInputID(alarmInputID),
              decodeOutputID(decodeOutputID), position(position)
        {}

        int groupID;
        int kind;
        std::string name;
        int cameraID;
        int alarmInputID;
        int decodeOutputID;
        int position;
    };

    virtual void UpdateGroupState(const Param& param) = 0;
};

class IGroupManagerObserver : public IBaseObserver
{
public:
    enum Kind
    {
        GroupAdded = 0,
        GroupDeleted = 1,
        GroupMoved = 2,
        ImportFinished = 3,
        ImportFailed = 4,
    };

    struct Param
    {
        // Sets just the kind; the sender assigns the other fields afterwards. Until then the IDs
        // and the sequence read -1 and the lists are empty.
        explicit Param(int kind) : kind(kind) {}

        int kind;
        int groupID = -1;
        int sequence = -1;
        int deviceID = -1;
        std::string devicePID;
        std::string createdGroupName;
        std::vector<int> importedCameras;
        std::vector<int> importedAlarmInputs;
        std::vector<int> importedDecodeOutputs;
        std::vector<AbstractChannelStruct> failedCameras;
        std::vector<AbstractAlarmInputStruct> failedAlarmInputs;
        std::vector<AbstractDecodeOutputStruct> failedDecodeOutputs;
        Base::Error::ErrorCode errorCode;
    };

    virtual void GroupManagerStateChanged(const Param& param) = 0;
};

} // namespace orka6300
