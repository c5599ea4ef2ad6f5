// The data-controller library's windows, driven as an operator would on the
// offscreen platform, over a small fake device manager.

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextLayout>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/Core/Singleton.h"
#include "UiDataController/DeviceModels.h"
#include "SendMail/SendMail.h"
#include "UiDataController/EmailManager.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/SystemStatusMonitor.h"
#include "UiDataController/Widgets/DeviceLoginWaitManager.h"
#include "UiDataController/Widgets/EmailMgrDialog.h"
#include "UiDataController/Widgets/ExpandTreeView.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "UiDataController/Widgets/RemoteConfigDialog.h"
#include "UiDataController/Widgets/SendEmailDlg.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/Slowdown.h"
#include "tests/support/WhenShown.h"

using namespace UiDataController;

namespace {

// A device whose login takes a moment, as a real one does.
class CFakeDevice : public orka6300::IAbstractDevice
{
public:
    explicit CFakeDevice(int id) : m_id(id) {}
    std::string GetPID() const override { return "FakeManager"; }
    int GetID() const override { return m_id; }
    std::string GetName() const override { return "Gate Recorder"; }
    int GetDeviceType() const override { return orka6300::Device::EncodeDevice; }
    int GetDeviceSubType() const override { return 0; }
    DeviceLoginInfo GetLoginInfo() const override
    {
        DeviceLoginInfo info;
        info.address = "192.0.2.10";
        info.port = 8000;
        info.userName = "admin";
        return info;
    }
    int GetLoginID() const override { return m_loginID; }
    std::string GetSerialNo() const override { return "GR-0001"; }
    int GetChannelCount() const override { return 4; }
    int GetStartChannel() const override { return 1; }
    bool Login() override
    {
        // Held, a login ends only once the test lets it (a bound far past a busy machine aside).
        std::unique_lock<std::mutex> lock(m_gateMutex);
        // Without a hold the predicate is true at once. After two minutes the login goes on
        // without a permit, so a test that fails to give one ends instead of hanging.
        m_gate.wait_for(lock, std::chrono::minutes(2), [this] { return !m_holdLogins || m_permits > 0; });
        // A login uses up one permit, so one call of LetALoginEnd ends one login. A permit given
        // before the login gets here is kept, so the two may come in either order.
        if (m_permits > 0)
            --m_permits;
        // 42 is the login ID the wait-dialog test expects back; -1 is what IsLogin takes for
        // offline.
        m_loginID = m_failLogin ? -1 : 42;
        return !m_failLogin;
    }
    // There is no way back from the hold: later logins on this device need a permit each.
    void HoldLogins()
    {
        std::lock_guard<std::mutex> lock(m_gateMutex);
        m_holdLogins = true;
    }
    void LetALoginEnd()
    {
        {
            std::lock_guard<std::mutex> lock(m_gateMutex);
            ++m_permits;
        }
        // Notified after the lock is released, so the woken login does not run straight into a
        // held mutex.
        m_gate.notify_all();
    }
    void Logout() override { m_loginID = -1; }
    bool IsLogin() const override { return m_loginID != -1; }
    bool Refresh() override
    {
        ++refreshes;
        return IsLogin();
    }
    bool GetDeviceFlag() const override { return false; }
    bool GetRecordParam(void*, int) override { return false; }
    // Writes are refused with a fixed code, as this device keeps no parameters.
    orka6300::WriteAnswer SetRecordParam(int, const void*) override { return orka6300::WriteAnswer::Code(2); }
    bool IsAutoGuard() const override { return false; }
    orka6300::WriteAnswer SetAutoGuard(bool) override { return orka6300::WriteAnswer::Code(2); }

