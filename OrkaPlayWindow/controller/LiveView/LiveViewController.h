#pragma once

// The live stream of one camera in one display widget, through the preview
// engine: the operator's rights, start and stop, stream type, recording,
// sound, voice talk, pictures (plain, printed, mailed), the draw callback
// and display region, cycle preview and a zero channel's zoom. Every engine
// notice becomes a CLiveViewEvent (SignalUpdateLiveViewState) and a GUI
// reaction: the live view actions' states (through the menu manager, when
// there is one), notices at the bottom right of the screen and operation
// logs. The actions follow the notices, not the calls: a started preview
// shows its actions when notice 0 arrives.
//
// Made by a play window with its menu manager, or by a page without one;
// GUI thread only, but for the engine's Update. Operations without a camera
// source, without preview or on an unknown camera return false and change
// nothing. Destruction stops what runs; no notice follows it.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

#include "OrkaPlayWindow/PlayWindowEvent.h"
#include "OrkaPlayWindow/State/StreamLostFlag.h"
#include "PreviewLogical/BasePreview.h"

class QWidget;
class CLiveViewMenuMgr;
class CLiveViewControllerPlugin;

namespace orka6300 {
class ICamera;
}

namespace OrkaPlayWindow {
class CPreviewCycleWrapper;
}

class CLiveViewController : public QObject, public PreviewLogical::CPreviewObserver
{
    Q_OBJECT

public:
    enum CycleState
    {
        CycleStopped = 0,
        CycleRunning = 1,
        CyclePaused = 2,
    };
    Q_ENUM(CycleState)

    // The operation log types written here.
    enum LogType
    {
        LogPreviewStarted = 200,
        LogPreviewStopped = 201,
        LogCycleStarted = 202,
        LogCyclePaused = 203,
        LogSnapshot = 204,
        LogRecordStarted = 205,
        LogRecordStopped = 206,
        LogCycleStopped = 207,
        LogCycleResumed = 208,
    };

    // parent: the play window (Qt parent, and parent of every dialog and
    // notice); display: the widget the video is drawn in; menuMgr may be
    // null; cameraSource turns camera ids into cameras. None is owned.
    CLiveViewController(QObject* parent, QWidget* display, CLiveViewMenuMgr* menuMgr,
                        CLiveViewControllerPlugin* cameraSource);
    ~CLiveViewController() override;

    // Checks the preview right (refused: "No preview privilege." after the
    // camera name), stops what runs, starts the camera (a zero channel on
    // its main stream) and writes log 200.
    bool StartPreview(int cameraID, int streamType);
    // Stops recording, sound and voice talk, then the cycle or the preview
    // (log 201). Also when the logged-in user's account is deleted.
    void StopPreview();
    bool IsPreview() const;
    // The bound camera while previewing, else null.
    orka6300::ICamera* GetPreviewCamera() const;
    // While cycling, the cycle's stream type; else the preview's.
    void SetStreamType(int streamType);
    // Only while previewing a camera.
    bool RegisterDrawFun(PreviewLogical::DrawFun fun, long user);
    bool SetDisplayRegion(float left, float top, float right, float bottom);
    bool RefreshPlay();
    bool Display(bool on);
    bool GetPictureSize(unsigned int& width, unsigned int& height);
    PreviewLogical::CPreviewICamera* GetPreviewEngine() const { return m_pPreview; }
    std::vector<orka6300::ICamera*> GetCycleCameras() const;
    // The stream is lost (no PTZ meanwhile).
    bool GetBlockFlag() const { return m_streamLost.IsSet(); }

    bool StartRecord();
    // Returns whether it was recording.
    bool StopRecord();
    bool IsRecord() const;
    bool OpenSound();
    void CloseSound();
    bool IsOpenSound() const;
    bool Snapshot();
    // A snapshot, then the print dialog with it (modal).
    bool PrintSnapshot();
    // A snapshot, then the send-mail dialog with it (modal); refused above
    // the mail size limit; asks for the e-mail settings when they are empty.
    bool EmailSnapshot();
    bool ToggleVoiceTalk();

