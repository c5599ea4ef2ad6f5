/*
 * Answers the camera and alarm input interfaces from a few stored numbers, so code that needs
 * little more than a login and a channel or input number can run against them. The shared base
 * template implements the device and group getters once, and each concrete class adds its element
 * getters and a name built from its ID. Observers are accepted but not kept, so nothing is called
 * back. The login ID can be changed at run time; the other numbers are fixed at construction.
 */
#pragma once

// Cameras and alarm inputs of the simulated device network as the engines
// see them: login, channel or input number and id, nothing else.

#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Plugin/SharedChannelPtzState.h"

#include <atomic>
#include <string>

namespace TestSupport {

// The device and group faces both kinds share.
template <class Element>
class CFakeDeviceElement : public Element
{
public:
    CFakeDeviceElement(int id, int loginID) : m_id(id), m_loginID(loginID) {}

    void SetLoginID(int loginID) { m_loginID = loginID; }

    int GetID() const override { return m_id; }
    // Reaches the derived class's GetName, so camera 5 answers "Camera 5" here too. The this-> is
    // needed because GetName comes from the template parameter and is not found by its plain name.
    std::string GetDeviceDefinedName() const override { return this->GetName(); }
    int GetGroupID() const override { return -1; }
    std::string GetGroupName() const override { return std::string(); }
    std::string GetPID() const override { return "EncodeDevice"; }
    int GetDeviceID() const override { return 1; }
    int GetLoginID() const override { return m_loginID; }
    std::string GetDeviceName() const override { return "Sim"; }
    int GetDeviceCategory() const override { return 0; }
    int GetDeviceSubValue() const override { return 0; }
    DeviceLoginInfo GetLoginInfo() const override { return {}; }
    int GetDeviceNumber() const override { return 0; }
    std::string GetDeviceText() const override { return std::string(); }
    std::string GetDeviceAddress() const override { return std::string(); }
    std::uint16_t GetDeviceWord() const override { return 0; }
    int GetDeviceOption() const override { return 0; }

protected:
    int m_id;
    // Atomic so that SetLoginID can switch the login while other threads read it through
    // GetLoginID.
    std::atomic<int> m_loginID;
};

class CFakeCamera : public CFakeDeviceElement<orka6300::ICamera>
{
public:
    CFakeCamera(int id, int loginID, int channel) : CFakeDeviceElement(id, loginID), m_channel(channel) {}

    std::string GetName() const override { return "Camera " + std::to_string(m_id); }
    int GetChannelID() const override { return m_id; }
    int GetChannelType() const override { return 0; }
    int GetChannelNo() const override { return m_channel; }
    int GetChannelDeviceID() const override { return 1; }
    int GetStreamType() const override { return 0; }
    int GetProtocolType() const override { return 0; }
    int GetSMSID() const override { return -1; }
    bool IsChannelEnabled() const override { return true; }
    bool IsChannelOnline() const override { return true; }
    orka6300::CameraStruct GetCameraInfo() const override
    {
        orka6300::CameraStruct info;
        info.cameraID = m_id;
        info.cameraName = GetName();
        info.channelNo = m_channel;
        return info;
    }
    orka6300::WriteAnswer SetStreamType(int) override { return orka6300::WriteAnswer(); }
    bool GetChannelParam(void*, int) override { return false; }
    // Answers with code 2, where SetStreamType returns a default-constructed answer; neither
    // changes the camera.
    orka6300::WriteAnswer SetChannelParam(void*, int) override { return orka6300::WriteAnswer::Code(2); }
    int GetChannelState() const override { return 0; }
    // Reports success without storing the observer, so RemoveObserverAndWait has nothing to wait
    // for.
    bool AddObserver(orka6300::ICameraObserver*) override { return true; }
    bool RemoveObserver(orka6300::ICameraObserver*) override { return true; }
    bool RemoveObserverAndWait(orka6300::ICameraObserver*) override { return true; }
    orka6300::IChannelPtzState* GetChannelPtzState() const override { return &m_ptzState; }

private:
    int m_channel;
    // Mutable because the const getter hands out a non-const pointer to it. Repeated calls return
    // the same state object, which lives only as long as the camera.
    mutable orka6300::CSharedChannelPtzState m_ptzState;
};

class CFakeAlarmInput : public CFakeDeviceElement<orka6300::IAlarmInput>
{
public:
    CFakeAlarmInput(int id, int loginID, int input) : CFakeDeviceElement(id, loginID), m_input(input) {}

    std::string GetName() const override { return "Input " + std::to_string(m_id); }
    int GetAbsAlarmInputID() const override { return m_id; }
    int GetAlarmInputState() const override { return 0; }
    int GetAlarmInputNo() const override { return m_input; }
    bool IsSubsystem() const override { return false; }
    int GetAlarmInputStatus() const override { return 0; }
    // The record is default-constructed: ID and number are not filled in and have to be read
    // through the getters.
    orka6300::AlarmInputStruct GetAlarmInputInfo() const override { return {}; }
    bool GetAlarmInputParam(void*, int) override { return false; }
    orka6300::WriteAnswer SetAlarmInputParam(void*, int) override { return orka6300::WriteAnswer::Code(2); }
    bool AddObserver(orka6300::IAlarmInputObserver*) override { return true; }
    bool RemoveObserver(orka6300::IAlarmInputObserver*) override { return true; }
    bool RemoveObserverAndWait(orka6300::IAlarmInputObserver*) override { return true; }

private:
    int m_input;
};

} // namespace TestSupport
