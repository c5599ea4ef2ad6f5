/*
 * Keeps the encode devices, their channels and their alarm inputs in memory and serves them to the
 * client as small objects and filled records. CManager guards that data with m_mutex; the objects
 * hold a manager pointer, an ID and sometimes a copied row, and ask the manager for the current
 * state. A login adds the elements a new device reports, opens its alarm channel when it is armed
 * and makes its login ID usable for look-ups. Background threads repeat logins and take channel
 * pictures. Observers are called under their own m_observerMutex after m_mutex is released, so
 * they may query the manager.
 */
#include "EncodeDeviceManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "Base/Log.h"
#include "VexNetSDK/VexMedia.h"
#include "VexNetSDK/VexNetSDK.h"
#include "logical/Delegate/ServerInterfaces.h"

namespace orka6300 {
namespace EncodeDevice {

namespace {

const char kLogger[] = "EncodeDeviceManager";

// A device's zero channels are numbered from VEX_START_ZERO_CHAN on.
int ChannelTypeOf(int channelNo) { return channelNo >= VEX_START_ZERO_CHAN ? ZeroChannel : NormalChannel; }

// The 12-byte record goes through the raw buffer as it is.
bool ReadLinkage(const CManager* manager, LinkageOwner owner, int ownerID, void* buffer, int kind)
{
    // False leaves the buffer untouched: it is null, the kind does not belong to this sort of
    // owner, or the owner is unknown. Otherwise the buffer must have room for
    // sizeof(ClientLinkageFlags) bytes, as its size is not passed along.
    ClientLinkageFlags flags;
    if (buffer == nullptr || !manager->GetLinkage(owner, ownerID, kind, flags))
        return false;
    std::memcpy(buffer, &flags, sizeof flags);
    return true;
}

// The records of several kinds, stored at once.
WriteAnswer WriteLinkages(CManager* manager, LinkageOwner owner, int ownerID,
                          const std::vector<std::pair<int, const void*>>& buffers)
{
    // The buffers are read before the manager is asked, so one null buffer refuses the whole set
    // with code 3 and nothing is stored. SetLinkage answers the same code for a kind its owner
    // does not have.
    std::vector<std::pair<int, ClientLinkageFlags>> records;
    for (const auto& buffer : buffers) {
        if (buffer.second == nullptr)
            return WriteAnswer::Code(3);
        ClientLinkageFlags flags;
        // Copied as bytes, because a raw buffer need not be aligned for ClientLinkageFlags.
        std::memcpy(&flags, buffer.second, sizeof flags);
        records.emplace_back(buffer.first, flags);
    }
    return manager->SetLinkage(owner, ownerID, records);
}

WriteAnswer WriteLinkage(CManager* manager, LinkageOwner owner, int ownerID, const void* buffer, int kind)
{
    return WriteLinkages(manager, owner, ownerID, {{kind, buffer}});
}

// The device face every object of a device shares.
template <class Interface>
class CDeviceObject : public Interface
{
public:
    // Keeps the ID rather than a pointer to the device, so the object can still answer after the
    // device is removed. The manager must outlive it.
    CDeviceObject(CManager* manager, int deviceID) : m_manager(manager), m_deviceID(deviceID) {}

    std::string GetPID() const override { return m_manager->GetPID(); }
    int GetDeviceID() const override { return m_deviceID; }
    // -1 means logged out. Callers compare with -1 and not with zero, since Login accepts 0 as a
    // login ID.
    int GetLoginID() const override { return State().loginID; }
    std::string GetDeviceName() const override { return State().row.name; }
    int GetDeviceCategory() const override { return Device::EncodeDevice; }
    int GetDeviceSubValue() const override { return 0; }
    DeviceLoginInfo GetLoginInfo() const override { return State().row.loginInfo; }
    int GetDeviceNumber() const override { return State().typeCode; }
    std::string GetDeviceText() const override { return State().serialNo; }
    std::string GetDeviceAddress() const override { return State().row.loginInfo.address; }
    std::uint16_t GetDeviceWord() const override { return State().row.loginInfo.port; }
    // The device's first channel number.
    int GetDeviceOption() const override { return State().startChannel; }

protected:
    // A fresh copy, taken under the manager's lock on each call. Two getters called in a row can
    // therefore see the device before and after a login; GetChannelInfo and GetAlarmInputInfo fill
    // their device part from a single look instead.
    DeviceState State() const { return m_manager->GetDeviceState(m_deviceID); }

    CManager* const m_manager;
    const int m_deviceID;
};

// Answers for one channel from a copy of its row, so its name and number stay those of the moment
// it was handed out, even once the manager has dropped the channel. What can change, such as the
// login or the storage server, is asked of the manager by ID.
class CChannelObject : public CDeviceObject<IAbstractChannel>
{
public:
    CChannelObject(CManager* manager, const ChannelRow& row) : CDeviceObject(manager, row.deviceID), m_row(row) {}

    int GetChannelID() const override { return m_row.id; }
    std::string GetChannelName() const override { return m_row.name; }
    int GetChannelType() const override { return ChannelTypeOf(m_row.channelNo); }
    int GetChannelNo() const override { return m_row.channelNo; }
    int GetStorageServerID() const override { return m_manager->GetStorageServerID(m_row.id); }
    bool IsEnabled() const override { return true; }
    bool IsOnline() const override { return GetLoginID() != -1; }
    AbstractChannelStruct GetChannelInfo() const override { return m_manager->ChannelInfo(m_row); }
    WriteAnswer SetStorageServerID(int storageServerID) override
    {
        return m_manager->SetStorageServerID(m_row.id, storageServerID);
    }
    bool HasChannelName() const override { return !m_row.name.empty(); }
    // The channel's client linkage records (kinds 10 to 13).
    bool GetParam(void* buffer, int kind) override
    {
        return ReadLinkage(m_manager, LinkageOwner::Channel, m_row.id, buffer, kind);
    }
    WriteAnswer SetParam(void* buffer, int kind) override
    {
        return WriteLinkage(m_manager, LinkageOwner::Channel, m_row.id, buffer, kind);
    }
    int GetState() const override { return 0; }
    void AddObserver(IAbstractChannelObserver* observer) override { m_manager->AddChannelObserver(m_row.id, observer); }
    void RemoveObserver(IAbstractChannelObserver* observer) override
    {
        m_manager->RemoveChannelObserver(m_row.id, observer);
    }
    // Does not wait for a capture. Empty means there is no picture to show now; the call may have
    // queued one, and PicturesTaken tells when to ask again.
    std::string GetPicturePath() const override { return m_manager->GetPicturePath(m_row.id); }
    bool IsPictureTaken() const override { return m_manager->TakesPictures(m_row.id); }
    // The manager owns the state and gives the same one to all objects of this channel, so the
    // caller must not delete it.
    IChannelPtzState* GetPtzState() const override { return m_manager->GetPtzState(m_row.id); }

private:
    const ChannelRow m_row;
};

// Works as the channel object does: a copied row for its own fields, the manager for the device
// part. Type and status are fixed at 0; what observers hear through the manager is the device
// going online or offline.
class CAlarmInputObject : public CDeviceObject<IAbstractAlarmInput>
{
public:
    CAlarmInputObject(CManager* manager, const AlarmInputRow& row) : CDeviceObject(manager, row.deviceID), m_row(row) {}

