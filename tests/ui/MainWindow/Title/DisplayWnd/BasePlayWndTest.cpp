// The local video player dialog without a file: its looks per notice of the
// local-file player, the title bar's sizes, refused paths, failed starts
// and dropped files.

#include <gtest/gtest.h>

#include "tests/ui/MainWindow/Title/DisplayWnd/PlayWndFixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace MultimediaComm;

namespace {

class BasePlayWndTest : public PlayWndFixture
{
protected:
    void Notify(StateType state)
    {
        LocalFileSim::InjectNotice(m_wnd->Player(), state);
        LocalFileSim::WaitNotices();
        QCoreApplication::processEvents();
    }

    // Shown buttons among play, normal, pause; enabled among stop, speed,
    // frame, snapshot, volume, zoom, slider.
    std::string Look()
    {
        std::string s;
        for (const char* n : {"m_pBtnPlay", "m_pBtnNormal", "m_pBtnPause"})
            s += Child(n)->isVisibleTo(m_wnd) ? '1' : '0';
        s += ' ';
        for (const char* n :
             {"m_pBtnStop", "m_pBtnSpeed", "m_pBtnFrame", "m_pBtnSnapshot", "m_pBtnVolumnCtrl", "m_pBtnZoom"})
            s += Child(n)->isEnabled() ? '1' : '0';
        s += Child<QSlider>("m_pSlider")->isEnabled() ? '1' : '0';
        return s;
    }
};

TEST_F(BasePlayWndTest, StartsIdleAtCifSize)
{
    EXPECT_EQ(m_wnd->GetTitle(), "Video Player");
    EXPECT_EQ(Look(), "100 0000000");
    EXPECT_EQ(Child<QLabel>("m_pLabelState")->text(), "00:00:00/00:00:00");
    EXPECT_FALSE(Child<QLabel>("m_pLabelSpeed")->isVisibleTo(m_wnd));
    EXPECT_EQ(Child<QLabel>("m_pLabelSpeed")->parentWidget()->objectName(), "frameContent");
    EXPECT_TRUE(Child("m_pBtnPath")->isVisibleTo(m_wnd));
    EXPECT_FALSE(Child("m_pBtnToCloseSound")->isVisibleTo(m_wnd));
    EXPECT_EQ(m_wnd->size(), QSize(360, 408));
    EXPECT_FALSE(Child("m_pBtnCIF")->isEnabled());
    EXPECT_TRUE(Child("m_pBtn4CIF")->isEnabled());
    EXPECT_EQ(Child("m_pBtnStop")->styleSheet(),
              "QToolButton{border-image: url(:/Orka6300/Player/Images/Public/Component/Player/StopDis.png);}");
    EXPECT_FALSE(m_wnd->isVisible()); // building it shows nothing

    CBasePlayWnd fixed(nullptr, false);
    EXPECT_FALSE(fixed.findChild<QToolButton*>("m_pBtnPath")->isVisibleTo(&fixed));
}

TEST_F(BasePlayWndTest, NoticesDriveTheLook)
{
    const struct
    {
        StateType notice;
        const char* look;
        const char* speed;
    } steps[] = {
        {PLAY_STATE_START, "001 1111111", "1x"},
        {PLAY_STATE_PAUSE, "010 1001111", "1x"},
        {PLAY_STATE_RESUME, "001 1111111", "1x"},
        {PLAY_STATE_FRAME, "010 1011111", "1x"},
        {PLAY_STATE_NORMAL, "001 1111111", "1x"},
        {PLAY_STATE_FAST, "001 1111111", "1x"}, // the player reports its speed: normal here
        {PLAY_STATE_VOLUME, "001 1111111", "1x"},
        {PLAY_STATE_STOP, "100 0000000", "1x"},
    };
    for (const auto& s : steps) {
        Notify(s.notice);
        EXPECT_EQ(Look(), s.look) << s.notice;
        EXPECT_EQ(Child<QLabel>("m_pLabelSpeed")->text(), s.speed) << s.notice;
    }
    EXPECT_EQ(Child<QLabel>("m_pLabelState")->text(), "00:00:00/00:00:00");
    EXPECT_FALSE(m_wnd->Look().timerRunning);
}

TEST_F(BasePlayWndTest, RefusedPathsAndFailedStarts)
{
    m_wnd->AssignBoundedPath(std::string(255, 'a'));
    EXPECT_EQ(m_wnd->FilePath().size(), 255u);
    // A refused path does not leave the previous clip to be played.
    m_wnd->AssignBoundedPath(std::string(256, 'b'));
    EXPECT_TRUE(m_wnd->FilePath().empty());
    EXPECT_EQ(m_wnd->OnStartPlay(), -1);
    EXPECT_EQ(Notice(), "Start playback failed!");

    m_wnd->SetFilePath("/nowhere/clip.mp4");
    EXPECT_EQ(m_wnd->FilePath(), "/nowhere/clip.mp4");
    EXPECT_EQ(m_wnd->OnStartPlay(), 0);
    LocalFileSim::WaitNotices();
    QCoreApplication::processEvents();
    EXPECT_EQ(Notice(), "Start playback failed!");
    EXPECT_EQ(Look(), "100 0000000");
}

TEST_F(BasePlayWndTest, SizesAndTitleButtons)
{
    m_wnd->show();
    m_wnd->On4CifBtnClicked();
    EXPECT_EQ(m_wnd->SizeMode(), 1);
    EXPECT_EQ(m_wnd->size(), QSize(712, 696));
    EXPECT_TRUE(Child("m_pBtnCIF")->isEnabled());
    EXPECT_FALSE(Child("m_pBtn4CIF")->isEnabled());

    m_wnd->resize(1025, 769);
    EXPECT_TRUE(Child("m_pNormalBtn")->isVisible());
    EXPECT_FALSE(Child("m_pMaxBtn")->isVisible());
    EXPECT_TRUE(Child("m_pBtnCIF")->isEnabled());
    EXPECT_TRUE(Child("m_pBtn4CIF")->isEnabled());
    m_wnd->resize(1025, 768);
    EXPECT_FALSE(Child("m_pNormalBtn")->isVisible());
    EXPECT_TRUE(Child("m_pMaxBtn")->isVisible());

    m_wnd->move(120, 90);
    EXPECT_EQ(m_wnd->NormalPos(), QPoint(120, 90));
    m_wnd->move(0, 0);
    EXPECT_EQ(m_wnd->NormalPos(), QPoint(120, 90));

    // Closing comes back at CIF size without a file, and stays closed.
    m_wnd->SetFilePath("/clips/c.mp4");
    m_wnd->close();
    EXPECT_FALSE(m_wnd->isVisible());
    EXPECT_TRUE(m_wnd->FilePath().empty());
    EXPECT_EQ(m_wnd->SizeMode(), 0);
}

// Grown to 4CIF where the small player sat near the screen's corner, the
// player moves back into the screen (its title bar with the close button and
// its controls seen) and returns to its place at CIF size.
TEST_F(BasePlayWndTest, The4CifSizeStaysInsideTheScreen)
{
    m_wnd->show();
    const QRect area = m_wnd->screen()->availableGeometry();
    const QPoint place(area.right() - m_wnd->width() - 10, area.bottom() - m_wnd->height() - 10);
    m_wnd->move(place);
    m_wnd->On4CifBtnClicked();
    const QRect grown = m_wnd->frameGeometry();
    EXPECT_EQ(m_wnd->size(), QSize(712, 696));
    EXPECT_TRUE(area.contains(grown.topLeft()) && area.contains(grown.topRight())) << "title bar off the screen";
    if (area.height() >= grown.height()) {
        EXPECT_TRUE(area.contains(grown)) << "controls off the screen";
    }
    QTest::mouseClick(Child<QToolButton>("m_pBtnCIF"), Qt::LeftButton);
    EXPECT_EQ(m_wnd->pos(), place);
}

// The player from the menus opens centred on the window it is opened from,
// as the dialogs do, and inside the screen; shown again after a close, it is
// placed again.
TEST_F(BasePlayWndTest, OpensCentredOnItsWindow)
{
    QWidget window;
    for (const QPoint& at : {QPoint(200, 100), QPoint(60, 150)}) {
        window.setGeometry(QRect(at, QSize(500, 420)));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        CBasePlayWnd* player = CBasePlayWnd::ShowProgramPlayer(&window);
        ASSERT_TRUE(player);
        const QRect frame = player->frameGeometry();
        const QPoint off = frame.center() - window.frameGeometry().center();
        EXPECT_LE(off.manhattanLength(), 2)
            << "window at " << at.x() << "," << at.y() << ": player at " << frame.x() << "," << frame.y();
        EXPECT_TRUE(player->screen()->availableGeometry().contains(frame));
        player->close();
    }
}

TEST_F(BasePlayWndTest, OnlyOneLowerCaseMp4IsAccepted)
{
    // The cases of the test are the rule's own; here the dialog answers drag enters with it.
    for (const auto& [file, accepted] :
         {std::pair<const char*, bool>{"/clips/clip.mp4", true}, {"/clips/clip.MP4", false}}) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(m_wnd, &enter);
        EXPECT_EQ(enter.isAccepted(), accepted) << file;
    }

