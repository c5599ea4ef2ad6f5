#include "ui/OrkaApplication/InitGuiObject.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>

#include "Base/FileUtil.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/EmailManager.h"
#include "UiDataController/EmailSender.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "UiDataController/Models/DeviceManager.h"
#include "UiDataController/Models/GroupMgr.h"
#include "logical/Config/ConfigManager.h"
#include "ui/DeviceManagement/ResourceMgr.h"
#include "ui/LocalLog/LoadLogFile.h"
#include "ui/LocalLog/LocalLogWidget.h"
#include "ui/LocalLog/Widgets/LogDisplayCtrl.h"
#include "ui/MainWindow/ControlPanel.h"
#include "ui/MainWindow/Title/Guide/GuideDlg.h"
#include "ui/MainWindow/LayoutManager.h"
#include "ui/MainWindow/Title/DisplayWnd/BasePlayWnd.h"
#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"
#include "ui/MainWindow/Title/AlarmEvent/AlarmEvent.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/EventManagement/EventManagement.h"
#include "ui/RecordSchedule/RecordSchedule.h"
#include "ui/SystemOption/SystemOptionInterface.h"
#include "ui/UserManage/SessionWatch.h"
#include "ui/UserManage/UserManagement.h"

namespace Orka6300 {

namespace {

QPointer<CControlPanelManager>& ControlPanelManager()
{
    static QPointer<CControlPanelManager> manager;
    return manager;
}

} // namespace

CControlPanelManager* CreateControlPanelManager()
{
    if (ControlPanelManager().isNull())
        ControlPanelManager() = CControlPanelManager::CreateInstance(nullptr);
    return ControlPanelManager().data();
}

CControlPanelManager* GetControlPanelManager() { return ControlPanelManager().data(); }

void DestroyControlPanelManager()
{
    if (!ControlPanelManager().isNull())
        CControlPanelManager::DeleteInstance();
    ControlPanelManager().clear();
}

CInitGuiObject::CInitGuiObject(QObject* parent) : QObject(parent) {}

CInitGuiObject::~CInitGuiObject() { Uninit(); }

bool CInitGuiObject::Init()
{
    if (m_initialised)
        return true;
    m_initialised = true;
    // Before the first window: the notices of the widget-free code show from
    // the first action on, and the administrators' rights follow the devices
    // and the cameras of the groups whatever page changes them.
    UiDataController::CInformationMgr::Instance();
    // Alarm mails go out from now on, with the stored SMTP account.
    UiDataController::CEmailManager::Instance()->SetAccountSource([](orka6300::EmailParamStruct& param) {
        const orka6300::CEmailConfig* email = GetConfigManager()->GetEmailConfig();
        if (email == nullptr)
            return false;
        param = UiDataController::EmailParamOf(*email);
        return true;
    });
    // Mails a run before could not send go first; those of this run are kept for the next.
    UiDataController::CEmailManager::Instance()->KeepMailsIn(
        QString::fromStdString(Base::FileUtil::GetCurExeDirUtf8()) + QStringLiteral("MailQueue.jsonl"));
    UiDataController::CEmailManager::Instance()->StartSending();
    CDeviceManager* devices = CDeviceManager::Instance();
    CGroupMgr* groups = CGroupMgr::Instance();
    connect(devices, &CDeviceManager::SignalRemoveEncode, groups, [groups](const IAbstractDevice* device) {
        groups->RemoveDeviceElements(device->GetID(), device->GetPID());
    });
    CControlPanelManager* panel = CreateControlPanelManager();
    CLayoutManager* layout = CLayoutManager::Instance();
    layout->LoadLayoutPlugin();
    // The management pages are made when first opened: the control panel and
    // the menus show them by their looks until then.
    CViewStoregeManager::Instance()->RegisterOwnModule(
        QString::fromLatin1(kResourceManagementId), [] { return new CResourceMgr; }, &CResourceMgr::Look);
    CViewStoregeManager::Instance()->RegisterOwnModule(QString::fromLatin1(kAlarmEventId),
                                                       [] { return new Orka6300::CAlarmEvent; });
    CViewStoregeManager::Instance()->RegisterOwnModule(
        QString::fromLatin1(kAccountManagementId), [] { return new CUserManagement; }, &CUserManagement::Look);
    CViewStoregeManager::Instance()->RegisterOwnModule(
        QString::fromLatin1(kLocalLogId), [] { return new CLocalLogWidget; }, &CLocalLogWidget::Look);
    // The log module's clips open in the local player; its viewer in the File menu.
    CLogDisplayCtrl::SetClipPlayer([](QWidget* window, int cameraId, const std::string& path) {
        CBasePlayWnd::PlayLogClip(window, cameraId, path);
    });
    CFileMenu::SetLogFileViewer(&LoadLogFile::ShowViewer);
    CViewStoregeManager::Instance()->RegisterOwnModule(
        QString::fromLatin1(kRecordScheduleId), [] { return new CRecordSchedule; }, &CRecordSchedule::Look);
    CViewStoregeManager::Instance()->RegisterOwnModule(
        QString::fromLatin1(kEventManagementId), [] { return new Orka6300::CEventManagement; },
        &Orka6300::CEventManagement::Look);
    CViewStoregeManager::Instance()->RegisterOwnModule(QString::fromLatin1(kSystemOptionId),
                                                       [] { return new CSystemOptionInterface; });
    // The guide's record schedule step is a page of its own.
    CGuideDlg::SetRecordScheduleMaker([] { return new CRecordSchedule; });
    CViewStoregeManager::Instance()->CreateModules();
    CViewElementManager::Instance()->Init();
    CViewStoregeManager::Instance()->NotifyCreated();
    if (IClientControlPanelAPI* api = layout->GetControlPanelAPI())
        api->SetControlPanelManager(panel);
    // From now on, whatever page is open, a deletion of the logged-in user ends its session.
    m_sessionWatch = new CSessionWatch(this);
    return true;
}

bool CInitGuiObject::Uninit()
{
    if (!m_initialised)
        return true;
    delete m_sessionWatch.data();
    // The operator learns what the next start cannot send, before anything else goes.
    const int lost = UiDataController::CEmailManager::Instance()->StopKeeping();
    if (lost > 0)
        OrkaGUIToolkit::CWarningDlg::ShowMessageInfo(tr("Exit"), UiDataController::CEmailManager::NotKeptText(lost),
                                                     nullptr);
    CGuideDlg::SetRecordScheduleMaker(ModuleMaker());
    CViewElementManager::Instance()->Uninit();
    CFileMenu::SetLogFileViewer(nullptr);
    CLogDisplayCtrl::SetClipPlayer(nullptr);
    CViewStoregeManager::Instance()->ReleaseOwnModules();
    CLayoutManager::Instance()->UnloadLayoutPlugin();
    DestroyControlPanelManager();
    // Before the data controller's models they follow go; the notices last.
    CGroupMgr::DeleteInstance();
    CDeviceManager::DeleteInstance();
    UiDataController::CInformationMgr::DeleteInstance();
    m_initialised = false;
    return true;
}

COverrideCursorGuard::COverrideCursorGuard(const QCursor& cursor) { QApplication::setOverrideCursor(cursor); }

COverrideCursorGuard::~COverrideCursorGuard() { QApplication::restoreOverrideCursor(); }

} // namespace Orka6300
