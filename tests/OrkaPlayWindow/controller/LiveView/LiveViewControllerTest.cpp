// The live view controller on the demo installation (the logic layer with
// the encoding-device plug-in, the data controller, the preview engine on
// the simulated devices, offscreen): notices against the live view actions,
// the notices shown and the logs written, stream loss, rights, pictures with
// print and mail, real recordings finished beside their picture, cycle
// preview on the test clock, a zero channel's zoom, voice talk, and alarms
// reaching the play windows through the alarm-state listener.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "Base/TimeUtil.h"
#include "MediaCore/EngineControl.h"
#include "MultimediaComm/LocalFileSim.h"
#include "MultimediaComm/PlayLocalFile.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/PrintCaptureDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaPlayWindow/LiveView/LiveViewMenuMgr.h"
#include "OrkaPlayWindow/LiveViewPlugin.h"
#include "OrkaPlayWindow/State/PlayWindowRules.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindowAlarmListener.h"
#include "OrkaPlayWindow/controller/LiveView/LiveViewController.h"
#include "PreviewLogical/PreviewSim.h"
#include "UiDataController/EmailManager.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "UiDataController/Widgets/SendEmailDlg.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Config/EmailConfig.h"
#include "logical/Config/Permission.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "tests/OrkaPlayWindow/PlayWindowTestSupport.h"
#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/ClientControllerFixture.h"
#include "tests/support/FakeCamera.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/MediaWait.h"

using namespace orka6300;
using OrkaPlayWindow::CLiveViewEvent;
using UiDataController::CInformationMgr;
using Type = CLiveViewMenuMgr::LiveViewActionType;

namespace {

const char kRecorder[] = "127.0.0.11";
const unsigned short kPort = 8000;

// Cameras by id from the data controller; test cameras may be added.
class CCameraSource : public CLiveViewControllerPlugin
{
public:
    ICamera* GetCamera(int cameraID) override
    {
        auto it = m_extra.find(cameraID);
        if (it != m_extra.end())
            return it->second;
        CPublicClientController* controller = CPublicClientController::Instance();
        return controller == nullptr ? nullptr : controller->GetICameraByID(cameraID);
    }
    std::map<int, ICamera*> m_extra;
};

// A recorder channel whose device the data controller does not know.
class CUnknownDeviceCamera : public TestSupport::CFakeCamera
{
public:
    using CFakeCamera::CFakeCamera;
    int GetDeviceID() const override { return 999; }
};

QImage IconImage(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

void TestRunEvents(int ms) { TestSupport::RunEventsFor(ms); }

// The first modal dialog of that class that opens while `owner` lives is
// handed to `check`, then closed.
template <class Dialog>
void OnModal(QObject* owner, std::function<void(Dialog*)> check)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            check(dialog);
            if (dialog->isVisible())
                dialog->reject();
        }
    });
    timer->start();
}

class LiveViewControllerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The demo devices raise no alarms of their own here: the tests raise theirs.
        ASSERT_TRUE(assembly::SilenceDemoAlarms());
        // Before the stores open: a test may plan a volume that refuses.
        testsupport::InstallFaultVfs();
        s_session = new CClientControllerSession;
        s_session->Start();
        ASSERT_TRUE(::GetConfigManager()->GetSystemConfig()->SetVideoSavedPath(assembly::ProgramDir() + "video/"));
        // Every notice goes to the notice window, where the tests read it.
        CInformationMgr::Instance();
        ASSERT_NE(EnsureClientUser("lv-super", "Super.Pass1", 0), nullptr);
        ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() == 11; }, 10000));
        s_session->m_controller->StartListenAlarm();
    }
    static void TearDownTestSuite()
    {
        s_session->Stop();
        delete s_session;
        s_session = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(Users()->Login("lv-super", "Super.Pass1"));
        PreviewSim::Reset();
        m_window.resize(352, 288);
        m_window.show();
        m_menu = new CLiveViewMenuMgr(&m_window);
        m_menu->BuildMenu({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
        m_controller = new CLiveViewController(&m_window, &m_window, m_menu, &m_source);
        ClearEvents();
    }
    void TearDown() override
    {
        delete m_controller;
        PreviewSim::WaitNotices();
        QCoreApplication::processEvents();
        PreviewSim::Reset();
    }

    static CUserConfig* Users() { return ::GetConfigManager()->GetUserConfig(); }

    // The id of the recorder's camera on that channel (256: its zero channel).
    static int RecorderCamera(int channelNo) { return PlayWindowTest::RecorderCamera(channelNo); }
    ICamera* Camera(int id) { return m_source.GetCamera(id); }
    QString Name(int id) { return QString::fromStdString(Camera(id)->GetName()); }
    OrkaGUIToolkit::CAction* Action(Type type) { return m_menu->GetAction(type); }

    // Hands a notice to the controller as the engine would, and lets it be handled.
    void Inject(int state, int value1 = 0, int value2 = 0, const std::string& text = std::string())
    {
        PreviewLogical::PreviewStateInfo info;
        info.state = state;
        ICamera* camera = m_controller->GetPreviewCamera();
        info.cameraID = camera == nullptr ? 0u : static_cast<unsigned>(camera->GetID());
        info.text = text;
        info.value1 = value1;
        info.value2 = value2;
        PreviewSim::InjectNotice(*m_controller->GetPreviewEngine(), info);
        PreviewSim::WaitNotices();
        QCoreApplication::processEvents();
    }
    bool StartAndWaitForActions(int cameraID, int streamType = 1)
    {
        return m_controller->StartPreview(cameraID, streamType) &&
               assembly::WaitFor([this] { return Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_SNAPSHOT)->isEnabled(); });
    }
    bool WaitForPictures()
    {
        return assembly::WaitFor([this] { return PreviewSim::FramesDecoded(*m_controller->GetPreviewEngine()) > 3; },
                                 10000);
    }

    static void ClearEvents() { m_eventsSeen = CInformationMgr::Instance()->GetEvents().size(); }
    // The client events since the last ClearEvents.
    static QStringList NewEvents() { return CInformationMgr::Instance()->GetEvents().mid(m_eventsSeen); }
    static QString Notice()
    {
        UiDataController::CNoticeWidget* notice = CInformationMgr::Instance()->GetNoticeWidget();
        return notice == nullptr ? QString() : notice->GetText();
    }
    static int Count(const std::string& table, const std::string& where)
    {
        GetLocalDataHolder()->GetLocalLog()->Flush();
        return std::atoi(assembly::QueryLocal("SELECT COUNT(*) FROM " + table + " WHERE " + where).c_str());
    }
    static int Logs(int type, int elementID)
    {
        return Count("OperationLog",
                     "LogType = " + std::to_string(type) + " AND ElementID = " + std::to_string(elementID));
    }

    static CClientControllerSession* s_session;
    static int m_eventsSeen;
    QWidget m_window;
    CCameraSource m_source;
    CLiveViewMenuMgr* m_menu = nullptr;
    CLiveViewController* m_controller = nullptr;
};

