#include "ui/MainWindow/MainWindow.h"

#include <QCloseEvent>
#include <QDialog>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QScreen>
#include <QTimer>

#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/WindowShape.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/Permission.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "ui/MainWindow/AbstractWidget.h"
#include "ui/MainWindow/AlarmPanel.h"
#include "ui/MainWindow/ClientRestoreMgr.h"
#include "ui/MainWindow/CustomEvent.h"
#include "ui/MainWindow/DragFrame.h"
#include "ui/MainWindow/MainWindowManager.h"
#include "ui/MainWindow/QuitDialog.h"
#include "ui/MainWindow/State/MainWindowState.h"
#include "ui/MainWindow/SystemOptionDialogMaker.h"
#include "ui/MainWindow/Title/Guide/GuideDlg.h"
#include "ui/MainWindow/ViewStoregeManager.h"

// The style sheets live in this static library: register them before use.

namespace Orka6300 {

namespace {

const int kAlarmAreaHeight = 35;
const int kLogoutLog = 1;

CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

void SendOpenPage(QObject* frame, const PageId& page)
{
    CCustomEvent event(OpenPageEvent);
    event.SetData(page.frameId, FrameIDRole);
    if (!page.pluginPid.isEmpty())
        event.SetData(page.pluginPid, PluginPIDRole);
    QCoreApplication::sendEvent(frame, &event);
}

// Whether any group holds a camera, an alarm input or a decode output.
bool AnyGroupHoldsElement(orka6300::IGroupManager& groups)
{
    std::vector<GroupIdName> list;
    groups.GetGroupInfoList(list);
    for (const GroupIdName& group : list) {
        std::vector<orka6300::CameraStruct> cameras;
        groups.GetCameraInfoList(cameras, group.groupID);
        if (!cameras.empty())
            return true;
        std::vector<orka6300::AlarmInputStruct> alarmInputs;
        groups.GetAlarmInputInfoList(alarmInputs, group.groupID);
        if (!alarmInputs.empty())
            return true;
        std::vector<orka6300::DecodeOutputStruct> decodeOutputs;
        groups.GetDecodeOutputInfoList(decodeOutputs, group.groupID);
        if (!decodeOutputs.empty())
            return true;
    }
    return false;
}

} // namespace

CMainWindow::CMainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint), m_pAlarmWidget(nullptr),
      m_pAlarmArea(nullptr), m_pLayout(nullptr), m_pMainFrame(nullptr), m_pGuideTimer(nullptr)
{
    CMainWindowManager::Instance()->SetMainWindow(this);
    setWindowTitle(tr("Orka-6300"));

    m_pLayout = new QGridLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);
    m_pMainFrame = new CMainDragFrame(this);
    m_pAlarmArea = new QFrame(this);
    m_pAlarmArea->setObjectName(QStringLiteral("AlarmArea"));

    orka6300::IAbstractWidget* alarm =
        CViewStoregeManager::Instance()->FindModule(QString::fromLatin1(kAlarmEventId), QString());
    m_pAlarmWidget = alarm != nullptr ? alarm->GetWidget() : nullptr;
    if (m_pAlarmWidget != nullptr) {
        m_pAlarmWidget->setParent(this);
        m_pAlarmWidget->setFixedHeight(kAlarmAreaHeight);
    }
    m_pAlarmArea->setFixedHeight(kAlarmAreaHeight);
    m_pLayout->addWidget(m_pMainFrame, 0, 0);
    m_pLayout->addWidget(m_pAlarmArea, 1, 0);

    if (m_pAlarmWidget != nullptr) {
        connect(m_pAlarmWidget, SIGNAL(SignalRaise(bool)), this, SLOT(OnRaiseAlarm(bool)));
        connect(m_pAlarmWidget, SIGNAL(SignalShowMaxSize()), this, SLOT(OnHideAlarmErea()));
        connect(m_pAlarmWidget, SIGNAL(SignalCloseAlarmFromTab()), this, SLOT(OnCloseAlarmFromTab()));
    }
    if (CPublicClientController* controller = Controller())
        connect(controller, &CPublicClientController::SignalShowEmailConfig, this, &CMainWindow::OnShowEmailConfig);

    if (CClientRestoreMgr::Instance()->IsLoaded())
        RestoreLayout();
    else
        DefaultLayout();

    CViewStoregeManager::Instance()->NotifyPluginsMainWindowCreated();
    // A new installation, whose groups hold nothing yet, starts with the guide.
    m_pGuideTimer = new QTimer(this);
    m_pGuideTimer->setSingleShot(true);
    connect(m_pGuideTimer, &QTimer::timeout, this, [this] {
        if (IsInstallationEmpty())
            OnOpenGuide();
    });
    m_pGuideTimer->start(100);
}

