/*
 * Keeps the general settings twice: the edited record, which the setters change and the getters
 * read, and the saved record, which follows the last write that was stored. Save compares the two,
 * writes the whole record and queues notices for the settings that have one. Load, RestoreDefault
 * and ForgetUnstoredSave bring both records back to the same state. Between BeginTogether and
 * EndTogether the notices of Save are held back, then worked out once against the state at the
 * beginning.
 */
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
    // An unset and an empty HOME are treated alike.
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
        return Base::FileUtil::GetCurExeDirUtf8();
    std::string folder = home;
    // "/home/u" and "/home/u/" lead to the same folder; without this test the first would run into
    // the folder name.
    if (folder.back() != '/')
        folder += '/';
    return folder + "Orka-6300/";
}

} // namespace

// The saved record is copied from the edited one, so m_edited has to stay declared before m_saved.
CSystemConfig::CSystemConfig() : m_edited(Defaults()), m_saved(m_edited.Get()), m_factory(this) {}

CSystemConfig::~CSystemConfig() = default;

SystemParamStruct CSystemConfig::Defaults()
{
    // Fields not set below keep what the record's own construction gives them.
    SystemParamStruct defaults;
    const std::string product = ProductFolder();
    defaults.VideoSavedPath = product + "video/";
    defaults.PictureSavedPath = product + "capture/";
    defaults.ProfileSavedPath = product + "config/";
    return defaults;
}

bool CSystemConfig::SetLogRetentionTime(int value)
{
    // The field is named by a pointer to member, so one guarded Write serves numbers, flags and
    // texts alike.
    return m_edited.Write(&SystemParamStruct::LogRetentionTime, value);
}

bool CSystemConfig::SetDisplayScale(int value) { return m_edited.Write(&SystemParamStruct::DisplayScale, value); }

bool CSystemConfig::SetInstantPlaybackTime(int value)
{
    return m_edited.Write(&SystemParamStruct::InstantPlaybackTime, value);
}

bool CSystemConfig::SetNetworkPerformance(int value)
{
    return m_edited.Write(&SystemParamStruct::NetworkPerformance, value);
}

bool CSystemConfig::SetPlayPerformance(int value) { return m_edited.Write(&SystemParamStruct::PlayPerformance, value); }

bool CSystemConfig::SetEnableToolBar(bool value) { return m_edited.Write(&SystemParamStruct::EnableToolBar, value); }

bool CSystemConfig::SetEnableAutoLogin(bool value)
{
    return m_edited.Write(&SystemParamStruct::EnableAutoLogin, value);
}

bool CSystemConfig::SetPlaybackPriority(int value)
{
    return m_edited.Write(&SystemParamStruct::PlaybackPriority, value);
}

bool CSystemConfig::SetEnableResumePreview(bool value)
{
    return m_edited.Write(&SystemParamStruct::EnableResumePreview, value);
}

bool CSystemConfig::SetEnableAutoChangeStreamType(bool value)
{
    return m_edited.Write(&SystemParamStruct::EnableAutoChangeStreamType, value);
}

bool CSystemConfig::SetEnableAutoSyncTime(bool value)
{
    return m_edited.Write(&SystemParamStruct::EnableAutoSyncTime, value);
}

bool CSystemConfig::SetSyncTime(const std::string& value)
{
    // A text of another length is refused and leaves the edit unchanged.
    if (!HasExactChars(value, kMaxSyncTimeChars))
        return false;
    return m_edited.Write(&SystemParamStruct::SyncTime, value);
}

bool CSystemConfig::SetCOMJoystick(int value) { return m_edited.Write(&SystemParamStruct::COMJoystick, value); }

// Shared by the three folder and five sound file setters, so one length limit holds for them all;
// a text that is too long leaves the edit as it was.
bool CSystemConfig::SetPath(std::string SystemParamStruct::*field, const std::string& value)
{
    if (!FitsChars(value, kMaxPathChars))
        return false;
    return m_edited.Write(field, value);
}

bool CSystemConfig::SetVideoSavedPath(const std::string& value)
{
    return SetPath(&SystemParamStruct::VideoSavedPath, value);
}

