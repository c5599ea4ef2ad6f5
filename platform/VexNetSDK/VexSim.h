// Control of the simulated device network behind VexNetSDK, for tests and the
// demo installation: devices and their answers, injected failures, fired
// alarms and exceptions, and counters that show whether handles leak.
#ifndef VEXNETSDK_VEXSIM_H
#define VEXNETSDK_VEXSIM_H

#include "VexNetSDK/VexMedia.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace VexSim {

// Ability kinds; the demo answer files are named "<kind>.xml" or
// "<kind>-<channel>.xml".
inline constexpr const char* kAbilityBasic = "basic";
inline constexpr const char* kAbilityEvent = "event";
inline constexpr const char* kAbilityRecord = "record";
inline constexpr const char* kAbilityVideoPic = "videopic";
inline constexpr const char* kAbilityAlarm = "alarm";
inline constexpr const char* kAbilityJpeg = "jpeg";
inline constexpr const char* kAbilityFishEye = "fisheye";

struct Disk
{
    unsigned int capacityMB = 0;
    unsigned int freeMB = 0;
    unsigned int state = 0;
};

// How a device answers LAN discovery (the device type 0: it does not). The
// restore code and the default password are the device's own settings.
struct DiscoveryIdentity
{
    int deviceType = 0;
    std::string mac;
    std::string mask = "255.0.0.0";
    std::string gateway;
    bool hasGateway = false;
    std::string softwareVersion;
    std::string description;
    std::string restoreCode;
    std::string defaultPassword;
};

struct Device
{
    std::string name;
    std::string address;
    unsigned short port = 8000;
    std::string userName = "admin";
    std::string password;
    std::string serial;
    int typeCode = 0;
    int channels = 0;
    int startChannel = 1;
    int ipChannels = 0;
    int startIpChannel = 33;
    int zeroChannels = 0; // mosaics of the channels, numbered from VEX_START_ZERO_CHAN
    int alarmInputs = 0;
    int alarmOutputs = 0;
    int ipAlarmInputs = 0;  // entries present in the IP alarm input table
    int ipAlarmOutputs = 0; // entries present in the IP alarm output table
    int audioChannels = 1;
    bool matrix = false; // answers the matrix log search
    bool online = true;
    std::vector<Disk> disks;
    int alarmEverySeconds = 0;     // raise a demo alarm this often while armed; 0: never
    int logsPerFind = 0;           // records a log find sends a page, VEX_ISFINDING between pages; 0: one page
    int logsFindLimit = 0;         // most records one log find returns (a device that cannot give more); 0: all
    int busyPollsPerFind = 0;      // VEX_ISFINDING answers before a find's first record
    bool logsInAddedOrder = false; // a log find returns its records as added, not sorted by time
    std::vector<std::pair<int, std::string>> captureResolutions; // ability type 1026
    // Entry types of the auxiliary alarm block: 1 PIR, 2 wireless, 3 call for help.
    std::vector<int> auxAlarmEntries;
    // Stream sizes of every channel; even numbers.
    int mainWidth = 1280;
    int mainHeight = 720;
    int subWidth = 352;
    int subHeight = 288;
    std::vector<int> ptzChannels; // channels with a PTZ head
    DiscoveryIdentity discovery;
};

// A span a recorder channel recorded, seconds since 1970.
struct RecordSegment
{
    long long start = 0;
    long long stop = 0;
    int type = VEX_RECORD_TIMED;
    int alarmInput = -1; // alarm segments: the input (0 or more) that raised it
};

// What a PTZ channel shows now.
struct PtzView
{
    double pan = 0;
    double tilt = 0;
    double zoom = 1;
    double focus = 0;
    double iris = 0;
    bool light = false;
    bool wiper = false;
    bool autoPan = false;
    bool patternRecording = false;
    bool patternRunning = false;
    int patrolRunning = 0; // patrol number, 0: none
    // The command of the motion running now (zoom, focus, iris or a
    // direction, VEX_PTZ_*); 0 at rest.
    unsigned int motion = 0;
};

