/*
 * Drives the whole system option dialog with mouse and key events and checks what reaches the
 * configuration objects, the database file, the log, the device simulator and a local mail server.
 * One client session serves the suite; before a test the fixture logs in as root, restores the
 * default settings and empties the list of notices. Questions are answered by a CWarningDlgScript,
 * which has to be in place before the click that asks. Notices add up in the session's sink, so a
 * test with several steps clears them in between. Work queued on the notify loop is drained around
 * a test, so that it does not leak into the next.
 */
#include <functional>
#include <limits>
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QtMath>
#include <gtest/gtest.h>

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "SendMail/SendMail.h"
#include "UiDataController/SystemStatusMonitor.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Config/KeyMapConfig.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "logical/Config/Permission.h"
#include "tests/support/ClientControllerFixture.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/Slowdown.h"
#include "ui/MainWindow/Common/SyncTimeMgr.h"
#include "ui/SystemOption/Model/KeyboardJoystickModel.h"
#include "ui/SystemOption/SysOptPages.h"
#include "ui/SystemOption/SystemOptionInterface.h"
#include "ui/SystemOption/SystemOptionWidget.h"

namespace {

using OrkaGUIToolkit::CWarningDlgScript;

// Used both to create the user and to log in, so the two stay in step.
const char kRootPassword[] = "Root.Pass1";

// A click on a check box's box or a button's middle.
void Click(QAbstractButton* button)
{
    // A check box can be wider than its indicator and label, and a click in its middle may then
    // toggle nothing. Six pixels from the left edge hits the indicator.
    const QPoint at =
        qobject_cast<QCheckBox*>(button) != nullptr ? QPoint(6, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}
const char kOperatorPassword[] = "Oper.Pass1";

// Session and test certificate authority are shared by the suite, since starting them for every
// test would be slow. What differs between tests (login, settings, sound player, mail settings) is
// set in SetUp and put back in TearDown.
class SystemOptionWidgetTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // Before the stores are opened: their files then meet the planned faults.
        testsupport::InstallFaultVfs();
        // The session comes first because the users are created in it. A failed ASSERT leaves this
        // function early, and SetUp then checks the session pointer again.
        s_session = new CClientControllerSession;
        s_session->Start();
        ASSERT_NE(EnsureClientUser("root", kRootPassword, 0), nullptr);
        ASSERT_NE(EnsureClientUser("oper", kOperatorPassword, 2), nullptr);
        s_ca = new smtptest::CTestCa;
        // The time synchronisation never touches the devices here.
        CSyncTimeMgr::Instance()->SetSyncPass([](std::vector<std::string>&, std::vector<std::string>&) {});
    }
    static void TearDownTestSuite()
    {
        // The synchronisation thread is stopped before the session goes, so that it cannot run on
        // into the teardown.
        CSyncTimeMgr::Instance()->StopSync();
        delete s_ca;
        s_ca = nullptr;
        if (s_session != nullptr)
            s_session->Stop();
        delete s_session;
        s_session = nullptr;
    }

protected:
    // Brings the shared session back to a known state. The steps depend on their order: the login
    // and the restored defaults can raise notices, so draining and clearing come last.
    void SetUp() override
    {
        ASSERT_NE(s_session, nullptr);
        // A test may have ended logged in as "oper"; this brings the administrator back.
        ASSERT_TRUE(Users()->Login("root", kRootPassword));
        CConfigManager* config = GetConfigManager();
        // Settings saved by an earlier test would otherwise be loaded by the next dialog. The four
        // stores are restored one by one because they are separate objects.
        ASSERT_TRUE(config->GetSystemConfig()->RestoreDefault());
        ASSERT_TRUE(config->GetEmailConfig()->RestoreDefault());
        ASSERT_TRUE(config->GetKeyboardConfig()->RestoreDefault());
        ASSERT_TRUE(config->GetJoystickConfig()->RestoreDefault());
        CSyncTimeMgr::Instance()->StopSync();
        // A minimum of 0 bytes lets any folder pass the free space check; the folder test raises
        // it on purpose.
        UiDataController::CSystemStatusMonitor::Instance()->SetMinFreeDiskBytes(0);
        // Records the path instead of playing it. The lambda holds this fixture, so TearDown has
        // to remove it before the fixture is destroyed.
        CSystemOptionWidget::SetSoundPlayer([this](const QString& path) { m_played << path; });
        SendMail::Settings mail;
        // Lets the mail client accept the certificate of the local test server in the STARTTLS
        // case.
        mail.caBundle = s_ca->CaFile();
        SendMail::SetSettings(mail);
        // A notice still on its way would land after the clear and be counted as the test's own,
        // so the queue is emptied first.
        Drain();
        s_session->m_sink.notices.clear();
    }
    void TearDown() override
    {
        CSystemOptionWidget::SetSoundPlayer(nullptr);
        SendMail::SetSettings(SendMail::Settings());
        UiDataController::CSystemStatusMonitor::Instance()->SetMinFreeDiskBytes(
            UiDataController::CSystemStatusMonitor::kMinFreeDiskBytes);
        // A failed ASSERT can leave a dialog open; closing it keeps it from taking the events of
        // the next test.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(widget) != nullptr && widget->isVisible())
                widget->close();
        Drain();
    }

    static orka6300::CUserConfig* Users() { return GetConfigManager()->GetUserConfig(); }
    static orka6300::CSystemConfig* System() { return GetConfigManager()->GetSystemConfig(); }
    static orka6300::CEmailConfig* Email() { return GetConfigManager()->GetEmailConfig(); }
    // Returned by reference, so that tests can clear the list as well as read it.
    static QStringList& Notices() { return s_session->m_sink.notices; }

    // Waits for the notify loop first and then handles the GUI events, because work on that loop
    // may post events to the GUI thread. The other order would leave those unhandled.
    static void Drain()
    {
        Base::CSingleton<Base::CMessageLoopForNotify>::Instance().WaitForIdle(TestSupport::ScaledMs(5000));
        QApplication::processEvents();
    }

    // Shows the dialog without running it modally, so the test keeps control and the caller owns
    // the dialog. The page number is the row in the list on the left.
    static std::unique_ptr<CSystemOptionWidget> Open(int page)
    {
        auto dialog = std::make_unique<CSystemOptionWidget>(nullptr, page);
        dialog->show();
        return dialog;
    }

    // The rectangle of an item is given in viewport coordinates, so the click has to go to the
    // viewport and not to the list itself.
    static void ClickRow(CSystemOptionWidget* dialog, int row)
    {
        QListWidget* list = dialog->GetUi()->m_pListWidget;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
    }

    // Counts the log rows of type 1800, of which a successful save writes one. The log is flushed
    // first, since rows still waiting would be missed. After a save, tests compare with a count
    // taken beforehand, as SetUp has no step that empties the log.
    static int LocalParamLogs()
    {
        orka6300::GetLocalDataHolder()->GetLocalLog()->Flush();
        return std::stoi(assembly::QueryLocal("SELECT count(*) FROM OperationLog WHERE LogType = 1800"));
    }

