#pragma once

// The encoding devices of the plug-in: logged in through the device SDK at
// the plug-in's start, handed out as channel and alarm-input objects the
// caller gives back through the matching Release operation, and looked up
// by SDK login ID for the alarm intake and the exception handling.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "logical/DeviceManager/DeviceManagerLookups.h"
#include "logical/Plugin/AbstractDeviceManager.h"
#include "logical/Plugin/SharedChannelPtzState.h"
#include "logical/Server/LinkageFlags.h"

struct VEX_DEVICEINFO_V30;

namespace orka6300 {
namespace EncodeDevice {

struct DeviceRow
{
    int id = -1;
    std::string name;
    DeviceLoginInfo loginInfo; // password in clear, in memory only
    bool autoGuard = true;     // armed: the alarm channel is opened at each login
};

struct ChannelRow
{
    int id = -1;
    int deviceID = -1;
    int channelNo = -1;
    std::string name;
};

struct AlarmInputRow
{
    int id = -1;
    int deviceID = -1;
    int number = -1;
    std::string name;
};

// The client linkage records this plug-in keeps: per channel (kinds 10 to
// 13), per alarm input (kind 0) and per device (kinds 20 to 29).
enum class LinkageOwner
{
    Channel = 1,
    AlarmInput = 2,
    Device = 3,
};

struct LinkageRow
{
    LinkageOwner owner = LinkageOwner::Channel;
    int ownerID = -1;
    int kind = 0;
    ClientLinkageFlags flags;
};

// The storage server that records a channel, as the store keeps it.
struct StorageServerRow
{
    int channelID = -1;
    int storageServerID = -1;
};

// A preset's name on a channel, as the store keeps it (local 8-bit text).
struct PresetNameRow
{
    int channelID = -1;
    int preset = 0;
    std::string name;
};

// Whether the owner keeps a record of that kind.
bool IsLinkageKind(LinkageOwner owner, int kind);

class CManager;

// What a logged-in device reports; read under the manager's lock.
struct DeviceState
{
    DeviceRow row;
    int loginID = -1;
    int alarmHandle = -1;
    std::string serialNo;
    int typeCode = -1;
    int startChannel = 1;
    // Added and not yet tried: its first login's failure is told once.
    bool firstLogin = false;
    // The device SDK's error of the last failed login, 0 after a login.
    unsigned loginError = 0;
};

class CManager : public IAbstractEncodeDeviceManager, public IEncodeDeviceLookups
{
public:
    // The rows are taken over: a store's rows are moved in, not copied.
    CManager(const std::string& pid, std::vector<DeviceRow> devices, std::vector<ChannelRow> channels,
             std::vector<AlarmInputRow> alarmInputs);
    ~CManager() override;

    // Keeps the channels and alarm inputs a device reported at its first
    // login: gives them their IDs and stores them; false leaves them out.
    // Called on the thread that logs the device in, under the manager's lock.
    using ElementsHook = std::function<bool(std::vector<ChannelRow>&, std::vector<AlarmInputRow>&)>;
    void SetElementsHook(ElementsHook hook);
    // Keeps a device's guard state; refused, it stays as it was. Called under
    // the manager's lock.
    using GuardHook = std::function<WriteAnswer(int deviceID, bool armed)>;
    void SetGuardHook(GuardHook hook);
    // The stored linkage records, and where a change (the records of one
    // owner) is stored first, all of them or none.
    using LinkageHook = std::function<WriteAnswer(const std::vector<LinkageRow>& rows)>;
    void SetLinkages(const std::vector<LinkageRow>& rows, LinkageHook hook);
    // The record of an owner that exists; one never set reads cleared (no
    // action, no linked camera). False for an unknown owner or kind.
    bool GetLinkage(LinkageOwner owner, int ownerID, int kind, ClientLinkageFlags& flags) const;
    // The records of an owner's kinds as one write: all of them are kept, or
    // (code 2: an unknown owner, 3: an unknown kind, or the store's refusal)
    // none.
    WriteAnswer SetLinkage(LinkageOwner owner, int ownerID,
                           const std::vector<std::pair<int, ClientLinkageFlags>>& records);