    // Atomic because a login may set it on another thread while the test reads or resets it.
    std::atomic<int> m_loginID{-1};
    // Not guarded, so a test sets it while no login is running.
    bool m_failLogin = false;
    int refreshes = 0;

private:
    const int m_id;
    std::mutex m_gateMutex;
    std::condition_variable m_gate;
    bool m_holdLogins = false;
    int m_permits = 0;
};

// Knows a single device, with ID 7. Channel and alarm calls answer with null or false, so code
// under test must cope with a manager that has neither.
class CFakeManager : public orka6300::IAbstractEncodeDeviceManager
{
public:
    int GetManagerKind() const override { return EncodeDeviceManager; }
    std::string GetPID() const override { return "FakeManager"; }
    orka6300::IAbstractChannel* GetChannel(int) override { return nullptr; }
    bool GetImportChannels(std::vector<orka6300::IAbstractChannel*>&, int) override { return false; }
    bool GetChannels(std::vector<orka6300::IAbstractChannel*>&, int) override { return false; }
    bool ReleaseChannel(orka6300::IAbstractChannel*) override { return false; }
    orka6300::IAbstractAlarmInput* GetAlarmInput(int) override { return nullptr; }
    bool GetAlarmInputs(std::vector<orka6300::IAbstractAlarmInput*>&, int) override { return false; }
    bool ReleaseAlarmInput(orka6300::IAbstractAlarmInput*) override { return false; }
    // Hands out a pointer to the member below; the manager keeps ownership, which is why releasing
    // a device has nothing to do.
    bool GetDeviceList(std::vector<orka6300::IAbstractDevice*>& devices) override
    {
        devices = {&device};
        return true;
    }
    // A null answer is what makes IDs such as 8 and 99 unknown devices in the tests.
    orka6300::IAbstractDevice* GetAbstractDevice(int id) override { return id == 7 ? &device : nullptr; }
    bool ReleaseAbstractDevice(orka6300::IAbstractDevice*) override { return true; }
    bool AddDeviceListObserver(orka6300::IDeviceListObserver*) override { return true; }
    bool RemoveDeviceListObserver(orka6300::IDeviceListObserver*) override { return true; }

    CFakeDevice device{7};
};

// A picture of that size and colour saved as `name` in the folder; empty when it cannot be saved.
QString SavedPicture(const QTemporaryDir& dir, const QString& name, QSize size, Qt::GlobalColor color)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(color);
    const QString path = dir.filePath(name);
    // The format follows from the suffix of the name, so a name ending in .jpg gives a JPEG file.
    return picture.save(path) ? path : QString();
}

// The controller made as the application makes it, over the fake manager.
class WidgetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The controller must exist before the two calls below, which reach it through
        // Controller().
        OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::CreateInstance(qApp);
        Controller()->InitAlarmListener(&m_manager, nullptr, nullptr, nullptr, nullptr);
        Controller()->SetRemoteConfigPresenter(&m_presenter);
    }
    void TearDown() override
    {
        // The windows are closed while the controller still exists. The fake manager is a member
        // of the fixture and so outlives the controller deleted next.
        m_presenter.CloseAll();
        OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::DeleteInstance();
    }
    static CPublicClientController* Controller()
    {
        return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance();
    }

    // Made anew for each test, so the device starts offline, with no hold, no permits and no
    // refreshes counted.
    CFakeManager m_manager;
    CRemoteConfigPresenter m_presenter;
};

// A refused right with way 1 becomes the notice at the bottom right; the
// event variants also go to the event list; the close button hides it.
TEST_F(WidgetsTest, NoticesShowAtTheBottomRightAndCloseOnClick)
{
    CInformationMgr* info = CInformationMgr::Instance();
    QSignalSpy events(info, &CInformationMgr::SignalShowEventInfo);
    EXPECT_FALSE(Controller()->CheckOtherOperRight(400, nullptr, NoPrivilegeShowMessage)); // nobody logged in
    CNoticeWidget* notice = info->GetNoticeWidget();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->GetText(), "No permission for this operation.");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(notice->frameGeometry().right(), area.right());
    // The right edge must lie within the last 20 pixels of the area: if the area ends at 799,
    // positions 780 to 799 pass.
    EXPECT_GT(notice->frameGeometry().right(), area.right() - 20);
    EXPECT_GT(notice->frameGeometry().bottom(), area.bottom() - 20);
    // This way of refusing shows the notice without adding to the event list.
    EXPECT_EQ(events.count(), 0);

    // The name and the failed operation are joined by a space on the first line; the error text
    // goes on the second.
    info->ShowLastErrorInfo("The group name already exists.", "Entrance", "create group failed!");
    EXPECT_EQ(notice->GetText(), "Entrance create group failed!\nThe group name already exists.");
    info->ShowEventInformation("Recorder set time success.");
    // Two events by now: the error with its name, and the text just shown.
    ASSERT_EQ(events.count(), 2);
    EXPECT_EQ(info->GetEvents().last(), "Recorder set time success.");
    QTest::mouseClick(notice->GetCloseBtn(), Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());
}

