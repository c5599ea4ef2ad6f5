// The VEX_ functions, answered by the simulated device network.
#include "Media.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using namespace VexSim::detail;
using VexSim::Call;
using VexSim::LogEntry;

namespace VexSim {
namespace detail {

// Thread-local, so VEX_GetLastError must be called on the thread whose call failed. A success on
// that thread resets it through Succeed, so the code has to be read before the next call.
thread_local unsigned int t_lastError = VEX_NOERROR;

// The call log keeps the latest calls only, so a long demo run stays small.
constexpr size_t kMaxCalls = 20000;

// Returns false so that a bool function can set the code and leave in one statement, as in "return
// Fail(VEX_NOSUPPORT)". FailHandle does the same for functions that answer a handle, where failure
// is -1.
bool Fail(unsigned int code)
{
    t_lastError = code;
    return false;
}

int FailHandle(unsigned int code)
{
    t_lastError = code;
    return -1;
}

// Clears the code a previous failure left on this thread. A function that answers a handle calls
// it before returning the number, since the return value here is just true.
bool Succeed()
{
    t_lastError = VEX_NOERROR;
    return true;
}

// Opens, appends and closes for each line, so a directory changed by VEX_SetLogToFile takes effect
// with the next call. Failures to open or write are dropped: logging must not change the result of
// the call being logged.
void WriteLogLine(const Network& net, const Call& call)
{
    const std::time_t now = std::time(nullptr);
    char stamp[32] = {};
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
    // One string and one write, so the line goes out as a unit at the end of the file. After the
    // stamp, reading command 1024 for channel 1 on login 3 gives "VEX_GetDVRConfig login=3 1024
    // 1".
    const std::string line = std::string(stamp) + ' ' + call.function + " login=" + std::to_string(call.loginID) + ' ' +
                             std::to_string(call.arg1) + ' ' + std::to_string(call.arg2) + '\n';
    // Close-on-exec: no program the client starts meanwhile inherits it.
    const int fd = ::open((net.logDir + "/vexnetsdk.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}

// Records the call; false with the error set when a failure was injected for it.
// Called with the network lock held.
bool Enter(Network& net, const char* function, int loginID, long long arg1, long long arg2)
{
    // At 20000 calls the older 10000 go in one erase, so trimming happens once in 10000 calls
    // rather than on each one. An index into the log therefore does not stay valid across calls.
    if (net.calls.size() >= kMaxCalls)
        net.calls.erase(net.calls.begin(), net.calls.begin() + kMaxCalls / 2);
    // Recorded before the failure lookup, so a call that is made to fail still shows up in the
    // call list and in the log file.
    net.calls.push_back({function, loginID, arg1, arg2});
    if (net.logLevel > 0 && !net.logDir.empty())
        WriteLogLine(net, net.calls.back());
    // A failure registered for these exact arguments wins over one registered under the bare
    // function name, which applies whatever the arguments are. Just one of the two is used up by a
    // call.
    auto it = net.failures.find(VexSim::detail::FailureKey(function, arg1, arg2));
    if (it == net.failures.end())
        it = net.failures.find(function);
    if (it == net.failures.end())
        return true;
    // The entry holds the remaining count first and the error code second. The code is copied out
    // before the erase below, which invalidates the iterator.
    const unsigned int code = it->second.second;
    // Counts down per failing call: a count of 2 fails two calls, is erased on the second, and the
    // third call goes through.
    if (--it->second.first <= 0)
        net.failures.erase(it);
    return Fail(code);
}

// The device behind a login, or null with the error set.
DeviceState* Reach(Network& net, int loginID)
{
    // The order of the checks decides which error a caller sees: not initialized first, then
    // unknown login, then an unreachable device. After VEX_Cleanup a stale login therefore gives
    // VEX_NOINIT, not VEX_USERNOTEXIST.
    if (!net.initialized) {
        Fail(VEX_NOINIT);
        return nullptr;
    }
    auto it = net.logins.find(loginID);
    if (it == net.logins.end()) {
        Fail(VEX_USERNOTEXIST);
        return nullptr;
    }
    // A raw pointer into the login's shared device state. It is good while the caller holds the
    // network lock, so it must not be kept after the lock is released.
    DeviceState* device = it->second.get();
    // A removed or offline device keeps its login entry, so calls fail with a connection error
    // while the login number stays known. The same login works again once the device is back
    // online.
    if (device->removed || !device->cfg.online) {
        Fail(VEX_NETWORK_FAIL_CONNECT);
        return nullptr;
    }
    return device;
}

// Enter, then Reach: the calls that act on a logged-in device start so.
DeviceState* EnterDevice(Network& net, const char* function, int loginID, long long arg1, long long arg2)
{
    // Enter runs first, so the call is recorded and an injected failure takes precedence over the
    // errors Reach would set.
    return Enter(net, function, loginID, arg1, arg2) ? Reach(net, loginID) : nullptr;
}

// Enter, then the layer must be initialized; false with the error set otherwise.
bool EnterStarted(Network& net, const char* function, int loginID, long long arg1, long long arg2)
{
    // Used where no reachable device is needed, such as closing a handle or logging out, which
    // must also work while the device is offline.
    if (!Enter(net, function, loginID, arg1, arg2))
        return false;
    return net.initialized || Fail(VEX_NOINIT);
}

} // namespace detail
} // namespace VexSim

namespace {

// Cuts the text to fieldSize - 1 bytes and leaves the rest zero, so the field ends with a zero and
// holds no old bytes. In an 8-byte field "recorder-1" becomes "recorde". fieldSize must be at
// least 1, or the subtraction wraps around. The cut counts bytes and can split a UTF-8 character.
void CopyText(char* field, size_t fieldSize, const std::string& text)
{
    std::memset(field, 0, fieldSize);
    std::memcpy(field, text.data(), std::min(text.size(), fieldSize - 1));
}

// Name of the request's root element ("" when there is none).
std::string RootName(const std::string& request)
{
    size_t at = 0;
    // Skips declarations and comments before the root. For "<?xml version='1.0'?><AlarmAbility
    // version='2.0'>" the first '<' is followed by '?', so the search moves on past the next '>'
    // and stops at the second '<', giving "AlarmAbility".
    while (true) {
        at = request.find('<', at);
        if (at == std::string::npos || at + 1 >= request.size())
            return std::string();
        const char next = request[at + 1];
        if (next != '?' && next != '!')
            break;
        at = request.find('>', at);
        if (at == std::string::npos)
            return std::string();
    }
    const size_t begin = at + 1;
    // The name ends at white space, '/' or '>', so "<RecordAbility/>" and "<RecordAbility>" give
    // the same name. Without an end mark, the rest of the request counts as the name.
    const size_t end = request.find_first_of(" \t\r\n/>", begin);
    return request.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// The number inside <tag>...</tag>, or -1.
int ElementNumber(const std::string& request, const std::string& tag)
{
    // Matches the bare tag text, so an element written with attributes is not found and gives -1.
    // The first match in the request is used, at any depth.
    const std::string open = "<" + tag + ">";
    const size_t at = request.find(open);
    if (at == std::string::npos)
        return -1;
    size_t pos = at + open.size();
    while (pos < request.size() && (request[pos] == ' ' || request[pos] == '\t'))
        ++pos;
    long value = 0;
    bool digits = false;
    // The bound on value stops reading once it has reached 1000000, so the result is at most
    // 9999999 and cannot overflow however many digits follow. Characters after the digits are
    // ignored: "12abc" gives 12.
    while (pos < request.size() && request[pos] >= '0' && request[pos] <= '9' && value < 1000000) {
        value = value * 10 + (request[pos] - '0');
        digits = true;
        ++pos;
    }
    return digits ? static_cast<int>(value) : -1;
}

bool AbilityKind(unsigned int type, const std::string& request, std::string& kind)
{
    // Pairs an ability type and the root element of its request with the kind under which a device
    // stores the answer.
    struct XmlKind
    {
        unsigned int type;
        const char* root;
        const char* kind;
    };
    // The type alone is not enough: VEX_DEVICE_ABILITY_INFO stands for both the event and the
    // record ability, and the root element decides between them. A new kind needs a row here, and
    // a new type also has to join the known types in VEX_GetDeviceAbility.
    static const XmlKind kinds[] = {
        {VEX_DEVICE_ALARM_ABILITY, "AlarmAbility", VexSim::kAbilityAlarm},
        {VEX_DEVICE_VIDEOPIC_ABILITY, "VideoPicAbility", VexSim::kAbilityVideoPic},
        {VEX_DEVICE_JPEG_CAP_ABILITY, "JpegCaptureAbility", VexSim::kAbilityJpeg},
        {VEX_DEVICE_ABILITY_INFO, "EventAbility", VexSim::kAbilityEvent},
        {VEX_DEVICE_ABILITY_INFO, "RecordAbility", VexSim::kAbilityRecord},
        {VEX_FISHEYE_ABILITY, "FishEyeIPCAbility", VexSim::kAbilityFishEye},
    };
    const std::string root = RootName(request);
    for (const XmlKind& k : kinds) {
        if (k.type == type && root == k.root) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

bool CaptureResolutionAbility(const DeviceState& device, char* out, unsigned int outLength)
{
    const auto& resolutions = device.cfg.captureResolutions;
    if (resolutions.empty())
        return Fail(VEX_NOSUPPORT);
    // The whole structure is returned or nothing is, so the buffer must hold all of it even when
    // the device has a single resolution.
    if (outLength < sizeof(VEX_COMPRESSION_ABILITY))
        return Fail(VEX_NOENOUGH_BUF);
    // Built on the heap because of its size, and copied out at the end because the caller's buffer
    // is plain char with no promised alignment for the structure.
    auto answer = std::make_unique<VEX_COMPRESSION_ABILITY>();
    std::memset(answer.get(), 0, sizeof(VEX_COMPRESSION_ABILITY));
    answer->dwSize = sizeof(VEX_COMPRESSION_ABILITY);
    answer->dwAbilityNum = 1;
    VEX_ABILITY_LIST& list = answer->struAbilityNode[0];
    list.dwAbilityType = 1;
    // The list has room for 256 nodes here; further resolutions are left out, and dwNodeNum tells
    // the reader how many are filled.
    list.dwNodeNum = static_cast<uint32_t>(std::min<size_t>(resolutions.size(), 256));
    for (uint32_t i = 0; i < list.dwNodeNum; ++i) {
        list.struDescNode[i].iValue = resolutions[i].first;
        CopyText(reinterpret_cast<char*>(list.struDescNode[i].byDescribe), sizeof(list.struDescNode[i].byDescribe),
                 resolutions[i].second);
    }
    std::memcpy(out, answer.get(), sizeof(VEX_COMPRESSION_ABILITY));
    return Succeed();
}

bool InTimeRange(const LogEntry& entry, const VEX_TIME* start, const VEX_TIME* stop)
{
    // CompareTime(a, b) is true when a is earlier than b, so both ends belong to the range: an
    // entry stamped exactly at start or stop is found.
    return !CompareTime(entry.time, *start) && !CompareTime(*stop, entry.time);
}

int OpenFind(Network& net, int loginID, const DeviceState& device, bool matrix, int selectMode, unsigned int major,
             unsigned int minor, const VEX_TIME* start, const VEX_TIME* stop, bool onlySmart, int board)
{
    if (selectMode < 0 || selectMode > 3)
        return FailHandle(VEX_PARAMETER_ERROR);
    // Mode 0 takes all entries, 1 filters by type, 2 by time and 3 by both. In modes 0 and 1 start
    // and stop are not read and may be null.
    const bool byTime = selectMode == 2 || selectMode == 3;
    const bool byType = selectMode == 1 || selectMode == 3;
    if (byTime && (!start || !stop))
        return FailHandle(VEX_PARAMETER_ERROR);
    LogFind find;
    find.loginID = loginID;
    find.matrix = matrix;
    find.busyLeft = device.cfg.busyPollsPerFind;
    for (const LogEntry& entry : matrix ? device.matrixLogs : device.logs) {
        if (byTime && !InTimeRange(entry, start, stop))
            continue;
        // Zero in major or minor matches anything. With major 2 and minor 0, all entries of major
        // type 2 pass, whatever their minor type.
        if (byType && ((major != 0 && entry.major != major) || (minor != 0 && entry.minor != minor)))
            continue;
        // An exact match, not an extra filter: with onlySmart false the smart entries are left
        // out, and with it true the others are. Matrix finds skip this test.
        if (!matrix && entry.smart != onlySmart)
            continue;
        // Board 255 selects all boards; another number selects the entries of that board.
        if (matrix && board != 255 && entry.board != board)
            continue;
        find.records.push_back(entry);
    }
    // A stable sort keeps entries with the same second in the order they were added. It must come
    // before the find limit below, so that a limited device keeps the earliest matches and not the
    // first added.
    if (!device.cfg.logsInAddedOrder)
        std::stable_sort(find.records.begin(), find.records.end(),
                         [](const LogEntry& a, const LogEntry& b) { return CompareTime(a.time, b.time); });
    // A device sends a find's records a page at a time and goes on until it
    // has none left; only a device with a find limit stops early.
    if (device.cfg.logsFindLimit > 0 && find.records.size() > size_t(device.cfg.logsFindLimit))
        find.records.resize(size_t(device.cfg.logsFindLimit));
    // Zero, which a negative setting also becomes, means no paging: NextLog then hands out the
    // records without a pause between them.
    find.pageSize = size_t(std::max(device.cfg.logsPerFind, 0));
    const int handle = net.nextFind++;
    net.finds.emplace(handle, std::move(find));
    Succeed();
    return handle;
}

// Next record of a find; the caller fills the record from the entry.
int NextLog(Network& net, int handle, bool matrix, const void* out, const LogEntry** entry)
{
    if (!net.initialized)
        return FailHandle(VEX_NOINIT);
    auto it = net.finds.find(handle);
    // Both log kinds share one handle table, so a handle opened for the other kind is refused
    // here. The check of out also covers FindNextRecord, which writes to it after a success.
    if (it == net.finds.end() || it->second.matrix != matrix || !out)
        return FailHandle(VEX_PARAMETER_ERROR);
    LogFind& find = it->second;
    // The login is looked up again on each step, since it may have been released or its device
    // gone offline after the find was opened. The answer is then VEX_FILE_EXCEPTION rather than
    // -1, with the error code set; the find itself stays open.
    auto login = net.logins.find(find.loginID);
    if (login == net.logins.end() || login->second->removed || !login->second->cfg.online) {
        t_lastError = VEX_NETWORK_FAIL_CONNECT;
        return VEX_FILE_EXCEPTION;
    }
    Succeed();
    // Imitates a device that is still searching: with busyLeft 2 the first two calls answer
    // VEX_ISFINDING and the third goes on. The caller is expected to ask again.
    if (find.busyLeft > 0) {
        --find.busyLeft;
        return VEX_ISFINDING;
    }
    // Tells a find that matched nothing from one that has been read to its end. Tested before the
    // page pause, so the end comes without a further VEX_ISFINDING when the last page is exactly
    // full.
    if (find.pos >= find.records.size())
        return find.records.empty() ? VEX_FILE_NOFIND : VEX_NOMOREFILE;
    // The next page is on its way.
    if (find.pageSize > 0 && find.pos > 0 && find.pos % find.pageSize == 0 && !find.pageAsked) {
        // Makes the pause happen once per page border. With 3 records and a page size of 2 the
        // answers are success, success, VEX_ISFINDING, success, VEX_NOMOREFILE; without the flag
        // the third answer would repeat forever.
        find.pageAsked = true;
        return VEX_ISFINDING;
    }
    find.pageAsked = false;
    *entry = &find.records[find.pos++];
    return VEX_FILE_SUCCESS;
}

// The next record of a find, in either record kind (both lay out the same fields).
template <typename Record>
int FindNextRecord(const char* function, int handle, bool matrix, Record* out)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    if (!Enter(net, function, -1, handle))
        return -1;
    const LogEntry* entry = nullptr;
    const int status = NextLog(net, handle, matrix, out, &entry);
    if (status == VEX_FILE_SUCCESS) {
        // The record is touched only on success, so on any other status the caller's record keeps
        // its earlier content. The lock is still held, which keeps entry pointing at a live
        // element of the find.
        std::memset(out, 0, sizeof(*out));
        out->strLogTime = entry->time;
        out->dwMajorType = entry->major;
        out->dwMinorType = entry->minor;
        // Operator names may use all 16 bytes without a terminating zero.
        std::memcpy(out->sPanelUser, entry->localUser.data(), std::min<size_t>(entry->localUser.size(), 16));
        std::memcpy(out->sNetUser, entry->remoteUser.data(), std::min<size_t>(entry->remoteUser.size(), 16));
        CopyText(out->sRemoteHostAddr, sizeof(out->sRemoteHostAddr), entry->remoteHost);
        out->dwChannel = entry->channel;
        CopyText(out->sInfo, sizeof(out->sInfo), entry->info);
    }
    return status;
}

// Releases an alarm channel, broadcast member, voice talk or log find by its handle.
template <typename Table>
bool CloseHandle(const char* function, int handle, Table Network::*handles)
{
    // The member pointer picks the table, so one body serves several kinds of handle. Each kind is
    // numbered by its own counter, so equal numbers can exist in different tables and a handle has
    // to go to the close function of its own kind.
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    if (!EnterStarted(net, function, -1, handle))
        return false;
    // A handle closed twice fails the second time, as nothing is left to erase.
    if ((net.*handles).erase(handle) == 0)
        return Fail(VEX_PARAMETER_ERROR);
    return Succeed();
}

// Opens an alarm channel, broadcast member or voice talk handle for the login,
// one per login: the new handle, or -1 with VEX_ORDER_ERROR when the login holds one.
int OpenLoginHandle(Network& net, int loginID, LoginHandles Network::*handles, int Network::*next)
{
    // Checked before a number is taken, so a refused call leaves the counter as it was. Two logins
    // on the same device are separate here, and each may hold a handle.
    if ((net.*handles).HeldBy(loginID))
        return FailHandle(VEX_ORDER_ERROR);
    const int handle = (net.*next)++;
    (net.*handles).Add(handle, loginID);
    Succeed();
    return handle;
}

// Starts or stops the client's audio; each only from the other state.
bool SwitchAudio(const char* function, bool start)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    if (!EnterStarted(net, function, -1))
        return false;
    // Starting twice or stopping twice is refused with VEX_ORDER_ERROR and leaves the state as it
    // was.
    if (net.audioStarted == start)
        return Fail(VEX_ORDER_ERROR);
    net.audioStarted = start;
    return Succeed();
}

// Reads a block that exists once per device, stored under channel 0. Functions without a size
// parameter rely on the default, which makes the size test pass; a larger buffer is accepted, but
// just sizeof(Record) bytes are written.
template <typename Record>
bool GetFixedBlock(const char* function, int loginID, unsigned int key, Record* out, unsigned int size = sizeof(Record))
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, function, loginID);
    if (!device)
        return false;
    if (!out || size < sizeof(Record))
        return Fail(VEX_PARAMETER_ERROR);
    const auto block = CurrentBlock(*device, key, 0, sizeof(Record));
    std::memcpy(out, block.data(), sizeof(Record));
    return Succeed();
}

// The counterpart of GetFixedBlock: the same key must be used in both for a written block to be
// read back. Bytes beyond sizeof(Record) are ignored, and KeepBlock decides the result.
template <typename Record>
bool SetFixedBlock(const char* function, int loginID, unsigned int key, const Record* in,
                   unsigned int size = sizeof(Record))
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, function, loginID);
    if (!device)
        return false;
    if (!in || size < sizeof(Record))
        return Fail(VEX_PARAMETER_ERROR);
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    return KeepBlock(*device, {key, 0}, std::vector<unsigned char>(bytes, bytes + sizeof(Record)));
}

// Lists whose caller states the record size in the first word.
template <typename Record>
bool GetSizedList(const char* function, int loginID, unsigned int key, Record* out, uint32_t count)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, function, loginID);
    if (!device)
        return false;
    // The caller must fill in dwSize before the call, although the record is an output. A mismatch
    // means it was built against another layout, and copying would then overrun or misplace
    // fields.
    if (!out || out->dwSize != sizeof(Record))
        return Fail(VEX_PARAMETER_ERROR);
    auto block = CurrentBlock(*device, key, 0, sizeof(Record));
    // Writes the count into the second 32-bit word, after dwSize, over whatever the block holds
    // there. The records passed to this template must therefore keep their count in bytes 4 to 7.
    std::memcpy(block.data() + 4, &count, 4);
    std::memcpy(out, block.data(), sizeof(Record));
    return Succeed();
}

