#pragma once

// The notice records of record and event file downloads. This build has no
// downloads: nothing raises them, but the play windows take them as they are.

#include "logical/Common/ElementStruct.h"

#include <cstdint>
#include <string>

namespace PlaybackLogical {

// A record file download: type 0 to 6.
struct PlaybackDownloadNotice
{
    int type = 0;
    orka6300::CameraStruct camera;
    int value1 = -1;
    int value2 = -1;
    std::string text1;
    std::string text2;
    int64_t beginTime = -1;
    int64_t endTime = -1;
    std::string text3;
    std::string text4;
    int errorModule = 0;
    int errorCode = 0;
};

// An event file download: type 0 to 6.
struct EventDownloadNotice
{
    int type = 0;
    orka6300::CameraStruct camera;
    int value = -1;
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;
    std::string text1;
    int64_t beginTime = -1;
    int64_t endTime = -1;
    std::string text2;
    int errorModule = 0;
    int errorCode = 0;
};

} // namespace PlaybackLogical
