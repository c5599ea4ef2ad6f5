#pragma once

// The last published overlay of a detection area editor. The editor builds
// each overlay outside the lock and swaps it in; the draw callback only takes
// the pointer under the lock, so a frame never waits for an edit and never
// sees one half done.

#include <memory>
#include <mutex>
#include <utility>

namespace OrkaPlayWindow {
namespace EventArea {

template <class Overlay>
class OverlaySnapshot
{
public:
    OverlaySnapshot() : m_current(std::make_shared<const Overlay>()) {}

    void Publish(Overlay overlay)
    {
        std::shared_ptr<const Overlay> next = std::make_shared<const Overlay>(std::move(overlay));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_current.swap(next);
        }
        // The replaced overlay is freed here, outside the lock (unless a frame still holds it).
    }

    std::shared_ptr<const Overlay> Take() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_current;
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const Overlay> m_current;
};

} // namespace EventArea
} // namespace OrkaPlayWindow
