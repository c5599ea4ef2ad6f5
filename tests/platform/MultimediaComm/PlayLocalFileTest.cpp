// The local-file player over a recording of the preview engine: play modes,
// positions, times, pictures, sound, bad files and its observers.
#include "Base/Error.h"
#include "Base/TimeUtil.h"
#include "MediaCore/MediaError.h"
#include "MultimediaComm/LocalFileSim.h"
#include "MultimediaComm/PlayLocalFile.h"
#include "PreviewLogical/BasePreview.h"
#include "PreviewLogical/PreviewSim.h"
#include "VexNetSDK/VexSim.h"
#include "tests/support/FakeCamera.h"
#include "tests/support/MediaWait.h"
#include "tests/support/RecordedClip.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace MultimediaComm;
using TestSupport::WaitFor;

namespace {

// Keeps every notice in the order it came, so that a test can compare the whole history of a play
// at its end. Notices can come while the test thread reads the list, so writer and readers take
// the same mutex.
class CStates : public CPlayLocalFileObserver
{
public:
    void NotifyPlayState(StateType state) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_states.push_back(state);
    }
    std::vector<int> States()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_states;
    }
    // Searches the copy that States() returns and takes no lock itself: the mutex is not
    // recursive, and locking it here around States() would deadlock.
    bool Has(int state)
    {
        for (int s : States())
            if (s == state)
                return true;
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_states;
};

using CRecordedFile = TestSupport::CRecordedClip;

class PlayLocalFileTest : public ::testing::Test
{
protected:
    // One recording serves the whole suite, because making it takes seconds. It is made here and
    // not in a static initializer, so it exists only between suite set-up and tear-down, and
    // s_file is null outside them.
    static void SetUpTestSuite() { s_file = new CRecordedFile(); }
    static void TearDownTestSuite()
    {
        delete s_file;
        s_file = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests below use
        // s_file->path without checking it again. TearDown still runs.
        ASSERT_FALSE(s_file->path.empty()) << "no recording";
        MediaCore::Control::Reset();
    }
    void TearDown() override
    {
        // The test's player and observer are gone by now. Notices still queued are let through
        // before the media controls are reset, so that nothing of one test runs on into the next.
        LocalFileSim::WaitNotices();
        MediaCore::Control::Reset();
    }
    static CRecordedFile* s_file;
};

CRecordedFile* PlayLocalFileTest::s_file = nullptr;

TEST_F(PlayLocalFileTest, PlaysTheRecordingToItsEndWithItsTimesInOrder)
{
    QWidget widget;
    widget.resize(320, 240);
    widget.show();
    // Declared before the player, here and in the tests below, so that it is destroyed after it:
    // the player is given only a plain pointer to the observer.
    CStates states;
    CPlayLocalFile player;
    player.RegisterObserver(&states);
    ASSERT_TRUE(player.StartPlay(s_file->path, widget.winId()));
    EXPECT_TRUE(player.IsPlay());
    // The file began once the engine had a picture to write (late on a loaded
    // machine) and ended when recording stopped.
    EXPECT_GE(player.GetBegTime(), s_file->begin - 1);
    EXPECT_LE(player.GetBegTime(), s_file->opened + 1);
    EXPECT_GE(player.GetEndTime(), s_file->opened);
    EXPECT_LE(player.GetEndTime(), s_file->end + 2);
    EXPECT_GE(player.GetRecordTime(), 3u);
    EXPECT_LE(player.GetRecordTime(), static_cast<unsigned>(s_file->end - s_file->begin + 1));

    // Both start below any value a playing file gives, so the first sample passes. Each later one
    // must be no lower than the one before; equal values are fine, since the poll can read twice
    // within one picture.
    long long lastOsd = -1;
    int lastPos = -1;
    bool inOrder = true;
    ASSERT_TRUE(WaitFor(
        [&] {
            const long long osd = player.GetOSDTime();
            const int pos = player.GetPlayPos();
            // Once false it stays false, so a single step backwards is still known after the wait
            // has ended.
            inOrder = inOrder && osd >= lastOsd && pos >= lastPos;
            lastOsd = osd;
            lastPos = pos;
            // The end is looked for after the two values were read. The last sample can therefore
            // be from just before the end, which is why the position is read afresh below and
            // lastOsd is only checked to lie within the file's times.
            return states.Has(PLAY_STATE_END);
        },
        15000));
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(CPlayLocalFile::kPositionMax, player.GetPlayPos());
    EXPECT_GE(lastOsd, player.GetBegTime());
    EXPECT_LE(lastOsd, player.GetEndTime());
    // About 4 s at 25 a second; a loaded machine may skip a few late pictures.
    EXPECT_GT(LocalFileSim::PicturesShown(player), 75);
    EXPECT_GT(LocalFileSim::PicturesPainted(player), 10);
    ASSERT_TRUE(player.StopPlay());
    EXPECT_FALSE(player.IsPlay());
    // Notices are delivered apart from the calls that cause them. Unregistering ends delivery at
    // once, so without this wait the stop notice could be missing from the list compared below.
    LocalFileSim::WaitNotices();
    player.AsyncUnregisterObserver(&states);
    EXPECT_EQ((std::vector<int>{PLAY_STATE_START, PLAY_STATE_END, PLAY_STATE_STOP}), states.States());
}

