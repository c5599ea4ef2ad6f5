#pragma once

// The reverse playbacks of the whole client: only one remote playback may
// run in reverse at a time. The camera playback controllers ask here before
// they start one and keep the list up to date from the engine's notices;
// each removes its own playback object before deleting it. The list owns
// nothing. GUI thread only (only the creation of the instance is locked).

#include <QList>

#include "OrkaGUIToolkit/Core/Singleton.h"

namespace PlaybackLogical {
class CBasePlayback;
}

namespace OrkaPlayWindow {

class CPlaybackAbilityManager : public OrkaGUIToolkit::CUiSingleton<CPlaybackAbilityManager>
{
public:
    CPlaybackAbilityManager() = default;
    ~CPlaybackAbilityManager() override = default;

    // Lists the playback unless it is listed already.
    void AddReversePlayback(PlaybackLogical::CBasePlayback* playback);
    // Nothing when it is not listed.
    void RemoveReversePlayback(PlaybackLogical::CBasePlayback* playback);
    bool HasReversePlayback() const { return !m_reversePlaybacks.isEmpty(); }
    // The device types listed for reverse playback (the playback chain does
    // not consult it).
    bool IsListedDeviceType(int deviceType) const;

private:
    QList<PlaybackLogical::CBasePlayback*> m_reversePlaybacks;
};

} // namespace OrkaPlayWindow
