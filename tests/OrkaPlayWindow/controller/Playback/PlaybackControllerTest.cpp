// The playback side of the play windows on the demo installation (the logic
// layer with the encoding-device plug-in, the data controller, the playback
// engine over scripted recordings of the simulated recorder, offscreen):
// notices against the playback menu's states, the guarded operations, the
// one reverse playback of the client, the file searches' signal sequences,
// instant playback with its tags and the tag editor, and the playback right.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <limits>
#include <memory>
#include <set>

#include "Base/TimeUtil.h"
#include "MediaCore/EngineControl.h"
#include "OrkaGUIToolkit/TagEditDialog.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaPlayWindow/Model/TagFileModel.h"
#include "OrkaPlayWindow/Playback/PlaybackAbilityManager.h"
#include "OrkaPlayWindow/Playback/PlaybackEditTag.h"
#include "OrkaPlayWindow/Playback/PlaybackMenuManager.h"
#include "OrkaPlayWindow/controller/Playback/InstantPlaybackController.h"
#include "OrkaPlayWindow/controller/Search/SearchFileController.h"
#include "PlaybackLogical/PlaybackSim.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "VexNetSDK/VexMedia.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Config/Permission.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "tests/OrkaPlayWindow/PlayWindowTestSupport.h"
#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/ClientControllerFixture.h"

using namespace orka6300;
using namespace OrkaPlayWindow;
using UiDataController::CInformationMgr;

