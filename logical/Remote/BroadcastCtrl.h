#pragma once

// Voice broadcast: the client audio capture is started once, devices are
// added to and removed from the broadcast by tasks on the SDK message loop,
// and each addition or removal ends with one notification to the observers
// on the notification loop.

#include <atomic>
#include <list>
#include <mutex>
#include <thread>

#include "Base/Noncopyable.h"
#include "Base/Task.h"
#include "logical/Plugin/AbstractDevice.h"

namespace orka6300 {

struct BroadcastStateParam
{
    enum
    {
        kDeviceAdded = 3,
        kAddFailed = 4,
        kDeviceRemoved = 5,
        kRemoveFailed = 6
    };

    int state;
    int loginID;         // -1 for removals
    int broadcastHandle; // -1 when the addition failed
    int failed;          // 1 for states 4 and 6
    int errorCode;       // the SDK's code for states 4 and 6
};

class CBroadcastObserver : public IBaseObserver
{
public:
    // Called on the notification loop; move the result to your own thread.
    virtual void OnBroadcastState(const BroadcastStateParam& param) = 0;
};

class CBroadcastCtrl : private Base::CNoncopyable
{
public:
    CBroadcastCtrl();
    // Stops the audio and waits until no posted notification is left.
    ~CBroadcastCtrl();

    // True when the client audio runs afterwards; on failure the last error
    // is {1, SDK code}.
    bool StartBroadcast();
    // The SDK's result of stopping the audio; 0 when it was not started.
    int StopBroadcast();
    bool IsStarted() const { return m_started; }

    // Queue the addition (removal) of a device; the outcome arrives as a
    // notification. Login ID -1: false with last error {0, 113}.
    bool AddBroadcastDevice(int loginID, int voiceChannel);
    bool DelBroadcastDevice(int broadcastHandle);

    // An observer may remove itself (RemoveObserver) from inside its
    // notification; it must not add an observer there.
    bool AddObserver(CBroadcastObserver* observer);
    bool RemoveObserver(CBroadcastObserver* observer);
    // Returns once no notification can reach the observer any more.
    bool RemoveObserverAndWait(CBroadcastObserver* observer);

    bool PostBroadcastState(const BroadcastStateParam& param);
    void NotifyBroadcastState(const BroadcastStateParam& param);

private:
    bool IsNotifyingThread() const;
    void DeferRemoval(CBroadcastObserver* observer);
    bool IsPendingRemoval(CBroadcastObserver* observer);

    bool m_started;
    Base::CScopedRunnableMethodFactory<CBroadcastCtrl> m_factory;
    std::list<CBroadcastObserver*> m_observers;
    std::mutex m_observerMutex; // held for a whole notification pass
    std::list<CBroadcastObserver*> m_pendingRemovals;
    std::mutex m_pendingMutex;
    std::atomic<std::thread::id> m_notifyingThread;
};

namespace details {

class CBroadcastAddDeviceTask : public Base::CTask
{
public:
    CBroadcastAddDeviceTask(int loginID, int voiceChannel) : m_loginID(loginID), m_voiceChannel(voiceChannel) {}
    void Run() override;

private:
    int m_loginID;
    int m_voiceChannel;
};

class CBroadcastDelDeviceTask : public Base::CTask
{
public:
    explicit CBroadcastDelDeviceTask(int broadcastHandle) : m_broadcastHandle(broadcastHandle) {}
    void Run() override;

private:
    int m_broadcastHandle;
};

} // namespace details
} // namespace orka6300

// The process-wide controller, created on first use; never null.
orka6300::CBroadcastCtrl* GetBroadcastCtrl();