    // Picks text ("": the empty entry) in a key table cell through its list.
    static void ChooseKey(Ui::CSysOptWidget* ui, int row, int column, const QString& text)
    {
        const QModelIndex index = ui->m_pTableView->model()->index(row, column);
        ui->m_pTableView->setCurrentIndex(index);
        ui->m_pTableView->edit(index);
        // The editor exists only while the cell is being edited, so it is found by its object name
        // after edit() has opened it.
        auto* box = ui->m_pTableView->findChild<QComboBox*>("TableChoiceEditor");
        ASSERT_NE(box, nullptr);
        // The empty entry is the last of the list and is taken by position. A text that is not in
        // the list gives -1, which the check below reports.
        const int entry = text.isEmpty() ? box->count() - 1 : box->findText(text);
        ASSERT_GE(entry, 0) << text.toStdString();
        box->setCurrentIndex(entry);
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user, so it is emitted by hand.
        emit box->activated(entry);
        // The closed editor goes before the next one is looked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Reads the database rather than the configuration object, which shows what was really stored
    // and not just set in memory.
    static std::string SystemRow(const std::string& column)
    {
        return assembly::QueryText("System", "SELECT " + column + " FROM System");
    }

    // Runs the dialog modally and hands it to `drive` once shown.
    static void RunModal(CSystemOptionWidget* dialog, const std::function<void()>& drive)
    {
        // Context object of the timer: if it is gone before the timer fires, the call is dropped
        // along with its references to these locals.
        QObject guard;
        // A zero timer set before exec() fires inside the dialog's own event loop, which is the
        // way to act while exec() blocks.
        QTimer::singleShot(0, &guard, [&] {
            drive();
            // Ends exec() when the callback left the dialog open; otherwise the test would wait
            // here for good.
            if (dialog->isVisible())
                dialog->reject();
        });
        dialog->exec();
    }

    static CClientControllerSession* s_session;
    static smtptest::CTestCa* s_ca;
    // Paths handed to the sound player during the test, in the order they were played.
    QStringList m_played;
};

CClientControllerSession* SystemOptionWidgetTest::s_session = nullptr;
smtptest::CTestCa* SystemOptionWidgetTest::s_ca = nullptr;

TEST_F(SystemOptionWidgetTest, OpensOnTheEmailPageAfterLoadingGeneral)
{
    auto dialog = Open(4);
    Ui::CSysOptWidget* ui = dialog->GetUi();
    EXPECT_EQ(QSize(800, 600), dialog->size());
    EXPECT_EQ(4, ui->m_pListWidget->currentRow());
    EXPECT_EQ(4, ui->m_pStackedWidget->currentIndex());
    // The general page is loaded along with the page asked for. Pages 1 and 3 wait until they are
    // needed, so opening the dialog does not read them.
    EXPECT_TRUE(dialog->GetPage(0)->IsLoaded());
    EXPECT_TRUE(dialog->GetPage(4)->IsLoaded());
    EXPECT_FALSE(dialog->GetPage(1)->IsLoaded());
    EXPECT_FALSE(dialog->GetPage(3)->IsLoaded());
    EXPECT_EQ("A Month", ui->m_pCmbLogRemainTime->currentText());
    EXPECT_EQ(2, ui->m_pRankBtnNetworkPerformance->GetCurIndex());
    EXPECT_TRUE(ui->m_pCmbInstantPlaybackTime->isHidden());
    // Fields tied to a check box start disabled, because the restored defaults leave
    // synchronisation and authentication off.
    EXPECT_FALSE(ui->m_pEditSyncTime->isEnabled());
    EXPECT_EQ("25", ui->m_pEditSmtpPort->text());
    EXPECT_FALSE(ui->m_pEditUserName->isEnabled());

    // Return neither saves nor closes.
    QTest::keyClick(ui->m_pEditSmtpServer, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(0, LocalParamLogs());

    // An empty spot and the row shown change nothing and ask nothing.
    CWarningDlgScript script({});
    // Five pixels above the lower edge lies beneath the last row, so the click meets no item.
    QTest::mouseClick(ui->m_pListWidget->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(10, ui->m_pListWidget->viewport()->height() - 5));
    ClickRow(dialog.get(), 4);
    EXPECT_EQ(4, ui->m_pStackedWidget->currentIndex());
    EXPECT_TRUE(script.Asked().isEmpty());
}

// Every page name shows whole beside its icon in the fixed-width list: the
// list wraps, no line of a name wrapped at the room the style gives its text
// is wider than that room, and its lines together fit the row's height.
TEST_F(SystemOptionWidgetTest, PageNamesShowWhole)
{
    auto dialog = Open(0);
    QListWidget* list = dialog->GetUi()->m_pListWidget;
    EXPECT_EQ(list->width(), 180);
    EXPECT_TRUE(list->wordWrap()) << "a name wider than the room beside its icon is cut";
    // Rebuilds for a row the style option its delegate would draw from, asks the style for the
    // text's rectangle, and then lays the name out in that width.
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        const std::string name = item->text().toStdString();
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(item);
        option.text = item->text();
        option.icon = item->icon();
        option.decorationSize = list->iconSize();
        option.decorationPosition = QStyleOptionViewItem::Left;
        option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        // The option must carry the list's own wrap setting, or the style would measure a
        // different layout from the one drawn.
        if (list->wordWrap())
            option.features |= QStyleOptionViewItem::WrapText;
        const QRect room = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
        // Item views inset their text by this margin on the left and on the right, so twice the
        // margin is taken off the width.
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        QTextLayout layout(item->text(), list->font());
        QTextOption wrap;
        wrap.setWrapMode(list->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
        layout.setTextOption(wrap);
        layout.beginLayout();
        qreal widest = 0;
        qreal high = 0;
        // Lines are made until the text is used up. A single word that does not fit cannot be
        // broken in this mode, so its natural width then exceeds the line width and shows up in
        // the widest value.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room.width() - 2 * margin);
            widest = qMax(widest, line.naturalTextWidth());
            high += line.height();
        }
        layout.endLayout();
        EXPECT_LE(widest, room.width() - 2 * margin) << name;
        // Line heights can be fractions, so the sum is rounded up before it is compared with whole
        // pixels.
        EXPECT_LE(qCeil(high), room.height()) << name << ": lines " << high << " high in a room of " << room.height();
        EXPECT_TRUE(list->viewport()->rect().contains(option.rect)) << name;
    }
}

TEST_F(SystemOptionWidgetTest, LeavingAModifiedPageAsks)
{
    auto dialog = Open(4);
    Ui::CSysOptWidget* ui = dialog->GetUi();
    // Taken before the first save, since the checks below count the rows added.
    const int logs = LocalParamLogs();
    {
        // Yes, and the page is valid: saved, then the row changes.
        CWarningDlgScript script({1});
        // The script answers yes to the one question the row change will raise. It lives in its
        // own block, so that the next step starts with fresh answers.
        ui->m_pEditSmtpServer->setText("smtp.site.test");
        ClickRow(dialog.get(), 0);
        // Fatal, because the first question is read next.
        ASSERT_EQ(1, script.Asked().size());
        EXPECT_EQ("Do you want to save the modified system settings?", script.Asked()[0].second);
        EXPECT_EQ(0, ui->m_pStackedWidget->currentIndex());
        EXPECT_EQ("smtp.site.test", Email()->GetSMTPAddr());
        EXPECT_EQ(QStringList{"Save successful."}, Notices());
        // Exactly one row for the save: the change of row must not log a second time.
        EXPECT_EQ(logs + 1, LocalParamLogs());
    }
    // Back to the e-mail page. The general page is untouched, so no question comes up and no
    // script is needed.
    ClickRow(dialog.get(), 4);
    {
        // Yes, but the page is not valid: it stays, unsaved.
        CWarningDlgScript script({1});
        // Typed as the operator does: the quote is kept and refused with its reason.
        ui->m_pEditSmtpServer->clear();
        QTest::keyClicks(ui->m_pEditSmtpServer, "smtp'bad");
        EXPECT_EQ("smtp'bad", ui->m_pEditSmtpServer->text());
        ClickRow(dialog.get(), 0);
        EXPECT_EQ(4, ui->m_pStackedWidget->currentIndex());
        // The list has to go back to row 4 as well; otherwise it would mark a page that is not the
        // one shown.
        EXPECT_EQ(4, ui->m_pListWidget->currentRow());
        EXPECT_EQ("SMTP cannot contain the following symbol (').", QToolTip::text());
        // The address saved in the first step is still stored, so the refused one did not get
        // through.
        EXPECT_EQ("smtp.site.test", Email()->GetSMTPAddr());
    }
    {
        // No: the page is loaded again with the stored values.
        CWarningDlgScript script({0});
        ClickRow(dialog.get(), 1);
        EXPECT_EQ(1, ui->m_pStackedWidget->currentIndex());
        EXPECT_EQ("smtp.site.test", ui->m_pEditSmtpServer->text());
        EXPECT_EQ(logs + 1, LocalParamLogs());
    }
}

TEST_F(SystemOptionWidgetTest, GeneralPageSavesAndApplies)
{
    auto dialog = Open(0);
    Ui::CSysOptWidget* ui = dialog->GetUi();
    // From here on the simulator's counts belong to this test.
    VexSim::ClearCallLog();
    // Only the tool bar: the notice alone, no connection time-out.
    Click(ui->m_pChkEnableToolbar);
    QTest::mouseClick(ui->m_pSaveBtn, Qt::LeftButton);
    EXPECT_EQ(QStringList{"Save successful."}, Notices());
    EXPECT_FALSE(System()->GetEnableToolBar());
    EXPECT_EQ("0", SystemRow("EnableToolBar"));
    EXPECT_EQ(0, VexSim::CallCount("VEX_SetConnectTime"));

    // The level "Normal" (button 0) is the value 2, with a 30 s time-out.
    Notices().clear();
    OrkaGUIToolkit::CSelfDrawnButton* levels = ui->m_pRankBtnNetworkPerformance;
    // The three levels are areas of a single widget, so the click is aimed at the rectangle of
    // button 0.
    QTest::mouseClick(levels, Qt::LeftButton, Qt::NoModifier, levels->ButtonRect(0).center());
    Click(ui->m_pChkPlaybackPriority);
    QTest::mouseClick(ui->m_pSaveBtn, Qt::LeftButton);
    EXPECT_EQ(QStringList{"Save successful.The network performance modified, please re-preview."}, Notices());
    EXPECT_EQ(2, System()->GetNetworkPerformance());
    EXPECT_EQ(0, System()->GetPlaybackPriority());
    ASSERT_EQ(1, VexSim::CallCount("VEX_SetConnectTime"));
    for (const VexSim::Call& call : VexSim::CallLog())
        if (call.function == "VEX_SetConnectTime") {
            // Level 2 maps to 30000 ms; the call in the simulator's log shows that the time-out
            // reached the device library in milliseconds.
            EXPECT_EQ(30000, call.arg1);
        }

    // The same level again sets nothing.
    QTest::mouseClick(ui->m_pSaveBtn, Qt::LeftButton);
    // The count stays at 1: the time-out is set when the level changes, not at every save.
    EXPECT_EQ(1, VexSim::CallCount("VEX_SetConnectTime"));

    // Synchronisation on starts the thread with the time; off stops it and keeps the time.
    Click(ui->m_pChkAutoSyncTime);
    EXPECT_TRUE(ui->m_pEditSyncTime->isEnabled());
    ui->m_pEditSyncTime->setTime(QTime(3, 4, 5));
    QTest::mouseClick(ui->m_pSaveBtn, Qt::LeftButton);
    // Saving is what starts the thread; ticking the box so far only enabled the time field.
    EXPECT_TRUE(CSyncTimeMgr::Instance()->isRunning());
    EXPECT_EQ("03:04:05", System()->GetSyncTime());
    Click(ui->m_pChkAutoSyncTime);
    EXPECT_FALSE(ui->m_pEditSyncTime->isEnabled());
    QTest::mouseClick(ui->m_pSaveBtn, Qt::LeftButton);
    EXPECT_FALSE(CSyncTimeMgr::Instance()->isRunning());
    EXPECT_FALSE(System()->GetEnableAutoSyncTime());
    EXPECT_EQ("03:04:05", System()->GetSyncTime());

    // A retention matching no entry stays as stored.
    System()->SetLogRetentionTime(10);
    ASSERT_TRUE(System()->Save());
    // A second dialog is needed, because the first one loaded its controls before 10 was stored.
    auto again = Open(0);
    EXPECT_EQ(-1, again->GetUi()->m_pCmbLogRemainTime->currentIndex());
    // With no entry selected the save must keep the 10 instead of writing an entry's value over
    // it.
    QTest::mouseClick(again->GetUi()->m_pSaveBtn, Qt::LeftButton);
    EXPECT_EQ(10, System()->GetLogRetentionTime());
}

// A save the volume refuses is told with its true cause and what to do; the
// stored settings stay, and the page keeps the edit: closing asks to save it,
// and stays open while the volume refuses. Its save once the volume takes it
// stores the edit.
TEST_F(SystemOptionWidgetTest, SaveTheVolumeRefusesIsToldWithItsCauseAndLosesNothing)
{
    // The name of the database file is part of the message, so the expected text is built from the
    // real program folder.
    const std::string dir = assembly::ProgramDir(), system = dir + "System";
    const QString head = QString::fromStdString("The settings could not be saved: " + system);
    struct Case
    {
        const char* label;
        // Where the fault is planted: on the folder for a fault of the whole volume, on the file
        // itself for the failing write.
        std::string planned;
        ZUT_Fault fault;
        QString says;
    } const cases[] = {
        {"full volume", dir, ZUT_FAULT_FULL,
         head + ". The volume holding it is full (4096 bytes free). Free space on it, then save again."},
        {"read-only volume", dir, ZUT_FAULT_READ_ONLY,
         head + ". Its folder is on a read-only volume. Make the folder writable, then save again."},
        // The file's own first write, at the commit: the system names no cause.
        {"an I/O error at the commit", system, ZUT_FAULT_IO_ERROR,
         head + ". The disk failed to write it (an I/O error). Check the disk and its connection, then save again."},
    };
    // A case saves under the fault, closes under it and, if the fault lasts, saves again once it
    // is lifted. In the end the edit is stored in every case.
    for (const Case& c : cases) {
        auto dialog = Open(0);
        Ui::CSysOptWidget* ui = dialog->GetUi();
        // Read again for every case, because the case before has stored the opposite value.
        const std::string stored = SystemRow("EnableToolBar");
        Click(ui->m_pChkEnableToolbar);
        // The last argument is the number of the write that fails for an I/O error, and otherwise
        // the free bytes, which the message for a full volume quotes.
        testsupport::CRefusingVolume volume(c.planned, c.fault, c.fault == ZUT_FAULT_IO_ERROR ? 1 : 4096);
        QTest::mouseClick(ui->m_pSaveBtn, Qt::LeftButton);
        EXPECT_EQ(QStringList{c.says}, Notices()) << c.label << ": " << Notices().join('|').toStdString();
        EXPECT_EQ(stored, SystemRow("EnableToolBar")) << c.label;
        Notices().clear();
        // The one refused write has passed: the save at the close stores it
        // (closing, with no notice).
        const bool lasting = c.fault != ZUT_FAULT_IO_ERROR;
        CWarningDlgScript script({1});
        QTest::mouseClick(dialog->GetCloseBtn(), Qt::LeftButton);
        // The question comes up in all three cases, since the page still counts as modified after
        // the refused save.
        EXPECT_EQ(1, script.Asked().size()) << c.label;
        EXPECT_EQ(lasting, dialog->isVisible()) << c.label;
        EXPECT_EQ(lasting ? QStringList{c.says} : QStringList(), Notices()) << c.label;
        EXPECT_EQ(lasting, stored == SystemRow("EnableToolBar")) << c.label;
        Notices().clear();
        if (!lasting)
            continue;
        // Lifts the fault while the volume object is still in scope, so the same dialog can save
        // the edit it kept.
        ZUT_ClearFaults();
        QTest::mouseClick(ui->m_pSaveBtn, Qt::LeftButton);
        EXPECT_EQ(QStringList{"Save successful."}, Notices()) << c.label;
        EXPECT_NE(stored, SystemRow("EnableToolBar")) << c.label;
        Notices().clear();
    }
}

TEST_F(SystemOptionWidgetTest, FilePageFolderTable)
{
    QTemporaryDir dir;
    const QString video = dir.filePath("video");
    const QString picture = dir.filePath("picture");
    UiDataController::CSystemStatusMonitor* monitor = UiDataController::CSystemStatusMonitor::Instance();
    struct Case
    {
        const char* name;
        bool enough;
        // One answer for each question expected; the number of questions is compared with the
        // length of this list.
        QList<int> answers;
        bool videoStored, pictureStored;
        QString notice;
    };
    // Both folders change, but the restart sentence speaks of the recordings folder alone.
    const QString restart =
        "Save successful.Vedio saving path has changed, it will take effect after restart Orka6300.";
    const Case cases[] = {
        {"enough space", true, {}, true, true, restart},
        {"short, yes", false, {1}, true, true, restart},
        {"short, no", false, {0}, false, false, QString()},
    };
    // (A recordings folder stored before "no" keeps its notice: the folder rules' test.)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the folders saved by the row before would equal the ones entered now, and
        // the row would test an unchanged path.
        ASSERT_TRUE(System()->RestoreDefault());
        // Empty paths in the monitor show later whether the save handed it the new folders.
        monitor->SetRecordPath(QString());
        monitor->SetSnapshotPath(QString());
        Notices().clear();
        // No disk has as much free space as the largest 64-bit number, so both folders count as
        // short.
        monitor->SetMinFreeDiskBytes(c.enough ? 0 : std::numeric_limits<std::int64_t>::max());
        auto dialog = Open(1);
        Ui::CSysOptWidget* ui = dialog->GetUi();
        // Kept to check that a refused folder is replaced in its field by the stored one.
        const QString storedVideo = ui->m_pCmbVideoSavePath->currentText();
        ui->m_pCmbVideoSavePath->setEditText(video);
        ui->m_pCmbPicSavePath->setEditText(picture);
        ui->m_pCmbConfigFileSavePath->setEditText(dir.filePath("profiles"));
        CWarningDlgScript script(c.answers);
        QTest::mouseClick(ui->m_pSaveBtn, Qt::LeftButton);
        EXPECT_EQ(c.answers.size(), script.Asked().size());
        if (!c.enough) {
            // value(0) gives an empty pair if nothing was asked, so a missing question fails the
            // comparison instead of reading past the list.
            EXPECT_EQ("Video files directory space is not enough. Picture files directory space is not enough. "
                      "Do you still want to save the path(s)?",
                      script.Asked().value(0).second);
        }
        EXPECT_EQ(c.videoStored, System()->GetVideoSavedPath() == video.toStdString());
        EXPECT_EQ(c.pictureStored, System()->GetPictureSavedPath() == picture.toStdString());
        // The monitor has to follow the stored folder: it gets the new path after a yes and keeps
        // its empty one after a no.
        EXPECT_EQ(c.videoStored ? video : QString(), monitor->GetRecordPath());
        EXPECT_EQ(c.pictureStored ? picture : QString(), monitor->GetSnapshotPath());
        // The configuration folder is stored whatever the answer.
        EXPECT_EQ(dir.filePath("profiles").toStdString(), System()->GetProfileSavedPath());
        EXPECT_EQ(c.notice.isEmpty() ? QStringList() : QStringList{c.notice}, Notices());
        if (!c.videoStored) {
            EXPECT_EQ(storedVideo, ui->m_pCmbVideoSavePath->currentText());
        }
    }
}

