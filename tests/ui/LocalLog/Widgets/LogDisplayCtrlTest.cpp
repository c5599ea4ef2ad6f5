// The paged log table: its page bar as the view reports pages, the action
// cells of the rows, what a click on one opens over a scripted file index,
// and that a page change of 90,000 rows reads one page of rows only.

#include <map>
#include <set>

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/PagedViews.h"
#include "OrkaGUIToolkit/SnapShotDialog.h"
#include "OrkaGUIToolkit/Views.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Local/LocalFile.h"
#include "logical/Local/LocalLogInterface.h"
#include "tests/ui/LocalLog/Widgets/LogRowsFixture.h"
#include "ui/LocalLog/Search/ClientLogModel.h"
#include "ui/LocalLog/Search/LogSearchTypes.h"
#include "ui/LocalLog/Widgets/LogDisplayCtrl.h"

using namespace logwidgets;

namespace {

// The clip and picture rows of the index, and the operation log rows written.
class CScriptedFiles : public orka6300::ILocalDataManager, public orka6300::ILocalFile, public orka6300::ILogcalLog
{
public:
    // One object plays the data manager, the file index and the log store: both getters hand out
    // this same instance. Whatever the table looks up or logs therefore ends in the maps and the
    // vector below, where a test can fill or check it.
    orka6300::ILocalFile* GetLocalFile() override { return this; }
    orka6300::ILogcalLog* GetLocalLog() override { return this; }

    // Copies the path stored under the ID into the caller's struct and sets only ID and FilePath.
    // An unknown ID returns false and leaves the struct as it was passed in, which is how a test
    // plays a lost index row.
    bool GetVideoFile(orka6300::VideoFileInfo& video, int id) override
    {
        auto found = videos.find(id);
        if (found == videos.end())
            return false;
        video.ID = id;
        video.FilePath = found->second;
        return true;
    }
    bool GetPictureFile(orka6300::PictureFileStruct& picture, int id) override
    {
        auto found = pictures.find(id);
        if (found == pictures.end())
            return false;
        picture.ID = id;
        picture.FilePath = found->second;
        return true;
    }
    // Only the type of the record is kept, so a test can check both how many rows were written and
    // of which type, in the order they came.
    bool InsertOperationLog(const COperationLogRecord& log) override
    {
        operationLogs.push_back(log.LogType);
        return true;
    }
    // Alarm and system rows are accepted and dropped; no test here can check them.
    bool InsertAlarmLog(const CAlarmLogRecord&) override { return true; }
    bool InsertSystemLog(const CSystemLogRecord&) override { return true; }

    // From here on writes are refused, and lookups by path, camera or group report failure. Only
    // the two lookups by ID can succeed, so a test that opens a file must have put its ID in the
    // maps.
    orka6300::StoreResult AddVideoFile(int, const std::string&, const std::string&, const std::string&, std::int64_t,
                                       std::int64_t, std::int64_t, int, int*) override
    {
        return Refused();
    }
    orka6300::StoreResult UpdateVideoFile(const std::string&, const std::string&, const std::string&, std::int64_t,
                                          std::int64_t, std::int64_t, int, int) override
    {
        return Refused();
    }
    orka6300::StoreResult DeleteVideoFile(int) override { return Refused(); }
    orka6300::StoreResult DeleteVideoFileByPath(const std::string&) override { return Refused(); }
    bool GetVideoFileByPath(orka6300::VideoFileInfo&, const std::string&) override { return false; }
    bool QueryCameraVideoFiles(std::vector<orka6300::VideoFileInfo>&, int, std::int64_t, std::int64_t) override
    {
        return false;
    }
    bool QueryGroupVideoFiles(std::vector<orka6300::VideoFileInfo>&, int, std::int64_t, std::int64_t) override
    {
        return false;
    }
    orka6300::StoreResult AddPictureFile(int, const std::string&, const std::string&, std::int64_t, int, int*) override
    {
        return Refused();
    }
    orka6300::StoreResult DeletePictureFile(int) override { return Refused(); }
    static orka6300::StoreResult Refused() { return orka6300::StoreResult::Refused({}); }
    bool GetPictureFileByPath(orka6300::PictureFileStruct&, const std::string&) override { return false; }
    bool QueryCameraPictureFiles(std::vector<orka6300::PictureFileStruct>&, int, std::int64_t, std::int64_t) override
    {
        return false;
    }
    bool QueryGroupPictureFiles(std::vector<orka6300::PictureFileStruct>&, int, std::int64_t, std::int64_t) override
    {
        return false;
    }