CClientControllerSession* LiveViewControllerTest::s_session = nullptr;
int LiveViewControllerTest::m_eventsSeen = 0;

const Type kAll[] = {
    CLiveViewMenuMgr::LIVEVIEW_ACTION_PREVIEW,        CLiveViewMenuMgr::LIVEVIEW_ACTION_SNAPSHOT,
    CLiveViewMenuMgr::LIVEVIEW_ACTION_PRINT_SNAPSHOT, CLiveViewMenuMgr::LIVEVIEW_ACTION_EMAIL_SNAPSHOT,
    CLiveViewMenuMgr::LIVEVIEW_ACTION_RECORD,         CLiveViewMenuMgr::LIVEVIEW_ACTION_WINDOW_PTZ,
    CLiveViewMenuMgr::LIVEVIEW_ACTION_ZOOM,           CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK,
    CLiveViewMenuMgr::LIVEVIEW_ACTION_TALK,           CLiveViewMenuMgr::LIVEVIEW_ACTION_SOUND,
    CLiveViewMenuMgr::LIVEVIEW_ACTION_CAMERA_STATE,   CLiveViewMenuMgr::LIVEVIEW_ACTION_CAMERA_CONFIGURE,
    CLiveViewMenuMgr::LIVEVIEW_ACTION_SYNC_TIME};

std::set<int> EnabledActions(CLiveViewMenuMgr* menu)
{
    std::set<int> enabled;
    for (Type type : kAll)
        if (menu->GetAction(type)->isEnabled())
            enabled.insert(type);
    return enabled;
}

// The engine's notices against the live view actions and what the operator
// sees: a table of notices for one camera, then a zero channel and a camera
// whose device fails the talk test.
TEST_F(LiveViewControllerTest, NoticesAgainstTheActionsAndWhatIsShown)
{
    // A controller made over a menu leaves only preview and zoom enabled.
    for (Type type : kAll)
        Action(type)->setEnabled(true);
    delete m_controller;
    m_controller = new CLiveViewController(&m_window, &m_window, m_menu, &m_source);
    EXPECT_EQ(EnabledActions(m_menu), (std::set<int>{1, 7}));
    const int camera = RecorderCamera(1);
    ASSERT_TRUE(StartAndWaitForActions(camera));
    EXPECT_EQ(EnabledActions(m_menu), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_TRUE(Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_TALK)->isVisible());
    EXPECT_EQ(Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_TALK)->text(), "Start Talking");
    const QString name = Name(camera);
    const QString toolbar = ":/Orka6300/Toolbar/Images/Public/Control/Toolbar/";
    const QString volume = ":/Orka6300/Volume/Images/Public/Control/Volume/";

    struct Row
    {
        int state, value1, value2;
        std::function<void()> check;
    };
    const std::vector<Row> rows = {
        {9, 0, 0,
         [&] {
             EXPECT_EQ(Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_SOUND)->text(), "Close Sound");
             EXPECT_EQ(IconImage(Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_SOUND)->icon()),
                       IconImage(QIcon(volume + "OpenSound.png")));
         }},
        {10, 0, 0, [&] { EXPECT_EQ(Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_SOUND)->text(), "Open Sound"); }},
        {5, 0, 0,
         [&] {
             EXPECT_EQ(Notice(), "The disk free space is not enough for recording.");
             EXPECT_EQ(NewEvents(), QStringList{Notice()}) << "a refused recording stays in the event list";
         }},
        {7, 2, 1005,
         [&] {
             ASSERT_EQ(NewEvents().size(), 1);
             EXPECT_TRUE(NewEvents()[0].startsWith(name + " Get stream failed, begin reconnect.\n"));
             EXPECT_EQ(NewEvents()[0], Notice());
             EXPECT_TRUE(m_controller->GetBlockFlag());
         }},
        {6, 0, 0,
         [&] {
             EXPECT_EQ(NewEvents(), QStringList{name + "Reconnect successful."});
             EXPECT_FALSE(m_controller->GetBlockFlag());
         }},
        {6, 0, 0, [&] { EXPECT_TRUE(NewEvents().isEmpty()) << "no reconnect was pending"; }},
        {11, 0, 0, [&] { EXPECT_TRUE(NewEvents().isEmpty()); }},
        {8, 1, 7, [&] { EXPECT_TRUE(m_controller->GetBlockFlag()); }},
        {12, 0, 0, [&] { EXPECT_TRUE(m_controller->GetBlockFlag()) << "a code no engine sends changes nothing"; }},
        {13, 0, 0, [&] { EXPECT_TRUE(NewEvents().isEmpty()); }},
        {2, 0, 0,
         [&] {
             EXPECT_EQ(Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_RECORD)->text(), "Start Recording")
                 << "the record action follows the engine, which is not recording";
         }},
    };
    for (const Row& row : rows) {
        ClearEvents();
        Inject(row.state, row.value1, row.value2);
        SCOPED_TRACE(row.state);
        row.check();
    }

    // Real recording: the action follows notice 2 and 3.
    ASSERT_TRUE(WaitForPictures());
    ASSERT_TRUE(m_controller->StartRecord());
    ASSERT_TRUE(assembly::WaitFor(
        [&] { return Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_RECORD)->text() == "Stop Recording"; }));
    EXPECT_EQ(IconImage(Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_RECORD)->icon()),
              IconImage(QIcon(toolbar + "Recording.png")));
    m_menu->SetWindowPtzState(true);
    m_menu->SetZoomState(true);

    // Stopped: everything off and reset, the recording finished too.
    m_controller->StopPreview();
    ASSERT_TRUE(assembly::WaitFor([&] { return EnabledActions(m_menu).empty(); }));
    EXPECT_EQ(Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_RECORD)->text(), "Start Recording");
    EXPECT_EQ(Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_WINDOW_PTZ)->text(), "Open Window PTZ Control");
    EXPECT_EQ(Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_ZOOM)->text(), "Open Zoom");
    EXPECT_EQ(Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_SOUND)->text(), "Open Sound");
    EXPECT_FALSE(m_controller->IsRecord());

    // A zero channel: no PTZ, playback, sound or camera state; main stream only.
    const int zero = RecorderCamera(VEX_START_ZERO_CHAN);
    ASSERT_NE(zero, -1);
    MediaCore::Control::Reset();
    ASSERT_TRUE(StartAndWaitForActions(zero, 1));
    EXPECT_EQ(EnabledActions(m_menu), (std::set<int>{1, 2, 3, 4, 5, 7, 9, 12, 13}));
    const std::vector<MediaCore::Control::Call> calls = MediaCore::Control::CallLog(PreviewSim::kEngine);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().function, "StartPreview");
    EXPECT_EQ(calls.front().arg, 0) << "a zero channel starts on its main stream";
    m_controller->StopPreview();
    ASSERT_TRUE(assembly::WaitFor([&] { return EnabledActions(m_menu).empty(); }));

    // A device that fails the talk test never shows "Start Talking".
    CUnknownDeviceCamera stranger(900, Camera(camera)->GetLoginID(), 3);
    m_source.m_extra[900] = &stranger;
    ASSERT_TRUE(StartAndWaitForActions(900));
    EXPECT_FALSE(Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_TALK)->isVisible());
    m_controller->StopPreview();
    ASSERT_TRUE(assembly::WaitFor([&] { return EnabledActions(m_menu).empty(); }));
    m_source.m_extra.clear();
}