    // The channels' stored storage servers, and where a change is stored first.
    using StorageServerHook = std::function<WriteAnswer(int channelID, int storageServerID)>;
    void SetStorageServers(const std::vector<StorageServerRow>& rows, StorageServerHook hook);
    // The channels' stored preset names, and where a change is stored first
    // (an empty name: the preset has none); before the PTZ states are asked for.
    using PresetNameHook = std::function<WriteAnswer(int channelID, int preset, const std::string& name)>;
    void SetPresetNames(std::vector<PresetNameRow> rows, PresetNameHook hook);

    // A device the caller stored joins the list (logged in by LoginDevice
    // or the next relogin pass; when that first login fails the device list
    // observers hear FirstLoginFailed with the login's error).
    void AddDevice(const DeviceRow& row);
    // New name and login of a device (its guard state stays); a changed
    // login is logged out first. False when there is no such device.
    bool UpdateDevice(const DeviceRow& row);
    // The device leaves, logged out, with its channels and alarm inputs;
    // objects handed out stay valid and answer as offline.
    bool RemoveDevice(int deviceID);

    // Logs every device in and opens the alarm channel of each armed one;
    // tells the observers.
    // A device without channels and alarm inputs gets those it reports.
    void LoginAll();
    // From now on, every interval, logs in again the devices that are not
    // logged in (one that went offline and came back) and re-arms their alarm
    // channels, telling the observers as for a first login. Until StopRelogin.
    void StartRelogin(std::chrono::milliseconds interval);
    void StopRelogin();
    // A relogin pass now, on the relogin thread (here when there is none).
    void ReloginNow();
    void LogoutAll();
    // False when there is no such device or its login fails; true when it is logged in.
    bool LoginDevice(int deviceID);
    bool LogoutDevice(int deviceID);
    // Tells the device list observers that the device reported its channels
    // again; false when it is not logged in.
    bool RefreshDevice(int deviceID);
    int GetChannelCount(int deviceID) const;
    // Arms (opens the alarm channel of a logged-in device) or disarms (closes
    // it) and keeps the state, so that later logins follow it. Throws
    // std::runtime_error when the device SDK refuses; answers the store's
    // refusal when the state cannot be kept; the device is then as it was.
    // No such device: code 2.
    WriteAnswer SetAutoGuard(int deviceID, bool armed);
    bool IsAutoGuard(int deviceID) const;

    // The folder the channels' pictures go to, asked before each picture;
    // without one no pictures are taken.
    void SetPictureFolder(std::function<std::string()> folder);
    // The file of the channel's latest picture, or empty. While there is
    // none, one is taken in the background if the device is logged in; the
    // device list observers hear PicturesTaken when it is done.
    std::string GetPicturePath(int channelID);
    // Pictures of the channel are taken: a folder is set and its last
    // picture did not fail (until the device is refreshed).
    bool TakesPictures(int channelID) const;
    // The channel's PTZ state, made at its first request with the channel's
    // stored preset names and kept for the run (also past the channel's
    // removal, as views may still hold it; a channel given its ID later gets
    // a state of its own). A name set through it is stored first: code 2 for
    // a channel the manager no longer has, or the store's refusal.
    IChannelPtzState* GetPtzState(int channelID);
    // Ends the picture thread; later requests start it again.
    void StopPictures();
    // The device IDs, ascending.
    std::vector<int> GetDeviceIDs() const;
    // Objects handed out and not yet given back.
    int GetOutstandingCount() const;

    // IBaseAbstractDeviceManager
    int GetManagerKind() const override { return EncodeDeviceManager; }
    std::string GetPID() const override { return m_pid; }

    // IAbstractEncodeDeviceManager
    IAbstractChannel* GetChannel(int channelID) override;
    bool GetImportChannels(std::vector<IAbstractChannel*>& channels, int deviceID) override;
    bool GetChannels(std::vector<IAbstractChannel*>& channels, int deviceID) override;
    bool ReleaseChannel(IAbstractChannel* channel) override;
    IAbstractAlarmInput* GetAlarmInput(int alarmInputID) override;
    bool GetAlarmInputs(std::vector<IAbstractAlarmInput*>& alarmInputs, int deviceID) override;
    bool ReleaseAlarmInput(IAbstractAlarmInput* alarmInput) override;

