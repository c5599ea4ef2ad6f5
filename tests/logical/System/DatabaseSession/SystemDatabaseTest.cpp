// Table sessions of the System database against a copy of the shipped file.

#include <set>

#include "Base/Encrypt.h"
#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "tests/support/DBTestSupport.h"
#include "logical/Common/SecretStore.h"
#include "logical/Common/SessionUtil.h"
#include "logical/System/DatabaseSession/EmailSession.h"
#include "logical/System/DatabaseSession/JoystickSession.h"
#include "logical/System/DatabaseSession/KeyboardSession.h"
#include "logical/System/DatabaseSession/PlanTemplateSession.h"
#include "logical/System/DatabaseSession/SystemSession.h"
#include "logical/System/DatabaseSession/UserSession.h"

using namespace orka6300;
using dbtest::Scalar;
using dbtest::ScalarInt;
using Params = SessionUtil::Params;

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new dbtest::ProgramDirEnvironment);

// Empties its six tables before each test, so checks such as one Email row or a GetMaxID of 0 hold
// whatever ran earlier. The plan template tables are not among them: the ScheduleTemplates tests
// use plain TEST and work on the rows already in the database.
class SystemDB : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dbtest::ClearTables(GetSystemDBConn(), {"Email", "Joystick", "Keyboard", "System", "User", "UserPermission"});
    }
    // A TEMP trigger lasts until its connection closes, and several tests leave theirs in place.
    // Left here, it would make the inserts of a later test fail; IF EXISTS lets tests that created
    // none pass as well.
    void TearDown() override { EXPECT_TRUE(GetSystemDBConn()->Execute("DROP TRIGGER IF EXISTS temp.FailInsert")); }
};

// Gives the text that the User and Email columns hold for encoded values, so a test can write a
// legacy row by hand or compare a column without going through the session.
std::string Base64(const std::string& text)
{
    std::string out;
    Base::Encrypt::Base64Encode(out, text);
    return out;
}

TEST_F(SystemDB, EmailAccountIsSealedAndUpdatedInPlace)
{
    EmailParamStruct p;
    // Put in to show that a Query without a row resets the struct to its defaults instead of
    // leaving the caller's old value in it.
    p.SMTPAddr = "junk";
    EXPECT_FALSE(EmailSession::Query(p));
    EXPECT_EQ(EmailParamStruct(), p);

    p.SMTPAddr = "smtp.example.com";
    p.SMTPPort = 465;
    p.SMTPUserName = "alarm@example.com";
    p.SMTPPwd = "mail-Pässwort";
    p.EmailFrom = "O'Neil <alarm@example.com>";
    // Longer than the column allows, yet the first ClearAndInsert still answers true. The second
    // call replaces that row with a short list, so the count stays 1 and the comparison of p with
    // r is not upset by the cut.
    p.EmailTo = std::string(600, 't');
    p.EnableSSL = true;
    Base::details::CLogCapture capture;
    EXPECT_TRUE(EmailSession::ClearAndInsert(p));
    p.EmailTo = "ops@example.com";
    EXPECT_TRUE(EmailSession::ClearAndInsert(p));
    EXPECT_EQ(1, ScalarInt(GetSystemDBConn(), "SELECT COUNT(*) FROM Email"));

    const std::string stored = Scalar(GetSystemDBConn(), "SELECT SMTPPwd FROM Email");
    EXPECT_TRUE(SecretStore::IsSealed(stored));
    // Sealing has to be more than a wrapper: if the Base64 of the password stood anywhere in the
    // column, plain decoding would give the password back.
    EXPECT_EQ(std::string::npos, stored.find(Base64(p.SMTPPwd)));

    EmailParamStruct r;
    ASSERT_TRUE(EmailSession::Query(r));
    EXPECT_EQ(p, r);
    // The capture was opened before the first insert, so this covers both writes and the read: an
    // overlong list is cut without a log line.
    EXPECT_TRUE(capture.Lines().empty());

    // A longer receiver list is cut to its 512 characters.
    p.EmailTo = std::string(600, 't');
    EXPECT_TRUE(EmailSession::ClearAndInsert(p));
    EmailSession::Query(r);
    EXPECT_EQ(512u, r.EmailTo.size());

    EXPECT_TRUE(EmailSession::Clear());
    EXPECT_FALSE(EmailSession::Query(r));
}

