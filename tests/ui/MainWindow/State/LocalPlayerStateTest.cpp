// The local video player's rules without widgets: texts, drops, snapshot
// names, sizes, the look per notice, the play frame's zoom mapping and the
// photo browser's paging.

#include <gtest/gtest.h>

#include "ui/MainWindow/State/LocalPlayerState.h"

#include <QDateTime>
#include <QMimeData>
#include <QUrl>

using namespace LocalPlayer;

namespace {

TEST(LocalPlayerStateTest, BFrameSkipsAndSpeedTexts)
{
    // Only 0, 1 and 2 skip B-frames, two for 0 and 1 and one for 2; a value outside that range,
    // such as 7 or -1, skips none.
    const std::pair<int, unsigned> skips[] = {{0, 2}, {1, 2}, {2, 1}, {3, 0}, {7, 0}, {-1, 0}};
    for (const auto& [performance, count] : skips)
        EXPECT_EQ(BFrameSkipCount(performance), count) << performance;

    // The speed is two to the power of the exponent, and negative exponents read as fractions: -3
    // gives 1/8x and 3 gives 8x.
    const std::pair<int, const char*> speeds[] = {{-3, "1/8x"}, {-2, "1/4x"}, {-1, "1/2x"}, {0, "1x"},
                                                  {1, "2x"},    {2, "4x"},    {3, "8x"}};
    for (const auto& [exponent, text] : speeds)
        EXPECT_EQ(SpeedText(exponent), QString(text)) << exponent;
}

TEST(LocalPlayerStateTest, TimeTexts)
{
    // Played time goes in as plain seconds, while the total is converted by TimeFromSeconds first.
    // Both are shown as a time of day, so 4294967295 modulo 86400 leaves 23295 seconds, which
    // reads 06:28:15.
    const struct
    {
        unsigned played, total;
        const char* text;
    } cases[] = {
        {65, 600, "00:01:05/00:10:00"},
        {0, 0, "00:00:00/00:00:00"},
        {86400 + 61, 3600, "00:01:01/01:00:00"}, // a day and more wraps past midnight
        {4294967295u, 59, "06:28:15/00:00:59"},  // the largest value does not overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeText(c.played, TimeFromSeconds(c.total)), QString(c.text)) << c.text;
    EXPECT_EQ(IdleTimeText(), "00:00:00/00:00:00");
}

TEST(LocalPlayerStateTest, Mp4Drops)
{
    // A drop counts only when it holds exactly one local file whose name ends in lower-case .mp4.
    // Two good files together are refused, and so is an .mp4 behind an http address.
    const struct
    {
        QList<QUrl> urls;
        bool accepted;
    } cases[] = {
        {{QUrl::fromLocalFile("/clips/clip.mp4")}, true},
        {{QUrl::fromLocalFile("/clips/clip.MP4")}, false},
        {{QUrl::fromLocalFile("/clips/a.mp4"), QUrl::fromLocalFile("/clips/b.mp4")}, false},
        {{QUrl("http://127.0.0.1/clip.mp4")}, false},
        {{QUrl::fromLocalFile("/clips/clip.mp4.txt")}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        QMimeData data;
        data.setUrls(c.urls);
        EXPECT_EQ(IsMp4FileDrop(&data), c.accepted)
            << (c.urls.isEmpty() ? "none" : c.urls.front().toString()).toStdString();
    }
    // A drop without any data object is answered with false, so the caller needs no check of its
    // own.
    EXPECT_FALSE(IsMp4FileDrop(nullptr));
}

TEST(LocalPlayerStateTest, BoundedPaths)
{
    // 255 characters is the longest path accepted, 256 is refused, and an empty path is refused
    // too.
    EXPECT_TRUE(IsBoundedPath(std::string(255, 'a')));
    EXPECT_FALSE(IsBoundedPath(std::string(256, 'a')));
    EXPECT_FALSE(IsBoundedPath(""));
    EXPECT_TRUE(IsBoundedPath("/clips/c.mp4"));
}

TEST(LocalPlayerStateTest, SnapshotNames)
{
    // The name carries the picture time in local time, so the seconds are built from a local date
    // as well. That way the expected 20140519130742 holds in whatever time zone the test runs.
    const qint64 shown = QDateTime(QDate(2014, 5, 19), QTime(13, 7, 42), Qt::LocalTime).toSecsSinceEpoch();
    // The suffix is cut only from the last path component, and only from its last dot: the dot in
    // the directory v1.2 stays although cam1 has no suffix, and cam.1.mp4 keeps cam.1.
    const struct
    {
        const char* clip;
        std::int64_t seconds;
        const char* name;
    } cases[] = {
        {"D:/clips/cam1.mp4", shown, "D:/clips/cam1_20140519130742_123456.jpg"},
        {"/home/op/v1.2/cam1.mp4", shown, "/home/op/v1.2/cam1_20140519130742_123456.jpg"},
        {"/home/op/v1.2/cam1", shown, "/home/op/v1.2/cam1_20140519130742_123456.jpg"},
        {"cam.1.mp4", shown, "cam.1_20140519130742_123456.jpg"},
        // A picture time past 2038 keeps its 64 bits.
        {"/c/x.mp4", QDateTime(QDate(2040, 1, 2), QTime(3, 4, 5), Qt::LocalTime).toSecsSinceEpoch(),
         "/c/x_20400102030405_123456.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapshotName(c.clip, c.seconds, 123456), c.name) << c.clip;

    // The counter takes the current millisecond, or one more than the last value when the clock
    // has not moved past it. The last value is updated through the reference: 490 after 501 gives
    // 502, so a clock set back repeats no name.
    std::int64_t last = 0;
    EXPECT_EQ(NextSnapshotCounter(500, last), 500);
    EXPECT_EQ(NextSnapshotCounter(500, last), 501); // same millisecond: still a new name
    EXPECT_EQ(NextSnapshotCounter(490, last), 502);
    EXPECT_EQ(NextSnapshotCounter(900, last), 900);
}

TEST(LocalPlayerStateTest, SizesAndTitleLooks)
{
    // Only modes 0 and 1 have a window size, and another mode gives no value. In mode 1 the window
    // is larger than the video by 8 in width and 120 in height.
    EXPECT_EQ(WindowSizeOfMode(0), QSize(360, 408));
    EXPECT_EQ(WindowSizeOfMode(1), QSize(712, 696));
    EXPECT_FALSE(WindowSizeOfMode(2));
    EXPECT_EQ(VideoSizeOfMode(1), QSize(704, 576));

    // Both sides must exceed 1024 x 768, so a window that is larger in one direction only does not
    // count as maximised.
    const std::pair<QSize, bool> sizes[] = {
        {{1025, 769}, true}, {{1024, 768}, false}, {{1025, 768}, false}, {{1024, 769}, false}};
    for (const auto& [size, maximised] : sizes)
        EXPECT_EQ(IsMaximizedSize(size), maximised) << size.width() << "x" << size.height();

    // A maximised window highlights neither size button and enables both; a normal one shows the
    // hover picture for the mode in use and leaves the enabled state of the CIF button unset.
    const struct
    {
        bool maximised;
        int mode;
        bool maxShown;
        const char *cif, *cif4;
        bool enables;
    } looks[] = {
        {true, 0, false, "Cif.png", "4Cif.png", true},
        {true, 1, false, "Cif.png", "4Cif.png", true},
        {false, 0, true, "CifHover.png", "4Cif.png", false},
        {false, 1, true, "Cif.png", "4CifHover.png", false},
    };
    for (const auto& c : looks) {
        const TitleLook look = TitleLookOf(c.maximised, c.mode);
        EXPECT_EQ(look.maxShown, c.maxShown);
        EXPECT_EQ(look.normalShown, !c.maxShown);
        EXPECT_EQ(look.cifPicture, c.cif);
        EXPECT_EQ(look.cif4Picture, c.cif4);
        EXPECT_EQ(look.cifEnabled.has_value(), c.enables);
        // An unset value passes here as well as true; only an explicit false would fail.
        EXPECT_EQ(look.cif4Enabled.value_or(true), true);
    }
}

// The looks the dialog passes through, notice after notice.
TEST(LocalPlayerStateTest, LookPerNotice)
{
    // Each look is built from the one before, so a field not named here keeps its idle value and a
    // wrong change to it shows up in the comparison.
    PlayerLook playing = IdleLook();
    playing.playShown = false;
    playing.pauseShown = true;
    playing.stopEnabled = playing.speedEnabled = playing.frameEnabled = playing.snapshotEnabled = true;
    playing.volumeEnabled = playing.zoomEnabled = playing.sliderEnabled = playing.timerRunning = true;
    playing.speedLabelShown = true;

    // While paused, the normal button takes the place of the pause button, and both speed and
    // frame stepping are switched off.
    PlayerLook paused = playing;
    paused.pauseShown = false;
    paused.normalShown = true;
    paused.speedEnabled = paused.frameEnabled = false;

    // A frame step ends in the paused look, but with stepping still enabled so that the next step
    // can follow.
    PlayerLook stepped = paused;
    stepped.frameEnabled = true;

    // The effect depends on the look before the notice as well as on the notice itself. Only start
    // and stop carry a playback log number, 802 and 803; the other rows expect 0.
    const struct
    {
        const char* name;
        PlayerLook from;
        int notice;
        PlayerLook to;
        int log;
    } cases[] = {
        {"start", IdleLook(), NoticeStart, playing, 802},
        {"pause", playing, NoticePause, paused, 0},
        {"resume", paused, NoticeResume, playing, 0},
        {"frame step", playing, NoticeFrame, stepped, 0},
        {"normal after a frame step", stepped, NoticeNormal, playing, 0},
        {"faster", playing, NoticeFast, playing, 0},
        {"slower", playing, NoticeSlow, playing, 0},
        {"stop leaves the look to the idle step", playing, NoticeStop, playing, 803},
        {"volume ignored", playing, NoticeVolume, playing, 0},
        {"unknown ignored", playing, 42, playing, 0},
    };
    for (const auto& c : cases) {
        const NoticeEffect e = EffectOfNotice(c.from, c.notice);
        EXPECT_TRUE(e.look == c.to) << c.name;
        EXPECT_EQ(e.playbackLog, c.log) << c.name;
    }

    // Beyond the look, the effect holds flags for work left to the caller. Start resets the slider
    // and the speed, starts the times and refreshes the volume.
    const NoticeEffect start = EffectOfNotice(IdleLook(), NoticeStart);
    EXPECT_TRUE(start.sliderToZero && start.startTimes && start.speedNormal && start.refreshVolume);
    // After a speed change the speed is read from the player rather than set to normal, so the two
    // flags must not both be set.
    const NoticeEffect fast = EffectOfNotice(playing, NoticeFast);
    EXPECT_TRUE(fast.speedFromPlayer);
    EXPECT_FALSE(fast.speedNormal);
    // A frame step moves the slider to the player's position and puts the speed back to normal.
    const NoticeEffect step = EffectOfNotice(playing, NoticeFrame);
    EXPECT_TRUE(step.sliderToPlayerPos && step.resetSpeedButton && step.speedNormal);
    EXPECT_TRUE(EffectOfNotice(playing, NoticeStop).emitStop);
    EXPECT_TRUE(EffectOfNotice(playing, NoticeEnd).emitEnd);
    // The end notice is passed on, yet it reports no change of the look.
    EXPECT_FALSE(EffectOfNotice(playing, NoticeEnd).changed);
    EXPECT_TRUE(EffectOfNotice(playing, NoticeSoundOpen).refreshVolume);
    EXPECT_TRUE(EffectOfNotice(playing, NoticeSoundClose).refreshVolume);
}

// A drag on the play frame, as press, moves and release.
struct Drag
{
    QPoint from, to;
    Qt::MouseButton button = Qt::LeftButton;
};

// Plays one whole drag and returns what the release emits, which is empty when nothing is to be
// zoomed. The zoom object keeps its region afterwards, so a second call works inside the view left
// by the first.
std::optional<ZoomRegion> RunDrag(FrameZoom& zoom, const Drag& d)
{
    const Qt::MouseButtons buttons(d.button);
    zoom.Press(d.from, buttons);
    // The halfway point is computed in floating point, so a drag from 10 to 11 passes through
    // 10.5.
    zoom.Move(QPointF(d.from + d.to) / 2);
    zoom.Move(d.to);
    return zoom.Release(d.button);
}

TEST(LocalPlayerStateTest, FrameZoomDrags)
{
    const std::optional<ZoomRegion> none;
    // The whole picture is emitted as an inverted region, left and top 1 with right and bottom 0,
    // while Region() then gives the full 352 x 288.
    const ZoomRegion whole{1, 1, 0, 0};
    // Points are fractions of the frame, mapped into the region shown at that moment. After the
    // quarter zoom the region is 176 wide, so dragging to 176 of 352 covers half of it, 88 pixels,
    // and emits 88 / 352 = 0.25. A region that would be too small grows to 4 x 4, and near the
    // border it is moved back to fit: a start at 349 becomes 348 so that it ends at 352.
    const struct
    {
        const char* name;
        std::vector<Drag> drags; // the last one is checked
        std::optional<ZoomRegion> emitted;
        QRect region;
    } cases[] = {
        {"click", {{{10, 10}, {10, 10}}}, whole, {0, 0, 352, 288}},
        {"quarter", {{{0, 0}, {176, 144}}}, ZoomRegion{0, 0, 0.5f, 0.5f}, {0, 0, 176, 144}},
        {"nested quarter",
         {{{0, 0}, {176, 144}}, {{0, 0}, {176, 144}}},
         ZoomRegion{0, 0, 0.25f, 0.25f},
         {0, 0, 88, 72}},
        {"up and left resets", {{{0, 0}, {176, 144}}, {{200, 200}, {100, 100}}}, whole, {0, 0, 352, 288}},
        {"one pixel in a zoomed view stays 4 x 4",
         {{{0, 0}, {176, 144}}, {{10, 10}, {11, 11}}},
         ZoomRegion{5 / 352.f, 5 / 288.f, 9 / 352.f, 9 / 288.f},
         {5, 5, 4, 4}},
        {"past the right and bottom edges",
         {{{100, 100}, {500, 400}}},
         ZoomRegion{100 / 352.f, 100 / 288.f, 351 / 352.f, 287 / 288.f},
         {100, 100, 251, 187}},
        {"start near the edge of a zoomed view",
         {{{176, 144}, {351, 287}}, {{349, 285}, {351, 287}}},
         ZoomRegion{348 / 352.f, 284 / 288.f, 352 / 352.f, 288 / 288.f},
         {348, 284, 4, 4}},
        // A right click after a drag does not map the drag once more.
        {"right click", {{{0, 0}, {176, 144}}, {{0, 0}, {176, 144}, Qt::RightButton}}, none, {0, 0, 176, 144}},
    };
    for (const auto& c : cases) {
        FrameZoom zoom;
        zoom.SetFrameSize({352, 288});
        zoom.SetRegionSize({352, 288});
        std::optional<ZoomRegion> last;
        // Earlier drags only set up the region; their results are overwritten.
        for (const Drag& d : c.drags)
            last = RunDrag(zoom, d);
        // This stops the test on a mismatch, because the block below reads both optionals once one
        // of them is known to hold a value.
        ASSERT_EQ(last.has_value(), c.emitted.has_value()) << c.name;
        if (last) {
            EXPECT_FLOAT_EQ(last->left, c.emitted->left) << c.name;
            EXPECT_FLOAT_EQ(last->top, c.emitted->top) << c.name;
            EXPECT_FLOAT_EQ(last->right, c.emitted->right) << c.name;
            EXPECT_FLOAT_EQ(last->bottom, c.emitted->bottom) << c.name;
        }
        EXPECT_EQ(zoom.Region(), c.region) << c.name;
        EXPECT_FALSE(zoom.IsDragging()) << c.name;
        // The selection is gone after each release, whether or not something was emitted.
        EXPECT_TRUE(zoom.GetSelection().IsNone()) << c.name;
    }
}

TEST(LocalPlayerStateTest, FrameZoomSelectionWhileDragging)
{
    FrameZoom zoom;
    zoom.SetFrameSize({352, 288});
    zoom.SetRegionSize({352, 288});
    EXPECT_FALSE(zoom.Move({10, 10})); // no press: nothing runs
    EXPECT_FALSE(SelectionBox(zoom.GetSelection(), {352, 288}));

    zoom.Press({10, 20}, Qt::LeftButton | Qt::RightButton); // not the left button alone
    EXPECT_FALSE(zoom.IsDragging());

    // The press lies at a tenth of the frame in both directions, 35.2 of 352 and 28.8 of 288. The
    // box drawn from it drops the decimals and starts at 35, 28.
    zoom.Press({35.2, 28.8}, Qt::LeftButton);
    EXPECT_TRUE(zoom.Move({176, 144}));
    EXPECT_EQ(SelectionBox(zoom.GetSelection(), {352, 288}), QRect(QPoint(35, 28), QPoint(176, 144)));
    // Past the edges: clamped to the frame, the box stops short of the right and bottom edges.
    EXPECT_TRUE(zoom.Move({900, -50}));
    // The selection is kept in fractions of the frame: 900 is limited to 1 and -50 to 0.
    EXPECT_EQ(zoom.GetSelection().end, QPointF(1, 0));
    // An end at the full width is drawn at 350 in a frame 352 wide. The corners keep the direction
    // of the drag, so here the bottom, 0, lies above the top, 28.
    EXPECT_EQ(SelectionBox(zoom.GetSelection(), {352, 288}), QRect(QPoint(35, 28), QPoint(350, 0)));
}

// The photo browser's paging.
TEST(LocalPlayerStateTest, PhotoStripPaging)
{
    // Five thumbnails in a browser 600 wide: 669 hidden on the right, paged in 243, 243, 183.
    PhotoStrip strip;
    for (int i = 0; i < 5; ++i)
        strip.AddPhoto();
    // The second argument is the former width, -1 when there was none. Of the 600 pixels 54 are
    // not view, and five thumbnails of 243 take 1215, so 1215 - 546 = 669 stay hidden.
    strip.Resize(600, -1);
    EXPECT_EQ(strip.ViewWidth(), 546);
    EXPECT_EQ(strip.HiddenRight(), 669);
    EXPECT_FALSE(strip.LeftEnabled());
    EXPECT_TRUE(strip.RightEnabled());

    // Hidden left and right add up to 669 at each step. A page moves by 243 or by what is left,
    // whichever is less, and at either end another move changes nothing.
    const struct
    {
        bool right;
        int left, hiddenRight;
        bool leftEnabled, rightEnabled;
    } steps[] = {
        {true, 243, 426, true, true},  {true, 486, 183, true, true},
        {true, 669, 0, true, false},   {true, 669, 0, true, false}, // nothing more on the right
        {false, 426, 243, true, true}, {false, 183, 486, true, true},
        {false, 0, 669, false, true},  {false, 0, 669, false, true},
    };
    for (const auto& s : steps) {
        s.right ? strip.MoveRight() : strip.MoveLeft();
        EXPECT_EQ(strip.HiddenLeft(), s.left);
        EXPECT_EQ(strip.HiddenRight(), s.hiddenRight);
        EXPECT_EQ(strip.LeftEnabled(), s.leftEnabled);
        EXPECT_EQ(strip.RightEnabled(), s.rightEnabled);
    }

    // The frame follows its thumbnail while the strip pages; the gap frames nothing.
    strip.Press(27 + 243 + 10);
    // The view begins at x 27, so this press falls 10 pixels into the second thumbnail, index 1.
    EXPECT_EQ(strip.FramedThumbnail(5), 1);
    strip.MoveRight();
    EXPECT_EQ(strip.ClickX(), 27 + 10);
    EXPECT_EQ(strip.FramedThumbnail(5), 1);
    // With 243 hidden on the left this press is at 241 in the strip, still within the first
    // thumbnail's step of 243 but in the gap at its end.
    strip.Press(27 - 243 + 241);
    EXPECT_EQ(strip.FramedThumbnail(5), -1);

    // Growing uncovers the right first, then brings back the left.
    PhotoStrip grown;
    for (int i = 0; i < 5; ++i)
        grown.AddPhoto();
    grown.Resize(600, -1);
    grown.MoveRight();
    grown.MoveRight(); // left 486, right 183
    // The 100 pixels gained all come off the right, 183 - 100 = 83, and the left stays.
    grown.Resize(700, 600);
    EXPECT_EQ(grown.HiddenRight(), 83);
    EXPECT_EQ(grown.HiddenLeft(), 486);
    // Of the 300 pixels gained, 83 empty the right side and the other 217 come off the left, 486 -
    // 217 = 269.
    grown.Resize(1000, 700);
    EXPECT_EQ(grown.HiddenRight(), 0);
    EXPECT_EQ(grown.HiddenLeft(), 269);
    grown.Resize(2000, 1000);
    EXPECT_EQ(grown.HiddenLeft(), 0);
    // A shrink hides the rest on the right again.
    grown.Resize(600, 2000);
    // The hidden part is 1215 - 546 again, not the 1400 pixels of width lost, because the wide
    // window had room to spare.
    EXPECT_EQ(grown.HiddenRight(), 669);

    PhotoStrip empty;
    empty.Resize(600, -1);
    // Without photos there is nothing to page, and no thumbnail can be framed.
    EXPECT_FALSE(empty.MoveRight());
    EXPECT_FALSE(empty.MoveLeft());
    EXPECT_EQ(empty.FramedThumbnail(0), -1);
}

} // namespace