    int GetAlarmInputID() const override { return m_row.id; }
    int GetAlarmInputNo() const override { return m_row.number; }
    std::string GetAlarmInputName() const override { return m_row.name; }
    int GetAlarmInputType() const override { return 0; }
    bool IsOnline() const override { return GetLoginID() != -1; }
    int GetAlarmInputStatus() const override { return 0; }
    AbstractAlarmInputStruct GetAlarmInputInfo() const override { return m_manager->AlarmInputInfo(m_row); }
    bool HasAlarmInputName() const override { return !m_row.name.empty(); }
    // The alarm input's client linkage record (kind 0).
    bool GetParam(void* buffer, int kind) override
    {
        return ReadLinkage(m_manager, LinkageOwner::AlarmInput, m_row.id, buffer, kind);
    }
    WriteAnswer SetParam(void* buffer, int kind) override
    {
        return WriteLinkage(m_manager, LinkageOwner::AlarmInput, m_row.id, buffer, kind);
    }
    void AddObserver(IAbstractAlarmInputObserver* observer) override
    {
        m_manager->AddAlarmInputObserver(m_row.id, observer);
    }
    void RemoveObserver(IAbstractAlarmInputObserver* observer) override
    {
        m_manager->RemoveAlarmInputObserver(m_row.id, observer);
    }

private:
    const AlarmInputRow m_row;
};

// A device as the client's device lists show it.
class CEncodeDeviceObject : public IAbstractDevice
{
public:
    CEncodeDeviceObject(CManager* manager, int deviceID) : m_manager(manager), m_deviceID(deviceID) {}

    std::string GetPID() const override { return m_manager->GetPID(); }
    int GetID() const override { return m_deviceID; }
    std::string GetName() const override { return State().row.name; }
    int GetDeviceType() const override { return Device::EncodeDevice; }
    int GetDeviceSubType() const override { return 0; }
    // The device account without its password: the client's lists and
    // dialogs only show where the device is reached.
    DeviceLoginInfo GetLoginInfo() const override
    {
        DeviceLoginInfo info = State().row.loginInfo;
        info.password.clear();
        return info;
    }
    int GetLoginID() const override { return State().loginID; }
    std::string GetSerialNo() const override { return State().serialNo; }
    int GetChannelCount() const override { return m_manager->GetChannelCount(m_deviceID); }
    int GetStartChannel() const override { return State().startChannel; }
    // Also true when the device was logged in already. A new login notifies the observers on the
    // calling thread before this returns.
    bool Login() override { return m_manager->LoginDevice(m_deviceID); }
    void Logout() override { m_manager->LogoutDevice(m_deviceID); }
    bool IsLogin() const override { return GetLoginID() != -1; }
    bool Refresh() override { return m_manager->RefreshDevice(m_deviceID); }
    bool GetDeviceFlag() const override { return false; }
    // The device's client linkage records (kinds 20 to 29).
    bool GetRecordParam(void* buffer, int kind) override
    {
        return ReadLinkage(m_manager, LinkageOwner::Device, m_deviceID, buffer, kind);
    }
    // The kind comes first here, while SetParam of channels and alarm inputs takes the buffer
    // first.
    WriteAnswer SetRecordParam(int kind, const void* buffer) override
    {
        return WriteLinkage(m_manager, LinkageOwner::Device, m_deviceID, buffer, kind);
    }
    WriteAnswer SetRecordParams(const std::vector<std::pair<int, const void*>>& records) override
    {
        return WriteLinkages(m_manager, LinkageOwner::Device, m_deviceID, records);
    }
    bool IsAutoGuard() const override { return m_manager->IsAutoGuard(m_deviceID); }
    WriteAnswer SetAutoGuard(bool on) override { return m_manager->SetAutoGuard(m_deviceID, on); }

private:
    DeviceState State() const { return m_manager->GetDeviceState(m_deviceID); }

    CManager* const m_manager;
    const int m_deviceID;
};

// A narrow handle that can only log its device out. Unlike the Logout of CEncodeDeviceObject it
// passes the answer on: false for an unknown device, true also when it was logged out before.
class CLoginDeviceObject : public IAbstractLoginDevice
{
public:
    CLoginDeviceObject(CManager* manager, int deviceID) : m_manager(manager), m_deviceID(deviceID) {}
    bool Logout() override { return m_manager->LogoutDevice(m_deviceID); }

private:
    CManager* const m_manager;
    const int m_deviceID;
};

// Takes out one matching entry and returns at once, as the erased iterator must not be advanced.
// An observer added twice under the same key is still called once after one removal.
template <class Map>
void EraseEntry(Map& map, int key, typename Map::mapped_type value)
{
    auto range = map.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == value) {
            map.erase(it);
            return;
        }
    }
}

} // namespace

// Rows whose device is unknown are dropped, so each kept channel and alarm input has a device.
// When an ID comes twice, the later row wins. Nothing is logged in here; that is left to LoginAll,
// LoginDevice or the relogin thread.
CManager::CManager(const std::string& pid, std::vector<DeviceRow> devices, std::vector<ChannelRow> channels,
                   std::vector<AlarmInputRow> alarmInputs)
    : m_pid(pid)
{
    // In ID order, as the store reads them: each goes in at the end.
    for (DeviceRow& row : devices) {
        const int id = row.id;
        // The hint at the end makes each insertion cheap while the IDs rise. Rows out of order
        // would still land in the right place, only more slowly.
        m_devices.emplace_hint(m_devices.end(), id, DeviceState())->second.row = std::move(row);
    }
    for (ChannelRow& row : channels)
        if (m_devices.count(row.deviceID))
            m_channels[row.id] = std::move(row);
    for (AlarmInputRow& row : alarmInputs)
        if (m_devices.count(row.deviceID))
            m_alarmInputs[row.id] = std::move(row);
    // The lists per device hold pointers into m_channels and m_alarmInputs, so they are built once
    // those maps are filled. Map nodes do not move when others are added, but a list must go
    // before the rows it points to.
    for (const auto& entry : m_channels)
        m_deviceChannels[entry.second.deviceID].push_back(&entry.second);
    for (const auto& entry : m_alarmInputs)
        m_deviceAlarmInputs[entry.second.deviceID].push_back(&entry.second);
}

// The threads stop before the logout: the relogin thread would log devices in again behind
// LogoutAll, and the picture thread would be capturing with login IDs that are being given up.
CManager::~CManager()
{
    StopRelogin();
    StopPictures();
    LogoutAll();
}

// Channel pictures

