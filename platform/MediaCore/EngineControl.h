#pragma once

// What the engines' test control headers (PreviewSim.h, PlaybackSim.h,
// LocalFileSim.h) share: a call log, next-N failures with a code, and the
// sound sink that stands in for an output device.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace MediaCore {

class ISoundSink;

namespace Control {

struct Call
{
    std::string function; // e.g. "StartPreview"
    long long arg = 0;
    // Further arguments of calls that carry them (a PTZ command's start or
    // stop and speed, a patrol's point and value).
    long long arg2 = 0;
    long long arg3 = 0;
};

// Logs the call of an engine function and tells whether it may go on: false
// when a failure was asked for, with that failure as the last error.
bool Enter(const char* engine, const char* function, long long arg = 0, long long arg2 = 0, long long arg3 = 0);

void FailNext(const std::string& engine, const std::string& function, int count, int kind, int code);
std::vector<Call> CallLog(const std::string& engine);
int CallCount(const std::string& engine, const std::string& function);
// Clears the log, the pending failures, the folders and the counting sink.
void Reset();

// Folders used when the logic layer gave the engines no system delegate, and
// the least room a recording or clip needs (below it, it stops with its notice).
void SetSavedPaths(const std::string& videoFolder, const std::string& pictureFolder);
std::string SavedVideoFolder();
std::string SavedPictureFolder();
void SetMinFreeBytes(unsigned long long bytes);
unsigned long long MinFreeBytes();

// Sound: with a counting sink installed, OpenSound succeeds without a device
// and the samples handed to it are counted.
void UseCountingSoundSink(bool on);
long long SoundSamples();
// The sink an engine opens: the counting one, or the output device's (null
// when there is none).
std::unique_ptr<ISoundSink> CreateSoundSink(int sampleRate, int channels);

} // namespace Control
} // namespace MediaCore
