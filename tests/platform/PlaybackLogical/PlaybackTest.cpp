// The playback engine over a scripted recording of a simulated recorder:
// searches, play modes and speeds, reverse play, seeking, clips, pictures,
// labels, smart search, event files and its observers.
#include "Base/Error.h"
#include "Base/TimeUtil.h"
#include "MediaCore/MediaError.h"
#include "MediaCore/MediaFile.h"
#include "PlaybackLogical/BasePlayback.h"
#include "PlaybackLogical/PlaybackSim.h"
#include "PlaybackLogical/SearchFile.h"
#include "VexNetSDK/VexSim.h"
#include "tests/support/FakeCamera.h"
#include "tests/support/MediaWait.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

using namespace PlaybackLogical;
using TestSupport::CFakeAlarmInput;
using TestSupport::CFakeCamera;
using TestSupport::RunEventsFor;
using TestSupport::WaitFor;

namespace {

// A loopback address, so the simulated recorder is known only inside this process. Every simulator
// call below names the device by this address and port.
const char* const kAddr = "127.0.0.73";
const unsigned short kPort = 8000;
// The timeline on channel 1 is three such files back to back, so offsets from m_begin read as file
// positions: 0 to 6 is the first file, 6 to 12 the second, 12 to 18 the third. Offsets such as
// m_begin + 8 rely on this length.
constexpr int kSegmentSeconds = 6;

// Keeps each notice it is given, in order, under a mutex, because notices can arrive on one thread
// while the test polls on another. Records are not cleared, so an observer used for a second run
// still shows the first one.
template <class Record>
class CRecorder
{
public:
    void Take(const Record& r)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records.push_back(r);
    }
    // Returns a copy made under the lock. Callers can walk it at leisure while new notices are
    // appended, and the lock is not held during their assertions.
    std::vector<Record> Records()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_records;
    }
    // Looks at the whole history, so once a type has arrived this stays true. Waiting for a second
    // notice of the same type needs an index into Types() instead.
    bool Has(int type)
    {
        for (const Record& r : Records())
            if (Type(r) == type)
                return true;
        return false;
    }
    std::vector<int> Types()
    {
        std::vector<int> out;
        for (const Record& r : Records())
            out.push_back(Type(r));
        return out;
    }

private:
    // The overloads let one template serve both notice kinds: the compiler picks the field that
    // identifies the record, type for playback and state for searches.
    static int Type(const PlaybackNotice& n) { return n.type; }
    static int Type(const SearchNotice& n) { return n.state; }
    std::mutex m_mutex;
    std::vector<Record> m_records;
};

// Joins the observer interface to the recorder; Update only stores the notice, so the notifying
// thread is not held up by test logic.
class CNotices : public CPlaybackObserver, public CRecorder<PlaybackNotice>
{
public:
    void Update(const PlaybackNotice& n) override { Take(n); }
};

class CSearchStates : public CSearchObserver, public CRecorder<SearchNotice>
{
public:
    void Update(const SearchNotice& n) override { Take(n); }
    // The last state once the search ended.
    int WaitEnd()
    {
        // Stays -1 when the wait times out, which no expected end state equals, so the caller's
        // comparison fails without a separate timeout check.
        int end = -1;
        // State 0 is skipped because it only marks a running search. The tests below see 1 for a
        // search with results, 2 for one the device refused and 3 for one that found nothing.
        WaitFor([&] {
            for (const SearchNotice& n : Records())
                if (n.state != 0)
                    end = n.state;
            return end >= 0;
        });
        return end;
    }
};