    // Keyed by the IDs that the rows carry in ClipFileIdRole and CaptureIdRole.
    std::map<int, std::string> videos;
    std::map<int, std::string> pictures;
    std::vector<int> operationLogs;
};

// Reads the text through the shared information manager, so a notice from an earlier click can
// still be there. Compare with a value taken beforehand rather than with an empty string. Without
// a notice widget the result is empty.
QString Notice()
{
    UiDataController::CNoticeWidget* notice = UiDataController::CInformationMgr::Instance()->GetNoticeWidget();
    return notice == nullptr ? QString() : notice->GetText();
}

TEST(LogDisplayCtrlTest, PageBarFollowsTheView)
{
    CLogDisplayCtrl table;
    // The members are filled by position, so the order of the Child calls below must match the
    // order of the declarations.
    const struct
    {
        QLabel* m_pLabelTotalItem;
        QLabel* m_pLabelCurPage;
        OrkaGUIToolkit::CPagerCtrl* m_pPageCtrl;
    } form = {Child<QLabel>(&table, "m_pLabelTotalItem"), Child<QLabel>(&table, "m_pLabelCurPage"),
              Child<OrkaGUIToolkit::CPagerCtrl>(&table, "m_pPageCtrl")};
    // Before the view has reported anything the bar shows one empty page, not page 0 of 0.
    EXPECT_EQ(form.m_pLabelTotalItem->text(), "0");
    EXPECT_EQ(form.m_pLabelCurPage->text(), "1/1");

    QSignalSpy pageChanged(&table, &CLogDisplayCtrl::SignalCurrentPageChanged);
    // The arguments are the page count, the row count and whether to return to the first page.
    // With 100 rows to a page, 480 rows make 4 full pages and one of 80, hence 5.
    table.OnDispChanged(5, 480, false);
    table.OnGotoPage(3);
    EXPECT_EQ(pageChanged.count(), 1);
    // Asking for the page already shown must not signal again; the count stays at 1.
    table.OnGotoPage(3);
    EXPECT_EQ(pageChanged.count(), 1);
    // A report with false keeps the operator on page 3 while the totals are refreshed; the same
    // report with true below goes back to page 1.
    table.OnDispChanged(5, 480, false);
    EXPECT_EQ(form.m_pLabelCurPage->text(), "3/5");
    EXPECT_EQ(form.m_pLabelTotalItem->text(), "480");
    EXPECT_EQ(form.m_pPageCtrl->GetCurrentPage(), 3);
    table.OnDispChanged(5, 480, true);
    EXPECT_EQ(form.m_pLabelCurPage->text(), "1/5");
    // Zero pages are shown as one, both in the label and in the pager's own count.
    table.OnDispChanged(0, 0, false);
    EXPECT_EQ(form.m_pLabelCurPage->text(), "1/1");
    EXPECT_EQ(form.m_pLabelTotalItem->text(), "0");
    EXPECT_EQ(form.m_pPageCtrl->GetPageCount(), 1);
}

class LogDisplayCtrlClickTest : public ::testing::Test
{
protected:
    // Builds the files on disk first, then the index that names them, then the controller and the
    // table. The pictures are real JPEG images, while the clip holds just four bytes: the player
    // set below only records its path and never opens it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_clip = m_dir.filePath("clip.mp4").toStdString();
        QFile clip(QString::fromStdString(m_clip));
        ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
        clip.write("clip");
        clip.close();
        for (const char* name : {"one.jpg", "two.jpg"}) {
            QImage picture(32, 24, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            ASSERT_TRUE(picture.save(m_dir.filePath(name), "JPG"));
        }
        m_files.videos[12] = m_clip;
        // ID 13 has an index row but its file is never created. ID 77, used by a test below, has
        // no index row at all. The two cases give different notices.
        m_files.videos[13] = m_dir.filePath("gone.mp4").toStdString();
        m_files.pictures[40] = m_dir.filePath("one.jpg").toStdString();
        m_files.pictures[41] = m_dir.filePath("two.jpg").toStdString();
        // The controller receives the address of a fixture member, so TearDown deletes the
        // controller before that member is destroyed.
        CPublicClientController::CreateInstance()->InitController(nullptr, &m_files, nullptr, nullptr);
        // The player is set for the class, not for one table, and the lambda captures this
        // fixture. It has to be taken out again in TearDown, or a later table could call into a
        // destroyed fixture.
        CLogDisplayCtrl::SetClipPlayer([this](QWidget* window, int camera, const std::string& path) {
            m_played.push_back({camera, path});
            m_playerWindow = window;
        });
        m_window.resize(900, 500);
        // The window is the parent and deletes the table, so m_table is never deleted by hand.
        // That happens when the fixture's members are destroyed, after TearDown has run.
        m_table = new CLogDisplayCtrl(&m_window);
        m_table->resize(900, 500);
        m_window.show();
    }

