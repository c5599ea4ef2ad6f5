// The PTZ panel on the demo installation (the logic layer with the
// encoding-device plug-in, the data controller and the preview engine's PTZ
// stream on the simulated devices, offscreen), driven by presses, releases,
// keys and its dialogs: the commands the engine and the device receive, the
// PTZ log, the camera's shared PTZ state across panels, the registry, presets,
// the pattern and patrols, each patrol edit checked against a fresh read of
// the device.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QSlider>
#include <QTabWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <cmath>
#include <deque>
#include <functional>
#include <tuple>
#include <vector>

#include "MediaCore/EngineControl.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "OrkaPlayWindow/ptz/InputPresetInfoDlg.h"
#include "OrkaPlayWindow/ptz/PTZCommandHelper.h"
#include "OrkaPlayWindow/ptz/PTZControlDialog.h"
#include "OrkaPlayWindow/ptz/PTZControlWnd.h"
#include "PreviewLogical/PreviewSim.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "VexNetSDK/VexMedia.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "logical/Plugin/ChannelPtzState.h"
#include "tests/OrkaPlayWindow/PlayWindowTestSupport.h"
#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/MediaWait.h"
#include "tests/support/ClientControllerFixture.h"
#include "tests/support/TestFolder.h"

using namespace orka6300;
using UiDataController::CInformationMgr;

namespace {

// A child of the panel or dialog by its object name.
template <class T>
T* W(QWidget* parent, const char* name)
{
    // findChild searches the whole subtree, so a button deep inside a tab page is found from the
    // panel itself. The lookup needs both the object name and the type T to match. A miss is
    // recorded as a non-fatal failure with the name, and null is returned, so the object names set
    // in the widgets are part of what these tests depend on.
    T* child = parent->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Together with kPort this picks the simulated device whose state Motion and View read. It has to
// be the recorder behind the "Recorder-8CH" group that Camera searches, because the tests send a
// command through a camera and then compare it with the device's view of the same channel.
const char kRecorder[] = "127.0.0.11";
const unsigned short kPort = 8000;

// A PTZ call of the engine: function, then its arguments.
using PtzCall = std::tuple<std::string, long long, long long, long long>;

// Reads the engine's call log and keeps, in order, the entries whose function name starts with
// "Ptz". Calls of other functions therefore don't disturb the exact vector comparisons in the
// tests. The log doesn't say which camera was addressed, so a test that cares about that has to
// look at the device as well.
std::vector<PtzCall> PtzCalls()
{
    std::vector<PtzCall> calls;
    // rfind with start position 0 can match only at the beginning of the string, which makes it a
    // prefix test.
    for (const MediaCore::Control::Call& c : MediaCore::Control::CallLog(PreviewSim::kEngine))
        if (c.function.rfind("Ptz", 0) == 0)
            calls.emplace_back(c.function, c.arg, c.arg2, c.arg3);
    return calls;
}

// Empties the log, so the next PtzCalls returns only what was sent since. Tests call it right
// before the action they measure; commands sent by their own preparation would otherwise show up
// in the comparison.
void ClearCalls() { MediaCore::Control::Reset(); }

// Expected entry for a motion or function command. A stop of 0 starts the action and 1 ends it:
// pressing and releasing the up button at speed 4 gives Ctl(21, 0, 4) and then Ctl(21, 1, 4).
PtzCall Ctl(long long code, long long stop, long long speed) { return PtzCall("PtzControl", code, stop, speed); }
PtzCall Cru(long long code, int patrol, int point, long long value)
{
    // Patrol and point travel packed in one argument, patrol times 256 plus point: patrol 3, point
    // 2 is 770. Commands for a whole patrol use point 0, so running patrol 3 carries 768. What the
    // value means depends on the code: a preset for 30, a dwell time for 31, a speed for 32.
    return PtzCall("PtzCruise", code, patrol * 256 + point, value);
}

// The motion a channel's head runs now (0: none).
unsigned int Motion(int channel)
{
    VexSim::PtzView view;
    EXPECT_TRUE(VexSim::GetPtzView(kRecorder, kPort, channel, view));
    return view.motion;
}

void RunEvents(int ms) { TestSupport::RunEventsFor(ms); }

// Each modal dialog that opens during `trigger` is handed, in turn, to the
// next of `acts`, which must close it; a modal with no act left is rejected.
// Returns how many modals opened.
int WithModals(std::deque<std::function<void(QDialog*)>> acts, const std::function<void()>& trigger)
{
    int opened = 0;
    QPointer<QWidget> handled;
    QTimer timer;
    timer.setInterval(10);
    // A modal dialog keeps the trigger from returning until it is closed, so the dialog has to be
    // worked from inside its own event loop. This timer, started before the trigger, does that. It
    // can fire only while events are processed, so a trigger that returns without running an event
    // loop gives a count of 0.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Nothing modal, a dialog not yet on screen, or the one being handled right now: the next
        // tick, 10 ms later, looks again.
        if (dialog == nullptr || !dialog->isVisible() || dialog == handled)
            return;
        handled = dialog;
        ++opened;
        if (!acts.empty()) {
            // The act is copied and taken off the queue before it runs, so each act serves one
            // dialog even if it opens another.
            std::function<void(QDialog*)> act = acts.front();
            acts.pop_front();
            act(dialog);
        }
        // An act may leave its dialog open, as the one that only measures the position in
        // PresetNameDialogOpensCentredOnTheWindow does. Rejecting it here lets the blocked trigger
        // return instead of hanging the test.
        if (dialog->isVisible())
            dialog->reject();
        // Forgetting the dialog lets the same object, shown a second time, count as a new modal
        // and receive the next act.
        handled = nullptr;
    });
    timer.start();
    trigger();
    timer.stop();
    return opened;
}

