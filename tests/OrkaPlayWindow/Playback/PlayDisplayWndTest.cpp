// The play display windows on the demo installation (the logic layer with
// the encoding-device plug-in, the data controller and the playback engine
// over scripted recordings of the simulated recorder, offscreen): the
// playback menu's actions per play state, the custom tag dialog pausing
// and resuming, one tag editor, digital zoom with a display region the
// engine refuses, and every call without a controller.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <limits>

#include "Base/TimeUtil.h"
#include "MediaCore/EngineControl.h"
#include "OrkaGUIToolkit/PrintCaptureDialog.h"
#include "OrkaGUIToolkit/TagEditDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaPlayWindow/Playback/DigitalZoomDelegate.h"
#include "OrkaPlayWindow/Playback/InstantPlaybackDisplayWnd.h"
#include "OrkaPlayWindow/Playback/PlaybackEditTag.h"
#include "OrkaPlayWindow/Playback/PlaybackMenuManager.h"
#include "OrkaPlayWindow/State/PlaybackRules.h"
#include "OrkaPlayWindow/controller/Playback/InstantPlaybackController.h"
#include "OrkaPlayWindow/controller/Search/SearchFileController.h"
#include "PlaybackLogical/PlaybackSim.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Entity/GroupManager.h"
#include "tests/OrkaPlayWindow/PlayWindowTestSupport.h"
#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/ClientControllerFixture.h"

using namespace orka6300;
using namespace OrkaPlayWindow;

