#pragma once

// The live view's stream-lost flag: up while the preview engine reports a
// lost stream (StreamLost, StreamStillLost), down when the preview stops or
// the stream is back (PreviewLogical::PreviewNotice). The engine's thread
// writes it through OnEngineNotice; the GUI thread reads it (PTZ is
// unavailable while it is up) and clears it. One atomic byte.

#include <atomic>
#include <cstdint>

namespace OrkaPlayWindow {

class CStreamLostFlag
{
public:
    // On the engine's thread, for each notice before it is passed on.
    // Returns false for a notice to drop: a StreamLost while the flag is up,
    // so a run of lost-stream notices shows one message for its first
    // StreamLost and one for each StreamStillLost. `reconnected` is set for a
    // StreamBack that ends a lost stream: the flag is down again by the
    // time a queued notice is handled, so the notice itself must say that a
    // reconnect was pending.
    bool OnEngineNotice(int state, bool& reconnected);

    bool IsSet() const { return m_flag.load() != 0; }
    void Clear() { m_flag.store(0); }

private:
    std::atomic<std::uint8_t> m_flag{0};
};

} // namespace OrkaPlayWindow
