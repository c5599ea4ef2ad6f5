#pragma once

// CBasePlayWnd: the dialog that plays a clip file saved on the local disk,
// with pause, speed ladder, frame steps, position, sound, snapshot, digital
// zoom, two window sizes and full screen. The local-file player paints into
// the play frame and reports through the observer; every reaction runs on
// the GUI thread.

#include "MultimediaComm/PlayLocalFile.h"
#include "OrkaGUIToolkit/BaseDialog.h"
#include "ui/MainWindow/State/LocalPlayerState.h"

#include "Base/QtMetaType.h"
#include <QPoint>
#include <QTime>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class QMimeData;
class QTimer;
namespace OrkaGUIToolkit {
class CToolButton;
}
namespace Ui {
class CBasePlayerClass;
}

using StateType = MultimediaComm::StateType;
ORKA_DECLARE_METATYPE(MultimediaComm::StateType)

bool IsMp4FileDrop(const QMimeData* data);

class CBasePlayWnd : public OrkaGUIToolkit::CBaseDialog, public MultimediaComm::CPlayLocalFileObserver
{
    Q_OBJECT

public:
    static constexpr std::uint32_t kNoCamera = 0xFFFFFFFFu;

    CBasePlayWnd(QWidget* parent, bool allowOpenFile);
    ~CBasePlayWnd() override;

    void SetCameraID(std::uint32_t cameraID) { m_nCameraID = cameraID; }
    // A refused path (empty, or 256 bytes and more) empties the stored path,
    // so that the next start reports the failure instead of playing the
    // previous clip against the new camera.
    void AssignBoundedPath(const std::string& path);
    void SetFilePath(const QString& path);
    // Plays the clip of a log row at 4CIF size in the player under `window`,
    // made there the first time (the log table's clip player).
    static CBasePlayWnd* PlayLogClip(QWidget* window, int cameraId, const std::string& filePath);
    // The program's one player, which the title bar and the Tools menu open:
    // made under `window` the first time and again once the one before went
    // with its window; shown.
    static CBasePlayWnd* ShowProgramPlayer(QWidget* window);

    // For tests and callers that look.
    const std::string& FilePath() const { return m_strFilePath; }
    std::uint32_t CameraID() const { return m_nCameraID; }
    int SizeMode() const { return m_nSizeMode; }
    bool IsZoomOn() const { return m_bZoom; }
    QPoint NormalPos() const { return m_ptNormalPos; }
    const LocalPlayer::PlayerLook& Look() const { return m_look; }
    MultimediaComm::CPlayLocalFile& Player() { return m_player; }

    // CPlayLocalFileObserver
    void NotifyPlayState(MultimediaComm::StateType state) override;

public slots:
    void reject() override;
    int OnStartPlay();
    void On4CifBtnClicked();
    void OnEZoom(float left, float top, float right, float bottom);

signals:
    void SignalStateChanged(StateType state);
    void SignalStateStopPlay();
    int SignalFilePlayEnd();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void OnShowMax();
    void OnShowNormal();
    void OnSpeedSlow(int steps);
    void OnSpeedFast(int steps);
    int OnStopPlay();
    int OnFast();
    int OnSlow();
    int OnFrame();
    int OnNormal();
    int OnPause();
    int OnSnapshot();
    void OnCifBtnClicked();
    void OpenFile();
    int OnEnableZoom();
    int OnTimer();
    int OnMousePressSlider(int pos);
    int SliderChanged(int pos);
    void OnStateStopPlayEvent();
    void OnStateChanged(StateType state);
    void OnVolumeChanged(int value);
    void OnOpenVolumeStateChanged(bool open);

private:
    // Stops, switches zoom off, forgets the file and returns to CIF size.
    void ForgetOnClose();
    void UpdateTitleButtons(bool maximised);
    void SetSizeMode(int mode);
    void ApplyLook(const LocalPlayer::PlayerLook& look);
    void EnableStopButton(bool on);
    void EnableSpeedButton(bool on);
    void EnableFrameButton(bool on);
    void EnableSnapshotButton(bool on);
    void EnableVolumeButton(bool on);
    void EnableZoomButton(bool on);
    void WritePlaybackLog(int logType);
    void SetSizeButtonPicture(OrkaGUIToolkit::CToolButton* button, const QString& picture);
    static void DrawCallback(long port, QPainter* painter, long user);

    std::unique_ptr<Ui::CBasePlayerClass> m_ui;
    MultimediaComm::CPlayLocalFile m_player;
    std::uint32_t m_nCameraID = kNoCamera;
    std::string m_strFilePath;
    bool m_pathRefused = false;
    QTime m_timeTotal;
    OrkaGUIToolkit::CToolButton* m_pBtnCIF = nullptr;
    OrkaGUIToolkit::CToolButton* m_pBtn4CIF = nullptr;
    OrkaGUIToolkit::CToolButton* m_pMaxBtn = nullptr;
    OrkaGUIToolkit::CToolButton* m_pNormalBtn = nullptr;
    int m_nSizeMode = 0;
    QPoint m_ptNormalPos;
    QTimer* m_pTimer = nullptr;
    // Read by the draw callback.
    std::atomic<bool> m_bZoom{false};
    LocalPlayer::PlayerLook m_look;
    std::int64_t m_lastSnapshotCounter = 0;
};
