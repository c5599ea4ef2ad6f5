#pragma once

// Cycle preview: a queue of cameras shown in turn in a set of windows, one
// preview object each. The caller keeps the clock (NextCycle at each tick);
// each step shows the next cameras of the queue, one per window.

#include "PreviewLogical/BasePreview.h"

#include <mutex>
#include <vector>

namespace PreviewLogical {

class CPreviewStreamCycle
{
public:
    // windows, previews: one each per window; types: one per window or one
    // for all. The previews stay the caller's.
    bool SetParams(const std::vector<WindowHandle>& windows, const std::vector<StreamType>& types,
                   const std::vector<CPreviewICamera*>& previews, const std::vector<orka6300::ICamera*>& cameras,
                   unsigned int cycleSeconds);
    void Clear();
    bool SetStreamTypes(const std::vector<StreamType>& types);
    void SetCycleTime(unsigned int seconds);
    unsigned int GetCycleTime() const;
    bool GetICameraQue(std::vector<orka6300::ICamera*>& cameras) const;
    bool IsInICameraQue(orka6300::ICamera* camera) const;

    bool StartCycle();
    void StopCycle();
    bool IsCycle() const;
    // The next (previous) cameras of the queue into the windows; false when
    // not cycling or when no window could show its camera.
    bool NextCycle();
    bool PrevCycle();

    bool InsertCamera(orka6300::ICamera* camera, unsigned int index);
    bool RemoveCamera(orka6300::ICamera* camera);
    // Shows a camera in one of the cycle's windows until the next step.
    bool TemporaryPreview(orka6300::ICamera* camera, WindowHandle window, StreamType type);

private:
    bool ShowFrom(int first);
    StreamType TypeOf(size_t window) const;

    mutable std::mutex m_mutex;
    std::vector<WindowHandle> m_windows;
    std::vector<StreamType> m_types;
    std::vector<CPreviewICamera*> m_previews;
    std::vector<orka6300::ICamera*> m_queue;
    unsigned int m_cycleSeconds = 0;
    bool m_cycling = false;
    int m_first = 0; // queue index shown in the first window
};

} // namespace PreviewLogical
