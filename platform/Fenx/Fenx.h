#pragma once

// LAN device discovery over UDP (the protocol: FenxWire.h).
//
// A thread of the layer owns a UDP socket. An inquiry goes to the multicast
// group and to the IPv4 broadcast address of each interface in scope, at the
// start, on FENX_SendInquiry and every inquiry period. Each answer that is
// sound (size, version, terminated texts), answers one of the layer's recent
// inquiries and comes from the address it reports becomes one report, passed
// to the callback on the layer's thread and valid only during the call.
//
// The two requests are blocking calls on the caller's thread. They go to the
// address the device reported last and carry a keyed hash of themselves and
// of the device's latest nonce, never the password or the code.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the callback is handed: one device's report.
struct FenxDeviceReport
{
    char reserved0[12];
    char serialNo[48];
    char macAddress[20];
    char ipv4Address[16];
    char subnetMask[16];
    std::int32_t deviceType;
    std::int32_t port;
    char reserved1[8];
    char softwareVersion[20];
    char reserved2[28];
    char auxText1[20];
    char reserved3[28];
    char auxText2[24];
    char reserved4[24];
    std::int32_t result; // 1 and 4 found, 2 changed, 3 gone
    char description[24];
    char reserved5[24];
    char gateway[16];
    char reserved6[95];
    std::uint8_t hasGateway;
};

static_assert(offsetof(FenxDeviceReport, serialNo) == 12, "report layout");
static_assert(offsetof(FenxDeviceReport, macAddress) == 60, "report layout");
static_assert(offsetof(FenxDeviceReport, ipv4Address) == 80, "report layout");
static_assert(offsetof(FenxDeviceReport, subnetMask) == 96, "report layout");
static_assert(offsetof(FenxDeviceReport, deviceType) == 112, "report layout");
static_assert(offsetof(FenxDeviceReport, port) == 116, "report layout");
static_assert(offsetof(FenxDeviceReport, softwareVersion) == 128, "report layout");
static_assert(offsetof(FenxDeviceReport, auxText1) == 176, "report layout");
static_assert(offsetof(FenxDeviceReport, auxText2) == 224, "report layout");
static_assert(offsetof(FenxDeviceReport, result) == 272, "report layout");
static_assert(offsetof(FenxDeviceReport, description) == 276, "report layout");
static_assert(offsetof(FenxDeviceReport, gateway) == 324, "report layout");
static_assert(offsetof(FenxDeviceReport, hasGateway) == 435, "report layout");
static_assert(sizeof(FenxDeviceReport) == 436, "report layout");

// The new network parameters of a device: zero-terminated texts and the
// port in the host's byte order; every other byte zero.
struct DeviceNetParamBlock
{
    char ipv4Address[16];
    char subnetMask[16];
    char gateway[16];
    char reserved0[256];
    std::uint16_t port;
    char reserved1[130];
};

static_assert(offsetof(DeviceNetParamBlock, subnetMask) == 16, "block layout");
static_assert(offsetof(DeviceNetParamBlock, gateway) == 32, "block layout");
static_assert(offsetof(DeviceNetParamBlock, port) == 304, "block layout");
static_assert(sizeof(DeviceNetParamBlock) == 436, "block layout");

typedef void (*FENX_DEVICE_CALLBACK)(const FenxDeviceReport* report, void* userData);

// Where and how the layer looks. Read at each start (and by the requests):
// the port devices listen on, the interfaces in scope by name, the multicast
// group, the inquiry period (0: only on demand) and the requests' time-out.
struct FenxSettings
{
    std::uint16_t port = 37020;
    std::vector<std::string> interfaces{"lo"};
    std::string multicastGroup = "239.255.70.78";
    int inquiryPeriodMs = 15000;
    int requestTimeoutMs = 4000;
};

// The defaults, with the port of ORKA6300_DISCOVERY_PORT when it is set.
FenxSettings FENX_DefaultSettings();
void FENX_SetSettings(const FenxSettings& settings);
FenxSettings FENX_GetSettings();

// Results of the calls: 1 success; the requests' failures below.
enum
{
    FENX_OK = 1,
    FENX_REFUSED = 0,  // the device refused (wrong password or code, parameters it cannot take)
    FENX_TIMEOUT = -1, // no sound reply in time
    FENX_UNKNOWN = -2, // no such device reported, or a malformed argument
    FENX_NOT_STARTED = -3,
};

// Starts discovery: 1 on success, also when it runs already (the new callback
// then takes over). The second argument is reserved (0).
int FENX_Start_V30(FENX_DEVICE_CALLBACK callback, int reserved, void* userData);
// Stops discovery; returns once no callback runs any more. Never call it
// from the callback.
int FENX_Stop();
// Asks every device in scope to report now.
int FENX_SendInquiry();
// Changes the network parameters of the device with this MAC address,
// authorised by its administrator password (which may be empty).
int FENX_ModifyDeviceNetParam(const char* macAddress, const char* password, const DeviceNetParamBlock* block);
// Restores the default password of the device with this serial number.
int FENX_ResetDefaultPasswd(const char* serialNo, const char* code);