namespace {

// Makes the folder and its parents (owner-only for new ones); true when it is there.
bool MakeFolder(const std::string& folder)
{
    struct stat info;
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // Starting at size - 2 skips a trailing slash. For "/a/b/" the search begins at index 3 and
    // finds the slash at 2, so "/a/" is made first; for "/a/" it finds index 0, which ends the
    // recursion at the root.
    const std::size_t slash = folder.find_last_of('/', folder.size() - 2);
    if (slash != std::string::npos && slash > 0 && !MakeFolder(folder.substr(0, slash + 1)))
        return false;
    // EEXIST counts as success because someone else may have made the folder between the stat
    // above and this call.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// False for an empty path, a missing file and anything that is not a regular file, such as a
// folder of that name.
bool IsFile(const std::string& path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

// A function instead of a path, so the folder is asked anew for each capture and may change during
// the run. Without one no pictures are taken, and TakesPictures answers false.
void CManager::SetPictureFolder(std::function<std::string()> folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pictureFolder = std::move(folder);
}

// Hands out the path of a picture already taken, or queues a capture and answers empty at once.
// Nothing is queued for an unknown channel, for a device that is logged out, or for a channel
// whose last capture failed; RefreshDevice clears that mark and allows a new try.
std::string CManager::GetPicturePath(int channelID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto picture = m_pictures.find(channelID);
    if (picture != m_pictures.end()) {
        // The file is looked up each time because it can be deleted behind the manager's back.
        if (IsFile(picture->second))
            return picture->second;
        m_pictures.erase(picture); // deleted meanwhile: a new one is taken
    }
    auto channel = m_channels.find(channelID);
    if (!m_pictureFolder || channel == m_channels.end() || m_pictureFailed.count(channelID))
        return std::string();
    auto device = m_devices.find(channel->second.deviceID);
    if (device != m_devices.end() && device->second.loginID != -1)
        QueuePicturesLocked({channelID});
    return std::string();
}

// Creates the state on the first request and returns the same pointer from then on. The kept state
// is looked up before the channel, so a view can still get it after the channel was removed; null
// comes only for an unknown channel without one.
IChannelPtzState* CManager::GetPtzState(int channelID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto kept = m_ptzStates.find(channelID);
    if (kept != m_ptzStates.end())
        return kept->second.get();
    if (!m_channels.count(channelID))
        return nullptr;
    std::map<int, std::string> names;
    auto stored = m_presetNames.find(channelID);
    if (stored != m_presetNames.end()) {
        // The stored names move into the state, which holds them from here on. A copy left in
        // m_presetNames would go stale with the first renaming.
        names = std::move(stored->second);
        m_presetNames.erase(stored);
    }
    std::unique_ptr<CSharedChannelPtzState>& state = m_ptzStates[channelID];
    // The callback goes through StorePresetName, which locks m_mutex. It must therefore run only
    // after this function has released the lock, and only while the manager lives.
    state = std::make_unique<CSharedChannelPtzState>(names, [this, channelID](int preset, const std::string& name) {
        return StorePresetName(channelID, preset, name);
    });
    return state.get();
}

// Has to run before the first GetPtzState of a channel: a state that exists already does not read
// m_presetNames again. Rows of unknown channels and empty names are skipped, and a later row for
// the same preset wins.
void CManager::SetPresetNames(std::vector<PresetNameRow> rows, PresetNameHook hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_presetNameHook = std::move(hook);
    for (PresetNameRow& row : rows)
        if (m_channels.count(row.channelID) != 0 && !row.name.empty())
            m_presetNames[row.channelID][row.preset] = std::move(row.name);
}

// Code 2 when the channel has been removed while a view still holds its state. Without a hook the
// name is accepted for this run only. The hook runs with m_mutex held, so it must not call the
// manager's locking methods.
WriteAnswer CManager::StorePresetName(int channelID, int preset, const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_channels.count(channelID) == 0)
        return WriteAnswer::Code(2);
    return m_presetNameHook ? m_presetNameHook(channelID, preset, name) : WriteAnswer();
}

// Tells whether a picture can be expected at all, not whether one exists. The login is not looked
// at, so the answer is also true for a device that is offline for now.
bool CManager::TakesPictures(int channelID) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pictureFolder && m_channels.count(channelID) && !m_pictureFailed.count(channelID);
}

// The caller holds m_mutex. m_pictureQueued mirrors the queue, so a channel that waits already is
// not added again: asking for 5, 6 and 5 queues 5 and 6.
void CManager::QueuePicturesLocked(const std::vector<int>& channelIDs)
{
    for (int id : channelIDs)
        if (m_pictureQueued.insert(id).second)
            m_pictureQueue.push_back(id);
    // The thread starts with the first request. It starts again after StopPictures, which leaves
    // m_pictureThread empty and the stop flag set, hence the reset.
    if (!m_pictureThread.joinable()) {
        m_pictureStop = false;
        m_pictureThread = std::thread([this] { PictureLoop(); });
    }
    m_pictureWake.notify_one();
}

// Drops what is queued and waits for a capture under way. Must not be called from the picture
// thread, which also runs the PicturesTaken observers, as a thread cannot join itself.
void CManager::StopPictures()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pictureStop = true;
        m_pictureQueue.clear();
        m_pictureQueued.clear();
        // Moved out under the lock but joined after it: PictureLoop needs m_mutex to see the stop
        // flag, so joining with the lock held would wait forever.
        thread.swap(m_pictureThread);
    }
    m_pictureWake.notify_all();
    if (thread.joinable())
        thread.join();
}

// Holds m_mutex except while it waits, captures or notifies. It drains the queue first and then
// tells each device involved: channels 5 and 6 of device 1 and channel 9 of device 2 give three
// captures but two PicturesTaken events.
void CManager::PictureLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_pictureWake.wait(lock, [this] { return m_pictureStop || !m_pictureQueue.empty(); });
        if (m_pictureStop)
            return;
        // Everything queued now is taken before the devices are told, once each.
        std::set<int> devices;
        while (!m_pictureQueue.empty() && !m_pictureStop) {
            const int channelID = m_pictureQueue.front();
            m_pictureQueue.pop_front();
            // Taken off before the capture starts, so a request that comes in during the capture
            // is queued again instead of being lost.
            m_pictureQueued.erase(channelID);
            lock.unlock();
            const int deviceID = TakePicture(channelID);
            lock.lock();
            if (deviceID != -1)
                devices.insert(deviceID);
        }
        // Released for the observers, which are likely to answer PicturesTaken with
        // GetPicturePath, and that locks m_mutex.
        lock.unlock();
        for (int deviceID : devices)
            NotifyDeviceList(IDeviceListObserver::PicturesTaken, deviceID);
        lock.lock();
    }
}

// Copies what it needs under the lock, captures without it, and locks again to note the result. A
// failed capture also returns the device ID, so the views are told to ask again; -1 means only
// that the channel is gone.
int CManager::TakePicture(int channelID)
{
    int loginID = -1;
    int channelNo = -1;
    int deviceID = -1;
    std::function<std::string()> folderOf;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto channel = m_channels.find(channelID);
        if (channel == m_channels.end())
            return -1;
        deviceID = channel->second.deviceID;
        channelNo = channel->second.channelNo;
        auto device = m_devices.find(deviceID);
        loginID = device == m_devices.end() ? -1 : device->second.loginID;
        folderOf = m_pictureFolder;
    }
    std::string folder = folderOf ? folderOf() : std::string();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    // The name is built from the channel ID, which is unique across devices, not from the channel
    // number. With the folder "/tmp/p", channel 12 gets "/tmp/p/ChannelCapture_12.png", and a
    // later capture goes to the same file.
    const std::string path = folder + "ChannelCapture_" + std::to_string(channelID) + ".png";
    const bool taken =
        loginID != -1 && !folder.empty() && MakeFolder(folder) && VEX_CapturePicture(loginID, channelNo, path.c_str());
    if (!taken)
        ORKA_LOG_WARN(kLogger, "No picture of channel %d, error %u", channelID, VEX_GetLastError());
    std::lock_guard<std::mutex> lock(m_mutex);
    // A channel is in at most one of m_pictures and m_pictureFailed, so each branch adds to one
    // and clears the other.
    if (taken) {
        m_pictures[channelID] = path;
        m_pictureFailed.erase(channelID);
    } else {
        m_pictures.erase(channelID);
        m_pictureFailed.insert(channelID);
    }
    return deviceID;
}

// Ends a running thread first, so there is one at most and a new interval takes effect. The first
// pass comes after one interval, not at once, unless ReloginNow asks for it.
void CManager::StartRelogin(std::chrono::milliseconds interval)
{
    StopRelogin();
    m_reloginStop = false;
    m_reloginNow = false;
    m_relogin = std::thread([this, interval] {
        std::unique_lock<std::mutex> lock(m_reloginMutex);
        while (true) {
            m_reloginWake.wait_for(lock, interval, [this] { return m_reloginStop || m_reloginNow; });
            if (m_reloginStop)
                return;
            // Cleared before the pass, not after it. A ReloginNow that arrives during LoginAll
            // then sets it again, and the next wait returns at once for another pass.
            m_reloginNow = false;
            // LoginAll can take long, so ReloginNow and StopRelogin must be able to set their
            // flags meanwhile.
            lock.unlock();
            LoginAll();
            lock.lock();
        }
    });
}

// With the thread running it only wakes it and returns; without one the logins are made on the
// calling thread and are done when this returns.
void CManager::ReloginNow()
{
    if (!m_relogin.joinable()) {
        LoginAll();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_reloginMutex);
        m_reloginNow = true;
    }
    m_reloginWake.notify_all();
}

// Waits for a pass under way to end. It must not be called from the relogin thread, which also
// runs the observers of LoginAll, nor with m_mutex held, which LoginAll needs.
void CManager::StopRelogin()
{
    if (!m_relogin.joinable())
        return;
    {
        // Set under the mutex, so the change cannot fall between the thread's check of the flag
        // and its going to sleep, where the wake-up would be missed.
        std::lock_guard<std::mutex> lock(m_reloginMutex);
        m_reloginStop = true;
    }
    m_reloginWake.notify_all();
    m_relogin.join();
}

// The caller holds m_mutex. Object is named as the interface at each call, so the pointer
// remembered is the very one the client gets and later gives back to Untrack.
template <class Object>
Object* CManager::Track(Object* object)
{
    m_handedOut.insert(object);
    return object;
}

