/*
 * Builds device records with predictable numbers and answers look-ups from a map of them.
 * MakeDevice fills a TestDevice, AddDevice stores a copy under its login ID, and the look-ups by
 * login ID go through Find, which waits while the manager is closed and counts the call. The
 * look-ups by device ID scan the map instead and neither wait nor count. One mutex guards the map,
 * the closed flag and the counters, so a test may open, close or refill the manager while other
 * threads ask it.
 */
#pragma once

// The fake encoding-device manager of the alarm intake's tests, benchmarks
// and fuzz targets: devices under their SDK login IDs with their channels and
// alarm inputs, answered through the plug-in look-ups; it can hold every
// look-up back to play a slow plug-in. No test framework here.

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"

namespace alarm_test {

using namespace orka6300;

// Stamped on the records MakeDevice builds. A manager constructed with another ID returns that one
// from GetPID only; the stored records keep theirs.
inline const char* const kPID = "{encode-test-manager}";

// One device the test manager knows, under its SDK login ID.
struct TestDevice
{
    AbstractEncodeDeviceStruct device;
    std::vector<AbstractChannelStruct> channels;
    std::vector<AbstractAlarmInputStruct> alarmInputs;
    // MakeDevice leaves this empty; a test that needs it fills it before AddDevice, which stores a
    // copy.
    std::vector<AbstractAlarmInputStruct> loginAlarmInputs; // the second list
};

// Numbers follow from the arguments: device 7 with two channels, two inputs and startChannel 33
// gets channel IDs 700 and 701 with numbers 33 and 34, and input IDs 750 and 751 with numbers 0
// and 1. With more than 50 channels the channel IDs run into the input IDs, and with more than 50
// inputs these run into the next device's range.
inline TestDevice MakeDevice(int deviceID, const std::string& name, int loginID, int channelCount, int alarmInputCount,
                             int startChannel = 1)
{
    TestDevice d;
    d.device.pid = kPID;
    d.device.deviceID = deviceID;
    d.device.deviceName = name;
    d.device.deviceCategory = Device::EncodeDevice;
    d.device.loginID = loginID;
    d.device.startChannel = startChannel;
    for (int i = 0; i < channelCount; ++i) {
        AbstractChannelStruct c;
        c.pid = kPID;
        c.deviceID = deviceID;
        c.deviceName = name;
        c.deviceCategory = Device::EncodeDevice;
        c.loginID = loginID;
        c.deviceOption = startChannel;
        c.channelID = deviceID * 100 + i;
        c.channelNo = startChannel + i;
        c.channelName = name + "-Camera" + std::to_string(i + 1);
        d.channels.push_back(c);
    }
    for (int i = 0; i < alarmInputCount; ++i) {
        AbstractAlarmInputStruct a;
        a.pid = kPID;
        a.deviceID = deviceID;
        a.deviceName = name;
        a.deviceCategory = Device::EncodeDevice;
        a.loginID = loginID;
        a.absAlarmInputID = deviceID * 100 + 50 + i;
        // Inputs count from 0 whatever startChannel is, while their names count from 1.
        a.alarmInputNo = i;
        a.alarmInputName = name + "-Input" + std::to_string(i + 1);
        d.alarmInputs.push_back(a);
    }
    return d;
}

// A device object that counts its logouts.
class CTestLoginDevice : public IAbstractLoginDevice
{
public:
    explicit CTestLoginDevice(int id) : id(id) {}
    bool Logout() override
    {
        // Counted on the object itself; the manager learns of it only when the object is given
        // back through ReleaseDevice.
        ++logouts;
        return true;
    }
    int id;
    int logouts = 0;
};

class CTestEncodeManager : public IAbstractEncodeDeviceManager, public IEncodeDeviceLookups
{
public:
    explicit CTestEncodeManager(std::string pid = kPID) : m_pid(std::move(pid)) {}

