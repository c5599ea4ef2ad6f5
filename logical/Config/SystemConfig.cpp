#include "logical/Config/SystemConfig.h"

#include <cstdlib>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "logical/Config/ConfigLimits.h"
#include "logical/System/DatabaseSession/SystemSession.h"

namespace orka6300 {

namespace {

// The folder the default save folders lie in: a product folder in the
// user's home (the program folder when there is no home).
std::string ProductFolder()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
        return Base::FileUtil::GetCurExeDirUtf8();
    std::string folder = home;
    if (folder.back() != '/')
        folder += '/';
    return folder + "Orka-6300/";
}

} // namespace

CSystemConfig::CSystemConfig() : m_edited(Defaults()), m_saved(m_edited), m_factory(this) {}

CSystemConfig::~CSystemConfig() = default;

SystemParamStruct CSystemConfig::Defaults()
{
    SystemParamStruct defaults;
    const std::string product = ProductFolder();
    defaults.VideoSavedPath = product + "video/";
    defaults.PictureSavedPath = product + "capture/";
    defaults.ProfileSavedPath = product + "config/";
    return defaults;
}

bool CSystemConfig::SetLogRetentionTime(int value)
{
    m_edited.LogRetentionTime = value;
    return true;
}

bool CSystemConfig::SetDisplayScale(int value)
{
    m_edited.DisplayScale = value;
    return true;
}

bool CSystemConfig::SetInstantPlaybackTime(int value)
{
    m_edited.InstantPlaybackTime = value;
    return true;
}

bool CSystemConfig::SetNetworkPerformance(int value)
{
    m_edited.NetworkPerformance = value;
    return true;
}

bool CSystemConfig::SetPlayPerformance(int value)
{
    m_edited.PlayPerformance = value;
    return true;
}

bool CSystemConfig::SetEnableToolBar(bool value)
{
    m_edited.EnableToolBar = value;
    return true;
}

bool CSystemConfig::SetEnableAutoLogin(bool value)
{
    m_edited.EnableAutoLogin = value;
    return true;
}

bool CSystemConfig::SetPlaybackPriority(int value)
{
    m_edited.PlaybackPriority = value;
    return true;
}

bool CSystemConfig::SetEnableResumePreview(bool value)
{
    m_edited.EnableResumePreview = value;
    return true;
}

bool CSystemConfig::SetEnableAutoChangeStreamType(bool value)
{
    m_edited.EnableAutoChangeStreamType = value;
    return true;
}

bool CSystemConfig::SetEnableAutoSyncTime(bool value)
{
    m_edited.EnableAutoSyncTime = value;
    return true;
}

bool CSystemConfig::SetSyncTime(const std::string& value)
{
    if (value.size() != kMaxSyncTimeChars)
        return false;
    m_edited.SyncTime = value;
    return true;
}

bool CSystemConfig::SetCOMJoystick(int value)
{
    m_edited.COMJoystick = value;
    return true;
}

bool CSystemConfig::SetPath(std::string& field, const std::string& value)
{
    if (!FitsChars(value, kMaxPathChars))
        return false;
    field = value;
    return true;
}

bool CSystemConfig::SetVideoSavedPath(const std::string& value)
{
    return SetPath(m_edited.VideoSavedPath, value);
}

bool CSystemConfig::SetPictureSavedPath(const std::string& value)
{
    return SetPath(m_edited.PictureSavedPath, value);
}

bool CSystemConfig::SetProfileSavedPath(const std::string& value)
{
    return SetPath(m_edited.ProfileSavedPath, value);
}

bool CSystemConfig::SetMotionSoundFile(const std::string& value)
{
    return SetPath(m_edited.MotionSoundFile, value);
}

bool CSystemConfig::SetVideoAbnormalSoundFile(const std::string& value)
{
    return SetPath(m_edited.VideoAbnormalSoundFile, value);
}

bool CSystemConfig::SetAlarmInputSoundFile(const std::string& value)
{
    return SetPath(m_edited.AlarmInputSoundFile, value);
}

bool CSystemConfig::SetDeviceAbnormalSoundFile(const std::string& value)
{
    return SetPath(m_edited.DeviceAbnormalSoundFile, value);
}

bool CSystemConfig::SetOtherAlarmSoundFile(const std::string& value)
{
    return SetPath(m_edited.OtherAlarmSoundFile, value);
}

bool CSystemConfig::Load()
{
    const bool found = SystemSession::Query(m_edited);
    m_saved = m_edited;
    return found;
}

bool CSystemConfig::Save()
{
    if (m_edited == m_saved)
        return true;
    Announce(m_saved, m_edited);
    SystemSession::BeginTransaction();
    const bool written = SystemSession::ClearAndInsert(m_edited);
    SystemSession::CommitTransaction();
    if (!written) {
        ORKA_LOG_ERROR("jw", "%s", "Saving the system settings failed.");
        return false;
    }
    m_saved = m_edited;
    return true;
}

void CSystemConfig::RestoreDefault()
{
    m_edited = Defaults();
    Announce(m_saved, m_edited);
    m_saved = m_edited;
    SystemSession::Clear();
}

void CSystemConfig::Announce(const SystemParamStruct& before, const SystemParamStruct& after)
{
    typedef ISystemConfigObserver::Param Param;
    if (before.DisplayScale != after.DisplayScale)
        PostNotifyTask(m_factory, &CSystemConfig::NotifyObservers, Param(ISystemConfigObserver::DisplayScaleChanged));
    if (before.COMJoystick != after.COMJoystick)
        PostNotifyTask(m_factory, &CSystemConfig::NotifyObservers, Param(ISystemConfigObserver::COMJoystickChanged));
    if (before.EnableToolBar != after.EnableToolBar)
        PostNotifyTask(m_factory, &CSystemConfig::NotifyObservers, Param(ISystemConfigObserver::ToolBarChanged));
}

void CSystemConfig::NotifyObservers(const ISystemConfigObserver::Param& param)
{
    m_observers.Notify(&ISystemConfigObserver::OnSystemConfigChanged, param);
}

} // namespace orka6300
