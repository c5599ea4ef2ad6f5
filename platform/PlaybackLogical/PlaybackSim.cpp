/*
 * Lets tests push notices into a playback engine and read its picture counters, going straight to
 * its inner state. After injecting a notice, a test calls WaitNotices before it checks what the
 * observers received.
 */
#include "PlaybackLogical/PlaybackSim.h"

#include "MediaCore/Notices.h"
#include "PlaybackLogical/PlaybackImpl.h"

namespace PlaybackSim {

void InjectNotice(PlaybackLogical::CBasePlayback& playback, const PlaybackLogical::PlaybackNotice& notice)
{
    playback.GetImpl().Notify(notice);
}

void WaitNotices() { MediaCore::WaitNoticesDelivered(); }

long long PicturesShown(const PlaybackLogical::CBasePlayback& playback) { return playback.GetImpl().player.Pictures(); }

long long PicturesPainted(const PlaybackLogical::CBasePlayback& playback)
{
    return playback.GetImpl().surface.Painted();
}

long long PicturesPaintedElsewhere(const PlaybackLogical::CBasePlayback& playback)
{
    return playback.GetImpl().other.Painted();
}

} // namespace PlaybackSim
