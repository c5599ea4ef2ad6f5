// The title menus driven as an operator would, offscreen: entries chosen
// with the mouse, file names typed into the file dialog, the login dialog
// filled in. Pages and rights are fakes; the databases are those of a fresh
// program folder.

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <zip.h>

#include "Base/FileUtil.h"
#include "Base/TimeUtil.h"
#include "MainWindowTestSupport.h"
#include "OrkaGUIToolkit/SnapShotDialog.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "ui/MainWindow/Title/DisplayWnd/BasePlayWnd.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/ClientConfigManager.h"
#include "VexNetSDK/VexNetSDK.h"
#include "UiDataController/DBOperation.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/EmailMgrDialog.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "tests/support/NoticeTestSupport.h"
#include "tests/support/PluginStoreFake.h"
#include "tests/support/Slowdown.h"
#include "tests/support/TextLines.h"
#include "controller/DBOperation/DBCheckImpl.h"
#include "controller/DBOperation/PendingImport.h"
#include "controller/DBOperation/PluginFiles.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "logical/Remote/BroadcastCtrl.h"
#include "tests/support/TestFolder.h"
#include "ui/MainWindow/QuitDialog.h"
#include "ui/MainWindow/Title/Guide/GuideDlg.h"
#include "ui/MainWindow/Title/ResolutionMenu.h"
#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/UserManage/UserLoginDialog.h"

using namespace Orka6300;
using localdata_test::CProgramFolder;
using mainwintest::CFakePage;
using mainwintest::OnNextModal;
using mainwintest::Services;

namespace {

// The program folder of the whole run: the users' database stays open on it.
CProgramFolder* g_home = nullptr;

class HomeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_home = new CProgramFolder;
        ASSERT_TRUE(g_home->IsValid());
        auto* controller = OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::CreateInstance(qApp);
        controller->InitController(&Services(), &Services(), nullptr, nullptr);
    }
    // The folder copy is large: it must not outlive the run.
    void TearDown() override
    {
        // The pages registered as own pages go with the store's release, as at the program's end.
        Orka6300::CViewStoregeManager::Instance()->ReleaseOwnModules();
        delete g_home;
        g_home = nullptr;
    }
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new HomeEnvironment);

// Back on the run's program folder when a test made its own.
struct HomeAgain
{
    ~HomeAgain() { Base::FileUtil::InitCurExeDirUtf8(g_home->Path()); }
};

// The entries as the operator reads them; "-" for a separator.
QStringList Texts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

QAction* Entry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
}

// Opens the menu and clicks the entry.
void Choose(QMenu* menu, QAction* action)
{
    ASSERT_NE(action, nullptr);
    menu->popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

void Choose(QMenu* menu, const QString& text) { Choose(menu, Entry(menu, text)); }

// Types the name into the next file dialog and confirms it; records the
// dialog's caption. An empty name cancels.
void AnswerFileDialog(const QString& name, QString* caption = nullptr)
{
    OnNextModal([name, caption](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        if (caption != nullptr)
            *caption = files->windowTitle() + QStringLiteral(" | ") + files->nameFilters().join(QStringLiteral(";"));
        if (name.isEmpty()) {
            QTest::keyClick(files, Qt::Key_Escape);
            return;
        }
        auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// A zip of one entry.
void MakeOneEntryZip(const std::string& path, const char* name, const std::string& content)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    // Copied: libzip reads the buffer when the archive is closed, and frees it.
    void* data = malloc(content.size());
    memcpy(data, content.data(), content.size());
    ASSERT_GE(zip_file_add(archive, name, zip_source_buffer(archive, data, content.size(), 1), ZIP_FL_ENC_UTF_8), 0);
    ASSERT_EQ(zip_close(archive), 0);
}

// The plug-ins' store list as the import and the export ask for it, held
// at its first asking until Release (or a bound, so that work run on the
// GUI thread, which no release can reach then, ends too).
class CHeldPluginFiles
{
public:
    CHeldPluginFiles()
    {
        orka6300::SetManagerPluginFileSource([this](orka6300::ManagerPluginFileMap& files) {
            Hold();
            files["EncodeDevice"] = &m_store;
        });
    }
    ~CHeldPluginFiles() { orka6300::SetManagerPluginFileSource(nullptr); }
    CHeldPluginFiles(const CHeldPluginFiles&) = delete;
    CHeldPluginFiles& operator=(const CHeldPluginFiles&) = delete;

    // The work is held now.
    bool Held() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reached && !m_released;
    }
    bool HeldOnGuiThread() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_onGuiThread;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    void Hold()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_reached)
            return;
        m_reached = true;
        m_onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        TestSupport::WaitOn(m_changed, lock, std::chrono::seconds(5), [this] { return m_released; });
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_released = false;
    bool m_onGuiThread = false;
    testsupport::CPluginStore m_store;
};

// The next box the program shows, as the operator sees it: its title, text
// and 32-pixel icon; answered with its confirm button once looked at.
class CShownBox
{
public:
    CShownBox()
    {
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            auto* box = qobject_cast<OrkaGUIToolkit::CWarningDlg*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            m_watch.stop();
            title = box->GetTitle();
            text = box->GetText();
            shownAndModal = box->isVisible() && box->isModal();
            pathWhole = testsupport::PathsOnOneLine(box->findChild<QLabel*>(QStringLiteral("m_pText")));
            QImage icon;
            for (QLabel* label : box->findChildren<QLabel*>()) {
                const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
                if (pixmap.size() == QSize(32, 32))
                    icon = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            }
            const auto standard = [box](QStyle::StandardPixmap which) {
                return box->style()->standardIcon(which).pixmap(32, 32).toImage().convertToFormat(
                    QImage::Format_ARGB32);
            };
            critical = !icon.isNull() && icon == standard(QStyle::SP_MessageBoxCritical) &&
                       icon != standard(QStyle::SP_MessageBoxInformation);
            QTest::mouseClick(box->GetConfirmBtn(), Qt::LeftButton);
        });
        m_watch.start(20);
    }

    QString title;
    QString text;
    bool shownAndModal = false;
    bool pathWhole = false;
    // The icon shown is the error's, not the information's.
    bool critical = false;

