// Internal state of the simulated device network.
#ifndef VEXNETSDK_SIMSTATE_H
#define VEXNETSDK_SIMSTATE_H

#include "VexNetSDK/VexSim.h"

#include <chrono>
#include <atomic>
#include <ctime>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace VexSim {
namespace detail {

// A recorder channel's recordings.
struct Timeline
{
    std::vector<RecordSegment> segments;
    bool continuous = false;
    long long since = 0;
    int fileSeconds = 600;
};

struct LabelEntry
{
    uint32_t id = 0;
    int channel = 0;
    long long time = 0;
    std::string name;
};

struct DeviceState
{
    Device cfg;
    std::map<std::pair<std::string, int>, std::string> abilities; // (kind, channel or -1)
    std::map<std::pair<unsigned int, int>, std::vector<unsigned char>> blocks;
    std::vector<LogEntry> logs;
    std::vector<LogEntry> matrixLogs;
    unsigned char alarmOut[96] = {};
    bool removed = false;
    int rebootCount = 0;
    std::chrono::steady_clock::time_point nextAlarm{};
    unsigned int alarmSeq = 0;
    std::map<int, Timeline> timelines;
    std::vector<LabelEntry> labels;
    uint32_t nextLabel = 1;
    std::string settingsPath; // where what the client writes to it is kept; empty: nowhere
};
using DevicePtr = std::shared_ptr<DeviceState>;

struct ResolveEntry
{
    std::string serverKey;
    std::string name;
    std::string serial;
    std::string deviceAddress;
    unsigned short devicePort = 0;
};

struct LogFind
{
    int loginID = -1;
    bool matrix = false;
    std::vector<LogEntry> records;
    size_t pos = 0;
    int busyLeft = 0;
    size_t pageSize = 0;    // records a page; 0: one page
    bool pageAsked = false; // the wait for the next page was answered
};

// An open record, label, smart or event find: its answers, handed out in turn.
struct MediaFind
{
    int loginID = -1;
    std::vector<VEX_RECORD_FILE> files;
    std::vector<VEX_LABEL> labels;
    std::vector<VEX_SMART_RESULT> smart;
    size_t pos = 0;
};

// Handles of which a login holds at most one (alarm channels, broadcast
// members, voice talks), kept by handle and by login: a login's look-up walks
// none of the others', which a start of thousands of logins would make quadratic.
class LoginHandles
{
public:
    using const_iterator = std::map<int, int>::const_iterator;

    const_iterator begin() const { return m_byHandle.begin(); }
    const_iterator end() const { return m_byHandle.end(); }
    std::size_t size() const { return m_byHandle.size(); }
    bool HeldBy(int loginID) const { return m_byLogin.count(loginID) != 0; }
    void Add(int handle, int loginID)
    {
        m_byHandle.emplace(handle, loginID);
        m_byLogin.emplace(loginID, handle);
    }
    // How many were removed (0 or 1).
    std::size_t erase(int handle)
    {
        const auto it = m_byHandle.find(handle);
        if (it == m_byHandle.end())
            return 0;
        m_byLogin.erase(it->second);
        m_byHandle.erase(it);
        return 1;
    }
    void clear()
    {
        m_byHandle.clear();
        m_byLogin.clear();
    }

private:
    std::map<int, int> m_byHandle; // handle -> login ID
    std::map<int, int> m_byLogin;  // login ID -> handle
};

struct Network
{
    std::mutex mutex;
    bool initialized = false;
    bool fileLoaded = false;
    std::map<std::string, DevicePtr> devices;
    std::map<int, DevicePtr> logins;
    LoginHandles alarmChannels;
    LoginHandles broadcasts;
    LoginHandles talks; // voice talks
    std::map<int, LogFind> finds;
    std::map<int, MediaFind> mediaFinds;
    int nextMediaFind = 0;
    int nextLogin = 0;
    int nextAlarmHandle = 0;
    int nextBroadcast = 0;
    int nextTalk = 0;
    int nextFind = 0;
    bool audioStarted = false;
    VEX_LOCAL_CONFIG localConfig{};
    unsigned int connectWaitMs = 3000;
    unsigned int connectTries = 0;
    unsigned int logLevel = 0;
    std::string logDir;
    std::vector<ResolveEntry> resolve;
    std::vector<Call> calls;
    std::map<std::string, std::pair<int, unsigned int>> failures;
    unsigned short discoveryPort = 0; // the devices file's; 0: none
    DevicesStart devicesStart;
};

Network& Net();
// CPU nanoseconds of the calling thread.
inline long long ThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
// The failures' key of a call with these first two arguments.
inline std::string FailureKey(const std::string& function, long long arg1, long long arg2)
{
    return function + '#' + std::to_string(arg1) + '#' + std::to_string(arg2);
}
std::string DeviceKey(const std::string& address, unsigned short port);

// Calls the callbacks on the layer's own thread, one event at a time.
class Dispatcher
{
public:
    static Dispatcher& Instance();
    ~Dispatcher();

