// The schedule template store against a System database made from the
// shipped schema, under two pinned time zones (one of them on daylight saving
// time on the anchor day): categories, reading, saving periods and names,
// matching a device schedule, and a refused write rolled back and told.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <QTextCodec>

#include "Base/Log.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/InformationSink.h"
#include "logical/Config/ConfigManager.h"
#include "tests/support/DBTestSupport.h"
#include "tests/support/ScopedTz.h"
#include "ui/MainWindow/Common/Schedule/ScheduleDbMgr.h"

using OrkaGUIToolkit::ScheduleData;
using OrkaGUIToolkit::ScheduleDay;

namespace {

::testing::Environment* const g_programDir = ::testing::AddGlobalTestEnvironment(new dbtest::ProgramDirEnvironment);

// In order from template to days to periods, so that when TearDown() refills them a row's owner is
// already back.
const char* const kTables[] = {"PlanTemplate", "TemplateDay", "TemplatePeriod"};

orka6300::CBaseDBConn* Db() { return orka6300::GetSystemDBConn(); }

CPlanTemplateStore* Store() { return GetConfigManager()->GetPlanTemplateStore(); }

// Every period row as text, optionally without those of some template days.
std::string PeriodRows(const std::string& where = "1 = 1")
{
    // Ordered by ID and with the ID in the text, so a day deleted and written again under new IDs
    // shows up as a change even with the same times.
    return dbtest::Rows(Db(), "SELECT ID, BeginTime, EndTime, PeriodType, TemplateDayID FROM TemplatePeriod WHERE " +
                                  where + " ORDER BY ID");
}

// The periods of one stored day, without IDs: "begin-end/type;...".
std::string DayPeriods(int category, int templateNo, int dayIndex)
{
    Sqlite3DO::CSQLite3Recordset rs;
    EXPECT_TRUE(
        Db()->Execute("SELECT p.BeginTime, p.EndTime, p.PeriodType FROM TemplatePeriod p "
                      "JOIN TemplateDay d ON p.TemplateDayID = d.ID JOIN PlanTemplate t ON d.PlanTemplateID = t.ID "
                      "WHERE t.Category = ? AND t.TemplateNo = ? AND d.DayIndex = ? ORDER BY p.ID",
                      rs, Sqlite3DO::CSQLite3Params{category, templateNo, dayIndex}));
    std::string text;
    for (; !rs.IsEOF(); rs.MoveNext())
        text += rs.GetStringField(0) + "-" + rs.GetStringField(1) + "/" + rs.GetStringField(2) + ";";
    return text;
}

// Takes the stored numbers, which start at 1 for categories and templates: template 5 of editor
// category 1, on day 0, is DayID(2, 6, 0).
int DayID(int category, int templateNo, int dayIndex)
{
    return dbtest::ScalarInt(Db(), "SELECT d.ID FROM TemplateDay d JOIN PlanTemplate t ON d.PlanTemplateID = t.ID "
                                   "WHERE t.Category = " +
                                       std::to_string(category) + " AND t.TemplateNo = " + std::to_string(templateNo) +
                                       " AND d.DayIndex = " + std::to_string(dayIndex));
}

// Takes the place of the program's notices: it keeps the texts and counts those that ask for an
// event, so tests can tell that a failure was told, and how often.
class CNoticeCounter : public UiDataController::IInformationSink
{
public:
    void ShowInformation(const QString& text, QWidget*, bool addEvent) override
    {
        texts.append(text);
        addedEvents += addEvent ? 1 : 0;
    }
    QStringList texts;
    int addedEvents = 0;
};

ScheduleData Segment(const QTime& begin, const QTime& end, int type) { return ScheduleData(begin, end, type); }

// A week as the pages build it from a device: 8 segments a day, the unused
// ones empty (00:00 to 00:00).
ScheduleTemplateData DeviceWeek(int days, const std::function<ScheduleDay(int)>& day)
{
    ScheduleTemplateData week;
    for (int d = 0; d < days; ++d) {
        ScheduleDay segments = day(d);
        // The fillers have type 1 in a week of any type; a motion week still matches its template
        // because empty segments are not compared.
        while (segments.size() < 8)
            segments.push_back(Segment(QTime(0, 0), QTime(0, 0), 1));
        week[d] = segments;
    }
    return week;
}

// Database, store and manager outlive a test, which runs once for each zone, so what a test
// changes has to be put back. TearDown() restores the tables, and the next SetUp() loads the store
// from them, after m_tz has set the zone.
class ScheduleDbMgrTest : public ::testing::TestWithParam<const char*>
{
protected:
    // The first run makes the copies while the tables hold the shipped rows; later ones find them
    // there and leave them alone.
    void SetUp() override
    {
        // The shipped templates, kept aside once and put back after each test.
        for (const char* table : kTables)
            ASSERT_TRUE(Db()->Execute(std::string("CREATE TABLE IF NOT EXISTS Shipped") + table + " AS SELECT * FROM " +
                                      table));
        OrkaGUIToolkit::InitGuiTextCodec(QTextCodec::codecForName("UTF-8"));
        Store()->Load();
        UiDataController::InstallInformationSink(&m_notices);
        m_mgr = CScheduleDbMgrInstance();
    }