    // IAbstractDeviceList
    bool GetDeviceList(std::vector<IAbstractDevice*>& devices) override;
    IAbstractDevice* GetAbstractDevice(int deviceID) override;
    bool ReleaseAbstractDevice(IAbstractDevice* device) override;
    bool AddDeviceListObserver(IDeviceListObserver* observer) override;
    bool RemoveDeviceListObserver(IDeviceListObserver* observer) override;

    // IEncodeDeviceLookups
    bool GetDeviceByLoginID(AbstractEncodeDeviceStruct& device, int loginID) override;
    IAbstractLoginDevice* GetDevice(int deviceID) override;
    void ReleaseDevice(IAbstractLoginDevice* device) override;
    bool GetChannelByLoginID(AbstractChannelStruct& channel, int channelNumber, int loginID) override;
    bool GetChannelsByDeviceID(std::vector<AbstractChannelStruct>& channels, int deviceID) override;
    bool GetChannelsByLoginID(std::vector<AbstractChannelStruct>& channels, int loginID) override;
    bool GetAlarmInputByLoginID(AbstractAlarmInputStruct& alarmInput, int alarmInputNumber, int loginID) override;
    bool GetAlarmInputsByLoginID(std::vector<AbstractAlarmInputStruct>& alarmInputs, int loginID) override;
    bool GetLoginAlarmInputs(std::vector<AbstractAlarmInputStruct>& alarmInputs, int loginID) override;
    bool GetFlaggedChannelsByLoginID(std::vector<AbstractChannelStruct>& channels, const int* flags, unsigned flagCount,
                                     int loginID) override;
    bool GetFlaggedChannelIDsByLoginID(int& deviceID, std::vector<std::pair<unsigned, int>>& channels, const int* flags,
                                       unsigned flagCount, int loginID) override;

    // For the device objects: the device's state, under the lock (a removed
    // device's row, offline).
    DeviceState GetDeviceState(int deviceID) const;
    void FillDevicePart(ElementStructBase& info, int deviceID) const;
    AbstractChannelStruct ChannelInfo(const ChannelRow& row) const;
    AbstractAlarmInputStruct AlarmInputInfo(const AlarmInputRow& row) const;
    int GetStorageServerID(int channelID) const;
    // Stored first, then kept (-1: none); code 2 for a channel the manager
    // no longer has, or the store's refusal, which leaves it as it was.
    WriteAnswer SetStorageServerID(int channelID, int storageServerID);
    void AddChannelObserver(int channelID, IAbstractChannelObserver* observer);
    void RemoveChannelObserver(int channelID, IAbstractChannelObserver* observer);
    void AddAlarmInputObserver(int alarmInputID, IAbstractAlarmInputObserver* observer);
    void RemoveAlarmInputObserver(int alarmInputID, IAbstractAlarmInputObserver* observer);

private:
    const DeviceState* FindByLoginLocked(int loginID) const;
    bool HasLinkageOwnerLocked(LinkageOwner owner, int ownerID) const;
    WriteAnswer StorePresetName(int channelID, int preset, const std::string& name);
    void FillDevicePartLocked(ElementStructBase& info, const DeviceState& device) const;
    static AbstractChannelStruct ChannelRecord(const ChannelRow& row, const ElementStructBase& devicePart);
    static AbstractAlarmInputStruct AlarmInputRecord(const AlarmInputRow& row, const ElementStructBase& devicePart);
    bool Login(DeviceState& device);
    // Opens the device's alarm channel; false when the device SDK refuses.
    bool OpenAlarmChannel(DeviceState& device);
    // The elements of a device reported at login, when it has none yet
    // (under m_mutex); true when some were added.
    bool AddReportedElementsLocked(DeviceState& device, const VEX_DEVICEINFO_V30& info);
    // Calls visit(index, row) for each channel of the device whose flag
    // (indexed from its start channel) is 1 (under m_mutex).
    template <class Visit>
    void ForFlaggedChannelsLocked(const DeviceState& state, const int* flags, unsigned flagCount, Visit visit) const;
    // The IDs of the device's channels and alarm inputs (under m_mutex).
    void ElementIDsLocked(int deviceID, std::vector<int>& channelIDs, std::vector<int>& alarmInputIDs) const;
    void NotifyOnline(int deviceID, bool online, const std::vector<int>& channelIDs,
                      const std::vector<int>& alarmInputIDs);
    void Logout(DeviceState& device);
    // Tells the observers of the device's channels and alarm inputs, and the device list observers.
    void NotifyOnline(int deviceID, bool online);
    void NotifyDeviceList(int kind, int deviceID, unsigned code = 0);
    // Queues pictures of the channels (under m_mutex); skips queued ones.
    void QueuePicturesLocked(const std::vector<int>& channelIDs);
    void PictureLoop();
    // Takes one picture; the channel's device ID, or -1 when it has none.
    int TakePicture(int channelID);
    template <class Object>
    Object* Track(Object* object);
    // Deletes an object handed out; false when it was not.
    template <class Object>
    bool Untrack(Object* object);

