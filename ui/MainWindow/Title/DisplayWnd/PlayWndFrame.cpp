/*
 * Watches its own mouse events and turns a drag into a zoom region, reported through
 * SignalEZoomCtrl. m_zoom follows the drag; after a change its selection is copied into
 * m_selection under the lock. DrawSelection works from that copy and does not touch m_zoom, so it
 * can run on the player's drawing side.
 */
#include "ui/MainWindow/Title/DisplayWnd/PlayWndFrame.h"

#include "pictures/PTZ.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

CPlayWndFrame::CPlayWndFrame(QWidget* parent) : QFrame(parent), m_selectionPen(QColor(172, 168, 168), 1, Qt::SolidLine)
{
    // The frame filters itself, so eventFilter sees each event before the frame's own handlers do.
    installEventFilter(this);
}

void CPlayWndFrame::SetZoomMode(bool on)
{
    if (on) {
        setCursor(QCursor(QPixmap(QStringLiteral(":/Orka6300/PTZ/Images/Public/Component/PTZ/EZoom.png")), 11, 11));
    } else {
        setCursor(Qt::ArrowCursor);
        // Leaving zoom mode sets the region size back to that of the whole frame.
        SetRegionSize(size());
    }
}

void CPlayWndFrame::SetRegionSize(const QSize& size) { m_zoom.SetRegionSize(size); }

QRect CPlayWndFrame::MapToRegion(int x, int y, int w, int h) const
{
    return LocalPlayer::MapToRegion(rect(), m_zoom.Region(), x, y, w, h);
}

void CPlayWndFrame::DrawSelection(QPainter* painter)
{
    if (!painter)
        return;
    LocalPlayer::Selection selection;
    {
        // The lock covers just the copy, so painting does not hold up the mouse handling.
        std::lock_guard<std::mutex> lock(m_selectionLock);
        selection = m_selection;
    }
    const std::optional<QRect> box = LocalPlayer::SelectionBox(selection, size());
    if (!box)
        return;
    // QRect's right and bottom are inclusive: a box at x = 10 with a width of 100 has x2 = 109.
    const int x1 = box->left(), y1 = box->top(), x2 = box->right(), y2 = box->bottom();
    painter->save();
    painter->setPen(m_selectionPen);
    painter->setBrush(Qt::NoBrush);
    painter->drawLine(x1, y1, x1, y2);
    painter->drawLine(x1, y1, x2, y1);
    painter->drawLine(x2, y2, x2, y1);
    painter->drawLine(x2, y2, x1, y2);
    painter->restore();
}

bool CPlayWndFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        // Refreshed before each event, so that the drag is measured against the current frame
        // size.
        m_zoom.SetFrameSize(size());
        bool repaint = false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            m_zoom.Press(e->localPos(), e->buttons());
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            repaint = m_zoom.Move(e->localPos());
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            // Release yields a region just when the drag ends in one; otherwise no signal is sent.
            if (const auto region = m_zoom.Release(e->button())) {
                repaint = true;
                emit SignalEZoomCtrl(region->left, region->top, region->right, region->bottom);
            }
            break;
        }
        default:
            break;
        }
        if (repaint) {
            {
                std::lock_guard<std::mutex> lock(m_selectionLock);
                m_selection = m_zoom.GetSelection();
            }
            update();
            if (parentWidget())
                parentWidget()->update();
        }
    }
    // The event is passed on, so the normal handling goes on after the drag logic.
    return QFrame::eventFilter(watched, event);
}
