// The main-view page built in from the plug-in's sources, on the demo
// installation (the logic layer with the manager plug-ins, the data
// controller and the preview engine on the simulated devices, offscreen):
// the split chooser's grids, cameras and groups dropped from the group tree onto
// windows, windows swapped, and the PTZ panel following the selection.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolTip>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "OrkaPlayWindow/LiveView/StreamPlayStateBar.h"
#include "OrkaPlayWindow/LiveView/StreamPlayToolBar.h"
#include "OrkaPlayWindow/Playback/InstantPlaybackDisplayWnd.h"
#include "OrkaPlayWindow/ptz/PTZControlWnd.h"
#include "PreviewLogical/PreviewSim.h"
#include "VexNetSDK/VexMedia.h"
#include "VexNetSDK/VexSim.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "controller/plugin/PluginManager.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/KeyMapConfig.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "logical/View/View.h"
#include "MainViewPage.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"
#include "ui/MainWindow/AbstractWidget.h"
#include "ui/MainWindow/ClientWidgetFactory.h"
#include "ui/OrkaApplication/OrkaApplication.h"
#include "pictures/ControlPanel.h"
#include "tests/OrkaPlayWindow/PlayWindowTestSupport.h"
#include "tests/OrkaPlayWindow/PtzPanelReady.h"
#include "tests/support/FindRow.h"
#include "tests/ui/ClientLook.h"
#include "tests/ui/SideColumn.h"

using namespace orka6300;
using namespace PlayWindowTest;
using MainView::CMainViewPage;

namespace {

int StartsOnStream(int streamType)
{
    int n = 0;
    for (const MediaCore::Control::Call& call : MediaCore::Control::CallLog(PreviewSim::kEngine))
        if (call.function == "StartPreview" && call.arg == streamType)
            ++n;
    return n;
}

// Calls of the preview engine by that name, as (arg, arg2).
std::vector<std::pair<long long, long long>> EngineCalls(const char* function)
{
    std::vector<std::pair<long long, long long>> calls;
    for (const MediaCore::Control::Call& call : MediaCore::Control::CallLog(PreviewSim::kEngine))
        if (call.function == function)
            calls.emplace_back(call.arg, call.arg2);
    return calls;
}

// The motion the recorder's PTZ head on that channel runs now; 0 at rest.
unsigned int Motion(int channel)
{
    VexSim::PtzView view;
    EXPECT_TRUE(VexSim::GetPtzView(kRecorder, kPort, channel, view));
    return view.motion;
}

// The PTZ operation log rows of a camera.
int PtzLogs(int cameraID)
{
    GetLocalDataHolder()->GetLocalLog()->Flush();
    return std::atoi(assembly::QueryLocal("SELECT COUNT(*) FROM OperationLog WHERE LogType = 300 AND ElementID = " +
                                          std::to_string(cameraID))
                         .c_str());
}

// A key event as the window system delivers it, with its time stamp.
void SendKey(QWidget* at, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, ulong timestamp,
             bool autoRepeat = false)
{
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(at, &event);
}

// The application's key hook as the program installs it on itself.
class CKeyHook : public QObject
{
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
               CPublicClientController::Instance()->InputPCKeyboardEvent(event);
    }
};

} // namespace

class MainViewPageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(assembly::SilenceDemoAlarms());
        ASSERT_NO_FATAL_FAILURE(PlayWindowTest::StartDemoSession(s_session, "mv-super", false));
        ASSERT_EQ(CPluginManager::Instance().FindAppPlugin("MainViewPlugin"), nullptr)
            << "the page's only copy is the one built in";
        ASSERT_TRUE(assembly::WaitFor([] { return Camera(RecorderCamera(1))->GetLoginID() != -1; }, 10000));
    }
    static void TearDownTestSuite() { PlayWindowTest::StopDemoSession(s_session); }
    void SetUp() override
    {
        ASSERT_TRUE(::GetConfigManager()->GetUserConfig()->Login("mv-super", "Super.Pass1"));
        PreviewSim::Reset();
        m_page = std::make_unique<CMainViewPage>();
        m_page->resize(1200, 800);
        m_page->show();
        RunEvents(50);
    }
    void TearDown() override
    {
        m_page.reset();
        PreviewSim::WaitNotices();
        QCoreApplication::processEvents();
        PreviewSim::Reset();
    }

    // Clicks the tree's row, as the press that starts a drag does.
    void PressRow(const QModelIndex& index)
    {
        CGroupTreeView* tree = m_page->GetTree();
        tree->expandAll();
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
        ASSERT_EQ(tree->currentIndex(), index);
    }
    QModelIndex CameraRow(int cameraID)
    {
        return FindRow(m_page->GetTree()->model(), [&](const QModelIndex& i) {
            return i.data(UiDataController::ItemKindRole).toInt() == UiDataController::CameraKind &&
                   i.data(UiDataController::CameraIDRole).toInt() == cameraID;
        });
    }
    QModelIndex GroupRow(int groupID)
    {
        return FindRow(m_page->GetTree()->model(), [&](const QModelIndex& i) {
            return !i.parent().isValid() && i.data(UiDataController::GroupIDRole).toInt() == groupID;
        });
    }
    // What the window does when the tree's drag is dropped on it (offscreen
    // there is no drag session to drop from).
    void DropOn(int window)
    {
        CStreamPlayWindow* target = m_page->GetWindow(window);
        ASSERT_TRUE(target->IsAcceptedDragSource(m_page->GetTree())) << "the window takes the tree's drags";
        emit target->SignalDropEvent(nullptr);
    }
    bool Previews(int window, int cameraID)
    {
        return assembly::WaitFor([&] {
            CStreamPlayWindow* w = m_page->GetWindow(window);
            return w->IsPreview() && w->GetPreviewCamera() != nullptr && w->GetPreviewCamera()->GetID() == cameraID;
        });
    }
    void Choose(int splitType)
    {
        QComboBox* chooser = m_page->GetSplitChooser();
        chooser->setCurrentIndex(chooser->findData(splitType));
        RunEvents(50);
    }
    // The camera dropped on the first window, which the PTZ panel then controls.
    void PreviewWithPanel(int camera)
    {
        PressRow(CameraRow(camera));
        DropOn(0);
        ASSERT_TRUE(Previews(0, camera));
        ASSERT_TRUE(WaitForPanelSteering(m_page->GetPtzPanel(), m_page->GetWindow(0), Camera(camera)));
    }
    int ShownWindows() const
    {
        int shown = 0;
        for (int i = 0; m_page->GetWindow(i) != nullptr; ++i)
            shown += m_page->GetWindow(i)->isVisible() ? 1 : 0;
        return shown;
    }

    static CClientControllerSession* s_session;
    std::unique_ptr<CMainViewPage> m_page;
};

CClientControllerSession* MainViewPageTest::s_session = nullptr;

// Every split type of the chooser shows its window count, in its grid; a
// large window is as large as its cells.
TEST_F(MainViewPageTest, ChooserLaysOutEverySplit)
{
    EXPECT_EQ(ShownWindows(), 4) << "four windows at start";
    QComboBox* chooser = m_page->GetSplitChooser();
    ASSERT_EQ(chooser->count(), 20);
    for (int i = 0; i < chooser->count(); ++i) {
        const int type = chooser->itemData(i).toInt();
        chooser->setCurrentIndex(i);
        EXPECT_EQ(ShownWindows(), GetSplitWindowCount(type)) << chooser->itemText(i).toStdString();
        EXPECT_EQ(m_page->State().splitType, type);
    }
    const auto textOf = [chooser](int type) { return chooser->itemText(chooser->findData(type)); };
    EXPECT_EQ(textOf(0), QStringLiteral("1 Window"));
    EXPECT_EQ(textOf(1), QStringLiteral("4 Windows"));
    EXPECT_EQ(textOf(105), QStringLiteral("16 Windows (16:9)"));
    Choose(2);
    QApplication::processEvents();
    const QRect large = m_page->GetWindow(0)->geometry();
    const QRect small = m_page->GetWindow(1)->geometry();
    EXPECT_NEAR(large.width(), 2 * small.width(), 3);
    EXPECT_NEAR(large.height(), 2 * small.height(), 3);
    EXPECT_GT(small.left(), large.right()) << "window 1 beside the large one";
    EXPECT_EQ(chooser->itemText(chooser->currentIndex()), QStringLiteral("6 Windows"));
}

