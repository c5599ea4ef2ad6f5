/*
 * Turns the start of an alarm into one record for the local log. The alarm's object type decides
 * where the element comes from: the group manager for channels and alarm inputs, the alarm itself
 * for boards, fans and sub-systems. The current user is then added and the record handed to the
 * local log. The alarm is read only during the call, and the record is built from it before the
 * call returns.
 */
#include "logical/Alarm/AlarmLogsSave.h"

#include "Base/Log.h"
#include "logical/Alarm/Alarm.h"
#include "logical/Common/LocalDBStruct.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"

namespace orka6300 {

namespace {

// Element types of the rows by the alarm's object type.
constexpr int kCameraElement = 0;
constexpr int kAlarmInputElement = 1;
constexpr int kSubBoardElement = 20;
constexpr int kFanElement = 21;
constexpr int kSubSystemElement = 22;
// Goes with element ID -1 and empty names.
constexpr int kNoElement = -1;

} // namespace

void CAlarmLogsSave::OnAlarmStart(IAlarm* alarm)
{
    if (alarm == nullptr)
        return;
    int elementType = kNoElement;
    int elementID = -1;
    std::string groupName;
    std::string elementName;

    switch (alarm->GetObjectType()) {
    case IAlarm::ChannelObject: {
        elementType = kCameraElement;
        CGroupManager::GroupRef group;
        CGroupManager::CameraRef camera;
        // The alarm knows the channel by its device's key and object ID; the row stores the group
        // camera's own ID and name instead.
        if (!GetGroupManager()->FindCameraByDevice(group, camera, alarm->GetObjectID(), alarm->GetSourceKey()) ||
            !camera)
            return;
        elementID = camera->GetID();
        elementName = camera->GetName();
        groupName = camera->GetGroupName();
        break;
    }
    case IAlarm::AlarmInputObject: {
        elementType = kAlarmInputElement;
        CGroupManager::GroupRef group;
        CGroupManager::AlarmInputRef input;
        if (!GetGroupManager()->FindAlarmInputByDevice(group, input, alarm->GetObjectID(), alarm->GetSourceKey()) ||
            !input)
            return;
        elementID = input->GetID();
        elementName = input->GetName();
        groupName = input->GetGroupName();
        break;
    }
    // These are not looked up in the groups, so the group name stays empty and the ID is the
    // alarm's own: fan 2 gives element type 21, ID 2.
    case IAlarm::SubBoardObject:
    case IAlarm::FanObject:
    case IAlarm::SubSystemObject:
        // The last branch takes whatever is neither board nor fan, so a case label added above
        // needs its own test here.
        elementType = alarm->GetObjectType() == IAlarm::SubBoardObject ? kSubBoardElement
                      : alarm->GetObjectType() == IAlarm::FanObject    ? kFanElement
                                                                       : kSubSystemElement;
        elementID = alarm->GetObjectID();
        elementName = alarm->GetObjectName();
        break;
    // An alarm about no object is still logged, as a row without an element.
    default:
        break;
    }

    int userID = kNoUserID;
    std::string userName;
    int role = 0;
    // Without a configuration or a logged-in user the row is still written, under kNoUserID.
    if (CConfigManager* config = GetConfigManager())
        if (CUserConfig* users = config->GetUserConfig())
            if (!users->GetCurrentUserInfo(userID, userName, role)) {
                // Undoes whatever the failed call left in these two; the role is not stored, so it
                // needs no reset.
                userID = kNoUserID;
                userName.clear();
            }

    CLocalData* holder = GetLocalDataHolder();
    CLocalLog* log = holder != nullptr ? holder->GetLocalLog() : nullptr;
    if (log == nullptr)
        return;
    // Refused only while the store does not run (before its start, or once its stop began).
    if (!log->InsertAlarmLog(CAlarmLogRecord(-1, alarm->GetAlarmType(), alarm->GetAlarmTime(), alarm->GetSourceName(),
                                             alarm->GetSourceID(), alarm->GetSourceCategory(), groupName, elementName,
                                             elementType, elementID, userName, userID, alarm->GetRelatedNames(),
                                             alarm->GetExtraText(), std::string())))
        ORKA_LOG_WARN("jw", "The alarm of %s at %lld is not stored: the local log is not running",
                      alarm->GetSourceName().c_str(), static_cast<long long>(alarm->GetAlarmTime()));
}

} // namespace orka6300