class PlaybackTest : public ::testing::Test
{
protected:
    // A fatal assertion in here makes gtest skip the test body, while TearDown still runs. The
    // simulator is reset before the device, its timeline and its label are added, and the login
    // comes last because it needs the device.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        VexSim::Reset();
        MediaCore::Control::Reset();
        // Clips and pictures go below the temporary folder, which QTemporaryDir deletes together
        // with the fixture.
        MediaCore::Control::SetSavedPaths((m_folder.path() + "/video").toStdString(),
                                          (m_folder.path() + "/picture").toStdString());
        ASSERT_TRUE(VEX_Init());
        // 256 shifted left by 20 bits is 268435456, or 256 MiB when counted in bytes.
        VexSim::SetRecordCache((m_folder.path() + "/cache").toStdString(), 256ULL << 20);
        VexSim::Device d;
        d.name = "Rec";
        d.address = kAddr;
        d.password = "Sim.Pass1";
        d.serial = "SER-PLAYBACK";
        d.channels = 2;
        d.alarmInputs = 2;
        d.audioChannels = 0; // its record files have no sound
        // Main and sub stream have the same size, so the 320 by 240 expected of pictures and
        // snapshots holds for either.
        d.mainWidth = 320;
        d.mainHeight = 240;
        d.subWidth = 320;
        d.subHeight = 240;
        ASSERT_TRUE(VexSim::AddDevice(d));
        // Three files back to back an hour ago: timed, motion, alarm of input 0.
        m_begin = Base::TimeUtil::Now() - 3600;
        ASSERT_TRUE(
            VexSim::SetTimeline(kAddr, kPort, 1,
                                {{m_begin, m_begin + kSegmentSeconds, VEX_RECORD_TIMED, -1},
                                 {m_begin + kSegmentSeconds, m_begin + 2 * kSegmentSeconds, VEX_RECORD_MOTION, -1},
                                 {m_begin + 2 * kSegmentSeconds, m_begin + 3 * kSegmentSeconds, VEX_RECORD_ALARM, 0}}));
        // Second 3 lies inside the first file. The label test counts on this place: a label at
        // second 1 sorts before it and one at second 8 after it.
        ASSERT_TRUE(VexSim::AddLabel(kAddr, kPort, 1, m_begin + 3, "gate"));
        VEX_DEVICEINFO_V30 info{};
        m_login = VEX_Login_V30(kAddr, kPort, "admin", "Sim.Pass1", &info);
        // Handles from 0 up are valid; a negative one means the login failed, which is also how a
        // later test builds a logged-out camera.
        ASSERT_GE(m_login, 0);
        // Camera ID 31 on channel 1. The ID comes back in playback notices and as the key of the
        // event search results.
        m_camera = std::make_unique<CFakeCamera>(31, m_login, 1);
    }
    // Outstanding notices are waited for before the simulator and media state are reset, so that
    // none is delivered into the next test's setup.
    void TearDown() override
    {
        PlaybackSim::WaitNotices();
        VexSim::Reset();
        MediaCore::Control::Reset();
    }

    // The camera's record files of the whole timeline.
    void SearchRecords(CSearchFileCamera& search, std::vector<CPlaybackFile*>& files)
    {
        // The observer lives on this stack frame, so it has to be unregistered before the function
        // returns. ASSERT macros need a void function, which is why the files come back through a
        // parameter.
        CSearchStates states;
        search.RegisterObserver(&states);
        // The span runs from 10 seconds before the timeline to 42 seconds after its end at second
        // 18, so no file is cut at either side.
        ASSERT_TRUE(search.SearchRecordFiles(m_camera.get(), m_begin - 10, m_begin + 60, 255, LockedType::ALL, false,
                                             std::string()));
        ASSERT_EQ(1, states.WaitEnd());
        PlaybackSim::WaitNotices();
        search.SyncUnregisterObserver(&states);
        // Exactly one running state and one end state, in that order; a repeated end notice would
        // fail here. The wait above gives such a late notice time to arrive.
        EXPECT_EQ((std::vector<int>{0, 1}), states.Types());
        ASSERT_TRUE(search.GetFiles(files));
        ASSERT_EQ(3u, files.size());
    }

    // The camera's record files of [begin, end].
    void SearchSpan(const CFakeCamera& camera, long long begin, long long end, CSearchFileCamera& search,
                    std::vector<CPlaybackFile*>& files)
    {
        // Same steps as SearchRecords, but the camera and span are free and the number of files is
        // left for the caller to check.
        CSearchStates states;
        search.RegisterObserver(&states);
        ASSERT_TRUE(search.SearchRecordFiles(&camera, begin, end, 255, LockedType::ALL, false, std::string()));
        ASSERT_EQ(1, states.WaitEnd());
        PlaybackSim::WaitNotices();
        search.SyncUnregisterObserver(&states);
        ASSERT_TRUE(search.GetFiles(files));
    }

    QTemporaryDir m_folder;
    long long m_begin = 0;
    int m_login = -1;
    std::unique_ptr<CFakeCamera> m_camera;
};

// Samples the on-screen time while `until` is false; true when it never
// went against the play direction.
bool OsdInOrder(const CPlaybackCamera& playback, bool forward, const std::function<bool()>& until,
                std::vector<long long>* seen = nullptr, int timeoutMs = 20000)
{
    // -1 stands for no time seen yet, so the first sample has nothing to be compared with.
    long long last = -1;
    bool inOrder = true;
    const auto started = std::chrono::steady_clock::now();
    // The sample is taken before until() is asked, so a condition may look at the newest entry of
    // `seen`. An order violation does not end the wait; it is only remembered and reported at the
    // end.
    const bool done = WaitFor(
        [&] {
            const long long osd = playback.GetOSDTime();
            // The time is negative while nothing is on screen, for instance after a stop. Such
            // samples are left out rather than counted as a jump back.
            if (osd >= 0) {
                // Equal times are fine, since many pictures share one second: forward 5, 5, 6
                // passes and 5, 6, 5 fails.
                if (last >= 0 && (forward ? osd < last : osd > last))
                    inOrder = false;
                last = osd;
                // Repeats are stored once, so samples 5, 5, 6, 6 leave 5, 6 in the list.
                if (seen && (seen->empty() || seen->back() != osd))
                    seen->push_back(osd);
            }
            return until();
        },
        timeoutMs);
    // The failure is reported here with the sampled times, cut to their last three digits to stay
    // readable. The caller's own EXPECT_TRUE then adds the line it happened on.
    if (!done || !inOrder) {
        std::string text;
        if (seen)
            for (long long t : *seen)
                text += std::to_string(t % 1000) + " ";
        ADD_FAILURE()
            << "done " << done << " in order " << inOrder << " after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()
            << " ms: " << text;
    }
    return done && inOrder;
}