    void TearDown() override
    {
        // The sink is a member of the fixture, so it must be taken out before the fixture is
        // destroyed.
        UiDataController::InstallInformationSink(nullptr);
        OrkaGUIToolkit::InitGuiTextCodec(nullptr);
        // Dropped before the tables are refilled, since RefuseType5 would abort an INSERT of a
        // period of type 5. Nothing fails if a test did not make the trigger.
        EXPECT_TRUE(Db()->Execute("DROP TRIGGER IF EXISTS RefuseType5"));
        EXPECT_TRUE(Db()->Execute("DROP TRIGGER IF EXISTS RefuseName"));
        for (const char* table : kTables) {
            EXPECT_TRUE(Db()->Execute(std::string("DELETE FROM ") + table));
            EXPECT_TRUE(Db()->Execute(std::string("INSERT INTO ") + table + " SELECT * FROM Shipped" + table));
        }
    }

    // What a fresh start would read.
    QList<ScheduleTemplateData> Reloaded(int uiCategory, bool holiday)
    {
        // Without the Load() the answer would come from the store's own copy and say nothing about
        // what reached the tables. The read also makes uiCategory the current category.
        Store()->Load();
        return m_mgr->GetScheduleTemplates(uiCategory, holiday);
    }

    testsupport::CScopedTz m_tz{GetParam()}; // before the store reads its times
    CNoticeCounter m_notices;
    CScheduleDbMgr* m_mgr = nullptr;
};

TEST_P(ScheduleDbMgrTest, UiCategoriesMapToStoredOnes)
{
    // Gives template 11 of each category the name C1 to C6, so a name read back tells which stored
    // category answered.
    ASSERT_TRUE(Db()->Execute("UPDATE PlanTemplate SET TemplateName = 'C' || Category WHERE TemplateNo = 11"));
    Store()->Load();
    // Pairs of editor and stored category. The stored one is one higher for 0 to 5; others, here
    // 6, -1 and 42, fall back to 1.
    const int stored[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}, {-1, 1}, {42, 1}};
    for (const auto& c : stored) {
        const QList<QString> names = m_mgr->GetTemplateNames(c[0]);
        ASSERT_EQ(11, names.size()) << c[0];
        EXPECT_EQ(QStringLiteral("C%1").arg(c[1]), names[10]) << c[0];
        EXPECT_EQ(QStringLiteral("All Day"), names[0]);
        EXPECT_TRUE(names[5].isEmpty()); // no stored name: the page's default
        // The current category is the one used, not the one asked for: after 42 it is 0.
        EXPECT_EQ(c[1] - 1, m_mgr->GetCurrentUiCategory());
    }
    EXPECT_EQ(m_mgr, CScheduleDbMgrInstance());
}

