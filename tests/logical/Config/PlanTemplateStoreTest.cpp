// Schedule templates: loading by category, writing only changed days and
// names, and the matching of a schedule against the stored templates.

#include <string>

#include "Base/TimeUtil.h"
#include "ConfigTestSupport.h"
#include "logical/Config/PlanTemplateStore.h"

using namespace orka6300;
using configtest::Count;
using configtest::Db;

namespace {

// Fixture setup and teardown both walk this list, so a test that changes another table has to
// clean up after itself.
const char* const kTables[] = {"PlanTemplate", "TemplateDay", "TemplatePeriod"};

std::int64_t At(const std::string& datetime) { return Base::TimeUtil::StrDatetime2TimeT(datetime); }

// Both ends fall on the same date, and the ID keeps its default because the store numbers the rows
// it writes. The date is arbitrary: schedules compare by time of day.
TemplatePeriodInfo Period(const std::string& begin, const std::string& end, int type,
                          const std::string& date = "2010-01-02")
{
    TemplatePeriodInfo period;
    period.BeginTime = At(date + " " + begin);
    period.EndTime = At(date + " " + end);
    period.PeriodType = type;
    return period;
}

// Every period row as text, for "nothing else was written" checks.
std::string PeriodRows(const std::string& where = "1 = 1")
{
    // Sorting by ID makes two snapshots comparable as plain strings. Each row becomes comma-joined
    // values with a line break after it, the format the expected text in OnlyChangedDaysAreWritten
    // is built in.
    return dbtest::Rows(Db(), "SELECT ID, BeginTime, EndTime, PeriodType, TemplateDayID FROM TemplatePeriod WHERE " +
                                  where + " ORDER BY ID");
}

class PlanTemplateStoreTest : public ::testing::Test
{
protected:
    // IF NOT EXISTS makes the copy during the first test only; later tests reuse it. That holds
    // the shipped rows only as long as nothing has altered the tables before the first copy, so it
    // must come before any test body runs.
    void SetUp() override
    {
        // The shipped templates, kept aside once and put back after each test.
        for (const char* table : kTables)
            ASSERT_TRUE(Db()->Execute(std::string("CREATE TABLE IF NOT EXISTS Shipped") + table + " AS SELECT * FROM " +
                                      table));
        m_store.Load();
    }

    // Uses EXPECT rather than ASSERT, so a failure on one table still lets the others be restored.
    // SELECT * is enough for the refill because the copy was created with the same columns in the
    // same order.
    void TearDown() override
    {
        for (const char* table : kTables) {
            EXPECT_TRUE(Db()->Execute(std::string("DELETE FROM ") + table));
            EXPECT_TRUE(Db()->Execute(std::string("INSERT INTO ") + table + " SELECT * FROM Shipped" + table));
        }
    }

    // Hands out a copy, so a test can edit the result freely; the store sees the edits only
    // through ModifyTemplate. A refused category is recorded as a failure here, which keeps the
    // callers short.
    std::vector<PlanTemplateInfo> Category(int category)
    {
        std::vector<PlanTemplateInfo> templates;
        EXPECT_TRUE(m_store.GetTemplate(&templates, category));
        return templates;
    }

