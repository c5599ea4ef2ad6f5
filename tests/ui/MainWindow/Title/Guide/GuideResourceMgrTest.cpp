// The first-use guide with the real device management module on the demo
// installation: the module is lent to the guide with its tab bar and its
// "Add Device Type" row hidden, follows the steps, and is back in its frame on
// its own tab with both when the guide closes.

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Views.h"
#include "logical/Entity/GroupManager.h"
#include "tests/support/ClientControllerFixture.h"
#include "ui/DeviceManagement/DeviceResourceMgr.h"
#include "ui/DeviceManagement/ResourceMgr.h"
#include "ui/MainWindow/DragFrame.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/MainWindow/MainWindowManager.h"
#include "ui/MainWindow/Title/Guide/GuideDlg.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/OrkaApplication/InitGuiObject.h"

using Orka6300::CGuideDlg;
using Orka6300::CResourceMgr;

namespace {

QStringList TypeRows(CResourceMgr* module)
{
    QAbstractItemModel* model = module->DeviceResourceMgr()->TreeView()->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString();
    return rows;
}

void Click(QWidget* guide, const char* name)
{
    auto* button = guide->findChild<QPushButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

class GuideResourceMgrTest : public ClientControllerFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ClientControllerFixture::SetUp());
        ASSERT_TRUE(assembly::WaitFor([] { return orka6300::GetGroupManager()->GetCameraCount() >= 3; }));
        // A type still off, so the tree has its "Add Device Type" row.
        ASSERT_TRUE(m_controller->SetEnableDeviceMgr(3, false));
    }
};

TEST_F(GuideResourceMgrTest, TheModuleIsLentAndComesBackOnItsTab)
{
    Orka6300::CInitGuiObject gui;
    ASSERT_TRUE(gui.Init());
    auto* window = new Orka6300::CMainWindow;
    window->show();
    // The demo's groups hold cameras: no guide at the start.
    QTest::qWait(200);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    Orka6300::CMainWindowManager::Instance()->ShowPage(QStringLiteral("ResourceManagement"), QString());
    auto* module = dynamic_cast<CResourceMgr*>(
        Orka6300::CViewStoregeManager::Instance()->FindModule(QStringLiteral("ResourceManagement"), QString()));
    ASSERT_NE(module, nullptr);
    QStackedWidget* stack = window->GetMainFrame()->GetPageStack();
    ASSERT_EQ(stack->currentWidget(), module);
    ASSERT_EQ(module->CurrentTab(), 1);
    const QStringList rows = TypeRows(module);
    ASSERT_TRUE(rows.contains(QStringLiteral("Add Device Type")));
    const QString hiddenBar = QStringLiteral("OrkaGUIToolkit--CTabBar::tab{ height:0px; border:0px; }");

    mainwintest::OnNextModal([&](QDialog* dialog) {
        auto* guide = qobject_cast<CGuideDlg*>(dialog);
        ASSERT_NE(guide, nullptr);
        EXPECT_EQ(module->window(), guide);
        EXPECT_TRUE(module->isVisible());
        EXPECT_EQ(module->TabWidget()->styleSheet(), hiddenBar);
        EXPECT_FALSE(TypeRows(module).contains(QStringLiteral("Add Device Type")));
        // Step 1 on the Server tab with the plug-in's device page, step 2 on the Group tab.
        EXPECT_EQ(module->CurrentTab(), 0);
        EXPECT_EQ(module->StackedWidget()->currentWidget(), module->EncodeDevicePage());
        Click(guide, "pNextBtn");
        EXPECT_EQ(module->CurrentTab(), 1);
        EXPECT_TRUE(module->isVisible());
        Click(guide, "pNextBtn");
        EXPECT_FALSE(module->isVisible());
        Click(guide, "pBackBtn");
        EXPECT_EQ(module->CurrentTab(), 1);
        Click(guide, "pBackBtn");
        EXPECT_EQ(module->CurrentTab(), 0);
        QTest::keyClick(guide, Qt::Key_Escape);
    });
    int result = -1;
    {
        CGuideDlg guide(window);
        result = guide.exec();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(module->CurrentTab(), 1);
    EXPECT_EQ(module->TabWidget()->styleSheet(), CResourceMgr::TabStyleSheet());
    EXPECT_EQ(TypeRows(module), rows);
    EXPECT_EQ(module->parentWidget(), stack);
    EXPECT_EQ(stack->currentWidget(), module);
    EXPECT_TRUE(module->isVisible());

    // The modules go while the window still holds their pages, as at the program's end.
    ASSERT_TRUE(gui.Uninit());
    delete window;
}

} // namespace