private:
    QTimer m_watch;
};

// A window that counts what it paints.
class CPaintCount : public QWidget
{
public:
    int painted = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++painted; }
};

// Registers the pages not yet registered, as the start-up does, and builds
// the element list again.
void Register(const QStringList& ids)
{
    CViewStoregeManager* store = CViewStoregeManager::Instance();
    for (const QString& id : ids) {
        if (store->FindModule(id, QString()) == nullptr)
            store->AddModule(new CFakePage(id, id + QStringLiteral(" Title")), QString());
    }
    CViewElementManager::Instance()->LoadElements();
    CViewElementManager::Instance()->LoadAuxiliaryScreens();
}

} // namespace

// The Tools menu lists the registered management pages in their fixed order
// (none: it starts with its separator); the View menu the resolution sizes,
// the control panel, the plug-in pages and the auxiliary screens.
TEST(TitleMenusTest, EntriesFollowTheRegisteredPages)
{
    const QStringList tail = {"-", "Broadcast", "Device Setalarm", "I/O Control", "-", "Player", "-", "Message Queue"};
    const struct
    {
        QStringList registered; // added to those before
        QStringList tools;
    } steps[] = {
        {{}, tail},
        // registered in another order than the menu's
        {{"LocalLog", "ResourceManagement"}, QStringList{"ResourceManagement Title", "LocalLog Title"} + tail},
        {{"SystemOption", "AccountManagement", "RecordSchedule", "EventManagement"},
         QStringList{"ResourceManagement Title", "EventManagement Title", "RecordSchedule Title",
                     "AccountManagement Title", "LocalLog Title", "SystemOption Title"} +
             tail},
    };
    for (const auto& step : steps) {
        Register(step.registered);
        CToolMenu tools;
        EXPECT_EQ(Texts(&tools), step.tools) << step.registered.join(",").toStdString();
        EXPECT_EQ(tools.title(), "&Tools");
    }

    QWidget title;
    CResolutionMenu resolution(&title);
    CViewMenu bare(nullptr);
    EXPECT_EQ(Texts(&bare), QStringList()); // no control panel, no plug-in page: empty, no trailing separator
    Register({"ControlPanel"});
    CViewMenu view(&resolution);
    EXPECT_EQ(Texts(&view), (QStringList{"1024*768", "1280*1024", "1440*900", "1680*1050", "Full Screen", "-",
                                         "ControlPanel Title"}));
    EXPECT_EQ(view.actions().at(0), resolution.actions().at(0)); // the same actions: shared check marks
    EXPECT_EQ(Entry(&view, "ControlPanel Title")->property("Orka6300-FrameID").toString(), "ControlPanel");

    QAction lock(QStringLiteral("Lock"), nullptr);
    CSystemMenu system(&lock);
    EXPECT_EQ(Texts(&system),
              (QStringList{"Lock", "Switch User", "-", "Import Client Config File", "Export Client Config File"}));
    CHelpMenu help;
    EXPECT_EQ(Texts(&help), (QStringList{"Open Guide", "User Manual", "About", "Language"}));
    EXPECT_EQ(Entry(&help, "User Manual")->shortcut(), QKeySequence(Qt::Key_F1));
    CFileMenu file;
    EXPECT_EQ(file.title(), "&File");
}

