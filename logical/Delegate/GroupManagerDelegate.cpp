/*
 * Answers the group-tree interface from the entity model. Each query asks the group manager for
 * counted references, then either copies out info structs or wraps the entities in new delegates.
 * A delegate keeps its entity referenced until the caller passes it to the matching Release
 * operation, which deletes it. List queries hand the manager's result, the references and a
 * conversion function to detail::FillList. Observer calls and imports go straight to the manager.
 */
#include "logical/Delegate/GroupManagerDelegate.h"

#include "logical/Delegate/ElementDelegates.h"
#include "logical/Delegate/ListFill.h"
#include "logical/Entity/GroupManager.h"

namespace orka6300 {

namespace {

// When the returned object answers true to IsSubsystemElement(), it is a CSubsystemCameraDelegate
// and so also an ISubsystemCamera. The caller owns the object.
ICamera* MakeCameraDelegate(const CGroupManager::CameraRef& camera)
{
    if (camera->IsSubsystemElement()) {
        // The subsystem delegate needs the exact entity type, so the entity's own answer is
        // confirmed by a cast. If the cast gives null, control falls through to the plain
        // delegate.
        if (auto* subsystem = dynamic_cast<CSubsystemCamera*>(camera.get()))
            return new CSubsystemCameraDelegate(Base::CScopedRefptr<CSubsystemCamera>(subsystem));
    }
    return new CCameraDelegate(camera);
}

// Chooses between the two delegate classes just as MakeCameraDelegate does, and falls back to the
// plain one in the same way.
IDecodeOutput* MakeDecodeOutputDelegate(const CGroupManager::DecodeOutputRef& output)
{
    if (output->IsSubsystemElement()) {
        if (auto* subsystem = dynamic_cast<CSubsystemDecodeOutputNode*>(output.get()))
            return new CSubsystemDecodeOutputDelegate(Base::CScopedRefptr<CSubsystemDecodeOutputNode>(subsystem));
    }
    return new CDecodeOutputDelegate(output);
}

IAlarmInput* MakeAlarmInputDelegate(const CGroupManager::AlarmInputRef& alarmInput)
{
    return new CAlarmInputDelegate(alarmInput);
}

IGroup* MakeGroupDelegate(const CGroupManager::GroupRef& group) { return new CGroupDelegate(group); }

} // namespace

bool CGroupManagerDeletage::GetGroupInfoList(std::vector<GroupIdName>& groups)
{
    // The local references keep the groups alive while the conversion below reads them.
    std::vector<CGroupManager::GroupRef> refs;
    bool ok = GetGroupManager()->GetGroupList(refs);
    // The result is passed on rather than tested here, so the interface's promise to leave the
    // caller's vector untouched on failure rests on FillList.
    return detail::FillList(ok, refs, groups, [](const CGroupManager::GroupRef& g) { return g->GetIDAndName(); });
}

bool CGroupManagerDeletage::GetGroupInfo(GroupIdName& group, int groupID)
{
    CGroupManager::GroupRef ref = GetGroupManager()->GetGroup(groupID);
    if (!ref)
        return false;
    // Written only after the lookup succeeds, so on false the caller's struct keeps its old value.
    group = ref->GetIDAndName();
    return true;
}

IGroup* CGroupManagerDeletage::GetGroup(int groupID)
{
    CGroupManager::GroupRef ref = GetGroupManager()->GetGroup(groupID);
    // A new delegate is made on each successful call: asking twice for one ID gives two pointers,
    // and both need a ReleaseGroup call.
    return ref ? MakeGroupDelegate(ref) : nullptr;
}

bool CGroupManagerDeletage::GetGroupList(std::vector<IGroup*>& groups)
{
    std::vector<CGroupManager::GroupRef> refs;
    bool ok = GetGroupManager()->GetGroupList(refs);
    // The delegates placed in the vector belong to the caller. Clearing the vector without
    // releasing them would leave both the delegates and the groups they reference alive.
    return detail::FillList(ok, refs, groups, MakeGroupDelegate);
}

bool CGroupManagerDeletage::ReleaseGroup(IGroup* group)
{
    // Drops the delegate's reference and does not remove the group from the tree. Null is
    // harmless, since deleting null does nothing, and the answer is still true. A pointer may be
    // released only once.
    delete group;
    return true;
}

bool CGroupManagerDeletage::GetCameraInfoList(std::vector<CameraStruct>& cameras, int groupID)
{
    std::vector<CGroupManager::CameraRef> refs;
    bool ok = GetGroupManager()->GetGroupCameraList(refs, groupID);
    return detail::FillList(ok, refs, cameras, [](const CGroupManager::CameraRef& c) { return c->GetCameraInfo(); });
}

bool CGroupManagerDeletage::GetCameraInfo(CameraStruct& camera, int cameraID)
{
    CGroupManager::CameraRef ref = GetGroupManager()->GetCamera(cameraID);
    if (!ref)
        return false;
    camera = ref->GetCameraInfo();
    return true;
}

ICamera* CGroupManagerDeletage::GetCamera(int cameraID)
{
    CGroupManager::CameraRef ref = GetGroupManager()->GetCamera(cameraID);
    // A subsystem camera also comes back as a plain ICamera pointer; MakeCameraDelegate decides
    // which class stands behind it.
    return ref ? MakeCameraDelegate(ref) : nullptr;
}

bool CGroupManagerDeletage::GetCameraList(std::vector<ICamera*>& cameras, int groupID)
{
    std::vector<CGroupManager::CameraRef> refs;
    bool ok = GetGroupManager()->GetGroupCameraList(refs, groupID);
    return detail::FillList(ok, refs, cameras, MakeCameraDelegate);
}

bool CGroupManagerDeletage::ReleaseCamera(ICamera* camera)
{
    // ICamera inherits a virtual destructor from IGroupElement, so this destroys the whole
    // delegate, plain or subsystem.
    delete camera;
    return true;
}

bool CGroupManagerDeletage::GetAlarmInputInfoList(std::vector<AlarmInputStruct>& alarmInputs, int groupID)
{
    std::vector<CGroupManager::AlarmInputRef> refs;
    bool ok = GetGroupManager()->GetGroupAlarmInputList(refs, groupID);
    return detail::FillList(ok, refs, alarmInputs,
                            [](const CGroupManager::AlarmInputRef& a) { return a->GetAlarmInputInfo(); });
}

bool CGroupManagerDeletage::GetAlarmInputInfo(AlarmInputStruct& alarmInput, int alarmInputID)
{
    CGroupManager::AlarmInputRef ref = GetGroupManager()->GetAlarmInput(alarmInputID);
    if (!ref)
        return false;
    alarmInput = ref->GetAlarmInputInfo();
    return true;
}

IAlarmInput* CGroupManagerDeletage::GetAlarmInput(int alarmInputID)
{
    CGroupManager::AlarmInputRef ref = GetGroupManager()->GetAlarmInput(alarmInputID);
    // An ID the manager does not find gives null, so callers must test the pointer before use.
    return ref ? MakeAlarmInputDelegate(ref) : nullptr;
}

bool CGroupManagerDeletage::GetAlarmInputList(std::vector<IAlarmInput*>& alarmInputs, int groupID)
{
    std::vector<CGroupManager::AlarmInputRef> refs;
    bool ok = GetGroupManager()->GetGroupAlarmInputList(refs, groupID);
    return detail::FillList(ok, refs, alarmInputs, MakeAlarmInputDelegate);
}

bool CGroupManagerDeletage::ReleaseAlarmInput(IAlarmInput* alarmInput)
{
    delete alarmInput;
    return true;
}

bool CGroupManagerDeletage::GetDecodeOutputInfoList(std::vector<DecodeOutputStruct>& decodeOutputs, int groupID)
{
    std::vector<CGroupManager::DecodeOutputRef> refs;
    bool ok = GetGroupManager()->GetGroupDecodeOutputList(refs, groupID);
    return detail::FillList(ok, refs, decodeOutputs,
                            [](const CGroupManager::DecodeOutputRef& d) { return d->GetDecodeOutputInfo(); });
}

bool CGroupManagerDeletage::GetDecodeOutputInfo(DecodeOutputStruct& decodeOutput, int decodeOutputID)
{
    CGroupManager::DecodeOutputRef ref = GetGroupManager()->GetDecodeOutput(decodeOutputID);
    if (!ref)
        return false;
    decodeOutput = ref->GetDecodeOutputInfo();
    return true;
}

IDecodeOutput* CGroupManagerDeletage::GetDecodeOutput(int decodeOutputID)
{
    CGroupManager::DecodeOutputRef ref = GetGroupManager()->GetDecodeOutput(decodeOutputID);
    return ref ? MakeDecodeOutputDelegate(ref) : nullptr;
}

bool CGroupManagerDeletage::GetDecodeOutputList(std::vector<IDecodeOutput*>& decodeOutputs, int groupID)
{
    std::vector<CGroupManager::DecodeOutputRef> refs;
    bool ok = GetGroupManager()->GetGroupDecodeOutputList(refs, groupID);
    return detail::FillList(ok, refs, decodeOutputs, MakeDecodeOutputDelegate);
}

bool CGroupManagerDeletage::ReleaseDecodeOutput(IDecodeOutput* decodeOutput)
{
    delete decodeOutput;
    return true;
}

bool CGroupManagerDeletage::AddObserver(IGroupManagerObserver* observer)
{
    // The observer is registered with the shared manager, not with this object. Destroying the
    // delegate does not remove it, and another instance can.
    return GetGroupManager()->AddObserver(observer);
}

bool CGroupManagerDeletage::RemoveObserver(IGroupManagerObserver* observer)
{
    return GetGroupManager()->RemoveObserver(observer);
}

bool CGroupManagerDeletage::RemoveObserverAndWait(IGroupManagerObserver* observer)
{
    return GetGroupManager()->RemoveObserverAndWait(observer);
}

WriteAnswer CImportGroupDelegate::ImportGroup(int deviceID, const std::string& managerPID, int elementKind, bool flag)
{
    // The interface's plain int becomes the entity model's enum here. The cast checks nothing, so
    // the caller must pass a valid Device::DeviceCategory value.
    return GetGroupManager()->ImportGroup(deviceID, managerPID, static_cast<Device::DeviceCategory>(elementKind), flag);
}

} // namespace orka6300
