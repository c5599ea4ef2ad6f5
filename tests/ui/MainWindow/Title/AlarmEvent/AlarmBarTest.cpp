// The docked alarm panel in the main window, as the operator sees it: the
// folded bar along the window's bottom with its bell, "Clear Alarm" and
// unfold button, unfolded and folded again by that button any number of
// times, at two window sizes and on three tabs, and after the panel's own
// tab page came and went. What is checked is where the panel and its
// buttons are in the window and what the bottom strip shows, not a flag.

#include <algorithm>

#include <QAbstractButton>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "tests/support/Slowdown.h"
#include "OrkaGUIToolkit/TabScene.h"
#include "ui/MainWindow/DragFrame.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/MainWindow/StatusBar.h"
#include "ui/MainWindow/Title/AlarmEvent/Model/EventModel.h"
#include "ui/MainWindow/Title/WindowTitle.h"
#include "ui/MainWindow/Title/AlarmEvent/AlarmEvent.h"

using namespace Orka6300;

namespace {

constexpr int kFolded = 35;

struct CAlarmBarShell
{
    CAlarmBarShell()
    {
        groups.groups[1].cameras = 1; // no first-use guide
        window = mainwintest::StartMainWindow(
            &groups,
            [](std::vector<IClientAppPluginAPI*>& plugins, std::vector<int>& flags) {
                plugins.clear();
                flags.clear();
            },
            [](CViewStoregeManager* store) {
                for (const char* id : {"EventManagement", "RecordSchedule"})
                    store->AddModule(new mainwintest::CFakePage(QLatin1String(id)), QString());
            },
            [] { return new CAlarmEvent; });
    }

    mainwintest::CFakeGroups groups;
    CMainWindow* window = nullptr;

    std::vector<CMainWindow**> Windows() { return {&window}; }
};

using CShell = mainwintest::CSharedShell<CAlarmBarShell>;
::testing::Environment* const g_end = ::testing::AddGlobalTestEnvironment(new CShell);

class AlarmBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = CShell::Get().window;
        ASSERT_NE(m_window, nullptr);
        m_panel = qobject_cast<CAlarmEvent*>(m_window->GetAlarmPanel());
        ASSERT_NE(m_panel, nullptr);
    }

    QAbstractButton* Button(const char* name) const
    {
        return m_panel->findChild<QAbstractButton*>(QLatin1String(name));
    }

    // Where a child of the panel is in the window.
    QRect InWindow(QWidget* widget) const { return QRect(widget->mapTo(m_window, QPoint(0, 0)), widget->size()); }

    void Resize(int width, int height)
    {
        m_window->resize(width, height);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return m_window->size() == QSize(width, height); }, TestSupport::ScaledMs(5000)))
            << m_window->width() << "x" << m_window->height();
    }

    void OpenTab(const char* id)
    {
        m_window->GetMainFrame()->OpenPage(QLatin1String(id), QString());
        QCoreApplication::processEvents();
    }

    // What the bottom strip of the window shows.
    QImage Strip() const
    {
        return m_window->grab(QRect(0, m_window->height() - kFolded, m_window->width(), kFolded)).toImage();
    }

    // The folded bar: the panel over the window's bottom strip, its bell,
    // clear and unfold buttons shown inside that strip.
    void ExpectFoldedBar(const std::string& where) const
    {
        const int w = m_window->width();
        const int h = m_window->height();
        EXPECT_FALSE(m_panel->IsExpanded()) << where;
        EXPECT_TRUE(m_panel->isVisible()) << where;
        EXPECT_EQ(m_panel->geometry(), QRect(0, h - kFolded, w, kFolded)) << where;
        const QRect strip(0, h - kFolded, w, kFolded);
        for (const char* name : {"m_pClearAlarmBtn", "m_pBtnShowHideContent", "m_pBtnMaxsize"}) {
            QAbstractButton* button = Button(name);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_TRUE(button->isVisible()) << where << " " << name;
            EXPECT_TRUE(strip.contains(InWindow(button)))
                << where << " " << name << " at " << InWindow(button).y() << " in a window " << h << " high";
        }
        QWidget* bell = m_panel->findChild<QWidget*>(QStringLiteral("m_pLabelAlarmIcon"));
        ASSERT_NE(bell, nullptr);
        EXPECT_TRUE(strip.contains(InWindow(bell))) << where;
        EXPECT_FALSE(m_panel->findChild<QTableView*>(QStringLiteral("m_pAlarmView"))->isVisible()) << where;
    }

    void ClickUnfold() { QTest::mouseClick(Button("m_pBtnShowHideContent"), Qt::LeftButton); }

    CMainWindow* m_window = nullptr;
    CAlarmEvent* m_panel = nullptr;
};

