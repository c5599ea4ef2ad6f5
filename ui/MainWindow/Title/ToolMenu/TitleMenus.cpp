/*
 * Builds the title's File, System, View, Tools and Help menus and carries out their entries.
 * Except in the File menu, the entries come as ordered lists, and the command of an entry decides
 * which slot it is connected to. Page entries carry their page's ids as properties, which
 * ShowPageOf reads back from the sender. The log viewer and the user switch dialog are handed in
 * through static setters and kept for the run. The View menu is refilled whenever the control
 * panel manager reports a change, while the others are filled once in their constructors.
 */
#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"

#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <new>
#include <vector>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/DBOperation.h"
#include "UiDataController/GroupModels.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/StorageProblem.h"
#include "UiDataController/Widgets/EmailMgrDialog.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "controller/DBOperation/DBExportImpl.h"
#include "controller/DBOperation/DBImportImpl.h"
#include "controller/DBOperation/PendingImport.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/Permission.h"
#include "logical/Config/UserConfig.h"
#include "logical/Remote/BroadcastCtrl.h"
#include "UiDataController/Models/GroupMgr.h"
#include "ui/MainWindow/AbstractWidget.h"
#include "ui/MainWindow/ControlPanel.h"
#include "ui/MainWindow/MainWindowManager.h"
#include "ui/MainWindow/QuitDialog.h"
#include "ui/MainWindow/Title/AlarmIO/AlarmIOConfig/AlarmIOControlDialog.h"
#include "ui/MainWindow/Title/BroadcastDlg.h"
#include "ui/MainWindow/Title/BroadcastMgr.h"
#include "ui/MainWindow/Title/DeviceSetalarm.h"
#include "ui/MainWindow/Title/DisplayWnd/BasePlayWnd.h"
#include "ui/MainWindow/Title/DisplayWnd/Explorer.h"
#include "ui/MainWindow/Title/Guide/GuideDlg.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/MainWindow/State/Languages.h"
#include "pictures/Dialog.h"
#include "pictures/Menu.h"

