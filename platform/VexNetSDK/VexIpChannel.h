// Device network SDK: the records of a recorder's IP channel table and of a
// CVR's record channel information, exchanged as parameter blocks through
// VEX_GetDVRConfig / VEX_SetDVRConfig (commands 1062/1063 and 6013/6014).
#ifndef VEXNETSDK_VEXIPCHANNEL_H
#define VEXNETSDK_VEXIPCHANNEL_H

#include <cstddef>
#include <cstdint>

// A recorder's IP channel table (commands 1062/1063, one group of 64 channels
// a call): the IP devices it records from and, per channel, how it gets the
// stream. Texts are zero-padded, not always zero-terminated.
struct VEX_IPADDR
{
    char sIpV4[16];
    char sIpV6[128];
};
static_assert(sizeof(VEX_IPADDR) == 144, "VEX_IPADDR");

struct VEX_IPDEVINFO
{
    uint8_t byEnable; // 1: the record is in use
    uint8_t byRes1[3];
    char sUserName[32];
    char sPassword[16];
    char sDomain[64];
    VEX_IPADDR struIP;
    uint16_t wDVRPort;
    uint8_t byRes2[34];
};
static_assert(sizeof(VEX_IPDEVINFO) == 296, "VEX_IPDEVINFO");
static_assert(offsetof(VEX_IPDEVINFO, wDVRPort) == 260, "port at 260");

// Kind 0: channel byChannel of IP device record (byIPIDHigh x 256 + byIPID),
// numbered from 1; recorders other than a CVR use byIPID alone.
struct VEX_IPCHANINFO
{
    uint8_t byEnable;
    uint8_t byIPID;
    uint8_t byChannel;
    uint8_t byIPIDHigh;
    uint8_t byRes[32];
};
static_assert(sizeof(VEX_IPCHANINFO) == 36, "VEX_IPCHANINFO");

// Kind 1: a device channel through a stream media relay.
struct VEX_STREAM_MEDIA_SERVER_CFG
{
    uint8_t byRes1[4];
    uint8_t byEnable;
    uint8_t byRes2[3];
    VEX_IPADDR struRelayIP;
    uint16_t wRelayPort;
    uint8_t byRes3[70];
    VEX_IPADDR struDevIP;
    uint16_t wDevPort;
    uint8_t byChannel;
    uint8_t byRes4[9];
    char sDomain[64];
    char sUserName[32];
    char sPassword[16];
};
static_assert(sizeof(VEX_STREAM_MEDIA_SERVER_CFG) == 492, "VEX_STREAM_MEDIA_SERVER_CFG");

// Kind 2: a device found through a resolve server by its serial number or name.
struct VEX_DDNS_STREAM_CFG
{
    uint8_t byEnable;
    uint8_t byRes1[3];
    VEX_IPADDR struResolveIP;
    uint16_t wResolvePort;
    uint8_t byRes2[2];
    char sSerialNumber[32];
    uint8_t byRes3[6];
    char sDeviceName[48];
    char sUserName[32];
    char sPassword[16];
    uint8_t byChannel;
    uint8_t byRes4[11];
};
static_assert(sizeof(VEX_DDNS_STREAM_CFG) == 298, "VEX_DDNS_STREAM_CFG");

// Kind 3: a resolved device through a stream media relay.
struct VEX_PU_STREAM_CFG
{
    uint8_t byEnable;
    uint8_t byRes1[3];
    VEX_IPADDR struRelayIP;
    uint16_t wRelayPort;
    uint8_t byRes2[2];
    VEX_IPADDR struResolveIP;
    uint16_t wResolvePort;
    uint8_t byRes3[2];
    char sSerialNumber[32];
    uint8_t byRes4[4];
    char sDeviceName[48];
    char sUserName[32];
    char sPassword[16];
    uint16_t wDevPort;
    uint8_t byRes5[2];
    uint8_t byChannel;
    uint8_t byRes6[3];
};
static_assert(sizeof(VEX_PU_STREAM_CFG) == 440, "VEX_PU_STREAM_CFG");

// Kind 5: a device reached by its domain name.
struct VEX_DOMAIN_STREAM_CFG
{
    uint8_t byEnable;
    uint8_t byRes1[3];
    char sDomain[64];
    uint16_t wPort;
    uint8_t byRes2[2];
    char sSerialNumber[32];
    uint8_t byRes3[4];
    char sDeviceName[48];
    char sUserName[32];
    char sPassword[16];
    uint8_t byChannel;
    uint8_t byRes4[11];
};
static_assert(sizeof(VEX_DOMAIN_STREAM_CFG) == 216, "VEX_DOMAIN_STREAM_CFG");

struct VEX_STREAM_MODE
{
    uint8_t byGetStreamType; // the kind: 0, 1, 2, 3 or 5
    uint8_t byRes[3];
    union
    {
        VEX_IPCHANINFO struChanInfo;
        VEX_STREAM_MEDIA_SERVER_CFG struMediaServer;
        VEX_DDNS_STREAM_CFG struDdnsStream;
        VEX_PU_STREAM_CFG struPuStream;
        VEX_DOMAIN_STREAM_CFG struDomainStream;
        uint8_t byRes[492];
    } uGetStream;
};
static_assert(sizeof(VEX_STREAM_MODE) == 496, "VEX_STREAM_MODE");

struct VEX_IPPARACFG
{
    uint32_t dwSize;
    uint32_t dwGroupNum; // groups of 64 channels the recorder has
    uint8_t byRes1[4];
    uint32_t dwDChanNum;   // IP channels
    uint32_t dwStartDChan; // number of the group's first IP channel
    uint8_t byRes2[64];
    VEX_IPDEVINFO struIPDevInfo[64];
    VEX_STREAM_MODE struStreamMode[64];
    uint8_t byRes3[20];
};
static_assert(sizeof(VEX_IPPARACFG) == 50792, "VEX_IPPARACFG");
static_assert(offsetof(VEX_IPPARACFG, struIPDevInfo) == 84, "device records at 84");
static_assert(offsetof(VEX_IPPARACFG, struStreamMode) == 19028, "channel entries at 19028");

// A CVR's record channel information (commands 6013/6014, one group of 64
// channels a call): the disk each channel records to.
struct VEX_CVR_CHAN_STATUS
{
    uint8_t byValid;
    uint8_t byRes1;
    uint16_t wChannelNO;
    int32_t iHDDNo; // -1: not set
    uint8_t byRes2[8];
};
static_assert(sizeof(VEX_CVR_CHAN_STATUS) == 16, "VEX_CVR_CHAN_STATUS");

struct VEX_CVR_RECORD_CHANINFO
{
    uint32_t dwSize;
    VEX_CVR_CHAN_STATUS struChanStatus[64];
};
static_assert(sizeof(VEX_CVR_RECORD_CHANINFO) == 1028, "VEX_CVR_RECORD_CHANINFO");

#endif // VEXNETSDK_VEXIPCHANNEL_H