// A camera dropped on a window previews it there, on the main stream in four
// windows and the sub stream beyond; a split change moves it to the sub stream.
TEST_F(MainViewPageTest, DroppedCameraPreviewsOnTheStreamOfTheSplit)
{
    const int camera = RecorderCamera(2);
    PressRow(CameraRow(camera));
    DropOn(2);
    ASSERT_TRUE(Previews(2, camera));
    EXPECT_EQ(StartsOnStream(0), 1);
    EXPECT_EQ(m_page->State().selected, 2);
    EXPECT_TRUE(m_page->GetWindow(2)->IsSelected());
    EXPECT_FALSE(m_page->GetWindow(0)->IsSelected()) << "one window selected";

    Choose(6);
    ASSERT_TRUE(Previews(2, camera));
    EXPECT_EQ(StartsOnStream(1), 1) << "restarted on the sub stream";

    const int other = RecorderCamera(3);
    PressRow(CameraRow(other));
    DropOn(9);
    ASSERT_TRUE(Previews(9, other));
    EXPECT_EQ(StartsOnStream(1), 2);

    Choose(1);
    EXPECT_TRUE(assembly::WaitFor([&] { return !m_page->GetWindow(9)->IsPreview(); })) << "beyond the split: stopped";
    ASSERT_TRUE(Previews(2, camera));
    EXPECT_EQ(StartsOnStream(0), 2) << "back on the main stream";
    EXPECT_EQ(m_page->State().windows[9].cameraID, other) << "kept while hidden";
}

// Four live windows, one window, four again: the three hidden windows stop
// while hidden and come back live with their cameras.
TEST_F(MainViewPageTest, WindowsHiddenByASmallerSplitComeBackLive)
{
    for (int window = 0; window < 4; ++window) {
        PressRow(CameraRow(RecorderCamera(window + 1)));
        DropOn(window);
        ASSERT_TRUE(Previews(window, RecorderCamera(window + 1))) << window;
    }
    Choose(0);
    for (int window = 1; window < 4; ++window)
        EXPECT_TRUE(assembly::WaitFor([&] { return !m_page->GetWindow(window)->IsPreview(); }))
            << window << " streams while hidden";
    ASSERT_TRUE(Previews(0, RecorderCamera(1)));
    const int starts = StartsOnStream(0);

    Choose(1);
    EXPECT_EQ(ShownWindows(), 4);
    for (int window = 0; window < 4; ++window)
        EXPECT_TRUE(Previews(window, RecorderCamera(window + 1))) << window;
    EXPECT_EQ(StartsOnStream(0), starts + 3) << "the three shown again start, the first goes on";
}

// A group dropped on a window cycles through its cameras there.
TEST_F(MainViewPageTest, DroppedGroupStartsCyclePreview)
{
    const int group = GetGroupManager()->FindGroupByName("Recorder-8CH")->GetID();
    PressRow(GroupRow(group));
    DropOn(1);
    CStreamPlayWindow* window = m_page->GetWindow(1);
    ASSERT_TRUE(assembly::WaitFor([&] { return window->GetCycleGroupID() == group; }));
    std::vector<CGroup::CameraRef> cameras;
    ASSERT_TRUE(GetGroupManager()->GetGroup(group)->GetCameraList(cameras));
    EXPECT_EQ(window->GetCycleCameras().size(), cameras.size());
    EXPECT_EQ(m_page->State().windows[1].groupID, group);
}

