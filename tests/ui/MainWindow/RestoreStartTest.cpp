// A start that rebuilds the frames of a restore file: pages of a plug-in that
// is gone are dropped, a frame left without pages is not made, a full-screen
// frame is shown full screen and each frame gets its current tab back. The
// layout plug-in of the parts test places the tabs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGraphicsView>
#include <QTest>

#include "MainWindowTestSupport.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/TabScene.h"
#include "PartsTestSupport.h"
#include "ui/MainWindow/ClientRestoreMgr.h"
#include "ui/MainWindow/DragFrame.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/MainWindow/ViewStoregeManager.h"

using namespace Orka6300;
using mainwintest::CFakePage;

TEST(RestoreStartTest, FramesAndTabsOfTheFileComeBack)
{
    mainwintest::ProgramFolder();
    const QString path = OrkaGUIToolkit::GetTargetPathFile(QStringLiteral("ClientRestore.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<ClientRestoreConfig>"
               "<Views Screen=\"0\" CurrentIndex=\"1\" WindowFullScreen=\"0\" X=\"10\" Y=\"20\" Width=\"1024\" "
               "Height=\"768\"><View FrameID=\"LocalLog\" PluginPID=\"\"/><View FrameID=\"Map\" "
               "PluginPID=\"MapPlugin\"/><View FrameID=\"Ghost\" PluginPID=\"\"/></Views>"
               "<Views Screen=\"0\" X=\"0\" Y=\"0\" Width=\"800\" Height=\"600\"><View FrameID=\"Old\" "
               "PluginPID=\"GonePlugin\"/></Views>"
               "<Views Screen=\"0\" CurrentIndex=\"0\" WindowFullScreen=\"1\" X=\"30\" Y=\"40\" Width=\"640\" "
               "Height=\"480\"><View FrameID=\"ResourceManagement\" PluginPID=\"\"/></Views>"
               "</ClientRestoreConfig>");
    file.close();
    CClientRestoreMgr* restore = CClientRestoreMgr::Instance();
    ASSERT_TRUE(restore->Load(path));
    ASSERT_EQ(restore->GetReaderCount(), 3);

    mainwintest::CFakeAppPlugin map("MapPlugin");
    mainwintest::CFakeFactory factory;
    factory.defaultPage = new CFakePage(QStringLiteral("Map"));
    map.factory = &factory;
    CViewStoregeManager* store = CViewStoregeManager::Instance();
    store->SetAppPluginSource([&map](std::vector<IClientAppPluginAPI*>& plugins, std::vector<int>& flags) {
        plugins = {&map};
        flags = {1};
    });
    mainwintest::RegisterFakeAlarmPanel(store);
    store->CreateModules();
    store->AddModule(new CFakePage(QStringLiteral("ResourceManagement")), QString());
    store->AddModule(new CFakePage(QStringLiteral("LocalLog")), QString());
    CViewElementManager::Instance()->Init();

    CMainWindow window;
    QCoreApplication::sendPostedEvents();
    OrkaGUIToolkit::CTabScene* tabs = window.GetMainFrame()->GetTabScene();
    ASSERT_EQ(tabs->Count(), 2);
    EXPECT_EQ(tabs->TabData(0).toStringList().value(0), QStringLiteral("Map"));
    EXPECT_EQ(tabs->TabData(1).toStringList().value(0), QStringLiteral("LocalLog"));
    EXPECT_EQ(tabs->CurrentIndex(), 1);
    // The layout plug-in's tabs: icons only (the title as tool tip), one under the other.
    EXPECT_EQ(tabs->GetTabStyle(), 1);
    EXPECT_EQ(tabs->GetLayoutDirect(), 1);
    EXPECT_EQ(tabs->View()->parentWidget()->width(), 45);
    EXPECT_EQ(tabs->TabToolTip(1), QStringLiteral("LocalLog"));
    EXPECT_EQ(window.pos(), QPoint(10, 20));
    EXPECT_EQ(window.size(), QSize(1024, 768));
    EXPECT_EQ(factory.windowCreated, 1);

    const QList<CClientWriterProperty>& live = restore->LiveRecords().Records();
    ASSERT_EQ(live.size(), 2);
    auto* auxiliary = qobject_cast<CAuxiliaryDragFrame*>(live.at(1).frame);
    ASSERT_NE(auxiliary, nullptr);
    EXPECT_TRUE(auxiliary->isFullScreen());
    EXPECT_EQ(live.at(1).views, (PageList{{"ResourceManagement", ""}}));
    EXPECT_EQ(auxiliary->GetTabScene()->CurrentIndex(), 0);
    // It can still be given another size.
    emit auxiliary->SignalShowSize(1280, 1024);
    EXPECT_FALSE(auxiliary->isFullScreen());
    EXPECT_EQ(auxiliary->size(), QSize(1280, 1024));
    delete auxiliary;
    EXPECT_EQ(restore->LiveRecords().Records().size(), 1);

    // The user-interface release while the window still exists.
    store->ReleaseOwnModules();
    delete factory.defaultPage;
}