TEST_P(ScheduleDbMgrTest, TemplatesReadWithAndWithoutHoliday)
{
    const QList<ScheduleTemplateData> week = m_mgr->GetScheduleTemplates(0, false);
    const QList<ScheduleTemplateData> holiday = m_mgr->GetScheduleTemplates(0, true);
    ASSERT_EQ(11, week.size());
    ASSERT_EQ(11, holiday.size());
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ((QList<int>{0, 1, 2, 3, 4, 5, 6}), week[i].keys()) << i;
        EXPECT_EQ((QList<int>{0, 1, 2, 3, 4, 5, 6, 7}), holiday[i].keys()) << i;
    }
    const ScheduleDay whole{Segment(QTime(0, 0), QTime(23, 59, 59), 1)};
    EXPECT_EQ(whole, week[0][3]);
    EXPECT_EQ(whole, holiday[2][7]);    // weekends include the holiday
    EXPECT_TRUE(holiday[1][7].empty()); // weekdays do not
    EXPECT_EQ((ScheduleDay{Segment(QTime(8, 0), QTime(18, 0), 1)}), week[3][0]);
    EXPECT_EQ((ScheduleDay{Segment(QTime(0, 0), QTime(8, 0), 1), Segment(QTime(18, 0), QTime(23, 59, 59), 1)}),
              week[4][6]);
    // Alarm templates carry period type 6: editor type 7.
    EXPECT_EQ(7, m_mgr->GetScheduleTemplates(4, false)[0][0][0].GetType());

    EXPECT_TRUE(m_mgr->GetScheduleTemplate(0, 11, true).isEmpty());
    EXPECT_TRUE(m_mgr->GetScheduleTemplate(0, -1, true).isEmpty());
    EXPECT_EQ(holiday[4], m_mgr->GetScheduleTemplate(0, 4, true));
    EXPECT_EQ(week[10], m_mgr->GetScheduleTemplate(6, 10, false)); // category 6 is 0
}

TEST_P(ScheduleDbMgrTest, SavingWithoutHolidayWritesOnlyFlaggedWeekDays)
{
    // Motion templates, in the editor without the holiday.
    QList<ScheduleTemplateData> templates = m_mgr->GetScheduleTemplates(1, false);
    // The editor's list has the custom template behind the eleven stored ones; saving leaves out
    // the last entry even when flagged, as index 11 is below.
    templates.append(ScheduleTemplateData()); // the custom one
    QList<bool> modified;
    for (int i = 0; i < templates.size(); ++i)
        modified.append(false);

    templates[5][0] = {Segment(QTime(0, 0), QTime(0, 0), 4), // stored too, though empty
                       Segment(QTime(8, 0), QTime(12, 0), 4),
                       Segment(QTime(20, 0), QTime(23, 59, 59), 9), // no such period type: 7
                       Segment(QTime(23, 0), QTime(23, 59), 2)};
    templates[5][7] = {Segment(QTime(1, 0), QTime(2, 0), 4)}; // a holiday the editor does not show
    modified[5] = true;
    templates[6][0] = {Segment(QTime(1, 0), QTime(2, 0), 4)};  // changed but not flagged
    templates[11][0] = {Segment(QTime(3, 0), QTime(4, 0), 4)}; // custom: never stored
    modified[11] = true;

    const int changedDay = DayID(2, 6, 0);
    const std::string others = PeriodRows("TemplateDayID != " + std::to_string(changedDay));
    // Saving gets neither category nor holiday: it works on what the last GetScheduleTemplates()
    // asked for, here motion without the holiday. So day 7 of template 5 is not written.
    m_mgr->SaveModifiedTemplates(templates, modified);

    EXPECT_EQ(others, PeriodRows("TemplateDayID != " + std::to_string(changedDay)));
    // An end is stored as the last second of the period: 12:00 becomes 11:59:59 and 00:00 becomes
    // 23:59:59, the end of the day, while 23:59:59 stays. Types are stored one lower than the
    // editor's, 4 as 3 and 2 as 1.
    EXPECT_EQ("00:00:00-23:59:59/3;08:00:00-11:59:59/3;20:00:00-23:59:59/7;23:00:00-23:59:00/1;", DayPeriods(2, 6, 0));
    EXPECT_TRUE(m_notices.texts.isEmpty());

    const QList<ScheduleTemplateData> read = Reloaded(1, true);
    // Reading goes the other way: 11:59:59 comes back as 12:00 and stored type 7 as 8. The end of
    // the day stays 23:59:59, so the first segment, saved as empty, is now a whole day.
    EXPECT_EQ((ScheduleDay{Segment(QTime(0, 0), QTime(23, 59, 59), 4), Segment(QTime(8, 0), QTime(12, 0), 4),
                           Segment(QTime(20, 0), QTime(23, 59, 59), 8), Segment(QTime(23, 0), QTime(23, 59, 1), 2)}),
              read[5][0]);
    EXPECT_TRUE(read[5][7].empty());
    EXPECT_TRUE(read[6][0].empty());

    // With the holiday the holiday day is written; a list of the custom
    // template alone writes nothing.
    QList<ScheduleTemplateData> withHoliday = m_mgr->GetScheduleTemplates(1, true);
    withHoliday.append(ScheduleTemplateData());
    withHoliday[1][7] = {Segment(QTime(10, 0), QTime(11, 0), 4)};
    QList<bool> flags;
    for (int i = 0; i < withHoliday.size(); ++i)
        flags.append(i == 1);
    m_mgr->SaveModifiedTemplates(withHoliday, flags);
    EXPECT_EQ("10:00:00-10:59:59/3;", DayPeriods(2, 2, 7));

    const std::string all = PeriodRows();
    QList<ScheduleTemplateData> customOnly{withHoliday[1]};
    QList<bool> customFlag{true};
    m_mgr->SaveModifiedTemplates(customOnly, customFlag);
    EXPECT_EQ(all, PeriodRows());
}

