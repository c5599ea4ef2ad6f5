/*
 * Gives tests a way through a player's Impl to its notices, file player and surface.
 */
#include "MultimediaComm/LocalFileSim.h"

#include "MediaCore/EngineControl.h"
#include "MediaCore/Notices.h"
#include "MultimediaComm/PlayLocalFileImpl.h"

namespace LocalFileSim {

void InjectNotice(MultimediaComm::CPlayLocalFile& player, MultimediaComm::StateType state)
{
    // The notice takes the same path as a real one, but the player's own state doesn't change.
    player.GetImpl().Notify(state);
}

void WaitNotices() { MediaCore::WaitNoticesDelivered(); }

long long PicturesShown(const MultimediaComm::CPlayLocalFile& player) { return player.GetImpl().player.Pictures(); }

long long PicturesPainted(const MultimediaComm::CPlayLocalFile& player) { return player.GetImpl().surface.Painted(); }

long long PlayedMs(const MultimediaComm::CPlayLocalFile& player) { return player.GetImpl().player.PositionMs(); }

} // namespace LocalFileSim
