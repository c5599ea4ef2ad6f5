// The title menus opened on the demo installation, the language question,
// and the small shared widgets' windows (the speed pop-up, the floating label).

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "DatabaseUpdate/ZipAndUnzip.h"
#include "ScreenRegistry.h"
#include "UiDataController/ClientConfigManager.h"
#include "UiDataController/DBOperation.h"
#include "controller/DBOperation/DBExportImpl.h"
#include "controller/DBOperation/DBImportImpl.h"
#include "ui/MainWindow/Common/PlayButton.h"
#include "ui/MainWindow/Common/SmallWidgets.h"
#include "ui/MainWindow/ControlPanel.h"
#include "ui/MainWindow/LayoutManager.h"
#include "ui/MainWindow/Title/ResolutionMenu.h"
#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "zut/zut.h"

using namespace Orka6300;

namespace {

// The pages the program registers at start, and its client configuration;
// the pages are released with the menu, as the client releases them before
// its windows.
void StartMenus()
{
    static bool started = false;
    if (!started) {
        started = true;
        UiDataController::CClientConfigManager::Instance().LoadConfigXml(
            OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("Setup.xml")));
        OrkaGUIToolkit::CObjectSingleton<CControlPanelManager>::CreateInstance(qApp);
        CLayoutManager::Instance()->LoadLayoutPlugin();
    }
    CViewStoregeManager::Instance()->CreateModules();
    CViewElementManager::Instance()->Init();
}

// The module pages go before the menu, as the client releases them before its windows.
QWidget* WithPages(QMenu* menu)
{
    OrkaScreens::BeforeDelete(menu, [] { CViewStoregeManager::Instance()->ReleaseOwnModules(); });
    return menu;
}

} // namespace

ORKA_SCREEN("title-file-menu")
{
    StartMenus();
    auto* menu = new CFileMenu;
    menu->addSeparator();
    menu->addAction(new QAction(QObject::tr("Exit"), menu));
    return WithPages(menu);
}

ORKA_SCREEN("title-system-menu")
{
    StartMenus();
    auto* menu = new CSystemMenu(nullptr);
    menu->insertAction(menu->actions().value(0), new QAction(QObject::tr("Lock"), menu));
    return WithPages(menu);
}

ORKA_SCREEN("title-view-menu")
{
    // As the main title builds it once the pages are registered.
    StartMenus();
    auto* resolution = new CResolutionMenu;
    auto* menu = new CViewMenu(resolution);
    resolution->setParent(menu, resolution->windowFlags());
    return WithPages(menu);
}

ORKA_SCREEN("title-tools-menu")
{
    StartMenus();
    return WithPages(new CToolMenu);
}

ORKA_SCREEN("title-help-menu")
{
    StartMenus();
    return WithPages(new CHelpMenu);
}

ORKA_SCREEN("title-help-language-menu")
{
    StartMenus();
    auto* help = new CHelpMenu;
    QMenu* languages = help->GetLanguageMenu();
    languages->setParent(nullptr, languages->windowFlags());
    help->setParent(languages, help->windowFlags());
    return WithPages(languages);
}

ORKA_SCREEN("title-language-question")
{
    return new OrkaGUIToolkit::CWarningDlg(
        OrkaGUIToolkit::CWarningDlg::Question, QObject::tr("Information"),
        QObject::tr("Switch Language will take effect after rebooting, do you want to continue?"));
}

ORKA_SCREEN("play-speed-popup")
{
    auto* frame = new CSliderFrame;
    frame->GetSlider()->SetRank(5);
    return frame;
}

ORKA_SCREEN("floating-label")
{
    auto* label = new CTransparentLabel;
    label->setText(QObject::tr("Camera 01"));
    label->resize(160, 24);
    return label;
}

namespace {

// The box of an import of `file` that was refused; null when it passed (it
// would have told something else).
QWidget* ImportRefusedBox(const QString& file)
{
    UiDataController::CDBImportOperation import(new orka6300::CDBImportImpl);
    import.SetImportedFile(file);
    if (import.Exec() == 0)
        return nullptr;
    auto* box = new OrkaGUIToolkit::CWarningDlg(OrkaGUIToolkit::CWarningDlg::Critical, CSystemMenu::ImportTitle(),
                                                import.GetLastErrorMsg());
    box->KeepWhole({file});
    return box;
}

} // namespace

