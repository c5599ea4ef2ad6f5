/*
 * Checks the main window's rules as plain functions, with no window created. A page is identified
 * by its frame ID together with its plug-in string, and the tests for tab data, tab order and
 * element categories all build on that pair. Tab order works in two steps: a page first gets a
 * rank from the ordered list, then the ranks of the open tabs decide where it is inserted. The
 * remaining tests cover layout arithmetic, status pictures and texts, and the mapping between
 * window sizes and resolutions.
 */
#include <gtest/gtest.h>

#include "ui/MainWindow/State/MainWindowState.h"

using namespace Orka6300;

namespace {

// Builds a page from plain strings; leaving out the second one gives a page with an empty plug-in
// string.
PageId Page(const char* frameId, const char* pluginPid = "")
{
    return PageId{QString::fromLatin1(frameId), QString::fromLatin1(pluginPid)};
}

} // namespace

TEST(MainWindowStateTest, TabDataNamesAPage)
{
    PageId page;
    EXPECT_TRUE(PageFromTabData(QStringList{"Map", "MapPlugin"}, true, page));
    EXPECT_EQ(page, Page("Map", "MapPlugin"));
    // The page still holds MapPlugin from the call before, so this also proves that a list with
    // one string clears the plug-in part.
    EXPECT_TRUE(PageFromTabData(QStringList{"LocalLog"}, true, page));
    EXPECT_EQ(page, Page("LocalLog"));
    EXPECT_FALSE(PageFromTabData(QStringList(), true, page));
    EXPECT_FALSE(PageFromTabData(QStringList{"LocalLog"}, false, page));
    EXPECT_EQ(PageToTabData(Page("Map", "MapPlugin")), (QStringList{"Map", "MapPlugin"}));
}

TEST(MainWindowStateTest, TabInsertIndexFollowsRankAndDragFlag)
{
    // The rank is the position in this list, and the drag flag comes from the entry. A page not
    // listed ranks behind all of them, here 2, and has no flag.
    const QList<TabOrderEntry> order = {{"ControlPanel", "", true}, {"Map", "MapPlugin", true}};
    const TabRank control = GetTabRank(order, Page("ControlPanel"));
    const TabRank map = GetTabRank(order, Page("Map", "MapPlugin"));
    const TabRank log = GetTabRank(order, Page("LocalLog"));
    EXPECT_EQ(control.rank, 0);
    EXPECT_TRUE(control.dragFlag);
    EXPECT_EQ(map.rank, 1);
    EXPECT_EQ(log.rank, 2);
    EXPECT_FALSE(log.dragFlag);
    // Both strings count: the same FrameID of another plug-in is not in the list.
    EXPECT_EQ(GetTabRank(order, Page("Map", "Other")).rank, 2);

    // Flagged tabs form a block in front, ordered by rank, and unflagged ones follow. With equal
    // ranks the two kinds differ: a flagged page goes behind an unflagged tab of rank 2, while an
    // unflagged page goes in front of its equal. In the last row the page stops at the first
    // unflagged tab of greater rank, index 1, although a flagged tab comes later.
    const struct
    {
        const char* name;
        TabRank page;
        QVector<TabRank> tabs;
        int index;
    } cases[] = {
        {"first tab", map, {}, 0},
        {"flagged after smaller rank", map, {control}, 1},
        {"flagged before greater rank", control, {map}, 0},
        {"flagged passes unflagged of equal rank", TabRank{2, true}, {control, TabRank{2, false}}, 2},
        {"unflagged after flagged tabs", log, {control, map}, 2},
        {"unflagged before unflagged of equal rank", log, {control, map, log}, 2},
        {"unflagged after smaller unflagged rank", TabRank{3, false}, {control, TabRank{1, false}}, 2},
        {"unflagged before greater unflagged rank", TabRank{1, false}, {control, TabRank{2, false}, map}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTabInsertIndex(c.page, c.tabs), c.index) << c.name;
}

TEST(MainWindowStateTest, ElementCategories)
{
    const PageList elements = {
        Page("LocalLog"),     Page("ResourceManagement"), Page("AlarmEvent"),           Page("Map", "MapPlugin"),
        Page("SystemOption"), Page("ControlPanel"),       Page("Wall", "TVWallPlugin"), Page("AccountManagement"),
        Page("localLog", "X")};
    // Category 0 collects the pages outside the built-in set, in the order of the list. The page
    // at position 8 belongs here because neither its lower-case name nor its plug-in string
    // matches the built-in LocalLog.
    QVector<int> positions;
    EXPECT_TRUE(SelectElementsByCategory(0, elements, false, positions));
    EXPECT_EQ(positions, (QVector<int>{3, 8}));
    positions.clear();
    // The flag decides only about the TVWallPlugin page, position 6.
    EXPECT_TRUE(SelectElementsByCategory(0, elements, true, positions));
    EXPECT_EQ(positions, (QVector<int>{3, 6, 8}));
    positions.clear();
    EXPECT_TRUE(SelectElementsByCategory(1, elements, true, positions));
    EXPECT_EQ(positions, (QVector<int>{1, 7, 0, 4})); // fixed order, only those present
    // An unknown category must leave the caller's list as it was, which the 42 makes visible.
    positions = {42};
    EXPECT_FALSE(SelectElementsByCategory(2, elements, true, positions));
    EXPECT_EQ(positions, (QVector<int>{42}));
}

TEST(MainWindowStateTest, ControlPanelGridHasThreeColumns)
{
    // Cells fill row by row: index 7 is row 7 / 3 = 2 and column 7 % 3 = 1.
    const struct
    {
        int index, row, column;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 1, 0}, {7, 2, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetControlPanelCell(c.index).row, c.row) << c.index;
        EXPECT_EQ(GetControlPanelCell(c.index).column, c.column) << c.index;
    }
}

