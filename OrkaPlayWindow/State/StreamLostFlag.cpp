#include "OrkaPlayWindow/State/StreamLostFlag.h"

namespace OrkaPlayWindow {

bool CStreamLostFlag::OnEngineNotice(int state, bool& reconnected)
{
    reconnected = false;
    switch (state) {
    case 7:
        // Only the first 7 of a loss gets through.
        return m_flag.exchange(1) == 0;
    case 8:
        m_flag.store(1);
        return true;
    case 1:
        m_flag.store(0);
        return true;
    case 6:
        reconnected = m_flag.exchange(0) != 0;
        return true;
    default:
        return true;
    }
}

} // namespace OrkaPlayWindow
