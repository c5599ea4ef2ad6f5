/*
 * Simulates the device plug-ins below the entity layer. A test fills a manager through its Add
 * methods, which copy the device's data into the elements they build. Fetches raise an element's
 * hand-out count, the code under test attaches an observer and receives what Fire sends, and the
 * hand-back comes through the registry, which picks the manager by PID, and raises the release
 * count. The encode manager keeps a second, separate set of devices for look-ups by login ID,
 * guarded by its own mutex and by a gate that a test can close.
 */
#pragma once

// Test fakes of the three device managers and their device objects, for
// tests, benchmarks and fuzz targets. Each object counts how often it was
// handed out and handed back, and which observers are attached to it, so that
// "handed back exactly once" and "no observer left on a dead element" can be
// checked. The encode manager also answers the plug-in look-ups for devices
// under their SDK login IDs (the alarm intake's side). No test framework here.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "logical/Delegate/DeviceRecord.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/DeviceManager/DeviceManagerLookups.h"
#include "logical/Entity/EntityServices.h"
#include "logical/Plugin/AbstractDeviceManager.h"

namespace entitytest {

using namespace orka6300;

// Elements take their own copy of this record when they are built, so a later change to a device's
// data reaches only elements built after it. NewDevice sets the PID, ID and name; a device whose
// login ID is not set answers 7.
struct FakeDeviceData
{
    std::string pid;
    int deviceID = 1;
    std::string deviceName = "Device";
    int loginID = 7;
    int category = 0;
};

// Counting and observer bookkeeping shared by every fake object.
template <class Observer>
class FakeObjectState
{
public:
    int handOuts = 0;
    int releases = 0;

    int ObserverCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_observers.size());
    }
    bool HasObserver(const Observer* observer) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
    }
    // Every hand-out is matched by a hand-back, except the one the bound
    // element still holds (it is then the one attached observer).
    bool Balanced() const
    {
        // Read once, so that both comparisons use the same number. With three hand-outs, one
        // attached observer and two releases, 2 == 3 - 1 holds; once the observer is gone, a third
        // release is needed. ObserverCount takes m_mutex, so Balanced must not be called with that
        // lock held.
        const int observers = ObserverCount();
        return observers <= 1 && releases == handOuts - observers;
    }

protected:
    void Attach(Observer* observer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Duplicates are kept: an observer added twice is called twice per event, and Detach takes
        // out one entry at a time, so an AddObserver without its RemoveObserver stays visible in
        // ObserverCount.
        m_observers.push_back(observer);
    }
    void Detach(Observer* observer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find(m_observers.begin(), m_observers.end(), observer);
        if (it != m_observers.end())
            m_observers.erase(it);
    }
    // Observers are called under the object's mutex, so that once
    // RemoveObserver has returned the removed observer is not being called.
    template <class Event, class Method>
    void Fire(Method method, const Event& event)
    {
        // The lock also keeps the vector from changing under the loop. std::mutex is not
        // recursive, so an observer must not add, remove or count observers of this same object
        // from inside its callback.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Observer* observer : m_observers)
            (observer->*method)(event);
    }

    // Mutable so that the const queries can lock it. It guards m_observers alone; the managers
    // change the two counters without it.
    mutable std::mutex m_mutex;
    // Not owned: an observer has to be detached before it is destroyed, because Fire calls through
    // these pointers.
    std::vector<Observer*> m_observers;
};

// The device half of an element, written once for the several element interfaces that declare
// these getters. Values not taken from the record are fixed and differ from one another (3, 11, 9,
// 5), so a test can tell which getter a copied number came from.
template <class Interface>
class FakeDeviceFace : public Interface
{
public:
    // The initialiser reads the parameter, not the member of the same name, so the face holds a
    // copy and does not depend on the caller's record living on.
    explicit FakeDeviceFace(const FakeDeviceData& device) : device(device) {}

    std::string GetPID() const override { return device.pid; }
    int GetDeviceID() const override { return device.deviceID; }
    int GetLoginID() const override { return device.loginID; }
    std::string GetDeviceName() const override { return device.deviceName; }
    int GetDeviceCategory() const override { return device.category; }
    int GetDeviceSubValue() const override { return 3; }
    DeviceLoginInfo GetLoginInfo() const override
    {
        DeviceLoginInfo info;
        info.address = "10.0.0.1";
        info.port = 8000;
        return info;
    }
    int GetDeviceNumber() const override { return 11; }
    std::string GetDeviceText() const override { return "SN-" + device.deviceName; }
    std::string GetDeviceAddress() const override { return "10.0.0.1"; }
    std::uint16_t GetDeviceWord() const override { return 9; }
    int GetDeviceOption() const override { return 5; }

    FakeDeviceData device;
};