struct LogEntry
{
    VEX_TIME time{};
    unsigned int major = 0;
    unsigned int minor = 0;
    std::string localUser;
    std::string remoteUser;
    std::string remoteHost;
    unsigned int channel = 0;
    std::string info;
    bool smart = false; // returned only by finds with bOnlySmart
    int board = 255;    // matrix logs: sub-system board
};

struct Call
{
    std::string function;
    int loginID = -1;
    long long arg1 = 0;
    long long arg2 = 0;
};

// Devices are keyed by address and port; AddDevice replaces one with the same key.
bool AddDevice(const Device& device);
bool RemoveDevice(const std::string& address, unsigned short port);
// Taking a device offline raises VEX_EXCEPTION_EXCHANGE for each of its logins.
bool SetOnline(const std::string& address, unsigned short port, bool online);
bool SetAbility(const std::string& address, unsigned short port, const std::string& kind, const std::string& answer,
                int channel = -1);
// Blocks are stored under the command that reads them; either command of a
// get/set pair may be given. An empty block restores the device default.
bool SetBlock(const std::string& address, unsigned short port, unsigned int command, int channel,
              const std::vector<unsigned char>& block);
// The block as the device would answer it; empty for an unknown command or device.
std::vector<unsigned char> GetBlock(const std::string& address, unsigned short port, unsigned int command, int channel);
bool AddLog(const std::string& address, unsigned short port, const LogEntry& entry);
bool AddMatrixLog(const std::string& address, unsigned short port, const LogEntry& entry);
bool SetAlarmOutState(const std::string& address, unsigned short port, int output, bool on);
int GetAlarmOutState(const std::string& address, unsigned short port, int output); // -1: none
bool AddResolveEntry(const std::string& serverAddress, unsigned short serverPort, const std::string& name,
                     const std::string& serial, const std::string& deviceAddress, unsigned short devicePort);
int RebootCount(const std::string& address, unsigned short port);

// Raw alarm records reach the message callback on the SDK's thread with exactly
// `length` bytes. FireAlarm sends to every armed login of the device and
// returns how many; FireAlarmToLogin sends to one login, armed or not.
int FireAlarm(const std::string& address, unsigned short port, int command, const void* record, unsigned int length);
bool FireAlarmToLogin(int loginID, int command, const void* record, unsigned int length);
// One record of FireAlarmsToLogins.
struct LoginRecord
{
    int loginID;
    int command;
    const void* record;
    unsigned int length;
};
// FireAlarmToLogin for each record in order, with the network's and the
// buffer's locks taken once for them all, as records that come in one read
// of a device link; how many went to a known login.
std::size_t FireAlarmsToLogins(const LoginRecord* records, std::size_t count);
bool FireException(int loginID, unsigned long type, long handle);
// Waits until every fired record and exception has been delivered.
bool WaitIdle(int timeoutMs = 5000);
// At most 131072 records wait for the message callback; a record fired
// beyond is dropped, as a device SDK's full buffer drops, and counted here
// (since the process started).
unsigned long long DroppedRecords();
// The most records that wait for the message callback from now on (0: the
// default of 131072), until Reset: a benchmark runs another device SDK's
// buffer beside the default.
void SetRecordBuffer(std::size_t records);
std::size_t RecordBuffer();
// Blocks of delivered records kept for the next records: at most what the
// buffer holds, given back over a few seconds after a burst.
std::size_t KeptRecordBlocks();

// The next `count` calls of `function` (e.g. "VEX_GetDVRConfig") fail with `code`.
void FailNext(const std::string& function, int count, unsigned int code);
// The same for the calls of `function` with exactly these two first arguments
// (for the configuration calls: command and channel); checked before FailNext's.
void FailNextCall(const std::string& function, long long arg1, long long arg2, int count, unsigned int code);
std::vector<Call> CallLog();
int CallCount(const std::string& function);
void ClearCallLog();

