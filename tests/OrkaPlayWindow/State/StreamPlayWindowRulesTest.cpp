// The stream play window's rules without a window: the picture layout, the
// notice reactions, alarm icons, PTZ routing, drag groups, the instant
// playback span and the PTZ manager's panel plan.

#include <gtest/gtest.h>

#include <set>

#include "OrkaPlayWindow/State/StreamPlayWindowRules.h"

using namespace OrkaPlayWindow::PlayWindow;

// The picture is fitted into the window less a one pixel border, then centred, with fractions cut.
// For 16:9 in 402 x 302 the height is 400 x 9 / 16 = 225 and the top is 1 + 75 / 2 = 38. Scale
// types 0, 7 and -1 fill the area.
TEST(StreamPlayWindowRulesTest, PictureLayoutCases)
{
    struct Case
    {
        QSize window;
        int scaleType;
        bool known;
        QSize picture;
        QRect expected;
    };
    // At 402 x 302 the inner area is itself 4:3, so scale 1 looks the same as filling; the 802 x
    // 302 row tells them apart. For 704 x 576 the width is 300 x 704 / 576, cut to 366.
    const Case cases[] = {
        {{402, 302}, 1, false, {}, {1, 1, 400, 300}},
        {{402, 302}, 2, false, {}, {1, 38, 400, 225}},
        {{402, 302}, 0, false, {}, {1, 1, 400, 300}},
        {{402, 302}, 7, false, {}, {1, 1, 400, 300}},
        {{402, 302}, -1, false, {}, {1, 1, 400, 300}},
        // the stream's own size; unknown fills the window
        {{402, 302}, 3, true, {704, 576}, {18, 1, 366, 300}},
        {{402, 302}, 3, false, {704, 576}, {1, 1, 400, 300}},
        // a tall window puts 16:9 in the middle; a wide one 4:3
        {{202, 402}, 2, false, {}, {1, 145, 200, 112}},
        {{802, 302}, 1, false, {}, {201, 1, 400, 300}},
        // a zero-sized picture (a failed size query answering 0) fills
        {{402, 302}, 3, true, {0, 0}, {1, 1, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height() << " scale " << c.scaleType);
        EXPECT_EQ(LayoutPicture(c.window, PictureAspect(c.scaleType, c.known, c.picture)), c.expected);
    }
    // Large stream sizes do not overflow.
    EXPECT_EQ(FitAspect(QSize(1000000, 1000000), QSize(30000, 20000)), QSize(20000, 20000));
}

TEST(StreamPlayWindowRulesTest, OnScreenPictureKeepsTheLowerHalfClearOfTheToolBar)
{
    // 300 high picture in a 302 high window: a = 151 - 26 = 125, b = 150.
    EXPECT_EQ(OnScreenPictureRect(QRect(1, 1, 400, 300), 302, 26), QRect(1, 1, 400, 275));
    // Without a bar a is 151, more than half the picture's 150, so the full height stays.
    EXPECT_EQ(OnScreenPictureRect(QRect(1, 1, 400, 300), 302, 0), QRect(1, 1, 400, 300));
    // A letterboxed picture already clear of the bar keeps its height.
    EXPECT_EQ(OnScreenPictureRect(QRect(1, 38, 400, 225), 302, 26), QRect(1, 38, 400, 225));
}

TEST(StreamPlayWindowRulesTest, NoticeReactionsAndTheStopRule)
{
    // The position in the array is the notice state, so the order of the entries must stay as it
    // is.
    const NoticeReaction expected[] = {
        NoticeReaction::Started,     NoticeReaction::Stopped,      NoticeReaction::RecordIcon,
        NoticeReaction::RecordIcon,  NoticeReaction::None,         NoticeReaction::None,
        NoticeReaction::Reconnected, NoticeReaction::StreamFailed, NoticeReaction::StreamFailed,
        NoticeReaction::SoundOn,     NoticeReaction::SoundOff,
    };
    for (int state = 0; state <= 10; ++state)
        EXPECT_EQ(ReactionFor(state), expected[state]) << state;
    EXPECT_EQ(ReactionFor(11), NoticeReaction::None);
    EXPECT_EQ(ReactionFor(12), NoticeReaction::None);
    EXPECT_EQ(ReactionFor(-1), NoticeReaction::None);

    // Any one of three conditions is enough: no camera, a camera equal to the remembered one, or
    // nothing previewing.
    EXPECT_TRUE(StopShowsBackground(true, 5, 5, true)) << "the remembered camera";
    EXPECT_TRUE(StopShowsBackground(false, -1, 5, true)) << "no camera";
    EXPECT_TRUE(StopShowsBackground(true, 4, 5, false)) << "nothing previews now";
    EXPECT_FALSE(StopShowsBackground(true, 4, 5, true)) << "another camera runs";
    EXPECT_FALSE(StopShowsBackground(true, 4, -1, true));
}

TEST(StreamPlayWindowRulesTest, AlarmIcons)
{
    // A type without an icon gives -1, which StartAlarmIcons must leave out of its list.
    const std::pair<int, int> icons[] = {{3, 0},   {801, 1}, {2, 2},  {6, 3}, {0, 4},
                                         {802, 5}, {803, 6}, {1, -1}, {4, -1}};
    for (const auto& icon : icons)
        EXPECT_EQ(AlarmIconIndex(icon.first), icon.second) << icon.first;

    // StartAlarmIcons can only ask whether a type is active, so the order of its result is its
    // own: the set holds 2 before 3, yet the icon of 3 comes first.
    auto with = [](std::set<int> active) { return StartAlarmIcons([active](int t) { return active.count(t) > 0; }); };
    EXPECT_EQ(with({3, 2}), (std::vector<int>{0, 2})) << "motion and video lost";
    EXPECT_EQ(with({2, 6}), (std::vector<int>{2})) << "video lost before tampering";
    EXPECT_EQ(with({803, 0}), (std::vector<int>{4})) << "sensor before help";
    EXPECT_EQ(with({3}), (std::vector<int>{0}));
    EXPECT_TRUE(with({}).empty());
    EXPECT_TRUE(with({1, 4}).empty()) << "types without icons";
}

TEST(StreamPlayWindowRulesTest, PtzRoutingSilencesOnlyTheStopHalfOfContinuousCommands)
{
    for (int type = 0; type <= 20; ++type) {
        // Types 1 to 6 and 10 to 17 are the continuous ones. For the others, such as 7 or 18,
        // start and stop go the same way.
        const bool continuous = (type >= 1 && type <= 6) || (type >= 10 && type <= 17);
        EXPECT_EQ(IsContinuousPtzCommand(type), continuous) << type;
        EXPECT_EQ(PtzMessageWay(type, false), 1) << type;
        EXPECT_EQ(PtzMessageWay(type, true), continuous ? 0 : 1) << type;
    }
}

TEST(StreamPlayWindowRulesTest, DragGroups)
{
    // A default source stands for a drag from outside and is refused, although group 0 is asked
    // for.
    DragSource none;
    EXPECT_FALSE(AcceptsDrag(none, 0)) << "another application";
    // Its group matches, but a window does not accept itself.
    DragSource self{true, true, true, 0, false};
    EXPECT_FALSE(AcceptsDrag(self, 0));
    DragSource sameGroup{true, false, true, 2, false};
    EXPECT_TRUE(AcceptsDrag(sameGroup, 2));
    EXPECT_FALSE(AcceptsDrag(sameGroup, 1));
    DragSource windowListed{true, false, true, 3, true};
    EXPECT_FALSE(AcceptsDrag(windowListed, 1)) << "a play window's group decides, not the list";
    // The false third field means the source is not a play window, so the listing decides and the
    // group 5 is not compared.
    DragSource tree{true, false, false, 0, true};
    EXPECT_TRUE(AcceptsDrag(tree, 5));
    tree.isListed = false;
    EXPECT_FALSE(AcceptsDrag(tree, 5));
}

TEST(StreamPlayWindowRulesTest, InstantPlaybackSpanStaysSixtyFourBit)
{
    // The offset is negative and moves only the beginning; the end stays at the current time or,
    // with a host span, at the host's end.
    const PlaybackSpan last30 = InstantPlaybackSpan(false, 0, 0, 1700000000, -30);
    EXPECT_EQ(last30.begin, 1700000000 - 30);
    EXPECT_EQ(last30.end, 1700000000);
    // Host times beyond 2106 are not cut to 32 bits.
    const std::int64_t later = 5000000000LL;
    const PlaybackSpan host = InstantPlaybackSpan(true, later, later + 100, 1700000000, -60);
    EXPECT_EQ(host.begin, later - 60);
    EXPECT_EQ(host.end, later + 100);
}

TEST(StreamPlayWindowRulesTest, PtzPanelPlan)
{
    int asked = 0;
    // The right is handed over as a callable so the test can count how often it is asked. The
    // inner lambda copies granted, a parameter gone once the outer call returns, but refers to
    // asked so the count reaches the test.
    auto right = [&asked](bool granted) {
        return [&asked, granted] {
            ++asked;
            return granted;
        };
    };
    struct Case
    {
        bool known, active, camera, available, granted, window3D;
        PtzPanelPlan plan;
        int asks;
    };
    // The plan's steps build on one another: touch, bindCamera, enabled, mode3D. The right is
    // asked for only after the known, active, camera and available checks pass, so the first four
    // rows expect no asking.
    const Case cases[] = {
        {false, true, true, true, true, true, {false, false, false, false}, 0},
        {true, false, true, true, true, true, {true, false, false, false}, 0},
        {true, true, false, true, true, true, {true, false, false, false}, 0},
        {true, true, true, false, true, true, {true, true, false, false}, 0}, // stream lost: bound, disabled
        {true, true, true, true, false, true, {true, true, false, false}, 1}, // no right
        {true, true, true, true, true, false, {true, true, true, false}, 1},
        {true, true, true, true, true, true, {true, true, true, true}, 1},
    };
    int row = 0;
    for (const Case& c : cases) {
        // The counter is shared by the rows and must start again for each one.
        asked = 0;
        const PtzPanelPlan plan = PlanPtzPanel(c.known, c.active, c.camera, c.available, right(c.granted), c.window3D);
        EXPECT_EQ(plan.touch, c.plan.touch) << row;
        EXPECT_EQ(plan.bindCamera, c.plan.bindCamera) << row;
        EXPECT_EQ(plan.enabled, c.plan.enabled) << row;
        EXPECT_EQ(plan.mode3D, c.plan.mode3D) << row;
        EXPECT_EQ(asked, c.asks) << row;
        ++row;
    }
    std::set<int> refreshing;
    // Collecting the states that refresh also checks that the other ones from 0 to 12 do not.
    for (int state = 0; state <= 12; ++state)
        if (RefreshesPtzPanel(state))
            refreshing.insert(state);
    EXPECT_EQ(refreshing, (std::set<int>{0, 1, 7, 8})) << "a reconnect does not refresh";
}
