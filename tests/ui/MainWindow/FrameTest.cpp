// The main window on the started user interface: the default layout, the
// tab order, closing and dragging tabs, pages by ShowPage, the lock action,
// and the close path with the restore file. One main window for the run:
// the main frame is frame 0 only once.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/TabScene.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "ShellFixture.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "ui/MainWindow/ClientRestoreMgr.h"
#include "ui/MainWindow/CustomEvent.h"
#include "ui/MainWindow/DragFrame.h"
#include "ui/MainWindow/LockDlg.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/MainWindow/MainWindowManager.h"
#include "ui/MainWindow/QuitDialog.h"
#include "ui/MainWindow/Title/DisplayWnd/BasePlayWnd.h"
#include "ui/MainWindow/Title/ToolMenu/TitleMenus.h"
#include "ui/MainWindow/Title/WindowTitle.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "zut/zut.h"

using namespace Orka6300;
using mainwintest::CFakePage;
using mainwintest::OnNextModal;
using mainwintest::Services;
using mainwintest::Shell;

namespace {

// The window pointer lives in a function static and is handed out by reference, so MainWindow()
// can fill it and the last test can set it back to null after deleting the window.
CMainWindow*& Window()
{
    static CMainWindow* window = nullptr;
    return window;
}

// Makes the window at the first call and returns the same one afterwards, so the tabs, pages and
// counters one test leaves are the start of the next. The tests therefore depend on running in the
// order they are written, which gtest keeps within a suite unless told to shuffle.
CMainWindow* MainWindow()
{
    if (Window() == nullptr) {
        // Called for its effect, before the constructor: the fixture behind it has to stand when
        // the window is built.
        Shell();
        Window() = new CMainWindow;
        Window()->show();
        // Runs the event loop for a moment, so that the events of showing the window are handled
        // before the first check.
        QTest::qWait(20);
    }
    return Window();
}

// Reads the page ids in bar order from the first string of each tab's data. value(0) gives an
// empty string for a tab without data, so such a tab shows up in a comparison instead of stopping
// the run.
QStringList Tabs(OrkaGUIToolkit::CTabScene* scene)
{
    QStringList ids;
    for (int i = 0; i < scene->Count(); ++i)
        ids << scene->TabData(i).toStringList().value(0);
    return ids;
}

// The pages the restore manager holds for a frame at this moment, without going through a file. A
// frame without a record gives an empty list, the same as a record without views.
PageList LivePages(int frameId)
{
    for (const CClientWriterProperty& record : CClientRestoreMgr::Instance()->LiveRecords().Records()) {
        if (record.frameId == frameId)
            return record.views;
    }
    return PageList();
}

// Finds a fake page of the fixture by its id, whether or not a tab shows it. The result is null
// for an unknown id, and callers use it unchecked, so the id must be one the fixture made.
CFakePage* Own(const char* id)
{
    for (CFakePage* page : Shell().own) {
        if (page->GetID() == QLatin1String(id))
            return page;
    }
    return nullptr;
}

// A move with the left button held, as a hand on the mouse makes it.
void DragTo(QWidget* widget, const QPoint& pos)
{
    // A move event has no causing button, so the held left button goes into the buttons argument.
    // sendEvent delivers it before returning, which lets the caller check the outcome on its next
    // line.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Presses on the tab, leaves the bar downward and releases at the global point.
void DragTabOut(OrkaGUIToolkit::CTabScene* scene, int index, const QPoint& releaseAt)
{
    QWidget* viewport = scene->View()->viewport();
    const QPoint start = scene->TabRect(index).center() - QPoint(20, 0);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    // A short move first, then one to 60 pixels below the bar's viewport. The carrier is looked up
    // after the second move, when the tab has left the bar.
    DragTo(viewport, start + QPoint(0, 8));
    DragTo(viewport, QPoint(start.x(), viewport->height() + 60));
    // From here the carrier gets the mouse events instead of the bar. A failed ASSERT leaves just
    // this helper; the calling test goes on and meets its own checks.
    QWidget* carrier = scene->DragCarrier();
    ASSERT_NE(carrier, nullptr);
    DragTo(carrier, carrier->mapFromGlobal(releaseAt));
    // The release point is mapped again, not reused from the move, since the carrier may have
    // moved under the cursor and its local coordinates with it.
    QTest::mouseRelease(carrier, Qt::LeftButton, Qt::NoModifier, carrier->mapFromGlobal(releaseAt));
}

} // namespace

// Has to run first: it checks the window as it was built, with a single tab and one windowCreated
// call, before other tests open pages.
TEST(FrameTest, WithoutRestoreFileTheControlPanelOpensCentred)
{
    CMainWindow* window = MainWindow();
    OrkaGUIToolkit::CTabScene* tabs = window->GetMainFrame()->GetTabScene();
    EXPECT_EQ(Tabs(tabs), QStringList{"ControlPanel"});
    EXPECT_EQ(tabs->CurrentIndex(), 0);
    EXPECT_FALSE(tabs->IsDragEnable()); // the main frame's last tab stays
    EXPECT_EQ(tabs->GetTabStyle(), 0);
    EXPECT_EQ(tabs->GetLayoutDirect(), 0);
    EXPECT_EQ(tabs->View()->parentWidget()->height(), 45);
    EXPECT_TRUE(tabs->TabToolTip(0).isEmpty());
    EXPECT_EQ(window->GetMainFrame()->GetFrameId(), 0);
    EXPECT_EQ(window->size(), QSize(1024, 768));
    const QRect area = window->screen()->availableGeometry();
    // Centred in the available area, not the full screen. An area of 1920 x 1040 at (0, 0) puts
    // the window at ((1920 - 1024) / 2, (1040 - 768) / 2) = (448, 136).
    EXPECT_EQ(window->pos(), QPoint(area.left() + (area.width() - 1024) / 2, area.top() + (area.height() - 768) / 2));
    EXPECT_EQ(Shell().mapFactory.windowCreated, 1);
    EXPECT_EQ(window->GetAlarmArea()->height(), 35);
    EXPECT_EQ(window->GetAlarmPanel()->parentWidget(), window);
    QStackedWidget* stack = window->GetMainFrame()->GetPageStack();
    // The stack holds the widget of the current page alone, not one for each tab; later tests rely
    // on widget(0) being the page in view.
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->widget(0)->objectName(), QStringLiteral("CPanelFrameClass"));
}