// Storage keys of blocks reached through their own functions.
constexpr unsigned int kRtspKey = 0x7f000001;
constexpr unsigned int kScaleKey = 0x7f000002;
constexpr unsigned int kAtmFrameKey = 0x7f000003;
constexpr unsigned int kProtoListKey = 0x7f000004;
constexpr unsigned int kAtmProtocolKey = 0x7f000005;
constexpr unsigned int kPdListKey = 0x7f000006;
constexpr unsigned int kArrayListKey = 0x7f000007;
constexpr unsigned int kVdListKey = 0x7f000008;
constexpr unsigned int kArraySpaceKey = 0x7f000009;

} // namespace

// ---------------------------------------------------------------- start

bool VEX_Init()
{
    bool loadFile = false;
    {
        Network& net = Net();
        std::lock_guard<std::mutex> lock(net.mutex);
        if (!Enter(net, "VEX_Init", -1))
            return false;
        // Calling again while initialized succeeds and changes nothing here. The decision to load
        // the file is taken under the lock, so of several threads starting at once just one loads
        // it. fileLoaded outlives VEX_Cleanup, so a later start keeps the devices in place and
        // does not read the file again.
        if (!net.initialized) {
            net.initialized = true;
            loadFile = !net.fileLoaded;
            net.fileLoaded = true;
        }
    }
    if (loadFile) {
        const std::string path = VexSim::DevicesFilePath();
        std::error_code ec;
        // The form with an error code does not throw; a path that cannot be examined counts as no
        // file, and the start goes on without one.
        if (!path.empty() && std::filesystem::exists(path, ec)) {
            const auto wall0 = std::chrono::steady_clock::now();
            // Wall and processor time are taken around the load alone, on this thread, so waiting
            // for the disk shows up as the difference between the two.
            const long long cpu0 = ThreadCpuNs();
            LoadDevicesFileImpl(path);
            const long long cpuNs = ThreadCpuNs() - cpu0;
            const auto wallNs = std::chrono::steady_clock::now() - wall0;
            Network& net = Net();
            std::lock_guard<std::mutex> lock(net.mutex);
            net.devicesStart.wallNs = std::chrono::duration_cast<std::chrono::nanoseconds>(wallNs).count();
            net.devicesStart.cpuNs = cpuNs;
            // Counts all devices in the network at this point, including those added by other
            // means before the start.
            net.devicesStart.devices = static_cast<int>(net.devices.size());
        }
    }
    {
        // The demo's devices answer discovery; a test takes its own port.
        unsigned short port = 0;
        {
            Network& net = Net();
            std::lock_guard<std::mutex> lock(net.mutex);
            port = net.discoveryPort;
        }
        bool ok = false;
        const int own = qEnvironmentVariableIntValue("ORKA6300_DISCOVERY_PORT", &ok);
        // The environment variable replaces a port that is already set; it cannot switch discovery
        // on when the configured port is 0. An unset, non-numeric or out-of-range value leaves the
        // configured port in use.
        if (port != 0 && ok && own > 0 && own <= 65535)
            port = static_cast<unsigned short>(own);
        // DiscoveryPort answers 0 while nothing is listening, so a repeated VEX_Init does not
        // start a second responder.
        if (port != 0 && VexSim::DiscoveryPort() == 0)
            VexSim::StartDiscovery(port);
    }
    Dispatcher::Instance().Start(&RaiseDueDemoAlarms);
    return Succeed();
}

