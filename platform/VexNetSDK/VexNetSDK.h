// Device network SDK: login, abilities, parameter blocks, alarms, logs and
// voice broadcast of network video devices.
//
// This build answers from an in-process simulated device network (see
// VexSim.h); the interface is the one the client calls on real devices.
// All functions are thread-safe. A failing call leaves its error code for
// VEX_GetLastError on the calling thread.
#ifndef VEXNETSDK_VEXNETSDK_H
#define VEXNETSDK_VEXNETSDK_H

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- errors

constexpr unsigned int VEX_NOERROR = 0;
constexpr unsigned int VEX_PASSWORD_ERROR = 1;       // wrong user name or password
constexpr unsigned int VEX_NOINIT = 3;               // VEX_Init not called
constexpr unsigned int VEX_CHANNEL_ERROR = 4;        // no such channel, input or output
constexpr unsigned int VEX_NETWORK_FAIL_CONNECT = 7; // unknown address or device offline
constexpr unsigned int VEX_ORDER_ERROR = 12;         // call out of order
constexpr unsigned int VEX_PARAMETER_ERROR = 17;     // null or bad argument, unknown handle
constexpr unsigned int VEX_NOSUPPORT = 23;           // command or ability not supported
constexpr unsigned int VEX_OPERATE_FAILED = 29;      // the device could not carry it out (keep a setting)
constexpr unsigned int VEX_WRITEFILE_ERROR = 34;     // a file of the caller's could not be written
constexpr unsigned int VEX_NOENOUGH_BUF = 43;        // caller's buffer too small
constexpr unsigned int VEX_USERNOTEXIST = 47;        // unknown login ID
constexpr unsigned int VEX_RESOLVE_NOTFOUND = 91;    // resolve server has no such entry
// Codes of the XML ability exchange.
constexpr unsigned int VEX_XML_ABILITY_NOTSUPPORT = 1000;
constexpr unsigned int VEX_XML_BUF_TOO_SMALL = 1001;

// ------------------------------------------------- callbacks and codes

// Message commands of the alarm message callback.
constexpr int VEX_COMM_ALARM = 0x1100;               // VEX_ALARMINFO
constexpr int VEX_COMM_MATRIX_ALARM = 0x1104;        // VEX_MATRIX_ALARM_RESULT
constexpr int VEX_COMM_IPC_AUXALARM_RESULT = 0x2820; // VEX_AUX_ALARM_RESULT
constexpr int VEX_COMM_ALARM_V30 = 0x4000;           // VEX_ALARMINFO_V30

// Exception types of the exception callback.
constexpr unsigned long VEX_EXCEPTION_EXCHANGE = 0x8000;      // device connection broken
constexpr unsigned long VEX_EXCEPTION_AUDIOEXCHANGE = 0x8001; // voice talk connection broken

// Ability types of VEX_GetDeviceAbility.
constexpr unsigned int VEX_DEVICE_SOFTHARDWARE_ABILITY = 1; // basic, no request text
constexpr unsigned int VEX_DEVICE_ALARM_ABILITY = 10;       // <AlarmAbility>
constexpr unsigned int VEX_DEVICE_VIDEOPIC_ABILITY = 14;    // <VideoPicAbility>
constexpr unsigned int VEX_DEVICE_JPEG_CAP_ABILITY = 15;    // <JpegCaptureAbility>
constexpr unsigned int VEX_DEVICE_ABILITY_INFO = 17;        // <EventAbility> or <RecordAbility>
constexpr unsigned int VEX_PIC_CAPTURE_ABILITY = 1026;      // binary VEX_COMPRESSION_ABILITY
constexpr unsigned int VEX_FISHEYE_ABILITY = 0x700;         // <FishEyeIPCAbility>

// Statuses of VEX_FindNextLog_V30 and VEX_FindNextLog_MATRIX.
constexpr int VEX_FILE_SUCCESS = 1000;   // one record written
constexpr int VEX_FILE_NOFIND = 1001;    // no record at all
constexpr int VEX_ISFINDING = 1002;      // ask again a little later
constexpr int VEX_NOMOREFILE = 1003;     // no further record
constexpr int VEX_FILE_EXCEPTION = 1004; // the find broke down