// Notices 7, 7, 8, 7 show two messages; after 1 the next 7 shows again. A
// real loss (the stream cut, then back) shows its first 7, each retry, and
// "Reconnect successful." although the notices arrive through the queue.
TEST_F(LiveViewControllerTest, AStreamLossShowsOneMessageForEachNewNoticeAndTheReconnect)
{
    const int camera = RecorderCamera(2);
    ASSERT_TRUE(StartAndWaitForActions(camera));
    const QString failed = Name(camera) + " Get stream failed, begin reconnect.";
    auto failures = [&] { return NewEvents().filter(failed).size(); };
    for (int state : {7, 7, 8, 7})
        Inject(state, 2, 1005);
    EXPECT_EQ(failures(), 2);
    Inject(1);
    Inject(7, 2, 1005);
    EXPECT_EQ(failures(), 3);
    Inject(6);
    ASSERT_TRUE(StartAndWaitForActions(camera));

    ClearEvents();
    // Short, but long enough for an instrumented build's or a busy machine's
    // new stream to bring its first picture before the next retry.
    PreviewSim::SetReconnectTiming(TestSupport::ScaledMs(300), TestSupport::ScaledMs(400));
    ASSERT_TRUE(WaitForPictures());
    ASSERT_TRUE(VexSim::CutStream(kRecorder, kPort, 2, 1, 0));
    ASSERT_TRUE(assembly::WaitFor([&] { return failures() >= 1; }, 10000));
    EXPECT_TRUE(m_controller->GetBlockFlag());
    ASSERT_TRUE(assembly::WaitFor([&] { return NewEvents().contains(Name(camera) + "Reconnect successful."); }, 10000))
        << NewEvents().join(" | ").toStdString();
    EXPECT_FALSE(m_controller->GetBlockFlag());
    EXPECT_GE(failures(), 2) << "the first 7 and the retry that reconnected";
}

// The preview right is checked where the preview starts; refusals and
// engine failures show their notice and write no log.
TEST_F(LiveViewControllerTest, PreviewRightsFailuresAndLogs)
{
    const int allowed = RecorderCamera(3);
    const int refused = RecorderCamera(4);
    CUser* viewer = EnsureClientUser("lv-viewer", "Viewer.Pass1", 2);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->SetPermissions({{Permission::Preview, allowed, -1, ""}}));
    ASSERT_TRUE(Users()->Login("lv-viewer", "Viewer.Pass1"));

    EXPECT_FALSE(m_controller->RegisterDrawFun([](long, QPainter*, long) {}, 0)) << "before any preview";
    const int started = Logs(CLiveViewController::LogPreviewStarted, refused);
    EXPECT_FALSE(m_controller->StartPreview(refused, 1));
    EXPECT_EQ(NewEvents(), QStringList{Name(refused) + " No preview privilege."});
    EXPECT_FALSE(m_controller->IsPreview());
    EXPECT_EQ(Logs(CLiveViewController::LogPreviewStarted, refused), started);
    EXPECT_FALSE(m_controller->StartPreview(123456, 1)) << "an unknown camera";

    const int before = Logs(CLiveViewController::LogPreviewStarted, allowed);
    ASSERT_TRUE(m_controller->StartPreview(allowed, 1));
    EXPECT_EQ(m_controller->GetPreviewCamera(), Camera(allowed));
    EXPECT_TRUE(m_controller->RegisterDrawFun([](long, QPainter*, long) {}, 0));
    EXPECT_EQ(Logs(CLiveViewController::LogPreviewStarted, allowed), before + 1);
    const int stopped = Logs(CLiveViewController::LogPreviewStopped, allowed);
    m_controller->StopPreview();
    EXPECT_EQ(Logs(CLiveViewController::LogPreviewStopped, allowed), stopped + 1);
    EXPECT_EQ(m_controller->GetPreviewCamera(), nullptr);
    m_controller->StopPreview();
    EXPECT_EQ(Logs(CLiveViewController::LogPreviewStopped, allowed), stopped + 1) << "nothing to stop";

    ASSERT_TRUE(Users()->Login("lv-super", "Super.Pass1"));
    ClearEvents();
    MediaCore::Control::FailNext(PreviewSim::kEngine, "StartPreview", 1, 2, 1);
    EXPECT_FALSE(m_controller->StartPreview(allowed, 1));
    ASSERT_EQ(NewEvents().size(), 1);
    EXPECT_TRUE(NewEvents()[0].startsWith(Name(allowed) + " starts preview failed.\n"));
    EXPECT_EQ(Logs(CLiveViewController::LogPreviewStarted, allowed), before + 1);

    // The other rights are the data controller's to tell.
    ASSERT_TRUE(viewer->SetPermissions({{Permission::Preview, allowed, -1, ""}}));
    ASSERT_TRUE(Users()->Login("lv-viewer", "Viewer.Pass1"));
    ASSERT_TRUE(m_controller->StartPreview(allowed, 1));
    ClearEvents();
    EXPECT_FALSE(m_controller->StartRecord());
    EXPECT_FALSE(m_controller->Snapshot());
    EXPECT_FALSE(m_controller->ToggleVoiceTalk());
    EXPECT_EQ(NewEvents().size(), 0);
    EXPECT_FALSE(Notice().isEmpty());
    EXPECT_FALSE(m_controller->IsRecord());
}

