// System settings, e-mail account and key maps: defaults, limits, save,
// reload, restore, notices.

#include <atomic>
#include <string>
#include <thread>

#include "Base/Log.h"
#include "ConfigTestSupport.h"
#include "logical/Config/EmailConfig.h"
#include "logical/Config/KeyMapConfig.h"
#include "logical/Config/SystemConfig.h"

using namespace orka6300;
using configtest::Count;
using configtest::Db;

namespace {

// Reduces each notice to its kind, so a test can compare a whole sequence of notices with a list
// of numbers.
class CSystemRecorder : public configtest::CRecorder<ISystemConfigObserver, int>
{
public:
    void OnSystemConfigChanged(const Param& param) override { Record(param.kind); }
};

class SystemConfigTest : public ::testing::Test
{
protected:
    // The settings are not loaded here: each test calls Load itself when it needs to, and some
    // work on a newly constructed object.
    void SetUp() override
    {
        dbtest::ClearTables(Db(), {"System"});
        ASSERT_TRUE(m_config.AddObserver(&m_recorder));
    }
    // m_recorder is declared after m_config and so is destroyed first. Removing it here, and
    // waiting for a delivery in progress, keeps a notice from reaching a dead recorder.
    void TearDown() override { m_config.RemoveObserverAndWait(&m_recorder); }

    // Notices are delivered through a queue, so it is drained before reading. The recorder is not
    // emptied: a second call returns the earlier kinds again, followed by the new ones.
    std::vector<int> Notices()
    {
        configtest::DrainNotices();
        return m_recorder.Received();
    }

