/*
 * Walks the current storage server list on a timer, checking the login of connected servers and
 * requesting one for the others.
 */
#include "logical/Server/GlobalTimer.h"

#include <QtCore/QTimer>

#include "logical/Server/StorageServerManager.h"

namespace orka6300 {

CGlobalTimer::CGlobalTimer(QObject* parent) : QObject(parent), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &CGlobalTimer::OnStorageServerCycleTimer);
}

CGlobalTimer::~CGlobalTimer() { m_timer->stop(); }

void CGlobalTimer::Start()
{
    m_timer->start(kStorageServerCycleMs);
    // The timer first fires after a full interval, so the first pass is run directly.
    OnStorageServerCycleTimer();
}

void CGlobalTimer::OnStorageServerCycleTimer()
{
    std::vector<CStorageServerManager::ServerRef> servers;
    GetStorageServerManager()->GetStorageServerList(servers);
    for (const CStorageServerManager::ServerRef& server : servers) {
        if (server->IsLogin()) {
            server->CheckLogin(false);
            // A server whose login is requested in this pass takes the other branch, so its guard
            // waits for a later cycle.
            if (server->IsAutoGuard() && !server->IsGuarded())
                server->Guard();
        } else {
            // Refusals (already logged in, logins still queued) just wait for the next cycle.
            server->Login(false);
        }
    }
}

} // namespace orka6300
