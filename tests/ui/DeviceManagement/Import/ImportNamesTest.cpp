// The import dialog over the demo installation in the client's look: its
// trees show the demo's names whole at the dialog's size, on both tabs (the
// group tree on the right, the device tree of the list view on the left).

#include <memory>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "logical/Entity/GroupManager.h"
#include "tests/support/ClientControllerFixture.h"
#include "tests/ui/ClientLook.h"
#include "tests/ui/SideColumn.h"
#include "ui/DeviceManagement/Import/ImportGroupWidget.h"
#include "ui/DeviceManagement/Import/ImportResource.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"

namespace {

class ImportNamesTest : public ClientControllerFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ClientControllerFixture::SetUp());
        ASSERT_NE(EnsureUser("super", "Super.Pass1", 0), nullptr);
        ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
        ASSERT_TRUE(assembly::WaitFor([] { return orka6300::GetGroupManager()->GetCameraCount() >= 10; }, 15000));
    }
    void TearDown() override
    {
        Users()->Logout();
        ClientControllerFixture::TearDown();
    }
};

TEST_F(ImportNamesTest, TheTreesShowTheDemosNamesWhole)
{
    clientlook::StyleScope style;
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab == 0 ? "channels" : "alarm inputs");
        // The dialog goes before the plug-ins.
        auto dialog = std::make_unique<CImportResourceDialog>(nullptr, tab);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        if (tab == 0)
            QTest::mouseClick(dialog->GetPage()->GetListViewBtn(), Qt::LeftButton);
        CGroupTreeView* groups = dialog->GetPage()->GetGroupWidget()->GetGroupView();
        CGroupTreeView* devices = dialog->GetPage()->GetDeviceTree();
        groups->expandAll();
        devices->expandAll();
        QApplication::processEvents();
        ASSERT_GT(groups->model()->rowCount(), 0);
        ASSERT_GT(devices->model()->rowCount(), 0);
        EXPECT_EQ(sidecolumn::CutNames(groups).join("; ").toStdString(), "");
        EXPECT_EQ(sidecolumn::CutNames(devices).join("; ").toStdString(), "");
    }
}

} // namespace
