/*
 * Turns mouse input on a play window into PTZ commands, digital zoom regions or 3D positioning
 * frames, depending on the one mode that is active. SetMode is the single place where the mode
 * changes; it undoes the old mode before it sets up the new one. In PTZ mode the sector under the
 * mouse picks the command, while the other two modes drag a rectangle from press to release, which
 * DrawSelection paints meanwhile. The drag's corners and flag are read and written under
 * m_dragMutex; the remaining state has no lock.
 */
#include "OrkaPlayWindow/ptz/OnScreenPtzController.h"
#include "Base/QtMetaType.h"

#include <QPainter>
#include <QPixmap>

#include "OrkaPlayWindow/LiveView/LiveViewMenuMgr.h"
#include "OrkaPlayWindow/State/PtzRules.h"
#include "pictures/PTZ.h"

using namespace OrkaPlayWindow;

namespace {

const char kPtzImages[] = ":/Orka6300/PTZ/Images/Public/Component/PTZ/";

// A hot spot of -1 lets Qt use the centre of the pixmap.
QCursor CursorOf(const char* name, int hotX = -1, int hotY = -1)
{
    return QCursor(QPixmap(QString::fromLatin1(kPtzImages) + QLatin1String(name)), hotX, hotY);
}

} // namespace

COnScreenPtzController::COnScreenPtzController(QObject* playWindow, CLiveViewMenuMgr* menu)
    : QObject(playWindow), m_playWindow(playWindow), m_menu(menu), m_thinPen(QColor(172, 168, 168), 1, Qt::SolidLine),
      m_widePen(QColor(169, 172, 172), 2, Qt::SolidLine)
{
    // Lets SignalOnScreenPtzCtrl be queued to another thread with its enum argument.
    Base::RegisterMetaType<CPTZControlWnd::PtzControlType>("CPTZControlWnd::PtzControlType");
    if (m_menu != nullptr) {
        m_menu->SetWindowPtzState(false);
        m_menu->SetZoomState(false);
    }
}

COnScreenPtzController::~COnScreenPtzController() = default;

void COnScreenPtzController::SetPTZControlWnd(CPTZControlWnd* panel)
{
    // The former panel is cut off first, so that closing it later can no longer end a mode of this
    // window. Null is allowed and leaves no panel connected.
    if (m_panel != nullptr) {
        disconnect(m_panel, &CPTZControlWnd::SignalPTZWndClosed, this, &COnScreenPtzController::OnPTZCtrlWndClose);
        disconnect(m_panel, &CPTZControlWnd::SignalOpen3DPos, this, &COnScreenPtzController::On3DPositionChange);
    }
    m_panel = panel;
    if (m_panel != nullptr) {
        connect(m_panel, &CPTZControlWnd::SignalPTZWndClosed, this, &COnScreenPtzController::OnPTZCtrlWndClose);
        connect(m_panel, &CPTZControlWnd::SignalOpen3DPos, this, &COnScreenPtzController::On3DPositionChange);
    }
}

void COnScreenPtzController::SetDisplayRect(const QRect& rect) { m_displayRect = rect; }

// Decides only whether a press is accepted; sectors, drags and zoom regions are all computed from
// the display rectangle.
void COnScreenPtzController::SetPictureRect(const QRect& rect) { m_pictureRect = rect; }

bool COnScreenPtzController::IsDrawing() const
{
    std::lock_guard<std::mutex> lock(m_dragMutex);
    return m_drawing;
}

void COnScreenPtzController::SetDrawing(bool drawing)
{
    std::lock_guard<std::mutex> lock(m_dragMutex);
    m_drawing = drawing;
}

void COnScreenPtzController::SetCorners(const QPoint& first, const QPoint& second)
{
    // Both corners change under one lock, so DrawSelection cannot paint a new corner with an old
    // one.
    std::lock_guard<std::mutex> lock(m_dragMutex);
    m_first = first;
    m_second = second;
}

