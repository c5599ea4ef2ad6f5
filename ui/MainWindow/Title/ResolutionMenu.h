#pragma once

// Shows the window holding the menu at one of four fixed sizes or full
// screen; the check marks follow the window's size.

#include "OrkaGUIToolkit/BasicWidgets.h"

class QAction;

namespace Orka6300 {

class CResolutionMenu : public OrkaGUIToolkit::CMenu
{
    Q_OBJECT

public:
    explicit CResolutionMenu(QWidget* parent = nullptr);

    // The five actions in menu order: 1024*768, 1280*1024, 1440*900, 1680*1050, Full Screen.
    QAction* GetAction(int index) const;

public slots:
    void OnUpdateResolution();
    void OnShowResolution(int width, int height);

private slots:
    void OnChangSizeTo1024();
    void OnChangSizeTo1280();
    void OnChangSizeTo1440();
    void OnChangSizeTo1680();
    void OnChangSizeToFull();

private:
    QWidget* SizedWindow() const;
    void ShowAt(int action);

    QAction* m_p1024Action;
    QAction* m_p1280Action;
    QAction* m_p1440Action;
    QAction* m_p1680Action;
    QAction* m_pFullAction;
};

} // namespace Orka6300