// A record's long file path, alone or in the text telling that the volume
// cut the recording short, wraps within the notice: every line of it is
// inside the window, and the text reads as given.
TEST_F(WidgetsTest, NoticeWrapsALongPathWithinItsWidth)
{
    // Without a single space the path gives ordinary word wrapping no place to break, which is the
    // hard case for the label.
    const QString path = QStringLiteral("/home/operator/Orka6300/video/Recorder-8CH_Camera01/"
                                        "Recorder-8CH_Camera01_20261214_221530_20261214_221612.mp4");
    const QString texts[] = {
        path,
        "The disk free space is not enough for recording. The recording " + path +
            " ends early: its volume has 18446744073709551615 bytes free. Free space on it, then record again.",
    };
    CInformationMgr* info = CInformationMgr::Instance();
    for (const QString& shown : texts) {
        SCOPED_TRACE(shown.toStdString());
        info->ShowInformationAtScreenRightBottom(shown, nullptr, false);
        CNoticeWidget* notice = info->GetNoticeWidget();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->GetText(), shown);
        QLabel* text = nullptr;
        // Both texts contain this piece of the path, so it finds the label that shows them among
        // the notice's labels.
        for (QLabel* label : notice->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("Recorder-8CH")))
                text = label;
        ASSERT_NE(text, nullptr);
        // The minimum width of a wrapping label grows with its longest unbreakable piece, so a
        // larger hint than the real width means that text runs out of the label.
        EXPECT_LE(text->minimumSizeHint().width(), text->width()) << "a word is wider than its label";
        EXPECT_TRUE(notice->contentsRect().contains(text->geometry()));
        // The height needed at the actual width must not exceed the height the label was given.
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "the last lines are cut off";
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(area.contains(notice->frameGeometry()));
        // The notice is one shared window; hiding it makes the second text show it afresh.
        notice->hide();
    }
}

TEST_F(WidgetsTest, RemoteConfigShowsTheDeviceAndRefreshesOnlyWhenOnline)
{
    // The manager knows device 7 and not 8, so the second call has nothing to show and must answer
    // false.
    ASSERT_TRUE(Controller()->ShowRemoteConfig(7, orka6300::Device::EncodeDevice, nullptr));
    EXPECT_FALSE(Controller()->ShowRemoteConfig(8, orka6300::Device::EncodeDevice, nullptr));
    auto dialogs = qApp->topLevelWidgets();
    CRemoteConfigDialog* dialog = nullptr;
    // The call returns no window, so it is searched for among the top-level widgets by its type.
    for (QWidget* widget : dialogs)
        if (auto* found = qobject_cast<CRemoteConfigDialog*>(widget))
            dialog = found;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->FieldText("Device Name"), "Gate Recorder");
    EXPECT_EQ(dialog->FieldText("Address"), "192.0.2.10");
    EXPECT_EQ(dialog->FieldText("Serial No."), "GR-0001");
    EXPECT_EQ(dialog->FieldText("State"), "Offline");
    EXPECT_FALSE(dialog->GetRefreshBtn()->isEnabled());

    // Goes online without a login. The open window learns of it through the next ShowRemoteConfig,
    // and is read through the old pointer to show that it was reused.
    m_manager.device.m_loginID = 5;
    ASSERT_TRUE(Controller()->ShowRemoteConfig(7, orka6300::Device::EncodeDevice, nullptr)); // the same window
    EXPECT_EQ(dialog->FieldText("State"), "Online");
    // A click on a disabled button does nothing, so the count of one also shows that the button
    // was enabled.
    QTest::mouseClick(dialog->GetRefreshBtn(), Qt::LeftButton);
    EXPECT_EQ(m_manager.device.refreshes, 1);
    // Becomes null when the window is deleted, so the wait below does not touch a window that is
    // gone.
    const QPointer<CRemoteConfigDialog> guard(dialog);
    Controller()->UninitRemoteConfig();
    // The window is closed, and may already be deleted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }, TestSupport::ScaledMs(5000)));
}

TEST_F(WidgetsTest, MailsWaitInTheQueueWindow)
{
    CEmailMgrDialog dialog;
    dialog.show();
    // The queue is shared by the tests of this program, so rows are counted from what is already
    // there.
    const int before = dialog.GetTable()->model()->rowCount();
    // Queued from a thread other than the GUI's, as the model must not be changed there directly.
    // The row is therefore waited for, with the event loop running.
    std::thread other([] { CEmailManager::Instance()->CreateEmail("Motion Detection Alarm Start", "body", {}, 0, 1); });
    other.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetTable()->model()->rowCount() == before + 1; }));
    const QAbstractItemModel* model = dialog.GetTable()->model();
    EXPECT_EQ(model->index(before, CEmailManager::SubjectColumn).data().toString(), "Motion Detection Alarm Start");
    EXPECT_EQ(model->index(before, CEmailManager::StateColumn).data().toString(), "Waiting");
}