// The item's text area (82 high): the title over three sevenths, a gap of 4,
// the description; three lines of description that need more than their
// share take it from the title, which keeps its own height.
TEST(MainWindowStateTest, PanelTextAreasGiveTheDescriptionTheRoomItNeeds)
{
    const QRect text(72, 2, 214, 82);
    // Without the gap 78 pixels remain, and the shares are rounded down separately: 78 * 3 / 7 =
    // 33 and 78 * 4 / 7 = 44. A description of 48 leaves the title 78 - 48 = 30. One of 66 would
    // leave only 12, less than the title's own 17, so the title keeps 17 and the description is
    // held to 61.
    const struct
    {
        int titleHeight, descriptionHeight, titleShare, descriptionShare;
    } cases[] = {{15, 30, 33, 44}, {15, 44, 33, 44}, {15, 45, 33, 45}, {15, 48, 30, 48}, {17, 66, 17, 61}};
    for (const auto& c : cases) {
        const PanelTextAreas areas = GetPanelTextAreas(text, c.titleHeight, c.descriptionHeight);
        EXPECT_EQ(areas.title, QRect(72, 2, 214, c.titleShare)) << c.descriptionHeight;
        EXPECT_EQ(areas.description, QRect(72, 2 + c.titleShare + 4, 214, c.descriptionShare)) << c.descriptionHeight;
        EXPECT_LE(areas.description.bottom(), text.bottom()) << c.descriptionHeight;
    }
}

TEST(MainWindowStateTest, StatusPicturesAndTexts)
{
    // Both limits belong to the lower level: 60 is still normal and 80 still an alarm. A negative
    // usage counts as normal.
    const struct
    {
        int kind, usage;
        const char* picture;
    } cases[] = {{0, 60, "Network.png"},         {0, 61, "NetworkAlarm.png"}, {0, 80, "NetworkAlarm.png"},
                 {0, 81, "NetworkAbnormal.png"}, {1, -5, "CPU.png"},          {1, 61, "CPUAlarm.png"},
                 {1, 100, "CPUAbnormal.png"},    {2, 0, "Memory.png"},        {2, 80, "MemoryAlarm.png"},
                 {2, 81, "MemoryAbnormal.png"}};
    for (const auto& c : cases)
        EXPECT_EQ(GetStatusPictureName(c.kind, c.usage), QString::fromLatin1(c.picture)) << c.kind << " " << c.usage;
    EXPECT_EQ(GetStatusText(1, 5), QStringLiteral("CPU:5%"));
    EXPECT_EQ(GetStatusText(0, 0), QStringLiteral("Network:0%"));
    EXPECT_EQ(GetStatusText(2, 37), QStringLiteral("Memory:37%"));
    // The hour is not padded, but minute, month and day have two digits.
    EXPECT_EQ(GetLoginTimeText(9, 5, 2014, 3, 3), QStringLiteral("9:05 2014-03-03"));
    EXPECT_EQ(GetLoginTimeText(23, 59, 2026, 12, 31), QStringLiteral("23:59 2026-12-31"));
}

TEST(MainWindowStateTest, ResolutionRules)
{
    // The flag outweighs the size, so 1024 x 768 is reported as full while it is set.
    EXPECT_EQ(GetCheckedResolution(true, QSize(1024, 768)), ResolutionFull);
    EXPECT_EQ(GetCheckedResolution(false, QSize(1024, 768)), Resolution1024);
    EXPECT_EQ(GetCheckedResolution(false, QSize(1680, 1050)), Resolution1680);
    EXPECT_EQ(GetCheckedResolution(false, QSize(1366, 768)), ResolutionNone);
    // An invalid size of -1 x -1 stands for full in both directions of the mapping, whereas a real
    // size that is not in the list gives none.
    EXPECT_EQ(GetCheckedResolution(false, QSize(-1, -1)), ResolutionFull);

    EXPECT_EQ(GetRequestedResolution(QSize(1280, 1024)), Resolution1280);
    EXPECT_EQ(GetRequestedResolution(QSize(1440, 900)), Resolution1440);
    EXPECT_EQ(GetRequestedResolution(QSize(-1, -1)), ResolutionFull);
    EXPECT_EQ(GetRequestedResolution(QSize(800, 600)), ResolutionNone);
    EXPECT_EQ(GetResolutionSize(Resolution1440), QSize(1440, 900));
}
