/*
 * Takes the client through its start and its shut-down. Init runs the stages in a fixed order,
 * from the instance lock over configuration, stream server, databases, logic layer, plug-ins and
 * GUI to the login, and a stage that must not fail ends it with false. Notices gathered on the way
 * wait in m_databaseNotices and the plug-in members until EndSplash shows them. Quitting raises
 * aboutToQuit, which runs UnInit; the controller, the delegates and the logic layer go only in the
 * destructor. The class also filters events for tool tips and PC keyboard shortcuts.
 */
#include "ui/OrkaApplication/OrkaApplication.h"

#include <memory>

#include <QCursor>
#include <QDesktopWidget>
#include <QDir>
#include <QFont>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QRandomGenerator>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTextCodec>
#include <QToolTip>
#include <QVariant>

#include <fcntl.h>
#include <libxml/parser.h>
#include <unistd.h>

#include <csignal>

#include <vector>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/AlarmStoreNotice.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/DBOperation.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/SystemStatusMonitor.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "controller/DBOperation/DBCheckImpl.h"
#include "controller/DBOperation/PendingImport.h"
#include "controller/plugin/PluginManager.h"
#include "controller/plugin/PluginStoreChecks.h"
#include "logical/Alarm/AlarmFactory.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/CustomConfig.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Config/UserConfig.h"
#include "logical/Delegate/GroupManagerDelegate.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/NetworkDataHub/NetworkDataHub.h"
#include "logical/Server/GlobalTimer.h"
#include "ui/MainWindow/AbstractWidget.h"
#include "ui/MainWindow/ClientRestoreMgr.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/MainWindow/MainWindowManager.h"
#include "ui/MainWindow/Common/SyncTimeMgr.h"
#include "ui/MainWindow/State/Languages.h"
#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/OrkaApplication/ClientPropertyMgr.h"
#include "ui/OrkaApplication/ConfigUpgrade.h"
#include "ui/OrkaApplication/InitGuiObject.h"
#include "ui/OrkaApplication/InitLogicalObject.h"
#include "ui/OrkaApplication/InitWebServerObject.h"
#include "ui/OrkaApplication/State/StartupRules.h"
#include "ui/OrkaApplication/StreamServer.h"
#include "ui/UserManage/UserLoginDialog.h"

// The text goes in as an argument and not as the format, so a percent sign in it is logged as it
// stands.
#define KELM_LOG(text) ORKA_LOG_INFO("Kelm", "%s", text)

// The style sheets are resources of the main window's library.
static void InitStyleResources() { Q_INIT_RESOURCE(MainWindow); }

