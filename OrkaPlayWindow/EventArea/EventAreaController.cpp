/*
 * Routes each call to the motion grid or the cover rectangle, depending on m_mode. The mode is
 * atomic because drawing may run on another thread, and each call loads it once, so a switch
 * halfway through cannot split a call between editors. The geometry from SetReference is the
 * exception: it goes to both.
 */
#include "OrkaPlayWindow/EventArea/EventAreaController.h"

#include <QWidget>

#include "OrkaPlayWindow/EventArea/CoverAreaHandler.h"
#include "OrkaPlayWindow/EventArea/MotionAreaHandler.h"

CEventAreaController::CEventAreaController(QWidget* areaWindow)
    : QObject(areaWindow), m_pMotion(new CMotionAreaHandler(areaWindow)), m_pCover(new CCoverAreaHandler(areaWindow))
{}

// Deletes nothing, because the editors belong to the window and not to this object.
CEventAreaController::~CEventAreaController() = default;

// Updates both editors whatever the mode, so the idle one already has the current geometry when
// SetMode switches to it.
void CEventAreaController::SetReference(const QRect& reference, int rows, int columns)
{
    m_pMotion->SetGrid(reference, rows, columns);
    m_pCover->SetReference(reference);
}

// Values other than 1 and 2 become ModeNone, so 7 is stored as 0. The choice is made before the
// single store, so a drawing thread never reads an unknown mode.
void CEventAreaController::SetMode(int mode) { m_mode = mode == ModeMotion || mode == ModeCover ? mode : ModeNone; }

void CEventAreaController::SelectAll(bool all)
{
    switch (m_mode.load()) {
    case ModeMotion:
        m_pMotion->SetAll(all);
        break;
    case ModeCover:
        m_pCover->SelectAll(all);
        break;
    default:
        break;
    }
}

void CEventAreaController::Draw(QPainter* painter) const
{
    switch (m_mode.load()) {
    case ModeMotion:
        m_pMotion->Draw(painter);
        break;
    case ModeCover:
        m_pCover->Draw(painter);
        break;
    default:
        break;
    }
}

void CEventAreaController::MousePress(int x, int y, Qt::CursorShape& cursor)
{
    switch (m_mode.load()) {
    case ModeMotion:
        // The motion editor takes no cursor argument, so the arrow is set here; otherwise a shape
        // set by the cover editor could remain.
        cursor = Qt::ArrowCursor;
        m_pMotion->MousePress(x, y);
        break;
    case ModeCover:
        m_pCover->MousePress(x, y, cursor);
        break;
    default:
        break;
    }
}

void CEventAreaController::MouseMove(int x, int y, Qt::CursorShape& cursor)
{
    switch (m_mode.load()) {
    case ModeMotion:
        cursor = Qt::ArrowCursor;
        m_pMotion->MouseMove(x, y);
        break;
    case ModeCover:
        m_pCover->MouseMove(x, y, cursor);
        break;
    default:
        break;
    }
}

void CEventAreaController::MouseRelease(int x, int y, Qt::CursorShape& cursor)
{
    switch (m_mode.load()) {
    case ModeMotion:
        cursor = Qt::ArrowCursor;
        m_pMotion->MouseRelease(x, y);
        break;
    case ModeCover:
        m_pCover->MouseRelease(x, y, cursor);
        break;
    default:
        break;
    }
}

void CEventAreaController::SetMotionCells(const std::vector<bool>& cells)
{
    if (m_mode.load() == ModeMotion)
        m_pMotion->SetCells(cells);
}

// Outside motion mode the vector is emptied, so old contents cannot pass for the current grid.
void CEventAreaController::GetMotionCells(std::vector<bool>& cells) const
{
    if (m_mode.load() == ModeMotion)
        m_pMotion->GetCells(cells);
    else
        cells.clear();
}

// Both corners belong to the rectangle: left 10 and right 19 give a width of 10.
void CEventAreaController::SetCoverRect(int left, int top, int right, int bottom)
{
    if (m_mode.load() == ModeCover)
        m_pCover->SetCoverRect(QRect(QPoint(left, top), QPoint(right, bottom)));
}

QRect CEventAreaController::GetCoverRect() const
{
    return m_mode.load() == ModeCover ? m_pCover->GetCoverRect() : QRect();
}

void CEventAreaController::ClearCoverRect()
{
    if (m_mode.load() == ModeCover)
        m_pCover->ClearCoverRect();
}
