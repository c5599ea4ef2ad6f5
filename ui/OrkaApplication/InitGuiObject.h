#pragma once

// Builds and tears down the user-interface managers once each (the notices,
// the UI-side device and group managers, layout manager, module store, view
// element manager, control panel manager, the watch on the logged-in
// account), and the wait cursor held while the client starts. GUI thread.

#include <QObject>
#include <QPointer>

class QCursor;
class CSessionWatch;

namespace Orka6300 {

class CControlPanelManager;

class CInitGuiObject : public QObject
{
    Q_OBJECT

public:
    explicit CInitGuiObject(QObject* parent = nullptr);
    ~CInitGuiObject() override;

    bool Init();
    bool Uninit();

private:
    bool m_initialised = false;
    QPointer<CSessionWatch> m_sessionWatch;
};

// The process-wide control panel manager: made by CInitGuiObject::Init,
// deleted by Uninit; null outside.
CControlPanelManager* CreateControlPanelManager();
CControlPanelManager* GetControlPanelManager();
void DestroyControlPanelManager();

class COverrideCursorGuard
{
public:
    explicit COverrideCursorGuard(const QCursor& cursor);
    ~COverrideCursorGuard();
    COverrideCursorGuard(const COverrideCursorGuard&) = delete;
    COverrideCursorGuard& operator=(const COverrideCursorGuard&) = delete;
};

} // namespace Orka6300