TEST_F(PlaybackTest, FindsTheRecordFilesAndPlaysThemForwardAndBackwardAtEverySpeedWithTheTimeInOrder)
{
    CSearchFileCamera search;
    std::vector<CPlaybackFile*> files;
    SearchRecords(search, files);
    EXPECT_EQ(m_begin, files[0]->GetFileBegTime());
    EXPECT_EQ(m_begin + 3 * kSegmentSeconds, files[2]->GetFileEndTime());
    EXPECT_EQ(CPlaybackFile::KIND_RECORD, files[0]->GetFileKind());
    const unsigned long long all = search.CalculateTotalSizeByTime(m_begin, m_begin + 3 * kSegmentSeconds);
    // Three of the first file's six seconds, so the size counted for a partly covered file is in
    // proportion to the time covered.
    const unsigned long long half = search.CalculateTotalSizeByTime(m_begin, m_begin + kSegmentSeconds / 2);
    EXPECT_EQ(files[0]->GetFileSize() + files[1]->GetFileSize() + files[2]->GetFileSize(), all);
    EXPECT_EQ(files[0]->GetFileSize() / 2, half);

    QWidget widget;
    widget.resize(320, 240);
    widget.show();
    CNotices notices;
    // Declared after the widget and the observer, so it is destroyed before them and does not
    // outlive the window it draws in.
    CPlaybackCamera playback;
    playback.RegisterObserver(&notices);
    EXPECT_FALSE(playback.IsEnable());
    ASSERT_TRUE(playback.SetParams(widget.winId(), m_camera.get(), files));
    EXPECT_TRUE(playback.IsEnable());
    EXPECT_FALSE(playback.IsSynchronize());
    EXPECT_FALSE(playback.IsGetStreamFromNAS());

    // Forward through all three files at 8x, once the first is open.
    ASSERT_TRUE(playback.StartSequencePlayback(0, false));
    // A start time of 0 means the beginning of the first file, as the first sampled time below
    // confirms.
    EXPECT_TRUE(playback.IsSequencePlayback());
    ASSERT_TRUE(WaitFor([&] { return notices.Has(1); }));
    // Speeds are powers of two: 3 gives 8x, 0 normal speed and -3 one eighth.
    EXPECT_EQ(3, playback.SetSpeedTo(3));
    std::vector<long long> seen;
    EXPECT_TRUE(OsdInOrder(
        playback, true, [&] { return notices.Has(8); }, &seen));
    ASSERT_FALSE(seen.empty());
    // The bounds leave a second at each end, because the time is polled in whole seconds and the
    // first or last value can be missed at 8x.
    EXPECT_LE(seen.front(), m_begin + 1);
    EXPECT_GE(seen.back(), m_begin + 3 * kSegmentSeconds - 1);
    EXPECT_GT(PlaybackSim::PicturesPainted(playback), 5);
    // Reaching the end leaves the play mode by itself, without a call to StopPlayback.
    EXPECT_FALSE(playback.IsSequencePlayback());

    // Backward from the end at 8x.
    const size_t before = notices.Records().size();
    // The largest time lies past every file, so reverse play begins at the end of the last one.
    ASSERT_TRUE(playback.StartReversePlayback(std::numeric_limits<int64_t>::max()));
    EXPECT_TRUE(playback.IsReversePlayback());
    ASSERT_TRUE(WaitFor([&] { return notices.Has(2); }));
    EXPECT_EQ(3, playback.SetSpeedTo(3));
    seen.clear();
    // The forward run already left an end notice of type 8, so Has(8) would be true at once. Only
    // the notices after the first `before` ones are searched; the list only grows, so that offset
    // stays valid.
    const auto endedAgain = [&] {
        const std::vector<int> types = notices.Types();
        return std::find(types.begin() + before, types.end(), 8) != types.end();
    };
    EXPECT_TRUE(OsdInOrder(playback, false, endedAgain, &seen));
    ASSERT_FALSE(seen.empty());
    EXPECT_GE(seen.front(), m_begin + 3 * kSegmentSeconds - 2);
    EXPECT_LE(seen.back(), m_begin + 1);

    // Every speed keeps the time in order for a moment, from the middle file.
    for (int speed = -3; speed <= 3; ++speed) {
        SCOPED_TRACE(speed);
        // Each speed starts again at second 6. Even at 8x, 400 ms covers about 3.2 of the 12
        // seconds left, so the end is not reached while sampling.
        ASSERT_TRUE(playback.StartSequencePlayback(m_begin + kSegmentSeconds, false));
        EXPECT_EQ(speed, playback.SetSpeedTo(speed));
        EXPECT_EQ(speed, playback.GetPlaybackSpeed());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(OsdInOrder(
            playback, true, [&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(400); }));
    }
    playback.SetSpeedTo(0);
    ASSERT_TRUE(playback.StopPlayback(false));
    // After a stop there is no shown time, which is reported as -1.
    EXPECT_EQ(-1, playback.GetOSDTime());
    PlaybackSim::WaitNotices();
    playback.SyncUnregisterObserver(&notices);

    // 1, 13, 4, 4, 8 forward; 2, 13, 4, 4, 8 backward (the flag tells).
    const std::vector<PlaybackNotice> all_ = notices.Records();
    // Only the first ten notices are compared, because the runs at seven speeds that follow add
    // their own.
    std::vector<int> firstRuns;
    for (const PlaybackNotice& n : all_) {
        firstRuns.push_back(n.type);
        if (firstRuns.size() == 10)
            break;
    }
    // Each pass gives the opening notice (1 or 2), one 13 for SetSpeedTo, a 4 for each of the two
    // changes between three files, and 8 at the end.
    EXPECT_EQ((std::vector<int>{1, 13, 4, 4, 8, 2, 13, 4, 4, 8}), firstRuns);
    EXPECT_FALSE(all_[4].flag);
    EXPECT_TRUE(all_[9].flag);
    EXPECT_EQ(31, all_[0].camera.cameraID);
}

