#pragma once

// The application object: brings the client up in one fixed order (files,
// skin, style, toolkit, single instance, screen, splash, stream server,
// message loops, database check, logic layer, plug-ins, web server, user
// interface, login) and takes it down again; it also holds the application-wide event
// hooks (tool tips, PC keyboard shortcuts, Ctrl+Print Screen).

#include <QApplication>
#include <QLockFile>
#include <QPointer>
#include <QStringList>

#include <memory>

class QSocketNotifier;

namespace OrkaGUIToolkit {
class CSplashScreen;
}

namespace orka6300 {
class CGlobalTimer;
class IAlarmCenter;
class IGroupManager;
class ILocalDataManager;
class ISMSManager;
class IStorageServerManager;
class ISystemManager;
class CAlarmCenterDelegate;
} // namespace orka6300

class StreamServer;

namespace Orka6300 {

class CInitGuiObject;
class CInitLogicalObject;
class COverrideCursorGuard;
class CInitWebServerObject;

class COrkaApplication : public QApplication
{
    Q_OBJECT

public:
    // appId: the single-instance key.
    COrkaApplication(const QString& appId, int& argc, char** argv);
    ~COrkaApplication() override;

    bool Init();
    // The stop: what the stores refuse waits for the next start; at the
    // operator's Exit he is first asked to give the local log room.
    void UnInit();
    void StartListenAlarm();
    // SIGINT, SIGTERM and SIGHUP (a shut-down, a logout) quit as closing
    // does, asking nothing: the handler only writes to a pipe the GUI
    // thread reads.
    void QuitOnStopSignals();

    // The port the stream server reported; -1 without one.
    int GetStreamServerPort() const { return m_streamPort; }

    bool notify(QObject* receiver, QEvent* event) override;

    // The client's looks, for every window: its font, the style and the
    // application's style sheet. The screenshot program starts with it too.
    static void LoadStyle();
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void OnLastWindowClosed();
    void OnAboutToQuit();

private:
    // The start's steps, in their order: the single instance's lock and what
    // an import left waiting; the files and looks; the single instance and
    // screen; the splash and wait cursor; the stream server and message
    // loops; the database check; the logic layer; the plug-ins; the splash's
    // end with the conversion and plug-in notices; the web server and user
    // interface; the login.
    void ApplyWaitingImport();
    void LoadLooks();
    bool MayStart(bool running);
    void ShowStartupSplash(const QString& text);
    void StartStreamServerAndLoops(const QString& text);
    bool CheckDatabases(const QString& text);
    bool StartLogic(const QString& text);
    void StartPlugins(const QString& text);
    void EndSplash();
    void StartWebServerAndGui();
    bool LogIn();
    void CloseSplashAndCursor();

    void InitLibxml2();
    void InitLibraryPath();
    void LoadFont();
    void LoadConfigFile();
    void LoadSkin();
    void InitGuiToolKit();
    void LoadLanguageFont();
    bool IsRunning();
    bool CheckScreenResolution();
    void ShowSplashMessage(const QString& text);
    void ShowProgress(int low, int high, const QString& text);
    void CloseSplash();
    // A cosmetic wait of the start (events processed meanwhile), 0 ms with
    // the option that turns the waits off.
    void StartupWait(int ms);
    bool InitStreamServer(int& port);
    void UnintStreamServer();
    void InitBase();
    void UninitBase();
    // False with the check's message, and the damaged store it names (empty
    // when none), when a database stops the start.
    bool InitDatabase(QString& error, QString& file);
    bool InitLogical();
    void UninitLogical();
    void InitSerialKB();
    void InitPlugin();
    void UninitPlugin();
    bool InitWebServer(int streamPort, QString& info);
    void UninitWebServer();
    void InitGui();
    void UninitGui();
    bool ShowLogin();
    void InitRemoteConfig();
    void UninitRemoteConfig();
    void UninitLibxml2();

    QPointer<OrkaGUIToolkit::CSplashScreen> m_pSplashScreen;
    QPointer<CInitLogicalObject> m_pInitLogicalObject;
    QPointer<CInitGuiObject> m_pInitGuiObject;
    QPointer<StreamServer> m_pStreamServer;
    QPointer<CInitWebServerObject> m_pWebServer;
    // Held from the splash's start to its end (or a failure of the start).
    std::unique_ptr<COverrideCursorGuard> m_pWaitCursor;
    bool m_bPluginInited = false;
    // Why the plug-in list could not be read (empty when it could), and the
    // plug-ins left out, each with its reason.
    QString m_pluginListError;
    QStringList m_pluginFailures;
    // The earlier databases the check converted, each with its backup.
    QStringList m_databaseNotices;
    QStringList m_databaseNoticeFiles;
    bool m_startupWaits = true;
    orka6300::ISystemManager* m_pSystemManager = nullptr;
    orka6300::ILocalDataManager* m_pLocalDataManager = nullptr;
    orka6300::IGroupManager* m_pGroupManager = nullptr;
    orka6300::ISMSManager* m_pSMSManager = nullptr;
    orka6300::IStorageServerManager* m_pStorageServerManager = nullptr;
    orka6300::CAlarmCenterDelegate* m_pAlarmCenter = nullptr;
    orka6300::CGlobalTimer* m_pGlobalTimer = nullptr;

    QString m_appId;
    std::unique_ptr<QLockFile> m_instanceLock;
    int m_streamPort = -1;
    std::unique_ptr<QSocketNotifier> m_stopSignals;
};

} // namespace Orka6300
