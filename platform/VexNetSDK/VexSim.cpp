// Control of the simulated device network.
#include "Media.h"

#include "Base/FileUtil.h"

#include <algorithm>
#include <cstring>

namespace VexSim {
namespace detail {

// Keeps one simulated device network in memory and offers the calls that change it, inspect it and
// inject failures or alarms. Devices sit in a map keyed by address and port, and logins share
// ownership of a device's state, so a state dropped from the map lives on, flagged as removed,
// while a login holds it. Work on the tables happens under the network's one mutex, which is not
// recursive. Alarms go from the armed logins through MakeAlarmer to the Dispatcher, which delivers
// them to the callbacks. Reset stops the background parts before it empties the tables.
Network& Net()
{
    // Built on the first call, which C++ makes safe when several threads arrive together; later
    // calls return the same object.
    static Network network;
    return network;
}

std::string DeviceKey(const std::string& address, unsigned short port) { return address + ":" + std::to_string(port); }

// The caller holds net.mutex, as AddDevice does; taking it again here would deadlock.
void AddDeviceLocked(Network& net, const Device& device)
{
    auto state = std::make_shared<DeviceState>();
    state->cfg = device;
    // operator[] creates a null entry for a new key, so a non-null slot means that a device is
    // being replaced.
    auto& slot = net.devices[DeviceKey(device.address, device.port)];
    if (slot)
        slot->removed = true; // logins to the replaced device lose it
    // The replacement starts with a fresh state: abilities, blocks and logs set on the old device
    // do not carry over. Existing logins keep pointing at the old state.
    slot = state;
    CutDeviceStreams(DeviceKey(device.address, device.port), !device.online);
}

// Builds the sender part of an alarm for one login. The struct starts zeroed, and each text is cut
// to its field's size.
VEX_ALARMER MakeAlarmer(const DeviceState& device, int loginID)
{
    VEX_ALARMER alarmer{};
    alarmer.byUserIDValid = 1;
    alarmer.bySerialValid = 1;
    alarmer.byDeviceNameValid = 1;
    alarmer.byLinkPortValid = 1;
    alarmer.byDeviceIPValid = 1;
    alarmer.lUserID = loginID;
    const Device& d = device.cfg;
    // The serial may fill the whole field, leaving no terminating zero, so a reader must stop at
    // the field's size. The name and address below copy one byte less and keep theirs.
    std::memcpy(alarmer.sSerialNumber, d.serial.data(), std::min(d.serial.size(), sizeof(alarmer.sSerialNumber)));
    std::memcpy(alarmer.sDeviceName, d.name.data(), std::min(d.name.size(), sizeof(alarmer.sDeviceName) - 1));
    std::memcpy(alarmer.sDeviceIP, d.address.data(), std::min(d.address.size(), sizeof(alarmer.sDeviceIP) - 1));
    alarmer.wLinkPort = d.port;
    return alarmer;
}

namespace {

// Follows each alarm channel to its login and keeps those whose state is this very object.
// Comparing pointers rather than keys leaves out logins still holding a replaced or moved device's
// old state. A login is listed once per alarm channel.
std::vector<int> ArmedLogins(const Network& net, const DeviceState* device)
{
    std::vector<int> logins;
    for (const auto& channel : net.alarmChannels) {
        auto login = net.logins.find(channel.second);
        if (login != net.logins.end() && login->second.get() == device)
            logins.push_back(channel.second);
    }
    return logins;
}

// Alternates motion detection on the channels with the alarm inputs, so that
// a running client sees both kinds.
VEX_ALARMINFO_V30 NextDemoAlarm(DeviceState& device)
{
    VEX_ALARMINFO_V30 info{};
    const Device& d = device.cfg;
    const unsigned int seq = device.alarmSeq++;
    // With both kinds present, even numbers raise motion and odd ones an input. With 2 inputs and
    // 4 channels, numbers 0 to 5 give channel index 0, input 0, channel index 1, input 1, channel
    // index 2, input 0. A device with one kind raises only that.
    const bool input = d.alarmInputs > 0 && (seq % 2 == 1 || d.channels <= 0);
    if (input) {
        info.dwAlarmType = 0;
        info.dwAlarmInputNumber = static_cast<int32_t>((seq / 2) % unsigned(std::min(d.alarmInputs, 32)));
        // The input is tied to a channel by wrapping round: input 5 on a device with 4 channels
        // marks index 1.
        if (d.channels > 0)
            info.byAlarmRelateChannel[info.dwAlarmInputNumber % std::min(d.channels, 64)] = 1;
    } else {
        info.dwAlarmType = 3;
        // The modulo cannot divide by zero: this branch is reached only with channels above 0,
        // because the caller skips devices that have neither channels nor inputs.
        info.byChannel[(seq / 2) % unsigned(std::min(d.channels, 64))] = 1;
    }
    return info;
}

} // namespace

// Makes one pass over the devices and raises at most one alarm for each, so it has to be called
// repeatedly. It takes the network's lock itself.
void RaiseDueDemoAlarms()
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    if (!net.initialized)
        return;
    const auto now = std::chrono::steady_clock::now();
    for (auto& entry : net.devices) {
        DeviceState& device = *entry.second;
        // Skipping an offline device leaves its due time as it was, so if that passes meanwhile
        // and a login is still armed, the alarm comes on the first pass after it is back online.
        if (device.cfg.alarmEverySeconds <= 0 || !device.cfg.online ||
            (device.cfg.channels <= 0 && device.cfg.alarmInputs <= 0))
            continue;
        const auto period = std::chrono::seconds(device.cfg.alarmEverySeconds);
        const std::vector<int> armed = ArmedLogins(net, &device);
        if (armed.empty()) {
            device.nextAlarm = {}; // the first alarm comes one period after arming
            continue;
        }
        // A default time point means not scheduled yet: the first pass that finds an armed login
        // only sets the due time.
        if (device.nextAlarm == std::chrono::steady_clock::time_point{}) {
            device.nextAlarm = now + period;
            continue;
        }
        if (now < device.nextAlarm)
            continue;
        // Counted from now, not from the missed due time, so a late pass does not cause a burst.
        // With a period of 10 s, due at 100 and reached at 135, one alarm is raised and the next
        // is due at 145.
        device.nextAlarm = now + period;
        const VEX_ALARMINFO_V30 info = NextDemoAlarm(device);
        // Every armed login gets the same alarm; only the login ID in the sender part differs, and
        // the sequence advances once per alarm.
        for (int loginID : armed)
            Dispatcher::Instance().PostMessage(VEX_COMM_ALARM_V30, MakeAlarmer(device, loginID), &info, sizeof(info));
    }
}

// Gives a device a new address and port, with net.mutex held by the caller. An unknown device or a
// key taken by another one is refused before anything changes; the same key is allowed, so that
// mask and gateway can change alone.
bool MoveDeviceLocked(Network& net, const std::string& address, unsigned short port, const std::string& newAddress,
                      unsigned short newPort, const std::string& mask, const std::string& gateway)
{
    const std::string oldKey = DeviceKey(address, port);
    const std::string newKey = DeviceKey(newAddress, newPort);
    auto it = net.devices.find(oldKey);
    if (it == net.devices.end() || (newKey != oldKey && net.devices.count(newKey) != 0))
        return false;
    // A copy, because the old logins share the old object: it gets flagged as removed below while
    // the moved device must not be. Copying has to come before the flag is set. Logs, blocks and
    // counters move along.
    auto moved = std::make_shared<DeviceState>(*it->second);
    moved->cfg.address = newAddress;
    moved->cfg.port = newPort;
    moved->cfg.discovery.mask = mask;
    moved->cfg.discovery.gateway = gateway;
    // The old connections end, as a device's do when its address changes.
    for (const auto& login : net.logins)
        if (login.second == it->second)
            Dispatcher::Instance().PostException(VEX_EXCEPTION_EXCHANGE, login.first, -1);
    // Flagged before the erase, which invalidates the iterator and may free the state.
    it->second->removed = true;
    net.devices.erase(it);
    net.devices[newKey] = moved;
    CutDeviceStreams(oldKey, true);
    return true;
}

} // namespace detail

