/*
 * Checks the rules behind the system option pages as plain function calls, without a dialog or a
 * store. Stored settings are turned into control values, a test edits those, and the compare,
 * validate and save functions take both the stored settings and the edited controls. Many tests
 * are tables in which a row pairs one input or edit with its expected outcome, so a new rule can
 * usually be pinned by adding a row. The e-mail tests also fix when a stored password may stand in
 * for an empty field: the account must be the same.
 */
#include <functional>

#include <gtest/gtest.h>

#include "ui/SystemOption/State/SysOptRules.h"

using namespace Orka6300::SysOpt;
using orka6300::EmailParamStruct;
using orka6300::SystemParamStruct;

namespace {

TEST(GeneralRules, DefaultsAndReversedNetworkLevels)
{
    // The expected numbers are positions of entries and buttons, not stored values: network button
    // 2, for instance, stands for the stored level 0.
    const GeneralControls c = GeneralFromSettings(SystemParamStruct());
    EXPECT_EQ(2, c.logRetentionEntry); // "A Month"
    EXPECT_EQ(0, c.displayScale);
    EXPECT_EQ(0, c.instantPlaybackEntry);
    EXPECT_EQ(2, c.networkButton); // "Best"
    EXPECT_EQ(1, c.playPerformance);
    EXPECT_TRUE(c.toolBar && c.playbackPriority && c.resumePreview && c.autoChangeStreamType);
    EXPECT_FALSE(c.autoLogin || c.autoSyncTime);
    EXPECT_EQ("00:00:00", c.syncTime);
    // Controls just loaded must compare as unmodified, or leaving an untouched page would ask to
    // save it.
    EXPECT_FALSE(IsGeneralModified(SystemParamStruct(), c));

    // Buttons run opposite to the stored levels, button = 2 - value, while the time-out grows with
    // the value. The two conversions must undo each other, or a load followed by a save would
    // change the level.
    const struct
    {
        int value, button, timeoutMs;
    } levels[] = {{0, 2, 3000}, {1, 1, 15000}, {2, 0, 30000}};
    for (const auto& l : levels) {
        EXPECT_EQ(l.button, NetworkButtonOfValue(l.value));
        EXPECT_EQ(l.value, NetworkValueOfButton(l.button));
        EXPECT_EQ(l.timeoutMs, ConnectTimeMsOfNetwork(l.value));
    }
    // Input outside 0 to 2 gives -1 in both directions, tried here one above the top level and one
    // below the first button.
    EXPECT_EQ(-1, NetworkButtonOfValue(3));
    EXPECT_EQ(-1, NetworkValueOfButton(-1));
}

TEST(GeneralRules, SaveTable)
{
    SystemParamStruct stored;
    // A time other than the default "00:00:00" lets a row show that the stored time survived, not
    // merely that a default was written.
    stored.SyncTime = "01:02:03";
    struct Case
    {
        const char* name;
        // Applied to freshly loaded controls, so a row shows the effect of its own edit alone.
        std::function<void(GeneralControls&)> edit;
        // The first flag is the answer expected from IsGeneralModified; the other two are the
        // change flags SaveGeneral returns beside the settings.
        bool modified, network, play;
        std::function<bool(const SystemParamStruct&)> check;
    };
    // Rows check the value that is saved, not the entry picked: network button 0 becomes 2 and
    // retention entry 0 becomes 7. A time typed while synchronisation is off is neither a change
    // nor saved, so "01:02:03" stays.
    const Case cases[] = {
        {"nothing", [](GeneralControls&) {}, false, false, false, [](const SystemParamStruct&) { return true; }},
        {"tool bar only", [](GeneralControls& c) { c.toolBar = false; }, true, false, false,
         [](const SystemParamStruct& s) { return !s.EnableToolBar; }},
        {"network level", [](GeneralControls& c) { c.networkButton = 0; }, true, true, false,
         [](const SystemParamStruct& s) { return s.NetworkPerformance == 2; }},
        {"play performance", [](GeneralControls& c) { c.playPerformance = 3; }, true, false, true,
         [](const SystemParamStruct& s) { return s.PlayPerformance == 3; }},
        {"playback priority off", [](GeneralControls& c) { c.playbackPriority = false; }, true, false, false,
         [](const SystemParamStruct& s) { return s.PlaybackPriority == 0; }},
        {"sync on with a time",
         [](GeneralControls& c) {
             // Both edits are needed: the time counts as a change once synchronisation is on.
             c.autoSyncTime = true;
             c.syncTime = "23:59:58";
         },
         true, false, false,
         [](const SystemParamStruct& s) { return s.EnableAutoSyncTime && s.SyncTime == "23:59:58"; }},
        {"time changed while sync is off", [](GeneralControls& c) { c.syncTime = "11:11:11"; }, false, false, false,
         [](const SystemParamStruct& s) { return s.SyncTime == "01:02:03"; }},
        {"retention a week", [](GeneralControls& c) { c.logRetentionEntry = 0; }, true, false, false,
         [](const SystemParamStruct& s) { return s.LogRetentionTime == 7; }},
    };
    for (const Case& c : cases) {
        GeneralControls controls = GeneralFromSettings(stored);
        c.edit(controls);
        EXPECT_EQ(c.modified, IsGeneralModified(stored, controls)) << c.name;
        // The result is read from the returned settings. The next rows load from the same stored
        // object, so it has to come through a save unchanged.
        const GeneralSave save = SaveGeneral(stored, controls);
        EXPECT_EQ(c.network, save.networkChanged) << c.name;
        EXPECT_EQ(c.play, save.playChanged) << c.name;
        EXPECT_TRUE(c.check(save.settings)) << c.name;
    }
}

TEST(GeneralRules, ValuesMatchingNoEntryAreKept)
{
    // Three numbers that match no entry of their controls, to see what a load followed by a save
    // makes of them.
    SystemParamStruct stored;
    stored.LogRetentionTime = 10;
    stored.InstantPlaybackTime = 42;
    stored.PlayPerformance = 9;
    const GeneralControls c = GeneralFromSettings(stored);
    // An entry of -1 means that nothing is selected, and the save takes it as "keep what is
    // stored": 10 and 42 come back below.
    EXPECT_EQ(-1, c.logRetentionEntry);
    EXPECT_EQ(-1, c.instantPlaybackEntry);
    EXPECT_EQ(0, c.playPerformance); // the first entry shows
    const GeneralSave save = SaveGeneral(stored, c);
    EXPECT_EQ(10, save.settings.LogRetentionTime);
    EXPECT_EQ(42, save.settings.InstantPlaybackTime);
    // The first entry selected by the load is a change from 9.
    EXPECT_TRUE(save.playChanged);
}

TEST(SaveNotice, EveryCombinationOfTheThreeFlags)
{
    // The sentences are compared character by character, spelling included, so a change of wording
    // must be made here too.
    const QString video = "Vedio saving path has changed, it will take effect after restart Orka6300.";
    const QString play = "The play performance modified, please replay the videos.";
    const QString network = "The network performance modified, please re-preview.";
    // The bits of the mask are the flags: 1 video folder, 2 play, 4 network. Mask 5, for example,
    // expects "Save successful." followed by the video and the network sentence.
    for (int mask = 0; mask < 8; ++mask) {
        const bool v = mask & 1, p = mask & 2, n = mask & 4;
        // The order is fixed and the parts are joined without a blank between them.
        const QString expected =
            QString("Save successful.") + (v ? video : QString()) + (p ? play : QString()) + (n ? network : QString());
        EXPECT_EQ(expected, SaveNoticeText(v, p, n)) << mask;
    }
}

TEST(FileRules, FolderTable)
{
    // The arguments are the stored path, the entered path and whether there is enough space. Equal
    // paths are decided first: they stay Unchanged even when space is short.
    EXPECT_EQ(FolderStep::Unchanged, DecideFolder("/a/b", "/a/b", false));
    EXPECT_EQ(FolderStep::Store, DecideFolder("/a/b", "/a/c", true));
    EXPECT_EQ(FolderStep::Short, DecideFolder("/a/b", "/a/c", false));
    EXPECT_EQ(FolderStep::Store, DecideFolder("/a/b", "/a/B", true)); // letter case counts

    // With no folder short the question is empty, so there is nothing to ask.
    EXPECT_TRUE(FolderQuestion(false, false).isEmpty());
    // A short folder adds its own sentence, and the closing question comes once, however many are
    // short.
    EXPECT_EQ("Video files directory space is not enough. Picture files directory space is not enough. "
              "Do you still want to save the path(s)?",
              FolderQuestion(true, true));
    EXPECT_EQ("Picture files directory space is not enough. Do you still want to save the path(s)?",
              FolderQuestion(false, true));

    const FolderStep U = FolderStep::Unchanged, S = FolderStep::Store, X = FolderStep::Short;
    struct Case
    {
        // What DecideFolder found for the two folders; together with the answer this is the whole
        // input of ResolveFolders.
        FolderStep video, picture;
        bool yes;
        // In these rows 0 comes out where a folder was short, the answer was no and neither folder
        // is stored; the others give 1.
        int status;
        // A folder is reloaded when it was short and refused, which puts the stored path back into
        // its field.
        bool storeVideo, storePicture, reloadVideo, reloadPicture;
    };
    const Case cases[] = {
        {U, U, false, 1, false, false, false, false},
        {S, S, false, 1, true, true, false, false},
        {X, U, true, 1, true, false, false, false},
        {X, U, false, 0, false, false, true, false},
        {U, X, false, 0, false, false, false, true},
        {X, X, true, 1, true, true, false, false},
        {X, X, false, 0, false, false, true, true},
        // The recordings folder stored before "no": its restart notice stays.
        {S, X, false, 1, true, false, false, true},
    };
    for (const Case& c : cases) {
        const FileOutcome o = ResolveFolders(c.video, c.picture, c.yes);
        // The rows have no names, so the two steps and the answer label a failure.
        const auto name = ::testing::Message() << int(c.video) << int(c.picture) << c.yes;
        EXPECT_EQ(c.status, o.status) << name;
        EXPECT_EQ(c.storeVideo, o.storeVideo) << name;
        EXPECT_EQ(c.storePicture, o.storePicture) << name;
        EXPECT_EQ(c.reloadVideo, o.reloadVideo) << name;
        EXPECT_EQ(c.reloadPicture, o.reloadPicture) << name;
    }
}

TEST(EmailRules, SplitAndJoin)
{
    struct Case
    {
        const char* stored;
        const char* to1;
        const char* to2;
        const char* to3;
        // Joining writes two separators for three addresses, whatever is empty: no receivers give
        // ";;", and the fourth address of the third row is dropped.
        const char* saved;
    };
    const Case cases[] = {
        {"", "", "", "", ";;"},
        {"a@x.org;b@x.org;", "a@x.org", "b@x.org", "", "a@x.org;b@x.org;"},
        {"a@x.org;b@x.org;c@x.org;d@x.org", "a@x.org", "b@x.org", "c@x.org", "a@x.org;b@x.org;c@x.org"},
        {";;c@x.org", "", "", "c@x.org", ";;c@x.org"},
    };
    for (const Case& c : cases) {
        const QStringList to = SplitEmailTo(c.stored);
        // Fatal, because the three entries are indexed below.
        ASSERT_EQ(3, to.size());
        EXPECT_EQ(c.to1, to[0]) << c.stored;
        EXPECT_EQ(c.to2, to[1]) << c.stored;
        EXPECT_EQ(c.to3, to[2]) << c.stored;
        EXPECT_EQ(c.saved, JoinEmailTo(to[0], to[1], to[2])) << c.stored;
    }
}

// Controls that pass every check, with the second and third receiver left empty. A row spoils one
// field, so the error it gets belongs to that field.
EmailControls Valid()
{
    EmailControls c;
    c.server = "smtp.x.org";
    c.port = "25";
    c.userName = "user";
    c.password = "pass";
    c.from = "cam@x.org";
    c.to1 = "ops@x.org";
    return c;
}

TEST(EmailRules, NineChecksAndThePort)
{
    // One character over the limit; the row with exactly 48 characters passes.
    const QString tooLong(49, 'a');
    struct Case
    {
        const char* name;
        std::function<void(EmailControls&)> edit;
        // None together with an empty message means the controls are accepted.
        EmailField field;
        const char* message;
    };
    // The rows pin the limits from both sides: port 65535 passes, while 65536, 0 and an empty port
    // share one message. The quote is refused in the first receiver and accepted in the second.
    const Case cases[] = {
        {"valid", [](EmailControls&) {}, EmailField::None, ""},
        {"quote in server", [](EmailControls& c) { c.server = "sm'tp"; }, EmailField::Server,
         "SMTP cannot contain the following symbol (')."},
        {"quote in user", [](EmailControls& c) { c.userName = "u'"; }, EmailField::UserName,
         "Name cannot contain the following symbol (')."},
        {"quote in password", [](EmailControls& c) { c.password = "p'"; }, EmailField::Password,
         "Password contain the following symbol (')."},
        {"quote in sender", [](EmailControls& c) { c.from = "a'b@x.org"; }, EmailField::From,
         "Address cannot contain the following symbol (')."},
        {"quote in first receiver", [](EmailControls& c) { c.to1 = "a'b@x.org"; }, EmailField::To1,
         "Address cannot contain the following symbol (')."},
        {"empty port", [](EmailControls& c) { c.port = ""; }, EmailField::Port,
         "SMTP port No. ranges from 0 to 65535."},
        {"first receiver too long", [&](EmailControls& c) { c.to1 = tooLong; }, EmailField::To1,
         "Length of Email Address must less than 48 characters."},
        {"second receiver too long", [&](EmailControls& c) { c.to2 = tooLong; }, EmailField::To2,
         "Length of Email Address must less than 48 characters."},
        {"third receiver too long", [&](EmailControls& c) { c.to3 = tooLong; }, EmailField::To3,
         "Length of Email Address must less than 48 characters."},
        {"port 0", [](EmailControls& c) { c.port = "0"; }, EmailField::Port, "SMTP port No. ranges from 0 to 65535."},
        {"port 65536", [](EmailControls& c) { c.port = "65536"; }, EmailField::Port,
         "SMTP port No. ranges from 0 to 65535."},
        {"quote in second receiver passes", [](EmailControls& c) { c.to2 = "a'b"; }, EmailField::None, ""},
        {"receiver of exactly 48 passes", [](EmailControls& c) { c.to3 = QString(48, 'b'); }, EmailField::None, ""},
        {"port 65535 passes", [](EmailControls& c) { c.port = "65535"; }, EmailField::None, ""},
    };
    for (const Case& c : cases) {
        EmailControls controls = Valid();
        c.edit(controls);
        const EmailCheck check = ValidateEmail(controls);
        EXPECT_EQ(c.field, check.field) << c.name;
        EXPECT_EQ(c.message, check.message) << c.name;
    }
}

TEST(EmailRules, LoadCompareAndSaveKeepThePasswordHidden)
{
    EmailParamStruct stored;
    stored.SMTPAddr = "smtp.x.org";
    stored.SMTPPort = 25;
    stored.SMTPUserName = "user";
    stored.SMTPPwd = "secret";
    stored.EmailFrom = "cam@x.org";
    stored.EmailTo = "ops@x.org;;";
    stored.EnableSmtpServerVerify = true;
    EmailControls c = EmailFromSettings(stored);
    // The stored password is not handed to the controls. An empty field therefore has to mean
    // "keep it", both in the comparison and in the save.
    EXPECT_TRUE(c.password.isEmpty());
    EXPECT_EQ("25", c.port);
    EXPECT_FALSE(IsEmailModified(stored, c));
    EXPECT_EQ("secret", SaveEmail(stored, c).SMTPPwd);

    // Blanks around the texts are no change and are not stored.
    c.server = "  smtp.x.org ";
    c.to1 = " ops@x.org";
    EXPECT_FALSE(IsEmailModified(stored, c));
    EXPECT_EQ("smtp.x.org", SaveEmail(stored, c).SMTPAddr);
    // The port is compared as text, so "025" is a change from 25 although the number is equal.
    c.port = "025";
    EXPECT_TRUE(IsEmailModified(stored, c));

    // A typed password replaces the stored one; the same one is no change.
    c = EmailFromSettings(stored);
    c.password = "secret";
    EXPECT_FALSE(IsEmailModified(stored, c));
    c.password = "other";
    EXPECT_TRUE(IsEmailModified(stored, c));
    EXPECT_EQ("other", SaveEmail(stored, c).SMTPPwd);

    // The stored password never follows the account to another server.
    c = EmailFromSettings(stored);
    c.server = "mail.elsewhere.org";
    // The field is empty and the server differs, so the saved password becomes empty and has to be
    // typed again.
    EXPECT_EQ("", SaveEmail(stored, c).SMTPPwd);
}

TEST(TestMailRules, RecordsAndPasswordDestination)
{
    EmailParamStruct stored;
    stored.SMTPAddr = "smtp.x.org";
    stored.SMTPPort = 25;
    stored.SMTPUserName = "user";
    stored.SMTPPwd = "secret";

    // Server, port and user name equal the stored ones, which makes this the same account for the
    // password rule.
    EmailControls c = Valid();
    c.to1 = "";
    // With the first receiver empty and blanks around the third, the mail must end up with one
    // trimmed address.
    c.to3 = "  third@x.org ";
    c.password.clear();
    // Without authentication neither name nor password goes into the mail, although the name field
    // still holds "user".
    c.serverAuth = false;
    TestMail mail = BuildTestMail(c, stored);
    EXPECT_TRUE(mail.userName.isEmpty());
    EXPECT_TRUE(mail.password.isEmpty());
    ASSERT_EQ(1, mail.receivers.size());
    EXPECT_EQ("third@x.org", mail.receivers[0]);
    EXPECT_EQ(25, mail.port);
    EXPECT_FALSE(mail.fieldTooLong);

    c.serverAuth = true;
    mail = BuildTestMail(c, stored);
    EXPECT_EQ("user", mail.userName);
    EXPECT_EQ("secret", mail.password); // empty field: the stored password, same account
    // Only the server changes here. The empty field no longer draws on the stored password, while
    // a typed one is used for whatever server is entered.
    c.server = "evil.example";
    EXPECT_TRUE(BuildTestMail(c, stored).password.isEmpty());
    c.password = "typed";
    EXPECT_EQ("typed", BuildTestMail(c, stored).password);

    // 63 bytes fit a field; a 64th byte (also through a multi-byte character) does not.
    c.from = QString(63, 'a');
    EXPECT_FALSE(BuildTestMail(c, stored).fieldTooLong);
    // The limit counts bytes, not characters: 62 letters and one character of two bytes in UTF-8
    // are 63 characters but 64 bytes.
    c.from = QString(62, 'a') + QChar(0x00FC);
    EXPECT_TRUE(BuildTestMail(c, stored).fieldTooLong);
}

} // namespace
