#pragma once

// The device SDK's exception callback. A broken device exchange (0x8000)
// logs the device out on the GUI thread: the callback only posts a task to
// the SDK message loop, which looks the device up in the plug-in registry and
// hands it to the network data hub. A broken voice talk exchange (0x8001)
// stops the voice talk with the device at once, on the SDK's thread.

#include "Base/Noncopyable.h"
#include "Base/Task.h"

namespace orka6300 {

struct AbstractDeviceStruct;

// Carries a device logout to the GUI thread and returns at once (the network
// data hub's LogoutDevice).
class IDeviceLogoutHub
{
public:
    virtual void LogoutDevice(const AbstractDeviceStruct& device) = 0;

protected:
    ~IDeviceLogoutHub() = default;
};

// Stops the client's voice talk with the device of a login (the data-controller
// library's StopVoiceTalkByUserID).
class IVoiceTalkStopper
{
public:
    virtual void StopVoiceTalkByUserID(int loginID, bool stop) = 0;

protected:
    ~IVoiceTalkStopper() = default;
};

class CSDKException : private Base::CNoncopyable
{
public:
    CSDKException() = default;

    bool RegisterCallBack();
    bool UnregisterCallBack();

    static void SDKExceptionCallBack(unsigned long exceptionType, long loginID, long handle, void* user);

    // Installed by the logic layer's start (null: the action is skipped). The
    // logout goes to the registry's network data hub when it holds one. The
    // voice talk stopper is installed by the data controller; once replaced,
    // no callback uses the old one any more.
    static void SetLogoutHub(IDeviceLogoutHub* hub);
    static void SetVoiceTalkStopper(IVoiceTalkStopper* stopper);
};

// Logs out the device whose exchange broke down; runs on the SDK message loop.
class CExceptionExchangeTask : public Base::CTask
{
public:
    explicit CExceptionExchangeTask(int loginID) : m_loginID(loginID) {}
    void Run() override;

private:
    int m_loginID;
};

} // namespace orka6300