// After a start, the Email Center lists the mails the run before left to
// send, waiting, with the time they were queued.
TEST_F(WidgetsTest, EmailCenterListsTheMailsTheRunBeforeKept)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("MailQueue.jsonl");
    {
        // Fixes the time the mail is queued at, which the restored row must show further down.
        Base::TimeUtil::CTestClock clock(1765527302);
        // A manager of its own plays the run before. It stops keeping and is destroyed with this
        // block, before the shared manager takes up the same file.
        CEmailManager before;
        ASSERT_TRUE(before.KeepMailsIn(file));
        before.CreateEmail("Motion Detection Alarm Start", "Gate", {}, 0, 1);
        ASSERT_EQ(0, before.StopKeeping());
    }
    CEmailManager* mails = CEmailManager::Instance();
    // The number of rows before the file is read is also the index the restored mail will have.
    const int row = mails->GetModel()->rowCount();
    ASSERT_TRUE(mails->KeepMailsIn(file));
    CEmailMgrDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTableView* table = dialog.GetTable();
    const QAbstractItemModel* model = table->model();
    // Read off the GUI thread, they come once the window is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == row + 1; }, TestSupport::ScaledMs(20000)));
    const auto cell = [&](int column) { return model->index(row, column).data().toString(); };
    EXPECT_EQ(cell(CEmailManager::SubjectColumn), "Motion Detection Alarm Start");
    EXPECT_EQ(cell(CEmailManager::StateColumn), "Waiting");
    // Both sides are formatted in local time, so the check holds in whatever time zone the test
    // runs.
    EXPECT_EQ(cell(CEmailManager::TimeColumn),
              QDateTime::fromSecsSinceEpoch(1765527302).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // In sight in the table.
    const QModelIndex subject = model->index(row, CEmailManager::SubjectColumn);
    // Rows left by earlier tests may fill the view, so the restored one is first scrolled into it.
    table->scrollTo(subject);
    const QRect shown = table->visualRect(subject);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(table->viewport()->rect().contains(shown.center()));
    // Ends the keeping before the temporary folder goes, so later tests do not write their mails
    // to that file.
    EXPECT_EQ(0, mails->StopKeeping());
}

// A mail server that takes the connection and never answers is told above
// the mails, with its address, what still waits and when the next try is;
// the mail waits. A mail that goes out takes the text away.
TEST_F(WidgetsTest, EmailCenterTellsAMailServerThatDoesNotAnswer)
{
    // The clock moves only when told to, so the time of the next try can be checked to the second.
    Base::TimeUtil::CTestClock clock(1765527302);
    SendMail::Settings settings;
    // Short, because the first server does not answer and the test has to sit through the timeout.
    settings.sendTimeoutMs = 300;
    SendMail::SetSettings(settings);
    smtptest::CSmtpTestServer silent(smtptest::Mode::Silent, nullptr);
    // Read by the sending thread at each try.
    std::atomic<int> port{silent.Port()};
    CEmailManager* mails = CEmailManager::Instance();
    // Called on the sending thread and holding a reference to a local, so sending must be stopped
    // and the source taken away before this test returns.
    mails->SetAccountSource([&port](orka6300::EmailParamStruct& p) {
        p.SMTPAddr = "localhost";
        p.SMTPPort = static_cast<std::uint16_t>(port.load());
        p.EmailFrom = "cam@site.test";
        p.EmailTo = "ops@site.test";
        return true;
    });
    CEmailMgrDialog dialog;
    dialog.show();
    const QAbstractItemModel* model = dialog.GetTable()->model();
    const auto state = [&](int row) { return model->index(row, CEmailManager::StateColumn).data().toString(); };
    auto* text = dialog.findChild<QLabel*>(QStringLiteral("m_pLabelQueueState"));
    ASSERT_NE(text, nullptr);
    const int row = model->rowCount();
    // Mails earlier tests left waiting go first.
    int waiting = 2;
    // Two for the mails created below, plus the rows still waiting: rows reading Waiting, Failed,
    // Waiting make it 4.
    for (int r = 0; r < row; ++r)
        waiting += state(r) == "Waiting" ? 1 : 0;
    mails->CreateEmail("Motion Detection Alarm Start", "Gate", {}, 0, 1);
    mails->CreateEmail("Video Loss", "Yard", {}, 0, 1);
    // Started after both mails are queued, so the number told in the text includes them from the
    // first try.
    mails->StartSending();
    EXPECT_TRUE(QTest::qWaitFor([&] { return text->isVisible(); }, TestSupport::ScaledMs(20000)));
    // An unanswered try is no final failure: both mails stay in the queue for the next one.
    EXPECT_EQ("Waiting", state(row));
    EXPECT_EQ("Waiting", state(row + 1));
    const QString told = text->text();
    EXPECT_TRUE(told.startsWith(QStringLiteral("The mail server localhost:%1 is not answering: ").arg(port.load())))
        << told.toStdString();
    // The retry comes 30 seconds after a try. The test clock has not moved since, so the expected
    // time is the start plus 30.
    const QString at = QDateTime::fromSecsSinceEpoch(1765527302 + 30).toString(QStringLiteral("hh:mm:ss"));
    EXPECT_TRUE(told.endsWith(QStringLiteral("Mails still to send: %1; the next try is at %2.").arg(waiting).arg(at)))
        << told.toStdString();
    // Whole, above the mails, inside the window.
    const QRect shown(text->mapTo(&dialog, QPoint(0, 0)), text->size());
    EXPECT_TRUE(dialog.rect().contains(shown));
    EXPECT_LE(shown.bottom(), dialog.GetTable()->mapTo(&dialog, QPoint(0, 0)).y());
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));

    smtptest::CSmtpTestServer server(smtptest::Mode::Plain, nullptr);
    // The account source reads the port at the next try, so the mails move to the answering server
    // without a new source being set.
    port = server.Port();
    // An answer is expected now, so the limit is raised to leave a busy machine enough time.
    settings.sendTimeoutMs = TestSupport::ScaledMs(20000);
    SendMail::SetSettings(settings);
    // Brings the clock to the announced time; until then the mails would go on waiting.
    clock.AdvanceSeconds(30);
    // The later mail is waited for because the queue is sent in order: once it is out, the one
    // before it must be out too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return state(row + 1) == "Sent"; }, TestSupport::ScaledMs(20000)));
    EXPECT_EQ("Sent", state(row));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !text->isVisible(); }));
    // Stopped first, because the sending thread may still be using the source and, through it, the
    // local port.
    mails->StopSending();
    mails->SetAccountSource(nullptr);
    // The settings hold for the whole program, so the defaults are put back for the tests that
    // follow.
    SendMail::SetSettings(SendMail::Settings());
}

