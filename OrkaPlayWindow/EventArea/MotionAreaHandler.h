#pragma once

// The motion detection grid editor of the event live view window: the
// operator arms or disarms blocks of cells by dragging over the video, and
// the armed cells (red outlines) and the block being dragged (outlined, filled
// green) are drawn into every frame through the engine's draw callback.
// The GUI thread edits while the draw callback reads: each edit publishes
// what a frame shows as a snapshot, and the draw side only takes the latest.

#include <QBrush>
#include <QColor>
#include <QObject>
#include <QRect>

#include <mutex>
#include <vector>

#include "OrkaPlayWindow/EventArea/EventAreaSnapshot.h"
#include "OrkaPlayWindow/State/EventAreas.h"

class QPainter;

class CMotionAreaHandler : public QObject
{
    Q_OBJECT

public:
    explicit CMotionAreaHandler(QObject* parent = nullptr);
    ~CMotionAreaHandler() override;

    // Disarms every cell.
    void SetGrid(const QRect& reference, int rows, int columns);
    void SetCells(const std::vector<bool>& cells);
    void GetCells(std::vector<bool>& cells) const;
    void SetAll(bool armed);
    void MousePress(int x, int y);
    void MouseMove(int x, int y);
    void MouseRelease(int x, int y);
    int HitTest(int x, int y) const;
    void Draw(QPainter* painter) const;

private:
    // Called with m_mutex held.
    void Publish();

    // Guards the grid between editing threads; the draw side never takes it.
    mutable std::mutex m_mutex;
    OrkaPlayWindow::EventArea::MotionGrid m_grid;
    OrkaPlayWindow::EventArea::OverlaySnapshot<OrkaPlayWindow::EventArea::MotionOverlay> m_snapshot;
    const QColor m_penColor{255, 0, 0};
    const QBrush m_brush{QColor(0, 255, 0)};
};
