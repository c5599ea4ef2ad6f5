/*
 * Receives the SDK's exception callbacks one at a time and sends them along two paths. A broken
 * exchange becomes a task carrying just the login ID, and the device lookup and logout wait until
 * the message loop runs it. A broken audio exchange calls the stopper inside the callback itself.
 * Both receivers are file-wide pointers, shared by all CSDKException objects, and a null one skips
 * the action.
 */
#include "logical/Remote/SDKException.h"

#include <atomic>

#include "Base/Log.h"
#include "Base/MessageLoop.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "zut/zut.h"

namespace orka6300 {

namespace {

// Serialises the callbacks of the SDK's threads.
ZUT_Mutex g_callbackMutex;
std::atomic<IDeviceLogoutHub*> g_logoutHub{nullptr};
std::atomic<IVoiceTalkStopper*> g_voiceTalkStopper{nullptr};

} // namespace

bool CSDKException::RegisterCallBack()
{
    return VEX_SetExceptionCallBack_V30(0, nullptr, &CSDKException::SDKExceptionCallBack, this);
}

bool CSDKException::UnregisterCallBack() { return VEX_SetExceptionCallBack_V30(0, nullptr, nullptr, this); }

void CSDKException::SetLogoutHub(IDeviceLogoutHub* hub) { g_logoutHub.store(hub); }

void CSDKException::SetVoiceTalkStopper(IVoiceTalkStopper* stopper)
{
    // Waits for a callback in progress, so that a stopper taken out may be
    // destroyed at once.
    ZUT_Guard guard(g_callbackMutex);
    g_voiceTalkStopper.store(stopper);
}

void CSDKException::SDKExceptionCallBack(unsigned long exceptionType, long loginID, long, void*)
{
    ZUT_Guard guard(g_callbackMutex);
    const int id = static_cast<int>(loginID);
    if (exceptionType == VEX_EXCEPTION_EXCHANGE) {
        Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().PostTask(new CExceptionExchangeTask(id));
        ZUT_OutputDebug("[jw]SDKExceptionCallBack EXCEPTION_EXCHANGE, use id: %d\n", id);
        ORKA_LOG_INFO("jw", "SDKExceptionCallBack EXCEPTION_EXCHANGE, use id: %d", id);
    } else if (exceptionType == VEX_EXCEPTION_AUDIOEXCHANGE) {
        // The pointer is loaded and used under the callback mutex, which is what lets
        // SetVoiceTalkStopper wait for this call to finish.
        if (IVoiceTalkStopper* stopper = g_voiceTalkStopper.load())
            stopper->StopVoiceTalkByUserID(id, true);
    }
}

void CExceptionExchangeTask::Run()
{
    AbstractDeviceStruct device;
    // The registry may no longer know the login by the time the task runs; then no logout is
    // requested.
    if (!GetDeviceManagerPluginRegistry()->GetDeviceByLoginID(device, m_loginID))
        return;
    if (IDeviceLogoutHub* hub = g_logoutHub.load())
        hub->LogoutDevice(device);
}

} // namespace orka6300
