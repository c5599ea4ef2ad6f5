#pragma once

// Test control of the playback engine: notices injected on the notice thread
// and picture counters. The call log, failures of the next calls (e.g.
// "StartSequencePlayback"), the folders and the counting sound sink are
// MediaCore::Control's, under the engine name kEngine.

#include "MediaCore/EngineControl.h"
#include "PlaybackLogical/BasePlayback.h"
#include "PlaybackLogical/SearchFile.h"

namespace PlaybackSim {

inline constexpr const char* kEngine = "Playback";

void InjectNotice(PlaybackLogical::CBasePlayback& playback, const PlaybackLogical::PlaybackNotice& notice);
void InjectNotice(PlaybackLogical::CBaseSearchFile& search, const PlaybackLogical::SearchNotice& notice);
void WaitNotices();
long long PicturesShown(const PlaybackLogical::CBasePlayback& playback);
long long PicturesPainted(const PlaybackLogical::CBasePlayback& playback);

} // namespace PlaybackSim