TEST_F(SystemOptionWidgetTest, AlarmSoundsPlayOrTellTheFileIsMissing)
{
    auto dialog = Open(3);
    Ui::CSysOptWidget* ui = dialog->GetUi();
    EXPECT_EQ("motion.wav", ui->m_pCmbMotionSound->currentText());
    EXPECT_EQ("video_abnormal.wav", ui->m_pCmbVideoAbnormalSound->currentText());
    EXPECT_EQ("alarm_input.wav", ui->m_pCmbAlarmInputSound->currentText());
    EXPECT_EQ("device_abnormal.wav", ui->m_pCmbDveAbnormalSound->currentText());
    for (QPushButton* button : {ui->pBtnMotion, ui->pBtnVideo, ui->pBtnAlarm, ui->pBtnDevice})
        QTest::mouseClick(button, Qt::LeftButton);
    // Fatal, because the recorded paths are indexed next.
    ASSERT_EQ(4, m_played.size());
    // A bare file name is looked up in the program's folder before it is played.
    EXPECT_EQ(OrkaGUIToolkit::GetTargetPathFile("motion.wav"), m_played[0]);
    EXPECT_TRUE(Notices().isEmpty());

    ui->m_pCmbMotionSound->setEditText("gone.wav");
    QTest::mouseClick(ui->pBtnMotion, Qt::LeftButton);
    // Still four: the check for the file comes before the player is called.
    EXPECT_EQ(4, m_played.size());
    EXPECT_EQ(QStringList{"Local Parameters Settings File does not exist."}, Notices());

    // A chosen file is stored with its full path; the fifth sound stays.
    const QString chosen = QString::fromStdString(assembly::ProgramDir()) + "motion.wav";
    ui->m_pCmbMotionSound->setEditText(chosen);
    Notices().clear();
    QTest::mouseClick(ui->m_pSaveBtn, Qt::LeftButton);
    EXPECT_EQ(chosen.toStdString(), System()->GetMotionSoundFile());
    EXPECT_EQ("other_alarm.wav", System()->GetOtherAlarmSoundFile());
    QTest::mouseClick(ui->pBtnMotion, Qt::LeftButton);
    // A full path reaches the player as it was entered, with no folder put in front.
    EXPECT_EQ(chosen, m_played.last());
}