// The flags offered, the mark on the language in use, and what choosing a
// flag does by right, choice and answer.
TEST(TitleMenusTest, LanguageSwitchRules)
{
    QTemporaryDir dir;
    const QString setup = dir.filePath("Setup.xml");
    auto writeSetup = [&] {
        QFile file(setup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<Setup><Language><Value>0</Value></Language><ClientLanguages><Value>0,1,99,x,19</Value>"
                   "</ClientLanguages></Setup>");
    };
    auto storedLanguage = [&] {
        QFile file(setup);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const int at = text.indexOf("<Language>");
        return text.mid(at, text.indexOf("</Language>") - at)
            .remove("<Language>")
            .remove("<Value>")
            .remove("</Value>")
            .trimmed();
    };
    UiDataController::CClientConfigManager& config = UiDataController::CClientConfigManager::Instance();
    CHelpMenu::SetLanguageInUse(0);

    const struct
    {
        const char* name;
        bool right;
        int chosen;
        int answer;      // -1: no question expected
        bool unsaveable; // the file cannot be written
        const char* stored;
        const char* notice;
    } cases[] = {
        {"no right", false, 19, -1, false, "0", "No permission for this operation."},
        {"the language in use", true, 0, -1, false, "0", ""},
        {"declined", true, 19, 0, false, "0", ""},
        {"accepted", true, 1, 1, false, "1", "Switch Language succeeded."},
        {"cannot save", true, 19, 1, true, "0", "Switch Language failed!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSetup();
        ASSERT_TRUE(config.LoadConfigXml(setup));
        if (c.unsaveable) {
            ASSERT_TRUE(QFile::remove(setup));
        }
        Services().rights = c.right ? std::set<int>{400} : std::set<int>{};
        ClearNotice();
        const int events = UiDataController::CInformationMgr::Instance()->GetEvents().size();

        CHelpMenu help;
        QMenu* languages = help.GetLanguageMenu();
        ASSERT_NE(languages, nullptr);
        QList<int> offered;
        for (QAction* action : languages->actions())
            offered << action->data().toInt();
        EXPECT_EQ(offered, (QList<int>{0, 1, 19}));
        ASSERT_NE(help.GetLanguageGroup()->checkedAction(), nullptr);
        EXPECT_EQ(help.GetLanguageGroup()->checkedAction()->data().toInt(), 0);

        OrkaGUIToolkit::CWarningDlgScript script(c.answer < 0 ? QList<int>{} : QList<int>{c.answer});
        Choose(languages, languages->actions().at(offered.indexOf(c.chosen)));
        QApplication::processEvents();

        EXPECT_EQ(script.Asked().size(), c.answer < 0 ? 0 : 1);
        if (!script.Asked().isEmpty()) {
            EXPECT_EQ(script.Asked().at(0).first, "Information");
            EXPECT_EQ(script.Asked().at(0).second,
                      "Switch Language will take effect after rebooting, do you want to continue?");
        }
        // The mark stays on the language in use until the next start.
        EXPECT_EQ(help.GetLanguageGroup()->checkedAction()->data().toInt(), 0);
        if (!c.unsaveable) {
            EXPECT_EQ(storedLanguage(), c.stored);
        }
        EXPECT_EQ(LastNotice(), c.notice);
        EXPECT_EQ(UiDataController::CInformationMgr::Instance()->GetEvents().size(), events + (c.unsaveable ? 1 : 0));
        EXPECT_EQ(config.GetClientConfig(UiDataController::CClientConfigManager::Language), c.stored);
    }

    // A language in use that the list does not offer: no flag is marked.
    CHelpMenu::SetLanguageInUse(5);
    CHelpMenu other;
    EXPECT_EQ(other.GetLanguageGroup()->checkedAction(), nullptr);
    CHelpMenu::SetLanguageInUse(0);
}

// Export on one fresh program folder, import on another: after the start's
// database check the second holds the first one's configuration.
TEST(TitleMenusTest, ExportThenImportThroughTheSystemMenuRestoresTheConfiguration)
{
    HomeAgain home;
    Services().rights = {404};
    QTemporaryDir out;
    const QString chosen = out.path() + QStringLiteral("/client-config.ZIP"); // capitals: ".zip" still follows
    const QString zip = chosen + QStringLiteral(".zip");
    const char* groups = "SELECT ID || ',' || Name FROM Grouping ORDER BY ID";
    std::vector<std::string> exported;
    QAction lock(QStringLiteral("Lock"), nullptr);
    {
        CProgramFolder source;
        ASSERT_TRUE(source.IsValid());
        localdata_test::Exec(source.Path("Entity"), "INSERT INTO Grouping VALUES (1, 'Hall', 0), (2, 'Roof', 1);");
        exported = localdata_test::Column(source.Path("Entity"), groups);
        CSystemMenu system(&lock);
        QString caption;
        AnswerFileDialog(chosen, &caption);
        Choose(&system, "Export Client Config File");
        EXPECT_EQ(caption, "Export Database File | Config Files(*.zip)");
        EXPECT_EQ(LastNotice(), "Export databases successful.");
        struct stat info
        {};
        ASSERT_EQ(::stat(zip.toUtf8().constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }

    CProgramFolder target;
    ASSERT_TRUE(target.IsValid());
    ASSERT_TRUE(localdata_test::Column(target.Path("Entity"), groups).empty());
    CSystemMenu system(&lock);
    QString caption;
    AnswerFileDialog(zip, &caption);
    {
        // Told in a box the operator confirms; the zip brings users.
        OrkaGUIToolkit::CWarningDlgScript boxes({1});
        Choose(&system, "Import Client Config File");
        ASSERT_EQ(boxes.Asked().size(), 1);
        EXPECT_EQ(boxes.Asked()[0].first, "Import Client Config File");
        EXPECT_EQ(boxes.Asked()[0].second,
                  "Import databases successful. Please restart the software.\nThe users are replaced by the imported "
                  "ones (the current super user is kept when they hold none).");
    }
    EXPECT_EQ(caption, "Please Select A Database File | Database Files(*.zip *.db *.mdb)");
    // Nothing changes while the client runs; the next start brings it in.
    EXPECT_TRUE(localdata_test::Column(target.Path("Entity"), groups).empty());
    UiDataController::CDBCheckOperation check(new orka6300::CDBCheckImpl);
    ASSERT_EQ(check.Exec(), 0) << check.GetLastErrorMsg().toStdString();
    EXPECT_EQ(localdata_test::Column(target.Path("Entity"), groups), exported);
}

// An imported user whose name is the kept super user's, as Add User compares
// names, is that super user: the confirmation says it is left out.
TEST(TitleMenusTest, ImportConfirmationSaysWhichUserIsLeftOut)
{
    HomeAgain home;
    Services().rights = {404};
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    localdata_test::Exec(folder.Path("System"), "INSERT INTO User (ID, Name, Password, Role) VALUES (1, 'YWRtaW4=', "
                                                "'hash', 0)");
    QTemporaryDir out;
    const std::string system = out.path().toStdString() + "/System";
    localdata_test::WriteFile(system, localdata_test::ReadFile(folder.Path("System")));
    // "Admin" and "op", neither a super user: the current one, "admin", is kept.
    localdata_test::Exec(system, "DELETE FROM User; INSERT INTO User (ID, Name, Password, Role) VALUES "
                                 "(1, 'QWRtaW4=', 'h1', 1), (2, 'b3A=', 'h2', 2)");
    const std::string zip = out.path().toStdString() + "/config.zip";
    MakeOneEntryZip(zip, "System", localdata_test::ReadFile(system));

    QAction lock(QStringLiteral("Lock"), nullptr);
    CSystemMenu menu(&lock);
    AnswerFileDialog(QString::fromStdString(zip));
    OrkaGUIToolkit::CWarningDlgScript boxes({1});
    Choose(&menu, "Import Client Config File");
    ASSERT_EQ(boxes.Asked().size(), 1);
    EXPECT_EQ(boxes.Asked()[0].second.toStdString(),
              "Import databases successful. Please restart the software.\nThe users are replaced by the imported "
              "ones (the current super user is kept when they hold none).\nImported users left out with their "
              "rights, as a user of the same name is kept: Admin.");
}

// A zip whose entry would land outside its folder is refused with the
// reason in a box with the error's icon, and the program folder stays as it
// was.
TEST(TitleMenusTest, ImportRefusesAZipWithUnsafeEntries)
{
    HomeAgain home;
    Services().rights = {404};
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    QTemporaryDir out;
    const std::string zip = out.path().toStdString() + "/hostile.zip";
    MakeOneEntryZip(zip, "../evil", "x");
    const std::vector<std::string> before = localdata_test::List(folder.Path());
    const std::string entity = localdata_test::ReadFile(folder.Path("Entity"));

    QAction lock(QStringLiteral("Lock"), nullptr);
    CSystemMenu system(&lock);
    AnswerFileDialog(QString::fromStdString(zip));
    CShownBox box;
    Choose(&system, "Import Client Config File");
    ASSERT_TRUE(box.shownAndModal);
    // Told as the refusal it is, not as a file without databases.
    EXPECT_EQ(box.text.toStdString(), "The zip holds a file named to land outside the folder it is unpacked in: "
                                      "../evil. Choose a zip this program exported, then import again.\nNothing was "
                                      "imported from " +
                                          zip + ".");
    EXPECT_TRUE(box.critical);
    EXPECT_EQ(localdata_test::List(folder.Path()), before);
    EXPECT_EQ(localdata_test::ReadFile(folder.Path("Entity")), entity);
    EXPECT_TRUE(localdata_test::List(folder.Path("maintain")) ==
                localdata_test::List(std::string(qgetenv("ORKA6300_PROGRAM_TEMPLATE").constData()) + "/maintain"));
    EXPECT_FALSE(localdata_test::Exists(out.path().toStdString() + "/../evil"));
}

// A refused import is told in a box that stays until the operator confirms
// it (no corner notice that goes by itself): it names the chosen file and
// the refused database in the zip, with the library's reason and what to do
// after, never the unpacked copy that is gone by then; the chosen file's path
// on one line, beside the error's icon.
TEST(TitleMenusTest, RefusedImportIsToldInABoxThatStaysUntilAnswered)
{
    HomeAgain home;
    Services().rights = {404};
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    QTemporaryDir out;
    // Long enough to reach past a line of the box: a break inside it shows.
    const QString deep = out.path() + QStringLiteral("/exported-installation-configs/north-gate-2026-12");
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString zip = deep + QStringLiteral("/config-damaged.zip");
    MakeOneEntryZip(zip.toStdString(), "System", "\x13\x37 random bytes, no database \x01\x02");
    QAction lock(QStringLiteral("Lock"), nullptr);
    QWidget window;
    window.setGeometry(20, 20, 760, 560);
    window.show();
    CSystemMenu system(&lock, &window);
    ClearNotice();
    AnswerFileDialog(zip);
    CShownBox box;
    Choose(&system, "Import Client Config File");
    ASSERT_TRUE(box.shownAndModal);
    EXPECT_EQ(box.title, "Import Client Config File");
    EXPECT_TRUE(box.text.startsWith("Failed to import database, the file is not a valid database: System ("))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith("). Choose a zip this program exported, then import again.\nNothing was imported "
                                  "from " +
                                  zip + "."))
        << box.text.toStdString();
    EXPECT_FALSE(box.text.contains("maintain")) << box.text.toStdString();
    EXPECT_TRUE(box.pathWhole);
    EXPECT_TRUE(box.critical);
    EXPECT_EQ(LastNotice(), "");
}

// The import and the export run behind the wait dialog, off the GUI thread:
// while the work is held the dialog shows, modal, and the window behind it
// keeps painting and its timers keep firing; the import's box or the
// export's notice comes once the work is let go, never before.
TEST(TitleMenusTest, ImportAndExportLeaveTheWindowResponsiveWhileTheyRun)
{
    HomeAgain home;
    Services().rights = {404};
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    QTemporaryDir out;
    const std::string zip = out.path().toStdString() + "/devices.zip";
    MakeOneEntryZip(zip, "EncodeDevice", localdata_test::ReadFile(folder.Path("EncodeDevice")));
    CPaintCount window;
    window.setGeometry(20, 20, 760, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAction lock(QStringLiteral("Lock"), nullptr);
    CSystemMenu system(&lock, &window);

    const struct
    {
        const char* entry;
        QString file;
        const char* told; // in the box (import) or the notice (export)
    } cases[] = {
        {"Import Client Config File", QString::fromStdString(zip),
         "Import databases successful. Please restart the software."},
        {"Export Client Config File", out.path() + QStringLiteral("/exported.zip"), "Export databases successful."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        CHeldPluginFiles held;
        int ticksHeld = 0, paintedHeld = 0;
        QString waitText, boxText;
        bool waitModal = false, boxAfterRelease = false, released = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* wait = qobject_cast<OrkaGUIToolkit::ChaseDialog*>(modal)) {
                if (!held.Held())
                    return;
                waitText = wait->GetText();
                waitModal = wait->isVisible() && wait->isModal();
                // Counted from the first tick that finds the work held: a
                // painting window and firing timers, the work still held.
                const int painted = window.painted;
                window.update();
                if (++ticksHeld == 1)
                    paintedHeld = -painted;
                else if (ticksHeld == 6) {
                    paintedHeld += painted;
                    released = true;
                    held.Release();
                }
            } else if (auto* box = qobject_cast<OrkaGUIToolkit::CWarningDlg*>(modal)) {
                boxAfterRelease = released;
                boxText = box->GetText();
                QTest::mouseClick(box->GetConfirmBtn(), Qt::LeftButton);
            }
        });
        tick.start(10);
        ClearNotice();
        AnswerFileDialog(c.file);
        Choose(&system, c.entry);
        tick.stop();
        held.Release();

        EXPECT_FALSE(held.HeldOnGuiThread());
        EXPECT_EQ(ticksHeld, 6);
        EXPECT_GT(paintedHeld, 0);
        EXPECT_TRUE(waitModal);
        EXPECT_EQ(waitText.toStdString(), "Processing...");
        if (QString(c.entry).startsWith("Import")) {
            EXPECT_TRUE(boxAfterRelease);
            EXPECT_EQ(boxText.toStdString(), c.told);
        } else {
            EXPECT_EQ(LastNotice().toStdString(), c.told);
            EXPECT_TRUE(QFileInfo::exists(c.file));
        }
    }
}

// Without the right the direction's message and no file dialog; a cancelled
// dialog shows nothing; a failed export is told in a box that stays, with the
// error's icon, its cause and what to do.
TEST(TitleMenusTest, ExchangeRefusalsAndFailures)
{
    QAction lock(QStringLiteral("Lock"), nullptr);
    CSystemMenu system(&lock);

    // Any dialog that opens is counted and closed.
    int dialogs = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&dialogs] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++dialogs;
            dialog->reject();
        }
    });
    watch.start(20);
    Services().rights = {};
    const struct
    {
        const char* entry;
        const char* notice;
    } refusals[] = {
        {"Import Client Config File", "No import Configuration File privilege."},
        {"Export Client Config File", "No Export Configuration File privilege."},
    };
    for (const auto& r : refusals) {
        ClearNotice();
        Choose(&system, r.entry);
        EXPECT_EQ(LastNotice(), r.notice);
    }
    EXPECT_EQ(dialogs, 0);
    watch.stop();

    Services().rights = {404};
    for (const char* entry : {"Import Client Config File", "Export Client Config File"}) {
        ClearNotice();
        AnswerFileDialog(QString());
        Choose(&system, entry);
        EXPECT_EQ(LastNotice(), "") << entry;
    }

    // The zip's name is taken by a folder that cannot be removed.
    QTemporaryDir out;
    ASSERT_TRUE(QDir(out.path()).mkpath(QStringLiteral("taken.zip/inside")));
    ClearNotice();
    AnswerFileDialog(out.path() + QStringLiteral("/taken"));
    CShownBox box;
    Choose(&system, "Export Client Config File");
    ASSERT_TRUE(box.shownAndModal);
    EXPECT_EQ(box.title, "Export Client Config File");
    EXPECT_EQ(box.text.toStdString(),
              "Export databases failed.\nFailed to export the configuration, the name is taken by a folder or another "
              "file that is no zip: " +
                  out.path().toStdString() + "/taken.zip. Choose another name, then export again.");
    EXPECT_TRUE(box.critical);
    EXPECT_EQ(LastNotice(), "");
    EXPECT_TRUE(QFileInfo::exists(out.path() + QStringLiteral("/taken.zip/inside")));
}