namespace {

// The lines a table's default delegate paints in a cell: its text wrapped at
// the text room (when the view wraps), a line wider than the room and the
// last line that fits (when more follow) elided as the view says.
QStringList PaintedLines(const QTableView* table, const QModelIndex& index)
{
    // The function is protected in the delegate class; the using declaration makes it callable
    // from here.
    struct Delegate : QStyledItemDelegate
    {
        using QStyledItemDelegate::initStyleOption;
    } delegate;
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.widget = table;
    option.rect = table->visualRect(index);
    option.textElideMode = table->textElideMode();
    if (table->wordWrap())
        option.features |= QStyleOptionViewItem::WrapText;
    delegate.initStyleOption(&option, index);
    // Qt's common style insets item text by this metric plus one pixel on both sides, so the same
    // is taken off here to get the room the text has.
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const QRect room =
        table->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, table).adjusted(margin, 0, -margin, 0);
    QTextLayout layout(option.text, option.font);
    QTextOption wrap;
    // With wrapping off, lines still break at explicit line breaks and nowhere else.
    wrap.setWrapMode(table->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(wrap);
    layout.beginLayout();
    // A line needs its width before the next is created, since the width decides where the
    // following text begins.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(room.width());
    layout.endLayout();
    QStringList lines;
    qreal height = 0;
    for (int i = 0; i < layout.lineCount() && height < room.height(); ++i) {
        const QTextLine line = layout.lineAt(i);
        height += line.height();
        QString text = option.text.mid(line.textStart(), line.textLength());
        const bool cut = i + 1 < layout.lineCount() && height + layout.lineAt(i + 1).height() / 2 > room.height();
        if (cut)
            text += QChar(0x2026);
        // A cut line is shortened even if it was narrow enough before, because the added ellipsis
        // may have made it too wide. The view's elide mode decides which part is lost.
        if (cut || line.naturalTextWidth() > room.width())
            text = option.fontMetrics.elidedText(text, option.textElideMode, room.width());
        lines << text;
    }
    return lines;
}

} // namespace

