// The alarm preview window on the demo installation (the logic layer with the
// encoding-device plug-in, the data controller, the shared group model and
// the preview engine on the simulated devices, offscreen), opened from the
// alarm panel by a click on a Preview icon and by the automatic preview:
// stepping through the previewable alarms, the playback span, cameras leaving
// their group, an emptied list, and the live view stopping before the window
// goes.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include <cstring>

#include "Base/TimeUtil.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "PreviewLogical/PreviewSim.h"
#include "UiDataController/GroupModels.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/Models/ElementGroupModels.h"
#include "UiDataController/Models/ElementListModels.h"
#include "UiDataController/Models/GroupMgr.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "VexNetSDK/VexNetSDK.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Server/LinkageFlags.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Entity/GroupManager.h"
#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/ClientControllerFixture.h"
#include "ui/MainWindow/Title/AlarmEvent/AlarmEvent.h"
#include "ui/MainWindow/Title/AlarmEvent/AlarmLiveViewPlugin.h"
#include "ui/MainWindow/Title/AlarmEvent/AlarmPreview.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmReactor.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/AlarmModel.h"

using namespace orka6300;
using Orka6300::CAlarmEvent;

namespace {

// Seconds since 1970 for 1 January 2100 UTC. It is larger than 2147483647, the most a signed
// 32-bit time holds, so a time cut down to that width anywhere between the alarm and the playback
// span fails the comparisons in PlaysBackTheAlarmsSpan.
constexpr std::int64_t k2100 = 4102444800; // past 2038
constexpr int kMotion = 3;

// Turns a channel number of the demo recorder's group into the client's camera id, so that no test
// depends on a fixed id. Channels count from 1.
int RecorderCamera(int channelNo) { return CameraInGroup("Recorder-8CH", channelNo); }

// The tests compare a value taken just before an action with one taken after it, never with a
// fixed total.
int StartCount() { return MediaCore::Control::CallCount(PreviewSim::kEngine, "StartPreview"); }
int StopCount() { return MediaCore::Control::CallCount(PreviewSim::kEngine, "StopPreview"); }

// The logic-layer session and the shared group model live for the whole suite, while each test
// gets a new panel and with it an empty alarm list. Alarm() puts a row straight into the panel's
// model, ClickPreviewIcon() opens or redirects the preview window as a user would, and Shows()
// asks the window's player what is on screen. Alarms are addressed by their number in the list,
// which starts at 1 for each panel, and not by the alarm id handed to Alarm().
class AlarmPreviewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The tests address rows by number, counting from 1, so an alarm of the demo installation
        // arriving in between would shift their numbers.
        ASSERT_TRUE(assembly::SilenceDemoAlarms());
        s_session = new CClientControllerSession;
        s_session->Start();
        UiDataController::CInformationMgr::Instance();
        ASSERT_NE(EnsureClientUser("ap-super", "Super.Pass1", 0), nullptr);
        // The shared group model the preview watches for removed cameras.
        s_groups = new CGroupMgr(s_session->m_controller);
        // Start() returns before the cameras are loaded and the recorder is logged in. Without
        // these two waits RecorderCamera() could find no camera, and a preview could be asked of a
        // device whose login id is still -1.
        ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() == 11; }, 10000));
        ASSERT_TRUE(assembly::WaitFor(
            [] { return CPublicClientController::Instance()->GetICameraByID(RecorderCamera(1))->GetLoginID() != -1; },
            10000));
    }
    static void TearDownTestSuite()
    {
        // The group model was built on the session's controller, so it goes while that controller
        // still exists.
        delete s_groups;
        s_groups = nullptr;
        s_session->Stop();
        delete s_session;
        s_session = nullptr;
    }

    // Also called by hand in StopsTheLiveViewBeforeItIsDestroyed, where one case deletes the panel
    // in mid-test. It must therefore stay usable more than once per test.
    void SetUp() override
    {
        ASSERT_TRUE(::GetConfigManager()->GetUserConfig()->Login("ap-super", "Super.Pass1"));
        PreviewSim::Reset();
        m_panel = std::make_unique<CAlarmEvent>();
        m_panel->resize(1000, 400);
        m_panel->show();
        // ClickPreviewIcon() aims at a cell's rectangle in the table, so the list has to be laid
        // out and showing before any test clicks into it.
        Click(Child<QAbstractButton>(m_panel.get(), "m_pBtnShowHideContent"));
    }
    // The panel goes first and takes its preview window along. Engine notices still under way are
    // then waited for and the posted events delivered, so that none of them reaches the next test.
    void TearDown() override
    {
        m_panel.reset();
        PreviewSim::WaitNotices();
        QCoreApplication::processEvents();
    }

    // A start (or the stop) of an alarm of the linked camera; previewable
    // starts carry the preview mark.
    void Alarm(unsigned alarmID, int cameraID, bool previewable, const QString& detail, bool stop = false,
               std::int64_t time = k2100)
    {
        UiDataController::ClientAlarmValues alarm;
        alarm.objectType = orka6300::AlarmObjectTypes::ChannelObject;
        // The span test passes unsigned(-1) for an alarm without an id, which arrives here as -1.
        alarm.alarmID = int(alarmID);
        alarm.alarmType = kMotion;
        alarm.deviceCategory = 0;
        alarm.detail = detail.toStdString();
        alarm.time = time;
        alarm.start = !stop;
        alarm.sourceName = QStringLiteral("Recorder-8CH");
        // The first two flags ask for sound and mail and stay off here. The fourth asks for the
        // automatic preview, and the last value is the linked camera, with -1 for none. A row is
        // previewable only with both the fourth flag and a camera.
        alarm.linkage = ClientLinkageFlags(false, false, false, previewable, false, cameraID);
        // The model is called directly and not through the listener's queue, so the row and
        // whatever it sets off are there when Alarm() returns. The tests check results right after
        // it without waiting.
        Model()->OnAlarmInfoEvent(alarm);
    }

    // Searches the whole tree below the parent, first for the plain name and then for the same
    // name ending in "UnSel". Null when neither is there or the type does not match.
    template <class T>
    static T* Child(QWidget* parent, const char* name)
    {
        T* child = parent->findChild<T*>(QString::fromLatin1(name));
        return child != nullptr ? child : parent->findChild<T*>(QString::fromLatin1(name) + QStringLiteral("UnSel"));
    }
    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    CAlarmModel* Model() const { return m_panel->GetAlarmModel(); }

    // A click on the Preview icon of the alarm with that number.
    void ClickPreviewIcon(unsigned number)
    {
        auto* view = Child<QTableView>(m_panel.get(), "m_pAlarmView");
        QModelIndex start;
        for (const QModelIndex& alarm : Model()->GetPreviewAlarms())
            if (alarm.data(CAlarmModel::NumberRole).toUInt() == number)
                start = alarm;
        ASSERT_TRUE(start.isValid()) << number;
        // The view shows the proxy's rows, whose order can differ from the model's. visualRect()
        // needs an index of the model the view is set to.
        const QModelIndex cell = m_panel->GetAlarmProxy()->mapFromSource(start);
        const auto buttons =
            OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::ButtonRects(view->visualRect(cell), cell);
        ASSERT_EQ(1, buttons.size());
        // visualRect() gives viewport coordinates, so the click goes to the viewport and not to
        // the table widget, whose headers would shift the point.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, buttons.first().second.center());
    }

    // The panel's preview window after a click on the alarm's Preview icon,
    // once it shows the camera; null when it does not.
    CAlarmPreview* OpenShowing(unsigned number, int cameraID)
    {
        ClickPreviewIcon(number);
        CAlarmPreview* preview = m_panel->GetPreview();
        return preview != nullptr && WaitShows(preview, cameraID) ? preview : nullptr;
    }

    // The window's camera on screen, its stream started and drawn.
    static bool Shows(CAlarmPreview* preview, int cameraID)
    {
        // A player without a running live view counts as showing no camera, so its last camera is
        // not asked for. A stream that has started but not drawn yet is told apart by the
        // background still being on screen.
        CStreamPlayWindow* window = preview->GetPlayWindow();
        ICamera* camera = window->IsPreview() ? window->GetPreviewCamera() : nullptr;
        return camera != nullptr && camera->GetID() == cameraID && !window->LiveViewShowsBackground();
    }
    static bool WaitShows(CAlarmPreview* preview, int cameraID)
    {
        // The stream starts and draws some time after the click, so the state is polled for up to
        // 10000 ms.
        return assembly::WaitFor([&] { return Shows(preview, cameraID); }, 10000);
    }
    static QString Text(CAlarmPreview* preview, const char* label) { return Child<QLabel>(preview, label)->text(); }
    static bool Enabled(CAlarmPreview* preview, const char* button)
    {
        return Child<QAbstractButton>(preview, button)->isEnabled();
    }

    static CClientControllerSession* s_session;
    static CGroupMgr* s_groups;
    // Owns the preview window as a child widget. Resetting it destroys the window too, and a
    // CAlarmPreview pointer taken earlier dangles from then on.
    std::unique_ptr<CAlarmEvent> m_panel;
};