// The answers of "Import Client Config File": a zip whose "System" is random
// bytes, refused by the import itself; and an import that brought users, one
// of them left out as the super user has its name.
ORKA_SCREEN("import-answer-refused")
{
    static QTemporaryDir folder;
    const std::string system = folder.path().toStdString() + "/System";
    const std::string zip = folder.path().toStdString() + "/config-damaged.zip";
    QFile file(QString::fromStdString(system));
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(4096, '\x5a')) != 4096)
        return nullptr;
    file.close();
    DatabaseUpdate::CZipAndUnzip zipper;
    if (zipper.CompressFromFilesToZip(zip, {system}, -1, std::string()) != 1)
        return nullptr;
    return ImportRefusedBox(QString::fromStdString(zip));
}

// What "Import Client Config File" and "Export Client Config File" show while
// their work runs: the wait without Cancel.
ORKA_SCREEN("import-export-wait")
{
    return new OrkaGUIToolkit::ChaseDialog(nullptr, ":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif",
                                           CSystemMenu::tr("Processing..."), true);
}

ORKA_SCREEN("import-answer-done")
{
    return new OrkaGUIToolkit::CWarningDlg(OrkaGUIToolkit::CWarningDlg::Information, CSystemMenu::ImportTitle(),
                                           CSystemMenu::ImportDoneText(true, {QStringLiteral("admin")}));
}

// The question before an import replaces one that waits for the next start.
ORKA_SCREEN("import-replace-waiting")
{
    const QString waiting = QStringLiteral("/home/operator/exports/north-gate-2026-12.zip");
    const QString file = QStringLiteral("/home/operator/exports/web-port-only.zip");
    auto* box = new OrkaGUIToolkit::CWarningDlg(
        OrkaGUIToolkit::CWarningDlg::Question, CSystemMenu::ImportTitle(),
        CSystemMenu::ReplaceWaitingText(waiting, 1797499356,
                                        {QStringLiteral("EncodeDevice"), QStringLiteral("Entity"),
                                         QStringLiteral("Setup.xml"), QStringLiteral("System"),
                                         QStringLiteral("SecretKey")},
                                        file));
    box->KeepWhole({waiting, file});
    return box;
}

namespace {

// The box of an export to `zip` that failed; null when it passed (the
// client would have shown a notice). `refuse` plans the file layer's faults
// for its run.
QWidget* ExportFailedBox(const QString& zip, const std::function<void()>& refuse = nullptr)
{
    UiDataController::CDBExportOperation exporting(new orka6300::CDBExportImpl);
    exporting.SetExportedFile(zip);
    if (refuse)
        refuse();
    const int result = exporting.Exec();
    ZUT_ClearFaults();
    if (result == 0)
        return nullptr;
    auto* box = new OrkaGUIToolkit::CWarningDlg(OrkaGUIToolkit::CWarningDlg::Critical, CSystemMenu::ExportTitle(),
                                                CSystemMenu::ExportFailedText(exporting.GetLastErrorMsg()));
    box->KeepWhole({zip});
    return box;
}

} // namespace

// A failed export: the name chosen is taken by a folder.
ORKA_SCREEN("export-answer-failed")
{
    static QTemporaryDir folder;
    const QString taken = folder.path() + QStringLiteral("/config.zip");
    return QDir().mkpath(taken) ? ExportFailedBox(taken) : nullptr;
}

// An export over a zip its user may not write (the file layer's plan of
// faults refuses it, as the system refuses another user's file).
ORKA_SCREEN("export-answer-not-writable")
{
    static QTemporaryDir folder;
    const QString zip = folder.path() + QStringLiteral("/config.zip");
    QFile file(zip);
    if (!file.open(QIODevice::WriteOnly) || file.write("an earlier export") <= 0)
        return nullptr;
    file.close();
    return ExportFailedBox(zip, [&zip] { ZUT_PlanFault(zip.toUtf8().constData(), ZUT_FAULT_DENIED, 0); });
}

// A zip refused before anything is unpacked: a file of that name that is no zip.
ORKA_SCREEN("import-answer-zip-refused")
{
    static QTemporaryDir folder;
    const QString zip = folder.path() + QStringLiteral("/north-gate-config.zip");
    QFile file(zip);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(2048, '\x13')) != 2048)
        return nullptr;
    file.close();
    return ImportRefusedBox(zip);
}