namespace {

const char kRecorder[] = "127.0.0.11";
const unsigned short kPort = 8000;
const int kChannel = 5;
// Length of one scripted file. Three of them back to back cover s_begin to s_begin + 18.
const int kSegment = 6;

// A running count, so tests take it before an action and compare with that number plus the calls
// expected.
int Calls(const char* function) { return MediaCore::Control::CallCount(PlaybackSim::kEngine, function); }

// A move event names no changed button, only the buttons held. sendEvent delivers at once, so the
// effect can be checked as soon as this returns.
void Mouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The release passes no held buttons, because the left one is already up by then.
void Drag(QWidget* widget, const QPoint& from, const QPoint& to)
{
    Mouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(widget, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Runs `check` on the modal dialog that the next call opens.
void OnNextDialog(std::function<void(OrkaGUIToolkit::CTagEditDialog*)> check)
{
    // A zero timer fires once an event loop runs, which here is the modal dialog's own loop, so
    // this must be called before the action that opens the dialog. The check is captured by value
    // because this function has returned by then.
    QTimer::singleShot(0, [check] {
        auto* dialog = qobject_cast<OrkaGUIToolkit::CTagEditDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, dialog);
        check(dialog);
        // A check that confirmed the dialog has already closed it. Otherwise it is cancelled here,
        // which ends its loop and lets the menu call return.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// The demo session and the scripted recordings are made once for the suite; each test gets its own
// window, menu and display. Tests act by emitting the menu's signal and then look at the
// controller's state and the engine's call log.
class PlayDisplayWndTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A fatal failure inside the helper returns from the helper alone; this wrapper ends the
        // suite's setup as well.
        ASSERT_NO_FATAL_FAILURE(PlayWindowTest::StartDemoSession(s_session, "dw-super"));
        // Far enough back that the 18 seconds of recordings, and the range Play searches up to
        // s_begin + 60, lie in the past.
        s_begin = Base::TimeUtil::Now() - 600;
        const long long b = s_begin;
        ASSERT_TRUE(VexSim::SetTimeline(kRecorder, kPort, kChannel,
                                        {{b, b + kSegment, VEX_RECORD_TIMED, -1},
                                         {b + kSegment, b + 2 * kSegment, VEX_RECORD_TIMED, -1},
                                         {b + 2 * kSegment, b + 3 * kSegment, VEX_RECORD_TIMED, -1}}));
        ASSERT_TRUE(VexSim::AddLabel(kRecorder, kPort, kChannel, b + 2, "gate"));
    }
    static void TearDownTestSuite() { PlayWindowTest::StopDemoSession(s_session); }

    void SetUp() override
    {
        ASSERT_TRUE(::GetConfigManager()->GetUserConfig()->Login("dw-super", "Super.Pass1"));
        MediaCore::Control::Reset();
        m_window.resize(360, 300);
        m_window.show();
        m_menu = PlayWindowTest::FullPlaybackMenu(&m_window);
        m_display = new CInstantPlaybackDisplayWnd(m_menu, &m_window);
        // The drags in the digital zoom test count on this size: 88 of 352 and 72 of 288 pixels
        // are a quarter each.
        m_display->setGeometry(1, 1, 352, 288);
        m_display->show();
        m_camera = CPublicClientController::Instance()->GetICameraByID(CameraInGroup("Recorder-8CH", kChannel));
        ASSERT_NE(nullptr, m_camera);
    }
    void TearDown() override
    {
        // Both are deleted by hand, the display before the menu it was given. m_window is a member
        // and outlives this function; a deleted child has left its parent, so the window does not
        // delete it again.
        delete m_display;
        delete m_menu;
        // Notices still on their way are waited for and then delivered, so that none reaches the
        // next test. The engine control is reset last, after the calls these may cause.
        PlaybackSim::WaitNotices();
        QCoreApplication::processEvents();
        MediaCore::Control::Reset();
    }

    // Looked up afresh on each call; null when the display has no controller of this type.
    CInstantPlaybackController* Controller() const
    {
        return qobject_cast<CInstantPlaybackController*>(m_display->GetController());
    }
    void Menu(PlaybackMenuType type)
    {
        PlaybackMenuParam param;
        param.enumMenuType = type;
        // Emitting the signal directly passes by the QAction, so an action takes effect here even
        // where its menu entry is disabled.
        emit m_menu->SignalPlaybackMenuTriggered(param);
    }
    // Instant playback of the three files, playing from their start.
    void Play()
    {
        // The range starts 10 before the first file and ends 42 after the last, so playback has to
        // find the files and begin at s_begin rather than at the time asked for.
        ASSERT_TRUE(m_display->StartPlayback(m_camera, s_begin - 10, s_begin + 60));
        // The play state alone is not enough: the picture's time must also have reached the first
        // file before a test acts on it.
        ASSERT_TRUE(assembly::WaitFor(
            [&] { return m_display->IsSequencePlayback() && Controller()->GetOSDTime() >= s_begin; }, 15000));
        // The search is waited for too, since the tag actions work through it.
        ASSERT_TRUE(assembly::WaitFor([&] { return !Controller()->IsSearching(); }, 15000));
    }

    static CClientControllerSession* s_session;
    static std::int64_t s_begin;
    QWidget m_window;
    CPlaybackMenuManager* m_menu = nullptr;
    CInstantPlaybackDisplayWnd* m_display = nullptr;
    ICamera* m_camera = nullptr;
};

CClientControllerSession* PlayDisplayWndTest::s_session = nullptr;
std::int64_t PlayDisplayWndTest::s_begin = 0;

// Walks one playback through its states by menu actions. The controller pointer is kept across
// stop and restart, so the test also relies on the display keeping the same controller.
TEST_F(PlayDisplayWndTest, MenuActionsPerPlayState)
{
    QSignalSpy stopped(m_display, &CInstantPlaybackDisplayWnd::SignalPlaybackStopped);
    QSignalSpy speed(m_display, &CInstantPlaybackDisplayWnd::SignalPlaySpeedChanged);
    Play();
    CInstantPlaybackController* c = Controller();
    // Reverse play goes back from the picture shown: one past the start.
    ASSERT_TRUE(assembly::WaitFor([&] { return c->GetOSDTime() >= s_begin + 2; }, 10000));
    // The order matters, as each step starts from the state the one before left. The same action
    // differs by state: forward play resumes when paused, resets speed 1 to 0 when already playing
    // forward, turns a reverse playback round, and starts anew when stopped.
    const struct
    {
        PlaybackMenuType type;
        const char* state;
        // Polled for up to 10 seconds, because the state may change some time after the menu
        // action returns.
        std::function<bool()> reached;
    } steps[] = {
        {PLAYBACK_MENU_PAUSE, "paused", [&] { return c->IsPause(); }},
        {PLAYBACK_MENU_SEQUENCE_PLAY, "paused: resumed", [&] { return !c->IsPause() && c->IsSequencePlayback(); }},
        {PLAYBACK_MENU_FAST, "faster", [&] { return c->GetPlaybackSpeed() == 1; }},
        {PLAYBACK_MENU_SEQUENCE_PLAY, "its own direction: normal speed", [&] { return c->GetPlaybackSpeed() == 0; }},
        {PLAYBACK_MENU_SLOW, "slower", [&] { return c->GetPlaybackSpeed() == -1; }},
        {PLAYBACK_MENU_REVERSE_PLAY, "reversed from the picture shown", [&] { return c->IsReversePlayback(); }},
        {PLAYBACK_MENU_PAUSE, "reverse paused", [&] { return c->IsPause(); }},
        {PLAYBACK_MENU_REVERSE_PLAY, "reverse resumed", [&] { return !c->IsPause() && c->IsReversePlayback(); }},
        {PLAYBACK_MENU_SEQUENCE_PLAY, "forward again", [&] { return c->IsSequencePlayback(); }},
        {PLAYBACK_MENU_DIGITAL_ZOOM, "zoom open", [&] { return m_display->IsDigitalZoomEnabled(); }},
        {PLAYBACK_MENU_DIGITAL_ZOOM, "zoom closed", [&] { return !m_display->IsDigitalZoomEnabled(); }},
        {PLAYBACK_MENU_STOP, "stopped", [&] { return !c->IsPlaying() && stopped.count() == 1; }},
        {PLAYBACK_MENU_SEQUENCE_PLAY, "started from the first file", [&] { return c->IsSequencePlayback(); }},
        {PLAYBACK_MENU_STOP, "stopped again", [&] { return !c->IsPlaying(); }},
        {PLAYBACK_MENU_REVERSE_PLAY, "started in reverse from the end", [&] { return c->IsReversePlayback(); }},
    };
    for (const auto& step : steps) {
        Menu(step.type);
        EXPECT_TRUE(assembly::WaitFor(step.reached, 10000)) << step.state;
    }
    // The three certain changes are 0 to 1, 1 to 0 and 0 to -1. It is a lower bound, since later
    // steps may change the speed again.
    EXPECT_GE(speed.count(), 3) << "the controller's speed changes are re-emitted";

    // A tag at the picture shown, by the label search.
    int inserts = Calls("InsertLabelFile");
    // The table left the playback running in reverse, so the tag is added in that state. The
    // engine call is checked without waiting, so it must happen within the menu action.
    Menu(PLAYBACK_MENU_QUICK_ADD_TAG);
    EXPECT_EQ(inserts + 1, Calls("InsertLabelFile"));

    // Actions the window leaves to its host, and the smart area without a
    // delegate, call nothing of the engine; All Area still closes zoom.
    Menu(PLAYBACK_MENU_DIGITAL_ZOOM);
    // Zoom is opened before the count is taken, so its own engine calls are not charged to the
    // actions below.
    ASSERT_TRUE(m_display->IsDigitalZoomEnabled());
    // Reading the picture's time and refreshing the picture are left out, as they could raise the
    // count without any menu action.
    auto calls = [] {
        int count = 0;
        for (const MediaCore::Control::Call& call : MediaCore::Control::CallLog(PlaybackSim::kEngine))
            count += call.function != "GetOSDTime" && call.function != "RefreshPlay";
        return count;
    };
    const int before = calls();
    for (PlaybackMenuType type : {PLAYBACK_MENU_DOWNLOAD, PLAYBACK_MENU_PREVIEW, PLAYBACK_MENU_TAG_CONTROL,
                                  PLAYBACK_MENU_SMART_SEARCH, PLAYBACK_MENU_FISHEYE, PLAYBACK_MENU_DELETE_AREA})
        Menu(type);
    EXPECT_EQ(before, calls());
    EXPECT_TRUE(c->IsReversePlayback());
    EXPECT_TRUE(m_display->IsDigitalZoomEnabled());
    // Kept out of the loop above because it does change something: the zoom that the loop had to
    // leave open.
    Menu(PLAYBACK_MENU_ALL_AREA);
    EXPECT_FALSE(m_display->IsDigitalZoomEnabled()) << "All Area closed digital zoom";
}

TEST_F(PlayDisplayWndTest, CustomTagPausesAndResumes)
{
    Play();
    CInstantPlaybackController* c = Controller();
    const int inserts = Calls("InsertLabelFile");
    bool pausedMeanwhile = false;
    QString shownTime;
    std::int64_t osd = 0;
    // Runs inside the Menu call below, which returns after the dialog has closed, so the captured
    // locals are still alive and are filled in when they are checked.
    OnNextDialog([&](OrkaGUIToolkit::CTagEditDialog* dialog) {
        pausedMeanwhile = c->IsPause();
        // Read while the playback is paused, so the time stands still and can be compared with the
        // one the dialog shows.
        osd = c->GetOSDTime();
        shownTime = dialog->GetTagTime();
        EXPECT_EQ("Add Custom Tag", dialog->GetTitle());
        dialog->GetNameEdit()->setText("bike");
        dialog->GetConfirmBtn()->click();
    });
    Menu(PLAYBACK_MENU_CUSTOM_ADD_TAG);
    EXPECT_TRUE(pausedMeanwhile);
    EXPECT_EQ(TagTimeText(osd), shownTime);
    EXPECT_EQ(inserts + 1, Calls("InsertLabelFile"));
    EXPECT_TRUE(assembly::WaitFor([&] { return !c->IsPause() && c->IsSequencePlayback(); }, 10000))
        << "a running playback resumes";

    // Opened while paused, the playback stays paused; cancelled, no tag.
    Menu(PLAYBACK_MENU_PAUSE);
    ASSERT_TRUE(assembly::WaitFor([&] { return c->IsPause(); }, 10000));
    // This check leaves the dialog open, so OnNextDialog cancels it.
    OnNextDialog([&](OrkaGUIToolkit::CTagEditDialog*) { pausedMeanwhile = c->IsPause(); });
    Menu(PLAYBACK_MENU_CUSTOM_ADD_TAG);
    EXPECT_TRUE(pausedMeanwhile);
    // A mistaken resume might show up only with a later notice, so the notices are drained before
    // the pause is checked again.
    PlaybackSim::WaitNotices();
    QCoreApplication::processEvents();
    EXPECT_TRUE(c->IsPause());
    EXPECT_EQ(inserts + 1, Calls("InsertLabelFile"));

    // Not playing: no dialog at all.
    Menu(PLAYBACK_MENU_STOP);
    ASSERT_TRUE(assembly::WaitFor([&] { return !c->IsPlaying(); }, 10000));
    // No dialog handler is set up here: the action has to return by itself without opening
    // anything.
    Menu(PLAYBACK_MENU_CUSTOM_ADD_TAG);
    EXPECT_EQ(nullptr, QApplication::activeModalWidget());
}

TEST_F(PlayDisplayWndTest, OneTagEditorHiddenWithItsActionOrThePlayback)
{
    Play();
    Menu(PLAYBACK_MENU_EDIT_TAG);
    Menu(PLAYBACK_MENU_EDIT_TAG);
    // The editor is a child of the display. The pointers in this list are used to the end of the
    // test, which holds because the editor is hidden and shown again, not replaced.
    const QList<CPlaybackEditTag*> editors = m_display->findChildren<CPlaybackEditTag*>();
    ASSERT_EQ(1, editors.size());
    EXPECT_TRUE(editors.first()->isVisible());
    editors.first()->hide();
    Menu(PLAYBACK_MENU_EDIT_TAG);
    EXPECT_EQ(1, m_display->findChildren<CPlaybackEditTag*>().size());
    EXPECT_TRUE(editors.first()->isVisible());

    // Its action disabled: the editor goes.
    QAction* edit = m_menu->GetAction(PLAYBACK_MENU_EDIT_TAG);
    ASSERT_NE(nullptr, edit);
    // No events are processed before the check, so the editor must be hidden within this call, by
    // the display reacting to the action's change.
    edit->setEnabled(false);
    EXPECT_FALSE(editors.first()->isVisible());
    edit->setEnabled(true);
    Menu(PLAYBACK_MENU_EDIT_TAG);
    EXPECT_TRUE(editors.first()->isVisible());

    // The playback ends, whatever its action says: the editor goes with it.
    Menu(PLAYBACK_MENU_STOP);
    ASSERT_TRUE(assembly::WaitFor([&] { return !Controller()->IsPlaying(); }, 10000));
    // The editor may be hidden by a notice arriving after the controller already reports the stop,
    // so the notices are delivered first.
    PlaybackSim::WaitNotices();
    QCoreApplication::processEvents();
    EXPECT_FALSE(editors.first()->isVisible());
}

TEST_F(PlayDisplayWndTest, RefusedDisplayRegionRestoresTheWholePicture)
{
    Play();
    CDigitalZoomDelegate* zoom = m_display->GetDigitalZoomDelegate();
    ASSERT_NE(nullptr, zoom);
    EXPECT_EQ(m_display, zoom->parent());
    QSignalSpy regions(zoom, &CDigitalZoomDelegate::SignalDigitalZoomRegion);
    const int draws = Calls("RegisterDrawFun");
    ASSERT_TRUE(m_display->OpenDigitalZoom());
    EXPECT_EQ(draws + 1, Calls("RegisterDrawFun"));
    EXPECT_TRUE(m_menu->GetAction(PLAYBACK_MENU_DIGITAL_ZOOM)->text().contains("Close"));

    const int regionCalls = Calls("SetDisplayRegion");
    // On the 352 x 288 display this marks the middle: 88/352 and 72/288 are 0.25, 264/352 and
    // 216/288 are 0.75. One drag gives one region signal and one engine call.
    Drag(m_display, {88, 72}, {264, 216});
    ASSERT_EQ(1, regions.count());
    EXPECT_EQ(regionCalls + 1, Calls("SetDisplayRegion"));

    // Refused: the zoom is reset and the whole picture asked for, so the
    // next drag starts from the whole picture, not the refused region.
    MediaCore::Control::FailNext(PlaybackSim::kEngine, "SetDisplayRegion", 1, 2, 4);
    Drag(m_display, {0, 0}, {176, 288});
    // Three calls since the count was taken: the first drag, the refused one, and the request for
    // the whole picture.
    EXPECT_EQ(regionCalls + 3, Calls("SetDisplayRegion"));
    // Drops the signals of the refused drag and the reset, so that the count below covers the next
    // drag alone.
    regions.clear();
    // From the whole picture, 176/352 and 144/288 give 0.5 and 0.5. Nested into the refused
    // region, which spans 0.25 to 0.5 across, the right edge would be 0.375.
    Drag(m_display, {0, 0}, {176, 144});
    ASSERT_EQ(1, regions.count());
    EXPECT_FLOAT_EQ(0.5f, regions.first()[2].toFloat());
    EXPECT_FLOAT_EQ(0.5f, regions.first()[3].toFloat());

    // Playback stopping closes digital zoom.
    Menu(PLAYBACK_MENU_STOP);
    // Zoom closes in answer to the stop, possibly after the menu action has returned, so it is
    // waited for.
    ASSERT_TRUE(assembly::WaitFor([&] { return !m_display->IsDigitalZoomEnabled(); }, 10000));
    EXPECT_TRUE(m_menu->GetAction(PLAYBACK_MENU_DIGITAL_ZOOM)->text().contains("Open"));
}

// The class names of the modal dialogs a call opens, each closed at once.
QStringList DialogsOpenedBy(const std::function<void()>& call)
{
    QStringList names;
    QTimer closer;
    // The timer repeats, so when closing one dialog leads to another, that one is recorded and
    // closed too. It fires inside the dialogs' own loops; a call that runs no event loop leaves
    // the list empty.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            names << QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
        }
    });
    closer.start(20);
    call();
    return names;
}