bool VEX_Cleanup()
{
    {
        Network& net = Net();
        std::lock_guard<std::mutex> lock(net.mutex);
        if (!EnterStarted(net, "VEX_Cleanup", -1))
            return false;
        // Cleared first and under the lock, so calls from other threads are refused with
        // VEX_NOINIT while the streams and the callback thread are still being stopped below. The
        // devices and the handle counters are kept for the next VEX_Init.
        net.initialized = false;
        net.logins.clear();
        net.alarmChannels.clear();
        net.broadcasts.clear();
        net.finds.clear();
        net.mediaFinds.clear();
        net.audioStarted = false;
    }
    StopAllStreams();
    VexSim::StopDiscovery();
    // Outside the network lock: the callback thread may be waiting for it.
    Dispatcher::Instance().Stop();
    // The callbacks are dropped after the thread has stopped, so it does not lose them in the
    // middle of a delivery. A client that starts again has to register them anew.
    Dispatcher::Instance().SetMessageCallback(nullptr, nullptr);
    Dispatcher::Instance().SetExceptionCallback(nullptr, nullptr);
    return Succeed();
}

// Takes no lock and is not recorded, so asking for the error neither changes it nor uses up an
// injected failure.
unsigned int VEX_GetLastError() { return t_lastError; }

bool VEX_GetSDKLocalConfig(VEX_LOCAL_CONFIG* lpConfig)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    if (!EnterStarted(net, "VEX_GetSDKLocalConfig", -1))
        return false;
    if (!lpConfig)
        return Fail(VEX_PARAMETER_ERROR);
    *lpConfig = net.localConfig;
    return Succeed();
}

