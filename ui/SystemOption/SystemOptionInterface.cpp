/*
 * Supplies the module's translated texts and resource icons, and opens the options dialog in two
 * ways. GetWidget keeps one dialog for reuse until ReleaseWidget deletes it, while
 * CreateSystemOptionDialog makes a new one at a given page and stores no pointer to it here. After
 * a login the stored settings decide whether the time synchronisation starts.
 */
#include "ui/SystemOption/SystemOptionInterface.h"

#include <QCoreApplication>
#include <QPixmap>

#include "logical/Config/ConfigManager.h"
#include "logical/Config/SystemConfig.h"
#include "pictures/ControlPanel.h"
#include "pictures/Menu.h"
#include "pictures/Navigate.h"
#include "ui/MainWindow/Common/SyncTimeMgr.h"
#include "ui/SystemOption/SystemOptionWidget.h"

namespace Orka6300 {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CSystemOptionInterface", text); }

} // namespace

CSystemOptionInterface::CSystemOptionInterface() = default;

// The QPointer is null once the dialog was deleted elsewhere, so it is not deleted twice.
CSystemOptionInterface::~CSystemOptionInterface() { delete m_pDialog.data(); }

QString CSystemOptionInterface::GetID() { return QStringLiteral("SystemOption"); }
QString CSystemOptionInterface::GetTitle() { return Tr("System Option"); }
QString CSystemOptionInterface::GetDescription() { return Tr("Configure the general parameters."); }
QPixmap CSystemOptionInterface::GetControlPanelIcon()
{
    return QPixmap(QStringLiteral(":/Orka6300/ControlPanel/Images/ControlPanel/SystemOption.png"));
}
QString CSystemOptionInterface::GetNavigateTitle() { return Tr("System Option"); }
QPixmap CSystemOptionInterface::GetNavigateIcon()
{
    return QPixmap(QStringLiteral(":/Orka6300/Navigate/Images/Public/Component/Navigate/SystemOption.png"));
}
QString CSystemOptionInterface::GetMenuTitle() { return Tr("System Option"); }
QPixmap CSystemOptionInterface::GetMenuIcon()
{
    return QPixmap(QStringLiteral(":/Orka6300/Menu/Images/System/Menu/SystemOption.png"));
}

QWidget* CSystemOptionInterface::GetWidget()
{
    // After ReleaseWidget the pointer reads null again, so the next call builds a new dialog at
    // page 0.
    if (m_pDialog.isNull())
        m_pDialog = new CSystemOptionWidget(nullptr, 0);
    return m_pDialog;
}

void CSystemOptionInterface::ReleaseWidget() { delete m_pDialog.data(); }

QDialog* CSystemOptionInterface::CreateSystemOptionDialog(QWidget* parent, int page)
{
    // Not kept in m_pDialog: ReleaseWidget does not reach this dialog, which belongs to the parent
    // or the caller.
    return new CSystemOptionWidget(parent, page);
}

void CSystemOptionInterface::OnUserLogin()
{
    orka6300::CSystemConfig* system = GetConfigManager()->GetSystemConfig();
    if (system == nullptr)
        return;
    if (system->GetEnableAutoSyncTime())
        CSyncTimeMgr::Instance()->StartSync();
}

} // namespace Orka6300
