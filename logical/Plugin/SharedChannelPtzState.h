#pragma once

// A channel PTZ state in memory, safe to share between threads: what a
// device manager plug-in hands out for each of its channels. The preset
// names go to the plug-in's store first, when it gives one.

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "logical/Plugin/ChannelPtzState.h"

namespace orka6300 {

class CSharedChannelPtzState : public IChannelPtzState
{
public:
    // Keeps a preset's name (empty: none) before memory takes it.
    using PresetNameStore = std::function<WriteAnswer(int preset, const std::string& name)>;

    // Names in memory only.
    CSharedChannelPtzState() = default;
    // The names the store holds (by preset), and the store of a change.
    CSharedChannelPtzState(const std::map<int, std::string>& names, PresetNameStore store) : m_store(std::move(store))
    {
        for (const auto& name : names)
            if (name.first >= 1 && name.first <= kPresetCount)
                m_presetNames[name.first - 1] = name.second;
    }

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
    WriteAnswer SetPresetName(int preset, const std::string& name) override
    {
        if (preset < 1 || preset > kPresetCount)
            return WriteAnswer::Code(3);
        // One change at a time, so memory follows the store's last write;
        // readers wait only for memory.
        std::lock_guard<std::mutex> writing(m_writeMutex);
        if (GetPresetName(preset) == name)
            return WriteAnswer();
        if (m_store)
            if (WriteAnswer stored = m_store(preset, name); !stored)
                return stored;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_presetNames[preset - 1] = name;
        return WriteAnswer();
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

    const PresetNameStore m_store;
    std::mutex m_writeMutex;
    mutable std::mutex m_mutex;
    bool m_light = false;
    bool m_wiper = false;
    bool m_autoPan = false;
    bool m_patternRecording = false;
    bool m_patternRunning = false;
    std::array<std::string, kPresetCount> m_presetNames;
};

} // namespace orka6300