TEST_F(SystemOptionWidgetTest, EmailPageChecksAndStores)
{
    auto dialog = Open(4);
    Ui::CSysOptWidget* ui = dialog->GetUi();
    // Ticking authentication enables the user name field, which starts out disabled.
    Click(ui->m_pCheckBoxServerAuth);
    EXPECT_TRUE(ui->m_pEditUserName->isEnabled());
    ui->m_pEditSmtpServer->setText("smtp.site.test");
    ui->m_pEditUserName->setText("mailer");
    ui->m_pEditPassword->setText("Mail.Pass1");
    ui->m_pEditEmailFrom->setText("cam@site.test");
    // A pasted ";" is dropped: the receiver stays one address.
    QApplication::clipboard()->setText("ops@site.test;");
    // The shortcut goes to the widget it is sent to, and focus makes the field behave as it would
    // for an operator who pastes.
    ui->m_pEditEmailTo2->setFocus();
    QTest::keyClick(ui->m_pEditEmailTo2, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ("ops@site.test", ui->m_pEditEmailTo2->text());
    QTest::keyClicks(ui->m_pEditEmailTo3, "a;b@site.test");
    EXPECT_EQ("ab@site.test", ui->m_pEditEmailTo3->text());

    // The port must be a number from 1 to 65535.
    ui->m_pEditSmtpPort->clear();
    QTest::mouseClick(ui->m_pSaveBtn, Qt::LeftButton);
    EXPECT_EQ("SMTP port No. ranges from 0 to 65535.", QToolTip::text());
    // The other fields were already filled in correctly; one refused field stops the whole save.
    EXPECT_EQ("", Email()->GetSMTPAddr());
    QTest::keyClicks(ui->m_pEditSmtpPort, "587");
    QTest::mouseClick(ui->m_pSaveBtn, Qt::LeftButton);
    EXPECT_EQ(QStringList{"Save successful."}, Notices());
    EXPECT_EQ("smtp.site.test", Email()->GetSMTPAddr());
    EXPECT_EQ(587, Email()->GetSMTPPort());
    // The leading ";" holds the place of the empty first receiver, so the other two come back in
    // their own fields.
    EXPECT_EQ(";ops@site.test;ab@site.test", Email()->GetEmailTo());
    EXPECT_EQ("Mail.Pass1", Email()->GetSMTPPwd());
    // Sealed at rest, never shown again: the field is empty and no change.
    EXPECT_EQ(std::string::npos, assembly::QueryText("System", "SELECT SMTPPwd FROM Email").find("Mail.Pass1"));
    EXPECT_TRUE(ui->m_pEditPassword->text().isEmpty());
    // Since the field was emptied by the save, an empty field has to compare as unchanged, or the
    // page would ask to be saved right away.
    EXPECT_FALSE(dialog->GetPage(4)->IsModified());
    auto again = Open(4);
    EXPECT_TRUE(again->GetUi()->m_pEditPassword->text().isEmpty());
    EXPECT_EQ("ops@site.test", again->GetUi()->m_pEditEmailTo2->text());

    // Unchecking authentication keeps user name and password; empty receivers are ";;".
    Click(again->GetUi()->m_pCheckBoxServerAuth);
    EXPECT_FALSE(again->GetUi()->m_pEditUserName->isEnabled());
    again->GetUi()->m_pEditEmailTo2->clear();
    again->GetUi()->m_pEditEmailTo3->clear();
    QTest::mouseClick(again->GetUi()->m_pSaveBtn, Qt::LeftButton);
    EXPECT_EQ(";;", Email()->GetEmailTo());
    // Disabled fields must not be stored as empty: the name and the password are there again once
    // authentication is ticked.
    EXPECT_EQ("mailer", Email()->GetSMTPUserName());
    EXPECT_EQ("Mail.Pass1", Email()->GetSMTPPwd());
}

TEST_F(SystemOptionWidgetTest, KeyTable)
{
    auto dialog = Open(2);
    Ui::CSysOptWidget* ui = dialog->GetUi();
    // Rows are functions; column 1 holds the name, column 2 the key and column 3 the joystick
    // button, as the checks below read them.
    auto* model = static_cast<Orka6300::CKeyboardJoystickModel*>(ui->m_pTableView->model());
    ASSERT_EQ(42, model->rowCount());
    EXPECT_EQ("Snapshot", model->index(0, 1).data().toString());
    EXPECT_EQ("Ctrl + Print Screen", model->index(0, 2).data().toString());
    EXPECT_EQ("Ctrl + 1", model->index(21, 2).data().toString());
    EXPECT_EQ("12", model->index(12, 3).data().toString());
    EXPECT_EQ("NULL", ui->m_pCmbCOMJoystick2->currentText());
    EXPECT_FALSE(model->index(13, 2).flags() & Qt::ItemIsEditable);

    // "Ctrl + 1" chosen for "Fast" through the cell's list: Preset1 loses it.
    const auto choose = [&](int row, int column, const QString& text) { ChooseKey(ui, row, column, text); };
    // A key belongs to one function at a time, so giving it to row 1 has to clear it in row 21.
    choose(1, 2, "Ctrl + 1");
    EXPECT_EQ("Ctrl + 1", model->index(1, 2).data().toString());
    EXPECT_EQ("", model->index(21, 2).data().toString());
    // The empty entry takes Preset2's key away; a joystick button goes from Preset3 to Snapshot.
    choose(22, 2, "");
    // Column 3 follows the same rule: button 3 moves from row 23 to row 0.
    choose(0, 3, "3");
    EXPECT_EQ("", model->index(23, 3).data().toString());
    // The port is stored with the system settings and not in the key tables, so this page has to
    // save three stores.
    ui->m_pCmbCOMJoystick2->setCurrentIndex(3);
    EXPECT_TRUE(dialog->GetPage(2)->IsModified());
    QTest::mouseClick(ui->m_pSaveBtn, Qt::LeftButton);
    EXPECT_EQ(QStringList{"Save successful."}, Notices());
    orka6300::CKeyboardConfig* keyboard = GetConfigManager()->GetKeyboardConfig();
    orka6300::CJoystickConfig* joystick = GetConfigManager()->GetJoystickConfig();
    // GetKey() tells which function a key has. Key 5 belonged to function 101 and now has 2, key 6
    // has none and gives 0, and a function without a key gives -1.
    EXPECT_EQ(2, keyboard->GetKey(5));
    EXPECT_EQ(0, keyboard->GetKey(6));
    EXPECT_EQ(-1, keyboard->GetKeyByFunction(101));
    EXPECT_EQ(1, joystick->GetKey(10));
    EXPECT_EQ(3, System()->GetCOMJoystick());
    // After a change the table holds a full set of rows, while the defaults are kept as no rows at
    // all, as the count of 0 at the end shows.
    EXPECT_EQ("21", assembly::QueryText("System", "SELECT count(*) FROM Keyboard"));
    EXPECT_FALSE(dialog->GetPage(2)->IsModified());

    // Default restores everything, reloads every page and writes one log row.
    const int logs = LocalParamLogs();
    // The earlier success notice has to go, because the restore is expected to leave the list
    // empty.
    Notices().clear();
    CWarningDlgScript script({});
    QTest::mouseClick(ui->m_pDefaultBtn, Qt::LeftButton);
    EXPECT_EQ(logs + 1, LocalParamLogs());
    EXPECT_TRUE(script.Asked().isEmpty()); // the video folder was already the default
    EXPECT_TRUE(Notices().isEmpty());
    // The configuration object and the table on screen must both be back at the default; a restore
    // that missed the model would leave the old key on show.
    EXPECT_EQ(101, keyboard->GetKey(5));
    EXPECT_EQ("Ctrl + 1", model->index(21, 2).data().toString());
    EXPECT_EQ("NULL", ui->m_pCmbCOMJoystick2->currentText());
    EXPECT_EQ("0", assembly::QueryText("System", "SELECT count(*) FROM Keyboard"));
}

// The keyboard page is stored in one write: the store refusing any write of
// it (an I/O error at each in turn, a full volume) leaves the stored key
// maps and joystick port as they were, told; a save that passes stores all
// of it.
TEST_F(SystemOptionWidgetTest, KeyPageIsStoredWholeOrNotAtAll)
{
    const std::string dir = assembly::ProgramDir();
    // Puts the row count and the function and key pairs of both tables, and the joystick port,
    // into one string, so that a write that got only halfway shows up as a difference. The sorted
    // subquery keeps the text the same for the same content.
    const auto stored = [] {
        std::string rows;
        for (const char* table : {"Keyboard", "Joystick"})
            rows += assembly::QueryText("System", std::string("SELECT count(*) || ':' || group_concat(FunctionIndex "
                                                              "|| '=' || KeyCode) FROM (SELECT * FROM ") +
                                                      table + " ORDER BY FunctionIndex)") +
                    "|";
        return rows + SystemRow("COMJoystick");
    };
    auto dialog = Open(2);
    Ui::CSysOptWidget* ui = dialog->GetUi();
    // A joystick button and the port are changed together, so the save has to touch more than one
    // table.
    ChooseKey(ui, 0, 3, "3");
    ui->m_pCmbCOMJoystick2->setCurrentIndex(3);
    const std::string before = stored();
    // Round 0 is the full volume. Round n after it lets the n-th write fail, until n exceeds the
    // writes a save makes and the save passes: if a save made 7 writes, rounds 1 to 7 would fail
    // and round 8 would end the loop.
    for (unsigned long long write = 0;; ++write) {
        const std::string label = write == 0 ? "full volume" : "I/O error at write " + std::to_string(write);
        Notices().clear();
        {
            // The block lifts the fault again before the store is read, so the comparison does not
            // run into it.
            testsupport::CRefusingVolume volume(dir, write == 0 ? ZUT_FAULT_FULL : ZUT_FAULT_IO_ERROR,
                                                write == 0 ? 4096 : write);
            QTest::mouseClick(ui->m_pSaveBtn, Qt::LeftButton);
        }
        // The success notice is the way out of the loop; any other result must leave the store as
        // it was.
        if (Notices() == QStringList{"Save successful."})
            break;
        ASSERT_EQ(1, Notices().size()) << label;
        EXPECT_TRUE(Notices()[0].startsWith("The settings could not be saved: " + QString::fromStdString(dir)))
            << label << ": " << Notices()[0].toStdString();
        EXPECT_EQ(before, stored()) << label;
        // Stops the loop if the save is refused for a reason that does not depend on the number of
        // the write.
        ASSERT_LT(write, 200u) << "the save never passes";
    }
    // After the passing round the changes have to be there in full: the stored text differs, and
    // port and button are looked up one by one.
    EXPECT_NE(before, stored());
    EXPECT_EQ("3", SystemRow("COMJoystick"));
    EXPECT_EQ(1, GetConfigManager()->GetJoystickConfig()->GetKey(10));
    EXPECT_FALSE(dialog->GetPage(2)->IsModified());
}

TEST_F(SystemOptionWidgetTest, DefaultTellsOfAChangedVideoFolder)
{
    // A folder other than the default is stored before the dialog opens, so restoring the defaults
    // really changes it.
    System()->SetVideoSavedPath("/tmp/elsewhere");
    ASSERT_TRUE(System()->Save());
    auto dialog = Open(1);
    EXPECT_EQ("/tmp/elsewhere", dialog->GetUi()->m_pCmbVideoSavePath->currentText());
    CWarningDlgScript script({1});
    QTest::mouseClick(dialog->GetUi()->m_pDefaultBtn, Qt::LeftButton);
    // Here the restart sentence comes as a dialog to be answered, whereas a save puts it into the
    // notice.
    ASSERT_EQ(1, script.Asked().size());
    EXPECT_EQ("Vedio saving path has changed, it will take effect after restart Orka6300.", script.Asked()[0].second);
    EXPECT_NE("/tmp/elsewhere", dialog->GetUi()->m_pCmbVideoSavePath->currentText());
}

// Emptying what is stored is a save too: the defaults the volume refuses
// (the Default button) are told with the cause, the stored settings stay,
// and the page's save stores the defaults once the volume takes it.
TEST_F(SystemOptionWidgetTest, DefaultsTheVolumeRefusesAreToldAndTheStoredSettingsStay)
{
    const std::string dir = assembly::ProgramDir();
    // The part both messages share; they differ in how they begin and in the last words, which are
    // added at the checks.
    const QString cause = QString::fromStdString(dir + "System") +
                          ". The volume holding it is full (4096 bytes free). Free space on it, then ";
    // Both stores are given a value that is not the default, so defaults written in spite of the
    // refusal would show.
    System()->SetEnableToolBar(false);
    ASSERT_TRUE(System()->Save());
    Email()->SetSMTPAddr("smtp.site.test");
    ASSERT_TRUE(Email()->Save());
    Notices().clear();
    auto dialog = Open(4);
    Ui::CSysOptWidget* ui = dialog->GetUi();
    {
        testsupport::CRefusingVolume full(dir, ZUT_FAULT_FULL, 4096);
        QTest::mouseClick(ui->m_pDefaultBtn, Qt::LeftButton);
        EXPECT_EQ(QStringList{"The default settings could not be saved: " + cause + "save them again."}, Notices());
        // Read from the database while the fault is still active: the refused restore must not
        // have emptied either table.
        EXPECT_EQ("0", SystemRow("EnableToolBar"));
        EXPECT_EQ("smtp.site.test", assembly::QueryText("System", "SELECT SMTPAddr FROM Email"));
        Notices().clear();
        // Saving the page is refused as well and has its own wording, which shows that the first
        // refusal left the dialog usable.
        QTest::mouseClick(ui->m_pSaveBtn, Qt::LeftButton);
        EXPECT_EQ(QStringList{"The settings could not be saved: " + cause + "save again."}, Notices());
        EXPECT_EQ("smtp.site.test", assembly::QueryText("System", "SELECT SMTPAddr FROM Email"));
    }
    Notices().clear();
    QTest::mouseClick(ui->m_pSaveBtn, Qt::LeftButton);
    EXPECT_EQ(QStringList{"Save successful."}, Notices());
    // The page kept the defaults it showed after the button was pressed, and this save stored
    // them, so the address is empty now.
    EXPECT_EQ("", assembly::QueryText("System", "SELECT SMTPAddr FROM Email"));
}

TEST_F(SystemOptionWidgetTest, WithoutTheRightNothingIsSaved)
{
    // SetUp logged in as root; this user lacks the right to change local parameters.
    ASSERT_TRUE(Users()->Login("oper", kOperatorPassword));
    auto dialog = Open(2);
    Ui::CSysOptWidget* ui = dialog->GetUi();
    EXPECT_FALSE(dialog->HasLocalParamRight());
    EXPECT_FALSE(ui->m_pSaveBtn->isEnabled());
    EXPECT_FALSE(ui->m_pDefaultBtn->isEnabled());
    EXPECT_FALSE(ui->page_1->isEnabled());
    EXPECT_FALSE(ui->m_pCmbCOMJoystick2->isEnabled());
    auto* model = static_cast<Orka6300::CKeyboardJoystickModel*>(ui->m_pTableView->model());
    // The table itself stays readable, but its cells are disabled and drawn in grey, and the key
    // texts are still shown.
    EXPECT_FALSE(model->index(21, 2).flags() & Qt::ItemIsEnabled);
    EXPECT_EQ("Ctrl + 1", model->index(21, 2).data().toString());
    EXPECT_EQ(QColor(Qt::gray), model->index(21, 2).data(Qt::ForegroundRole).value<QBrush>().color());
    // Opening the dialog already tells of the missing right; value(0) avoids a read from an empty
    // list.
    EXPECT_EQ("No permission for this operation.", Notices().value(0));
    const int logs = LocalParamLogs();
    // A press that reaches the slots is refused there too.
    dialog->OnSave();
    dialog->OnDefault();
    EXPECT_EQ(logs, LocalParamLogs());
}

// The right given and taken away elsewhere while the dialog is open: its
// controls follow at once, without a notice.
TEST_F(SystemOptionWidgetTest, ControlsFollowTheRightChangedWhileOpen)
{
    ASSERT_TRUE(Users()->Login("oper", kOperatorPassword));
    orka6300::CUser* oper = Users()->GetUserByName("oper");
    ASSERT_NE(oper, nullptr);
    auto dialog = Open(0);
    Ui::CSysOptWidget* ui = dialog->GetUi();
    ASSERT_FALSE(ui->m_pSaveBtn->isEnabled());
    // Drops the notice raised at opening, so that the last check sees only what the changes of the
    // right cause.
    Notices().clear();
    ASSERT_TRUE(oper->SetPermissions({{orka6300::Permission::LocalParamSettings, -1, -1, ""}}));
    // The change arrives through the event loop, so the test waits for the state instead of
    // checking at once. Button and page are awaited together, as both have to follow.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ui->m_pSaveBtn->isEnabled() && ui->page_1->isEnabled(); },
                                TestSupport::ScaledMs(5000)));
    ASSERT_TRUE(oper->SetPermissions({}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui->m_pSaveBtn->isEnabled() && !ui->page_1->isEnabled(); },
                                TestSupport::ScaledMs(5000)));
    EXPECT_TRUE(Notices().isEmpty()) << Notices().join('|').toStdString();
}

