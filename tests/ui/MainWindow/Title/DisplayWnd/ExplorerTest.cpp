// The snapshot and clip explorers on the demo installation (logic layer,
// encoding-device plug-in, data controller, the shared group model) over
// pictures and clips entered into the Local index, driven offscreen as an
// operator would: the span and tree choices, tips, paging, double clicks,
// remove, save as (one file, several, declined overwrite, a failed copy, a
// cancel part-way, with the operation log only for files copied),
// the backup right of every camera, the mail limit and question, printing,
// and what the live view and playback paths save, found and opened again.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextTable>
#include <QTimer>
#include <gtest/gtest.h>

#include "Base/TimeUtil.h"
#include "tests/ui/ClientLook.h"
#include "tests/ui/SideColumn.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Core/PicDataModel.h"
#include "OrkaGUIToolkit/PicLabelList.h"
#include "OrkaGUIToolkit/SnapShotDialog.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/GroupModels.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/Models/GroupMgr.h"
#include "UiDataController/Widgets/ExpandTreeView.h"
#include "UiDataController/Widgets/SendEmailDlg.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalFile.h"
#include "logical/Local/LocalLog.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/WhenShown.h"
#include "tests/support/ClientControllerFixture.h"
#include "tests/support/NoticeTestSupport.h"
#include "tests/support/RecordedClip.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "ui/MainWindow/Title/DisplayWnd/BasePlayWnd.h"
#include "ui/MainWindow/Title/DisplayWnd/CopyFileThread.h"
#include "ui/MainWindow/Title/DisplayWnd/Explorer.h"
#include "ui/MainWindow/Title/DisplayWnd/MutiPrintDialog.h"
#include "ui/MainWindow/Title/DisplayWnd/SnapShotDisplayWnd/SnapShotDisplayPicture.h"
#include "ui/MainWindow/Title/DisplayWnd/VedioDisplayWnd/VedioDisplay.h"
#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"

using OrkaGUIToolkit::CPicLabelList;

namespace {

// Drives the snapshot and clip explorers against one client session that the whole suite shares. A
// typical test enters rows into the Local index, opens an explorer, picks a tree row and a time
// span, searches, and then acts on the listed labels by file name. Results are read back from
// notices, from the disk and from the OperationLog table. Index rows mostly stay from one test to
// the next, so the tests with fixed dates keep to different months. A modal dialog blocks the
// click that opens it, so its answer is always set up before that click.
const char kRootPassword[] = "Root.Pass1";
const char kOperatorPassword[] = "Oper.Pass1";

// What is too slow to build for each test: the running client session and one recorded clip. It
// lives from SetUpTestSuite() to TearDownTestSuite().
struct Suite
{
    CClientControllerSession session;
    std::unique_ptr<TestSupport::CRecordedClip> clip;
    QTemporaryDir files;
};
// Returns a reference to the pointer, so that set-up can assign it and tear-down can reset it to
// null. It is null outside the suite's life.
Suite*& TheSuite()
{
    static Suite* suite = nullptr;
    return suite;
}

// The text is read as local time; another layout than the one given yields an invalid QDateTime.
QDateTime At(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd hh:mm:ss"); }

// Answers the next file dialog with the path, as typed into its name field.
void ChooseInFileDialog(const QString& path)
{
    // The dialog lists its folder on a thread of its own and, once listed,
    // selects the start file, which a folder choice refuses; and selectFile()
    // leaves the name field alone while it has the focus. The answer drops
    // the selection, writes the name field and is given again until the
    // dialog takes it.
    WhenShown<QFileDialog>([path](QFileDialog* dialog) {
        // The first try comes at once and each later one 10 ms after the last, about ten seconds
        // in all. The loop ends early when the dialog has accepted and is no longer visible.
        for (int attempt = 0; attempt < 1000 && dialog->isVisible(); ++attempt) {
            if (attempt > 0)
                QTest::qWait(10);
            for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
                if (view->selectionModel() != nullptr)
                    view->selectionModel()->clearSelection();
            // The name Qt's own file dialog gives its name field. A native dialog would have no
            // such child.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(path);
            // accept() is protected in QFileDialog but public in QDialog. As it is virtual, the
            // call through the base still runs the file dialog's own checks.
            static_cast<QDialog*>(dialog)->accept();
        }
    });
}

orka6300::ILocalFile* Index() { return orka6300::GetLocalDataHolder()->GetLocalFile(); }

int Camera(const char* group, int channel) { return CameraInGroup(group, channel); }

// The log is flushed first, because the count reads the database directly and would miss entries
// still waiting to be written. Tests compare two counts and never rely on an absolute one, as the
// rows of earlier tests remain.
int OperationLogs(int type)
{
    orka6300::GetLocalDataHolder()->GetLocalLog()->Flush();
    return std::stoi(assembly::QueryLocal("SELECT COUNT(*) FROM OperationLog WHERE LogType = " + std::to_string(type)));
}

class ExplorerTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // Before the stores open: a test may plan a volume that refuses.
        testsupport::InstallFaultVfs();
        TheSuite() = new Suite;
        Suite& s = *TheSuite();
        // Recorded before the logic starts: the recording resets the simulated network.
        s.clip = std::make_unique<TestSupport::CRecordedClip>(false, 2000);
        ASSERT_NO_FATAL_FAILURE(s.session.Start());
        // The first user, whom SetUp() logs in before each test.
        ASSERT_NE(EnsureClientUser("root", kRootPassword, 0), nullptr);
        // The cameras arrive after the session has started. Tests look them up by group name and
        // channel, so all ten must be there before the first one runs.
        ASSERT_TRUE(assembly::WaitFor([] { return orka6300::GetGroupManager()->GetCameraCount() >= 10; }, 20000));
    }