QCursor COnScreenPtzController::CursorFor(int mode, int sector)
{
    switch (mode) {
    case OnScreenModePtz:
        switch (sector) {
        case Ptz::ControlAutoPan:
            return CursorOf("PtzAutoCursor.png");
        case Ptz::ControlUp:
            return CursorOf("PtzUpCursor.png");
        case Ptz::ControlUpRight:
            return CursorOf("PtzUpRightCursor.png");
        case Ptz::ControlRight:
            return CursorOf("PtzRightCursor.png");
        case Ptz::ControlDownRight:
            return CursorOf("PtzDownRightCursor.png");
        case Ptz::ControlDown:
            return CursorOf("PtzDownCursor.png");
        case Ptz::ControlDownLeft:
            return CursorOf("PtzDownLeftCursor.png");
        case Ptz::ControlLeft:
            return CursorOf("PtzLeftCursor.png");
        // Covers up-left and also every value that is not listed above.
        default:
            return CursorOf("PtzUpLeftCursor.png");
        }
    case OnScreenModeEZoom:
        return CursorOf("EZoom.png", 11, 11);
    case OnScreenMode3D:
        return CursorOf("3DPosition.png", 14, 14);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

bool COnScreenPtzController::OnMousePress(const QPoint& pos, QCursor& cursor)
{
    if (m_mode == OnScreenModeNone)
        return false;
    // The last drag is dropped before the press is judged, so a refused press leaves nothing for
    // the release to finish.
    SetDrawing(false);
    SetCorners(QPoint(), QPoint());
    const QPoint q = Ptz::Clamp(m_displayRect, pos);
    if (!m_pictureRect.contains(q))
        return false;
    if (m_mode == OnScreenModeEZoom || m_mode == OnScreenMode3D) {
        cursor = CursorFor(m_mode, m_sector);
        SetCorners(q, q);
        SetDrawing(true);
        return true;
    }
    m_sector = Ptz::SectorAt(m_displayRect, q);
    // The sector is cast straight to the panel's enum, so the two sets of values must stay in
    // step; the range test keeps other values out. The flag is false for a movement command and
    // true for the stop sent on release.
    if (m_sector >= Ptz::ControlAutoPan && m_sector <= Ptz::ControlUpLeft)
        emit SignalOnScreenPtzCtrl(static_cast<CPTZControlWnd::PtzControlType>(m_sector), false);
    m_pressed = true;
    cursor = CursorFor(m_mode, m_sector);
    return true;
}

bool COnScreenPtzController::OnMouseMove(const QPoint& pos, QCursor& cursor)
{
    if (m_mode == OnScreenModeNone)
        return false;
    const QPoint q = Ptz::Clamp(m_displayRect, pos);
    if (m_mode == OnScreenModeEZoom || m_mode == OnScreenMode3D) {
        cursor = CursorFor(m_mode, m_sector);
        std::lock_guard<std::mutex> lock(m_dragMutex);
        // Written even when no button is down; the corner counts only while m_drawing is set.
        m_second = q;
        return true;
    }
    const int sector = Ptz::SectorAt(m_displayRect, q);
    // A command goes out only when the mouse enters another sector, so holding the button still
    // sends no repeats. Without a press only the cursor follows.
    if (sector != m_sector) {
        m_sector = sector;
        if (m_pressed)
            emit SignalOnScreenPtzCtrl(static_cast<CPTZControlWnd::PtzControlType>(m_sector), false);
    }
    cursor = CursorFor(m_mode, m_sector);
    return true;
}

void COnScreenPtzController::OnMouseHover(const QPoint& pos, QCursor& cursor)
{
    if (m_mode == OnScreenModePtz)
        m_sector = Ptz::SectorAt(m_displayRect, pos);
    cursor = CursorFor(m_mode, m_sector);
}

// A release with nothing drawn (its press was refused) ends no drag.
bool COnScreenPtzController::EndDrag(QPoint& first, QPoint& second)
{
    // Testing and clearing the flag under the same lock ends a drag exactly once. The corners are
    // copied out, so the signals that follow are emitted without holding the lock.
    std::lock_guard<std::mutex> lock(m_dragMutex);
    if (!m_drawing)
        return false;
    m_drawing = false;
    first = m_first;
    second = m_second;
    return true;
}

void COnScreenPtzController::EmitWholePicture() { emit SignalEZoomCtrl(1, 1, 0, 0); }

bool COnScreenPtzController::OnMouseRelease(const QPoint& pos)
{
    switch (m_mode) {
    case OnScreenModePtz:
        m_pressed = false;
        m_sector = Ptz::SectorAt(m_displayRect, Ptz::Clamp(m_displayRect, pos));
        // The sector at release decides, not the one pressed. Released on the auto pan sector, no
        // stop is sent; one goes out when LeaveMode leaves PTZ mode.
        if (m_sector != Ptz::ControlAutoPan)
            emit SignalOnScreenPtzCtrl(CPTZControlWnd::PtzUp, true);
        return true;
    case OnScreenMode3D: {
        QPoint first;
        QPoint second;
        if (!EndDrag(first, second))
            return true;
        Ptz::Frame3D frame;
        // When the corners give no valid frame nothing is emitted, but the drag is already over.
        if (!Ptz::To3DFrame(m_displayRect, first, second, frame))
            return false;
        emit Signal3DPosition(frame.xTop, frame.yTop, frame.xBottom, frame.yBottom);
        return true;
    }
    case OnScreenModeEZoom: {
        QPoint first;
        QPoint second;
        if (!EndDrag(first, second))
            return true;
        // Only a drag to the right and down zooms in, for example (100,80) to (300,200). The
        // reverse drag, a straight line or a plain click returns to the whole picture.
        if (first.x() < second.x() && first.y() < second.y()) {
            // The drag is mapped through the present zoom rectangle, so a second drag zooms
            // further into what is already enlarged.
            m_zoomRect = Ptz::MapToZoomRect(m_zoomRect, m_displayRect, first, second);
            const Ptz::Region r = Ptz::RegionOf(m_zoomRect, m_displayRect);
            emit SignalEZoomCtrl(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                                 static_cast<float>(r.bottom));
        } else {
            m_zoomRect = m_displayRect;
            EmitWholePicture();
        }
        return true;
    }
    default:
        return false;
    }
}

void COnScreenPtzController::EnterMode(int mode)
{
    switch (mode) {
    case OnScreenModePtz:
        if (m_menu != nullptr)
            m_menu->SetWindowPtzState(true);
        break;
    case OnScreenModeEZoom:
        if (m_menu != nullptr)
            m_menu->SetZoomState(true);
        break;
    case OnScreenMode3D:
        if (m_panel != nullptr)
            m_panel->Set3DMode(true);
        break;
    default:
        break;
    }
}

void COnScreenPtzController::LeaveMode(int mode)
{
    switch (mode) {
    case OnScreenModePtz:
        if (m_menu != nullptr)
            m_menu->SetWindowPtzState(false);
        m_pressed = false;
        // Sent whether or not the button is down, so an auto pan started earlier also gets its
        // stop.
        emit SignalOnScreenPtzCtrl(CPTZControlWnd::PtzUp, true);
        emit SignalRestoreMouseCursor();
        break;
    case OnScreenModeEZoom:
        if (m_menu != nullptr)
            m_menu->SetZoomState(false);
        // The kept rectangle and the picture shown are reset together; otherwise the next zoom
        // would be computed from a region no longer on screen.
        m_zoomRect = m_displayRect;
        EmitWholePicture();
        emit SignalRestoreMouseCursor();
        break;
    case OnScreenMode3D:
        if (m_panel != nullptr)
            m_panel->Set3DMode(false);
        emit SignalRestoreMouseCursor();
        break;
    default:
        break;
    }
}

void COnScreenPtzController::SetMode(int mode, bool on)
{
    if (on && mode == m_mode)
        return;
    // With `on` false the current mode is left whatever `mode` says, so a caller that means one
    // mode must compare it with m_mode first, as On3DPositionChange does. Leaving comes first so
    // that the old mode's stop or reset goes out before the new mode starts.
    LeaveMode(m_mode);
    m_mode = on ? mode : OnScreenModeNone;
    EnterMode(m_mode);
    m_zoomRect = m_displayRect;
}

void COnScreenPtzController::OnPTZCtrlWndClose()
{
    // Digital zoom survives the closing, as it does not use the panel. Passing OnScreenModeNone
    // with true gets past the early return, leaves the old mode and enters nothing.
    if (m_mode == OnScreenModePtz || m_mode == OnScreenMode3D)
        SetMode(OnScreenModeNone, true);
}

void COnScreenPtzController::On3DPositionChange(bool on)
{
    if (on) {
        SetMode(OnScreenMode3D, true);
    } else if (m_mode == OnScreenMode3D) {
        SetMode(OnScreenMode3D, false);
        // Drops a drag that was still open, so its rectangle is no longer painted and a late
        // release ends nothing.
        SetDrawing(false);
    }
}

void COnScreenPtzController::DrawSelection(QPainter* painter)
{
    if (painter == nullptr)
        return;
    QPoint first;
    QPoint second;
    {
        std::lock_guard<std::mutex> lock(m_dragMutex);
        // Equal corners mean a press without movement, which has no rectangle to show. The corners
        // are copied so that painting runs without the lock.
        if (!m_drawing || m_first == m_second)
            return;
        first = m_first;
        second = m_second;
    }
    painter->save();
    // The two sides that meet at the first corner are thin, the two at the moving corner wide.
    // Saving and restoring gives the caller its own pen back.
    painter->setPen(m_thinPen);
    painter->drawLine(first.x(), first.y(), first.x(), second.y());
    painter->drawLine(first.x(), first.y(), second.x(), first.y());
    painter->setPen(m_widePen);
    painter->drawLine(second.x(), second.y(), second.x(), first.y());
    painter->drawLine(second.x(), second.y(), first.x(), second.y());
    painter->restore();
}
