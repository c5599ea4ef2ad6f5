// The main-view plug-in as the client loads it from "Plugin.xml" on the demo
// installation, in a host that exports what its page takes (the page's
// sources are not built in here, so the loaded library holds its only copy).

#include <gtest/gtest.h>

#include "controller/plugin/PluginManager.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"
#include "ui/MainWindow/AbstractWidget.h"
#include "ui/MainWindow/ClientWidgetFactory.h"
#include "tests/OrkaPlayWindow/PlayWindowTestSupport.h"

using namespace orka6300;

class MainViewPluginTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(assembly::SilenceDemoAlarms());
        ASSERT_NO_FATAL_FAILURE(PlayWindowTest::StartDemoSession(s_session, "mv-super"));
    }
    static void TearDownTestSuite() { PlayWindowTest::StopDemoSession(s_session); }

    static CClientControllerSession* s_session;
};

CClientControllerSession* MainViewPluginTest::s_session = nullptr;

// The client loads the plug-in from "Plugin.xml" in a host that exports what
// its page takes; its factory gives the one page by its ID, and only once.
TEST_F(MainViewPluginTest, ThePluginIsLoadedAndGivesItsPage)
{
    IClientAppPluginAPI* plugin = CPluginManager::Instance().FindAppPlugin("MainViewPlugin");
    ASSERT_NE(plugin, nullptr) << "libMainView.so did not load";
    EXPECT_EQ(plugin->GetFileProvider(), nullptr) << "it keeps no store";
    IClientWidgetFactory* factory = plugin->GetWidgetFactory();
    ASSERT_NE(factory, nullptr);
    IAbstractWidget* page = factory->GetDefaultWidget();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetID(), QStringLiteral("MainView"));
    EXPECT_EQ(factory->GetDefaultWidget(), page);
    EXPECT_EQ(factory->CreateWidget("MainView"), page);
    EXPECT_EQ(factory->CreateWidget("LocalLog"), nullptr);
    EXPECT_NE(page->GetWidget()->findChild<CGroupTreeView*>(), nullptr);
    // A page the main window deleted with its tab is not deleted again.
    delete page->GetWidget();
    plugin->Release();
    EXPECT_NE(factory->GetDefaultWidget(), nullptr) << "a new page after the old one went";
    plugin->Release();
}
