/*
 * Guards one cover rectangle editor with a mutex so that edits, mouse input and drawing can come
 * from different threads. Setters and mouse calls pass their arguments on to m_area while holding
 * m_mutex, and m_area does the actual editing. Draw builds a fresh overlay from m_area for each
 * frame and paints it after the lock is released.
 */
#include "OrkaPlayWindow/CoverAreaHandler.h"

#include <QPainter>

#include "OrkaPlayWindow/EventAreaPaint.h"

using namespace OrkaPlayWindow::EventArea;

namespace {
const int kPenWidth = 2;
}

CCoverAreaHandler::CCoverAreaHandler(QObject* parent) : QObject(parent) {}

CCoverAreaHandler::~CCoverAreaHandler() = default;

void CCoverAreaHandler::SetReference(const QRect& reference)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_area.SetReference(reference);
}

void CCoverAreaHandler::SetCoverRect(const QRect& rect)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_area.SetCoverRect(rect);
}

void CCoverAreaHandler::SelectAll(bool all)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_area.SelectAll(all);
}

QRect CCoverAreaHandler::GetCoverRect() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_area.GetCoverRect();
}

void CCoverAreaHandler::ClearCoverRect()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_area.ClearCoverRect();
}

void CCoverAreaHandler::MousePress(int x, int y, Qt::CursorShape& cursor)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_area.Press(QPoint(x, y), cursor);
}

void CCoverAreaHandler::MouseMove(int x, int y, Qt::CursorShape& cursor)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_area.Move(QPoint(x, y), cursor);
}

void CCoverAreaHandler::MouseRelease(int x, int y, Qt::CursorShape& cursor)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_area.Release(QPoint(x, y), cursor);
}

void CCoverAreaHandler::Draw(QPainter* painter) const
{
    if (painter == nullptr)
        return;
    // Declared outside the locked block so that it outlives the lock. The painting below uses this
    // copy alone, so an edit made meanwhile shows up only in the next frame.
    CoverOverlay overlay;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        overlay = OverlayOf(m_area);
    }
    if (!overlay.shown)
        return;
    PaintOutline(painter, overlay.outline, kPenWidth, m_penColor);
    for (const QLine& line : overlay.hatch)
        PaintLine(painter, line, kPenWidth, m_penColor);
    // Handles come last so that their fill lies over the outline and the hatch.
    for (const QRect& handle : overlay.handles)
        PaintInside(painter, handle, m_handleBrush.color());
}