    CSystemConfig m_config;
    CSystemRecorder m_recorder;
};

TEST_F(SystemConfigTest, EmptyTableLoadsDefaults)
{
    // False means that no stored row was found, not that the object is unusable; the defaults are
    // in force afterwards.
    EXPECT_FALSE(m_config.Load());
    EXPECT_EQ(30, m_config.GetLogRetentionTime());
    EXPECT_EQ(180, m_config.GetInstantPlaybackTime());
    EXPECT_EQ(1, m_config.GetPlayPerformance());
    EXPECT_TRUE(m_config.GetEnableToolBar());
    EXPECT_FALSE(m_config.GetEnableAutoLogin());
    EXPECT_EQ("00:00:00", m_config.GetSyncTime());
    EXPECT_EQ("motion.wav", m_config.GetMotionSoundFile());
    EXPECT_EQ("other_alarm.wav", m_config.GetOtherAlarmSoundFile());
    for (const std::string& path :
         {m_config.GetVideoSavedPath(), m_config.GetPictureSavedPath(), m_config.GetProfileSavedPath()}) {
        ASSERT_FALSE(path.empty());
        EXPECT_EQ('/', path.front()) << path;
        // The closing slash lets a file name be appended to the path directly.
        EXPECT_EQ('/', path.back()) << path;
    }
    EXPECT_NE(m_config.GetVideoSavedPath(), m_config.GetPictureSavedPath());
}

TEST_F(SystemConfigTest, SyncTimeMustHoldEightCharacters)
{
    const struct
    {
        const char* text;
        bool accepted;
    } cases[] = {
        {"1:02:03", false},        {"01:02:034", false}, {"", false},
        {"1:02:0\xc3\xa9", false}, // 7 characters in 8 bytes
        {"01:02:0\xc3\xa9", true}, // 8 characters in 9 bytes: only the length is checked
        {"23:59:59", true},
    };
    // Follows the last accepted value. The four refused texts must leave 00:00:00 in place; after
    // that each accepted text becomes the value to expect.
    std::string expected = "00:00:00";
    for (const auto& c : cases) {
        EXPECT_EQ(c.accepted, m_config.SetSyncTime(c.text)) << c.text;
        if (c.accepted)
            expected = c.text;
        EXPECT_EQ(expected, m_config.GetSyncTime()) << c.text;
    }
}

TEST_F(SystemConfigTest, PathAndSoundFileLimitIs260Characters)
{
    // Pointers to members let one loop run the same limit checks over eight setter and getter
    // pairs. A new text setting with this limit needs only another row.
    typedef bool (CSystemConfig::*Setter)(const std::string&);
    typedef std::string (CSystemConfig::*Getter)() const;
    const struct
    {
        Setter set;
        Getter get;
    } fields[] = {
        {&CSystemConfig::SetVideoSavedPath, &CSystemConfig::GetVideoSavedPath},
        {&CSystemConfig::SetPictureSavedPath, &CSystemConfig::GetPictureSavedPath},
        {&CSystemConfig::SetProfileSavedPath, &CSystemConfig::GetProfileSavedPath},
        {&CSystemConfig::SetMotionSoundFile, &CSystemConfig::GetMotionSoundFile},
        {&CSystemConfig::SetVideoAbnormalSoundFile, &CSystemConfig::GetVideoAbnormalSoundFile},
        {&CSystemConfig::SetAlarmInputSoundFile, &CSystemConfig::GetAlarmInputSoundFile},
        {&CSystemConfig::SetDeviceAbnormalSoundFile, &CSystemConfig::GetDeviceAbnormalSoundFile},
        {&CSystemConfig::SetOtherAlarmSoundFile, &CSystemConfig::GetOtherAlarmSoundFile},
    };
    const std::string exact(260, 'a');
    // Each character takes two bytes in UTF-8, so this is 520 bytes. It must be accepted while 261
    // such characters are refused, which shows that the limit counts characters and not bytes.
    std::string wide; // 260 two-byte characters
    for (int i = 0; i < 260; ++i)
        wide += "\xc3\xa9";
    for (const auto& f : fields) {
        const std::string before = (m_config.*f.get)();
        EXPECT_FALSE((m_config.*f.set)(exact + "b"));
        // A refused value must not be cut to fit or stored in part.
        EXPECT_EQ(before, (m_config.*f.get)());
        EXPECT_TRUE((m_config.*f.set)(exact));
        EXPECT_EQ(exact, (m_config.*f.get)());
        EXPECT_TRUE((m_config.*f.set)(wide));
        EXPECT_FALSE((m_config.*f.set)(wide + "\xc3\xa9"));
    }
}

TEST_F(SystemConfigTest, SaveReloadAndRestoreDefault)
{
    m_config.Load();
    // Each value is meant to differ from its default, because a field that Save or Load forgot
    // would otherwise pass unnoticed. Keep to this when adding a setting.
    m_config.SetLogRetentionTime(7);
    m_config.SetDisplayScale(2);
    m_config.SetInstantPlaybackTime(60);
    m_config.SetNetworkPerformance(1);
    m_config.SetPlayPerformance(2);
    m_config.SetEnableToolBar(false);
    m_config.SetEnableAutoLogin(true);
    m_config.SetPlaybackPriority(0);
    m_config.SetEnableResumePreview(false);
    m_config.SetEnableAutoChangeStreamType(false);
    m_config.SetEnableAutoSyncTime(true);
    m_config.SetSyncTime("12:34:56");
    m_config.SetCOMJoystick(3);
    // The apostrophe would break the SQL statement if the path were not escaped or bound.
    m_config.SetVideoSavedPath("/data/it's video/");
    m_config.SetPictureSavedPath("/data/pictures/");
    m_config.SetProfileSavedPath("/data/profiles/");
    m_config.SetMotionSoundFile("m.wav");
    m_config.SetVideoAbnormalSoundFile("v.wav");
    m_config.SetAlarmInputSoundFile("a.wav");
    m_config.SetDeviceAbnormalSoundFile("d.wav");
    m_config.SetOtherAlarmSoundFile("o.wav");
    // Getters see an edited value before it is saved.
    EXPECT_EQ(2, m_config.GetDisplayScale());
    // Setters change only the object; the table stays empty until Save.
    EXPECT_EQ(0, Count("System"));

    ASSERT_TRUE(m_config.Save());
    EXPECT_EQ(1, Count("System"));
    // More than twenty fields changed, yet each kind is posted once and in ascending order. Most
    // fields have no notice of their own.
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Notices());