// Three rounds of unfold and fold on each tab at each size: unfolded, the
// panel rises from the bottom with its list; folded, the bar is back where
// it was at the start, showing what it showed then.
TEST_F(AlarmBarTest, FoldedBarComesBackAfterEveryRoundOnEveryTabAndSize)
{
    for (const QSize size : {QSize(1024, 768), QSize(1280, 1024)}) {
        Resize(size.width(), size.height());
        for (const char* tab : {"ControlPanel", "EventManagement", "RecordSchedule"}) {
            OpenTab(tab);
            const std::string where =
                std::string(tab) + " at " + std::to_string(size.width()) + "x" + std::to_string(size.height());
            ExpectFoldedBar(where + ", at first");
            const QRect unfoldAt = InWindow(Button("m_pBtnShowHideContent"));
            const QImage start = Strip();
            for (int round = 1; round <= 3; ++round) {
                const std::string at = where + ", round " + std::to_string(round);
                ClickUnfold();
                EXPECT_TRUE(m_panel->IsExpanded()) << at;
                EXPECT_EQ(m_panel->geometry(), QRect(0, size.height() - CAlarmEvent::kExpandedHeight, size.width(),
                                                     CAlarmEvent::kExpandedHeight))
                    << at;
                EXPECT_TRUE(m_panel->findChild<QTableView*>(QStringLiteral("m_pAlarmView"))->isVisible()) << at;
                ClickUnfold();
                ExpectFoldedBar(at);
                EXPECT_EQ(InWindow(Button("m_pBtnShowHideContent")), unfoldAt) << at;
                EXPECT_TRUE(Strip() == start) << at << ": the strip shows what it showed at first";
            }
        }
    }
}

// Unfolded at one size and folded at another; and the panel's own tab page,
// opened with its maximize button and closed: each time the folded bar is
// the one of the start at the window's size.
TEST_F(AlarmBarTest, FoldedBarFollowsTheSizeAndComesBackFromTheTabPage)
{
    Resize(1024, 768);
    OpenTab("ControlPanel");
    ExpectFoldedBar("at first");
    ClickUnfold();
    Resize(1280, 1024);
    EXPECT_EQ(m_panel->geometry(), QRect(0, 1024 - CAlarmEvent::kExpandedHeight, 1280, CAlarmEvent::kExpandedHeight));
    ClickUnfold();
    ExpectFoldedBar("folded after a resize");
    Resize(1024, 768);
    ExpectFoldedBar("resized while folded");

    ClickUnfold();
    QTest::mouseClick(Button("m_pBtnMaxsize"), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_panel->IsTabPage());
    EXPECT_FALSE(m_window->GetAlarmArea()->isVisible());
    OrkaGUIToolkit::CTabScene* tabs = m_window->GetMainFrame()->GetTabScene();
    int index = -1;
    for (int i = 0; i < tabs->Count(); ++i)
        if (tabs->TabData(i).toStringList().value(0) == QLatin1String("AlarmEvent"))
            index = i;
    ASSERT_NE(index, -1);
    m_window->GetMainFrame()->OnTabClosed(index);
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_panel->IsTabPage());
    ExpectFoldedBar("back from the tab page");
    ClickUnfold();
    ClickUnfold();
    ExpectFoldedBar("a round after the tab page");
}