// A long subject and failure reason show whole in the queue window: they wrap
// in their cells, each row as high as it needs; a long attachment path loses
// its middle, its end kept, and the whole list is the cell's tool tip.
TEST_F(WidgetsTest, QueueWindowShowsLongSubjectsAndReasonsWhole)
{
    CEmailMgrDialog dialog;
    dialog.show();
    QTableView* table = dialog.GetTable();
    const QAbstractItemModel* model = table->model();
    const int row = model->rowCount();
    const QString subject =
        QStringLiteral("Motion Detection Alarm Start (Recorder-8CH_Camera 01 at the north entrance of the warehouse)");
    const QString reason =
        QStringLiteral("Failed to connect to the SMTP server smtp.example.org on port 465: the connection was refused");
    const QString file =
        QStringLiteral("/home/operator/Orka-6300/Capture/Recorder-8CH_Camera 01_20261213080000123.jpg");
    CEmailManager::Instance()->CreateEmail(subject, "body", {file}, 0, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == row + 1; }));
    // As the sending thread reports a failure.
    QMetaObject::invokeMethod(CEmailManager::Instance(), "OnSendState", Qt::QueuedConnection, Q_ARG(int, row),
                              Q_ARG(int, CEmailManager::Failed), Q_ARG(QString, reason));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->index(row, CEmailManager::ReasonColumn).data() == reason; }));

    // The height of the text laid out in its cell as the view lays it out.
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    // Lays the text out at the cell's width less both margins and compares the summed line heights
    // with the cell. It is true when no line would be lost below the edge.
    const auto whole = [&](int column, const QString& text) {
        const QRect cell = table->visualRect(model->index(row, column));
        QTextLayout layout(text, table->font());
        QTextOption option;
        // Breaks between words where it can and inside a word where that word alone is too wide.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal height = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(cell.width() - 2 * margin);
            height += line.height();
        }
        layout.endLayout();
        return height <= cell.height();
    };
    // Polled, as the row may get its new height only after the changed data has been handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return whole(CEmailManager::SubjectColumn, subject); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return whole(CEmailManager::ReasonColumn, reason); }));
    const auto tip = [&](int column) {
        return model->index(row, column).data(Qt::ToolTipRole).toString().toStdString();
    };
    EXPECT_EQ(tip(CEmailManager::SubjectColumn), subject.toStdString());
    EXPECT_EQ(tip(CEmailManager::ReasonColumn), reason.toStdString());
    EXPECT_EQ(tip(CEmailManager::AttachmentColumn), file.toStdString());

    const QModelIndex attachment = model->index(row, CEmailManager::AttachmentColumn);
    const QStringList painted = PaintedLines(table, attachment);
    // Joined without a separator, so wrapping alone would give back the full path; a difference
    // means that characters were left out.
    const QString shown = painted.join(QString());
    EXPECT_NE(shown.toStdString(), file.toStdString());
    EXPECT_TRUE(shown.contains(QChar(0x2026)) && shown.endsWith(QStringLiteral(".jpg"))) << shown.toStdString();
    // The text room is the cell less a margin on either side; a wider line would be clipped at the
    // edge instead of elided.
    const int room = table->visualRect(attachment).width() - 2 * margin;
    for (const QString& line : painted)
        EXPECT_LE(table->fontMetrics().horizontalAdvance(line), room) << line.toStdString();
}

// The send-mail dialog opens with what the caller filled in, shows the
// attached picture, and queues the mail as edited when sent.
TEST_F(WidgetsTest, SendMailDialogQueuesTheMailAsEdited)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = SavedPicture(dir, "17_20261213080000123.jpg", QSize(160, 90), Qt::darkGreen);
    ASSERT_FALSE(path.isEmpty());
    // The picture, subject and body are given by the caller; the user can still change them before
    // sending.
    CSendEmailDlg dialog(nullptr, {path}, "Email Snapshot", "Camera Name: Gate\nCreate Time: 2026-12-13 08:00:00");
    dialog.show();
    EXPECT_EQ(dialog.GetSubjectEdit()->text(), "Email Snapshot");
    EXPECT_EQ(dialog.GetBodyEdit()->toPlainText(), "Camera Name: Gate\nCreate Time: 2026-12-13 08:00:00");
    ASSERT_EQ(dialog.GetAttachmentList()->count(), 1);
    // The list shows the bare file name, while the queued mail further down carries the full path.
    EXPECT_EQ(dialog.GetAttachmentList()->item(0)->text(), "17_20261213080000123.jpg");
    EXPECT_FALSE(dialog.GetPreview().isNull());

    QAbstractItemModel* queue = CEmailManager::Instance()->GetModel();
    const int before = queue->rowCount();
    // The typed text lands after the existing subject, as the cursor of a line edit stands at the
    // end once its text is set.
    QTest::keyClicks(dialog.GetSubjectEdit(), " (Gate)");
    QSignalSpy queued(&dialog, &CSendEmailDlg::SignalEmailQueued);
    QTest::mouseClick(dialog.GetConfirmBtn(), Qt::LeftButton);
    // The signal and the closing are checked straight after the click; the row in the queue is
    // waited for, since it may come through the event loop.
    EXPECT_EQ(queued.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return queue->rowCount() == before + 1; }));
    EXPECT_EQ(queue->index(before, CEmailManager::SubjectColumn).data().toString(), "Email Snapshot (Gate)");
    EXPECT_EQ(queue->index(before, CEmailManager::AttachmentColumn).data().toString(), path);

    // Cancelled: nothing queued; a file that is no picture shows none.
    CSendEmailDlg other(nullptr, {dir.filePath("notes.txt")}, "Subject", "Body");
    other.show();
    EXPECT_TRUE(other.GetPreview().isNull());
    QTest::mouseClick(other.GetCancelBtn(), Qt::LeftButton);
    EXPECT_EQ(queue->rowCount(), before + 1);
}