    static void TearDownTestSuite()
    {
        // Null when set-up failed before the suite object was made; then there is nothing to take
        // down.
        Suite* s = TheSuite();
        if (s == nullptr)
            return;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                widget->close();
        // The File menu's explorers have no parent here.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->inherits("CExplorer"))
                delete widget;
        // The order matters: the explorers, whose trees show the group manager's model, are gone
        // by now, and the session below is stopped only after the manager.
        CGroupMgr::DeleteInstance();
        s->session.Stop();
        delete s;
        TheSuite() = nullptr;
    }

protected:
    void SetUp() override
    {
        ASSERT_NE(TheSuite(), nullptr);
        // Logged in again for each test, since BackupRightOfEveryCamera leaves the operator logged
        // in.
        ASSERT_TRUE(::GetConfigManager()->GetUserConfig()->Login("root", kRootPassword));
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("out"));
        // The data controller's refusals go to the session's sink, the
        // display controls' notices to the notice window.
        UiDataController::CInformationMgr::Instance();
        UiDataController::InstallInformationSink(&TheSuite()->session.m_sink);
        // Drops a notice left by the test before, which LastNotice() would otherwise still return.
        ClearNotice();
        // The IDs are given out by the running system, so they are looked up and not written into
        // the tests.
        m_entrance = Camera("IPCam-Entrance", 1);
        m_yard = Camera("IPCam-Yard", 1);
        ASSERT_GT(m_entrance, 0);
        ASSERT_GT(m_yard, 0);
    }

    void TearDown() override
    {
        // The explorer goes first, with whatever it owns. The loop then closes dialogs that are
        // still open, as after a test that ended early.
        m_explorer.reset();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(widget) != nullptr && widget->isVisible())
                widget->close();
        QApplication::processEvents();
    }

    // A JPEG of `bytes` bytes or more in the test folder.
    QString Picture(const QString& name, int bytes = 0)
    {
        const QString path = m_dir.filePath(name);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        EXPECT_TRUE(image.save(path, "JPG"));
        // resize() sets the exact length: it cuts a longer file and pads a shorter one with zeros.
        // The mail limit test depends on this for its sums. With 0 the picture keeps its natural
        // size.
        if (bytes > 0) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadWrite));
            file.resize(bytes);
        }
        return path;
    }

    // Enters a row only; the file need not exist, and some tests use that to list a missing
    // picture. The size is whatever the caller claims, not the file's. TearDown() does not delete
    // the row, so a new test needs a span of time no other test uses. Returns the row's ID, or -1
    // if the entry failed.
    int AddPicture(int camera, const QString& path, const char* time, int sizeKB = 4)
    {
        int id = -1;
        EXPECT_TRUE(Index()->AddPictureFile(camera, QFileInfo(path).fileName().toStdString(), path.toStdString(),
                                            At(time).toSecsSinceEpoch(), sizeKB, &id));
        return id;
    }

    // As AddPicture(), for a clip that covers the ten seconds up to the given time. Its thumbnail
    // is entered as the file of the same name with .jpg, whether or not there is one.
    int AddClip(int camera, const QString& path, const char* time, int sizeKB = 5)
    {
        const std::int64_t t = At(time).toSecsSinceEpoch();
        int id = -1;
        EXPECT_TRUE(Index()->AddVideoFile(camera, QFileInfo(path).fileName().toStdString(), path.toStdString(),
                                          QString(path).replace(".mp4", ".jpg").toStdString(), t, t - 10, t, sizeKB,
                                          &id));
        return id;
    }

    // Replaces the explorer of an earlier call, so pointers obtained through Child(), Control() or
    // List() before it are no longer valid. The new explorer is built before the old one is
    // destroyed.
    template <class Explorer>
    void Open()
    {
        m_explorer = std::make_unique<Explorer>();
        m_explorer->show();
        QApplication::processEvents();
    }

    // Finds a widget by its object name. A wrong name or type is reported with that name, and null
    // is returned.
    template <class T>
    T* Child(const char* name) const
    {
        T* child = m_explorer->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    CBaseDisplayCtrl* Control() const { return m_explorer->GetDisplayCtrl(); }
    CPicLabelList* List() const { return Control()->GetPicList(); }

    // The tree shows this same model, so an index taken from it can be handed straight to the
    // tree.
    static UiDataController::CIGroupManagerModel* Groups() { return GetGroupMgr()->GetEncodeGroupMgrModel(); }

    // Gives an invalid index for an unknown group, which Choose() then reports.
    static QModelIndex GroupRow(const char* name)
    {
        auto group = orka6300::GetGroupManager()->FindGroupByName(name);
        return group ? Groups()->GetGroupIndexByGroupID(group->GetID()) : QModelIndex();
    }

    // Looks through the rows below the group for the one whose CameraIDRole holds the ID; invalid
    // when none does.
    static QModelIndex CameraRow(const char* group, int camera)
    {
        const QModelIndex parent = GroupRow(group);
        for (int row = 0; row < Groups()->rowCount(parent); ++row) {
            const QModelIndex index = Groups()->index(row, 0, parent);
            if (index.data(UiDataController::CameraIDRole).toInt() == camera)
                return index;
        }
        return QModelIndex();
    }

    // Sets the tree's current row, which the next search reads; it does not search by itself. An
    // invalid index is a fatal failure, but one that leaves only this helper and not the calling
    // test.
    void Choose(const QModelIndex& index)
    {
        ASSERT_TRUE(index.isValid());
        Child<CTreeViewWidget>("m_pGroupTreeViewWidget")->SetCurrentIndex(index);
    }

    // Searches with the row chosen before. The notice is cleared just ahead of the click, so
    // LastNotice() afterwards belongs to this search and is empty if it was accepted.
    void Search(const char* start, const char* stop)
    {
        Child<QDateTimeEdit>("m_pEditStartDateTime")->setDateTime(At(start));
        Child<QDateTimeEdit>("m_pEditStopDateTime")->setDateTime(At(stop));
        ClearNotice();
        QTest::mouseClick(Child<QPushButton>("m_pSearchBtn"), Qt::LeftButton);
    }

    // The file names of the listed labels, in list order.
    QStringList Listed() const
    {
        QStringList names;
        // IDs without an item in the model are passed over.
        for (unsigned id : Control()->GetPicIDs())
            if (Control()->GetPicModel()->HasItem(id))
                names << Control()->GetPicModel()->GetItem(id).GetData(CBaseDisplayCtrl::FileNameRole).toString();
        return names;
    }

    // Returns the first label with this file name, so names must be unique within a listing.
    // kNoPic means that none has it.
    unsigned LabelOf(const QString& name) const
    {
        for (unsigned id : Control()->GetPicIDs())
            if (Control()->GetPicModel()->GetItem(id).GetData(CBaseDisplayCtrl::FileNameRole).toString() == name)
                return id;
        return CPicLabelList::kNoPic;
    }

    // Makes exactly these names the selection, starting from none. Several are selected through
    // the list; a single one is selected by a real mouse click, after the selection made in code
    // has been dropped again.
    void Select(const QStringList& names)
    {
        List()->SetNoSelectedPic();
        for (const QString& name : names) {
            const unsigned id = LabelOf(name);
            ASSERT_NE(id, CPicLabelList::kNoPic) << name.toStdString();
            List()->SetPicSelected(id);
            QWidget* label = List()->GetPicLabel(id);
            ASSERT_NE(label, nullptr);
            // A Ctrl click on a selected label would drop it; select by click only the first.
            if (names.size() == 1) {
                List()->SetNoSelectedPic();
                QTest::mouseClick(label, Qt::LeftButton);
            }
        }
    }

    void Click(const char* button) { QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton); }

    QString Out(const QString& name) const { return m_dir.filePath("out/" + name); }
    QString OutDir() const { return m_dir.filePath("out"); }

    // One folder for each test, removed with the fixture. The index rows that point into it stay
    // behind.
    QTemporaryDir m_dir;
    std::unique_ptr<CExplorer> m_explorer;
    int m_entrance = -1;
    int m_yard = -1;
};