namespace Orka6300 {

namespace {

// Dynamic properties that hold the target page on the action itself, so that one slot can serve
// any number of page entries.
const char kFrameIdProperty[] = "Orka6300-FrameID";
const char kPluginPidProperty[] = "Orka6300-PluginPID";

const int kReportRefusal = 1;

const char kWaitPicture[] = ":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif";

using UiDataController::CClientConfigManager;
using UiDataController::CInformationMgr;

CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

// A missing controller counts as a missing right, so the guarded command is refused rather than
// run unchecked.
bool HasRight(int right, QWidget* parent)
{
    CPublicClientController* controller = Controller();
    return controller != nullptr && controller->CheckOtherOperRight(right, parent, kReportRefusal);
}

void Notice(const QString& text, QWidget* parent)
{
    CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(text, parent, false);
}

// An import's or export's answer: an event too, as the next notice soon replaces the corner's.
void SaveNotice(const QString& text, QWidget* parent)
{
    CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(text, parent);
}

// The file work of an import or export (unpacking, copying and checking
// stores: a large zip takes long) runs off the GUI thread behind the modal
// wait dialog, which keeps the window from being closed meanwhile; no Cancel,
// as the work cannot stop part-way. It touches no widget; what it wrote is
// read once this returns. A quit signal meanwhile lets the work end first,
// so an import is staged whole or not at all.
void RunBehindWait(const std::function<void()>& work, QWidget* parent, const QString& text)
{
    OrkaGUIToolkit::CWaitWatcher::Instance()->RunWorkerInWaitDialog(work, parent, QString::fromLatin1(kWaitPicture),
                                                                    text, true);
}

QIcon MenuIcon(const char* file) { return QIcon(QString::fromLatin1(kMenuIconFolder) + QString::fromLatin1(file)); }

// A fixed entry, its text translated in the menu's own context.
QAction* AddFixed(QMenu* menu, const MenuEntry& entry)
{
    // The context is the menu's own class name. This works from the menus' constructors, because
    // inside a constructor's body metaObject() already answers for the class being built.
    return menu->addAction(MenuIcon(entry.icon),
                           QCoreApplication::translate(menu->metaObject()->className(), entry.text));
}

QAction* AddPage(QMenu* menu, const QIcon& icon, const QString& text, const PageId& page)
{
    QAction* action = menu->addAction(icon, text);
    action->setProperty(kFrameIdProperty, page.frameId);
    action->setProperty(kPluginPidProperty, page.pluginPid);
    return action;
}

// The registered page's entry: the element's menu picture and navigation title.
QAction* AddElement(QMenu* menu, const PageId& page)
{
    // A page that is not registered gets no entry; callers must check for null before they connect
    // the action.
    const ViewElement* element = CViewElementManager::Instance()->FindElement(page.frameId, page.pluginPid);
    if (element == nullptr)
        return nullptr;
    return AddPage(menu, QIcon(element->menuIcon), element->navigateTitle, page);
}

PageList ElementPages(int category)
{
    QList<ViewElement> elements;
    CViewElementManager::Instance()->GetElementsByCategory(category, elements);
    PageList pages;
    for (const ViewElement& element : elements)
        pages << PageId{element.frameId, element.pluginPid};
    return pages;
}

// Must be given the sender() of a running slot. When the slot is called directly, sender() is null
// and nothing is shown.
void ShowPageOf(QObject* sender)
{
    auto* action = qobject_cast<QAction*>(sender);
    if (action == nullptr)
        return;
    CMainWindowManager::Instance()->ShowPage(action->property(kFrameIdProperty).toString(),
                                             action->property(kPluginPidProperty).toString());
}

// Empty when there is no user configuration or nobody is logged in, so a login out of that state
// still counts as a change of user in OnSwitchUser.
std::string CurrentUserName()
{
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    orka6300::CUser* user = users != nullptr ? users->GetCurrentUser() : nullptr;
    return user != nullptr ? user->GetName() : std::string();
}

// Every voice talk of the encoding groups' cameras.
void StopVoiceTalks(CPublicClientController* controller)
{
    CGroupMgr* groups = GetGroupMgr();
    UiDataController::CIGroupManagerModel* model = groups != nullptr ? groups->GetEncodeGroupMgrModel() : nullptr;
    if (model == nullptr)
        return;
    // Walks the top-level rows of the encoding model, which are the groups, and asks the model for
    // the cameras of each. The vector is new for each group, so cameras of an earlier group are
    // not handled again.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex group = model->index(row, 0);
        if (!group.isValid())
            continue;
        std::vector<orka6300::ICamera*> cameras;
        model->GetCameras(group, cameras);
        for (orka6300::ICamera* camera : cameras)
            if (camera != nullptr)
                controller->StopVoiceTalk(camera);
    }
}

} // namespace

CFileMenu::CFileMenu(QWidget* parent) : OrkaGUIToolkit::CMenu(tr("&File"), parent)
{
    QAction* snapshots = addAction(MenuIcon("SnapShot.png"), tr("Open Snapshot File"));
    connect(snapshots, &QAction::triggered, this, &CFileMenu::OnOpenSnapshotFile);
    QAction* clips = addAction(MenuIcon("Video.png"), tr("Open Video File"));
    connect(clips, &QAction::triggered, this, &CFileMenu::OnOpenVideoFile);
    QAction* log = addAction(MenuIcon("Log.png"), tr("Open Log File"));
    connect(log, &QAction::triggered, this, &CFileMenu::OnOpenLogFile);
}

// One viewer shared by the whole program and created at the first call, so it can be set before a
// menu exists. It starts out empty, and Open Log File does nothing until SetLogFileViewer has been
// called.
CFileMenu::LogFileViewer& CFileMenu::Viewer()
{
    static LogFileViewer viewer;
    return viewer;
}

void CFileMenu::SetLogFileViewer(LogFileViewer viewer) { Viewer() = std::move(viewer); }

namespace {

// One explorer of each kind for the run, made on first use under the menu's
// window and raised on every request.
template <class Explorer>
void RaiseExplorer(QWidget* menu)
{
    // The template gives each explorer class its own static pointer. Being a QPointer, it turns
    // null when the explorer is destroyed, for instance together with its parent window, and the
    // next request then makes a new one.
    static QPointer<Explorer> explorer;
    if (explorer.isNull())
        explorer = new (std::nothrow) Explorer(OrkaGUIToolkit::GetParentWindow(menu));
    // Still null only when the memory for the explorer could not be had, since the nothrow form of
    // new returns null instead of throwing; the request is then dropped.
    if (explorer.isNull())
        return;
    explorer->raise();
    explorer->show();
}

} // namespace

