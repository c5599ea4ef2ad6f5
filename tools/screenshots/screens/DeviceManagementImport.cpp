// The resource import dialog on the demo installation: its channel pictures,
// the channel list, the alarm input tab, and one picture shown large.

#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTimer>

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/PictureGroup.h"
#include "OrkaGUIToolkit/SnapShotDialog.h"
#include "ScreenRegistry.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/PublicClientController.h"
#include "ui/DeviceManagement/Widgets/GroupTreeView.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/GroupManagerDelegate.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "ui/DeviceManagement/Import/ChannelCaptureList.h"
#include "ui/DeviceManagement/Import/ImportGroupWidget.h"
#include "ui/DeviceManagement/Import/ImportResource.h"
#include "ui/OrkaApplication/InitLogicalObject.h"

namespace {

// The logic layer with its plug-ins and the client controller, a super user
// logged in, for as long as the window lives.
class CImportSession : public QObject
{
public:
    explicit CImportSession(QObject* parent) : QObject(parent)
    {
        Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Start();
        Base::CSingleton<Base::CMessageLoopForCleanup>::Instance().Start();
        Base::CSingleton<Base::CMessageLoopForNetSDK>::Instance().Start();
        m_running = m_init.InitLogical(&m_hub);
        if (!m_running)
            return;
        m_init.LoadPlugins();
        UiDataController::CClientConfigManager::Instance().LoadConfigXml(
            OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("Setup.xml")));
        m_controller = CPublicClientController::CreateInstance();
        m_controller->InitController(&m_system, &m_local, &m_alarms, &m_groups);
        orka6300::CDeviceManagerPluginRegistry* registry = orka6300::GetDeviceManagerPluginRegistry();
        m_controller->InitAlarmListener(registry->GetEncodeDeviceManager(), registry->GetDecodeDeviceManager(),
                                        registry->GetCascadingServerManager(), &m_sms, &m_storage);
        orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
        const std::string password = QString::number(QRandomGenerator::system()->generate64(), 36).toStdString();
        users->AddUser("admin", password, orka6300::UserRole::SuperUser);
        users->Login("admin", password);
        for (int i = 0; i < 500 && orka6300::GetGroupManager()->GetCameraCount() < 10; ++i)
            OrkaGUIToolkit::qWait(10);
    }
    ~CImportSession() override
    {
        qDeleteAll(children());
        if (!m_running)
            return;
        CPublicClientController::DeleteInstance();
        m_init.UnloadPlugins();
        m_init.UninitLogical();
    }
    bool IsRunning() const { return m_running; }

private:
    orka6300::CNetworkDataHub m_hub;
    Orka6300::CInitLogicalObject m_init;
    orka6300::CSystemManagerDelegate m_system;
    orka6300::CLocalDataManagerDelegate m_local;
    orka6300::CAlarmCenterDelegate m_alarms;
    orka6300::CGroupManagerDeletage m_groups;
    orka6300::CSMSManagerDeletage m_sms;
    orka6300::CStorageServerManagerDeletage m_storage;
    CPublicClientController* m_controller = nullptr;
    bool m_running = false;
};

// The dialog with its session; the pictures are in once nothing is awaited.
CImportResourceDialog* ImportDialog(int tab)
{
    auto* holder = new QObject;
    auto* session = new CImportSession(holder);
    auto* dialog = new CImportResourceDialog(nullptr, tab);
    holder->setParent(dialog); // the dialog's children go before the session
    if (session->IsRunning() && tab == 0) {
        CChannelCaptureList* pictures = dialog->GetPage()->GetPictureList();
        for (int i = 0; i < 1000 && pictures->GetLoadTimer()->isActive(); ++i)
            OrkaGUIToolkit::qWait(10);
    }
    const QModelIndex group = dialog->GetPage()->GetGroupWidget()->CurrentIndex();
    dialog->GetPage()->GetGroupWidget()->SetExpanded(group, true);
    return dialog;
}

} // namespace

ORKA_SCREEN("import-dialog-pictures") { return ImportDialog(0); }

ORKA_SCREEN("import-dialog-list")
{
    CImportResourceDialog* dialog = ImportDialog(0);
    dialog->GetPage()->GetListViewBtn()->click();
    dialog->GetPage()->GetDeviceTree()->expandAll();
    return dialog;
}

ORKA_SCREEN("import-dialog-alarm-inputs")
{
    CImportResourceDialog* dialog = ImportDialog(1);
    dialog->GetPage()->GetDeviceTree()->expandAll();
    return dialog;
}

ORKA_SCREEN("import-large-picture")
{
    CImportResourceDialog* dialog = ImportDialog(0);
    OrkaGUIToolkit::CPictureGroup* group = dialog->GetPage()->GetPictureList()->GetPictureGroup();
    const QList<unsigned> serials = group->GetSerials();
    auto* large = new OrkaGUIToolkit::CSnapShotDialog;
    if (!serials.isEmpty() && !group->GetPicListbyLsh(serials.first())->GetPicLabels().isEmpty())
        large->SetSnapFile(group->GetPicListbyLsh(serials.first())->GetPicLabels().first()->GetPicPath());
    // The import dialog (with the logic session) goes, unseen, with the large picture.
    dialog->setParent(large, dialog->windowFlags());
    return large;
}