// A snapshot shows its notice with the picture, writes log 204 and enters
// the picture index; print and mail use that picture, the mail asking for
// the e-mail settings while they are empty.
TEST_F(LiveViewControllerTest, PicturesArePrintedAndMailed)
{
    const int camera = RecorderCamera(5);
    EXPECT_FALSE(m_controller->Snapshot()) << "nothing previewed";
    ASSERT_TRUE(StartAndWaitForActions(camera));
    ASSERT_TRUE(WaitForPictures());
    const int logged = Logs(CLiveViewController::LogSnapshot, camera);
    ASSERT_TRUE(m_controller->Snapshot());
    const std::string path = m_controller->GetPreviewEngine()->GetLastSnapshotPath();
    EXPECT_EQ(Notice(), QString::fromStdString(path));
    EXPECT_FALSE(CInformationMgr::Instance()->GetNoticeWidget()->GetPicture().isNull());
    EXPECT_EQ(Logs(CLiveViewController::LogSnapshot, camera), logged + 1);
    EXPECT_EQ(Count("PictureFile",
                    "FilePath = '" + path + "' AND CameraID = " + std::to_string(camera) + " AND FileSize > 0"),
              1);

    bool printed = false;
    OnModal<OrkaGUIToolkit::CPrintCaptureDialog>(&m_window, [&](OrkaGUIToolkit::CPrintCaptureDialog* dialog) {
        printed = true;
        EXPECT_EQ(dialog->GetName(), Name(camera));
        EXPECT_TRUE(
            QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(dialog->GetTime()).hasMatch());
        EXPECT_FALSE(dialog->GetPage().isNull());
        EXPECT_NE(dialog->GetPixmapPath().toStdString(), path) << "a snapshot of its own";
    });
    ASSERT_TRUE(m_controller->PrintSnapshot());
    EXPECT_TRUE(printed);

    // An empty e-mail configuration: asked first; no means no mail.
    CEmailConfig* email = ::GetConfigManager()->GetEmailConfig();
    ASSERT_TRUE(email->SetSMTPAddr(""));
    {
        OrkaGUIToolkit::CWarningDlgScript no({0});
        EXPECT_FALSE(m_controller->EmailSnapshot());
        ASSERT_EQ(no.Asked().size(), 1);
        EXPECT_EQ(no.Asked()[0], qMakePair(QString("Information"), QString("Do you want to configure email?")));
    }
    QSignalSpy settings(s_session->m_controller, &CPublicClientController::SignalShowEmailConfig);
    const int queued = UiDataController::CEmailManager::Instance()->GetModel()->rowCount();
    bool mailed = false;
    OnModal<UiDataController::CSendEmailDlg>(&m_window, [&](UiDataController::CSendEmailDlg* dialog) {
        mailed = true;
        EXPECT_EQ(dialog->GetSubjectEdit()->text(), "Email Snapshot");
        EXPECT_TRUE(
            dialog->GetBodyEdit()->toPlainText().startsWith("Camera Name: " + Name(camera) + "\nCreate Time: "));
        ASSERT_EQ(dialog->GetAttachmentList()->count(), 1);
        EXPECT_TRUE(dialog->GetAttachmentList()->item(0)->toolTip().endsWith(".jpg"));
        EXPECT_FALSE(dialog->GetPreview().isNull());
        dialog->GetConfirmBtn()->click();
    });
    {
        OrkaGUIToolkit::CWarningDlgScript yes({1});
        ASSERT_TRUE(m_controller->EmailSnapshot());
    }
    EXPECT_TRUE(mailed);
    EXPECT_EQ(settings.count(), 1);
    ASSERT_TRUE(assembly::WaitFor(
        [&] { return UiDataController::CEmailManager::Instance()->GetModel()->rowCount() == queued + 1; }));

    // Configured: no question.
    ASSERT_TRUE(email->SetSMTPAddr("smtp.example.test"));
    ASSERT_TRUE(email->SetEmailTo("guard@example.test"));
    OnModal<UiDataController::CSendEmailDlg>(&m_window, [](UiDataController::CSendEmailDlg*) {});
    OrkaGUIToolkit::CWarningDlgScript none({});
    ASSERT_TRUE(m_controller->EmailSnapshot());
    EXPECT_TRUE(none.Asked().isEmpty());
    ASSERT_TRUE(email->SetSMTPAddr(""));

    // Without the right to send mail nothing opens.
    CUser* viewer = EnsureClientUser("lv-mailless", "Viewer.Pass1", 2);
    ASSERT_TRUE(
        viewer->SetPermissions({{Permission::Preview, camera, -1, ""}, {Permission::Snapshot, camera, -1, ""}}));
    ASSERT_TRUE(Users()->Login("lv-mailless", "Viewer.Pass1"));
    EXPECT_FALSE(m_controller->EmailSnapshot());
}

