// The local video player dialog on clips recorded from simulated cameras,
// driven with its buttons: play, pause, resume, frame steps, a slider
// jump, sound, a snapshot on disk, and the end of the file.

#include <gtest/gtest.h>

#include "tests/support/MediaWait.h"
#include "tests/support/RecordedClip.h"
#include "ui/MainWindow/Common/PlayButton.h"
#include "tests/ui/MainWindow/Title/DisplayWnd/PlayWndFixture.h"

#include <QDir>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "OrkaGUIToolkit/Widgets.h"

namespace {

// Plays real clips in the local player dialog and drives it mostly by mouse clicks, then polls
// with Until(), because the player's state, its time text and its sound follow only after the
// click has returned. Four clips, with and without sound, recorded or cut by the playback engine,
// are made once for the suite and shared through static pointers. Each test sets a path, clicks
// play and waits for Playing() before it touches another control. A test that goes on to a second
// clip stops the first and waits for Idle() before it sets the new path.
class BasePlayWndPlaybackTest : public PlayWndFixture
{
protected:
    // The clips are made once for all tests, since the tests only read them. A clip that could not
    // be made shows by its empty path, which is checked where the clip is needed.
    static void SetUpTestSuite()
    {
        s_sound = new TestSupport::CRecordedClip(true);
        s_silent = new TestSupport::CRecordedClip(false, 2500);
        s_cutSound = new TestSupport::CPlaybackClip(true);
        s_cutSilent = new TestSupport::CPlaybackClip(false);
    }
    static void TearDownTestSuite()
    {
        delete s_sound;
        delete s_silent;
        delete s_cutSound;
        delete s_cutSilent;
    }
    void SetUp() override
    {
        // Only the two recorded clips are checked for every test. The cut ones are checked in the
        // one test that plays them, so a failed cut does not stop the others.
        ASSERT_FALSE(s_sound->path.empty());
        ASSERT_FALSE(s_silent->path.empty());
        // A fatal failure in the base set-up ends this one too, before m_wnd is used below.
        ASSERT_NO_FATAL_FAILURE(PlayWndFixture::SetUp());
        // Sound goes to a counting sink, so a test can tell from SoundSamples() that it was
        // played, without listening to a device.
        MediaCore::Control::UseCountingSoundSink(true);
        m_wnd->show();
    }
    QString TimeText() { return Child<QLabel>("m_pLabelState")->text(); }

    static TestSupport::CRecordedClip* s_sound;
    static TestSupport::CRecordedClip* s_silent;
    static TestSupport::CPlaybackClip* s_cutSound;
    static TestSupport::CPlaybackClip* s_cutSilent;
};

TestSupport::CRecordedClip* BasePlayWndPlaybackTest::s_sound = nullptr;
TestSupport::CRecordedClip* BasePlayWndPlaybackTest::s_silent = nullptr;
TestSupport::CPlaybackClip* BasePlayWndPlaybackTest::s_cutSound = nullptr;
TestSupport::CPlaybackClip* BasePlayWndPlaybackTest::s_cutSilent = nullptr;

TEST_F(BasePlayWndPlaybackTest, PlaysPausesStepsJumpsAndEndsByItself)
{
    m_wnd->SetFilePath(QString::fromStdString(s_sound->path));
    QTest::mouseClick(Child("m_pBtnPlay"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Playing(); }));
    // The prefix leaves out the last digit of the total: nothing may have been played yet and the
    // clip must be shorter than ten seconds, but its exact length stays open.
    EXPECT_TRUE(TimeText().startsWith("00:00:00/00:00:0")) << TimeText().toStdString();
    EXPECT_EQ(Child<QLabel>("m_pLabelSpeed")->text(), "1x");

    QTest::mouseClick(Child("m_pBtnPause"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Paused(); }));
    // The speed can be changed only while playing; it must come back with the resume below.
    EXPECT_FALSE(Child("m_pBtnSpeed")->isEnabled());
    QTest::mouseClick(Child("m_pBtnNormal"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Playing(); }));
    EXPECT_TRUE(Child("m_pBtnSpeed")->isEnabled());

    QTest::mouseClick(Child("m_pBtnFrame"), Qt::LeftButton);
    // A frame step ends in pause. Waiting for the frame button as well makes sure the step is
    // finished before the next click.
    ASSERT_TRUE(Until([&] { return Paused() && Child("m_pBtnFrame")->isEnabled(); }));
    QTest::mouseClick(Child("m_pBtnNormal"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Playing(); }));

    // Down the speed ladder to 1/8x, so the end cannot come first, then a
    // jump by a click on the slider: the position and the played time follow.
    emit Child<CPlayButton>("m_pBtnSpeed")->SignalSlow(3);
    // Three steps down from 1x: 1/2x, 1/4x, 1/8x.
    ASSERT_TRUE(Until([&] { return Child<QLabel>("m_pLabelSpeed")->text() == "1/8x"; }));
    auto* slider = Child<OrkaGUIToolkit::CSlider>("m_pSlider");
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() * 3 / 4, slider->height() / 2));
    EXPECT_TRUE(Until([&] { return m_wnd->Player().GetPlayPos() >= 50; })) << m_wnd->Player().GetPlayPos();
    // At 1/8x the 3 seconds allowed here play only 0.375 seconds of the clip, so a played time
    // that leaves 00:00:00 comes from the jump.
    EXPECT_TRUE(Until([&] { return !TimeText().startsWith("00:00:00/"); }, 3000)) << TimeText().toStdString();
    // Back up the same three steps, or the rest of the clip would take eight times as long and
    // could outlast the wait for its end.
    emit Child<CPlayButton>("m_pBtnSpeed")->SignalFast(3);
    ASSERT_TRUE(Until([&] { return Child<QLabel>("m_pLabelSpeed")->text() == "1x"; }));

    // To the end: idle by itself, and Play plays the same file again.
    ASSERT_TRUE(Until([&] { return Idle(); }, 15000));
    EXPECT_EQ(TimeText(), "00:00:00/00:00:00");
    EXPECT_EQ(Child<QSlider>("m_pSlider")->value(), 0);
    // The path outlives the end of the file, which is what lets Play start again without a new
    // choice.
    EXPECT_EQ(m_wnd->FilePath(), s_sound->path);
    QTest::mouseClick(Child("m_pBtnPlay"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Playing(); }));
    QTest::mouseClick(Child("m_pBtnStop"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Idle(); }));
}