// Fixture with one demo session for the whole suite and a fresh panel on channel 1 for each test.
// The devices, the shared PTZ state and the stored preset names outlive a test, so SetUp puts them
// back to idle instead of relying on the previous test to tidy up. Panels a test creates beyond
// m_panel are its own to delete.
class PtzPanelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The demo devices raise no alarms of their own here.
        ASSERT_TRUE(assembly::SilenceDemoAlarms());
        // A fatal assertion inside a helper leaves only that helper. This wrapper makes a failed
        // session start end the suite's setup too.
        ASSERT_NO_FATAL_FAILURE(PlayWindowTest::StartDemoSession(s_session, "ptz-super"));
        // The cameras appear and log in some time after the session starts. SetUp passes their
        // login IDs straight to the SDK, so the suite waits up to ten seconds for channel 1 to
        // exist and hold an ID other than -1.
        ASSERT_TRUE(assembly::WaitFor([] { return Camera(1) != nullptr && Camera(1)->GetLoginID() != -1; }, 10000));
    }
    static void TearDownTestSuite() { PlayWindowTest::StopDemoSession(s_session); }

    void SetUp() override
    {
        ASSERT_TRUE(::GetConfigManager()->GetUserConfig()->Login("ptz-super", "Super.Pass1"));
        // Every test starts from a camera whose shared state and device are idle.
        for (int channel : {1, 2}) {
            ICamera* camera = Camera(channel);
            IChannelPtzState* state = camera->GetChannelPtzState();
            ASSERT_NE(state, nullptr);
            // Codes 2, 3 and 29 are the light, the wiper and auto pan, and the 1 switches each
            // off. Ordinary motions are not stopped here, so a test that starts one has to end it
            // itself.
            for (int code : {2, 3, 29})
                VEX_PtzControl(camera->GetLoginID(), channel, code, 1, 4);
            // 35 ends a pattern, whether it is being recorded or run.
            VEX_PtzPattern(camera->GetLoginID(), channel, 35);
            // The commands above go to the device through the SDK and not through a panel, so the
            // flags the panels share are cleared separately. A flag left on would make the first
            // click of the next test switch off instead of on.
            state->SetLightOn(false);
            state->SetWiperOn(false);
            state->SetAutoPan(false);
            state->SetPatternRecording(false);
            state->SetPatternRunning(false);
            // An empty name drops the stored one, after which the tables show the default such as
            // "Preset 3". The result is asserted because a leftover name would change what later
            // tests see as default or as already taken.
            for (int preset = 1; preset <= 255; ++preset)
                ASSERT_TRUE(state->SetPresetName(preset, std::string()));
            // Code 33 clears one point, so emptying all patrols takes 16 times 32, or 512, calls
            // per channel. The answers are not checked.
            for (int patrol = 1; patrol <= 16; ++patrol)
                for (int point = 1; point <= 32; ++point)
                    VEX_PtzPatrol(camera->GetLoginID(), channel, 33, patrol, point, 1);
        }
        // The panel is created only after the reset, so it binds to a camera that is already idle.
        // Clearing the log and marking the event count come last, so nothing that preparation
        // caused is counted against the test.
        m_panel = NewPanel(Camera(1));
        ClearCalls();
        m_eventsSeen = CInformationMgr::Instance()->GetEvents().size();
    }
    void TearDown() override
    {
        // The panel goes first, and the events still queued are then processed, so they don't run
        // in the middle of the next test.
        delete m_panel;
        QCoreApplication::processEvents();
    }

    // The recorder's camera on that channel (256: its zero channel).
    static ICamera* Camera(int channelNo)
    {
        // Looks the camera up by its channel number in the recorder's group, then exchanges it for
        // the controller's object with the same ID. Null means that the group, its list or the
        // channel is not there; the suite's setup counts on that answer while it polls for the
        // cameras.
        CGroupManager::GroupRef group = GetGroupManager()->FindGroupByName("Recorder-8CH");
        std::vector<CGroup::CameraRef> cameras;
        if (!group || !group->GetCameraList(cameras))
            return nullptr;
        for (const auto& camera : cameras)
            if (camera->GetChannelNo() == channelNo)
                return CPublicClientController::Instance()->GetICameraByID(camera->GetID());
        return nullptr;
    }
    static CPTZControlWnd* NewPanel(ICamera* camera)
    {
        // Enabling comes after binding, because both are needed before the panel sends anything,
        // and binding null disables it. The caller owns the returned panel unless it gives it a
        // parent.
        auto* panel = new CPTZControlWnd;
        panel->resize(202, 413);
        panel->show();
        panel->SetCamera(camera);
        panel->SetControlEnabled(true);
        return panel;
    }
    static VexSim::PtzView View(int channel)
    {
        VexSim::PtzView view;
        EXPECT_TRUE(VexSim::GetPtzView(kRecorder, kPort, channel, view));
        return view;
    }
    static int PtzLogs(int channel)
    {
        // Flushing first brings entries still waiting to be written into the database before they
        // are counted. The log keeps growing from test to test, so the count is useful only as a
        // difference from one taken earlier in the same test.
        GetLocalDataHolder()->GetLocalLog()->Flush();
        return std::atoi(assembly::QueryLocal("SELECT COUNT(*) FROM OperationLog WHERE LogType = 300 AND ElementID = " +
                                              std::to_string(Camera(channel)->GetID()))
                             .c_str());
    }
    // The events added since m_eventsSeen was last set: with 5 at the mark and 7 now, the last
    // two. With none added the list is empty, so a test that calls last() on it needs at least one
    // event.
    QStringList NewEvents() const { return CInformationMgr::Instance()->GetEvents().mid(m_eventsSeen); }
    static QString Notice()
    {
        UiDataController::CNoticeWidget* notice = CInformationMgr::Instance()->GetNoticeWidget();
        return notice == nullptr ? QString() : notice->GetText();
    }
    static bool TimerActive(CPTZControlWnd* panel, const char* name)
    {
        // A timer that is not found counts as inactive, so unlike W this helper records no failure
        // for an unknown name.
        auto* timer = panel->findChild<QTimer*>(name);
        return timer != nullptr && timer->isActive();
    }
    // The idle look is recognised by an image name ending in "Button.png" in the style sheet; any
    // other style sheet, even an empty one, counts as active. Changing the panel's images can
    // therefore change this answer.
    static bool ActiveLook(QWidget* button) { return !button->styleSheet().contains("Button.png"); }

    // The patrol as the device holds it and as the table shows it.
    static std::vector<std::vector<int>> DevicePatrol(int channel, int patrol)
    {
        // Reads the patrol through the SDK rather than the engine, so the check itself adds
        // nothing to the log PtzCalls reads. The record starts zeroed, and the first entry with
        // preset 0 ends the patrol, so a failed read gives an empty list along with the recorded
        // failure.
        VEX_CRUISE_RET record{};
        EXPECT_TRUE(VEX_PtzGetPatrol(Camera(channel)->GetLoginID(), channel, patrol, &record));
        std::vector<std::vector<int>> points;
        for (const VEX_CRUISE_POINT& p : record.struCruisePoint) {
            if (p.PresetNum == 0)
                break;
            points.push_back({p.PresetNum, p.Dwell, p.Speed});
        }
        return points;
    }
    std::vector<std::vector<int>> TablePatrol()
    {
        // Gives the rows as {preset, dwell, speed}, the same shape as DevicePatrol, so the two can
        // be compared directly. The last row is the one for adding and is left out: a table of
        // three rows holds two points. The preset number comes from the user data of column 1,
        // since the visible text there is the point's number.
        OrkaGUIToolkit::CTableWidget* table = W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPatrol");
        std::vector<std::vector<int>> points;
        for (int row = 0; row + 1 < table->rowCount(); ++row) {
            // Column 1 has to count from 1 without gaps, which catches a removal that forgets to
            // renumber the rows.
            EXPECT_EQ(table->GetText(row, 1), QString::number(row + 1));
            points.push_back({table->GetUserDefineData(row, 1).toInt(), table->GetText(row, 3).remove('s').toInt(),
                              table->GetText(row, 4).toInt()});
        }
        if (table->rowCount() > 0) {
            EXPECT_FALSE(table->item(table->rowCount() - 1, 0)->icon().isNull()); // the add row
        }
        return points;
    }
    void ClickPatrolCell(int row)
    {
        // Clicks the first column, where the last row adds a point and the rows above it remove
        // theirs. Scrolling comes first because the rectangle of a row outside the view lies
        // outside the viewport, and the click would miss it. The click goes to the viewport, since
        // that is the widget that receives an item view's mouse events.
        OrkaGUIToolkit::CTableWidget* table = W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPatrol");
        const QModelIndex index = table->model()->index(row, 0);
        table->scrollTo(index);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
    }
    // Fills the open patrol point dialog and confirms it.
    static std::function<void(QDialog*)> PointInput(int preset, int dwell, int speed)
    {
        // The values are captured by copy because the returned function runs later, when the
        // dialog opens and this call is long over. The combo box counts from 0, so preset 4 is
        // index 3.
        return [=](QDialog* dialog) {
            dialog->findChild<QComboBox*>("m_pComboPreset")->setCurrentIndex(preset - 1);
            dialog->findChild<QSpinBox*>("m_pEditTime")->setValue(dwell);
            dialog->findChild<QSpinBox*>("m_pEditSpeed")->setValue(speed);
            static_cast<OrkaGUIToolkit::CBaseDialog*>(dialog)->GetConfirmBtn()->click();
        };
    }
    void SetPresetOnDevice(int channel, int preset)
    {
        // Code 8 stores the current position as the preset. It is sent straight to the device, so
        // neither the panel nor the engine's log takes notice of it.
        ASSERT_TRUE(VEX_PtzPreset(Camera(channel)->GetLoginID(), channel, 8, preset));
    }

    static CClientControllerSession* s_session;
    CPTZControlWnd* m_panel = nullptr;
    int m_eventsSeen = 0;
};

CClientControllerSession* PtzPanelTest::s_session = nullptr;

} // namespace

