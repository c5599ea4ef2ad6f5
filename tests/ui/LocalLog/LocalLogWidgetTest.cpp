// The "Log Search" page on the demo installation, driven offscreen by clicks:
// the range refusals, client searches over the Local store (batches, user
// IDs per role, the operation log row), device searches on the demo
// recorder, matrix and board searches through the cascading server, a
// memory warning mid-search, the outcome texts, a search while its thread
// runs, the backup with its outcomes, and a clip row opening the player.

#include <sys/resource.h>

#include <csignal>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/PagedViews.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/SystemStatusMonitor.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/NoticeTestSupport.h"
#include "tests/support/WhenShown.h"
#include "tests/ui/ClientLook.h"
#include "tests/ui/LocalLog/LocalLogTestSupport.h"
#include "ui/LocalLog/LogWriteThread.h"
#include "ui/LocalLog/Search/LogSearchTypes.h"
#include "ui/LocalLog/State/LogBackupFormat.h"
#include "ui/LocalLog/Widgets/FilterFrame.h"
#include "ui/LocalLog/Widgets/MoreConditionDlg.h"
#include "ui/LocalLog/Widgets/LogDisplayCtrl.h"
#include "ui/MainWindow/Common/LogBackup.h"
#include "ui/MainWindow/Title/DisplayWnd/BasePlayWnd.h"
#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"
#include "ui/LocalLog/LoadLogFile.h"

using namespace locallogtest;
using namespace LocalLogState;

namespace {

QDateTime At(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd HH:mm:ss"); }

template <class T>
T* Child(const char* name)
{
    T* child = ThePage()->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

CLogDisplayCtrl* ClientTable() { return Child<CLogDisplayCtrl>("m_pClientDispArea"); }
CLogDisplayCtrl* DeviceTable() { return Child<CLogDisplayCtrl>("m_pServerDispArea"); }
// The device table's rows: items, as the device searches build them.
OrkaGUIToolkit::CTreeViewModel* DeviceRows()
{
    return qobject_cast<OrkaGUIToolkit::CTreeViewModel*>(DeviceTable()->GetTreeView()->GetSourceModel());
}

int ShownPage() { return Child<QStackedWidget>("stackedWidget")->currentIndex(); }

QString Message()
{
    QTableWidgetItem* item = Child<QTableWidget>("m_pMsgView")->item(0, 0);
    return item != nullptr ? item->text() : QString();
}

void SetRange(const QDateTime& from, const QDateTime& to)
{
    Child<QDateTimeEdit>("pStartTime")->setDateTime(from);
    Child<QDateTimeEdit>("pEndTime")->setDateTime(to);
}

void ClickSearch() { QTest::mouseClick(Child<QPushButton>("pSearchBtn"), Qt::LeftButton); }

void ChooseServerTab() { QTest::mouseClick(Child<QRadioButton>("m_pServer"), Qt::LeftButton); }

int LogRows(int type)
{
    orka6300::GetLocalDataHolder()->GetLocalLog()->Flush();
    return std::stoi(assembly::QueryLocal("SELECT COUNT(*) FROM OperationLog WHERE LogType = " + std::to_string(type)));
}

// The device list row whose kind and text match.
QModelIndex DeviceRow(int kind, const QString& text)
{
    auto* view = Child<QTreeView>("m_pServerView");
    QAbstractItemModel* model = view->model();
    std::function<QModelIndex(const QModelIndex&)> find = [&](const QModelIndex& parent) -> QModelIndex {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (index.data(kDeviceKindRole).toInt() == kind && index.data().toString() == text)
                return index;
            const QModelIndex below = find(index);
            if (below.isValid())
                return below;
        }
        return QModelIndex();
    };
    return find(QModelIndex());
}

bool Select(int kind, const QString& text)
{
    const QModelIndex index = DeviceRow(kind, text);
    if (!index.isValid())
        return false;
    Child<QTreeView>("m_pServerView")->setCurrentIndex(index);
    return true;
}

void StoreClientRows(int count, const QDateTime& from, int userID)
{
    orka6300::CLocalLog* store = orka6300::GetLocalDataHolder()->GetLocalLog();
    const std::int64_t start = from.toSecsSinceEpoch();
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(store->InsertAlarmLog(CAlarmLogRecord(-1, 3, start + i * 2, "NVR", 4, 0, "G", "Cam", 0, 7, "root",
                                                          userID, "", "", i == 0 ? "a & <b>" : "")));
    store->Flush();
}

VexSim::LogEntry DeviceLog(const QDateTime& t, const std::string& info, int board = 255)
{
    VexSim::LogEntry entry;
    entry.time = VEX_TIME{uint32_t(t.date().year()), uint32_t(t.date().month()),  uint32_t(t.date().day()),
                          uint32_t(t.time().hour()), uint32_t(t.time().minute()), uint32_t(t.time().second())};
    entry.major = 3;
    entry.minor = 0x70;
    entry.remoteUser = "admin";
    entry.remoteHost = "10.0.0.9";
    entry.info = info;
    entry.board = board;
    return entry;
}

VexSim::LogEntry DeviceLog(const char* time, const std::string& info, int board = 255)
{
    return DeviceLog(At(time), info, board);
}

class LocalLogWidgetTest : public LocalLogFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LocalLogFixture::SetUp());
        assembly::QueryLocal("DELETE FROM AlarmLog WHERE OccurTime < '2026-11-20 00:00:00'");
        ClearNotice();
    }
    int RootID() { return Users()->GetUserByName("root")->GetID(); }
};

} // namespace