namespace Orka6300 {

namespace {

// Shared by LoadFont and LoadStyle, so that both set the same font; LoadLanguageFont may replace
// it afterwards for the chosen language.
QFont ClientFont()
{
    QFont font(QStringLiteral("Arial"), 9);
    font.setStyleHint(QFont::Helvetica, QFont::PreferAntialias);
    return font;
}

// Made by InitLogical and deleted by UninitLogical, but only after the logic layer has stopped.
orka6300::CNetworkDataHub* g_pNetworkDataHub = nullptr;

using UiDataController::CClientConfigManager;
using UiDataController::CSystemStatusMonitor;

template <class Loop>
Loop& LoopOf()
{
    return Base::CSingleton<Loop>::Instance();
}

// Callers test the result for null, since parts of the start and of the shut-down run without a
// controller.
CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

QString StreamServerPath() { return OrkaGUIToolkit::GetTargetPath() + QStringLiteral("/StreamServer/StreamServerApp"); }

} // namespace

COrkaApplication::COrkaApplication(const QString& appId, int& argc, char** argv)
    : QApplication(argc, argv), m_appId(appId)
{
    // Nothing here draws with OpenGL; left on, the first window loads the GL driver, a large library, only
    // to choose its visual. Read when that window is made; a value the environment sets is kept.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    // During the start there are moments with no window open, such as between the splash and the
    // login; Qt would otherwise quit there. The program ends through an explicit quit only.
    QApplication::setQuitOnLastWindowClosed(false);
    InitLibxml2();
    InitLibraryPath();
    LoadFont();
    // A filter on the application object sees the events of the objects in the GUI thread, which
    // lets eventFilter catch shortcuts whatever window has the focus.
    installEventFilter(this);
    connect(this, SIGNAL(lastWindowClosed()), this, SLOT(OnLastWindowClosed()));
    connect(this, SIGNAL(aboutToQuit()), this, SLOT(OnAboutToQuit()));
    // CInitGuiObject::Init later builds the path of the mail queue from this folder, so it has to
    // be set before the GUI starts.
    Base::FileUtil::InitCurExeDirUtf8(OrkaGUIToolkit::GetTargetPath().toUtf8().toStdString());
    m_startupWaits = !StartupWaitsOff(arguments());
}

// The controller goes first because InitPlugin gave it plain pointers to the delegates deleted
// below. The logic layer stops after them, and libxml2 is cleaned up once that has finished.
COrkaApplication::~COrkaApplication()
{
    if (CPublicClientController* controller = Controller()) {
        controller->UninitController();
        OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::DeleteInstance();
    }
    CSystemStatusMonitor::Instance()->EndWatch();
    delete m_pSystemManager;
    m_pSystemManager = nullptr;
    delete m_pLocalDataManager;
    m_pLocalDataManager = nullptr;
    delete m_pGroupManager;
    m_pGroupManager = nullptr;
    delete m_pSMSManager;
    m_pSMSManager = nullptr;
    delete m_pStorageServerManager;
    m_pStorageServerManager = nullptr;
    delete m_pAlarmCenter;
    m_pAlarmCenter = nullptr;
    UninitLogical();
    UninitLibxml2();
    CloseSplash();
}

// On false the stages already done are not undone here; UnInit and the destructor cope with a
// start that got only part of the way.
bool COrkaApplication::Init()
{
    if (!m_startupWaits)
        ORKA_LOG_INFO("jw", "Start-up waits set to 0 (%s)", kNoStartupWaitsOption);
    // The lock first: only the one instance takes what an import left
    // waiting, before "Setup.xml" is read.
    const bool running = IsRunning();
    // The plug-ins check their waiting stores, at both takes of the import.
    std::unique_ptr<orka6300::CPluginStoreChecks> storeChecks;
    // A second instance skips the import but still loads its looks, so the message that the client
    // is already running appears in the right style and language.
    if (!running) {
        storeChecks.reset(new orka6300::CPluginStoreChecks);
        ApplyWaitingImport();
    }
    LoadLooks();
    if (!MayStart(running))
        return false;
    const QString text = StartupText();
    ShowStartupSplash(text);
    StartStreamServerAndLoops(text);
    const bool checked = CheckDatabases(text);
    storeChecks.reset();
    // A failed database check has already told the operator and closed the splash, and StartLogic
    // is then not tried.
    if (!checked || !StartLogic(text)) {
        // The splash stays until the application goes.
        m_pWaitCursor.reset();
        return false;
    }
    StartPlugins(text);
    EndSplash();
    StartWebServerAndGui();
    return LogIn();
}

// The order matters: the skin and the language are read from the configuration, and InitGuiToolKit
// sets the language's font after LoadStyle has set the common one.
void COrkaApplication::LoadLooks()
{
    LoadConfigFile();
    KELM_LOG("LoadConfigFile Success.");
    LoadSkin();
    KELM_LOG("LoadSkin Success.");
    LoadStyle();
    KELM_LOG("LoadStyle Success.");
    InitGuiToolKit();
    KELM_LOG("InitGuiToolKit Success.");
}

void COrkaApplication::ApplyWaitingImport()
{
    // A failure leaves everything waiting; the database check says why. An
    // import set aside or left waiting is told with the database notices.
    QString error;
    if (!orka6300::PendingImport::Apply(error, m_databaseNotices, m_databaseNoticeFiles))
        ORKA_LOG_ERROR("Kelm", "The waiting import is not taken yet: %s", error.toUtf8().constData());
}

// On a screen below the minimum the operator decides whether to go on, so false can also mean that
// they declined.
bool COrkaApplication::MayStart(bool running)
{
    if (running) {
        OrkaGUIToolkit::CWarningDlg::ShowMessageInfo(StartupTitle(), AlreadyRunningText(), nullptr);
        return false;
    }
    return CheckScreenResolution();
}

void COrkaApplication::ShowStartupSplash(const QString& text)
{
    // The stream server readies itself while the splash comes up.
    if (m_pStreamServer.isNull())
        m_pStreamServer = new StreamServer(this);
    // Only gives the server a head start; InitStreamServer calls Start on the same object later
    // and asks for the port.
    m_pStreamServer->Launch(StreamServerPath());
    ShowSplashMessage(text);
    m_pWaitCursor.reset(new COverrideCursorGuard(QCursor(Qt::WaitCursor)));
}

void COrkaApplication::CloseSplashAndCursor()
{
    // Resetting the guard restores the normal cursor through its destructor. Both calls do nothing
    // when repeated.
    CloseSplash();
    m_pWaitCursor.reset();
}

// A stream server that fails does not end the start: the port stays -1 and is kept in
// m_streamPort, which InitWebServer gets later.
void COrkaApplication::StartStreamServerAndLoops(const QString& text)
{
    int port = -1;
    if (InitStreamServer(port))
        KELM_LOG("Init StreamServer Success.");
    else
        KELM_LOG("Init StreamServer Failed.");
    m_streamPort = port;
    ShowProgress(1, 6, text);
    StartupWait(500);

    InitBase();
    KELM_LOG("Init Base Success.");
    ShowProgress(7, 15, text);
    StartupWait(500);
}

// The only stage that shows its own error box and then ends the start. An empty error is replaced
// by a pointer to the log, and the file is named only when there is one.
bool COrkaApplication::CheckDatabases(const QString& text)
{
    QString error;
    QString file;
    if (!InitDatabase(error, file)) {
        KELM_LOG("InitDatabase Failed.");
        // Told in a box of its own, above everything; the start ends here.
        CloseSplashAndCursor();
        OrkaGUIToolkit::CWarningDlg::ShowErrorInfo(
            StartupTitle(), error.isEmpty() ? tr("The databases could not be checked; the log tells why.") : error,
            nullptr, file.isEmpty() ? QStringList() : QStringList{file});
        return false;
    }
    KELM_LOG("InitDatabase Success.");
    ShowProgress(16, 25, text);
    StartupWait(500);
    return true;
}

bool COrkaApplication::StartLogic(const QString& text)
{
    if (!InitLogical()) {
        KELM_LOG("InitLogical Failed.");
        return false;
    }
    KELM_LOG("InitLogical Success.");
    ShowProgress(30, 50, text);
    StartupWait(500);
    return true;
}

void COrkaApplication::StartPlugins(const QString& text)
{
    InitSerialKB();
    KELM_LOG("InitSerialKB Success.");
    ShowProgress(60, 75, text);

    CSystemStatusMonitor::Instance();
    KELM_LOG("CSystemStatusMonitor Create Instance.");
    ShowProgress(80, 92, text);

    InitPlugin();
    // Failures are only logged here, while the splash is still up; EndSplash tells the operator. A
    // plug-in list that could not be read takes precedence over single plug-ins that failed.
    if (!m_pluginListError.isEmpty())
        ORKA_LOG_INFO("Kelm", "InitPlugin Failed. %s", m_pluginListError.toUtf8().constData());
    else if (m_pluginFailures.isEmpty())
        KELM_LOG("InitPlugin Success.");
    else
        ORKA_LOG_INFO("Kelm", "InitPlugin Failed. %s",
                      m_pluginFailures.join(QStringLiteral("; ")).toUtf8().constData());
    ShowProgress(100, 100, text);
    // The end of the bar is seen before the splash goes.
    StartupWait(300);
}

void COrkaApplication::EndSplash()
{
    CloseSplashAndCursor();
    // The notices of the import, the configuration upgrade and the database check come together in
    // one box, one per line, after the splash has gone so that it cannot cover them.
    if (!m_databaseNotices.isEmpty())
        OrkaGUIToolkit::CWarningDlg::ShowMessageInfo(StartupTitle(), m_databaseNotices.join(QLatin1Char('\n')), nullptr,
                                                     m_databaseNoticeFiles);
    // The client runs without them; the operator learns which and why first.
    // An unreadable list is left as it is: putting it back restores everything.
    if (!m_pluginListError.isEmpty())
        OrkaGUIToolkit::CWarningDlg::ShowMessageInfo(StartupTitle(), PluginListUnreadableText(m_pluginListError),
                                                     nullptr);
    else if (!m_pluginFailures.isEmpty())
        OrkaGUIToolkit::CWarningDlg::ShowMessageInfo(StartupTitle(), PluginsLeftOutText(m_pluginFailures), nullptr);
}

// The web server starts before the GUI, but its notice has to wait until InitGui has set up the
// notice manager. It is shown after a successful start too, for example when a newly chosen port
// could not be saved.
void COrkaApplication::StartWebServerAndGui()
{
    const bool webServer = CClientConfigManager::Instance().IsEnableWebServer();
    QString info;
    if (webServer) {
        if (InitWebServer(m_streamPort, info))
            KELM_LOG("InitWebServer Success.");
        else
            KELM_LOG("InitWebServer Failed.");
    }

    InitGui();
    KELM_LOG("InitGui Success.");
    // An empty notice would tell the operator nothing.
    if (webServer && !info.isEmpty())
        UiDataController::CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(info, nullptr);
}

bool COrkaApplication::LogIn()
{
    if (!ShowLogin()) {
        KELM_LOG("ShowLogin Failed.");
        return false;
    }
    KELM_LOG("ShowLogin Success.");
    // Runs only after a login, by the operator or automatic.
    InitRemoteConfig();
    KELM_LOG("InitRemoteConfig Success.");
    return true;
}

// Takes down what Init started, also after a start that ended early, as the steps check for what
// was never made. The GUI goes before the plug-ins because its models follow their devices. The
// logic layer is left to the destructor.
void COrkaApplication::UnInit()
{
    auto* window = qobject_cast<CMainWindow*>(CMainWindowManager::Instance()->GetMainWindow());
    // Nothing the main window has scheduled may open during the shut-down's waits.
    if (window != nullptr)
        window->BeginClosing();
    // Alarms the local log could not store wait for the next start. The
    // operator who chose Exit may give it room first; a signal or a logout
    // asks nobody.
    orka6300::ILogcalLog* log = m_pLocalDataManager != nullptr ? m_pLocalDataManager->GetLocalLog() : nullptr;
    // The log is null when the plug-ins were never started, as InitPlugin makes the delegate that
    // holds it.
    if (log != nullptr && window != nullptr && window->IsExitChosen())
        UiDataController::CAlarmStoreNotice::StoreKeptAtExit(log, [](const QString& text) {
            return OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(tr("Exit"), text, nullptr) == 1;
        });
    UninitRemoteConfig();
    KELM_LOG("UninitRemoteConfig Success.");
    UninitGui();
    KELM_LOG("UninitGui Success.");
    UninitWebServer();
    KELM_LOG("UninitWebServer Success.");
    UninitBase();
    KELM_LOG("UninitBase Success.");
    UninitPlugin();
    KELM_LOG("UninitPlugin Success.");
    UnintStreamServer();
    KELM_LOG("UnintStreamServer Success.");
}

namespace {

// Carries a stop signal from the handler to the event loop. It lives at file scope because a
// signal handler gets no object to work on; -1 means not made yet.
int g_stopPipe[2] = {-1, -1};

// A handler may interrupt the program at any point, even inside a memory allocation, so it calls
// only write, which POSIX allows there. Quitting itself is left to the notifier in the event loop.
void OnStopSignal(int)
{
    const char byte = 1;
    (void)!write(g_stopPipe[1], &byte, 1);
}

} // namespace

// The pipe is made before the handlers are installed, or an early signal would be written to -1. A
// second call returns at once, and when no pipe can be made the signals keep their former effect.
void COrkaApplication::QuitOnStopSignals()
{
    if (m_stopSignals || (g_stopPipe[0] < 0 && pipe2(g_stopPipe, O_CLOEXEC) != 0))
        return;
    for (const int number : {SIGINT, SIGTERM, SIGHUP})
        std::signal(number, OnStopSignal);
    m_stopSignals.reset(new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read));
    // Quitting this way raises aboutToQuit as well, so a signal goes through the same UnInit as a
    // normal exit.
    connect(m_stopSignals.get(), &QSocketNotifier::activated, this, &QCoreApplication::quit);
}

