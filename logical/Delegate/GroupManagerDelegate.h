/*
 * Declares the classes through which engines and plug-ins read the group tree and import groups.
 * Info operations fill structs that the caller simply keeps, while the others hand out delegate
 * objects that must go back through the matching Release operation.
 */
#pragma once

// The group tree for the engines and plug-ins. Stateless: every operation
// takes the process-wide group manager at the time of the call, so several
// instances may live side by side.

#include "logical/Delegate/GroupInterfaces.h"

namespace orka6300 {

// With no data members, an instance keeps no record of what it handed out: an object obtained from
// one instance may be released through another, and it outlives the instance that made it.
class CGroupManagerDeletage : public IGroupManager
{
public:
    bool GetGroupInfoList(std::vector<GroupIdName>& groups) override;
    bool GetGroupInfo(GroupIdName& group, int groupID) override;
    // Null when the ID finds no group. Compare groups by GetID(), not by pointer, since each call
    // returns a new object.
    IGroup* GetGroup(int groupID) override;
    bool GetGroupList(std::vector<IGroup*>& groups) override;
    bool ReleaseGroup(IGroup* group) override;

    bool GetCameraInfoList(std::vector<CameraStruct>& cameras, int groupID) override;
    bool GetCameraInfo(CameraStruct& camera, int cameraID) override;
    ICamera* GetCamera(int cameraID) override;
    bool GetCameraList(std::vector<ICamera*>& cameras, int groupID) override;
    bool ReleaseCamera(ICamera* camera) override;

    bool GetAlarmInputInfoList(std::vector<AlarmInputStruct>& alarmInputs, int groupID) override;
    bool GetAlarmInputInfo(AlarmInputStruct& alarmInput, int alarmInputID) override;
    IAlarmInput* GetAlarmInput(int alarmInputID) override;
    bool GetAlarmInputList(std::vector<IAlarmInput*>& alarmInputs, int groupID) override;
    bool ReleaseAlarmInput(IAlarmInput* alarmInput) override;

    bool GetDecodeOutputInfoList(std::vector<DecodeOutputStruct>& decodeOutputs, int groupID) override;
    bool GetDecodeOutputInfo(DecodeOutputStruct& decodeOutput, int decodeOutputID) override;
    IDecodeOutput* GetDecodeOutput(int decodeOutputID) override;
    bool GetDecodeOutputList(std::vector<IDecodeOutput*>& decodeOutputs, int groupID) override;
    bool ReleaseDecodeOutput(IDecodeOutput* decodeOutput) override;

    bool AddObserver(IGroupManagerObserver* observer) override;
    bool RemoveObserver(IGroupManagerObserver* observer) override;
    bool RemoveObserverAndWait(IGroupManagerObserver* observer) override;
};

// Works on the same group manager that CGroupManagerDeletage reads.
class CImportGroupDelegate : public IImportGroup
{
public:
    WriteAnswer ImportGroup(int deviceID, const std::string& managerPID, int elementKind, bool flag) override;
};

} // namespace orka6300