CClientControllerSession* AlarmPreviewTest::s_session = nullptr;
CGroupMgr* AlarmPreviewTest::s_groups = nullptr;

// The alarm ids 10 to 14 become the numbers 1 to 5 in order of arrival. Number 2 has a camera but
// no preview flag, so the steps run 1, 3, 4 and later 5.
TEST_F(AlarmPreviewTest, StepsThroughThePreviewableAlarmsOfTheList)
{
    const int first = RecorderCamera(1);
    const int second = RecorderCamera(2);
    Alarm(10, first, true, QStringLiteral("Camera 01 gate"));    // number 1
    Alarm(11, second, false, QStringLiteral("not previewable")); // 2
    Alarm(12, first, true, QStringLiteral("Camera 01 yard"));    // 3
    Alarm(13, second, true, QStringLiteral("Camera 02 hall"));   // 4
    // A row that asks for the preview opens nothing by itself while the panel's automatic preview
    // is off.
    ASSERT_EQ(nullptr, m_panel->GetPreview());

    ClickPreviewIcon(1);
    CAlarmPreview* preview = m_panel->GetPreview();
    ASSERT_NE(nullptr, preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(QSize(CAlarmPreview::kWidth, CAlarmPreview::kHeight), preview->size());
    EXPECT_EQ(QStringLiteral("Preview"), preview->GetTitle());
    ASSERT_TRUE(WaitShows(preview, first));
    EXPECT_EQ(QStringLiteral("Camera 01 gate"), Text(preview, "m_pInfoLable"));
    EXPECT_EQ(QStringLiteral("Camera 01 gate"), Child<QLabel>(preview, "m_pInfoLable")->toolTip());
    EXPECT_EQ(CAlarmModel::GetAlarmTypeText(kMotion), Text(preview, "m_pTypeLable"));
    // Number 1 is the oldest of the previewable 1, 3 and 4, so there is nothing before it.
    EXPECT_FALSE(Enabled(preview, "m_pPreBtn"));
    EXPECT_TRUE(Enabled(preview, "m_pNextBtn"));
    // Taken once the video is on screen, so the first start is already counted and any further
    // start comes from the step below.
    const int starts = StartCount();

    // To the next previewable alarm (2 is skipped): same camera, no restart.
    Click(Child<QAbstractButton>(preview, "m_pNextBtn"));
    EXPECT_EQ(3u, preview->GetCurrentAlarm());
    EXPECT_EQ(QStringLiteral("Camera 01 yard"), Text(preview, "m_pInfoLable"));
    EXPECT_TRUE(Enabled(preview, "m_pPreBtn") && Enabled(preview, "m_pNextBtn"));
    EXPECT_EQ(starts, StartCount());
    EXPECT_TRUE(Shows(preview, first));

    Click(Child<QAbstractButton>(preview, "m_pNextBtn"));
    EXPECT_EQ(4u, preview->GetCurrentAlarm());
    // This step changes the camera, so a new stream has to start and is waited for. The step from
    // 1 to 3 could be checked at once because the camera stayed.
    ASSERT_TRUE(WaitShows(preview, second));
    EXPECT_EQ(QStringLiteral("Camera 02 hall"), Text(preview, "m_pInfoLable"));
    EXPECT_TRUE(Enabled(preview, "m_pPreBtn"));
    EXPECT_FALSE(Enabled(preview, "m_pNextBtn"));

    // A new previewable alarm enables "Next" and leaves the video.
    const int startsBefore = StartCount();
    Alarm(14, first, true, QStringLiteral("Camera 01 fence")); // 5
    EXPECT_TRUE(Enabled(preview, "m_pNextBtn"));
    EXPECT_EQ(4u, preview->GetCurrentAlarm());
    EXPECT_EQ(startsBefore, StartCount());
    EXPECT_TRUE(Shows(preview, second));

    Click(Child<QAbstractButton>(preview, "m_pPreBtn"));
    EXPECT_EQ(3u, preview->GetCurrentAlarm());
    ASSERT_TRUE(WaitShows(preview, first));

    // A Preview click while the window is open hands it the alarm: still one window.
    ClickPreviewIcon(4);
    EXPECT_EQ(preview, m_panel->GetPreview());
    EXPECT_EQ(4u, preview->GetCurrentAlarm());
    // GetPreview() reports one window only, so a second one left behind would show just in this
    // count.
    EXPECT_EQ(1, m_panel->findChildren<CAlarmPreview*>().size());
    ASSERT_TRUE(WaitShows(preview, second));
}

// A stopped alarm plays from its own time to the moment its stop was taken in. An alarm still
// active, or one without an id, plays from its own time to 300 seconds after the current time.
// With the clock at +1040 s, number 1 ends at +1040 and numbers 2 and 3 at +1340.
TEST_F(AlarmPreviewTest, PlaysBackTheAlarmsSpan)
{
    // Set before the first alarm, since the model notes the time at which a stop comes in. The
    // clock starts in seconds and is advanced in milliseconds, so 40000 moves it from +1000 to
    // +1040 s.
    Base::TimeUtil::CTestClock clock(k2100 + 1000);
    const int camera = RecorderCamera(1);
    Alarm(20, camera, true, QStringLiteral("stopped"), false, k2100); // 1
    clock.AdvanceMs(40000);
    // The stop carries the same time as its start, k2100. The expected end of +1040 s can
    // therefore only come from the clock and not from the alarm's own time field.
    Alarm(20, camera, false, QStringLiteral("stopped"), true, k2100);               // its stop, shown at +1040 s
    Alarm(21, camera, true, QStringLiteral("active"), false, k2100 + 500);          // 2
    Alarm(unsigned(-1), camera, true, QStringLiteral("no id"), false, k2100 + 600); // 3

    ClickPreviewIcon(1);
    CAlarmPreview* preview = m_panel->GetPreview();
    ASSERT_NE(nullptr, preview);
    struct Case
    {
        unsigned number;
        std::int64_t begin;
        std::int64_t end;
    };
    const std::int64_t now = k2100 + 1040;
    for (const Case& c :
         {Case{1, k2100, k2100 + 1040}, Case{2, k2100 + 500, now + 300}, Case{3, k2100 + 600, now + 300}}) {
        // The span is worked out within this call, so it can be read without waiting for a stream.
        preview->SetCurrentAlarm(c.number);
        EXPECT_EQ(c.begin, preview->GetPlaybackPlugin()->GetBeginTime()) << c.number;
        EXPECT_EQ(c.end, preview->GetPlaybackPlugin()->GetEndTime()) << c.number;
    }
    // An active alarm's span follows the clock at each update.
    clock.AdvanceMs(60000);
    // The loop left number 3 current, so "Previous" leads to 2. The clock is now at +1100 s and
    // the end moves from +1340 to +1400 s.
    Click(Child<QAbstractButton>(preview, "m_pPreBtn"));
    EXPECT_EQ(2u, preview->GetCurrentAlarm());
    EXPECT_EQ(now + 60 + 300, preview->GetPlaybackPlugin()->GetEndTime());
}

TEST_F(AlarmPreviewTest, EmptiedListDisablesBothButtonsAndKeepsWhatIsShown)
{
    const int camera = RecorderCamera(1);
    Alarm(30, camera, true, QStringLiteral("first"));
    Alarm(31, camera, true, QStringLiteral("second"));
    CAlarmPreview* preview = OpenShowing(1, camera);
    ASSERT_NE(nullptr, preview);
    ASSERT_TRUE(Enabled(preview, "m_pNextBtn"));
    // Newer alarms push both previewable rows out of the list.
    for (unsigned i = 0; i < unsigned(CAlarmModel::kMaxRows); ++i)
        Alarm(100 + i, -1, false, QStringLiteral("filler"));
    ASSERT_TRUE(Model()->GetPreviewAlarms().isEmpty());

    // With no previewable alarm left there is nothing to step to. The text, the video and the
    // window stay on the first alarm although its row is gone.
    Click(Child<QAbstractButton>(preview, "m_pNextBtn"));
    EXPECT_FALSE(Enabled(preview, "m_pPreBtn"));
    EXPECT_FALSE(Enabled(preview, "m_pNextBtn"));
    EXPECT_EQ(QStringLiteral("first"), Text(preview, "m_pInfoLable"));
    EXPECT_TRUE(Shows(preview, camera));
    EXPECT_TRUE(preview->isVisible());
}

// The engine's stop counter is read inside the window's destroyed signal. One stop more at that
// moment proves that the live view ended before the window was gone, and that it was stopped once,
// not twice. Each way of closing starts from a newly opened window.
TEST_F(AlarmPreviewTest, StopsTheLiveViewBeforeItIsDestroyed)
{
    const int camera = RecorderCamera(3);
    Alarm(40, camera, true, QStringLiteral("exit"));
    struct Way
    {
        const char* name;
        std::function<void(CAlarmPreview*)> close;
    };
    const std::vector<Way> ways = {
        {"Exit", [](CAlarmPreview* p) { Click(Child<QAbstractButton>(p, "m_pExitBtn")); }},
        {"title bar close", [](CAlarmPreview* p) { Click(p->GetCloseBtn()); }},
        {"panel deleted", [this](CAlarmPreview*) { m_panel.reset(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Turns null when the window is deleted, which the wait below relies on. A plain pointer
        // would not tell.
        QPointer<CAlarmPreview> preview = OpenShowing(1, camera);
        ASSERT_NE(nullptr, preview.data());
        const int stops = StopCount();
        // Stays at -1 if the signal never comes, so a missing notice fails the comparison too. The
        // slot holds its own share of the number.
        auto stopsAtDestruction = std::make_shared<int>(-1);
        QObject::connect(preview.data(), &QObject::destroyed,
                         [stopsAtDestruction] { *stopsAtDestruction = StopCount(); });
        way.close(preview);
        // A closed window is deleted from the event loop.
        ASSERT_TRUE(assembly::WaitFor([&] {
            // Processing events from here leaves a deletion asked for with deleteLater() pending,
            // because no outer event loop is there to return to. The deferred deletions have to be
            // sent explicitly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return preview.isNull();
        }));
        EXPECT_EQ(stops + 1, *stopsAtDestruction);
        // Only the last way deletes the panel. The new one numbers from 1 again, so with the same
        // alarm added the state matches what the other ways leave: one previewable row and no
        // window.
        if (!m_panel) {
            SetUp();
            Alarm(40, camera, true, QStringLiteral("exit"));
        }
        EXPECT_EQ(nullptr, m_panel->GetPreview());
    }
}

// Alarm 50 takes number 1 without being previewable, so switching the automatic preview on opens
// nothing. The window comes with alarm 51, number 2, before Alarm() returns.
TEST_F(AlarmPreviewTest, AutomaticPreviewOpensTheOldestAndLeavesAnOpenWindow)
{
    const int first = RecorderCamera(4);
    const int second = RecorderCamera(5);
    Alarm(50, first, false, QStringLiteral("no preview"));
    Click(Child<QAbstractButton>(m_panel.get(), "m_pAlarmAutoPreviewBtn"));
    ASSERT_TRUE(m_panel->GetAlarmReactor()->IsAutoPreviewEnabled());
    ASSERT_EQ(nullptr, m_panel->GetPreview());

    Alarm(51, first, true, QStringLiteral("auto")); // number 2
    CAlarmPreview* preview = m_panel->GetPreview();
    ASSERT_NE(nullptr, preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(2u, preview->GetCurrentAlarm());
    ASSERT_TRUE(WaitShows(preview, first));

    Alarm(52, second, true, QStringLiteral("later")); // number 3: the open window stays on 2
    EXPECT_EQ(preview, m_panel->GetPreview());
    EXPECT_EQ(2u, preview->GetCurrentAlarm());
    // Number 3 joins the steps although the window did not move to it.
    EXPECT_TRUE(Enabled(preview, "m_pNextBtn"));
    EXPECT_TRUE(Shows(preview, first));
}

// Alarm AutoPreview saved on a camera's motion event, as the event page saves
// it (no linked camera of its own): the camera's next motion alarm from the
// recorder carries the Preview icon with the camera itself, and the
// automatic preview opens on it. An alarm input keeps the cameras linked to it.
TEST_F(AlarmPreviewTest, CamerasOwnAlarmWithAutoPreviewOpensItsPreview)
{
    const int camera = RecorderCamera(2);
    ICamera* channel = CPublicClientController::Instance()->GetICameraByID(camera);
    ASSERT_NE(nullptr, channel);
    // Only the automatic preview is asked for, and the camera is left at -1. The linked camera
    // expected further down therefore has to be filled in on the alarm's way to the list.
    ClientLinkageFlags saved(false, false, false, true, false, -1);
    ASSERT_TRUE(channel->SetChannelParam(&saved, 11));
    Click(Child<QAbstractButton>(m_panel.get(), "m_pAlarmAutoPreviewBtn"));
    ASSERT_TRUE(m_panel->GetAlarmReactor()->IsAutoPreviewEnabled());

    // Here the alarm takes the whole way from the simulated recorder through the listener into the
    // list, where the other tests hand it to the model. Listening has to be on before the alarm is
    // fired.
    s_session->m_controller->StartListenAlarm();
    VEX_ALARMINFO_V30 record;
    std::memset(&record, 0, sizeof record);
    // A name before "::" is looked up among namespaces and types only, so the fixture's Alarm()
    // method does not hide this one.
    record.dwAlarmType = Alarm::MotionDetection;
    // The array counts from 0. The memset above left the other entries at 0, so the record reports
    // this one channel.
    record.byChannel[1] = 1; // channel 2
    ASSERT_EQ(1, VexSim::FireAlarm("127.0.0.11", 8000, VEX_COMM_ALARM_V30, &record, sizeof record));
    ASSERT_TRUE(assembly::WaitFor([&] { return Model()->rowCount() >= 1; }, 8000));
    // New rows go in at the top, so the last row is the first arrival. A stop that has come in
    // meanwhile would be at row 0, and the start is still found here.
    const QModelIndex start = Model()->index(Model()->rowCount() - 1, CAlarmModel::PreviewColumn);
    EXPECT_EQ(QStringLiteral("Motion Detection Alarm Start"),
              Model()->index(start.row(), CAlarmModel::ContentColumn).data().toString());
    EXPECT_EQ(unsigned(camera), start.data(CAlarmModel::LinkCameraRole).toUInt());
    EXPECT_FALSE(start.data(CAlarmModel::ActionIconRole).value<QPixmap>().isNull()) << "the Preview icon";
    EXPECT_TRUE(start.data(CAlarmModel::FlagRole).toBool());
    CAlarmPreview* preview = m_panel->GetPreview();
    ASSERT_NE(nullptr, preview) << "the automatic preview";
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(WaitShows(preview, camera));
    preview->close();
    // The listener and the camera's saved setting belong to the session shared by the suite. Both
    // are put back so that later tests see only the alarms they add themselves.
    s_session->m_controller->UninitAlarmListener();
    ClientLinkageFlags none;
    EXPECT_TRUE(channel->SetChannelParam(&none, 11));
}

// Last: it takes cameras out of the demo groups.
TEST_F(AlarmPreviewTest, StopsOnlyWhenItsOwnCameraLeavesItsGroup)
{
    CGroupManager* manager = GetGroupManager();
    CGroupManager::GroupRef group = manager->FindGroupByName("Recorder-8CH");
    ASSERT_TRUE(group);
    const int own = RecorderCamera(6);
    const int other = RecorderCamera(7);
    const int last = RecorderCamera(8);
    Alarm(60, own, true, QStringLiteral("own"));
    Alarm(61, last, true, QStringLiteral("last"));
    CAlarmPreview* preview = OpenShowing(1, own);
    ASSERT_NE(nullptr, preview);

    UiDataController::CIGroupManagerModel* groups = CPublicClientController::Instance()->GetEncodeGroupMgrModel();
    // Gives the camera's row in the shared group model, or -1 once it is gone. The group index is
    // looked up on each call because rows move as cameras are removed.
    auto rowOf = [&](int cameraID) {
        const QModelIndex groupIndex = groups->GetGroupIndexByGroupID(group->GetID());
        for (int row = 0; row < groups->rowCount(groupIndex); ++row)
            if (groups->index(row, 0, groupIndex).data(UiDataController::CameraIDRole).toInt() == cameraID)
                return row;
        return -1;
    };

    // Another camera leaves: the video goes on.
    ASSERT_NE(-1, rowOf(other));
    ASSERT_TRUE(manager->DeleteCameraFromGroup(group->GetID(), other));
    // The model hears of the removal some time after the manager's call. Checking the video before
    // the row is gone would prove nothing.
    ASSERT_TRUE(assembly::WaitFor([&] { return rowOf(other) == -1; }));
    EXPECT_TRUE(Shows(preview, own));

    // Its own camera leaves: the video stops, the window stays.
    const int stops = StopCount();
    ASSERT_TRUE(manager->DeleteCameraFromGroup(group->GetID(), own));
    ASSERT_TRUE(assembly::WaitFor([&] { return !preview->GetPlayWindow()->IsPreview(); }));
    EXPECT_EQ(stops + 1, StopCount());
    EXPECT_EQ(-1, preview->GetPreviewCameraID());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview, m_panel->GetPreview());

    // Several rows at once, the previewed camera not the first of them: each
    // removed row counts. (The camera list model reports the range; the
    // shared model passes it on as one removal.)
    Click(Child<QAbstractButton>(preview, "m_pNextBtn"));
    // The window can still step after its video was stopped, and the next alarm's camera starts a
    // new one.
    ASSERT_TRUE(WaitShows(preview, last));
    auto* groupModel = dynamic_cast<CEncodeGroupModel*>(groups->GetGroupModel(group->GetID()));
    ASSERT_NE(nullptr, groupModel);
    QStandardItemModel* list = groupModel->GetListModel();
    const int lastRow = rowOf(last);
    // The first removal takes lastRow - 1 rows and has to take at least one. With the camera at
    // row 1 it would remove nothing.
    ASSERT_GE(lastRow, 2);
    // If the camera is at row 5, for example, this removes rows 0 to 3 and the camera moves up to
    // row 1. The second removal takes rows 0 and 1, so the camera is the second row of one range,
    // and a check of the range's first row alone would miss it.
    list->removeRows(0, lastRow - 1);
    EXPECT_TRUE(Shows(preview, last)) << "only rows before it went";
    ASSERT_EQ(1, rowOf(last));
    list->removeRows(0, 2);
    // Read without a wait: the video stops while removeRows() is still running.
    EXPECT_FALSE(preview->GetPlayWindow()->IsPreview());
    EXPECT_EQ(-1, preview->GetPreviewCameraID());
    EXPECT_TRUE(preview->isVisible());
}

} // namespace