// A snapshot notice shows the picture above its path, and is no event; a
// text notice after it shows no picture.
TEST_F(WidgetsTest, SnapshotNoticeShowsThePicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = SavedPicture(dir, "17_snapshot.jpg", QSize(352, 288), Qt::blue);
    ASSERT_FALSE(path.isEmpty());
    CInformationMgr* info = CInformationMgr::Instance();
    // The event list lasts across tests, so its size is compared with the one taken here.
    const int events = info->GetEvents().size();
    info->ShowSnapshotAtScreenRightBottom(path);
    CNoticeWidget* notice = info->GetNoticeWidget();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->GetText(), path);
    EXPECT_FALSE(notice->GetPicture().isNull());
    // The picture is 352 pixels wide; whether scaled or not, it must not be wider than the window
    // around it.
    EXPECT_LE(notice->GetPicture().width(), notice->width());
    EXPECT_EQ(info->GetEvents().size(), events);
    // The same notice window is reused, so a text shown after a snapshot has to clear the old
    // picture.
    info->ShowInformationAtScreenRightBottom("Recorder set time success.");
    EXPECT_TRUE(notice->GetPicture().isNull());
    info->ShowSnapshotAtScreenRightBottom(dir.filePath("missing.jpg"));
    EXPECT_TRUE(notice->GetPicture().isNull()) << "an unreadable picture shows its path only";
}

TEST_F(WidgetsTest, ExpandTreeViewOpensRowsAddedLater)
{
    QStandardItemModel model;
    auto* device = new QStandardItem("Recorder");
    // The child is there before the view gets the model, so this row covers expanding what already
    // exists.
    device->appendRow(new QStandardItem("Camera 01"));
    model.appendRow(device);
    CExpandTreeView view;
    view.setModel(&model);
    EXPECT_TRUE(view.isExpanded(model.index(0, 0)));
    // Given its child before it joins the model, so the view sees one inserted row that can be
    // expanded at once.
    auto* second = new QStandardItem("IP Camera");
    second->appendRow(new QStandardItem("Camera 02"));
    model.appendRow(second);
    EXPECT_TRUE(view.isExpanded(model.index(1, 0)));

    // Its own menu closes and opens every row.
    const QList<QAction*> actions = view.GetMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Expand All");
    EXPECT_EQ(actions[1]->text(), "Collapse All");
    // The rows are open at this point, so collapsing comes first; expanding would show no change
    // yet.
    actions[1]->trigger();
    EXPECT_FALSE(view.isExpanded(model.index(0, 0)));
    EXPECT_FALSE(view.isExpanded(model.index(1, 0)));
    actions[0]->trigger();
    EXPECT_TRUE(view.isExpanded(model.index(0, 0)));
    EXPECT_TRUE(view.isExpanded(model.index(1, 0)));
}

// A right click shows the tree's menu unless the host turned it off.
TEST_F(WidgetsTest, ExpandTreeViewMenuOnRightClick)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem("Recorder"));
    for (const bool closed : {false, true}) {
        // A new view for both rounds, so the setting of the first cannot carry over to the second.
        CExpandTreeView view;
        view.setModel(&model);
        view.CloseDefaultContextMenu(closed);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const QPoint at = view.visualRect(model.index(0, 0)).center();
        // Built by hand, with the row's centre in viewport coordinates and the same point on the
        // screen, where a menu would open.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        // Sent to the viewport, because a scroll area receives the context menu events of its
        // contents there.
        QApplication::sendEvent(view.viewport(), &event);
        EXPECT_EQ(view.GetMenu()->isVisible(), !closed) << closed;
        // Closes a menu left open, so it does not stay up while its view is destroyed.
        view.GetMenu()->hide();
    }
}