    // Cycle preview of the cameras in this window; cameras without the
    // preview right are left out (with the refusal notice) and a cycle
    // without cameras is refused. Logs 202 for the group of the first
    // grouped camera.
    bool StartCycle(const std::vector<int>& cameraIDs, int streamType, unsigned int seconds);
    void StopCycle();
    bool ToggleCyclePause();
    bool IsCycle() const;
    bool IsCyclePaused() const;
    bool InsertCycleCamera(int cameraID, unsigned int index);
    bool TemporaryPreview(int cameraID, int streamType);
    bool IsCameraInCycle(int cameraID) const;
    // The camera leaves the window: its preview stops (no log) and it leaves
    // the cycle, which stops when no camera is left.
    void RemovePreviewCamera(int cameraID);

    // The previewed zero channel's zoom; false for any other camera.
    bool IsZeroChannelZoomed();
    bool IsZeroChannelModeZero();
    bool SetZeroChannelZoom(float x, float y, bool zoomIn);

    // CPreviewObserver: on the engine's thread.
    void Update(const PreviewLogical::PreviewStateInfo& info) override;

signals:
    void SignalUpdateLiveViewState(const OrkaPlayWindow::CLiveViewEvent& event);
    void SignalUpdateCycleState(CLiveViewController::CycleState state);
    void SignalUpdateVoiceTalkState(bool on);

public slots:
    void OnUpdateLiveViewState(const OrkaPlayWindow::CLiveViewEvent& event);
    void OnUpdateVoiceTalkState(int cameraID, bool on);
    void OnRecordSpaceNotEnough();

private:
    void OnPreviewStarted(orka6300::ICamera* camera);
    void OnPreviewStopped(orka6300::ICamera* camera);
    void UpdateZeroChannelActions(orka6300::ICamera* camera);
    void UpdateRecordAction();
    void SetRecordFinishFileState(const OrkaPlayWindow::CLiveViewEvent& event, orka6300::ICamera* camera);
    // A recording the volume's room ended early: the clip, why and what to do.
    static QString RecordCutShortText(const std::string& clip);
    // True once the picture is saved and listed; saved, when given, tells
    // whether the file was saved (the index may have refused it, told).
    bool SnapshotCamera(orka6300::ICamera* camera, bool* saved = nullptr);
    // The capture time of the last snapshot, from the picture index.
    QString LastSnapshotTime() const;
    // The camera of the id when the source knows it and its id is not -1.
    orka6300::ICamera* ValidCamera(int cameraID) const;
    // Checks the preview right silently; a refusal shows the notice.
    bool MayPreview(orka6300::ICamera* camera);
    orka6300::ICamera* GetCycleGroupCamera() const;
    void WriteCycleLog(int logType, orka6300::ICamera* groupCamera);
    // The previewed camera when it is a zero channel.
    orka6300::ICamera* GetPreviewZeroChannel() const;
    bool ReadZeroChannelZoom(bool& zoomed, bool& modeZero) const;
    // The display's native window, made when a preview first needs it: making one per
    // play window while the client starts costs a window-system round trip each.
    PreviewLogical::WindowHandle DisplayHandle();

    QPointer<QWidget> m_pParentWidget;
    QPointer<QWidget> m_pDisplayWidget;
    PreviewLogical::WindowHandle m_hWnd = 0;
    PreviewLogical::CPreviewICamera* m_pPreview = nullptr;
    OrkaPlayWindow::CPreviewCycleWrapper* m_pCycle = nullptr;
    OrkaPlayWindow::CStreamLostFlag m_streamLost;
    QPointer<CLiveViewMenuMgr> m_pMenuMgr;
    CLiveViewControllerPlugin* m_pCameraSource = nullptr;
    std::int64_t m_recordStartTime = 0;
};