// An import while another waits for the next start asks first, naming the
// waiting one (its zip, when, its files) and that the new one replaces it:
// declined, the waiting import stays as it was; confirmed, the new one waits
// in its place.
TEST(TitleMenusTest, ImportWhileAnotherWaitsAsksFirstNamingIt)
{
    HomeAgain home;
    Services().rights = {404};
    CProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    QTemporaryDir out;
    const QString first = out.path() + QStringLiteral("/installation-a.zip");
    const QString second = out.path() + QStringLiteral("/port-only.zip");
    MakeOneEntryZip(first.toStdString(), "Setup.xml", "<Setup><From>A</From></Setup>");
    MakeOneEntryZip(second.toStdString(), "Setup.xml", "<Setup><WebServerPort>8099</WebServerPort></Setup>");
    QAction lock(QStringLiteral("Lock"), nullptr);
    CSystemMenu system(&lock);
    {
        OrkaGUIToolkit::CWarningDlgScript boxes({1});
        AnswerFileDialog(first);
        Choose(&system, "Import Client Config File");
        ASSERT_EQ(boxes.Asked().size(), 1);
        EXPECT_EQ(boxes.Asked()[0].second, "Import databases successful. Please restart the software.");
    }
    orka6300::PendingImport::WaitingImport waiting;
    ASSERT_TRUE(orka6300::PendingImport::FindWaiting(waiting));
    const QString question =
        "An import is waiting for the next start from " + first + " (imported " +
        QString::fromStdString(Base::TimeUtil::TimeT2StrDatetime(waiting.made)) + "): Setup.xml.\nImporting " + second +
        " replaces it: none of the waiting import's files will be applied.\nImport and replace it?";
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        OrkaGUIToolkit::CWarningDlgScript boxes({answer, 1});
        AnswerFileDialog(second);
        Choose(&system, "Import Client Config File");
        ASSERT_EQ(boxes.Asked().size(), answer == 1 ? 2 : 1);
        EXPECT_EQ(boxes.Asked()[0].first, "Import Client Config File");
        EXPECT_EQ(boxes.Asked()[0].second.toStdString(), question.toStdString());
        if (answer == 1) {
            EXPECT_EQ(boxes.Asked()[1].second, "Import databases successful. Please restart the software.");
        }
        ASSERT_TRUE(orka6300::PendingImport::FindWaiting(waiting));
        EXPECT_EQ(waiting.source, answer == 1 ? second : first);
    }
}