// Not part of Init: the caller decides when alarms start to arrive. Without a controller nothing
// happens.
void COrkaApplication::StartListenAlarm()
{
    if (CPublicClientController* controller = Controller())
        controller->StartListenAlarm();
}

// CloseSplash deleted the start's splash, so this makes a new one; it stays up during UnInit and
// OnAboutToQuit closes it.
void COrkaApplication::OnLastWindowClosed() { ShowSplashMessage(tr("Closing Orka-6300...")); }

void COrkaApplication::OnAboutToQuit()
{
    UnInit();
    CloseSplash();
}

void COrkaApplication::InitLibxml2()
{
    // libxml2 wants this call on the main thread before other threads parse; the constructor runs
    // well before InitBase starts the message loops.
    xmlInitParser();
    KELM_LOG("InitLibxml2 Success.");
}

void COrkaApplication::UninitLibxml2()
{
    // Frees the library's global data, so nothing may parse XML afterwards; the destructor calls
    // it after the logic layer has stopped.
    xmlCleanupParser();
    KELM_LOG("UninitLibxml2 Success.");
}

void COrkaApplication::InitLibraryPath()
{
    // For a program in "/opt/client" this adds "/opt/client/plugins" to the folders where Qt looks
    // for its plug-ins, among them the style that LoadStyle asks for.
    QCoreApplication::addLibraryPath(QStringLiteral("%1%2plugins").arg(QCoreApplication::applicationDirPath(), "/"));
    KELM_LOG("InitLibraryPath Success.");
}

