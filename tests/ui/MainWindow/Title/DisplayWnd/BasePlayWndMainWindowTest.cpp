// The local video player under the program's main window, driven with its
// buttons on a recorded clip: playback and snapshots logged against the
// clip's camera (802, 803, 806) with the snapshot notice, closing while
// zoomed, and full screen and back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <tuple>

#include "MainWindowTestSupport.h"
#include "OrkaGUIToolkit/Core/Singleton.h"
#include "UiDataController/PublicClientController.h"
#include "tests/support/FakeCamera.h"
#include "tests/support/RecordedClip.h"
#include "tests/ui/MainWindow/Title/DisplayWnd/PlayWndFixture.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/MainWindow/MainWindowManager.h"
#include "ui/MainWindow/ViewStoregeManager.h"

using namespace Orka6300;

namespace {

constexpr int kCamera = 5;

// The main window over fake services and one group with camera 5.
struct CPlayerShell
{
    CPlayerShell() : camera(kCamera, -1, 1)
    {
        groups.groups[1].cameras = 1; // no first-use guide
        groups.cameras[kCamera] = &camera;
        window = mainwintest::StartMainWindow(&groups,
                                              [](std::vector<IClientAppPluginAPI*>& plugins, std::vector<int>& flags) {
                                                  plugins.clear();
                                                  flags.clear();
                                              });
    }

    TestSupport::CFakeCamera camera;
    mainwintest::CFakeGroups groups;
    CMainWindow* window = nullptr;

    std::vector<CMainWindow**> Windows() { return {&window}; }
};

using CShell = mainwintest::CSharedShell<CPlayerShell>;
::testing::Environment* const g_end = ::testing::AddGlobalTestEnvironment(new CShell);

CPlayerShell& Shell() { return CShell::Get(); }

class BasePlayWndMainWindowTest : public PlayWndFixture
{
protected:
    static void SetUpTestSuite() { s_clip = new TestSupport::CRecordedClip(true, 3000); }
    static void TearDownTestSuite()
    {
        delete s_clip;
        s_clip = nullptr;
    }
    void SetUp() override
    {
        ASSERT_FALSE(s_clip->path.empty());
        Shell();
        ASSERT_NO_FATAL_FAILURE(PlayWndFixture::SetUp());
        mainwintest::Services().operationLogs.clear();
        m_wnd->show();
    }
    void TearDown() override
    {
        PlayWndFixture::TearDown();
        for (const QString& name : ClipFolder().entryList({QStringLiteral("*.jpg")}, QDir::Files))
            QFile::remove(ClipFolder().filePath(name));
    }

    static QDir ClipFolder() { return QFileInfo(QString::fromStdString(s_clip->path)).dir(); }
    void Play(std::uint32_t camera)
    {
        m_wnd->SetCameraID(camera);
        m_wnd->SetFilePath(QString::fromStdString(s_clip->path));
        QTest::mouseClick(Child("m_pBtnPlay"), Qt::LeftButton);
        ASSERT_TRUE(Until([&] { return Playing() && LocalFileSim::PicturesShown(m_wnd->Player()) > 0; }));
    }
    // The operation logs written so far: "type:element".
    static std::vector<std::string> Logs()
    {
        std::vector<std::string> logs;
        for (const COperationLogRecord& log : mainwintest::Services().operationLogs)
            logs.push_back(std::to_string(log.LogType) + ":" + std::to_string(log.ElementID));
        return logs;
    }
    static UiDataController::CNoticeWidget* NoticeWidget()
    {
        return UiDataController::CInformationMgr::Instance()->GetNoticeWidget();
    }

    static TestSupport::CRecordedClip* s_clip;
};

TestSupport::CRecordedClip* BasePlayWndMainWindowTest::s_clip = nullptr;

TEST_F(BasePlayWndMainWindowTest, PlaybackAndSnapshotsAreLoggedAgainstTheClipsCamera)
{
    ASSERT_EQ(CMainWindowManager::Instance()->GetMainWindow(), Shell().window);
    Play(kCamera);
    EXPECT_EQ(Logs(), (std::vector<std::string>{"802:5"}));

    // The snapshot notice shows the stored picture and its path; 806 follows.
    if (NoticeWidget())
        NoticeWidget()->hide();
    QTest::mouseClick(Child("m_pBtnSnapshot"), Qt::LeftButton);
    ASSERT_NE(NoticeWidget(), nullptr);
    EXPECT_TRUE(NoticeWidget()->isVisible());
    const QString stored = QString::fromStdString(m_wnd->Player().GetLastSnapshotPath());
    EXPECT_TRUE(QFileInfo(stored).isFile()) << stored.toStdString();
    EXPECT_EQ(NoticeWidget()->GetText(), stored);
    EXPECT_FALSE(NoticeWidget()->GetPicture().isNull());
    EXPECT_EQ(Logs(), (std::vector<std::string>{"802:5", "806:5"}));

    QTest::mouseClick(Child("m_pBtnStop"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Idle(); }));
    EXPECT_EQ(Logs(), (std::vector<std::string>{"802:5", "806:5", "803:5"}));
}