// One body serves plain and sub-system channels: the Interface argument decides which plug-in
// interface the object answers, while counts and observers come from FakeObjectState. The public
// fields are the state behind the getters. Setting one, online for instance, sends nothing by
// itself; a test that wants observers to hear of it calls Fire afterwards.
template <class Interface>
class FakeChannelT : public FakeDeviceFace<Interface>, public FakeObjectState<IAbstractChannelObserver>
{
public:
    FakeChannelT(const FakeDeviceData& device, int channelID, int channelNo)
        : FakeDeviceFace<Interface>(device), channelID(channelID), channelNo(channelNo)
    {}

    int GetChannelID() const override { return channelID; }
    std::string GetChannelName() const override { return "Ch" + std::to_string(channelNo); }
    int GetChannelType() const override { return 1; }
    int GetChannelNo() const override { return channelNo; }
    int GetStorageServerID() const override { return storageServerID; }
    bool IsEnabled() const override { return enabled; }
    bool IsOnline() const override { return online; }
    AbstractChannelStruct GetChannelInfo() const override
    {
        AbstractChannelStruct info;
        info.pid = this->GetPID();
        info.channelID = channelID;
        info.channelNo = channelNo;
        return info;
    }
    orka6300::WriteAnswer SetStorageServerID(int id) override
    {
        storageServerID = id;
        return orka6300::WriteAnswer();
    }
    bool HasChannelName() const override { return hasName; }
    bool GetParam(void*, int) override { return true; }
    orka6300::WriteAnswer SetParam(void*, int) override { return orka6300::WriteAnswer(); }
    int GetState() const override { return 4; }
    void AddObserver(IAbstractChannelObserver* observer) override { Attach(observer); }
    void RemoveObserver(IAbstractChannelObserver* observer) override { Detach(observer); }
    std::string GetPicturePath() const override { return picturePath; }
    bool IsPictureTaken() const override { return pictureTaken; }

    void Fire(int kind)
    {
        AbstractChannelEvent event;
        event.kind = kind;
        // The qualified name is needed because this class's own Fire(int) hides the inherited
        // template. Event fields other than kind keep their defaults.
        FakeObjectState::Fire(&IAbstractChannelObserver::OnChannelChanged, event);
    }

    int channelID;
    int channelNo;
    int storageServerID = -1;
    bool enabled = true;
    bool online = true;
    bool hasName = true;
    std::string picturePath;
    bool pictureTaken = false;
};

// IsSubsystemElement matters beyond this class: FakeRegistry passes a channel back to the
// cascading manager only when it is true. The five location values are distinct, so swapped
// positions show up in a test.
class FakeSubsystemChannel : public FakeChannelT<IAbstractSubsystemChannel>
{
public:
    using FakeChannelT::FakeChannelT;
    bool IsSubsystemElement() const override { return true; }
    int GetLocation1() const override { return 1; }
    int GetLocation2() const override { return 2; }
    int GetLocation3() const override { return 3; }
    int GetLocation4() const override { return 4; }
    int GetLocation5() const override { return 5; }
};

typedef FakeChannelT<IAbstractChannel> FakeChannel;

class FakeAlarmInput : public FakeDeviceFace<IAbstractAlarmInput>, public FakeObjectState<IAbstractAlarmInputObserver>
{
public:
    FakeAlarmInput(const FakeDeviceData& device, int id, int no) : FakeDeviceFace(device), id(id), no(no) {}

    int GetAlarmInputID() const override { return id; }
    int GetAlarmInputNo() const override { return no; }
    std::string GetAlarmInputName() const override { return "In" + std::to_string(no); }
    int GetAlarmInputType() const override { return 1; }
    bool IsOnline() const override { return true; }
    int GetAlarmInputStatus() const override { return 2; }
    AbstractAlarmInputStruct GetAlarmInputInfo() const override
    {
        AbstractAlarmInputStruct info;
        info.pid = GetPID();
        info.absAlarmInputID = id;
        return info;
    }
    bool HasAlarmInputName() const override { return hasName; }
    bool GetParam(void*, int) override { return true; }
    orka6300::WriteAnswer SetParam(void*, int) override { return orka6300::WriteAnswer(); }
    void AddObserver(IAbstractAlarmInputObserver* observer) override { Attach(observer); }
    void RemoveObserver(IAbstractAlarmInputObserver* observer) override { Detach(observer); }

    // Values a caller leaves out are sent as 0, whatever the event's own defaults are.
    void Fire(int kind, int v1 = 0, int v2 = 0, int v3 = 0)
    {
        AbstractAlarmInputEvent event;
        event.kind = kind;
        event.value1 = v1;
        event.value2 = v2;
        event.value3 = v3;
        FakeObjectState::Fire(&IAbstractAlarmInputObserver::OnAlarmInputChanged, event);
    }

    int id;
    int no;
    bool hasName = true;
};

