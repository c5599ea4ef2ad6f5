#pragma once

// The one door through which the user interface opens a page by (FrameID,
// PluginPID): as a modal dialog, as a tab of the frame that holds it (or of
// the main frame), or in a new auxiliary frame. Hands out the frames' IDs.

#include <QString>

#include "OrkaGUIToolkit/Core/Singleton.h"

class QWidget;

namespace Orka6300 {

class CMainWindowManager : public OrkaGUIToolkit::CUiSingleton<CMainWindowManager>
{
public:
    CMainWindowManager();
    ~CMainWindowManager() override;

    void SetMainWindow(QWidget* window) { m_mainWindow = window; }
    QWidget* GetMainWindow() const { return m_mainWindow; }
    int NextFrameId() { return m_nextFrameId++; }

    void ShowPage(const QString& frameId, const QString& pluginPid);
    // The new frame, or null when the page cannot be shown.
    QWidget* OpenInNewFrame(const QString& frameId, const QString& pluginPid, bool centred);
    QWidget* ShowAuxiliaryScreen(const QString& pluginPid, bool centred);

private:
    int m_nextFrameId;
    QWidget* m_mainWindow;
};

} // namespace Orka6300