TEST_F(SystemDB, EmailReadsLegacyBase64AndNeverLogsTheSecret)
{
    // Both credentials are plain Base64, as in a row that was never sealed. Query has to tell this
    // form from the sealed one, decode it, and write the sealed form back to the row.
    EXPECT_TRUE(GetSystemDBConn()->Execute("INSERT INTO Email VALUES ('smtp', 25, ?, ?, 'a', 'b', 0, 1)",
                                           Params{Base64("legacy-user"), Base64("legacy-pass")}));
    EmailParamStruct r;
    ASSERT_TRUE(EmailSession::Query(r));
    EXPECT_EQ("legacy-user", r.SMTPUserName);
    EXPECT_EQ("legacy-pass", r.SMTPPwd);
    EXPECT_TRUE(r.EnableSmtpServerVerify);
    // Sealed on load, and read back the same.
    for (const char* column : {"SMTPUserName", "SMTPPwd"})
        EXPECT_TRUE(SecretStore::IsSealed(Scalar(GetSystemDBConn(), std::string("SELECT ") + column + " FROM Email")))
            << column;
    ASSERT_TRUE(EmailSession::Query(r));
    EXPECT_EQ("legacy-user", r.SMTPUserName);
    EXPECT_EQ("legacy-pass", r.SMTPPwd);

    // The space and the exclamation mark are not in the Base64 alphabet, and the text is not
    // sealed either, so no reading applies. One unreadable column fails the whole Query, though
    // the user name beside it is still good.
    EXPECT_TRUE(GetSystemDBConn()->Execute("UPDATE Email SET SMTPPwd = 'leaked pass!'"));
    Base::details::CLogCapture capture;
    EXPECT_FALSE(EmailSession::Query(r));
    // The log line names the column so that the row can be found; the text of the column must stay
    // out of it, because it may be a password.
    EXPECT_TRUE(capture.Contains(Base::details::LogLevel::Error, "Base64Decode error, [Email.SMTPPwd]", "jw"));
    EXPECT_FALSE(capture.Contains("leaked"));
}