// Both file dialogs open centred on the window whose menu opened them.
TEST(TitleMenusTest, ConfigFileDialogsOpenCentredOnTheWindow)
{
    Services().rights = {404};
    // Within the test screen, which keeps a dialog wholly on it.
    QWidget window;
    window.setGeometry(20, 20, 760, 560);
    window.show();
    QAction lock(QStringLiteral("Lock"), nullptr);
    CSystemMenu system(&lock, &window);
    for (const char* entry : {"Import Client Config File", "Export Client Config File"}) {
        QPoint centre;
        OnNextModal([&centre](QDialog* dialog) {
            centre = dialog->frameGeometry().center();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        Choose(&system, entry);
        const QPoint expected = window.frameGeometry().center();
        EXPECT_LE((centre - expected).manhattanLength(), 4)
            << entry << ": " << centre.x() << "," << centre.y() << " against " << expected.x() << "," << expected.y();
    }
}

// A switch to another user closes the windows the previous user opened; a
// cancelled switch, or the same user confirmed, leaves them.
TEST(TitleMenusTest, SwitchUserClosesThePreviousUsersWindows)
{
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    users->Load();
    if (users->GetUserByName("admin") == nullptr) {
        ASSERT_NE(users->AddUser("admin", "Admin.Pass0", orka6300::UserRole::SuperUser).User(), nullptr);
    }
    if (users->GetUserByName("op1") == nullptr) {
        ASSERT_NE(users->AddUser("op1", "Oper.Pass1", orka6300::UserRole::Operator).User(), nullptr);
    }
    ASSERT_TRUE(users->Login("admin", "Admin.Pass0"));
    CSystemMenu::SetSwitchUserDialog([](QWidget* parent) {
        CUserLoginDialog dialog(1, parent);
        return dialog.exec();
    });

    QWidget window;
    window.show();
    QAction lock(QStringLiteral("Lock"), nullptr);
    auto* system = new CSystemMenu(&lock, &window);
    OrkaGUIToolkit::CSnapShotDialog snapshot(&window);
    snapshot.show();
    UiDataController::CEmailMgrDialog mail(&window); // not the user's: stays
    mail.show();
    CBasePlayWnd player(&window, true);
    player.show();

    auto fillIn = [](const QString& name, const QString& password, bool confirm) {
        OnNextModal([=](QDialog* dialog) {
            auto* login = qobject_cast<CUserLoginDialog*>(dialog);
            ASSERT_NE(login, nullptr);
            EXPECT_EQ(login->GetTitle(), "User Switch");
            if (!confirm) {
                QTest::mouseClick(qobject_cast<QPushButton*>(login->Field("pCacelBtn")), Qt::LeftButton);
                return;
            }
            auto* users = qobject_cast<QComboBox*>(login->Field("pUserComboBox"));
            users->setCurrentIndex(users->findText(name));
            QTest::keyClicks(qobject_cast<QLineEdit*>(login->Field("pPassword")), password);
            QTest::mouseClick(qobject_cast<QPushButton*>(login->Field("pLoginBtn")), Qt::LeftButton);
        });
    };

    fillIn(QString(), QString(), false);
    Choose(system, "Switch User");
    EXPECT_TRUE(snapshot.isVisible());
    EXPECT_EQ(users->GetCurrentUser()->GetName(), "admin");

    fillIn("op1", "Oper.Pass1", true);
    Choose(system, "Switch User");
    EXPECT_EQ(users->GetCurrentUser()->GetName(), "op1");
    EXPECT_FALSE(snapshot.isVisible());
    EXPECT_FALSE(player.isVisible());
    EXPECT_TRUE(mail.isVisible());

    // The same user confirmed again: a switch to nobody new closes nothing.
    snapshot.show();
    fillIn("op1", "Oper.Pass1", true);
    Choose(system, "Switch User");
    EXPECT_EQ(users->GetCurrentUser()->GetName(), "op1");
    EXPECT_TRUE(snapshot.isVisible());
    CSystemMenu::SetSwitchUserDialog(nullptr);
}

// While a broadcast runs the switch asks first: declined, nothing stops and
// the login dialog does not open; agreed, the broadcast stops before it opens.
TEST(TitleMenusTest, SwitchUserAsksToStopARunningBroadcast)
{
    ASSERT_TRUE(VEX_Init());
    orka6300::CBroadcastCtrl* broadcast = GetBroadcastCtrl();
    ASSERT_TRUE(broadcast->StartBroadcast());
    int logins = 0;
    bool stoppedBeforeLogin = false;
    CSystemMenu::SetSwitchUserDialog([&](QWidget*) {
        ++logins;
        stoppedBeforeLogin = !broadcast->IsStarted();
        return 0;
    });
    QWidget window;
    window.show();
    auto* system = new CSystemMenu(nullptr, &window);
    const QPair<QString, QString> question("Switch User",
                                           "Some device is proceeding broadcast or voice talk, Stop it now?");
    {
        OrkaGUIToolkit::CWarningDlgScript script({0});
        Choose(system, "Switch User");
        EXPECT_EQ(script.Asked(), (QList<QPair<QString, QString>>{question}));
        EXPECT_TRUE(broadcast->IsStarted());
        EXPECT_EQ(logins, 0);
    }
    {
        OrkaGUIToolkit::CWarningDlgScript script({1});
        Choose(system, "Switch User");
        EXPECT_EQ(script.Asked().size(), 1);
        EXPECT_EQ(logins, 1);
        EXPECT_TRUE(stoppedBeforeLogin);
    }
    {
        OrkaGUIToolkit::CWarningDlgScript script({});
        Choose(system, "Switch User"); // nothing runs: no question
        EXPECT_TRUE(script.Asked().isEmpty());
        EXPECT_EQ(logins, 2);
    }
    CSystemMenu::SetSwitchUserDialog(nullptr);
    VEX_Cleanup();
}

// Message Queue shows one e-mail centre while it lives; About runs the about
// box; Open Guide runs the guide; a missing manual is reported.
TEST(TitleMenusTest, ToolAndHelpEntriesOpenTheirWindows)
{
    QWidget window;
    window.show();
    auto* tools = new CToolMenu(&window);
    // The player opens under the window the menu drops from.
    Choose(tools, "Player");
    auto* player = window.findChild<CBasePlayWnd*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isVisible());
    player->close();
    Choose(tools, "Message Queue");
    UiDataController::CEmailMgrDialog* first = tools->GetEmailCenter();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    first->close();
    Choose(tools, "Message Queue");
    EXPECT_EQ(tools->GetEmailCenter(), first);
    EXPECT_TRUE(first->isVisible());
    delete first;
    Choose(tools, "Message Queue");
    ASSERT_NE(tools->GetEmailCenter(), nullptr);
    EXPECT_TRUE(tools->GetEmailCenter()->isVisible());

    auto* help = new CHelpMenu(&window);
    bool about = false;
    OnNextModal([&](QDialog* dialog) {
        about = qobject_cast<CAboutDialog*>(dialog) != nullptr;
        dialog->reject();
    });
    Choose(help, "About");
    EXPECT_TRUE(about);

    bool guide = false;
    OnNextModal([&](QDialog* dialog) {
        guide = qobject_cast<CGuideDlg*>(dialog) != nullptr;
        dialog->reject();
    });
    Choose(help, "Open Guide");
    EXPECT_TRUE(guide);

    ClearNotice();
    Choose(help, "User Manual");
    EXPECT_EQ(LastNotice(), "Cannot find the user manual.");
}

// The configuration file dialogs open centred on the window of the menu's
// title, not where the closed menu was.
TEST(TitleMenusTest, FileDialogsOpenCentredOnTheWindow)
{
    HomeAgain home;
    Services().rights = {404};
    // The whole screen of the offscreen platform, so that a dialog centred on
    // the window is never pushed back onto the screen.
    QWidget window;
    window.setGeometry(QApplication::primaryScreen()->availableGeometry());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAction lock(QStringLiteral("Lock"), nullptr);
    for (const char* entry : {"Export Client Config File", "Import Client Config File"}) {
        CSystemMenu system(&lock, &window);
        QPoint centre;
        OnNextModal([&centre](QDialog* dialog) {
            centre = dialog->frameGeometry().center();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        Choose(&system, entry);
        EXPECT_LE((centre - window.frameGeometry().center()).manhattanLength(), 40) << entry;
    }
}
