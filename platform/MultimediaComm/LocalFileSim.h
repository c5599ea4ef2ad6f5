#pragma once

// Test control of the local-file player: its call log, failures of the next
// calls, notices injected on the notice thread and picture counters.

#include "MultimediaComm/PlayLocalFile.h"

#include <string>
#include <vector>

namespace LocalFileSim {

struct Call
{
    std::string function;
    long long arg = 0;
};

std::vector<Call> CallLog();
int CallCount(const std::string& function);
// The next `count` calls of `function` (e.g. "StartPlay") fail with (kind, code).
void FailNext(const std::string& function, int count, int kind, int code);
void Reset();
void UseCountingSoundSink(bool on);
long long SoundSamples();

void InjectNotice(MultimediaComm::CPlayLocalFile& player, MultimediaComm::StateType state);
void WaitNotices();
long long PicturesShown(const MultimediaComm::CPlayLocalFile& player);
long long PicturesPainted(const MultimediaComm::CPlayLocalFile& player);

} // namespace LocalFileSim