    // A second object has nothing in memory, so its values can only come from the stored row.
    CSystemConfig reloaded;
    EXPECT_TRUE(reloaded.Load());
    EXPECT_EQ(7, reloaded.GetLogRetentionTime());
    EXPECT_EQ(2, reloaded.GetDisplayScale());
    EXPECT_EQ(60, reloaded.GetInstantPlaybackTime());
    EXPECT_EQ(1, reloaded.GetNetworkPerformance());
    EXPECT_EQ(2, reloaded.GetPlayPerformance());
    EXPECT_FALSE(reloaded.GetEnableToolBar());
    EXPECT_TRUE(reloaded.GetEnableAutoLogin());
    EXPECT_EQ(0, reloaded.GetPlaybackPriority());
    EXPECT_FALSE(reloaded.GetEnableResumePreview());
    EXPECT_FALSE(reloaded.GetEnableAutoChangeStreamType());
    EXPECT_TRUE(reloaded.GetEnableAutoSyncTime());
    EXPECT_EQ("12:34:56", reloaded.GetSyncTime());
    EXPECT_EQ(3, reloaded.GetCOMJoystick());
    EXPECT_EQ("/data/it's video/", reloaded.GetVideoSavedPath());
    EXPECT_EQ("/data/pictures/", reloaded.GetPictureSavedPath());
    EXPECT_EQ("/data/profiles/", reloaded.GetProfileSavedPath());
    EXPECT_EQ("m.wav", reloaded.GetMotionSoundFile());
    EXPECT_EQ("v.wav", reloaded.GetVideoAbnormalSoundFile());
    EXPECT_EQ("a.wav", reloaded.GetAlarmInputSoundFile());
    EXPECT_EQ("d.wav", reloaded.GetDeviceAbnormalSoundFile());
    EXPECT_EQ("o.wav", reloaded.GetOtherAlarmSoundFile());

    ASSERT_TRUE(m_config.RestoreDefault());
    // The first three are still in the recorder from Save. Restoring changes the announced fields
    // back, so the same three kinds are posted again.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0, 1, 2}), Notices());
    EXPECT_EQ(0, Count("System"));
    EXPECT_TRUE(m_config.GetEnableToolBar());
    EXPECT_EQ(CSystemConfig::Defaults().VideoSavedPath, m_config.GetVideoSavedPath());
    CSystemConfig afterRestore;
    // Restoring deletes the row rather than writing the defaults into it, so a later Load reports
    // that nothing is stored.
    EXPECT_FALSE(afterRestore.Load());
    EXPECT_EQ(0, afterRestore.GetDisplayScale());
}

TEST_F(SystemConfigTest, UnchangedSaveWritesAndAnnouncesNothing)
{
    m_config.Load();
    EXPECT_TRUE(m_config.Save());
    EXPECT_EQ(0, Count("System"));
    // Save compares values and does not track calls to the setters, so setting the same value
    // again leaves nothing to write.
    m_config.SetDisplayScale(0); // the value it already has
    EXPECT_TRUE(m_config.Save());
    EXPECT_EQ(0, Count("System"));
    EXPECT_TRUE(Notices().empty());
}

TEST_F(SystemConfigTest, EachAnnouncedFieldPostsItsOwnKind)
{
    m_config.Load();
    m_config.SetDisplayScale(1);
    // Saving this field must still write the row, even though only the display scale is announced.
    m_config.SetLogRetentionTime(99); // saved, not announced
    ASSERT_TRUE(m_config.Save());
    EXPECT_EQ(std::vector<int>{0}, Notices());
    EXPECT_EQ(1, Count("System"));

    m_config.SetEnableToolBar(false);
    ASSERT_TRUE(m_config.Save());
    ASSERT_TRUE(m_config.RestoreDefault());
    // Kind 0 stands for the display scale and 2 for the tool bar. The two saves posted 0 and then
    // 2; restoring reverts both fields and adds 0, 2. The retention time goes back from 99 to 30
    // without a notice.
    EXPECT_EQ((std::vector<int>{0, 2, 0, 2}), Notices());
}

