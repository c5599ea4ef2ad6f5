/*
 * Runs restore files through the code that loads, checks and saves the frame records, then drives
 * the records of live frames. The fixture writes XML into a temporary folder, LoadRestoreRecords
 * reads it against a fixed layout of two screens, and CheckRecordScreen afterwards corrects a
 * loaded record in place. What SaveRestoreRecords writes goes back through the same loader. Side
 * column widths share the file with the frames but have a reader of their own. The live records
 * work in memory alone; there the frames are added first and the pages after them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include "ui/MainWindow/State/ClientRestoreRecords.h"

using namespace Orka6300;

namespace {

// With one argument the plug-in ID becomes an empty string, which has to compare equal to what the
// loader makes of PluginPID="".
PageId Page(const char* frameId, const char* pluginPid = "")
{
    return PageId{QString::fromLatin1(frameId), QString::fromLatin1(pluginPid)};
}

// Two screens side by side; the second is the primary one.
ScreenLayout TwoScreens()
{
    ScreenLayout screens;
    // The heights differ on purpose: a Y of 1050 fits the first screen (1080) but not the second
    // (1024), so a result shows which screen it was fitted against. In X the second screen covers
    // 1920 to 3199.
    screens.geometries = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    screens.primary = 1;
    return screens;
}

class ClientRestoreRecordsTest : public ::testing::Test
{
protected:
    // Truncate replaces what an earlier case wrote, since all cases share one file name. The file
    // is closed when the QFile leaves the scope, so the content is on disk before the caller hands
    // the path to a loader.
    QString Write(const QByteArray& content)
    {
        const QString path = m_dir.filePath(QStringLiteral("ClientRestore.xml"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
        return path;
    }

    // GoogleTest builds a new fixture object for each test, so each test starts with an empty
    // folder, which is deleted together with the object.
    QTemporaryDir m_dir;
};

} // namespace

// The return value and the list are checked separately because they can disagree: a file without
// pages gives false and still leaves two records, and a file rejected for an empty FrameID leaves
// one. A caller therefore has to go by the return value, not by whether the list is empty.
TEST_F(ClientRestoreRecordsTest, CraftedFiles)
{
    const struct
    {
        const char* name;
        QByteArray content;
        bool loaded;
        int records;
    } cases[] = {
        {"two frames",
         "<ClientRestoreConfig><Views Screen=\"0\" X=\"10\" Y=\"20\" Width=\"800\" Height=\"600\">"
         "<View FrameID=\"ControlPanel\" PluginPID=\"\"/></Views>"
         "<Views><View FrameID=\"LocalLog\"/><Tab FrameID=\"Map\" PluginPID=\"MapPlugin\"/></Views>"
         "</ClientRestoreConfig>",
         true, 2},
        {"damaged", "<ClientRestoreConfig><Views>", false, 0},
        {"not xml", "\x01\x02garbage", false, 0},
        {"foreign root", "<Other><Views><View FrameID=\"LocalLog\"/></Views></Other>", false, 0},
        {"empty FrameID rejects the file",
         "<ClientRestoreConfig><Views><View FrameID=\"LocalLog\"/><View FrameID=\"\"/></Views>"
         "<Views><View FrameID=\"Map\"/></Views></ClientRestoreConfig>",
         false, 1},
        {"no pages", "<ClientRestoreConfig><Views/><Views/></ClientRestoreConfig>", false, 2},
        {"other root children ignored",
         "<ClientRestoreConfig><Junk/><Views><View FrameID=\"LocalLog\"/></Views></ClientRestoreConfig>", true, 1},
    };
    for (const auto& c : cases) {
        // A new list for each case, so the count belongs to this file alone.
        QList<CClientReaderProperty> records;
        EXPECT_EQ(LoadRestoreRecords(Write(c.content), TwoScreens(), records), c.loaded) << c.name;
        EXPECT_EQ(records.size(), c.records) << c.name;
    }
    // A path without a file is a plain false, like damaged content.
    QList<CClientReaderProperty> records;
    EXPECT_FALSE(LoadRestoreRecords(m_dir.filePath(QStringLiteral("missing.xml")), TwoScreens(), records));
}

TEST_F(ClientRestoreRecordsTest, FieldsDefaultsAndPageOrder)
{
    // The first frame carries all attributes, the second none, so one load shows both the values
    // read and the defaults.
    QList<CClientReaderProperty> records;
    ASSERT_TRUE(LoadRestoreRecords(
        Write("<ClientRestoreConfig>"
              "<Views Screen=\"0\" CurrentIndex=\"1\" WindowFullScreen=\"0\" X=\"10\" Y=\"20\" Width=\"800\" "
              "Height=\"600\"><View FrameID=\"ControlPanel\" PluginPID=\"\"/><View FrameID=\"Map\" "
              "PluginPID=\"MapPlugin\"/></Views>"
              "<Views><View FrameID=\"LocalLog\"/></Views></ClientRestoreConfig>"),
        TwoScreens(), records));
    ASSERT_EQ(records.size(), 2);
    const CClientReaderProperty& main = records.at(0);
    EXPECT_EQ(main.GetScreen(), 0);
    EXPECT_EQ(main.GetCurrentIndex(), 1);
    EXPECT_FALSE(main.IsFullScreen());
    EXPECT_EQ(main.GetPos(), QPoint(10, 20));
    EXPECT_EQ(main.GetSize(), QSize(800, 600));
    // Pages keep the order of the file, which gives the current index its meaning: index 1 is the
    // Map page here.
    EXPECT_EQ(main.GetViews(), (PageList{Page("ControlPanel"), Page("Map", "MapPlugin")}));

    // No attributes: full screen, (-1, -1), size 0 x 0; the screen check then resets it.
    CClientReaderProperty bare = records.at(1);
    EXPECT_EQ(bare.GetScreen(), -1);
    EXPECT_EQ(bare.GetCurrentIndex(), -1);
    EXPECT_TRUE(bare.IsFullScreen());
    EXPECT_EQ(bare.GetPos(), QPoint(-1, -1));
    EXPECT_EQ(bare.GetSize(), QSize(0, 0));
    // The check changes the record it is given, hence the copy above. An empty size is enough for
    // a reset, and the reset goes to screen 0 at (0, 0), although the primary screen of this
    // layout is 1.
    CheckRecordScreen(bare, TwoScreens());
    EXPECT_EQ(bare.GetPos(), QPoint(0, 0));
    EXPECT_EQ(bare.GetScreen(), 0);
}

// A position passes two stages. The loader looks at Y alone and sets it to 0 once it reaches the
// screen's height: 1079 stays on a screen 1080 high, 1080 becomes 0. CheckRecordScreen then looks
// at the whole position and the size. In the case "off its screen" X is 100 while screen 1 begins
// at 1920, so position and screen both go back to 0.
TEST_F(ClientRestoreRecordsTest, YFittingAndScreenCheck)
{
    const struct
    {
        const char* name;
        const char* views;
        // The position after loading, before the screen check.
        QPoint loaded;
        QPoint checked;
        // The screen number after the check. It changes only in the rows that are reset; a number
        // that names no screen, such as 3 or -1, is kept when the position lies on the primary
        // screen.
        int screen;
    } cases[] = {
        {"inside", "Screen=\"0\" X=\"100\" Y=\"1079\" Width=\"800\" Height=\"600\"", QPoint(100, 1079),
         QPoint(100, 1079), 0},
        {"Y at the screen height", "Screen=\"0\" X=\"100\" Y=\"1080\" Width=\"800\" Height=\"600\"", QPoint(100, 0),
         QPoint(100, 0), 0},
        // Screen 3 of two is fitted against the last screen (1024 high); it stays 3 and reads the primary at the check.
        {"missing screen fitted to the last", "Screen=\"3\" X=\"2000\" Y=\"1050\" Width=\"800\" Height=\"600\"",
         QPoint(2000, 0), QPoint(2000, 0), 3},
        {"negative screen fitted to the primary", "Screen=\"-1\" X=\"2000\" Y=\"1030\" Width=\"800\" Height=\"600\"",
         QPoint(2000, 0), QPoint(2000, 0), -1},
        {"off its screen", "Screen=\"1\" X=\"100\" Y=\"100\" Width=\"800\" Height=\"600\"", QPoint(100, 100),
         QPoint(0, 0), 0},
        {"no size", "Screen=\"0\" X=\"100\" Y=\"100\" Width=\"0\" Height=\"600\"", QPoint(100, 100), QPoint(0, 0), 0},
    };
    for (const auto& c : cases) {
        QList<CClientReaderProperty> records;
        // The attributes go into a frame with one page, because a file without pages does not
        // load.
        const QByteArray xml = QByteArray("<ClientRestoreConfig><Views ") + c.views +
                               "><View FrameID=\"LocalLog\"/></Views></ClientRestoreConfig>";
        ASSERT_TRUE(LoadRestoreRecords(Write(xml), TwoScreens(), records)) << c.name;
        EXPECT_EQ(records.at(0).GetPos(), c.loaded) << c.name;
        // The check needs a record it can change, so the list is indexed with [] here and read
        // with at() elsewhere.
        CheckRecordScreen(records[0], TwoScreens());
        EXPECT_EQ(records.at(0).GetPos(), c.checked) << c.name;
        EXPECT_EQ(records.at(0).GetScreen(), c.screen) << c.name;
    }
}

TEST_F(ClientRestoreRecordsTest, SaveThenLoadKeepsEveryFrame)
{
    RestoreFrameValues main;
    main.screen = 0;
    main.currentIndex = 1;
    main.fullScreen = true;
    main.pos = QPoint(5, 6);
    main.size = QSize(1024, 768);
    main.views = {Page("ControlPanel"), Page("Map", "MapPlugin")};
    // Full screen and the current index keep their defaults here. The frame has to come back as
    // not full screen, while a missing attribute reads as full screen, so the writer must put the
    // false value into the file.
    RestoreFrameValues aux;
    aux.screen = 1;
    aux.pos = QPoint(2000, 10);
    aux.size = QSize(1024, 768);
    // These characters have a meaning in XML. Unless the writer escapes them, the file would not
    // parse or the name would come back changed.
    aux.views = {Page("Name with <&> \"quotes\"")};
    const QString path = m_dir.filePath(QStringLiteral("saved.xml"));
    ASSERT_TRUE(SaveRestoreRecords(path, {main, aux}));

    QList<CClientReaderProperty> records;
    ASSERT_TRUE(LoadRestoreRecords(path, TwoScreens(), records));
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records.at(0).IsFullScreen());
    EXPECT_EQ(records.at(0).GetCurrentIndex(), 1);
    EXPECT_EQ(records.at(0).GetPos(), QPoint(5, 6));
    EXPECT_EQ(records.at(0).GetViews(), main.views);
    EXPECT_FALSE(records.at(1).IsFullScreen());
    EXPECT_EQ(records.at(1).GetScreen(), 1);
    EXPECT_EQ(records.at(1).GetViews(), aux.views);

    // Saving does not create missing folders; it reports false.
    EXPECT_FALSE(SaveRestoreRecords(m_dir.filePath(QStringLiteral("no/such/folder/x.xml")), {main}));
}

// The pages' side column widths go beside the frames and come back; the
// frames read as before, and a width that is no positive number is left out.
TEST_F(ClientRestoreRecordsTest, SideWidthsBesideTheFrames)
{
    RestoreFrameValues main;
    main.size = QSize(1024, 768);
    // The page is needed for the load below to succeed.
    main.views = {Page("MainView", "MainViewPlugin")};
    const QString path = m_dir.filePath(QStringLiteral("saved.xml"));
    ASSERT_TRUE(SaveRestoreRecords(path, {main}, {{"MainView", 360}, {"EventManagement", 250}}));
    QList<CClientReaderProperty> records;
    ASSERT_TRUE(LoadRestoreRecords(path, TwoScreens(), records));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.at(0).GetViews(), main.views);
    EXPECT_EQ(LoadSideWidths(path), (SideWidths{{"MainView", 360}, {"EventManagement", 250}}));

    // One usable entry and four that are dropped: a negative width, a width that is no number, an
    // entry without a name and one without a width. A bad entry does not spoil the others.
    const QString crafted = Write("<ClientRestoreConfig><SideColumn Name=\"MainView\" Width=\"310\"/>"
                                  "<SideColumn Name=\"EventManagement\" Width=\"-4\"/>"
                                  "<SideColumn Name=\"LogSearch\" Width=\"wide\"/><SideColumn Width=\"200\"/>"
                                  "<SideColumn Name=\"Record\"/></ClientRestoreConfig>");
    EXPECT_EQ(LoadSideWidths(crafted), (SideWidths{{"MainView", 310}}));
    EXPECT_FALSE(LoadRestoreRecords(crafted, TwoScreens(), records)) << "no frame in it";
    EXPECT_TRUE(LoadSideWidths(m_dir.filePath(QStringLiteral("missing.xml"))).isEmpty());
    // The widths are taken only from a file with the right root element, the same rule as for the
    // frames.
    EXPECT_TRUE(LoadSideWidths(Write("<Other><SideColumn Name=\"MainView\" Width=\"310\"/></Other>")).isEmpty());
}

TEST(ClientLiveRecordsTest, FramesKeepTheirPages)
{
    // Plain objects are enough, since the records are only asked to hand back the pointers they
    // were given.
    QObject mainFrame, mainWindow, auxFrame;
    CClientLiveRecords live;
    // The frame and its window are passed separately. For the main frame they are two objects and
    // GetFrame returns the first; the auxiliary frame is its own window.
    live.AddFrame(0, &mainFrame, &mainWindow);
    live.AddFrame(1, &auxFrame, &auxFrame);
    EXPECT_EQ(live.GetFrame(0), &mainFrame);
    EXPECT_EQ(live.GetFrame(7), nullptr);

    live.AddView(0, 0, Page("ControlPanel"));
    live.AddView(0, 5, Page("LocalLog"));          // clamped to the end
    live.AddView(0, -3, Page("Map", "MapPlugin")); // clamped to the front
    // The list grows from ControlPanel to ControlPanel, LocalLog and then to Map, ControlPanel,
    // LocalLog. A position outside the list is moved to the nearest end instead of being refused.
    EXPECT_EQ(live.Records().at(0).views, (PageList{Page("Map", "MapPlugin"), Page("ControlPanel"), Page("LocalLog")}));

    // Dragged into the auxiliary frame: the page leaves the main frame.
    live.AddView(1, 0, Page("LocalLog"));
    EXPECT_EQ(live.FindFrameOfView(Page("LocalLog")), 1);
    EXPECT_EQ(live.Records().at(0).views.size(), 2);
    EXPECT_EQ(live.FindFrameOfView(Page("Unknown")), -1);
    // A page is identified by both IDs together: Map without its plug-in ID is another page than
    // the one stored.
    EXPECT_EQ(live.FindFrameOfView(Page("Map")), -1);

    live.SetCurrentView(0, Page("ControlPanel"));
    // LocalLog has left the frame, so the list is Map, ControlPanel and the page named has index
    // 1. A page the frame does not hold leaves the index as it was, as the next check shows.
    EXPECT_EQ(live.Records().at(0).currentIndex, 1);
    live.SetCurrentView(0, Page("Unknown"));
    EXPECT_EQ(live.Records().at(0).currentIndex, 1);

    // The arguments are frame, old position and new position: Map goes from 0 to 1 and
    // ControlPanel moves up.
    live.MoveView(0, 0, 1);
    EXPECT_EQ(live.Records().at(0).views, (PageList{Page("ControlPanel"), Page("Map", "MapPlugin")}));
    live.MoveView(0, 0, 2); // the list's length: nothing
    EXPECT_EQ(live.Records().at(0).views, (PageList{Page("ControlPanel"), Page("Map", "MapPlugin")}));

    live.RemoveView(0, Page("ControlPanel"));
    EXPECT_EQ(live.Records().at(0).views, (PageList{Page("Map", "MapPlugin")}));
    // The pages go with their frame. LocalLog is not handed back to the main frame it came from,
    // so it is found nowhere afterwards.
    live.RemoveFrame(1);
    EXPECT_EQ(live.Records().size(), 1);
    EXPECT_EQ(live.FindFrameOfView(Page("LocalLog")), -1);
}