// Commands of VEX_GetDVRConfig / VEX_SetDVRConfig named in client code.
// Every other command the client uses is accepted by number.
constexpr unsigned int VEX_GET_DEVICECFG = 100; // 132 bytes
constexpr unsigned int VEX_SET_DEVICECFG = 101;
constexpr unsigned int VEX_SET_TIMECFG = 119;     // 24-byte VEX_TIME
constexpr unsigned int VEX_GET_PICCFG_V30 = 1002; // 7752 bytes per channel
constexpr unsigned int VEX_SET_PICCFG_V30 = 1003;
constexpr unsigned int VEX_GET_ALARMINCFG_V30 = 1024; // 1020 bytes per input
constexpr unsigned int VEX_SET_ALARMINCFG_V30 = 1025;
constexpr unsigned int VEX_GET_ALARMOUTCFG_V30 = 1026; // VEX_ALARMOUTCFG_V30 per output
constexpr unsigned int VEX_SET_ALARMOUTCFG_V30 = 1027;
constexpr unsigned int VEX_GET_VIDEOOUTCFG_V30 = 1028; // 1372 bytes
constexpr unsigned int VEX_GET_IPALARMINCFG = 1050;    // 2564 bytes
constexpr unsigned int VEX_GET_IPALARMOUTCFG = 1052;   // 1284 bytes
constexpr unsigned int VEX_GET_HDCFG = 1054;           // 4760 bytes
constexpr unsigned int VEX_GET_IPPARACFG = 1062;       // 50792 bytes per group
constexpr unsigned int VEX_SET_IPPARACFG = 1063;
constexpr unsigned int VEX_GET_DEVICECFG_V40 = 1100; // 180 bytes
constexpr unsigned int VEX_SET_DEVICECFG_V40 = 1101;
constexpr unsigned int VEX_GET_ZEROCHAN_ZOOM = 1107; // 76 bytes, zero channels only
constexpr unsigned int VEX_SET_ZEROCHAN_ZOOM = 1106;
constexpr unsigned int VEX_IPC_GET_AUX_ALARMCFG = 3209; // 15332 bytes per channel
constexpr unsigned int VEX_IPC_SET_AUX_ALARMCFG = 3210;

// Zero channels (a device's mosaic of its channels) are numbered from here,
// one after another; VEX_DEVICEINFO_V30::byZeroChanNum says how many there are.
constexpr int VEX_START_ZERO_CHAN = 256;

// ---------------------------------------------------------------- records

// Device information filled by VEX_Login_V30.
struct VEX_DEVICEINFO_V30
{
    uint8_t sSerialNumber[48]; // not always zero-terminated
    uint8_t byAlarmInPortNum;
    uint8_t byAlarmOutPortNum;
    uint8_t byDiskNum;
    uint8_t byDVRType;
    uint8_t byChanNum;
    uint8_t byAudioChanNum;
    uint8_t byStartChan;
    uint8_t byIPChanNum;
    uint8_t byZeroChanNum;
    uint8_t byMainProto;
    uint8_t bySubProto;
    uint8_t bySupport;
    uint8_t bySupport1;
    uint8_t bySupport2;
    uint16_t wDevType; // device type code
    uint8_t bySupport3;
    uint8_t byMultiStreamProto;
    uint8_t byStartDChan;
    uint8_t byStartDTalkChan;
    uint8_t byHighDChanNum;
    uint8_t bySupport4;
    uint8_t byRes2[10];
};
static_assert(sizeof(VEX_DEVICEINFO_V30) == 80, "VEX_DEVICEINFO_V30");
static_assert(offsetof(VEX_DEVICEINFO_V30, byStartChan) == 54, "start channel at 54");
static_assert(offsetof(VEX_DEVICEINFO_V30, wDevType) == 62, "device type at 62");

// Date and time as the device keeps it (its local time).
struct VEX_TIME
{
    uint32_t dwYear;
    uint32_t dwMonth;
    uint32_t dwDay;
    uint32_t dwHour;
    uint32_t dwMinute;
    uint32_t dwSecond;
};
static_assert(sizeof(VEX_TIME) == 24, "VEX_TIME");