// Windows dragged onto each other swap places with what they show; the
// closed window forgets its camera.
TEST_F(MainViewPageTest, ExchangeSwapsWindowsAndCloseEmpties)
{
    const int camera = RecorderCamera(1);
    PressRow(CameraRow(camera));
    DropOn(0);
    ASSERT_TRUE(Previews(0, camera));
    CStreamPlayWindow* showing = m_page->GetWindow(0);
    CStreamPlayWindow* empty = m_page->GetWindow(3);
    const QPoint bottomRight = empty->pos();

    emit empty->SignalExchangePlayWindow(0, 3);
    QApplication::processEvents();
    EXPECT_EQ(m_page->GetWindow(3), showing);
    EXPECT_EQ(m_page->GetWindow(0), empty);
    EXPECT_EQ(showing->GetWindowIndex(), 3);
    EXPECT_EQ(empty->GetWindowIndex(), 0);
    EXPECT_EQ(showing->pos(), bottomRight) << "the previewing window moved into the other's place";
    EXPECT_TRUE(showing->IsPreview()) << "no restart";
    EXPECT_EQ(m_page->State().windows[3].cameraID, camera);
    EXPECT_TRUE(m_page->State().windows[0].IsEmpty());

    emit empty->SignalExchangePlayWindow(3, 3);
    EXPECT_EQ(m_page->GetWindow(3), showing) << "onto itself: nothing";

    showing->GetCloseButton()->click();
    EXPECT_TRUE(assembly::WaitFor([&] { return !showing->IsPreview(); }));
    EXPECT_TRUE(m_page->State().windows[3].IsEmpty());
}

// "Stop Preview" from a window's menu empties it as its close button does:
// a later change of stream (the split crossing four windows) starts only
// the windows still showing a camera.
TEST_F(MainViewPageTest, StopPreviewFromTheMenuEmptiesTheWindow)
{
    const int first = RecorderCamera(1);
    const int second = RecorderCamera(2);
    PressRow(CameraRow(first));
    DropOn(0);
    ASSERT_TRUE(Previews(0, first));
    PressRow(CameraRow(second));
    DropOn(1);
    ASSERT_TRUE(Previews(1, second));
    CStreamPlayWindow* stopped = m_page->GetWindow(0);
    QAction* stop = stopped->GetLiveViewMenuMgr()->GetAction(CLiveViewMenuMgr::LIVEVIEW_ACTION_PREVIEW);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), "Stop Preview");
    stop->trigger();
    EXPECT_TRUE(assembly::WaitFor([&] { return !stopped->IsPreview(); }));
    EXPECT_TRUE(m_page->State().windows[0].IsEmpty());

    // The split change starts its windows at once.
    Choose(6);
    EXPECT_EQ(StartsOnStream(1), 1) << "only the second camera, on the sub stream";
    EXPECT_FALSE(stopped->IsPreview()) << "the stopped camera does not start again";
    ASSERT_TRUE(Previews(1, second));
}

// A window closed by its close button during instant playback is emptied:
// its picture area shows the empty window's colour, not the last picture
// played, and neither the tool bar nor the playback mark stays.
TEST_F(MainViewPageTest, AWindowClosedInPlaybackIsEmptied)
{
    clientlook::StyleScope style;
    const int camera = RecorderCamera(1);
    PressRow(CameraRow(camera));
    DropOn(0);
    ASSERT_TRUE(Previews(0, camera));
    CStreamPlayWindow* window = m_page->GetWindow(0);
    const auto centre = [&] {
        const QImage shot = m_page->grab().toImage();
        return shot.pixel(window->mapTo(m_page.get(), window->GetPictureRect().center()));
    };
    const QRgb empty = qRgb(0x10, 0x12, 0x16);

    QMenu* relay = window->GetLiveViewMenuMgr()->GetPlaybackRelayMenu();
    ASSERT_NE(relay, nullptr);
    ASSERT_FALSE(relay->actions().isEmpty());
    relay->actions().first()->trigger();
    ASSERT_TRUE(window->IsInstantPlayback());
    ASSERT_TRUE(assembly::WaitFor([&] { return window->GetInstantPlaybackWnd()->IsSequencePlayback(); }, 15000));
    ASSERT_TRUE(assembly::WaitFor([&] { return centre() != empty; }, 10000)) << "a picture plays";

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(window, &enter);
    ASSERT_FALSE(window->GetCloseButton()->isHidden());
    QTest::mouseClick(window->GetCloseButton(), Qt::LeftButton);
    ASSERT_TRUE(assembly::WaitFor([&] { return !window->IsInstantPlayback() && !window->IsPreview(); }));
    EXPECT_TRUE(assembly::WaitFor([&] { return centre() == empty; })) << QColor(centre()).name().toStdString();
    // The bars go with the stop's notice, which a busy machine hands over later.
    EXPECT_TRUE(assembly::WaitFor([&] { return window->GetToolBar()->isHidden(); }));
    EXPECT_TRUE(assembly::WaitFor([&] { return window->GetStateBar()->isHidden(); }));
    EXPECT_TRUE(m_page->State().windows[0].IsEmpty());
}

