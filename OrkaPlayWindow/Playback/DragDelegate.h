#pragma once

// What the digital-zoom and smart-area delegates share: the play window they
// watch (as an event filter that never consumes), its rectangle for the draw
// callback under the mutex, and the drag that a left press starts.

#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>

class QWidget;

namespace OrkaPlayWindow {

class CDragDelegate : public QObject
{
    Q_OBJECT

protected:
    explicit CDragDelegate(QObject* parent) : QObject(parent) {}

    // Watches the window and takes its rectangle; null does nothing.
    bool Watch(QWidget* window);
    // Stops watching; the rectangle becomes null.
    void StopWatching();
    // For a watched window's event: a press with exactly the left button
    // starts a drag (true), a resize takes the rectangle.
    bool StartsDrag(QEvent* event);
    bool IsWatched(QObject* object) const;

    QPointer<QWidget> m_pWindow;
    bool m_bDragging = false;
    QPointF m_pressPos;
    QRect m_widgetRect;
    QMutex m_mutex;
};

} // namespace OrkaPlayWindow
