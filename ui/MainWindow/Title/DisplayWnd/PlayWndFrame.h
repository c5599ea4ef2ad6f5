#pragma once

// CPlayWndFrame: the local video player's video surface. The player paints
// into it; a left-button drag over it selects a part of the picture for the
// player's digital zoom, drawn over the video by the player's draw callback.

#include "ui/MainWindow/State/LocalPlayerState.h"

#include <QFrame>
#include <QPen>

#include <mutex>

class QPainter;

class CPlayWndFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CPlayWndFrame(QWidget* parent = nullptr);

    void SetZoomMode(bool on);
    void SetRegionSize(const QSize& size);
    // Draws the running drag rectangle; called from the player's draw callback.
    void DrawSelection(QPainter* painter);
    QRect MapToRegion(int x, int y, int w, int h) const;

    QRect Region() const { return m_zoom.Region(); }

signals:
    void SignalEZoomCtrl(float left, float top, float right, float bottom);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The drag and region live on the GUI thread; the selection is copied
    // whole under the lock for the drawing side.
    LocalPlayer::FrameZoom m_zoom;
    mutable std::mutex m_selectionLock;
    LocalPlayer::Selection m_selection;
    QPen m_selectionPen;
};