TEST_F(SystemConfigTest, FailedWriteIsNotCountedAsSaved)
{
    m_config.Load();
    const int stored = m_config.GetLogRetentionTime();
    m_config.SetDisplayScale(1);
    m_config.SetLogRetentionTime(5);
    // Renaming the table makes the write fail while the connection stays usable. It is renamed
    // back before the checks, so the later save and the following tests find it again.
    ASSERT_TRUE(Db()->Execute("ALTER TABLE System RENAME TO SystemAway"));
    Base::details::CLogCapture log;
    EXPECT_FALSE(m_config.Save());
    ASSERT_TRUE(Db()->Execute("ALTER TABLE SystemAway RENAME TO System"));
    EXPECT_TRUE(log.Contains("Saving the system settings failed."));

    // What is in force is what is stored, and nobody was told of a change;
    // the page that made the edit saves it again.
    EXPECT_EQ(stored, m_config.GetLogRetentionTime());
    EXPECT_EQ(0, m_config.GetDisplayScale());
    EXPECT_TRUE(Notices().empty());
    // The failed save dropped the edit, so it has to be made again; calling Save alone would find
    // nothing changed.
    m_config.SetLogRetentionTime(5);
    EXPECT_TRUE(m_config.Save());
    CSystemConfig reloaded;
    ASSERT_TRUE(reloaded.Load());
    EXPECT_EQ(5, reloaded.GetLogRetentionTime());
}

TEST_F(SystemConfigTest, QueuedNoticeOfADestroyedConfigDoesNothing)
{
    // Declared outside the inner block so that it outlives the settings object. It is never
    // removed as an observer, which leaves the destructor to deal with a notice still in the
    // queue.
    CSystemRecorder recorder;
    {
        CSystemConfig config;
        config.AddObserver(&recorder);
        config.SetDisplayScale(4);
        EXPECT_TRUE(config.Save());
    }
    // Anything still queued runs now, after the settings object is gone.
    configtest::DrainNotices();
    // Either delivered before destruction or dropped; never delivered late
    // to a destroyed list (the run would crash under the sanitizers).
    EXPECT_LE(recorder.Received().size(), 1u);
}

// The platform engines read the settings on their own threads while the
// options dialog edits them (a race is caught by the thread sanitizer).
template <class Config>
void ReadWhileEditing(Config& config, bool (Config::*set)(const std::string&), std::string (Config::*get)() const)
{
    // The values differ in both length and letter, so a mixture of the two equals neither. Both
    // must stay within the limit of every field tested: 260 characters for a path, 512 for the
    // recipients.
    const std::string values[2] = {std::string(200, 'a'), std::string(100, 'b')};
    // Set before the reader starts; otherwise it could read the default, which is neither value
    // and would count as torn.
    ASSERT_TRUE((config.*set)(values[0]));
    std::atomic<bool> stop{false};
    // The reader only counts, and the check is made on the main thread once the reader has ended.
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            const std::string read = (config.*get)();
            if (read != values[0] && read != values[1])
                ++torn;
        }
    });
    // Ignoring the setter's result is fine here: both values are within the limit, and the first
    // was accepted above.
    for (int i = 0; i < 2000; ++i)
        (config.*set)(values[i % 2]);
    // The thread refers to local variables of this function, so it has to be stopped and joined
    // before the function returns.
    stop = true;
    reader.join();
    EXPECT_EQ(0, torn.load());
}

TEST_F(SystemConfigTest, EngineThreadsReadWhileTheOptionsAreEdited)
{
    ReadWhileEditing(m_config, &CSystemConfig::SetVideoSavedPath, &CSystemConfig::GetVideoSavedPath);
}

// ---- E-mail --------------------------------------------------------------------

class EmailConfigTest : public ::testing::Test
{
protected:
    // No settings object is shared here; each test creates its own, and only the table needs
    // emptying.
    void SetUp() override { dbtest::ClearTables(Db(), {"Email"}); }
};