TEST_F(LocalLogWidgetTest, TheModuleStoreMakesThePage)
{
    CLocalLogWidget* page = Page();
    EXPECT_EQ(page->GetID(), "LocalLog");
    EXPECT_EQ(page->GetTitle(), "Log Search");
    EXPECT_EQ(page->GetWidget(), page);
    EXPECT_FALSE(page->IsBusy());
    EXPECT_FALSE(page->GetNavigateIcon().isNull());
    // A login resets the range to today and the client tab.
    ChooseServerTab();
    page->OnUserLogin();
    EXPECT_TRUE(Child<QRadioButton>("m_pClient")->isChecked());
    EXPECT_EQ(Child<QDateTimeEdit>("pStartTime")->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(Child<QDateTimeEdit>("pEndTime")->dateTime(), QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
}

// At the one-month limit: equal times and just inside pass, one second past
// it is refused, as is a start after the end; nothing starts then.
TEST_F(LocalLogWidgetTest, RangeRefusals)
{
    const QDateTime from = At("2026-11-01 00:00:00");
    const int searches = LogRows(1300);
    SetRange(from, from.addSecs(2592000));
    ClickSearch();
    EXPECT_EQ(LastNotice(), "Only support the log query within one month period.");
    SetRange(from, from.addSecs(-1));
    ClearNotice();
    ClickSearch();
    EXPECT_EQ(LastNotice(), "The start time should be earlier than  end time.");
    EXPECT_EQ(LogRows(1300), searches);

    ClearNotice();
    SetRange(from, from);
    ClickSearch();
    EXPECT_TRUE(LastNotice().isEmpty());
    SetRange(from, from.addSecs(2591999));
    ClickSearch();
    EXPECT_TRUE(LastNotice().isEmpty());
    EXPECT_EQ(LogRows(1300), searches + 2);
    EXPECT_EQ(Message(), "There is no available results.");
}

// 11111 rows fill the table in batches of 5000 behind the wait dialog; the
// filter bar gathers their values; an operation log row is written.
TEST_F(LocalLogWidgetTest, ClientSearchFillsTheTableInBatches)
{
    const QDateTime from = At("2026-11-02 00:00:00");
    StoreClientRows(11111, from, RootID());
    const int searches = LogRows(1300);
    QList<int> batches;
    QObject counter;
    QObject::connect(ClientTable()->GetTreeView()->GetSourceModel(), &QAbstractItemModel::rowsInserted, &counter,
                     [&](const QModelIndex&, int first, int last) { batches << last - first + 1; });
    bool dialogSeen = false;
    WhenShown<OrkaGUIToolkit::ChaseDialog>(
        [&](OrkaGUIToolkit::ChaseDialog* dialog) { dialogSeen = dialog->GetText() == "Processing..."; });
    SetRange(from, from.addSecs(86399));
    ClickSearch();
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(batches, (QList<int>{5000, 5000, 1111}));
    EXPECT_EQ(ClientTable()->TopLevelItemCount(), 11111);
    EXPECT_EQ(ShownPage(), ClientTablePage);
    EXPECT_EQ(Page()->State().running, LogSearcher::None);
    EXPECT_FALSE(Page()->ClientThread().isRunning());
    EXPECT_EQ(LogRows(1300), searches + 1);
    EXPECT_FALSE(Child<CFilterFrame>("pFilterFrame")->ClientAnalysis().values.isEmpty());
}

// At the page's default size the headers and the demo's typical texts show
// whole: client alarm rows, and the demo recorder's own logs.
TEST_F(LocalLogWidgetTest, HeadersAndTypicalTextsFitTheirColumns)
{
    clientlook::StyleScope style;
    const QDateTime from = At("2026-11-03 00:00:00");
    StoreClientRows(3, from, RootID());
    SetRange(from, from.addSecs(86399));
    ClickSearch();
    ASSERT_EQ(ClientTable()->TopLevelItemCount(), 3);
    QTreeView* client = ClientTable()->GetTreeView();
    EXPECT_EQ(clientlook::CutTexts(client, client->header(), 40).join(" | ").toStdString(), "");

    ChooseServerTab();
    ASSERT_TRUE(assembly::WaitFor([] { return Select(8, "Recorder-8CH"); }, 20000));
    // The demo recorder's logs of the last day, every kind among them (a
    // range from midnight would hold none just after it).
    const QDateTime now = QDateTime::currentDateTime();
    SetRange(now.addSecs(-86399), now);
    ClickSearch();
    ASSERT_GT(DeviceTable()->TopLevelItemCount(), 0);
    QTreeView* device = DeviceTable()->GetTreeView();
    EXPECT_EQ(clientlook::CutTexts(device, device->header(), 40).join(" | ").toStdString(), "");
}

// Whose client logs a search covers, per logged-in role.
TEST_F(LocalLogWidgetTest, UserIdsPerRole)
{
    orka6300::CUser* admin = Users()->GetUserByName("admin1");
    if (admin == nullptr)
        admin = Users()->AddUser("admin1", "Admin.Pass1", 1).User();
    orka6300::CUser* oper = Users()->GetUserByName("oper1");
    if (oper == nullptr)
        oper = Users()->AddUser("oper1", "Oper.Pass1", 2).User();
    ASSERT_TRUE(admin && oper);
    auto ids = [] {
        std::vector<int> list;
        Page()->GetValidUserID(list);
        return list;
    };
    std::vector<int> super = ids();
    ASSERT_FALSE(super.empty());
    EXPECT_EQ(super.back(), RootID());
    EXPECT_EQ(std::count(super.begin(), super.end(), admin->GetID()), 1);
    EXPECT_EQ(std::count(super.begin(), super.end(), oper->GetID()), 1);
    ASSERT_TRUE(Users()->Login("admin1", "Admin.Pass1"));
    EXPECT_EQ(ids(), (std::vector<int>{oper->GetID(), admin->GetID()}));
    ASSERT_TRUE(Users()->Login("oper1", "Oper.Pass1"));
    EXPECT_EQ(ids(), (std::vector<int>{oper->GetID()}));
    Users()->Logout();
    EXPECT_TRUE(ids().empty());
}

TEST_F(LocalLogWidgetTest, ServerTabRefusals)
{
    ChooseServerTab();
    EXPECT_TRUE(Child<QWidget>("pServerWidget")->isVisible());
    EXPECT_EQ(Child<QLabel>("m_pLblInfo")->text(), "Server Log Lists");
    Child<QTreeView>("m_pServerView")->setCurrentIndex(QModelIndex());
    ClickSearch();
    EXPECT_EQ(LastNotice(), "Please select a device.");
    auto* view = Child<QTreeView>("m_pServerView");
    view->setCurrentIndex(view->model()->index(0, 0));
    ClearNotice();
    ClickSearch();
    EXPECT_EQ(LastNotice(), "Do not support group search.");
}

// The demo recorder's log of one day: its own entry and six added ones.
TEST_F(LocalLogWidgetTest, DeviceSearchOnTheDemoRecorder)
{
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(VexSim::AddLog(kRecorderAddress, 8000,
                                   DeviceLog(("2026-12-01 09:00:0" + std::to_string(i)).c_str(), "added")));
    ChooseServerTab();
    ASSERT_TRUE(assembly::WaitFor([] { return Select(8, "Recorder-8CH"); }, 20000));
    const int searches = LogRows(1300);
    SetRange(At("2026-12-01 00:00:00"), At("2026-12-01 23:59:59"));
    ClickSearch();
    EXPECT_EQ(ShownPage(), DeviceTablePage);
    ASSERT_EQ(DeviceTable()->TopLevelItemCount(), 7);
    EXPECT_EQ(DeviceRows()->TopLevelItem(0)->Text(0), "2026-12-01 08:00:00");
    EXPECT_EQ(LogRows(1300), searches + 1);
    EXPECT_FALSE(Page()->DeviceThread().isRunning());
}

// The whole matrix (slot 255) and one board (its number, 11, as slot).
TEST_F(LocalLogWidgetTest, MatrixAndBoardSearches)
{
    ASSERT_TRUE(VexSim::AddMatrixLog(kMatrixAddress, 8000, DeviceLog("2026-12-02 10:00:00", "matrix")));
    ASSERT_TRUE(VexSim::AddMatrixLog(kMatrixAddress, 8000, DeviceLog("2026-12-02 10:00:01", "board", 11)));
    ASSERT_TRUE(VexSim::AddMatrixLog(kMatrixAddress, 8000, DeviceLog("2026-12-02 10:00:02", "other", 12)));
    ChooseServerTab();
    SetRange(At("2026-12-02 00:00:00"), At("2026-12-02 23:59:59"));
    ASSERT_TRUE(assembly::WaitFor([] { return Select(18, "Matrix"); }));
    ClickSearch();
    EXPECT_EQ(DeviceTable()->TopLevelItemCount(), 3);
    ASSERT_TRUE(Select(10, "Board A"));
    ClickSearch();
    ASSERT_EQ(DeviceTable()->TopLevelItemCount(), 1);
    EXPECT_EQ(DeviceRows()->TopLevelItem(0)->Text(7), "board");
    ASSERT_TRUE(Select(11, "Board B"));
    ClickSearch();
    EXPECT_EQ(DeviceTable()->TopLevelItemCount(), 1);
    EXPECT_FALSE(Page()->MatrixThread().isRunning());
}

// A matrix that gives at most 1,000 records a find, with 2,500 in one
// second and 3 after it: the table lists what it gives of that second and
// the 3, and the search ends with a notice naming the matrix and the second,
// kept among the events.
TEST_F(LocalLogWidgetTest, ACappedDeviceNamesTheSecondItMayLack)
{
    for (int i = 0; i < 2500; ++i)
        ASSERT_TRUE(
            VexSim::AddMatrixLog(kMatrixAddress, 8000, DeviceLog("2026-12-03 10:00:00", "a" + std::to_string(i))));
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(VexSim::AddMatrixLog(kMatrixAddress, 8000,
                                         DeviceLog(("2026-12-03 10:00:0" + std::to_string(i)).c_str(), "later")));
    ChooseServerTab();
    SetRange(At("2026-12-03 00:00:00"), At("2026-12-03 23:59:59"));
    ASSERT_TRUE(assembly::WaitFor([] { return Select(18, "Matrix"); }));
    const int events = UiDataController::CInformationMgr::Instance()->GetEvents().size();
    ClickSearch();
    EXPECT_EQ(ShownPage(), DeviceTablePage);
    ASSERT_EQ(DeviceTable()->TopLevelItemCount(), 1003);
    for (int row = 1000; row < 1003; ++row)
        EXPECT_EQ(DeviceRows()->TopLevelItem(row)->Text(7), "later");
    const QString notice =
        "The device Matrix gives at most a number of records a search: the records of 2026-12-03 10:00:00 "
        "may be incomplete.";
    ASSERT_TRUE(assembly::WaitFor([&] { return LastNotice() == notice; }, 5000)) << LastNotice().toStdString();
    // Not an event: the event strip would keep it past later searches, cut.
    EXPECT_EQ(UiDataController::CInformationMgr::Instance()->GetEvents().mid(events), QStringList{});
    // Above the rows, whole, also as narrow as the page is in a 1024x768 window.
    auto* shown = Child<QLabel>("m_pLblIncomplete");
    ASSERT_NE(shown, nullptr);
    const auto wholeAbove = [shown] {
        const QRect at(shown->mapTo(ThePage(), QPoint(0, 0)), shown->size());
        const QRect rows(DeviceTable()->mapTo(ThePage(), QPoint(0, 0)), DeviceTable()->size());
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(ThePage()->rect().contains(at));
        EXPECT_LE(at.bottom(), rows.top());
        EXPECT_GE(shown->height(), shown->heightForWidth(shown->width()));
    };
    EXPECT_EQ(shown->text(), notice);
    wholeAbove();
    Page()->resize(760, 560);
    QApplication::processEvents();
    wholeAbove();
    Page()->resize(1107, 648);

    // A search that lacks nothing says nothing of it, and the earlier notice goes.
    ClearNotice();
    SetRange(At("2026-12-03 10:00:01"), At("2026-12-03 23:59:59"));
    ClickSearch();
    EXPECT_EQ(DeviceTable()->TopLevelItemCount(), 3);
    EXPECT_TRUE(LastNotice().isEmpty());
    EXPECT_FALSE(shown->isVisible());
}

// The demo recorder gives every record in one find (pages of 1,000, no
// limit): a search over one record, or two of one second, lacks nothing.
TEST_F(LocalLogWidgetTest, ARecorderThatGivesEverythingRaisesNoNotice)
{
    ChooseServerTab();
    ASSERT_TRUE(assembly::WaitFor([] { return Select(8, "Recorder-8CH"); }, 20000));
    SetRange(At("2026-12-05 00:00:00"), At("2026-12-05 23:59:59"));
    for (int records : {1, 2}) {
        SCOPED_TRACE(records);
        ASSERT_TRUE(
            VexSim::AddLog(kRecorderAddress, 8000, DeviceLog("2026-12-05 11:00:05", "r" + std::to_string(records))));
        ClearNotice();
        ClickSearch();
        ASSERT_EQ(DeviceTable()->TopLevelItemCount(), records);
        EXPECT_TRUE(LastNotice().isEmpty()) << LastNotice().toStdString();
        const QLabel* shown = Child<QLabel>("m_pLblIncomplete");
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->isVisible());
    }
}

// A memory warning mid-search stops the thread before its text shows; a
// warning while idle shows nothing.
TEST_F(LocalLogWidgetTest, MemoryWarningStopsTheSearch)
{
    const QDateTime from = At("2026-11-03 00:00:00");
    StoreClientRows(12000, from, RootID());
    UiDataController::CSystemStatusMonitor* monitor = UiDataController::CSystemStatusMonitor::Instance();
    auto connection =
        QObject::connect(ClientTable()->GetTreeView()->GetSourceModel(), &QAbstractItemModel::rowsInserted,
                         [monitor] { emit monitor->SignalMemoryNotEnough(); });
    SetRange(from, from.addSecs(86399));
    ClickSearch();
    QObject::disconnect(connection);
    EXPECT_FALSE(Page()->ClientThread().isRunning());
    EXPECT_EQ(ShownPage(), MessagePage);
    EXPECT_EQ(Message(), "System resource not enough, search is stopped!");
    EXPECT_EQ(ClientTable()->TopLevelItemCount(), 5000) << "the rows handed over stay";

    Page()->OnUserLogin();
    emit monitor->SignalMemoryNotEnough();
    QApplication::processEvents();
    EXPECT_EQ(ShownPage(), ClientTablePage);
    EXPECT_EQ(Child<QTableWidget>("m_pMsgView")->rowCount(), 0);
}

// A device search stopped before its end keeps the rows it showed and says
// it was cancelled, above them and in a notice, whether or not a row came;
// never that nothing was found. A memory warning says that instead.
TEST_F(LocalLogWidgetTest, AStoppedDeviceSearchSaysSo)
{
    for (int i = 0; i < 12000; ++i)
        ASSERT_TRUE(
            VexSim::AddLog(kRecorderAddress, 8000, DeviceLog(At("2026-12-06 00:00:00").addSecs(i), std::to_string(i))));
    ChooseServerTab();
    ASSERT_TRUE(assembly::WaitFor([] { return Select(8, "Recorder-8CH"); }, 20000));
    SetRange(At("2026-12-06 00:00:00"), At("2026-12-06 23:59:59"));
    const auto cancel = [] {
        auto* dialog = ThePage()->findChild<OrkaGUIToolkit::ChaseDialog*>();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->GetCancelBtn(), Qt::LeftButton);
    };
    UiDataController::CSystemStatusMonitor* monitor = UiDataController::CSystemStatusMonitor::Instance();
    const auto shortOfMemory = [monitor] { emit monitor->SignalMemoryNotEnough(); };
    const QString cancelled = "Search cancelled.";
    const auto label = [] { return Child<QLabel>("m_pLblIncomplete"); };
    struct Case
    {
        const char* what;
        bool atFirstBatch; // else as soon as the wait dialog shows
        std::function<void()> stop;
        bool memory;
    };
    const Case cases[] = {
        {"Cancel at the first batch", true, cancel, false},
        {"Cancel at once", false, cancel, false},
        {"a memory warning at the first batch", true, shortOfMemory, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearNotice();
        QMetaObject::Connection connection;
        if (c.atFirstBatch) {
            connection = QObject::connect(DeviceRows(), &QAbstractItemModel::rowsInserted, ThePage(), [&] {
                QObject::disconnect(connection);
                c.stop();
            });
        } else {
            WhenShown<OrkaGUIToolkit::ChaseDialog>([&](OrkaGUIToolkit::ChaseDialog*) { c.stop(); });
        }
        ClickSearch();
        QObject::disconnect(connection);
        EXPECT_FALSE(Page()->DeviceThread().isRunning());
        // What comes after the search's end changes nothing.
        QApplication::processEvents();
        QApplication::processEvents();
        if (c.atFirstBatch) {
            EXPECT_EQ(DeviceTable()->TopLevelItemCount(), 5000) << "the rows handed over stay";
        }
        EXPECT_LT(DeviceTable()->TopLevelItemCount(), 12000);
        if (c.memory) {
            EXPECT_EQ(ShownPage(), MessagePage);
            EXPECT_EQ(Message(), "System resource not enough, search is stopped!");
            EXPECT_FALSE(label()->isVisible() && label()->text().contains(cancelled));
            continue;
        }
        EXPECT_EQ(ShownPage(), DeviceTablePage);
        EXPECT_TRUE(label()->isVisible());
        EXPECT_EQ(label()->text(), cancelled);
        EXPECT_EQ(LastNotice(), cancelled);
        EXPECT_NE(Message(), "There is no available results.");
    }
}

// The outcome texts per type; more records than a search keeps leaves the
// rows in front with a notice.
TEST_F(LocalLogWidgetTest, OutcomeTexts)
{
    ChooseServerTab();
    ASSERT_TRUE(assembly::WaitFor([] { return Select(8, "Recorder-8CH"); }, 20000));
    SetRange(At("2026-11-15 00:00:00"), At("2026-11-15 23:59:59"));
    ClickSearch();
    EXPECT_EQ(ShownPage(), MessagePage);
    EXPECT_EQ(Message(), "There is no available results.");
    QTest::mouseClick(Child<QPushButton>("pBackupBtn"), Qt::LeftButton);
    EXPECT_EQ(LastNotice(), "No log to backup.");
    Page()->OnSetErrorMsgToView(ErrorMsg::SearchFailed);
    EXPECT_EQ(Message(), "Search Failed!");

    QTest::mouseClick(Child<QRadioButton>("m_pClient"), Qt::LeftButton);
    StoreClientRows(3, At("2026-11-04 00:00:00"), RootID());
    SetRange(At("2026-11-04 00:00:00"), At("2026-11-04 23:59:59"));
    ClickSearch();
    EXPECT_EQ(ShownPage(), ClientTablePage);
    ClearNotice();
    Page()->OnSetErrorMsgToView(ErrorMsg::TooManyResults);
    EXPECT_EQ(ShownPage(), ClientTablePage);
    EXPECT_EQ(LastNotice(), "Only the first 90000 records are shown.");
    Page()->OnSetErrorMsgToView(ErrorMsg::MemoryShort);
    EXPECT_EQ(Message(), "System resource not enough, search is stopped!");
    ClearNotice();
    QTest::mouseClick(Child<QPushButton>("pBackupBtn"), Qt::LeftButton);
    EXPECT_EQ(LastNotice(), "No log to backup.") << "the message page hides the rows";
}

// A search whose thread still runs is dropped: its table is emptied, no
// wait dialog, no operation log row.
TEST_F(LocalLogWidgetTest, SearchWhileItsThreadRunsIsDropped)
{
    const QDateTime from = At("2026-11-05 00:00:00");
    StoreClientRows(10, from, RootID());
    CLogSearchThread& thread = Page()->ClientThread();
    thread.SetSearchCondition(from.toSecsSinceEpoch(), from.toSecsSinceEpoch() + 86399, {RootID()});
    // Not started by the page: its batch is refused and the thread waits.
    ASSERT_TRUE(thread.StartSearch());
    const int searches = LogRows(1300);
    SetRange(from, from.addSecs(86399));
    ClickSearch();
    EXPECT_EQ(ClientTable()->TopLevelItemCount(), 0);
    EXPECT_EQ(LogRows(1300), searches);
    EXPECT_TRUE(thread.isRunning());
    thread.StopSearch();
    thread.wait();
    QApplication::processEvents();
    QApplication::processEvents();
}

// Export: the path rule, the file equal to what the writer makes of the
// shown rows in the view's order (latest first), an unwritable folder, and a
// failure while writing, which keeps the earlier file.
TEST_F(LocalLogWidgetTest, BackupOutcomes)
{
    const QDateTime from = At("2026-11-06 00:00:00");
    StoreClientRows(300, from, RootID());
    SetRange(from, from.addSecs(86399));
    ClickSearch();
    ASSERT_EQ(ClientTable()->TopLevelItemCount(), 300);
    ClientTable()->GetTreeView()->SetDescendingOrder(0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    UiDataController::CInformationMgr* notices = UiDataController::CInformationMgr::Instance();
    auto backup = [notices](const QString& path) {
        ClearNotice();
        const int events = notices->GetEvents().size();
        WhenShown<CLogBackup>([path](CLogBackup* dialog) {
            dialog->GetPathBox()->setEditText(path);
            QTest::mouseClick(dialog->GetConfirmBtn(), Qt::LeftButton);
        });
        QTest::mouseClick(Child<QPushButton>("pBackupBtn"), Qt::LeftButton);
        const QString told = LastNotice();
        // Every answer joins the event list, where the next notice does not replace it.
        EXPECT_EQ(notices->GetEvents().mid(events), QStringList{told});
        return told;
    };
    const int backups = LogRows(1400);
    EXPECT_EQ(backup(dir.filePath("logs")), "Backup successful.");
    QFile file(dir.filePath("logs.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    WriteLogBackup(expected, LogFileKind::Client,
                   CopyBackupRows(*ClientTable()->GetTreeView()->GetModelNoPageInfo(), true));
    EXPECT_EQ(written, expected.data());
    const QByteArray first = from.toString("yyyy-MM-dd HH:mm:ss").toUtf8();
    const QByteArray last = from.addSecs(2 * 299).toString("yyyy-MM-dd HH:mm:ss").toUtf8();
    ASSERT_TRUE(written.contains(first) && written.contains(last));
    EXPECT_LT(written.indexOf(last), written.indexOf(first));
    EXPECT_TRUE(written.contains("a &amp; &lt;b&gt;"));
    EXPECT_EQ(LogRows(1400), backups + 1);

    EXPECT_EQ(backup(dir.filePath("missing/logs.xml")),
              "Open file failed! File: " + dir.filePath("missing/logs.xml") +
                  " (No such file or directory). Check the disk and the rights on the file and its folder, then "
                  "back up again.");
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/logs.xml")));

    // A folder names no file: the dialog refuses it and nothing is written.
    for (const QString& folder : {dir.path(), dir.path() + "/"}) {
        ClearNotice();
        QString refusal;
        WhenShown<CLogBackup>([folder, &refusal](CLogBackup* dialog) {
            dialog->GetPathBox()->setEditText(folder);
            QTest::mouseClick(dialog->GetConfirmBtn(), Qt::LeftButton);
            refusal = dialog->isVisible() ? QToolTip::text() : QString("<accepted>");
            dialog->reject();
        });
        QTest::mouseClick(Child<QPushButton>("pBackupBtn"), Qt::LeftButton);
        EXPECT_EQ(refusal, "The file path names a folder: add the name of the backup file.") << folder.toStdString();
        EXPECT_EQ(LastNotice(), "") << folder.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"logs.xml"});
    }

    // A full volume, over the earlier backup: told with the cause and what to do.
    {
        testsupport::CRefusingVolume full(dir.path().toStdString(), ZUT_FAULT_FULL, 0);
        EXPECT_EQ(
            backup(dir.filePath("logs.xml")),
            "Backup failed: no space left on the device; the earlier file is kept. File: " + dir.filePath("logs.xml") +
                ". The volume holding it is full (0 bytes free). Free space on it, then back up again.");
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written) << "the earlier file is kept";
    file.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"logs.xml"});
    // An alarm's notice next takes the corner; the refusal stays the list's last event.
    const QString refusal = LastNotice();
    notices->ShowInformationAtScreenRightBottom("Motion Detection Alarm Start", nullptr, false);
    EXPECT_EQ(LastNotice(), "Motion Detection Alarm Start");
    EXPECT_EQ(notices->GetEvents().last(), refusal);

    // A file size limit fails the writes as a full disk does.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 8192;
    orka6300::GetLocalDataHolder()->GetLocalLog()->Flush();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString failed = backup(dir.filePath("logs.xml"));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(failed, "Backup failed: the file could not be written; the earlier file is kept. File: " +
                          dir.filePath("logs.xml") +
                          " (File too large). Check the disk and the rights on the file and its folder, then back up "
                          "again.");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written) << "the earlier file is kept";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"logs.xml"});
    EXPECT_EQ(LogRows(1400), backups + 1) << "a backup not made writes no operation row";
}

