#pragma once

// The hover tool bar of a stream play window: live buttons (snapshot,
// record, instant playback with its relay-time menu) or playback buttons,
// each tied to an action of the live-view menu or of the playback menu, so
// a button and its menu entry are one command with one enabled state, icon
// and text. A press on any button is reported (the window then selects
// itself); the button's action runs as usual.

#include "OrkaGUIToolkit/PlayWndToolBar.h"

class QMenu;
class QToolButton;
class CLiveViewMenuMgr;

namespace OrkaPlayWindow {
class CPlaybackMenuManager;
}

class CStreamPlayToolBar : public OrkaGUIToolkit::CPlayWndToolBar
{
    Q_OBJECT

public:
    // Either menu may be null: its buttons are then missing.
    CStreamPlayToolBar(CLiveViewMenuMgr* liveViewMenu, OrkaPlayWindow::CPlaybackMenuManager* playbackMenu,
                       QWidget* parent);
    ~CStreamPlayToolBar() override;

    // 0 the live buttons, 1 the playback buttons.
    void SetPlaybackMode(int mode);
    int GetPlaybackMode() const { return m_iMode; }

signals:
    void SignalToolButtonPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnShowPlaybackRelayMenu();

private:
    QToolButton* NewButton(QAction* action, const char* name);

    int m_iMode = 0;
    QToolButton* m_pSnapshotBtn = nullptr;
    QToolButton* m_pRecordBtn = nullptr;
    QToolButton* m_pPlaybackBtn = nullptr;
    QMenu* m_pRelayMenu = nullptr;
    QToolButton* m_pSequencePlayBtn = nullptr;
    QToolButton* m_pPauseBtn = nullptr;
    QToolButton* m_pStopBtn = nullptr;
    QToolButton* m_pSingleFrameBtn = nullptr;
    QToolButton* m_pPlaybackSnapshotBtn = nullptr;
    QToolButton* m_pPlaybackRecordBtn = nullptr;
    QToolButton* m_pPreviewBtn = nullptr;
};