using namespace detail;

namespace {

// Returns a bare pointer owned by the map, so it may be used only while the caller holds
// net.mutex. Null when there is no such device.
DeviceState* FindDevice(Network& net, const std::string& address, unsigned short port)
{
    auto it = net.devices.find(DeviceKey(address, port));
    return it == net.devices.end() ? nullptr : it->second.get();
}

// A device's voice talks broken off; how many.
int RaiseTalkExceptions(Network& net, const DeviceState* device)
{
    int count = 0;
    for (const auto& talk : net.talks) {
        auto login = net.logins.find(talk.second);
        if (login != net.logins.end() && login->second.get() == device) {
            // Only the notice is posted. The entry stays in net.talks, so the count of open talks
            // does not fall, and a second drop reports the same talk again.
            Dispatcher::Instance().PostException(VEX_EXCEPTION_AUDIOEXCHANGE, talk.second, talk.first);
            ++count;
        }
    }
    return count;
}

// Reports the talks first, then the logins themselves, with -1 in place of a handle. The tables
// are left unchanged.
void RaiseExchangeExceptions(Network& net, const DeviceState* device)
{
    RaiseTalkExceptions(net, device);
    for (const auto& login : net.logins) {
        if (login.second.get() == device)
            Dispatcher::Instance().PostException(VEX_EXCEPTION_EXCHANGE, login.first, -1);
    }
}

// Entries of one of the network's handle tables.
template <typename Table>
int OpenCount(Table Network::*handles)
{
    // The member pointer selects which table is counted, so one function serves all the
    // Open...Count calls that use it.
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    return static_cast<int>((net.*handles).size());
}

} // namespace

