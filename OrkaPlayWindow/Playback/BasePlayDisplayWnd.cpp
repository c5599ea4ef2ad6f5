/*
 * Holds the links between a playback window, its controller, its menu and two overlay delegates,
 * and routes calls among them. Opening an overlay first closes the other one, then registers its
 * draw callback with the controller, and only then hands this window to the delegate. Regions
 * dragged in the zoom delegate come back as a signal and go on to the controller. The links are
 * QPointers, so a destroyed object reads as null and is tested before use.
 */
#include "OrkaPlayWindow/Playback/BasePlayDisplayWnd.h"

#include <QCursor>
#include <QMenu>

#include "OrkaPlayWindow/Playback/BasePlayWndMenu.h"
#include "OrkaPlayWindow/Playback/DigitalZoomDelegate.h"
#include "OrkaPlayWindow/Playback/SmartDelegate.h"
#include "OrkaPlayWindow/controller/Playback/BasePlaybackController.h"

namespace OrkaPlayWindow {

CBasePlayDisplayWnd::CBasePlayDisplayWnd(QWidget* parent) : QFrame(parent) { setFrameShape(QFrame::NoFrame); }

CBasePlayDisplayWnd::~CBasePlayDisplayWnd() = default;

void CBasePlayDisplayWnd::SetMenu(QMenu* menu) { m_pMenu = menu; }

void CBasePlayDisplayWnd::SetController(QObject* controller) { m_pController = controller; }

QObject* CBasePlayDisplayWnd::GetController() const { return m_pController; }

CBasePlaybackController* CBasePlayDisplayWnd::Controller() const
{
    return qobject_cast<CBasePlaybackController*>(m_pController);
}

void CBasePlayDisplayWnd::SetDigitalZoomDelegate(CDigitalZoomDelegate* delegate)
{
    // The first delegate stays for the window's life as long as it exists, which also keeps the
    // two signals below from being connected twice.
    if (!m_pDigitalZoomDelegate.isNull() || delegate == nullptr)
        return;
    m_pDigitalZoomDelegate = delegate;
    connect(delegate, &CDigitalZoomDelegate::SignalDigitalZoomRegion, this, &CBasePlayDisplayWnd::OnSetDisplayRegion);
    connect(delegate, &CDigitalZoomDelegate::SignalDigitalZoomChanged, this,
            &CBasePlayDisplayWnd::OnDigitalZoomChanged);
}

void CBasePlayDisplayWnd::SetSmartDelegate(CSmartDelegate* delegate)
{
    if (m_pSmartDelegate.isNull())
        m_pSmartDelegate = delegate;
}

CDigitalZoomDelegate* CBasePlayDisplayWnd::GetDigitalZoomDelegate() const { return m_pDigitalZoomDelegate; }

CSmartDelegate* CBasePlayDisplayWnd::GetSmartDelegate() const { return m_pSmartDelegate; }

bool CBasePlayDisplayWnd::OpenDigitalZoom()
{
    CBasePlaybackController* controller = Controller();
    if (controller == nullptr)
        return false;
    // The smart area closes even when no zoom delegate turns out to be set, so a false result can
    // still have changed the window.
    CloseSmart();
    if (m_pDigitalZoomDelegate.isNull())
        return false;
    controller->RegisterDrawFun(&DigitalZoomDrawCallback, reinterpret_cast<long>(m_pDigitalZoomDelegate.data()));
    m_pDigitalZoomDelegate->SetPlayWindow(this);
    return true;
}

bool CBasePlayDisplayWnd::CloseDigitalZoom()
{
    if (m_pDigitalZoomDelegate.isNull())
        return false;
    // Disable does nothing when zoom is already off, so true means that a delegate exists, not
    // that zoom was on.
    m_pDigitalZoomDelegate->Disable();
    return true;
}

bool CBasePlayDisplayWnd::IsDigitalZoomEnabled() const
{
    return !m_pDigitalZoomDelegate.isNull() && m_pDigitalZoomDelegate->IsEnabled();
}

void CBasePlayDisplayWnd::OpenSmart()
{
    CBasePlaybackController* controller = Controller();
    if (controller == nullptr)
        return;
    CloseDigitalZoom();
    if (m_pSmartDelegate.isNull())
        return;
    controller->RegisterDrawFun(&SmartDrawCallback, reinterpret_cast<long>(m_pSmartDelegate.data()));
    m_pSmartDelegate->SetPlayWindow(this);
}

void CBasePlayDisplayWnd::CloseSmart()
{
    if (!m_pSmartDelegate.isNull())
        m_pSmartDelegate->Detach();
}

void CBasePlayDisplayWnd::SmartDrawArea()
{
    OpenSmart();
    if (!m_pSmartDelegate.isNull())
        m_pSmartDelegate->SetDrawAreaMode();
}

void CBasePlayDisplayWnd::SmartAllArea()
{
    OpenSmart();
    if (!m_pSmartDelegate.isNull())
        m_pSmartDelegate->SetAllAreaMode();
}

// Unlike the two calls above, this does not open the smart area, so digital zoom stays as it is.
void CBasePlayDisplayWnd::SmartDeleteArea()
{
    if (!m_pSmartDelegate.isNull())
        m_pSmartDelegate->ClearArea();
}

void CBasePlayDisplayWnd::OnPopupMenu()
{
    if (!m_pMenu.isNull())
        m_pMenu->exec(QCursor::pos());
}

void CBasePlayDisplayWnd::OnSetDisplayRegion(float x, float y, float w, float h)
{
    CBasePlaybackController* controller = Controller();
    if (controller == nullptr)
        return;
    // The zoom delegate's signal feeds this slot, so w and h receive the right and bottom edges.
    // If the controller refuses them, the delegate's region is dropped too; otherwise the next
    // drag would nest into a region that is not on screen.
    if (controller->SetDisplayRegion(x, y, w, h))
        return;
    if (!m_pDigitalZoomDelegate.isNull())
        m_pDigitalZoomDelegate->ResetRegion();
    controller->SetDisplayRegion(-1, -1, -1, -1);
}

void CBasePlayDisplayWnd::OnDigitalZoomChanged(bool on)
{
    // A menu of another type, or none, makes the cast null and the state is simply not shown.
    if (auto* menu = qobject_cast<CBasePlayWndMenu*>(m_pMenu))
        menu->SetDigitalZoomState(on);
}

void CBasePlayDisplayWnd::OnResetDigitalZoomState()
{
    if (!m_pDigitalZoomDelegate.isNull())
        m_pDigitalZoomDelegate->ResetRegion();
}

void CBasePlayDisplayWnd::OnCloseDigitalZoom() { CloseDigitalZoom(); }

void CBasePlayDisplayWnd::OnCloseSmart() { CloseSmart(); }

} // namespace OrkaPlayWindow