    // A drop of a file that will not play: the path is taken, the failure shown.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/nowhere/dropped.mp4")});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_wnd, &drop);
    EXPECT_EQ(m_wnd->FilePath(), "/nowhere/dropped.mp4");
    EXPECT_EQ(Notice(), "Start playback failed!");
}

// The log table's clip: one player under the window, reused, at 4CIF size.
TEST_F(BasePlayWndTest, LogClipsShareOnePlayerAt4Cif)
{
    QWidget window;
    CBasePlayWnd* first = CBasePlayWnd::PlayLogClip(&window, 5, "/nowhere/first.mp4");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parentWidget(), &window);
    EXPECT_EQ(first->CameraID(), 5u);
    EXPECT_EQ(first->FilePath(), "/nowhere/first.mp4");
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->SizeMode(), 1);
    EXPECT_EQ(first->size(), QSize(712, 696));
    EXPECT_EQ(Notice(), "Start playback failed!"); // no such file

    CBasePlayWnd* second = CBasePlayWnd::PlayLogClip(&window, 7, std::string(300, 'x') + ".mp4");
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->CameraID(), 7u);
    EXPECT_TRUE(second->FilePath().empty()); // the first clip is not played against camera 7
    EXPECT_EQ(Notice(), "Start playback failed!");
}

} // namespace
