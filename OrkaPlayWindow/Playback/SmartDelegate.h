#pragma once

// The smart-search area of a play display window: a rectangle dragged on
// the picture (draw-area mode) or the whole picture, drawn with a grid of
// about 30-pixel cells through the engine's draw callback (registered with
// the delegate as user value) and given to the device as its 22 x 18 cell
// grid. The area and the modes are shared with the draw callback under the
// mutex.

#include <QLineF>
#include <QPen>

#include "OrkaPlayWindow/Playback/DragDelegate.h"

class QPainter;
class QWidget;

namespace OrkaPlayWindow {

// The pen the area is drawn with: solid, 2 pixels, red; made once.
class CSmartAreaPen
{
public:
    CSmartAreaPen();
    const QPen& Pen() const { return m_pen; }

private:
    QPen m_pen;
};

class CSmartDelegate : public CDragDelegate
{
    Q_OBJECT

public:
    // The device grid's size in bytes (64 rows of 96).
    static constexpr int kAreaGridBytes = 6144;

    explicit CSmartDelegate(QObject* parent = nullptr);
    ~CSmartDelegate() override;

    void SetPlayWindow(QWidget* window);
    // Ends both modes and the area; stops watching the window's mouse.
    void Detach();
    void SetDrawAreaMode();
    void SetAllAreaMode();
    void ClearArea();
    // Fills a buffer of kAreaGridBytes; false without a window or area.
    bool GetAreaGrid(char* buffer);
    // Called by the draw callback with a painter on the window.
    void DrawArea(QPainter* painter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClearModes();

    CSmartAreaPen m_pen;
    bool m_bDrawAreaMode = false;
    bool m_bAllAreaMode = false;
    QLineF m_area;
};

// The engines' draw callback; user is the delegate.
void SmartDrawCallback(long port, QPainter* painter, long user);

} // namespace OrkaPlayWindow