template <class Interface>
class FakeDecodeOutputT : public FakeDeviceFace<Interface>, public FakeObjectState<IAbstractDecodeOutputObserver>
{
public:
    FakeDecodeOutputT(const FakeDeviceData& device, int id, int no) : FakeDeviceFace<Interface>(device), id(id), no(no)
    {}

    int GetDecodeOutputID() const override { return id; }
    std::string GetDecodeOutputName() const override { return "Out" + std::to_string(no); }
    int GetDecodeOutputNo() const override { return no; }
    int GetDecodeOutputType() const override { return 2; }
    int GetDecodeChannelNo() const override { return 3; }
    int GetDecodeOutputState() const override { return 0; }
    bool IsOnline() const override { return true; }
    AbstractDecodeOutputStruct GetDecodeOutputInfo() const override
    {
        AbstractDecodeOutputStruct info;
        info.pid = this->GetPID();
        info.absDecodeOutputID = id;
        return info;
    }
    bool SetParam(int) override { return true; }
    void AddObserver(IAbstractDecodeOutputObserver* observer) override { this->Attach(observer); }
    void RemoveObserver(IAbstractDecodeOutputObserver* observer) override { this->Detach(observer); }

    void Fire(int kind)
    {
        AbstractDecodeOutputEvent event;
        event.kind = kind;
        FakeObjectState<IAbstractDecodeOutputObserver>::Fire(&IAbstractDecodeOutputObserver::OnDecodeOutputChanged,
                                                             event);
    }

    int id;
    int no;
};

typedef FakeDecodeOutputT<IAbstractDecodeOutput> FakeDecodeOutput;

class FakeSubsystemDecodeOutput : public FakeDecodeOutputT<IAbstractSubsystemDecodeOutput>
{
public:
    using FakeDecodeOutputT::FakeDecodeOutputT;
    bool IsSubsystemElement() const override { return true; }
    int GetLocation1() const override { return 1; }
    int GetLocation2() const override { return 2; }
    int GetLocation3() const override { return 3; }
    int GetLocation4() const override { return 4; }
    int GetLocation5() const override { return 5; }
};

// A device (or sub-system) with its resources, owned by its manager.
template <class Channel, class Output>
struct FakeDevice
{
    FakeDeviceData data;
    // Held through pointers, so an element keeps its address when the vector grows, and raw
    // pointers handed out earlier stay valid until the device is destroyed.
    std::vector<std::unique_ptr<Channel>> channels;
    std::vector<std::unique_ptr<FakeAlarmInput>> alarmInputs;
    std::vector<std::unique_ptr<Output>> outputs;
};

// Counts one hand-out per object and appends its raw pointer; ownership stays with the device.
// Entries already in out are kept. An empty list is still a success, which lets the managers tell
// a device without resources (true) from an unknown one (false).
template <class T>
bool HandOut(std::vector<T*>& out, const std::vector<std::unique_ptr<T>>& objects)
{
    for (const auto& object : objects) {
        ++object->handOuts;
        out.push_back(object.get());
    }
    return true;
}

// Hands the objects out through their plug-in interface; out holds them alone.
template <class Face, class T>
bool HandOutAs(std::vector<Face*>& out, const std::vector<std::unique_ptr<T>>& objects)
{
    // A vector of T* does not convert to a vector of Face*, so the pointers pass through a
    // temporary list and assign converts them one by one to their interface base. It also drops
    // whatever out held before, unlike HandOut.
    std::vector<T*> handed;
    HandOut(handed, objects);
    out.assign(handed.begin(), handed.end());
    return true;
}

// A new device of the manager with this PID, without resources.
template <class Device>
std::unique_ptr<Device> NewDevice(const std::string& pid, int deviceID, const std::string& name)
{
    auto device = std::make_unique<Device>();
    device->data.pid = pid;
    device->data.deviceID = deviceID;
    device->data.deviceName = name;
    return device;
}

// The device with this ID in a manager's list; null when there is none.
template <class Device>
Device* FindDevice(const std::vector<std::unique_ptr<Device>>& devices, int deviceID)
{
    // A linear search: if a device ID is used twice, the device added first is found.
    for (auto& device : devices)
        if (device->data.deviceID == deviceID)
            return device.get();
    return nullptr;
}

// The PID ties the fakes together: devices get their manager's PID, their elements report it, and
// FakeRegistry compares it to find the way back. Managers used in one registry therefore need
// different PIDs.
template <class Face>
class FakeManagerBase : public Face
{
public:
    FakeManagerBase(int kind, const std::string& pid) : m_kind(kind), m_pid(pid) {}
    int GetManagerKind() const override { return m_kind; }
    std::string GetPID() const override { return m_pid; }

protected:
    int m_kind;
    std::string m_pid;
};

// The PID of the login devices MakeDevice builds.
inline const char* const kPID = "{encode-test-manager}";

