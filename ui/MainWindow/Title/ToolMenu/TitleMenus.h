#pragma once

// The five menus of the main title bar. Exit closes File, Lock heads System,
// the resolution actions head View; the page entries come from the
// registered modules.

#include <functional>

#include <QPointer>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "UiDataController/Widgets/EmailMgrDialog.h"
#include "ui/MainWindow/State/TitleMenuState.h"

class QAction;
class QActionGroup;
class CBroadcastDlg;

namespace Orka6300 {

class CFileMenu : public OrkaGUIToolkit::CMenu
{
    Q_OBJECT

public:
    explicit CFileMenu(QWidget* parent = nullptr);

    // Raises and shows the saved-log viewer under the window, made there on
    // first use and kept. The log search module installs it.
    typedef std::function<void(QWidget* window)> LogFileViewer;
    static void SetLogFileViewer(LogFileViewer viewer);

private slots:
    void OnOpenSnapshotFile();
    void OnOpenVideoFile();
    void OnOpenLogFile();

private:
    static LogFileViewer& Viewer();
};

class CSystemMenu : public OrkaGUIToolkit::CMenu
{
    Q_OBJECT

public:
    // The lock action becomes the first entry.
    CSystemMenu(QAction* lockAction, QWidget* parent = nullptr);

    // Runs the login dialog in user-switch mode with the parent; 1 when the
    // user was switched (or the same user confirmed). The application
    // installs it: the login dialog lives above the main window.
    typedef std::function<int(QWidget* parent)> SwitchUserDialog;
    static void SetSwitchUserDialog(SwitchUserDialog dialog);

    // The top-level windows of the previous user a switch closes, by class.
    static QStringList PreviousUserWindowClasses();
    // Closes those that are open (a switch to another user, the end of a session).
    static void ClosePreviousUserWindows();

    // The box that answers an import: its title, and its text after an
    // import that succeeded (replacesUsers: it brought users; leftOutUsers:
    // the imported users it leaves out, as a user of their name is kept).
    static QString ImportTitle();
    static QString ImportDoneText(bool replacesUsers, const QStringList& leftOutUsers = QStringList());
    // The question before an import of file while another waits for the
    // next start: that one's source (empty when not known), when it was
    // imported (0 when not known) and its files.
    static QString ReplaceWaitingText(const QString& source, qint64 made, const QStringList& files,
                                      const QString& file);
    // The box that tells a failed export: its title, and its text with the
    // export's own error (the cause and what to do).
    static QString ExportTitle();
    static QString ExportFailedText(const QString& error);

private slots:
    void OnSwitchUser();
    void OnImportConfigFile();
    void OnExportConfigFile();

private:
    static SwitchUserDialog& SwitchDialog();
};

class CViewMenu : public OrkaGUIToolkit::CMenu
{
    Q_OBJECT

public:
    // The action source's actions head the menu; it may be null.
    CViewMenu(QWidget* actionSource, QWidget* parent = nullptr);

private slots:
    void OnMenuShowPage();
    void OnShowAuxiliaryScreen();
    void OnControlPanelManagerChanged();

private:
    QWidget* m_actionSource;
};

class CToolMenu : public OrkaGUIToolkit::CMenu
{
    Q_OBJECT

public:
    explicit CToolMenu(QWidget* parent = nullptr);
    UiDataController::CEmailMgrDialog* GetEmailCenter() const { return m_emailCenter; }
    // The voice broadcast dialog, kept from its first opening until the program ends.
    static CBroadcastDlg* GetBroadcastDialog();

signals:
    void SignalCloseApp();

private slots:
    void OnMenuShowPage();
    void OnBroadCast();
    void OnMenuDeviceSetalarm();
    void OnMenuIOControl();
    void OnMenuOpenPlayer();
    void OnQueueShow();

private:
    QPointer<UiDataController::CEmailMgrDialog> m_emailCenter;
};

class CHelpMenu : public OrkaGUIToolkit::CMenu
{
    Q_OBJECT

public:
    explicit CHelpMenu(QWidget* parent = nullptr);

    QActionGroup* GetLanguageGroup() const { return m_languageGroup; }
    QMenu* GetLanguageMenu() const { return m_languageMenu; }

    // The language of this run: read from the client configuration when the
    // first menu asks, or set by the start-up that loaded its translations.
    // A switch takes effect at the next start, so it never changes here.
    static int LanguageInUse();
    static void SetLanguageInUse(int language);

private slots:
    void OnOpenGuide();
    void OnOpenUserManual();
    void OnAbout();
    void OnLanguageTriggered(QAction* action);
    void OnSkinTriggered(QAction* action);

private:
    void MarkLanguageInUse();

    QActionGroup* m_languageGroup;
    QMenu* m_languageMenu;
};

} // namespace Orka6300