bool CSystemConfig::SetPictureSavedPath(const std::string& value)
{
    return SetPath(&SystemParamStruct::PictureSavedPath, value);
}

bool CSystemConfig::SetProfileSavedPath(const std::string& value)
{
    return SetPath(&SystemParamStruct::ProfileSavedPath, value);
}

bool CSystemConfig::SetMotionSoundFile(const std::string& value)
{
    return SetPath(&SystemParamStruct::MotionSoundFile, value);
}

bool CSystemConfig::SetVideoAbnormalSoundFile(const std::string& value)
{
    return SetPath(&SystemParamStruct::VideoAbnormalSoundFile, value);
}

bool CSystemConfig::SetAlarmInputSoundFile(const std::string& value)
{
    return SetPath(&SystemParamStruct::AlarmInputSoundFile, value);
}

bool CSystemConfig::SetDeviceAbnormalSoundFile(const std::string& value)
{
    return SetPath(&SystemParamStruct::DeviceAbnormalSoundFile, value);
}

bool CSystemConfig::SetOtherAlarmSoundFile(const std::string& value)
{
    return SetPath(&SystemParamStruct::OtherAlarmSoundFile, value);
}

SystemParamStruct CSystemConfig::Edited() const { return m_edited.Get(); }

// The saved record is used on the GUI thread only.
bool CSystemConfig::Load()
{
    // The query starts from the current edit, which on a new object is the defaults.
    SystemParamStruct loaded = Edited();
    const bool found = SystemSession::Query(loaded);
    m_edited.Set(loaded);
    m_saved = loaded;
    return found;
}

StoreResult CSystemConfig::Save()
{
    // One copy serves the comparison, the write and the new saved record, so all three see the
    // same state even if the edit changes meanwhile.
    const SystemParamStruct edited = Edited();
    if (edited == m_saved)
        return StoreResult();
    // Its own savepoint: the write nests in a caller's, and alone only a
    // commit the file took stores it.
    const StoreResult stored = SystemSession::ClearAndInsert(edited);
    if (!stored) {
        ORKA_LOG_ERROR("jw", "%s", "Saving the system settings failed.");
        // The refused edits are dropped, so the getters show the saved settings again.
        m_edited.Set(m_saved);
        return stored;
    }
    // Kept because the next line overwrites the record that Announce compares against.
    const SystemParamStruct before = m_saved;
    m_saved = edited;
    // Inside a joint write the caller's outer write can still be refused, so the notice waits for
    // EndTogether.
    if (!m_together)
        Announce(before, edited);
    return stored;
}

void CSystemConfig::ForgetUnstoredSave()
{
    // Starts from the defaults and not from the edit, so without a row the refused values cannot
    // remain.
    SystemParamStruct stored = Defaults();
    SystemSession::Query(stored);
    m_saved = stored;
    m_edited.Set(stored);
}

void CSystemConfig::BeginTogether()
{
    m_together = true;
    // The starting point for one comparison at the end: a display scale saved as 2 and then back
    // as 1 gives no notice if it was 1 here.
    m_announced = m_saved;
}

void CSystemConfig::EndTogether(bool stored)
{
    // Cleared first, so a later Save announces its own changes again.
    m_together = false;
    if (stored)
        Announce(m_announced, m_saved);
    else
        ForgetUnstoredSave();
}

StoreResult CSystemConfig::RestoreDefault()
{
    const SystemParamStruct defaults = Defaults();
    // The table is emptied before either record changes, so a failure leaves both as they were.
    StoreResult cleared = SystemSession::Clear();
    if (!cleared) {
        ORKA_LOG_ERROR("jw", "%s", "Restoring the default system settings failed.");
        return cleared;
    }
    m_edited.Set(defaults);
    const SystemParamStruct before = m_saved;
    m_saved = defaults;
    Announce(before, defaults);
    return cleared;
}

// Compares field by field and queues one notice per changed kind, so a save that touches all three
// sends three. Other settings change silently. The notices are queued through m_factory, so
// observers are called later and not inside Save.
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