void COrkaApplication::LoadFont()
{
    QApplication::setFont(ClientFont());
    KELM_LOG("LoadFont Success.");
}

void COrkaApplication::LoadConfigFile()
{
    QString error;
    bool writeFailed = false;
    // The return value is not used: a message in error is logged, and writeFailed decides whether
    // the operator is told as well.
    CConfigUpgradeManager::Instance()->Upgrade(error, &writeFailed);
    // The client starts with the configuration it has; a file the upgrade
    // could not write is told with the start's notices.
    if (!error.isEmpty())
        ORKA_LOG_ERROR("Kelm", "The client configuration upgrade failed: %s", error.toUtf8().constData());
    if (writeFailed && !m_databaseNotices.contains(error))
        m_databaseNotices << error;
    // Read only after the upgrade, so that the values come from the upgraded file. The skin and
    // the web server settings are taken from here later.
    CClientConfigManager::Instance().LoadConfigXml(OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("Setup.xml")));
    CClientRestoreMgr::Instance()->Load(OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("ClientRestore.xml")));
    GetCustomConfigManager()->Load(OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("Config.xml")));
}

void COrkaApplication::LoadSkin()
{
    const CClientConfigManager& config = CClientConfigManager::Instance();
    // Without a configured skin the name falls back to "GreyRedSkin"; the folder searched is the
    // same in both cases.
    const QString skin = config.HasClientConfig(CClientConfigManager::Skin)
                             ? config.GetClientConfig(CClientConfigManager::Skin)
                             : QStringLiteral("GreyRedSkin");
    OrkaGUIToolkit::CPluginFactory::Load(
        QStringList{skin, OrkaGUIToolkit::GetTargetPath() + QStringLiteral("/plugins/skins/")});
}