// The set decides whether the pointer is ours: null, an unknown object and a second release find
// no entry and give false without a delete. Once the entry is gone no other thread can release the
// object too, so it is deleted outside the lock.
template <class Object>
bool CManager::Untrack(Object* object)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_handedOut.erase(object) == 0)
            return false;
    }
    delete object;
    return true;
}

// Objects handed out and not yet released. A count above zero means the client still holds
// pointers that use this manager.
int CManager::GetOutstandingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_handedOut.size());
}

std::vector<int> CManager::GetDeviceIDs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<int> ids;
    for (const auto& entry : m_devices)
        ids.push_back(entry.first);
    return ids;
}

// The caller holds m_mutex and the device is logged out. Observers cannot be told from here, so
// news is left in m_elementsAdded and m_firstLoginFailed, which LoginAll and LoginDevice take over
// and send after unlocking.
bool CManager::Login(DeviceState& device)
{
    const DeviceLoginInfo& login = device.row.loginInfo;
    if (login.loginMode != 0)
        return false; // resolve-server logins are not offered by this plug-in
    VEX_DEVICEINFO_V30 info;
    std::memset(&info, 0, sizeof info);
    const int loginID =
        VEX_Login_V30(login.address.c_str(), login.port, login.userName.c_str(), login.password.c_str(), &info);
    if (loginID < 0) {
        device.loginError = VEX_GetLastError();
        ORKA_LOG_WARN(kLogger, "Login to %s failed, error %u", device.row.name.c_str(), device.loginError);
        // Only the first try of a device from AddDevice is reported. Later failures are just
        // logged, otherwise each relogin pass would report an unreachable device anew.
        if (device.firstLogin)
            m_firstLoginFailed.emplace_back(device.row.id, device.loginError);
        device.firstLogin = false;
        return false;
    }
    device.firstLogin = false;
    device.loginError = 0;
    device.loginID = loginID;
    m_loginDevices[loginID] = device.row.id;
    // The serial number may fill its field without a closing zero, so the length is bounded by the
    // size of the field.
    device.serialNo.assign(reinterpret_cast<const char*>(info.sSerialNumber),
                           strnlen(reinterpret_cast<const char*>(info.sSerialNumber), sizeof info.sSerialNumber));
    device.typeCode = info.wDevType;
    device.startChannel = info.byStartChan;
    if (AddReportedElementsLocked(device, info))
        m_elementsAdded.push_back(device.row.id);
    // A disarmed device stays disarmed when it comes back.
    if (device.row.autoGuard && !OpenAlarmChannel(device))
        ORKA_LOG_WARN(kLogger, "No alarm channel for %s, error %u", device.row.name.c_str(), VEX_GetLastError());
    return true;
}

// Needs a valid login and no open alarm channel, as the handle is overwritten. After a failure the
// handle is negative, which the rest of the class reads as no channel.
bool CManager::OpenAlarmChannel(DeviceState& device)
{
    VEX_SETUPALARM_PARAM setup;
    std::memset(&setup, 0, sizeof setup);
    // The SDK reads the structure's size from this field, so it is set after the memset that would
    // clear it.
    setup.dwSize = sizeof setup;
    device.alarmHandle = VEX_SetupAlarmChan_V41(device.loginID, &setup);
    return device.alarmHandle >= 0;
}

// Called by SetAutoGuard with m_mutex held when the armed state changes, so the hook must not call
// locking methods of the manager.
void CManager::SetGuardHook(GuardHook hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_guardHook = std::move(hook);
}

// The wanted state, not whether an alarm channel is open: true for an armed device that is
// offline, false for an unknown one.
bool CManager::IsAutoGuard(int deviceID) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(deviceID);
    return it != m_devices.end() && it->second.row.autoGuard;
}

// Each sort of owner has its own kinds, which do not overlap: kind 12 is right for a channel, 0
// for an alarm input and 25 for a device, and wrong for the other two.
bool IsLinkageKind(LinkageOwner owner, int kind)
{
    switch (owner) {
    case LinkageOwner::Channel:
        return kind >= 10 && kind <= 13;
    case LinkageOwner::AlarmInput:
        return kind == 0;
    case LinkageOwner::Device:
        return kind >= 20 && kind <= 29;
    }
    return false;
}

// Takes over the stored records without asking whether their owner exists; GetLinkage checks that
// on reading. Kinds that do not fit the owner are skipped, and the last of two rows with the same
// key wins.
void CManager::SetLinkages(const std::vector<LinkageRow>& rows, LinkageHook hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_linkageHook = std::move(hook);
    for (const LinkageRow& row : rows)
        if (IsLinkageKind(row.owner, row.kind))
            m_linkages[std::make_tuple(int(row.owner), row.ownerID, row.kind)] = row.flags;
}

// The caller holds m_mutex. The owner's sort picks the map, because channel 3, alarm input 3 and
// device 3 are different owners.
bool CManager::HasLinkageOwnerLocked(LinkageOwner owner, int ownerID) const
{
    switch (owner) {
    case LinkageOwner::Channel:
        return m_channels.count(ownerID) != 0;
    case LinkageOwner::AlarmInput:
        return m_alarmInputs.count(ownerID) != 0;
    case LinkageOwner::Device:
        return m_devices.count(ownerID) != 0;
    }
    return false;
}

bool CManager::GetLinkage(LinkageOwner owner, int ownerID, int kind, ClientLinkageFlags& flags) const
{
    if (!IsLinkageKind(owner, kind))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!HasLinkageOwnerLocked(owner, ownerID))
        return false;
    auto it = m_linkages.find(std::make_tuple(int(owner), ownerID, kind));
    // A known owner without a record answers true with default flags, so callers need not tell
    // "never set" from "set". False is kept for a wrong kind or an unknown owner.
    flags = it != m_linkages.end() ? it->second : ClientLinkageFlags();
    return true;
}

// All or nothing: kinds are checked before anything is stored, and the hook gets the rows in one
// call. For a device, records of kinds 20 and 30 are refused with code 3 because 30 is out of
// range, and 20 is not stored either. Code 2 means the owner is unknown.
WriteAnswer CManager::SetLinkage(LinkageOwner owner, int ownerID,
                                 const std::vector<std::pair<int, ClientLinkageFlags>>& records)
{
    std::vector<LinkageRow> rows;
    for (const auto& record : records) {
        if (!IsLinkageKind(owner, record.first))
            return WriteAnswer::Code(3);
        LinkageRow row;
        row.owner = owner;
        row.ownerID = ownerID;
        row.kind = record.first;
        row.flags = record.second;
        // Only the five flags and the camera are the record.
        std::memset(row.flags.Reserved, 0, sizeof row.flags.Reserved);
        rows.push_back(row);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!HasLinkageOwnerLocked(owner, ownerID))
        return WriteAnswer::Code(2);
    // Stored first: records the store refused are not kept for the run.
    if (m_linkageHook)
        if (WriteAnswer stored = m_linkageHook(rows); !stored)
            return stored;
    for (const LinkageRow& row : rows)
        m_linkages[std::make_tuple(int(owner), ownerID, row.kind)] = row.flags;
    return WriteAnswer();
}

