// The log search page's rules without widgets: the range limits, whose logs
// each role searches, the device kinds, the page's batches and outcomes,
// the export rule and the viewer's slices.

#include <gtest/gtest.h>

#include "ui/LocalLog/State/LogSearchPageState.h"

using namespace LocalLogState;

// Feeds plain values to the page's free functions and compares what comes back. The range, role
// and kind checks are tables of independent cases. The batch test instead carries one
// LogSearchPageState through a whole sequence, so each expectation depends on the tab, searcher
// and result page left by the calls before it, and moving a line changes the expected values.
// Texts shown to the user are compared letter for letter.
TEST(LogSearchPageStateTest, RangeLimits)
{
    const std::int64_t start = 1764547200; // any second
    struct Case
    {
        std::int64_t end;
        RangeCheck check;
    };
    // Both ends count: an end 2591999 seconds after the start covers 2592000 seconds, which is 30
    // days of 86400, and is the last one accepted. An end equal to the start is accepted too.
    const Case cases[] = {
        {start, RangeCheck::Accepted},
        {start + 1, RangeCheck::Accepted},
        {start + 2591998, RangeCheck::Accepted},
        {start + 2591999, RangeCheck::Accepted},
        {start + 2592000, RangeCheck::LongerThanMonth},
        {start - 1, RangeCheck::StartAfterEnd},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckLogRange(start, c.end), c.check) << c.end - start;
    // The two spaces before "end time" are part of the expected text, so a change here alone makes
    // the comparison fail.
    EXPECT_EQ(RangeRefusalText(RangeCheck::StartAfterEnd), "The start time should be earlier than  end time.");
    EXPECT_EQ(RangeRefusalText(RangeCheck::LongerThanMonth), "Only support the log query within one month period.");
    EXPECT_TRUE(RangeRefusalText(RangeCheck::Accepted).isEmpty());
}

TEST(LogSearchPageStateTest, UserIdsByRole)
{
    // Each pair is a user's ID and role. Role 0 gets the others in list order and itself last;
    // role 1 gets the role 2 users and then itself, but not user 4, who has the same role; role 2
    // gets only itself.
    const std::vector<LogUser> users = {{1, 0}, {2, 1}, {3, 2}, {4, 1}, {5, 2}};
    const LogUser super{1, 0}, admin{2, 1}, op{5, 2};
    EXPECT_EQ(ValidUserIDs(users, &super), (std::vector<int>{2, 3, 4, 5, 1}));
    EXPECT_EQ(ValidUserIDs(users, &admin), (std::vector<int>{3, 5, 2}));
    EXPECT_EQ(ValidUserIDs(users, &op), (std::vector<int>{5}));
    EXPECT_TRUE(ValidUserIDs(users, nullptr).empty());
}

TEST(LogSearchPageStateTest, DeviceKinds)
{
    struct Case
    {
        int kind, role, category;
        LogSearcher searcher;
    };
    // Kinds that no searcher handles give -1 for both role and category, so 0 stays a real
    // category, that of kind 8.
    const Case cases[] = {
        {8, 482, 0, LogSearcher::Device},  {9, 482, 1, LogSearcher::Device},  {17, 527, 2, LogSearcher::Device},
        {18, 532, 4, LogSearcher::Matrix}, {10, 482, 5, LogSearcher::Matrix}, {11, 482, 6, LogSearcher::Matrix},
        {1, -1, -1, LogSearcher::None},    {100, -1, -1, LogSearcher::None},  {-1, -1, -1, LogSearcher::None},
    };
    for (const Case& c : cases) {
        const DeviceKind kind = DeviceKindOf(c.kind);
        EXPECT_EQ(kind.idRole, c.role) << c.kind;
        EXPECT_EQ(kind.category, c.category) << c.kind;
        EXPECT_EQ(kind.searcher, c.searcher) << c.kind;
    }
    EXPECT_EQ(MatrixSlot(4, 7), 255);
    EXPECT_EQ(MatrixSlot(5, 7), 7);
    // Category 6 keeps only the low byte of the number: 0x1203 becomes 0x03.
    EXPECT_EQ(MatrixSlot(6, 0x1203), 0x03);
}

