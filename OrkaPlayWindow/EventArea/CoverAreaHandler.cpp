/*
 * Lets a cover rectangle be edited while another thread paints it. Calls that change m_area do so
 * under m_mutex and then publish a new overlay before unlocking; a change that is not published
 * stays invisible until a later Publish. Draw works from the latest snapshot and does not touch
 * m_area.
 */
#include "OrkaPlayWindow/EventArea/CoverAreaHandler.h"

#include <QPainter>

#include "OrkaPlayWindow/EventArea/EventAreaPaint.h"

using namespace OrkaPlayWindow::EventArea;

CCoverAreaHandler::CCoverAreaHandler(QObject* parent) : QObject(parent) {}

CCoverAreaHandler::~CCoverAreaHandler() = default;

// The caller's lock keeps m_area still while OverlayOf reads it, and makes snapshots appear in the
// same order as the edits.
void CCoverAreaHandler::Publish() { m_snapshot.Publish(OverlayOf(m_area)); }

void CCoverAreaHandler::SetReference(const QRect& reference)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_area.SetReference(reference);
    Publish();
}

void CCoverAreaHandler::SetCoverRect(const QRect& rect)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_area.SetCoverRect(rect);
    Publish();
}

void CCoverAreaHandler::SelectAll(bool all)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_area.SelectAll(all);
    Publish();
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
    Publish();
}

void CCoverAreaHandler::MousePress(int x, int y, Qt::CursorShape& cursor)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_area.Press(QPoint(x, y), cursor);
    Publish();
}

void CCoverAreaHandler::MouseMove(int x, int y, Qt::CursorShape& cursor)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_area.Move(QPoint(x, y), cursor);
    // Hovering only changes the cursor.
    if (m_area.IsPressed())
        Publish();
}

void CCoverAreaHandler::MouseRelease(int x, int y, Qt::CursorShape& cursor)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_area.Release(QPoint(x, y), cursor);
    Publish();
}

// The shared pointer from Take lives until PaintOverlay returns, so an overlay replaced in the
// meantime stays valid for this frame.
void CCoverAreaHandler::Draw(QPainter* painter) const
{
    if (painter == nullptr)
        return;
    // Only the pointer is taken under the lock; the painting runs outside it.
    PaintOverlay(painter, *m_snapshot.Take(), m_penColor, m_handleBrush.color());
}