// The device that sent an alarm message.
struct VEX_ALARMER
{
    uint8_t byUserIDValid;
    uint8_t bySerialValid;
    uint8_t byVersionValid;
    uint8_t byDeviceNameValid;
    uint8_t byMacAddrValid;
    uint8_t byLinkPortValid;
    uint8_t byDeviceIPValid;
    uint8_t bySocketIPValid;
    int32_t lUserID; // login ID
    uint8_t sSerialNumber[48];
    uint32_t dwDeviceVersion;
    char sDeviceName[32];
    uint8_t byMacAddr[6];
    uint16_t wLinkPort;
    char sDeviceIP[128];
    char sSocketIP[128];
    uint8_t byIpProtocol;
    uint8_t byRes2[11];
};
static_assert(sizeof(VEX_ALARMER) == 372, "VEX_ALARMER");
static_assert(offsetof(VEX_ALARMER, lUserID) == 8, "login ID at 8");

// Message 0x1100.
struct VEX_ALARMINFO
{
    int32_t dwAlarmType;
    int32_t dwAlarmInputNumber;
    int32_t dwAlarmOutputNumber[4];
    int32_t dwAlarmRelateChannel[16];
    int32_t dwChannel[16];
    int32_t dwDiskNumber[16];
};
static_assert(sizeof(VEX_ALARMINFO) == 216, "VEX_ALARMINFO");
static_assert(offsetof(VEX_ALARMINFO, dwAlarmRelateChannel) == 24, "related channels at 24");
static_assert(offsetof(VEX_ALARMINFO, dwChannel) == 88, "channels at 88");
static_assert(offsetof(VEX_ALARMINFO, dwDiskNumber) == 152, "disks at 152");

// Message 0x4000.
struct VEX_ALARMINFO_V30
{
    int32_t dwAlarmType;
    int32_t dwAlarmInputNumber;
    uint8_t byAlarmOutputNumber[96];
    uint8_t byAlarmRelateChannel[64];
    uint8_t byChannel[64];
    uint8_t byDiskNumber[33];
    uint8_t byRes[3];
};
static_assert(sizeof(VEX_ALARMINFO_V30) == 268, "VEX_ALARMINFO_V30");
static_assert(offsetof(VEX_ALARMINFO_V30, byAlarmRelateChannel) == 104, "related channels at 104");
static_assert(offsetof(VEX_ALARMINFO_V30, byChannel) == 168, "channels at 168");
static_assert(offsetof(VEX_ALARMINFO_V30, byDiskNumber) == 232, "disks at 232");

// Message 0x2820: auxiliary alarm (1 PIR, 2 wireless, 3 call for help).
struct VEX_AUX_ALARM_RESULT
{
    uint32_t dwSize;
    int32_t dwChannel;
    uint8_t byAlarmType;
    uint8_t byRes1[36];
    uint8_t byAlarmInNo;
    uint8_t byRes2[294];
};
static_assert(sizeof(VEX_AUX_ALARM_RESULT) == 340, "VEX_AUX_ALARM_RESULT");
static_assert(offsetof(VEX_AUX_ALARM_RESULT, byAlarmType) == 8, "kind at 8");
static_assert(offsetof(VEX_AUX_ALARM_RESULT, byAlarmInNo) == 45, "alarm input at 45");

// Message 0x1104: matrix alarm (types 0 to 8).
struct VEX_MATRIX_ALARM_RESULT
{
    uint32_t dwSize;
    uint8_t byAlarmType;
    uint8_t byBoardNum;
    uint8_t byRes1[2];
    uint8_t bySubSystem[8];
    int32_t iTemperature; // hundredths of a degree
    uint8_t byMainBoard;
    uint8_t byRes2[3];
    uint8_t byFanStatus[32];
    uint8_t byRes3[100];
};
static_assert(sizeof(VEX_MATRIX_ALARM_RESULT) == 156, "VEX_MATRIX_ALARM_RESULT");
static_assert(offsetof(VEX_MATRIX_ALARM_RESULT, bySubSystem) == 8, "sub-systems at 8");
static_assert(offsetof(VEX_MATRIX_ALARM_RESULT, iTemperature) == 16, "temperature at 16");
static_assert(offsetof(VEX_MATRIX_ALARM_RESULT, byMainBoard) == 20, "main board at 20");
static_assert(offsetof(VEX_MATRIX_ALARM_RESULT, byFanStatus) == 24, "fans at 24");