// The file still being recorded plays from the asked time and backward from
// the shown time, also after it has grown since the search found it.
TEST_F(PlaybackTest, TheFileBeingRecordedPlaysBackwardFromTheShownTime)
{
    const long long now = Base::TimeUtil::Now();
    Base::TimeUtil::CTestClock clock(now);
    // Channel 2 is used because channel 1 holds the fixed timeline. Recording began 100 seconds
    // before the frozen `now`, so the searched last minute is fully recorded.
    ASSERT_TRUE(VexSim::SetContinuousRecording(kAddr, kPort, 2, now - 100, 600));
    CFakeCamera camera(32, m_login, 2);
    CSearchFileCamera search;
    std::vector<CPlaybackFile*> files;
    SearchSpan(camera, now - 60, now, search, files);
    ASSERT_EQ(1u, files.size());
    // Moves only the test clock, so the recorder has six more seconds than the file entries found
    // above tell of, without a real wait.
    clock.AdvanceSeconds(6); // recorded on since

    QWidget widget;
    widget.resize(320, 240);
    widget.show();
    CNotices notices;
    CPlaybackCamera playback;
    playback.RegisterObserver(&notices);
    ASSERT_TRUE(playback.SetParams(widget.winId(), &camera, files));
    ASSERT_TRUE(playback.StartSequencePlayback(now - 60, false));
    ASSERT_TRUE(WaitFor([&] { return playback.GetOSDTime() >= 0; }, 20000));
    EXPECT_LE(std::llabs(playback.GetOSDTime() - (now - 60)), 2);
    playback.SetSpeedTo(3);
    // Second now - 52 is eight seconds into the span, about one second of real time at 8x, and
    // leaves enough recording behind it to play backward.
    ASSERT_TRUE(WaitFor([&] { return playback.GetOSDTime() >= now - 52; }, 20000));
    const long long shown = playback.GetOSDTime();

    // Forward play goes on at 8x after `shown` was read, so the time is handed over explicitly.
    // The first reverse time must then not lie after it.
    ASSERT_TRUE(playback.StartReversePlayback(shown)) << Base::Error::GetLastError().code;
    EXPECT_TRUE(playback.IsReversePlayback());
    playback.SetSpeedTo(3);
    std::vector<long long> seen;
    // Works on `seen` while it is being filled: the helper stores each sample before it asks.
    // Three seconds backward are enough to prove the direction.
    EXPECT_TRUE(OsdInOrder(
        playback, false, [&] { return !seen.empty() && seen.back() <= shown - 3; }, &seen));
    ASSERT_FALSE(seen.empty());
    EXPECT_LE(seen.front(), shown);
    ASSERT_TRUE(playback.StopPlayback(false));
    PlaybackSim::WaitNotices();
    playback.SyncUnregisterObserver(&notices);
    // No notice of type 9 may come in either direction, checked over the whole history after all
    // notices have arrived.
    EXPECT_FALSE(notices.Has(9));
}

// A search by time finds the files cut to its span: playing them starts at
// the span's begin inside the file and ends at its end, either way.
TEST_F(PlaybackTest, APlaybackByTimePlaysTheAskedSpanOfTheFile)
{
    const long long now = Base::TimeUtil::Now();
    // Recording began 250 seconds ago, so the span from now - 60 to now - 50 has recording on both
    // sides and both of its ends are cuts.
    ASSERT_TRUE(VexSim::SetContinuousRecording(kAddr, kPort, 2, now - 250, 600));
    CFakeCamera camera(32, m_login, 2);
    CSearchFileCamera search;
    std::vector<CPlaybackFile*> files;
    SearchSpan(camera, now - 60, now - 50, search, files);
    ASSERT_EQ(1u, files.size());
    // The entry carries the searched span, not the full extent of the recording that contains it.
    EXPECT_EQ(now - 60, files[0]->GetFileBegTime());
    EXPECT_EQ(now - 50, files[0]->GetFileEndTime());

    QWidget widget;
    widget.resize(320, 240);
    widget.show();
    CNotices notices;
    CPlaybackCamera playback;
    playback.RegisterObserver(&notices);
    ASSERT_TRUE(playback.SetParams(widget.winId(), &camera, files));
    // Here 0 means the begin of the cut entry, now - 60, and not the point where the recording
    // started.
    ASSERT_TRUE(playback.StartSequencePlayback(0, false));
    ASSERT_TRUE(WaitFor([&] { return notices.Has(1); }));
    playback.SetSpeedTo(3);
    std::vector<long long> seen;
    EXPECT_TRUE(OsdInOrder(
        playback, true, [&] { return notices.Has(8); }, &seen));
    ASSERT_FALSE(seen.empty());
    EXPECT_LE(std::llabs(seen.front() - (now - 60)), 1);
    EXPECT_GE(seen.back(), now - 52);
    // Checks the cut at the end: with recording continuing past now - 50, a player that ignored
    // the span would show later times.
    EXPECT_LE(seen.back(), now - 50);

    const size_t before = notices.Records().size();
    ASSERT_TRUE(playback.StartReversePlayback(std::numeric_limits<int64_t>::max()));
    playback.SetSpeedTo(3);
    seen.clear();
    // As Has(8) is already true from the forward run, only notices from index `before` on count.
    const auto endedAgain = [&] {
        const std::vector<int> types = notices.Types();
        return std::find(types.begin() + before, types.end(), 8) != types.end();
    };
    EXPECT_TRUE(OsdInOrder(playback, false, endedAgain, &seen));
    ASSERT_FALSE(seen.empty());
    EXPECT_LE(seen.front(), now - 50);
    EXPECT_GE(seen.front(), now - 52);
    // Reverse play must stop at the span's begin as well, although the recording goes on before
    // it.
    EXPECT_GE(seen.back(), now - 60);
    EXPECT_LE(seen.back(), now - 58);
    PlaybackSim::WaitNotices();
    playback.SyncUnregisterObserver(&notices);
}

