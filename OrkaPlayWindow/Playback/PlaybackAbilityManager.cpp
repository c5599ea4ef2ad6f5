/*
 * Keeps the list of reverse playbacks free of duplicates, however often a playback is reported,
 * and hands the device type question to the shared playback rules.
 */
#include "OrkaPlayWindow/Playback/PlaybackAbilityManager.h"

#include "OrkaPlayWindow/State/PlaybackRules.h"

namespace OrkaPlayWindow {

void CPlaybackAbilityManager::AddReversePlayback(PlaybackLogical::CBasePlayback* playback)
{
    if (!m_reversePlaybacks.contains(playback))
        m_reversePlaybacks.append(playback);
}

void CPlaybackAbilityManager::RemoveReversePlayback(PlaybackLogical::CBasePlayback* playback)
{
    m_reversePlaybacks.removeAll(playback);
}

bool CPlaybackAbilityManager::IsListedDeviceType(int deviceType) const
{
    // The namespace is needed: the bare name would call this method again without end.
    return OrkaPlayWindow::IsListedDeviceType(deviceType);
}

} // namespace OrkaPlayWindow