// Alarm channel set-up of VEX_SetupAlarmChan_V41.
struct VEX_SETUPALARM_PARAM
{
    uint32_t dwSize;
    uint8_t byLevel;
    uint8_t byAlarmInfoType;
    uint8_t byRetAlarmTypeV40;
    uint8_t byRetDevInfoVersion;
    uint8_t byRes[12];
};
static_assert(sizeof(VEX_SETUPALARM_PARAM) == 20, "VEX_SETUPALARM_PARAM");

// Local settings of the SDK itself.
struct VEX_LOCAL_CONFIG
{
    uint8_t byRes[384];
    uint8_t byLocalKey[128]; // key block; never read back by the client
};
static_assert(sizeof(VEX_LOCAL_CONFIG) == 512, "VEX_LOCAL_CONFIG");
static_assert(offsetof(VEX_LOCAL_CONFIG, byLocalKey) == 384, "key block at 384");

struct VEX_DISKSTATE
{
    uint32_t dwVolume;    // MB
    uint32_t dwFreeSpace; // MB
    uint32_t dwHardDiskStatic;
};
static_assert(sizeof(VEX_DISKSTATE) == 12, "VEX_DISKSTATE");

struct VEX_CHANNELSTATE_V30
{
    uint8_t byRecordStatic;
    uint8_t bySignalStatic;
    uint8_t byHardwareStatic;
    uint8_t byRes1;
    uint32_t dwBitRate;
    uint32_t dwLinkNum;
    uint8_t byClientIP[864];
    uint32_t dwIPLinkNum;
    uint8_t byRes[12];
};
static_assert(sizeof(VEX_CHANNELSTATE_V30) == 892, "VEX_CHANNELSTATE_V30");
static_assert(offsetof(VEX_CHANNELSTATE_V30, dwIPLinkNum) == 876, "IP link count at 876");

struct VEX_WORKSTATE_V30
{
    uint32_t dwDeviceStatic;
    VEX_DISKSTATE struHardDiskStatic[33];
    VEX_CHANNELSTATE_V30 struChanStatic[64];
    uint8_t byRes[272];
};
static_assert(sizeof(VEX_WORKSTATE_V30) == 57760, "VEX_WORKSTATE_V30");
static_assert(offsetof(VEX_WORKSTATE_V30, struHardDiskStatic) == 4, "disks at 4");
static_assert(offsetof(VEX_WORKSTATE_V30, struChanStatic) == 400, "channels at 400");

// Alarm output configuration (command 1026/1027, one per output).
struct VEX_ALARMOUTCFG_V30
{
    uint32_t dwSize; // filled by the device: non-zero means the output exists
    char sAlarmOutName[32];
    uint32_t dwAlarmOutDelay;
    uint8_t byRes[240];
};
static_assert(sizeof(VEX_ALARMOUTCFG_V30) == 280, "VEX_ALARMOUTCFG_V30");

// Alarm output states: byte n is 1 when output n is on.
struct VEX_ALARMOUTSTATUS_V30
{
    uint8_t Output[96];
};
static_assert(sizeof(VEX_ALARMOUTSTATUS_V30) == 96, "VEX_ALARMOUTSTATUS_V30");

// One point of a PTZ patrol.
struct VEX_CRUISE_POINT
{
    uint8_t PresetNum; // 0 ends the patrol
    uint8_t Dwell;
    uint8_t Speed;
    uint8_t Reserve;
};

// A PTZ patrol of up to 32 points.
struct VEX_CRUISE_RET
{
    VEX_CRUISE_POINT struCruisePoint[32];
};
static_assert(sizeof(VEX_CRUISE_RET) == 128, "VEX_CRUISE_RET");

