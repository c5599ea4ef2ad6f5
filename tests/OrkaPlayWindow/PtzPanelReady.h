#pragma once

// Waits until a PTZ panel steers a live window's camera, as an operator sees
// it before using the panel or the keys: the window's stream live, the panel
// bound to its camera and enabled. A stream the machine's load held up past
// its lost time leaves the panel disabled once it is back (a reconnect does
// not refresh the panel; the next selection does): the window is then
// clicked, as the operator would click it.

#include <QPoint>
#include <QTest>

#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "OrkaPlayWindow/ptz/PTZControlWnd.h"
#include "tests/support/AssemblyEnvironment.h"

namespace PlayWindowTest {

inline bool WaitForPanelSteering(CPTZControlWnd* panel, CStreamPlayWindow* window, orka6300::ICamera* camera)
{
    return assembly::WaitFor([&] {
        if (!window->IsPTZAvailable() || window->GetPreviewCamera() != camera)
            return false;
        if (panel->GetCamera() == camera && panel->IsControlEnabled())
            return true;
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(30, 30));
        return false;
    });
}

} // namespace PlayWindowTest
