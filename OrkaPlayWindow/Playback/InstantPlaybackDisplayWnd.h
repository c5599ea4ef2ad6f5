#pragma once

// The instant playback display of a stream play window: a playback display
// window with its own instant playback controller, and the small playback
// interface the play window uses. Every call tolerates a missing
// controller (false, 0 or nothing).

#include <cstdint>

#include "OrkaPlayWindow/Playback/BasePlaybackDisplayWnd.h"

namespace orka6300 {
class ICamera;
}

namespace OrkaPlayWindow {

class CInstantPlaybackDisplayWnd : public CBasePlaybackDisplayWnd
{
    Q_OBJECT

public:
    CInstantPlaybackDisplayWnd(CPlaybackMenuManager* menu, QWidget* parent);
    ~CInstantPlaybackDisplayWnd() override;

    // begin and end: seconds since 1970. A refusal emits SignalStartPlaybackFailed.
    bool StartPlayback(orka6300::ICamera* camera, std::int64_t begin, std::int64_t end);
    void StopPlayback();
    bool SetPlaybackTime(std::int64_t time);
    bool IsSequencePlayback() const;
    bool IsClips() const;
    bool IsOpenSound() const;
    bool Snapshot();
    bool OpenSound();
    void CloseSound();
    bool GetPictureSize(unsigned int& width, unsigned int& height);
    int GetPlaybackSpeed() const;
    bool SetVolume(unsigned short volume);
    unsigned short GetVolume() const;

signals:
    void SignalStartPlaybackFailed();
    void SignalPlaybackStopped();
    void SignalPlaySpeedChanged(int iSpeed);
    void SignalSoundChanged(bool bOpen);
    void SignalSoundValueChanged(uint uValue);
    void SignalRecordChanged(bool bRecord);
    void SignalScaleTypeChanged();
};

} // namespace OrkaPlayWindow