// A picture rectangle for 3D positioning, corners on a 0 to 255 scale.
struct VEX_POINT_FRAME
{
    int32_t xTop;
    int32_t yTop;
    int32_t xBottom;
    int32_t yBottom;
    int32_t bCounter;
};
static_assert(sizeof(VEX_POINT_FRAME) == 20, "VEX_POINT_FRAME");

// A device log record.
struct VEX_LOG_V30
{
    VEX_TIME strLogTime;
    uint32_t dwMajorType; // 1 alarm, 2 exception, 3 operation, 4 information
    uint32_t dwMinorType;
    char sPanelUser[16]; // local operator, zero-padded, may use all 16 bytes
    char sNetUser[16];   // remote operator, same form
    char sRemoteHostAddr[148];
    uint32_t dwChannel; // 0: no channel
    uint8_t byRes[16];
    char sInfo[11840];
};
static_assert(sizeof(VEX_LOG_V30) == 12072, "VEX_LOG_V30");
static_assert(offsetof(VEX_LOG_V30, sPanelUser) == 32, "local operator at 32");
static_assert(offsetof(VEX_LOG_V30, sNetUser) == 48, "remote operator at 48");
static_assert(offsetof(VEX_LOG_V30, sRemoteHostAddr) == 64, "remote host at 64");
static_assert(offsetof(VEX_LOG_V30, dwChannel) == 212, "channel at 212");
static_assert(offsetof(VEX_LOG_V30, sInfo) == 232, "description at 232");

// A matrix log record: as VEX_LOG_V30 with the description at 287.
struct VEX_LOG_MATRIX
{
    VEX_TIME strLogTime;
    uint32_t dwMajorType;
    uint32_t dwMinorType;
    char sPanelUser[16];
    char sNetUser[16];
    char sRemoteHostAddr[148];
    uint32_t dwChannel;
    uint8_t byRes[71];
    char sInfo[11785];
};
static_assert(sizeof(VEX_LOG_MATRIX) == 12072, "VEX_LOG_MATRIX");
static_assert(offsetof(VEX_LOG_MATRIX, dwChannel) == 212, "channel at 212");
static_assert(offsetof(VEX_LOG_MATRIX, sInfo) == 287, "description at 287");

// Selector of a matrix log find.
struct VEX_MATRIX_LOG_COND
{
    uint8_t bySearchCondition;
    uint8_t bySlotNum; // 255: the whole matrix, else one sub-system board
    uint8_t byRes[54];
};
static_assert(sizeof(VEX_MATRIX_LOG_COND) == 56, "VEX_MATRIX_LOG_COND");

// Answer of ability type 1026 (capture resolutions and other lists).
struct VEX_DESC_NODE
{
    int32_t iValue;
    uint8_t byDescribe[32]; // 8-bit text, zero-padded
    uint8_t byRes[16];
};
static_assert(sizeof(VEX_DESC_NODE) == 52, "VEX_DESC_NODE");

struct VEX_ABILITY_LIST
{
    uint32_t dwAbilityType; // 1: capture resolutions
    uint8_t byRes[32];
    uint32_t dwNodeNum;
    VEX_DESC_NODE struDescNode[256];
};
static_assert(sizeof(VEX_ABILITY_LIST) == 13352, "VEX_ABILITY_LIST");
static_assert(offsetof(VEX_ABILITY_LIST, dwNodeNum) == 36, "node count at 36");

struct VEX_COMPRESSION_ABILITY
{
    uint32_t dwSize;
    uint32_t dwAbilityNum;
    VEX_ABILITY_LIST struAbilityNode[12];
};
static_assert(sizeof(VEX_COMPRESSION_ABILITY) == 160232, "VEX_COMPRESSION_ABILITY");

