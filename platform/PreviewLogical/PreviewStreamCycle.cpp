/*
 * Steps a queue of cameras through a fixed set of windows, as many cameras at a time as there are
 * windows. SetParams fills the lists, StartCycle arms the position, and NextCycle or PrevCycle
 * moves it by one windowful and lets ShowFrom restart the previews. The mutex guards the lists and
 * the position but is released before the previews are stopped or started.
 */
#include "PreviewLogical/PreviewStreamCycle.h"

#include "MediaCore/EngineControl.h"
#include "MediaCore/MediaError.h"
#include "PreviewLogical/PreviewSim.h"

#include <algorithm>

using namespace MediaCore;

namespace PreviewLogical {

namespace {
constexpr const char* kEngine = PreviewSim::kEngine;
}

bool CPreviewStreamCycle::SetParams(const std::vector<WindowHandle>& windows, const std::vector<StreamType>& types,
                                    const std::vector<CPreviewICamera*>& previews,
                                    const std::vector<orka6300::ICamera*>& cameras, unsigned int cycleSeconds)
{
    if (!Control::Enter(kEngine, "CycleSetParams"))
        return false;
    // Nothing is changed by a refused call: the running cycle goes on with its old lists. A single
    // stream type is accepted for any number of windows.
    if (windows.empty() || windows.size() != previews.size() ||
        std::find(previews.begin(), previews.end(), nullptr) != previews.end() ||
        (types.size() != 1 && types.size() != windows.size()))
        return Fail(kErrParameter);
    // StopCycle takes m_mutex itself, so it must run before the lock below; it also has to stop
    // the old previews before their list is replaced.
    StopCycle();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_windows = windows;
    m_types = types;
    m_previews = previews;
    m_queue.clear();
    // Null cameras are dropped here, so the queue may end up empty; StartCycle then refuses.
    for (orka6300::ICamera* c : cameras)
        if (c)
            m_queue.push_back(c);
    m_cycleSeconds = cycleSeconds;
    return true;
}

void CPreviewStreamCycle::Clear()
{
    StopCycle();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_windows.clear();
    m_types.clear();
    m_previews.clear();
    m_queue.clear();
}

bool CPreviewStreamCycle::SetStreamTypes(const std::vector<StreamType>& types)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (types.size() != 1 && types.size() != m_windows.size())
        return Fail(kErrParameter);
    m_types = types;
    return true;
}

void CPreviewStreamCycle::SetCycleTime(unsigned int seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The time is only stored for the caller to read back; no step here waits for it.
    m_cycleSeconds = seconds;
}

unsigned int CPreviewStreamCycle::GetCycleTime() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cycleSeconds;
}

bool CPreviewStreamCycle::GetICameraQue(std::vector<orka6300::ICamera*>& cameras) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    cameras = m_queue;
    return true;
}

bool CPreviewStreamCycle::IsInICameraQue(orka6300::ICamera* camera) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::find(m_queue.begin(), m_queue.end(), camera) != m_queue.end();
}

bool CPreviewStreamCycle::StartCycle()
{
    if (!Control::Enter(kEngine, "StartCycle"))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_windows.empty() || m_queue.empty())
        return Fail(kErrOrder);
    // Nothing is shown yet. With 4 windows m_first becomes -4, and the first NextCycle adds 4 and
    // arrives at 0.
    m_cycling = true;
    // The first step shows the head of the queue.
    m_first = -static_cast<int>(m_windows.size());
    return true;
}

void CPreviewStreamCycle::StopCycle()
{
    std::vector<CPreviewICamera*> previews;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_cycling)
            return;
        m_cycling = false;
        // The copy lets the previews be stopped after the lock is released. A second StopCycle
        // returns above, as m_cycling is already false.
        previews = m_previews;
    }
    for (CPreviewICamera* p : previews) {
        p->StopPreview();
        p->SetParam(nullptr);
    }
}

bool CPreviewStreamCycle::IsCycle() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cycling;
}

StreamType CPreviewStreamCycle::TypeOf(size_t window) const
{
    // Without types every window gets type 1; a single entry serves all windows.
    return m_types.empty() ? 1 : (m_types.size() == 1 ? m_types[0] : m_types[window]);
}

// Brings the wanted start into the queue's range, picks the cameras under the lock, then restarts
// one preview per camera picked.
bool CPreviewStreamCycle::ShowFrom(int first)
{
    std::vector<std::pair<size_t, orka6300::ICamera*>> shows;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A queue emptied while cycling has nothing to show.
        if (!m_cycling || m_queue.empty())
            return Fail(kErrOrder);
        const int count = static_cast<int>(m_queue.size());
        // The remainder of a negative number is negative in C++, hence the added count. With 10
        // cameras, 12 becomes 2, and -4 becomes -4 + 10 = 6.
        m_first = ((first % count) + count) % count;
        // Fewer cameras than windows: each camera once.
        const size_t shown = std::min(m_windows.size(), m_queue.size());
        for (size_t i = 0; i < shown; ++i)
            shows.emplace_back(i, m_queue[(m_first + i) % m_queue.size()]);
    }
    bool any = false;
    for (const auto& show : shows) {
        CPreviewICamera* preview = m_previews[show.first];
        preview->StopPreview();
        preview->SetParam(show.second);
        // StartPreview stands before the "||" so that it runs for each window, even after an
        // earlier one succeeded.
        any = preview->StartPreview(m_windows[show.first], TypeOf(show.first)) || any;
    }
    return any;
}

bool CPreviewStreamCycle::NextCycle()
{
    if (!Control::Enter(kEngine, "NextCycle"))
        return false;
    int first = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        first = m_first + static_cast<int>(m_windows.size());
    }
    return ShowFrom(first);
}

bool CPreviewStreamCycle::PrevCycle()
{
    if (!Control::Enter(kEngine, "PrevCycle"))
        return false;
    int first = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        first = m_first - static_cast<int>(m_windows.size());
    }
    return ShowFrom(first);
}

bool CPreviewStreamCycle::InsertCamera(orka6300::ICamera* camera, unsigned int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!camera || std::find(m_queue.begin(), m_queue.end(), camera) != m_queue.end())
        return Fail(kErrParameter);
    // An index past the end appends: 9 in a queue of 3 inserts at 3.
    m_queue.insert(m_queue.begin() + std::min<size_t>(index, m_queue.size()), camera);
    return true;
}

bool CPreviewStreamCycle::RemoveCamera(orka6300::ICamera* camera)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find(m_queue.begin(), m_queue.end(), camera);
    if (it == m_queue.end())
        return Fail(kErrParameter);
    const int at = static_cast<int>(it - m_queue.begin());
    m_queue.erase(it);
    // Removing a camera ahead of the first window's shifts the rest down by one. With m_first 4
    // and the camera at 1 removed, 3 still names the same camera.
    if (at < m_first)
        --m_first;
    return true;
}

bool CPreviewStreamCycle::TemporaryPreview(orka6300::ICamera* camera, WindowHandle window, StreamType type)
{
    if (!Control::Enter(kEngine, "TemporaryPreview"))
        return false;
    CPreviewICamera* preview = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find(m_windows.begin(), m_windows.end(), window);
        if (!camera || it == m_windows.end())
            return Fail(kErrParameter);
        preview = m_previews[it - m_windows.begin()];
    }
    // The queue and m_first stay as they are, so the next step goes on as if this camera had not
    // been shown.
    preview->StopPreview();
    preview->SetParam(camera);
    return preview->StartPreview(window, type);
}

} // namespace PreviewLogical
