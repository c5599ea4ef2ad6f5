#pragma once

// Test control of the preview engine: its call log, failures of the next
// calls, notices injected on the notice thread, frame counters, the folders
// and the timing of stream loss.

#include "PreviewLogical/BasePreview.h"

#include <string>
#include <vector>

namespace PreviewSim {

struct Call
{
    std::string function;
    long long arg = 0;
};

std::vector<Call> CallLog();
int CallCount(const std::string& function);
// The next `count` calls of `function` (e.g. "StartPreview") fail with (kind, code).
void FailNext(const std::string& function, int count, int kind, int code);
// Clears the log, failures, folders, timing and the sound sink choice.
void Reset();

// Folders used when the logic layer gave the engine no system delegate.
void SetSavedPaths(const std::string& videoFolder, const std::string& pictureFolder);
// Recording stops with notice 5 when the folder has less room than this.
void SetMinFreeBytes(unsigned long long bytes);
// A stream silent for lostMs is lost (notice 7); retried every retryMs (8).
void SetReconnectTiming(int lostMs, int retryMs);
// A counting sink in place of the sound device (see MediaCore::Control).
void UseCountingSoundSink(bool on);
long long SoundSamples();

// Delivers a notice to the preview's observers on the notice thread.
void InjectNotice(PreviewLogical::CBasePreview& preview, const PreviewLogical::PreviewStateInfo& info);
// Waits until every notice posted so far has been delivered.
void WaitNotices();

long long FramesDecoded(const PreviewLogical::CBasePreview& preview);
long long FramesPainted(const PreviewLogical::CBasePreview& preview);
// The on-screen time of the last picture (seconds since 1970; -1 none).
long long LastPictureTime(const PreviewLogical::CBasePreview& preview);

} // namespace PreviewSim
