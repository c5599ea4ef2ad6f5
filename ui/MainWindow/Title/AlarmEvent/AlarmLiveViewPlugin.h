#pragma once

// What the alarm preview window serves its play window: cameras from the
// shared group model, and the alarm's span for instant playback.

#include <cstdint>

#include "OrkaPlayWindow/LiveViewPlugin.h"

class CAlarmLiveViewPlugin : public CLiveViewControllerPlugin
{
public:
    ~CAlarmLiveViewPlugin() override = default;
    // Null without the encoding group model or for an unknown camera.
    orka6300::ICamera* GetCamera(int cameraID) override;
};

class CAlarmLiveViewPlaybackPlugin : public CLiveViewPlaybackPlugin
{
public:
    ~CAlarmLiveViewPlaybackPlugin() override = default;
    void SetTimeSpan(std::int64_t begin, std::int64_t end)
    {
        m_begin = begin;
        m_end = end;
    }
    std::int64_t GetBeginTime() override { return m_begin; }
    std::int64_t GetEndTime() override { return m_end; }

private:
    // Nothing to play back before the first span.
    std::int64_t m_begin = 0;
    std::int64_t m_end = 0;
};