void CFileMenu::OnOpenSnapshotFile() { RaiseExplorer<CSnapShotExplorer>(this); }

void CFileMenu::OnOpenVideoFile() { RaiseExplorer<CVedioExplorer>(this); }

void CFileMenu::OnOpenLogFile()
{
    // The window the menu belongs to is passed on as the viewer's parent candidate, not the menu,
    // which closes after the click.
    if (Viewer())
        Viewer()(OrkaGUIToolkit::GetIndependentWindow(this, "QMenu"));
}

CSystemMenu::CSystemMenu(QAction* lockAction, QWidget* parent) : OrkaGUIToolkit::CMenu(tr("&System"), parent)
{
    // The lock action belongs to the caller and is only listed here, at the top. The icon is set
    // on the shared action, so it appears wherever else that action is shown.
    if (lockAction != nullptr) {
        lockAction->setIcon(MenuIcon("LockUser.png"));
        addAction(lockAction);
    }
    for (const MenuEntry& entry : SystemMenuEntries()) {
        if (entry.command == MenuCommand::Separator) {
            addSeparator();
            continue;
        }
        // An entry whose command is none of the three below is still listed, but a click on it
        // does nothing.
        QAction* action = AddFixed(this, entry);
        if (entry.command == MenuCommand::SwitchUser)
            connect(action, &QAction::triggered, this, &CSystemMenu::OnSwitchUser);
        else if (entry.command == MenuCommand::ImportConfig)
            connect(action, &QAction::triggered, this, &CSystemMenu::OnImportConfigFile);
        else if (entry.command == MenuCommand::ExportConfig)
            connect(action, &QAction::triggered, this, &CSystemMenu::OnExportConfigFile);
    }
}

// Works as the log file viewer does: one shared function, empty until SetSwitchUserDialog is
// called.
CSystemMenu::SwitchUserDialog& CSystemMenu::SwitchDialog()
{
    static SwitchUserDialog dialog;
    return dialog;
}

void CSystemMenu::SetSwitchUserDialog(SwitchUserDialog dialog) { SwitchDialog() = std::move(dialog); }

// These names are compared through QObject::inherits, so they must be spelled exactly as the
// meta-object gives them, namespace included. A window of a derived class matches its base's name
// too.
QStringList CSystemMenu::PreviousUserWindowClasses()
{
    return {QStringLiteral("OrkaGUIToolkit::CSnapShotDialog"), QStringLiteral("CBasePlayWnd"),
            QStringLiteral("LoadLogFile"), QStringLiteral("CExplorer")};
}

// Goes through three gates: the operator agrees to stop running audio, the login dialog succeeds,
// and the user's name really differs afterwards. Audio that was stopped at the first gate is not
// started again when the login is then cancelled.
void CSystemMenu::OnSwitchUser()
{
    QWidget* window = OrkaGUIToolkit::GetParentWindow(this);
    CPublicClientController* controller = Controller();
    orka6300::CBroadcastCtrl* broadcast = GetBroadcastCtrl();
    const bool talking = controller != nullptr && controller->IsVoiceTalk();
    if (talking || broadcast->IsStarted()) {
        // Only the answer 1 goes on; with any other the broadcast and the talks keep running and
        // the user stays.
        if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
                tr("Switch User"), tr("Some device is proceeding broadcast or voice talk, Stop it now?"), window) != 1)
            return;
        // The manager's own broadcasts are stopped before the broadcast control itself, and the
        // voice talks last, as these need the controller, which may be missing.
        CBroadcastMgr::Instance()->StopAll();
        broadcast->StopBroadcast();
        if (controller != nullptr)
            StopVoiceTalks(controller);
    }
    if (!SwitchDialog())
        return;
    // Taken before the dialog runs, because the dialog changes the current user. Logging in again
    // under the same name leaves the windows open.
    const std::string previous = CurrentUserName();
    if (SwitchDialog()(window) != 1 || CurrentUserName() == previous)
        return;
    ClosePreviousUserWindows();
}