// The PTZ panel controls the selected window's camera and lets go on an empty window.
TEST_F(MainViewPageTest, PtzPanelFollowsTheSelection)
{
    const int camera = RecorderCamera(1);
    ASSERT_NO_FATAL_FAILURE(PreviewWithPanel(camera));
    CPTZControlWnd* panel = m_page->GetPtzPanel();
    QTest::mouseClick(m_page->GetWindow(1), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(assembly::WaitFor([&] { return panel->GetCamera() == nullptr; }));
    EXPECT_TRUE(m_page->GetWindow(1)->IsSelected());
    EXPECT_FALSE(m_page->GetWindow(0)->IsSelected());
    QTest::mouseClick(m_page->GetWindow(0), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(assembly::WaitFor([&] { return panel->GetCamera() == Camera(camera); }));
}

// The keys of the PC keyboard map act on the selected window: Ctrl+Up steers
// up while held, Ctrl+1 calls preset 1, a key mapped anew acts once the map is
// saved, Ctrl+Print Screen takes the window's snapshot. A key typed into a text
// field, and a key of no function, stay where they were typed.
TEST_F(MainViewPageTest, MappedKeysActOnTheSelectedWindow)
{
    const int camera = RecorderCamera(1);
    ASSERT_NO_FATAL_FAILURE(PreviewWithPanel(camera));
    auto* field = new QLineEdit(m_page.get());
    field->show();
    m_page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_page.get()));
    CKeyHook hook;
    qApp->installEventFilter(&hook);
    CStreamPlayWindow* window = m_page->GetWindow(0);
    window->setFocus();
    auto press = [](QWidget* at, Qt::Key key) {
        QTest::keyPress(at, key, Qt::ControlModifier);
        QTest::keyRelease(at, key, Qt::ControlModifier);
        RunEvents(20);
    };

    // A release ends the hold once no repeat of the key follows.
    const auto sent = [](const std::vector<std::pair<long long, long long>>& commands) {
        return assembly::WaitFor([&] { return PtzCommands() == commands; });
    };
    press(window, Qt::Key_Up);
    EXPECT_TRUE(sent({{21, 0}, {21, 1}}));
    press(window, Qt::Key_1);
    EXPECT_EQ(EngineCalls("PtzPreset"), (std::vector<std::pair<long long, long long>>{{39, 1}}));

    // Ctrl+2 from preset 2 to zoom in: saved, it acts at once.
    orka6300::CKeyboardConfig* map = GetConfigManager()->GetKeyboardConfig();
    ASSERT_TRUE(map->SetKey(6, 6));
    ASSERT_TRUE(map->Save());
    PreviewSim::Reset();
    press(window, Qt::Key_2);
    EXPECT_TRUE(sent({{11, 0}, {11, 1}}));
    EXPECT_TRUE(EngineCalls("PtzPreset").empty());
    EXPECT_TRUE(map->RestoreDefault());

    // Typed into a text field, and keys of no function: not taken.
    PreviewSim::Reset();
    m_page->activateWindow(); // offscreen, a notice takes the activation
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_page.get()));
    field->setFocus();
    QSignalSpy typed(field, &QLineEdit::textEdited);
    press(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(typed.count(), 1);
    window->setFocus();
    press(window, Qt::Key_A);
    press(window, Qt::Key_Print); // Print Screen acts on the application's own call
    EXPECT_TRUE(PtzCommands().empty());
    EXPECT_TRUE(EngineCalls("Snapshot").empty());

    ASSERT_TRUE(assembly::WaitFor([&] {
        return window->GetLiveViewMenuMgr()->GetAction(CLiveViewMenuMgr::LIVEVIEW_ACTION_SNAPSHOT)->isEnabled();
    }));
    ASSERT_TRUE(CPublicClientController::Instance()->InputPCPrintScreen());
    EXPECT_EQ(EngineCalls("Snapshot").size(), 1u);
    qApp->removeEventFilter(&hook);
}