// Brings the device, the store and the memory to the new state in that order, and goes back when a
// step refuses. For an offline device only the store and the memory change. DeviceCode carries an
// SDK error, Code one of the manager's own.
WriteAnswer CManager::SetAutoGuard(int deviceID, bool armed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(deviceID);
    if (it == m_devices.end())
        return WriteAnswer::Code(2);
    DeviceState& device = it->second;
    const std::string& name = device.row.name;
    // The channel follows the state only while the device is logged in; the
    // next login opens it for an armed device.
    const bool opened = armed && device.loginID >= 0 && device.alarmHandle < 0;
    if (opened && !OpenAlarmChannel(device)) {
        // Read before anything else, so the log and the answer carry the error of this very call.
        const unsigned int code = VEX_GetLastError();
        ORKA_LOG_WARN(kLogger, "Arming %s failed, error %u", name.c_str(), code);
        return WriteAnswer::DeviceCode(static_cast<int>(code));
    }
    if (!armed && device.alarmHandle >= 0) {
        if (!VEX_CloseAlarmChan_V30(device.alarmHandle)) {
            const unsigned int code = VEX_GetLastError();
            ORKA_LOG_WARN(kLogger, "Disarming %s failed, error %u", name.c_str(), code);
            // The channel is still open, so the handle and the armed state stay as they were and
            // disarming can be tried again.
            return WriteAnswer::DeviceCode(static_cast<int>(code));
        }
        device.alarmHandle = -1;
    }
    // The hook is left out when the state does not change. Arming an armed device can thus reopen
    // a missing alarm channel without writing to the store.
    if (device.row.autoGuard != armed && m_guardHook) {
        if (WriteAnswer stored = m_guardHook(deviceID, armed); !stored) {
            // Not kept: the device goes back to the state that is.
            if (opened) {
                VEX_CloseAlarmChan_V30(device.alarmHandle);
                device.alarmHandle = -1;
            } else if (!armed && device.loginID >= 0 && device.row.autoGuard) {
                OpenAlarmChannel(device);
            }
            return stored;
        }
    }
    device.row.autoGuard = armed;
    return WriteAnswer();
}

// The caller holds m_mutex and notifies later. The alarm channel belongs to the login and is
// closed before it. Both values end at -1, so a second call does nothing.
void CManager::Logout(DeviceState& device)
{
    if (device.alarmHandle >= 0)
        VEX_CloseAlarmChan_V30(device.alarmHandle);
    device.alarmHandle = -1;
    if (device.loginID >= 0) {
        VEX_Logout_V30(device.loginID);
        m_loginDevices.erase(device.loginID);
    }
    device.loginID = -1;
}

void CManager::SetElementsHook(ElementsHook hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_elementsHook = std::move(hook);
}

// Creates the rows of a device that has none yet, from the counts in its login answer. A device
// with any channel or alarm input is left alone, so stored IDs and names survive each later login.
// True only when rows were added.
bool CManager::AddReportedElementsLocked(DeviceState& device, const VEX_DEVICEINFO_V30& info)
{
    const int deviceID = device.row.id;
    if (m_deviceChannels.count(deviceID) || m_deviceAlarmInputs.count(deviceID))
        return false;
    std::vector<ChannelRow> channels;
    auto addChannels = [&](int count, int first) {
        for (int i = 0; i < count; ++i) {
            char name[32];
            // The name counts on across both calls while the channel number starts anew. With 4
            // channels from 1 and 2 IP channels from 33, "Camera 04" is number 4 and "Camera 05"
            // is number 33.
            std::snprintf(name, sizeof name, "Camera %02d", static_cast<int>(channels.size()) + 1);
            channels.push_back(ChannelRow{-1, deviceID, first + i, name});
        }
    };
    addChannels(info.byChanNum, info.byStartChan);
    addChannels(info.byIPChanNum, info.byStartDChan);
    // The zero channels (the device's mosaics) are cameras too; they keep their own name.
    for (int i = 0; i < info.byZeroChanNum; ++i)
        channels.push_back(ChannelRow{-1, deviceID, VEX_START_ZERO_CHAN + i,
                                      i == 0 ? std::string("Zero Channel") : "Zero Channel " + std::to_string(i + 1)});
    std::vector<AlarmInputRow> alarmInputs;
    // The number starts at 0 and the name at 1: input number 0 is "Alarm In 1".
    for (int i = 0; i < info.byAlarmInPortNum; ++i)
        alarmInputs.push_back(AlarmInputRow{-1, deviceID, i, "Alarm In " + std::to_string(i + 1)});
    if (channels.empty() && alarmInputs.empty())
        return false;
    // The hook has to give each row its ID, which comes in as -1; rows left alike would meet in
    // the maps and only the first be kept. If it fails nothing is added, and the next login tries
    // again.
    if (m_elementsHook) {
        if (!m_elementsHook(channels, alarmInputs)) {
            ORKA_LOG_WARN(kLogger, "The channels of %s could not be kept", device.row.name.c_str());
            return false;
        }
    } else {
        // Without a store the IDs follow the highest one in use: with channels up to 7 the first
        // new one gets 8, and an empty map starts at 1.
        int channelID = m_channels.empty() ? 1 : m_channels.rbegin()->first + 1;
        for (ChannelRow& row : channels)
            row.id = channelID++;
        int inputID = m_alarmInputs.empty() ? 1 : m_alarmInputs.rbegin()->first + 1;
        for (AlarmInputRow& row : alarmInputs)
            row.id = inputID++;
    }
    for (const ChannelRow& row : channels) {
        auto added = m_channels.emplace(row.id, row);
        if (!added.second)
            continue;
        m_deviceChannels[deviceID].push_back(&added.first->second);
        // The state a removed channel of this ID left (its names went with
        // its device) stays with the views that hold it.
        auto left = m_ptzStates.find(row.id);
        // GetPtzState looks in m_ptzStates first, so an old entry would give the new channel its
        // presets. Moving the owner into m_retiredPtzStates keeps the pointers handed out earlier
        // valid.
        if (left != m_ptzStates.end()) {
            m_retiredPtzStates.push_back(std::move(left->second));
            m_ptzStates.erase(left);
        }
    }
    for (const AlarmInputRow& row : alarmInputs) {
        auto added = m_alarmInputs.emplace(row.id, row);
        if (added.second)
            m_deviceAlarmInputs[deviceID].push_back(&added.first->second);
    }
    ORKA_LOG_INFO(kLogger, "%s reported %zu channels and %zu alarm inputs", device.row.name.c_str(), channels.size(),
                  alarmInputs.size());
    return true;
}

// Tries each device that is logged out and collects the news under the lock, then sends it
// without. Online events go first, so that observers told of new channels already know the device
// as online.
void CManager::LoginAll()
{
    std::vector<int> loggedIn;
    std::vector<int> withElements;
    std::vector<std::pair<int, unsigned>> failed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& entry : m_devices) {
            if (entry.second.loginID == -1 && Login(entry.second))
                loggedIn.push_back(entry.first);
        }
        withElements.swap(m_elementsAdded);
        failed.swap(m_firstLoginFailed);
    }
    for (int id : loggedIn)
        NotifyOnline(id, true);
    for (int id : withElements)
        NotifyDeviceList(IDeviceListObserver::ChannelsChanged, id);
    for (const auto& [id, error] : failed)
        NotifyDeviceList(IDeviceListObserver::FirstLoginFailed, id, error);
}

// Starts from a blank state and leaves the login to a later LoginAll or LoginDevice. Taking the ID
// out of m_removed keeps a device from being both present and removed.
void CManager::AddDevice(const DeviceRow& row)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        DeviceState& state = m_devices[row.id];
        state = DeviceState();
        state.row = row;
        state.firstLogin = true;
        m_removed.erase(row.id);
    }
    NotifyDeviceList(IDeviceListObserver::DeviceAdded, row.id);
}

// Takes over the new row and logs out only when the login data changed, so a mere renaming does
// not interrupt the device. The new login is made by a later LoginDevice or LoginAll. False for an
// unknown device.
bool CManager::UpdateDevice(const DeviceRow& row)
{
    bool loggedOut = false;
    std::vector<int> channelIDs;
    std::vector<int> alarmInputIDs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_devices.find(row.id);
        if (it == m_devices.end())
            return false;
        DeviceState& state = it->second;
        // A device reached another way is logged in again with the new login.
        if (state.row.loginInfo != row.loginInfo && state.loginID != -1) {
            Logout(state);
            loggedOut = true;
            ElementIDsLocked(row.id, channelIDs, alarmInputIDs);
        }
        // The armed state belongs to SetAutoGuard, which keeps it in step with the alarm channel
        // and the store. The value in the incoming row is therefore ignored.
        const bool armed = state.row.autoGuard;
        state.row = row;
        state.row.autoGuard = armed;
    }
    if (loggedOut)
        NotifyOnline(row.id, false, channelIDs, alarmInputIDs);
    else
        NotifyDeviceList(IDeviceListObserver::DeviceStateChanged, row.id);
    return true;
}