TEST_F(PtzPanelTest, PadAndLensButtonsSendTheirMotionWhilePressed)
{
    // Each pad and lens button with the command code it has to send. The press starts that code
    // and the release stops it, both at the slider's initial speed of 4.
    const std::pair<QWidget*, int> buttons[] = {
        {W<QAbstractButton>(m_panel, "m_pBtnLeftUp"), 25},
        {W<QAbstractButton>(m_panel, "m_pBtnUp"), 21},
        {W<QAbstractButton>(m_panel, "m_pBtnRightUp"), 26},
        {W<QAbstractButton>(m_panel, "m_pBtnLeft"), 23},
        {W<QAbstractButton>(m_panel, "m_pBtnRight"), 24},
        {W<QAbstractButton>(m_panel, "m_pBtnLeftDown"), 27},
        {W<QAbstractButton>(m_panel, "m_pBtnDown"), 22},
        {W<QAbstractButton>(m_panel, "m_pBtnRightDown"), 28},
        {W<QAbstractButton>(m_panel, "m_pBtnFocusDistanceAdd"), 11},
        {W<QAbstractButton>(m_panel, "m_pBtnFocusDistanceSub"), 12},
        {W<QAbstractButton>(m_panel, "m_pBtnFocusPointAdd"), 13},
        {W<QAbstractButton>(m_panel, "m_pBtnFocusPointSub"), 14},
        {W<QAbstractButton>(m_panel, "m_pBtnApertureAdd"), 15},
        {W<QAbstractButton>(m_panel, "m_pBtnApertureSub"), 16},
    };
    const int logs = PtzLogs(1);
    for (const auto& button : buttons) {
        ClearCalls();
        QTest::mousePress(button.first, Qt::LeftButton);
        QTest::mouseRelease(button.first, Qt::LeftButton);
        EXPECT_EQ(PtzCalls(), (std::vector<PtzCall>{Ctl(button.second, 0, 4), Ctl(button.second, 1, 4)}))
            << button.first->objectName().toStdString();
    }
    // A start writes the PTZ log, a stop does not.
    EXPECT_EQ(PtzLogs(1), logs + 14);

    // Holding a direction moves the camera's picture; the stop carries the
    // slider's value at the release.
    const VexSim::PtzView before = View(1);
    ClearCalls();
    QTest::mousePress(W<QAbstractButton>(m_panel, "m_pBtnRight"), Qt::LeftButton);
    RunEvents(300);
    W<QSlider>(m_panel, "m_pSliderSpeed")->setValue(6);
    QTest::mouseRelease(W<QAbstractButton>(m_panel, "m_pBtnRight"), Qt::LeftButton);
    EXPECT_EQ(PtzCalls(), (std::vector<PtzCall>{Ctl(24, 0, 4), Ctl(24, 1, 6)}));
    const VexSim::PtzView after = View(1);
    // Adding 360 before the remainder keeps the difference positive across the wrap: from 350 to
    // 10 degrees gives 20. The limit of 180 tells the directions apart, since a turn of 20 degrees
    // to the left would come out as 340.
    const double turned = std::fmod(after.pan - before.pan + 360.0, 360.0); // pan wraps at 360
    EXPECT_GT(turned, 0.0);
    EXPECT_LT(turned, 180.0);
    RunEvents(100);
    EXPECT_DOUBLE_EQ(View(1).pan, after.pan); // stopped

    // A disabled content frame blocks presses and releases alike.
    m_panel->SetControlEnabled(false);
    ClearCalls();
    QTest::mousePress(W<QAbstractButton>(m_panel, "m_pBtnUp"), Qt::LeftButton);
    QTest::mouseRelease(W<QAbstractButton>(m_panel, "m_pBtnUp"), Qt::LeftButton);
    EXPECT_TRUE(PtzCalls().empty());
}

TEST_F(PtzPanelTest, FunctionButtonsToggleTheCameraAndItsSharedState)
{
    IChannelPtzState* state = Camera(1)->GetChannelPtzState();
    // Ties a function button to its code and to two independent readings, the device's own state
    // and the flag the panels share. A toggle has to change both, or panels would show something
    // the camera is not doing.
    struct Case
    {
        QAbstractButton* button;
        long long code;
        std::function<bool()> deviceOn;
        std::function<bool()> stateOn;
    };
    const Case cases[] = {
        {W<QAbstractButton>(m_panel, "m_pBtnLight"), 2, [] { return View(1).light; },
         [state] { return state->IsLightOn(); }},
        {W<QAbstractButton>(m_panel, "m_pBtnWiper"), 3, [] { return View(1).wiper; },
         [state] { return state->IsWiperOn(); }},
        {W<QAbstractButton>(m_panel, "m_pBtnMiddle"), 29, [] { return View(1).autoPan; },
         [state] { return state->IsAutoPan(); }},
    };
    // A speed other than the initial 4 shows that these commands take the slider's value too.
    W<QSlider>(m_panel, "m_pSliderSpeed")->setValue(3);
    for (const Case& c : cases) {
        ClearCalls();
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_TRUE(c.deviceOn() && c.stateOn()) << c.code;
        QTest::mouseClick(c.button, Qt::LeftButton);
        // The test fails if either reading is still on, so both the device and the shared flag
        // must have gone off.
        EXPECT_FALSE(c.deviceOn() || c.stateOn()) << c.code;
        EXPECT_EQ(PtzCalls(), (std::vector<PtzCall>{Ctl(c.code, 0, 3), Ctl(c.code, 1, 3)}));
    }
    ClearCalls();
    // These two act once per click: a single call without arguments and no stop at the release.
    QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnKeyFocus"), Qt::LeftButton);
    QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnResetPos"), Qt::LeftButton);
    EXPECT_EQ(PtzCalls(),
              (std::vector<PtzCall>{PtzCall("PtzFocusOnePush", 0, 0, 0), PtzCall("PtzResetLens", 0, 0, 0)}));

    // The speed steps stay within 1 to 7.
    QSlider* slider = W<QSlider>(m_panel, "m_pSliderSpeed");
    // The slider stands at 3, so six steps up would reach 9 and have to end at 7; nine steps down
    // from there would reach -2 and have to end at 1.
    for (int i = 0; i < 6; ++i)
        m_panel->StepSpeed(true);
    EXPECT_EQ(slider->value(), 7);
    for (int i = 0; i < 9; ++i)
        m_panel->StepSpeed(false);
    EXPECT_EQ(slider->value(), 1);
    slider->setValue(4);

    // The light requested twice through ExecuteControl, start then stop: switched twice.
    EXPECT_TRUE(m_panel->ExecuteControl(CPTZControlWnd::PtzLight, false, -1, -1));
    EXPECT_TRUE(state->IsLightOn());
    EXPECT_TRUE(TimerActive(m_panel, "m_pLightTimer"));
    EXPECT_TRUE(m_panel->ExecuteControl(CPTZControlWnd::PtzLight, true, -1, -1));
    EXPECT_FALSE(state->IsLightOn());
    EXPECT_FALSE(TimerActive(m_panel, "m_pLightTimer"));

    // A refused command changes no flag and tells why.
    VexSim::FailNext("VEX_PtzControl", 1, VEX_NOSUPPORT);
    QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnWiper"), Qt::LeftButton);
    EXPECT_FALSE(state->IsWiperOn());
    EXPECT_FALSE(TimerActive(m_panel, "m_pWiperTimer"));
    ASSERT_FALSE(NewEvents().isEmpty());
    EXPECT_TRUE(NewEvents().last().contains("controls PTZ failed.")) << NewEvents().last().toStdString();
}