// A PTZ key held on a window steers that window's camera, and that camera
// stops however the key ends: the arrow released with Ctrl still held or
// after it, another window selected meanwhile, or the client left for a
// window of its own. The other window's camera never moves.
TEST_F(MainViewPageTest, HeldPtzKeyStopsTheCameraItStarted)
{
    const int first = RecorderCamera(1);
    const int second = RecorderCamera(2);
    ASSERT_NO_FATAL_FAILURE(PreviewWithPanel(first));
    PressRow(CameraRow(second));
    DropOn(1);
    ASSERT_TRUE(Previews(1, second));
    CStreamPlayWindow* one = m_page->GetWindow(0);
    CStreamPlayWindow* two = m_page->GetWindow(1);
    QWidget elsewhere;
    elsewhere.resize(120, 80);
    CKeyHook hook;
    qApp->installEventFilter(&hook);
    const auto release = [](QWidget* at, int key, Qt::KeyboardModifiers modifiers) {
        SendKey(at, QEvent::KeyRelease, key, modifiers, 0);
    };
    const auto select = [](QWidget* window) { QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(30, 30)); };
    const std::vector<std::pair<const char*, std::function<void()>>> endings = {
        {"the arrow released with Ctrl held",
         [&] {
             release(one, Qt::Key_Right, Qt::ControlModifier);
             release(one, Qt::Key_Control, Qt::ControlModifier);
         }},
        {"Ctrl released before the arrow",
         [&] {
             release(one, Qt::Key_Control, Qt::ControlModifier);
             release(one, Qt::Key_Right, Qt::NoModifier);
         }},
        {"another window selected, then the arrow released",
         [&] {
             select(two);
             release(two, Qt::Key_Right, Qt::ControlModifier);
             release(two, Qt::Key_Control, Qt::ControlModifier);
         }},
        {"another window selected, then Ctrl released first",
         [&] {
             select(two);
             release(two, Qt::Key_Control, Qt::ControlModifier);
             release(two, Qt::Key_Right, Qt::NoModifier);
         }},
        {"the client left for another window",
         [&] {
             elsewhere.show();
             elsewhere.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
             release(&elsewhere, Qt::Key_Right, Qt::ControlModifier);
         }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        elsewhere.hide();
        m_page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_page.get()));
        select(one);
        ASSERT_TRUE(WaitForPanelSteering(m_page->GetPtzPanel(), one, Camera(first)));
        PreviewSim::Reset();
        SendKey(one, QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, 0);
        SendKey(one, QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier, 0);
        EXPECT_TRUE(assembly::WaitFor([] { return Motion(1) == VEX_PTZ_PAN_RIGHT; }));
        end();
        EXPECT_TRUE(assembly::WaitFor([] { return Motion(1) == 0; })) << "the camera the key started keeps moving";
        EXPECT_EQ(Motion(2), 0u);
        EXPECT_EQ(PtzCommands(), (std::vector<std::pair<long long, long long>>{{24, 0}, {24, 1}}));
        // A head left moving would steer the next case.
        VEX_PtzControl(Camera(first)->GetLoginID(), 1, VEX_PTZ_PAN_RIGHT, 1, 1);
        VEX_PtzControl(Camera(second)->GetLoginID(), 2, VEX_PTZ_PAN_RIGHT, 1, 1);
    }
    qApp->removeEventFilter(&hook);
}