TEST_F(PlayDisplayWndTest, SnapshotsShownPrintedAndMailed)
{
    Play();
    const int snapshots = Calls("Snapshot");
    // A snapshot takes one picture and must not stop the user with a modal dialog.
    EXPECT_TRUE(DialogsOpenedBy([&] { Menu(PLAYBACK_MENU_SNAPSHOT); }).isEmpty());
    EXPECT_EQ(snapshots + 1, Calls("Snapshot"));

    QString printedName;
    // Set up before the action, because Menu does not return until the print dialog is closed. The
    // dialog has to carry the camera's name.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<OrkaGUIToolkit::CPrintCaptureDialog*>(QApplication::activeModalWidget())) {
            printedName = dialog->GetName();
            dialog->reject();
        }
    });
    Menu(PLAYBACK_MENU_PRINT_SNAPSHOT);
    EXPECT_EQ(QString::fromStdString(m_camera->GetName()), printedName);
    EXPECT_EQ(snapshots + 2, Calls("Snapshot"));

    // No mail settings yet: declining to configure them sends nothing.
    ASSERT_TRUE(CPublicClientController::Instance()->CheckEmailConfigEmpty());
    // Answers the question in place of a dialog, which is why no modal one appears below. It lives
    // to the end of the test, so the later check can show that nothing more was asked.
    OrkaGUIToolkit::CWarningDlgScript answers({0});
    EXPECT_TRUE(DialogsOpenedBy([&] { Menu(PLAYBACK_MENU_EMAIL_SNAPSHOT); }).isEmpty());
    ASSERT_EQ(1, answers.Asked().size());
    EXPECT_EQ("Do you want to configure email?", answers.Asked().first().second);
    // The picture is taken even though the mail is then declined: shown, printed and mailed make
    // three.
    EXPECT_EQ(snapshots + 3, Calls("Snapshot"));

    // Not playing: no snapshot to mail.
    Menu(PLAYBACK_MENU_STOP);
    ASSERT_TRUE(assembly::WaitFor([&] { return !Controller()->IsPlaying(); }, 10000));
    Menu(PLAYBACK_MENU_EMAIL_SNAPSHOT);
    EXPECT_EQ(1, answers.Asked().size());
    EXPECT_EQ(snapshots + 3, Calls("Snapshot"));
}