// In the client's look both explorers' trees show the demo's group and
// camera names whole (the zero channel's the longest).
TEST_F(ExplorerTest, TheTreeShowsTheNamesWhole)
{
    clientlook::StyleScope style;
    for (bool clips : {false, true}) {
        SCOPED_TRACE(clips ? "clips" : "snapshots");
        if (clips)
            Open<CVedioExplorer>();
        else
            Open<CSnapShotExplorer>();
        // Collapsed rows are not laid out, so the tree is expanded and its events are handled
        // before the names are measured.
        OrkaGUIToolkit::CTreeView* tree = Child<CTreeViewWidget>("m_pGroupTreeViewWidget")->GetView();
        tree->expandAll();
        QApplication::processEvents();
        // Guards the check below: were the recorder's rows missing, the longest names would not be
        // in the tree and the test would pass on the short ones.
        ASSERT_GT(tree->model()->rowCount(GroupRow("Recorder-8CH")), 8);
        // The cut names are joined and compared with nothing, so a failure prints which ones they
        // are.
        EXPECT_EQ(sidecolumn::CutNames(tree).join("; ").toStdString(), "");
    }
}

TEST_F(ExplorerTest, SpanAndTreeChoices)
{
    const QString a = Picture("e1.jpg"), b = Picture("e2.jpg"), c = Picture("y1.jpg");
    AddPicture(m_entrance, a, "2026-01-10 08:00:00");
    AddPicture(m_entrance, b, "2026-02-10 08:00:00");
    AddPicture(m_yard, c, "2026-01-20 12:00:00");

    Open<CSnapShotExplorer>();
    EXPECT_EQ(Child<QLabel>("m_plabelName")->text(), QStringLiteral("Local Snapshot Files"));
    EXPECT_TRUE(Listed().isEmpty()) << "nothing is listed before a search";
    EXPECT_EQ(Child<QDateTimeEdit>("m_pEditStopDateTime")->time(), QTime(23, 59, 59));
    // The span opens on the last day, so that a first search is taken.
    const QDate today = QDateTime::fromSecsSinceEpoch(Base::TimeUtil::Now()).date();
    EXPECT_EQ(Child<QDateTimeEdit>("m_pEditStartDateTime")->dateTime(), QDateTime(today, QTime(0, 0)));
    EXPECT_EQ(Child<QDateTimeEdit>("m_pEditStopDateTime")->date(), today);
    Choose(CameraRow("IPCam-Entrance", m_entrance));
    ClearNotice();
    Click("m_pSearchBtn");
    EXPECT_EQ(LastNotice(), QString()) << "the first search as opened is not refused";
    EXPECT_TRUE(Child<QPushButton>("m_pPrintBtn")->isVisible());
    EXPECT_EQ(m_explorer->windowTitle().isEmpty(), false);

    // The cases run in order on one explorer. A refused search leaves the list as it was: the two
    // refused spans still show e1.jpg from "start equal to stop". Both ends of a span count as
    // inside it, and a month runs to the same day and time of the next: from 2026-01-10 08:00:00
    // up to 2026-02-10 08:00:00 is taken, one second more is not.
    const struct
    {
        const char* what;
        // The row is looked up when the table is built and stays usable only while the group model
        // does not change.
        QModelIndex row;
        const char* start;
        const char* stop;
        QStringList listed;
        const char* notice;
    } cases[] = {
        {"a camera row",
         CameraRow("IPCam-Entrance", m_entrance),
         "2026-01-10 08:00:00",
         "2026-02-10 08:00:00",
         {"e1.jpg", "e2.jpg"},
         ""},
        {"start equal to stop",
         CameraRow("IPCam-Entrance", m_entrance),
         "2026-01-10 08:00:00",
         "2026-01-10 08:00:00",
         {"e1.jpg"},
         ""},
        {"one second over a month",
         CameraRow("IPCam-Entrance", m_entrance),
         "2026-01-10 08:00:00",
         "2026-02-10 08:00:01",
         {"e1.jpg"},
         "Only support the snapshot query within one month period."},
        {"start after stop",
         CameraRow("IPCam-Entrance", m_entrance),
         "2026-01-10 08:00:01",
         "2026-01-10 08:00:00",
         {"e1.jpg"},
         "The start time should be earlier than  end time."},
        {"the other camera's group",
         GroupRow("IPCam-Yard"),
         "2026-01-01 00:00:00",
         "2026-01-31 00:00:00",
         {"y1.jpg"},
         ""},
        {"a group without files in the span",
         GroupRow("Recorder-8CH"),
         "2026-01-01 00:00:00",
         "2026-01-31 00:00:00",
         {},
         ""},
    };
    // For the yard's group the span also covers e1.jpg of 10 January, so finding y1.jpg alone
    // shows that the chosen row narrows the result.
    for (const auto& c : cases) {
        Choose(c.row);
        Search(c.start, c.stop);
        EXPECT_EQ(Listed(), c.listed) << c.what;
        EXPECT_EQ(LastNotice(), QString(c.notice)) << c.what;
    }

    // Without a current row the search is refused; the clip explorer's text has no full stop.
    Child<CTreeViewWidget>("m_pGroupTreeViewWidget")->SetCurrentIndex(QModelIndex());
    Search("2026-01-01 00:00:00", "2026-01-31 00:00:00");
    EXPECT_EQ(LastNotice(), QStringLiteral("No group or camera is selected."));
    // A new explorer takes the place of the snapshot one, so everything after this line is about
    // clips.
    Open<CVedioExplorer>();
    EXPECT_FALSE(Child<QPushButton>("m_pPrintBtn")->isVisible()) << "clips are not printed";
    Child<CTreeViewWidget>("m_pGroupTreeViewWidget")->SetCurrentIndex(QModelIndex());
    Search("2026-01-01 00:00:00", "2026-01-31 00:00:00");
    EXPECT_EQ(LastNotice(), QStringLiteral("No group or camera is selected"));
}