bool VEX_SetSDKLocalConfig(const VEX_LOCAL_CONFIG* lpConfig)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    if (!EnterStarted(net, "VEX_SetSDKLocalConfig", -1))
        return false;
    if (!lpConfig)
        return Fail(VEX_PARAMETER_ERROR);
    net.localConfig = *lpConfig;
    return Succeed();
}

bool VEX_SetConnectTime(unsigned int dwWaitTime, unsigned int dwTryTimes)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    if (!EnterStarted(net, "VEX_SetConnectTime", -1, dwWaitTime, dwTryTimes))
        return false;
    net.connectWaitMs = dwWaitTime;
    net.connectTries = dwTryTimes;
    return Succeed();
}

// Uses Enter and not EnterStarted, so logging can be switched on before VEX_Init and then covers
// that call too.
bool VEX_SetLogToFile(unsigned int dwLogLevel, const char* strLogDir, bool bAutoDel)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    if (!Enter(net, "VEX_SetLogToFile", -1, dwLogLevel, bAutoDel))
        return false;
    if (dwLogLevel > 3 || (dwLogLevel > 0 && (!strLogDir || !*strLogDir)))
        return Fail(VEX_PARAMETER_ERROR);
    // The directory is created before anything is stored, so a failure leaves the previous level
    // and directory in force. Level 0 skips this, needs no directory and keeps the old one, while
    // WriteLogLine is no longer reached.
    if (dwLogLevel > 0) {
        std::error_code ec;
        std::filesystem::create_directories(strLogDir, ec);
        if (ec)
            return Fail(VEX_PARAMETER_ERROR);
        net.logDir = strLogDir;
    }
    net.logLevel = dwLogLevel;
    return Succeed();
}

// ---------------------------------------------------------------- login