    void TearDown() override
    {
        CLogDisplayCtrl::SetClipPlayer(nullptr);
        CPublicClientController::DeleteInstance();
    }

    // A row whose operation cell carries the roles as the log search sets them.
    OrkaGUIToolkit::CTreeViewItem* Row(const QString& time, QVariant clip, QVariant capture, bool image = true)
    {
        // The row has no owner yet; the tests pass it on to AddItems. An invalid QVariant leaves
        // its role unset, whereas kNone is valid and is stored as an ID.
        auto* row = new OrkaGUIToolkit::CTreeViewItem;
        row->SetText(0, time);
        if (image)
            row->SetData(9, PixmapRole, QStringLiteral(":/Orka6300/Menu/Images/System/Menu/SnapShot.png"));
        // This is the camera number the player is expected to receive: a click on a clip row
        // records 7 with the path.
        row->SetData(9, ObjectIdRole, 7u);
        if (clip.isValid())
            row->SetData(9, ClipFileIdRole, clip);
        if (capture.isValid())
            row->SetData(9, CaptureIdRole, capture);
        return row;
    }

    // Takes the cell from the view's own model, which holds one page, so the row counts within the
    // page shown. Column 9 is the action column.
    QModelIndex Cell(int row) const { return m_table->GetTreeView()->model()->index(row, 9); }

    // Presses the row's action button as the operator does.
    void ClickAction(int row)
    {
        // Scrolling comes first because the cell must lie inside the viewport for its rectangle to
        // be clickable. The button's place comes from the delegate's own calculation, so the click
        // does not depend on a fixed offset.
        OrkaGUIToolkit::CFilterTreeView* view = m_table->GetTreeView();
        const QModelIndex cell = Cell(row);
        view->scrollTo(cell);
        const auto buttons =
            OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::ButtonRects(view->visualRect(cell), cell);
        // A failed assertion here leaves only this helper; the calling test goes on and then fails
        // on what it expected from the click.
        ASSERT_FALSE(buttons.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, buttons.first().second.center());
    }