TEST_F(EmailConfigTest, TextLimits)
{
    typedef bool (CEmailConfig::*Setter)(const std::string&);
    typedef std::string (CEmailConfig::*Getter)() const;
    const struct
    {
        Setter set;
        Getter get;
        // Unlike the paths of the system settings, each field has its own limit, so the limit is
        // part of the row.
        std::size_t limit;
    } fields[] = {
        {&CEmailConfig::SetSMTPAddr, &CEmailConfig::GetSMTPAddr, 256},
        {&CEmailConfig::SetSMTPUserName, &CEmailConfig::GetSMTPUserName, 64},
        {&CEmailConfig::SetSMTPPwd, &CEmailConfig::GetSMTPPwd, 64},
        {&CEmailConfig::SetEmailFrom, &CEmailConfig::GetEmailFrom, 256},
        {&CEmailConfig::SetEmailTo, &CEmailConfig::GetEmailTo, 512},
    };
    CEmailConfig config;
    for (const auto& f : fields) {
        const std::string exact(f.limit, 'x');
        EXPECT_TRUE((config.*f.set)(exact)) << f.limit;
        EXPECT_EQ(exact, (config.*f.get)());
        // One character too many is refused, and the check below confirms that the longest
        // accepted text is still there.
        EXPECT_FALSE((config.*f.set)(exact + "y")) << f.limit;
        EXPECT_EQ(exact, (config.*f.get)());
    }
}

TEST_F(EmailConfigTest, SaveReloadKeepsTheAccountSealed)
{
    CEmailConfig config;
    EXPECT_FALSE(config.Load());
    EXPECT_EQ(25, config.GetSMTPPort());
    config.SetSMTPAddr("smtp.example.com");
    // The highest possible port number; a signed 16-bit value on the way to the table or back
    // would spoil it.
    config.SetSMTPPort(65535);
    // The apostrophe tests the quoting of this field, as in the path of the system settings.
    config.SetSMTPUserName("alarm'user");
    config.SetSMTPPwd("s3cret-pass");
    config.SetEmailFrom("from@example.com");
    config.SetEmailTo("a@example.com;b@example.com");
    config.SetEnableSSL(true);
    config.SetEnableSmtpServerVerify(true);
    ASSERT_TRUE(config.Save());

    const std::string storedPwd = dbtest::Scalar(Db(), "SELECT SMTPPwd FROM Email");
    // Looks at the raw column, past the class: the password must not appear there as readable
    // text, while a reloaded account below still returns it in full.
    EXPECT_EQ(std::string::npos, storedPwd.find("s3cret-pass"));

    CEmailConfig reloaded;
    ASSERT_TRUE(reloaded.Load());
    EXPECT_EQ("smtp.example.com", reloaded.GetSMTPAddr());
    EXPECT_EQ(65535, reloaded.GetSMTPPort());
    EXPECT_EQ("alarm'user", reloaded.GetSMTPUserName());
    EXPECT_EQ("s3cret-pass", reloaded.GetSMTPPwd());
    EXPECT_EQ("from@example.com", reloaded.GetEmailFrom());
    EXPECT_EQ("a@example.com;b@example.com", reloaded.GetEmailTo());
    EXPECT_TRUE(reloaded.GetEnableSSL());
    EXPECT_TRUE(reloaded.GetEnableSmtpServerVerify());
}

TEST_F(EmailConfigTest, SavingTheDefaultsRemovesTheOldAccount)
{
    CEmailConfig config;
    config.SetSMTPAddr("smtp.example.com");
    config.SetSMTPPwd("old password");
    ASSERT_TRUE(config.Save());
    ASSERT_EQ(1, Count("Email"));

    CEmailConfig cleared;
    ASSERT_TRUE(cleared.Load());
    // Only these two fields differed from the defaults, so clearing them makes the whole account
    // equal to the defaults again. Save then has to delete the row; skipping the write would leave
    // the old password in the table.
    cleared.SetSMTPAddr("");
    cleared.SetSMTPPwd("");
    EXPECT_TRUE(cleared.Save());
    EXPECT_EQ(0, Count("Email"));
    CEmailConfig reloaded;
    EXPECT_FALSE(reloaded.Load());
    EXPECT_EQ("", reloaded.GetSMTPPwd());
}