TEST_P(ScheduleDbMgrTest, MatchingADeviceSchedule)
{
    const auto none = [](int) { return ScheduleDay(); };
    const auto workingHours = [](int type) {
        return [type](int d) { return d <= 4 ? ScheduleDay{Segment(QTime(8, 0), QTime(18, 0), type)} : ScheduleDay(); };
    };
    // Matching looks at the templates of the current category, which this read sets to 0; the
    // names themselves are not used.
    m_mgr->GetTemplateNames(0);
    ScheduleTemplateData working = DeviceWeek(7, workingHours(1));
    // The result is a template index from 0, here working hours; the second argument is how many
    // segments of a day are compared.
    EXPECT_EQ(3, m_mgr->FindMatchingTemplate(working, 8));
    // Against the 8-day templates with the holiday compared too.
    ScheduleTemplateData weekends = DeviceWeek(
        8, [](int d) { return d >= 5 ? ScheduleDay{Segment(QTime(0, 0), QTime(23, 59, 59), 1)} : ScheduleDay(); });
    EXPECT_EQ(2, m_mgr->FindMatchingTemplate(weekends, 8));
    weekends.remove(7);
    // With day 7 taken out the same template matches: a day missing from the device's week is not
    // compared.
    EXPECT_EQ(2, m_mgr->FindMatchingTemplate(weekends, 8));
    // Empty segments do not count: an empty week is the first template without periods.
    ScheduleTemplateData empty = DeviceWeek(7, none);
    EXPECT_EQ(5, m_mgr->FindMatchingTemplate(empty, 8));

    ScheduleTemplateData late = DeviceWeek(
        7, [](int d) { return d <= 4 ? ScheduleDay{Segment(QTime(9, 0), QTime(18, 0), 1)} : ScheduleDay(); });
    // 1000 comes back when no template matches, here because the period starts at 9:00 and not at
    // 8:00.
    EXPECT_EQ(1000, m_mgr->FindMatchingTemplate(late, 8));

    // Segments beyond the compared count do not matter; within it they do.
    ScheduleTemplateData night = DeviceWeek(7, [](int) {
        return ScheduleDay{Segment(QTime(0, 0), QTime(8, 0), 1), Segment(QTime(18, 0), QTime(23, 59, 59), 1),
                           Segment(QTime(12, 0), QTime(13, 0), 1)};
    });
    // The third segment, 12:00 to 13:00, is in no such template, so among 8 it spoils the match;
    // with 2 compared it is out of sight and template 4 fits.
    EXPECT_EQ(1000, m_mgr->FindMatchingTemplate(night, 8));
    EXPECT_EQ(4, m_mgr->FindMatchingTemplate(night, 2));

    // The current category decides, and the types must agree (motion: 4).
    m_mgr->GetTemplateNames(1);
    ScheduleTemplateData motion = DeviceWeek(7, workingHours(4));
    ScheduleTemplateData continuous = DeviceWeek(7, workingHours(1));
    EXPECT_EQ(3, m_mgr->FindMatchingTemplate(motion, 8));
    EXPECT_EQ(1000, m_mgr->FindMatchingTemplate(continuous, 8));
    // Reading one template does not change the current category.
    m_mgr->GetScheduleTemplate(0, 3, false);
    EXPECT_EQ(3, m_mgr->FindMatchingTemplate(motion, 8));
}