// A new tab goes to its place in a fixed order, not to the end: AccountManagement is opened after
// LocalLog and still lands before it, at index 2. The five tabs left here are what the next two
// tests start from.
TEST(FrameTest, NewTabsFollowTheTabOrder)
{
    CMainDragFrame* frame = MainWindow()->GetMainFrame();
    OrkaGUIToolkit::CTabScene* tabs = frame->GetTabScene();
    frame->OpenPage(QStringLiteral("Map"), QStringLiteral("MapPlugin"));
    EXPECT_EQ(Tabs(tabs), (QStringList{"ControlPanel", "Map"}));
    EXPECT_TRUE(tabs->IsDragEnable());
    frame->OpenPage(QStringLiteral("LocalLog"), QString());
    frame->OpenPage(QStringLiteral("AccountManagement"), QString());
    EXPECT_EQ(Tabs(tabs), (QStringList{"ControlPanel", "Map", "AccountManagement", "LocalLog"}));
    // The new tab is selected at its inserted index, 2, not at the last one, 3.
    EXPECT_EQ(tabs->CurrentIndex(), 2);
    EXPECT_EQ(frame->GetPageStack()->widget(0), Own("AccountManagement"));
    EXPECT_EQ(frame->GetPageStack()->count(), 1);

    // Open already: only selected.
    frame->OpenPage(QStringLiteral("Map"), QStringLiteral("MapPlugin"));
    EXPECT_EQ(tabs->Count(), 4);
    EXPECT_EQ(tabs->CurrentIndex(), 1);
    // Still 1 after the second request for the Map page.
    EXPECT_EQ(Shell().mapPage->shown, 1);
    // No widget: no tab.
    frame->OpenPage(QStringLiteral("EventManagement"), QString());
    EXPECT_EQ(tabs->Count(), 4);

    // The event without a PluginPID names an own page.
    CCustomEvent open(OpenPageEvent);
    // The page id travels under FrameIDRole. With no PluginPIDRole set, the frame looks for the
    // page among its own. The event may live on the stack because sendEvent handles it before
    // returning.
    open.SetData(QStringLiteral("ResourceManagement"), FrameIDRole);
    QCoreApplication::sendEvent(frame, &open);
    EXPECT_EQ(Tabs(tabs), (QStringList{"ControlPanel", "Map", "ResourceManagement", "AccountManagement", "LocalLog"}));

    // Made with new because postEvent takes ownership and the event queue deletes it after
    // delivery; a stack object would be freed twice.
    auto* select = new CCustomEvent(SelectTabEvent);
    select->SetData(4, TabIndexRole);
    QCoreApplication::postEvent(frame, select);
    // Delivers the posted event now, so the index can be checked without running an event loop.
    QCoreApplication::sendPostedEvents(frame);
    EXPECT_EQ(tabs->CurrentIndex(), 4);
    // The live record follows the bar in order and content. Pages of the program's own have an
    // empty second part, while Map names its plug-in.
    EXPECT_EQ(LivePages(0), (PageList{{"ControlPanel", ""},
                                      {"Map", "MapPlugin"},
                                      {"ResourceManagement", ""},
                                      {"AccountManagement", ""},
                                      {"LocalLog", ""}}));
    EXPECT_EQ(CClientRestoreMgr::Instance()->LiveRecords().Records().at(0).currentIndex, 4);
}