// A key held for 2 s, repeated as the X server repeats it (pairs of release
// and press with one time stamp each, only the first flagged a repeat by
// Qt): the camera starts once, stops at the key's last release and the log
// has one row; a held preset key calls the preset once.
TEST_F(MainViewPageTest, HeldKeyActsAndLogsOnce)
{
    const int camera = RecorderCamera(1);
    ASSERT_NO_FATAL_FAILURE(PreviewWithPanel(camera));
    m_page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_page.get()));
    CKeyHook hook;
    qApp->installEventFilter(&hook);
    CStreamPlayWindow* window = m_page->GetWindow(0);
    ulong time = 100000;
    const auto hold = [&](int key) {
        SendKey(window, QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, time);
        SendKey(window, QEvent::KeyPress, key, Qt::ControlModifier, time += 20);
        time += 660;
        for (int i = 0; i < 34; ++i, time += 40) {
            SendKey(window, QEvent::KeyRelease, key, Qt::ControlModifier, time, i == 0);
            SendKey(window, QEvent::KeyPress, key, Qt::ControlModifier, time, i == 0);
            RunEvents(40);
        }
        SendKey(window, QEvent::KeyRelease, key, Qt::ControlModifier, time += 10);
        SendKey(window, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, time += 10);
        time += 1000;
    };
    PreviewSim::Reset();
    const int logs = PtzLogs(camera);
    hold(Qt::Key_Right);
    EXPECT_TRUE(assembly::WaitFor([] { return Motion(1) == 0; }));
    EXPECT_EQ(PtzCommands(), (std::vector<std::pair<long long, long long>>{{24, 0}, {24, 1}}));
    EXPECT_EQ(PtzLogs(camera), logs + 1);

    ASSERT_TRUE(VEX_PtzPreset(Camera(camera)->GetLoginID(), 1, VEX_PTZ_SET_PRESET, 1));
    hold(Qt::Key_1);
    EXPECT_EQ(EngineCalls("PtzPreset").size(), 1u);
    EXPECT_EQ(PtzLogs(camera), logs + 2);
    VEX_PtzControl(Camera(camera)->GetLoginID(), 1, VEX_PTZ_PAN_RIGHT, 1, 1);
    qApp->removeEventFilter(&hook);
}

// With the client's own style set-up, the empty windows of a 2x2 split are
// seen: each drawn with a border against the grid and its dark picture area,
// and the selected one framed in a colour of its own, which moves with a click.
TEST_F(MainViewPageTest, EmptyWindowsShowTheirBordersAndTheSelectedFrame)
{
    clientlook::StyleScope style;
    RunEvents(50);
    ASSERT_EQ(ShownWindows(), 4);
    auto edges = [&](int index) {
        const QImage shot = m_page->grab().toImage();
        CStreamPlayWindow* window = m_page->GetWindow(index);
        const QRect r(window->mapTo(m_page.get(), QPoint(0, 0)), window->size());
        const QPoint c = r.center();
        // The middle of each side, with the picture area two pixels inside.
        const std::vector<std::pair<QPoint, QPoint>> sides = {{{c.x(), r.top()}, {c.x(), r.top() + 2}},
                                                              {{c.x(), r.bottom()}, {c.x(), r.bottom() - 2}},
                                                              {{r.left(), c.y()}, {r.left() + 2, c.y()}},
                                                              {{r.right(), c.y()}, {r.right() - 2, c.y()}}};
        std::vector<std::pair<QRgb, QRgb>> colours;
        for (const auto& side : sides)
            colours.emplace_back(shot.pixel(side.first), shot.pixel(side.second));
        return colours;
    };
    // The one-pixel gap between windows 0 and 1 shows the grid itself.
    const QImage shot = m_page->grab().toImage();
    CStreamPlayWindow* first = m_page->GetWindow(0);
    const QPoint gap = first->mapTo(m_page.get(), QPoint(first->width(), first->height() / 2));
    const QRgb grid = shot.pixel(gap);

    auto expectFramed = [&](int selected) {
        QRgb border = 0;
        QRgb frame = 0;
        for (int i = 0; i < 4; ++i)
            for (const auto& [edge, inside] : edges(i)) {
                EXPECT_NE(edge, inside) << "window " << i << ": no edge against its picture area";
                EXPECT_NE(edge, grid) << "window " << i << ": no edge against the grid";
                (i == selected ? frame : border) = edge;
            }
        for (int i = 0; i < 4; ++i)
            for (const auto& side : edges(i))
                EXPECT_EQ(side.first, i == selected ? frame : border) << "window " << i << ", one colour all round";
        EXPECT_NE(frame, border) << "the selected window has a frame of its own";
    };
    ASSERT_TRUE(m_page->GetWindow(0)->IsSelected());
    expectFramed(0);
    QTest::mouseClick(m_page->GetWindow(3), Qt::LeftButton, {}, QPoint(30, 30));
    RunEvents(50);
    expectFramed(3);
}

