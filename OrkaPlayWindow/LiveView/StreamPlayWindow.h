#pragma once

// One camera on screen: its live video with a state bar, an event tip for
// stream failures, a hover tool bar, a close button and a right-click menu,
// on-screen PTZ and electronic zoom on the picture, and, in the same place,
// instant playback of the camera's recent recordings. The window owns and
// wires its live view controller, both menus, the bars, the on-screen
// controller and (when playback is offered) the instant playback display;
// every child has the window as Qt parent. Its host hands it the two host
// interfaces (not owned) and clears them (ClearHostPlugins) before it
// deletes them. GUI thread only, but for the draw callback.
//
// The preview engine paints the live view widget in the widget's own paint
// events, so the widget keeps its updates on: where a stream starts or
// stops the window only switches the widget's look (LiveViewShowsBackground).

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QPointer>

#include <cstdint>

#include "OrkaPlayWindow/LiveView/LiveViewMenuMgr.h"
#include "OrkaPlayWindow/PlayWindowEvent.h"
#include "OrkaPlayWindow/Playback/PlaybackMenuManager.h"
#include "OrkaPlayWindow/controller/LiveView/LiveViewController.h"
#include "OrkaPlayWindow/ptz/PTZControlWnd.h"
#include "logical/Alarm/AlarmType.h"

class QAction;
class QLabel;
class QMimeData;
class QPainter;
class QPushButton;
class CLiveViewControllerPlugin;
class CLiveViewPlaybackPlugin;
class CLiveViewEventTip;
class COnScreenPtzController;
class CStreamPlayStateBar;
class CStreamPlayToolBar;

namespace OrkaPlayWindow {
class CInstantPlaybackDisplayWnd;
}

namespace orka6300 {
class ICamera;
}

// The preview engine's draw callback for the rubber band of electronic zoom
// and 3D positioning; `user` is the play window.
void DrawOverlayCallback(long port, QPainter* painter, long user);

class CStreamPlayWindow : public QFrame
{
    Q_OBJECT

public:
    // liveViewActions: CLiveViewMenuMgr::LiveViewActionType values offered
    // (8 brings instant playback); playbackMenus: PlaybackMenuType values.
    // The trailing int is the host's window index hint; it is not used.
    CStreamPlayWindow(const QList<int>& liveViewActions, const QList<int>& playbackMenus,
                      CLiveViewControllerPlugin* controllerPlugin, CLiveViewPlaybackPlugin* playbackPlugin,
                      QWidget* parent = nullptr, int unused = 1);
    ~CStreamPlayWindow() override;

    bool StartPreview(int cameraID, int streamType);
    // remember: keep the camera's id, so that its stop notice shows the
    // background even when another camera follows at once.
    void StopPreview(bool remember);
    bool IsPreview() const;
    orka6300::ICamera* GetPreviewCamera() const;
    // Previewing with a healthy stream.
    bool IsPTZAvailable() const;
    int GetOnScreenMode() const;
    void ClearHostPlugins();

    void SetCloseButtonEnabled(bool enabled);
    void SetSelectionEnabled(bool enabled);
    // The names the alarm preview and the event pages call.
    void SetCloseBtnEnabled(bool enabled) { SetCloseButtonEnabled(enabled); }
    void SetSelectedFrameEnabled(bool enabled) { SetSelectionEnabled(enabled); }

    void SetPTZControlWnd(CPTZControlWnd* panel);
    CPTZControlWnd* GetPTZControlWnd() const { return m_pPTZControlWnd; }
    void SetScaleType(int scaleType);
    int GetScaleType() const { return m_iScaleType; }
    QRect GetPictureRect() const;
    void SetDragSources(const QList<QWidget*>& sources);
    void SetRelayAction(QAction* action);

    // A layout host's place for the window: drops are taken only from play
    // windows of the same group, and carry the window's index.
    void SetDragGroup(int group) { m_iDragGroup = group; }
    int GetDragGroup() const { return m_iDragGroup; }
    void SetWindowIndex(int index) { m_iWindowIndex = index; }
    int GetWindowIndex() const { return m_iWindowIndex; }

    bool StartCycle(const std::vector<int>& cameraIDs, int streamType, unsigned int seconds);
    void StopCycle();
    std::vector<orka6300::ICamera*> GetCycleCameras() const;
    int GetCycleGroupID() const;
    bool IsZeroChannelZoomed();
    bool IsZeroChannelModeZero();

    void Select(bool selected);
    bool IsSelected() const { return m_bSelected; }
    bool IsInstantPlayback() const;
    // Whether the live view widget shows its background (no stream drawn).
    bool LiveViewShowsBackground() const { return m_bLiveViewBackground; }

    bool SendPtzCommand(int type, bool stop, int param, int speed);
    void SynchronizeTime();
    void ShowCameraState();
    void ShowCameraConfig();
    // A drag from that widget may be dropped here.
    bool IsAcceptedDragSource(QObject* source) const;

