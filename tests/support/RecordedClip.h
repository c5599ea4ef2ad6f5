#pragma once

// A few seconds of a simulated camera recorded through the preview engine
// into an MP4 file in a temporary folder, for the tests of the local-file
// player and the windows over it. Resets the simulated network around it.

#include <QTemporaryDir>

#include <string>

namespace TestSupport {

class CRecordedClip
{
public:
    // withSound: the channel has audio, so the file has a sound track.
    explicit CRecordedClip(bool withSound = true, int milliseconds = 4200);

    QTemporaryDir folder;
    std::string path; // empty when the recording failed
    long long begin = 0;
    long long end = 0;
};

} // namespace TestSupport
