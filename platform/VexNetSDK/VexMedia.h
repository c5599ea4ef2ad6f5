// Device SDK media functions: live streams, PTZ control and the recorders'
// files, labels, smart search and event files.
//
// As with VexNetSDK.h, the simulated device network answers (see VexSim.h).
// A failing call returns false or -1 and leaves its code for VEX_GetLastError.
#ifndef VEXNETSDK_VEXMEDIA_H
#define VEXNETSDK_VEXMEDIA_H

#include "VexNetSDK/VexNetSDK.h"

// Exception types of the exception callback for a stream handle.
constexpr unsigned long VEX_EXCEPTION_STREAM_CUT = 0x8003;     // the stream stopped delivering
constexpr unsigned long VEX_EXCEPTION_STREAM_RESUMED = 0x8004; // it delivers again

// ---------------------------------------------------------------- streams

constexpr int VEX_STREAM_MAIN = 0;
constexpr int VEX_STREAM_SUB = 1;

constexpr int VEX_PACKET_VIDEO_H264 = 1; // Annex B, parameter sets before each key frame
constexpr int VEX_PACKET_AUDIO_AAC = 2;  // AAC-LC with an ADTS header, 16 kHz mono

struct VEX_STREAM_PACKET
{
    int32_t nType;      // VEX_PACKET_*
    int32_t bKeyFrame;  // video: 1 for an IDR frame
    int64_t llPts;      // milliseconds since the stream's start
    int64_t llWallTime; // seconds since 1970 of the picture (the on-screen time)
    const uint8_t* pData;
    uint32_t dwSize;
    uint16_t wWidth; // video only
    uint16_t wHeight;
};

// Called on the stream's own thread for each packet. A viewer's first video
// packet is a key frame. The callback must not start or stop streams.
typedef void (*VEX_StreamCallBack)(int lStreamHandle, const VEX_STREAM_PACKET* pPacket, void* pUser);

struct VEX_CHANNEL_MEDIA
{
    uint16_t wMainWidth;
    uint16_t wMainHeight;
    uint16_t wSubWidth;
    uint16_t wSubHeight;
    uint8_t byFrameRate;
    uint8_t byHasPtz;
    uint8_t byHasAudio;
    uint8_t byRes[9];
};
static_assert(sizeof(VEX_CHANNEL_MEDIA) == 20, "VEX_CHANNEL_MEDIA");

bool VEX_GetChannelMedia(int lUserID, int lChannel, VEX_CHANNEL_MEDIA* lpMedia);
// Draws the channel's picture of now at its sub stream size into a PNG file
// at the path (UTF-8), replacing one that is there.
bool VEX_CapturePicture(int lUserID, int lChannel, const char* sPicFileName);
// Starts watching a channel's main or sub stream; the stream handle (0 or more)
// or -1. Every viewer of the same channel and stream type shares one encoder.
int VEX_StreamStart(int lUserID, int lChannel, int lStreamType, VEX_StreamCallBack fCallBack, void* pUser);
// No callback for the handle runs after it returns.
bool VEX_StreamStop(int lStreamHandle);
// Asks for a key frame at the next picture of the handle's stream.
bool VEX_StreamKeyFrame(int lStreamHandle);

// ---------------------------------------------------------------- voice talk

// Two-way audio with one device (talk channels 1 to the device's audio
// channel count), one talk per login at a time: the device's sound reaches
// the callback on the SDK's thread. A talk the device drops (it goes offline
// or ends it) raises VEX_EXCEPTION_AUDIOEXCHANGE with the login and the talk
// handle; the handle stays open until stopped. The talk handle is 0 or more,
// -1 on failure.
int VEX_StartVoiceTalk(int lUserID, unsigned int dwVoiceChan, VEX_VoiceDataCallBack fVoiceDataCallBack, void* pUser);
bool VEX_StopVoiceTalk(int lVoiceHandle);

// ---------------------------------------------------------------- PTZ

