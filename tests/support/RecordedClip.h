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
    std::string path;     // empty when the recording failed
    long long begin = 0;  // before recording was asked for
    long long opened = 0; // once the file was seen written (the file begins between begin and this)
    long long end = 0;    // after recording was stopped
};

// A clip cut by the playback engine (StartClips to StopClips) while it
// plays a simulated recorder's record files, in a temporary folder; the
// channel has sound or not. Resets the simulated network around it.
class CPlaybackClip
{
public:
    explicit CPlaybackClip(bool withSound = true, int seconds = 3);

    QTemporaryDir folder;
    std::string path; // empty when no clip was saved
};

} // namespace TestSupport