TEST(FrameTest, TabsReorderAlongTheBar)
{
    CMainDragFrame* frame = MainWindow()->GetMainFrame();
    OrkaGUIToolkit::CTabScene* tabs = frame->GetTabScene();
    QWidget* bar = tabs->View()->viewport();
    // Drags one tab onto another's place within the bar. The target rectangle is read again for
    // the release, since the tabs may have changed places during the move.
    const auto move = [&](int from, int to) {
        const QPoint start = tabs->TabRect(from).center() - QPoint(20, 0);
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, start);
        DragTo(bar, tabs->TabRect(to).center() - QPoint(20, 0));
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, tabs->TabRect(to).center() - QPoint(20, 0));
    };
    // LocalLog goes from index 4 to 3 and pushes AccountManagement to 4. The live record must
    // follow, and the moved tab stays the current one.
    move(4, 3);
    EXPECT_EQ(Tabs(tabs), (QStringList{"ControlPanel", "Map", "ResourceManagement", "LocalLog", "AccountManagement"}));
    EXPECT_EQ(LivePages(0).at(3), (PageId{"LocalLog", ""}));
    EXPECT_EQ(tabs->CurrentIndex(), 3);
    // The move back is checked too, and it restores the order the closing test needs, where index
    // 4 has to be LocalLog.
    move(3, 4);
    EXPECT_EQ(Tabs(tabs), (QStringList{"ControlPanel", "Map", "ResourceManagement", "AccountManagement", "LocalLog"}));
    EXPECT_EQ(LivePages(0).at(4), (PageId{"LocalLog", ""}));
}

TEST(FrameTest, AlarmStripFollowsThePanelSignals)
{
    CMainWindow* window = MainWindow();
    QWidget* panel = window->GetAlarmPanel();
    // The signals are raised by name, as the panel is known here as a plain QWidget. Within one
    // thread the connected slots run before invokeMethod returns.
    QMetaObject::invokeMethod(panel, "SignalRaise", Q_ARG(bool, false));
    // The lowered panel covers the bottom strip over the full width: in a window 768 high its top
    // is at 768 - 35 = 733.
    EXPECT_EQ(panel->geometry(), QRect(0, window->height() - 35, window->width(), 35));
    QMetaObject::invokeMethod(panel, "SignalShowMaxSize");
    EXPECT_FALSE(window->GetAlarmArea()->isVisible());
    // Closing from the tab undoes the full-size state: the strip is visible again and the panel is
    // back as a child of the window.
    QMetaObject::invokeMethod(panel, "SignalCloseAlarmFromTab");
    EXPECT_TRUE(window->GetAlarmArea()->isVisible());
    EXPECT_EQ(panel->parentWidget(), window);
    EXPECT_TRUE(panel->isVisible());
}

TEST(FrameTest, ClosingTabsAsksBusyPagesAndKeepsTheLastOne)
{
    CMainDragFrame* frame = MainWindow()->GetMainFrame();
    OrkaGUIToolkit::CTabScene* tabs = frame->GetTabScene();
    QWidget* bar = tabs->View()->viewport();
    CFakePage* log = Own("LocalLog");
    // A busy page makes the close ask first. The answer is planned before the click, because the
    // modal dialog runs inside the click and would otherwise wait for a user.
    log->busy = true;
    OnNextModal([](QDialog* dialog) { dialog->reject(); });
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, tabs->CloseRect(4).center());
    // Rejected: the tab stays and the page was not told to stop.
    EXPECT_EQ(tabs->Count(), 5);
    EXPECT_EQ(log->stopped, 0);
    OnNextModal([](QDialog* dialog) { dialog->accept(); });
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, tabs->CloseRect(4).center());
    EXPECT_EQ(tabs->Count(), 4);
    // Accepted: the page is stopped once and removed once, and the restore manager then finds it
    // in no frame, which it reports as -1.
    EXPECT_EQ(log->stopped, 1);
    EXPECT_EQ(log->removed, 1);
    log->busy = false;
    EXPECT_EQ(CClientRestoreMgr::Instance()->FindFrameOfView(QStringLiteral("LocalLog"), QString()), -1);

    // Index 3 is now AccountManagement, a page that is not busy, so no answer is planned. The
    // three tabs left are counted on by the tests below.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, tabs->CloseRect(3).center());
    EXPECT_EQ(Tabs(tabs), (QStringList{"ControlPanel", "Map", "ResourceManagement"}));
}

// The e-mail settings request: only with a user logged in; the options
// dialog on its e-mail page, made once, kept and run at every request.
TEST(FrameTest, EmailSettingsOpenTheKeptOptionsDialog)
{
    CMainWindow* window = MainWindow();
    mainwintest::CDialogPage* options = Shell().options;
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    // With nobody logged in the request does nothing: no dialog is made, so there is also no
    // answer planned for one.
    users->Logout();
    window->OnShowEmailConfig();
    EXPECT_EQ(options->madeForFrame, 0);
    EXPECT_EQ(window->GetEmailConfigDialog(), nullptr);

    // The account is added if it does not exist yet. In an empty user list it becomes the super
    // user, otherwise an administrator.
    if (users->GetUserByName("mail-admin") == nullptr) {
        std::vector<orka6300::CUser*> all;
        users->GetUserList(all);
        ASSERT_NE(users
                      ->AddUser("mail-admin", "pw9",
                                all.empty() ? orka6300::UserRole::SuperUser : orka6300::UserRole::Administrator)
                      .User(),
                  nullptr);
    }
    ASSERT_TRUE(users->Login("mail-admin", "pw9"));
    int runs = 0;
    // Two requests must run the dialog twice but build it once, hence runs is 2 while madeForFrame
    // stays 1. Rejecting the dialog ends its modal run without discarding it.
    for (int i = 0; i < 2; ++i) {
        OnNextModal([&](QDialog* dialog) {
            EXPECT_EQ(dialog->objectName(), "options-page-4");
            ++runs;
            dialog->reject();
        });
        window->OnShowEmailConfig();
    }
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(options->madeForFrame, 1);
    ASSERT_NE(window->GetEmailConfigDialog(), nullptr);
    EXPECT_EQ(window->GetEmailConfigDialog()->parentWidget(), window);
    // Logs out again, so that the following tests do not start with this user.
    users->Logout();
}