void COrkaApplication::LoadStyle()
{
    QStyle* style = QStyleFactory::create(QStringLiteral("COrkaStyle"));
    // An optional style: without it the default one stays, and nothing is wrong.
    if (style == nullptr)
        ORKA_LOG_DEBUG("tqb", "[COrkaApplication::LoadStyle]The COrkaStyle does not exist.");
    else
        QApplication::setStyle(style);
    // The toolkit's sheets come first in the joined text. Between rules of equal weight the later
    // one wins, so the main window's sheets can override them.
    const QString folder = QStringLiteral(":/Orka6300/Qss/Qss/OrkaGUIToolkit/");
    // Resources in a static library are registered only when asked for. Without this call before
    // the listing, the folder could appear empty and the sheets would be missing without an error.
    InitStyleResources();
    QStringList list = QDir(folder).entryList(QDir::Files, QDir::NoSort);
    list.removeAll(QStringLiteral("MacSpecial.qss"));
    // The main window's sheets too: a page, a dialog or a panel looks the
    // same whether it opens inside the main window or on its own.
    qApp->setStyleSheet(
        OrkaGUIToolkit::CFile::ReadAll(list, folder) + QLatin1Char('\n') +
        OrkaGUIToolkit::CFile::ReadAll(QStringList{QStringLiteral("Orka6300.qss"), QStringLiteral("ControlPanel.qss")},
                                       QStringLiteral(":/Orka6300/Qss/Qss/Orka6300/")));
    // The font belongs to the looks: a window shown without the application's
    // start (the screenshot program) measures its texts as the client does.
    QApplication::setFont(ClientFont());
    // A field's hint in grey that still reads (4.5:1) on the light fields;
    // the style's own is the text colour at half strength, too faint.
    QPalette palette = QApplication::palette();
    // The disabled group keeps the style's own colour. On pure white this grey reaches about
    // 5.3:1.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::PlaceholderText, QColor(0x6b, 0x6b, 0x6b));
    QApplication::setPalette(palette);
}

void COrkaApplication::InitGuiToolKit()
{
    OrkaGUIToolkit::InitGuiTextCodec(QTextCodec::codecForLocale());
    // Has to run after LoadStyle, which sets the common font again and would undo the language's
    // own.
    LoadLanguageFont();
    OrkaGUIToolkit::InitGuiLocale(CClientPropertyMgr::Instance()->GetLocale());
    CSystemStatusMonitor::Instance();
}

void COrkaApplication::LoadLanguageFont()
{
    const int language = CClientPropertyMgr::Instance()->GetLanguage();
    const QString family = LanguageFontFamily(language);
    // ClientFont already is Arial in the same size, so there is nothing to change.
    if (family == QLatin1String("Arial"))
        return;
    QFont font(family, 9);
    font.setStyleHint(QFont::Helvetica, QFont::PreferAntialias);
    QApplication::setFont(font);
}

// More than a question: when no other instance runs, it takes the lock and keeps it in
// m_instanceLock, which holds off later instances. Init therefore asks once and passes the answer
// on.
bool COrkaApplication::IsRunning()
{
    // One lock file per user and key; a lock whose process died is taken over.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QString name = m_appId;
    // The id names the lock file, so programs with different ids can run side by side; an id "A B"
    // gives "A-B.lock".
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    m_instanceLock.reset(new QLockFile(dir + QLatin1Char('/') + name + QStringLiteral(".lock")));
    // With 0 a lock never expires by age. The default of 30 seconds would let a second client take
    // the lock from one that has simply been running longer.
    m_instanceLock->setStaleLockTime(0);
    if (m_instanceLock->tryLock(0))
        return false;
    m_instanceLock.reset();
    return true;
}