TEST_F(BasePlayWndMainWindowTest, NothingIsLoggedWithoutTheCameraOrTheMainWindow)
{
    // A camera ID that names no camera: the picture is shown, nothing logged.
    Play(9);
    if (NoticeWidget())
        NoticeWidget()->hide();
    QTest::mouseClick(Child("m_pBtnSnapshot"), Qt::LeftButton);
    ASSERT_NE(NoticeWidget(), nullptr);
    EXPECT_TRUE(NoticeWidget()->isVisible());
    EXPECT_TRUE(Logs().empty());

    // Under a window that is not the main window: a picture, no notice, no log.
    m_wnd->SetCameraID(kCamera);
    QWidget other;
    CMainWindowManager::Instance()->SetMainWindow(&other);
    NoticeWidget()->hide();
    const int before = ClipFolder().entryList({QStringLiteral("*.jpg")}, QDir::Files).size();
    QTest::mouseClick(Child("m_pBtnSnapshot"), Qt::LeftButton);
    CMainWindowManager::Instance()->SetMainWindow(Shell().window);
    EXPECT_EQ(ClipFolder().entryList({QStringLiteral("*.jpg")}, QDir::Files).size(), before + 1);
    EXPECT_FALSE(NoticeWidget()->isVisible());
    EXPECT_TRUE(Logs().empty());
    QTest::mouseClick(Child("m_pBtnStop"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return Idle(); }));
    EXPECT_EQ(Logs(), (std::vector<std::string>{"803:5"}));
}

// Closing while zoomed and playing (the title's close button) stops,
// switches zoom off, forgets the file and comes back at CIF size.
TEST_F(BasePlayWndMainWindowTest, ClosingWhileZoomedStopsAndForgets)
{
    m_wnd->On4CifBtnClicked();
    Play(kCamera);
    QTest::mouseClick(Child("m_pBtnZoom"), Qt::LeftButton);
    ASSERT_TRUE(m_wnd->IsZoomOn());
    // A drag over the picture zooms into its region.
    QWidget* frame = Child<QWidget>("m_pFramePlayWnd");
    for (auto [type, at, button, buttons] :
         {std::make_tuple(QEvent::MouseButtonPress, QPoint(40, 40), Qt::LeftButton, Qt::MouseButtons(Qt::LeftButton)),
          std::make_tuple(QEvent::MouseMove, QPoint(200, 160), Qt::NoButton, Qt::MouseButtons(Qt::LeftButton)),
          std::make_tuple(QEvent::MouseButtonRelease, QPoint(200, 160), Qt::LeftButton, Qt::MouseButtons())}) {
        QMouseEvent event(type, at, frame->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(frame, &event);
    }

    QTest::mouseClick(m_wnd->GetCloseBtn(), Qt::LeftButton);
    EXPECT_FALSE(m_wnd->isVisible());
    EXPECT_FALSE(m_wnd->IsZoomOn());
    EXPECT_TRUE(m_wnd->FilePath().empty());
    const QSize cif = QSize(360, 408).expandedTo(m_wnd->minimumSize());
    EXPECT_EQ(m_wnd->SizeMode(), 0);
    EXPECT_EQ(m_wnd->size(), cif);
    ASSERT_TRUE(Until([&] { return Idle(); }));
    EXPECT_EQ(Child("m_pBtnZoom")->styleSheet(),
              "QToolButton{border-image: url(:/Orka6300/Player/Images/Public/Component/Player/ZoomDis.png);}");
    EXPECT_FALSE(m_wnd->Player().IsPlay());
    EXPECT_EQ(Logs(), (std::vector<std::string>{"802:5", "803:5"}));

    // Shown again: idle at CIF, Play has nothing to play.
    m_wnd->show();
    EXPECT_EQ(m_wnd->size(), cif);
    QTest::mouseClick(Child("m_pBtnPlay"), Qt::LeftButton);
    EXPECT_TRUE(Idle());
}

// Full screen covers the screen with the restore button in the title;
// restore returns to the size in use and the place the dialog had, as a
// change of size keeps it (inside the screen).
TEST_F(BasePlayWndMainWindowTest, FullScreenAndRestore)
{
    m_wnd->move(60, 40);
    m_wnd->On4CifBtnClicked();
    // Where the grown dialog would reach past the screen's foot, it moves up.
    const QRect area = m_wnd->screen()->availableGeometry();
    const QPoint shown(60, qMax(area.top(), qMin(40, area.bottom() + 1 - 696)));
    EXPECT_EQ(m_wnd->pos(), shown);
    EXPECT_EQ(m_wnd->size(), QSize(712, 696));
    const QPoint normal = m_wnd->NormalPos();
    ASSERT_EQ(normal, QPoint(60, 40));
    EXPECT_TRUE(Child("m_pMaxBtn")->isVisible());
    EXPECT_FALSE(Child("m_pNormalBtn")->isVisible());

    QTest::mouseClick(Child("m_pMaxBtn"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return m_wnd->isFullScreen(); }));
    EXPECT_EQ(m_wnd->geometry(), m_wnd->screen()->geometry());
    EXPECT_TRUE(Child("m_pNormalBtn")->isVisible());
    EXPECT_FALSE(Child("m_pMaxBtn")->isVisible());
    EXPECT_TRUE(Child("m_pBtnCIF")->isEnabled());
    EXPECT_TRUE(Child("m_pBtn4CIF")->isEnabled());
    EXPECT_EQ(m_wnd->NormalPos(), normal); // full screen's (0, 0) is not remembered

    QTest::mouseClick(Child("m_pNormalBtn"), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return !m_wnd->isFullScreen(); }));
    EXPECT_EQ(m_wnd->size(), QSize(712, 696));
    EXPECT_EQ(m_wnd->pos(), shown);
    EXPECT_TRUE(Child("m_pMaxBtn")->isVisible());
    EXPECT_FALSE(Child("m_pNormalBtn")->isVisible());
    EXPECT_TRUE(Child("m_pBtn4CIF")->styleSheet().contains("4CifHover.png")); // the size in use
}

} // namespace