TEST_F(EmailConfigTest, RestoreDefaultEmptiesTheTable)
{
    CEmailConfig config;
    config.SetSMTPAddr("smtp.example.com");
    ASSERT_TRUE(config.Save());
    // The object itself is reset too, and no further Save is needed to empty the table.
    ASSERT_TRUE(config.RestoreDefault());
    EXPECT_EQ("", config.GetSMTPAddr());
    EXPECT_EQ(0, Count("Email"));
    CEmailConfig reloaded;
    EXPECT_FALSE(reloaded.Load());
    EXPECT_EQ(25, reloaded.GetSMTPPort());
}

TEST_F(EmailConfigTest, UnreadableAccountLoadsTheDefaults)
{
    // The third column holds text that cannot be decoded. The address and port 26 are readable but
    // are not kept: the row is used whole or not at all, so the port is 25 again.
    ASSERT_TRUE(Db()->Execute("INSERT INTO Email VALUES ('smtp.example.com', 26, '!not base64!', '', '', '', 1, 0)"));
    CEmailConfig config;
    EXPECT_FALSE(config.Load());
    EXPECT_EQ("", config.GetSMTPAddr());
    EXPECT_EQ(25, config.GetSMTPPort());
}

TEST_F(EmailConfigTest, EngineThreadsReadWhileTheOptionsAreEdited)
{
    CEmailConfig config;
    // The same race check for the e-mail account, which shares no object with the system settings.
    ReadWhileEditing(config, &CEmailConfig::SetEmailTo, &CEmailConfig::GetEmailTo);
}

// ---- Key maps --------------------------------------------------------------------

class KeyMapTest : public ::testing::Test
{
protected:
    void SetUp() override { dbtest::ClearTables(Db(), {"Joystick", "Keyboard"}); }
};

TEST_F(KeyMapTest, DefaultMaps)
{
    CJoystickConfig joystick;
    CKeyboardConfig keyboard;
    // The index is the function and the value is the key bound to it. Other tests rely on these
    // numbers, for example 101 for joystick function 8 and 103 for function 10.
    const int joystickKeys[20] = {14,  15,  16,  17,  18,  19,  20,  21,  101, 102,
                                  103, 104, 105, 106, 107, 108, 109, 110, 111, 13};
    const int keyboardKeys[21] = {14,  16,  18,  20,  1, 101, 102, 103, 104, 105, 106,
                                  107, 108, 109, 501, 7, 6,   4,   5,   8,   9};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(joystickKeys[i], joystick.GetKey(i)) << i;
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(keyboardKeys[i], keyboard.GetKey(i)) << i;
    // The joystick has functions 0 to 19, so 20 is the first one out of range, while it is the
    // last valid one on the keyboard. Out of range gives 0, the same value an unbound function
    // holds.
    EXPECT_EQ(0, joystick.GetKey(20));
    EXPECT_EQ(0, keyboard.GetKey(-1));

    // The entry 99 must vanish, since the list is replaced. The result holds function numbers, not
    // keys: 21 entries ending with 20.
    std::vector<int> functions{99};
    EXPECT_TRUE(keyboard.GetKeyMap(functions));
    ASSERT_EQ(21u, functions.size());
    EXPECT_EQ(20, functions.back());
}

TEST_F(KeyMapTest, FixedAndUnknownFunctionsAreRefused)
{
    CJoystickConfig joystick;
    CKeyboardConfig keyboard;
    // The rows sit on both sides of each boundary. The joystick accepts functions 8 to 19 and the
    // keyboard 4 to 20; the lower ones are fixed and the higher ones do not exist.
    const struct
    {
        int function;
        bool joystickAccepts;
        bool keyboardAccepts;
    } cases[] = {
        {-1, false, false}, {0, false, false}, {3, false, false}, {4, false, true},   {7, false, true},
        {8, true, true},    {19, true, true},  {20, false, true}, {21, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.joystickAccepts, joystick.SetKey(c.function, 55)) << c.function;
        EXPECT_EQ(c.keyboardAccepts, keyboard.SetKey(c.function, 56)) << c.function;
    }
    // The refused calls above tried to set 55 and 56; the default keys must still be there.
    EXPECT_EQ(21, joystick.GetKey(7));
    EXPECT_EQ(20, keyboard.GetKey(3));
}