// A display whose controller has been deleted must notice it and answer each call with false, 0 or
// nothing, without reaching the engine.
TEST_F(PlayDisplayWndTest, WithoutAControllerNothingHappens)
{
    delete m_display->GetController();
    // Cleared after the deletion, so that calls made while the controller goes away are not in the
    // log that has to be empty at the end.
    MediaCore::Control::Reset();
    QSignalSpy failed(m_display, &CInstantPlaybackDisplayWnd::SignalStartPlaybackFailed);
    // The one call here that also reports its failure: it returns false and emits the signal once.
    EXPECT_FALSE(m_display->StartPlayback(m_camera, s_begin - 10, s_begin + 60));
    EXPECT_EQ(1, failed.count());
    unsigned int width = 0;
    unsigned int height = 0;
    EXPECT_FALSE(m_display->SetPlaybackTime(s_begin));
    EXPECT_FALSE(m_display->IsSequencePlayback());
    EXPECT_FALSE(m_display->IsClips());
    EXPECT_FALSE(m_display->IsOpenSound());
    EXPECT_FALSE(m_display->Snapshot());
    EXPECT_FALSE(m_display->OpenSound());
    EXPECT_FALSE(m_display->GetPictureSize(width, height));
    EXPECT_EQ(0, m_display->GetPlaybackSpeed());
    EXPECT_FALSE(m_display->SetVolume(3));
    EXPECT_EQ(0, m_display->GetVolume());
    m_display->StopPlayback();
    m_display->CloseSound();
    EXPECT_FALSE(m_display->OpenDigitalZoom());
    m_display->SmartDrawArea();
    // The same range of types that FullPlaybackMenu offers, except the custom tag action.
    for (int type = 1; type <= 32; ++type)
        if (type != PLAYBACK_MENU_CUSTOM_ADD_TAG)
            Menu(PlaybackMenuType(type));
    // The calls without a return value are covered here: whatever they did, none of it reached the
    // engine.
    EXPECT_TRUE(MediaCore::Control::CallLog(PlaybackSim::kEngine).empty());
    EXPECT_FALSE(m_display->IsDigitalZoomEnabled());
}

} // namespace
