#pragma once

// A channel PTZ state in memory, safe to share between threads: what a
// device manager plug-in hands out for each of its channels.

#include <array>
#include <mutex>
#include <string>

#include "logical/Plugin/ChannelPtzState.h"

namespace orka6300 {

class CSharedChannelPtzState : public IChannelPtzState
{
public:
    bool IsLightOn() const override { return Get(m_light); }
    void SetLightOn(bool on) override { Set(m_light, on); }
    bool IsWiperOn() const override { return Get(m_wiper); }
    void SetWiperOn(bool on) override { Set(m_wiper, on); }
    bool IsAutoPan() const override { return Get(m_autoPan); }
    void SetAutoPan(bool on) override { Set(m_autoPan, on); }
    bool IsPatternRecording() const override { return Get(m_patternRecording); }
    void SetPatternRecording(bool on) override { Set(m_patternRecording, on); }
    bool IsPatternRunning() const override { return Get(m_patternRunning); }
    void SetPatternRunning(bool on) override { Set(m_patternRunning, on); }

    std::string GetPresetName(int preset) const override
    {
        if (preset < 1 || preset > kPresetCount)
            return std::string();
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_presetNames[preset - 1];
    }
    void SetPresetName(int preset, const std::string& name) override
    {
        if (preset < 1 || preset > kPresetCount)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_presetNames[preset - 1] = name;
    }

private:
    bool Get(const bool& flag) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return flag;
    }
    void Set(bool& flag, bool on)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        flag = on;
    }

    mutable std::mutex m_mutex;
    bool m_light = false;
    bool m_wiper = false;
    bool m_autoPan = false;
    bool m_patternRecording = false;
    bool m_patternRunning = false;
    std::array<std::string, kPresetCount> m_presetNames;
};

} // namespace orka6300