// One device the encode manager's look-ups know, under its SDK login ID.
struct TestDevice
{
    AbstractEncodeDeviceStruct device;
    std::vector<AbstractChannelStruct> channels;
    std::vector<AbstractAlarmInputStruct> alarmInputs;
    // Read by GetLoginAlarmInputs. MakeDevice leaves it empty, so a test that needs it fills it
    // before AddDevice copies the device.
    std::vector<AbstractAlarmInputStruct> loginAlarmInputs; // the second list
};

// Builds plain records for the login look-ups; the AddDevice overload taking a TestDevice makes
// them known. MakeDevice(2, "Gate", 9, 2, 1, 33) gives channels with IDs 200 and 201, numbers 33
// and 34 and names Gate-Camera1 and Gate-Camera2, and one alarm input with ID 250, number 0 and
// name Gate-Input1. Channel numbers run from startChannel, input numbers from 0, and the numbers
// in names from 1.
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
        // Input IDs start 50 higher, so with up to 50 channels and 50 inputs a device's IDs meet
        // neither each other nor those of the next device ID.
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
        // The count stays with the object until ReleaseDevice adds it to loggedOut, so a logout
        // shows in the totals only after the release.
        ++logouts;
        return true;
    }
    int id;
    int logouts = 0;
};

// Two independent sets of devices live here: devices holds the element objects that are fetched,
// counted and handed back, m_loginDevices the plain records for the look-ups. Neither AddDevice
// overload fills the other set, so a test that needs both sides adds to both. Only the login side
// is locked; element devices have to be in place before other threads fetch them.
class FakeEncodeManager : public FakeManagerBase<IAbstractEncodeDeviceManager>, public IEncodeDeviceLookups
{
public:
    typedef FakeDevice<FakeChannel, FakeDecodeOutput> Device;

    explicit FakeEncodeManager(const std::string& pid = "EncodeDevicePlugin") : FakeManagerBase(0, pid) {}

    Device& AddDevice(int deviceID, const std::string& name, int channels, int alarmInputs)
    {
        // AddDevice(3, "A", 2, 1) yields channels 3000 and 3001 with numbers 1 and 2, and alarm
        // input 3000 with number 1. Channel and input IDs may coincide because GetChannel and
        // GetAlarmInput search separate lists. The returned reference survives further additions,
        // since a growing vector moves only the owning pointers.
        auto device = NewDevice<Device>(m_pid, deviceID, name);
        for (int i = 0; i < channels; ++i)
            device->channels.push_back(std::make_unique<FakeChannel>(device->data, deviceID * 1000 + i, i + 1));
        for (int i = 0; i < alarmInputs; ++i)
            device->alarmInputs.push_back(std::make_unique<FakeAlarmInput>(device->data, deviceID * 1000 + i, i + 1));
        devices.push_back(std::move(device));
        return *devices.back();
    }

    IAbstractChannel* GetChannel(int channelID) override
    {
        for (auto& device : devices)
            for (auto& channel : device->channels)
                if (channel->channelID == channelID) {
                    // A hit counts as a hand-out and has to be matched by ReleaseChannel; a miss
                    // returns null and counts nothing.
                    ++channel->handOuts;
                    return channel.get();
                }
        return nullptr;
    }
    bool GetImportChannels(std::vector<IAbstractChannel*>& out, int deviceID) override
    {
        return GetChannels(out, deviceID);
    }
    bool GetChannels(std::vector<IAbstractChannel*>& out, int deviceID) override
    {
        Device* device = Find(deviceID);
        // Both failures return before anything is counted and leave out as it was, so a refused
        // fetch owes no hand-back.
        if (!device || failChannelFetch)
            return false;
        HandOutAs(out, device->channels);
        // Added after the hand-out, so the null entry is in no count. The caller has to skip it
        // and not hand it back, because ReleaseChannel reaches through its pointer.
        if (leadingNull)
            out.insert(out.begin(), nullptr);
        return true;
    }
    bool ReleaseChannel(IAbstractChannel* channel) override
    {
        // The cast is unchecked, so the channel has to be a FakeChannel. Only the count changes:
        // the object stays in its device and can be fetched again, and a second release shows up
        // as a count too high instead of touching freed memory.
        ++static_cast<FakeChannel*>(channel)->releases;
        return true;
    }
    IAbstractAlarmInput* GetAlarmInput(int id) override
    {
        for (auto& device : devices)
            for (auto& input : device->alarmInputs)
                if (input->id == id) {
                    ++input->handOuts;
                    return input.get();
                }
        return nullptr;
    }
    bool GetAlarmInputs(std::vector<IAbstractAlarmInput*>& out, int deviceID) override
    {
        Device* device = Find(deviceID);
        return device && HandOutAs(out, device->alarmInputs);
    }
    bool ReleaseAlarmInput(IAbstractAlarmInput* input) override
    {
        ++static_cast<FakeAlarmInput*>(input)->releases;
        return true;
    }

    Device* Find(int deviceID) { return FindDevice(devices, deviceID); }