// Forgets the device and what hangs on it, then tells the observers. The entries of m_ptzStates
// stay, since views may still hold those pointers.
bool CManager::RemoveDevice(int deviceID)
{
    std::vector<int> channelIDs;
    std::vector<int> alarmInputIDs;
    bool wasOnline = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_devices.find(deviceID);
        if (it == m_devices.end())
            return false;
        wasOnline = it->second.loginID != -1;
        Logout(it->second);
        // Objects still out (the cameras of groups until they are deleted)
        // go on naming their device; its password is forgotten.
        DeviceRow& removed = m_removed[deviceID];
        removed = it->second.row;
        removed.loginInfo.password.clear();
        m_devices.erase(it);
        // Collected before the lists are dropped: the loops below and the offline event need these
        // IDs, and later look-ups would find none. The lists go before the rows because they point
        // to them.
        ElementIDsLocked(deviceID, channelIDs, alarmInputIDs);
        m_deviceChannels.erase(deviceID);
        m_deviceAlarmInputs.erase(deviceID);
        for (int id : channelIDs) {
            m_channels.erase(id);
            m_pictures.erase(id);
            m_pictureFailed.erase(id);
            m_storageServerIDs.erase(id);
            m_presetNames.erase(id);
        }
        for (int id : alarmInputIDs)
            m_alarmInputs.erase(id);
        for (auto it = m_linkages.begin(); it != m_linkages.end();) {
            // The owner's sort is compared along with the ID, as the ID alone could also match a
            // record of another sort of owner.
            const int owner = std::get<0>(it->first);
            const int id = std::get<1>(it->first);
            const auto has = [id](const std::vector<int>& ids) {
                return std::find(ids.begin(), ids.end(), id) != ids.end();
            };
            const bool gone = (owner == int(LinkageOwner::Device) && id == deviceID) ||
                              (owner == int(LinkageOwner::Channel) && has(channelIDs)) ||
                              (owner == int(LinkageOwner::AlarmInput) && has(alarmInputIDs));
            it = gone ? m_linkages.erase(it) : std::next(it);
        }
    }
    // The overload with ready lists is used because the device is no longer in the maps. Going
    // offline is told before the removal.
    if (wasOnline)
        NotifyOnline(deviceID, false, channelIDs, alarmInputIDs);
    NotifyDeviceList(IDeviceListObserver::DeviceRemoved, deviceID);
    return true;
}

// Walks a copy of the IDs, as LogoutDevice takes the lock itself and notifies between the devices.
void CManager::LogoutAll()
{
    for (int id : GetDeviceIDs())
        LogoutDevice(id);
}

// True without any event when the device is logged in already. A failed first login is told to the
// observers before false is returned; after a success the online event comes before
// ChannelsChanged.
bool CManager::LoginDevice(int deviceID)
{
    std::vector<int> withElements;
    std::vector<std::pair<int, unsigned>> failed;
    bool loggedIn = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_devices.find(deviceID);
        if (it == m_devices.end())
            return false;
        if (it->second.loginID != -1)
            return true;
        loggedIn = Login(it->second);
        withElements.swap(m_elementsAdded);
        failed.swap(m_firstLoginFailed);
    }
    for (const auto& [id, error] : failed)
        NotifyDeviceList(IDeviceListObserver::FirstLoginFailed, id, error);
    if (!loggedIn)
        return false;
    NotifyOnline(deviceID, true);
    for (int id : withElements)
        NotifyDeviceList(IDeviceListObserver::ChannelsChanged, id);
    return true;
}

// Discards the pictures known so far and queues new ones; it does not ask the device for its
// channels again. False when the device is unknown or logged out.
bool CManager::RefreshDevice(int deviceID)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_devices.find(deviceID);
        if (it == m_devices.end() || it->second.loginID == -1)
            return false;
        // New pictures of every channel, failed ones included.
        auto rows = m_deviceChannels.find(deviceID);
        if (rows != m_deviceChannels.end())
            for (const ChannelRow* row : rows->second) {
                m_pictures.erase(row->id);
                m_pictureFailed.erase(row->id);
            }
    }
    // The channels are reported before their pictures are taken, so that
    // PicturesTaken always follows the list it belongs to.
    NotifyDeviceList(IDeviceListObserver::ChannelsChanged, deviceID);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Looked up again, because the device may have been removed while the lock was released for
    // the observers. Channels they have queued meanwhile are not doubled by QueuePicturesLocked.
    auto rows = m_deviceChannels.find(deviceID);
    if (m_pictureFolder && rows != m_deviceChannels.end()) {
        std::vector<int> channelIDs;
        for (const ChannelRow* row : rows->second)
            channelIDs.push_back(row->id);
        QueuePicturesLocked(channelIDs);
    }
    return true;
}

int CManager::GetChannelCount(int deviceID) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int count = 0;
    for (const auto& entry : m_channels)
        if (entry.second.deviceID == deviceID)
            ++count;
    return count;
}

// True means the device is logged out now, including when it was before; events are sent only for
// a real change.
bool CManager::LogoutDevice(int deviceID)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_devices.find(deviceID);
        if (it == m_devices.end())
            return false;
        if (it->second.loginID == -1)
            return true;
        Logout(it->second);
    }
    NotifyOnline(deviceID, false);
    return true;
}

// Fetches the IDs under m_mutex and releases it before the overload takes m_observerMutex.
// Observers run under the latter and may lock m_mutex, so nobody may notify while holding m_mutex:
// two threads could then wait for each other.
void CManager::NotifyOnline(int deviceID, bool online)
{
    std::vector<int> channelIDs;
    std::vector<int> alarmInputIDs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ElementIDsLocked(deviceID, channelIDs, alarmInputIDs);
    }
    NotifyOnline(deviceID, online, channelIDs, alarmInputIDs);
}

// The caller holds m_mutex. Appends without clearing; a device without elements adds nothing.
void CManager::ElementIDsLocked(int deviceID, std::vector<int>& channelIDs, std::vector<int>& alarmInputIDs) const
{
    auto channels = m_deviceChannels.find(deviceID);
    if (channels != m_deviceChannels.end())
        for (const ChannelRow* row : channels->second)
            channelIDs.push_back(row->id);
    auto inputs = m_deviceAlarmInputs.find(deviceID);
    if (inputs != m_deviceAlarmInputs.end())
        for (const AlarmInputRow* row : inputs->second)
            alarmInputIDs.push_back(row->id);
}

void CManager::NotifyOnline(int deviceID, bool online, const std::vector<int>& channelIDs,
                            const std::vector<int>& alarmInputIDs)
{
    // Held while the observers run, so once a removal has returned its observer is not called any
    // more under that entry. In return an observer must not add or remove observers from inside
    // its callback, as the mutex is not recursive.
    std::lock_guard<std::mutex> lock(m_observerMutex);
    AbstractChannelEvent channelEvent;
    // The two event types number differently: online and offline are 2 and 3 for channels, 0 and 1
    // for alarm inputs.
    channelEvent.kind = online ? 2 : 3;
    for (int id : channelIDs) {
        auto range = m_channelObservers.equal_range(id);
        for (auto it = range.first; it != range.second; ++it)
            it->second->OnChannelChanged(channelEvent);
    }
    AbstractAlarmInputEvent inputEvent;
    inputEvent.kind = online ? 0 : 1;
    for (int id : alarmInputIDs) {
        auto range = m_alarmInputObservers.equal_range(id);
        for (auto it = range.first; it != range.second; ++it)
            it->second->OnAlarmInputChanged(inputEvent);
    }
    const IDeviceListObserver::Param param(IDeviceListObserver::DeviceStateChanged, deviceID);
    for (IDeviceListObserver* observer : m_deviceListObservers)
        observer->OnDeviceListChanged(param);
}

void CManager::NotifyDeviceList(int kind, int deviceID, unsigned code)
{
    std::lock_guard<std::mutex> lock(m_observerMutex);
    const IDeviceListObserver::Param param(kind, deviceID, code);
    for (IDeviceListObserver* observer : m_deviceListObservers)
        observer->OnDeviceListChanged(param);
}

