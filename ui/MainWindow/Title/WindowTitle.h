#pragma once

// The title bars of the tab frames. Every title owns the window buttons
// (lock, minimise, full or normal size, close), the Exit and Lock actions and
// the resolution menu; the main title adds the five menus, the user's name,
// the status icons and the clock.

#include "OrkaGUIToolkit/FancyTitle.h"

class QAction;
class QLabel;
class QToolButton;

namespace Orka6300 {

class CResolutionMenu;
class CFileMenu;
class CSystemMenu;
class CViewMenu;
class CToolMenu;

class CWindowTitle : public OrkaGUIToolkit::CFancyTitle
{
    Q_OBJECT

public:
    explicit CWindowTitle(QWidget* parent = nullptr);

    CResolutionMenu* GetResolutionMenu() const { return m_pResolutionMenu; }
    QAction* GetExitAction() const { return m_pExitAction; }
    QAction* GetLockAction() const { return m_pLockAction; }
    QToolButton* GetSizeButton() const { return m_pSizeBtn; }
    QToolButton* GetMinimizeButton() const { return m_pMinimizeBtn; }

signals:
    // (width, height) of the window; (-1, -1) for full screen.
    void SignalShowSize(int width, int height);
    void SignalCloseApp();

protected slots:
    void OnLockUser();
    void OnShowSmall();
    void OnCloseWindow();
    void OnUpdateResolutionBtn();
    void OnOpenPlayer();

protected:
    QWidget* MakeButtonBox();

    CResolutionMenu* m_pResolutionMenu;
    QLabel* m_pLogoLabel;
    QAction* m_pExitAction;
    QAction* m_pLockAction;
    QToolButton* m_pLockBtn;
    QToolButton* m_pMinimizeBtn;
    QToolButton* m_pCloseBtn;
    QToolButton* m_pSizeBtn;
};

class CMainWindowTitle : public CWindowTitle
{
    Q_OBJECT

public:
    explicit CMainWindowTitle(QWidget* parent = nullptr);

    CFileMenu* GetFileMenu() const { return m_pFileMenu; }
    CSystemMenu* GetSystemMenu() const { return m_pSystemMenu; }
    CViewMenu* GetViewMenu() const { return m_pViewMenu; }
    CToolMenu* GetToolMenu() const { return m_pToolMenu; }

private:
    CFileMenu* m_pFileMenu;
    CSystemMenu* m_pSystemMenu;
    CViewMenu* m_pViewMenu;
    CToolMenu* m_pToolMenu;
};

class CAuxiliaryWindowTitle : public CWindowTitle
{
    Q_OBJECT

public:
    explicit CAuxiliaryWindowTitle(QWidget* parent = nullptr);
};

} // namespace Orka6300