    // Declared first and so destroyed last: the directory is removed only after the window and its
    // table are gone.
    QTemporaryDir m_dir;
    std::string m_clip;
    CScriptedFiles m_files;
    QWidget m_window;
    CLogDisplayCtrl* m_table = nullptr;
    std::vector<std::pair<int, std::string>> m_played;
    QWidget* m_playerWindow = nullptr;
};

// The row's form of "no file": -1 as an unsigned int, 4294967295. The table has to recognise this
// value, since the role itself is present.
const QVariant kNone = static_cast<unsigned int>(-1);

TEST_F(LogDisplayCtrlClickTest, ActionCellsGetTheirImageAndPreview)
{
    // The first row asks for an image and the second does not. AddItems is what turns the image
    // path into the pixmap and the tip read below.
    m_table->AddItems({Row("1", kNone, 40u), Row("2", kNone, kNone, false)});
    const QModelIndex withImage = Cell(0);
    EXPECT_FALSE(withImage.data(ActionPixmapRole).value<QPixmap>().isNull());
    EXPECT_EQ(withImage.data(ActionTipRole).toString(), "Preview");
    // Every column of the second row is checked, so a pixmap or tip put in a wrong column is
    // caught too.
    for (int column = 0; column < 11; ++column) {
        EXPECT_FALSE(m_table->GetTreeView()->model()->index(1, column).data(ActionPixmapRole).isValid());
        EXPECT_FALSE(m_table->GetTreeView()->model()->index(1, column).data(ActionTipRole).isValid());
    }
    EXPECT_EQ(m_table->TopLevelItemCount(), 2);
}

TEST_F(LogDisplayCtrlClickTest, ClicksOpenTheClipOrThePicture)
{
    // Row 0 has a clip and a picture, rows 1 and 2 a picture each, row 3 neither, row 4 a clip
    // whose file is gone, and row 5 a clip the index does not know.
    m_table->AddItems({Row("1", 12u, 40u), Row("2", kNone, 40u), Row("3", kNone, 41u), Row("4", kNone, kNone),
                       Row("5", 13u, kNone), Row("6", 77u, kNone)});
    m_table->GetTreeView()->EndSearch();

    // The clip wins over the picture; the player gets the camera and the stored path.
    ClickAction(0);
    ASSERT_EQ(m_played.size(), 1u);
    EXPECT_EQ(m_played[0], std::make_pair(7, m_clip));
    // The player gets the window that holds the table, not the table itself.
    EXPECT_EQ(m_playerWindow, &m_window);
    EXPECT_TRUE(m_files.operationLogs.empty());

    // Two pictures one after the other: one viewer, showing the second; a log row each.
    ClickAction(1);
    ClickAction(2);
    const QList<OrkaGUIToolkit::CSnapShotDialog*> viewers = m_table->findChildren<OrkaGUIToolkit::CSnapShotDialog*>();
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_TRUE(viewers[0]->isVisible());
    EXPECT_EQ(viewers[0]->GetSnapFile(), m_dir.filePath("two.jpg"));
    EXPECT_EQ(m_files.operationLogs, (std::vector<int>{900, 900}));

    // Both IDs -1, and a cell without the roles: nothing opens, no notice, no log.
    const QString before = Notice();
    // Called directly rather than by a mouse click, because the cell in column 1 has no button to
    // press.
    m_table->OnClickAction(Cell(3));
    m_table->OnClickAction(m_table->GetTreeView()->model()->index(3, 1));
    EXPECT_EQ(Notice(), before);
    EXPECT_EQ(m_played.size(), 1u);
    EXPECT_EQ(m_files.operationLogs.size(), 2u);

    struct Missing
    {
        int row;
        // The notice is the path followed by a fixed text. When the index has no row there is no
        // path, so the text starts with the blank.
        QString notice;
    } missing[] = {
        {4, m_dir.filePath("gone.mp4") + " is not exist."}, // the file is gone
        {5, " is not exist."},                              // the index row is gone
    };
    // The two expected texts differ, so a notice left over from the first click cannot satisfy the
    // second.
    for (const Missing& m : missing) {
        ClickAction(m.row);
        EXPECT_EQ(Notice(), m.notice);
    }
    EXPECT_EQ(m_played.size(), 1u);
    EXPECT_EQ(m_files.operationLogs.size(), 2u);
}

// The client search's records in the table: the operator clicks the action
// cells of operation rows as in a table of built rows.
TEST_F(LogDisplayCtrlClickTest, ClientRecordRowsOpenTheirClipOrPictureByClick)
{
    // The last two numbers of an operation are its clip and picture IDs: the first record has clip
    // 12, the third picture 41. The alarm between them has neither and must stay without an action
    // image.
    ClientRecords records;
    records.operations.emplace_back(1, 807, At(0, 8), "DVR", 0, "Hall", "Cam 7", 0, 7, "alice", 1, 12, -1);
    records.alarms.emplace_back(2, 0, At(0, 9), "DVR", 1, 0, "Hall", "Cam 7", 0, 7, "alice", 1, "", "", "");
    records.operations.emplace_back(3, 204, At(0, 10), "DVR", 0, "Hall", "Cam 7", 0, 7, "alice", 1, -1, 41);
    auto* rows = new CClientLogModel(m_table);
    m_table->GetTreeView()->SetSourceModel(rows);
    m_table->StartSearch();
    // The rows go straight into the model, not through the table's AddItems, so the view has to be
    // told with SourceRowsAdded before the search ends.
    rows->Append(records.Batch());
    m_table->GetTreeView()->SourceRowsAdded();
    m_table->GetTreeView()->EndSearch();
    ASSERT_EQ(m_table->TopLevelItemCount(), 3);
    EXPECT_FALSE(Cell(0).data(ActionPixmapRole).value<QPixmap>().isNull());
    EXPECT_EQ(Cell(0).data(ActionTipRole).toString(), "Preview");
    EXPECT_FALSE(Cell(1).data(ActionPixmapRole).isValid());

    ClickAction(0);
    ASSERT_EQ(m_played.size(), 1u);
    EXPECT_EQ(m_played[0], std::make_pair(7, m_clip));
    ClickAction(2);
    const QList<OrkaGUIToolkit::CSnapShotDialog*> viewers = m_table->findChildren<OrkaGUIToolkit::CSnapShotDialog*>();
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_EQ(viewers[0]->GetSnapFile(), m_dir.filePath("two.jpg"));
    // Only the picture adds an operation row; playing the clip before it adds none.
    EXPECT_EQ(m_files.operationLogs, (std::vector<int>{900}));
}

// A source model that counts the rows whose texts the view reads.
template <class Model>
class CCounting : public Model
{
public:
    // Notes the row and passes the call on unchanged. Only display texts count, and a set is used
    // so that several columns or repeated painting of one row count once.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (counting && role == Qt::DisplayRole)
            rowsRead.insert(index.row());
        return Model::data(index, role);
    }
    // Mutable because data() is const.
    mutable std::set<int> rowsRead;
    bool counting = false;
};