    // Alarm messages waiting for the callback at most; beyond, a message is
    // dropped and counted, as a device SDK's bounded buffer drops. Half a
    // second of 250,000 a second (about 88 MB of blocks when full): on a
    // loaded machine the callback thread waits 100-200 ms for a core or a
    // lock now and then.
    static constexpr std::size_t kMessageBound = 131072;
    // Another bound from now on (0: kMessageBound), for a benchmark to run a
    // smaller buffer beside it; messages already waiting stay.
    void SetMessageBound(std::size_t bound) { m_messageBound = bound > 0 ? bound : kMessageBound; }
    std::size_t MessageBound() const { return m_messageBound.load(); }

    void Start(std::function<void()> tick);
    void Stop();
    // A message to post: the sending login's alarmer and its record.
    struct Message
    {
        int command;
        VEX_ALARMER alarmer;
        const void* record;
        unsigned int length;
    };
    // Each message as PostMessage posts it, in order, with the buffer's locks
    // taken once for them all.
    void PostMessages(const Message* messages, std::size_t count);
    void PostMessage(int command, const VEX_ALARMER& alarmer, const void* record, unsigned int length);
    unsigned long long DroppedMessages() const { return m_dropped.load(); }
    std::size_t KeptBlocks();
    void PostException(unsigned long type, long loginID, long handle);
    bool WaitIdle(int timeoutMs);
    void SetMessageCallback(VEX_MSGCallBack callback, void* user);
    void SetExceptionCallback(VEX_ExceptionCallBack callback, void* user);

private:
    struct Event
    {
        bool isMessage = true;
        int command = 0;
        // The alarmer, then the record: one block that ends where the record
        // ends (see PostMessage).
        std::unique_ptr<char[]> block;
        unsigned int length = 0;
        unsigned long type = 0;
        long loginID = -1;
        long handle = -1;
    };

    void Enqueue(Event* events, std::size_t count);
    // Each message event's block for its length: a kept one, or a new one.
    void TakeBlocks(Event* events, std::size_t count);
    // Keeps the delivered messages' blocks for reuse (see m_keptBlocks).
    void KeepBlocks(std::deque<Event>& delivered);
    // At a tick after which few messages came: frees the kept blocks beyond
    // the most taken at once since the last trim, or half of those kept,
    // whichever is more. While messages flow the blocks stay: freed into the
    // senders' arenas they would be taken from the heap again at once, each
    // time under the arenas' locks the senders hold.
    void TrimKeptBlocks();
    void Run();
    // Under m_callbackMutex.
    void Deliver(Event& event);

    // Held while a callback runs, so that after a callback is replaced the old
    // one is never called again. Recursive: a callback may replace itself.
    std::recursive_mutex m_callbackMutex;
    VEX_MSGCallBack m_message = nullptr;
    void* m_messageUser = nullptr;
    VEX_ExceptionCallBack m_exception = nullptr;
    void* m_exceptionUser = nullptr;

    std::mutex m_queueMutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Event> m_queue;
    bool m_running = false;
    bool m_busy = false;
    bool m_sleeping = false; // the thread waits for m_wake
    // Messages queued or taken by the thread and not yet delivered.
    std::atomic<std::size_t> m_undelivered{0};
    std::atomic<std::size_t> m_messageBound{kMessageBound};
    std::atomic<unsigned long long> m_dropped{0};
    std::atomic<bool> m_delivering{false}; // false from a stop on: the taken events are dropped
    std::function<void()> m_tick;
    std::thread m_thread;

