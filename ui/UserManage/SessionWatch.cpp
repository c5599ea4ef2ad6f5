#include "ui/UserManage/SessionWatch.h"

#include <QDialog>
#include <QPointer>

#include "UiDataController/PublicClientController.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "ui/MainWindow/MainWindowManager.h"
#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"
#include "ui/UserManage/UserLoginDialog.h"

CSessionWatch::CSessionWatch(QObject* parent) : QObject(parent)
{
    // Queued: the receivers that stop the live windows run first, and the
    // login dialog's event loop runs inside no other receiver's call.
    if (CPublicClientController* controller = CPublicClientController::Instance())
        connect(controller, &CPublicClientController::SignalCurrentUserRemoved, this,
                &CSessionWatch::OnCurrentUserRemoved, Qt::QueuedConnection);
}

void CSessionWatch::OnCurrentUserRemoved()
{
    if (m_askingLogin || GetConfigManager()->GetUserConfig()->GetCurrentUser() != nullptr)
        return;
    m_askingLogin = true;
    Orka6300::CSystemMenu::ClosePreviousUserWindows();
    const QPointer<QWidget> window = Orka6300::CMainWindowManager::Instance()->GetMainWindow();
    for (;;) {
        CUserLoginDialog login(0, window);
        if (login.exec() == QDialog::Accepted)
            break;
        // Closing asks the pages' questions and "Are you sure you want to exit?".
        if (window != nullptr && window->close())
            break;
    }
    m_askingLogin = false;
}