CMainWindow::~CMainWindow()
{
    if (CMainWindowManager::Instance()->GetMainWindow() == this)
        CMainWindowManager::Instance()->SetMainWindow(nullptr);
}

void CMainWindow::RestoreLayout()
{
    CClientRestoreMgr* restore = CClientRestoreMgr::Instance();
    CViewStoregeManager* store = CViewStoregeManager::Instance();
    for (int i = 0; i < restore->GetReaderCount(); ++i) {
        CClientReaderProperty* record = restore->GetReader(i);
        PageList pages;
        for (const PageId& page : record->GetViews()) {
            if (store->FindModule(page.frameId, page.pluginPid) != nullptr)
                pages.append(page);
        }
        CBaseDragFrame* frame = nullptr;
        QWidget* window = nullptr;
        if (i == 0) {
            if (pages.isEmpty())
                pages.append(PageId{QString::fromLatin1(kControlPanelId), QString()});
            frame = m_pMainFrame;
            window = this;
        } else {
            if (pages.isEmpty())
                continue;
            auto* auxiliary = new CAuxiliaryDragFrame(this, Qt::Dialog | Qt::FramelessWindowHint);
            frame = auxiliary;
            window = auxiliary;
        }
        for (int p = pages.size() - 1; p >= 0; --p)
            SendOpenPage(frame, pages.at(p));
        auto* select = new CCustomEvent(SelectTabEvent);
        select->SetData(record->GetCurrentIndex(), TabIndexRole);
        QCoreApplication::postEvent(frame, select);
        if (record->IsFullScreen()) {
            // 1024 x 768 is the size to come back to; a fixed size would keep
            // the window from ever being sized again.
            window->move(record->GetPos());
            window->resize(1024, 768);
            emit frame->SignalShowSize(-1, -1);
        } else {
            emit frame->SignalShowSize(record->GetSize().width(), record->GetSize().height());
            window->move(record->GetPos());
            window->show();
        }
    }
}

void CMainWindow::DefaultLayout()
{
    emit m_pMainFrame->SignalShowSize(1024, 768);
    CViewStoregeManager* store = CViewStoregeManager::Instance();
    QString first;
    orka6300::IAbstractWidget* panel = store->FindModule(QString::fromLatin1(kControlPanelId), QString());
    if (panel != nullptr && panel->GetWidget() != nullptr) {
        first = panel->GetID();
    } else {
        std::vector<orka6300::IAbstractWidget*> modules;
        store->GetModules(modules);
        for (orka6300::IAbstractWidget* module : modules) {
            if (module->GetWidget() != nullptr) {
                first = module->GetID();
                break;
            }
        }
    }
    SendOpenPage(m_pMainFrame, PageId{first, QString()});
    // Centred in the available area of the screen that holds the window.
    QScreen* screen = this->screen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - 1024) / 2, area.top() + (area.height() - 768) / 2);
    }
}

void CMainWindow::OnRaiseAlarm(bool raised)
{
    if (m_pAlarmWidget == nullptr)
        return;
    if (raised) {
        m_pAlarmWidget->setGeometry(0, height() - m_pAlarmWidget->height(), width(), m_pAlarmWidget->height());
    } else {
        m_pAlarmWidget->setWindowFlags(Qt::FramelessWindowHint);
        m_pAlarmWidget->setGeometry(0, height() - m_pAlarmArea->height(), width(), m_pAlarmArea->height());
        m_pAlarmWidget->raise();
    }
    m_pAlarmWidget->show();
}

