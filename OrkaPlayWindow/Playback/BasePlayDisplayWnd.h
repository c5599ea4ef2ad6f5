#pragma once

// The frame a playback engine draws a camera's recordings into: its popup
// menu, its playback controller (a child), and the digital-zoom and
// smart-area delegates that draw over the video. Digital zoom and the smart
// area exclude each other: opening one closes the other. A display region
// the engine refuses brings back the whole picture.

#include <QFrame>
#include <QPointer>

class QMenu;

namespace OrkaPlayWindow {

class CBasePlaybackController;
class CDigitalZoomDelegate;
class CSmartDelegate;

class CBasePlayDisplayWnd : public QFrame
{
    Q_OBJECT

public:
    explicit CBasePlayDisplayWnd(QWidget* parent);
    ~CBasePlayDisplayWnd() override;

    virtual void SetMenu(QMenu* menu);
    virtual void SetController(QObject* controller);
    QObject* GetController() const;

    // Each is kept only while none is.
    void SetDigitalZoomDelegate(CDigitalZoomDelegate* delegate);
    void SetSmartDelegate(CSmartDelegate* delegate);
    CDigitalZoomDelegate* GetDigitalZoomDelegate() const;
    CSmartDelegate* GetSmartDelegate() const;

    bool OpenDigitalZoom();
    bool CloseDigitalZoom();
    bool IsDigitalZoomEnabled() const;
    void OpenSmart();
    void CloseSmart();
    void SmartDrawArea();
    void SmartAllArea();
    void SmartDeleteArea();

public slots:
    void OnPopupMenu();

protected slots:
    void OnSetDisplayRegion(float x, float y, float w, float h);
    void OnDigitalZoomChanged(bool on);
    void OnResetDigitalZoomState();
    void OnCloseDigitalZoom();
    void OnCloseSmart();

protected:
    CBasePlaybackController* Controller() const;

    QPointer<QMenu> m_pMenu;
    QPointer<QObject> m_pController;
    QPointer<CDigitalZoomDelegate> m_pDigitalZoomDelegate;
    QPointer<CSmartDelegate> m_pSmartDelegate;
};

} // namespace OrkaPlayWindow