    const std::string m_pid;
    mutable std::mutex m_mutex;
    std::map<int, DeviceState> m_devices;
    // Devices removed while this manager lives, as their objects still name them.
    std::map<int, DeviceRow> m_removed;
    std::map<int, ChannelRow> m_channels;
    std::map<int, AlarmInputRow> m_alarmInputs;
    // Per device, its channels and alarm inputs in ID order (nodes of the maps
    // above, kept in step with them); and the device of each login.
    std::map<int, std::vector<const ChannelRow*>> m_deviceChannels;
    std::map<int, std::vector<const AlarmInputRow*>> m_deviceAlarmInputs;
    std::unordered_map<int, int> m_loginDevices;
    std::map<int, int> m_storageServerIDs;
    std::set<const void*> m_handedOut;

    // Held while observers are told, so that a removed observer is never called.
    mutable std::mutex m_observerMutex;
    std::multimap<int, IAbstractChannelObserver*> m_channelObservers;
    std::multimap<int, IAbstractAlarmInputObserver*> m_alarmInputObservers;
    std::vector<IDeviceListObserver*> m_deviceListObservers;

    // Channel pictures, under m_mutex: the file of each taken one, the
    // channels whose last picture failed, and those waiting for the thread.
    std::function<std::string()> m_pictureFolder;
    std::map<int, std::string> m_pictures;
    std::map<int, std::unique_ptr<CSharedChannelPtzState>> m_ptzStates;
    // States of removed channels whose IDs went to new ones, for the views holding them.
    std::vector<std::unique_ptr<CSharedChannelPtzState>> m_retiredPtzStates;
    // Stored preset names of channels whose state is not made yet.
    std::map<int, std::map<int, std::string>> m_presetNames;
    std::set<int> m_pictureFailed;
    std::set<int> m_pictureQueued;
    std::deque<int> m_pictureQueue;
    std::condition_variable m_pictureWake;
    bool m_pictureStop = false;
    std::thread m_pictureThread;

    ElementsHook m_elementsHook;
    GuardHook m_guardHook;
    LinkageHook m_linkageHook;
    StorageServerHook m_storageServerHook;
    PresetNameHook m_presetNameHook;
    std::map<std::tuple<int, int, int>, ClientLinkageFlags> m_linkages;
    // Devices that logged in and got their elements, and devices whose
    // first login failed, told after the lock.
    std::vector<int> m_elementsAdded;
    std::vector<std::pair<int, unsigned>> m_firstLoginFailed; // device, its login error

    std::mutex m_reloginMutex;
    std::condition_variable m_reloginWake;
    bool m_reloginStop = false;
    bool m_reloginNow = false;
    std::thread m_relogin;
};

} // namespace EncodeDevice
} // namespace orka6300