// A real recording, stopped, is renamed with its span and gets its picture
// beside it, logs 205 and 206 and its clip row, and plays in the local-file
// player. A file the player cannot open keeps its name; a taken name gets a
// counter and the file there stays.
// A picture the index of local files refuses (a read-only store) is on
// disk but not listed: it is told with the cause, not as saved.
TEST_F(LiveViewControllerTest, APictureTheIndexRefusesIsToldWithTheCauseNotAsSaved)
{
    const int camera = RecorderCamera(5);
    ASSERT_TRUE(StartAndWaitForActions(camera));
    ASSERT_TRUE(WaitForPictures());
    const std::string mine = "CameraID = " + std::to_string(camera);
    const int rows = Count("PictureFile", mine);
    std::string path;
    {
        testsupport::CRefusingVolume volume(assembly::ProgramDir() + "Local", ZUT_FAULT_READ_ONLY);
        volume.Add(assembly::ProgramDir() + "Local-wal", ZUT_FAULT_READ_ONLY);
        EXPECT_FALSE(m_controller->Snapshot());
        path = m_controller->GetPreviewEngine()->GetLastSnapshotPath();
    }
    const QString told = Notice();
    EXPECT_TRUE(told.startsWith(QString::fromStdString(path) + " is saved but not listed in the local files"))
        << told.toStdString();
    EXPECT_TRUE(told.contains("Its folder is on a read-only volume.")) << told.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
    EXPECT_EQ(Count("PictureFile", mine), rows);

    // Email Snapshot with the index refusing: the saved picture is told as
    // not listed and goes with the mail, the one picture of this try.
    CEmailConfig* email = ::GetConfigManager()->GetEmailConfig();
    ASSERT_TRUE(email->SetSMTPAddr("smtp.example.test"));
    const QDir pictures = QFileInfo(QString::fromStdString(path)).dir();
    const int files = pictures.entryList(QDir::Files).size();
    QString attached;
    OnModal<UiDataController::CSendEmailDlg>(&m_window, [&](UiDataController::CSendEmailDlg* dialog) {
        if (dialog->GetAttachmentList()->count() == 1)
            attached = dialog->GetAttachmentList()->item(0)->toolTip();
    });
    {
        testsupport::CRefusingVolume volume(assembly::ProgramDir() + "Local", ZUT_FAULT_READ_ONLY);
        volume.Add(assembly::ProgramDir() + "Local-wal", ZUT_FAULT_READ_ONLY);
        EXPECT_TRUE(m_controller->EmailSnapshot());
        path = m_controller->GetPreviewEngine()->GetLastSnapshotPath();
    }
    ASSERT_TRUE(email->SetSMTPAddr(""));
    EXPECT_TRUE(attached.endsWith(QFileInfo(QString::fromStdString(path)).fileName())) << attached.toStdString();
    EXPECT_EQ(pictures.entryList(QDir::Files).size(), files + 1);
    EXPECT_EQ(Count("PictureFile", mine), rows);
}

TEST_F(LiveViewControllerTest, RecordFilesAreFinishedBesideTheirPicture)
{
    const int camera = RecorderCamera(6);
    ASSERT_TRUE(StartAndWaitForActions(camera));
    ASSERT_TRUE(WaitForPictures());
    const int started = Logs(CLiveViewController::LogRecordStarted, camera);
    const int stopped = Logs(CLiveViewController::LogRecordStopped, camera);
    ASSERT_TRUE(m_controller->StartRecord());
    TestRunEvents(2500);
    ASSERT_TRUE(m_controller->StopRecord());
    ASSERT_TRUE(assembly::WaitFor([&] { return NewEvents().filter(".mp4").size() == 1; }, 10000));
    const QString finished = NewEvents().filter(".mp4").first();
    EXPECT_EQ(Notice(), finished);
    const QFileInfo info(finished);
    const QRegularExpression name(QString("^%1_(\\d{14})_(\\d{14})_\\d{14}\\.mp4$").arg(camera));
    const QRegularExpressionMatch match = name.match(info.fileName());
    ASSERT_TRUE(match.hasMatch()) << finished.toStdString();
    EXPECT_LE(match.captured(1), match.captured(2));
    const QString picture = info.path() + "/" + info.completeBaseName() + ".jpg";
    EXPECT_FALSE(QImage(picture).isNull());
    EXPECT_EQ(QDir(info.path()).entryList({QString("%1_*.mp4").arg(camera)}).size(), 1) << "the old name is gone";
    EXPECT_EQ(Logs(CLiveViewController::LogRecordStarted, camera), started + 1);
    EXPECT_EQ(Logs(CLiveViewController::LogRecordStopped, camera), stopped + 1);
    EXPECT_EQ(Count("VideoFile", "FilePath = '" + finished.toStdString() + "' AND PicturePath = '" +
                                     picture.toStdString() +
                                     "' AND FileSize > 0 AND CameraID = " + std::to_string(camera)),
              1);
    {
        QWidget screen;
        screen.resize(320, 240);
        screen.show();
        MultimediaComm::CPlayLocalFile player;
        ASSERT_TRUE(player.StartPlay(finished.toStdString(), screen.winId()));
        EXPECT_TRUE(assembly::WaitFor([&] { return LocalFileSim::PicturesShown(player) > 5; }, 10000));
        player.StopPlay();
    }

    // A file the player cannot open stays as it is.
    const QString junk = info.path() + QString("/%1_20200101000000.mp4").arg(camera);
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a recording");
    }
    ClearEvents();
    Inject(4, 0, 0, junk.toStdString());
    EXPECT_TRUE(QFile::exists(junk));
    EXPECT_TRUE(NewEvents().isEmpty());
    EXPECT_EQ(Logs(CLiveViewController::LogRecordStopped, camera), stopped + 1);

    // The new name is taken: a counter, and the file there is left alone.
    const QString copy = info.path() + QString("/%1_20200102000000.mp4").arg(camera);
    ASSERT_TRUE(QFile::copy(finished, copy));
    const std::string begin = match.captured(1).toStdString();
    const std::string end = match.captured(2).toStdString();
    const OrkaPlayWindow::FinishedRecordNames wanted =
        OrkaPlayWindow::FinishedRecordNamesFor(copy.toStdString(), begin, end, nullptr);
    {
        QFile occupant(QString::fromStdString(wanted.video));
        ASSERT_TRUE(occupant.open(QIODevice::WriteOnly));
        occupant.write("keep");
    }
    Inject(4, 0, 0, copy.toStdString());
    const QString counted = QString::fromStdString(wanted.video).replace(".mp4", "-2.mp4");
    EXPECT_TRUE(QFile::exists(counted));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(wanted.picture).replace(".jpg", "-2.jpg")));
    EXPECT_FALSE(QFile::exists(copy));
    QFile occupant(QString::fromStdString(wanted.video));
    ASSERT_TRUE(occupant.open(QIODevice::ReadOnly));
    EXPECT_EQ(occupant.readAll(), "keep");
    EXPECT_EQ(Logs(CLiveViewController::LogRecordStopped, camera), stopped + 2);
}

