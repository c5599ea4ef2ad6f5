#pragma once

// The client actions linked to one event of one element or device: a fixed
// 12-byte record that travels as a raw buffer through the element and device
// parameter operations. The storage servers keep their event settings in the
// same record under the name CameraConfigFlags (byte 0 alarm sound, byte 1
// send e-mail).

#include <cstddef>
#include <cstdint>

struct ClientLinkageFlags
{
    // Every action off, no linked camera.
    ClientLinkageFlags() = default;
    ClientLinkageFlags(bool audioWarning, bool emailLinkage, bool eMapAlarm, bool alarmAutoPreview,
                       bool warningOnMonitor, std::int32_t linkCameraID)
        : AudioWarning(audioWarning), EmailLinkage(emailLinkage), EMapAlarm(eMapAlarm),
          AlarmAutoPreview(alarmAutoPreview), WarningOnMonitor(warningOnMonitor), LinkCameraID(linkCameraID)
    {}

    bool AudioWarning = false;
    bool EmailLinkage = false;
    bool EMapAlarm = false;
    bool AlarmAutoPreview = false;
    bool WarningOnMonitor = false;
    std::uint8_t Reserved[3] = {0, 0, 0};
    std::int32_t LinkCameraID = -1;
};

static_assert(sizeof(bool) == 1, "the flags are single bytes");
static_assert(sizeof(ClientLinkageFlags) == 12, "ClientLinkageFlags is a 12-byte record");
static_assert(offsetof(ClientLinkageFlags, LinkCameraID) == 8, "linked camera at byte 8");

typedef ClientLinkageFlags CameraConfigFlags;