bool COrkaApplication::CheckScreenResolution()
{
    QVector<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens << screen->geometry();
    if (ScreensFitMinimum(screens))
        return true;
    // Any answer other than 0 lets the start go on.
    return OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(StartupTitle(), SmallScreenText(), nullptr) != 0;
}

void COrkaApplication::ShowSplashMessage(const QString& text)
{
    // Made on first use and again after CloseSplash, which leaves the pointer null. The start and
    // the shut-down thus share this one method.
    if (m_pSplashScreen.isNull()) {
        m_pSplashScreen = new OrkaGUIToolkit::CSplashScreen(CClientPropertyMgr::Instance()->GetStartupPicture());
    }
    m_pSplashScreen->SetMessageInfo(text, Qt::AlignCenter, Qt::black);
    m_pSplashScreen->show();
}

// The ranges passed during the start rise without overlapping (1 to 6, 7 to 15, 16 to 25 and so
// on), so a value picked inside its range never moves the bar back.
void COrkaApplication::ShowProgress(int low, int high, const QString& text)
{
    // The shift drops one bit of the 32-bit random number: 4294967295 becomes 2147483647, the
    // largest int, so the cast never gives a negative number.
    const int value = ProgressValue(low, high, int(QRandomGenerator::global()->generate() >> 1));
    ShowSplashMessage(WithProgress(text, value));
}

void COrkaApplication::StartupWait(int ms) { OrkaGUIToolkit::qWait(m_startupWaits ? ms : 0); }

void COrkaApplication::CloseSplash()
{
    if (!m_pSplashScreen.isNull()) {
        m_pSplashScreen->hide();
        // The pointer clears itself when the splash is deleted, so a later call finds it null and
        // returns.
        delete m_pSplashScreen.data();
    }
}

bool COrkaApplication::InitStreamServer(int& port)
{
    if (m_pStreamServer.isNull())
        m_pStreamServer = new StreamServer(this);
    // Set before any return, so that a failure leaves -1 with the caller whatever it passed in.
    port = -1;
    if (!m_pStreamServer->Start(StreamServerPath()))
        return false;
    const int reported = m_pStreamServer->GetPort();
    // A server that never reported ready has no port either.
    if (reported == 0)
        return false;
    port = reported;
    return true;
}

void COrkaApplication::UnintStreamServer()
{
    if (!m_pStreamServer.isNull())
        m_pStreamServer->Stop();
}

// The loops run before the logic layer and the plug-ins start; UnInit stops them before the
// plug-ins are unloaded.
void COrkaApplication::InitBase()
{
    LoopOf<Base::CMessageLoopForNotify>().Start();
    LoopOf<Base::CMessageLoopForCleanup>().Start();
    LoopOf<Base::CMessageLoopForNetSDK>().Start();
}

void COrkaApplication::UninitBase()
{
    LoopOf<Base::CMessageLoopForNotify>().Stop();
    LoopOf<Base::CMessageLoopForCleanup>().Stop();
    LoopOf<Base::CMessageLoopForNetSDK>().Stop();
}

bool COrkaApplication::InitDatabase(QString& error, QString& file)
{
    auto* impl = new orka6300::CDBCheckImpl;
    UiDataController::CDBCheckOperation check(impl);
    // 0 means that the databases can be used. Only then are notices collected; otherwise error and
    // file are filled for the box in CheckDatabases.
    if (check.Exec() == 0) {
        // After what the import taken before the profile was read told; an
        // import still waiting is told once.
        for (const QString& notice : impl->GetNotices())
            if (!m_databaseNotices.contains(notice))
                m_databaseNotices << notice;
        // This file is the loop's own name and hides the parameter, which stays as it was on
        // success.
        for (const QString& file : impl->GetNoticeFiles())
            if (!m_databaseNoticeFiles.contains(file))
                m_databaseNoticeFiles << file;
        return true;
    }
    error = check.GetLastErrorMsg();
    file = impl->GetErrorFile();
    return false;
}

bool COrkaApplication::InitLogical()
{
    // The hub and the starter are made once and kept, so another try after a failed start uses the
    // same ones.
    if (g_pNetworkDataHub == nullptr)
        g_pNetworkDataHub = new orka6300::CNetworkDataHub(this);
    if (m_pInitLogicalObject.isNull())
        m_pInitLogicalObject = new CInitLogicalObject(this);
    return m_pInitLogicalObject->InitLogical(g_pNetworkDataHub);
}