// Batches are taken only from the started search and of its kind; a taken
// batch brings its table back from the message page.
TEST(LogSearchPageStateTest, BatchesAndOutcomes)
{
    LogSearchPageState state;
    // The second argument says whether the batch holds client rows; it must fit the searcher that
    // was started.
    EXPECT_EQ(TakeBatch(state, true), LogSearcher::None) << "no search was started";

    SelectTab(state, false);
    EXPECT_EQ(state.resultPage, DeviceTablePage);
    SearchStarted(state, LogSearcher::Matrix);
    EXPECT_EQ(TakeBatch(state, true), LogSearcher::None) << "client rows from a device search";
    EXPECT_EQ(ShowOutcome(state, 1), OutcomeShow::MessagePage);
    EXPECT_EQ(state.resultPage, MessagePage);
    EXPECT_FALSE(CanBackup(state, 10)) << "the message page hides the rows";
    EXPECT_EQ(TakeBatch(state, false), LogSearcher::Matrix);
    EXPECT_EQ(state.resultPage, DeviceTablePage);
    // A backup needs both the table in front and at least one row: the same 10 rows were refused
    // while the message page was shown.
    EXPECT_TRUE(CanBackup(state, 10));
    EXPECT_FALSE(CanBackup(state, 0));
    // More records than a search keeps: the rows stay in front.
    EXPECT_EQ(ShowOutcome(state, 3), OutcomeShow::Notice);
    EXPECT_EQ(state.resultPage, DeviceTablePage);
    // Stopped before its end: the rows stay in front, the stop said above them.
    EXPECT_EQ(ShowOutcome(state, 4), OutcomeShow::AboveRows);
    EXPECT_EQ(state.resultPage, DeviceTablePage);
    // Stopped for short memory, which the page says itself: the thread's report of the stop shows nothing.
    SearchStoppedForMemory(state);
    EXPECT_EQ(ShowOutcome(state, 4), OutcomeShow::Nothing);
    SearchEnded(state);
    EXPECT_EQ(ShowOutcome(state, 4), OutcomeShow::Nothing) << "a report that comes after the end";
    // Starting again must drop both the ended state and the memory stop set above; if either
    // stayed, outcome 4 would show Nothing here.
    SearchStarted(state, LogSearcher::Device);
    EXPECT_EQ(ShowOutcome(state, 4), OutcomeShow::AboveRows) << "the next search starts afresh";
    SearchEnded(state);
    EXPECT_EQ(TakeBatch(state, false), LogSearcher::None) << "a batch after the end";

    // The reverse of the earlier mismatch: a running client search refuses device rows.
    SelectTab(state, true);
    SearchStarted(state, LogSearcher::Client);
    EXPECT_EQ(TakeBatch(state, false), LogSearcher::None);
    EXPECT_EQ(TakeBatch(state, true), LogSearcher::Client);
    EXPECT_EQ(state.resultPage, ClientTablePage);

    EXPECT_EQ(SearchOutcomeText(0), "Search Failed!");
    EXPECT_EQ(SearchOutcomeText(1), "There is no available results.");
    EXPECT_EQ(SearchOutcomeText(2), "System resource not enough, search is stopped!");
    EXPECT_EQ(SearchOutcomeText(3), "Only the first 90000 records are shown.");
    EXPECT_EQ(SearchOutcomeText(4), "Search cancelled.");
    // A code without a text of its own falls back to the text of code 1.
    EXPECT_EQ(SearchOutcomeText(7), "There is no available results.");
    EXPECT_EQ(BackupResultText(0), "Open file failed!");
    EXPECT_EQ(BackupResultText(1), "Backup successful.");
    EXPECT_EQ(BackupResultText(2), "Backup failed: the file could not be written; nothing was written.");
    // The bit 4 is added to the reason, 2 or 3, and changes only the ending: 2 | 4 is 6, a failed
    // write with the earlier file kept.
    EXPECT_EQ(BackupResultText(2 | 4), "Backup failed: the file could not be written; the earlier file is kept.");
    EXPECT_EQ(BackupResultText(3 | 4), "Backup failed: no space left on the device; the earlier file is kept.");
    EXPECT_EQ(BackupResultText(3), "Backup failed: no space left on the device; nothing was written.");

    // The seconds a capped device may lack: the first five are named.
    EXPECT_EQ(IncompleteSecondsText("NVR", {"2026-12-03 10:00:00"}),
              "The device NVR gives at most a number of records a search: the records of 2026-12-03 10:00:00 may be "
              "incomplete.");
    // Seven seconds check the cut: five are named and 7 - 5 = 2 are only counted.
    QStringList seconds;
    for (int s = 0; s < 7; ++s)
        seconds << QStringLiteral("10:00:0%1").arg(s);
    EXPECT_EQ(IncompleteSecondsText("NVR", seconds),
              "The device NVR gives at most a number of records a search: the records of 10:00:00, 10:00:01, 10:00:02, "
              "10:00:03, 10:00:04 and 2 more may be incomplete.");
}

TEST(LogSearchPageStateTest, ViewerSlices)
{
    EXPECT_TRUE(ViewerSlices(0).isEmpty());
    const QVector<RowSlice> one = ViewerSlices(5000);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].begin, 0);
    EXPECT_EQ(one[0].end, 5000);
    // A slice holds at most 5000 rows and its end is exclusive, so each begins where the last
    // ended. 10001 rows leave one row for the third slice, while exactly 5000 must not add an
    // empty second one.
    const QVector<RowSlice> three = ViewerSlices(10001);
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three[1].begin, 5000);
    EXPECT_EQ(three[1].end, 10000);
    EXPECT_EQ(three[2].begin, 10000);
    EXPECT_EQ(three[2].end, 10001);
}