// 90,000 rows fed in batches of 5000 by `feed(table, model)`; a page change
// then reads the texts of one page's rows only.
template <class Model, class Feed>
void ExpectAPageChangeReadsOnePage(Feed feed)
{
    ClientRecords records;
    // The values repeat at different intervals so that the rows vary. For i = 3605 this gives type
    // 1, At(5, 0) plus 5, "user5" and 5.
    for (int i = 0; i < 90000; ++i)
        records.systems.emplace_back(i + 1, i % 4, At(i % 40, 0) + i % 3600, "user" + std::to_string(i % 10), i % 10);
    CCounting<Model> model;
    CLogDisplayCtrl table;
    table.GetTreeView()->SetSourceModel(&model);
    // Far taller than the other tables here, so that a large part of a page is painted and its
    // texts are really read.
    table.resize(900, 3000);
    table.show();
    table.StartSearch();
    feed(records, table, model);
    table.GetTreeView()->EndSearch();
    EXPECT_EQ(Child<QLabel>(&table, "m_pLabelTotalItem")->text(), "90000");
    EXPECT_EQ(Child<QLabel>(&table, "m_pLabelCurPage")->text(), "1/900");
    // Painting still pending from the load is done now; otherwise its reads would be counted as
    // those of the page change.
    QApplication::processEvents();

    model.counting = true;
    table.OnGotoPage(450);
    QApplication::processEvents();
    // Repaints at once, while counting is still on, instead of leaving the paint for a later event
    // loop.
    table.GetTreeView()->viewport()->repaint();
    model.counting = false;
    EXPECT_EQ(Child<QLabel>(&table, "m_pLabelCurPage")->text(), "450/900");
    EXPECT_EQ(table.GetTreeView()->model()->rowCount(), 100);
    // Without this check the limit below would also hold if nothing had been painted at all.
    EXPECT_FALSE(model.rowsRead.empty());
    EXPECT_LE(model.rowsRead.size(), 100u);
    // The model is a local object, so the table lets go of it before either is destroyed.
    table.GetTreeView()->SetSourceModel(nullptr);
}

TEST(LogDisplayCtrlPagingTest, APageChangeReadsOnePageOfNinetyThousandRows)
{
    ExpectAPageChangeReadsOnePage<OrkaGUIToolkit::CTreeViewModel>(
        [](const ClientRecords& records, CLogDisplayCtrl& table, OrkaGUIToolkit::CTreeViewModel&) {
            // The unnamed model parameter is not needed: AddItems reaches the counting model
            // through the table. 90,000 rows in slices of 5000 make 18 calls.
            const QList<OrkaGUIToolkit::CTreeViewItem*> rows = records.Rows();
            for (int first = 0; first < rows.size(); first += 5000)
                table.AddItems(rows.mid(first, 5000));
        });
}

// The client search's records: texts are made for the rows shown only.
TEST(LogDisplayCtrlPagingTest, APageChangeMakesTheTextsOfOnePageOfNinetyThousandRecords)
{
    ExpectAPageChangeReadsOnePage<CClientLogModel>(
        [](const ClientRecords& records, CLogDisplayCtrl& table, CClientLogModel& model) {
            // The order list says which record comes next, as a kind and a position in that kind's
            // list. Only system records exist here, so its length is also theirs.
            ClientLogBatch all = records.Batch();
            for (std::size_t first = 0; first < all.order.size(); first += 5000) {
                ClientLogBatch batch;
                for (std::size_t i = first; i < std::min(all.order.size(), first + 5000); ++i) {
                    // The position counts within the new batch, so it is taken before the record
                    // is added: record 5000 of the whole becomes position 0 of the second batch.
                    batch.order.push_back(ClientLogRowRef{2, std::uint32_t(batch.systems.size())});
                    // The record is found through the full batch's order, which keeps the rows in
                    // sequence across batches. It is moved out, so each entry may be used only
                    // once.
                    batch.systems.push_back(std::move(all.systems[all.order[i].position]));
                }
                model.Append(std::move(batch));
                // The view is told after each batch, as rows would arrive during a running search.
                table.GetTreeView()->SourceRowsAdded();
            }
        });
}

} // namespace