void COrkaApplication::UninitLogical()
{
    // The logic layer lets go of the hub (the registry, the protocol handlers,
    // the entity model) as it stops; only then can the hub go.
    const bool stopped = m_pInitLogicalObject.isNull() || m_pInitLogicalObject->UninitLogical();
    // A layer that refused to stop may still use the hub, so the hub is then left alive.
    if (stopped) {
        delete g_pNetworkDataHub;
        g_pNetworkDataHub = nullptr;
    }
    KELM_LOG("UnititLogical Success.");
}

void COrkaApplication::InitSerialKB() {}

// Builds the controller and the delegates, loads the plug-ins and then connects the alarm
// listener. Plug-ins that fail do not stop it; their messages are kept for StartPlugins and
// EndSplash.
void COrkaApplication::InitPlugin()
{
    if (m_bPluginInited)
        return;
    m_bPluginInited = true;
    // Made without a parent and adopted afterwards: the adoption's events reach
    // this object's filter, which asks for the controller.
    CPublicClientController* controller = OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::CreateInstance();
    controller->setParent(this);
    // These six stay the application's own: the controller and the listener get plain pointers,
    // and the destructor deletes the objects after the controller.
    m_pSystemManager = new orka6300::CSystemManagerDelegate;
    m_pLocalDataManager = new orka6300::CLocalDataManagerDelegate;
    m_pGroupManager = new orka6300::CGroupManagerDeletage;
    m_pSMSManager = new orka6300::CSMSManagerDeletage;
    m_pStorageServerManager = new orka6300::CStorageServerManagerDeletage;
    m_pAlarmCenter = new orka6300::CAlarmCenterDelegate;

    CSystemStatusMonitor* monitor = CSystemStatusMonitor::Instance();
    orka6300::ISystemConfig* system = m_pSystemManager->GetSystemConfig();
    if (system != nullptr) {
        monitor->SetSnapshotPath(QString::fromStdString(system->GetPictureSavedPath()));
        monitor->SetRecordPath(QString::fromStdString(system->GetVideoSavedPath()));
    }
    // Begins after the two paths are set, so the watch has the snapshot and record folders from
    // the outset.
    monitor->BeginWatch();
    controller->InitController(m_pSystemManager, m_pLocalDataManager, m_pAlarmCenter, m_pGroupManager);
    if (m_pInitLogicalObject.isNull())
        m_pInitLogicalObject = new CInitLogicalObject(this);

    // The logic layer gets its translated words from here, before the plug-ins load.
    orka6300::MatrixNameWords words;
    words.mainBoard = OrkaGUIToolkit::ConvertFromUnicode(tr("Main Board")).toStdString();
    words.board = OrkaGUIToolkit::ConvertFromUnicode(tr("Board")).toStdString();
    words.subSystem = OrkaGUIToolkit::ConvertFromUnicode(tr("Sub System")).toStdString();
    words.fan = OrkaGUIToolkit::ConvertFromUnicode(tr("Fan")).toStdString();
    orka6300::SetMatrixNameWords(words);

    m_pInitLogicalObject->LoadPlugins();
    const orka6300::CPluginManager& plugins = Base::CSingleton<orka6300::CPluginManager>::Instance();
    m_pluginListError = QString::fromStdString(plugins.GetPluginListError());
    m_pluginFailures.clear();
    for (const std::string& failure : plugins.GetPluginFailures())
        m_pluginFailures << QString::fromStdString(failure);
    orka6300::CDeviceManagerPluginRegistry* registry = orka6300::GetDeviceManagerPluginRegistry();
    // The managers are fetched from the registry only after LoadPlugins, and UninitPlugin detaches
    // the listener before the plug-ins are unloaded.
    controller->InitAlarmListener(registry->GetEncodeDeviceManager(), registry->GetDecodeDeviceManager(),
                                  registry->GetCascadingServerManager(), m_pSMSManager, m_pStorageServerManager);
}

void COrkaApplication::UninitPlugin()
{
    if (!m_bPluginInited)
        return;
    // The controller and the delegates stay until the destructor; only the listener and the
    // plug-ins go here.
    m_bPluginInited = false;
    if (CPublicClientController* controller = Controller())
        controller->UninitAlarmListener();
    if (!m_pInitLogicalObject.isNull())
        m_pInitLogicalObject->UnloadPlugins();
}

bool COrkaApplication::InitWebServer(int streamPort, QString& info)
{
    if (m_pWebServer.isNull())
        m_pWebServer = new CInitWebServerObject(this);
    return m_pWebServer->Start(streamPort, info);
}

