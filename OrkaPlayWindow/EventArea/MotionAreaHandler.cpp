/*
 * Edits change the grid under the mutex and publish an overlay of the result before unlocking,
 * while Draw paints the latest overlay without taking that mutex. A frame thus shows a finished
 * edit, not a half-changed grid. Mouse positions are passed straight to the grid, which holds the
 * cell and drag logic.
 */
#include "OrkaPlayWindow/EventArea/MotionAreaHandler.h"

#include <QPainter>

#include "OrkaPlayWindow/EventArea/EventAreaPaint.h"

using namespace OrkaPlayWindow::EventArea;

CMotionAreaHandler::CMotionAreaHandler(QObject* parent) : QObject(parent) {}

CMotionAreaHandler::~CMotionAreaHandler() = default;

// Builds the overlay from the whole grid, not from the change; holding m_mutex also keeps the
// overlays in the order of the edits.
void CMotionAreaHandler::Publish() { m_snapshot.Publish(OverlayOf(m_grid)); }

void CMotionAreaHandler::SetGrid(const QRect& reference, int rows, int columns)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_grid.SetGrid(reference, rows, columns);
    Publish();
}

void CMotionAreaHandler::SetCells(const std::vector<bool>& cells)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_grid.SetCells(cells);
    Publish();
}

void CMotionAreaHandler::GetCells(std::vector<bool>& cells) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    cells = m_grid.Cells();
}

void CMotionAreaHandler::SetAll(bool armed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_grid.SetAll(armed);
    Publish();
}

void CMotionAreaHandler::MousePress(int x, int y)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_grid.Press(QPoint(x, y));
    Publish();
}

void CMotionAreaHandler::MouseMove(int x, int y)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_grid.Move(QPoint(x, y));
    // Hovering changes nothing a frame shows.
    if (m_grid.IsDragging())
        Publish();
}

void CMotionAreaHandler::MouseRelease(int x, int y)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_grid.Release(QPoint(x, y));
    Publish();
}

int CMotionAreaHandler::HitTest(int x, int y) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_grid.HitTest(QPoint(x, y));
}

// What Take returns is held until the painting statement ends, so an edit published meanwhile
// shows only in a later frame.
void CMotionAreaHandler::Draw(QPainter* painter) const
{
    if (painter == nullptr)
        return;
    // Only the pointer is taken under the lock; the painting runs outside it.
    PaintOverlay(painter, *m_snapshot.Take(), m_penColor, m_brush.color());
}