// Only an empty address is refused. Replacing a device posts no exchange exceptions here, unlike
// removing it or taking it offline.
bool AddDevice(const Device& device)
{
    if (device.address.empty())
        return false;
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    AddDeviceLocked(net, device);
    return true;
}

bool RemoveDevice(const std::string& address, unsigned short port)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    auto it = net.devices.find(DeviceKey(address, port));
    if (it == net.devices.end())
        return false;
    it->second->removed = true;
    // An offline device's logins are not told again. This must run before the erase, since without
    // logins the map holds the state.
    if (it->second->cfg.online)
        RaiseExchangeExceptions(net, it->second.get());
    net.devices.erase(it);
    CutDeviceStreams(DeviceKey(address, port), true);
    return true;
}

// Returns whether the device exists, not whether its state changed.
bool SetOnline(const std::string& address, unsigned short port, bool online)
{
    bool changed = false;
    {
        Network& net = Net();
        std::lock_guard<std::mutex> lock(net.mutex);
        DeviceState* device = FindDevice(net, address, port);
        if (!device)
            return false;
        if (device->cfg.online && !online)
            RaiseExchangeExceptions(net, device);
        // Compared before the new value is stored. Setting the same state again therefore
        // announces nothing to discovery, and the announcement itself is made after the lock is
        // released.
        changed = device->cfg.online != online;
        device->cfg.online = online;
        CutDeviceStreams(DeviceKey(address, port), !online);
    }
    if (changed)
        DiscoveryDeviceChanged(address, port, online ? 1 : 3);
    return true;
}

std::string DevicePassword(const std::string& address, unsigned short port)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = FindDevice(net, address, port);
    return device ? device->cfg.password : std::string();
}

// An empty answer deletes the entry for exactly this kind and channel. The default channel of -1
// is an entry of its own, and deleting a missing entry still returns true.
bool SetAbility(const std::string& address, unsigned short port, const std::string& kind, const std::string& answer,
                int channel)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = FindDevice(net, address, port);
    if (!device)
        return false;
    if (answer.empty())
        device->abilities.erase({kind, channel});
    else
        device->abilities[{kind, channel}] = answer;
    return true;
}

bool SetBlock(const std::string& address, unsigned short port, unsigned int command, int channel,
              const std::vector<unsigned char>& block)
{
    const CommandSpec* spec = FindCommand(command);
    // A block must have exactly the command's size, or be empty to delete the stored one. A wrong
    // size is refused without touching the device.
    if (!spec || (!block.empty() && block.size() != spec->size))
        return false;
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = FindDevice(net, address, port);
    if (!device)
        return false;
    if (block.empty())
        device->blocks.erase({BlockKey(*spec), channel});
    else
        device->blocks[{BlockKey(*spec), channel}] = block;
    return true;
}

std::vector<unsigned char> GetBlock(const std::string& address, unsigned short port, unsigned int command, int channel)
{
    const CommandSpec* spec = FindCommand(command);
    if (!spec)
        return {};
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = FindDevice(net, address, port);
    if (!device)
        return {};
    return CurrentBlock(*device, BlockKey(*spec), channel, spec->size);
}