int VEX_Login_V30(const char* sDVRIP, unsigned short wDVRPort, const char* sUserName, const char* sPassword,
                  VEX_DEVICEINFO_V30* lpDeviceInfo)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    if (!EnterStarted(net, "VEX_Login_V30", -1, wDVRPort))
        return -1;
    if (!sDVRIP || !sUserName || !sPassword || !lpDeviceInfo)
        return FailHandle(VEX_PARAMETER_ERROR);
    auto it = net.devices.find(DeviceKey(sDVRIP, wDVRPort));
    // An unknown address and an offline device give the same error, as a client on a network could
    // not tell them apart. The password is looked at afterwards, so a wrong one is reported for
    // reachable devices only.
    if (it == net.devices.end() || !it->second->cfg.online)
        return FailHandle(VEX_NETWORK_FAIL_CONNECT);
    const DeviceState& device = *it->second;
    if (device.cfg.userName != sUserName || device.cfg.password != sPassword)
        return FailHandle(VEX_PASSWORD_ERROR);

    // Filled in a local copy and handed over near the end, so a failed login leaves the caller's
    // structure alone. A serial number that fills the whole field has no terminating zero.
    VEX_DEVICEINFO_V30 info{};
    std::memcpy(info.sSerialNumber, device.cfg.serial.data(),
                std::min<size_t>(device.cfg.serial.size(), sizeof(info.sSerialNumber)));
    // The fields are single bytes: the clamp turns 300 channels into 255 and -1 into 0, where a
    // plain cast would give 44 and 255.
    auto byte = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    info.byAlarmInPortNum = byte(device.cfg.alarmInputs);
    info.byAlarmOutPortNum = byte(device.cfg.alarmOutputs);
    info.byDiskNum = byte(static_cast<int>(device.cfg.disks.size()));
    info.byChanNum = byte(device.cfg.channels);
    info.byAudioChanNum = byte(device.cfg.audioChannels);
    info.byStartChan = byte(device.cfg.startChannel);
    info.byIPChanNum = byte(device.cfg.ipChannels);
    // Zero tells the client that the device has no IP channels, even if a start number is
    // configured.
    info.byStartDChan = byte(device.cfg.ipChannels > 0 ? device.cfg.startIpChannel : 0);
    info.byZeroChanNum = byte(device.cfg.zeroChannels);
    info.wDevType = static_cast<uint16_t>(device.cfg.typeCode);
    *lpDeviceInfo = info;

    const int loginID = net.nextLogin++;
    // The login shares ownership of the device state, so that state stays alive even if the device
    // leaves the network. Several logins to one device are allowed, each with its own number.
    net.logins.emplace(loginID, it->second);
    Succeed();
    return loginID;
}

namespace {

// Kept apart from VEX_Logout_V30 so that the network lock is released on return, before the
// streams are stopped. EnterStarted is used because Reach would refuse an offline device.
bool ReleaseLogin(int lUserID)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    if (!EnterStarted(net, "VEX_Logout_V30", lUserID))
        return false;
    // An offline device's login is still released locally.
    if (net.logins.erase(lUserID) == 0)
        return Fail(VEX_USERNOTEXIST);
    return Succeed();
}

} // namespace

bool VEX_Logout_V30(int lUserID)
{
    if (!ReleaseLogin(lUserID))
        return false;
    // The login's streams end with it; joined outside the network lock.
    StopStreamsOfLogin(lUserID);
    return Succeed();
}

bool VEX_GetDVRIPByResolveSvr_EX(const char* sServerIP, unsigned short wServerPort, const unsigned char* sDVRName,
                                 unsigned short wDVRNameLen, const unsigned char* sDVRSerialNumber,
                                 unsigned short wDVRSerialLen, char* sGetIP, unsigned int* dwPort)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    if (!EnterStarted(net, "VEX_GetDVRIPByResolveSvr_EX", -1, wServerPort))
        return false;
    // A name or serial number may be left out by giving length 0, and its pointer is then not
    // read. A nonzero length needs a pointer.
    if (!sServerIP || !sGetIP || !dwPort || (wDVRNameLen && !sDVRName) || (wDVRSerialLen && !sDVRSerialNumber))
        return Fail(VEX_PARAMETER_ERROR);
    const std::string serverKey = DeviceKey(sServerIP, wServerPort);
    // Texts are taken up to their length or their first zero byte.
    auto text = [](const unsigned char* p, unsigned short n) {
        std::string s(reinterpret_cast<const char*>(p), n);
        // With no zero byte, find gives npos and substr keeps the whole text. A text that begins
        // with a zero byte becomes empty and counts as not given.
        return s.substr(0, s.find('\0'));
    };
    const std::string serial = wDVRSerialLen ? text(sDVRSerialNumber, wDVRSerialLen) : "";
    const std::string name = wDVRNameLen ? text(sDVRName, wDVRNameLen) : "";
    if (serial.empty() && name.empty())
        return Fail(VEX_PARAMETER_ERROR);
    bool serverKnown = false;
    for (const ResolveEntry& entry : net.resolve) {
        if (entry.serverKey != serverKey)
            continue;
        serverKnown = true;
        // The serial number decides when it is given, and the name is then not compared, even if
        // it contradicts the entry. The first matching entry wins.
        const bool match = serial.empty() ? entry.name == name : entry.serial == serial;
        if (!match)
            continue;
        // The full VEX_RESOLVE_IP_LEN bytes are written, padding included, so sGetIP must have
        // that much room however short the address is.
        CopyText(sGetIP, VEX_RESOLVE_IP_LEN, entry.deviceAddress);
        *dwPort = entry.devicePort;
        return Succeed();
    }
    // A server is known if at least one entry carries its address and port. A known server without
    // the device gives VEX_RESOLVE_NOTFOUND; an unknown one looks like a failed connection.
    return Fail(serverKnown ? VEX_RESOLVE_NOTFOUND : VEX_NETWORK_FAIL_CONNECT);
}

// ---------------------------------------------------------------- abilities

bool VEX_GetDeviceAbility(int lUserID, unsigned int dwAbilityType, const char* pInBuf, unsigned int dwInLength,
                          char* pOutBuf, unsigned int dwOutLength)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, "VEX_GetDeviceAbility", lUserID, dwAbilityType, dwOutLength);
    if (!device)
        return false;
    if (!pOutBuf || dwOutLength == 0 || (dwInLength > 0 && !pInBuf))
        return Fail(VEX_PARAMETER_ERROR);

    // This ability answers with a binary structure rather than stored text, so it leaves before
    // the request is parsed. The input must have at least 4 bytes, but its content is not read.
    if (dwAbilityType == VEX_PIC_CAPTURE_ABILITY) {
        if (dwInLength < 4)
            return Fail(VEX_PARAMETER_ERROR);
        return CaptureResolutionAbility(*device, pOutBuf, dwOutLength);
    }

    std::string kind;
    int channel = -1;
    if (dwAbilityType == VEX_DEVICE_SOFTHARDWARE_ABILITY) {
        kind = VexSim::kAbilityBasic;
    } else {
        std::string request(pInBuf ? pInBuf : "", dwInLength);
        // Clients may count the terminating zero or a whole buffer in dwInLength, so the text is
        // cut at the first zero. Without one, find gives npos, the largest value, and min keeps
        // the full size.
        request.resize(std::min(request.size(), request.find('\0')));
        if (!AbilityKind(dwAbilityType, request, kind)) {
            // Separates a known ability with an unfitting request, a parameter error, from an
            // ability type that is not supported at all.
            const bool known = dwAbilityType == VEX_DEVICE_ALARM_ABILITY ||
                               dwAbilityType == VEX_DEVICE_VIDEOPIC_ABILITY ||
                               dwAbilityType == VEX_DEVICE_JPEG_CAP_ABILITY ||
                               dwAbilityType == VEX_DEVICE_ABILITY_INFO || dwAbilityType == VEX_FISHEYE_ABILITY;
            return Fail(known ? VEX_PARAMETER_ERROR : VEX_NOSUPPORT);
        }
        // Requests name the channel in either element; channelNO is tried first. When neither
        // holds a number, channel stays -1, which is also the key of the answer for the whole
        // device.
        channel = ElementNumber(request, "channelNO");
        if (channel < 0)
            channel = ElementNumber(request, "channelID");
    }

    // An answer stored for the channel goes before the device-wide one under -1. A request for
    // channel 3 thus still gets an answer if just the general one was stored.
    auto it = device->abilities.find({kind, channel});
    if (it == device->abilities.end())
        it = device->abilities.find({kind, -1});
    if (it == device->abilities.end())
        return Fail(VEX_NOSUPPORT);
    const std::string& answer = it->second;
    // The terminating zero needs room too: a 100-byte answer is refused for a 100-byte buffer and
    // fits in 101. Nothing is written when it does not fit.
    if (answer.size() + 1 > dwOutLength)
        return Fail(VEX_NOENOUGH_BUF);
    std::memcpy(pOutBuf, answer.c_str(), answer.size() + 1);
    return Succeed();
}

