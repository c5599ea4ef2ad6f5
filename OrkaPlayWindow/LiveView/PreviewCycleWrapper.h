#pragma once

// Cycle preview in one play window: the preview engine's cycle keeps the
// camera queue and switches the stream; the wrapper keeps the clock (the
// cycle period on Base::TimeUtil's steady clock, which a QTimer only looks
// at), the pause flag and the manual steps. Engine failures return false and
// show nothing. Owned by its live view controller; GUI thread only.

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <vector>

#include "PreviewLogical/PreviewStreamCycle.h"

namespace OrkaPlayWindow {

class CPreviewCycleWrapper : public QObject
{
    Q_OBJECT

public:
    CPreviewCycleWrapper();
    ~CPreviewCycleWrapper() override;

    bool SetParams(const std::vector<PreviewLogical::WindowHandle>& windows,
                   const std::vector<PreviewLogical::StreamType>& types,
                   const std::vector<PreviewLogical::CPreviewICamera*>& previews,
                   const std::vector<orka6300::ICamera*>& cameras, unsigned int cycleSeconds);
    void Clear();
    bool SetStreamTypes(const std::vector<PreviewLogical::StreamType>& types);
    // A running cycle keeps its period until it is started again.
    void SetCycleTime(unsigned int seconds);
    unsigned int GetCycleTime() const;
    bool GetCameraQueue(std::vector<orka6300::ICamera*>& cameras) const;
    bool IsInCameraQueue(orka6300::ICamera* camera) const;
    bool InsertCamera(orka6300::ICamera* camera, unsigned int index);
    bool RemoveCamera(orka6300::ICamera* camera);
    bool TemporaryPreview(orka6300::ICamera* camera, PreviewLogical::WindowHandle window,
                          PreviewLogical::StreamType type);
    bool IsCycle() const;

    // Starts the engine's cycle, shows its first cameras at once and steps
    // every period from then on; unpaused.
    bool StartCycle();
    void StopCycle();
    // False when not cycling; true without change when already so; pausing
    // stops the steps, resuming starts a full period.
    bool SetPaused(bool paused);
    // Not cleared by StopCycle; the next start clears it.
    bool IsPaused() const { return m_bPaused; }
    // A manual step; the next step comes a whole period after it.
    bool PrevCycle();
    bool NextCycle();

    // The running period in ms (0 when not running) and whether steps are due
    // to come (cycling and not paused).
    std::int64_t GetPeriodMs() const { return m_periodMs; }
    bool IsStepping() const { return m_pTimer->isActive(); }

private slots:
    void OnTimer();

private:
    bool Step(bool (PreviewLogical::CPreviewStreamCycle::*step)());
    void RestartPeriod();

    QTimer* m_pTimer = nullptr;
    PreviewLogical::CPreviewStreamCycle m_cycle;
    bool m_bPaused = false;
    std::int64_t m_periodMs = 0;
    std::int64_t m_dueMs = 0;
};

} // namespace OrkaPlayWindow
