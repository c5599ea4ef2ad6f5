#pragma once

// The PTZ state of one channel that this client itself set: light, wiper,
// auto pan, the pattern, and the names of the presets. The device manager
// plug-in keeps one per channel, shared by every window and panel that shows
// the channel; nothing reads these back from the device. The flags hold for
// the run, the preset names are kept across starts.
// The order of the operations is the contract with the plug-ins: append only.

#include <string>

#include "logical/Common/WriteAnswer.h"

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
    // and for a number out of range.
    virtual std::string GetPresetName(int preset) const = 0;
    // Keeps the name (empty: the preset has none) where the next start reads
    // it, and only then for every view; refused (the store's answer, or code 3
    // for a number out of range), the earlier name stays.
    virtual WriteAnswer SetPresetName(int preset, const std::string& name) = 0;
};

} // namespace orka6300
