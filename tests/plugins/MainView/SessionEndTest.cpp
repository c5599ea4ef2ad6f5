// The logged-in user's account deleted through the protocol service while the
// main view shows cameras live and Account Management was never opened: the
// user interface as the program starts it (its managers and the session watch,
// the main window), the main-view page built in from the plug-in's sources, and
// a protocol client on another thread, as a remote administrator.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "MainViewPage.h"
#include "NetworkComm/NetworkCommSvr.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "PreviewLogical/PreviewSim.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/Permission.h"
#include "logical/Config/UserConfig.h"
#include "tests/OrkaPlayWindow/PlayWindowTestSupport.h"
#include "tests/support/ProtocolClient.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/MainWindow/QuitDialog.h"
#include "ui/OrkaApplication/InitGuiObject.h"
#include "ui/UserManage/UserLoginDialog.h"

using namespace orka6300;
using namespace PlayWindowTest;
using MainView::CMainViewPage;

namespace {

CUserConfig* Users() { return GetConfigManager()->GetUserConfig(); }

// What the operator met, in order, while the deletion's session end ran.
struct Seen
{
    bool loginForced = false;
    bool windowsStoppedBehindIt = false;
    bool pageForgotThem = false;
    bool quitAsked = false;
};

} // namespace

class SessionEndTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(assembly::SilenceDemoAlarms());
        ASSERT_NO_FATAL_FAILURE(PlayWindowTest::StartDemoSession(s_session, "se-super", false));
        ASSERT_TRUE(assembly::WaitFor([] { return Camera(RecorderCamera(1))->GetLoginID() != -1; }, 10000));
    }
    static void TearDownTestSuite() { PlayWindowTest::StopDemoSession(s_session); }

    static CClientControllerSession* s_session;
};

CClientControllerSession* SessionEndTest::s_session = nullptr;

TEST_F(SessionEndTest, DeletedThroughTheProtocolTheSessionEndsAndExitStillCloses)
{
    const int first = RecorderCamera(1);
    const int second = RecorderCamera(2);
    CUser* admin = EnsureClientUser("se-admin", "Admin.Pass1", UserRole::Administrator);
    ASSERT_TRUE(admin->SetPermissions({{Permission::UserManagement, -1, -1, ""}}));
    CUser* viewer = EnsureClientUser("se-viewer", "Viewer.Pass1", UserRole::Operator);
    ASSERT_TRUE(viewer->SetPermissions({{Permission::Preview, first, -1, ""}, {Permission::Preview, second, -1, ""}}));
    const int viewerID = viewer->GetID();
    ASSERT_TRUE(Users()->Login("se-viewer", "Viewer.Pass1"));

    PreviewSim::Reset();
    Orka6300::CInitGuiObject gui;
    ASSERT_TRUE(gui.Init());
    auto* window = new Orka6300::CMainWindow;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto page = std::make_unique<CMainViewPage>();
    page->resize(1000, 700);
    page->show();
    page->PreviewCamera(0, first);
    page->PreviewCamera(1, second);
    ASSERT_TRUE(
        assembly::WaitFor([&] { return page->GetWindow(0)->IsPreview() && page->GetWindow(1)->IsPreview(); }, 10000));

    // The operator's answers: the forced login is cancelled, which asks to
    // close the program; that is confirmed.
    Seen seen;
    std::function<void()> answer = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* login = qobject_cast<CUserLoginDialog*>(modal)) {
            seen.loginForced = true;
            seen.windowsStoppedBehindIt = !page->GetWindow(0)->IsPreview() && !page->GetWindow(1)->IsPreview();
            seen.pageForgotThem = page->State().windows[0].cameraID == -1 && page->State().windows[1].cameraID == -1;
            QTest::mouseClick(qobject_cast<QPushButton*>(login->Field("pCacelBtn")), Qt::LeftButton);
        } else if (auto* quit = qobject_cast<orka6300::CQuitDialog*>(modal)) {
            seen.quitAsked = true;
            quit->accept();
            return;
        }
        QTimer::singleShot(10, answer);
    };
    QTimer::singleShot(0, answer);

    int port = -1;
    ASSERT_TRUE(networkcomm::NetworkCommSvr::Start(port));
    std::atomic<int> status{-1};
    std::thread remote([&] {
        protocoltest::CProtocolClient client("http://127.0.0.1:" + std::to_string(port));
        const std::string token = client.Login("se-admin", "Admin.Pass1");
        status = client.Send("DELETE", "/PSIA/Security/AAA/users/" + std::to_string(viewerID), "", token).status;
    });
    // The request is performed here, on the GUI thread; the dialogs run in it.
    const bool closed = assembly::WaitFor([&] { return seen.quitAsked && !window->isVisible(); }, 15000);
    remote.join();
    networkcomm::NetworkCommSvr::Stop();

    EXPECT_EQ(status, 200);
    EXPECT_EQ(Users()->GetUserByID(viewerID), nullptr);
    EXPECT_TRUE(seen.loginForced) << "the login is asked at once, with Account Management never opened";
    EXPECT_TRUE(seen.windowsStoppedBehindIt) << "the live windows stop before the login is asked";
    EXPECT_TRUE(seen.pageForgotThem);
    EXPECT_TRUE(seen.quitAsked) << "Cancel offers to close the program";
    EXPECT_TRUE(closed) << "with nobody logged in the program closes without a right to check";
    for (QWidget* widget : QApplication::allWidgets())
        EXPECT_STRNE(widget->metaObject()->className(), "CUserManagement") << "Account Management was never made";
    {
        // The close's quit ran or waits: an event loop of its own puts the
        // application back, so later event loops start afresh.
        QObject guard;
        QTimer::singleShot(0, &guard, [] { QCoreApplication::quit(); });
        QCoreApplication::exec();
    }

    // The next user is no heir to the deleted one's ID.
    CUser* next = Users()->AddUser("se-next", "Next.Pass1", UserRole::Operator).User();
    ASSERT_NE(next, nullptr);
    EXPECT_GT(next->GetID(), viewerID);

    page.reset();
    gui.Uninit();
    delete window;
    PreviewSim::WaitNotices();
    QCoreApplication::processEvents();
    PreviewSim::Reset();
}