// Objects handed out

IAbstractChannel* CManager::GetChannel(int channelID)
{
    // The object is the caller's until it goes back through ReleaseChannel. Asking twice gives two
    // objects, each to be released.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_channels.find(channelID);
    if (it == m_channels.end())
        return nullptr;
    return Track<IAbstractChannel>(new CChannelObject(this, it->second));
}

// False for an unknown device, with the list untouched; a known one without channels gives true
// and an empty list. Clearing does not release objects, so a list used again has to be released
// first.
bool CManager::GetChannels(std::vector<IAbstractChannel*>& channels, int deviceID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_devices.count(deviceID))
        return false;
    channels.clear();
    auto rows = m_deviceChannels.find(deviceID);
    if (rows != m_deviceChannels.end())
        for (const ChannelRow* row : rows->second)
            channels.push_back(Track<IAbstractChannel>(new CChannelObject(this, *row)));
    return true;
}

// Both lists are the same for this plug-in: every channel it knows.
bool CManager::GetImportChannels(std::vector<IAbstractChannel*>& channels, int deviceID)
{
    return GetChannels(channels, deviceID);
}

bool CManager::ReleaseChannel(IAbstractChannel* channel) { return Untrack(channel); }

IAbstractAlarmInput* CManager::GetAlarmInput(int alarmInputID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_alarmInputs.find(alarmInputID);
    if (it == m_alarmInputs.end())
        return nullptr;
    return Track<IAbstractAlarmInput>(new CAlarmInputObject(this, it->second));
}

bool CManager::GetAlarmInputs(std::vector<IAbstractAlarmInput*>& alarmInputs, int deviceID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_devices.count(deviceID))
        return false;
    alarmInputs.clear();
    auto rows = m_deviceAlarmInputs.find(deviceID);
    if (rows != m_deviceAlarmInputs.end())
        for (const AlarmInputRow* row : rows->second)
            alarmInputs.push_back(Track<IAbstractAlarmInput>(new CAlarmInputObject(this, *row)));
    return true;
}

bool CManager::ReleaseAlarmInput(IAbstractAlarmInput* alarmInput) { return Untrack(alarmInput); }

// Each entry is a new object that must go back through ReleaseAbstractDevice. No devices give an
// empty list and still true.
bool CManager::GetDeviceList(std::vector<IAbstractDevice*>& devices)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    devices.clear();
    for (const auto& entry : m_devices)
        devices.push_back(Track<IAbstractDevice>(new CEncodeDeviceObject(this, entry.first)));
    return true;
}

IAbstractDevice* CManager::GetAbstractDevice(int deviceID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_devices.count(deviceID))
        return nullptr;
    return Track<IAbstractDevice>(new CEncodeDeviceObject(this, deviceID));
}

bool CManager::ReleaseAbstractDevice(IAbstractDevice* device) { return Untrack(device); }

bool CManager::AddDeviceListObserver(IDeviceListObserver* observer)
{
    // Refused because the notifying loops call each entry without checking it. The same observer
    // added twice is called twice and has to be removed twice.
    if (observer == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(m_observerMutex);
    m_deviceListObservers.push_back(observer);
    return true;
}

bool CManager::RemoveDeviceListObserver(IDeviceListObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_observerMutex);
    auto it = std::find(m_deviceListObservers.begin(), m_deviceListObservers.end(), observer);
    if (it == m_deviceListObservers.end())
        return false;
    m_deviceListObservers.erase(it);
    return true;
}

IAbstractLoginDevice* CManager::GetDevice(int deviceID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_devices.count(deviceID))
        return nullptr;
    return Track<IAbstractLoginDevice>(new CLoginDeviceObject(this, deviceID));
}

void CManager::ReleaseDevice(IAbstractLoginDevice* device) { Untrack(device); }

// Look-ups by login ID

const DeviceState* CManager::FindByLoginLocked(int loginID) const
{
    // The caller holds m_mutex, and the pointer is good only until it is released. Login enters
    // only IDs from 0 up and Logout takes them out, so -1 finds nothing.
    auto login = m_loginDevices.find(loginID);
    if (login == m_loginDevices.end())
        return nullptr;
    auto device = m_devices.find(login->second);
    return device == m_devices.end() ? nullptr : &device->second;
}

void CManager::FillDevicePartLocked(ElementStructBase& info, const DeviceState& device) const
{
    info.pid = m_pid;
    info.deviceID = device.row.id;
    info.loginID = device.loginID;
    info.deviceName = device.row.name;
    info.deviceCategory = Device::EncodeDevice;
    info.deviceSubValue = 0;
    info.deviceNumber = device.typeCode;
    info.deviceText = device.serialNo;
    info.deviceAddress = device.row.loginInfo.address;
    info.deviceWord = device.row.loginInfo.port;
    info.deviceOption = device.startChannel;
    info.loginInfo = device.row.loginInfo;
}

// Takes the lock itself and so must not be called under it. A removed device is described by its
// remembered row, with an empty password and default values for the rest; an unknown ID leaves
// `info` as it was.
void CManager::FillDevicePart(ElementStructBase& info, int deviceID) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(deviceID);
    if (it != m_devices.end()) {
        FillDevicePartLocked(info, it->second);
        return;
    }
    auto removed = m_removed.find(deviceID);
    if (removed != m_removed.end()) {
        DeviceState state;
        state.row = removed->second;
        FillDevicePartLocked(info, state);
    }
}

AbstractChannelStruct CManager::ChannelRecord(const ChannelRow& row, const ElementStructBase& devicePart)
{
    AbstractChannelStruct info;
    // Assigns just the shared base part, so it can be filled once per device and reused for its
    // channels. It has to come before `online`, which is read from the login ID in it.
    static_cast<ElementStructBase&>(info) = devicePart;
    info.channelID = row.id;
    info.channelType = ChannelTypeOf(row.channelNo);
    info.channelNo = row.channelNo;
    info.channelName = row.name;
    info.enabled = true;
    info.online = info.loginID != -1;
    return info;
}

AbstractAlarmInputStruct CManager::AlarmInputRecord(const AlarmInputRow& row, const ElementStructBase& devicePart)
{
    AbstractAlarmInputStruct info;
    static_cast<ElementStructBase&>(info) = devicePart;
    info.absAlarmInputID = row.id;
    info.alarmInputNo = row.number;
    info.alarmInputName = row.name;
    info.alarmInputStatus = 0;
    return info;
}

AbstractChannelStruct CManager::ChannelInfo(const ChannelRow& row) const
{
    ElementStructBase devicePart;
    FillDevicePart(devicePart, row.deviceID);
    return ChannelRecord(row, devicePart);
}

AbstractAlarmInputStruct CManager::AlarmInputInfo(const AlarmInputRow& row) const
{
    ElementStructBase devicePart;
    FillDevicePart(devicePart, row.deviceID);
    return AlarmInputRecord(row, devicePart);
}

bool CManager::GetDeviceByLoginID(AbstractEncodeDeviceStruct& device, int loginID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const DeviceState* state = FindByLoginLocked(loginID);
    if (state == nullptr)
        return false;
    device.pid = m_pid;
    device.deviceID = state->row.id;
    device.deviceName = state->row.name;
    device.deviceCategory = Device::EncodeDevice;
    device.deviceSubType = 0;
    device.loginInfo = state->row.loginInfo;
    device.loginID = state->loginID;
    device.serialNumber = state->serialNo;
    device.deviceTypeCode = state->typeCode;
    device.startChannel = state->startChannel;
    return true;
}

bool CManager::GetChannelsByDeviceID(std::vector<AbstractChannelStruct>& channels, int deviceID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto device = m_devices.find(deviceID);
    if (device == m_devices.end())
        return false;
    ElementStructBase devicePart;
    FillDevicePartLocked(devicePart, device->second);
    channels.clear();
    auto rows = m_deviceChannels.find(deviceID);
    if (rows != m_deviceChannels.end())
        for (const ChannelRow* row : rows->second)
            channels.push_back(ChannelRecord(*row, devicePart));
    return true;
}