// The filter bar: shown by "Log Filter", hidden and shown by its bar; a
// keyword filters the shown rows.
TEST_F(LocalLogWidgetTest, FilterBar)
{
    auto* bar = Child<CFilterFrame>("pFilterFrame");
    EXPECT_FALSE(bar->isVisible());
    QTest::mouseClick(Child<QPushButton>("pFilterBtn"), Qt::LeftButton);
    EXPECT_TRUE(bar->isVisible());
    QTest::mouseClick(Child<QPushButton>("pShowHideBtn"), Qt::LeftButton);
    EXPECT_FALSE(bar->isVisible());
    QTest::mouseClick(Child<QPushButton>("pShowHideBtn"), Qt::LeftButton);
    EXPECT_TRUE(bar->isVisible());
}

// A clip row of the real page opens the local video player.
TEST_F(LocalLogWidgetTest, AClipRowOpensThePlayer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString clip = dir.filePath("clip.mp4");
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a real clip");
    file.close();
    orka6300::CameraStruct camera;
    camera.cameraID = 5;
    camera.cameraName = "Camera 05";
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    // The clip enters the file index; an operation row names it, as a saved clip's row does.
    ASSERT_TRUE(Controller()->WriteVideoLog(808, now, camera, clip.toStdString(), std::string(), now - 10, now));
    orka6300::VideoFileInfo video;
    ASSERT_TRUE(Controller()->GetLocalFile()->GetVideoFileByPath(video, clip.toStdString()));
    orka6300::CLocalLog* store = orka6300::GetLocalDataHolder()->GetLocalLog();
    ASSERT_TRUE(store->InsertOperationLog(
        COperationLogRecord(-1, 808, now, "NVR", 0, "Lobby", "Camera 05", 0, 5, "root", RootID(), video.ID, -1)));
    store->Flush();
    Page()->OnUserLogin();
    ClickSearch();
    OrkaGUIToolkit::CFilterTreeView* view = ClientTable()->GetTreeView();
    QModelIndex cell;
    for (int row = 0; row < view->model()->rowCount() && !cell.isValid(); ++row)
        if (view->model()->index(row, 9).data(ClipFileIdRole).isValid() &&
            view->model()->index(row, 9).data(ClipFileIdRole).toUInt() != 4294967295u)
            cell = view->model()->index(row, 9);
    ASSERT_TRUE(cell.isValid());
    view->scrollTo(cell);
    const auto buttons = OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::ButtonRects(view->visualRect(cell), cell);
    ASSERT_FALSE(buttons.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, buttons.first().second.center());
    CBasePlayWnd* player = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* found = qobject_cast<CBasePlayWnd*>(widget))
            if (found->isVisible())
                player = found;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->FilePath(), clip.toStdString());
    player->close();
}

// The File menu's "Open Log File" shows the one viewer under the window the
// menu belongs to, kept when closed; a user switch closes it.
TEST_F(LocalLogWidgetTest, TheFileMenuOpensTheOneViewer)
{
    QWidget window;
    window.show();
    Orka6300::CFileMenu menu(&window);
    QAction* open = nullptr;
    for (QAction* action : menu.actions())
        if (action->text() == "Open Log File")
            open = action;
    ASSERT_NE(open, nullptr);
    open->trigger();
    LoadLogFile* viewer = LoadLogFile::Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->parentWidget(), &window);
    viewer->close();
    open->trigger();
    EXPECT_EQ(LoadLogFile::Viewer(), viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(Orka6300::CSystemMenu::PreviousUserWindowClasses().contains("LoadLogFile"));
    EXPECT_TRUE(viewer->inherits("LoadLogFile"));
    viewer->close();
}