namespace {

// Timelines and labels are scripted by this address and port, while the tests look their cameras
// up in the group "Recorder-8CH". Both must lead to the same recorder, or the searches would not
// see the scripted files.
const char kRecorder[] = "127.0.0.11";
const unsigned short kPort = 8000;
// Recorder channels with short scripted recordings (the demo's own files
// are ten minutes long).
const int kChannel = 5;
// This channel gets a single motion file, so the camera event search has a second camera whose
// files can be checked for order.
const int kOtherChannel = 6;
// Length of one scripted file in seconds. Three files in a row cover s_begin to s_begin + 18, and
// the tag offsets 2, 8 and 14 are chosen to fall one into each of them. A new length has to keep
// that fit.
const int kSegment = 6;

// The lookup can yield null, so the tests assert on the result before they use it.
ICamera* Camera(int id) { return CPublicClientController::Instance()->GetICameraByID(id); }
QString Name(ICamera* camera) { return QString::fromStdString(camera->GetName()); }

// Engine notices arrive outside the test's own calls, so they are first waited for and then
// handled by the event loop. The second pass takes care of events that were queued while the first
// one ran. Checks on signals, menu or events belong after this call.
void Deliver()
{
    PlaybackSim::WaitNotices();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Hands a notice to the controller as the engine would (with the engine's
// code, which the event renumbers), and lets it be handled.
void Inject(CBaseCameraPlaybackController& controller, int type, bool flag = false, int errorModule = 0,
            int errorCode = 0)
{
    // The camera is taken from the controller itself, so the notice names whatever that controller
    // is bound to, even when it has no camera yet, as in the reverse playback test. Because the
    // notice is delivered before returning, the caller can check its effect on the next line.
    PlaybackLogical::PlaybackNotice notice;
    notice.type = type;
    notice.flag = flag;
    notice.camera = controller.GetCameraInfo();
    notice.errorModule = errorModule;
    notice.errorCode = errorCode;
    PlaybackSim::InjectNotice(*controller.GetPlayback(), notice);
    Deliver();
}

// The signals of a search controller in the order they came, while it lives.
struct CSignalOrder
{
    // Connect before starting the search to be watched: "Clear" and "Name" can come while the
    // search call is still running. The lambda is generic because it takes the signal as a member
    // pointer.
    explicit CSignalOrder(CBaseSearchPlaybackFileController* search)
    {
        auto add = [&](auto signal, const char* name) {
            m_connections << QObject::connect(search, signal, [this, name] { names << name; });
        };
        add(&CBaseSearchFileController::SignalClearSearchFile, "Clear");
        add(&CBaseSearchFileController::SignalSearchFileStart, "Start");
        add(&CBaseSearchFileController::SignalSearchFileFailed, "Failed");
        add(&CBaseSearchFileController::SignalSearchFileComplete, "Complete");
        m_connections << QObject::connect(search, &CBaseSearchPlaybackFileController::SignalSearchNameChanged,
                                          [this](const QString&) { names << "Name"; });
    }
    // The lambdas hold a pointer to this object, and the search controllers live longer than it
    // does: the tests create a new recorder for each row on the same controller. Without the
    // disconnect, a later signal would write into a destroyed list.
    ~CSignalOrder()
    {
        for (const QMetaObject::Connection& connection : m_connections)
            QObject::disconnect(connection);
    }
    QStringList names;

private:
    // The connections have no receiver object that could end them, so their handles are kept for
    // the destructor.
    QList<QMetaObject::Connection> m_connections;
};

// Gives a test the engine object of a search controller.
template <class Controller>
struct CExposed : Controller
{
    // No parent is passed, since these objects live on the stack of a test and must not be deleted
    // by a parent as well.
    CExposed() : Controller(nullptr) {}
    // The base class depends on the template parameter, so the member is found only through
    // "this". The reference is valid as long as the controller lives.
    PlaybackLogical::CBaseSearchFile& SearchEngine() { return *this->m_pSearchFile; }
};

// One demo session and one set of scripted recordings serve the whole suite, while user, menu,
// window and engine control are set anew for each test. Tags are added to the recorder once, so a
// test that inserts, renames or deletes them changes what later tests in the suite find.
class PlaybackControllerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(PlayWindowTest::StartDemoSession(s_session, "pb-super"));
        // Three short files ten minutes ago with a tag in each, and a motion
        // file on a second channel.
        s_begin = Base::TimeUtil::Now() - 600;
        // With b = 1000 the three files run 1000-1006, 1006-1012 and 1012-1018, without gaps. The
        // middle one is a motion recording, like the one on the other channel, so both channels
        // have such a file.
        const long long b = s_begin;
        ASSERT_TRUE(VexSim::SetTimeline(kRecorder, kPort, kChannel,
                                        {{b, b + kSegment, VEX_RECORD_TIMED, -1},
                                         {b + kSegment, b + 2 * kSegment, VEX_RECORD_MOTION, -1},
                                         {b + 2 * kSegment, b + 3 * kSegment, VEX_RECORD_TIMED, -1}}));
        ASSERT_TRUE(VexSim::SetTimeline(kRecorder, kPort, kOtherChannel, {{b, b + kSegment, VEX_RECORD_MOTION, -1}}));
        // Stored as absolute times: 2, 8 and 14 seconds after the start. The instant playback test
        // relies on this order, on the names, and on the gap between 2 and 8, into which it
        // inserts its own tag.
        ASSERT_TRUE(VexSim::AddLabel(kRecorder, kPort, kChannel, b + 2, "gate"));
        ASSERT_TRUE(VexSim::AddLabel(kRecorder, kPort, kChannel, b + 8, "door"));
        ASSERT_TRUE(VexSim::AddLabel(kRecorder, kPort, kChannel, b + 14, "yard"));
    }
    static void TearDownTestSuite() { PlayWindowTest::StopDemoSession(s_session); }

    void SetUp() override
    {
        // Some tests end logged in as "pb-viewer", who lacks the playback right, so each test has
        // to log in again as the user who has it.
        ASSERT_TRUE(Users()->Login("pb-super", "Super.Pass1"));
        MediaCore::Control::Reset();
        m_window.resize(352, 288);
        m_window.show();
        m_menu = PlayWindowTest::FullPlaybackMenu(&m_window);
        m_camera = Camera(CameraInGroup("Recorder-8CH", kChannel));
        ASSERT_NE(nullptr, m_camera);
        // Comes last, so that events raised by the login or the setup are not counted as the
        // test's own.
        ClearEvents();
    }
    void TearDown() override
    {
        // Late notices of the finished test are handled here, before the engine control is reset
        // and the next test begins.
        Deliver();
        MediaCore::Control::Reset();
    }

    static CUserConfig* Users() { return ::GetConfigManager()->GetUserConfig(); }
    // The searched span is wider than the recordings on both sides: with s_begin = 1000 it runs
    // from 990 to 1060, while the files end at 1018. The checks thus do not hinge on how a file
    // cut by the span's edge is treated.
    static std::int64_t Begin() { return s_begin - 10; }
    static std::int64_t End() { return s_begin + 60; }

    // Nothing is removed from the event list; its present length is remembered and NewEvents
    // returns what lies beyond it. If 5 events were there and 7 are now, it returns the last two.
    // This holds as long as the list just grows.
    static void ClearEvents() { s_eventsSeen = CInformationMgr::Instance()->GetEvents().size(); }
    static QStringList NewEvents() { return CInformationMgr::Instance()->GetEvents().mid(s_eventsSeen); }
    // Reads the text the widget holds without asking whether it is visible, so a text from an
    // earlier step can still be there. A null widget gives an empty string.
    static QString Notice()
    {
        UiDataController::CNoticeWidget* notice = CInformationMgr::Instance()->GetNoticeWidget();
        return notice == nullptr ? QString() : notice->GetText();
    }
    // The log is flushed first so that rows still waiting to be written are counted. The callers
    // compare with a count taken earlier, so rows left by other tests do not matter.
    static int Logs(int type, int elementID)
    {
        GetLocalDataHolder()->GetLocalLog()->Flush();
        return std::atoi(assembly::QueryLocal("SELECT COUNT(*) FROM OperationLog WHERE LogType = " +
                                              std::to_string(type) + " AND ElementID = " + std::to_string(elementID))
                             .c_str());
    }

    // The expected sets in the tests are written as plain numbers of PlaybackMenuType, from 1 to
    // 32; an action numbered above 32 would go unseen. Whether an action is shown is not
    // considered here.
    std::set<int> Enabled() const
    {
        std::set<int> types;
        for (int type = 1; type <= 32; ++type)
            if (m_menu->IsActionEnabled(PlaybackMenuType(type)))
                types.insert(type);
        return types;
    }
    // Being hidden is tracked apart from being enabled, because the menu swaps some actions, such
    // as pause and sequence play, by showing one and hiding the other.
    std::set<int> Hidden() const
    {
        std::set<int> types;
        for (int type = 1; type <= 32; ++type)
            if (!m_menu->IsActionVisible(PlaybackMenuType(type)))
                types.insert(type);
        return types;
    }

    // The scripted channel's three record files.
    void FindRecords(CSearchPlaybackCameraFileController& search, std::vector<PlaybackLogical::CPlaybackFile*>& files)
    {
        // Returns true once the search is accepted, which is before its files are there. The file
        // pointers handed out come from the search object: the tests do not delete them, and they
        // declare the search ahead of the controller that plays the files, so that it is destroyed
        // after it.
        ASSERT_TRUE(search.SearchRecordFiles(m_camera, Begin(), End(), 255, PlaybackLogical::LockedType::ALL, false,
                                             std::string()));
        // The files may be read only when the search has ended, hence the wait between the
        // accepted call and GetFiles.
        ASSERT_TRUE(assembly::WaitFor([&] { return !search.IsSearching(); }, 10000));
        ASSERT_TRUE(search.GetFiles(files));
        ASSERT_EQ(3u, files.size());
    }

    static CClientControllerSession* s_session;
    static int s_eventsSeen;
    // Start of the first scripted file in seconds; the tag times, seek times and search span are
    // computed from it. It is 0 until SetUpTestSuite has run.
    static std::int64_t s_begin;
    // Controllers are given this window as parent and display. Those local to a test body are
    // destroyed before the fixture, and so before this member.
    QWidget m_window;
    CPlaybackMenuManager* m_menu = nullptr;
    ICamera* m_camera = nullptr;
};

CClientControllerSession* PlaybackControllerTest::s_session = nullptr;
int PlaybackControllerTest::s_eventsSeen = 0;
std::int64_t PlaybackControllerTest::s_begin = 0;

// Both ends belong to the set: Range(13, 20) has eight numbers. If first is greater than last, the
// set is empty.
std::set<int> Range(int first, int last)
{
    std::set<int> types;
    for (int type = first; type <= last; ++type)
        types.insert(type);
    return types;
}

// The first set is taken by value and serves as the result, so the caller's constant stays
// unchanged. Numbers in both sets appear once.
std::set<int> Union(std::set<int> a, const std::set<int>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// Erasing a number that is not in the set has no effect, so b may name more than a holds.
std::set<int> Minus(std::set<int> a, const std::set<int>& b)
{
    for (int type : b)
        a.erase(type);
    return a;
}

} // namespace

// A table of play states reached through the engine (and its notices)
// against the menu's shown and enabled actions, with the abilities the
// simulated recorder answers; then injected notices against what they show.
TEST_F(PlaybackControllerTest, NoticesAgainstTheMenusActions)
{
    CSearchPlaybackCameraFileController search(nullptr);
    std::vector<PlaybackLogical::CPlaybackFile*> files;
    FindRecords(search, files);

    CBaseCameraPlaybackController controller(&m_window);
    controller.SetDisplayWnd(&m_window);
    controller.SetPlaybackMenu(m_menu);
    // The actions are compared as whole sets, so an action enabled by mistake fails the check just
    // as a missing one does.
    EXPECT_EQ(Enabled(), std::set<int>{32}) << "initial";
    EXPECT_EQ(Hidden().count(PLAYBACK_MENU_PAUSE), 1u);
    EXPECT_EQ(Hidden().count(PLAYBACK_MENU_REVERSE_PLAY), 1u) << "no abilities read yet";

    // An empty list binds and reads the abilities, but stays initial.
    QSignalSpy names(&controller, &CBaseCameraPlaybackController::SignalPlayNameChanged);
    EXPECT_FALSE(controller.SetParams(m_camera, {}));
    EXPECT_TRUE(controller.IsSupportReverse());
    EXPECT_TRUE(controller.IsSupportLabel());
    EXPECT_TRUE(controller.IsSupportSmartSearch());
    EXPECT_FALSE(controller.IsSupportFishEye());
    EXPECT_TRUE(NewEvents().isEmpty()) << "no fish-eye answer (error 23) is silent";
    // An assertion rather than an expectation, because last() on an empty spy must not be called.
    ASSERT_GE(names.count(), 1);
    // The signal carries a std::string, which QVariant cannot convert with toString, so the stored
    // value is read through its raw pointer. The cast is unchecked: if the signal's argument type
    // changes, this line must change with it.
    EXPECT_EQ(m_camera->GetName(), *static_cast<const std::string*>(names.last().at(0).constData()));
    EXPECT_EQ(controller.GetCameraInfo().cameraID, m_camera->GetID());
    EXPECT_EQ(Enabled(), std::set<int>{32});

    ASSERT_TRUE(controller.SetParams(m_camera, files));
    // Actions enabled once a camera and files are bound but nothing plays. The "stopped" row
    // builds on this set.
    const std::set<int> ready = {1, 2, 9, 12, 28, 32};
    EXPECT_EQ(Enabled(), ready);
    EXPECT_EQ(Hidden().count(PLAYBACK_MENU_SMART_SEARCH), 0u);
    EXPECT_EQ(Hidden().count(PLAYBACK_MENU_FISHEYE), 1u);

    // Of the numbers 1 to 32 this leaves out 2, 21, 22, 30 and 31, so 27 actions are enabled in
    // forward play. The last union, with an empty set, adds nothing.
    const std::set<int> forward =
        Union(Union(Union({1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 28, 29, 32}, Range(13, 20)), Range(23, 27)), {});
    // Pausing takes away 3, 5, 6 and 7 and brings back 2, which makes 24 actions.
    const std::set<int> paused = Union(Minus(forward, {3, 5, 6, 7}), {2});
    // One step of a sequence: act asks for the state, reached tells when the engine has got there,
    // and the two sets describe the menu then. Each row starts from the state the row before it
    // left, so rows cannot be reordered freely.
    struct Row
    {
        const char* state;
        std::function<void()> act;
        std::function<bool()> reached;
        std::set<int> enabled;
        std::set<int> hidden; // among 1, 2, 3, 7
    };
    // These counts run on over all rows: the second start signal belongs to the reverse row, the
    // first stop signal to the last row. A row added in between that starts, resumes or stops
    // playback shifts the numbers the later rows wait for.
    QSignalSpy started(&controller, &CBaseCameraPlaybackController::SignalPlaybackStarted);
    QSignalSpy stopped(&controller, &CBaseCameraPlaybackController::SignalPlaybackStopped);
    QSignalSpy cancelled(&controller, &CBaseCameraPlaybackController::SignalCancelPause);
    const int camera = m_camera->GetID();
    const int startLogs = Logs(CBaseCameraPlaybackController::LogPlaybackStarted, camera);
    const int stopLogs = Logs(CBaseCameraPlaybackController::LogPlaybackStopped, camera);
    // Each wait looks at something that the step changes. Speed 3 disables the fast action (5), -3
    // the slow one (6), and 0 gives both back. Pausing disables the single frame action (7), which
    // returns after the first frame, hence Union(paused, {7}). Reverse play hides its own action
    // (1) and shows sequence play (2) instead. It is started straight from forward play, with no
    // stop between them. After the stop, 14 to 20 stay enabled on top of the ready set.
    const std::vector<Row> rows = {
        {"playing forward",
         [&] { ASSERT_TRUE(controller.StartSequencePlayback(0)); },
         [&] { return started.count() == 1; },
         forward,
         {2}},
        {"fastest",
         [&] { controller.SetSpeedTo(3); },
         [&] { return !m_menu->IsActionEnabled(PLAYBACK_MENU_FAST); },
         Minus(forward, {5}),
         {2}},
        {"slowest",
         [&] { controller.SetSpeedTo(-3); },
         [&] { return !m_menu->IsActionEnabled(PLAYBACK_MENU_SLOW); },
         Minus(forward, {6}),
         {2}},
        {"normal speed",
         [&] { controller.SetSpeedTo(0); },
         [&] { return m_menu->IsActionEnabled(PLAYBACK_MENU_SLOW); },
         forward,
         {2}},
        {"paused",
         [&] { ASSERT_TRUE(controller.Pause(true)); },
         [&] { return m_menu->IsActionEnabled(PLAYBACK_MENU_SEQUENCE_PLAY); },
         paused,
         {3}},
        {"single frame",
         [&] { ASSERT_TRUE(controller.Frame()); },
         [&] { return m_menu->IsActionEnabled(PLAYBACK_MENU_SINGLE_FRAME); },
         Union(paused, {7}),
         {3}},
        {"resumed",
         [&] { ASSERT_TRUE(controller.Pause(false)); },
         [&] { return cancelled.count() == 1; },
         forward,
         {2}},
        {"playing in reverse",
         [&] { ASSERT_TRUE(controller.StartReversePlayback(std::numeric_limits<std::int64_t>::max())); },
         [&] { return started.count() == 2; },
         Union(Minus(forward, {1, 29}), {2}),
         {1}},
        {"stopped",
         [&] { controller.StopPlayback(); },
         [&] { return stopped.count() == 1; },
         Union(ready, Range(14, 20)),
         {3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        row.act();
        // Ends the test on a timeout, since the rows that follow would start from the wrong state.
        ASSERT_TRUE(assembly::WaitFor(row.reached, 10000));
        // The awaited signal or action can change before the rest of the menu has been updated, so
        // the remaining notices are handled before the sets are compared.
        Deliver();
        EXPECT_EQ(Enabled(), row.enabled);
        // Only 1, 2, 3 and 7 are compared, the actions that change places with the play state.
        // Visibility that depends on the camera's abilities is checked before the table.
        std::set<int> hidden;
        for (int type : {1, 2, 3, 7})
            if (Hidden().count(type))
                hidden.insert(type);
        EXPECT_EQ(hidden, row.hidden);
        // Reverse playback must be registered while it runs; the check after the loop shows that
        // the stop has removed it again.
        if (std::string(row.state) == "playing in reverse") {
            EXPECT_TRUE(CPlaybackAbilityManager::Instance()->HasReversePlayback());
        }
    }
    EXPECT_FALSE(CPlaybackAbilityManager::Instance()->HasReversePlayback()) << "the stop of a reverse playback";
    // Two rows for the forward and the reverse start, but one for the stop: changing direction,
    // speed or pause writes no stop row.
    EXPECT_EQ(Logs(CBaseCameraPlaybackController::LogPlaybackStarted, camera), startLogs + 2);
    EXPECT_EQ(Logs(CBaseCameraPlaybackController::LogPlaybackStopped, camera), stopLogs + 1);

    // Injected notices on the stopped playback.
    const QString name = Name(m_camera);
    // Taken once before the loop, so a slow drift over several ignored notices would show as well,
    // not just a change by a single one.
    const std::set<int> enabledBefore = Enabled();
    const std::set<int> hiddenBefore = Hidden();
    // Engine codes of the events 3 and 22 and of none.
    for (int type : {3, 25, 0, 30, 99}) {
        ClearEvents();
        Inject(controller, type);
        EXPECT_EQ(Enabled(), enabledBefore) << type;
        EXPECT_EQ(Hidden(), hiddenBefore) << type;
        EXPECT_TRUE(NewEvents().isEmpty()) << type;
    }
    QSignalSpy sound(&controller, &CBaseCameraPlaybackController::SignalSoundChanged);
    QSignalSpy record(&controller, &CBaseCameraPlaybackController::SignalRecordChanged);
    // By engine code: 26, 27 sound opened and closed (events 23, 24), 19, 20
    // clip started and stopped (events 18, 19).
    const struct
    {
        // The entries build on each other: 26 and 27 open and close the sound, 19 and 20 start and
        // stop the clip, and 17 brings back actions that 16 has hidden. Each check therefore runs
        // directly after its own notice.
        int type;
        bool flag;
        std::function<void()> check;
    } notices[] = {
        {8, false, [&] { EXPECT_EQ(NewEvents(), QStringList{name + " Playback complete."}); }},
        {9, false,
         [&] {
             EXPECT_EQ(NewEvents(), QStringList{name + " Network exception occurs during VOD, VOD is terminated."});
         }},
        {26, false,
         [&] {
             EXPECT_EQ(m_menu->GetAction(PLAYBACK_MENU_SOUND)->text(), "Close Sound");
             // The signal's argument is the new state, so opening the sound must send true.
             EXPECT_TRUE(sound.last().at(0).toBool());
         }},
        {27, false, [&] { EXPECT_EQ(m_menu->GetAction(PLAYBACK_MENU_SOUND)->text(), "Open Sound"); }},
        {19, false,
         [&] {
             EXPECT_EQ(m_menu->GetAction(PLAYBACK_MENU_RECORD)->text(), "Stop Recording");
             EXPECT_TRUE(record.last().at(0).toBool());
         }},
        {20, false, [&] { EXPECT_EQ(m_menu->GetAction(PLAYBACK_MENU_RECORD)->text(), "Start Recording"); }},
        {16, false,
         [&] {
             // On a set, count gives 0 or 1, so a sum of 3 means that 1, 3 and 7 are all hidden.
             // For notice 17 the same sum over 1 and 7 must be 0.
             EXPECT_EQ(Hidden().count(1) + Hidden().count(3) + Hidden().count(7), 3u);
             EXPECT_EQ(Hidden().count(2), 0u) << "nothing plays";
         }},
        {17, false, [&] { EXPECT_EQ(Hidden().count(1) + Hidden().count(7), 0u); }},
    };
    for (const auto& n : notices) {
        SCOPED_TRACE(n.type);
        // Some checks compare the whole list of new events, so those of the previous notice have
        // to be left behind first.
        ClearEvents();
        Inject(controller, n.type, n.flag);
        n.check();
    }
    ClearEvents();
    // The notice carries error module 2 and code 4, and the shown event must be the camera's name
    // followed by the platform's text for that pair.
    Inject(controller, 23, false, 2, 4); // event 21
    ASSERT_EQ(NewEvents().size(), 1);
    EXPECT_EQ(NewEvents()[0], name + " \n" + CPublicClientController::GetErrorInfoByCode(2, 4));
    EXPECT_EQ(Logs(CBaseCameraPlaybackController::LogPlaybackStopped, camera), stopLogs + 1)
        << "the stop notices of a playback already stopped write no second row";

    // A fish-eye camera without reverse playback or smart search.
    CBaseCameraPlaybackController yard(&m_window);
    // A display window is needed before SetParams can read the abilities. No menu is set here, so
    // the abilities are checked through the controller alone.
    yard.SetDisplayWnd(&m_window);
    ICamera* yardCamera = Camera(CameraInGroup("IPCam-Yard", 1));
    ASSERT_NE(nullptr, yardCamera);
    EXPECT_FALSE(yard.SetParams(yardCamera, {}));
    EXPECT_TRUE(yard.IsSupportFishEye());
    EXPECT_FALSE(yard.IsSupportReverse());
    EXPECT_FALSE(yard.IsSupportSmartSearch());
    EXPECT_EQ(3, yard.GetFishEyeValue()) << "view byte 0";
    // The reset drops the camera together with the abilities read from it, so nothing of this
    // camera is carried over to the next one bound.
    yard.ResetPlayback();
    EXPECT_FALSE(yard.IsSupportFishEye());
    EXPECT_EQ(nullptr, yard.GetCamera());
}

// Each guard refuses with or without its message; engine refusals show
// theirs and leave the state as it was.
TEST_F(PlaybackControllerTest, GuardedOperations)
{
    CSearchPlaybackCameraFileController search(nullptr);
    std::vector<PlaybackLogical::CPlaybackFile*> files;
    FindRecords(search, files);
    CBaseCameraPlaybackController controller(&m_window);
    controller.SetPlaybackMenu(m_menu);
    // SetParams needs a display window and a camera. The two refused calls leave the controller
    // usable: the third, with both given, succeeds.
    EXPECT_FALSE(controller.SetParams(m_camera, files)) << "no display window";
    controller.SetDisplayWnd(&m_window);
    EXPECT_FALSE(controller.SetParams(nullptr, files));
    ASSERT_TRUE(controller.SetParams(m_camera, files));
    const QString name = Name(m_camera);
    // The line break ends the fixed part; the reason follows it. The checks compare just the
    // start, so they do not depend on the wording of the reason.
    const QString playbackFailed = name + " Playback failed!\n";

    // The lambdas in the rows capture these by reference, so they are declared ahead of the table.
    unsigned int width = 0, height = 0;
    QWidget other;
    struct Row
    {
        const char* what;
        std::function<bool()> call;
        const char* failEngine; // an engine function failed first, or null
        QString shown;          // the start of the event shown; empty: none
    };
    // Three groups. The first seven operations need a running playback and refuse silently. Pause
    // and fast are passed on, and the idle engine's refusal is shown. The last three would be
    // accepted with files bound, so a failure is set up to make the engine refuse them.
    const std::vector<Row> stoppedRows = {
        {"frame", [&] { return controller.Frame(); }, nullptr, {}},
        {"open sound", [&] { return controller.OpenSound(); }, nullptr, {}},
        {"volume", [&] { return controller.SetVolume(3); }, nullptr, {}},
        {"picture size", [&] { return controller.GetPictureSize(width, height); }, nullptr, {}},
        {"region", [&] { return controller.SetDisplayRegion(0, 0, 1, 1); }, nullptr, {}},
        {"other window", [&] { return controller.DisplayOnAnotherWindow(&other, true); }, nullptr, {}},
        {"clip", [&] { return controller.StartClips(); }, nullptr, {}},
        {"pause asks the engine", [&] { return controller.Pause(true); }, nullptr, playbackFailed},
        {"fast asks the engine", [&] { return controller.Fast(); }, nullptr, playbackFailed},
        {"sequence refused", [&] { return controller.StartSequencePlayback(0); }, "StartSequencePlayback",
         playbackFailed},
        {"reverse refused", [&] { return controller.StartReversePlayback(0); }, "StartReversePlayback", playbackFailed},
        {"seek refused", [&] { return controller.SetPlaybackTime(s_begin); }, "SetPlaybackTime", playbackFailed},
    };
    for (const Row& row : stoppedRows) {
        SCOPED_TRACE(row.what);
        ClearEvents();
        // Set up directly before the call so that the failure meets this row's call. The last two
        // numbers are the error module and code the engine then reports.
        if (row.failEngine != nullptr)
            MediaCore::Control::FailNext(PlaybackSim::kEngine, row.failEngine, 1, 2, 4);
        EXPECT_FALSE(row.call());
        // Gives a late notice the chance to raise an event or change the state before both are
        // checked.
        Deliver();
        if (row.shown.isEmpty()) {
            EXPECT_TRUE(NewEvents().isEmpty());
        } else {
            ASSERT_EQ(NewEvents().size(), 1);
            EXPECT_TRUE(NewEvents()[0].startsWith(row.shown)) << NewEvents()[0].toStdString();
        }
        EXPECT_FALSE(controller.IsPlaying());
    }
    EXPECT_FALSE(CPlaybackAbilityManager::Instance()->HasReversePlayback()) << "a refused start lists nothing";

    // Playing: a second start of the same direction is refused silently.
    QSignalSpy started(&controller, &CBaseCameraPlaybackController::SignalPlaybackStarted);
    ASSERT_TRUE(controller.StartSequencePlayback(0));
    ASSERT_TRUE(assembly::WaitFor([&] { return started.count() == 1; }, 10000));
    // The start signal does not yet mean that a picture is there. Reading the picture size and
    // taking a snapshot both depend on one, so the test waits for the first.
    ASSERT_TRUE(assembly::WaitFor([&] { return PlaybackSim::PicturesShown(*controller.GetPlayback()) > 0; }, 10000));
    ClearEvents();
    // From here to the count below there are two silent refusals, one failed sound call and one
    // accepted change to reverse. The event list must therefore grow by exactly one, the sound
    // failure.
    EXPECT_FALSE(controller.StartSequencePlayback(0));
    EXPECT_TRUE(controller.GetPictureSize(width, height));
    EXPECT_GT(width, 0u);
    MediaCore::Control::FailNext(PlaybackSim::kEngine, "OpenSound", 1, 2, 4);
    EXPECT_FALSE(controller.OpenSound());
    // Changing from forward to reverse needs no stop in between; a start is refused only when that
    // direction already plays.
    ASSERT_TRUE(controller.StartReversePlayback(std::numeric_limits<std::int64_t>::max()));
    EXPECT_FALSE(controller.StartReversePlayback(std::numeric_limits<std::int64_t>::max()));
    ASSERT_EQ(NewEvents().size(), 1);
    EXPECT_TRUE(NewEvents()[0].startsWith(name + " open sound failed.\n"));
    EXPECT_TRUE(Notice().startsWith(name + " open sound failed.")) << "the reverse refusal adds no notice";

    // A snapshot shows its picture and writes log 806.
    const int snapshots = Logs(CBaseCameraPlaybackController::LogSnapshot, m_camera->GetID());
    ASSERT_TRUE(controller.Snapshot());
    EXPECT_FALSE(controller.GetLastSnapshotPath().empty());
    EXPECT_FALSE(CInformationMgr::Instance()->GetNoticeWidget()->GetPicture().isNull());
    EXPECT_EQ(Logs(CBaseCameraPlaybackController::LogSnapshot, m_camera->GetID()), snapshots + 1);
    // Stopped and delivered before the user changes, so that no notice of this playback mixes with
    // the checks on the missing right.
    controller.StopPlayback();
    Deliver();

    // Without the playback right nothing starts and the platform says why.
    CUser* viewer = EnsureClientUser("pb-viewer", "Viewer.Pass1", 2);
    ASSERT_NE(viewer, nullptr);
    // The viewer gets the preview right on this very camera, so the refusals below come from the
    // missing playback right and not from a camera unknown to the user.
    ASSERT_TRUE(viewer->SetPermissions({{Permission::Preview, m_camera->GetID(), -1, ""}}));
    // The controller keeps its camera and files across the login. The calls below show that the
    // right is checked at each operation and not just when the camera is bound.
    ASSERT_TRUE(Users()->Login("pb-viewer", "Viewer.Pass1"));
    ClearEvents();
    // Counts the engine's start calls of both directions. An unchanged sum shows that the refusal
    // happens before the engine is asked, which a false return alone would not prove.
    const int starts = MediaCore::Control::CallCount(PlaybackSim::kEngine, "StartSequencePlayback") +
                       MediaCore::Control::CallCount(PlaybackSim::kEngine, "StartReversePlayback");
    EXPECT_FALSE(controller.StartSequencePlayback(0));
    EXPECT_FALSE(controller.StartReversePlayback(0));
    EXPECT_FALSE(controller.SetPlaybackTime(s_begin));
    EXPECT_FALSE(controller.Snapshot());
    EXPECT_FALSE(controller.IsPlaying());
    EXPECT_EQ(starts, MediaCore::Control::CallCount(PlaybackSim::kEngine, "StartSequencePlayback") +
                          MediaCore::Control::CallCount(PlaybackSim::kEngine, "StartReversePlayback"));
    EXPECT_TRUE(Notice().contains("No permission to operate the camera")) << Notice().toStdString();
}

// One reverse playback in the whole client: across two controllers, until
// the first switches to sequence play, stops with the flag or is destroyed.
TEST_F(PlaybackControllerTest, OneReversePlaybackAcrossControllers)
{
    // Held by pointer so that it can be destroyed in the middle of the test. It has neither camera
    // nor window: injected notices alone are enough to enter it in the registry.
    auto first = std::make_unique<CBaseCameraPlaybackController>(&m_window);
    CBaseCameraPlaybackController second(&m_window);
    second.SetDisplayWnd(&m_window);
    CPlaybackAbilityManager* registry = CPlaybackAbilityManager::Instance();
    const QString refusal = "No more reverse play allowed.";

    // Engine codes in sequence: 2 enters the controller, and a second 2 changes nothing, so one
    // removal is still enough. 1, the start of sequence play, removes it. 7 without the flag keeps
    // the entry, while 8 and 9 with the flag remove it.
    const struct
    {
        int notice;
        bool flag;
        bool listed;
    } steps[] = {{2, false, true}, {2, false, true}, {1, false, false}, {2, false, true},
                 {7, false, true}, {8, true, false}, {2, false, true},  {9, true, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.notice);
        Inject(*first, step.notice, step.flag);
        EXPECT_EQ(step.listed, registry->HasReversePlayback());
        ClearEvents();
        // Hidden before each attempt, so that the notice of the previous step is no longer on
        // screen when the next one is made.
        CInformationMgr::Instance()->GetNoticeWidget()->hide();
        // False in both cases; what differs is where the refusal comes from. With an entry in the
        // registry it is a notice without an event, and without one the call reaches the engine of
        // the unbound controller, whose failure is recorded as an event.
        EXPECT_FALSE(second.StartReversePlayback(0));
        if (step.listed) {
            EXPECT_TRUE(NewEvents().isEmpty());
            EXPECT_EQ(Notice(), refusal);
        } else {
            ASSERT_EQ(NewEvents().size(), 1) << "past the registry, the unbound engine refuses";
            EXPECT_TRUE(NewEvents()[0].contains("Playback failed!"));
        }
    }
    // Entered once more, because the last step of the table had removed it and the destruction
    // needs an entry to take out.
    Inject(*first, 2);
    ASSERT_TRUE(registry->HasReversePlayback());
    first.reset();
    EXPECT_FALSE(registry->HasReversePlayback()) << "removed with its controller";
}

// The search controllers' signal sequences: accepted, refused, refused
// early and failed later, for each kind; the event searches' files in
// ascending id order; smart-search navigation without hits.
TEST_F(PlaybackControllerTest, SearchSignalSequences)
{
    ICamera* other = Camera(CameraInGroup("Recorder-8CH", kOtherChannel));
    ASSERT_NE(nullptr, other);
    // The braces set the whole grid to zero; one marked cell makes it an area that is not empty.
    PlaybackLogical::CSearchSmartFile::Area area{};
    area[10][10] = 1;
    // A refusal by the engine still passes through "Start" before "Failed". The smart search and
    // the event searches send no "Name". A call without a camera or without files is turned away
    // before any signal, so its rows expect an empty list.
    const QStringList accepted = {"Clear", "Name", "Start", "Complete"};
    const QStringList refusedNamed = {"Clear", "Name", "Start", "Failed"};
    const QStringList refused = {"Clear", "Start", "Failed"};

    // These objects live through all rows and keep their state from one to the next, and the
    // checks after the table rely on it.
    CExposed<CSearchPlaybackCameraFileController> records;
    CExposed<CSearchPlaybackLabelFileController> labels;
    CExposed<CSearchPlaybackSmartFileController> smart;
    CExposed<CSearchEventFileFromCameraController> cameraEvents;
    // A separate controller for the refused case, so that the files found by cameraEvents remain
    // for the order check below.
    CExposed<CSearchEventFileFromCameraController> refusedEvents;
    CExposed<CSearchEventFileFromAlarmInputController> inputEvents;
    std::vector<PlaybackLogical::CPlaybackFile*> files;
    const QString name = Name(m_camera);

    struct Row
    {
        const char* what;
        CBaseSearchPlaybackFileController* search;
        std::function<bool()> call;
        const char* failEngine;
        bool result;
        QStringList signalsSeen;
        // Says whether a refusal is shown to the user: the record, label and smart searches report
        // an engine refusal as an event, the event searches just through their signal.
        bool message;
    };
    const std::vector<Row> rows = {
        {"record accepted", &records,
         [&] {
             return records.SearchRecordFiles(m_camera, Begin(), End(), 255, PlaybackLogical::LockedType::ALL, false,
                                              "");
         },
         nullptr, true, accepted, false},
        {"record refused", &records,
         [&] {
             return records.SearchRecordFiles(m_camera, Begin(), End(), 255, PlaybackLogical::LockedType::ALL, false,
                                              "");
         },
         "SearchRecordFiles", false, refusedNamed, true},
        {"record without camera",
         &records,
         [&] {
             return records.SearchRecordFiles(nullptr, Begin(), End(), 255, PlaybackLogical::LockedType::ALL, false,
                                              "");
         },
         nullptr,
         false,
         {},
         false},
        {"label accepted", &labels, [&] { return labels.SearchLabelFiles(m_camera, Begin(), End(), ""); }, nullptr,
         true, accepted, false},
        {"label refused", &labels, [&] { return labels.SearchLabelFiles(m_camera, Begin(), End(), ""); },
         "SearchLabelFiles", false, refusedNamed, true},
        {"label without files",
         &labels,
         [&] { return labels.SearchLabelFiles(m_camera, {}, ""); },
         nullptr,
         false,
         {},
         false},
        {"smart refused", &smart, [&] { return smart.SearchSmartFiles(m_camera, Begin(), End(), area, 3); },
         "SearchSmartFiles", false, refused, true},
        {"smart without files",
         &smart,
         [&] { return smart.SearchSmartFiles(m_camera, {}, area, 3); },
         nullptr,
         false,
         {},
         false},
        {"camera events accepted",
         &cameraEvents,
         [&] {
             return cameraEvents.SearchEventFile({other, m_camera}, Begin(), End());
         },
         nullptr,
         true,
         {"Clear", "Start", "Complete"},
         false},
        {"camera events refused", &refusedEvents,
         [&] { return refusedEvents.SearchEventFile({m_camera}, Begin(), End()); }, "SearchEventFileFromCamera", false,
         refused, false},
        {"alarm input events refused", &inputEvents, [&] { return inputEvents.SearchEventFile({}, Begin(), End()); },
         "SearchEventFileFromAlarmInput", false, refused, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Created anew for each row before the call, so it sees the signals sent during the call
        // and none from the rows before.
        CSignalOrder order(row.search);
        ClearEvents();
        if (row.failEngine != nullptr)
            MediaCore::Control::FailNext(PlaybackSim::kEngine, row.failEngine, 1, 2, 4);
        EXPECT_EQ(row.result, row.call());
        // Only an accepted search has an end to wait for. A refused one must already be idle when
        // the call returns, which is checked below.
        if (row.result) {
            ASSERT_TRUE(assembly::WaitFor([&] { return !row.search->IsSearching(); }, 10000));
        }
        Deliver();
        EXPECT_FALSE(row.search->IsSearching());
        EXPECT_EQ(row.signalsSeen, order.names);
        if (row.message) {
            ASSERT_EQ(NewEvents().size(), 1);
            EXPECT_EQ(NewEvents()[0], name + " \n" + CPublicClientController::GetErrorInfoByCode(2, 4));
        } else {
            EXPECT_TRUE(NewEvents().isEmpty());
        }
    }

    // A failure the engine reports later: Failed, then Complete; other
    // end states Complete alone; unknown states nothing.
    const struct
    {
        // The state is put into the notice directly, so end states can be tried that the simulated
        // search would not reach by itself. State 2 is the failure and sends two signals, in this
        // order; 7 stands for a value the controller does not know.
        int state;
        QStringList seen;
    } later[] = {{0, {"Start"}}, {2, {"Failed", "Complete"}}, {1, {"Complete"}}, {3, {"Complete"}}, {7, {}}};
    for (const auto& l : later) {
        CSignalOrder order(&labels);
        PlaybackLogical::SearchNotice notice;
        notice.state = l.state;
        PlaybackSim::InjectNotice(labels.SearchEngine(), notice);
        Deliver();
        EXPECT_EQ(l.seen, order.names) << l.state;
    }

    // Event files: every id's files, ids ascending, whatever the order asked.
    ASSERT_TRUE(cameraEvents.GetFiles(files));
    // The expected list is built by walking the map id by id, so files of two cameras must not be
    // mixed even though their recordings start at the same time.
    const PlaybackLogical::FileIdMap& map = cameraEvents.GetCameraIDLinkFiles();
    ASSERT_EQ(2u, map.size());
    std::vector<PlaybackLogical::CPlaybackFile*> expected;
    for (const auto& entry : map)
        expected.insert(expected.end(), entry.second.begin(), entry.second.end());
    EXPECT_EQ(expected, files);
    // The comparison above uses the controller's own map. This check is independent of it: the
    // first file must lie on the channel of the camera with the smaller id.
    const int lower = std::min(m_camera->GetID(), other->GetID());
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(Camera(lower)->GetChannelNo(), files.front()->GetChannel());
    // A refused search still answers with true and an empty list. The vector holds the files of
    // the other search at this point, so this also shows that old content is replaced and not
    // added to.
    ASSERT_TRUE(inputEvents.GetFiles(files));
    EXPECT_TRUE(files.empty());

    // A refused search keeps its span (and a search without camera keeps
    // it too); clearing forgets it and says so.
    EXPECT_EQ(m_camera, records.GetCamera());
    EXPECT_EQ(Begin(), records.GetBeginTime());
    CSignalOrder order(&records);
    records.ClearSearch();
    EXPECT_EQ(QStringList{"Clear"}, order.names);
    // The smart search controller has no results, because both of its searches were refused. A
    // time of 0 stands for no hit, so a caller must not use it as a position.
    EXPECT_FALSE(smart.HasNextSmartFile(s_begin));
    EXPECT_EQ(0, smart.GetNextSmartFileTime(s_begin));
    EXPECT_EQ(0, smart.GetPrevSmartFileTime(s_begin));
}

// Instant playback of the scripted channel's span: the record search, the
// label search once that is accepted, playback from the start; tags
// inserted, renamed and deleted change exactly their rows; the editor's
// buttons; and without the playback right nothing is searched.
TEST_F(PlaybackControllerTest, InstantPlaybackWithTagsAndTheEditor)
{
    // Created on the heap because the test deletes it before the tag editor, to see what the
    // editor's model does without it.
    auto* controller = new CInstantPlaybackController(m_menu, &m_window);
    CSearchPlaybackCameraFileController* records = controller->GetRecordSearchController();
    CSearchPlaybackLabelFileController* labels = controller->GetLabelSearchController();
    ASSERT_NE(nullptr, records);
    ASSERT_NE(nullptr, labels);
    // As children, both search controllers are deleted together with this controller, so the two
    // pointers must not be used after the delete at the end.
    EXPECT_EQ(records->parent(), controller);
    EXPECT_EQ(Enabled(), std::set<int>{32}) << "the menu starts in its initial state";

    // The lambdas write to this list by reference. It outlives the connections, which end when the
    // controller is deleted.
    QStringList order;
    QObject::connect(records, &CBaseSearchFileController::SignalSearchFileStart, [&] { order << "records"; });
    QObject::connect(labels, &CBaseSearchPlaybackFileController::SignalSearchNameChanged,
                     [&](const QString&) { order << "labels"; });
    QSignalSpy started(controller, &CBaseCameraPlaybackController::SignalPlaybackStarted);
    QSignalSpy labelsDone(controller, &CInstantPlaybackController::SignalSearchLabelFileComplete);
    CPlaybackEditTag editor(labels, &m_window);
    // The cast gives null if the view holds another kind of model, so the assertion covers both a
    // missing and a wrong model.
    auto* model = qobject_cast<CEditTagFileModel*>(editor.GetView()->model());
    ASSERT_NE(nullptr, model);
    EXPECT_EQ("Edit Tag", editor.GetTitle());

    // A refused record search: its failure, and no label search.
    QSignalSpy searchFailed(controller, &CInstantPlaybackController::SignalSearchCameraFileFailed);
    const int labelSearches = MediaCore::Control::CallCount(PlaybackSim::kEngine, "SearchLabelFiles");
    MediaCore::Control::FailNext(PlaybackSim::kEngine, "SearchRecordFiles", 1, 2, 4);
    EXPECT_FALSE(controller->StartInstantPlayback(&m_window, m_camera, Begin(), End()));
    EXPECT_EQ(1, searchFailed.count());
    EXPECT_EQ(labelSearches, MediaCore::Control::CallCount(PlaybackSim::kEngine, "SearchLabelFiles"));
    // A refused search sends its start signal too, so the list already holds "records". Left
    // there, it would spoil the check on the first entry after the real start.
    order.clear();

    ASSERT_TRUE(controller->StartInstantPlayback(&m_window, m_camera, Begin(), End()));
    EXPECT_TRUE(controller->IsSearching());
    EXPECT_EQ(m_camera, labels->GetCamera()) << "the same camera";
    EXPECT_EQ("Edit Tag(" + Name(m_camera) + ")", editor.GetTitle());
    // Playback start and the end of the label search come independently of each other, so both are
    // awaited together.
    ASSERT_TRUE(assembly::WaitFor([&] { return started.count() == 1 && labelsDone.count() == 1; }, 15000));
    EXPECT_EQ(order.first(), "labels") << "the label search starts once the record search is accepted";
    EXPECT_TRUE(order.contains("records"));
    EXPECT_TRUE(controller->IsSequencePlayback());
    // The picture time needs a moment to appear. The lower bound is awaited, and the upper bound
    // of 3 seconds then lies well inside the first 6-second file.
    ASSERT_TRUE(assembly::WaitFor([&] { return controller->GetOSDTime() >= s_begin; }, 10000));
    EXPECT_LE(controller->GetOSDTime(), s_begin + 3) << "from the start of the first file";
    std::vector<PlaybackLogical::CPlaybackFile*> files;
    ASSERT_TRUE(controller->GetRecordFiles(files));
    EXPECT_EQ(3u, files.size());

    // Joins the row number and the name, as in "2:door", so one comparison covers order, numbering
    // and text. It reads the model anew at each call.
    auto names = [&] {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString() + ":" + model->index(row, 1).data().toString();
        return texts;
    };
    EXPECT_EQ((QStringList{"1:gate", "2:door", "3:yard"}), names());

    // A named tag between the first two, then renamed, then the first deleted.
    QSignalSpy inserted(controller, &CInstantPlaybackController::SignalInsertLabelFile);
    ClearEvents();
    // The tag lies at second 5, between those at 2 and 8, so it must come back as row 1, counted
    // from 0. The rows after it are renumbered.
    const unsigned int position = labels->InsertLabelFile(s_begin + 5, controller->GetStreamHandle(), "car");
    ASSERT_EQ(1u, position);
    EXPECT_EQ(1, inserted.count());
    EXPECT_EQ(Notice(), Name(m_camera) + " insert label successful.");
    EXPECT_EQ((QStringList{"1:gate", "2:car", "3:door", "4:yard"}), names());
    // Takes the row in the list, not the shown number: row 1 is shown as "2".
    ASSERT_TRUE(labels->ModifyLabelFile(1, "van"));
    EXPECT_EQ((QStringList{"1:gate", "2:van", "3:door", "4:yard"}), names());
    EXPECT_EQ(Notice(), Name(m_camera) + " modify label successful.");
    MediaCore::Control::FailNext(PlaybackSim::kEngine, "DeleteLabelFiles", 1, 2, 4);
    EXPECT_FALSE(labels->DeleteLabelFile(0));
    EXPECT_TRUE(NewEvents().last().startsWith(Name(m_camera) + " delete label failed!\n"));
    EXPECT_EQ(4, model->rowCount()) << "a failed delete leaves the rows";

    // The editor: "Locating" moves playback, "Delete" deletes at once,
    // "Edit" renames the clicked row.
    OrkaGUIToolkit::CTableView* view = editor.GetView();
    // The view has to be shown and laid out before cell positions can be asked for, otherwise the
    // clicks below would have no valid target.
    editor.show();
    QCoreApplication::processEvents();
    // The click position comes from the same delegate that knows the button's place in the cell,
    // so the test follows changes of width or layout. The cell rectangle is relative to the
    // viewport, which is why the click goes there and not to the view.
    auto click = [&](int row, int column) {
        const QModelIndex index = model->index(row, column);
        const QRect cell = view->visualRect(index);
        const auto buttons = OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::ButtonRects(cell, index);
        ASSERT_EQ(1, buttons.size());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, buttons.first().second.center());
    };
    EXPECT_EQ(160, view->columnWidth(1)) << "widths from the header";
    QSignalSpy locate(&editor, &CPlaybackEditTag::SignalSetPlaybackTime);
    // At this point the rows are gate (2), van (5), door (8) and yard (14). Row 2 is thus "door",
    // and the signal must carry s_begin + 8.
    click(2, 5);
    ASSERT_EQ(1, locate.count());
    EXPECT_EQ(static_cast<time_t>(s_begin + 8), locate.first().at(0).value<time_t>());
    click(0, 4);
    EXPECT_EQ((QStringList{"1:van", "2:door", "3:yard"}), names());
    // The click on "Edit" opens a modal dialog and does not return until that closes. The timer is
    // set beforehand and fires inside the dialog's own event loop, where it fills in the name and
    // confirms. Set after the click, it would never run.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<OrkaGUIToolkit::CTagEditDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, dialog);
        dialog->GetNameEdit()->setText("porch");
        dialog->GetConfirmBtn()->click();
    });
    // Makes row 0 current before the button in row 2 is clicked, so that a rename of the wrong row
    // would show up in the names.
    view->setCurrentIndex(model->index(0, 1));
    click(2, 3);
    EXPECT_EQ((QStringList{"1:van", "2:door", "3:porch"}), names()) << "the clicked row, not the current one";

    // A new span while one plays: stopped and reset before the new search.
    QSignalSpy cleared(labels, &CBaseSearchFileController::SignalClearSearchFile);
    ASSERT_TRUE(controller->StartInstantPlayback(&m_window, m_camera, Begin(), End()));
    // Checked right after the call, before the new search has delivered files, so the old playback
    // must have ended within the call itself.
    EXPECT_FALSE(controller->IsSequencePlayback());
    EXPECT_GE(cleared.count(), 1);
    // The spies have counted since the first start, so the second round waits for 2 and the one
    // further down for 3.
    ASSERT_TRUE(assembly::WaitFor([&] { return started.count() == 2 && labelsDone.count() == 2; }, 15000));
    EXPECT_EQ((QStringList{"1:van", "2:door", "3:porch"}), names()) << "emptied at the start, refilled at the end";
    controller->StopAndReset();
    EXPECT_EQ(nullptr, controller->GetCamera());
    // The largest unsigned value is the failure result, since 0 is a valid row.
    EXPECT_EQ(0xFFFFFFFFu, labels->InsertLabelFile(s_begin, -1, "")) << "no camera kept: silent";

    // Without the playback right: nothing is searched, no tag is changed.
    CUser* viewer = EnsureClientUser("pb-viewer", "Viewer.Pass1", 2);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->SetPermissions({{Permission::Preview, m_camera->GetID(), -1, ""}}));
    // Started while the user with the right is still logged in, so that a playback and its tags
    // exist when the right is gone.
    ASSERT_TRUE(controller->StartInstantPlayback(&m_window, m_camera, Begin(), End()));
    ASSERT_TRUE(assembly::WaitFor([&] { return started.count() == 3 && labelsDone.count() == 3; }, 15000));
    ASSERT_TRUE(Users()->Login("pb-viewer", "Viewer.Pass1"));
    // As the returned failure could also come from the engine, the unchanged call count is what
    // shows that the insertion was stopped before it.
    const int inserts = MediaCore::Control::CallCount(PlaybackSim::kEngine, "InsertLabelFile");
    EXPECT_EQ(0xFFFFFFFFu, labels->InsertLabelFile(s_begin + 4, controller->GetStreamHandle(), "x"));
    EXPECT_FALSE(labels->DeleteLabelFile(0));
    EXPECT_EQ(inserts, MediaCore::Control::CallCount(PlaybackSim::kEngine, "InsertLabelFile"));
    // Both kinds of search are summed, since the start would otherwise ask for records first and
    // then for labels.
    const int searches = MediaCore::Control::CallCount(PlaybackSim::kEngine, "SearchRecordFiles") +
                         MediaCore::Control::CallCount(PlaybackSim::kEngine, "SearchLabelFiles");
    ClearEvents();
    EXPECT_FALSE(controller->StartInstantPlayback(&m_window, m_camera, Begin(), End()));
    EXPECT_EQ(searches, MediaCore::Control::CallCount(PlaybackSim::kEngine, "SearchRecordFiles") +
                            MediaCore::Control::CallCount(PlaybackSim::kEngine, "SearchLabelFiles"));
    EXPECT_FALSE(controller->IsSearching());
    EXPECT_FALSE(controller->IsPlaying()) << "the old playback was stopped first";
    EXPECT_TRUE(Notice().contains("No permission to operate the camera"));
    // The editor and its model are still alive here and have been working with a label controller
    // that is deleted along with this one.
    delete controller;
    model->DeleteLabel(0); // the label controller went with it: nothing
    // The rows are those of the last completed search; neither the refused start nor the deleted
    // controller has emptied them.
    EXPECT_EQ(3, model->rowCount());
    editor.hide();
}