TEST(FrameTest, PagesShownByIdentity)
{
    MainWindow();
    CMainWindowManager* windows = CMainWindowManager::Instance();
    mainwintest::CDialogPage* options = Shell().options;
    // In contrast to the kept e-mail dialog, the options page shown by its id is built for each
    // request: built goes from 1 to 2, and no dialog is left in between.
    OnNextModal([](QDialog* dialog) { dialog->reject(); });
    windows->ShowPage(QStringLiteral("SystemOption"), QString());
    EXPECT_EQ(options->built, 1);
    EXPECT_EQ(options->dialog, nullptr); // released once it returned
    OnNextModal([](QDialog* dialog) { dialog->reject(); });
    windows->ShowPage(QStringLiteral("SystemOption"), QString());
    EXPECT_EQ(options->built, 2);

    OrkaGUIToolkit::CTabScene* tabs = MainWindow()->GetMainFrame()->GetTabScene();
    windows->ShowPage(QStringLiteral("ControlPanel"), QString());
    EXPECT_EQ(tabs->CurrentIndex(), 0);
    // An id that no page has is ignored; the three tabs stay as they were.
    windows->ShowPage(QStringLiteral("Nothing"), QString());
    EXPECT_EQ(tabs->Count(), 3);
}

TEST(FrameTest, TabDraggedOutAndItsLastTabBack)
{
    CMainWindow* window = MainWindow();
    CMainDragFrame* frame = window->GetMainFrame();
    OrkaGUIToolkit::CTabScene* tabs = frame->GetTabScene();
    CFakePage* resources = Own("ResourceManagement");

    // Released outside every bar: a new frame near the cursor.
    DragTabOut(tabs, 2, window->mapToGlobal(QPoint(500, 500)));
    EXPECT_EQ(Tabs(tabs), (QStringList{"ControlPanel", "Map"}));
    const int auxId = CClientRestoreMgr::Instance()->FindFrameOfView(QStringLiteral("ResourceManagement"), QString());
    // Above 0 means an auxiliary frame: 0 is the main frame, and -1 would mean that no frame holds
    // the page.
    ASSERT_GT(auxId, 0);
    // A QPointer turns null when the frame is destroyed, which the end of the test checks; a plain
    // pointer would dangle there.
    QPointer<CAuxiliaryDragFrame> aux =
        qobject_cast<CAuxiliaryDragFrame*>(CClientRestoreMgr::Instance()->GetFrame(auxId));
    ASSERT_NE(aux, nullptr);
    EXPECT_TRUE(aux->isVisible());
    EXPECT_EQ(aux->parentWidget(), window);
    EXPECT_EQ(Tabs(aux->GetTabScene()), QStringList{"ResourceManagement"});
    // The very same widget moves along with its tab; the page is not built a second time.
    EXPECT_EQ(aux->GetPageStack()->widget(0), resources);
    EXPECT_EQ(aux->size(), QSize(1024, 768));

    // ShowPage finds it there.
    CMainWindowManager::Instance()->ShowPage(QStringLiteral("ResourceManagement"), QString());
    // The page is found in the auxiliary frame, so the main bar keeps two tabs and gets no
    // duplicate.
    EXPECT_EQ(tabs->Count(), 2);

    // Saved under the auxiliary frame only.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ClientRestore.xml"));
    EXPECT_TRUE(CClientRestoreMgr::Instance()->Save(path));
    QList<CClientReaderProperty> records;
    ScreenLayout screens = CClientRestoreMgr::CurrentScreens();
    ASSERT_TRUE(LoadRestoreRecords(path, screens, records));
    // One record for each frame, the main frame's first. The moved page must be missing from the
    // first, or the next start would open it twice.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0).GetViews(), (PageList{{"ControlPanel", ""}, {"Map", "MapPlugin"}}));
    EXPECT_EQ(records.at(1).GetViews(), (PageList{{"ResourceManagement", ""}}));
    EXPECT_EQ(records.at(1).GetSize(), QSize(1024, 768));

    // Its last tab dropped on the main bar: the frame goes.
    QWidget* mainBar = tabs->View()->viewport();
    // The drop point is 30 pixels right of the Map tab's edge and still on the bar, so the tab is
    // added at the end, at index 2, and no new frame is made.
    DragTabOut(aux->GetTabScene(), 0, mainBar->mapToGlobal(QPoint(tabs->TabRect(1).right() + 30, 20)));
    EXPECT_EQ(Tabs(tabs), (QStringList{"ControlPanel", "Map", "ResourceManagement"}));
    EXPECT_EQ(tabs->CurrentIndex(), 2);
    EXPECT_EQ(frame->GetPageStack()->widget(0), resources);
    // An object given to deleteLater normally goes when control returns to the event loop. Sending
    // the deferred deletes by hand destroys the emptied frame here, so the checks below can see it
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(aux.isNull());
    EXPECT_EQ(CClientRestoreMgr::Instance()->GetFrame(auxId), nullptr);
    EXPECT_EQ(CClientRestoreMgr::Instance()->FindFrameOfView(QStringLiteral("ResourceManagement"), QString()), 0);
    EXPECT_EQ(CClientRestoreMgr::Instance()->LiveRecords().Records().size(), 1);
}

