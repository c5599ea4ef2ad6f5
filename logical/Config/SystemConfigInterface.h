/*
 * Splits reading the settings from changing them: a holder of this interface can read values and
 * register an observer, but finds no setter or save here. A notice names the setting that changed
 * and leaves the value to be read through the matching getter.
 */
#pragma once

// The client's general settings as the pages and engines read them, and the
// observer of their changes.

#include <string>

#include "logical/Plugin/AbstractDevice.h"

namespace orka6300 {

class ISystemConfigObserver : public IBaseObserver
{
public:
    // Just these three settings have a notice; a reader of another one has to ask its getter
    // again.
    enum Kind
    {
        DisplayScaleChanged = 0,
        COMJoystickChanged = 1,
        ToolBarChanged = 2,
    };

    // Carries the kind alone. The getters return the edited record in CSystemConfig, so the value
    // read on a notice can already be a newer edit.
    struct Param
    {
        explicit Param(int kind) : kind(kind) {}
        int kind;
    };

    virtual void OnSystemConfigChanged(const Param& param) = 0;
};

class ISystemConfig
{
public:
    // Virtual, so an implementation can be deleted through this type.
    virtual ~ISystemConfig() = default;
    virtual int GetLogRetentionTime() const = 0;
    virtual int GetDisplayScale() const = 0;
    virtual int GetInstantPlaybackTime() const = 0;
    virtual int GetNetworkPerformance() const = 0;
    virtual int GetPlayPerformance() const = 0;
    virtual bool GetEnableToolBar() const = 0;
    virtual bool GetEnableAutoLogin() const = 0;
    virtual int GetPlaybackPriority() const = 0;
    virtual bool GetEnableResumePreview() const = 0;
    virtual bool GetEnableAutoChangeStreamType() const = 0;
    virtual bool GetEnableAutoSyncTime() const = 0;
    virtual std::string GetSyncTime() const = 0;
    virtual int GetCOMJoystick() const = 0;
    virtual std::string GetVideoSavedPath() const = 0;
    virtual std::string GetPictureSavedPath() const = 0;
    virtual std::string GetProfileSavedPath() const = 0;
    virtual std::string GetMotionSoundFile() const = 0;
    virtual std::string GetVideoAbnormalSoundFile() const = 0;
    virtual std::string GetAlarmInputSoundFile() const = 0;
    virtual std::string GetDeviceAbnormalSoundFile() const = 0;
    virtual std::string GetOtherAlarmSoundFile() const = 0;
    virtual bool AddObserver(ISystemConfigObserver* observer) = 0;
    virtual bool RemoveObserver(ISystemConfigObserver* observer) = 0;
    virtual bool RemoveObserverAndWait(ISystemConfigObserver* observer) = 0;
};

} // namespace orka6300