void CSystemMenu::ClosePreviousUserWindows()
{
    // What the previous user opened is not the next user's to see.
    const QStringList classes = PreviousUserWindowClasses();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The visibility test also keeps a window that matches two of the names from being closed
        // twice, as it is hidden after the first close.
        for (const QString& name : classes)
            if (widget->isVisible() && widget->inherits(name.toLatin1().constData()))
                widget->close();
    }
}

// The order is right, file, waiting import, work, answer. Cancelling the file dialog or declining
// the replacement ends it before anything is imported.
void CSystemMenu::OnImportConfigFile()
{
    QWidget* parent = parentWidget();
    if (!HasRight(orka6300::Permission::ImportExportConfig, parent)) {
        SaveNotice(tr("No import Configuration File privilege."), parent);
        return;
    }
    // Parented to the title, not to the closed menu, so that it opens centred on the window.
    const QString file =
        OrkaGUIToolkit::GetOpenFileName(parent, tr("Please Select A Database File"), QStringLiteral("."),
                                        tr("Database Files") + QStringLiteral("(*.zip *.db *.mdb)"));
    if (file.isEmpty())
        return;
    // The pointer is kept beside the operation because ReplaceWaiting, ReplacesUsers and
    // LeftOutUsers are asked of the import itself. It is used only while the operation exists.
    auto* import = new orka6300::CDBImportImpl;
    UiDataController::CDBImportOperation operation(import);
    // A waiting import is replaced whole: never without the operator's word.
    orka6300::PendingImport::WaitingImport waiting;
    if (orka6300::PendingImport::FindWaiting(waiting)) {
        // The new file's path, and the waiting import's source when it is known, are passed to the
        // box as a list besides being part of its text.
        QStringList whole{file};
        if (!waiting.source.isEmpty())
            whole << waiting.source;
        if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
                ImportTitle(), ReplaceWaitingText(waiting.source, waiting.made, waiting.files, file), parent, whole) !=
            1)
            return;
        import->ReplaceWaiting(waiting.list);
    }
    operation.SetImportedFile(file);
    // Starts as a failure, so only an Exec that returns 0 is reported as success. The work may
    // capture these locals by reference because RunBehindWait does not return before it has ended.
    int result = 1;
    RunBehindWait([&operation, &result] { result = operation.Exec(); }, parent, tr("Processing..."));
    // Told in a box that stays until it is answered: what the next start
    // brings, or why nothing was imported.
    if (result == 0) {
        OrkaGUIToolkit::CWarningDlg::ShowMessageInfo(
            ImportTitle(), ImportDoneText(import->ReplacesUsers(), import->LeftOutUsers()), parent);
        return;
    }
    // Read after the work has ended; an empty message is replaced by a general one so that the box
    // always says something.
    const QString error = operation.GetLastErrorMsg();
    OrkaGUIToolkit::CWarningDlg::ShowErrorInfo(ImportTitle(), error.isEmpty() ? tr("Import databases failed.") : error,
                                               parent, {file});
}

QString CSystemMenu::ImportTitle() { return tr("Import Client Config File"); }

QString CSystemMenu::ReplaceWaitingText(const QString& source, qint64 made, const QStringList& files,
                                        const QString& file)
{
    // Each path is inserted into its own piece of text before the pieces are joined, so a path
    // that contains "%1" is not mistaken for a placeholder. With source a.zip, no time and files
    // x.db and y.db, the first sentence reads "An import is waiting for the next start from a.zip:
    // x.db, y.db."
    QString waiting = tr("An import is waiting for the next start");
    if (!source.isEmpty())
        waiting += QLatin1Char(' ') + tr("from %1").arg(source);
    // The time is in seconds since 1970; zero or less means it is unknown, and the bracket is left
    // out.
    if (made > 0)
        waiting +=
            QLatin1Char(' ') + tr("(imported %1)").arg(QString::fromStdString(Base::TimeUtil::TimeT2StrDatetime(made)));
    if (!files.isEmpty())
        waiting += QStringLiteral(": ") + files.join(QStringLiteral(", "));
    return waiting + QStringLiteral(".\n") +
           tr("Importing %1 replaces it: none of the waiting import's files will be applied.").arg(file) +
           QLatin1Char('\n') + tr("Import and replace it?");
}

QString CSystemMenu::ExportTitle() { return tr("Export Client Config File"); }