// ---------------------------------------------------------------- blocks

bool VEX_GetDVRConfig(int lUserID, unsigned int dwCommand, int lChannel, void* lpOutBuffer,
                      unsigned int dwOutBufferSize, unsigned int* lpBytesReturned)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, "VEX_GetDVRConfig", lUserID, dwCommand, lChannel);
    if (!device)
        return false;
    // The spec holds a get and a set code, so the comparison is needed to refuse a set command
    // given to this read function.
    const CommandSpec* spec = FindCommand(dwCommand);
    if (!spec || spec->get != dwCommand)
        return Fail(VEX_NOSUPPORT);
    if (!lpOutBuffer)
        return Fail(VEX_PARAMETER_ERROR);
    if (dwOutBufferSize < spec->size)
        return Fail(VEX_NOENOUGH_BUF);
    // For these commands lChannel is the number of an alarm input, and for the next pair that of
    // an alarm output, so each is checked against what the device has. For the commands not listed
    // here the channel is passed on unchecked.
    if ((dwCommand == 1024 || dwCommand == 1248) && !AlarmInputExists(*device, lChannel))
        return Fail(VEX_CHANNEL_ERROR);
    if ((dwCommand == 1026 || dwCommand == 1250) && !AlarmOutputExists(*device, lChannel))
        return Fail(VEX_CHANNEL_ERROR);
    if (dwCommand == VEX_GET_ZEROCHAN_ZOOM && !ZeroChannelExists(*device, lChannel))
        return Fail(VEX_CHANNEL_ERROR);
    // Exactly spec->size bytes are written, even into a larger buffer; lpBytesReturned may be null
    // when the caller does not need the size.
    const auto block = CurrentBlock(*device, spec->get, lChannel, spec->size);
    std::memcpy(lpOutBuffer, block.data(), spec->size);
    if (lpBytesReturned)
        *lpBytesReturned = spec->size;
    return Succeed();
}

bool VEX_SetDVRConfig(int lUserID, unsigned int dwCommand, int lChannel, const void* lpInBuffer,
                      unsigned int dwInBufferSize)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, "VEX_SetDVRConfig", lUserID, dwCommand, lChannel);
    if (!device)
        return false;
    const CommandSpec* spec = FindCommand(dwCommand);
    if (!spec || spec->set != dwCommand)
        return Fail(VEX_NOSUPPORT);
    // A short buffer is a parameter error here, while VEX_GetDVRConfig reports it as
    // VEX_NOENOUGH_BUF. A longer one is accepted, and the bytes past spec->size are ignored.
    if (!lpInBuffer || dwInBufferSize < spec->size)
        return Fail(VEX_PARAMETER_ERROR);
    if ((dwCommand == 1025 || dwCommand == 1249) && !AlarmInputExists(*device, lChannel))
        return Fail(VEX_CHANNEL_ERROR);
    if ((dwCommand == 1027 || dwCommand == 1251) && !AlarmOutputExists(*device, lChannel))
        return Fail(VEX_CHANNEL_ERROR);
    if (dwCommand == VEX_SET_ZEROCHAN_ZOOM && !ZeroChannelExists(*device, lChannel))
        return Fail(VEX_CHANNEL_ERROR);
    if (dwCommand == VEX_SET_TIMECFG) {
        // Copied into a local because the buffer has no promised alignment. The size test above
        // used spec->size, so that command's block has to be at least as large as a VEX_TIME.
        VEX_TIME time{};
        std::memcpy(&time, lpInBuffer, sizeof(time));
        if (time.dwMonth < 1 || time.dwMonth > 12 || time.dwDay < 1 || time.dwDay > 31 || time.dwHour > 23 ||
            time.dwMinute > 59 || time.dwSecond > 59)
            return Fail(VEX_PARAMETER_ERROR);
    }
    const auto* bytes = static_cast<const unsigned char*>(lpInBuffer);
    return KeepBlock(*device, {BlockKey(*spec), lChannel}, std::vector<unsigned char>(bytes, bytes + spec->size));
}

bool VEX_GetRtspConfig(int lUserID, unsigned int dwCommand, VEX_RTSPCFG* lpOutBuffer, unsigned int dwOutBufferSize)
{
    return GetFixedBlock("VEX_GetRtspConfig", lUserID, kRtspKey, lpOutBuffer, dwOutBufferSize);
}

bool VEX_SetRtspConfig(int lUserID, unsigned int dwCommand, const VEX_RTSPCFG* lpInBuffer, unsigned int dwInBufferSize)
{
    return SetFixedBlock("VEX_SetRtspConfig", lUserID, kRtspKey, lpInBuffer, dwInBufferSize);
}

bool VEX_GetDVRWorkState_V30(int lUserID, VEX_WORKSTATE_V30* lpWorkState)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, "VEX_GetDVRWorkState_V30", lUserID);
    if (!device)
        return false;
    if (!lpWorkState)
        return Fail(VEX_PARAMETER_ERROR);
    // Built completely on the heap and copied out in one step, so unused disk and channel slots
    // reach the caller as zero.
    auto state = std::make_unique<VEX_WORKSTATE_V30>();
    std::memset(state.get(), 0, sizeof(VEX_WORKSTATE_V30));
    const auto& disks = device->cfg.disks;
    // The structure takes 33 disks; any further ones are not reported. The order is that of the
    // device's configuration.
    for (size_t i = 0; i < std::min<size_t>(disks.size(), 33); ++i) {
        state->struHardDiskStatic[i].dwVolume = disks[i].capacityMB;
        state->struHardDiskStatic[i].dwFreeSpace = disks[i].freeMB;
        state->struHardDiskStatic[i].dwHardDiskStatic = disks[i].state;
    }
    uint32_t links = 0;
    // Counts the logins that point at this same device state, the calling one included, so the
    // number is at least 1. The channels below all report this figure.
    for (const auto& login : net.logins)
        links += login.second.get() == device ? 1 : 0;
    // IP channels follow the analog ones without a gap: 4 analog and 2 IP channels fill slots 0 to
    // 5. The sum is capped at the 64 slots used here.
    const int channels = std::min(device->cfg.channels + device->cfg.ipChannels, 64);
    for (int i = 0; i < channels; ++i) {
        // The recording state and the bit rate of 2097152 are fixed values of the simulation and
        // do not follow the device's recordings or streams.
        state->struChanStatic[i].byRecordStatic = 1;
        state->struChanStatic[i].dwBitRate = 2048 * 1024;
        state->struChanStatic[i].dwLinkNum = links;
    }
    std::memcpy(lpWorkState, state.get(), sizeof(VEX_WORKSTATE_V30));
    return Succeed();
}