bool AddLog(const std::string& address, unsigned short port, const LogEntry& entry)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = FindDevice(net, address, port);
    if (!device)
        return false;
    device->logs.push_back(entry);
    return true;
}

bool AddMatrixLog(const std::string& address, unsigned short port, const LogEntry& entry)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = FindDevice(net, address, port);
    if (!device)
        return false;
    device->matrixLogs.push_back(entry);
    return true;
}

bool SetAlarmOutState(const std::string& address, unsigned short port, int output, bool on)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = FindDevice(net, address, port);
    // Valid outputs are 0 to 95; the range is checked before the value is used as an index.
    if (!device || output < 0 || output >= 96)
        return false;
    device->alarmOut[output] = on ? 1 : 0;
    return true;
}

int GetAlarmOutState(const std::string& address, unsigned short port, int output)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = FindDevice(net, address, port);
    if (!device || output < 0 || output >= 96)
        return -1;
    return device->alarmOut[output];
}

// Needs the server, the device address and at least one of name and serial. The server need not be
// a simulated device, and repeated entries are all kept.
bool AddResolveEntry(const std::string& serverAddress, unsigned short serverPort, const std::string& name,
                     const std::string& serial, const std::string& deviceAddress, unsigned short devicePort)
{
    if (serverAddress.empty() || (name.empty() && serial.empty()) || deviceAddress.empty())
        return false;
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    net.resolve.push_back({DeviceKey(serverAddress, serverPort), name, serial, deviceAddress, devicePort});
    return true;
}

// -1 tells an unknown device from one that has not rebooted. The count survives a move, as the
// state is copied.
int RebootCount(const std::string& address, unsigned short port)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = FindDevice(net, address, port);
    return device ? device->rebootCount : -1;
}

int FireAlarm(const std::string& address, unsigned short port, int command, const void* record, unsigned int length)
{
    std::vector<Dispatcher::Message> messages;
    {
        Network& net = Net();
        std::lock_guard<std::mutex> lock(net.mutex);
        DeviceState* device = FindDevice(net, address, port);
        // A null record is accepted only with length 0. Without initialisation nothing is sent,
        // and the result is 0.
        if (!net.initialized || !device || (length > 0 && !record))
            return 0;
        // The messages carry the caller's record pointer, so the record must stay valid until this
        // call returns.
        for (int loginID : ArmedLogins(net, device))
            messages.push_back({command, MakeAlarmer(*device, loginID), record, length});
    }
    // Posted outside the network's lock, which senders on other threads share.
    Dispatcher::Instance().PostMessages(messages.data(), messages.size());
    // Counts what was handed over for the armed logins; records dropped by a full buffer show only
    // in DroppedRecords.
    return static_cast<int>(messages.size());
}

bool FireAlarmToLogin(int loginID, int command, const void* record, unsigned int length)
{
    const LoginRecord one{loginID, command, record, length};
    return FireAlarmsToLogins(&one, 1) == 1;
}

std::size_t FireAlarmsToLogins(const LoginRecord* records, std::size_t count)
{
    std::vector<Dispatcher::Message> messages;
    // Reserved before the lock is taken, so the list does not have to grow while other threads
    // wait.
    messages.reserve(count);
    {
        Network& net = Net();
        std::lock_guard<std::mutex> lock(net.mutex);
        if (!net.initialized)
            return 0;
        for (std::size_t i = 0; i < count; ++i) {
            const LoginRecord& r = records[i];
            // A record with an unknown login, or with a length but no data, is skipped and the
            // rest go on in order: three records with one unknown login return 2. The device's
            // online state is not looked at.
            auto login = net.logins.find(r.loginID);
            if (login != net.logins.end() && (r.length == 0 || r.record))
                messages.push_back({r.command, MakeAlarmer(*login->second, r.loginID), r.record, r.length});
        }
    }
    // Posted outside the network's lock, which senders on other threads share.
    Dispatcher::Instance().PostMessages(messages.data(), messages.size());
    return messages.size();
}

// The login ID is passed on unchecked; only initialisation is required.
bool FireException(int loginID, unsigned long type, long handle)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    if (!net.initialized)
        return false;
    Dispatcher::Instance().PostException(type, loginID, handle);
    return true;
}

