/*
 * Does the geometry and mouse handling of two areas shown over video: a grid of cells armed in
 * blocks, and one cover rectangle that can be drawn, moved and resized. The reference rectangle
 * has to be set first, because cells, handles and drags are measured against it; then press, move
 * and release are fed in that order. The two OverlayOf functions turn the resulting state into
 * plain rectangles and lines for a painter.
 */
#include "OrkaPlayWindow/State/EventAreas.h"

#include <algorithm>

namespace OrkaPlayWindow {
namespace EventArea {

// The right() of an empty QRect lies below its left(), so the max keeps the upper bound from
// dropping under the lower one; such a reference yields its top-left point.
QPoint ClampPoint(const QRect& reference, const QPoint& point)
{
    return QPoint(qBound(reference.left(), point.x(), std::max(reference.left(), reference.right())),
                  qBound(reference.top(), point.y(), std::max(reference.top(), reference.bottom())));
}

// Motion grid

void MotionGrid::SetGrid(const QRect& reference, int rows, int columns)
{
    m_reference = reference;
    m_rows = std::max(rows, 0);
    m_columns = std::max(columns, 0);
    m_dragging = false;
    m_cells.clear();
    m_cellRects.clear();
    // The cell lists are already empty here, so HitTest returns -1 and no drag can start;
    // returning now also avoids dividing by zero.
    if (m_rows == 0 || m_columns == 0) {
        m_cellWidth = m_lastColumnWidth = m_cellHeight = m_lastRowHeight = 0;
        return;
    }
    // A width of 100 in 8 columns gives cells of 12 and a last column of 100 - 7 * 12 = 16. With
    // fewer pixels than columns the ordinary cells get width 0 and are never hit; the last column
    // takes the whole width.
    m_cellWidth = reference.width() / m_columns;
    m_lastColumnWidth = reference.width() - (m_columns - 1) * m_cellWidth;
    m_cellHeight = reference.height() / m_rows;
    m_lastRowHeight = reference.height() - (m_rows - 1) * m_cellHeight;
    const size_t count = static_cast<size_t>(m_rows) * static_cast<size_t>(m_columns);
    m_cells.assign(count, false);
    m_cellRects.resize(count);
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const int width = c == m_columns - 1 ? m_lastColumnWidth : m_cellWidth;
            const int height = r == m_rows - 1 ? m_lastRowHeight : m_cellHeight;
            m_cellRects[static_cast<size_t>(r * m_columns + c)] =
                QRect(reference.left() + c * m_cellWidth, reference.top() + r * m_cellHeight, width, height);
        }
    }
}

void MotionGrid::SetCells(const std::vector<bool>& cells)
{
    const size_t shared = std::min(cells.size(), m_cells.size());
    std::copy(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(shared), m_cells.begin());
    std::fill(m_cells.begin() + static_cast<std::ptrdiff_t>(shared), m_cells.end(), false);
}

void MotionGrid::SetAll(bool armed) { std::fill(m_cells.begin(), m_cells.end(), armed); }

int MotionGrid::HitTest(const QPoint& point) const
{
    for (size_t i = 0; i < m_cellRects.size(); ++i) {
        if (m_cellRects[i].contains(point))
            return static_cast<int>(i);
    }
    return -1;
}

// A press outside the cells changes nothing, so it starts no drag.
void MotionGrid::Press(const QPoint& point)
{
    if (HitTest(point) < 0)
        return;
    m_dragging = true;
    m_pressPoint = point;
    m_currentPoint = point;
}

// Runs without a drag too; OverlayOf reads the point only during a drag, and Press sets it anew.
void MotionGrid::Move(const QPoint& point)
{
    const QPoint clamped = ClampPoint(m_reference, point);
    if (HitTest(clamped) >= 0)
        m_currentPoint = clamped;
}