TEST_F(PlayLocalFileTest, PauseFrameSpeedsAndPositionsAnswerWithTheirNotices)
{
    CStates states;
    CPlayLocalFile player;
    player.RegisterObserver(&states);
    // With 0 for the window nothing is painted, yet the pictures are still decoded and counted as
    // shown, which is all this test needs.
    ASSERT_TRUE(player.StartPlay(s_file->path, 0));
    ASSERT_TRUE(WaitFor([&] { return LocalFileSim::PicturesShown(player) > 3; }));

    ASSERT_TRUE(player.Pause(true));
    EXPECT_TRUE(player.IsPause());
    // A picture under way when the pause came lands (later on a busy machine).
    std::this_thread::sleep_for(TestSupport::Scaled(std::chrono::milliseconds(100)));
    // The count is taken only after the settling time. The next 300 ms would hold about seven
    // pictures at 25 a second, so an unchanged count means that the pause really holds.
    const long long paused = LocalFileSim::PicturesShown(player);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(paused, LocalFileSim::PicturesShown(player));

    // One picture per step.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(player.Frame());
        // Each step is awaited before the next is asked for, and the count must be exactly one
        // higher, so a step that showed two pictures would run into the timeout.
        ASSERT_TRUE(WaitFor([&] { return LocalFileSim::PicturesShown(player) == paused + i; }));
    }
    // Stepping is a mode of its own: it replaces the pause, so IsPause() turns false although the
    // pictures stand still. Pause(false) leaves either mode.
    EXPECT_TRUE(player.IsFrame());
    EXPECT_FALSE(player.IsPause());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(paused + 3, LocalFileSim::PicturesShown(player));
    ASSERT_TRUE(player.Pause(false));
    EXPECT_FALSE(player.IsFrame());

    // The speed ladder ends at 8x and 1/8x.
    ASSERT_TRUE(player.Fast());
    ASSERT_TRUE(player.Fast());
    ASSERT_TRUE(player.Fast());
    // The speed is a signed count of doublings: 3 is 2 x 2 x 2 = 8 times normal, -1 is half, 0 is
    // normal. A step past either end returns false, leaves the speed alone and gives no notice.
    EXPECT_EQ(3, player.GetPlaySpeed());
    EXPECT_FALSE(player.Fast());
    ASSERT_TRUE(player.Normal());
    EXPECT_EQ(0, player.GetPlaySpeed());
    ASSERT_TRUE(player.Slow());
    EXPECT_EQ(-1, player.GetPlaySpeed());
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(player.Slow());
    EXPECT_FALSE(player.Slow());
    ASSERT_TRUE(player.Normal());

    // Speeds compared side by side by the file time played a second of real
    // time, so a busy machine slows all alike and a recording's uneven picture
    // times do not count: four times normal plays clearly more than normal, a
    // quarter clearly less. An instrumented (sanitizer) build cannot decode
    // even at normal speed on a busy machine, so there the speeds are only
    // switched.
    const auto rateOver = [&](int ms) {
        // Lets the change of speed take hold before the first reading, so pictures timed at the
        // old speed are not counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        QElapsedTimer timer;
        timer.start();
        const long long before = LocalFileSim::PlayedMs(player);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        const long long played = LocalFileSim::PlayedMs(player) - before;
        // Divides by the time that really passed, not by ms, because a sleep can last longer. 100
        // ms of file in 400 ms gives 250, a quarter of normal's 1000. The lower limit of 1 keeps
        // the division from a zero.
        return played * 1000.0 / std::max<qint64>(1, timer.elapsed());
    };
    const double normal = rateOver(400);
    // Two steps each way from normal give a quarter and four times the speed. The ideal ratios are
    // therefore 4, and the checks ask only for more than 2, which leaves room for uneven timing.
    ASSERT_TRUE(player.Slow());
    ASSERT_TRUE(player.Slow());
    const double slow = rateOver(400);
    ASSERT_TRUE(player.Normal());
    ASSERT_TRUE(player.Fast());
    ASSERT_TRUE(player.Fast());
    const double fast = rateOver(400);
    if (TestSupport::kSanitizerSlowdown == 1) {
        EXPECT_GT(slow, 0);
        EXPECT_GT(normal, 2 * slow);
        EXPECT_GT(fast, 2 * normal);
    }
    player.Normal();

    // At an eighth of the speed: a busy machine that reads the position late
    // finds it still near the place sought.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(player.Slow());
    ASSERT_TRUE(player.SetPlayPos(50));
    ASSERT_TRUE(WaitFor([&] { return player.GetPlayPos() >= 50 && player.GetPlayPos() <= 60; }, 3000))
        << player.GetPlayPos();
    // A seek to 100 is past the range and is refused. Seeks give no notice, neither this one nor
    // the one to 50, so the list below has no entry for them.
    EXPECT_FALSE(player.SetPlayPos(100));
    player.StopPlay();
    LocalFileSim::WaitNotices();
    player.AsyncUnregisterObserver(&states);
    // In the order of the calls: start 1, pause 3, three steps 5, resume 4, faster 6, slower 7,
    // normal 8, stop 2. The refused fourth Fast() and Slow() add nothing. There is no end notice
    // either, so the file must not play out before StopPlay().
    EXPECT_EQ((std::vector<int>{1, 3, 5, 5, 5, 4, 6, 6, 6, 8, 7, 7, 7, 8, 7, 7, 8, 6, 6, 8, 7, 7, 7, 2}),
              states.States());
}