TEST_P(ScheduleDbMgrTest, NamesRoundTripInTheirCategoryOnly)
{
    QList<QString> names = m_mgr->GetTemplateNames(2); // tamper: stored category 3
    ASSERT_EQ(11, names.size());
    // Quotes and a character outside Latin show that names reach the database as they are, neither
    // cut by SQL nor changed by the codec.
    names[1] = QStringLiteral("Nacht 'B' 夜");
    names[6] = QStringLiteral("Mine");
    names.append(QStringLiteral("Custom")); // the custom template's: ignored
    m_mgr->SetTemplateNames(names);

    EXPECT_EQ("Nacht 'B' 夜", dbtest::Scalar(Db(), "SELECT TemplateName FROM PlanTemplate "
                                                   "WHERE Category = 3 AND TemplateNo = 2"));
    EXPECT_EQ("Weekdays", dbtest::Scalar(Db(), "SELECT TemplateName FROM PlanTemplate "
                                               "WHERE Category = 2 AND TemplateNo = 2"));
    EXPECT_EQ(0, dbtest::ScalarInt(Db(), "SELECT COUNT(*) FROM PlanTemplate WHERE TemplateName = 'Custom'"));
    Store()->Load();
    const QList<QString> read = m_mgr->GetTemplateNames(2);
    EXPECT_EQ(names.mid(0, 11), read);
    EXPECT_EQ(QStringLiteral("Weekdays"), m_mgr->GetTemplateNames(3)[1]);

    // A short list changes only the names it holds.
    QList<QString> one{QStringLiteral("First")};
    // The check just above made 3 the current category, and SetTemplateNames() writes to the
    // current one, so 2 has to be read again first.
    m_mgr->GetTemplateNames(2);
    m_mgr->SetTemplateNames(one);
    EXPECT_EQ(QStringLiteral("First"), m_mgr->GetTemplateNames(2)[0]);
    EXPECT_EQ(QStringLiteral("Mine"), m_mgr->GetTemplateNames(2)[6]);
}