TEST_F(PtzPanelTest, RepeatedStartsAreSentOnceAndExecuteControlTakesItsSpeed)
{
    const int logs = PtzLogs(1);
    // Six requests, five commands. The second start repeats code and speed and is dropped; the
    // third differs in speed, so it is sent. A speed of -1 means the slider's value, so the first
    // stop carries 4 although the motion last ran at 5. The explicit 7 of the last stop is passed
    // on as given.
    EXPECT_TRUE(m_panel->ExecuteControl(CPTZControlWnd::PtzUp, false, -1, 4));
    EXPECT_TRUE(m_panel->ExecuteControl(CPTZControlWnd::PtzUp, false, -1, 4));
    EXPECT_TRUE(m_panel->ExecuteControl(CPTZControlWnd::PtzUp, false, -1, 5));
    EXPECT_TRUE(m_panel->ExecuteControl(CPTZControlWnd::PtzUp, true, -1, -1));
    EXPECT_TRUE(m_panel->ExecuteControl(CPTZControlWnd::PtzUp, false, -1, -1));
    EXPECT_TRUE(m_panel->ExecuteControl(CPTZControlWnd::PtzUp, true, -1, 7));
    EXPECT_EQ(PtzCalls(),
              (std::vector<PtzCall>{Ctl(21, 0, 4), Ctl(21, 0, 5), Ctl(21, 1, 4), Ctl(21, 0, 4), Ctl(21, 1, 7)}));
    // Three entries for the starts that were sent, at speeds 4, 5 and 4. Neither the dropped
    // repeat nor the stops are logged.
    EXPECT_EQ(PtzLogs(1), logs + 3);
    EXPECT_FALSE(m_panel->ExecuteControl(CPTZControlWnd::PtzNone, false, -1, -1));
    // Control types are numbered apart from the engine's command codes: 21 is the code sent for
    // up, but as a control type it is refused.
    EXPECT_FALSE(m_panel->ExecuteControl(static_cast<CPTZControlWnd::PtzControlType>(21), false, -1, -1));

    // Starting a motion while auto pan runs shows auto pan idle on every panel of the camera.
    CPTZControlWnd* second = NewPanel(Camera(1));
    // Both panels are bound to the same camera, so a click in one has to change the look of the
    // other through the camera's shared state.
    QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnMiddle"), Qt::LeftButton);
    EXPECT_TRUE(ActiveLook(W<QAbstractButton>(second, "m_pBtnMiddle")));
    EXPECT_TRUE(m_panel->ExecuteControl(CPTZControlWnd::PtzLeft, false, -1, -1));
    EXPECT_FALSE(ActiveLook(W<QAbstractButton>(second, "m_pBtnMiddle")));
    EXPECT_FALSE(ActiveLook(W<QAbstractButton>(m_panel, "m_pBtnMiddle")));
    EXPECT_FALSE(Camera(1)->GetChannelPtzState()->IsAutoPan());
    // SetUp does not stop this motion, so it has to be ended here for the next test to find the
    // head at rest.
    m_panel->ExecuteControl(CPTZControlWnd::PtzLeft, true, -1, -1);
    delete second;
}

TEST_F(PtzPanelTest, ArrowKeysMoveOnlyAnEnabledBoundPanel)
{
    const std::pair<int, long long> keys[] = {
        {Qt::Key_Left, 23}, {Qt::Key_Up, 21}, {Qt::Key_Right, 24}, {Qt::Key_Down, 22}};
    for (const auto& key : keys) {
        ClearCalls();
        QTest::keyPress(m_panel, Qt::Key(key.first));
        // A release flagged as auto-repeat, which QTest's own key functions don't produce.
        // Treating it as a real release would make a held key stop and start the camera over and
        // over.
        QKeyEvent repeatRelease(QEvent::KeyRelease, key.first, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(m_panel, &repeatRelease); // a held key's repeat stops nothing
        QTest::keyPress(m_panel, Qt::Key(key.first));     // the repeated press is skipped
        QTest::keyRelease(m_panel, Qt::Key(key.first));
        // Four key events must leave exactly one start and one stop. The stop may come some time
        // after the release, so the result is waited for instead of read at once.
        const std::vector<PtzCall> moveAndStop{Ctl(key.second, 0, 4), Ctl(key.second, 1, 4)};
        EXPECT_TRUE(assembly::WaitFor([&] { return PtzCalls() == moveAndStop; })) << key.first;
    }
    ClearCalls();
    m_panel->SetControlEnabled(false); // no PTZ right or no preview
    QTest::keyPress(m_panel, Qt::Key_Up);
    QTest::keyRelease(m_panel, Qt::Key_Up);
    m_panel->SetControlEnabled(true);
    // Binding null also disables the panel. Enabling it again leaves the missing camera as the
    // only thing that can hold the keys back, which makes this a separate case from the disabled
    // panel above.
    m_panel->SetCamera(nullptr);
    m_panel->SetControlEnabled(true);
    QTest::keyPress(m_panel, Qt::Key_Up);
    QTest::keyRelease(m_panel, Qt::Key_Up);
    EXPECT_TRUE(PtzCalls().empty());
}

// A key held down as the X server repeats it: pairs of a release and a press
// with one time stamp, only the first pair flagged as a repeat.
void HoldKey(QWidget* target, int key, ulong& time, int repeats)
{
    // The event is built by hand because the time stamp and the repeat flag decide how the panel
    // reads it. Both events of a pair see the same value of time, as it advances only between
    // rounds.
    const auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, key, Qt::NoModifier, 0, 0, 0, QString(), repeat);
        event.setTimestamp(time);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::KeyPress, false);
    // The first repeat comes after a longer delay, the following ones 40 ms apart. Starting at
    // 100000 with 3 repeats, the pairs are stamped 100660, 100700 and 100740, and time is left at
    // 100780. It is passed by reference so that later keys continue from there.
    time += 660;
    for (int i = 0; i < repeats; ++i, time += 40) {
        send(QEvent::KeyRelease, i == 0);
        send(QEvent::KeyPress, i == 0);
        // Real time passes between the pairs as well, so a stop the panel had put off would be
        // sent here and show up in the log.
        RunEvents(40);
    }
}

void ReleaseKey(QWidget* target, int key, ulong& time)
{
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
    // The real release must carry a stamp of its own and have no press beside it, which is what
    // sets it apart from a repeat. After 34 repeats from 100000 the last pair has 101980 and this
    // release 102030.
    event.setTimestamp(time += 10);
    QApplication::sendEvent(target, &event);
}

// A held arrow moves once, logs once and stops once: at its release, when
// the focus leaves the panel, or on its own camera when the panel takes
// another.
TEST_F(PtzPanelTest, AHeldArrowMovesOnceAndStopsTheCameraItMoved)
{
    QLineEdit elsewhere; // a window of its own, shown before the keys
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    m_panel->show();
    m_panel->activateWindow();
    // The focus part of this test works only if the panel really holds the focus: without it,
    // moving the focus elsewhere would tell the panel nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_panel));
    m_panel->setFocus();
    ulong time = 100000;
    const std::vector<PtzCall> moveAndStop{Ctl(24, 0, 4), Ctl(24, 1, 4)};

    ClearCalls();
    const int logs = PtzLogs(1);
    // About 1.4 seconds of repeats, many of them without the repeat flag, and still only the one
    // start.
    HoldKey(m_panel, Qt::Key_Right, time, 34);
    EXPECT_EQ(PtzCalls(), std::vector<PtzCall>{Ctl(24, 0, 4)});
    ReleaseKey(m_panel, Qt::Key_Right, time);
    EXPECT_TRUE(assembly::WaitFor([&] { return PtzCalls() == moveAndStop; }));
    EXPECT_EQ(PtzLogs(1), logs + 1);

    // The focus goes elsewhere while the key is held.
    ClearCalls();
    HoldKey(m_panel, Qt::Key_Right, time, 3);
    elsewhere.activateWindow();
    elsewhere.setFocus();
    EXPECT_TRUE(assembly::WaitFor([&] { return PtzCalls() == moveAndStop; }));
    // The release goes to the window that has the focus now, as it would on a real desktop. The
    // panel never sees it, so its stop can only have come from losing the focus.
    ReleaseKey(&elsewhere, Qt::Key_Right, time);

    // The panel takes another camera while the key is held: the first stops.
    m_panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_panel));
    m_panel->setFocus();
    ClearCalls();
    HoldKey(m_panel, Qt::Key_Right, time, 3);
    // The head has to be seen moving first, or finding it at rest afterwards would prove nothing.
    EXPECT_TRUE(assembly::WaitFor([] { return Motion(1) != 0; }));
    m_panel->SetCamera(Camera(2));
    EXPECT_TRUE(assembly::WaitFor([&] { return PtzCalls() == moveAndStop; }));
    // The engine's log doesn't name the camera, so the stop in it could have gone to the wrong
    // one. Only the motions of both channels show that channel 1 was stopped and channel 2 was
    // left alone.
    EXPECT_TRUE(assembly::WaitFor([] { return Motion(1) == 0; })) << "the camera the key moved keeps moving";
    EXPECT_EQ(Motion(2), 0u);
    ReleaseKey(m_panel, Qt::Key_Right, time);
    // Time for a delayed command to appear: the key was pressed for the first camera, so its
    // release must not send a stop to the second.
    RunEvents(100);
    EXPECT_EQ(PtzCalls(), moveAndStop); // nothing reaches the second camera
    m_panel->SetCamera(Camera(1));
}

