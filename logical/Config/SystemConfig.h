#pragma once

// The client's general settings (the one row of table System).

#include <mutex>
#include <string>

#include "Base/Task.h"
#include "logical/Common/StoreResult.h"
#include "logical/Common/SystemDBStruct.h"
#include "logical/Config/GuardedRecord.h"
#include "logical/Config/SystemConfigInterface.h"
#include "logical/Entity/ObserverList.h"
#include "logical/Plugin/AbstractDevice.h"

namespace orka6300 {

// Setters change the edited record only; Save writes it and announces the
// display scale, joystick port and tool bar changes on the notification loop.
// The edited record is read from any thread (the platform engines) while the
// GUI thread edits it, so every access to it is locked.
class CSystemConfig : public ISystemConfig
{
public:
    static constexpr std::size_t kMaxSyncTimeChars = 8;
    static constexpr std::size_t kMaxPathChars = 260;

    CSystemConfig();
    ~CSystemConfig() override;
    CSystemConfig(const CSystemConfig&) = delete;
    CSystemConfig& operator=(const CSystemConfig&) = delete;

    // The built-in settings; the save folders lie under the user's home.
    static SystemParamStruct Defaults();

    int GetLogRetentionTime() const override { return m_edited.Read(&SystemParamStruct::LogRetentionTime); }
    int GetDisplayScale() const override { return m_edited.Read(&SystemParamStruct::DisplayScale); }
    int GetInstantPlaybackTime() const override { return m_edited.Read(&SystemParamStruct::InstantPlaybackTime); }
    int GetNetworkPerformance() const override { return m_edited.Read(&SystemParamStruct::NetworkPerformance); }
    int GetPlayPerformance() const override { return m_edited.Read(&SystemParamStruct::PlayPerformance); }
    bool GetEnableToolBar() const override { return m_edited.Read(&SystemParamStruct::EnableToolBar); }
    bool GetEnableAutoLogin() const override { return m_edited.Read(&SystemParamStruct::EnableAutoLogin); }
    int GetPlaybackPriority() const override { return m_edited.Read(&SystemParamStruct::PlaybackPriority); }
    bool GetEnableResumePreview() const override { return m_edited.Read(&SystemParamStruct::EnableResumePreview); }
    bool GetEnableAutoChangeStreamType() const override
    {
        return m_edited.Read(&SystemParamStruct::EnableAutoChangeStreamType);
    }
    bool GetEnableAutoSyncTime() const override { return m_edited.Read(&SystemParamStruct::EnableAutoSyncTime); }
    std::string GetSyncTime() const override { return m_edited.Read(&SystemParamStruct::SyncTime); }
    int GetCOMJoystick() const override { return m_edited.Read(&SystemParamStruct::COMJoystick); }
    std::string GetVideoSavedPath() const override { return m_edited.Read(&SystemParamStruct::VideoSavedPath); }
    std::string GetPictureSavedPath() const override { return m_edited.Read(&SystemParamStruct::PictureSavedPath); }
    std::string GetProfileSavedPath() const override { return m_edited.Read(&SystemParamStruct::ProfileSavedPath); }
    std::string GetMotionSoundFile() const override { return m_edited.Read(&SystemParamStruct::MotionSoundFile); }
    std::string GetVideoAbnormalSoundFile() const override
    {
        return m_edited.Read(&SystemParamStruct::VideoAbnormalSoundFile);
    }
    std::string GetAlarmInputSoundFile() const override
    {
        return m_edited.Read(&SystemParamStruct::AlarmInputSoundFile);
    }
    std::string GetDeviceAbnormalSoundFile() const override
    {
        return m_edited.Read(&SystemParamStruct::DeviceAbnormalSoundFile);
    }
    std::string GetOtherAlarmSoundFile() const override
    {
        return m_edited.Read(&SystemParamStruct::OtherAlarmSoundFile);
    }
    bool AddObserver(ISystemConfigObserver* observer) override { return m_observers.Add(observer); }
    bool RemoveObserver(ISystemConfigObserver* observer) override { return m_observers.Remove(observer); }
    bool RemoveObserverAndWait(ISystemConfigObserver* observer) override { return m_observers.RemoveAndWait(observer); }

    bool SetLogRetentionTime(int value);
    bool SetDisplayScale(int value);
    bool SetInstantPlaybackTime(int value);
    bool SetNetworkPerformance(int value);
    bool SetPlayPerformance(int value);
    bool SetEnableToolBar(bool value);
    bool SetEnableAutoLogin(bool value);
    bool SetPlaybackPriority(int value);
    bool SetEnableResumePreview(bool value);
    bool SetEnableAutoChangeStreamType(bool value);
    bool SetEnableAutoSyncTime(bool value);
    // Exactly 8 characters ("hh:mm:ss").
    bool SetSyncTime(const std::string& value);
    bool SetCOMJoystick(int value);
    // The folders and sound files: at most 260 characters.
    bool SetVideoSavedPath(const std::string& value);
    bool SetPictureSavedPath(const std::string& value);
    bool SetProfileSavedPath(const std::string& value);
    bool SetMotionSoundFile(const std::string& value);
    bool SetVideoAbnormalSoundFile(const std::string& value);
    bool SetAlarmInputSoundFile(const std::string& value);
    bool SetDeviceAbnormalSoundFile(const std::string& value);
    bool SetOtherAlarmSoundFile(const std::string& value);

    // Reads the row; without one the defaults stay. False when there was no row.
    bool Load();
    // Writes the edited record when it differs from the saved one, then
    // announces the changes. Refused, with the write's own error: the edited
    // record goes back to the saved one and nothing is announced.
    StoreResult Save();
    // Takes what the store holds (the defaults without a row) as saved and as
    // the edit: after Save, a write around it that the store refused.
    void ForgetUnstoredSave();
    // The saves until EndTogether are nested in one write of the caller's
    // (CConfigManager::SaveTogether): their notices wait for its end, and are
    // sent when it was stored; refused, see ForgetUnstoredSave.
    void BeginTogether();
    void EndTogether(bool stored);
    // Back to the defaults once the table is emptied; refused, the stored
    // settings stay.
    StoreResult RestoreDefault();
    // The defaults as the edit, not stored (see ForgetUnstoredSave).
    void EditDefaults() { m_edited.Set(Defaults()); }
    void UnLoad() {}

private:
    SystemParamStruct Edited() const;

    void Announce(const SystemParamStruct& before, const SystemParamStruct& after);
    void NotifyObservers(const ISystemConfigObserver::Param& param);
    bool SetPath(std::string SystemParamStruct::*field, const std::string& value);

    CGuardedRecord<SystemParamStruct> m_edited;
    SystemParamStruct m_saved;
    // Between BeginTogether and EndTogether: the saved record announced last.
    bool m_together = false;
    SystemParamStruct m_announced;
    CObserverList<ISystemConfigObserver> m_observers;
    // Destroyed first: a notice still queued on the notification loop then does nothing.
    Base::CScopedRunnableMethodFactory<CSystemConfig> m_factory;
};

} // namespace orka6300