// The general sentence stands alone or is followed by the error on a line of its own.
QString CSystemMenu::ExportFailedText(const QString& error)
{
    const QString failed = tr("Export databases failed.");
    return error.isEmpty() ? failed : failed + QLatin1Char('\n') + error;
}

QString CSystemMenu::ImportDoneText(bool replacesUsers, const QStringList& leftOutUsers)
{
    // The base sentence is always there, and each of the two notes about users adds one line when
    // it applies: with replaced users and two left out, the text has three lines.
    QString text = tr("Import databases successful. Please restart the software.");
    if (replacesUsers)
        text += QLatin1Char('\n') +
                tr("The users are replaced by the imported ones (the current super user is kept when they hold none).");
    if (!leftOutUsers.isEmpty())
        text +=
            QLatin1Char('\n') + tr("Imported users left out with their rights, as a user of the same name is kept: %1.")
                                    .arg(leftOutUsers.join(QStringLiteral(", ")));
    return text;
}

void CSystemMenu::OnExportConfigFile()
{
    QWidget* parent = parentWidget();
    if (!HasRight(orka6300::Permission::ImportExportConfig, parent)) {
        SaveNotice(tr("No Export Configuration File privilege."), parent);
        return;
    }
    // The check below relies on ExportZipName leaving the empty answer of a cancelled dialog
    // empty.
    const QString file = ExportZipName(OrkaGUIToolkit::GetSaveFileName(
        parent, tr("Export Database File"), QStringLiteral("."), tr("Config Files") + QStringLiteral("(*.zip)")));
    if (file.isEmpty())
        return;
    UiDataController::CDBExportOperation operation(new orka6300::CDBExportImpl);
    operation.SetExportedFile(file);
    // As in the import, anything but a 0 from Exec counts as a failure.
    int result = 1;
    RunBehindWait([&operation, &result] { result = operation.Exec(); }, parent, tr("Processing..."));
    if (result == 0) {
        SaveNotice(tr("Export databases successful."), parent);
        return;
    }
    // Told in a box that stays until it is answered, as the import's is.
    OrkaGUIToolkit::CWarningDlg::ShowErrorInfo(ExportTitle(), ExportFailedText(operation.GetLastErrorMsg()), parent,
                                               {file});
}

// Filled once directly, as the manager's signal comes only with later changes. m_actionSource may
// be null; the menu is then built without the source's actions.
CViewMenu::CViewMenu(QWidget* actionSource, QWidget* parent)
    : OrkaGUIToolkit::CMenu(tr("&View"), parent), m_actionSource(actionSource)
{
    OnControlPanelManagerChanged();
    if (CControlPanelManager* manager = CControlPanelManager::Instance())
        connect(manager, &CControlPanelManager::SignalControlPanelManagerChanged, this,
                &CViewMenu::OnControlPanelManagerChanged);
}

void CViewMenu::OnControlPanelManagerChanged()
{
    // QMenu::clear deletes the actions that the menu owns and no other widget shows. The ones
    // taken from m_actionSource belong elsewhere and survive, so they can be added again below.
    clear();
    orka6300::IAbstractWidget* panel =
        CViewStoregeManager::Instance()->FindModule(QString::fromLatin1(kControlPanelId), QString());
    // The panel's icon and title are read further down without another check, so ViewMenuEntries
    // may list the control panel's page only when this is true.
    const bool hasPanel = panel != nullptr && panel->GetWidget() != nullptr;
    QList<AuxiliaryScreenEntry> screens;
    CViewElementManager::Instance()->GetAuxiliaryScreens(screens);
    QStringList screenPids;
    for (const AuxiliaryScreenEntry& screen : screens)
        screenPids << screen.pluginPid;

    // Counts the auxiliary screen entries met so far, which pairs them with the screens by
    // position: the second such entry takes screens.at(1). ViewMenuEntries must therefore keep the
    // order of screenPids and add no entry of its own.
    int screen = 0;
    for (const MenuEntry& entry : ViewMenuEntries(m_actionSource != nullptr, hasPanel, ElementPages(0), screenPids)) {
        switch (entry.command) {
        case MenuCommand::Separator:
            addSeparator();
            break;
        case MenuCommand::ActionSource:
            // The actions themselves are shared, not copied, so their checked and enabled states
            // are the same in both places.
            addActions(m_actionSource->actions());
            break;
        case MenuCommand::ShowPage: {
            // The control panel takes its icon and title from its module; the other pages take
            // them from their registered element and are left out when there is none.
            QAction* action = entry.page.frameId == QLatin1String(kControlPanelId) && entry.page.pluginPid.isEmpty()
                                  ? AddPage(this, QIcon(panel->GetMenuIcon()), panel->GetMenuTitle(), entry.page)
                                  : AddElement(this, entry.page);
            if (action != nullptr)
                connect(action, &QAction::triggered, this, &CViewMenu::OnMenuShowPage);
            break;
        }
        case MenuCommand::AuxiliaryScreen: {
            const AuxiliaryScreenEntry& item = screens.at(screen++);
            QAction* action = addAction(QIcon(item.icon), item.text);
            // Only the plug-in id is stored, as OnShowAuxiliaryScreen needs no frame id.
            action->setProperty(kPluginPidProperty, item.pluginPid);
            connect(action, &QAction::triggered, this, &CViewMenu::OnShowAuxiliaryScreen);
            break;
        }
        default:
            break;
        }
    }
}