TEST_F(PtzPanelTest, AZeroChannelBindsNoCamera)
{
    ICamera* zero = Camera(256);
    ASSERT_NE(zero, nullptr);
    CPTZCommandHelper helper(nullptr);
    // SetCamera reports success although no camera is bound, so callers have to ask HasCamera.
    // Each command after it must then fail without reaching the engine.
    EXPECT_TRUE(helper.SetCamera(zero));
    EXPECT_FALSE(helper.HasCamera());
    EXPECT_FALSE(helper.Control(21, 0, 4));
    EXPECT_FALSE(helper.Preset(39, 1));
    EXPECT_FALSE(helper.Track(36));
    EXPECT_FALSE(helper.SetPresetName("x", 1));
    m_panel->SetCamera(zero);
    m_panel->SetControlEnabled(true);
    EXPECT_EQ(m_panel->GetCamera(), nullptr);
    EXPECT_FALSE(m_panel->ExecuteControl(CPTZControlWnd::PtzUp, false, -1, -1));
    EXPECT_EQ(GetPTZControlWndRegistry()->RegisteredCamera(m_panel), -1);
    EXPECT_TRUE(PtzCalls().empty());
}

TEST_F(PtzPanelTest, RegistryKeepsPanelsOfACameraInStep)
{
    CPTZControlWndRegistry* registry = GetPTZControlWndRegistry();
    const int id1 = Camera(1)->GetID();
    const int id2 = Camera(2)->GetID();
    CPTZControlWnd* b = NewPanel(Camera(1));
    CPTZControlWnd* c = NewPanel(Camera(2));
    EXPECT_EQ(registry->RegisteredCamera(m_panel), id1);
    EXPECT_EQ(registry->RegisteredCamera(b), id1);
    EXPECT_EQ(registry->RegisteredCamera(c), id2);

    // The light switched in one panel blinks in both panels of the camera only.
    QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnLight"), Qt::LeftButton);
    EXPECT_TRUE(TimerActive(m_panel, "m_pLightTimer"));
    EXPECT_TRUE(TimerActive(b, "m_pLightTimer"));
    EXPECT_FALSE(TimerActive(c, "m_pLightTimer"));
    // Blinking shows as the button's checkable property switching back and forth. The present
    // phase is noted and the test waits for the other one, since either can come first.
    const bool phase = W<QAbstractButton>(b, "m_pBtnLight")->isCheckable();
    EXPECT_TRUE(assembly::WaitFor([&] { return W<QAbstractButton>(b, "m_pBtnLight")->isCheckable() != phase; }))
        << "it blinks";

    // A preset named in one panel is renamed in both.
    SetPresetOnDevice(1, 3);
    // The row is the preset number less one, and OnSavePresetData names the current row: row 2 is
    // preset 3.
    W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPreset")->setCurrentCell(2, 0);
    m_panel->OnSavePresetData("Gate", QPoint());
    EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(b, "m_pTreeViewPreset")->GetText(2, 1), "Gate");
    EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(c, "m_pTreeViewPreset")->GetText(2, 1), "Preset 3");

    // Rebinding the bound camera changes nothing; another camera replaces the entry.
    W<QTabWidget>(b, "m_pTabWidget")->setCurrentIndex(1);
    // The panel is first moved off its initial tab. A rebinding that rebuilt it would go back to
    // tab 0 and emit the signal, so both are checked for the same camera before a different one is
    // bound.
    QSignalSpy buttons(b, &CPTZControlWnd::UpdateBtnsStateSig);
    b->SetCamera(Camera(1));
    EXPECT_EQ(buttons.count(), 0);
    EXPECT_EQ(W<QTabWidget>(b, "m_pTabWidget")->currentIndex(), 1);
    b->SetCamera(Camera(2));
    EXPECT_EQ(registry->RegisteredCamera(b), id2);
    EXPECT_EQ(W<QTabWidget>(b, "m_pTabWidget")->currentIndex(), 0);
    EXPECT_FALSE(TimerActive(b, "m_pLightTimer")); // camera 2's light is off

    // A panel destroyed while bound leaves no entry.
    const int count = registry->Count();
    delete c;
    EXPECT_EQ(registry->Count(), count - 1);

    // Binding null: disabled, first tab, no entry, default names, empty patrol table, off looks.
    W<QTabWidget>(b, "m_pTabWidget")->setCurrentIndex(2);
    b->SetCamera(nullptr);
    EXPECT_FALSE(b->IsControlEnabled());
    EXPECT_EQ(W<QTabWidget>(b, "m_pTabWidget")->currentIndex(), 0);
    EXPECT_EQ(registry->RegisteredCamera(b), -1);
    EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(b, "m_pTreeViewPreset")->GetText(2, 1), "Preset 3");
    EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(b, "m_pTreeViewPatrol")->rowCount(), 0);
    EXPECT_FALSE(TimerActive(b, "m_pLightTimer"));
    QWidget* content = W<QWidget>(b, "m_pContentFrame");
    // isEnabledTo ignores the content frame and what lies above it. The panel is disabled as a
    // whole here, so plain isEnabled would be false for each button and could not show that the
    // pattern buttons are back in their idle arrangement.
    EXPECT_TRUE(W<QAbstractButton>(b, "m_pBtnPatternRun")->isEnabledTo(content) &&
                W<QAbstractButton>(b, "m_pBtnPatternStart")->isEnabledTo(content));
    EXPECT_FALSE(W<QAbstractButton>(b, "m_pBtnPatternEnd")->isEnabledTo(content));
    delete b;
    QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnLight"), Qt::LeftButton); // the survivor notifies only itself
    EXPECT_FALSE(TimerActive(m_panel, "m_pLightTimer"));
}