// A recording the volume's room ends early is told once, naming the clip
// and why, not as a plain saved clip; the clip's picture, which the full
// volume refuses, is no empty file.
TEST_F(LiveViewControllerTest, ARecordingTheVolumeCutsShortIsToldOnceWithItsClip)
{
    const int camera = RecorderCamera(7);
    ASSERT_TRUE(StartAndWaitForActions(camera));
    ASSERT_TRUE(WaitForPictures());
    const QString folder = QString::fromStdString(assembly::ProgramDir() + "video");
    const QStringList mine{QString("%1_*").arg(camera)};
    ASSERT_TRUE(m_controller->StartRecord());
    ASSERT_TRUE(assembly::WaitFor([&] { return !QDir(folder).entryList(mine, QDir::Files).isEmpty(); }, 10000));
    ClearEvents();
    {
        testsupport::CRefusingVolume full(folder.toStdString(), ZUT_FAULT_FULL, 0);
        ASSERT_TRUE(assembly::WaitFor([&] { return !NewEvents().isEmpty(); }, 15000));
        PreviewSim::WaitNotices();
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(m_controller->GetPreviewEngine()->IsRecord());
    const QFileInfoList files = QDir(folder).entryInfoList(mine, QDir::Files);
    ASSERT_EQ(files.size(), 1) << "the clip, and no picture beside it";
    const QString clip = files.first().filePath();
    EXPECT_TRUE(clip.endsWith(".mp4")) << clip.toStdString();
    EXPECT_GT(files.first().size(), 0);
    const QString told = "The disk free space is not enough for recording. The recording " + clip +
                         " ends early: its volume has 0 bytes free. Free space on it, then record again.";
    EXPECT_EQ(NewEvents(), QStringList{told});
    EXPECT_EQ(Notice(), told);
    EXPECT_EQ(Count("VideoFile", "FilePath = '" + clip.toStdString() + "'"), 1);
    EXPECT_TRUE(QDir(folder).entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());

    // Without a clip the room is told alone, as before.
    ClearEvents();
    Inject(5, 0, 0);
    EXPECT_EQ(Notice(), "The disk free space is not enough for recording.");
}

// Cycle preview on the test clock: refused cameras are left out, the steps
// follow the period and the pause, and each change writes the group's log.
TEST_F(LiveViewControllerTest, CyclePreviewLeavesRefusedCamerasOutAndWritesGroupLogs)
{
    Base::TimeUtil::CTestClock clock(Base::TimeUtil::Now());
    const int cameras[] = {RecorderCamera(1), RecorderCamera(2), RecorderCamera(3), RecorderCamera(4)};
    const int group = Camera(cameras[0])->GetGroupID();
    ASSERT_NE(group, -1);
    CUser* viewer = EnsureClientUser("lv-cycle", "Viewer.Pass1", 2);
    ASSERT_TRUE(viewer->SetPermissions({{Permission::Preview, cameras[0], -1, ""},
                                        {Permission::Preview, cameras[1], -1, ""},
                                        {Permission::Preview, cameras[2], -1, ""}}));
    ASSERT_TRUE(Users()->Login("lv-cycle", "Viewer.Pass1"));
    auto groupLogs = [&](int type) {
        return Count("OperationLog", "LogType = " + std::to_string(type) + " AND ElementID = " + std::to_string(group) +
                                         " AND GroupName = 'Recorder-8CH'");
    };
    const int logs[] = {groupLogs(202), groupLogs(203), groupLogs(207), groupLogs(208)};
    QSignalSpy states(m_controller, &CLiveViewController::SignalUpdateCycleState);

    EXPECT_FALSE(m_controller->StartCycle({cameras[3]}, 1, 10)) << "no camera left";
    EXPECT_EQ(NewEvents(), QStringList{Name(cameras[3]) + " No preview privilege."});
    ClearEvents();
    ASSERT_TRUE(m_controller->StartCycle({cameras[0], cameras[3], cameras[1], cameras[2]}, 1, 10));
    EXPECT_EQ(NewEvents(), QStringList{Name(cameras[3]) + " No preview privilege."});
    EXPECT_EQ(m_controller->GetCycleCameras().size(), 3u);
    EXPECT_FALSE(m_controller->IsCameraInCycle(cameras[3]));
    EXPECT_TRUE(m_controller->IsCameraInCycle(cameras[1]));
    EXPECT_EQ(m_controller->GetPreviewCamera(), Camera(cameras[0]));
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states.takeFirst().at(0).value<CLiveViewController::CycleState>(), CLiveViewController::CycleRunning);
    EXPECT_EQ(groupLogs(202), logs[0] + 1);

    clock.AdvanceSeconds(10);
    ASSERT_TRUE(assembly::WaitFor([&] { return m_controller->GetPreviewCamera() == Camera(cameras[1]); }));
    EXPECT_TRUE(m_controller->ToggleCyclePause());
    EXPECT_TRUE(m_controller->IsCyclePaused());
    EXPECT_EQ(states.takeFirst().at(0).value<CLiveViewController::CycleState>(), CLiveViewController::CyclePaused);
    EXPECT_EQ(groupLogs(203), logs[1] + 1);
    clock.AdvanceSeconds(30);
    TestRunEvents(300);
    EXPECT_EQ(m_controller->GetPreviewCamera(), Camera(cameras[1]));
    EXPECT_TRUE(m_controller->ToggleCyclePause());
    EXPECT_EQ(states.takeFirst().at(0).value<CLiveViewController::CycleState>(), CLiveViewController::CycleRunning);
    EXPECT_EQ(groupLogs(208), logs[3] + 1);

    EXPECT_FALSE(m_controller->InsertCycleCamera(cameras[3], 0)) << "no right";
    EXPECT_FALSE(m_controller->TemporaryPreview(cameras[3], 1));
    EXPECT_TRUE(m_controller->TemporaryPreview(cameras[2], 1));
    EXPECT_EQ(m_controller->GetPreviewCamera(), Camera(cameras[2]));

    // Removing every camera stops the cycle with the last.
    m_controller->RemovePreviewCamera(cameras[0]);
    m_controller->RemovePreviewCamera(cameras[2]);
    EXPECT_TRUE(m_controller->IsCycle());
    m_controller->RemovePreviewCamera(cameras[1]);
    EXPECT_FALSE(m_controller->IsCycle());
    EXPECT_EQ(states.takeFirst().at(0).value<CLiveViewController::CycleState>(), CLiveViewController::CycleStopped);
    EXPECT_EQ(groupLogs(207), logs[2]) << "an empty queue names no group";

    // A preview started while a cycle runs ends the cycle first.
    ASSERT_TRUE(m_controller->StartCycle({cameras[0], cameras[1]}, 1, 10));
    states.clear();
    ASSERT_TRUE(m_controller->StartPreview(cameras[2], 1));
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states.takeFirst().at(0).value<CLiveViewController::CycleState>(), CLiveViewController::CycleStopped);
    EXPECT_EQ(groupLogs(207), logs[2] + 1);
    EXPECT_FALSE(m_controller->IsCycle());
    clock.AdvanceSeconds(20);
    TestRunEvents(300);
    EXPECT_EQ(m_controller->GetPreviewCamera(), Camera(cameras[2]));
    EXPECT_FALSE(m_controller->ToggleCyclePause()) << "not cycling";
}