bool VEX_GetScaleCFG_V30(int lUserID, VEX_SCALECFG* pScaleCfg)
{
    return GetFixedBlock("VEX_GetScaleCFG_V30", lUserID, kScaleKey, pScaleCfg);
}

bool VEX_SetScaleCFG_V30(int lUserID, const VEX_SCALECFG* pScaleCfg)
{
    return SetFixedBlock("VEX_SetScaleCFG_V30", lUserID, kScaleKey, pScaleCfg);
}

bool VEX_GetIPCProtoList(int lUserID, VEX_IPC_PROTO_LIST* pProtoList)
{
    return GetFixedBlock("VEX_GetIPCProtoList", lUserID, kProtoListKey, pProtoList);
}

bool VEX_GetAtmFrameFormat_V30(int lUserID, int lAtmChannel, VEX_ATM_FRAMEFORMAT_V30* lpFrame)
{
    return GetFixedBlock("VEX_GetAtmFrameFormat_V30", lUserID, kAtmFrameKey, lpFrame);
}

bool VEX_SetAtmFrameFormat_V30(int lUserID, int lAtmChannel, const VEX_ATM_FRAMEFORMAT_V30* lpFrame)
{
    return SetFixedBlock("VEX_SetAtmFrameFormat_V30", lUserID, kAtmFrameKey, lpFrame);
}

bool VEX_GetAtmProtocol(int lUserID, VEX_ATM_PROTOCOL* lpProtocol)
{
    return GetFixedBlock("VEX_GetAtmProtocol", lUserID, kAtmProtocolKey, lpProtocol);
}

bool VEX_GetPDList(int lUserID, VEX_PHY_DISK_LIST* pList)
{
    uint32_t disks = 0;
    {
        // Needs its own scope: GetSizedList takes the same mutex, and locking a std::mutex twice
        // on one thread is undefined and typically hangs. An unknown login leaves the count at 0,
        // and GetSizedList then reports the error.
        Network& net = Net();
        std::lock_guard<std::mutex> lock(net.mutex);
        auto it = net.logins.find(lUserID);
        if (it != net.logins.end())
            disks = static_cast<uint32_t>(it->second->cfg.disks.size());
    }
    return GetSizedList("VEX_GetPDList", lUserID, kPdListKey, pList, disks);
}

bool VEX_GetArrayList(int lUserID, VEX_ARRAY_LIST* pList)
{
    // The count is fixed at 0, so the client sees a device without arrays; VEX_GetVDList answers
    // the same way for its list.
    return GetSizedList("VEX_GetArrayList", lUserID, kArrayListKey, pList, 0);
}

bool VEX_GetVDList(int lUserID, VEX_VD_LIST* pList)
{
    return GetSizedList("VEX_GetVDList", lUserID, kVdListKey, pList, 0);
}

bool VEX_GetArraySpaceAlloc(int lUserID, unsigned int dwSlot, VEX_ARRAY_SPACE_ALLOC_INFO* pInfo)
{
    return GetFixedBlock("VEX_GetArraySpaceAlloc", lUserID, kArraySpaceKey, pInfo);
}

bool VEX_RemoteControl(int lUserID, unsigned int dwCommand, const void* lpInBuffer, unsigned int dwInBufferSize)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    // Any command is accepted and recorded with its code and input size, but the device state does
    // not change.
    if (!EnterDevice(net, "VEX_RemoteControl", lUserID, dwCommand, dwInBufferSize))
        return false;
    if (dwInBufferSize > 0 && !lpInBuffer)
        return Fail(VEX_PARAMETER_ERROR);
    return Succeed();
}

bool VEX_RebootDVR(int lUserID)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, "VEX_RebootDVR", lUserID);
    if (!device)
        return false;
    // A reboot is just counted: the device stays online, and its logins, settings and open handles
    // carry on.
    ++device->rebootCount;
    return Succeed();
}

bool VEX_RestoreConfig(int lUserID)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, "VEX_RestoreConfig", lUserID);
    if (!device)
        return false;
    // The defaults are in force only once the device has kept them.
    auto earlier = std::move(device->blocks);
    // A moved-from container has no promised content, so it is cleared explicitly before saving.
    // If the save fails, the earlier blocks are moved back and the device is as it was. The alarm
    // output states are not part of the blocks and stay.
    device->blocks.clear();
    if (SaveSettings(*device))
        return Succeed();
    device->blocks = std::move(earlier);
    return Fail(VEX_OPERATE_FAILED);
}

// ---------------------------------------------------------------- alarms

int VEX_SetupAlarmChan_V41(int lUserID, const VEX_SETUPALARM_PARAM* lpSetupParam)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    if (!EnterDevice(net, "VEX_SetupAlarmChan_V41", lUserID))
        return -1;
    // The parameter must be given, but its fields are not read here. A login that already holds an
    // alarm channel gets VEX_ORDER_ERROR and has to close that one first.
    if (!lpSetupParam)
        return FailHandle(VEX_PARAMETER_ERROR);
    return OpenLoginHandle(net, lUserID, &Network::alarmChannels, &Network::nextAlarmHandle);
}

bool VEX_CloseAlarmChan_V30(int lAlarmHandle)
{
    return CloseHandle("VEX_CloseAlarmChan_V30", lAlarmHandle, &Network::alarmChannels);
}

bool VEX_SetDVRMessageCallBack_V30(VEX_MSGCallBack fMessageCallBack, void* pUser)
{
    {
        Network& net = Net();
        std::lock_guard<std::mutex> lock(net.mutex);
        if (!EnterStarted(net, "VEX_SetDVRMessageCallBack_V30", -1))
            return false;
    }
    // Called after the network lock is released, because the callback thread may be waiting for
    // that lock. A null callback is passed on as it is, the way VEX_Cleanup drops the
    // registration.
    Dispatcher::Instance().SetMessageCallback(fMessageCallBack, pUser);
    return Succeed();
}