void CViewMenu::OnMenuShowPage() { ShowPageOf(sender()); }

void CViewMenu::OnShowAuxiliaryScreen()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        CMainWindowManager::Instance()->ShowAuxiliaryScreen(action->property(kPluginPidProperty).toString(), true);
}

// Pages of element category 1 are merged with the fixed tools by ToolMenuEntries, whose order is
// the menu's order. A page without a registered element is skipped, while the fixed entries are
// added whatever happens.
CToolMenu::CToolMenu(QWidget* parent) : OrkaGUIToolkit::CMenu(tr("&Tools"), parent)
{
    for (const MenuEntry& entry : ToolMenuEntries(ElementPages(1))) {
        if (entry.command == MenuCommand::Separator) {
            addSeparator();
        } else if (entry.command == MenuCommand::ShowPage) {
            if (QAction* action = AddElement(this, entry.page))
                connect(action, &QAction::triggered, this, &CToolMenu::OnMenuShowPage);
        } else if (entry.command == MenuCommand::Broadcast) {
            connect(AddFixed(this, entry), &QAction::triggered, this, &CToolMenu::OnBroadCast);
        } else if (entry.command == MenuCommand::DeviceSetalarm) {
            connect(AddFixed(this, entry), &QAction::triggered, this, &CToolMenu::OnMenuDeviceSetalarm);
        } else if (entry.command == MenuCommand::IOControl) {
            connect(AddFixed(this, entry), &QAction::triggered, this, &CToolMenu::OnMenuIOControl);
        } else if (entry.command == MenuCommand::OpenPlayer) {
            connect(AddFixed(this, entry), &QAction::triggered, this, &CToolMenu::OnMenuOpenPlayer);
        } else if (entry.command == MenuCommand::MessageQueue) {
            connect(AddFixed(this, entry), &QAction::triggered, this, &CToolMenu::OnQueueShow);
        }
    }
}

void CToolMenu::OnMenuShowPage() { ShowPageOf(sender()); }

namespace {

// One broadcast dialog for the whole program. The QPointer turns null when the dialog is
// destroyed, so a later request makes another instead of using a dead one.
QPointer<CBroadcastDlg>& BroadcastDialogSlot()
{
    static QPointer<CBroadcastDlg> dialog;
    return dialog;
}

} // namespace

// Null until the broadcast dialog has been opened for the first time, and again once it has been
// destroyed.
CBroadcastDlg* CToolMenu::GetBroadcastDialog() { return BroadcastDialogSlot().data(); }

void CToolMenu::OnBroadCast()
{
    QPointer<CBroadcastDlg>& dialog = BroadcastDialogSlot();
    if (dialog.isNull())
        dialog = new CBroadcastDlg(OrkaGUIToolkit::GetParentWindow(this));
    if (dialog.isNull())
        return;
    // The same dialog is reused at every request, so a plain connect would add one more call of
    // OnCloseApp each time; UniqueConnection refuses the duplicate.
    connect(this, &CToolMenu::SignalCloseApp, dialog.data(), &CBroadcastDlg::OnCloseApp, Qt::UniqueConnection);
    // When exec returns, the dialog is only hidden and keeps its state for the next request.
    dialog->exec();
}

