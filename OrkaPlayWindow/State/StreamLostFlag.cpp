/*
 * Turns each engine notice into a single atomic step on the flag and a pass-or-drop answer, so two
 * threads can share it without a lock.
 */
#include "OrkaPlayWindow/State/StreamLostFlag.h"

#include "logical/Common/PreviewNotice.h"

namespace OrkaPlayWindow {

bool CStreamLostFlag::OnEngineNotice(int state, bool& reconnected)
{
    reconnected = false;
    switch (state) {
    case PreviewLogical::StreamLost:
        // Only the first notice of a loss gets through.
        return m_flag.exchange(1) == 0;
    case PreviewLogical::StreamStillLost:
        m_flag.store(1);
        return true;
    case PreviewLogical::PreviewStopped:
        m_flag.store(0);
        return true;
    case PreviewLogical::StreamBack:
        // Reads and lowers in one step: of two StreamBack in a row only the first reports a
        // reconnect.
        reconnected = m_flag.exchange(0) != 0;
        return true;
    default:
        return true;
    }
}

} // namespace OrkaPlayWindow