// Codes of VEX_PtzControl (dwStop 0 starts, 1 stops; speed 1 to 7).
constexpr unsigned int VEX_PTZ_LIGHT = 2;
constexpr unsigned int VEX_PTZ_WIPER = 3;
constexpr unsigned int VEX_PTZ_ZOOM_IN = 11;
constexpr unsigned int VEX_PTZ_ZOOM_OUT = 12;
constexpr unsigned int VEX_PTZ_FOCUS_NEAR = 13;
constexpr unsigned int VEX_PTZ_FOCUS_FAR = 14;
constexpr unsigned int VEX_PTZ_IRIS_OPEN = 15;
constexpr unsigned int VEX_PTZ_IRIS_CLOSE = 16;
constexpr unsigned int VEX_PTZ_TILT_UP = 21;
constexpr unsigned int VEX_PTZ_TILT_DOWN = 22;
constexpr unsigned int VEX_PTZ_PAN_LEFT = 23;
constexpr unsigned int VEX_PTZ_PAN_RIGHT = 24;
constexpr unsigned int VEX_PTZ_UP_LEFT = 25;
constexpr unsigned int VEX_PTZ_UP_RIGHT = 26;
constexpr unsigned int VEX_PTZ_DOWN_LEFT = 27;
constexpr unsigned int VEX_PTZ_DOWN_RIGHT = 28;
constexpr unsigned int VEX_PTZ_AUTO_PAN = 29;
// Codes of VEX_PtzPreset (presets 1 to 255).
constexpr unsigned int VEX_PTZ_SET_PRESET = 8;
constexpr unsigned int VEX_PTZ_CLEAR_PRESET = 9;
constexpr unsigned int VEX_PTZ_GOTO_PRESET = 39;
// Codes of VEX_PtzPatrol (patrols 1 to 16, points 1 to 32).
constexpr unsigned int VEX_PTZ_PATROL_PRESET = 30; // value: preset
constexpr unsigned int VEX_PTZ_PATROL_DWELL = 31;  // value: seconds
constexpr unsigned int VEX_PTZ_PATROL_SPEED = 32;  // value: speed
constexpr unsigned int VEX_PTZ_PATROL_REMOVE = 33;
constexpr unsigned int VEX_PTZ_PATROL_RUN = 37;
constexpr unsigned int VEX_PTZ_PATROL_STOP = 38;
constexpr unsigned int VEX_PTZ_PATROL_OPEN = 41;
constexpr unsigned int VEX_PTZ_PATROL_CLOSE = 42;
// Codes of VEX_PtzPattern.
constexpr unsigned int VEX_PTZ_PATTERN_RECORD = 34;
constexpr unsigned int VEX_PTZ_PATTERN_STOP = 35; // stops recording or running
constexpr unsigned int VEX_PTZ_PATTERN_RUN = 36;

bool VEX_PtzControl(int lUserID, int lChannel, unsigned int dwCommand, unsigned int dwStop, unsigned int dwSpeed);
bool VEX_PtzPreset(int lUserID, int lChannel, unsigned int dwCommand, unsigned int dwPreset);
bool VEX_PtzPattern(int lUserID, int lChannel, unsigned int dwCommand);
bool VEX_PtzPatrol(int lUserID, int lChannel, unsigned int dwCommand, uint8_t byPatrol, uint8_t byPoint,
                   uint16_t wValue);
bool VEX_PtzGetPatrol(int lUserID, int lChannel, int lPatrol, VEX_CRUISE_RET* lpPatrol);
// 3D positioning: a frame drawn left to right zooms in on it, right to left out.
bool VEX_PtzZoomToFrame(int lUserID, int lChannel, const VEX_POINT_FRAME* lpFrame);
bool VEX_PtzFocusOnePush(int lUserID, int lChannel);
bool VEX_PtzResetLens(int lUserID, int lChannel);

// ---------------------------------------------------------------- recordings

// Record file types.
constexpr uint8_t VEX_RECORD_TIMED = 0;
constexpr uint8_t VEX_RECORD_MOTION = 1;
constexpr uint8_t VEX_RECORD_ALARM = 2;
constexpr uint8_t VEX_RECORD_MANUAL = 3;
constexpr uint32_t VEX_RECORD_ANY = 0xff;

struct VEX_RECORD_COND
{
    int32_t lChannel;
    uint32_t dwFileType; // VEX_RECORD_* or VEX_RECORD_ANY
    VEX_TIME struStartTime;
    VEX_TIME struStopTime;
};