void CToolMenu::OnMenuDeviceSetalarm()
{
    // Unlike the broadcast dialog, this one is made anew for each request and is gone when exec
    // returns, so it opens with fresh values.
    CDeviceSetalarm dialog(OrkaGUIToolkit::GetParentWindow(this));
    dialog.exec();
}

void CToolMenu::OnMenuIOControl()
{
    CAlarmIOControlDialog dialog(OrkaGUIToolkit::GetParentWindow(this));
    dialog.exec();
}

void CToolMenu::OnMenuOpenPlayer()
{
    // Under the window the menu drops from, not the menu's own pop-up.
    CBasePlayWnd::ShowProgramPlayer(OrkaGUIToolkit::GetIndependentWindow(this, "QMenu"));
}

void CToolMenu::OnQueueShow()
{
    ORKA_LOG_INFO("Kelm", "Ready to open email center.");
    // The email center is made at the first request and kept. It is shown without exec, so this
    // slot returns while the window stays open.
    if (m_emailCenter.isNull()) {
        m_emailCenter = new UiDataController::CEmailMgrDialog(OrkaGUIToolkit::GetIndependentWindow(this));
        ORKA_LOG_INFO("Kelm", "create email center.");
    }
    ORKA_LOG_INFO("Kelm", "before show.");
    OrkaGUIToolkit::ShowActivated(m_emailCenter);
    ORKA_LOG_INFO("Kelm", "after show.");
}

// Adds the fixed entries and, in place of the Languages entry, a submenu with one checkable action
// per offered language. HelpMenuEntries has to contain that entry, because MarkLanguageInUse at
// the end works on the group made for it.
CHelpMenu::CHelpMenu(QWidget* parent)
    : OrkaGUIToolkit::CMenu(tr("&Help"), parent), m_languageGroup(nullptr), m_languageMenu(nullptr)
{
    for (const MenuEntry& entry : HelpMenuEntries()) {
        if (entry.command == MenuCommand::Languages) {
            m_languageGroup = new QActionGroup(this);
            m_languageGroup->setExclusive(true);
            // One connection on the group covers all the languages; the slot receives the action
            // that was clicked.
            connect(m_languageGroup, &QActionGroup::triggered, this, &CHelpMenu::OnLanguageTriggered);
            auto* languages = new OrkaGUIToolkit::CLanguageMenu(tr(entry.text), this);
            languages->setIcon(MenuIcon(entry.icon));
            for (int id : OfferedLanguages(CClientConfigManager::Instance().GetClientLanguages())) {
                LanguageRow row{};
                LanguageOf(id, row);
                // Named too: a flag alone says little where its picture is missing.
                QAction* action =
                    languages->AddLanguageAction(QIcon(QString::fromLatin1(kMenuIconFolder) + LanguageFlagFile(id)),
                                                 QLocale(row.language, row.country).nativeLanguageName());
                // The language's id travels with the action; MarkLanguageInUse and
                // OnLanguageTriggered read it back.
                action->setData(id);
                action->setCheckable(true);
                m_languageGroup->addAction(action);
            }
            addMenu(languages);
            m_languageMenu = languages;
            continue;
        }
        QAction* action = AddFixed(this, entry);
        if (entry.command == MenuCommand::OpenGuide) {
            connect(action, &QAction::triggered, this, &CHelpMenu::OnOpenGuide);
        } else if (entry.command == MenuCommand::UserManual) {
            action->setShortcut(QKeySequence(Qt::Key_F1));
            connect(action, &QAction::triggered, this, &CHelpMenu::OnOpenUserManual);
        } else if (entry.command == MenuCommand::About) {
            connect(action, &QAction::triggered, this, &CHelpMenu::OnAbout);
        }
    }
    MarkLanguageInUse();
}

namespace {

// -1 means that the language has not been determined yet.
int& LanguageSlot()
{
    static int language = -1;
    return language;
}

} // namespace

// Read from the configuration once and then kept, so the answer stays the running language even
// after OnLanguageTriggered has saved another one for the next start. Without a configured
// language it is 0.
int CHelpMenu::LanguageInUse()
{
    if (LanguageSlot() < 0) {
        const CClientConfigManager& config = CClientConfigManager::Instance();
        LanguageSlot() = config.HasClientConfig(CClientConfigManager::Language)
                             ? LanguageIndexFromText(config.GetClientConfig(CClientConfigManager::Language))
                             : 0;
    }
    return LanguageSlot();
}