void COrkaApplication::UninitWebServer()
{
    if (!m_pWebServer.isNull())
        m_pWebServer->Stop();
}

void COrkaApplication::InitGui()
{
    if (m_pInitGuiObject.isNull())
        m_pInitGuiObject = new CInitGuiObject(this);
    m_pInitGuiObject->Init();
    // The System menu switches the user through the login dialog, which
    // tells every module of the new user.
    CSystemMenu::SetSwitchUserDialog([](QWidget* parent) {
        CUserLoginDialog dialog(1, parent);
        return dialog.exec();
    });
    // It has no parent, so UninitGui must delete it.
    m_pGlobalTimer = new orka6300::CGlobalTimer(nullptr);
    m_pGlobalTimer->Start();
}

void COrkaApplication::UninitGui()
{
    // The menu's hook goes first, so that the login dialog can no longer be opened from it while
    // the managers are torn down.
    CSystemMenu::SetSwitchUserDialog(nullptr);
    // Its pass sets device clocks: over before the devices go.
    CSyncTimeMgr::Instance()->StopSync();
    delete m_pGlobalTimer;
    m_pGlobalTimer = nullptr;
    if (!m_pInitGuiObject.isNull())
        m_pInitGuiObject->Uninit();
}

// Tries the automatic login first and falls back to the dialog if no user is set for it or if it
// fails. Without the user or system configuration nobody can log in, and the start ends.
bool COrkaApplication::ShowLogin()
{
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    orka6300::CSystemConfig* system = GetConfigManager()->GetSystemConfig();
    if (users == nullptr || system == nullptr)
        return false;
    // Replays the last login by the user's record (no stored password).
    if (AutomaticLoginUser() != nullptr && users->AutoLogin()) {
        // No dialog runs on this path, so the modules are told of the user here.
        CViewStoregeManager::Instance()->NotifyUserLogin();
        if (CPublicClientController* controller = Controller())
            controller->WriteSystemLog(0);
        return true;
    }
    CUserLoginDialog dialog(0, nullptr);
    return dialog.exec() == QDialog::Accepted;
}

void COrkaApplication::InitRemoteConfig()
{
    const CClientConfigManager& config = CClientConfigManager::Instance();
    if (!config.HasClientConfig(CClientConfigManager::Language))
        return;
    // The language is stored as text: "3" gives 3, and text that is not a number gives 0. Without
    // a stored language the call is not made at all.
    if (CPublicClientController* controller = Controller())
        controller->InitRemoteConfig(config.GetClientConfig(CClientConfigManager::Language).toInt(nullptr, 10));
}

void COrkaApplication::UninitRemoteConfig()
{
    if (CPublicClientController* controller = Controller())
        controller->UninitRemoteConfig();
}

// Handles three cases before or around normal delivery: font change events, tool tips for objects
// that set none, and exceptions from event handlers.
bool COrkaApplication::notify(QObject* receiver, QEvent* event)
{
    // Reported as handled without being delivered, so the receivers do not react to a change of
    // the application font.
    if (event->type() == QEvent::ApplicationFontChange)
        return true;
    // Only objects without a tool tip of their own get their text shown as one. Line edits are
    // left out, so what is typed into them does not appear in a tip.
    if (event->type() == QEvent::ToolTip && receiver != nullptr && receiver->property("toolTip").toString().isEmpty() &&
        !receiver->inherits("QLineEdit")) {
        const QPoint at = static_cast<QHelpEvent*>(event)->globalPos();
        const QVariant text = receiver->property("text");
        if (text.isValid() && !text.toString().isEmpty()) {
            QToolTip::showText(at, text.toString());
            return true;
        }
        // Serves objects such as combo boxes, which have a current text but no text property; a
        // missing property gives an invalid value and is passed over.
        const QVariant current = receiver->property("currentText");
        if (current.isValid() && !current.toString().isEmpty()) {
            QToolTip::showText(at, current.toString());
            return true;
        }
    }
    // An exception thrown by a handler ends here and the event counts as not handled; it must not
    // pass through Qt's event loop, which is not built for that.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        return false;
    }
}

bool COrkaApplication::eventFilter(QObject* watched, QEvent* event)
{
    // Only key events can be PC keyboard shortcuts.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    // Before InitPlugin has made the controller, keys go to their windows unfiltered.
    CPublicClientController* controller = Controller();
    if (controller == nullptr)
        return false;
    // Ctrl+Print Screen, taken from the key release.
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Print && (QApplication::keyboardModifiers() & Qt::ControlModifier))
            return controller->InputPCPrintScreen();
    }
    // The controller's answer is the filter's result: true means the key was used as a shortcut,
    // and the focused window does not get it.
    return controller->InputPCKeyboardEvent(event);
}

} // namespace Orka6300
