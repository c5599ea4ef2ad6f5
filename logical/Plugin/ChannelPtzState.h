#pragma once

// The PTZ state of one channel that this client itself set: light, wiper,
// auto pan, the pattern, and the names of the presets. The device manager
// plug-in keeps one per channel for the run, shared by every window and
// panel that shows the channel; nothing reads these back from the device.
// The order of the operations is the contract with the plug-ins: append only.

#include <string>

namespace orka6300 {

class IChannelPtzState
{
public:
    static constexpr int kPresetCount = 255;

    virtual ~IChannelPtzState() = default;
    virtual bool IsLightOn() const = 0;
    virtual void SetLightOn(bool on) = 0;
    virtual bool IsWiperOn() const = 0;
    virtual void SetWiperOn(bool on) = 0;
    virtual bool IsAutoPan() const = 0;
    virtual void SetAutoPan(bool on) = 0;
    virtual bool IsPatternRecording() const = 0;
    virtual void SetPatternRecording(bool on) = 0;
    virtual bool IsPatternRunning() const = 0;
    virtual void SetPatternRunning(bool on) = 0;
    // Presets 1 to 255, local 8-bit text; empty for a preset without a name
    // and for a number out of range (where setting does nothing).
    virtual std::string GetPresetName(int preset) const = 0;
    virtual void SetPresetName(int preset, const std::string& name) = 0;
};

} // namespace orka6300