TEST(FrameTest, AuxiliaryScreenOfAPluginInANewFrame)
{
    CMainWindow* window = MainWindow();
    // Held in a QPointer, as the frame is destroyed further down and the test has to notice it.
    QPointer<QWidget> frame = CMainWindowManager::Instance()->ShowAuxiliaryScreen(QStringLiteral("MapPlugin"), true);
    ASSERT_NE(frame, nullptr);
    auto* aux = qobject_cast<CAuxiliaryDragFrame*>(frame.data());
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(Tabs(aux->GetTabScene()), QStringList{"Screen"});
    EXPECT_EQ(aux->parentWidget(), window);
    // The plug-in's factory was last asked with an empty id, although the tab itself is called
    // Screen.
    EXPECT_EQ(Shell().mapFactory.asked.back(), "");
    QWidget* page = aux->GetPageStack()->widget(0);
    ASSERT_NE(page, nullptr);
    // Closing the frame closes its tabs; the page survives it.
    EXPECT_TRUE(aux->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    // Qt deletes a widget's children with it, so the page lives on only because it was detached
    // from the frame before the frame went.
    EXPECT_EQ(page->parentWidget(), nullptr);
    EXPECT_EQ(CClientRestoreMgr::Instance()->FindFrameOfView(QStringLiteral("Screen"), QStringLiteral("MapPlugin")),
              -1);
    // A plug-in without a factory gives null instead of an empty frame.
    EXPECT_EQ(CMainWindowManager::Instance()->ShowAuxiliaryScreen(QStringLiteral("NoFactory"), true), nullptr);
}

TEST(FrameTest, APageLentToTheGuideLeavesItsPictureBehind)
{
    CMainDragFrame* frame = MainWindow()->GetMainFrame();
    QStackedWidget* stack = frame->GetPageStack();
    // ControlPanel has to be the current page, because a capture has an effect for the page in
    // view and none for another one, as the call for Map shows.
    frame->GetTabScene()->SetCurrentIndex(0);
    QWidget* panel = stack->widget(0);
    frame->CaptureFillPage(QStringLiteral("Map"), QStringLiteral("MapPlugin")); // not the current page: nothing
    EXPECT_EQ(stack->count(), 1);
    frame->CaptureFillPage(QStringLiteral("ControlPanel"), QString());
    // The picture is put into the stack beside the page and made current; the page itself is still
    // there, hidden.
    ASSERT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("CapturePicture"));
    EXPECT_FALSE(panel->isVisible());
    // The guide takes the page and gives it back.
    panel->setParent(nullptr);
    // Without its parent the page has left the stack. The refresh puts it back and drops the
    // picture, which is really deleted once the deferred deletes are sent.
    frame->RefreshCurrentTab();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->widget(0), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(frame->findChild<QWidget*>(QStringLiteral("CapturePicture")), nullptr);
}

TEST(FrameTest, EventTypesAndTheirMetaType)
{
    // An event made without a type gets QEvent::User, and a role that was never set reads as an
    // invalid variant, not as an error.
    CCustomEvent plain;
    EXPECT_EQ(plain.type(), QEvent::User);
    EXPECT_FALSE(plain.GetData(PluginPIDRole).isValid());
    CCustomEvent open(OpenPageEvent);
    open.SetData(QStringLiteral("LocalLog"), FrameIDRole);
    // The copy has to carry both type and data: type 1102 and the page id come from the source
    // event.
    CCustomEvent copy(open);
    EXPECT_EQ(copy.type(), QEvent::Type(1102));
    EXPECT_EQ(copy.GetData(FrameIDRole).toString(), QStringLiteral("LocalLog"));
    // The name is known to the meta type system by now, as 0 would mean unregistered. Making a
    // further event must not register it under a new id.
    const int id = QMetaType::type("CCustomEvent&");
    EXPECT_NE(id, 0);
    CCustomEvent again(SelectTabEvent);
    EXPECT_EQ(QMetaType::type("CCustomEvent&"), id);
}

TEST(FrameTest, LockActionLogsAndOpensTheLockAtTheTitlesCorner)
{
    CMainWindowTitle* title = MainWindow()->GetMainFrame()->GetTitle();
    // Cleared so that the entries counted below come from this test alone.
    Services().systemLogs.clear();
    for (int round = 0; round < 2; ++round) {
        QPoint at;
        QSize size;
        // Position and size are read while the dialog is open, since it is no longer at hand after
        // trigger() returns.
        OnNextModal([&](QDialog* dialog) {
            at = dialog->pos();
            size = dialog->size();
            EXPECT_NE(qobject_cast<CLockDlg*>(dialog), nullptr);
            dialog->accept();
        });
        title->GetLockAction()->trigger();
        // The dialog sits in the title's top right corner, one pixel in from both edges: with a
        // title 1024 wide and a dialog 300 wide, its left edge is at 1024 - 300 - 1 = 723.
        EXPECT_EQ(at, title->mapToGlobal(QPoint(title->width() - size.width() - 1, 1)));
        // One log entry for each trigger, 1 after the first round and 2 after the second.
        EXPECT_EQ(Services().systemLogs.size(), size_t(round + 1));
    }
    EXPECT_EQ(Services().systemLogs, (std::vector<int>{2, 2}));
}

