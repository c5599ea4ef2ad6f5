#pragma once

// Digital zoom by dragging a rectangle on a play display window: the
// delegate watches the window's mouse (as an event filter that never
// consumes), turns a drag into a region of the whole picture nested into
// the region already shown, reports it, and draws the rubber band through
// the engine's draw callback (registered with the delegate as user value).
// A drag too small to use brings back the region shown before it. The
// rubber band's data is shared with the draw callback under the mutex.

#include <QLineF>

#include "OrkaPlayWindow/Playback/DragDelegate.h"

class QPainter;
class QWidget;

namespace OrkaPlayWindow {

class CDigitalZoomDelegate : public CDragDelegate
{
    Q_OBJECT

public:
    explicit CDigitalZoomDelegate(QObject* parent = nullptr);
    ~CDigitalZoomDelegate() override;

    // Watches the window and reports zoom on; null does nothing.
    void SetPlayWindow(QWidget* window);
    // Forgets the window, reports the whole picture and zoom off; a later
    // drag starts from the whole picture.
    void Disable();
    bool IsEnabled() const;
    // No region and no rubber band (the region shown before the last drag stays).
    void ResetRegion();
    bool IsRegionBigEnough(float x1, float y1, float x2, float y2) const;
    // Called by the draw callback with a painter on the window.
    void DrawRegion(QPainter* painter);

signals:
    void SignalDigitalZoomChanged(bool bOpen);
    void SignalDigitalZoomRegion(float fLeft, float fTop, float fRight, float fBottom);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineF m_region;
    QLineF m_previousRegion;
    QLineF m_drawnRect;
};

// The engines' draw callback; user is the delegate.
void DigitalZoomDrawCallback(long port, QPainter* painter, long user);

} // namespace OrkaPlayWindow