TEST_P(ScheduleDbMgrTest, ARefusedSaveLeavesEverythingAsItWasAndIsTold)
{
    // The table refuses periods of type 5 (editor type 6), as a full disk would refuse any.
    ASSERT_TRUE(Db()->Execute("CREATE TEMP TRIGGER RefuseType5 BEFORE INSERT ON TemplatePeriod "
                              "WHEN NEW.PeriodType = 5 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ASSERT_TRUE(Db()->Execute("CREATE TEMP TRIGGER RefuseName BEFORE UPDATE ON PlanTemplate "
                              "WHEN NEW.TemplateName = 'refused' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QList<ScheduleTemplateData> before = m_mgr->GetScheduleTemplates(1, false);
    const std::string rows = PeriodRows();
    QList<ScheduleTemplateData> templates = before;
    templates.append(ScheduleTemplateData());
    templates[0][0] = {Segment(QTime(1, 0), QTime(2, 0), 4)}; // written first, then rolled back
    templates[3][1] = {Segment(QTime(3, 0), QTime(4, 0), 6)}; // refused
    QList<bool> modified;
    for (int i = 0; i < templates.size(); ++i)
        modified.append(i == 0 || i == 3);

    Base::details::CLogCapture log;
    m_mgr->SaveModifiedTemplates(templates, modified);

    EXPECT_EQ(rows, PeriodRows());
    EXPECT_EQ(before, m_mgr->GetScheduleTemplates(1, false)); // the store's copy too
    // One notice for the whole save, not one for each template or segment.
    ASSERT_EQ(1, m_notices.texts.size());
    EXPECT_EQ(1, m_notices.addedEvents);
    EXPECT_TRUE(log.Contains(Base::details::LogLevel::Error, "category 2", "hnw"));

    QList<QString> names = m_mgr->GetTemplateNames(1);
    // Accepted by the trigger, but written in the same save as the refused fifth name, so it must
    // be undone too, in the table and in the store.
    names[0] = QStringLiteral("First");
    names[4] = QStringLiteral("refused");
    m_mgr->SetTemplateNames(names);
    EXPECT_EQ("All Day", dbtest::Scalar(Db(), "SELECT TemplateName FROM PlanTemplate "
                                              "WHERE Category = 2 AND TemplateNo = 1"));
    EXPECT_EQ(QStringLiteral("All Day"), m_mgr->GetTemplateNames(1)[0]);
    EXPECT_EQ(2, m_notices.texts.size());
}

TEST_P(ScheduleDbMgrTest, ACategoryTheStoreDoesNotHoldReadsEmptyAndWritesNothing)
{
    // Stored category 6 is editor category 5; the reload makes the store forget it.
    ASSERT_TRUE(Db()->Execute("DELETE FROM PlanTemplate WHERE Category = 6"));
    Store()->Load();
    const std::string rows = PeriodRows();
    // A full list taken from a category that exists, so that saving has something to write if it
    // went to the wrong one.
    QList<ScheduleTemplateData> record = m_mgr->GetScheduleTemplates(0, false);
    record.append(ScheduleTemplateData());
    for (ScheduleTemplateData& t : record)
        t[0] = {Segment(QTime(5, 0), QTime(6, 0), 1)};
    QList<bool> all;
    for (int i = 0; i < record.size(); ++i)
        all.append(true);

    // The empty read still makes 5 the current category, so the save, match and names below are
    // aimed at the missing one.
    EXPECT_TRUE(m_mgr->GetScheduleTemplates(5, false).isEmpty());
    m_mgr->SaveModifiedTemplates(record, all);
    ScheduleTemplateData week = record[0];
    EXPECT_EQ(1000, m_mgr->FindMatchingTemplate(week, 8));
    EXPECT_TRUE(m_mgr->GetTemplateNames(5).isEmpty());
    QList<QString> names{QStringLiteral("x")};
    m_mgr->SetTemplateNames(names);
    EXPECT_TRUE(m_mgr->GetScheduleTemplate(5, 0, false).isEmpty());

    EXPECT_EQ(rows, PeriodRows());
    EXPECT_EQ(0, dbtest::ScalarInt(Db(), "SELECT COUNT(*) FROM PlanTemplate WHERE TemplateName = 'x'"));
    EXPECT_TRUE(m_notices.texts.isEmpty());
}

TEST_P(ScheduleDbMgrTest, CustomTemplatesLiveInTheOneStore)
{
    ScheduleTemplateData alarmInput;
    alarmInput[0] = {Segment(QTime(1, 0), QTime(2, 0), 7)};
    CScheduleDbMgrInstance()->GetCustomTemplateMap().SetTemplate(4, alarmInput);
    EXPECT_EQ(alarmInput, CScheduleDbMgrInstance()->GetCustomTemplateMap().GetTemplate(4));
    // The manager lives on after this test and TearDown() does not touch its custom templates, so
    // the entry is emptied here.
    CScheduleDbMgrInstance()->GetCustomTemplateMap().SetTemplate(4, ScheduleTemplateData());
}

INSTANTIATE_TEST_SUITE_P(Zones, ScheduleDbMgrTest, ::testing::ValuesIn(testsupport::kScheduleTestZones));

} // namespace