// Tools' "Player" opens the one player of the program; closed, it comes back
// on the next request.
TEST(FrameTest, ToolsPlayerOpensOnePlayer)
{
    CMainWindowTitle* title = MainWindow()->GetMainFrame()->GetTitle();
    CToolMenu* tools = title->GetToolMenu();
    // Picks the entry with a real mouse click on the open menu. The menu has to be on screen
    // first, so that the entry's rectangle is laid out and the click reaches it.
    const auto choosePlayer = [tools] {
        QAction* entry = nullptr;
        for (QAction* action : tools->actions())
            if (action->text() == QLatin1String("Player"))
                entry = action;
        ASSERT_NE(entry, nullptr);
        tools->popup(QPoint(100, 100));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tools));
        QTest::mouseClick(tools, Qt::LeftButton, {}, tools->actionGeometry(entry).center());
    };
    choosePlayer();
    CBasePlayWnd* player = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<CBasePlayWnd*>(w); p && p->isVisible())
            player = p;
    // Visibility counts in the search above, so a player that exists but is hidden would not do.
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->parentWidget(), OrkaGUIToolkit::GetIndependentWindow(title));
    player->close();
    choosePlayer();
    // The same pointer must be visible again: closing hid the player without destroying it.
    EXPECT_TRUE(player->isVisible());
    // Counts hidden players as well, so a second one made by the second request would be noticed.
    int players = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        players += qobject_cast<CBasePlayWnd*>(w) != nullptr;
    EXPECT_EQ(players, 1);
    player->close();
}