TEST_F(KeyMapTest, LookUpByKey)
{
    CJoystickConfig joystick;
    EXPECT_TRUE(joystick.SetKey(8, 55));
    EXPECT_EQ(8, joystick.GetFunctionByKey(55));
    // This call takes the key as well and returns the function, the same answer as
    // GetFunctionByKey.
    EXPECT_EQ(8, joystick.GetKeyByFunction(55));
    // Two functions on one key: the lower one answers.
    EXPECT_TRUE(joystick.SetKey(12, 55));
    EXPECT_EQ(8, joystick.GetFunctionByKey(55));
    // Unbound functions hold 0, yet key 0 finds nothing.
    EXPECT_TRUE(joystick.SetKey(9, 0));
    EXPECT_EQ(-1, joystick.GetFunctionByKey(0));
    EXPECT_EQ(-1, joystick.GetFunctionByKey(4242));
}

TEST_F(KeyMapTest, SaveReloadAndRestoreDefault)
{
    CKeyboardConfig keyboard;
    EXPECT_FALSE(keyboard.Load());
    ASSERT_TRUE(keyboard.SetKey(4, 77));
    ASSERT_TRUE(keyboard.Save());
    // One changed key stores the complete map, a row for each of the 21 functions, and not just
    // the difference.
    EXPECT_EQ(21, Count("Keyboard"));

    CKeyboardConfig reloaded;
    EXPECT_TRUE(reloaded.Load());
    EXPECT_EQ(77, reloaded.GetKey(4));
    // Function 5 was not edited, so it must come back with its default key next to the changed
    // one.
    EXPECT_EQ(101, reloaded.GetKey(5));

    ASSERT_TRUE(reloaded.RestoreDefault());
    EXPECT_EQ(1, reloaded.GetKey(4));
    EXPECT_EQ(0, Count("Keyboard"));
    CKeyboardConfig afterRestore;
    EXPECT_FALSE(afterRestore.Load());
    EXPECT_EQ(1, afterRestore.GetKey(4));
}

TEST_F(KeyMapTest, SavingTheDefaultMapRemovesTheOldMap)
{
    CJoystickConfig joystick;
    ASSERT_TRUE(joystick.SetKey(10, 500));
    ASSERT_TRUE(joystick.Save());
    ASSERT_EQ(20, Count("Joystick"));

    // 103 is the default key of function 10, so the map equals the default map again. Save then
    // removes all 20 rows instead of updating one.
    ASSERT_TRUE(joystick.SetKey(10, 103));
    EXPECT_TRUE(joystick.Save());
    EXPECT_EQ(0, Count("Joystick"));
    CJoystickConfig reloaded;
    EXPECT_FALSE(reloaded.Load());
    EXPECT_EQ(103, reloaded.GetKey(10));
}

TEST_F(KeyMapTest, RowsOfUnknownFunctionsAreIgnored)
{
    // Each row is a function followed by its key. Function 25 does not exist on the joystick, so
    // key 900 must not be found after loading.
    ASSERT_TRUE(Db()->Execute("INSERT INTO Joystick VALUES (25, 900)"));
    ASSERT_TRUE(Db()->Execute("INSERT INTO Joystick VALUES (9, 901)"));
    CJoystickConfig joystick;
    EXPECT_TRUE(joystick.Load());
    EXPECT_EQ(9, joystick.GetFunctionByKey(901));
    EXPECT_EQ(-1, joystick.GetFunctionByKey(900));
    // Function 8 has no row. Load puts the stored rows on top of the default map, so it keeps 101.
    EXPECT_EQ(101, joystick.GetKey(8));

    dbtest::ClearTables(Db(), {"Joystick"});
    ASSERT_TRUE(Db()->Execute("INSERT INTO Joystick VALUES (25, 900)"));
    CJoystickConfig onlyUnknown;
    // With no usable row Load reports false, as it does for an empty table, and function 9 has its
    // default key 102 and not the 901 stored earlier.
    EXPECT_FALSE(onlyUnknown.Load());
    EXPECT_EQ(102, onlyUnknown.GetKey(9));
}

} // namespace