TEST_F(PlaybackTest, PauseStepsSeeksAndFilesKeepTheTimeWhereItBelongs)
{
    CSearchFileCamera search;
    std::vector<CPlaybackFile*> files;
    SearchRecords(search, files);
    CNotices notices;
    CPlaybackCamera playback;
    playback.RegisterObserver(&notices);
    // A window handle of 0 plays without drawing into a window. The shown-picture counter and the
    // time still advance, which is all this test needs at first.
    ASSERT_TRUE(playback.SetParams(0, m_camera.get(), files));
    ASSERT_TRUE(playback.StartSequencePlayback(m_begin + 2, false));
    ASSERT_TRUE(WaitFor([&] { return playback.GetOSDTime() >= m_begin + 2; }));
    EXPECT_LE(playback.GetOSDTime(), m_begin + 3);
    EXPECT_EQ(files[0]->GetFileID(), playback.GetCurPlayFile()->GetFileID());

    ASSERT_TRUE(playback.Pause(true));
    EXPECT_TRUE(playback.IsPause());
    // Pictures already under way when Pause returns may still be shown, so the counter is given
    // 100 ms to settle before it is read as the reference.
    RunEventsFor(100);
    const long long pictures = PlaybackSim::PicturesShown(playback);
    const long long paused = playback.GetOSDTime();
    RunEventsFor(300);
    EXPECT_EQ(pictures, PlaybackSim::PicturesShown(playback));
    EXPECT_EQ(paused, playback.GetOSDTime());
    // Each step must add exactly one picture, and it is awaited before the next step so that two
    // steps cannot merge into one.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(playback.Frame());
        ASSERT_TRUE(WaitFor([&] { return PlaybackSim::PicturesShown(playback) == pictures + i; }));
    }
    EXPECT_TRUE(playback.IsFrame());
    // Three pictures cross at most one second boundary, so the time moves by 0 or 1.
    EXPECT_LE(playback.GetOSDTime() - paused, 1);
    ASSERT_TRUE(playback.Pause(false));
    // Resuming also leaves the single-step mode.
    EXPECT_FALSE(playback.IsFrame());

    // Within the file, then into another one, then by file.
    ASSERT_TRUE(playback.SetPlaybackTime(m_begin + 4, false));
    ASSERT_TRUE(WaitFor([&] { return playback.GetOSDTime() == m_begin + 4; }));
    // Second 13 lies in the third file, one second after its begin at 12, so this seek has to open
    // another file.
    ASSERT_TRUE(playback.SetPlaybackTime(m_begin + 2 * kSegmentSeconds + 1, false));
    ASSERT_TRUE(WaitFor([&] { return playback.GetOSDTime() == m_begin + 2 * kSegmentSeconds + 1; }));
    EXPECT_EQ(files[2]->GetFileID(), playback.GetCurPlayFile()->GetFileID());
    // A seek by file ID goes to the begin of that file, here second 6.
    ASSERT_TRUE(playback.SetPlaybackByFile(files[1]->GetFileID(), false));
    ASSERT_TRUE(WaitFor([&] { return playback.GetOSDTime() == m_begin + kSegmentSeconds; }));

    // Speeds end at -3 and 3.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(playback.Fast());
    // From normal speed three steps reach 3; the fourth is refused, not clamped with success. The
    // same holds downward to -3.
    EXPECT_FALSE(playback.Fast());
    ASSERT_TRUE(playback.Normal());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(playback.Slow());
    EXPECT_FALSE(playback.Slow());
    EXPECT_EQ(-3, playback.GetPlaybackSpeed());
    playback.Normal();

    // A second window shows the same pictures until told otherwise.
    QWidget other;
    other.resize(160, 120);
    other.show();
    ASSERT_TRUE(playback.DisplayOnAnotherWindow(other.winId(), true));
    ASSERT_TRUE(WaitFor([&] { return PlaybackSim::PicturesPaintedElsewhere(playback) > 2; }));
    // Switching off takes no window, but switching on with handle 0 is refused.
    ASSERT_TRUE(playback.DisplayOnAnotherWindow(0, false));
    EXPECT_FALSE(playback.DisplayOnAnotherWindow(0, true));

    unsigned int width = 0, height = 0;
    ASSERT_TRUE(playback.GetPictureSize(width, height));
    EXPECT_EQ(320u, width);
    EXPECT_EQ(240u, height);
    playback.StopPlayback(false);
    PlaybackSim::WaitNotices();
    playback.SyncUnregisterObserver(&notices);
    // In order: start 1, pause 10, three steps 14, resume 12, then 1 for each of the two seeks
    // that open another file. The seek within the file gives none. Eight 13s come from three Fast,
    // Normal, three Slow and Normal, as refused speed changes send nothing; 7 is the stop.
    EXPECT_EQ((std::vector<int>{1, 10, 14, 14, 14, 12, 1, 1, 13, 13, 13, 13, 13, 13, 13, 13, 7}), notices.Types());
}