bool WaitIdle(int timeoutMs) { return Dispatcher::Instance().WaitIdle(timeoutMs); }

unsigned long long DroppedRecords() { return Dispatcher::Instance().DroppedMessages(); }

std::size_t KeptRecordBlocks() { return Dispatcher::Instance().KeptBlocks(); }

void SetRecordBuffer(std::size_t records) { Dispatcher::Instance().SetMessageBound(records); }

std::size_t RecordBuffer() { return Dispatcher::Instance().MessageBound(); }

// A new call replaces the pending count instead of adding to it: 2 followed by 3 leaves 3. Zero or
// less cancels the failures.
void FailNext(const std::string& function, int count, unsigned int code)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    if (count <= 0)
        net.failures.erase(function);
    else
        net.failures[function] = {count, code};
}

// Shares FailNext's table under a key that includes both arguments, so cancelling here leaves the
// failures set for the whole function in place.
void FailNextCall(const std::string& function, long long arg1, long long arg2, int count, unsigned int code)
{
    FailNext(detail::FailureKey(function, arg1, arg2), count, code);
}

// Returns a copy, which the caller can walk through without the lock while further calls are
// recorded.
std::vector<Call> CallLog()
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    return net.calls;
}

int CallCount(const std::string& function)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    return static_cast<int>(
        std::count_if(net.calls.begin(), net.calls.end(), [&](const Call& c) { return c.function == function; }));
}

void ClearCallLog()
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    net.calls.clear();
}

int OpenLoginCount() { return OpenCount(&Network::logins); }

int OpenAlarmChannelCount() { return OpenCount(&Network::alarmChannels); }

int OpenBroadcastCount() { return OpenCount(&Network::broadcasts); }

int OpenVoiceTalkCount() { return OpenCount(&Network::talks); }

// Leaves the device online and its logins unreported. Also 0 for an unknown device.
int DropVoiceTalks(const std::string& address, unsigned short port)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = FindDevice(net, address, port);
    return device ? RaiseTalkExceptions(net, device) : 0;
}

int OpenLogFindCount() { return OpenCount(&Network::finds); }

bool LoadDevicesFile(const std::string& path) { return LoadDevicesFileImpl(path); }

// No separator is added, so the program folder has to come with its trailing one.
std::string DevicesFilePath() { return Base::FileUtil::GetCurExeDirUtf8() + "devices/devices.json"; }

DevicesStart LastDevicesStart()
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    return net.devicesStart;
}

void Reset()
{
    // Streams, discovery and the dispatcher are stopped before the lock is taken and the tables
    // are emptied, so none of these calls runs with net.mutex held.
    StopDiscovery();
    StopAllStreams();
    ResetPtz();
    ResetRecords();
    Dispatcher::Instance().Stop();
    Dispatcher::Instance().SetMessageCallback(nullptr, nullptr);
    Dispatcher::Instance().SetExceptionCallback(nullptr, nullptr);
    Dispatcher::Instance().SetMessageBound(0);
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    // Flagged before the tables are emptied, for holders whose shared pointer outlives them.
    for (auto& device : net.devices)
        device.second->removed = true;
    // The fields are reset one by one because a Network holds a mutex and cannot be assigned a
    // fresh value. A new field that should not survive Reset needs its own line here.
    net.devices.clear();
    net.logins.clear();
    net.alarmChannels.clear();
    net.broadcasts.clear();
    net.talks.clear();
    net.finds.clear();
    net.mediaFinds.clear();
    net.nextMediaFind = 0;
    net.resolve.clear();
    net.calls.clear();
    net.failures.clear();
    net.initialized = false;
    net.fileLoaded = false;
    net.discoveryPort = 0;
    net.devicesStart = DevicesStart{};
    net.audioStarted = false;
    net.localConfig = VEX_LOCAL_CONFIG{};
    net.connectWaitMs = 3000;
    net.connectTries = 0;
    net.logLevel = 0;
    net.logDir.clear();
    // Numbering starts over, so a handle kept from before Reset can equal a newly issued one.
    net.nextLogin = net.nextAlarmHandle = net.nextBroadcast = net.nextTalk = net.nextFind = 0;
}

} // namespace VexSim