// The panel as its own tab page listing events of lines far longer than the
// window: on a screen 1280 pixels wide the window keeps its width, and the
// title's clock, lock and exit buttons stay whole inside it; the newest line
// shown in the panel's bar is cut, not the window widened.
TEST_F(AlarmBarTest, LongEventLinesLeaveTheWindowWithinTheScreen)
{
    const QSize screen(1280, 1024);
    Resize(screen.width(), screen.height());
    OpenTab("ControlPanel");
    ClickUnfold();
    QTest::mouseClick(Button("m_pBtnMaxsize"), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_panel->IsTabPage());
    QAbstractButton* events = Button("m_pBtnEvents");
    if (events == nullptr)
        events = Button("m_pBtnEventsUnSel");
    ASSERT_NE(events, nullptr);
    QTest::mouseClick(events, Qt::LeftButton);

    QString line = QStringLiteral("IPCam-Yard: the settings could not be saved: /home/operator/Orka-6300/Entity.");
    while (line.size() < 400)
        line += QStringLiteral(" The volume holding it is full (0 bytes free), free space on it, then save again.");
    QAbstractItemModel* model = m_panel->GetEventModel();
    const int before = model->rowCount();
    for (int i = 0; i < 3; ++i)
        m_panel->GetEventModel()->PostEvent(line + QString::number(i), QDateTime::currentDateTime());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == std::min(before + 3, CEventModel::kMaxRows); },
                                TestSupport::ScaledMs(5000)));
    // The layouts the new lines asked for are done before the window is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();

    const QRect shown(QPoint(0, 0), screen);
    EXPECT_LE(m_window->width(), screen.width());
    EXPECT_LE(m_window->minimumSizeHint().width(), screen.width());
    CMainWindowTitle* title = m_window->GetMainFrame()->GetTitle();
    QWidget* clock = nullptr;
    for (CTimeFrame* frame : title->findChildren<CTimeFrame*>())
        if (frame->GetMode() == CTimeFrame::ClockMode)
            clock = frame;
    const struct
    {
        const char* name;
        QWidget* widget;
    } parts[] = {
        {"clock", clock},
        {"lock", title->findChild<QWidget*>(QStringLiteral("m_pLockBtn"))},
        {"exit", title->findChild<QWidget*>(QStringLiteral("m_pCloseBtn"))},
    };
    for (const auto& part : parts) {
        ASSERT_NE(part.widget, nullptr) << part.name;
        EXPECT_TRUE(part.widget->isVisible()) << part.name;
        const QRect at(part.widget->mapTo(m_window, QPoint(0, 0)), part.widget->size());
        EXPECT_TRUE(shown.contains(at)) << part.name << " at x " << at.x() << " to " << at.right() << " in a window "
                                        << m_window->width() << " wide";
    }
    auto* bar = m_panel->findChild<QLabel*>(QStringLiteral("m_pInformationLabel"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), line + QStringLiteral("2"));
    EXPECT_LE(bar->mapTo(m_window, QPoint(bar->width(), 0)).x(), m_window->width());

    // Back as the other tests find it.
    m_panel->GetEventModel()->removeRows(0, m_panel->GetEventModel()->rowCount());
    bar->clear();
    if (QAbstractButton* alarms = Button("m_pBtnAlarmUnSel"))
        QTest::mouseClick(alarms, Qt::LeftButton);
    OrkaGUIToolkit::CTabScene* tabs = m_window->GetMainFrame()->GetTabScene();
    for (int i = 0; i < tabs->Count(); ++i)
        if (tabs->TabData(i).toStringList().value(0) == QLatin1String("AlarmEvent"))
            m_window->GetMainFrame()->OnTabClosed(i);
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_panel->IsTabPage());
}

} // namespace
