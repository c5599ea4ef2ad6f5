/*
 * Runs the voice broadcast and tells observers how each device change ended. Adding or removing a
 * device posts a task to the SDK loop; the task calls the SDK and posts its outcome to the
 * notification loop, where NotifyBroadcastState walks the observers. The observer mutex is held
 * for that whole walk, so removals that cannot get it go to a second list under its own mutex. The
 * walk consults that list before each call and empties it at the end.
 */
#include "logical/Remote/BroadcastCtrl.h"

#include <algorithm>

#include "Base/Error.h"
#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "VexNetSDK/VexNetSDK.h"
#include "zut/zut.h"

namespace orka6300 {

namespace {

const int kNotLoggedInError = 113;

// Erases one occurrence only: an observer added twice stays registered once. An unknown observer
// is no error.
void EraseFirst(std::list<CBroadcastObserver*>& list, CBroadcastObserver* observer)
{
    const auto it = std::find(list.begin(), list.end(), observer);
    if (it != list.end())
        list.erase(it);
}

} // namespace

// A default thread ID matches no running thread, so it stands for "no pass is running".
CBroadcastCtrl::CBroadcastCtrl() : m_started(false), m_factory(this), m_notifyingThread(std::thread::id()) {}

CBroadcastCtrl::~CBroadcastCtrl()
{
    StopBroadcast();
    // A notification still queued refers to this controller.
    while (m_factory.HasRefs())
        ZUT_Sleep(15);
}

bool CBroadcastCtrl::StartBroadcast()
{
    if (m_started)
        return true;
    // The SDK's code is stored for the caller here; m_started stays false, so a later call tries
    // again.
    if (!VEX_ClientAudioStart_V30(nullptr, nullptr)) {
        Base::Error::SetLastError(1, static_cast<int>(VEX_GetLastError()));
        return false;
    }
    m_started = true;
    return true;
}

int CBroadcastCtrl::StopBroadcast()
{
    if (!m_started)
        return 0;
    const bool stopped = VEX_ClientAudioStop();
    // Cleared even when the SDK reports failure, so the next StartBroadcast calls the SDK again
    // instead of returning early.
    m_started = false;
    return stopped ? 1 : 0;
}

bool CBroadcastCtrl::AddBroadcastDevice(int loginID, int voiceChannel)
{
    if (loginID == -1) {
        Base::Error::SetLastError(0, kNotLoggedInError);
        return false;
    }
    // Adding before the audio runs is the caller's concern.
    Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().PostTask(
        new details::CBroadcastAddDeviceTask(loginID, voiceChannel));
    // True means only that the task was handed over; the SDK has not been asked yet.
    return true;
}

bool CBroadcastCtrl::DelBroadcastDevice(int broadcastHandle)
{
    Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().PostTask(
        new details::CBroadcastDelDeviceTask(broadcastHandle));
    return true;
}

bool CBroadcastCtrl::AddObserver(CBroadcastObserver* observer)
{
    if (observer == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(m_observerMutex);
    m_observers.push_back(observer);
    return true;
}

// Never blocks on a running pass. When another thread runs one, the observer may still be inside
// its callback after this returns, so use RemoveObserverAndWait before destroying it.
bool CBroadcastCtrl::RemoveObserver(CBroadcastObserver* observer)
{
    if (observer == nullptr)
        return false;
    // Called from inside a notification: the pass holds the list.
    if (IsNotifyingThread()) {
        DeferRemoval(observer);
        return true;
    }
    // The lock may also be held briefly by AddObserver; the removal is then deferred too and takes
    // effect in the next pass.
    std::unique_lock<std::mutex> lock(m_observerMutex, std::try_to_lock);
    if (lock.owns_lock())
        EraseFirst(m_observers, observer);
    else
        DeferRemoval(observer);
    return true;
}

bool CBroadcastCtrl::RemoveObserverAndWait(CBroadcastObserver* observer)
{
    // Waiting inside a notification would wait for ever; the running pass
    // skips a deferred observer, which is all the caller needs.
    if (IsNotifyingThread()) {
        DeferRemoval(observer);
        return true;
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> pendingLock(m_pendingMutex);
            // A pass locks the observer mutex first and the pending mutex second, the reverse of
            // the order here. Trying instead of blocking avoids a deadlock, and leaving the scope
            // before the sleep lets the pass reach the pending list.
            std::unique_lock<std::mutex> lock(m_observerMutex, std::try_to_lock);
            if (lock.owns_lock()) {
                EraseFirst(m_observers, observer);
                return true;
            }
        }
        ZUT_Sleep(10);
    }
}

bool CBroadcastCtrl::PostBroadcastState(const BroadcastStateParam& param)
{
    return Base::CSingleton<Base::CMessageLoopForNotify>::Instance().PostTask(
        m_factory.NewRunnableMethod(&CBroadcastCtrl::NotifyBroadcastState, param));
}

void CBroadcastCtrl::NotifyBroadcastState(const BroadcastStateParam& param)
{
    std::lock_guard<std::mutex> lock(m_observerMutex);
    // Set after the lock is taken, so it names the thread that holds the list. RemoveObserver
    // relies on it to avoid locking the same mutex twice.
    m_notifyingThread.store(std::this_thread::get_id());
    for (auto it = m_observers.begin(); it != m_observers.end();) {
        // If A removes B from its callback, B is found pending here and erased without being
        // called.
        if (IsPendingRemoval(*it)) {
            it = m_observers.erase(it);
            continue;
        }
        (*it)->OnBroadcastState(param);
        ++it;
    }
    {
        // Catches what the loop could not, such as an observer that removed itself in its own
        // callback after its check had passed.
        std::lock_guard<std::mutex> pendingLock(m_pendingMutex);
        for (CBroadcastObserver* observer : m_pendingRemovals)
            EraseFirst(m_observers, observer);
        m_pendingRemovals.clear();
    }
    // Reset while the observer mutex is still held, so it cannot wipe the ID of a following pass.
    m_notifyingThread.store(std::thread::id());
}

bool CBroadcastCtrl::IsNotifyingThread() const { return m_notifyingThread.load() == std::this_thread::get_id(); }

void CBroadcastCtrl::DeferRemoval(CBroadcastObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    m_pendingRemovals.push_back(observer);
}

// Not a plain query: a match uses up one pending entry, so the caller must erase the observer
// itself.
bool CBroadcastCtrl::IsPendingRemoval(CBroadcastObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    const auto it = std::find(m_pendingRemovals.begin(), m_pendingRemovals.end(), observer);
    if (it == m_pendingRemovals.end())
        return false;
    m_pendingRemovals.erase(it);
    return true;
}

namespace details {

void CBroadcastAddDeviceTask::Run()
{
    // A negative handle means failure. Login 7 with handle 2 gives {3, 7, 2, 0, 0}; a failure
    // gives {4, 7, -1, 1, SDK code}.
    const int handle = VEX_AddDVR_V30(m_loginID, static_cast<unsigned int>(m_voiceChannel));
    BroadcastStateParam param;
    if (handle < 0)
        param = {BroadcastStateParam::kAddFailed, m_loginID, -1, 1, static_cast<int>(VEX_GetLastError())};
    else
        param = {BroadcastStateParam::kDeviceAdded, m_loginID, handle, 0, 0};
    GetBroadcastCtrl()->PostBroadcastState(param);
}

void CBroadcastDelDeviceTask::Run()
{
    BroadcastStateParam param;
    if (VEX_DelDVR_V30(m_broadcastHandle))
        param = {BroadcastStateParam::kDeviceRemoved, -1, m_broadcastHandle, 0, 0};
    else
        param = {BroadcastStateParam::kRemoveFailed, -1, m_broadcastHandle, 1, static_cast<int>(VEX_GetLastError())};
    // Posted in both cases, so observers hear of failures too. Removing handle 2 gives {5, -1, 2,
    // 0, 0}, or {6, -1, 2, 1, SDK code}.
    GetBroadcastCtrl()->PostBroadcastState(param);
}

} // namespace details
} // namespace orka6300

orka6300::CBroadcastCtrl* GetBroadcastCtrl() { return &Base::CSingleton<orka6300::CBroadcastCtrl>::Instance(); }