TEST_F(ExplorerTest, TipsPagingAndDoubleClicks)
{
    // Nine pictures, one for each of the first nine days of March, as the date text has room for a
    // single digit. The first is entered with a size of 0 KB, the others with 7.
    for (int i = 0; i < 9; ++i)
        AddPicture(m_entrance, Picture(QStringLiteral("p%1.jpg").arg(i)),
                   QStringLiteral("2026-03-0%1 10:00:00").arg(i + 1).toLatin1().constData(), i == 0 ? 0 : 7);
    // A row whose file was never made; it is listed like the rest, which brings the count to ten.
    const int goneRow = AddPicture(m_entrance, m_dir.filePath("gone.jpg"), "2026-03-09 12:00:00");
    ASSERT_GT(goneRow, 0);

    Open<CSnapShotExplorer>();
    m_explorer->resize(930, 615);
    Choose(CameraRow("IPCam-Entrance", m_entrance));
    Search("2026-03-01 00:00:00", "2026-03-31 00:00:00");
    ASSERT_EQ(Listed().size(), 10);
    const unsigned first = LabelOf("p0.jpg");
    // A recorded size of 0 KB is shown as 1, so that no picture appears to be empty.
    EXPECT_EQ(List()->GetPicTip(first), QStringLiteral("Name: p0.jpg\nPath: %1\nSize(KB):1\nCreate Time: "
                                                       "2026-03-01 10:00:00")
                                            .arg(m_dir.filePath("p0.jpg")));
    EXPECT_TRUE(List()->GetPicTip(LabelOf("p1.jpg")).contains("\nSize(KB):7\n"));

    // The page bar follows the list and moves it.
    auto* pages = Child<OrkaGUIToolkit::CPageInfo>("pPageInfo");
    // How many pages there are depends on how many labels fit the window, so the number is read
    // and not assumed. With one page there is nothing to turn to.
    const unsigned count = List()->GetPageCount();
    EXPECT_EQ(pages->GetPageCount(), count);
    EXPECT_EQ(pages->GetSelectedPage(), 1u);
    if (count > 1) {
        emit pages->SignalShowPage(count);
        EXPECT_EQ(List()->GetCurrentPage(), count);
        emit pages->SignalShowPage(1);
    }

    // A picture opens in the viewer, with its operation log row.
    const int viewed = OperationLogs(900);
    QTest::mouseDClick(List()->GetPicLabel(LabelOf("p2.jpg")), Qt::LeftButton);
    // Valid only because Open() made a snapshot explorer; the clip explorer has a control of
    // another type.
    auto* display = static_cast<CSnapShotDisplayPicture*>(Control());
    ASSERT_NE(display->GetSnapShotDialog(), nullptr);
    EXPECT_TRUE(display->GetSnapShotDialog()->isVisible());
    EXPECT_EQ(OperationLogs(900), viewed + 1);

    // One whose file is gone gets the notice and no log row.
    emit List()->SignalLabelDbClicked(LabelOf("gone.jpg"));
    EXPECT_EQ(LastNotice(), QStringLiteral("Snapshot File does not exist."));
    EXPECT_EQ(OperationLogs(900), viewed + 1);
}

TEST_F(ExplorerTest, ClipsTipsAndDoubleClicks)
{
    const QString clip = QString::fromStdString(TheSuite()->clip->path);
    ASSERT_FALSE(clip.isEmpty());
    const QString noPicture = m_dir.filePath("nopic.mp4");
    // A copy under another name with no .jpg beside it, to list a clip without a thumbnail.
    QFile::copy(clip, noPicture);
    const int played = AddClip(m_yard, clip, "2026-04-02 10:00:00", 5);
    AddClip(m_yard, noPicture, "2026-04-02 11:00:00", 1536);
    const int deleted = AddClip(m_yard, m_dir.filePath("deleted.mp4"), "2026-04-02 12:00:00");

    Open<CVedioExplorer>();
    EXPECT_EQ(Child<QLabel>("m_plabelName")->text(), QStringLiteral("Local Clip Files"));
    Choose(GroupRow("IPCam-Yard"));
    Search("2026-04-01 00:00:00", "2026-04-03 00:00:00");
    ASSERT_EQ(Listed().size(), 3);
    // The thumbnail is the picture beside the clip; one without still has its label.
    EXPECT_EQ(List()->GetPicPath(LabelOf("nopic.mp4")), m_dir.filePath("nopic.jpg"));
    // 5 KB is about 0.005 MB; the tip shows 0.01 and not 0.00. The other clip's 1536 KB are 1.5
    // MB, written with two decimals.
    EXPECT_TRUE(List()->GetPicTip(LabelOf(QFileInfo(clip).fileName())).contains("\nSize(MB):0.01\n"));
    EXPECT_TRUE(List()->GetPicTip(LabelOf("nopic.mp4")).contains("\nSize(MB):1.50\n"));

    // The row is deleted after the search, so the label is still listed while neither row nor file
    // exists.
    ASSERT_TRUE(Index()->DeleteVideoFile(deleted));
    emit List()->SignalLabelDbClicked(LabelOf("deleted.mp4"));
    EXPECT_EQ(LastNotice(), m_dir.filePath("deleted.mp4") + QStringLiteral(" is not exist."));
    auto* display = static_cast<CVedioDisplay*>(Control());
    // The player is made only when a clip is really opened, so a refused one leaves it null.
    EXPECT_EQ(display->GetPlayWnd(), nullptr);

    QTest::mouseDClick(List()->GetPicLabel(LabelOf(QFileInfo(clip).fileName())), Qt::LeftButton);
    ASSERT_NE(display->GetPlayWnd(), nullptr);
    EXPECT_TRUE(display->GetPlayWnd()->isVisible());
    // The player is given the clip's own camera, although a group was chosen in the tree.
    EXPECT_EQ(display->GetPlayWnd()->CameraID(), static_cast<std::uint32_t>(m_yard));
    EXPECT_GT(played, 0);
    display->GetPlayWnd()->close();
}