void CMainWindow::OnHideAlarmErea() { m_pAlarmArea->hide(); }

void CMainWindow::OnCloseAlarmFromTab()
{
    if (m_pAlarmWidget == nullptr)
        return;
    m_pAlarmWidget->setParent(this);
    m_pAlarmArea->show();
    m_pAlarmWidget->show();
    m_pAlarmWidget->raise();
}

bool CMainWindow::IsInstallationEmpty()
{
    CPublicClientController* controller = Controller();
    orka6300::IGroupManager* groups = controller != nullptr ? controller->GetGroupManager() : nullptr;
    return groups != nullptr && !AnyGroupHoldsElement(*groups);
}

void CMainWindow::BeginClosing()
{
    m_closing = true;
    m_pGuideTimer->stop();
}

void CMainWindow::OnOpenGuide()
{
    if (m_closing)
        return;
    CGuideDlg guide(this);
    guide.exec();
}

void CMainWindow::OnShowEmailConfig()
{
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    if (users == nullptr || users->GetCurrentUser() == nullptr)
        return;
    if (m_pEmailConfigDlg.isNull()) {
        auto* maker = dynamic_cast<ISystemOptionDialogMaker*>(
            CViewStoregeManager::Instance()->FindModule(QString::fromLatin1(kSystemOptionId), QString()));
        if (maker == nullptr)
            return;
        // Kept for later requests; it goes with the main window.
        m_pEmailConfigDlg = maker->CreateSystemOptionDialog(this, kEmailOptionPage);
    }
    if (!m_pEmailConfigDlg.isNull())
        m_pEmailConfigDlg->exec();
}

void CMainWindow::OnCloseWindowImmediately()
{
    BeginClosing();
    CClientRestoreMgr::Instance()->SaveAtExit(OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("ClientRestore.xml")),
                                              this);
    CViewStoregeManager::Instance()->NotifyPluginsClosing();
    CViewStoregeManager::Instance()->ReleaseWidgets();
    QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
}

void CMainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setMask(OrkaGUIToolkit::RoundedTopRect(rect(), 2));
    if (CClientRestoreMgr::Instance()->FindFrameOfView(QString::fromLatin1(kAlarmEventId), QString()) == -1) {
        auto* alarm = dynamic_cast<IAlarmPanel*>(m_pAlarmWidget.data());
        OnRaiseAlarm(alarm != nullptr && alarm->IsExpanded());
    }
}

void CMainWindow::closeEvent(QCloseEvent* event)
{
    // Without the data controller the right cannot be checked: the window stays.
    CPublicClientController* controller = Controller();
    if (controller == nullptr) {
        event->ignore();
        return;
    }
    // With nobody logged in (the account was deleted) there is no right to ask:
    // the program may be closed, as the login at start may be cancelled.
    const bool loggedIn = controller->HasCurrentUser();
    if (loggedIn && !controller->CheckOtherOperRight(orka6300::Permission::CloseSoftware, this, 1)) {
        event->ignore();
        return;
    }
    // Each open page asks its leave question first, as closing its tab does.
    // A frame closed while a question waits is gone when its turn comes.
    QList<QPointer<CBaseDragFrame>> frames;
    for (CBaseDragFrame* frame : findChildren<CBaseDragFrame*>())
        frames << frame;
    for (const QPointer<CBaseDragFrame>& frame : frames) {
        if (!frame.isNull() && !frame->AskLeavePages()) {
            event->ignore();
            return;
        }
    }
    orka6300::CQuitDialog quit(this);
    quit.setFixedSize(270, 183);
    if (quit.exec() == QDialog::Accepted) {
        event->accept();
        m_exitChosen = true;
        OnCloseWindowImmediately();
        if (loggedIn)
            controller->WriteSystemLog(kLogoutLog);
    } else {
        event->ignore();
    }
}

} // namespace Orka6300
