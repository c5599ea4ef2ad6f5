#pragma once

// The import dialog over a generated installation, opened and driven
// offscreen as an operator would: clicks in the trees, the buttons, names
// typed into the dialogs that open, the group tree's own drops.

#include <memory>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "bench/common/Installation.h"
#include "logical/Config/Permission.h"
#include "logical/Entity/GroupManager.h"
#include "tests/support/ClientControllerFixture.h"
#include "tests/support/FaultVfs.h"
#include "OrkaGUIToolkit/LocationWidgets.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/ItemRoles.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "OrkaGUIToolkit/PictureGroup.h"
#include "ui/DeviceManagement/Import/ChannelCaptureList.h"
#include "ui/DeviceManagement/Import/ImportGroupWidget.h"
#include "ui/DeviceManagement/Import/ImportResource.h"
#include "UiDataController/Models/DeviceCombinationModels.h"
#include "UiDataController/Models/GroupMgrModels.h"
#include "ui/MainWindow/Common/InputInfoDlg.h"

using namespace UiDataController;
using namespace orka6300;

// Installed: Shape() gives the installation, kCameras the cameras it puts in groups.
template <class Installed>
class ImportFixture : public ClientControllerFixture
{
protected:
    static void SetUpTestSuite()
    {
        // Before the stores are opened: their files then meet the faults a test plans.
        testsupport::InstallFaultVfs();
        std::string error;
        ASSERT_TRUE(Installation::Generate(assembly::ProgramDir(), Installed::Shape(), error)) << error;
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ClientControllerFixture::SetUp());
        ASSERT_NE(EnsureUser("super", "Super.Pass1", 0), nullptr);
        ASSERT_TRUE(Users()->Login("super", "Super.Pass1"));
        ASSERT_TRUE(
            assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() >= Installed::kCameras; }, 15000));
    }
    void TearDown() override
    {
        m_dialog.reset();
        Users()->Logout();
        ClientControllerFixture::TearDown();
    }

    void Open(int tab)
    {
        m_dialog.reset(new CImportResourceDialog(nullptr, tab));
        m_dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    CImportResource* Page() const { return m_dialog->GetPage(); }
    CImportGroupWidget* Tree() const { return Page()->GetGroupWidget(); }
    QAbstractItemModel* GroupModel() const { return Tree()->GetGroupView()->model(); }
    QAbstractItemModel* DeviceModel() const { return Page()->GetDeviceTree()->model(); }
    static QString Notice() { return CInformationMgr::Instance()->GetNoticeWidget()->GetText(); }

    // Types the name into the dialog that opens and presses Enter.
    static void AnswerNextInput(const QString& name)
    {
        QTimer::singleShot(0, [name] {
            auto* dialog = qobject_cast<CInputInfoDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::keyClicks(dialog->GetEdit(), name);
            QTest::keyClick(dialog->GetEdit(), Qt::Key_Return);
        });
    }
    // Adds a group through the tree's add button; its row becomes current.
    QModelIndex AddGroup(const QString& name)
    {
        AnswerNextInput(name);
        QTest::mouseClick(Tree()->GetAddGroupBtn(), Qt::LeftButton);
        EXPECT_TRUE(assembly::WaitFor([&] { return GroupRow(name).isValid(); }));
        EXPECT_EQ(Tree()->CurrentIndex(), GroupRow(name));
        return GroupRow(name);
    }
    QModelIndex GroupRow(const QString& name) const
    {
        for (int row = 0; row < GroupModel()->rowCount(); ++row)
            if (GroupModel()->index(row, 0).data(GroupNameRole).toString() == name)
                return GroupModel()->index(row, 0);
        return QModelIndex();
    }
    QModelIndex DeviceRow(int recorder) const { return DeviceModel()->index(recorder, 0); }
    void Click(QAbstractItemView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
    }
    void ShowListView()
    {
        QTest::mouseClick(Page()->GetListViewBtn(), Qt::LeftButton);
        ASSERT_EQ(Page()->GetStack()->currentIndex(), 1);
    }
    // The tree's own drop of its selection before the member at the index,
    // or at the end of the group at a group row, as the view reports it.
    void DropAt(const QModelIndex& index)
    {
        CGroupTreeView* view = Tree()->GetGroupView();
        if (index.parent().isValid())
            emit view->SignalDrop(index.row(), index.parent().row());
        else
            emit view->SignalDrop(GroupModel()->rowCount(index), index.row());
    }
    static int Cameras(const QString& group)
    {
        CGroupManager::GroupRef g = GetGroupManager()->FindGroupByName(group.toStdString());
        return g ? static_cast<int>(g->GetCameraCount()) : -1;
    }
    static int AlarmInputs(const QString& group)
    {
        CGroupManager::GroupRef g = GetGroupManager()->FindGroupByName(group.toStdString());
        return g ? static_cast<int>(g->GetAlarmInputCount()) : -1;
    }
    // The failed list of a notice: the lines after its first.
    static QStringList FailedNames(const QString& notice)
    {
        QStringList lines = notice.split('\n', Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            lines.removeFirst();
        return lines;
    }

    std::unique_ptr<CImportResourceDialog> m_dialog;
};