TEST_F(PlayLocalFileTest, PicturesAndSoundOfTheFile)
{
    CStates states;
    CPlayLocalFile player;
    player.RegisterObserver(&states);
    ASSERT_TRUE(player.StartPlay(s_file->path, 0));
    const std::string first = (s_file->folder.path() + "/first.jpg").toStdString();
    // Asked for straight after the start, with no wait for a shown picture, unlike Snapshot()
    // below.
    ASSERT_TRUE(player.SnapshotByCBFunc(first));
    // A file that is missing or is no picture loads as an empty QImage, so comparing the size also
    // proves that a readable picture was written.
    EXPECT_EQ(QSize(320, 240), QImage(QString::fromStdString(first)).size());
    ASSERT_TRUE(WaitFor([&] { return LocalFileSim::PicturesShown(player) > 0; }));
    const std::string shown = (s_file->folder.path() + "/shown.jpg").toStdString();
    ASSERT_TRUE(player.Snapshot(shown));
    EXPECT_EQ(shown, player.GetLastSnapshotPath());
    EXPECT_EQ(QSize(320, 240), QImage(QString::fromStdString(shown)).size());

    // Put in place before the sound is opened, so that the samples go to a counter and the test
    // needs no sound device. The reset in TearDown takes it away again.
    MediaCore::Control::UseCountingSoundSink(true);
    ASSERT_TRUE(player.OpenSound());
    ASSERT_TRUE(player.SetVolume(1000));
    EXPECT_EQ(1000, player.GetVolume());
    ASSERT_TRUE(WaitFor([] { return MediaCore::Control::SoundSamples() > 8000; }));
    ASSERT_TRUE(player.CloseSound());
    player.StopPlay();
    LocalFileSim::WaitNotices();
    player.AsyncUnregisterObserver(&states);
    // Between start 1 and stop 2 lie five calls, two snapshots and three for the sound, but only
    // three notices: two of the calls succeed without one.
    EXPECT_EQ((std::vector<int>{1, 10, 9, 11, 2}), states.States());
}