void MotionGrid::Release(const QPoint& point)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    const int a = HitTest(m_pressPoint);
    const int b = HitTest(ClampPoint(m_reference, point));
    if (a < 0 || b < 0)
        return;
    // The press cell alone decides the new state of the whole block. With 10 columns, a press on
    // cell 12 (row 1, column 2) and a release on cell 34 (row 3, column 4) set rows 1 to 3 of
    // columns 2 to 4, nine cells, to the opposite of cell 12.
    const bool armed = !m_cells[static_cast<size_t>(a)];
    const int rowFrom = std::min(a / m_columns, b / m_columns);
    const int rowTo = std::max(a / m_columns, b / m_columns);
    const int columnFrom = std::min(a % m_columns, b % m_columns);
    const int columnTo = std::max(a % m_columns, b % m_columns);
    for (int r = rowFrom; r <= rowTo; ++r) {
        for (int c = columnFrom; c <= columnTo; ++c)
            m_cells[static_cast<size_t>(r * m_columns + c)] = armed;
    }
}

QRect MotionGrid::DragRect() const { return CoverArea::NormalizedRect(m_pressPoint, m_currentPoint); }

MotionOverlay OverlayOf(const MotionGrid& grid)
{
    MotionOverlay overlay;
    const std::vector<bool>& cells = grid.Cells();
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i])
            overlay.armed.push_back(grid.CellRect(static_cast<int>(i)));
    }
    overlay.dragging = grid.IsDragging();
    if (overlay.dragging)
        overlay.drag = grid.DragRect();
    return overlay;
}

// Cover rectangle

bool CoverArea::IsUsableRect(const QRect& rect)
{
    return !rect.isNull() && !rect.isEmpty() && rect.isValid() && rect.left() < rect.right() &&
           rect.top() < rect.bottom();
}

// A rectangle wholly to one side collapses onto the edge: with a reference from x 0 to 99, one
// from 120 to 130 has both corners clamped to 99 and becomes null.
QRect CoverArea::ClampRect(const QRect& reference, const QRect& rect)
{
    const QPoint topLeft = ClampPoint(reference, rect.topLeft());
    const QPoint bottomRight = ClampPoint(reference, rect.bottomRight());
    if (topLeft.x() == bottomRight.x() || topLeft.y() == bottomRight.y())
        return QRect();
    return NormalizedRect(topLeft, bottomRight);
}

