#pragma once

// A camera: one video channel placed in a group, bound to the plug-in's
// channel object while its manager plug-in is loaded.

#include <atomic>
#include <string>

#include "Base/Noncopyable.h"
#include "Base/Task.h"
#include "logical/Common/WriteAnswer.h"
#include "logical/Entity/EntityObservers.h"
#include "logical/Entity/GroupElement.h"
#include "logical/Entity/ObserverList.h"

namespace orka6300 {

// What the operator sets on a camera: changed together, in one write.
struct CameraSettings
{
    std::string name;
    int streamType = 0;
    int protocolType = 0;
    int smsID = -1;
};

class CCamera : public CEntity,
                public CGroupElement,
                public CDeviceElement<IAbstractChannel>,
                public IAbstractChannelObserver,
                private Base::CNonThreadSafe
{
public:
    // Bound to the channel at once.
    CCamera(int id, const std::string& name, CGroup* group, IAbstractChannel* channel, int sequence);
    // From a row: unbound.
    CCamera(int id, const std::string& name, CGroup* group, int channelID, const std::string& pid, int streamType,
            int protocolType, int smsID, int sequence);

    virtual bool AttachDevice(IAbstractChannel* channel);
    virtual CameraStruct GetCameraInfo() const;
    virtual void DetachDevice();
    bool IsBoundTo(IAbstractChannel* channel) const;

    std::string GetPID() const override { return m_pid; }

    std::string GetName() const { return m_name.Get(); }
    int GetChannelID() const { return m_channelID; }
    int GetStreamType() const { return m_streamType.load(); }
    int GetProtocolType() const { return m_protocolType.load(); }
    int GetSMSID() const;
    int GetSequence() const;
    bool IsChannelEnabled() const { return m_enabled.load(); }
    bool IsChannelOnline() const { return m_online.load(); }

    int GetChannelType() const { return Read(&IAbstractChannel::GetChannelType, 0); }
    int GetChannelNo() const { return Read(&IAbstractChannel::GetChannelNo, -1); }
    int GetStorageServerID() const { return Read(&IAbstractChannel::GetStorageServerID, -1); }
    int GetChannelState() const { return Read(&IAbstractChannel::GetState, 0); }
    IChannelPtzState* GetChannelPtzState() const
    {
        return Read(&IAbstractChannel::GetPtzState, static_cast<IChannelPtzState*>(nullptr));
    }
    // The channel's answer; code 2 when no channel is bound.
    WriteAnswer SetStorageServerID(int storageServerID);
    bool GetChannelParam(void* buffer, int kind);
    WriteAnswer SetChannelParam(void* buffer, int kind);
    // The channel's own name, prefixed with its device's; empty when the
    // channel has none or nothing is bound.
    std::string GetDeviceDefinedName() const;

    // The values a camera takes: stream types 0 and 1; protocols 0, 1, 2 and 5.
    static bool IsStreamType(int streamType) { return streamType == 0 || streamType == 1; }
    static bool IsProtocolType(int protocolType)
    {
        return protocolType == 0 || protocolType == 1 || protocolType == 2 || protocolType == 5;
    }
    CameraSettings GetSettings() const;
    // Stored first, then kept: what the store refuses leaves the camera as it
    // was (false with the code of a refused store). A stream or protocol type
    // that is not offered is refused with code 3; what equals the camera's
    // value is not written.
    WriteAnswer SetSettings(const CameraSettings& settings);
    WriteAnswer SetName(const std::string& name);
    WriteAnswer UpdateNameFromDevice();
    WriteAnswer SetStreamType(int streamType);
    WriteAnswer SetProtocolType(int protocolType);
    WriteAnswer SetSMSID(int smsID);
    // The stream media server smsID was deleted, with this camera's reference
    // in the store: the camera forgets it (memory only).
    void ForgetSMS(int smsID);
    // In memory only: the container stores the order (and a move the group)
    // before it changes them.
    bool SetSequence(int sequence);

    bool AddObserver(ICameraObserver* observer) { return m_observers.Add(observer); }
    bool RemoveObserver(ICameraObserver* observer) { return m_observers.Remove(observer); }
    bool RemoveObserverAndWait(ICameraObserver* observer) { return m_observers.RemoveAndWait(observer); }
    void PostNotification(const ICameraObserver::Param& param);
    void NotifyObservers(const ICameraObserver::Param& param);

    void OnChannelChanged(const AbstractChannelEvent& event) override;
    void SyncToNetwork();

protected:
    ~CCamera() override = default;

    // The caller holds the write lock.
    void BindLocked(IAbstractChannel* channel);
    void UnbindLocked();
    // The caller holds the read lock.
    void FillInfoLocked(CameraStruct& info) const;

private:
    CGuardedText m_name;
    const int m_channelID;
    const std::string m_pid;
    std::atomic<int> m_streamType;
    std::atomic<int> m_protocolType;
    std::atomic<int> m_smsID;
    std::atomic<int> m_sequence;
    std::atomic<bool> m_enabled;
    std::atomic<bool> m_online;
    CObserverList<ICameraObserver> m_observers;
    // Declared last, so that it goes first: its destruction waits for a
    // notification that is running on another thread before the list goes.
    Base::CScopedRunnableMethodFactory<CCamera> m_factory;
};

// A camera on a matrix sub-system, which also reports where on the matrix it sits.
class CSubsystemCamera : public CCamera, public CSubsystemElement<IAbstractSubsystemChannel>
{
public:
    CSubsystemCamera(int id, const std::string& name, CGroup* group, IAbstractSubsystemChannel* channel, int sequence);
    CSubsystemCamera(int id, const std::string& name, CGroup* group, int channelID, const std::string& pid,
                     int streamType, int protocolType, int smsID, int sequence);

    bool IsSubsystemElement() const override { return true; }
    bool AttachDevice(IAbstractChannel* channel) override;
    CameraStruct GetCameraInfo() const override;
    void DetachDevice() override;
    SubsystemCameraStruct GetSubsystemCameraInfo() const;

protected:
    ~CSubsystemCamera() override = default;
};

} // namespace orka6300