TEST_F(PtzPanelTest, ClosingThePanelEnds3DModeAndUnbinds)
{
    QSignalSpy closed(m_panel, &CPTZControlWnd::SignalPTZWndClosed);
    QSignalSpy opened(m_panel, &CPTZControlWnd::SignalOpen3DPos);
    QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtn3D"), Qt::LeftButton);
    EXPECT_TRUE(m_panel->Is3DMode());
    ASSERT_EQ(opened.count(), 1);
    // takeFirst empties the spy, so the later count of 1 stands for a second signal, the one that
    // switches 3D mode off.
    EXPECT_TRUE(opened.takeFirst().at(0).toBool());
    EXPECT_TRUE(m_panel->Position3D(63, 63, 191, 191));
    m_panel->ClosePanel();
    EXPECT_EQ(closed.count(), 1);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_FALSE(opened.takeFirst().at(0).toBool());
    EXPECT_FALSE(m_panel->Is3DMode());
    EXPECT_EQ(m_panel->GetCamera(), nullptr);
    // Each corner is packed into one number as x times 1000 plus y: (63, 63) becomes 63063 and
    // (191, 191) becomes 191191.
    EXPECT_EQ(PtzCalls(), (std::vector<PtzCall>{PtzCall("PtzSelZoomIn", 63063, 191191, 0)}));

    // The dialog's close button hides it with an unbound panel; shown again it stays unbound.
    CPTZControlDialog dialog;
    EXPECT_EQ(dialog.GetTitle(), "PTZ");
    dialog.show();
    dialog.GetPTZControlWnd()->SetCamera(Camera(1));
    dialog.GetPTZControlWnd()->SetControlEnabled(true);
    QTest::mouseClick(dialog.GetCloseBtn(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetPTZControlWnd()->GetCamera(), nullptr);
    dialog.show();
    EXPECT_FALSE(dialog.GetPTZControlWnd()->IsControlEnabled());
}

TEST_F(PtzPanelTest, PresetNameDialogRefusesBlankNamesAndTrims)
{
    CInputPresetInfoDlg dialog;
    dialog.show();
    QSignalSpy ok(&dialog, &CInputPresetInfoDlg::ClickedOKSig);
    dialog.SetName("   ");
    // A name of blanks only is treated as empty: no signal leaves the dialog and a tooltip tells
    // why.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(ok.count(), 0);
    EXPECT_EQ(QToolTip::text(), "Name cannot be empty.");
    dialog.SetName("  North gate ");
    QTest::keyClick(&dialog, Qt::Key_Enter);
    ASSERT_EQ(ok.count(), 1);
    EXPECT_EQ(ok.first().at(0).toString(), "North gate");
    EXPECT_TRUE(dialog.isVisible()); // the panel decides
    W<QLineEdit>(&dialog, "m_pEditName")->clear();
    // Typing 70 characters must leave 64, the longest name the field accepts.
    QTest::keyClicks(W<QLineEdit>(&dialog, "m_pEditName"), QString(70, 'a'));
    EXPECT_EQ(dialog.GetName().size(), 64);
}

// The preset name dialog of a panel in a window's side column opens centred
// on that window, not beside the panel.
TEST_F(PtzPanelTest, PresetNameDialogOpensCentredOnTheWindow)
{
    QWidget window;
    window.setGeometry(60, 40, 1024, 768);
    CPTZControlWnd* panel = NewPanel(Camera(1));
    // The window becomes the panel's parent and destroys it at the end of the test, so there is no
    // delete here.
    panel->setParent(&window);
    panel->setGeometry(0, 300, 202, 413);
    window.show();
    W<OrkaGUIToolkit::CTableWidget>(panel, "m_pTreeViewPreset")->setCurrentCell(2, 0);
    QPoint centre;
    // The act only notes the position and leaves the dialog open; WithModals then rejects it, so
    // no preset is saved.
    const int opened = WithModals({[&](QDialog* d) { centre = d->frameGeometry().center(); }}, [&] {
        QTest::mouseClick(W<QAbstractButton>(panel, "m_pBtnPresetEdit"), Qt::LeftButton);
    });
    ASSERT_EQ(opened, 1);
    EXPECT_LE((centre - window.frameGeometry().center()).manhattanLength(), 4)
        << centre.x() << "," << centre.y() << " against " << window.frameGeometry().center().x() << ","
        << window.frameGeometry().center().y();
}

TEST_F(PtzPanelTest, PresetsAreSetNamedCalledAndRemoved)
{
    CPTZControlWnd* other = NewPanel(Camera(1));
    // Row 4 is preset 5, the number expected in the commands below.
    W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPreset")->setCurrentCell(4, 0);
    QString title;
    QString prefilled;
    const int opened =
        WithModals({[&](QDialog* d) {
                       auto* dialog = static_cast<CInputPresetInfoDlg*>(d);
                       title = dialog->GetTitle();
                       prefilled = W<QLineEdit>(dialog, "m_pEditName")->text();
                       // The default name of another preset is taken.
                       dialog->SetName("Preset 3");
                       QTest::keyClick(dialog, Qt::Key_Return);
                       EXPECT_EQ(QToolTip::text(), "This preset name already exist.");
                       EXPECT_TRUE(dialog->isVisible());
                       dialog->SetName(" Gate ");
                       QTest::keyClick(dialog, Qt::Key_Return);
                   }},
                   [&] { QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnPresetEdit"), Qt::LeftButton); });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(title, "Add Preset");
    EXPECT_EQ(prefilled, "");
    // One command although two names were entered: the name already taken was turned down before
    // anything was sent to the device.
    EXPECT_EQ(PtzCalls(), (std::vector<PtzCall>{PtzCall("PtzPreset", 8, 5, 0)}));
    EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPreset")->GetText(4, 1), "Gate");
    EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(other, "m_pTreeViewPreset")->GetText(4, 1), "Gate");

    // Again: its own name is accepted and stores the position again.
    WithModals({[&](QDialog* d) {
                   title = static_cast<CInputPresetInfoDlg*>(d)->GetTitle();
                   prefilled = W<QLineEdit>(d, "m_pEditName")->text();
                   QTest::keyClick(d, Qt::Key_Return);
               }},
               [&] { QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnPresetEdit"), Qt::LeftButton); });
    EXPECT_EQ(title, "Modify Preset");
    EXPECT_EQ(prefilled, "Gate");

    // Going to it, by the button and by a double click.
    ClearCalls();
    QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnPresetRun"), Qt::LeftButton);
    m_panel->OnDoubleClickedPreset(W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPreset")->model()->index(4, 1));
    // The third argument is the preset here. The button, the double click and this direct request
    // must all end in the same call, code 39 for preset 5.
    EXPECT_TRUE(m_panel->ExecuteControl(CPTZControlWnd::PtzCallPreset, false, 5, -1));
    EXPECT_EQ(PtzCalls(), std::vector<PtzCall>(3, PtzCall("PtzPreset", 39, 5, 0)));

    // Removing asks first; only a confirmation removes.
    ClearCalls();
    {
        // The script answers the warning boxes in turn and records what was asked. Of the answers
        // used here only 1 confirms; both 0 and 2 must leave the preset alone.
        OrkaGUIToolkit::CWarningDlgScript answers({0, 2});
        QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnPresetRemove"), Qt::LeftButton);
        QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnPresetRemove"), Qt::LeftButton);
        ASSERT_EQ(answers.Asked().size(), 2);
        EXPECT_EQ(answers.Asked().at(0).second, "Are you sure want to delete?");
    }
    EXPECT_TRUE(PtzCalls().empty());
    {
        OrkaGUIToolkit::CWarningDlgScript answers({1});
        QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnPresetRemove"), Qt::LeftButton);
    }
    EXPECT_EQ(PtzCalls(), (std::vector<PtzCall>{PtzCall("PtzPreset", 9, 5, 0)}));
    EXPECT_EQ(Notice(), "Delete preset success.");
    EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPreset")->GetText(4, 1), "Preset 5");
    EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(other, "m_pTreeViewPreset")->GetText(4, 1), "Preset 5");

    // A refused removal keeps the name and says so.
    W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPreset")->setCurrentCell(4, 0);
    m_panel->OnSavePresetData("Gate", QPoint());
    // Planted only after the name is saved, because saving sends the same SDK command and would
    // use up the single failure.
    VexSim::FailNext("VEX_PtzPreset", 1, VEX_NOSUPPORT);
    {
        OrkaGUIToolkit::CWarningDlgScript answers({1});
        QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnPresetRemove"), Qt::LeftButton);
    }
    EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPreset")->GetText(4, 1), "Gate");
    EXPECT_TRUE(NewEvents().contains("Delete preset failed: Gate"));
    delete other;
}

// A name is stored before the device is asked, as it can be taken back: a
// name the store refuses leaves the device unasked and every panel on the
// stored name, told with the store's cause; a device that refuses gets the
// earlier name back; when the store refuses that too, the words say which
// part is in force, and the panels show what is stored.
TEST_F(PtzPanelTest, APresetNameIsStoredFirstAndTakenBackWhenTheDeviceRefuses)
{
    const std::string store = assembly::ProgramDir() + "EncodeDevice";
    // The query gives "-" when there is no row, so a name that is not stored can be told from one
    // that is.
    const std::string stored = "SELECT IFNULL((SELECT Name FROM ChannelPresetName WHERE Preset = 6 AND ChannelID = " +
                               std::to_string(Camera(1)->GetChannelID()) + "), '-')";
    CPTZControlWnd* other = NewPanel(Camera(1));
    OrkaGUIToolkit::CTableWidget* table = W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPreset");
    table->setCurrentCell(5, 0);
    m_panel->OnSavePresetData("Gate", QPoint());
    ASSERT_EQ(assembly::QueryText("EncodeDevice", stored), "Gate");
    // Removes the trigger however the test ends. A trigger left in the store would refuse names in
    // the tests that follow. It keeps only a reference to store, which is declared earlier and so
    // is destroyed later.
    struct Drop
    {
        ~Drop() { localdata_test::Exec(store, "DROP TRIGGER IF EXISTS Refuse"); }
        const std::string& store;
    } drop{store};

    // Each case combines a refusal by the store, by the device or by both with saving "North" or
    // removing "Gate". Empty calls mean the device must not be asked at all, kept is the name that
    // has to be in force afterwards everywhere, and told lists phrases that must appear among the
    // new events.
    const struct
    {
        const char* what;
        const char* refuse; // the store's trigger
        bool deviceRefuses;
        bool remove;
        std::vector<PtzCall> calls;
        const char* kept;
        QStringList told;
    } cases[] = {
        {"a name the store refuses",
         "BEFORE INSERT ON ChannelPresetName",
         false,
         false,
         {},
         "Gate",
         {"Preset 6 was not set: its name could not be kept in " + QString::fromStdString(store), "refused here"}},
        {"a removal the store refuses",
         "BEFORE DELETE ON ChannelPresetName",
         false,
         true,
         {},
         "Gate",
         {"Delete preset failed: Gate: its name could not be removed from " + QString::fromStdString(store),
          "refused here"}},
        {"a preset the device refuses",
         nullptr,
         true,
         false,
         {PtzCall("PtzPreset", 8, 6, 0)},
         "Gate",
         {"controls PTZ failed."}},
        {"a removal the device refuses",
         nullptr,
         true,
         true,
         {PtzCall("PtzPreset", 9, 6, 0)},
         "Gate",
         {"controls PTZ failed.", "Delete preset failed: Gate"}},
        {"a preset the device refuses, its earlier name refused back",
         "BEFORE INSERT ON ChannelPresetName WHEN NEW.Name = 'Gate'",
         true,
         false,
         {PtzCall("PtzPreset", 8, 6, 0)},
         "North",
         {"Preset 6: the device's new settings are not in force (it keeps its earlier ones); the new name is in "
          "force. The earlier name could not be put back in " +
              QString::fromStdString(store),
          "refused here"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The trigger aborts the statement with the text "refused here", which must reach the user
        // as the cause. In the last case it fires only for "Gate", so "North" is stored, the
        // device refuses, and putting "Gate" back fails: "North" is what remains.
        if (c.refuse != nullptr)
            localdata_test::Exec(store, std::string("CREATE TRIGGER Refuse ") + c.refuse +
                                            " BEGIN SELECT RAISE(ABORT, 'refused here'); END");
        if (c.deviceRefuses)
            VexSim::FailNext("VEX_PtzPreset", 1, VEX_NOSUPPORT);
        // The mark is moved for each case, so the words of an earlier case cannot satisfy this
        // one.
        m_eventsSeen = CInformationMgr::Instance()->GetEvents().size();
        ClearCalls();
        table->setCurrentCell(5, 0);
        if (c.remove) {
            OrkaGUIToolkit::CWarningDlgScript answers({1});
            QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnPresetRemove"), Qt::LeftButton);
        } else {
            m_panel->OnSavePresetData("North", QPoint());
        }
        // The commands, the database, the shared state and the tables of both panels are checked
        // separately: a panel that shows the entered name instead of the stored one would pass
        // some of these and fail others.
        EXPECT_EQ(PtzCalls(), c.calls);
        EXPECT_EQ(assembly::QueryText("EncodeDevice", stored), c.kept);
        EXPECT_EQ(Camera(1)->GetChannelPtzState()->GetPresetName(6), c.kept);
        EXPECT_EQ(table->GetText(5, 1).toStdString(), c.kept);
        EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(other, "m_pTreeViewPreset")->GetText(5, 1).toStdString(), c.kept);
        const QString told = NewEvents().join('\n');
        for (const QString& words : c.told)
            EXPECT_TRUE(told.contains(words)) << told.toStdString();
        // The trigger has to go before "Gate" is restored, as it could refuse that very change.
        // The name is set through the shared state, so the next case starts from "Gate" without
        // another command to the device.
        localdata_test::Exec(store, "DROP TRIGGER IF EXISTS Refuse");
        ASSERT_TRUE(Camera(1)->GetChannelPtzState()->SetPresetName(6, "Gate"));
    }
    delete other;
}

TEST_F(PtzPanelTest, PatternButtonsFollowRecordingAndRunning)
{
    // The order is run, stop, start recording, end recording; the three expected patterns below
    // use the same order.
    auto enabled = [this] {
        return std::vector<bool>{W<QAbstractButton>(m_panel, "m_pBtnPatternRun")->isEnabled(),
                                 W<QAbstractButton>(m_panel, "m_pBtnPatternStop")->isEnabled(),
                                 W<QAbstractButton>(m_panel, "m_pBtnPatternStart")->isEnabled(),
                                 W<QAbstractButton>(m_panel, "m_pBtnPatternEnd")->isEnabled()};
    };
    W<QTabWidget>(m_panel, "m_pTabWidget")->setCurrentIndex(1);
    const std::vector<bool> idle{true, false, true, false};
    const std::vector<bool> recording{false, false, false, true};
    const std::vector<bool> running{false, true, false, false};
    EXPECT_EQ(enabled(), idle);
    QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnPatternStart"), Qt::LeftButton);
    EXPECT_EQ(enabled(), recording);
    EXPECT_TRUE(View(1).patternRecording);
    // Moving the camera is how a pattern is recorded, so it must not end the recording: the run
    // requested next is still refused. During a run, as at the end of this test, a move does end
    // it.
    QTest::mousePress(W<QAbstractButton>(m_panel, "m_pBtnRight"), Qt::LeftButton);
    RunEvents(100);
    QTest::mouseRelease(W<QAbstractButton>(m_panel, "m_pBtnRight"), Qt::LeftButton);
    {
        // Running while recording is refused with a message and sends nothing.
        OrkaGUIToolkit::CWarningDlgScript answers({1});
        ClearCalls();
        EXPECT_FALSE(m_panel->ExecuteControl(CPTZControlWnd::PtzRunPattern, false, -1, -1));
        ASSERT_EQ(answers.Asked().size(), 1);
        EXPECT_EQ(answers.Asked().at(0).second, "Please stop recording pattern!");
        EXPECT_TRUE(PtzCalls().empty());
    }
    QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnPatternEnd"), Qt::LeftButton);
    EXPECT_EQ(enabled(), idle);
    QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnPatternRun"), Qt::LeftButton);
    EXPECT_EQ(enabled(), running);
    EXPECT_TRUE(View(1).patternRunning);
    QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnPatternStop"), Qt::LeftButton);
    EXPECT_EQ(enabled(), idle);
    EXPECT_FALSE(View(1).patternRunning);
    // Another command takes the camera from a running pattern.
    QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnPatternRun"), Qt::LeftButton);
    EXPECT_EQ(enabled(), running);
    QTest::mousePress(W<QAbstractButton>(m_panel, "m_pBtnUp"), Qt::LeftButton);
    QTest::mouseRelease(W<QAbstractButton>(m_panel, "m_pBtnUp"), Qt::LeftButton);
    EXPECT_EQ(enabled(), idle);
    const std::vector<PtzCall> calls = PtzCalls();
    // The log was cleared while recording, so the start of the recording is missing. The first 35
    // comes from ending it, 36 and 35 from the first run and its stop, and the last 36 from the
    // second run. The press of the up button ends that run without a track command of its own.
    const std::vector<PtzCall> tracks{PtzCall("PtzTrack", 35, 0, 0), PtzCall("PtzTrack", 36, 0, 0),
                                      PtzCall("PtzTrack", 35, 0, 0), PtzCall("PtzTrack", 36, 0, 0)};
    std::vector<PtzCall> seen;
    for (const PtzCall& c : calls)
        if (std::get<0>(c) == "PtzTrack")
            seen.push_back(c);
    EXPECT_EQ(seen, tracks);
}

TEST_F(PtzPanelTest, PatrolEditsMatchTheDeviceAfterEveryStep)
{
    for (int preset : {1, 2, 3, 4})
        SetPresetOnDevice(1, preset);
    W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPreset")->setCurrentCell(1, 0);
    m_panel->OnSavePresetData("Door", QPoint());
    // The patrol is chosen before its tab is shown and the log cleared in between, so the single
    // read expected below is the one caused by showing the tab.
    W<QComboBox>(m_panel, "m_pComboPatrol")->setCurrentIndex(2); // patrol 3
    ClearCalls();
    W<QTabWidget>(m_panel, "m_pTabWidget")->setCurrentIndex(2);
    EXPECT_EQ(PtzCalls(), (std::vector<PtzCall>{PtzCall("PtzGetCruise", 3, 0, 0)}));
    EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPatrol")->rowCount(), 1); // the add row

    // Adding: open, preset, dwell, speed, close, for the next number.
    const int points[][3] = {{1, 5, 10}, {2, 6, 20}, {4, 7, 30}};
    for (int i = 0; i < 3; ++i) {
        ClearCalls();
        // With i points in the table, row i is the one for adding. The second round clicks row 1
        // and creates point 2, whose five commands carry 3 times 256 plus 2, or 770.
        EXPECT_EQ(WithModals({PointInput(points[i][0], points[i][1], points[i][2])}, [&] { ClickPatrolCell(i); }), 1);
        const int preset = points[i][0];
        EXPECT_EQ(PtzCalls(), (std::vector<PtzCall>{Cru(41, 3, i + 1, preset), Cru(30, 3, i + 1, preset),
                                                    Cru(31, 3, i + 1, points[i][1]), Cru(32, 3, i + 1, points[i][2]),
                                                    Cru(42, 3, i + 1, preset)}));
        EXPECT_EQ(TablePatrol(), DevicePatrol(1, 3));
    }
    EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPatrol")->GetText(1, 2), "Door"); // a stored name
    EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPatrol")->GetText(2, 2),
              "Preset 4"); // a default one

    // Modifying point 2: only preset, dwell and speed.
    ClearCalls();
    QString title;
    WithModals({[&](QDialog* d) {
                   title = static_cast<OrkaGUIToolkit::CBaseDialog*>(d)->GetTitle();
                   EXPECT_EQ(d->findChild<QComboBox*>("m_pComboPreset")->currentText(), "Door");
                   EXPECT_EQ(d->findChild<QSpinBox*>("m_pEditTime")->value(), 6);
                   PointInput(3, 9, 40)(d);
               }},
               [&] {
                   // Row 1 is point 2, so the dialog has to come up with what the second round
                   // added: preset 2, shown under its stored name, and a dwell of 6.
                   m_panel->OnDoubleClickedPatrol(
                       W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPatrol")->model()->index(1, 2));
               });
    EXPECT_EQ(title, "Modify patrol point");
    EXPECT_EQ(PtzCalls(), (std::vector<PtzCall>{Cru(30, 3, 2, 3), Cru(31, 3, 2, 9), Cru(32, 3, 2, 40)}));
    EXPECT_EQ(TablePatrol(), DevicePatrol(1, 3));

    // Removing point 1 of three: all cleared, the former 2 and 3 written as 1 and 2.
    ClearCalls();
    // No dialog may open: removing a point asks no question, unlike removing a preset.
    EXPECT_EQ(WithModals({}, [&] { ClickPatrolCell(0); }), 0);
    EXPECT_EQ(PtzCalls(), (std::vector<PtzCall>{Cru(33, 3, 1, 1), Cru(33, 3, 2, 1), Cru(33, 3, 3, 1), Cru(41, 3, 1, 3),
                                                Cru(30, 3, 1, 3), Cru(31, 3, 1, 9), Cru(32, 3, 1, 40), Cru(42, 3, 1, 3),
                                                Cru(41, 3, 2, 4), Cru(30, 3, 2, 4), Cru(31, 3, 2, 7), Cru(32, 3, 2, 30),
                                                Cru(42, 3, 2, 4)}));
    EXPECT_EQ(TablePatrol(), (std::vector<std::vector<int>>{{3, 9, 40}, {4, 7, 30}}));
    EXPECT_EQ(TablePatrol(), DevicePatrol(1, 3));

    // A renumbering stopped by the device: the table is read again.
    VexSim::FailNext("VEX_PtzPatrol", 2, VEX_NOSUPPORT); // the first clearing and the second
    ClearCalls();
    ClickPatrolCell(0);
    EXPECT_EQ(TablePatrol(), DevicePatrol(1, 3));
    // DevicePatrol just above reads through the SDK and leaves no entry here, so the last call is
    // the panel's own and must be its fresh read after the refusal.
    const std::vector<PtzCall> calls = PtzCalls();
    EXPECT_EQ(std::get<0>(calls.back()), "PtzGetCruise");

    // A refused add: nothing new on the device or in the table.
    const auto before = DevicePatrol(1, 3);
    // One failure is enough, because the opening command comes first and nothing may follow it up
    // with a half-written point.
    VexSim::FailNext("VEX_PtzPatrol", 1, VEX_NOSUPPORT);
    WithModals({PointInput(1, 1, 1)},
               [&] { ClickPatrolCell(W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPatrol")->rowCount() - 1); });
    EXPECT_EQ(DevicePatrol(1, 3), before);
    EXPECT_EQ(TablePatrol(), before);

    // A preset renamed while the patrol tab is shown renames its points.
    ASSERT_FALSE(before.empty());
    W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPreset")->setCurrentCell(before[0][0] - 1, 0);
    m_panel->OnSavePresetData("Corner", QPoint());
    EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPatrol")->GetText(0, 2), "Corner");

    // Running and stopping the patrol.
    ClearCalls();
    QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnPatrolRun"), Qt::LeftButton);
    // The view holds the number of the running patrol, and 0 when none runs.
    EXPECT_EQ(View(1).patrolRunning, 3);
    QTest::mouseClick(W<QAbstractButton>(m_panel, "m_pBtnPatrolStop"), Qt::LeftButton);
    EXPECT_EQ(View(1).patrolRunning, 0);
    EXPECT_EQ(PtzCalls(), (std::vector<PtzCall>{Cru(37, 3, 0, 0), Cru(38, 3, 0, 0)}));
}

TEST_F(PtzPanelTest, PatrolLimitsAndFailedReads)
{
    const int login = Camera(1)->GetLoginID();
    SetPresetOnDevice(1, 1);
    // The patrol is filled to its limit of 32 points directly on the device, with 30, 31 and 32
    // setting preset, dwell and speed, so the panel meets it as finished data.
    for (int point = 1; point <= 32; ++point) {
        ASSERT_TRUE(VEX_PtzPatrol(login, 1, 30, 5, point, 1));
        ASSERT_TRUE(VEX_PtzPatrol(login, 1, 31, 5, point, 2));
        ASSERT_TRUE(VEX_PtzPatrol(login, 1, 32, 5, point, 3));
    }
    W<QComboBox>(m_panel, "m_pComboPatrol")->setCurrentIndex(4);
    W<QTabWidget>(m_panel, "m_pTabWidget")->setCurrentIndex(2);
    EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPatrol")->rowCount(), 33);
    ClearCalls();
    // Row 32 is the one for adding, below the 32 points. The limit is noticed before the dialog
    // opens, so no modal appears and nothing is sent.
    EXPECT_EQ(WithModals({}, [&] { ClickPatrolCell(32); }), 0);
    EXPECT_EQ(Notice(), "The total patrol path number has already achieved maximum.");
    EXPECT_TRUE(PtzCalls().empty());

    // Removing the last point sends only its clearing.
    ClickPatrolCell(31);
    // No point follows number 32, so nothing is renumbered. The position argument is 5 times 256
    // plus 32, or 1312.
    EXPECT_EQ(PtzCalls(), (std::vector<PtzCall>{Cru(33, 5, 32, 1)}));
    EXPECT_EQ(TablePatrol(), DevicePatrol(1, 5));

    // A failed read of the patrol of 31 points leaves only the add row.
    W<QComboBox>(m_panel, "m_pComboPatrol")->setCurrentIndex(5);
    VexSim::FailNext("VEX_PtzGetPatrol", 1, VEX_NOSUPPORT);
    W<QComboBox>(m_panel, "m_pComboPatrol")->setCurrentIndex(4);
    EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPatrol")->rowCount(), 1);
    W<QComboBox>(m_panel, "m_pComboPatrol")->setCurrentIndex(5);
    W<QComboBox>(m_panel, "m_pComboPatrol")->setCurrentIndex(4);
    // The remaining 31 points and the row for adding: the failed read emptied only the table, not
    // the patrol on the device.
    EXPECT_EQ(W<OrkaGUIToolkit::CTableWidget>(m_panel, "m_pTreeViewPatrol")->rowCount(), 32);
    EXPECT_TRUE(NewEvents().last().contains("Failed to get patrol information."));
}