TEST_F(PlaybackTest, AClipIsAnMp4WithItsPictureBesideAndAPictureIsTakenOfTheShownTime)
{
    CSearchFileCamera search;
    std::vector<CPlaybackFile*> files;
    SearchRecords(search, files);
    CNotices notices;
    CPlaybackCamera playback;
    playback.RegisterObserver(&notices);
    ASSERT_TRUE(playback.SetParams(0, m_camera.get(), files));
    EXPECT_FALSE(playback.StartClips()); // nothing plays
    EXPECT_EQ(MediaCore::kErrOrder, Base::Error::GetLastError().code);
    // Starts at second 4, two seconds before the first file ends, so the clip soon crosses into
    // the second file.
    ASSERT_TRUE(playback.StartSequencePlayback(m_begin + kSegmentSeconds - 2, false));
    ASSERT_TRUE(WaitFor([&] { return playback.GetOSDTime() >= 0; }));
    ASSERT_TRUE(playback.StartClips());
    EXPECT_TRUE(playback.IsClips());
    // Across the boundary of two files.
    ASSERT_TRUE(WaitFor([&] { return playback.GetOSDTime() >= m_begin + kSegmentSeconds + 1; }));
    ASSERT_TRUE(playback.StopClips());
    EXPECT_FALSE(playback.IsClips());
    ASSERT_TRUE(playback.Snapshot());
    const std::string picture = playback.GetLastSnapshotPath();
    // An image that cannot be loaded has size 0 by 0, so this also proves that the picture file
    // exists and is readable.
    EXPECT_EQ(QSize(320, 240), QImage(QString::fromStdString(picture)).size());
    playback.StopPlayback(false);
    PlaybackSim::WaitNotices();
    playback.SyncUnregisterObserver(&notices);

    // Keeps the last notice of type 21; the assertion after the loop catches the case that none
    // came.
    PlaybackNotice saved;
    for (const PlaybackNotice& n : notices.Records())
        if (n.type == 21)
            saved = n;
    ASSERT_EQ(21, saved.type) << "no clip saved";
    // 19 follows StartClips, 4 is the change of file, 20 and 21 follow StopClips, 18 is the
    // snapshot and 7 the stop.
    EXPECT_EQ((std::vector<int>{1, 19, 4, 20, 21, 18, 7}), notices.Types()); // the clip spans two files
    // The four characters of the clip's extension are replaced, so a clip named x.mp4 has its
    // picture in x.jpg.
    EXPECT_EQ(saved.fileName.substr(0, saved.fileName.size() - 4) + ".jpg", saved.text);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(saved.text)));
    // The clip has to begin by second 5 and end no earlier than second 7, which is where the
    // minimum of 2000 ms below comes from.
    EXPECT_LE(saved.beginTime, m_begin + kSegmentSeconds - 1);
    EXPECT_GE(saved.endTime, m_begin + kSegmentSeconds + 1);
    MediaCore::CMediaFile clip;
    ASSERT_TRUE(clip.Open(saved.fileName));
    EXPECT_GE(clip.DurationMs(), 2000);
    // The begin time read back from the clip file itself must agree with the one in the notice,
    // within two seconds.
    EXPECT_LE(std::llabs(clip.BeginTime() - saved.beginTime), 2);
}

TEST_F(PlaybackTest, ANewLabelShowsInTheNextSearchAndCanBeRenamedAndDeleted)
{
    CSearchFileCamera records;
    std::vector<CPlaybackFile*> files;
    SearchRecords(records, files);
    CPlaybackCamera playback;
    ASSERT_TRUE(playback.SetParams(0, m_camera.get(), files));
    // Playback is started because InsertLabelFile takes the handle of a running stream.
    ASSERT_TRUE(playback.StartSequencePlayback(0, false));

    CSearchLabelFile labels;
    CSearchStates states;
    labels.RegisterObserver(&states);
    // Labels are searched within given record files, so an empty list is refused.
    EXPECT_FALSE(labels.SearchLabelFiles(m_camera.get(), std::vector<CPlaybackFile*>(), std::string()));
    const auto search = [&](std::vector<std::string>& names) {
        // A new observer for each search: one that was used before would still hold the earlier
        // end state and WaitEnd would return at once.
        CSearchStates run;
        labels.RegisterObserver(&run);
        ASSERT_TRUE(labels.SearchLabelFiles(m_camera.get(), files, std::string()));
        run.WaitEnd();
        labels.SyncUnregisterObserver(&run);
        std::vector<CPlaybackFile*> found;
        ASSERT_TRUE(labels.GetFiles(found));
        names.clear();
        for (const CPlaybackFile* f : found) {
            EXPECT_EQ(CPlaybackFile::KIND_LABEL, f->GetFileKind());
            names.push_back(f->GetFileName());
        }
    };
    std::vector<std::string> names;
    search(names);
    EXPECT_EQ((std::vector<std::string>{"gate"}), names);

    // The returned number is the label's place in time order: "gate" is at second 3, so "door" at
    // second 8 gets 1.
    const unsigned int at = labels.InsertLabelFile(m_begin + 8, playback.GetStreamHandle(), "door");
    ASSERT_EQ(1u, at);
    // Second 1 comes before both others, so this label takes 0 and moves "gate" to 1 and "door" to
    // 2. It has no name, and the next search shows its time as text instead.
    const unsigned int first = labels.InsertLabelFile(m_begin + 1, playback.GetStreamHandle(), std::string());
    ASSERT_EQ(0u, first);
    search(names);
    ASSERT_EQ(3u, names.size());
    EXPECT_EQ(Base::TimeUtil::TimeT2StrDatetime(m_begin + 1), names[0]);
    EXPECT_EQ("gate", names[1]);
    EXPECT_EQ("door", names[2]);

    // Index 2 is "door". The rename has to come before the deletion of index 1, which moves every
    // later label down by one.
    ASSERT_TRUE(labels.ModifyLabelFile(2, "back door"));
    ASSERT_TRUE(labels.DeleteLabelFiles(1));
    EXPECT_FALSE(labels.DeleteLabelFiles(7));
    // m_begin is an hour ago, so 5000 seconds after it lies in the future, where nothing can be
    // recorded. 0xFFFFFFFF is the index that reports failure.
    EXPECT_EQ(0xFFFFFFFFu, labels.InsertLabelFile(m_begin + 5000, -1, "nothing recorded"));
    EXPECT_EQ(1, Base::Error::GetLastError().kind);
    search(names);
    EXPECT_EQ((std::vector<std::string>{Base::TimeUtil::TimeT2StrDatetime(m_begin + 1), "back door"}), names);
    PlaybackSim::WaitNotices();
    labels.SyncUnregisterObserver(&states);
}