// The zero channel's zoom record round-trips on the simulated recorder:
// point and state written, every other byte as the device gave it.
TEST_F(LiveViewControllerTest, ZeroChannelZoomRoundTripsOnTheRecorder)
{
    const int zero = RecorderCamera(VEX_START_ZERO_CHAN);
    const int ordinary = RecorderCamera(7);
    std::vector<unsigned char> record(76);
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<unsigned char>(0x40 + i);
    record[12] = 0; // not zoomed
    record[13] = 2; // a mode in which the state counts
    ASSERT_TRUE(VexSim::SetBlock(kRecorder, kPort, VEX_GET_ZEROCHAN_ZOOM, VEX_START_ZERO_CHAN, record));

    EXPECT_FALSE(m_controller->SetZeroChannelZoom(0.5f, 0.5f, true)) << "nothing previewed";
    ASSERT_TRUE(m_controller->StartPreview(ordinary, 1));
    EXPECT_FALSE(m_controller->IsZeroChannelZoomed());
    EXPECT_FALSE(m_controller->SetZeroChannelZoom(0.5f, 0.5f, true)) << "not a zero channel";

    ASSERT_TRUE(m_controller->StartPreview(zero, 1));
    EXPECT_FALSE(m_controller->IsZeroChannelZoomed());
    EXPECT_FALSE(m_controller->IsZeroChannelModeZero());
    ASSERT_TRUE(m_controller->SetZeroChannelZoom(0.25f, 0.75f, true));
    const std::vector<unsigned char> written =
        VexSim::GetBlock(kRecorder, kPort, VEX_GET_ZEROCHAN_ZOOM, VEX_START_ZERO_CHAN);
    ASSERT_EQ(written.size(), 76u);
    float x = 0;
    float y = 0;
    std::memcpy(&x, &written[4], 4);
    std::memcpy(&y, &written[8], 4);
    EXPECT_FLOAT_EQ(x, 0.25f);
    EXPECT_FLOAT_EQ(y, 0.75f);
    EXPECT_EQ(written[12], 1);
    for (size_t i : {0u, 1u, 2u, 3u, 13u, 14u, 50u, 75u})
        EXPECT_EQ(written[i], record[i]) << i;
    EXPECT_TRUE(m_controller->IsZeroChannelZoomed());
    ASSERT_TRUE(m_controller->SetZeroChannelZoom(0.25f, 0.75f, false));
    EXPECT_FALSE(m_controller->IsZeroChannelZoomed());

    record[13] = 0;
    ASSERT_TRUE(VexSim::SetBlock(kRecorder, kPort, VEX_GET_ZEROCHAN_ZOOM, VEX_START_ZERO_CHAN, record));
    EXPECT_TRUE(m_controller->IsZeroChannelModeZero());
    EXPECT_TRUE(m_controller->IsZeroChannelZoomed()) << "mode 0 counts as zoomed";

    VexSim::FailNext("VEX_GetDVRConfig", 1, 7);
    EXPECT_FALSE(m_controller->SetZeroChannelZoom(0.1f, 0.1f, true));
    ASSERT_TRUE(VexSim::SetBlock(kRecorder, kPort, VEX_GET_ZEROCHAN_ZOOM, VEX_START_ZERO_CHAN, {}));
}

// A voice talk with the previewed camera's device starts and shows on the
// talk action, and stops when the device drops it.
TEST_F(LiveViewControllerTest, VoiceTalkStartsAndStopsWhenTheDeviceDropsIt)
{
    const int camera = RecorderCamera(8);
    EXPECT_FALSE(m_controller->ToggleVoiceTalk()) << "nothing previewed";
    ASSERT_TRUE(StartAndWaitForActions(camera));
    QSignalSpy talk(m_controller, &CLiveViewController::SignalUpdateVoiceTalkState);
    ASSERT_TRUE(m_controller->ToggleVoiceTalk());
    EXPECT_TRUE(s_session->m_controller->IsCameraVoiceTalk(camera));
    EXPECT_EQ(VexSim::OpenVoiceTalkCount(), 1);
    ASSERT_TRUE(assembly::WaitFor([&] { return talk.count() == 1; }));
    EXPECT_TRUE(talk.takeFirst().at(0).toBool());
    EXPECT_EQ(Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_TALK)->text(), "Stop Talking");

    EXPECT_EQ(VexSim::DropVoiceTalks(kRecorder, kPort), 1);
    ASSERT_TRUE(assembly::WaitFor([&] { return talk.count() == 1; }));
    EXPECT_FALSE(talk.takeFirst().at(0).toBool());
    EXPECT_FALSE(s_session->m_controller->IsCameraVoiceTalk(camera));
    EXPECT_EQ(VexSim::OpenVoiceTalkCount(), 0);
    EXPECT_EQ(Action(CLiveViewMenuMgr::LIVEVIEW_ACTION_TALK)->text(), "Start Talking");

    // Toggled on and off by the operator; stopping the preview ends a talk too.
    ASSERT_TRUE(m_controller->ToggleVoiceTalk());
    ASSERT_TRUE(m_controller->ToggleVoiceTalk());
    EXPECT_EQ(VexSim::OpenVoiceTalkCount(), 0);
    ASSERT_TRUE(m_controller->ToggleVoiceTalk());
    m_controller->StopPreview();
    EXPECT_EQ(VexSim::OpenVoiceTalkCount(), 0);
    EXPECT_FALSE(s_session->m_controller->IsCameraVoiceTalk(camera));
}