// Both corners belong to the result, so two equal points give a rectangle of one pixel, which
// IsUsableRect refuses.
QRect CoverArea::NormalizedRect(const QPoint& a, const QPoint& b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// Handles four apart lie opposite each other and share a cursor: 1 and 5 are top-left and
// bottom-right, 2 and 6 the middles of the top and bottom edges.
Qt::CursorShape CoverArea::HandleCursor(int handle)
{
    switch (handle) {
    case 1:
    case 5:
        return Qt::SizeFDiagCursor;
    case 2:
    case 6:
        return Qt::SizeVerCursor;
    case 3:
    case 7:
        return Qt::SizeBDiagCursor;
    case 4:
    case 8:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

std::vector<int> CoverArea::HatchOffsets(int extent)
{
    // For an extent of 40, n is 2 and 8 pixels remain, so the lines are at 16 and 32. For 39 only
    // 7 remain and the line at 32 is dropped. Below 8, n becomes -1 and there are no lines.
    int n = extent / 16;
    if (extent - 16 * n < 8)
        --n;
    std::vector<int> offsets;
    for (int i = 1; i <= n; ++i)
        offsets.push_back(16 * i);
    return offsets;
}

// Leaves the cover and the handles as they were; they are measured against the new reference only
// when the cover is next set, cleared or dragged.
void CoverArea::SetReference(const QRect& reference) { m_reference = reference; }

void CoverArea::SetCoverRect(const QRect& rect)
{
    if (rect.isNull()) {
        m_cover = QRect();
    } else {
        // The outer edges: one past the reference's last pixels.
        const QRect outer(m_reference.topLeft(), m_reference.bottomRight() + QPoint(1, 1));
        m_cover = NormalizedRect(ClampPoint(outer, rect.topLeft()), ClampPoint(outer, rect.bottomRight()));
    }
    UpdateHandles();
}

void CoverArea::SelectAll(bool all)
{
    m_cover = all ? m_reference : QRect();
    UpdateHandles();
}

void CoverArea::ClearCoverRect()
{
    m_cover = QRect();
    UpdateHandles();
}

// Must run after each change of m_cover, since HandleAt and the overlay read the stored
// rectangles.
void CoverArea::UpdateHandles()
{
    m_handles.fill(QRect());
    if (!IsUsableRect(m_cover))
        return;
    const QRect& r = m_cover;
    // The free space between the cover and each edge of the reference. With 4 or more pixels of
    // room a handle sits outside the cover; with less it slides inwards. For a cover whose left is
    // 10 in a reference starting at 0, leftX is 6; for a left of 0 it is 0. A cover ending one
    // past the reference has dr -1, which makes rightX r.right() - 5, still inside.
    const int dl = r.left() - m_reference.left();
    const int dr = m_reference.right() - r.right();
    const int dt = r.top() - m_reference.top();
    const int db = m_reference.bottom() - r.bottom();
    const int leftX = r.left() - std::min(kHandleSize, dl);
    const int rightX = r.right() + std::min(kHandleSize, dr) - kHandleSize;
    const int topY = r.top() - std::min(kHandleSize, dt);
    const int bottomY = r.bottom() + std::min(kHandleSize, db) - kHandleSize;
    // The 2 is half of kHandleSize and centres the handle: a cover from 10 to 50 is 41 wide, so
    // middleX is 28 and the handle spans 28 to 32.
    const int middleX = r.left() + r.width() / 2 - 2;
    const int middleY = r.top() + r.height() / 2 - 2;
    // This order defines the ids 1 to 8 on which HandleCursor and the switch in Move depend.
    const std::array<QPoint, kHandleCount> corners = {
        QPoint(leftX, topY),     QPoint(middleX, topY),    QPoint(rightX, topY),   QPoint(rightX, middleY),
        QPoint(rightX, bottomY), QPoint(middleX, bottomY), QPoint(leftX, bottomY), QPoint(leftX, middleY)};
    for (size_t i = 0; i < corners.size(); ++i) {
        const QPoint p1 = ClampPoint(m_reference, corners[i]);
        const QPoint p2 = ClampPoint(m_reference, corners[i] + QPoint(kHandleSize, kHandleSize));
        m_handles[i] = ClampRect(m_reference, NormalizedRect(p1, p2));
    }
}

// Ids are one above the array index so that 0 can mean no handle. Where handles of a small cover
// overlap, the lowest id wins.
int CoverArea::HandleAt(const QPoint& point) const
{
    for (size_t i = 0; i < m_handles.size(); ++i) {
        if (!m_handles[i].isNull() && m_handles[i].contains(point))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

void CoverArea::Press(const QPoint& point, Qt::CursorShape& cursor)
{
    if (!m_reference.contains(point))
        return;
    cursor = Qt::ArrowCursor;
    // Without a usable cover the press starts a new one, with both corners on the pressed point
    // until Move pulls the second away.
    if (!IsUsableRect(m_cover)) {
        m_drawingNew = true;
        m_pressed = true;
        m_lastPoint = point;
        m_firstCorner = m_secondCorner = point;
        return;
    }
    m_activeHandle = HandleAt(point);
    const bool inside = m_cover.contains(point);
    if (m_activeHandle != 0)
        cursor = HandleCursor(m_activeHandle);
    else if (inside)
        cursor = Qt::ClosedHandCursor;
    // While a usable cover exists, a press away from it and its handles is ignored; it does not
    // start a second rectangle.
    if (m_activeHandle == 0 && !inside)
        return;
    m_pressed = true;
    m_lastPoint = point;
    m_firstCorner = m_cover.topLeft();
    m_secondCorner = m_cover.bottomRight();
}

void CoverArea::Move(const QPoint& point, Qt::CursorShape& cursor)
{
    // The handle is looked up only while the button is up, so a drag keeps its handle even when
    // the pointer leaves it.
    if (!m_pressed)
        m_activeHandle = HandleAt(point);
    if (m_activeHandle != 0)
        cursor = HandleCursor(m_activeHandle);
    else if (m_cover.contains(point))
        cursor = m_pressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
    else
        cursor = Qt::ArrowCursor;
    if (!m_pressed)
        return;
    m_currentPoint = ClampPoint(m_reference, point);
    if (m_drawingNew) {
        m_secondCorner = m_currentPoint;
    } else {
        // Steps are taken from the last clamped point, so motion outside the reference adds
        // nothing: with a right edge of 99, going from 90 to 130 gives 9, and on to 140 gives 0.
        int dx = m_currentPoint.x() - m_lastPoint.x();
        int dy = m_currentPoint.y() - m_lastPoint.y();
        switch (m_activeHandle) {
        // A cover from 60 to 90 in a reference from 0 to 99 moves at most 9 to the right. The
        // outer min and max with 0 keep a cover that already ends one past the edge from being
        // pushed backwards.
        case 0:
            // The whole rectangle moves, stopped at the reference's edges.
            dx = dx < 0 ? std::min(0, std::max(dx, m_reference.left() - m_cover.left()))
                        : std::max(0, std::min(dx, m_reference.right() - m_cover.right()));
            dy = dy < 0 ? std::min(0, std::max(dy, m_reference.top() - m_cover.top()))
                        : std::max(0, std::min(dy, m_reference.bottom() - m_cover.bottom()));
            m_firstCorner += QPoint(dx, dy);
            m_secondCorner += QPoint(dx, dy);
            break;
        // The first corner starts as left and top, the second as right and bottom. They are not
        // sorted again during a drag, so the grabbed handle keeps moving the same corner after
        // crossing the opposite edge.
        case 1:
            m_firstCorner += QPoint(dx, dy);
            break;
        case 2:
            m_firstCorner.ry() += dy;
            break;
        case 3:
            m_firstCorner.ry() += dy;
            m_secondCorner.rx() += dx;
            break;
        case 4:
            m_secondCorner.rx() += dx;
            break;
        case 5:
            m_secondCorner += QPoint(dx, dy);
            break;
        case 6:
            m_secondCorner.ry() += dy;
            break;
        case 7:
            m_firstCorner.rx() += dx;
            m_secondCorner.ry() += dy;
            break;
        case 8:
            m_firstCorner.rx() += dx;
            break;
        default:
            break;
        }
        // Not applied to a move of the whole rectangle, whose steps are already limited; clamping
        // there could change its size.
        if (m_activeHandle != 0) {
            m_firstCorner = ClampPoint(m_reference, m_firstCorner);
            m_secondCorner = ClampPoint(m_reference, m_secondCorner);
        }
    }
    // A handle dragged past the opposite edge turns the rectangle over.
    m_cover = NormalizedRect(m_firstCorner, m_secondCorner);
    UpdateHandles();
    m_lastPoint = m_currentPoint;
}

// The cover stays as the last Move left it; the release point only selects the handle and the
// cursor.
void CoverArea::Release(const QPoint& point, Qt::CursorShape& cursor)
{
    m_drawingNew = false;
    m_pressed = false;
    m_firstCorner = m_secondCorner = QPoint(0, 0);
    m_activeHandle = HandleAt(point);
    if (m_activeHandle != 0)
        cursor = HandleCursor(m_activeHandle);
    else if (m_cover.contains(point))
        cursor = Qt::ClosedHandCursor;
    else
        cursor = Qt::ArrowCursor;
}

CoverOverlay OverlayOf(const CoverArea& area)
{
    CoverOverlay overlay;
    const QRect& r = area.GetCoverRect();
    if (!CoverArea::IsUsableRect(r))
        return overlay;
    overlay.shown = true;
    overlay.outline = r;
    for (int dy : CoverArea::HatchOffsets(r.height()))
        overlay.hatch.emplace_back(r.left(), r.top() + dy, r.right(), r.top() + dy);
    for (int dx : CoverArea::HatchOffsets(r.width()))
        overlay.hatch.emplace_back(r.left() + dx, r.top(), r.left() + dx, r.bottom());
    if (!area.IsDrawingNew()) {
        for (int id = 1; id <= CoverArea::kHandleCount; ++id) {
            if (!area.Handle(id).isNull())
                overlay.handles.push_back(area.Handle(id));
        }
    }
    return overlay;
}

} // namespace EventArea
} // namespace OrkaPlayWindow