TEST_F(PlaybackTest, SmartSearchFindsWhereTheMarkGoesAndEventSearchesFindTheirFiles)
{
    CSearchSmartFile smart;
    // One flag for each cell of the picture grid; the cells set are where the search looks for
    // movement.
    static CSearchSmartFile::Area crossed{};
    static CSearchSmartFile::Area never{};
    // The moving mark keeps to the upper left part of the picture.
    for (int r = 0; r < CSearchSmartFile::kRows; ++r)
        for (int c = 0; c < CSearchSmartFile::kColumns; ++c) {
            crossed[r][c] = r < CSearchSmartFile::kRows / 2 && c < CSearchSmartFile::kColumns / 2;
            // Only the cells in the last tenth of both rows and columns, the corner opposite to
            // the quarter where the mark moves.
            never[r][c] = r >= CSearchSmartFile::kRows * 9 / 10 && c >= CSearchSmartFile::kColumns * 9 / 10;
        }
    struct Case
    {
        const char* what;
        const CSearchSmartFile::Area* area;
        int end;
        bool found;
    };
    for (const Case& c : {Case{"crossed", &crossed, 1, true}, Case{"never crossed", &never, 3, false}}) {
        SCOPED_TRACE(c.what);
        CSearchStates states;
        smart.RegisterObserver(&states);
        ASSERT_TRUE(smart.SearchSmartFiles(m_camera.get(), m_begin, m_begin + 3 * kSegmentSeconds, *c.area, 3));
        // A search without a hit still ends in an orderly way, with state 3 and an empty list that
        // GetFiles hands out successfully.
        EXPECT_EQ(c.end, states.WaitEnd());
        smart.SyncUnregisterObserver(&states);
        std::vector<CPlaybackFile*> hits;
        ASSERT_TRUE(smart.GetFiles(hits));
        EXPECT_EQ(c.found, !hits.empty());
        if (c.found) {
            EXPECT_EQ(CPlaybackFile::KIND_SMART, hits[0]->GetFileKind());
            // From a time before all hits, the next one is the first, index 0, and there is no
            // previous one, which gives 0xFFFFFFFF.
            EXPECT_EQ(0u, smart.GetNextSmartFileIndex(m_begin - 1));
            EXPECT_EQ(0xFFFFFFFFu, smart.GetPrevSmartFileIndex(m_begin - 1));
        } else {
            EXPECT_EQ(0xFFFFFFFFu, smart.GetNextSmartFileIndex(m_begin - 1));
        }
    }

    // Event files: the camera's motion and alarm files; the alarm input's alarm file.
    CSearchEventFileFromCamera byCamera;
    CSearchStates cameraStates;
    byCamera.RegisterObserver(&cameraStates);
    ASSERT_TRUE(byCamera.SearchEventFile({m_camera.get()}, m_begin, m_begin + 60));
    EXPECT_EQ(1, cameraStates.WaitEnd());
    byCamera.SyncUnregisterObserver(&cameraStates);
    ASSERT_EQ(1u, byCamera.GetCameraIDLinkFiles().count(31));
    const std::vector<CPlaybackFile*>& cameraFiles = byCamera.GetCameraIDLinkFiles().at(31);
    // The timed file is left out; the motion file at second 6 and the alarm file at second 12
    // remain.
    ASSERT_EQ(2u, cameraFiles.size());
    EXPECT_EQ(m_begin + kSegmentSeconds, cameraFiles[0]->GetFileBegTime());
    EXPECT_EQ(CPlaybackFile::KIND_EVENT, cameraFiles[0]->GetFileKind());

    // Input 0 is the one the third file of the timeline was recorded for; input 1 has no
    // recording.
    CFakeAlarmInput input(44, m_login, 0);
    CFakeAlarmInput other(45, m_login, 1);
    CSearchEventFileFromAlarmInput byInput;
    CSearchStates inputStates;
    byInput.RegisterObserver(&inputStates);
    ASSERT_TRUE(byInput.SearchEventFile({&input, &other}, m_begin, m_begin + 60));
    EXPECT_EQ(1, inputStates.WaitEnd());
    byInput.SyncUnregisterObserver(&inputStates);
    ASSERT_EQ(1u, byInput.GetAlarmInputIDLinkFiles().count(44));
    EXPECT_EQ(1u, byInput.GetAlarmInputIDLinkFiles().at(44).size());
    // An input without files has no entry in the map at all, not an empty list, so callers must
    // check before using at().
    EXPECT_EQ(0u, byInput.GetAlarmInputIDLinkFiles().count(45));
}