// In the client's look the side column shows the demo's names whole. Moved
// narrower, the tree cuts a long name in its middle, its end kept and the
// whole name in the row's tip; the width stays when the page is resized and
// comes back after a restart (through the restore file).
TEST_F(MainViewPageTest, SideColumnShowsTheNamesAndKeepsItsWidth)
{
    clientlook::StyleScope style;
    QApplication::processEvents();
    CGroupTreeView* tree = m_page->GetTree();
    QSplitter* splitter = m_page->GetSplitter();
    tree->expandAll();
    const QModelIndex first = FindRow(tree->model(), [](const QModelIndex& i) {
        return i.data().toString() == QStringLiteral("Recorder-8CH_Camera 01");
    });
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(sidecolumn::CutNames(tree).join("; ").toStdString(), "");

    sidecolumn::DragHandle(splitter, -(splitter->sizes().value(0) - 120));
    const int narrow = splitter->sizes().value(0);
    ASSERT_LT(narrow, 240) << "the handle moves the column";
    const QString shown = tree->ShownText(first);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Camera 01")) && shown.contains(QChar(0x2026))) << shown.toStdString();
    const QPoint over = tree->visualRect(first).center();
    QHelpEvent help(QEvent::ToolTip, over, tree->viewport()->mapToGlobal(over));
    QApplication::sendEvent(tree->viewport(), &help);
    EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), QStringLiteral("Recorder-8CH_Camera 01"));
    QToolTip::hideText();
    const int windows = splitter->sizes().value(1);
    m_page->resize(1500, 800);
    ASSERT_TRUE(assembly::WaitFor([&] { return splitter->sizes().value(1) > windows; }));
    EXPECT_EQ(splitter->sizes().value(0), narrow) << "a wider page widens the windows";

    sidecolumn::Restart(m_page, QSize(1200, 800));
    EXPECT_EQ(m_page->GetSplitter()->sizes().value(0), narrow);
}

// A group dragged from the tree onto a window cycles there and leaves the
// tree as open as it was (the tree closes its rows only while the drag runs).
TEST_F(MainViewPageTest, DroppedGroupLeavesTheTreeOpen)
{
    CGroupTreeView* tree = m_page->GetTree();
    tree->expandAll();
    const QModelIndex group = tree->model()->index(0, 0);
    ASSERT_GT(tree->model()->rowCount(group), 0);
    QSignalSpy closed(tree, &QTreeView::collapsed);
    const QPoint from = tree->visualRect(group).center();
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, from);
    const QPoint to = from + QPoint(0, 3 * QApplication::startDragDistance());
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, to);
    ASSERT_GT(closed.count(), 0) << "the drag ran";
    DropOn(1);
    ASSERT_TRUE(assembly::WaitFor([&] { return m_page->State().windows[1].groupID >= 0; }));
    for (int row = 0; row < tree->model()->rowCount(); ++row)
        if (tree->model()->hasChildren(tree->model()->index(row, 0))) {
            EXPECT_TRUE(tree->isExpanded(tree->model()->index(row, 0))) << row;
        }
}

// On the control panel the page's picture is one size with the other modules'.
TEST_F(MainViewPageTest, ControlPanelPictureIsTheModulesSize)
{
    const QPixmap other(QStringLiteral(":/Orka6300/ControlPanel/Images/ControlPanel/RecordSchedule.png"));
    ASSERT_FALSE(other.isNull());
    const QPixmap own = m_page->GetControlPanelIcon();
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(own.size(), other.size());
}