void CHelpMenu::SetLanguageInUse(int language) { LanguageSlot() = language; }

void CHelpMenu::MarkLanguageInUse()
{
    // Collected in the order of the actions, so the index that comes back fits both lists: with 0,
    // 3 and 5 offered and 3 in use, the action at index 1 gets the mark. setChecked does not emit
    // triggered, so this does not call OnLanguageTriggered again.
    QList<int> offered;
    const QList<QAction*> actions = m_languageGroup->actions();
    for (QAction* action : actions)
        offered << action->data().toInt();
    const int marked = MarkedLanguageEntry(offered, LanguageInUse());
    if (marked >= 0) {
        actions.at(marked)->setChecked(true);
    } else if (QAction* checked = m_languageGroup->checkedAction()) {
        // An exclusive group keeps one mark: lift it for a language it does not list.
        m_languageGroup->setExclusive(false);
        checked->setChecked(false);
        m_languageGroup->setExclusive(true);
    }
}

void CHelpMenu::OnOpenGuide()
{
    // On request, whatever the groups hold (the start opens it only on an empty installation).
    CGuideDlg guide(OrkaGUIToolkit::GetParentWindow(this));
    // The guide lives only for this call, and its destructor gives the borrowed device management
    // page back to the main window.
    guide.exec();
}

void CHelpMenu::OnOpenUserManual()
{
    const QString path = OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("Orka-6300 User Manual.pdf"));
    const QUrl url = QUrl::fromLocalFile(path);
    // The file is tested first, so the system is not asked to open a missing one; a missing file
    // and a failed opening give the same notice.
    if (!QFileInfo::exists(path) || !QDesktopServices::openUrl(url))
        Notice(tr("Cannot find the user manual."), this);
}

void CHelpMenu::OnAbout()
{
    CAboutDialog dialog(OrkaGUIToolkit::GetParentWindow(this));
    dialog.exec();
}

void CHelpMenu::OnLanguageTriggered(QAction* action)
{
    // The exclusive group moved the mark to the choice; it shows the
    // language in use until the next start, whatever happens below.
    MarkLanguageInUse();
    if (action == nullptr)
        return;
    const int chosen = action->data().toInt();
    // The right is checked before the choice is looked at, so it is asked even when the running
    // language is clicked.
    const LanguageSwitch decision =
        DecideLanguageSwitch(HasRight(orka6300::Permission::CloseSoftware, this), chosen, LanguageInUse());
    if (decision != LanguageSwitch::Ask)
        return;
    if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(
            tr("Information"), tr("Switch Language will take effect after rebooting, do you want to continue?"),
            OrkaGUIToolkit::GetParentWindow(this)) != 1)
        return;
    CClientConfigManager& config = CClientConfigManager::Instance();
    // Both values are taken before the new one is set, because the way back below needs them.
    const bool had = config.HasClientConfig(CClientConfigManager::Language);
    const QString previous = config.GetClientConfig(CClientConfigManager::Language);
    config.SetClientConfig(CClientConfigManager::Language, QString::number(chosen));
    if (!config.SaveConfigXml()) {
        // The change is undone in memory when it could not be saved, so that a later save of other
        // settings does not write the failed choice. If no language was configured before, the
        // running one is entered instead.
        config.SetClientConfig(CClientConfigManager::Language, had ? previous : QString::number(LanguageInUse()));
        CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(tr("Switch Language failed!"), nullptr);
        return;
    }
    CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(tr("Switch Language succeeded."), nullptr, false);
}

void CHelpMenu::OnSkinTriggered(QAction* action)
{
    if (action == nullptr)
        return;
    CClientConfigManager& config = CClientConfigManager::Instance();
    // Success stays silent; a failure is shown and recorded as an event, with the configuration's
    // path and the reason.
    const orka6300::StoreResult stored = config.SaveClientConfig(CClientConfigManager::Skin, action->data().toString());
    if (!stored)
        CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(
            UiDataController::StoreAnswerText(tr("The skin could not be saved:"), config.GetConfigPath().toStdString(),
                                              stored, tr("choose it again")),
            nullptr);
}

} // namespace Orka6300