    CPlanTemplateStore m_store;
};

TEST_F(PlanTemplateStoreTest, ShippedTemplatesLoadByCategory)
{
    for (int category = 1; category <= 6; ++category) {
        const std::vector<PlanTemplateInfo> templates = Category(category);
        ASSERT_EQ(11u, templates.size()) << category;
        // Templates arrive ordered by number, so index i holds TemplateNo i + 1. Each has eight
        // days: 0 to 6 for the week and 7 for the holiday.
        for (int i = 0; i < 11; ++i) {
            EXPECT_EQ(i + 1, templates[i].TemplateNo);
            ASSERT_EQ(8u, templates[i].Days.size());
            EXPECT_EQ(7, templates[i].Days[7].DayIndex);
        }
    }
    const PlanTemplateInfo allDay = Category(1)[0];
    EXPECT_EQ("All Day", allDay.TemplateName);
    ASSERT_EQ(1u, allDay.Days[0].Periods.size());
    EXPECT_EQ("00:00:00", Base::TimeUtil::TimeT2StrTime(allDay.Days[0].Periods[0].BeginTime));
    EXPECT_EQ("23:59:59", Base::TimeUtil::TimeT2StrTime(allDay.Days[0].Periods[0].EndTime));
    EXPECT_EQ(6, Category(5)[0].Days[0].Periods[0].PeriodType);

    // The list is filled beforehand to show that a refused category leaves the caller's vector as
    // it was, instead of clearing it.
    std::vector<PlanTemplateInfo> untouched(1);
    untouched[0].TemplateName = "mine";
    EXPECT_FALSE(m_store.GetTemplate(&untouched, 7));
    ASSERT_EQ(1u, untouched.size());
    EXPECT_EQ("mine", untouched[0].TemplateName);
}

TEST_F(PlanTemplateStoreTest, CategoriesAreTakenFromOneToTheirCount)
{
    for (const char* table : kTables)
        EXPECT_TRUE(Db()->Execute(std::string("DELETE FROM ") + table));
    // The last column is the category. The rows use 1, 2 and 5, three different values, so the
    // store accepts categories 1 to 3: category 3 succeeds with no templates, while 5 is refused
    // although it has a row.
    ASSERT_TRUE(Db()->Execute("INSERT INTO PlanTemplate VALUES (1, 1, 'a', 1), (2, 1, 'b', 2), (3, 2, 'c', 2), "
                              "(4, 1, 'e', 5)"));
    // The fixture's store loaded the shipped rows before they were deleted, so a fresh one has to
    // read the new rows.
    CPlanTemplateStore store;
    store.Load();
    std::vector<PlanTemplateInfo> templates;
    ASSERT_TRUE(store.GetTemplate(&templates, 1));
    EXPECT_EQ(1u, templates.size());
    ASSERT_TRUE(store.GetTemplate(&templates, 2));
    EXPECT_EQ(2u, templates.size());
    ASSERT_TRUE(store.GetTemplate(&templates, 3));
    // The vector still held the two templates of category 2, so a successful call replaces the
    // contents and does not append.
    EXPECT_TRUE(templates.empty());
    EXPECT_FALSE(store.GetTemplate(&templates, 4));
    EXPECT_FALSE(store.GetTemplate(&templates, 5));
}

TEST_F(PlanTemplateStoreTest, OnlyChangedDaysAreWritten)
{
    std::vector<PlanTemplateInfo> templates = Category(2);
    // A period that moves only in date is the same period.
    for (TemplatePeriodInfo& period : templates[0].Days[0].Periods) {
        // Whole days of 86400 seconds leave the time of day alone. Begin and end move by different
        // amounts, and the ID is spoiled as well, so neither the date nor the ID may count as a
        // change.
        period.BeginTime += 5 * 86400;
        period.EndTime += 86400;
        period.ID = -1;
    }
    // Day 1 of the third template gets a second period.
    TemplateDayInfo& changed = templates[2].Days[1];
    changed.Periods = {Period("01:00:00", "02:59:59", 3), Period("20:00:00", "21:59:59", 4)};
    const int dayID = changed.ID;
    // New rows are numbered on from the highest ID in the whole table, not within the day. If it
    // were 500, the two new periods would get 501 and 502.
    const int maxBefore = dbtest::ScalarInt(Db(), "SELECT MAX(ID) FROM TemplatePeriod");
    const std::string otherDaysBefore = PeriodRows("TemplateDayID != " + std::to_string(dayID));

    ASSERT_TRUE(m_store.ModifyTemplate(templates, 2));

    // The snapshot includes the IDs, so deleting and reinserting an untouched day under new
    // numbers would show up here too.
    EXPECT_EQ(otherDaysBefore, PeriodRows("TemplateDayID != " + std::to_string(dayID)));
    EXPECT_EQ(std::to_string(maxBefore + 1) + ",01:00:00,02:59:59,3," + std::to_string(dayID) + "\n" +
                  std::to_string(maxBefore + 2) + ",20:00:00,21:59:59,4," + std::to_string(dayID) + "\n",
              PeriodRows("TemplateDayID = " + std::to_string(dayID)));

    // Held in memory and found again after a reload.
    const std::vector<PlanTemplateInfo> held = Category(2);
    ASSERT_EQ(2u, held[2].Days[1].Periods.size());
    // The caller's list never had these IDs; the store has to put the numbers it assigned into its
    // own copy.
    EXPECT_EQ(maxBefore + 2, held[2].Days[1].Periods[1].ID);
    CPlanTemplateStore reloaded;
    reloaded.Load();
    std::vector<PlanTemplateInfo> read;
    ASSERT_TRUE(reloaded.GetTemplate(&read, 2));
    EXPECT_EQ(4, read[2].Days[1].Periods[1].PeriodType);

    // Writing the same list again writes nothing.
    const std::string all = PeriodRows();
    // The list comes from the second store, so its times were read back from the table, yet they
    // must still equal what this store holds.
    ASSERT_TRUE(m_store.ModifyTemplate(read, 2));
    EXPECT_EQ(all, PeriodRows());
}

TEST_F(PlanTemplateStoreTest, ANewNameAloneWritesOnlyTheName)
{
    std::vector<PlanTemplateInfo> templates = Category(3);
    // The apostrophe checks that the name is quoted properly in the SQL statement; unescaped, it
    // would end the string early.
    templates[6].TemplateName = "Night's shift";
    const std::string periods = PeriodRows();
    ASSERT_TRUE(m_store.ModifyTemplate(templates, 3));
    EXPECT_EQ(periods, PeriodRows());
    EXPECT_EQ("Night's shift", dbtest::Scalar(Db(), "SELECT TemplateName FROM PlanTemplate WHERE ID = " +
                                                        std::to_string(templates[6].ID)));
    EXPECT_EQ("Night's shift", Category(3)[6].TemplateName);
}

TEST_F(PlanTemplateStoreTest, RefusedLists)
{
    std::vector<PlanTemplateInfo> templates = Category(1);
    const std::string periods = PeriodRows();

    // Ten templates against the eleven stored. The changed name in the first entry would reveal a
    // store that writes before it has compared the sizes.
    std::vector<PlanTemplateInfo> shorter(templates.begin(), templates.end() - 1);
    shorter[0].TemplateName = "changed";
    EXPECT_FALSE(m_store.ModifyTemplate(shorter, 1));
    EXPECT_FALSE(m_store.ModifyTemplate(templates, 9));
    EXPECT_EQ("All Day", dbtest::Scalar(Db(), "SELECT TemplateName FROM PlanTemplate WHERE ID = 1"));

    // A template whose number differs refuses the whole list: none is written.
    templates[0].TemplateName = "Always";
    // The bad entry sits between two renamed ones. Since the first rename is not written either,
    // the whole list must be checked before the first write.
    templates[1].TemplateNo = 99;
    templates[2].TemplateName = "never written";
    EXPECT_FALSE(m_store.ModifyTemplate(templates, 1));
    EXPECT_EQ("All Day", dbtest::Scalar(Db(), "SELECT TemplateName FROM PlanTemplate WHERE ID = 1"));
    EXPECT_EQ("All Day", Category(1)[0].TemplateName);

    // A different day count stops it too.
    templates = Category(1);
    templates[0].Days.pop_back();
    EXPECT_FALSE(m_store.ModifyTemplate(templates, 1));
    EXPECT_EQ(periods, PeriodRows());
}

TEST_F(PlanTemplateStoreTest, AFailedStatementRollsTheWholeChangeBack)
{
    // The table refuses periods of type 5, as a full disk or a locked file would refuse any.
    ASSERT_TRUE(Db()->Execute("CREATE TEMP TRIGGER RefuseType5 BEFORE INSERT ON TemplatePeriod "
                              "WHEN NEW.PeriodType = 5 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so the rows
    // written earlier disappear only if the store rolls back itself.
    const std::vector<PlanTemplateInfo> before = Category(2);
    const std::string periods = PeriodRows();
    std::vector<PlanTemplateInfo> templates = before;
    templates[0].TemplateName = "Renamed";
    templates[0].Days[1].Periods = {Period("01:00:00", "02:59:59", 3)};
    // This is the only period the trigger refuses. The rename and the period of type 3 are
    // acceptable on their own, so they show whether valid parts of the change survive.
    templates[4].Days[2].Periods = {Period("03:00:00", "04:59:59", 5)};

    EXPECT_FALSE(m_store.ModifyTemplate(templates, 2));
    ASSERT_TRUE(Db()->Execute("DROP TRIGGER RefuseType5"));

    EXPECT_EQ(periods, PeriodRows());
    EXPECT_EQ(before[0].TemplateName,
              dbtest::Scalar(Db(), "SELECT TemplateName FROM PlanTemplate WHERE ID = " + std::to_string(before[0].ID)));
    // The copy in memory must stay behind as well; if it took the new values, a later save would
    // see no difference and skip the write.
    const std::vector<PlanTemplateInfo> held = Category(2);
    EXPECT_EQ(before[0].TemplateName, held[0].TemplateName);
    EXPECT_EQ(before[0].Days[1].Periods.size(), held[0].Days[1].Periods.size());
    EXPECT_EQ(before[4].Days[2].Periods.size(), held[4].Days[2].Periods.size());

    // The same change goes through once the table takes it.
    ASSERT_TRUE(m_store.ModifyTemplate(templates, 2));
    EXPECT_EQ("Renamed", Category(2)[0].TemplateName);
    EXPECT_EQ(1u, Category(2)[4].Days[2].Periods.size());
}

TEST_F(PlanTemplateStoreTest, MatchingASchedule)
{
    // "Working Hours" of the record templates, as a week without the holiday.
    PlanTemplateInfo week;
    for (int d = 0; d < 7; ++d) {
        TemplateDayInfo day;
        day.DayIndex = d;
        // Days 0 to 4 get one period and days 5 and 6 stay empty, which must match empty days in
        // the template.
        if (d <= 4)
            day.Periods.push_back(Period("08:00:00", "17:59:59", 0, "2012-03-04"));
        week.Days.push_back(day);
    }
    // The last number caps how many periods of a day are compared. Only the seven days passed in
    // take part, so the template's eighth day does not prevent a match.
    EXPECT_EQ(4, m_store.GetTemplateDayID(week, 1, 8));
    EXPECT_EQ(-1, m_store.FindTemplate(week, 1));              // 7 days against 8
    EXPECT_EQ(-1, m_store.GetTemplateDayID(week, 2, 8));       // another period type there
    EXPECT_EQ(4, m_store.GetTemplateDayID(week, 2, 8, false)); // types not compared
    EXPECT_EQ(-1, m_store.GetTemplateDayID(week, 8, 8));

    // Extra periods beyond the compared count do not matter; within it they do.
    week.Days[0].Periods.push_back(Period("19:00:00", "19:59:59", 0));
    // With a cap of 1 only the 08:00:00 period of day 0 is looked at. With 8 the added evening
    // period counts, and the template has nothing to match it.
    EXPECT_EQ(4, m_store.GetTemplateDayID(week, 1, 1));
    EXPECT_EQ(-1, m_store.GetTemplateDayID(week, 1, 8));

    // An empty week is the first template without periods.
    PlanTemplateInfo empty;
    for (int d = 0; d < 7; ++d) {
        empty.Days.emplace_back();
        empty.Days.back().DayIndex = d;
    }
    EXPECT_EQ(6, m_store.GetTemplateDayID(empty, 1, 8));

    // Whole-template equality, dates ignored.
    PlanTemplateInfo allDay = Category(1)[0];
    for (TemplateDayInfo& day : allDay.Days)
        for (TemplatePeriodInfo& period : day.Periods) {
            period.BeginTime -= 3 * 86400;
            period.EndTime += 86400;
        }
    EXPECT_EQ(1, m_store.FindTemplate(allDay, 1));
    // One differing type on one of the eight days is enough to lose the match.
    allDay.Days[3].Periods[0].PeriodType = 1;
    EXPECT_EQ(-1, m_store.FindTemplate(allDay, 1));
}

} // namespace