// An exit asks each open page's leave question first, as closing its tab
// does: a changed page its save question (once, also when it is the last
// tab), whose Cancel keeps the program open, a busy one whether to stop, whose
// No keeps the program open; pages of an auxiliary frame too.
TEST(FrameTest, ExitAsksTheOpenPagesBeforeTheQuitDialog)
{
    CMainWindow* window = MainWindow();
    CMainDragFrame* frame = window->GetMainFrame();
    OrkaGUIToolkit::CTabScene* tabs = frame->GetTabScene();
    // The close path below counts on the tabs and their removals as they are now.
    const QStringList tabsBefore = Tabs(tabs);
    // Remembers how often each page was removed. The test closes and reopens tabs, and the close
    // path test expects the map page's count to be exactly 1, so the counts are put back at the
    // end.
    std::vector<std::pair<CFakePage*, int>> removals = {{Shell().mapPage, Shell().mapPage->removed}};
    for (CFakePage* page : Shell().own)
        removals.emplace_back(page, page->removed);
    // Without this right the window refuses to close, as the close path test checks, and the quit
    // dialog would not be reached.
    Services().rights = {400};
    CFakePage* changed = Own("ResourceManagement");
    CFakePage* busy = Own("LocalLog");
    frame->OpenPage(QStringLiteral("ResourceManagement"), QString());
    ASSERT_TRUE(Tabs(tabs).contains("ResourceManagement"));
    changed->modified = true;
    QStringList asked;
    // Notes which kind of dialog came, in order, then answers it. A warning box counts as a page's
    // question, and a dialog of neither kind is noted as "?" and fails the comparison.
    const auto record = [&asked](QDialog* dialog, bool accept) {
        auto* question = qobject_cast<OrkaGUIToolkit::CWarningDlg*>(dialog);
        asked << (question != nullptr                                       ? QStringLiteral("page")
                  : qobject_cast<orka6300::CQuitDialog*>(dialog) != nullptr ? QStringLiteral("quit")
                                                                            : QStringLiteral("?"));
        accept ? dialog->accept() : dialog->reject();
    };
    // The answer for the quit dialog is planned from within the page's answer, so it meets the
    // dialog that follows. Accepting the first and rejecting the second keeps the window open.
    OnNextModal([&](QDialog* dialog) {
        record(dialog, true);
        OnNextModal([&](QDialog* quit) { record(quit, false); });
    });
    EXPECT_FALSE(window->close());
    EXPECT_EQ(asked, (QStringList{"page", "quit"})) << "the page's question comes before the quit dialog";
    EXPECT_EQ(changed->leaveAsked, 1);

    // A page whose leave question is cancelled ends the exit: no further question, its tab stays.
    changed->keep = true;
    changed->busyAsked = 0;
    asked.clear();
    {
        // No dialog is expected here. The repeating timer rejects one that comes anyway and notes
        // it, so a wrong dialog fails the test instead of blocking it.
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                record(dialog, false);
        });
        answer.start();
        EXPECT_FALSE(window->close());
    }
    EXPECT_EQ(asked, QStringList());
    // The refused leave question ends the exit before the page is asked whether it is busy, so the
    // order of the two questions is checked too.
    EXPECT_EQ(changed->busyAsked, 0) << "not asked whether busy";
    EXPECT_TRUE(Tabs(tabs).contains("ResourceManagement"));
    changed->keep = false;

    // A busy page in an auxiliary frame: No to stopping it keeps the program, without the quit dialog.
    CMainWindowManager::Instance()->OpenInNewFrame(QStringLiteral("LocalLog"), QString(), false);
    ASSERT_NE(CClientRestoreMgr::Instance()->FindFrameOfView(QStringLiteral("LocalLog"), QString()), -1);
    busy->busy = true;
    // Earlier tests have already stopped this page, so the count is compared with its value now
    // and not with 0.
    const int stopped = busy->stopped;
    asked.clear();
    // Cleared so that the busy page is the one left to ask; its rejected question must be the
    // single entry.
    changed->modified = false;
    OnNextModal([&](QDialog* dialog) { record(dialog, false); });
    EXPECT_FALSE(window->close());
    EXPECT_EQ(asked, QStringList{"page"});
    EXPECT_EQ(busy->stopped, stopped);
    busy->busy = false;
    const int frameOfLog = CClientRestoreMgr::Instance()->FindFrameOfView(QStringLiteral("LocalLog"), QString());
    // The page is no longer busy, so its frame closes without a question.
    qobject_cast<QWidget*>(CClientRestoreMgr::Instance()->GetFrame(frameOfLog))->close();
    QApplication::processEvents();

    // The last tab's close asks to close the window, which asks the page once.
    while (tabs->Count() > 1)
        QTest::mouseClick(tabs->View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tabs->CloseRect(tabs->Count() - 1).center());
    // The loop above leaves ControlPanel alone. A second tab is opened before that one is closed,
    // so that ResourceManagement becomes the last tab.
    frame->OpenPage(QStringLiteral("ResourceManagement"), QString());
    QTest::mouseClick(tabs->View()->viewport(), Qt::LeftButton, Qt::NoModifier, tabs->CloseRect(0).center());
    ASSERT_EQ(Tabs(tabs), QStringList{"ResourceManagement"});
    changed->modified = true;
    changed->leaveAsked = 0;
    asked.clear();
    // Rejecting a changed page's box does not stop the exit, unlike the keep flag above, so the
    // quit dialog still follows.
    OnNextModal([&](QDialog* dialog) {
        record(dialog, false);
        OnNextModal([&](QDialog* quit) { record(quit, false); });
    });
    QTest::mouseClick(tabs->View()->viewport(), Qt::LeftButton, Qt::NoModifier, tabs->CloseRect(0).center());
    EXPECT_EQ(asked, (QStringList{"page", "quit"}));
    // Closing the last tab leads into closing the window, and both ask pages to leave; the
    // question must still come once.
    EXPECT_EQ(changed->leaveAsked, 1);
    changed->modified = false;

    // Brings back the tabs of the start. Pages that are open already are just selected, and Map
    // needs its plug-in named.
    for (const QString& id : tabsBefore)
        frame->OpenPage(id, id == QLatin1String("Map") ? QStringLiteral("MapPlugin") : QString());
    // Runs when the bar has more tabs than at the start, which means ResourceManagement was opened
    // by this test and has to go again.
    while (Tabs(tabs) != tabsBefore && tabs->Count() > tabsBefore.size())
        QTest::mouseClick(tabs->View()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tabs->CloseRect(Tabs(tabs).indexOf("ResourceManagement")).center());
    ASSERT_EQ(Tabs(tabs), tabsBefore);
    for (const auto& removal : removals)
        removal.first->removed = removal.second;
    Services().rights.clear();
}

// The layout the volume refuses at the exit: logged and told in a box with
// the file, the cause and what to do; the earlier file stays byte for byte.
TEST(FrameTest, ALayoutTheVolumeRefusesAtTheExitIsToldAndTheEarlierOneKept)
{
    CMainWindow* window = MainWindow();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ClientRestore.xml"));
    // A good save comes first, so there is an earlier file whose bytes can be compared after each
    // refused save.
    ASSERT_TRUE(CClientRestoreMgr::Instance()->Save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray earlier = file.readAll();
    file.close();
    const struct
    {
        ZUT_Fault fault;
        const char* cause;
    } cases[] = {
        {ZUT_FAULT_FULL,
         "The volume holding it is full (0 bytes free). Free space on it, then the next exit saves it."},
        {ZUT_FAULT_READ_ONLY,
         "Its folder is on a read-only volume. Make the folder writable, then the next exit saves it."},
    };
    for (const auto& c : cases) {
        // Supplies the answer to the one message box expected in this round and records what was
        // asked.
        OrkaGUIToolkit::CWarningDlgScript script({1});
        ZUT_PlanFault(dir.path().toUtf8().constData(), c.fault, 0);
        EXPECT_FALSE(CClientRestoreMgr::Instance()->SaveAtExit(path, window));
        // The fault is lifted before the checks, so it cannot touch them or the next round.
        ZUT_ClearFaults();
        const QString told = "The window layout is not saved: " + path + ". " + c.cause +
                             " The next start shows the layout saved before.";
        EXPECT_EQ(script.Asked(), (QList<QPair<QString, QString>>{{"Exit", told}}));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), earlier) << c.fault;
        file.close();
        // Nothing else may be left in the folder, such as a half-written file beside the layout.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ClientRestore.xml"}) << c.fault;
    }
    // With the faults gone the save succeeds. The script has no answers, as no box may come.
    OrkaGUIToolkit::CWarningDlgScript quiet({});
    EXPECT_TRUE(CClientRestoreMgr::Instance()->SaveAtExit(path, window));
    EXPECT_TRUE(quiet.Asked().isEmpty());
}

