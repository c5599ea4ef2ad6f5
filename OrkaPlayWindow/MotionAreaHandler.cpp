/*
 * Passes grid setup, cell states and mouse input to one motion grid and paints that grid's
 * overlay. The methods that touch the grid take m_mutex first, so calls from different threads see
 * it whole. The mutex is not recursive: code that already holds it must not call another of these
 * methods, or it would deadlock.
 */
#include "OrkaPlayWindow/MotionAreaHandler.h"

#include <QPainter>

#include "OrkaPlayWindow/EventAreaPaint.h"

using namespace OrkaPlayWindow::EventArea;

CMotionAreaHandler::CMotionAreaHandler(QObject* parent) : QObject(parent) {}

CMotionAreaHandler::~CMotionAreaHandler() = default;

void CMotionAreaHandler::SetGrid(const QRect& reference, int rows, int columns)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_grid.SetGrid(reference, rows, columns);
}

void CMotionAreaHandler::SetCells(const std::vector<bool>& cells)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_grid.SetCells(cells);
}

void CMotionAreaHandler::GetCells(std::vector<bool>& cells) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Copied out under the lock, so the caller's cells do not change with later edits of the grid.
    cells = m_grid.Cells();
}

void CMotionAreaHandler::SetAll(bool armed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_grid.SetAll(armed);
}

void CMotionAreaHandler::MousePress(int x, int y)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_grid.Press(QPoint(x, y));
}

void CMotionAreaHandler::MouseMove(int x, int y)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_grid.Move(QPoint(x, y));
}

void CMotionAreaHandler::MouseRelease(int x, int y)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_grid.Release(QPoint(x, y));
}

int CMotionAreaHandler::HitTest(int x, int y) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_grid.HitTest(QPoint(x, y));
}

void CMotionAreaHandler::Draw(QPainter* painter) const
{
    if (painter == nullptr)
        return;
    // The overlay is taken as a copy under the lock and painted after its release, so slow
    // painting does not hold up mouse input or cell updates.
    MotionOverlay overlay;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        overlay = OverlayOf(m_grid);
    }
    for (const QRect& cell : overlay.armed)
        PaintOutline(painter, cell, 1, m_penColor);
    // The rectangle being dragged is painted after the armed cells, so its outline and fill lie
    // over them.
    if (overlay.dragging) {
        PaintOutline(painter, overlay.drag, 1, m_penColor);
        PaintInside(painter, overlay.drag, m_brush.color());
    }
}
