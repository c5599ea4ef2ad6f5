#pragma once

// What the screens' windows run on, for as long as the window lives: the
// logic layer (with the plug-ins of "Plugin.xml" when asked), the data
// controller over it with a super user logged in, and the client's user
// interface over that.

#include <QObject>
#include <QtGlobal>

#include "UiDataController/PublicClientController.h"
#include "logical/Delegate/GroupManagerDelegate.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "ui/OrkaApplication/InitGuiObject.h"
#include "ui/OrkaApplication/InitLogicalObject.h"

namespace OrkaScreens {

// A write that stages a screen: refused, the shot shows less than it should,
// and standard error says which write it was.
template <class Answer>
void Staged(const Answer& answer, const char* what)
{
    if (!answer)
        qWarning("The screen is staged without %s: the write was refused.", what);
}

class CLogicSession : public QObject
{
public:
    // With plug-ins it waits until the demo devices' channels stand in groups.
    explicit CLogicSession(QObject* parent, bool plugins = true);
    ~CLogicSession() override;
    bool IsRunning() const { return m_running; }

private:
    orka6300::CNetworkDataHub m_hub;
    Orka6300::CInitLogicalObject m_init;
    bool m_plugins;
    bool m_running = false;
};

class CControllerSession : public CLogicSession
{
public:
    explicit CControllerSession(QObject* parent);
    ~CControllerSession() override;

private:
    orka6300::CSystemManagerDelegate m_system;
    orka6300::CLocalDataManagerDelegate m_local;
    orka6300::CAlarmCenterDelegate m_alarms;
    orka6300::CGroupManagerDeletage m_groups;
    orka6300::CSMSManagerDeletage m_sms;
    orka6300::CStorageServerManagerDeletage m_storage;
    CPublicClientController* m_controller = nullptr;
};

// The client's user interface set up over a controller session as the client
// sets it up at its start (CInitGuiObject: the notices, the shared device and
// group models, the control panel and every module page, the alarm bar among
// them), the pages told of the logged-in user and the alarms listened to.
class CClientSession : public CControllerSession
{
public:
    explicit CClientSession(QObject* parent);
    ~CClientSession() override;
    // Releases the module pages, as the client does before its windows go.
    void ReleasePages();

private:
    Orka6300::CInitGuiObject* m_gui = nullptr;
};

} // namespace OrkaScreens