// Finds the device under the lock and releases it, as GetChannelsByDeviceID locks again. If the
// device is removed in between, the answer is false.
bool CManager::GetChannelsByLoginID(std::vector<AbstractChannelStruct>& channels, int loginID)
{
    int deviceID = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const DeviceState* state = FindByLoginLocked(loginID);
        if (state == nullptr)
            return false;
        deviceID = state->row.id;
    }
    return GetChannelsByDeviceID(channels, deviceID);
}

// The caller holds m_mutex, and `visit` runs under it. The table is counted from the device's
// first channel: with startChannel 1 and the flags 0, 1, 0, 1 the channels numbered 2 and 4 are
// visited with the indexes 1 and 3.
template <class Visit>
void CManager::ForFlaggedChannelsLocked(const DeviceState& state, const int* flags, unsigned flagCount,
                                        Visit visit) const
{
    auto rows = m_deviceChannels.find(state.row.id);
    if (rows == m_deviceChannels.end())
        return;
    for (const ChannelRow* row : rows->second) {
        // Rows go by channel number, zero channels last: the walk ends outside the table.
        const unsigned index = static_cast<unsigned>(row->channelNo - state.startChannel);
        if (index >= flagCount)
            break;
        if (flags[index] == 1)
            visit(index, *row);
    }
}

bool CManager::GetFlaggedChannelsByLoginID(std::vector<AbstractChannelStruct>& channels, const int* flags,
                                           unsigned flagCount, int loginID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const DeviceState* state = FindByLoginLocked(loginID);
    if (state == nullptr)
        return false;
    channels.clear();
    ElementStructBase devicePart;
    bool filled = false;
    ForFlaggedChannelsLocked(*state, flags, flagCount, [&](unsigned, const ChannelRow& row) {
        // Filled with the first flagged channel, so a table without any flag set costs no copying
        // of the device's strings.
        if (!filled) {
            FillDevicePartLocked(devicePart, *state);
            devicePart.loginInfo = DeviceLoginInfo(); // the intake needs no login
            filled = true;
        }
        channels.push_back(ChannelRecord(row, devicePart));
    });
    return true;
}

// Does the same walk but gives only pairs of table index and channel ID, without building records.
bool CManager::GetFlaggedChannelIDsByLoginID(int& deviceID, std::vector<std::pair<unsigned, int>>& channels,
                                             const int* flags, unsigned flagCount, int loginID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const DeviceState* state = FindByLoginLocked(loginID);
    if (state == nullptr)
        return false;
    deviceID = state->row.id;
    channels.clear();
    ForFlaggedChannelsLocked(*state, flags, flagCount,
                             [&](unsigned index, const ChannelRow& row) { channels.emplace_back(index, row.id); });
    return true;
}

// Searches by the device's own channel number, not by the channel ID. `channel` is written only
// when the result is true.
bool CManager::GetChannelByLoginID(AbstractChannelStruct& channel, int channelNumber, int loginID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const DeviceState* state = FindByLoginLocked(loginID);
    if (state == nullptr)
        return false;
    auto rows = m_deviceChannels.find(state->row.id);
    if (rows == m_deviceChannels.end())
        return false;
    for (const ChannelRow* row : rows->second) {
        if (row->channelNo == channelNumber) {
            ElementStructBase devicePart;
            FillDevicePartLocked(devicePart, *state);
            channel = ChannelRecord(*row, devicePart);
            return true;
        }
    }
    return false;
}

bool CManager::GetAlarmInputsByLoginID(std::vector<AbstractAlarmInputStruct>& alarmInputs, int loginID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const DeviceState* state = FindByLoginLocked(loginID);
    if (state == nullptr)
        return false;
    ElementStructBase devicePart;
    FillDevicePartLocked(devicePart, *state);
    alarmInputs.clear();
    auto rows = m_deviceAlarmInputs.find(state->row.id);
    if (rows != m_deviceAlarmInputs.end())
        for (const AlarmInputRow* row : rows->second)
            alarmInputs.push_back(AlarmInputRecord(*row, devicePart));
    return true;
}

// The number is the device's own; for inputs created from a login answer the first one is 0.
// `alarmInput` stays as it was when nothing matches.
bool CManager::GetAlarmInputByLoginID(AbstractAlarmInputStruct& alarmInput, int alarmInputNumber, int loginID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const DeviceState* state = FindByLoginLocked(loginID);
    if (state == nullptr)
        return false;
    auto rows = m_deviceAlarmInputs.find(state->row.id);
    if (rows == m_deviceAlarmInputs.end())
        return false;
    for (const AlarmInputRow* row : rows->second) {
        if (row->number == alarmInputNumber) {
            ElementStructBase devicePart;
            FillDevicePartLocked(devicePart, *state);
            alarmInput = AlarmInputRecord(*row, devicePart);
            return true;
        }
    }
    return false;
}

// The plug-in keeps one list of alarm inputs per device.
bool CManager::GetLoginAlarmInputs(std::vector<AbstractAlarmInputStruct>& alarmInputs, int loginID)
{
    return GetAlarmInputsByLoginID(alarmInputs, loginID);
}

// State for the device objects

DeviceState CManager::GetDeviceState(int deviceID) const
{
    // Returned as a copy, since a reference could not be used once the lock is released. For a
    // removed device only the row is filled, so the objects still out keep their device's name and
    // address.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_devices.find(deviceID);
    if (it != m_devices.end())
        return it->second;
    DeviceState state;
    auto removed = m_removed.find(deviceID);
    if (removed != m_removed.end())
        state.row = removed->second;
    return state;
}

// -1 stands for no storage server and for an unknown channel alike. The map itself never holds -1:
// SetStorageServers skips it and SetStorageServerID erases the entry.
int CManager::GetStorageServerID(int channelID) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_storageServerIDs.find(channelID);
    return it == m_storageServerIDs.end() ? -1 : it->second;
}

void CManager::SetStorageServers(const std::vector<StorageServerRow>& rows, StorageServerHook hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_storageServerHook = std::move(hook);
    for (const StorageServerRow& row : rows)
        if (m_channels.count(row.channelID) != 0 && row.storageServerID != -1)
            m_storageServerIDs[row.channelID] = row.storageServerID;
}

WriteAnswer CManager::SetStorageServerID(int channelID, int storageServerID)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_channels.count(channelID) == 0)
        return WriteAnswer::Code(2);
    auto it = m_storageServerIDs.find(channelID);
    // A missing entry compares as -1, so clearing a channel that has no server ends here, as does
    // setting the same server again. The store is not asked for either.
    if ((it == m_storageServerIDs.end() ? -1 : it->second) == storageServerID)
        return WriteAnswer();
    // Stored first: a choice the store refused is not kept for the run.
    if (m_storageServerHook)
        if (WriteAnswer stored = m_storageServerHook(channelID, storageServerID); !stored)
            return stored;
    if (storageServerID == -1)
        m_storageServerIDs.erase(channelID);
    else
        m_storageServerIDs[channelID] = storageServerID;
    return WriteAnswer();
}

// The ID is not checked against the known channels, so an observer may be registered for one that
// does not exist yet. It must be removed before it is destroyed.
void CManager::AddChannelObserver(int channelID, IAbstractChannelObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_observerMutex);
    m_channelObservers.insert(std::make_pair(channelID, observer));
}

void CManager::RemoveChannelObserver(int channelID, IAbstractChannelObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_observerMutex);
    EraseEntry(m_channelObservers, channelID, observer);
}

void CManager::AddAlarmInputObserver(int alarmInputID, IAbstractAlarmInputObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_observerMutex);
    m_alarmInputObservers.insert(std::make_pair(alarmInputID, observer));
}

void CManager::RemoveAlarmInputObserver(int alarmInputID, IAbstractAlarmInputObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_observerMutex);
    EraseEntry(m_alarmInputObservers, alarmInputID, observer);
}

} // namespace EncodeDevice
} // namespace orka6300