TEST_F(SystemOptionWidgetTest, KeptDialogFollowsTheUserAtEveryRun)
{
    Orka6300::CSystemOptionInterface module;
    // The module hands out a dialog that is kept and run three times below, so the right has to be
    // checked anew at every run and not just at creation.
    std::unique_ptr<QDialog> kept(module.CreateSystemOptionDialog(nullptr, 4));
    auto* dialog = qobject_cast<CSystemOptionWidget*>(kept.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(4, dialog->GetUi()->m_pStackedWidget->currentIndex());
    bool enabled = false;
    // Read while the dialog runs, since the state after exec() returns would not show what the
    // user saw.
    RunModal(dialog, [&] { enabled = dialog->GetUi()->m_pSaveBtn->isEnabled(); });
    EXPECT_TRUE(enabled);

    ASSERT_TRUE(Users()->Login("oper", kOperatorPassword));
    // Starts as true, so the false expected later has to come from the run itself.
    bool pageEnabled = true;
    RunModal(dialog, [&] {
        enabled = dialog->GetUi()->m_pSaveBtn->isEnabled();
        pageEnabled = dialog->GetUi()->page_4->isEnabled();
        // Calls the slot directly, because a disabled button would swallow a click.
        dialog->OnSave();
    });
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(pageEnabled);

    // Back to the administrator; an abandoned close no longer hides later notices.
    ASSERT_TRUE(Users()->Login("root", kRootPassword));
    RunModal(dialog, [&] {
        enabled = dialog->GetUi()->m_pSaveBtn->isEnabled();
        // Yes to saving an address with a quote in it: the save is refused, so the close has to be
        // given up and its closing state undone.
        CWarningDlgScript script({1});
        dialog->GetUi()->m_pEditSmtpServer->setText("x'y");
        dialog->OnClose();
        EXPECT_FALSE(dialog->IsClosing());
        dialog->GetUi()->m_pEditSmtpServer->setText("smtp.kept.test");
        // Removes what the earlier runs left, so the single success notice belongs to the save
        // that follows.
        Notices().clear();
        QTest::mouseClick(dialog->GetUi()->m_pSaveBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(enabled);
    EXPECT_EQ(QStringList{"Save successful."}, Notices());
    EXPECT_EQ("smtp.kept.test", Email()->GetSMTPAddr());
}

TEST_F(SystemOptionWidgetTest, ModuleEntry)
{
    Orka6300::CSystemOptionInterface module;
    EXPECT_EQ("SystemOption", module.GetID());
    EXPECT_EQ("System Option", module.GetTitle());
    EXPECT_FALSE(module.GetControlPanelIcon().isNull());
    EXPECT_FALSE(module.GetMenuIcon().isNull());
    // The widget is made at the first request and handed out again at the second.
    QWidget* first = module.GetWidget();
    EXPECT_EQ(first, module.GetWidget());
    // A QPointer turns null when its object is destroyed, which shows that the release really
    // deletes the widget.
    QPointer<QWidget> guard(first);
    module.ReleaseWidget();
    // The second release finds nothing to delete and must do no harm.
    module.ReleaseWidget();
    EXPECT_TRUE(guard.isNull());
    auto* fresh = qobject_cast<CSystemOptionWidget*>(module.GetWidget());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(0, fresh->GetUi()->m_pStackedWidget->currentIndex());

    // With automatic synchronisation off by default, a login must not start the thread; with it
    // stored as on, the next login does.
    module.OnUserLogin();
    EXPECT_FALSE(CSyncTimeMgr::Instance()->isRunning());
    System()->SetEnableAutoSyncTime(true);
    ASSERT_TRUE(System()->Save());
    module.OnUserLogin();
    EXPECT_TRUE(CSyncTimeMgr::Instance()->isRunning());
    // A further login finds the thread running and has to leave it so.
    module.OnUserLogin();
    EXPECT_TRUE(CSyncTimeMgr::Instance()->isRunning());
}

// The e-mail fields as the operator fills them for a test mail.
void FillMail(Ui::CSysOptWidget* ui, int port, bool auth, bool ssl)
{
    // Clicks only if the state differs; a click on a box that is already right would undo it. This
    // lets the blocks of the test reuse one dialog.
    if (ui->m_pCheckBoxServerAuth->isChecked() != auth)
        Click(ui->m_pCheckBoxServerAuth);
    if (ui->m_pSslCbox->isChecked() != ssl)
        Click(ui->m_pSslCbox);
    ui->m_pEditSmtpServer->setText("localhost");
    ui->m_pEditSmtpPort->setText(QString::number(port));
    ui->m_pEditUserName->setText("mailer");
    ui->m_pEditPassword->setText("Mail.Pass1");
    ui->m_pEditEmailFrom->setText("cam@site.test");
    // The first receiver is empty and the second has blanks around it, so a sent mail shows
    // whether empty fields are skipped and addresses trimmed.
    ui->m_pEditEmailTo1->clear();
    ui->m_pEditEmailTo2->setText(" second@site.test ");
    ui->m_pEditEmailTo3->setText("third@site.test");
}

TEST_F(SystemOptionWidgetTest, TestMail)
{
    auto dialog = Open(4);
    Ui::CSysOptWidget* ui = dialog->GetUi();
    {
        // With authentication, over STARTTLS: two receivers in field order.
        smtptest::CSmtpTestServer server(smtptest::Mode::StartTls, s_ca, "mailer", "Mail.Pass1");
        // The server picks its port when it starts, so the fields are filled after that.
        FillMail(ui, server.Port(), true, true);
        QTest::mouseClick(ui->pTestEmailBtn, Qt::LeftButton);
        EXPECT_EQ(QStringList{"Email test send successful."}, Notices());
        ASSERT_EQ(1u, server.Mails().size());
        const smtptest::Received mail = server.Mails()[0];
        EXPECT_EQ("<cam@site.test>", mail.mailFrom);
        // The order is that of the fields, and the blanks typed around the second address are
        // gone.
        EXPECT_EQ((std::vector<std::string>{"<second@site.test>", "<third@site.test>"}), mail.rcptTo);
        EXPECT_TRUE(mail.data.contains("Subject: Email Test"));
        // The body travels in Base64, so its encoded form is what can be found in the raw data.
        EXPECT_TRUE(mail.data.contains(QByteArray("Email test send successful.").toBase64()));
        EXPECT_EQ(1, server.AuthSuccesses());
        // Nothing was saved.
        EXPECT_EQ("", Email()->GetSMTPAddr());
    }
    {
        // Without authentication no login is tried, whatever the fields hold.
        smtptest::CSmtpTestServer server(smtptest::Mode::Plain, s_ca);
        // Name and password are filled in here as well, which makes the missing login attempt
        // below a result of the unticked box.
        FillMail(ui, server.Port(), false, false);
        Notices().clear();
        QTest::mouseClick(ui->pTestEmailBtn, Qt::LeftButton);
        EXPECT_EQ(QStringList{"Email test send successful."}, Notices());
        EXPECT_EQ(0, server.AuthAttempts());
        ASSERT_EQ(1u, server.Mails().size());
    }
    {
        // A wrong password: 507.
        smtptest::CSmtpTestServer server(smtptest::Mode::Plain, s_ca, "mailer", "Other.Pass");
        FillMail(ui, server.Port(), true, false);
        Notices().clear();
        QTest::mouseClick(ui->pTestEmailBtn, Qt::LeftButton);
        ASSERT_EQ(1, Notices().size());
        // Only the beginning is compared, as the lines after it carry the details of the failure.
        EXPECT_TRUE(Notices()[0].startsWith("send email failed.\n")) << Notices()[0].toStdString();
        EXPECT_TRUE(server.Mails().empty());
    }
    {
        // A sender beyond its 63 bytes: 505, nothing sent.
        smtptest::CSmtpTestServer server(smtptest::Mode::Plain, s_ca);
        FillMail(ui, server.Port(), false, false);
        // 60 letters and the 10 characters of "@site.test" make 70 bytes, 7 more than the 63 that
        // fit.
        ui->m_pEditEmailFrom->setText(QString(60, 'a') + "@site.test");
        Notices().clear();
        QTest::mouseClick(ui->pTestEmailBtn, Qt::LeftButton);
        ASSERT_EQ(1, Notices().size());
        EXPECT_TRUE(Notices()[0].startsWith("construct email failed.\n"));
        // The server saw no command at all: the mail is refused while it is being built, before
        // anything is said to the server.
        EXPECT_TRUE(server.Commands().empty());
    }
    {
        // A server that never answers: 507 once the time-out has passed.
        SendMail::Settings settings = SendMail::GetSettings();
        // Short enough that the test does not sit through the normal time-out.
        settings.sendTimeoutMs = 1500;
        SendMail::SetSettings(settings);
        smtptest::CSmtpTestServer server(smtptest::Mode::Silent, s_ca);
        FillMail(ui, server.Port(), false, false);
        Notices().clear();
        QTest::mouseClick(ui->pTestEmailBtn, Qt::LeftButton);
        ASSERT_EQ(1, Notices().size());
        EXPECT_TRUE(Notices()[0].startsWith("send email failed.\n"));
    }
    // An empty port: the tool tip, nothing sent.
    ui->m_pEditSmtpPort->clear();
    Notices().clear();
    QTest::mouseClick(ui->pTestEmailBtn, Qt::LeftButton);
    EXPECT_EQ("SMTP port No. ranges from 0 to 65535.", QToolTip::text());
    // The field's check comes before the sending, so its reason appears as a tool tip and no
    // notice is added.
    EXPECT_TRUE(Notices().isEmpty());
}

TEST_F(SystemOptionWidgetTest, TestMailUsesTheStoredPasswordOnlyForItsAccount)
{
    // The server takes exactly this name and password, so a successful login proves which password
    // was sent.
    smtptest::CSmtpTestServer server(smtptest::Mode::Plain, s_ca, "mailer", "Mail.Pass1");
    Email()->SetSMTPAddr("localhost");
    // The stored account names the running server's port; the fields loaded from it then match the
    // account exactly.
    Email()->SetSMTPPort(static_cast<std::uint16_t>(server.Port()));
    Email()->SetSMTPUserName("mailer");
    Email()->SetSMTPPwd("Mail.Pass1");
    Email()->SetEmailFrom("cam@site.test");
    Email()->SetEmailTo("ops@site.test;;");
    Email()->SetEnableSmtpServerVerify(true);
    ASSERT_TRUE(Email()->Save());
    auto dialog = Open(4);
    Ui::CSysOptWidget* ui = dialog->GetUi();
    // The dialog does not show the stored password, so the successful mail below has to get it
    // from the settings.
    EXPECT_TRUE(ui->m_pEditPassword->text().isEmpty());
    QTest::mouseClick(ui->pTestEmailBtn, Qt::LeftButton);
    EXPECT_EQ(QStringList{"Email test send successful."}, Notices());
    EXPECT_EQ(1, server.AuthSuccesses());

    // Another server in the field: the stored password does not go there.
    smtptest::CSmtpTestServer other(smtptest::Mode::Plain, s_ca, "mailer", "Mail.Pass1");
    // The host stays "localhost" and only the port changes, which is enough to count as another
    // account.
    ui->m_pEditSmtpPort->setText(QString::number(other.Port()));
    Notices().clear();
    QTest::mouseClick(ui->pTestEmailBtn, Qt::LeftButton);
    // This server would accept the stored password, so a login count of 0 shows that it was not
    // sent, rather than sent and refused.
    EXPECT_EQ(0, other.AuthSuccesses());
    EXPECT_TRUE(other.Mails().empty());
}

} // namespace