    // Delivered messages' blocks, by size, taken again by the next posts: a
    // stream of alarms reuses them instead of the heap's, where each block
    // would be freed on this thread into the sender's arena, which then
    // shrinks and grows again with every wave. At most what the buffer
    // holds; after a burst they go back over a few ticks.
    struct SizedBlocks
    {
        std::size_t size;
        std::vector<std::unique_ptr<char[]>> blocks;
    };
    std::mutex m_blockMutex;
    std::vector<SizedBlocks> m_keptBlocks;
    std::size_t m_keptCount = 0;
    std::size_t m_keptLimit = 0;
    std::size_t m_takenHighWater = 0;     // this thread's: most events taken at once since the last trim
    std::size_t m_deliveredSinceTick = 0; // this thread's: messages delivered since the last tick
};

// Command table and device defaults (Blocks.cpp).
struct CommandSpec
{
    unsigned int get; // 0: write only
    unsigned int set; // 0: read only
    unsigned int size;
};
const CommandSpec* FindCommand(unsigned int command);
// Storage key of a command: the reading command, or the command itself when write-only.
inline unsigned int BlockKey(const CommandSpec& spec) { return spec.get ? spec.get : spec.set; }
std::vector<unsigned char> DefaultBlock(const DeviceState& device, unsigned int key, int channel, unsigned int size);
std::vector<unsigned char> CurrentBlock(const DeviceState& device, unsigned int key, int channel, unsigned int size);
bool AlarmInputExists(const DeviceState& device, int input);
bool AlarmOutputExists(const DeviceState& device, int output);
bool ZeroChannelExists(const DeviceState& device, int channel);

// Devices file (DevicesFile.cpp); called with the network mutex not held.
bool LoadDevicesFileImpl(const std::string& path);

// Settings files (Settings.cpp), under the network lock: a device of the
// devices file keeps what the client wrote to it (configuration blocks,
// alarm output states, PTZ presets, patrols and patterns) in a file of its
// own beside the devices file, read when the device is loaded.
std::string SettingsFileName(const Device& device);
void LoadSettings(DeviceState& device);
// Writes the device's settings file; true for a device without one, false
// when the volume refused it (the file written before stays whole).
[[nodiscard]] bool SaveSettings(const DeviceState& device);
// Puts the block in place and keeps it; one the device cannot keep is not
// taken, and the call fails with VEX_OPERATE_FAILED as a device
// answers a setting it could not store.
bool KeepBlock(DeviceState& device, const std::pair<unsigned int, int>& key, std::vector<unsigned char> bytes);

// The alarmer record of a login, as sent with its alarm messages.
VEX_ALARMER MakeAlarmer(const DeviceState& device, int loginID);
// Sends the demo alarms that are due to the armed logins; the callback thread's tick.
void RaiseDueDemoAlarms();

// LAN discovery (Discovery.cpp), called with the network mutex not held: a
// device went offline (result 3) or came back (1).
void DiscoveryDeviceChanged(const std::string& address, unsigned short port, int result);
// Under the caller's lock: the device moves to a new address and port (its
// logins lose it), with its new mask and gateway; false when another device
// has that address and port.
bool MoveDeviceLocked(Network& net, const std::string& address, unsigned short port, const std::string& newAddress,
                      unsigned short newPort, const std::string& mask, const std::string& gateway);

// Adds a device under the caller's lock.
void AddDeviceLocked(Network& net, const Device& device);
bool CompareTime(const VEX_TIME& a, const VEX_TIME& b); // a < b

// Call entry shared by the VEX_ functions (VexNetSDK.cpp); all set the
// calling thread's last error. Called with the network lock held.
bool Fail(unsigned int code);
int FailHandle(unsigned int code);
bool Succeed();
// Records the call; false with the error set when a failure was injected for it.
bool Enter(Network& net, const char* function, int loginID, long long arg1 = 0, long long arg2 = 0);
// The device behind a login, or null with the error set.
DeviceState* Reach(Network& net, int loginID);
DeviceState* EnterDevice(Network& net, const char* function, int loginID, long long arg1 = 0, long long arg2 = 0);
bool EnterStarted(Network& net, const char* function, int loginID, long long arg1 = 0, long long arg2 = 0);

} // namespace detail
} // namespace VexSim

#endif // VEXNETSDK_SIMSTATE_H