TEST_F(ExplorerTest, RemoveDeletesRowsOnlyAndSelectsTheNext)
{
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        paths << Picture(QStringLiteral("r%1.jpg").arg(i));
        AddPicture(m_entrance, paths.last(), QStringLiteral("2026-05-0%1 10:00:00").arg(i + 1).toLatin1().constData());
    }
    Open<CSnapShotExplorer>();
    Choose(CameraRow("IPCam-Entrance", m_entrance));
    Search("2026-05-01 00:00:00", "2026-05-30 00:00:00");
    ASSERT_EQ(Listed(), QStringList({"r0.jpg", "r1.jpg", "r2.jpg", "r3.jpg"}));

    ClearNotice();
    Click("m_pBtnRemove");
    EXPECT_EQ(LastNotice(), QStringLiteral("Please choose a picture."));

    Select({"r1.jpg"});
    {
        // The script answers the question in advance, 0 to decline and 1 to confirm, and records
        // what was asked.
        OrkaGUIToolkit::CWarningDlgScript declined({0});
        Click("m_pBtnRemove");
        ASSERT_EQ(declined.Asked().size(), 1);
        EXPECT_EQ(declined.Asked()[0].second, QStringLiteral("Are you sure you want to delete selected files?"));
    }
    EXPECT_EQ(Listed().size(), 4);
    {
        OrkaGUIToolkit::CWarningDlgScript confirmed({1});
        Click("m_pBtnRemove");
    }
    EXPECT_EQ(Listed(), QStringList({"r0.jpg", "r2.jpg", "r3.jpg"}));
    CPicLabelList* list = List();
    // r1 was removed, so the selection moves on to r2, which took its place in the list.
    EXPECT_TRUE(list->IsPicSelected(LabelOf("r2.jpg"))) << "the label after the removed one";
    // The last one removed: the first label is chosen.
    Select({"r3.jpg"});
    {
        OrkaGUIToolkit::CWarningDlgScript confirmed({1});
        Click("m_pBtnRemove");
    }
    EXPECT_TRUE(list->IsPicSelected(LabelOf("r0.jpg")));
    for (const QString& path : paths)
        EXPECT_TRUE(QFile::exists(path)) << "files stay on disk";

    // A delete the index refuses (a read-only store) leaves the picture listed and tells why.
    Select({"r2.jpg"});
    {
        // The index itself and its write-ahead log are both made to refuse, because in that mode
        // SQLite writes a change to the log first.
        testsupport::CRefusingVolume volume(assembly::ProgramDir() + "Local", ZUT_FAULT_READ_ONLY);
        volume.Add(assembly::ProgramDir() + "Local-wal", ZUT_FAULT_READ_ONLY);
        OrkaGUIToolkit::CWarningDlgScript confirmed({1});
        ClearNotice();
        Click("m_pBtnRemove");
    }
    EXPECT_EQ(Listed(), QStringList({"r0.jpg", "r2.jpg"}));
    EXPECT_TRUE(LastNotice().startsWith("Files could not be deleted: the index cannot be written:"))
        << LastNotice().toStdString();
    EXPECT_TRUE(LastNotice().contains("Its folder is on a read-only volume.")) << LastNotice().toStdString();

    // Searching again reads the index and not the labels: r1 and r3 are gone from it, while r2,
    // whose delete was refused, is still there.
    Search("2026-05-01 00:00:00", "2026-05-30 00:00:00");
    EXPECT_EQ(Listed(), QStringList({"r0.jpg", "r2.jpg"}));
}

