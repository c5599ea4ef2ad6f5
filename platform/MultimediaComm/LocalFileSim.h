#pragma once

// Test control of the local-file player: notices injected on the notice
// thread and picture counters. The call log, failures of the next calls (e.g.
// "StartPlay") and the counting sound sink are MediaCore::Control's, under
// the engine name kEngine.

#include "MediaCore/EngineControl.h"
#include "MultimediaComm/PlayLocalFile.h"

namespace LocalFileSim {

inline constexpr const char* kEngine = "LocalFile";

void InjectNotice(MultimediaComm::CPlayLocalFile& player, MultimediaComm::StateType state);
void WaitNotices();
long long PicturesShown(const MultimediaComm::CPlayLocalFile& player);
long long PicturesPainted(const MultimediaComm::CPlayLocalFile& player);
// Milliseconds of the file played up to the shown picture.
long long PlayedMs(const MultimediaComm::CPlayLocalFile& player);

} // namespace LocalFileSim