struct VEX_RECORD_FILE
{
    char sFileName[64];
    VEX_TIME struStartTime;
    VEX_TIME struStopTime;
    uint32_t dwFileSize; // bytes as the device keeps it
    int32_t lChannel;
    uint8_t byFileType;
    uint8_t byRes[3];
    int32_t lAlarmInput; // alarm files: the input that raised them, else -1
};

// Find handles are 0 or more, -1 on failure; the next-functions answer
// VEX_FILE_SUCCESS, VEX_FILE_NOFIND, VEX_NOMOREFILE or -1 (unknown handle).
int VEX_RecordFindStart(int lUserID, const VEX_RECORD_COND* lpCond);
int VEX_RecordFindNext(int lFindHandle, VEX_RECORD_FILE* lpFile);
// Closes any media find (record, label, smart or event).
bool VEX_MediaFindClose(int lFindHandle);

// A record file is served at once, in pieces made when first asked for: piece
// n holds [n * dwPieceMs, (n + 1) * dwPieceMs) of the file and begins with a
// key frame. A file still being recorded keeps its name and grows: its
// length is that of the whole pieces recorded so far.
struct VEX_RECORD_INFO
{
    VEX_TIME struStartTime;
    uint32_t dwPieceMs;
    uint32_t dwLengthMs;
    uint8_t byRecording; // 1: still being recorded
    uint8_t byRes[3];
};
bool VEX_RecordOpen(int lUserID, const char* sFileName, VEX_RECORD_INFO* lpInfo);
// Makes a piece of the record file into a local MP4 (kept in a bounded cache)
// and writes its path, zero-terminated, into sPath; a piece past the
// recorded length is refused (VEX_PARAMETER_ERROR).
bool VEX_RecordPiece(int lUserID, const char* sFileName, unsigned int dwPiece, char* sPath, unsigned int dwPathSize);

struct VEX_LABEL
{
    uint32_t dwLabelID;
    int32_t lChannel;
    VEX_TIME struTime;
    char sName[64]; // zero-terminated
};

int VEX_LabelFindStart(int lUserID, int lChannel, const VEX_TIME* lpStart, const VEX_TIME* lpStop);
int VEX_LabelFindNext(int lFindHandle, VEX_LABEL* lpLabel);
// A label needs a recording at its time; names are 1 to 63 bytes.
bool VEX_LabelAdd(int lUserID, int lChannel, const VEX_TIME* lpTime, const char* sName, uint32_t* lpLabelID);
bool VEX_LabelRename(int lUserID, int lChannel, uint32_t dwLabelID, const char* sName);
bool VEX_LabelDelete(int lUserID, int lChannel, uint32_t dwLabelID);

// Smart search over the picture's 22 x 18 cells: where the moving mark went.
constexpr int VEX_SMART_COLUMNS = 22;
constexpr int VEX_SMART_ROWS = 18;

struct VEX_SMART_COND
{
    int32_t lChannel;
    VEX_TIME struStartTime;
    VEX_TIME struStopTime;
    uint8_t byArea[VEX_SMART_ROWS][VEX_SMART_COLUMNS]; // nonzero: the cell is searched
    uint8_t bySensitivity;                             // 1 to 6; accepted, not used
    uint8_t byRes[3];
};

struct VEX_SMART_RESULT
{
    VEX_TIME struStartTime;
    VEX_TIME struStopTime;
};

int VEX_SmartFindStart(int lUserID, const VEX_SMART_COND* lpCond);
int VEX_SmartFindNext(int lFindHandle, VEX_SMART_RESULT* lpResult);

// Event files: the motion and alarm files of a camera, or the alarm files an
// alarm input raised.
constexpr uint32_t VEX_EVENT_BY_CAMERA = 0;
constexpr uint32_t VEX_EVENT_BY_ALARM_INPUT = 1;

struct VEX_EVENT_COND
{
    uint32_t dwKind; // VEX_EVENT_BY_*
    int32_t lNumber; // channel or alarm input
    VEX_TIME struStartTime;
    VEX_TIME struStopTime;
};

int VEX_EventFindStart(int lUserID, const VEX_EVENT_COND* lpCond);
int VEX_EventFindNext(int lFindHandle, VEX_RECORD_FILE* lpFile);

#endif // VEXNETSDK_VEXMEDIA_H