// The login runs behind the wait dialog and the answer comes only once it
// has ended; an unknown device gives -1 at once, without a dialog.
TEST_F(WidgetsTest, LoginWaitReturnsTheLoginIDAfterTheLogin)
{
    CDeviceLoginWaitManager unknown;
    // The manager returns null for 99, so no login is begun. It is tried before the hold is set,
    // as there is no dialog that could release it.
    EXPECT_EQ(unknown.LoginWithWaitDialog(99, 0, &unknown, &CDeviceLoginWaitManager::EmptyWaiteFunction, nullptr,
                                          QString(), "Processing..."),
              -1);
    // Each login ends once its wait dialog shows.
    m_manager.device.HoldLogins();
    int shown = 0;
    // Has to be armed before the login call, which returns only when the login has ended. The
    // permit is given from the dialog's appearance, so a login without a dialog would stay held.
    const auto endLoginOnceShown = [&] {
        WhenShown<QDialog>([&](QDialog*) {
            ++shown;
            m_manager.device.LetALoginEnd();
        });
    };
    CDeviceLoginWaitManager wait;
    endLoginOnceShown();
    // 42 is set by the fake's Login at its very end, so getting it back shows that the call did
    // not return early.
    EXPECT_EQ(wait.LoginWithWaitDialog(7, 0, &wait, &CDeviceLoginWaitManager::EmptyWaiteFunction, nullptr, QString(),
                                       "Processing..."),
              42);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(wait.IsLoginInProgress());
    // The login before left 42 in place; taken offline again, the device has to go through a
    // second login, which now fails.
    m_manager.device.m_loginID = -1;
    m_manager.device.m_failLogin = true;
    endLoginOnceShown();
    CDeviceLoginWaitManager failing;
    EXPECT_EQ(failing.LoginWithWaitDialog(7, 0, &failing, &CDeviceLoginWaitManager::EmptyWaiteFunction, nullptr,
                                          QString(), "Processing..."),
              -1);
    // The failing login showed its dialog too, one more than the first.
    EXPECT_EQ(shown, 2);
}

TEST(SystemStatusMonitorTest, ReadsAvailableMemoryAndFreeSpace)
{
    // The first text also has a MemFree line, so the right line must be chosen: 10240 kB becomes
    // 10485760 bytes. A missing line or a value that is no number gives -1.
    const struct
    {
        const char* meminfo;
        std::int64_t bytes;
    } cases[] = {
        {"MemTotal:       16318480 kB\nMemFree:  1000 kB\nMemAvailable:   10240 kB\n", 10240LL * 1024},
        {"MemTotal: 16318480 kB\n", -1},
        {"MemAvailable: lots kB\n", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSystemStatusMonitor::AvailableMemoryBytes(c.meminfo), c.bytes) << c.meminfo;
    // A folder not made yet is judged by the disk that will hold it.
    EXPECT_GT(CSystemStatusMonitor::FreeDiskBytes(QDir::tempPath() + "/not/made/yet"), 0);
    // An empty path names no disk, and -1 keeps that apart from a full one with 0 bytes free.
    EXPECT_EQ(CSystemStatusMonitor::FreeDiskBytes(QString()), -1);
}

TEST(SystemStatusMonitorTest, LabelsPollingTogetherReadTheSameUsage)
{
    // Time stands still unless advanced, so the test decides which readings fall close together.
    Base::TimeUtil::CTestClock clock;
    CSystemStatusMonitor monitor;
    // The first reading measures from start-up: some processor time has been spent.
    const int cpu = monitor.GetCpuUsage();
    EXPECT_GT(cpu, 0);
    // After 100 ms the reading must be the earlier one, so labels polling at slightly different
    // moments agree.
    clock.AdvanceMs(100);
    EXPECT_EQ(monitor.GetCpuUsage(), cpu);
    // Both calls fall on the same clock time, so they must share one measurement.
    EXPECT_EQ(monitor.GetNetUsage(), monitor.GetNetUsage());
    const int memory = monitor.GetMemUsage();
    EXPECT_GT(memory, 0);
    EXPECT_LE(memory, 100);
    // Now 700 ms past the first reading a new measurement may be made. Its value depends on the
    // machine, so only the range of a percentage is checked.
    clock.AdvanceMs(600);
    const int later = monitor.GetCpuUsage();
    EXPECT_GE(later, 0);
    EXPECT_LE(later, 100);
}

} // namespace
