/*
 * Keeps one PTZ panel in step with the stream play window selected last. Signals from the managed
 * windows and changes of user rights lead to UpdatePanel, which gathers facts about the window and
 * its camera, has PlanPtzPanel decide, and applies the plan to the panel. SetPlayWindows connects
 * the windows, and ReleaseWindows undoes that before the list is replaced or cleared. Windows and
 * panel are held in QPointers, so one destroyed elsewhere reads as null and is skipped.
 */
#include "OrkaPlayWindow/ptz/PlayWindowsPtzMgr.h"

#include "OrkaPlayWindow/State/StreamPlayWindowRules.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "OrkaPlayWindow/ptz/OnScreenPtzController.h"
#include "OrkaPlayWindow/ptz/PTZControlWnd.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Config/Permission.h"
#include "logical/Delegate/GroupInterfaces.h"

CPlayWindowsPtzMgr::CPlayWindowsPtzMgr(QObject* parent) : QObject(parent)
{
    // A right taken away or given elsewhere: the panel of the selected window follows at once.
    if (CPublicClientController* client = CPublicClientController::Instance())
        connect(client, &CPublicClientController::SignalUserRightsChanged, this, [this] {
            if (m_pSelectedWindow)
                UpdatePanel(m_pSelectedWindow, true, 0);
        });
}

void CPlayWindowsPtzMgr::SetPTZControlWnd(CPTZControlWnd* panel)
{
    m_pPanel = panel;
    for (const QPointer<CStreamPlayWindow>& window : m_windows)
        if (window)
            window->SetPTZControlWnd(panel);
}

void CPlayWindowsPtzMgr::ReleaseWindows()
{
    for (const QPointer<CStreamPlayWindow>& window : m_windows) {
        if (!window)
            continue;
        // Without this, a window present in both the old and the new list would be connected twice
        // and run each slot twice per signal.
        disconnect(window, &CStreamPlayWindow::SignalPlayWindowSelected, this,
                   &CPlayWindowsPtzMgr::OnUpdateActiveState);
        disconnect(window, &CStreamPlayWindow::SignalUpdateLiveViewState, this,
                   &CPlayWindowsPtzMgr::OnUpdateLiveViewState);
        window->SetPTZControlWnd(nullptr);
    }
}

void CPlayWindowsPtzMgr::SetPlayWindows(const std::vector<CStreamPlayWindow*>& windows)
{
    ReleaseWindows();
    m_windows.assign(windows.begin(), windows.end());
    for (const QPointer<CStreamPlayWindow>& window : m_windows) {
        if (!window)
            continue;
        connect(window, &CStreamPlayWindow::SignalPlayWindowSelected, this, &CPlayWindowsPtzMgr::OnUpdateActiveState);
        connect(window, &CStreamPlayWindow::SignalUpdateLiveViewState, this,
                &CPlayWindowsPtzMgr::OnUpdateLiveViewState);
        window->SetPTZControlWnd(m_pPanel);
    }
}

void CPlayWindowsPtzMgr::ClearPlayWindows()
{
    ReleaseWindows();
    m_windows.clear();
}

bool CPlayWindowsPtzMgr::Holds(CStreamPlayWindow* window) const
{
    for (const QPointer<CStreamPlayWindow>& held : m_windows)
        if (held == window)
            return true;
    return false;
}

// A null window counts as held but never as active. A selected window that has since left the list
// is passed on as not held.
void CPlayWindowsPtzMgr::UpdatePanel(CStreamPlayWindow* window, bool active, int way)
{
    if (!m_pPanel)
        return;
    orka6300::ICamera* camera = window == nullptr ? nullptr : window->GetPreviewCamera();
    const bool available = camera != nullptr && window->IsPTZAvailable();
    const OrkaPlayWindow::PlayWindow::PtzPanelPlan plan = OrkaPlayWindow::PlayWindow::PlanPtzPanel(
        window == nullptr || Holds(window), active && window != nullptr, camera != nullptr, available,
        [&] {
            CPublicClientController* client = CPublicClientController::Instance();
            return client != nullptr && client->CheckCameraOperRight(orka6300::Permission::PTZControl, camera->GetID(),
                                                                     camera->GetName(), window, way);
        },
        window != nullptr && window->GetOnScreenMode() == COnScreenPtzController::OnScreenMode3D);
    if (!plan.touch)
        return;
    if (!plan.bindCamera) {
        m_pPanel->SetCamera(nullptr);
        m_pPanel->Set3DMode(false);
        return;
    }
    m_pPanel->SetCamera(camera);
    m_pPanel->SetControlEnabled(plan.enabled);
    m_pPanel->Set3DMode(plan.mode3D);
}

void CPlayWindowsPtzMgr::OnUpdateActiveState()
{
    // sender() is null when the slot is called directly instead of through a signal; nothing
    // changes then.
    auto* window = qobject_cast<CStreamPlayWindow*>(sender());
    if (window == nullptr)
        return;
    UpdatePanel(window, true, 0);
    m_pSelectedWindow = window;
}

void CPlayWindowsPtzMgr::OnUpdateLiveViewState(const OrkaPlayWindow::CLiveViewEvent& event)
{
    auto* window = qobject_cast<CStreamPlayWindow*>(sender());
    // Other windows change state too, but the panel shows only the selected one.
    if (window == nullptr || window != m_pSelectedWindow)
        return;
    if (OrkaPlayWindow::PlayWindow::RefreshesPtzPanel(event.GetType()))
        UpdatePanel(window, true, 0);
}
