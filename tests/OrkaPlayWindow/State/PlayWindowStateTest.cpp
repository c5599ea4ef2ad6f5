// The play windows' plain rules: the engines' code tables, the live view
// menu's layout, the names of a finished record file, the mail limit, the
// zero-channel zoom record, the per-channel alarm states and the
// stream-lost flag.

#include <gtest/gtest.h>

#include <set>

#include "OrkaPlayWindow/State/AlarmStates.h"
#include "OrkaPlayWindow/State/PlayWindowRules.h"
#include "OrkaPlayWindow/State/StreamLostFlag.h"

using namespace OrkaPlayWindow;
using orka6300::Alarm::AlarmType;

namespace {

// Unlisted engine codes give 0 in each of the three tables. Playback also answers 0 for engine
// code 0, so a 0 there does not tell the two cases apart.
TEST(PlayWindowRules, EngineCodesBecomeEventCodes)
{
    const struct
    {
        // Search is the engine code plus 1 for 0 to 3. Playback is the irregular one: 18 becomes
        // 27, 19 to 21 drop by one, and 21 and 22 share 20 as 23 and 24 share 21.
        int engine, playback, search, download;
    } cases[] = {
        {-1, 0, 0, 0},  {0, 0, 1, 0},   {1, 1, 2, 1},   {2, 2, 3, 2},   {3, 3, 4, 3},   {4, 4, 0, 4},
        {6, 6, 0, 6},   {7, 7, 0, 0},   {17, 17, 0, 0}, {18, 27, 0, 0}, {19, 18, 0, 0}, {20, 19, 0, 0},
        {21, 20, 0, 0}, {22, 20, 0, 0}, {23, 21, 0, 0}, {24, 21, 0, 0}, {25, 22, 0, 0}, {26, 23, 0, 0},
        {27, 24, 0, 0}, {28, 25, 0, 0}, {29, 26, 0, 0}, {30, 0, 0, 0},  {99, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlaybackEventType(c.engine), c.playback) << c.engine;
        EXPECT_EQ(SearchFileState(c.engine), c.search) << c.engine;
        EXPECT_EQ(DownloadEventType(c.engine), c.download) << c.engine;
    }
}

// The cases show four groups: 1, then 2 to 8, then 9 and 10, then 11 to 13. The order asked for
// does not matter, repeated and unknown numbers are dropped, and a separator closes the last group
// too.
TEST(PlayWindowRules, MenuGroupsGetOneSeparatorEachAndEmptyGroupsNone)
{
    constexpr int S = LiveViewMenuPlan::kSeparator;
    const struct
    {
        QList<int> wanted;
        std::vector<int> entries;
    } cases[] = {
        {{}, {}},
        {{1}, {1, S}},
        {{2, 11}, {2, S, 11, S}},
        {{11, 2, 2, 0, 14, -3}, {2, S, 11, S}},
        // The alarm preview window's list.
        {{2, 3, 4, 5, 6, 7, 8, 9, 10, 13}, {2, 3, 4, 5, 6, 7, 8, S, 9, 10, S, 13, S}},
        {{13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {1, S, 2, 3, 4, 5, 6, 7, 8, S, 9, 10, S, 11, 12, 13, S}},
        {{10}, {10, S}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LiveViewMenuPlan::Entries(c.wanted), c.entries);
}

TEST(PlayWindowRules, RelayTimesInOrder)
{
    std::vector<std::pair<std::string, int>> times;
    for (const RelayTime& t : RelayTimes())
        times.emplace_back(t.text, t.seconds);
    EXPECT_EQ(times, (std::vector<std::pair<std::string, int>>{
                         {"30s", 30}, {"1min", 60}, {"3min", 180}, {"5min", 300}, {"8min", 480}, {"10min", 600}}));
}

// Without an underscore in the file name the span goes before the extension. The last dot starts
// the extension, so x.tar.mp4 becomes x.tar_B_E.mp4, and a path with no extension still gets a
// picture name ending in .jpg.
TEST(PlayWindowRules, FinishedRecordNamesInsertTheSpanBeforeTheLastUnderscore)
{
    const auto none = [](const std::string&) { return false; };
    const struct
    {
        std::string path, video, picture;
    } cases[] = {
        {"/v/17_20261213120000.mp4", "/v/17_B_E_20261213120000.mp4", "/v/17_B_E_20261213120000.jpg"},
        {"/v/a_b_c.mp4", "/v/a_b_B_E_c.mp4", "/v/a_b_B_E_c.jpg"},
        // The folder's "_" and "." are not the file's.
        {"/my_videos/v1.0/17.mp4", "/my_videos/v1.0/17_B_E.mp4", "/my_videos/v1.0/17_B_E.jpg"},
        {"/v/17_2026", "/v/17_B_E_2026", "/v/17_B_E_2026.jpg"},
        {"/v/x.tar.mp4", "/v/x.tar_B_E.mp4", "/v/x.tar_B_E.jpg"},
    };
    for (const auto& c : cases) {
        const FinishedRecordNames names = FinishedRecordNamesFor(c.path, "B", "E", none);
        EXPECT_EQ(names.video, c.video) << c.path;
        EXPECT_EQ(names.picture, c.picture) << c.path;
    }
}

TEST(PlayWindowRules, ATakenNameOrPictureGetsACounter)
{
    // The first try fails on its video name and the second, with -2, on its picture name. Both
    // names then move to -3, because video and picture share one counter.
    std::set<std::string> taken = {"/v/1_B_E_2.mp4", "/v/1_B_E_2-2.jpg"};
    const FinishedRecordNames names =
        FinishedRecordNamesFor("/v/1_2.mp4", "B", "E", [&](const std::string& p) { return taken.count(p) > 0; });
    EXPECT_EQ(names.video, "/v/1_B_E_2-3.mp4");
    EXPECT_EQ(names.picture, "/v/1_B_E_2-3.jpg");
}

TEST(PlayWindowRules, MailLimitIsFiveMebibytes)
{
    // The limit is inclusive: 5 x 1024 x 1024 is 5242880, which still passes.
    EXPECT_TRUE(IsMailAttachmentAllowed(0));
    EXPECT_TRUE(IsMailAttachmentAllowed(5242880));
    EXPECT_FALSE(IsMailAttachmentAllowed(5242881));
    EXPECT_FALSE(IsMailAttachmentAllowed(-1)) << "a file that cannot be read";
}

TEST(ZeroChannelZoomConfig, ModeZeroIsZoomedAndWritesKeepEveryOtherByte)
{
    CZeroChannelZoomConfig::Bytes bytes;
    // Gives the bytes checked below their own values, such as 0xC8 at 40 and 0xEB at 75, so a
    // stray write by SetZoom shows up.
    for (int i = 0; i < CZeroChannelZoomConfig::kSize; ++i)
        bytes[i] = static_cast<unsigned char>(0xA0 + i);
    // Byte 12 is the zoom state and byte 13 the mode. With the state at 0, the zoomed answer below
    // can come only from the mode.
    bytes[12] = 0;
    bytes[13] = 0;
    CZeroChannelZoomConfig config(bytes);
    EXPECT_TRUE(config.IsZoomed()) << "mode 0 reports zoomed whatever the state byte holds";
    EXPECT_TRUE(config.IsModeZero());
    // With a mode other than 0 the state byte decides, and it still holds 0 here.
    config.Data()[13] = 3;
    EXPECT_FALSE(config.IsZoomed());
    config.SetZoom(0.25f, -1.5f, true);
    EXPECT_TRUE(config.IsZoomed());
    EXPECT_FLOAT_EQ(config.GetX(), 0.25f);
    EXPECT_FLOAT_EQ(config.GetY(), -1.5f);
    // Little endian: 0.25f is 0x3E800000.
    EXPECT_EQ(config.GetBytes()[4], 0x00);
    EXPECT_EQ(config.GetBytes()[7], 0x3E);
    // Bytes 4 to 12 are left out because SetZoom may change them; byte 13 must keep the 3 set
    // above.
    for (int i : {0, 1, 2, 3, 13, 14, 40, 75})
        EXPECT_EQ(config.GetBytes()[i], i == 13 ? 3 : 0xA0 + i) << i;
    config.SetZoom(0, 0, false);
    EXPECT_EQ(config.GetZoomState(), 0);
    EXPECT_FALSE(config.IsZoomed());
}

TEST(AlarmStates, OwnAndLinkedChannelsWithTheIgnoredCases)
{
    using namespace orka6300::Alarm;
    CAlarmStates states;
    AlarmStateChange change;
    // Not followed: nothing changes, nothing to announce.
    for (int type : {int(HddFull), 300, int(AuxUnknown), 11})
        EXPECT_FALSE(states.Apply(type, 5, 9, true, change)) << type;
    // A linked-channel type without a linked channel.
    for (int type : {int(SensorAlarm), int(AuxWireless), int(AuxHelp)})
        EXPECT_FALSE(states.Apply(type, 5, -1, true, change)) << type;
    // The refused calls above must not leave an entry under their own type or another one.
    for (int type = 0; type < 1000; ++type)
        EXPECT_TRUE(states.Entries(type).isEmpty());

    // Own-channel types ignore the linked channel; linked ones use it.
    const struct
    {
        int type, expectedKey;
    } cases[] = {{MotionDetection, 5}, {AuxPir, 5},      {VideoLost, 5}, {VideoTampering, 5},
                 {SensorAlarm, 9},     {AuxWireless, 9}, {AuxHelp, 9}};
    for (const auto& c : cases) {
        ASSERT_TRUE(states.Apply(c.type, 5, 9, true, change)) << c.type;
        EXPECT_EQ(change.channelID, c.expectedKey);
        EXPECT_EQ(change.type, c.type);
        EXPECT_TRUE(change.start);
        EXPECT_TRUE(states.IsActive(c.expectedKey, c.type));
        // The channel that is not the key must stay clear, which catches an alarm stored under
        // both 5 and 9.
        EXPECT_FALSE(states.IsActive(c.expectedKey == 5 ? 9 : 5, c.type));
    }

    // Two starts leave one entry; one stop clears it; a stop of nothing is still announced.
    ASSERT_TRUE(states.Apply(MotionDetection, 5, -1, true, change));
    // Channel 5 already had this start from the loop above, so this is its second one.
    EXPECT_EQ(states.Entries(MotionDetection).size(), 1);
    ASSERT_TRUE(states.Apply(MotionDetection, 5, -1, false, change));
    EXPECT_FALSE(states.IsActive(5, MotionDetection));
    EXPECT_TRUE(states.IsActive(5, VideoLost)) << "each type keeps its own map";
    ASSERT_TRUE(states.Apply(MotionDetection, 5, -1, false, change));
    EXPECT_FALSE(change.start);
    // Asking about a type that is not followed answers false.
    EXPECT_FALSE(states.IsActive(5, HddFull));
}

// Notices 7, 7, 8, 7: the first 7 passes, the next is dropped, 8 passes, the
// last 7 is dropped; after 1 or 6 the next 7 passes again. A 6 says whether
// it ended a loss; a 12 clears the flag from the GUI side.
TEST(StreamLostFlag, OneMessageForTheFirstLossAndOneForEachRetry)
{
    CStreamLostFlag flag;
    // Starts as true so that the false expected below proves the call writes it.
    bool reconnected = true;
    EXPECT_TRUE(flag.OnEngineNotice(6, reconnected));
    EXPECT_FALSE(reconnected) << "a 6 without a loss is no news";
    const struct
    {
        int state;
        bool passes;
        bool setAfter;
        bool reconnected;
    } steps[] = {
        {7, true, true, false},  {7, false, true, false}, {8, true, true, false}, {7, false, true, false},
        {1, true, false, false}, {7, true, true, false},  {6, true, false, true}, {7, true, true, false},
        {8, true, true, false},  {0, true, true, false},  {6, true, false, true}, {8, true, true, false},
    };
    // The steps share one flag, so their order matters. Step 9 shows a 0 passing without clearing
    // the flag, which lets the 6 after it report a reconnection; step 11 shows an 8 setting the
    // flag by itself.
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        EXPECT_EQ(flag.OnEngineNotice(steps[i].state, reconnected), steps[i].passes) << "step " << i;
        EXPECT_EQ(flag.IsSet(), steps[i].setAfter) << "step " << i;
        EXPECT_EQ(reconnected, steps[i].reconnected) << "step " << i;
    }
    // The last step left the flag set, so there is something to clear, and the next 7 passes as a
    // first loss.
    flag.Clear(); // notice 12
    EXPECT_FALSE(flag.IsSet());
    EXPECT_TRUE(flag.OnEngineNotice(7, reconnected));
}

} // namespace