    // A second device with the same login ID replaces the first.
    void AddDevice(const TestDevice& device)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices[device.device.loginID] = device;
    }
    // Forgets the devices only: the counters, loggedOut and the closed state stay as they are.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices.clear();
    }
    // Makes every look-up wait until Open (a slow plug-in).
    void Close()
    {
        // Holds back the look-ups that go through Find; GetDevice and GetChannelsByDeviceID still
        // answer at once.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = false;
        }
        // Wakes all waiters, as several look-ups may be held, and does so after the lock is
        // released so that they can take it straight away.
        m_cv.notify_all();
    }
    // Look-ups waiting inside the closed manager.
    int WaitingCount() const
    {
        // Can be asked while look-ups are held, because waiting on the condition variable gives up
        // the mutex. A test can thus wait until the expected number is inside before it calls
        // Open.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting;
    }
    // Look-ups that got past the gate, found or not; those still held are not included yet.
    int LookupCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lookups;
    }

    // IBaseAbstractDeviceManager
    int GetManagerKind() const override { return EncodeDeviceManager; }
    std::string GetPID() const override { return m_pid; }
    // The element operations are not used by the alarm intake.
    IAbstractChannel* GetChannel(int) override { return nullptr; }
    bool GetImportChannels(std::vector<IAbstractChannel*>&, int) override { return false; }
    bool GetChannels(std::vector<IAbstractChannel*>&, int) override { return false; }
    bool ReleaseChannel(IAbstractChannel*) override { return false; }
    IAbstractAlarmInput* GetAlarmInput(int) override { return nullptr; }
    bool GetAlarmInputs(std::vector<IAbstractAlarmInput*>&, int) override { return false; }
    bool ReleaseAlarmInput(IAbstractAlarmInput*) override { return false; }

    // IEncodeDeviceLookups
    bool GetDeviceByLoginID(AbstractEncodeDeviceStruct& device, int loginID) override
    {
        // The caller's record is written only when the login ID is known; otherwise it keeps its
        // content and the answer is false.
        return Find(loginID, [&](const TestDevice& d) {
            device = d.device;
            return true;
        });
    }
    // Each call makes a new object with its logouts at 0, which the caller hands back to
    // ReleaseDevice to have it deleted. An unknown device gives nullptr.
    IAbstractLoginDevice* GetDevice(int deviceID) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_devices)
            if (entry.second.device.deviceID == deviceID)
                return new CTestLoginDevice(deviceID);
        return nullptr;
    }
    // Accepts only objects that came from GetDevice, since the cast is not checked, and deletes
    // them. An object released without a logout still leaves an entry of 0 in loggedOut.
    void ReleaseDevice(IAbstractLoginDevice* device) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        CTestLoginDevice* d = static_cast<CTestLoginDevice*>(device);
        loggedOut[d->id] += d->logouts;
        delete d;
    }
    bool GetChannelByLoginID(AbstractChannelStruct& channel, int channelNumber, int loginID) override
    {
        return Find(loginID, [&](const TestDevice& d) {
            for (const AbstractChannelStruct& c : d.channels)
                if (c.channelNo == channelNumber) {
                    channel = c;
                    return true;
                }
            return false;
        });
    }
    bool GetChannelsByDeviceID(std::vector<AbstractChannelStruct>& channels, int deviceID) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_devices)
            if (entry.second.device.deviceID == deviceID) {
                channels = entry.second.channels;
                return true;
            }
        return false;
    }
    bool GetChannelsByLoginID(std::vector<AbstractChannelStruct>& channels, int loginID) override
    {
        return Find(loginID, [&](const TestDevice& d) {
            channels = d.channels;
            return true;
        });
    }
    bool GetAlarmInputByLoginID(AbstractAlarmInputStruct& input, int number, int loginID) override
    {
        return Find(loginID, [&](const TestDevice& d) {
            for (const AbstractAlarmInputStruct& a : d.alarmInputs)
                if (a.alarmInputNo == number) {
                    input = a;
                    return true;
                }
            return false;
        });
    }
    bool GetAlarmInputsByLoginID(std::vector<AbstractAlarmInputStruct>& inputs, int loginID) override
    {
        return Find(loginID, [&](const TestDevice& d) {
            inputs = d.alarmInputs;
            return true;
        });
    }
    bool GetLoginAlarmInputs(std::vector<AbstractAlarmInputStruct>& inputs, int loginID) override
    {
        return Find(loginID, [&](const TestDevice& d) {
            inputs = d.loginAlarmInputs;
            return true;
        });
    }

    // Written under the mutex but read directly by tests, so read it when no other thread can be
    // releasing a device.
    std::map<int, int> loggedOut; // device ID -> logouts

private:
    // Runs `use` with the mutex held, so the record cannot change while it is copied. For the same
    // reason `use` must not call back into the manager: the mutex is not recursive and the thread
    // would block on itself.
    bool Find(int loginID, const std::function<bool(const TestDevice&)>& use)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_waiting;
        // Passes at once when the manager is open. The condition is checked again after each
        // wake-up, so a look-up stays held if Close was called again before it got the lock.
        m_cv.wait(lock, [this] { return !m_closed; });
        --m_waiting;
        ++m_lookups;
        auto it = m_devices.find(loginID);
        return it != m_devices.end() && use(it->second);
    }

    std::string m_pid;
    // Mutable so that the const counters can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_closed = false;
    int m_lookups = 0;
    int m_waiting = 0;
    std::map<int, TestDevice> m_devices;
};

} // namespace alarm_test