TEST_F(PlayLocalFileTest, BadFilesAndCallsOutOfOrderFailWithTheirCodes)
{
    const QString damaged = s_file->folder.path() + "/damaged.mp4";
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, '\x5a'));
    f.close();
    struct Case
    {
        std::string path;
        int code;
    };
    // A FIFO would block its reader until a writer came; a folder is no file.
    const std::string fifo = (s_file->folder.path() + "/pipe.mp4").toStdString();
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const QString folder = s_file->folder.path() + "/folder.mp4";
    ASSERT_TRUE(QDir().mkpath(folder));
    CStates states;
    CPlayLocalFile player;
    player.RegisterObserver(&states);
    // A start that blocked would be ended by a writer this late; one that does
    // not returns before the writer comes.
    const std::chrono::milliseconds unblockAfter = TestSupport::Scaled(std::chrono::seconds(3));
    for (const Case& c : {Case{"", MediaCore::kErrParameter},
                          Case{(s_file->folder.path() + "/missing.mp4").toStdString(), MediaCore::kErrOpenFile},
                          Case{damaged.toStdString(), MediaCore::kErrOpenFile}, Case{fifo, MediaCore::kErrOpenFile},
                          Case{folder.toStdString(), MediaCore::kErrOpenFile}}) {
        SCOPED_TRACE(c.path);
        // Should a reader block, a writer that comes and goes after a while ends it.
        std::mutex m;
        std::condition_variable cv;
        bool returned = false;
        bool unblocked = false;
        std::thread unblock([&] {
            std::unique_lock<std::mutex> lock(m);
            // True when the start returned in time, and the thread then has nothing to do. On a
            // timeout the predicate is still false and the thread goes on to free the reader.
            if (cv.wait_for(lock, unblockAfter, [&] { return returned; }))
                return;
            unblocked = true;
            // With O_NONBLOCK this open fails at once when nobody reads the FIFO, as in the cases
            // that use another path, so the helper cannot hang itself. With a blocked reader it
            // succeeds, and the close then gives that reader its end of file.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        EXPECT_FALSE(player.StartPlay(c.path, 0));
        {
            // Set under the mutex the helper waits with, so the change cannot fall between its
            // check and its sleep and be missed.
            std::lock_guard<std::mutex> lock(m);
            returned = true;
        }
        cv.notify_all();
        unblock.join();
        EXPECT_FALSE(unblocked) << "the start returned only once a writer came";
        EXPECT_EQ(MediaCore::kMediaErrorKind, Base::Error::GetLastError().kind);
        EXPECT_EQ(c.code, Base::Error::GetLastError().code);
        EXPECT_FALSE(player.IsPlay());
    }
    for (const auto& call : std::vector<std::function<bool()>>{
             [&] { return player.Pause(true); }, [&] { return player.Fast(); }, [&] { return player.Frame(); },
             [&] { return player.SetPlayPos(10); }, [&] { return player.Snapshot("/tmp/x.jpg"); },
             [&] { return player.OpenSound(); }}) {
        // Clears what the case before left, so that the code read after the call is the one this
        // call set.
        Base::Error::ClearLastError();
        EXPECT_FALSE(call());
        EXPECT_EQ(MediaCore::kErrOrder, Base::Error::GetLastError().code);
    }
    EXPECT_EQ(-1, player.GetBegTime());
    // The failure is set up for the engine's next StartPlay, so a good file fails too. Its last
    // argument, 99, must come out as the player's error code unchanged.
    MediaCore::Control::FailNext(LocalFileSim::kEngine, "StartPlay", 1, 2, 99);
    EXPECT_FALSE(player.StartPlay(s_file->path, 0));
    EXPECT_EQ(99, Base::Error::GetLastError().code);
    player.StopPlay();
    LocalFileSim::WaitNotices();
    player.AsyncUnregisterObserver(&states);
    // Neither the failed starts nor the closing StopPlay() without a play give a notice.
    EXPECT_TRUE(states.States().empty());
}

// Tells a late notice from a timely one: the test sets gone as soon as AsyncUnregisterObserver()
// has returned, and a call after that fails. Both members are atomic because the notices and the
// test run on different threads.
class CCounting : public CPlayLocalFileObserver
{
public:
    void NotifyPlayState(StateType) override
    {
        ASSERT_FALSE(gone.load()) << "notice after AsyncUnregisterObserver";
        ++calls;
    }
    std::atomic<int> calls{0};
    std::atomic<bool> gone{false};
};

TEST_F(PlayLocalFileTest, UnregisteringUnderAFloodOfNoticesEndsThemAndCyclesLeaveNothingBehind)
{
    CPlayLocalFile player;
    ASSERT_TRUE(player.StartPlay(s_file->path, 0));
    for (int round = 0; round < 20; ++round) {
        auto observer = std::make_unique<CCounting>();
        player.RegisterObserver(observer.get());
        std::atomic<bool> flooding{true};
        std::thread flood([&] {
            while (flooding)
                LocalFileSim::InjectNotice(player, PLAY_STATE_VOLUME);
        });
        // Waits until notices are really streaming in, so that the unregistering below happens in
        // the middle of the flood and not before it.
        while (observer->calls < 50)
            std::this_thread::yield();
        player.AsyncUnregisterObserver(observer.get());
        observer->gone = true;
        // The observer is freed while the flood still runs for another 5 ms. This relies on the
        // rule that no notice is under way or still to come once AsyncUnregisterObserver() has
        // returned.
        observer.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        flooding = false;
        flood.join();
    }
    for (int i = 0; i < 100; ++i) {
        // The first cycle starts over the play still running from above, so StartPlay() must also
        // work without a StopPlay() before it.
        ASSERT_TRUE(player.StartPlay(s_file->path, 0)) << i;
        // Seeks in every fourth cycle and steps in every fifth, both in cycles 0, 20, 40, 60 and
        // 80, so that stops meet a player in different states. The results are ignored; only start
        // and stop must succeed.
        if (i % 4 == 0)
            player.SetPlayPos(i % 100);
        if (i % 5 == 0)
            player.Frame();
        ASSERT_TRUE(player.StopPlay());
    }
    LocalFileSim::WaitNotices();
}

} // namespace