TEST_F(BasePlayWndPlaybackTest, SoundOpensOnlyOnAClipWithSound)
{
    auto* volume = Child<OrkaGUIToolkit::CVolumeButton>("m_pBtnVolumnCtrl");
    m_wnd->SetFilePath(QString::fromStdString(s_sound->path));
    QTest::mouseClick(Child("m_pBtnPlay"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Playing(); }));
    QTest::mouseClick(volume, Qt::LeftButton);
    EXPECT_TRUE(volume->IsSoundOpen());
    EXPECT_EQ(volume->toolTip(), "Close Sound");
    // The button's own state is not enough: samples have to reach the sink as well.
    ASSERT_TRUE(Until([] { return MediaCore::Control::SoundSamples() > 0; }));
    QTest::mouseClick(volume, Qt::LeftButton);
    EXPECT_FALSE(volume->IsSoundOpen());
    EXPECT_EQ(volume->toolTip(), "Open Sound");
    QTest::mouseClick(Child("m_pBtnStop"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Idle(); }));

    m_wnd->SetFilePath(QString::fromStdString(s_silent->path));
    QTest::mouseClick(Child("m_pBtnPlay"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Playing(); }));
    QTest::mouseClick(volume, Qt::LeftButton);
    // The click is refused: button and tip stay as they were closed, and the notice gives the
    // reason.
    EXPECT_FALSE(volume->IsSoundOpen());
    EXPECT_EQ(volume->toolTip(), "Open Sound");
    EXPECT_EQ(Notice(), "The video file does not support voice.");
}

// A clip the playback engine cut plays as a recorded file does: the sound of
// a channel with sound reaches the sink; a channel without has none to open.
TEST_F(BasePlayWndPlaybackTest, ClipsCutByThePlaybackEngineKeepTheirSound)
{
    ASSERT_FALSE(s_cutSound->path.empty());
    ASSERT_FALSE(s_cutSilent->path.empty());
    auto* volume = Child<OrkaGUIToolkit::CVolumeButton>("m_pBtnVolumnCtrl");
    m_wnd->SetFilePath(QString::fromStdString(s_cutSound->path));
    QTest::mouseClick(Child("m_pBtnPlay"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Playing(); }));
    // Taken before the sound is opened, so that samples counted earlier in the same run cannot
    // satisfy the check below.
    const long long before = MediaCore::Control::SoundSamples();
    QTest::mouseClick(volume, Qt::LeftButton);
    EXPECT_TRUE(volume->IsSoundOpen());
    EXPECT_EQ(volume->toolTip(), "Close Sound");
    EXPECT_TRUE(Until([&] { return MediaCore::Control::SoundSamples() > before; }));
    QTest::mouseClick(Child("m_pBtnStop"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Idle(); }));
    // Nobody clicked the button again: stopping the clip closes its sound.
    EXPECT_FALSE(volume->IsSoundOpen());

    m_wnd->SetFilePath(QString::fromStdString(s_cutSilent->path));
    QTest::mouseClick(Child("m_pBtnPlay"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Playing(); }));
    QTest::mouseClick(volume, Qt::LeftButton);
    EXPECT_FALSE(volume->IsSoundOpen());
    EXPECT_EQ(Notice(), "The video file does not support voice.");
}

TEST_F(BasePlayWndPlaybackTest, SnapshotLandsBesideTheClip)
{
    m_wnd->SetFilePath(QString::fromStdString(s_sound->path));
    QTest::mouseClick(Child("m_pBtnPlay"), Qt::LeftButton);
    // A snapshot saves the picture shown: wait for one, not only for the clock.
    ASSERT_TRUE(Until([&] { return Playing() && LocalFileSim::PicturesShown(m_wnd->Player()) > 0; }));
    // Paused, so the short clip cannot end between the two clicks on a slow machine.
    QTest::mouseClick(Child("m_pBtnPause"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Paused(); }));
    const QDir folder = QFileInfo(QString::fromStdString(s_sound->path)).dir();
    const QString base = QFileInfo(QString::fromStdString(s_sound->path)).completeBaseName();
    // Counted before the clicks, because the clip's folder is shared by the suite and may already
    // hold pictures that match.
    const QStringList before = folder.entryList({base + "_*.jpg"}, QDir::Files);
    QTest::mouseClick(Child("m_pBtnSnapshot"), Qt::LeftButton);
    QTest::mouseClick(Child("m_pBtnSnapshot"), Qt::LeftButton); // twice at once: two files
    QStringList after;
    // The files are written after the clicks return, so the folder is polled. Exactly two more
    // must appear: two snapshots with the same name would leave only one.
    EXPECT_TRUE(Until([&] {
        after = folder.entryList({base + "_*.jpg"}, QDir::Files);
        return after.size() == before.size() + 2;
    })) << after.join(",").toStdString();
    // The pictures lie beside a clip the other tests share, so they are removed again.
    for (const QString& name : after)
        QFile::remove(folder.filePath(name));
}

} // namespace
