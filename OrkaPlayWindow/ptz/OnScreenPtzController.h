#pragma once

// Mouse actions on a play window's live picture as camera control, in one of
// three modes: on-screen PTZ (a press in one of the 3 x 3 sectors moves the
// camera towards it, the centre toggles auto pan, a release stops),
// electronic zoom (a dragged rectangle becomes the part shown, nested into
// the part shown before) and 3D positioning (a dragged rectangle goes to the
// camera on a 0 to 255 scale). It draws the dragged rectangle, chooses the
// cursor, keeps the live view menu and the panel's 3D button in step, and
// says everything by signals, which the play window carries out.

#include <QCursor>
#include <QObject>
#include <QPen>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <mutex>

#include "OrkaPlayWindow/ptz/PTZControlWnd.h"

class CLiveViewMenuMgr;
class QPainter;

class COnScreenPtzController : public QObject
{
    Q_OBJECT

public:
    enum Mode
    {
        OnScreenModeNone = 0,
        OnScreenModePtz = 1,
        OnScreenModeEZoom = 2,
        OnScreenMode3D = 3,
    };

    COnScreenPtzController(QObject* playWindow, CLiveViewMenuMgr* menu);
    ~COnScreenPtzController() override;

    void SetPTZControlWnd(CPTZControlWnd* panel);
    void SetDisplayRect(const QRect& rect);
    void SetPictureRect(const QRect& rect);
    void SetMode(int mode, bool on);
    int GetMode() const { return m_mode; }
    QRect GetZoomRect() const { return m_zoomRect; }
    bool IsDrawing() const;

    // Positions in the display widget's coordinates; each tells whether it
    // handled the event.
    bool OnMousePress(const QPoint& pos, QCursor& cursor);
    bool OnMouseMove(const QPoint& pos, QCursor& cursor);
    bool OnMouseRelease(const QPoint& pos);
    void OnMouseHover(const QPoint& pos, QCursor& cursor);

    // From the engine's draw callback, with a painter on the display widget.
    void DrawSelection(QPainter* painter);

    // The cursor of a mode and sector.
    static QCursor CursorFor(int mode, int sector);

signals:
    void SignalOnScreenPtzCtrl(CPTZControlWnd::PtzControlType type, bool stop);
    void SignalEZoomCtrl(float left, float top, float right, float bottom);
    void Signal3DPosition(int xTop, int yTop, int xBottom, int yBottom);
    void SignalRestoreMouseCursor();

public slots:
    void OnPTZCtrlWndClose();
    void On3DPositionChange(bool on);

private:
    void EnterMode(int mode);
    void LeaveMode(int mode);
    void SetDrawing(bool drawing);
    void SetCorners(const QPoint& first, const QPoint& second);
    bool EndDrag(QPoint& first, QPoint& second);
    void EmitWholePicture();

    QObject* m_playWindow;
    CLiveViewMenuMgr* m_menu;
    QPointer<CPTZControlWnd> m_panel;
    int m_mode = OnScreenModeNone;
    int m_sector = 0;
    QRect m_displayRect;
    QRect m_pictureRect;
    // The drag, read by DrawSelection on the engine's drawing: under the lock.
    mutable std::mutex m_dragMutex;
    QPoint m_first;
    QPoint m_second;
    bool m_drawing = false;
    QRect m_zoomRect;
    bool m_pressed = false;
    QPen m_thinPen;
    QPen m_widePen;
};