TEST_F(PlaybackTest, RefusalsCarryTheirCodes)
{
    CSearchFileCamera search;
    // Bad arguments are refused in the call itself, with the code set, so no observer is needed
    // here.
    EXPECT_FALSE(search.SearchRecordFiles(nullptr, m_begin, m_begin + 10, 255, LockedType::ALL, false, ""));
    EXPECT_EQ(MediaCore::kErrNoCamera, Base::Error::GetLastError().code);
    EXPECT_FALSE(search.SearchRecordFiles(m_camera.get(), m_begin + 10, m_begin, 255, LockedType::ALL, false, ""));
    EXPECT_EQ(MediaCore::kErrParameter, Base::Error::GetLastError().code);
    // The device's refusal ends the search, which asks it on its own thread.
    CFakeCamera loggedOut(32, -1, 1);
    {
        CSearchStates states;
        search.RegisterObserver(&states);
        // The call succeeds because the device is asked later; the refusal arrives as end state 2.
        ASSERT_TRUE(search.SearchRecordFiles(&loggedOut, m_begin, m_begin + 10, 255, LockedType::ALL, false, ""));
        EXPECT_EQ(2, states.WaitEnd());
        PlaybackSim::WaitNotices();
        search.SyncUnregisterObserver(&states);
        EXPECT_EQ(1, states.Records().back().value1);
    }

    CPlaybackCamera playback;
    EXPECT_FALSE(playback.StartSequencePlayback(0, false));
    EXPECT_EQ(MediaCore::kErrOrder, Base::Error::GetLastError().code);
    EXPECT_FALSE(playback.SetParams(0, nullptr, {}));
    EXPECT_EQ(MediaCore::kErrNoCamera, Base::Error::GetLastError().code);
    // A camera without files is accepted here, and only the start of playback reports that there
    // is no record.
    ASSERT_TRUE(playback.SetParams(0, m_camera.get(), {}));
    EXPECT_FALSE(playback.StartSequencePlayback(0, false));
    EXPECT_EQ(MediaCore::kErrNoRecord, Base::Error::GetLastError().code);
    for (const auto& call : std::vector<std::function<bool()>>{
             [&] { return playback.Pause(true); }, [&] { return playback.Frame(); },
             [&] { return playback.Snapshot(); }, [&] { return playback.OpenSound(); }}) {
        // The last error is cleared before each call, so the code cannot be left over from the
        // call before.
        Base::Error::ClearLastError();
        EXPECT_FALSE(call());
        EXPECT_EQ(MediaCore::kErrOrder, Base::Error::GetLastError().code);
    }

    // An offline recorder refuses the record file, which opens on the
    // player's thread: the error and stopped notices, and nothing plays.
    std::vector<CPlaybackFile*> files;
    SearchRecords(search, files);
    ASSERT_TRUE(playback.SetParams(0, m_camera.get(), files));
    // Goes offline only after the search, which needs the recorder, so that opening the file is
    // what fails.
    VexSim::SetOnline(kAddr, kPort, false);
    CNotices notices;
    playback.RegisterObserver(&notices);
    EXPECT_TRUE(playback.StartSequencePlayback(0, false));
    ASSERT_TRUE(WaitFor([&] { return notices.Has(7); }));
    // The error notice comes before the stopped notice, so a wait for 7 can rely on 23 having been
    // recorded.
    EXPECT_EQ((std::vector<int>{23, 7}), notices.Types());
    EXPECT_EQ(1, notices.Records().front().errorModule);
    EXPECT_FALSE(playback.IsSequencePlayback());
    EXPECT_EQ(-1, playback.GetOSDTime());
    PlaybackSim::WaitNotices();
    playback.SyncUnregisterObserver(&notices);
    // Recorded files without sound.
    VexSim::SetOnline(kAddr, kPort, true);
    // The same playback object starts again after the failure without a new SetParams.
    ASSERT_TRUE(playback.StartSequencePlayback(0, false));
    MediaCore::Control::UseCountingSoundSink(true);
    EXPECT_FALSE(playback.OpenSound());
    EXPECT_EQ(MediaCore::kErrNoSound, Base::Error::GetLastError().code);
    // Makes the next Snapshot of the engine fail with code 23, to show that an engine error
    // reaches the caller unchanged. This code has nothing to do with notice type 23.
    MediaCore::Control::FailNext(PlaybackSim::kEngine, "Snapshot", 1, 1, 23);
    EXPECT_FALSE(playback.Snapshot());
    EXPECT_EQ(23, Base::Error::GetLastError().code);
}

// Counts notices and fails the test if one arrives after `gone` was set. Both fields are atomic
// because the flooding thread calls Update while the test thread reads and writes them.
class CCounting : public CPlaybackObserver
{
public:
    void Update(const PlaybackNotice&) override
    {
        ASSERT_FALSE(gone.load()) << "notice after SyncUnregisterObserver";
        ++calls;
    }
    std::atomic<int> calls{0};
    std::atomic<bool> gone{false};
};

TEST_F(PlaybackTest, UnregisteringUnderAFloodOfNoticesEndsThemAndCyclesLeaveNothingBehind)
{
    CSearchFileCamera search;
    std::vector<CPlaybackFile*> files;
    SearchRecords(search, files);
    CPlaybackCamera playback;
    ASSERT_TRUE(playback.SetParams(0, m_camera.get(), files));
    ASSERT_TRUE(playback.StartSequencePlayback(0, false));
    for (int round = 0; round < 20; ++round) {
        // Allocated on the heap so that it can be destroyed in mid-flood: a notice still on its
        // way would then reach a dead object.
        auto observer = std::make_unique<CCounting>();
        playback.RegisterObserver(observer.get());
        std::atomic<bool> flooding{true};
        // The thread uses locals of this round by reference, so it has to be joined before the
        // round ends. No fatal assertion may stand between here and the join, as returning with a
        // joinable thread ends the process.
        std::thread flood([&] {
            PlaybackNotice notice;
            notice.type = 22;
            while (flooding)
                PlaybackSim::InjectNotice(playback, notice);
        });
        // Waits for 50 delivered notices, so the unregistration really happens while others are
        // being delivered.
        while (observer->calls < 50)
            std::this_thread::yield();
        // Once this returns, no Update may be running or still to come. That is what allows the
        // observer to be marked as gone and freed right after it.
        playback.SyncUnregisterObserver(observer.get());
        observer->gone = true;
        observer.reset();
        // The flood goes on for 5 ms without the observer, to give a late delivery the chance to
        // show itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        flooding = false;
        flood.join();
    }
    for (int i = 0; i < 100; ++i) {
        // Even rounds play forward from the start, odd ones backward from second 10, so the
        // direction changes each time.
        ASSERT_TRUE(i % 2 ? playback.StartReversePlayback(m_begin + 10) : playback.StartSequencePlayback(0, false))
            << i;
        // The results are ignored on purpose of the test: right after a start there may be no
        // picture yet, and either outcome must still allow a stop. Rounds that start a clip stop
        // playback without StopClips.
        if (i % 5 == 0)
            playback.Frame();
        if (i % 7 == 0)
            playback.StartClips();
        ASSERT_TRUE(playback.StopPlayback(false));
    }
    PlaybackSim::WaitNotices();
}

} // namespace