int OpenLoginCount();
int OpenAlarmChannelCount();
int OpenBroadcastCount();
int OpenVoiceTalkCount();
// The device ends its voice talks: VEX_EXCEPTION_AUDIOEXCHANGE for each
// (taking it offline does the same); how many there were.
int DropVoiceTalks(const std::string& address, unsigned short port);
int OpenLogFindCount();

// Adds the devices of a devices file; VEX_Init loads DevicesFilePath() once.
bool LoadDevicesFile(const std::string& path);
std::string DevicesFilePath();
// The simulated devices' own start: what VEX_Init's load of the devices file
// took, in steady-clock and loading-thread CPU nanoseconds, and the devices
// there were after it; all 0 before a load. Benchmarks print it apart from
// the client's start, as real devices cost the client nothing of it.
struct DevicesStart
{
    long long wallNs = 0;
    long long cpuNs = 0;
    int devices = 0;
};
DevicesStart LastDevicesStart();

// Recordings. A channel's timeline is its segments, in any order; a
// continuous channel also records from `since` on, in files of
// `fileSeconds`, with every 7th file a motion file and every 11th an alarm
// file of alarm input 0 (the first), up to now.
bool SetTimeline(const std::string& address, unsigned short port, int channel,
                 const std::vector<RecordSegment>& segments);
bool SetContinuousRecording(const std::string& address, unsigned short port, int channel, long long since,
                            int fileSeconds);
bool AddLabel(const std::string& address, unsigned short port, int channel, long long time, const std::string& name);
// The folder VEX_RecordPiece makes its MP4 pieces in and the most bytes it keeps
// there; the default is cache/records/ in the program folder, 512 MB.
void SetRecordCache(const std::string& folder, unsigned long long maxBytes);
std::string RecordCacheFolder();
int OpenMediaFindCount();

// Live streams, by device, channel and stream type. Frames encoded by the
// running encoder (-1: none runs); its thread CPU time in nanoseconds.
long long StreamFrames(const std::string& address, unsigned short port, int channel, int streamType);
long long StreamEncodeNs(const std::string& address, unsigned short port, int channel, int streamType);
int RunningEncoderCount();
// The scheduling niceness (0..19) of encoder threads started from now on:
// a benchmark's simulated cameras stand in for machines of their own, and
// should not take the client's share of the processor.
void SetStreamNice(int nice);
int OpenStreamCount(); // stream handles
// Cuts the stream once its encoder has made `atFrame` frames (now, when it
// has made more); false when no encoder runs. ResumeStream undoes it.
bool CutStream(const std::string& address, unsigned short port, int channel, int streamType, long long atFrame);
bool ResumeStream(const std::string& address, unsigned short port, int channel, int streamType);
// The "yyyy-mm-dd hh:mm:ss" line of a decoded picture ("" when unreadable).
std::string ReadPictureTime(const unsigned char* luma, int stride, int width, int height);

// The view of a PTZ channel after its running motions; false for a channel
// without PTZ.
bool GetPtzView(const std::string& address, unsigned short port, int channel, PtzView& view);

// LAN discovery: the devices answer inquiries on loopback at this port (the
// devices file's "discovery" port, or ORKA6300_DISCOVERY_PORT, starts it at
// VEX_Init). Only loopback senders are answered, from each device's own
// address. Taking a device offline tells the recent inquirers it is gone
// (3), back online that it is there (1); a network parameter change
// authorised by its password moves its SDK address and port (reported as 2);
// the right restore code sets its password to its default password.
bool StartDiscovery(unsigned short port, const std::string& multicastGroup = "239.255.70.78");
void StopDiscovery();
unsigned short DiscoveryPort(); // 0: not running
// Every datagram the responder received or sent since it started, for tests
// that look at what travels.
std::vector<std::vector<unsigned char>> DiscoveryTraffic();
// Authenticated requests the devices refused since the start.
int DiscoveryRefusals();
// The device's current password ("" for none).
std::string DevicePassword(const std::string& address, unsigned short port);

// Back to a fresh process: not initialised, no devices, logins, callbacks or log.
void Reset();

} // namespace VexSim

#endif // VEXNETSDK_VEXSIM_H
