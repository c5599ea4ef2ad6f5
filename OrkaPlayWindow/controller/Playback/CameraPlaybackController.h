#pragma once

// One camera's recordings played into one display window through the
// playback engine. The controller owns its engine object and observes it,
// checks the user's rights and the device's abilities before it asks the
// engine for anything, shows every failure, writes the operation logs,
// keeps the playback menu's actions in step with the play state and re-emits
// the engine's notices as signals on its own thread.
//
// The play state is never stored: it is read from the engine each time, and
// the menu follows the engine's notices, not the calls (a successful Pause
// changes the menu when the paused notice arrives). Only one playback in the
// client may run in reverse (CPlaybackAbilityManager). While playing, the
// on-screen time is polled every 300 ms. GUI thread only, but for Update.

#include <QPointer>

#include <cstdint>
#include <string>

#include "OrkaPlayWindow/PlayWindowEvent.h"
#include "OrkaPlayWindow/Playback/PlaybackMenuManager.h"
#include "OrkaPlayWindow/controller/Playback/BasePlaybackController.h"
#include "OrkaPlayWindow/controller/Playback/PlaybackAbility.h"
#include "logical/Common/ElementStruct.h"

class QTimer;
class QWidget;

namespace orka6300 {
class ICamera;
}

namespace OrkaPlayWindow {

class CBaseCameraPlaybackController : public CBasePlaybackController,
                                      public PlaybackLogical::CPlaybackObserver,
                                      public CPlaybackAbility,
                                      public CPlaybackPermission
{
    Q_OBJECT

public:
    // The operation log types written here.
    enum LogType
    {
        LogPlaybackStarted = 802,
        LogPlaybackStopped = 803,
        LogSnapshot = 806,
        LogClipStarted = 807,
        LogClipSaved = 808,
    };

    explicit CBaseCameraPlaybackController(QWidget* parent);
    ~CBaseCameraPlaybackController() override;

    int GetPort() override;
    void RegisterDrawFun(PlaybackLogical::DrawFun fun, long user) override;
    // Only while playing.
    bool SetDisplayRegion(float x, float y, float w, float h) override;
    // Stops, unbinds, forgets the camera, clears the abilities and returns
    // the menu to its initial state.
    virtual void ResetPlayback();

    // Applies the initial state to the menu.
    void SetPlaybackMenu(CPlaybackMenuManager* menu);
    void SetDisplayWnd(QWidget* widget);
    QWidget* GetDisplayWnd() const { return m_pDisplayWnd; }
    CPlaybackMenuManager* GetPlaybackMenu() const { return m_pPlaybackMenu; }
    PlaybackLogical::CPlaybackCamera* GetPlayback() const { return m_pPlayback; }
    orka6300::ICamera* GetCamera() const { return m_pCamera; }
    orka6300::CameraStruct GetCameraInfo() const { return m_cameraInfo; }

    // Binds the camera and its files to the display window. An empty list
    // binds but returns false and leaves the menu in its initial state.
    bool SetParams(orka6300::ICamera* camera, const std::vector<PlaybackLogical::CPlaybackFile*>& files);
    bool StartSequencePlayback(std::int64_t time);
    bool StartReversePlayback(std::int64_t time);
    bool SetPlaybackTime(std::int64_t time);
    bool SetPlaybackByFile(unsigned int fileID);
    void StopPlayback();
    bool Pause(bool on);
    bool Fast();
    bool Slow();
    bool Normal();
    bool Frame();
    int SetSpeedTo(int speed);
    bool Snapshot();
    bool StartClips();
    void StopClips();
    bool OpenSound();
    bool CloseSound();
    bool SetVolume(unsigned short volume);
    bool RefreshPlay();
    bool GetPictureSize(unsigned int& width, unsigned int& height);
    bool DisplayOnAnotherWindow(QWidget* widget, bool flag);

    bool IsEnable() const;
    bool IsSequencePlayback() const;
    bool IsReversePlayback() const;
    bool IsPlaying() const { return IsSequencePlayback() || IsReversePlayback(); }
    bool IsPause() const;
    bool IsFrame() const;
    bool IsClips() const;
    bool IsOpenSound() const;
    bool IsSynchronize() const;
    std::int64_t GetOSDTime() const;
    int GetPlaybackSpeed() const;
    unsigned short GetVolume() const;
    int GetStreamHandle() const;
    std::string GetLastSnapshotPath() const;
    bool IsSoundActionEnabled() const;
    // The display window's wait state: a busy cursor over it while a search
    // or the opening of a file is under way.
    void SetWaiting(bool waiting);

    // CPlaybackObserver, on an engine thread: only copies and emits.
    void Update(const PlaybackLogical::PlaybackNotice& notice) override;

signals:
    void SignalInitPlayState();
    void SignalReadyPlayState();
    void SignalPlaybackStarted();
    void SignalSwitchFile();
    void SignalPlaybackStopped();
    void SignalUpdateOSDTime(time_t tmTime);
    void SignalPlaySpeedChanged(int iSpeed);
    void SignalPlayNameChanged(const std::string& strName);
    void SignalSyncPause();
    void SignalCancelPause();
    void SignalSoundChanged(bool bOpen);
    void SignalSoundValueChanged(uint uValue);
    void SignalRecordChanged(bool bRecord);
    void SignalPictureSizeChanged();
    void SignalPlaybackEvent(const OrkaPlayWindow::CPlaybackRemoteEvent& event);

private slots:
    void OnPlaybackEvent(const OrkaPlayWindow::CPlaybackRemoteEvent& event);
    void OnTimerout();
    // The picker opens at the moment on screen, not the wall clock.
    void OnPrecisePositionOpening();

protected:
    // A derived destructor calls this first: the engine's notice thread may
    // otherwise call into the object while its derived parts are torn down.
    void StopEngineNotices();
    // The menu state operations, in the engine's play state.
    void InitPlayState();
    void ReadyPlayState();
    void PlayingState();
    void PausedState();
    void FrameState();
    void SyncPausedState();
    void StoppedState();
    void RestrictPlayActions();
    void RestorePlayActions();
    void UpdateSpeedActions();
    void UpdateTagActions();
    void RefreshPlayState();

    QWidget* Window();
    bool MayPlay();
    void ShowFailure(const QString& operation);
    // The engine's answer; a refusal shows the error box with the operation.
    bool Asked(bool done, const QString& operation);
    // Paused or stepping frames.
    void HeldState(bool stepping);
    void OnStopped(const CPlaybackRemoteEvent& event);
    void ResetCameraPlayback();
    void Visible(PlaybackMenuType type, bool visible);
    void Enabled(PlaybackMenuType type, bool enabled);

    PlaybackLogical::CPlaybackCamera* m_pPlayback = nullptr;
    QPointer<QWidget> m_pDisplayWnd;
    QPointer<CPlaybackMenuManager> m_pPlaybackMenu;
    orka6300::ICamera* m_pCamera = nullptr;
    orka6300::CameraStruct m_cameraInfo;
    QTimer* m_pOSDTimer = nullptr;
    // The camera of the start row written, until its stop row: each stop
    // notice of one playback (a reset or the end of a file may bring more
    // than one, after the camera was cleared) writes one row naming it.
    bool m_startLogged = false;
    orka6300::CameraStruct m_loggedCamera;
};

} // namespace OrkaPlayWindow