// Alarms raised on the simulated recorder reach SignalUpdateAlarmState on
// the GUI thread with the channel of the camera they concern; the types
// not followed and a sensor alarm without a linked camera emit nothing.
TEST_F(LiveViewControllerTest, AlarmsReachThePlayWindowsWithTheirChannel)
{
    OrkaPlayWindow::CStreamPlayWindowAlarmListener& listener =
        OrkaPlayWindow::CStreamPlayWindowAlarmListener::Instance();
    struct Seen
    {
        int channel;
        int type;
        bool start;
        bool guiThread;
    };
    std::vector<Seen> seen;
    QMetaObject::Connection connection = QObject::connect(
        &listener, &OrkaPlayWindow::CStreamPlayWindowAlarmListener::SignalUpdateAlarmState,
        [&](int channel, Alarm::AlarmType type, bool start) {
            seen.push_back({channel, type, start, QThread::currentThread() == QCoreApplication::instance()->thread()});
        });
    ICamera* first = Camera(RecorderCamera(1));
    ICamera* second = Camera(RecorderCamera(2));
    Base::TimeUtil::CTestClock clock(Base::TimeUtil::Now());
    auto fire = [](int type, int channelIndex, int relatedIndex, int input) {
        VEX_ALARMINFO_V30 record;
        std::memset(&record, 0, sizeof record);
        record.dwAlarmType = type;
        record.dwAlarmInputNumber = input;
        if (channelIndex >= 0)
            record.byChannel[channelIndex] = 1;
        if (relatedIndex >= 0)
            record.byAlarmRelateChannel[relatedIndex] = 1;
        return VexSim::FireAlarm(kRecorder, kPort, VEX_COMM_ALARM_V30, &record, sizeof record);
    };

    ASSERT_EQ(fire(Alarm::MotionDetection, 0, -1, 0), 1);
    ASSERT_TRUE(assembly::WaitFor([&] { return seen.size() == 1; }, 8000));
    EXPECT_EQ(seen[0].channel, first->GetChannelID());
    EXPECT_EQ(seen[0].type, Alarm::MotionDetection);
    EXPECT_TRUE(seen[0].start);
    EXPECT_TRUE(seen[0].guiThread);
    EXPECT_TRUE(listener.IsAlarmActive(first, Alarm::MotionDetection));
    EXPECT_FALSE(listener.IsAlarmActive(second, Alarm::MotionDetection));
    EXPECT_FALSE(listener.IsAlarmActive(first, Alarm::VideoLost));

    // A sensor alarm with channel 2 linked is keyed by that camera's channel.
    ASSERT_EQ(fire(Alarm::SensorAlarm, -1, 1, 0), 1);
    ASSERT_TRUE(assembly::WaitFor([&] { return seen.size() == 2; }, 8000));
    EXPECT_EQ(seen[1].channel, second->GetChannelID());
    EXPECT_EQ(seen[1].type, Alarm::SensorAlarm);
    EXPECT_TRUE(listener.IsAlarmActive(second, Alarm::SensorAlarm));

    // Disk full and a sensor alarm without a linked camera reach the client,
    // but not the play windows.
    QSignalSpy clientEvents(s_session->m_controller, &CPublicClientController::SignalClientAlarmEvent);
    VEX_ALARMINFO_V30 disk;
    std::memset(&disk, 0, sizeof disk);
    disk.dwAlarmType = Alarm::HddFull;
    disk.byDiskNumber[0] = 1;
    ASSERT_EQ(VexSim::FireAlarm(kRecorder, kPort, VEX_COMM_ALARM_V30, &disk, sizeof disk), 1);
    ASSERT_EQ(fire(Alarm::SensorAlarm, -1, -1, 1), 1);
    ASSERT_TRUE(assembly::WaitFor([&] { return clientEvents.count() >= 2; }, 8000));
    TestRunEvents(200);
    EXPECT_EQ(seen.size(), 2u);

    // Past their life the alarms stop, and the states clear.
    clock.AdvanceMs(11000);
    ASSERT_TRUE(assembly::WaitFor([&] { return seen.size() == 4; }, 8000));
    for (size_t i = 2; i < seen.size(); ++i) {
        EXPECT_FALSE(seen[i].start);
        EXPECT_TRUE(seen[i].guiThread);
    }
    EXPECT_FALSE(listener.IsAlarmActive(first, Alarm::MotionDetection));
    EXPECT_FALSE(listener.IsAlarmActive(second, Alarm::SensorAlarm));
    QObject::disconnect(connection);
}

// Destruction stops what runs: recording and preview end, with their logs,
// and no notice reaches the controller afterwards.
TEST_F(LiveViewControllerTest, DestructionStopsWhatRuns)
{
    const int camera = RecorderCamera(3);
    ASSERT_TRUE(StartAndWaitForActions(camera));
    ASSERT_TRUE(WaitForPictures());
    ASSERT_TRUE(m_controller->StartRecord());
    const int stopped = Logs(CLiveViewController::LogPreviewStopped, camera);
    delete m_controller;
    m_controller = nullptr;
    EXPECT_EQ(Logs(CLiveViewController::LogPreviewStopped, camera), stopped + 1);
    TestRunEvents(300);
    m_controller = new CLiveViewController(&m_window, &m_window, m_menu, &m_source);
}

} // namespace