TEST_F(ExplorerTest, SaveAsOneAndSeveral)
{
    const QString a = Picture("s1.jpg"), b = Picture("s2.jpg");
    AddPicture(m_entrance, a, "2026-06-01 10:00:00");
    AddPicture(m_entrance, b, "2026-06-02 10:00:00");
    Open<CSnapShotExplorer>();
    Choose(CameraRow("IPCam-Entrance", m_entrance));
    Search("2026-06-01 00:00:00", "2026-06-30 00:00:00");
    ASSERT_EQ(Listed().size(), 2);
    // The later counts are relative to this one.
    const int saved = OperationLogs(1100);

    // One file to a name without suffix gets ".jpg".
    Select({"s1.jpg"});
    // The answer has to be waiting before the click, because the click returns only when the
    // dialog is closed and the save is over.
    ChooseInFileDialog(Out("copy"));
    Click("m_pBtnSave");
    EXPECT_TRUE(QFile::exists(Out("copy.jpg")));
    EXPECT_EQ(LastNotice(), QStringLiteral("Save as successed."));
    EXPECT_EQ(OperationLogs(1100), saved + 1);

    // With its own suffix it is kept.
    ChooseInFileDialog(Out("copy.png"));
    Click("m_pBtnSave");
    EXPECT_TRUE(QFile::exists(Out("copy.png")));

    // Several go into a folder under their own names.
    Select({"s1.jpg", "s2.jpg"});
    // With more than one file selected the dialog asks for a folder, not for a name.
    ChooseInFileDialog(OutDir());
    Click("m_pBtnSave");
    EXPECT_TRUE(QFile::exists(Out("s1.jpg")));
    EXPECT_TRUE(QFile::exists(Out("s2.jpg")));

    // Declining the overwrite copies nothing, not even the new one.
    QFile::remove(Out("s2.jpg"));
    QFile old(Out("s1.jpg"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    {
        OrkaGUIToolkit::CWarningDlgScript declined({0});
        ChooseInFileDialog(OutDir());
        Click("m_pBtnSave");
        ASSERT_EQ(declined.Asked().size(), 1);
        EXPECT_EQ(declined.Asked()[0].second,
                  QStringLiteral("Some files are already exist, do you want overwrite them?"));
    }
    EXPECT_FALSE(QFile::exists(Out("s2.jpg")));
    // Still the three bytes of "old", so the existing file was not touched.
    EXPECT_EQ(QFileInfo(Out("s1.jpg")).size(), 3);
    // Three saves so far gave one row each: copy.jpg, copy.png and the folder save, which counts
    // once for its two files.
    EXPECT_EQ(OperationLogs(1100), saved + 3) << "a declined save starts no copy";

    // A copy that fails (the picture went from the disk) writes no operation log.
    ASSERT_TRUE(QFile::remove(b));
    Select({"s2.jpg"});
    ChooseInFileDialog(Out("gone.jpg"));
    Click("m_pBtnSave");
    EXPECT_EQ(LastNotice(), QStringLiteral("Files:\ns2.jpg\nSave as failed!"));
    EXPECT_FALSE(QFile::exists(Out("gone.jpg")));
    EXPECT_EQ(OperationLogs(1100), saved + 3) << "nothing was copied";
}

// A cancel while the first file is under way: the rest are not copied and
// listed; the file under way completes, or fails when its source went away
// meanwhile. The operation log is written only when a file was copied.
TEST_F(ExplorerTest, CancelPartWayListsTheFilesNotCopied)
{
    const struct
    {
        const char* what;
        bool sourceGoes;
        const char* notice;
        int logged;
    } cases[] = {
        {"the file under way completes", false, "Files:\nc1.jpg\nc2.jpg\nSave as failed!", 1},
        {"the file under way fails", true, "Files:\nslow.jpg\nc1.jpg\nc2.jpg\nSave as failed!", 0},
    };
    for (const auto& c : cases) {
        // Starts each case with an empty folder; files left by the one before would bring up the
        // overwrite question.
        QDir(OutDir()).removeRecursively();
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("out"));
        const QString slow = Picture("slow.jpg"), a = Picture("c1.jpg"), b = Picture("c2.jpg");
        // The rows are kept so that they can be deleted at the end of the round. Otherwise the
        // second round would list six pictures and not three.
        const int rows[] = {AddPicture(m_entrance, slow, "2026-07-01 10:00:00"),
                            AddPicture(m_entrance, a, "2026-07-02 10:00:00"),
                            AddPicture(m_entrance, b, "2026-07-03 10:00:00")};
        Open<CSnapShotExplorer>();
        Choose(CameraRow("IPCam-Entrance", m_entrance));
        Search("2026-07-01 00:00:00", "2026-07-30 00:00:00");
        ASSERT_EQ(Listed().size(), 3) << c.what;
        const int saved = OperationLogs(1100);
        // The first file's copy waits until the operator has cancelled.
        std::atomic<bool> underWay{false};
        std::promise<void> cancelled;
        std::shared_future<void> go = cancelled.get_future().share();
        // Called on the copy thread ahead of each file. It holds back only slow.jpg and lets the
        // others pass at once.
        CCopyFileThread::SetBeforeEachFile([&underWay, go, slow](const QString& source) {
            if (source != slow)
                return;
            underWay = true;
            go.wait();
        });
        Select({"slow.jpg", "c1.jpg", "c2.jpg"});
        // Runs inside the click on Save, while the wait dialog is up. The steps must keep this
        // order: the copy has begun, Cancel is clicked, the source may go, and only then is the
        // copy released.
        WhenShown<OrkaGUIToolkit::ChaseDialog>([&](OrkaGUIToolkit::ChaseDialog* wait) {
            EXPECT_EQ(wait->GetText(), QStringLiteral("Writing..."));
            // A cancel before the first file had begun would leave slow.jpg uncopied as well,
            // which is a different case.
            EXPECT_TRUE(assembly::WaitFor([&] { return underWay.load(); }, 20000)) << "the copy starts";
            QTest::mouseClick(wait->GetCancelBtn(), Qt::LeftButton);
            // The copy is still held back at this point, so it finds no source when it goes on.
            if (c.sourceGoes)
                QFile::remove(slow);
            // Released after the cancel, so the thread meets the stop before it takes up c1.jpg.
            cancelled.set_value();
        });
        ChooseInFileDialog(OutDir());
        Click("m_pBtnSave");
        // The hook is shared by all copy threads and refers to a variable of this round, so it
        // must be taken out before the round ends.
        CCopyFileThread::SetBeforeEachFile(nullptr);
        EXPECT_EQ(LastNotice(), QString::fromLatin1(c.notice)) << c.what;
        EXPECT_EQ(QFile::exists(Out("slow.jpg")), !c.sourceGoes) << c.what;
        EXPECT_FALSE(QFile::exists(Out("c1.jpg")));
        EXPECT_FALSE(QFile::exists(Out("c2.jpg")));
        // slow.jpg alone decides: one row if it was copied, none if it failed, since the other two
        // never are.
        EXPECT_EQ(OperationLogs(1100), saved + c.logged) << c.what;
        for (int row : rows)
            EXPECT_TRUE(Index()->DeletePictureFile(row));
    }
}

TEST_F(ExplorerTest, BackupRightOfEveryCamera)
{
    const QString a = Picture("ra.jpg"), b = Picture("rb.jpg"), c = Picture("rc.jpg");
    AddPicture(m_entrance, a, "2026-08-01 10:00:00");
    AddPicture(m_yard, b, "2026-08-01 11:00:00");
    AddPicture(99999, c, "2026-08-01 12:00:00"); // a camera deleted since
    orka6300::CUser* user = EnsureClientUser("operator", kOperatorPassword, 2);
    ASSERT_NE(user, nullptr);
    // The operator's single permission names the entrance camera; the yard camera is left without.
    ASSERT_TRUE(user->SetPermissions({orka6300::UserPermissionInfo(13, m_entrance, -1, "")}));

    Open<CSnapShotExplorer>();
    // The explorer was opened as root and stays open across the change of user, so the refusals
    // below show that rights are judged for whoever is logged in at the click.
    ASSERT_TRUE(::GetConfigManager()->GetUserConfig()->Login("operator", kOperatorPassword));
    // The search does not depend on a right; the three files are listed.
    Choose(GroupRow("IPCam-Entrance"));
    Search("2026-08-01 00:00:00", "2026-08-02 00:00:00");
    ASSERT_EQ(Listed(), QStringList({"ra.jpg"}));
    auto* display = static_cast<CSnapShotDisplayPicture*>(Control());
    // Files of three cameras, the allowed one last: only its file is copied.
    std::vector<orka6300::PictureFileStruct> records(3);
    const QString paths[3] = {b, c, a};
    const int cameras[3] = {m_yard, 99999, m_entrance};
    for (int i = 0; i < 3; ++i) {
        records[i].ID = i + 1;
        records[i].CameraID = cameras[i];
        records[i].FileName = QFileInfo(paths[i]).fileName().toStdString();
        records[i].FilePath = paths[i].toStdString();
        records[i].OccurTime = At("2026-08-01 10:00:00").toSecsSinceEpoch();
    }
    display->ShowFiles(records);
    Select({"rb.jpg", "rc.jpg", "ra.jpg"});
    // The data controller's refusals are collected in the session's sink, apart from the notice
    // window that LastNotice() reads.
    const int refusals = TheSuite()->session.m_sink.notices.size();
    // One file is left to copy: it is asked a name.
    ChooseInFileDialog(Out("ra.jpg"));
    Click("m_pBtnSave");
    EXPECT_TRUE(QFile::exists(Out("ra.jpg")));
    EXPECT_FALSE(QFile::exists(Out("rb.jpg")));
    EXPECT_FALSE(QFile::exists(Out("rc.jpg")));
    // Two files were refused but one notice came: the camera that no longer exists is left out
    // without one.
    EXPECT_EQ(TheSuite()->session.m_sink.notices.size(), refusals + 1) << "the yard camera's refusal";

    // Only refused cameras: nothing is asked, nothing copied.
    QFile::remove(Out("rb.jpg"));
    Select({"rb.jpg", "rc.jpg"});
    ClearNotice();
    Click("m_pBtnSave");
    EXPECT_EQ(LastNotice(), QStringLiteral("No backup snapshot file privilege."));
    EXPECT_FALSE(QFile::exists(Out("rb.jpg")));

    // Without the e-mail right the button only brings the library's notice.
    Select({"ra.jpg"});
    // Counted again, because the saves above may have added refusals.
    const int before = TheSuite()->session.m_sink.notices.size();
    Click("m_pBtnSendEmail");
    ASSERT_EQ(TheSuite()->session.m_sink.notices.size(), before + 1);
    EXPECT_EQ(TheSuite()->session.m_sink.notices.last(), QStringLiteral("No permission for this operation."));
}

TEST_F(ExplorerTest, MailLimitAndConfigurationQuestion)
{
    // The limit is 5 x 1024 x 1024 = 5242880 bytes. m1 and m2 together reach it exactly, 5241880 +
    // 1000; m1 and m3 exceed it by 1000.
    const QString a = Picture("m1.jpg", 5242880 - 1000), b = Picture("m2.jpg", 1000), c = Picture("m3.jpg", 2000);
    AddPicture(m_entrance, a, "2026-09-01 10:00:00");
    AddPicture(m_entrance, b, "2026-09-01 11:00:00");
    AddPicture(m_entrance, c, "2026-09-01 12:00:00");
    Open<CSnapShotExplorer>();
    Choose(CameraRow("IPCam-Entrance", m_entrance));
    Search("2026-09-01 00:00:00", "2026-09-02 00:00:00");
    ASSERT_EQ(Listed().size(), 3);

    ClearNotice();
    Click("m_pBtnSendEmail");
    EXPECT_EQ(LastNotice(), QStringLiteral("Please choose a picture."));

    Select({"m1.jpg", "m3.jpg"});
    Click("m_pBtnSendEmail");
    EXPECT_EQ(LastNotice(), QStringLiteral("The size of file(s) should be less than 5M."));

    // Exactly 5 MiB passes to the configuration question (the demo has no account).
    ASSERT_TRUE(TheSuite()->session.m_controller->CheckEmailConfigEmpty());
    Select({"m1.jpg", "m2.jpg"});
    {
        OrkaGUIToolkit::CWarningDlgScript declined({0});
        Click("m_pBtnSendEmail");
        ASSERT_EQ(declined.Asked().size(), 1);
        EXPECT_EQ(declined.Asked()[0].second,
                  QStringLiteral("The email configuration is empty, do you want to config it?"));
    }
    {
        OrkaGUIToolkit::CWarningDlgScript confirmed({1});
        QStringList attached;
        // Confirming leads on to the mail dialog. Its attachments are read while it is open, and
        // it is then rejected so that nothing is sent.
        WhenShown<UiDataController::CSendEmailDlg>([&attached](UiDataController::CSendEmailDlg* dialog) {
            for (int i = 0; i < dialog->GetAttachmentList()->count(); ++i)
                attached << dialog->GetAttachmentList()->item(i)->text();
            dialog->reject();
        });
        Click("m_pBtnSendEmail");
        EXPECT_EQ(attached.size(), 2);
    }
}

TEST_F(ExplorerTest, PrintTheSelectedPictures)
{
    const QString a = Picture("pa.jpg"), b = Picture("pb.jpg");
    AddPicture(m_entrance, a, "2026-10-01 10:00:00");
    AddPicture(m_entrance, b, "2026-10-01 11:00:00");
    // Listed under no camera of the tree, so the search below does not find it; its file is used
    // at the end of the test.
    AddPicture(99999, Picture("pd.jpg"), "2026-10-01 12:00:00");
    // A row without a file: it can be selected for printing but not printed.
    AddPicture(m_entrance, m_dir.filePath("pgone.jpg"), "2026-10-01 13:00:00");
    Open<CSnapShotExplorer>();
    Choose(CameraRow("IPCam-Entrance", m_entrance));
    Search("2026-10-01 00:00:00", "2026-10-02 00:00:00");
    ASSERT_EQ(Listed().size(), 3);

    ClearNotice();
    Click("m_pPrintBtn");
    EXPECT_EQ(LastNotice(), QStringLiteral("Please choose a picture."));

    Select({"pa.jpg", "pb.jpg", "pgone.jpg"});
    int rows = 0;
    QString header;
    WhenShown<CMutiPrintDialog>([&](CMutiPrintDialog* dialog) {
        for (QTextFrame* frame : dialog->GetTextEdit()->document()->rootFrame()->childFrames())
            if (auto* table = qobject_cast<QTextTable*>(frame)) {
                rows = table->rows();
                // Selects from the first to the last position of the top left cell to read its
                // whole text.
                QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
                cell.setPosition(table->cellAt(0, 0).lastCursorPosition().position(), QTextCursor::KeepAnchor);
                header = cell.selectedText();
            }
        dialog->reject();
    });
    Click("m_pPrintBtn");
    EXPECT_EQ(rows, 9);
    EXPECT_EQ(header, QStringLiteral("Capture"));
    // The missing file is named in a notice, yet the dialog still opened for the two that exist.
    EXPECT_EQ(LastNotice(), QStringLiteral("pgone.jpg File does not exist."));

    // Pictures whose camera was deleted: the dialog opens with an empty list.
    Choose(GroupRow("IPCam-Entrance"));
    auto* display = static_cast<CSnapShotDisplayPicture*>(Control());
    orka6300::PictureFileStruct orphan;
    orphan.ID = 1;
    orphan.CameraID = 99999;
    orphan.FileName = "pd.jpg";
    orphan.FilePath = m_dir.filePath("pd.jpg").toStdString();
    orphan.OccurTime = 0;
    // Replaces the listed files by this one record, which a search for a camera in the tree could
    // not give.
    display->ShowFiles({orphan});
    Select({"pd.jpg"});
    // Reset, so that the 9 from the first dialog cannot be taken for a result of this one.
    rows = -1;
    WhenShown<CMutiPrintDialog>([&](CMutiPrintDialog* dialog) {
        for (QTextFrame* frame : dialog->GetTextEdit()->document()->rootFrame()->childFrames())
            if (auto* table = qobject_cast<QTextTable*>(frame))
                rows = table->rows();
        dialog->reject();
    });
    Click("m_pPrintBtn");
    // The table keeps one row even with no picture in it.
    EXPECT_EQ(rows, 1);
}

TEST_F(ExplorerTest, WhatLiveViewAndPlaybackSaveIsFoundAndOpens)
{
    // The live view's snapshot and the playback's clip reach the index
    // through the data controller's log writers, at the clock's now.
    CPublicClientController* controller = TheSuite()->session.m_controller;
    orka6300::ICamera* camera = controller->GetICameraByID(m_entrance);
    ASSERT_NE(camera, nullptr);
    // Both file names begin with the camera's ID and are the names looked for in the lists below.
    const QString snapshot = Picture(QStringLiteral("%1_live.jpg").arg(m_entrance));
    ASSERT_TRUE(controller->WriteSnapshotLog(204, camera->GetCameraInfo(), snapshot.toStdString()));
    const QString clip = m_dir.filePath(QStringLiteral("%1_clip.mp4").arg(m_entrance));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(TheSuite()->clip->path), clip));
    Picture(QStringLiteral("%1_clip.jpg").arg(m_entrance));
    const std::int64_t now = Base::TimeUtil::Now();
    ASSERT_TRUE(
        controller->WriteVideoLog(808, now, camera->GetCameraInfo(), clip.toStdString(), std::string(), now - 5, now));

    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    for (int kind = 0; kind < 2; ++kind) {
        // Through the File menu, as the operator opens them.
        Orka6300::CFileMenu menu;
        QAction* open = nullptr;
        for (QAction* action : menu.actions())
            if (action->text() == (kind == 0 ? "Open Snapshot File" : "Open Video File"))
                open = action;
        ASSERT_NE(open, nullptr);
        open->trigger();
        CExplorer* explorer = nullptr;
        // These explorers belong to the menu's code and not to m_explorer, so they are found among
        // the top-level windows by class name. They are deleted when the suite ends.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->inherits(kind == 0 ? "CSnapShotExplorer" : "CVedioExplorer"))
                explorer = qobject_cast<CExplorer*>(widget);
        ASSERT_NE(explorer, nullptr);
        // The second trigger must bring back the open explorer and not add another, which the
        // count of visible ones shows.
        open->trigger();
        int shown = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            shown += widget->isVisible() && widget->inherits(kind == 0 ? "CSnapShotExplorer" : "CVedioExplorer");
        EXPECT_EQ(shown, 1) << "the same explorer again";

        explorer->findChild<CTreeViewWidget*>("m_pGroupTreeViewWidget")->SetCurrentIndex(GroupRow("IPCam-Entrance"));
        // Only the start is set. The stop stays as the explorer opens it, at the last second of
        // today, so files saved just now lie inside the span.
        explorer->findChild<QDateTimeEdit*>("m_pEditStartDateTime")->setDateTime(today);
        QTest::mouseClick(explorer->findChild<QPushButton*>("m_pSearchBtn"), Qt::LeftButton);
        CBaseDisplayCtrl* display = explorer->GetDisplayCtrl();
        const QString wanted = QFileInfo(kind == 0 ? snapshot : clip).fileName();
        unsigned found = CPicLabelList::kNoPic;
        // Looked up by name, because the index still holds rows of other tests and the list may
        // show more than this file.
        for (unsigned id : display->GetPicIDs())
            if (display->GetPicModel()->GetItem(id).GetData(CBaseDisplayCtrl::FileNameRole).toString() == wanted)
                found = id;
        ASSERT_NE(found, CPicLabelList::kNoPic) << wanted.toStdString();
        // The label is fetched only after its page is shown and it is selected, as a real widget
        // is needed for the double click.
        display->GetPicList()->ShowPage(1);
        display->GetPicList()->SetPicSelected(found);
        QWidget* label = display->GetPicList()->GetPicLabel(found);
        ASSERT_NE(label, nullptr);
        QTest::mouseDClick(label, Qt::LeftButton);
        if (kind == 0) {
            auto* pictures = static_cast<CSnapShotDisplayPicture*>(display);
            ASSERT_NE(pictures->GetSnapShotDialog(), nullptr);
            EXPECT_TRUE(pictures->GetSnapShotDialog()->isVisible());
        } else {
            auto* clips = static_cast<CVedioDisplay*>(display);
            ASSERT_NE(clips->GetPlayWnd(), nullptr);
            EXPECT_TRUE(clips->GetPlayWnd()->isVisible());
            clips->GetPlayWnd()->close();
        }
        // Closed before the next kind, so that one round's explorer is not on screen during the
        // other.
        explorer->close();
    }
}

} // namespace
