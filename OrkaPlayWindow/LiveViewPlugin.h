#pragma once

// What a host of play windows and live view controllers serves them (the
// alarm preview window, the event pages): the cameras by id, and the span of
// instant playback when the host has one.

#include <cstdint>

namespace orka6300 {
class ICamera;
}

class CLiveViewControllerPlugin
{
public:
    virtual ~CLiveViewControllerPlugin() = default;
    // The camera of that id; null when the id names none. The camera stays
    // valid while it exists in the host's source.
    virtual orka6300::ICamera* GetCamera(int cameraID) = 0;
};

class CLiveViewPlaybackPlugin
{
public:
    virtual ~CLiveViewPlaybackPlugin() = default;
    // Seconds since 1970.
    virtual std::int64_t GetBeginTime() = 0;
    virtual std::int64_t GetEndTime() = 0;
};