    std::vector<std::unique_ptr<Device>> devices;
    // Makes GetChannels and GetImportChannels fail even for a known device, while GetChannel still
    // answers.
    bool failChannelFetch = false;
    bool leadingNull = false; // a null entry heads each channel list

    // The look-up side: devices under their SDK login IDs, apart from the
    // element objects above.
    void AddDevice(const TestDevice& device)
    {
        std::lock_guard<std::mutex> lock(m_loginMutex);
        // Keyed by login ID, so a second device under the same login replaces the first. The
        // record is copied; later changes to the caller's object need another AddDevice.
        m_loginDevices[device.device.loginID] = device;
    }
    // Forgets the login devices.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_loginMutex);
        m_loginDevices.clear();
    }
    // Makes every look-up wait until Open (a slow plug-in).
    void Close()
    {
        // A look-up by login ID holds this mutex from passing the gate to its answer, so once
        // Close has returned none is half done.
        std::lock_guard<std::mutex> lock(m_loginMutex);
        m_closed = true;
    }
    void Open()
    {
        {
            // The flag changes under the lock so that a look-up about to sleep cannot miss it.
            std::lock_guard<std::mutex> lock(m_loginMutex);
            m_closed = false;
        }
        // Notifying after the unlock lets woken threads take the mutex at once, and all are woken
        // because several may wait. Look-ups blocked in a closed manager return only after Open,
        // so a test calls it before joining their threads or destroying the manager.
        m_loginCv.notify_all();
    }
    // Look-ups waiting inside the closed manager.
    int WaitingCount() const
    {
        // An open gate is passed without giving up the mutex, so only look-ups that were really
        // blocked show here. A test can poll this number to know that its threads have arrived
        // before it changes the devices or opens the gate.
        std::lock_guard<std::mutex> lock(m_loginMutex);
        return m_waiting;
    }
    int LookupCount() const
    {
        // Counts look-ups by login ID that passed the gate, whether or not they found something.
        // Those still waiting, and look-ups by device ID, are not in it.
        std::lock_guard<std::mutex> lock(m_loginMutex);
        return m_lookups;
    }

    // IEncodeDeviceLookups
    bool GetDeviceByLoginID(AbstractEncodeDeviceStruct& device, int loginID) override
    {
        // The record is copied out while the mutex is held, so it cannot change halfway; with an
        // unknown login the caller's struct stays untouched.
        return FindLogin(loginID, [&](const TestDevice& d) {
            device = d.device;
            return true;
        });
    }
    IAbstractLoginDevice* GetDevice(int deviceID) override
    {
        std::lock_guard<std::mutex> lock(m_loginMutex);
        // Each hit creates a new object, which the caller has to give back through ReleaseDevice,
        // where it is deleted. This search does not pass the gate, so it answers even while the
        // manager is closed.
        for (const auto& entry : m_loginDevices)
            if (entry.second.device.deviceID == deviceID)
                return new CTestLoginDevice(deviceID);
        return nullptr;
    }
    void ReleaseDevice(IAbstractLoginDevice* device) override
    {
        std::lock_guard<std::mutex> lock(m_loginMutex);
        CTestLoginDevice* d = static_cast<CTestLoginDevice*>(device);
        // A missing entry starts at 0, so releases with 1 and 2 logouts for one device add up to
        // 3, and a release without a logout leaves an entry of 0. This has to come before the
        // delete, because it reads the object.
        loggedOut[d->id] += d->logouts;
        delete d;
    }
    bool GetChannelByLoginID(AbstractChannelStruct& channel, int channelNumber, int loginID) override
    {
        return FindLogin(loginID, [&](const TestDevice& d) {
            // The number is the channel's own, not an index: with startChannel 33 the first
            // channel is found under 33, and 1 finds nothing.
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
        std::lock_guard<std::mutex> lock(m_loginMutex);
        // Like GetDevice, this takes the lock but does not wait at the gate. The map is ordered by
        // login ID, so if two logins carry the same device ID, the lower login's channels are
        // returned.
        for (const auto& entry : m_loginDevices)
            if (entry.second.device.deviceID == deviceID) {
                channels = entry.second.channels;
                return true;
            }
        return false;
    }
    bool GetChannelsByLoginID(std::vector<AbstractChannelStruct>& channels, int loginID) override
    {
        return FindLogin(loginID, [&](const TestDevice& d) {
            channels = d.channels;
            return true;
        });
    }
    bool GetAlarmInputByLoginID(AbstractAlarmInputStruct& input, int number, int loginID) override
    {
        return FindLogin(loginID, [&](const TestDevice& d) {
            // Devices from MakeDevice number their inputs from 0, so number 0 finds the first one.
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
        return FindLogin(loginID, [&](const TestDevice& d) {
            inputs = d.alarmInputs;
            return true;
        });
    }
    bool GetLoginAlarmInputs(std::vector<AbstractAlarmInputStruct>& inputs, int loginID) override
    {
        return FindLogin(loginID, [&](const TestDevice& d) {
            inputs = d.loginAlarmInputs;
            return true;
        });
    }

    std::map<int, int> loggedOut; // device ID -> logouts

private:
    // The path shared by the look-ups by login ID. The wait gives up the mutex while the gate is
    // closed, so AddDevice, Clear, WaitingCount and Open can run meanwhile. The map is searched
    // only afterwards, so a device added or cleared during the wait decides the answer. The
    // callback runs with the mutex held and must not call the manager's locking methods. False
    // means an unknown login or a callback that found no match.
    bool FindLogin(int loginID, const std::function<bool(const TestDevice&)>& use)
    {
        std::unique_lock<std::mutex> lock(m_loginMutex);
        ++m_waiting;
        m_loginCv.wait(lock, [this] { return !m_closed; });
        --m_waiting;
        ++m_lookups;
        auto it = m_loginDevices.find(loginID);
        return it != m_loginDevices.end() && use(it->second);
    }

    mutable std::mutex m_loginMutex;
    std::condition_variable m_loginCv;
    bool m_closed = false;
    int m_lookups = 0;
    int m_waiting = 0;
    std::map<int, TestDevice> m_loginDevices;
};

class FakeDecodeManager : public FakeManagerBase<IAbstractDecodeDeviceManager>
{
public:
    typedef FakeDevice<FakeChannel, FakeDecodeOutput> Device;

    explicit FakeDecodeManager(const std::string& pid = "DecodeDevicePlugin") : FakeManagerBase(1, pid) {}

    Device& AddDevice(int deviceID, const std::string& name, int outputs, int alarmInputs)
    {
        auto device = NewDevice<Device>(m_pid, deviceID, name);
        // Set before the loops because the elements copy device->data when they are built; set
        // later, they would still report category 0.
        device->data.category = 1;
        for (int i = 0; i < outputs; ++i)
            device->outputs.push_back(std::make_unique<FakeDecodeOutput>(device->data, deviceID * 1000 + i, i + 1));
        // Input IDs start 500 above the output IDs: device 2 gets outputs from 2000 and inputs
        // from 2500, so the two ranges stay apart up to 500 outputs.
        for (int i = 0; i < alarmInputs; ++i)
            device->alarmInputs.push_back(
                std::make_unique<FakeAlarmInput>(device->data, deviceID * 1000 + 500 + i, i + 1));
        devices.push_back(std::move(device));
        return *devices.back();
    }

    // Single look-ups find nothing in this manager. Outputs and inputs are handed out only by the
    // list fetches, which also do the counting.
    IAbstractDecodeOutput* GetDecodeOutput(int) override { return nullptr; }
    bool GetDecodeOutputs(std::vector<IAbstractDecodeOutput*>& out, int deviceID) override
    {
        Device* device = FindDevice(devices, deviceID);
        return device && HandOutAs(out, device->outputs);
    }
    bool ReleaseDecodeOutput(IAbstractDecodeOutput* output) override
    {
        ++static_cast<FakeDecodeOutput*>(output)->releases;
        return true;
    }
    IAbstractAlarmInput* GetAlarmInput(int) override { return nullptr; }
    bool GetAlarmInputs(std::vector<IAbstractAlarmInput*>& out, int deviceID) override
    {
        Device* device = FindDevice(devices, deviceID);
        return device && HandOutAs(out, device->alarmInputs);
    }
    bool ReleaseAlarmInput(IAbstractAlarmInput* input) override
    {
        ++static_cast<FakeAlarmInput*>(input)->releases;
        return true;
    }

    std::vector<std::unique_ptr<Device>> devices;
};

// A concrete class for the sub-system itself, beside the channels or outputs it contains. It
// carries no counts or observers, and this manager has no call that takes it back.
class FakeSubsystemObject : public FakeDeviceFace<IAbstractDeviceElement>
{
public:
    using FakeDeviceFace::FakeDeviceFace;
};

// Keeps a sub-system as an entry in the list of its kind, which owns its channels or outputs, and
// as a separate object that is listed under its server. Servers have to be added before their
// sub-systems, because Add reads the server's login ID at that moment.
class FakeCascadingManager : public FakeManagerBase<IAbstractCascadingServerManager>
{
public:
    // Named Subsystem and not Device, so that Device::CascadingServer in AddServer still finds the
    // outer Device.
    typedef FakeDevice<FakeSubsystemChannel, FakeSubsystemDecodeOutput> Subsystem;

    explicit FakeCascadingManager(const std::string& pid = "CascadingServerPlugin") : FakeManagerBase(3, pid) {}

    // The servers the manager lists as its devices (the sub-systems name them by ID).
    // loginID: the server's SDK login (one on the simulated device network
    // answers matrix log searches), which its boards added later share.
    CDeviceRecord& AddServer(int serverID, const std::string& name, int loginID = -1)
    {
        AbstractDeviceStruct record;
        record.pid = m_pid;
        record.deviceID = serverID;
        record.deviceName = name;
        record.deviceCategory = Device::CascadingServer;
        record.loginID = loginID;
        servers.push_back(std::make_unique<CDeviceRecord>(record));
        return *servers.back();
    }
    bool GetDeviceList(std::vector<IAbstractDevice*>& out) override
    {
        // The server list replaces what out held, whereas the sub-system lists are appended to it.
        out.clear();
        for (auto& server : servers)
            out.push_back(server.get());
        return true;
    }
    IAbstractDevice* GetAbstractDevice(int deviceID) override
    {
        for (auto& server : servers)
            if (server->GetID() == deviceID)
                return server.get();
        return nullptr;
    }
    bool ReleaseAbstractDevice(IAbstractDevice*) override { return true; }
    bool AddDeviceListObserver(IDeviceListObserver*) override { return true; }
    bool RemoveDeviceListObserver(IDeviceListObserver*) override { return true; }

    Subsystem& AddEncodeSubsystem(int serverID, int subsystemID, const std::string& name, int channels)
    {
        // Add comes first, so that the PID and the server's login are already in subsystem.data
        // when the channels copy it. Sub-system 5 with two channels gets channel IDs 5000 and 5001
        // and numbers 1 and 2.
        Subsystem& subsystem = Add(serverID, subsystemID, name, encodeSubsystems);
        for (int i = 0; i < channels; ++i)
            subsystem.channels.push_back(
                std::make_unique<FakeSubsystemChannel>(subsystem.data, subsystemID * 1000 + i, i + 1));
        return subsystem;
    }
    Subsystem& AddDecodeSubsystem(int serverID, int subsystemID, const std::string& name, int outputs)
    {
        Subsystem& subsystem = Add(serverID, subsystemID, name, decodeSubsystems);
        for (int i = 0; i < outputs; ++i)
            subsystem.outputs.push_back(
                std::make_unique<FakeSubsystemDecodeOutput>(subsystem.data, subsystemID * 1000 + i, i + 1));
        return subsystem;
    }

    bool GetEncodeSubsystems(std::vector<IAbstractDeviceElement*>& out, int serverID) override
    {
        return Objects(out, serverID, encodeSubsystems);
    }
    bool GetDecodeSubsystems(std::vector<IAbstractDeviceElement*>& out, int serverID) override
    {
        return Objects(out, serverID, decodeSubsystems);
    }
    IAbstractChannel* GetChannel(int) override { return nullptr; }
    bool GetSubsystemChannels(std::vector<IAbstractChannel*>& out, int subsystemID) override
    {
        Subsystem* subsystem = Find(encodeSubsystems, subsystemID);
        return subsystem && HandOutAs(out, subsystem->channels);
    }
    bool ReleaseChannel(IAbstractChannel* channel) override
    {
        // dynamic_cast yields null for an object of another class, so only channels handed out by
        // a cascading manager may come back here.
        ++dynamic_cast<FakeSubsystemChannel*>(channel)->releases;
        return true;
    }
    IAbstractDecodeOutput* GetDecodeOutput(int) override { return nullptr; }
    bool GetSubsystemDecodeOutputs(std::vector<IAbstractDecodeOutput*>& out, int subsystemID) override
    {
        Subsystem* subsystem = Find(decodeSubsystems, subsystemID);
        return subsystem && HandOutAs(out, subsystem->outputs);
    }
    bool ReleaseDecodeOutput(IAbstractDecodeOutput* output) override
    {
        ++dynamic_cast<FakeSubsystemDecodeOutput*>(output)->releases;
        return true;
    }

    // The device objects of the sub-systems, by their IDs.
    IAbstractDevice* GetSubsystemDevice(int subsystemID) override
    {
        for (auto& device : subsystemDevices)
            if (device->GetID() == subsystemID)
                return device.get();
        return nullptr;
    }

    std::vector<std::unique_ptr<CDeviceRecord>> servers;
    // Add does not touch this list: a test that wants GetSubsystemDevice to find something puts
    // the records in itself.
    std::vector<std::unique_ptr<CDeviceRecord>> subsystemDevices;
    typedef std::vector<std::pair<int, std::unique_ptr<Subsystem>>> SubsystemList;
    SubsystemList encodeSubsystems;
    SubsystemList decodeSubsystems;

private:
    // Goes by sub-system ID alone, whichever server it belongs to, so IDs have to be unique within
    // one list. An encode and a decode sub-system may share an ID, as they are searched
    // separately.
    static Subsystem* Find(const SubsystemList& list, int subsystemID)
    {
        for (auto& subsystem : list)
            if (subsystem.second->data.deviceID == subsystemID)
                return subsystem.second.get();
        return nullptr;
    }
    Subsystem& Add(int serverID, int subsystemID, const std::string& name, SubsystemList& list)
    {
        auto subsystem = NewDevice<Subsystem>(m_pid, subsystemID, name);
        // A server with login 1001 passes 1001 on to its sub-systems. With -1, or when the server
        // has not been added yet, they keep the default 7.
        for (const auto& server : servers)
            if (server->Record().deviceID == serverID && server->GetLoginID() != -1)
                subsystem->data.loginID = server->GetLoginID();
        list.emplace_back(serverID, std::move(subsystem));
        // Copies the data as it stands now, including the login just set. Later changes to the
        // returned sub-system's data do not show in the lists of sub-systems.
        m_objects.push_back(std::make_unique<FakeSubsystemObject>(list.back().second->data));
        // m_objects, m_objectServers and m_objectLists are parallel: entry i of each belongs to
        // the same sub-system, so they have to grow together. The list's address records whether
        // it is an encode or a decode one.
        m_objectServers.push_back(serverID);
        m_objectLists.push_back(&list);
        return *list.back().second;
    }
    bool Objects(std::vector<IAbstractDeviceElement*>& out, int serverID, const SubsystemList& list)
    {
        // Returns true with nothing appended for a server that is unknown or has no sub-systems.
        // The address comparison needs the member list itself, passed by reference; a copy of it
        // would match nothing.
        for (std::size_t i = 0; i < m_objects.size(); ++i)
            if (m_objectServers[i] == serverID && m_objectLists[i] == &list)
                out.push_back(m_objects[i].get());
        return true;
    }

    std::vector<std::unique_ptr<FakeSubsystemObject>> m_objects;
    std::vector<int> m_objectServers;
    std::vector<const SubsystemList*> m_objectLists;
};

// The registry seam, routing hand-backs to the manager that owns the object.
class FakeRegistry : public IEntityDeviceRegistry
{
public:
    // The managers are not owned. A test sets the ones it uses and keeps them alive while the
    // registry is in use; those left null are passed over.
    FakeEncodeManager* encode = nullptr;
    FakeDecodeManager* decode = nullptr;
    FakeCascadingManager* cascading = nullptr;
    std::vector<int> deletedCameras;

    IBaseAbstractDeviceManager* FindDeviceManager(const std::string& pid) override
    {
        if (encode && encode->GetPID() == pid)
            return encode;
        if (decode && decode->GetPID() == pid)
            return decode;
        if (cascading && cascading->GetPID() == pid)
            return cascading;
        return nullptr;
    }
    bool ReleaseChannel(IAbstractChannel* channel) override
    {
        if (encode && encode->GetPID() == channel->GetPID())
            return encode->ReleaseChannel(channel);
        // The PID alone is not enough here, because the manager casts the channel to its
        // sub-system class. When no manager claims the object, the result is false and no release
        // is counted, so the difference stays visible to Balanced.
        if (cascading && cascading->GetPID() == channel->GetPID() && channel->IsSubsystemElement())
            return cascading->ReleaseChannel(channel);
        return false;
    }
    bool ReleaseAlarmInput(IAbstractAlarmInput* input) override
    {
        if (encode && encode->GetPID() == input->GetPID())
            return encode->ReleaseAlarmInput(input);
        // The cascading manager is not asked, as it hands out no alarm inputs.
        if (decode && decode->GetPID() == input->GetPID())
            return decode->ReleaseAlarmInput(input);
        return false;
    }
    bool ReleaseDecodeOutput(IAbstractDecodeOutput* output) override
    {
        if (decode && decode->GetPID() == output->GetPID())
            return decode->ReleaseDecodeOutput(output);
        if (cascading && cascading->GetPID() == output->GetPID() && output->IsSubsystemElement())
            return cascading->ReleaseDecodeOutput(output);
        return false;
    }
    void NotifyPluginObjects(int cameraID) override
    {
        // Lets several threads report deletions at once. The list is public and read without this
        // lock, so a test looks at it after those threads are done.
        std::lock_guard<std::mutex> lock(m_mutex);
        deletedCameras.push_back(cameraID);
    }

private:
    std::mutex m_mutex;
};

// Records the requested deletions and carries none of them out. One list for the three kinds keeps
// their order: deleting camera 5 and then alarm input 8 of group 2 leaves {'c', 2, 5} and {'a', 2,
// 8}.
class FakeHub : public IEntityNetworkHub
{
public:
    struct Request
    {
        char kind;
        int groupID;
        int id;
    };
    std::vector<Request> requests;

    void DeleteCamera(int groupID, int id) override { requests.push_back({'c', groupID, id}); }
    void DeleteAlarmInput(int groupID, int id) override { requests.push_back({'a', groupID, id}); }
    void DeleteDecodeOutput(int groupID, int id) override { requests.push_back({'d', groupID, id}); }
};

} // namespace entitytest