bool VEX_SetExceptionCallBack_V30(unsigned int nMessage, void* hWnd, VEX_ExceptionCallBack fExceptionCallBack,
                                  void* pUser)
{
    {
        Network& net = Net();
        std::lock_guard<std::mutex> lock(net.mutex);
        if (!EnterStarted(net, "VEX_SetExceptionCallBack_V30", -1, nMessage))
            return false;
        // Exceptions are delivered through the callback; asking for window messages, with a
        // message number or a window, is refused and leaves the earlier callback registered.
        if (nMessage != 0 || hWnd)
            return Fail(VEX_PARAMETER_ERROR);
    }
    Dispatcher::Instance().SetExceptionCallback(fExceptionCallBack, pUser);
    return Succeed();
}

bool VEX_GetAlarmOut_V30(int lUserID, VEX_ALARMOUTSTATUS_V30* lpAlarmOutState)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, "VEX_GetAlarmOut_V30", lUserID);
    if (!device)
        return false;
    if (!lpAlarmOutState)
        return Fail(VEX_PARAMETER_ERROR);
    std::memcpy(lpAlarmOutState->Output, device->alarmOut, sizeof(device->alarmOut));
    return Succeed();
}

bool VEX_SetAlarmOut(int lUserID, int lAlarmOutPort, int lAlarmOutStatic)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, "VEX_SetAlarmOut", lUserID, lAlarmOutPort, lAlarmOutStatic);
    if (!device)
        return false;
    if (lAlarmOutStatic != 0 && lAlarmOutStatic != 1)
        return Fail(VEX_PARAMETER_ERROR);
    // Must come before the array access below, because the port is the index into alarmOut.
    if (!AlarmOutputExists(*device, lAlarmOutPort))
        return Fail(VEX_CHANNEL_ERROR);
    // The new state counts only if it can be saved. When saving fails, the earlier value is
    // restored, so a later VEX_GetAlarmOut_V30 does not report a change that the call refused.
    const unsigned char earlier = device->alarmOut[lAlarmOutPort];
    device->alarmOut[lAlarmOutPort] = static_cast<unsigned char>(lAlarmOutStatic);
    if (SaveSettings(*device))
        return Succeed();
    device->alarmOut[lAlarmOutPort] = earlier;
    return Fail(VEX_OPERATE_FAILED);
}

// ---------------------------------------------------------------- voice broadcast

bool VEX_ClientAudioStart_V30(VEX_VoiceDataCallBack fVoiceDataCallBack, void* pUser)
{
    return SwitchAudio("VEX_ClientAudioStart_V30", true);
}

bool VEX_ClientAudioStop() { return SwitchAudio("VEX_ClientAudioStop", false); }

int VEX_AddDVR_V30(int lUserID, unsigned int dwVoiceChan)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, "VEX_AddDVR_V30", lUserID, dwVoiceChan);
    if (!device)
        return -1;
    // VEX_ClientAudioStart_V30 must come first: members can join a broadcast only while the
    // client's audio runs.
    if (!net.audioStarted)
        return FailHandle(VEX_ORDER_ERROR);
    // Channel 0 is allowed here, unlike in VEX_StartVoiceTalk: with 2 audio channels, 0, 1 and 2
    // pass and 3 is refused. The first half of the test also keeps a negative count from turning
    // into a huge unsigned number.
    if (device->cfg.audioChannels <= 0 || dwVoiceChan > unsigned(device->cfg.audioChannels))
        return FailHandle(VEX_CHANNEL_ERROR);
    return OpenLoginHandle(net, lUserID, &Network::broadcasts, &Network::nextBroadcast);
}

bool VEX_DelDVR_V30(int lVoiceHandle) { return CloseHandle("VEX_DelDVR_V30", lVoiceHandle, &Network::broadcasts); }

// ---------------------------------------------------------------- voice talk

int VEX_StartVoiceTalk(int lUserID, unsigned int dwVoiceChan, VEX_VoiceDataCallBack fVoiceDataCallBack, void* pUser)
{
    (void)pUser;
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, "VEX_StartVoiceTalk", lUserID, dwVoiceChan);
    if (!device)
        return -1;
    if (!fVoiceDataCallBack)
        return FailHandle(VEX_PARAMETER_ERROR);
    // Channels count from 1, and max keeps a negative count from becoming a huge unsigned limit.
    // With no audio channels the limit is 0 and all numbers are refused. The client's broadcast
    // audio does not have to be started for a talk.
    if (dwVoiceChan < 1 || dwVoiceChan > unsigned(std::max(device->cfg.audioChannels, 0)))
        return FailHandle(VEX_CHANNEL_ERROR);
    return OpenLoginHandle(net, lUserID, &Network::talks, &Network::nextTalk);
}

bool VEX_StopVoiceTalk(int lVoiceHandle) { return CloseHandle("VEX_StopVoiceTalk", lVoiceHandle, &Network::talks); }

// ---------------------------------------------------------------- logs

int VEX_FindDVRLog_V30(int lUserID, int lSelectMode, unsigned int dwMajorType, unsigned int dwMinorType,
                       const VEX_TIME* lpStartTime, const VEX_TIME* lpStopTime, bool bOnlySmart)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, "VEX_FindDVRLog_V30", lUserID, lSelectMode, bOnlySmart);
    if (!device)
        return -1;
    // The last argument, the board, has no effect on an ordinary find; 255 is the value that
    // selects all boards.
    return OpenFind(net, lUserID, *device, false, lSelectMode, dwMajorType, dwMinorType, lpStartTime, lpStopTime,
                    bOnlySmart, 255);
}

int VEX_FindNextLog_V30(int lLogHandle, VEX_LOG_V30* lpLogData)
{
    return FindNextRecord("VEX_FindNextLog_V30", lLogHandle, false, lpLogData);
}

int VEX_FindDVRLog_Matrix(int lUserID, int lSelectMode, unsigned int dwMajorType, unsigned int dwMinorType,
                          const VEX_MATRIX_LOG_COND* lpCond, const VEX_TIME* lpStartTime, const VEX_TIME* lpStopTime)
{
    Network& net = Net();
    std::lock_guard<std::mutex> lock(net.mutex);
    DeviceState* device = EnterDevice(net, "VEX_FindDVRLog_Matrix", lUserID, lSelectMode);
    if (!device)
        return -1;
    // Checked before the condition, so a device without matrix support answers VEX_NOSUPPORT even
    // when lpCond is null.
    if (!device->cfg.matrix)
        return FailHandle(VEX_NOSUPPORT);
    if (!lpCond)
        return FailHandle(VEX_PARAMETER_ERROR);
    // The slot number of the condition is compared with the board of each entry, and 255 takes
    // them all. The smart flag is passed as false because matrix finds do not test it.
    return OpenFind(net, lUserID, *device, true, lSelectMode, dwMajorType, dwMinorType, lpStartTime, lpStopTime, false,
                    lpCond->bySlotNum);
}

int VEX_FindNextLog_MATRIX(int lLogHandle, VEX_LOG_MATRIX* lpLogData)
{
    return FindNextRecord("VEX_FindNextLog_MATRIX", lLogHandle, true, lpLogData);
}

// Closes finds of both log kinds, ordinary and matrix, since they share one table. It also works
// for a find whose device has gone offline.
bool VEX_FindLogClose_V30(int lLogHandle) { return CloseHandle("VEX_FindLogClose_V30", lLogHandle, &Network::finds); }
