#pragma once

// Binds one PTZ panel to a group of stream play windows: the panel controls
// the camera of the window selected last, is enabled only where PTZ is
// possible and the operator holds the PTZ control right, and shows its 3D
// button pressed while that window is in 3D positioning. The host binds the
// panel first, then hands over its windows; neither is owned.

#include <QObject>
#include <QPointer>

#include <vector>

#include "OrkaPlayWindow/PlayWindowEvent.h"

class CPTZControlWnd;
class CStreamPlayWindow;

class CPlayWindowsPtzMgr : public QObject
{
    Q_OBJECT

public:
    explicit CPlayWindowsPtzMgr(QObject* parent = nullptr);

    // Hands the panel to every managed window.
    void SetPTZControlWnd(CPTZControlWnd* panel);
    // Replaces the managed windows; the selected one is kept.
    void SetPlayWindows(const std::vector<CStreamPlayWindow*>& windows);
    void ClearPlayWindows();
    CStreamPlayWindow* GetSelectedWindow() const { return m_pSelectedWindow; }

public slots:
    void OnUpdateActiveState();
    void OnUpdateLiveViewState(const OrkaPlayWindow::CLiveViewEvent& event);

private:
    void ReleaseWindows();
    bool Holds(CStreamPlayWindow* window) const;
    // The one place that drives the panel; way: the rights check's message way.
    void UpdatePanel(CStreamPlayWindow* window, bool active, int way);

    QPointer<CStreamPlayWindow> m_pSelectedWindow;
    QPointer<CPTZControlWnd> m_pPanel;
    std::vector<QPointer<CStreamPlayWindow>> m_windows;
};