TEST_F(SystemDB, KeyMapsOverlayTheDefaults)
{
    JoystickKeyMap joystick;
    // Altered so that the next check means something: with no usable row Query answers false, but
    // it still fills the caller's struct with the default map.
    joystick.KeyCode[3] = 0;
    EXPECT_FALSE(JoystickSession::Query(joystick));
    EXPECT_EQ(JoystickKeyMap(), joystick);

    // Valid joystick indexes run from 0 to 19, so 20 and -1 lie just past the two ends. A table
    // holding nothing else counts as one without a stored map.
    EXPECT_TRUE(GetSystemDBConn()->Execute("INSERT INTO Joystick VALUES (20, 1), (-1, 2)"));
    EXPECT_FALSE(JoystickSession::Query(joystick)) << "out-of-range indexes are ignored";
    EXPECT_TRUE(GetSystemDBConn()->Execute("INSERT INTO Joystick VALUES (19, 7), (19, 8)"));
    EXPECT_TRUE(JoystickSession::Query(joystick));
    EXPECT_EQ(8, joystick.KeyCode[19]) << "the later row wins";
    // No row names index 0, so it keeps its default of 14: stored rows are laid over the defaults
    // index by index, and a partial table is enough for Query to succeed.
    EXPECT_EQ(14, joystick.KeyCode[0]);

    KeyboardKeyMap keyboard;
    // The keyboard map has 21 positions, 0 to 20, one more than the joystick map. Changing the
    // last one shows that the end of the map is written and read back too.
    keyboard.KeyCode[20] = 0;
    EXPECT_TRUE(KeyboardSession::ClearAndInsert(keyboard));
    EXPECT_EQ(21, ScalarInt(GetSystemDBConn(), "SELECT COUNT(*) FROM Keyboard"));
    EXPECT_EQ(20, ScalarInt(GetSystemDBConn(), "SELECT MAX(FunctionIndex) FROM Keyboard"));
    KeyboardKeyMap read;
    EXPECT_TRUE(KeyboardSession::Query(read));
    EXPECT_EQ(keyboard, read);

    // A failed rewrite keeps the stored map whole.
    EXPECT_TRUE(GetSystemDBConn()->Execute(
        "CREATE TEMP TRIGGER FailInsert BEFORE INSERT ON Keyboard WHEN NEW.FunctionIndex = 10 "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // The trigger refuses just the row with index 10, so the failure comes after the old rows were
    // deleted. Unless the delete is undone as well, the read below would not find the stored map
    // with its 0 at index 20.
    EXPECT_FALSE(KeyboardSession::ClearAndInsert(KeyboardKeyMap()));
    KeyboardSession::Query(read);
    EXPECT_EQ(keyboard, read);
}

TEST_F(SystemDB, SystemSettingsRoundTripAndSurviveAFailedSave)
{
    SystemParamStruct untouched;
    // Unlike Email and the key maps, a System Query that finds no row leaves the struct alone, so
    // values the caller filled in beforehand survive.
    untouched.DisplayScale = 77;
    EXPECT_FALSE(SystemSession::Query(untouched));
    EXPECT_EQ(77, untouched.DisplayScale);

    SystemParamStruct p;
    p.LogRetentionTime = 7;
    p.EnableToolBar = false;
    p.EnableAutoSyncTime = true;
    p.SyncTime = "12:30:00";
    p.VideoSavedPath = "/home/o'neil/vidéo/";
    // Has to be stored as plain text. Spliced into the statement, the quote would end the value
    // and the rest would run as SQL; the comparison of p with r shows that the text came back
    // unchanged.
    p.OtherAlarmSoundFile = "x'); DELETE FROM User; --";
    EXPECT_TRUE(SystemSession::BeginTransaction());
    EXPECT_TRUE(SystemSession::ClearAndInsert(p));
    EXPECT_TRUE(SystemSession::CommitTransaction());
    SystemParamStruct r;
    ASSERT_TRUE(SystemSession::Query(r));
    EXPECT_EQ(p, r);

    EXPECT_TRUE(GetSystemDBConn()->Execute("CREATE TEMP TRIGGER FailInsert BEFORE INSERT ON System "
                                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    SystemParamStruct changed = p;
    changed.LogRetentionTime = 99;
    Base::details::CLogCapture capture;
    EXPECT_TRUE(SystemSession::BeginTransaction());
    // ClearAndInsert deletes the old row before it inserts, and here the insert fails inside the
    // caller's transaction. It must take back its own delete and leave that transaction open: the
    // commit that follows succeeds, and would otherwise store an empty table.
    EXPECT_FALSE(SystemSession::ClearAndInsert(changed));
    EXPECT_TRUE(SystemSession::CommitTransaction());
    // One failure gives one log line, even though it passes through several calls on its way up.
    EXPECT_EQ(1, capture.Count("data base error"));
    ASSERT_TRUE(SystemSession::Query(r));
    EXPECT_EQ(p, r) << "the old settings are kept";

    EXPECT_TRUE(SystemSession::Clear());
    EXPECT_FALSE(SystemSession::Query(r));
}

TEST(ScheduleTemplates, ShippedTemplatesCoverEveryCategory)
{
    // The entry under 42 shows that Query empties the map first; if it were kept, the size would
    // be 7.
    std::map<int, std::vector<PlanTemplateInfo>> templates{{42, {}}};
    PlanTemplateSession::Query(templates);
    ASSERT_EQ(6u, templates.size());
    // A std::map runs in key order, so counting up from 1 proves that the six keys are exactly 1
    // to 6, without gaps.
    int category = 1;
    for (const auto& entry : templates) {
        EXPECT_EQ(category++, entry.first);
        ASSERT_EQ(11u, entry.second.size());
        for (int i = 0; i < 11; ++i) {
            const PlanTemplateInfo& t = entry.second[i];
            EXPECT_EQ(i + 1, t.TemplateNo);
            std::vector<TemplateDayInfo> days;
            TemplateDaySession::Query(days, t.ID);
            // ASSERT rather than EXPECT, because the loop below indexes all eight entries and a
            // shorter list would be read past its end.
            ASSERT_EQ(8u, days.size()) << t.ID;
            for (int d = 0; d < 8; ++d) {
                EXPECT_EQ(d, days[d].DayIndex);
                EXPECT_EQ(t.ID, days[d].PlanTemplateID);
            }
        }
    }
    const PlanTemplateInfo& allDay = templates[1][0];
    EXPECT_EQ("All Day", allDay.TemplateName);
    std::vector<TemplateDayInfo> days;
    TemplateDaySession::Query(days, allDay.ID);
    std::vector<TemplatePeriodInfo> periods;
    TemplatePeriodSession::Query(periods, days[7].ID);
    ASSERT_EQ(1u, periods.size());
    // Comparing clock text keeps the date part of the time value out of the check. A full day ends
    // at 23:59:59, the last second that can be written within the same day.
    EXPECT_EQ("00:00:00", Base::TimeUtil::TimeT2StrTime(periods[0].BeginTime));
    EXPECT_EQ("23:59:59", Base::TimeUtil::TimeT2StrTime(periods[0].EndTime));
    EXPECT_EQ(0, periods[0].PeriodType);
}

// The start reads every day and period at once; each list must be the one its own query gives,
// also with a day's periods stored apart and out of ID order.
TEST(ScheduleTemplates, DaysAndPeriodsReadAtOnceAsOneByOne)
{
    const int maxID = TemplatePeriodSession::GetMaxID();
    ASSERT_GT(maxID, 0);
    // Day 3 gets maxID + 9 and then maxID + 2, and day 200 gets maxID + 5, which lies between them
    // by ID. A bulk read that expected the periods of one day to be adjacent, or already sorted,
    // would give day 3 a wrong list.
    for (const std::pair<int, int>& row :
         {std::make_pair(maxID + 9, 3), std::make_pair(maxID + 2, 3), std::make_pair(maxID + 5, 200)}) {
        TemplatePeriodInfo p;
        p.ID = row.first;
        p.TemplateDayID = row.second;
        // The hour is the last digit of the new ID, which keeps the text valid: with a maxID of
        // 120, ID 129 starts at 09:00:00. The offsets 9, 2 and 5 always end in different digits,
        // so the three begin times differ.
        p.BeginTime = Base::TimeUtil::StrDatetime2TimeT("2010-01-02 0" + std::to_string(row.first % 10) + ":00:00");
        p.EndTime = p.BeginTime + 60;
        ASSERT_TRUE(TemplatePeriodSession::Insert(p));
    }
    std::map<int, std::vector<PlanTemplateInfo>> templates;
    PlanTemplateSession::Query(templates);
    // The made-up key -5, here and in allPeriods, shows that QueryAll replaces what the map held
    // instead of adding to it.
    std::map<int, std::vector<TemplateDayInfo>> allDays{{-5, {}}};
    TemplateDaySession::QueryAll(allDays);
    std::map<int, std::vector<TemplatePeriodInfo>> allPeriods{{-5, {}}};
    TemplatePeriodSession::QueryAll(allPeriods);
    EXPECT_EQ(0u, allDays.count(-5));
    EXPECT_EQ(0u, allPeriods.count(-5));

    // Spells each period out as five numbers, so that two lists are compared value by value and in
    // order, and a mismatch prints the numbers.
    const auto periodsOf = [](const std::vector<TemplatePeriodInfo>& periods) {
        std::vector<std::vector<long long>> rows;
        for (const TemplatePeriodInfo& p : periods)
            rows.push_back({p.ID, p.BeginTime, p.EndTime, p.PeriodType, p.TemplateDayID});
        return rows;
    };
    std::size_t days = 0, periods = 0;
    for (const auto& category : templates)
        for (const PlanTemplateInfo& plan : category.second) {
            std::vector<TemplateDayInfo> one;
            TemplateDaySession::Query(one, plan.ID);
            // For a plan that QueryAll left out, operator[] adds an empty list, so the gap shows
            // up as a size mismatch. The ASSERT then stops the test before the loop would index
            // that list.
            const std::vector<TemplateDayInfo>& all = allDays[plan.ID];
            ASSERT_EQ(one.size(), all.size()) << plan.ID;
            for (std::size_t d = 0; d < one.size(); ++d) {
                EXPECT_EQ(one[d].ID, all[d].ID);
                EXPECT_EQ(one[d].DayIndex, all[d].DayIndex);
                std::vector<TemplatePeriodInfo> own;
                TemplatePeriodSession::Query(own, one[d].ID);
                // A day without periods may be absent from allPeriods: operator[] supplies an
                // empty list, which equals the empty result of the day's own query.
                EXPECT_EQ(periodsOf(own), periodsOf(allPeriods[one[d].ID])) << one[d].ID;
                periods += own.size();
            }
            days += one.size();
        }
    // 6 categories with 11 templates of 8 days each make 6 * 11 * 8 = 528 days. The floor of 3 for
    // the periods stands for the rows inserted above.
    EXPECT_EQ(528u, days);
    EXPECT_GE(periods, 3u);
    ASSERT_GE(allPeriods[3].size(), 2u);
    // The last two entries of day 3 must rise by ID, although maxID + 9 was inserted before maxID
    // + 2.
    EXPECT_LT(allPeriods[3][allPeriods[3].size() - 2].ID, allPeriods[3].back().ID);
    // No fixture empties this table, so the added rows have to be removed by hand or they would
    // stay for the tests that follow.
    for (int id : {maxID + 9, maxID + 2, maxID + 5})
        EXPECT_TRUE(GetSystemDBConn()->Execute("DELETE FROM TemplatePeriod WHERE ID = ?", SessionUtil::Params{id}));
}

TEST(ScheduleTemplates, PeriodsOfADayAreRewritten)
{
    const int dayID = 100;
    const int maxID = TemplatePeriodSession::GetMaxID();
    ASSERT_GT(maxID, 0);
    // A day is rewritten as a delete followed by inserts, with one begin and commit around them so
    // that no state without periods is stored in between. The rename goes into the same
    // transaction.
    EXPECT_TRUE(PlanTemplateSession::BeginTransaction());
    EXPECT_TRUE(TemplatePeriodSession::DeleteByTemplateDay(dayID));
    TemplatePeriodInfo p;
    // The caller chooses the ID. maxID was read before the delete, so maxID + 1 is free even if
    // the deleted periods included the one with the highest ID.
    p.ID = maxID + 1;
    p.TemplateDayID = dayID;
    p.BeginTime = Base::TimeUtil::StrDatetime2TimeT("2010-01-02 08:00:00");
    p.EndTime = Base::TimeUtil::StrDatetime2TimeT("2010-01-02 11:59:59");
    p.PeriodType = 3;
    EXPECT_TRUE(TemplatePeriodSession::Insert(p));
    EXPECT_TRUE(PlanTemplateSession::UpdateTemplateName("Plan 'B' " + std::string(80, 'x'), 5));
    EXPECT_TRUE(PlanTemplateSession::CommitTransaction());

    // Starts with one element to show that Query replaces the vector; appending would give a size
    // of 2.
    std::vector<TemplatePeriodInfo> periods{TemplatePeriodInfo()};
    TemplatePeriodSession::Query(periods, dayID);
    ASSERT_EQ(1u, periods.size());
    EXPECT_EQ("08:00:00", Base::TimeUtil::TimeT2StrTime(periods[0].BeginTime));
    EXPECT_EQ("11:59:59", Base::TimeUtil::TimeT2StrTime(periods[0].EndTime));
    EXPECT_EQ(maxID + 1, TemplatePeriodSession::GetMaxID());
    // The part up to the blank after the quoted B has 9 characters, so 55 of the 80 x are left:
    // the name is cut to 64 characters, and the update still answers true.
    EXPECT_EQ("Plan 'B' " + std::string(55, 'x'),
              Scalar(GetSystemDBConn(), "SELECT TemplateName FROM PlanTemplate WHERE ID = 5"));

    // A period text of another length reads as 0.
    EXPECT_TRUE(
        GetSystemDBConn()->Execute("UPDATE TemplatePeriod SET BeginTime = '8:00:00' WHERE TemplateDayID = 100"));
    TemplatePeriodSession::Query(periods, dayID);
    EXPECT_EQ(0, periods[0].BeginTime);
}

TEST_F(SystemDB, UsersStorePasswordHashesOnly)
{
    // An empty table gives 0 and not an error, so the maximum plus one is a valid first ID.
    EXPECT_EQ(0, UserSession::GetMaxID());
    EXPECT_TRUE(UserSession::Insert(UserInfo(1, "admin", "Sup3r'Secret", UserRole::SuperUser, 0, -1)));
    EXPECT_TRUE(UserSession::Insert(UserInfo(2, std::string(300, 'u'), "op-pass", UserRole::Operator, 3,
                                             Base::TimeUtil::StrDatetime2TimeT("2014-05-19 08:30:00"))));
    EXPECT_EQ(2, UserSession::GetMaxID());

    const std::string stored = Scalar(GetSystemDBConn(), "SELECT Password FROM User WHERE ID = 1");
    EXPECT_TRUE(SecretStore::IsPasswordHash(stored)) << stored;
    EXPECT_EQ(Base64("admin"), Scalar(GetSystemDBConn(), "SELECT Name FROM User WHERE ID = 1"));
    // The name is cut before it is encoded: the column holds the Base64 of the first 256
    // characters. Cutting the encoded text instead would store a different, shorter name.
    EXPECT_EQ(Base64(std::string(256, 'u')), Scalar(GetSystemDBConn(), "SELECT Name FROM User WHERE ID = 2"));

    std::vector<UserInfo> users;
    UserSession::Query(users);
    ASSERT_EQ(2u, users.size());
    EXPECT_STREQ("admin", users[0].Name);
    EXPECT_EQ(stored, users[0].Password) << "the hash, never the password";
    EXPECT_EQ(UserRole::Operator, users[1].Role);
    EXPECT_EQ(3, users[1].LoginTimes);
    EXPECT_EQ(Base::TimeUtil::StrDatetime2TimeT("2014-05-19 08:30:00"), users[1].LastLoginTime);

    EXPECT_TRUE(UserSession::CheckPassword(1, "Sup3r'Secret"));
    // A change of case, the password of another user and an ID without a row all end in the same
    // plain false.
    EXPECT_FALSE(UserSession::CheckPassword(1, "sup3r'secret"));
    EXPECT_FALSE(UserSession::CheckPassword(2, "Sup3r'Secret"));
    EXPECT_FALSE(UserSession::CheckPassword(9, "Sup3r'Secret"));

    // UpdateBasicInfo replaces the password along with the name and role, while UpdateNameAndRole
    // must leave the stored hash alone; that is why n3w is checked after each of them.
    EXPECT_TRUE(UserSession::UpdateBasicInfo("admin2", "n3w", UserRole::SuperUser, 1));
    EXPECT_TRUE(UserSession::CheckPassword(1, "n3w"));
    EXPECT_TRUE(UserSession::UpdateNameAndRole("boss", UserRole::Administrator, 1));
    EXPECT_TRUE(UserSession::CheckPassword(1, "n3w"));
    EXPECT_TRUE(UserSession::UpdateLoginInfo(4, Base::TimeUtil::StrDatetime2TimeT("2020-01-02 03:04:05"), 1));
    // Without the leading zeros in month and day this text has 17 characters.
    EXPECT_TRUE(GetSystemDBConn()->Execute("UPDATE User SET LastLoginTime = '2020-1-2 03:04:05' WHERE ID = 2"));
    users.clear();
    UserSession::Query(users);
    EXPECT_STREQ("boss", users[0].Name);
    EXPECT_EQ(UserRole::Administrator, users[0].Role);
    EXPECT_EQ(4, users[0].LoginTimes);
    EXPECT_EQ(0, users[1].LastLoginTime) << "a time text not 19 bytes long reads as 0";
}

// A stored hash names its own cost; one that is not the program's (as an
// imported System can carry) is refused and logged without being run: a
// large one would hold each login for minutes.
TEST_F(SystemDB, StoredHashWithAnotherCostIsRefusedUnrun)
{
    std::string hash;
    ASSERT_TRUE(SecretStore::HashPassword("pw", hash));
    // The replacements below look for this text in the hash. Were it missing, find would give npos
    // and replace would throw, so the test stops here with the hash in its message.
    ASSERT_NE(std::string::npos, hash.find(",t=2,")) << hash;
    // Each case changes one cost value of a real hash, once upwards and once downwards: t from 2
    // to 2000 or 1, m from 65536 to 4194304 or 8. A cheaper hash is refused just like a costlier
    // one.
    struct Case
    {
        const char* from;
        const char* to;
    } const cases[] = {{",t=2,", ",t=2000,"}, {",t=2,", ",t=1,"}, {"m=65536,", "m=4194304,"}, {"m=65536,", "m=8,"}};
    for (const Case& c : cases) {
        std::string other = hash;
        other.replace(other.find(c.from), std::string(c.from).size(), c.to);
        Base::details::CLogCapture capture;
        EXPECT_FALSE(SecretStore::VerifyPasswordHash(other, "pw")) << other;
        // The false above is not enough, since running the altered hash would also end in a
        // mismatch. The log line is what shows that its cost was the reason.
        EXPECT_TRUE(capture.Contains(Base::details::LogLevel::Error, "Stored password hash refused", "jw")) << other;
        EXPECT_FALSE(capture.Contains(other)) << "the hash is never logged";
    }
    // The unaltered hash still accepts the password, so the refusals came from the changed values
    // and not from a wrong password.
    EXPECT_TRUE(SecretStore::VerifyPasswordHash(hash, "pw"));

    std::string slow = hash;
    slow.replace(slow.find(",t=2,"), 5, ",t=2000,");
    EXPECT_TRUE(
        GetSystemDBConn()->Execute("INSERT INTO User VALUES (31, ?, ?, 1, 0, '')", Params{Base64("slow"), slow}));
    EXPECT_FALSE(UserSession::CheckPassword(31, "pw"));
    // A refused hash stays in the row as it was; CheckPassword neither rehashes nor clears it.
    EXPECT_EQ(slow, Scalar(GetSystemDBConn(), "SELECT Password FROM User WHERE ID = 31"));
    EXPECT_TRUE(GetSystemDBConn()->Execute("DELETE FROM User WHERE ID = 31"));
}

TEST_F(SystemDB, LegacyPasswordIsAcceptedOnceThenRehashed)
{
    EXPECT_TRUE(GetSystemDBConn()->Execute("INSERT INTO User VALUES (1, ?, ?, 1, 0, '')",
                                           Params{Base64("old"), Base64("pa'ss")}));
    EXPECT_TRUE(
        GetSystemDBConn()->Execute("INSERT INTO User VALUES (2, ?, 'not base64!', 2, 0, '')", Params{Base64("bad")}));
    Base::details::CLogCapture capture;
    std::vector<UserInfo> users;
    UserSession::Query(users);
    // User 2 has a password that cannot be decoded and is left out, while user 1 is still listed:
    // one bad row does not fail the whole Query. The log line gives the ID, so the row can be
    // found.
    ASSERT_EQ(1u, users.size());
    EXPECT_TRUE(capture.Contains(Base::details::LogLevel::Error, "Base64Decode error, [User.Password, ID 2]", "jw"));
    EXPECT_FALSE(capture.Contains("not base64"));

    EXPECT_FALSE(UserSession::CheckPassword(1, "wrong"));
    // A wrong password must not touch the legacy text. The new hash is made from the password
    // typed in, so rewriting before a match would lock the user out.
    EXPECT_EQ(Base64("pa'ss"), Scalar(GetSystemDBConn(), "SELECT Password FROM User WHERE ID = 1"));
    // This call matches the legacy text and replaces it with a hash; the same call two lines
    // further down then has to succeed through the hash.
    EXPECT_TRUE(UserSession::CheckPassword(1, "pa'ss"));
    EXPECT_TRUE(SecretStore::IsPasswordHash(Scalar(GetSystemDBConn(), "SELECT Password FROM User WHERE ID = 1")));
    EXPECT_TRUE(UserSession::CheckPassword(1, "pa'ss"));
    // The old Base64 text is no longer a password.
    EXPECT_FALSE(UserSession::CheckPassword(1, Base64("pa'ss")));
}

TEST_F(SystemDB, DeletingAUserRemovesItsRights)
{
    EXPECT_TRUE(UserSession::Insert(UserInfo(1, "a", "x", UserRole::Administrator, 0, -1)));
    EXPECT_TRUE(UserSession::Insert(UserInfo(2, "b", "y", UserRole::Operator, 0, -1)));
    EXPECT_TRUE(UserPermissionSession::Insert({{1, 7, -1, ""}, {100, 1, 2, "dev'1"}}, 1));
    EXPECT_TRUE(UserPermissionSession::Insert({{1, 7, -1, ""}}, 2));
    // Rights are tied to a user by ID alone, and IDs can be used again, so the rights have to go
    // together with the account. User 2 holds the same right as user 1 and must keep it.
    EXPECT_TRUE(UserSession::Delete(1));
    EXPECT_EQ(0, ScalarInt(GetSystemDBConn(), "SELECT COUNT(*) FROM UserPermission WHERE UserID = 1"));
    EXPECT_EQ(1, ScalarInt(GetSystemDBConn(), "SELECT COUNT(*) FROM UserPermission WHERE UserID = 2"));
    EXPECT_EQ(1, ScalarInt(GetSystemDBConn(), "SELECT COUNT(*) FROM User"));
    // A new account with the freed ID starts without rights.
    EXPECT_TRUE(UserSession::Insert(UserInfo(1, "c", "z", UserRole::Operator, 0, -1)));
    // Not empty at the start, so the check below also shows that QueryByUser clears the vector
    // when it finds no rows.
    std::vector<UserPermissionInfo> rights{UserPermissionInfo()};
    UserPermissionSession::QueryByUser(rights, 1);
    EXPECT_TRUE(rights.empty());
}

// A write that SQLite answers by rolling the whole transaction back (a full
// disk does, as RAISE(ROLLBACK) here) leaves the rights as they were and no
// rollback to a savepoint that went with it.
TEST_F(SystemDB, RightsWriteRolledBackBySQLiteKeepsTheOldRights)
{
    EXPECT_TRUE(UserSession::Insert(UserInfo(1, "a", "x", UserRole::Operator, 0, -1)));
    ASSERT_TRUE(UserPermissionSession::Replace({{1, 7, -1, ""}, {200, -1, -1, ""}}, 1));
    EXPECT_TRUE(GetSystemDBConn()->Execute("CREATE TEMP TRIGGER FailInsert BEFORE INSERT ON UserPermission "
                                           "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END"));
    // Replace is tried once on its own and once inside a transaction of the caller.
    // RAISE(ROLLBACK) ends the whole transaction in both cases, together with the delete that
    // Replace had already made.
    for (bool outerTransaction : {false, true}) {
        Base::details::CLogCapture capture;
        if (outerTransaction) {
            EXPECT_TRUE(UserPermissionSession::BeginTransaction());
        }
        EXPECT_FALSE(UserPermissionSession::Replace({{2, 7, -1, ""}}, 1)) << outerTransaction;
        // SQLite rolled the outer transaction back: its commit is refused.
        if (outerTransaction) {
            EXPECT_FALSE(UserPermissionSession::CommitTransaction());
        }
        EXPECT_EQ(0, capture.Count("no such savepoint")) << outerTransaction;
        EXPECT_EQ(1, capture.Count("database or disk is full")) << outerTransaction;
        // Nothing may stay open after the failure, or the BeginTransaction of the next round would
        // meet a transaction that is already running.
        EXPECT_FALSE(GetSystemDBConn()->InTransaction());
        std::vector<UserPermissionInfo> rights;
        UserPermissionSession::QueryByUser(rights, 1);
        EXPECT_EQ((std::vector<UserPermissionInfo>{{1, 7, -1, ""}, {200, -1, -1, ""}}), rights) << outerTransaction;
    }
    // A failure SQLite leaves to the caller is still rolled back to the savepoint.
    EXPECT_TRUE(GetSystemDBConn()->Execute("DROP TRIGGER temp.FailInsert"));
    EXPECT_TRUE(GetSystemDBConn()->Execute("CREATE TEMP TRIGGER FailInsert BEFORE INSERT ON UserPermission "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // ABORT undoes just the failing statement and leaves the transaction open, so here Replace has
    // to take back its own delete; without that the user would be left with no rights at all.
    EXPECT_FALSE(UserPermissionSession::Replace({{2, 7, -1, ""}}, 1));
    std::vector<UserPermissionInfo> rights;
    UserPermissionSession::QueryByUser(rights, 1);
    EXPECT_EQ(2u, rights.size());
    EXPECT_FALSE(GetSystemDBConn()->InTransaction());
}

TEST_F(SystemDB, PermissionsGrantedToAdministrators)
{
    EXPECT_TRUE(UserSession::Insert(UserInfo(1, "super", "x", UserRole::SuperUser, 0, -1)));
    EXPECT_TRUE(UserSession::Insert(UserInfo(2, "admin", "x", UserRole::Administrator, 0, -1)));
    EXPECT_TRUE(UserSession::Insert(UserInfo(3, "admin2", "x", UserRole::Administrator, 0, -1)));
    EXPECT_TRUE(UserSession::Insert(UserInfo(4, "oper", "x", UserRole::Operator, 0, -1)));

    EXPECT_TRUE(UserPermissionSession::GrantChannelToAdministrators(17));
    // With the two Administrator accounts, users 2 and 3, as receivers, 24 rows are twelve rights
    // each. Type 14 is among them and type 6 is not; the operator, user 4, gets none.
    EXPECT_EQ(24, ScalarInt(GetSystemDBConn(), "SELECT COUNT(*) FROM UserPermission WHERE IParam = 17"));
    EXPECT_TRUE(UserPermissionSession::Exists(14, 17, -1, "", 3));
    EXPECT_FALSE(UserPermissionSession::Exists(6, 17, -1, "", 3));
    EXPECT_FALSE(UserPermissionSession::Exists(1, 17, -1, "", 4));

    EXPECT_TRUE(UserPermissionSession::GrantDeviceToAdministrators(5, 6, "dev'ice"));
    EXPECT_TRUE(UserPermissionSession::Exists(101, 5, 6, "dev'ice", 2));
    // The text is matched exactly: the quote is part of the stored name, so the same name without
    // it is another device.
    EXPECT_FALSE(UserPermissionSession::Exists(101, 5, 6, "device", 2));

    EXPECT_TRUE(UserPermissionSession::BeginTransaction());
    // User 4 was granted nothing above, so this deletes no row and still answers true; the insert
    // that follows does not depend on earlier rights.
    EXPECT_TRUE(UserPermissionSession::DeleteByUser(4));
    EXPECT_TRUE(UserPermissionSession::Insert({{1, 17, -1, ""}, {200, -1, -1, ""}}, 4));
    EXPECT_TRUE(UserPermissionSession::CommitTransaction());
    std::vector<UserPermissionInfo> rights;
    UserPermissionSession::QueryByUser(rights, 4);
    EXPECT_EQ((std::vector<UserPermissionInfo>{{1, 17, -1, ""}, {200, -1, -1, ""}}), rights);

    // Reaches across users: the right of type 1 on channel 17 that the operator was just given
    // goes as well, not just those of the administrators.
    EXPECT_TRUE(UserPermissionSession::DeleteChannelPermissions(17));
    EXPECT_EQ(0, ScalarInt(GetSystemDBConn(), "SELECT COUNT(*) FROM UserPermission WHERE IParam = 17 AND "
                                              "PermissionType <= 14"));
    // The same two numbers with another text name a different device, so nothing is removed,
    // though the call answers true. The 4 rows left are types 100 and 101 for each of the two
    // administrators.
    EXPECT_TRUE(UserPermissionSession::DeleteDevicePermissions(5, 6, "other"));
    EXPECT_EQ(4, ScalarInt(GetSystemDBConn(), "SELECT COUNT(*) FROM UserPermission WHERE PermissionType >= 100 "
                                              "AND PermissionType <= 101"));
    EXPECT_TRUE(UserPermissionSession::DeleteDevicePermissions(5, 6, "dev'ice"));
    EXPECT_EQ(0, ScalarInt(GetSystemDBConn(), "SELECT COUNT(*) FROM UserPermission WHERE PermissionType >= 100 "
                                              "AND PermissionType <= 101"));
}

} // namespace
