#pragma once

// The cover rectangle editor of the event live view window: one rectangle
// drawn, moved and resized by its eight handles inside the reference, drawn
// into every frame (a red 2-pixel outline with a 16-pixel hatch and blue
// handles) through the engine's draw callback. The GUI thread edits while
// the draw callback reads: each edit publishes what a frame shows as a
// snapshot, and the draw side only takes the latest.

#include <QBrush>
#include <QColor>
#include <QObject>
#include <QRect>

#include <mutex>

#include "OrkaPlayWindow/EventArea/EventAreaSnapshot.h"
#include "OrkaPlayWindow/State/EventAreas.h"

class QPainter;

class CCoverAreaHandler : public QObject
{
    Q_OBJECT

public:
    explicit CCoverAreaHandler(QObject* parent = nullptr);
    ~CCoverAreaHandler() override;

    void SetReference(const QRect& reference);
    void SetCoverRect(const QRect& rect);
    void SelectAll(bool all);
    QRect GetCoverRect() const;
    void ClearCoverRect();
    void MousePress(int x, int y, Qt::CursorShape& cursor);
    void MouseMove(int x, int y, Qt::CursorShape& cursor);
    void MouseRelease(int x, int y, Qt::CursorShape& cursor);
    void Draw(QPainter* painter) const;

private:
    // Called with m_mutex held.
    void Publish();

    // Guards the area between editing threads; the draw side never takes it.
    mutable std::mutex m_mutex;
    OrkaPlayWindow::EventArea::CoverArea m_area;
    OrkaPlayWindow::EventArea::OverlaySnapshot<OrkaPlayWindow::EventArea::CoverOverlay> m_snapshot;
    const QColor m_penColor{255, 0, 0};
    const QBrush m_handleBrush{QColor(0, 0, 255)};
};