    // The parts, for hosts and tests.
    CLiveViewController* GetLiveViewController() const { return m_pLiveViewController; }
    CLiveViewMenuMgr* GetLiveViewMenuMgr() const { return m_pLiveViewMenuMgr; }
    OrkaPlayWindow::CPlaybackMenuManager* GetPlaybackMenuMgr() const { return m_pPlaybackMenuMgr; }
    OrkaPlayWindow::CInstantPlaybackDisplayWnd* GetInstantPlaybackWnd() const;
    CStreamPlayToolBar* GetToolBar() const { return m_pToolBar; }
    CStreamPlayStateBar* GetStateBar() const { return m_pStateBar; }
    CLiveViewEventTip* GetEventTip() const { return m_pLiveViewEventTip; }
    QLabel* GetLiveViewWidget() const { return m_pLiveViewWindow; }
    QPushButton* GetCloseButton() const { return m_pCloseBtn; }
    COnScreenPtzController* GetOnScreenPtzController() const { return m_pOnScreenPtzController; }

signals:
    void SignalPlayWindowSelected();
    void SignalPlayTypeChanged(bool instantPlayback);
    void SignalExchangePlayWindow(int fromIndex, int toIndex);
    void SignalDropEvent(QDropEvent* event);
    void SignalUpdateLiveViewState(const OrkaPlayWindow::CLiveViewEvent& event);
    void SignalUpdateSingalCycleState(CLiveViewController::CycleState state);
    void SignalUpdatePlaybackSoundState();
    void SignalLiveViewPlayWindowDoubleClick(int x, int y);
    void SignalShowStreamState(int cameraID);
    void SignalShowStreamConfig(int cameraID);
    void SignalPlayWindowEnableUpdateNeedChange(bool enable);
    // The operator stopped the preview ("Stop Preview" or the close button):
    // the window shows nothing until something is put in it again.
    void SignalPreviewClosed();

public slots:
    void OnLiveViewActionTriggered(CLiveViewMenuMgr::LiveViewActionType type, int value);
    void OnPlaybackMenu(const OrkaPlayWindow::PlaybackMenuParam& param);
    void OnCloseBtnClicked();
    void OnToolBarButtonPressed();
    void OnShowMenu(const QPoint& pos);
    void OnPtzControl(CPTZControlWnd::PtzControlType type, bool stop);
    void OnEZoomControl(float left, float top, float right, float bottom);
    void On3DPositionControl(int xTop, int yTop, int xBottom, int yBottom);
    void OnRestoreMouseCursor();
    void OnUpdateVoiceTalkState(bool on);
    void OnUpdateLiveViewState(const OrkaPlayWindow::CLiveViewEvent& event);
    void OnUpdateAlarmState(int channelID, orka6300::Alarm::AlarmType type, bool start);
    void OnPlaybackStopped();
    void OnPlaybackSoundOpened(bool open);
    void OnPlaybackSoundValueChanged(uint value);
    void OnPlaybackRecord(bool recording);
    void OnPlaybackSpeedChanged(int speed);
    void OnPlaybackResolutionChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // The drop of `data` dragged from `source` (the drop event's source);
    // whether it was taken. A drag between windows carries the source's index.
    bool Drop(QObject* source, const QMimeData* data, QDropEvent* event);
    // The drag data a window's drag carries.
    QMimeData* MakeDragData() const;

private:
    friend void DrawOverlayCallback(long port, QPainter* painter, long user);

    void SetSelectedStyle(bool selected);
    void ShowCloseButton(bool show);
    void SetLiveViewBackground(bool shown);
    void StartedReaction(orka6300::ICamera* camera);
    void StoppedReaction(orka6300::ICamera* camera);
    void ReconnectedReaction();
    void StreamFailedReaction(orka6300::ICamera* camera);
    void UpdateRecordIcon();
    void SwitchToInstantPlayback();
    void SwitchToLiveView();
    void LayoutPicture(bool live, bool playback);
    void UpdateOnScreenRects();
    bool IsShowToolBarOption() const;
    bool IsOnScreenCase() const;
    void TakeCursor(const QCursor& cursor);

    int m_iDragGroup = 0;
    int m_iWindowIndex = -1;
    bool m_bCloseButtonEnabled = true;
    bool m_bSelectionEnabled = true;
    QPushButton* m_pCloseBtn = nullptr;
    int m_iStoppedCameraID = -1;
    CStreamPlayStateBar* m_pStateBar = nullptr;
    CLiveViewEventTip* m_pLiveViewEventTip = nullptr;
    QWidget* m_pCurrentDisplay = nullptr;
    QLabel* m_pLiveViewWindow = nullptr;
    QPointer<OrkaPlayWindow::CInstantPlaybackDisplayWnd> m_pInstantPlaybackWnd;
    int m_iPictureWidth = 0;
    int m_iPictureHeight = 0;
    int m_iPictureX = 0;
    int m_iPictureY = 0;
    bool m_bSelected = false;
    int m_iScaleType = 0;
    bool m_bHasInstantPlayback = false;
    QPoint m_ptDragStart;
    QList<QPointer<QWidget>> m_listDragSources;
    int m_iPlaybackOffset = 0;
    QPointer<CLiveViewController> m_pLiveViewController;
    CLiveViewMenuMgr* m_pLiveViewMenuMgr = nullptr;
    OrkaPlayWindow::CPlaybackMenuManager* m_pPlaybackMenuMgr = nullptr;
    CStreamPlayToolBar* m_pToolBar = nullptr;
    COnScreenPtzController* m_pOnScreenPtzController = nullptr;
    QPointer<CPTZControlWnd> m_pPTZControlWnd;
    CLiveViewControllerPlugin* m_pControllerPlugin = nullptr;
    CLiveViewPlaybackPlugin* m_pPlaybackPlugin = nullptr;

    bool m_bLiveViewBackground = true;
    // A playback start or stop under way: the display's own stop notice
    // then changes nothing.
    bool m_bSwitching = false;
    bool m_bStartFailed = false;
};
