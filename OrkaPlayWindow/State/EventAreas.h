#pragma once

// The detection areas the event pages draw on live video, as plain values:
// the motion grid (rows x columns cells over a reference rectangle, armed in
// blocks by press, drag and release) and the cover rectangle (one rectangle
// drawn, moved and resized by eight handles, kept inside the reference).
// Coordinates are the window's pixels; a QRect's right and bottom are its
// last pixels. Neither value is guarded: their owners lock around them.

#include <QLine>
#include <qnamespace.h>
#include <QPoint>
#include <QRect>

#include <array>
#include <vector>

namespace OrkaPlayWindow {
namespace EventArea {

// x into [left, right], y into [top, bottom] of the rectangle.
QPoint ClampPoint(const QRect& reference, const QPoint& point);

class MotionGrid
{
public:
    // Resets every cell to disarmed. The last row and column take the
    // remainder of the division; rows or columns under 1 give no cells.
    void SetGrid(const QRect& reference, int rows, int columns);
    const QRect& Reference() const { return m_reference; }
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    int CellWidth() const { return m_cellWidth; }
    int LastColumnWidth() const { return m_lastColumnWidth; }
    int CellHeight() const { return m_cellHeight; }
    int LastRowHeight() const { return m_lastRowHeight; }
    int CellCount() const { return static_cast<int>(m_cells.size()); }
    const QRect& CellRect(int index) const { return m_cellRects[static_cast<size_t>(index)]; }

    // Row-major; cells beyond the vector stay disarmed, values beyond the grid are ignored.
    void SetCells(const std::vector<bool>& cells);
    const std::vector<bool>& Cells() const { return m_cells; }
    void SetAll(bool armed);

    // The first cell, row-major, containing the point (edges included), or -1.
    int HitTest(const QPoint& point) const;

    // A press on a cell starts a drag; the release sets the block between
    // the press cell and the release cell (clamped into the reference) to
    // the opposite of the press cell's state.
    void Press(const QPoint& point);
    void Move(const QPoint& point);
    void Release(const QPoint& point);
    bool IsDragging() const { return m_dragging; }
    // The rectangle spanned by the press and the current point.
    QRect DragRect() const;

private:
    QRect m_reference;
    int m_rows = 0;
    int m_columns = 0;
    int m_cellWidth = 0;
    int m_lastColumnWidth = 0;
    int m_cellHeight = 0;
    int m_lastRowHeight = 0;
    QPoint m_pressPoint;
    QPoint m_currentPoint;
    bool m_dragging = false;
    std::vector<bool> m_cells;
    std::vector<QRect> m_cellRects;
};

// What a frame shows of the motion grid.
struct MotionOverlay
{
    std::vector<QRect> armed; // outlined
    bool dragging = false;
    QRect drag; // outlined, its inside filled
};
MotionOverlay OverlayOf(const MotionGrid& grid);

class CoverArea
{
public:
    static constexpr int kHandleCount = 8;
    static constexpr int kHandleSize = 4;

    // Not null, not empty, valid, left < right and top < bottom.
    static bool IsUsableRect(const QRect& rect);
    // Clamps both corners into the reference; null when they then share an x or a y.
    static QRect ClampRect(const QRect& reference, const QRect& rect);
    // Smaller coordinates top-left, larger bottom-right.
    static QRect NormalizedRect(const QPoint& a, const QPoint& b);
    // The cursor over a handle (1 to 8).
    static Qt::CursorShape HandleCursor(int handle);
    // The y (or x) offsets from the top (or left) of the hatch lines across a
    // rectangle of that height (or width): every 16 pixels, none within 8 of the far edge.
    static std::vector<int> HatchOffsets(int extent);

    void SetReference(const QRect& reference);
    const QRect& Reference() const { return m_reference; }
    // Clamped to the reference's outer edges (one past its right and bottom
    // pixels, where "All Area" puts them); handles recomputed.
    void SetCoverRect(const QRect& rect);
    // The whole reference, or none.
    void SelectAll(bool all);
    void ClearCoverRect();
    const QRect& GetCoverRect() const { return m_cover; }
    // Handle id 1 to 8, clockwise from the top-left corner; null without a usable rectangle.
    const QRect& Handle(int id) const { return m_handles[static_cast<size_t>(id - 1)]; }
    bool IsDrawingNew() const { return m_drawingNew; }
    bool IsPressed() const { return m_pressed; }
    int ActiveHandle() const { return m_activeHandle; }

    // The cursor is changed only where the event lands on something to show.
    void Press(const QPoint& point, Qt::CursorShape& cursor);
    void Move(const QPoint& point, Qt::CursorShape& cursor);
    void Release(const QPoint& point, Qt::CursorShape& cursor);

private:
    void UpdateHandles();
    int HandleAt(const QPoint& point) const;

    QRect m_reference;
    QRect m_cover;
    std::array<QRect, kHandleCount> m_handles;
    QPoint m_lastPoint;
    QPoint m_currentPoint;
    bool m_pressed = false;
    int m_activeHandle = 0;
    bool m_drawingNew = false;
    QPoint m_firstCorner;
    QPoint m_secondCorner;
};

// What a frame shows of the cover rectangle; nothing without a usable one.
struct CoverOverlay
{
    bool shown = false;
    QRect outline;
    std::vector<QLine> hatch;
    std::vector<QRect> handles; // filled inside; none while a new rectangle is drawn
};
CoverOverlay OverlayOf(const CoverArea& area);

} // namespace EventArea
} // namespace OrkaPlayWindow