// Blocks whose contents only the pages interpret: a size word and the rest.
#define VEX_OPAQUE_RECORD(name, bytes)                                                                                 \
    struct name                                                                                                        \
    {                                                                                                                  \
        uint32_t dwSize;                                                                                               \
        uint8_t byRes[(bytes)-4];                                                                                      \
    };                                                                                                                 \
    static_assert(sizeof(name) == (bytes), #name)

VEX_OPAQUE_RECORD(VEX_RTSPCFG, 60);
VEX_OPAQUE_RECORD(VEX_SCALECFG, 20);
VEX_OPAQUE_RECORD(VEX_IPC_PROTO_LIST, 1016);
VEX_OPAQUE_RECORD(VEX_ATM_FRAMEFORMAT_V30, 2084);
VEX_OPAQUE_RECORD(VEX_ATM_PROTOCOL, 36920);
VEX_OPAQUE_RECORD(VEX_PHY_DISK_LIST, 2760); // dwSize must be set by the caller
VEX_OPAQUE_RECORD(VEX_ARRAY_LIST, 1544);    // dwSize must be set by the caller
VEX_OPAQUE_RECORD(VEX_VD_LIST, 33800);      // dwSize must be set by the caller
VEX_OPAQUE_RECORD(VEX_ARRAY_SPACE_ALLOC_INFO, 2052);
#undef VEX_OPAQUE_RECORD

// Size of the address buffer of VEX_GetDVRIPByResolveSvr_EX.
constexpr unsigned int VEX_RESOLVE_IP_LEN = 65;

// Callbacks are called on the SDK's own threads.
// lCommand: VEX_COMM_*; pAlarmInfo/dwBufLen: the raw record and its length.
typedef void (*VEX_MSGCallBack)(int lCommand, VEX_ALARMER* pAlarmer, char* pAlarmInfo, unsigned int dwBufLen,
                                void* pUser);
typedef void (*VEX_ExceptionCallBack)(unsigned long dwType, long lUserID, long lHandle, void* pUser);
typedef void (*VEX_VoiceDataCallBack)(char* pRecvDataBuffer, unsigned int dwBufSize, uint8_t byAudioFlag, void* pUser);

// ---------------------------------------------------------------- functions

// Start and local settings.
bool VEX_Init();
bool VEX_Cleanup();
unsigned int VEX_GetLastError();
bool VEX_GetSDKLocalConfig(VEX_LOCAL_CONFIG* lpConfig);
bool VEX_SetSDKLocalConfig(const VEX_LOCAL_CONFIG* lpConfig);
bool VEX_SetConnectTime(unsigned int dwWaitTime, unsigned int dwTryTimes);
bool VEX_SetLogToFile(unsigned int dwLogLevel, const char* strLogDir, bool bAutoDel);

// Login. VEX_Login_V30 returns the login ID (0 or more), -1 on failure.
int VEX_Login_V30(const char* sDVRIP, unsigned short wDVRPort, const char* sUserName, const char* sPassword,
                  VEX_DEVICEINFO_V30* lpDeviceInfo);
bool VEX_Logout_V30(int lUserID);
// Asks a resolve server for a device's address, by serial number when one is
// given, else by name. sGetIP must hold VEX_RESOLVE_IP_LEN bytes.
bool VEX_GetDVRIPByResolveSvr_EX(const char* sServerIP, unsigned short wServerPort, const unsigned char* sDVRName,
                                 unsigned short wDVRNameLen, const unsigned char* sDVRSerialNumber,
                                 unsigned short wDVRSerialLen, char* sGetIP, unsigned int* dwPort);

// Abilities: the device's answer (XML, zero-terminated) into lpOutBuf.
// An answer that does not fit fails with VEX_NOENOUGH_BUF and writes nothing.
bool VEX_GetDeviceAbility(int lUserID, unsigned int dwAbilityType, const char* pInBuf, unsigned int dwInLength,
                          char* pOutBuf, unsigned int dwOutLength);

// Parameter blocks by command and channel (-1 for device-wide blocks).
bool VEX_GetDVRConfig(int lUserID, unsigned int dwCommand, int lChannel, void* lpOutBuffer,
                      unsigned int dwOutBufferSize, unsigned int* lpBytesReturned);
bool VEX_SetDVRConfig(int lUserID, unsigned int dwCommand, int lChannel, const void* lpInBuffer,
                      unsigned int dwInBufferSize);
bool VEX_GetRtspConfig(int lUserID, unsigned int dwCommand, VEX_RTSPCFG* lpOutBuffer, unsigned int dwOutBufferSize);
bool VEX_SetRtspConfig(int lUserID, unsigned int dwCommand, const VEX_RTSPCFG* lpInBuffer, unsigned int dwInBufferSize);
bool VEX_GetDVRWorkState_V30(int lUserID, VEX_WORKSTATE_V30* lpWorkState);
bool VEX_GetScaleCFG_V30(int lUserID, VEX_SCALECFG* pScaleCfg);
bool VEX_SetScaleCFG_V30(int lUserID, const VEX_SCALECFG* pScaleCfg);
bool VEX_GetIPCProtoList(int lUserID, VEX_IPC_PROTO_LIST* pProtoList);
bool VEX_GetAtmFrameFormat_V30(int lUserID, int lAtmChannel, VEX_ATM_FRAMEFORMAT_V30* lpFrame);
bool VEX_SetAtmFrameFormat_V30(int lUserID, int lAtmChannel, const VEX_ATM_FRAMEFORMAT_V30* lpFrame);
bool VEX_GetAtmProtocol(int lUserID, VEX_ATM_PROTOCOL* lpProtocol);
bool VEX_GetPDList(int lUserID, VEX_PHY_DISK_LIST* pList);
bool VEX_GetArrayList(int lUserID, VEX_ARRAY_LIST* pList);
bool VEX_GetVDList(int lUserID, VEX_VD_LIST* pList);
bool VEX_GetArraySpaceAlloc(int lUserID, unsigned int dwSlot, VEX_ARRAY_SPACE_ALLOC_INFO* pInfo);
bool VEX_RemoteControl(int lUserID, unsigned int dwCommand, const void* lpInBuffer, unsigned int dwInBufferSize);
bool VEX_RebootDVR(int lUserID);
bool VEX_RestoreConfig(int lUserID);

// Alarms and exceptions. The alarm channel handle is 0 or more, -1 on failure.
int VEX_SetupAlarmChan_V41(int lUserID, const VEX_SETUPALARM_PARAM* lpSetupParam);
bool VEX_CloseAlarmChan_V30(int lAlarmHandle);
bool VEX_SetDVRMessageCallBack_V30(VEX_MSGCallBack fMessageCallBack, void* pUser);
// nMessage and hWnd (window messages) are not supported and must be 0.
bool VEX_SetExceptionCallBack_V30(unsigned int nMessage, void* hWnd, VEX_ExceptionCallBack fExceptionCallBack,
                                  void* pUser);

// Alarm outputs 0 to 95 (32 and up: outputs of IP channels).
bool VEX_GetAlarmOut_V30(int lUserID, VEX_ALARMOUTSTATUS_V30* lpAlarmOutState);
bool VEX_SetAlarmOut(int lUserID, int lAlarmOutPort, int lAlarmOutStatic);

// Voice broadcast. VEX_AddDVR_V30 returns the broadcast handle, -1 on failure.
bool VEX_ClientAudioStart_V30(VEX_VoiceDataCallBack fVoiceDataCallBack, void* pUser);
bool VEX_ClientAudioStop();
int VEX_AddDVR_V30(int lUserID, unsigned int dwVoiceChan);
bool VEX_DelDVR_V30(int lVoiceHandle);

// Device logs. A find handle is 0 or more, -1 when no find could be opened.
// lSelectMode: 0 all, 1 by type, 2 by time, 3 by time and type; type 0: any.
int VEX_FindDVRLog_V30(int lUserID, int lSelectMode, unsigned int dwMajorType, unsigned int dwMinorType,
                       const VEX_TIME* lpStartTime, const VEX_TIME* lpStopTime, bool bOnlySmart);
int VEX_FindNextLog_V30(int lLogHandle, VEX_LOG_V30* lpLogData);
int VEX_FindDVRLog_Matrix(int lUserID, int lSelectMode, unsigned int dwMajorType, unsigned int dwMinorType,
                          const VEX_MATRIX_LOG_COND* lpCond, const VEX_TIME* lpStartTime, const VEX_TIME* lpStopTime);
int VEX_FindNextLog_MATRIX(int lLogHandle, VEX_LOG_MATRIX* lpLogData);
bool VEX_FindLogClose_V30(int lLogHandle);

#endif // VEXNETSDK_VEXNETSDK_H