// Comes last because it really closes and deletes the shared window. It starts with the three tabs
// the exit test restored.
TEST(FrameTest, ClosePathAsksTheRightAndTheQuitDialog)
{
    CMainWindow* window = MainWindow();
    Services().systemLogs.clear();
    // Without the right the close is refused, and the window stays visible.
    Services().rights.clear();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());

    // Exit asks the window to close and reports it even when refused.
    CMainWindowTitle* title = window->GetMainFrame()->GetTitle();
    QSignalSpy closeApp(title, &CWindowTitle::SignalCloseApp);
    title->GetExitAction()->trigger();
    EXPECT_EQ(closeApp.count(), 1);
    EXPECT_TRUE(window->isVisible());

    // Down to the last tab: closing it asks to close the window; the tab stays.
    OrkaGUIToolkit::CTabScene* tabs = window->GetMainFrame()->GetTabScene();
    QWidget* bar = tabs->View()->viewport();
    tabs->SetCurrentIndex(1);
    // Closed from the right, index 2 before index 1, so that the first close does not shift the
    // second tab's position.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, tabs->CloseRect(2).center());
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, tabs->CloseRect(1).center());
    EXPECT_EQ(Tabs(tabs), QStringList{"ControlPanel"});
    EXPECT_EQ(Shell().mapPage->removed, 1);
    // The close request for the window is refused, as the right is still missing, so the last tab
    // has to survive it.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, tabs->CloseRect(0).center());
    EXPECT_EQ(Tabs(tabs), QStringList{"ControlPanel"});
    EXPECT_TRUE(window->isVisible());

    Services().rights = {400};
    QSize quitSize;
    OnNextModal([&](QDialog* dialog) {
        EXPECT_NE(qobject_cast<orka6300::CQuitDialog*>(dialog), nullptr);
        quitSize = dialog->size();
        dialog->reject();
    });
    EXPECT_FALSE(window->close());
    EXPECT_EQ(quitSize, QSize(270, 183));
    // An exit cancelled in the quit dialog leaves no log entry; the accepted one below writes
    // exactly one.
    EXPECT_TRUE(Services().systemLogs.empty());

    const QString restoreFile = OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("ClientRestore.xml"));
    // Removes a file from an earlier run, so the records loaded below must have been written by
    // this exit.
    QFile::remove(restoreFile);
    // Compared as a difference, since the page may have been released before.
    const int released = Own("ResourceManagement")->released;
    OnNextModal([](QDialog* dialog) { dialog->accept(); });
    EXPECT_TRUE(window->close());
    EXPECT_EQ(Services().systemLogs, std::vector<int>{1});
    QList<CClientReaderProperty> records;
    ASSERT_TRUE(LoadRestoreRecords(restoreFile, CClientRestoreMgr::CurrentScreens(), records));
    EXPECT_EQ(records.at(0).GetViews(), (PageList{{"ControlPanel", ""}}));
    EXPECT_EQ(Shell().mapFactory.windowClosing, 1);
    // The map page left the page stack with its tab, still the stack's child: detached before the plug-in goes.
    EXPECT_TRUE(Shell().mapFactory.pagesDetachedAtClosing);
    EXPECT_EQ(Shell().mapPage->parentWidget(), nullptr);
    EXPECT_EQ(Own("ResourceManagement")->released, released + 1);
    // The queued quit: run it, so later event loops start afresh.
    QCoreApplication::exec();

    // The user-interface release: own pages go, plug-in pages stay.
    CViewStoregeManager::Instance()->ReleaseOwnModules();
    // The fixture's list of living pages shows the difference: the program's own page is
    // destroyed, while the plug-in's page belongs to its plug-in and stays.
    EXPECT_EQ(mainwintest::LivePages().count("ResourceManagement"), 0u);
    EXPECT_EQ(mainwintest::LivePages().count("Map"), 1u);
    std::vector<orka6300::IAbstractWidget*> modules;
    CViewStoregeManager::Instance()->GetModules(modules);
    EXPECT_TRUE(modules.empty());
    // The window outlives the pages through the shut-down's waits, which still
    // hand it the window system's events: it has let go of the alarm panel, and
    // a late resize reaches nothing gone.
    EXPECT_EQ(window->GetAlarmPanel(), nullptr);
    // Sent by hand in place of a late resize from the window system; handling it must not reach
    // for the alarm panel that is gone.
    QResizeEvent resize(QSize(1100, 800), window->size());
    QApplication::sendEvent(window, &resize);
    delete window;
    // Cleared with the delete, so that a later MainWindow() call would build a new window and not
    // return a dangling pointer.
    Window() = nullptr;
}
