// The event management module on the demo installation with the logic layer
// running: its form, the unsaved-changes questions, and the video loss and
// PIR pages against the simulated devices, driven as an operator would
// (tree selection, boxes, tables, "Save", "Copy to..."), checked against
// what the devices then hold.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "UiDataController/Models/GroupMgr.h"
#include "UiDataController/Widgets/ExpandTreeView.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "VexNetSDK/VexSim.h"
#include "logical/Alarm/AlarmType.h"
#include "logical/Entity/Camera.h"
#include "logical/Entity/GroupManager.h"
#include "logical/Server/LinkageFlags.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/ItemViewClicks.h"
#include "tests/support/NoticeTestSupport.h"
#include "tests/support/ScheduleEditorDriving.h"
#include "ui/MainWindow/Common/GroupTree/GroupComboBox.h"
#include "ui/MainWindow/Common/GroupTree/TreeViewWidget.h"
#include "OrkaPlayWindow/EventArea/EventPlayWindow.h"
#include "ui/EventManagement/AreaEventConfig.h"
#include "ui/EventManagement/BaseEventConfig.h"
#include "ui/EventManagement/CameraEventConfig.h"
#include "ui/EventManagement/CheckTableWidget.h"
#include "ui/EventManagement/EventManagement.h"
#include "ui/EventManagement/EventParamCopy.h"
#include "ui/EventManagement/State/EventBlocks.h"
#include "ui/MainWindow/Title/AlarmEvent/AlarmEvent.h"
#include "tests/ui/ClientLook.h"
#include "tests/ui/EventManagement/EventPageFixture.h"
#include "tests/ui/SideColumn.h"

using namespace orka6300;
using Orka6300::CEventManagement;

using namespace eventtest;

namespace {

const int kVideoLossAt = 112;
const int kVideoLossSize = 328;

// A page of the module that counts what the module asks of it.
class CCountingPage : public CBaseEventConfig
{
public:
    CCountingPage(Ui::CEventManagement* ui, QWidget* module, int key, QStringList& calls)
        : CBaseEventConfig(ui, module), m_key(key), m_calls(calls)
    {}
    bool modified = false;
    // A save that does not take leaves the edits.
    bool saveTakes = true;

    bool LoadParameters() override { return false; }
    bool IsModified() override { return modified; }
    bool SaveParameters() override { return true; }
    bool CheckParameters() override { return true; }
    void UpdateOperRight() override { Note("right"); }
    void ClearPage() override {}
    void RestoreParameters() override
    {
        Note("restore");
        modified = false;
    }
    void StopAreaPreview() override { Note("stop"); }
    void StartAreaPreview() override { Note("start"); }
    void OnBtnSave() override
    {
        Note("save");
        modified = !saveTakes;
    }
    void DoLoadParameters() override {}
    void DoSaveParameters() override {}
    bool WriteTargetParameters(EventConfigTarget&) override { return true; }

private:
    void Note(const char* what) { m_calls << QString::number(m_key) + QLatin1Char(' ') + QLatin1String(what); }
    int m_key;
    QStringList& m_calls;
};

class EventManagementTest : public EventPageFixture
{
protected:
    EventManagementTest() : EventPageFixture(0) {}

    void BeforeStart() override
    {
        // Before the stores are first opened: their files then meet the planned faults.
        testsupport::InstallFaultVfs();
        VexSim::SetOnline(kYard, kPort, true);
    }
    void BeforeLogin() override
    {
        // The shared encode group model the area pages' live video resolves cameras in.
        m_groups = std::make_unique<CGroupMgr>(m_controller);
        CUser* oper = EnsureUser("oper1", "Oper.Pass1", 2);
        ASSERT_TRUE(oper != nullptr && oper->SetPermissions({}));
    }
    void AfterLogin() override
    {
        ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() >= 3; }, 15000));
    }
    void BeforeLogout() override { m_groups.reset(); }
    void AfterLogout() override
    {
        ResetBlocks({kRecorder, kEntrance, kYard},
                    {100u, 1002u, 1026u, 1028u, 1052u, 1100u, 1062u, 1240u, 1242u, 1244u, 1246u, 3209u}, 8);
    }

    CCameraEventConfig* Page(int key) const { return dynamic_cast<CCameraEventConfig*>(m_module->GetPage(key)); }

    // A device that reports IP channels, so that its IP alarm output table is read.
    static void WithIpChannels(const char* address)
    {
        std::vector<unsigned char> config = VexSim::GetBlock(address, kPort, 100, -1);
        config[131] = 1;
        VexSim::SetBlock(address, kPort, 100, -1, config);
    }

    static std::vector<CCamera*> Cameras(const std::string& address)
    {
        std::vector<CCamera*> cameras;
        std::vector<CGroupManager::GroupRef> groups;
        GetGroupManager()->GetGroupList(groups);
        for (const auto& group : groups) {
            std::vector<CGroup::CameraRef> members;
            group->GetCameraList(members);
            for (const auto& camera : members) {
                if (camera->GetLoginInfo().address == address &&
                    std::find(cameras.begin(), cameras.end(), camera.get()) == cameras.end())
                    cameras.push_back(camera.get());
            }
        }
        std::sort(cameras.begin(), cameras.end(),
                  [](CCamera* a, CCamera* b) { return a->GetChannelNo() < b->GetChannelNo(); });
        return cameras;
    }

    QModelIndex CameraRow(int cameraID)
    {
        return RowWithID(W<CTreeViewWidget>("m_pCameraTreeViewWidget")->GetModel(), 452, cameraID);
    }

    // Shows the event type's page (by its place in the choice) and selects the camera.
    void Select(int typeIndex, CCamera* camera)
    {
        W<QComboBox>("m_pComboBoxCameraEventType")->setCurrentIndex(typeIndex);
        QModelIndex row;
        ASSERT_TRUE(assembly::WaitFor([&] { return (row = CameraRow(camera->GetID())).isValid(); }));
        W<CTreeViewWidget>("m_pCameraTreeViewWidget")->SetCurrentIndex(row);
    }

    void Save() { QTest::mouseClick(W<QPushButton>("m_pBtnCoverSave"), Qt::LeftButton); }

    static void Check(CCheckTableWidget* table, int row, bool on) { table->SetCheckState(row, 0, on); }

    std::unique_ptr<CGroupMgr> m_groups;
};

} // namespace

// After construction: the named widgets of the form, "Camera Event" with the
// motion page, the event type choice, the tab icons, the client action rows
// and the empty title labels.
TEST_F(EventManagementTest, TheFormOpensOnCameraEventsAndMotion)
{
    for (const char* name : {"m_pTabWidget",
                             "m_pCameraTreeViewWidget",
                             "m_pAlarmInTreeViewWidget",
                             "m_pDeviceTreeViewWidget",
                             "m_pComboBoxCameraEventType",
                             "m_pStackedWidgetCameraEvent",
                             "pageMotion",
                             "pageCover",
                             "pagePir",
                             "pageVILost",
                             "m_pPreviewWnd_Motion",
                             "m_pPreviewWnd_Cover",
                             "m_pFrameRadioBtn",
                             "m_pComboBoxType",
                             "m_pTableWidget_Device_Other",
                             "widget_2",
                             "widget_3",
                             "widget_6",
                             "widget_12",
                             "frame_6"})
        EXPECT_NE(m_module->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(W<QTabWidget>("m_pTabWidget")->currentIndex(), 0);
    EXPECT_EQ(W<QStackedWidget>("m_pStackedWidgetCameraEvent")->currentIndex(), 0);
    EXPECT_EQ(m_module->GetCurrentPageKey(), 1);
    EXPECT_EQ(W<QTabWidget>("m_pTabWidget")->tabText(0), QStringLiteral("Camera Event"));
    EXPECT_EQ(W<QTabWidget>("m_pTabWidget")->tabText(1), QStringLiteral("Alarm Input Event"));
    EXPECT_EQ(W<QTabWidget>("m_pTabWidget")->tabText(2), QStringLiteral("Device Event"));
    for (int tab = 0; tab < 3; ++tab)
        EXPECT_FALSE(W<QTabWidget>("m_pTabWidget")->tabIcon(tab).isNull()) << tab;
    const QStringList types = {"Motion Detection", "Tampering Alarm", "Pir Alarm", "Video Loss"};
    const int keys[] = {1, 0, 2, 3};
    ASSERT_EQ(W<QComboBox>("m_pComboBoxCameraEventType")->count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(W<QComboBox>("m_pComboBoxCameraEventType")->itemText(i), types[i]);
        EXPECT_EQ(W<QComboBox>("m_pComboBoxCameraEventType")->itemData(i).toInt(), keys[i]);
    }
    for (QLabel* title :
         {W<QLabel>("m_pLabelTitle_Temper"), W<QLabel>("m_pLabelTitle_AlarmIn"), W<QLabel>("m_pLabelTitle_Device")})
        EXPECT_TRUE(title->text().isEmpty());
    EXPECT_EQ(W<QSlider>("m_pSlider_Cover_Sensitivity")->maximum(), 3);
    EXPECT_EQ(W<QSlider>("m_pSlider_Motion_Sensitivity")->maximum(), 6);
    EXPECT_EQ(W<QSlider>("m_pSlider_Motion_Sensitivity")->minimum(), 1);
    EXPECT_EQ(Rows(W<CCheckTableWidget>("m_pTableWidget_VILost_Other")),
              QStringList({"Audio Warning", "Email Linkage", "EMap Alarm", "Alarm AutoPreview"}));
    EXPECT_EQ(W<CCheckTableWidget>("m_pTableWidget_Device_Other")->TopLevelItemCount(), 2)
        << "the device page's own two rows";
    EXPECT_EQ(m_module->GetID(), QStringLiteral("EventManagement"));
}

// The camera tree shares the group model whose rows carry delete and modify
// buttons for the group page; here a click on them would do nothing, so
// their pictures are not drawn where they would be.
TEST_F(EventManagementTest, TheCameraTreeShowsNoRowButtons)
{
    QTreeView* tree = W<CTreeViewWidget>("m_pCameraTreeViewWidget")->GetView();
    QAbstractItemModel* model = tree->model();
    ASSERT_NE(model, nullptr);
    const QImage shown = tree->viewport()->grab().toImage();
    int buttons = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        for (const auto& button :
             OrkaGUIToolkit::CTreeViewWithRightPixmapDelegate::ButtonRects(tree->visualRect(index), index)) {
            ++buttons;
            // The button's picture as the delegate would draw it; a row's text may pass under the
            // place, the picture must not be there.
            QImage picture(button.second.size(), QImage::Format_ARGB32);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.drawPixmap(picture.rect(), index.data(button.first).value<QPixmap>());
            painter.end();
            int opaque = 0;
            int same = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    if (qAlpha(picture.pixel(x, y)) != 255)
                        continue;
                    ++opaque;
                    same += shown.pixel(button.second.topLeft() + QPoint(x, y)) == picture.pixel(x, y);
                }
            ASSERT_GT(opaque, 0);
            EXPECT_LT(same * 2, opaque) << "a button drawn on row " << row;
        }
    }
    EXPECT_GT(buttons, 0) << "the shared model's group rows carry buttons";
}

// The page's title names the chosen camera whole in its tool tip and never
// widens the page: at the width the page needs without it, and at its place
// in the default 1024x768 window, the Save button stays inside the page and
// the title inside its label, as the camera's name whole or cut in its
// middle, so that the camera's number stays in sight.
TEST_F(EventManagementTest, TheTitleNeverWidensThePage)
{
    QLabel* title = W<QLabel>("m_pLabelTitle_Temper");
    ASSERT_TRUE(title->text().isEmpty());
    const int least = m_module->minimumSizeHint().width();
    CCamera* camera = Cameras(kRecorder).front();
    const QString name = QString::fromStdString(camera->GetName());
    for (const QSize& size : {QSize(least, m_module->height()), QSize(1022, 655)}) {
        SCOPED_TRACE(size.width());
        m_module->resize(size);
        Select(0, camera);
        ASSERT_TRUE(assembly::WaitFor([&] { return !title->text().isEmpty(); }));
        QApplication::processEvents();
        EXPECT_LE(m_module->minimumSizeHint().width(), least);
        EXPECT_EQ(m_module->width(), size.width());
        QPushButton* save = W<QPushButton>("m_pBtnCoverSave");
        EXPECT_LE(save->mapTo(m_module.get(), QPoint(save->width(), 0)).x(), m_module->width());
        const QString shown = title->text();
        EXPECT_LE(title->fontMetrics().horizontalAdvance(shown), title->contentsRect().width());
        EXPECT_TRUE(shown.startsWith(name.left(1)) && shown.endsWith(name.section(QLatin1Char(' '), -1)))
            << shown.toStdString();
        EXPECT_EQ(title->toolTip(), name + QStringLiteral(" Event Configuration"));
    }
}

// In the client's look the trees' column shows the demo's camera names
// whole. Moving its handle on one tab moves the other tabs' too, and the
// width comes back after a restart (through the restore file).
TEST_F(EventManagementTest, TheTreesColumnShowsTheNamesAndKeepsItsWidth)
{
    clientlook::StyleScope style;
    QApplication::processEvents();
    auto* tree = static_cast<OrkaGUIToolkit::CTreeView*>(W<CTreeViewWidget>("m_pCameraTreeViewWidget")->GetView());
    tree->expandAll();
    ASSERT_TRUE(CameraRow(Cameras(kRecorder).front()->GetID()).isValid());
    EXPECT_EQ(sidecolumn::CutNames(tree).join("; ").toStdString(), "");

    QSplitter* camera = W<QSplitter>("m_pSplitterCamera");
    const int wide = camera->sizes().value(0);
    sidecolumn::DragHandle(camera, 80);
    const int wider = camera->sizes().value(0);
    ASSERT_GT(wider, wide);
    for (const char* other : {"m_pSplitterAlarmIn", "m_pSplitterDevice"}) {
        W<QTabWidget>("m_pTabWidget")->setCurrentWidget(W<QSplitter>(other)->parentWidget());
        QApplication::processEvents();
        EXPECT_EQ(W<QSplitter>(other)->sizes().value(0), wider) << other;
    }

    sidecolumn::Restart(m_module, QSize(1060, 648));
    EXPECT_EQ(W<QSplitter>("m_pSplitterCamera")->sizes().value(0), wider);
}

// "Warning on Monitor" comes once with decoding devices or cascading
// servers, to the five client tables only, and stays when they go.
TEST_F(EventManagementTest, WarningOnMonitorIsAddedOnceAndKept)
{
    CCheckTableWidget* const tables[] = {
        W<CCheckTableWidget>("m_pTableWidget_AlarmIn_Other"), W<CCheckTableWidget>("m_pTableWidget_Motion_Other"),
        W<CCheckTableWidget>("m_pTableWidget_Pir_Other"), W<CCheckTableWidget>("m_pTableWidget_Cover_Other"),
        W<CCheckTableWidget>("m_pTableWidget_VILost_Other")};
    ASSERT_FALSE(m_module->IsMonitorLinkage()) << "the demo has neither";
    for (int category : {1, 4}) {
        m_module->UpdateMonitorLinkage({0, 2, category});
        EXPECT_TRUE(m_module->IsMonitorLinkage());
        for (CCheckTableWidget* table : tables) {
            ASSERT_EQ(table->TopLevelItemCount(), 5) << category;
            EXPECT_EQ(table->GetText(4, 0), QStringLiteral("Warning on Monitor"));
        }
    }
    m_module->UpdateMonitorLinkage({0, 2});
    EXPECT_FALSE(m_module->IsMonitorLinkage());
    for (CCheckTableWidget* table : tables)
        EXPECT_EQ(table->TopLevelItemCount(), 5);
    EXPECT_EQ(W<CCheckTableWidget>("m_pTableWidget_Device_Other")->TopLevelItemCount(), 2)
        << "never \"Warning on Monitor\"";
}

// The unsaved-changes question on an event type change and a tab change,
// by answer, always about the page on screen (back on the camera tab, the
// event type shown there): Save saves, Don't Save restores, Cancel keeps the
// edits with their tab and event type. The busy check asks nothing; the
// area hooks and logins reach the right pages.
TEST_F(EventManagementTest, LeavingAPageAsksAboutItsChanges)
{
    using OrkaGUIToolkit::CWarningDlg;
    QStringList calls;
    std::vector<CCountingPage*> pages;
    for (int key = 0; key < 6; ++key) {
        pages.push_back(new CCountingPage(m_module->GetForm(), m_module.get(), key, calls));
        m_module->ReplacePage(key, pages.back());
    }
    auto* type = W<QComboBox>("m_pComboBoxCameraEventType");
    auto* tabs = W<QTabWidget>("m_pTabWidget");
    struct Case
    {
        std::function<void()> leave;
        int answer;
        QString expected; // the call on the page left; empty: kept
        int key;          // the page then current
        int tab;
        int type; // the event type shown, and its stacked page
        bool saveTakes = true;
    };
    const int save = CWarningDlg::SaveAnswer;
    const int drop = CWarningDlg::DiscardAnswer;
    const int cancel = CWarningDlg::CancelAnswer;
    const Case cases[] = {
        {[&] { type->setCurrentIndex(1); }, save, "1 save", 0, 0, 1},    // motion -> tamper
        {[&] { type->setCurrentIndex(3); }, cancel, "", 0, 0, 1},        // tamper kept
        {[&] { type->setCurrentIndex(3); }, drop, "0 restore", 3, 0, 3}, // tamper -> video loss
        {[&] { tabs->setCurrentIndex(1); }, cancel, "", 3, 0, 3},        // video loss kept
        {[&] { tabs->setCurrentIndex(1); }, save, "3 save", 4, 1, 3},    // video loss -> alarm input
        {[&] { tabs->setCurrentIndex(0); }, drop, "4 restore", 3, 0, 3}, // back: video loss shown
        {[&] { tabs->setCurrentIndex(2); }, save, "3 save", 5, 2, 3},    // video loss -> device
        {[&] { tabs->setCurrentIndex(0); }, cancel, "", 5, 2, 3},        // device kept
        {[&] { tabs->setCurrentIndex(0); }, save, "5 save", 3, 0, 3},
        {[&] { type->setCurrentIndex(0); }, save, "3 save", 3, 0, 3, false}, // a save that did not take: kept
        {[&] { type->setCurrentIndex(0); }, drop, "3 restore", 1, 0, 0},     // the page shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.isEmpty() ? "kept" : c.expected.toStdString());
        for (CCountingPage* page : pages) {
            page->modified = true;
            page->saveTakes = c.saveTakes;
        }
        calls.clear();
        OrkaGUIToolkit::CWarningDlgScript script({c.answer});
        c.leave();
        ASSERT_EQ(script.Asked().size(), 1);
        EXPECT_EQ(script.Asked()[0].second,
                  QStringLiteral("Event config parameters have been modified, do you want to save?"));
        EXPECT_EQ(calls, c.expected.isEmpty() ? QStringList() : QStringList({c.expected}));
        EXPECT_EQ(m_module->GetCurrentPageKey(), c.key);
        EXPECT_EQ(tabs->currentIndex(), c.tab);
        EXPECT_EQ(type->currentIndex(), c.type);
        EXPECT_EQ(W<QStackedWidget>("m_pStackedWidgetCameraEvent")->currentIndex(), c.type);
    }
    {
        OrkaGUIToolkit::CWarningDlgScript none({});
        calls.clear();
        EXPECT_FALSE(m_module->IsBusy());
        EXPECT_TRUE(none.Asked().isEmpty()) << "the busy check asks nothing";
        EXPECT_TRUE(calls.isEmpty());
    }
    EXPECT_EQ(m_module->GetCurrentPageKey(), 1);
    EXPECT_EQ(W<QStackedWidget>("m_pStackedWidgetCameraEvent")->currentIndex(), 0) << "the motion page shown";

    for (CCountingPage* page : pages)
        page->modified = false;
    calls.clear();
    {
        OrkaGUIToolkit::CWarningDlgScript none({});
        W<QComboBox>("m_pComboBoxCameraEventType")->setCurrentIndex(2);
        EXPECT_TRUE(none.Asked().isEmpty());
    }
    m_module->OnTabShown();
    m_module->OnTabRemoved();
    m_module->OnUserLogin();
    EXPECT_EQ(calls, QStringList({"1 start", "0 start", "1 stop", "0 stop", "0 right", "1 right", "2 right", "3 right",
                                  "4 right", "5 right"}));
}

// With an edit on the motion page, a click on another inner tab, or on
// another camera in the tree, asks "Save", "Don't Save" or "Cancel": Cancel
// keeps the edit, the tab and the camera (in the tree too) and writes
// nothing; Don't Save then lets the tab go, the edit with it.
TEST_F(EventManagementTest, CancelKeepsTheEditTheTabAndTheCamera)
{
    using OrkaGUIToolkit::CWarningDlg;
    const std::vector<CCamera*> recorder = Cameras(kRecorder);
    ASSERT_GE(recorder.size(), 2u);
    CCamera* camera = recorder[0];
    Select(0, camera);
    ClientLinkageFlags before;
    ASSERT_TRUE(camera->GetChannelParam(&before, 11));
    auto* table = W<CCheckTableWidget>("m_pTableWidget_Motion_Other");
    Check(table, 0, !before.AudioWarning);
    CBaseEventConfig* page = m_module->GetPage(Orka6300::MotionPageKey);
    ASSERT_TRUE(page->IsModified());
    auto* tabs = W<QTabWidget>("m_pTabWidget");
    QTabBar* bar = tabs->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QTreeView* tree = W<CTreeViewWidget>("m_pCameraTreeViewWidget")->GetView();
    const auto edited = [&] {
        EXPECT_TRUE(page->IsModified());
        EXPECT_EQ(table->GetCheckState(0, 0), !before.AudioWarning);
        EXPECT_EQ(W<QLabel>("m_pLabelTitle_Temper")->toolTip(),
                  QString::fromStdString(camera->GetName()) + QStringLiteral(" Event Configuration"));
        EXPECT_EQ(tree->currentIndex().data(452).toInt(), camera->GetID()) << "the tree shows the page's camera";
    };
    VexSim::ClearCallLog();
    {
        OrkaGUIToolkit::CWarningDlgScript cancel({CWarningDlg::CancelAnswer});
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        ASSERT_EQ(cancel.Asked().size(), 1);
    }
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(W<CTreeViewWidget>("m_pCameraTreeViewWidget")->isVisible()) << "the camera tab on screen";
    EXPECT_EQ(m_module->GetCurrentPageKey(), Orka6300::MotionPageKey);
    edited();

    {
        OrkaGUIToolkit::CWarningDlgScript cancel({CWarningDlg::CancelAnswer});
        const QModelIndex other = CameraRow(recorder[1]->GetID());
        tree->scrollTo(other);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(other).center());
        ASSERT_EQ(cancel.Asked().size(), 1);
    }
    EXPECT_EQ(tree->selectionModel()->selectedRows(), QModelIndexList{tree->currentIndex().siblingAtColumn(0)});
    edited();
    EXPECT_EQ(VexSim::CallCount("VEX_SetDVRConfig"), 0);
    ClientLinkageFlags after;
    ASSERT_TRUE(camera->GetChannelParam(&after, 11));
    EXPECT_EQ(after.AudioWarning, before.AudioWarning);

    {
        OrkaGUIToolkit::CWarningDlgScript drop({CWarningDlg::DiscardAnswer});
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        ASSERT_EQ(drop.Asked().size(), 1);
    }
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(m_module->GetCurrentPageKey(), Orka6300::AlarmInPageKey);
    EXPECT_FALSE(page->IsModified());
    EXPECT_EQ(table->GetCheckState(0, 0), bool(before.AudioWarning));
}

// The video loss page: loaded behind "Processing...", the enable rules, the
// alarm outputs with gaps and both IP label forms, a save that writes only
// the video loss part and the holiday block (an answer of 23 accepted), no
// device call for an unchanged save, and the client linkage kept across a
// restart of the logic layer.
TEST_F(EventManagementTest, VideoLossPageReadsAndWritesItsPartOnly)
{
    CCamera* camera = Cameras(kRecorder).at(0);
    const int channel = camera->GetChannelNo();
    std::vector<unsigned char> picture = VexSim::GetBlock(kRecorder, kPort, 1002, channel);
    for (size_t i = 4; i < picture.size(); ++i)
        picture[i] = static_cast<unsigned char>(i * 7);
    unsigned char* part = picture.data() + kVideoLossAt;
    std::memset(part, 0, kVideoLossSize);
    part[0] = 1;
    PutU32(picture, kVideoLossAt + 4, 0x4 | 0x8 | 0x100);
    part[8 + 1] = 1;      // local output 2
    part[8 + 32 + 3] = 1; // IP entry 3
    part[104] = 8;        // Monday 08:00-18:00
    part[106] = 18;
    VexSim::SetBlock(kRecorder, kPort, 1002, channel, picture);
    // Local output 1 absent (a gap), IP entries 0 and 3 (a gap) of IP devices 4 and 6.
    VexSim::SetBlock(kRecorder, kPort, 1026, 0, std::vector<unsigned char>(280, 0));
    std::vector<unsigned char> ipOut(1284, 0);
    ipOut[4] = 4;
    ipOut[5] = 1;
    ipOut[4 + 3 * 20] = 6;
    ipOut[4 + 3 * 20 + 1] = 2;
    VexSim::SetBlock(kRecorder, kPort, 1052, 0, ipOut);
    WithIpChannels(kRecorder);
    std::vector<unsigned char> ipChannels = VexSim::GetBlock(kRecorder, kPort, 1062, 0);
    ipChannels[19033 + 496 * 1] = 4; // IP channel 2 is fed by IP device 4
    VexSim::SetBlock(kRecorder, kPort, 1062, 0, ipChannels);
    std::vector<unsigned char> holidays(2340, 0);
    holidays[4] = 1;
    VexSim::SetBlock(kRecorder, kPort, 1240, -1, holidays);

    Select(3, camera);
    EXPECT_EQ(W<QStackedWidget>("m_pStackedWidgetCameraEvent")->currentIndex(), 3);
    CCameraEventConfig* page = Page(3);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->State().cameraID, camera->GetID());
    EXPECT_NE(page->GetLoginID(), -1);
    EXPECT_TRUE(W<QCheckBox>("m_pcheckBox_VideoLoss")->isChecked());
    EXPECT_TRUE(W<QPushButton>("m_pBtnCoverSave")->isEnabled());
    EXPECT_TRUE(W<CCheckTableWidget>("m_pTableWidget_VILost_Alarmout")->isEnabled());
    // Output 2 after the absent output 1; entry 0 by the IP channel its device feeds, entry 3 (a device no
    // channel names) without a label but with its own check.
    EXPECT_EQ(Rows(W<CCheckTableWidget>("m_pTableWidget_VILost_Alarmout")), QStringList({"A->2*", "D2->1", "*"}));
    EXPECT_TRUE(W<QLabel>("m_pLabelTitle_Temper")->toolTip().endsWith(QStringLiteral(" Event Configuration")));
    EXPECT_EQ(W<QComboBox>("m_pcomboBox_VILostSchedule")->count(), 12);

    const int logged = EventLogCount(camera->GetID());
    // Unchanged: "Save successful." and no device call.
    VexSim::ClearCallLog();
    Save();
    EXPECT_EQ(VexSim::CallCount("VEX_SetDVRConfig"), 0);
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful."));

    // Unchecking leaves the report bit; another template changes the week and the holiday day.
    W<QCheckBox>("m_pcheckBox_VideoLoss")->setChecked(false);
    W<QCheckBox>("m_pcheckBox_VideoLoss")->setChecked(true);
    W<QCheckBox>("m_pcheckBox_VideoLoss")->setChecked(false);
    Check(W<CCheckTableWidget>("m_pTableWidget_VILost_Other"), 0, true);
    ASSERT_TRUE(page->State().supportHoliday);
    W<QComboBox>("m_pcomboBox_VILostSchedule")->setCurrentIndex(0);
    emit W<QComboBox>("m_pcomboBox_VILostSchedule")->activated(0);
    VexSim::FailNextCall("VEX_SetDVRConfig", 1245, channel, 1, 23);
    Save();
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful.")) << Events().join(" | ").toStdString();
    EXPECT_EQ(SetCalls(1003), 1);
    EXPECT_EQ(SetCalls(1245), 1);
    const std::vector<unsigned char> held = VexSim::GetBlock(kRecorder, kPort, 1002, channel);
    ASSERT_EQ(held.size(), picture.size());
    for (size_t i = 0; i < held.size(); ++i) {
        if (i < size_t(kVideoLossAt) || i >= size_t(kVideoLossAt + kVideoLossSize)) {
            ASSERT_EQ(held[i], picture[i]) << "byte " << i << " outside the video loss part";
        }
    }
    EXPECT_EQ(held[kVideoLossAt], 0);
    EXPECT_EQ(U32(held, kVideoLossAt + 4), 0x4u | 0x8u | 0x100u);
    EXPECT_EQ(held[kVideoLossAt + 8 + 1], 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(held.data() + kVideoLossAt), kVideoLossSize),
              page->State().loadedPart);
    EXPECT_NE(held[kVideoLossAt + 104], 8) << "template 0's week";
    EXPECT_FALSE(page->IsModified());
    EXPECT_TRUE(assembly::WaitFor([&] { return EventLogCount(camera->GetID()) == logged + 1; }));

    // Checking again writes 1 with the report bit.
    W<QCheckBox>("m_pcheckBox_VideoLoss")->setChecked(true);
    Save();
    EXPECT_EQ(VexSim::GetBlock(kRecorder, kPort, 1002, channel)[kVideoLossAt], 1);

    // The client linkage is the plug-in's: it survives a restart.
    const int id = camera->GetID();
    m_module.reset();
    m_session.Stop();
    m_session.Start();
    m_controller = m_session.m_controller;
    ASSERT_TRUE(assembly::WaitFor([] { return GetGroupManager()->GetCameraCount() >= 3; }, 15000));
    ClientLinkageFlags flags;
    bool read = false;
    for (CCamera* again : Cameras(kRecorder))
        if (again->GetID() == id)
            read = again->GetChannelParam(&flags, 13);
    EXPECT_TRUE(read);
    EXPECT_TRUE(flags.AudioWarning);
    EXPECT_FALSE(flags.EmailLinkage);
}

// A week drawn in "Templates Edit" and accepted with OK is the camera's at
// the next save of the video loss page.
TEST_F(EventManagementTest, ATemplateDrawnAndAcceptedReachesTheDevice)
{
    const scheduletest::CKeptTemplates kept(3);
    CCamera* camera = Cameras(kRecorder).at(0);
    const int channel = camera->GetChannelNo();
    Block picture = VexSim::GetBlock(kRecorder, kPort, 1002, channel);
    std::memset(picture.data() + kVideoLossAt, 0, kVideoLossSize);
    picture[kVideoLossAt] = 1;
    PutU32(picture, kVideoLossAt + 4, EventBlocks::kReportBit);
    VexSim::SetBlock(kRecorder, kPort, 1002, channel, picture);
    Select(3, camera);
    ASSERT_TRUE(W<QPushButton>("m_pBtnTemplate_VILost")->isEnabled());

    ASSERT_TRUE(
        scheduletest::WithEditor(W<QPushButton>("m_pBtnTemplate_VILost"), [](OrkaGUIToolkit::ScheduleWidget& e) {
            scheduletest::DrawMondayNight(e, 1);
            QTest::mouseClick(e.GetConfirmBtn(), Qt::LeftButton);
        }));
    VexSim::ClearCallLog();
    Save();
    EXPECT_EQ(SetCalls(1003), 1);
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful."));
    const Block held = VexSim::GetBlock(kRecorder, kPort, 1002, channel);
    const OrkaGUIToolkit::ScheduleTemplate week =
        EventBlocks::WeekOf(QByteArray(reinterpret_cast<const char*>(held.data() + kVideoLossAt), kVideoLossSize),
                            EventBlocks::kVideoLossPart, nullptr, 6);
    EXPECT_EQ(scheduletest::Times(week[0]), "22:00-24:00");
    EXPECT_EQ(scheduletest::Times(week[1]), "00:00-06:00");
    EXPECT_FALSE(Page(3)->IsModified());
}

// An arming week saved is the template it came from when the camera is shown
// anew, on each page with a schedule, whether drawn in "Templates Edit" or
// one of the shipped templates (a device keeps no segment type in the week,
// and the drawn, the shipped and the read types differed, so the page showed
// "Custom").
TEST_F(EventManagementTest, ASavedArmingTemplateIsChosenAgainForTheCamera)
{
    struct Case
    {
        int typeIndex;
        int pageKey;
        int category;
        const char* enable;
        const char* button;
        const char* combo;
    };
    const Case cases[] = {
        {0, 1, 1, "m_pcheckBox_Motion", "m_pBtnTemplate_Motion", "m_pcomboBox_MotionSchedule"},
        {1, 0, 2, "m_pcheckBox_Cover", "m_pBtnTemplate_Cover", "m_pcomboBox_CoverSchedule"},
        {3, 3, 3, "m_pcheckBox_VideoLoss", "m_pBtnTemplate_VILost", "m_pcomboBox_VILostSchedule"},
    };
    const std::vector<CCamera*> cameras = Cameras(kRecorder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        const scheduletest::CKeptTemplates kept(c.category);
        auto* combo = W<QComboBox>(c.combo);
        const auto saveAndShowAgain = [&] {
            Save();
            ASSERT_EQ(LastNotice(), QStringLiteral("Save successful."));
            Select(c.typeIndex, cameras.at(1));
            Select(c.typeIndex, cameras.at(0));
            ASSERT_EQ(Page(c.pageKey)->State().cameraID, cameras.at(0)->GetID());
        };
        Select(c.typeIndex, cameras.at(0));
        ASSERT_EQ(Page(c.pageKey)->State().cameraID, cameras.at(0)->GetID());
        W<QCheckBox>(c.enable)->setChecked(true);
        ASSERT_TRUE(W<QPushButton>(c.button)->isEnabled());

        int drawnOn = -1;
        ASSERT_TRUE(scheduletest::WithEditor(W<QPushButton>(c.button), [&](OrkaGUIToolkit::ScheduleWidget& e) {
            drawnOn = e.GetCurrentTemplate();
            scheduletest::DrawMondayNight(e, e.GetPaintType());
            QTest::mouseClick(e.GetConfirmBtn(), Qt::LeftButton);
        }));
        ASSERT_GT(drawnOn, 0);
        ASSERT_EQ(combo->currentIndex(), drawnOn);
        saveAndShowAgain();
        EXPECT_EQ(combo->currentIndex(), drawnOn);

        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home); // "All Day"
        ASSERT_EQ(combo->currentIndex(), 0);
        saveAndShowAgain();
        EXPECT_EQ(combo->currentIndex(), 0);
    }
}

// Leaving the module with an edit (its tab closed, the program left) asks
// "Save", "Don't Save" or "Cancel" about the page shown: Cancel keeps the
// module and the edit, Don't Save restores the page, Save saves it.
TEST_F(EventManagementTest, LeavingAsksSaveDontSaveOrCancel)
{
    QStringList calls;
    auto* page = new CCountingPage(m_module->GetForm(), m_module.get(), Orka6300::MotionPageKey, calls);
    m_module->ReplacePage(Orka6300::MotionPageKey, page);
    const struct
    {
        int answer;
        bool leaves;
        QStringList calls;
        bool saveTakes;
    } cases[] = {{0, false, {}, true},
                 {2, true, {"1 restore"}, true},
                 {1, true, {"1 save"}, true},
                 {1, false, {"1 save"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        page->modified = true;
        page->saveTakes = c.saveTakes;
        calls.clear();
        OrkaGUIToolkit::CWarningDlgScript script({c.answer});
        EXPECT_EQ(m_module->AskLeave(), c.leaves);
        ASSERT_EQ(script.Asked().size(), 1);
        EXPECT_EQ(script.Asked()[0].second,
                  QStringLiteral("Event config parameters have been modified, do you want to save?"));
        EXPECT_EQ(calls, c.calls);
    }
    page->modified = false;
    OrkaGUIToolkit::CWarningDlgScript none({});
    EXPECT_TRUE(m_module->AskLeave());
    EXPECT_TRUE(none.Asked().isEmpty());
}

// Declining to save a linked camera chosen on the video loss page brings
// back the loaded choice: the page is no longer modified.
TEST_F(EventManagementTest, DecliningBringsBackTheLinkedCamera)
{
    const std::vector<CCamera*> recorder = Cameras(kRecorder);
    ASSERT_GE(recorder.size(), 2u);
    CCamera* camera = recorder[0];
    ClientLinkageFlags none;
    ASSERT_TRUE(camera->SetChannelParam(&none, 13));
    Select(3, camera);
    auto* combo = W<CGroupComboBox>("m_pComboBox_VILost_TriggerCamera");
    QAbstractItemModel* model = combo->LocationModel();
    const QModelIndexList hits =
        model->match(model->index(0, 0), 452, recorder[1]->GetID(), 1, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(hits.isEmpty());
    combo->SetCurrentModelIndex(hits.first());
    CCameraEventConfig* page = Page(3);
    ASSERT_TRUE(page->IsModified());
    {
        OrkaGUIToolkit::CWarningDlgScript script({OrkaGUIToolkit::CWarningDlg::DiscardAnswer});
        W<QComboBox>("m_pComboBoxCameraEventType")->setCurrentIndex(2);
        ASSERT_EQ(script.Asked().size(), 1);
    }
    EXPECT_FALSE(combo->CurrentModelIndex().isValid());
    EXPECT_FALSE(page->IsModified());
}

// A device that does not give the blocks the alarm output rows are built
// from: the load says so, a save keeps the outputs the part links, and the
// next load asks for the blocks again.
TEST_F(EventManagementTest, UnreadOutputBlocksKeepTheLinkedOutputs)
{
    const std::vector<CCamera*> recorder = Cameras(kRecorder);
    ASSERT_GE(recorder.size(), 2u);
    CCamera* camera = recorder[0];
    const int channel = camera->GetChannelNo();
    std::vector<unsigned char> picture = VexSim::GetBlock(kRecorder, kPort, 1002, channel);
    picture[kVideoLossAt] = 1;
    PutU32(picture, kVideoLossAt + 4, 0x4 | 0x8);
    picture[kVideoLossAt + 8 + 1] = 1; // local output 2
    VexSim::SetBlock(kRecorder, kPort, 1002, channel, picture);
    VexSim::FailNextCall("VEX_GetDVRConfig", 100, -1, 1, 17); // the device's outputs are not known
    Select(3, camera);
    CCheckTableWidget* outputs = W<CCheckTableWidget>("m_pTableWidget_VILost_Alarmout");
    EXPECT_EQ(outputs->TopLevelItemCount(), 0);
    const QString name = QString::fromStdString(camera->GetName());
    const QStringList events = Events();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const QString& event) {
        return event.startsWith(name + QStringLiteral(": "));
    })) << events.join(" | ").toStdString();

    W<QCheckBox>("m_pcheckBox_VideoLoss")->setChecked(false);
    Save();
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful."));
    const std::vector<unsigned char> held = VexSim::GetBlock(kRecorder, kPort, 1002, channel);
    EXPECT_EQ(held[kVideoLossAt], 0);
    EXPECT_EQ(U32(held, kVideoLossAt + 4), 0x4u | 0x8u);
    EXPECT_EQ(held[kVideoLossAt + 8 + 1], 1);

    Select(3, recorder[1]);
    EXPECT_GT(outputs->TopLevelItemCount(), 0);
}

// An IP alarm output is labelled by its IP device on devices of type 2301.
TEST_F(EventManagementTest, DirectIpAlarmOutputLabels)
{
    CCamera* camera = Cameras(kYard).at(0);
    std::vector<unsigned char> config = VexSim::GetBlock(kYard, kPort, 1100, -1);
    config[138] = 2301 & 0xFF;
    config[139] = 2301 >> 8;
    VexSim::SetBlock(kYard, kPort, 1100, -1, config);
    std::vector<unsigned char> ipOut(1284, 0);
    ipOut[4 + 5 * 20] = 9;
    ipOut[4 + 5 * 20 + 1] = 3;
    VexSim::SetBlock(kYard, kPort, 1052, 0, ipOut);
    WithIpChannels(kYard);
    Select(3, camera);
    EXPECT_EQ(Rows(W<CCheckTableWidget>("m_pTableWidget_VILost_Alarmout")), QStringList({"D9->3"}));
}

// The PIR page: a channel without the capability is refused; a save writes
// the first PIR entry of the auxiliary block and nothing else.
TEST_F(EventManagementTest, PirPageWritesTheFirstPirEntryOnly)
{
    CCamera* recorder = Cameras(kRecorder).at(0);
    Select(2, recorder);
    EXPECT_EQ(W<QStackedWidget>("m_pStackedWidgetCameraEvent")->currentIndex(), 2);
    EXPECT_TRUE(Events().contains(QString::fromStdString(recorder->GetName()) + ": The device is not supported."))
        << Events().join(" | ").toStdString();
    EXPECT_FALSE(W<QPushButton>("m_pBtnCoverSave")->isEnabled());
    EXPECT_FALSE(W<QCheckBox>("m_pcheckBox_PIRAlarm")->isEnabled());

    CCamera* camera = Cameras(kEntrance).at(0);
    const int channel = camera->GetChannelNo();
    std::vector<unsigned char> aux(15332, 0);
    for (size_t i = 4; i < aux.size(); ++i)
        aux[i] = static_cast<unsigned char>(i * 13);
    aux[4] = 2;                    // entry 0: another kind
    const size_t first = 4 + 1908; // entry 1: the PIR alarm
    aux[first] = 1;
    aux[4 + 2 * 1908] = 1; // entry 2: a second PIR entry, never touched
    unsigned char* pir = aux.data() + first + 4;
    std::memset(pir, 0, 264);
    std::memcpy(pir, "Hall", 4);
    pir[32] = 1;
    PutU32(aux, first + 4 + 36, 0x0); // armed without the report bit: shown off
    VexSim::SetBlock(kEntrance, kPort, 3209, channel, aux);

    Select(2, camera);
    CCameraEventConfig* page = Page(2);
    ASSERT_EQ(page->State().cameraID, camera->GetID());
    EXPECT_FALSE(W<QCheckBox>("m_pcheckBox_PIRAlarm")->isChecked());
    EXPECT_EQ(W<QLineEdit>("m_pEdit_Pir_Name")->text(), QStringLiteral("Hall"));
    EXPECT_TRUE(W<QPushButton>("m_pBtnCoverSave")->isEnabled());
    EXPECT_FALSE(W<QComboBox>("m_pComboBox_Pir_TriggerCamera")->isVisibleTo(m_module.get()));
    VexSim::ClearCallLog();
    Save();
    EXPECT_EQ(VexSim::CallCount("VEX_SetDVRConfig"), 0) << "untouched, the flag stays as the device has it";

    W<QCheckBox>("m_pcheckBox_PIRAlarm")->setChecked(true);
    W<QLineEdit>("m_pEdit_Pir_Name")->setText(QStringLiteral("Hall 2"));
    Save();
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful.")) << Events().join(" | ").toStdString();
    EXPECT_EQ(SetCalls(3210), 1);
    const std::vector<unsigned char> held = VexSim::GetBlock(kEntrance, kPort, 3209, channel);
    ASSERT_EQ(held.size(), aux.size());
    for (size_t i = 0; i < held.size(); ++i) {
        if (i < first + 4 || i >= first + 4 + 264) {
            ASSERT_EQ(held[i], aux[i]) << "byte " << i << " outside the first PIR entry's part";
        }
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(held.data() + first + 4)), "Hall 2");
    EXPECT_EQ(U32(held, first + 4 + 36), 0x4u);
}

// Copy to three cameras: one offline, one whose write fails, one fine. The
// notice names the first two, only the source and the third are logged and
// get the client linkage; the dialog never offers the source.
TEST_F(EventManagementTest, CopyToThreeTargets)
{
    const std::vector<CCamera*> recorder = Cameras(kRecorder);
    ASSERT_GE(recorder.size(), 3u);
    CCamera* source = recorder[0];
    CCamera* failing = recorder[1];
    CCamera* fine = recorder[2];
    CCamera* offline = Cameras(kYard).at(0);
    Select(3, source);
    Check(W<CCheckTableWidget>("m_pTableWidget_VILost_Other"), 1, true);
    W<QCheckBox>("m_pcheckBox_VideoLoss")->setChecked(true);

    bool offered = true;
    int kindBoxes = 0;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CEventParamCopy*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (int i = 0; i < 6; ++i)
            kindBoxes += dialog->GetItemBox(i)->isVisibleTo(dialog) ? 1 : 0;
        auto* tree = dialog->findChild<UiDataController::CExpandTreeView*>("m_pCopyTree");
        QAbstractItemModel* model = tree->model();
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                const int id = index.data(452).isValid() ? index.data(452).toInt() : -1;
                if (id == source->GetID())
                    offered = true;
                if (id == failing->GetID() || id == fine->GetID() || id == offline->GetID())
                    model->setData(index, Qt::Checked, Qt::CheckStateRole);
                walk(index);
            }
        };
        offered = false;
        walk(QModelIndex());
        emit dialog->SignalClickedOKBtn();
    });
    QTest::mouseClick(W<QPushButton>("m_pBtnCopyto_Tamper"), Qt::LeftButton);
    EXPECT_FALSE(offered) << "the source is not a target";
    EXPECT_EQ(kindBoxes, 4);
    ASSERT_EQ(Page(3)->State().copyTargetIDs.size(), 3);

    ASSERT_TRUE(VexSim::SetOnline(kYard, kPort, false));
    ASSERT_TRUE(assembly::WaitFor([&] { return offline->GetLoginID() == -1; }, 10000));
    std::map<int, int> logged;
    for (CCamera* camera : {source, failing, fine, offline})
        logged[camera->GetID()] = EventLogCount(camera->GetID());
    VexSim::FailNextCall("VEX_SetDVRConfig", 1003, failing->GetChannelNo(), 1, 17);
    Save();
    const QString expected = QStringLiteral("Video Loss Event Configuration Save failed! Error item:");
    ASSERT_FALSE(Events().isEmpty());
    const QString notice = Events().last();
    SCOPED_TRACE(Events().join(" | ").toStdString());
    EXPECT_TRUE(notice.startsWith(expected)) << notice.toStdString();
    // Each failed target named, with the device's answer where it gave one,
    // and that its linkage, written ahead, was taken back.
    QStringList lines = notice.split('\n').mid(1);
    lines.sort();
    const QString unchanged =
        QStringLiteral(": nothing was changed; the device and this client keep their earlier settings.");
    QStringList expectedLines = {QString::fromStdString(offline->GetName()),
                                 QString::fromStdString(offline->GetName()) + unchanged,
                                 QString::fromStdString(failing->GetName()) + ": Parameter error. (1-17)",
                                 QString::fromStdString(failing->GetName()) + unchanged};
    expectedLines.sort();
    EXPECT_EQ(lines.join(" | ").toStdString(), expectedLines.join(" | ").toStdString());
    EXPECT_EQ(VexSim::GetBlock(kRecorder, kPort, 1002, fine->GetChannelNo())[kVideoLossAt], 1);
    for (CCamera* camera : {source, fine})
        EXPECT_TRUE(assembly::WaitFor([&] { return EventLogCount(camera->GetID()) == logged[camera->GetID()] + 1; }))
            << camera->GetName();
    for (CCamera* camera : {failing, offline})
        EXPECT_EQ(EventLogCount(camera->GetID()), logged[camera->GetID()]) << camera->GetName();
    ClientLinkageFlags flags;
    ASSERT_TRUE(fine->GetChannelParam(&flags, 13));
    EXPECT_TRUE(flags.EmailLinkage);
    ASSERT_TRUE(failing->GetChannelParam(&flags, 13));
    EXPECT_FALSE(flags.EmailLinkage);
    VexSim::SetOnline(kYard, kPort, true);
}

// A save on a volume that refuses the store of the cameras' client linkage
// (a full one, a read-only one) names the camera as before, then the store's
// cause and what to do, from the refused write's own error: the device took
// its part, the linkage stays as it was, and the page stays modified until a
// save the store takes. A template the editor saves there is told the same
// way, and stays unsaved in the editor.
TEST_F(EventManagementTest, SavesTheVolumeRefusesNameTheCause)
{
    const scheduletest::CKeptTemplates kept(3);
    const std::string dir = assembly::ProgramDir(), store = dir + "EncodeDevice", system = dir + "System";
    CCamera* camera = Cameras(kRecorder).at(1);
    Select(3, camera);
    auto* enable = W<QCheckBox>("m_pcheckBox_VideoLoss");
    if (!enable->isChecked()) {
        enable->setChecked(true);
        Save();
    }
    ASSERT_TRUE(W<QPushButton>("m_pBtnTemplate_VILost")->isEnabled());
    ClientLinkageFlags before;
    ASSERT_TRUE(camera->GetChannelParam(&before, 13));
    struct Case
    {
        const char* label;
        ZUT_Fault fault;
        std::string cause;
    } const cases[] = {
        {"full volume", ZUT_FAULT_FULL,
         "The volume holding it is full (4096 bytes free). Free space on it, then save again."},
        {"read-only volume", ZUT_FAULT_READ_ONLY,
         "Its folder is on a read-only volume. Make the folder writable, then save again."},
    };
    for (const Case& c : cases) {
        m_sink.notices.clear();
        bool stayed = false;
        ASSERT_TRUE(
            scheduletest::WithEditor(W<QPushButton>("m_pBtnTemplate_VILost"), [&](OrkaGUIToolkit::ScheduleWidget& e) {
                scheduletest::DrawMondayNight(e, 1);
                {
                    testsupport::CRefusingVolume volume(dir, c.fault, 4096);
                    QTest::mouseClick(e.GetConfirmBtn(), Qt::LeftButton);
                }
                stayed = e.isVisible();
                e.reject();
            }));
        EXPECT_TRUE(stayed) << c.label;
        EXPECT_EQ(m_sink.notices.join(" | ").toStdString(),
                  "Save schedule template failed. The template store cannot be written: " + system + ". " + c.cause)
            << c.label;
    }
    for (const Case& c : cases) {
        Check(W<CCheckTableWidget>("m_pTableWidget_VILost_Other"), 1, !before.EmailLinkage);
        ClearNotice();
        {
            testsupport::CRefusingVolume volume(dir, c.fault, 4096);
            Save();
        }
        EXPECT_EQ(LastNotice().toStdString(), "Video Loss Event Configuration Save failed! Error item:\n" +
                                                  camera->GetName() + "\nThe event settings could not be stored in " +
                                                  store + ". " + c.cause)
            << c.label;
        ClientLinkageFlags after;
        ASSERT_TRUE(camera->GetChannelParam(&after, 13));
        EXPECT_EQ(after.EmailLinkage, before.EmailLinkage) << c.label;
        EXPECT_TRUE(Page(3)->IsModified()) << c.label;
    }
    Save();
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful."));
    ClientLinkageFlags saved;
    ASSERT_TRUE(camera->GetChannelParam(&saved, 13));
    EXPECT_NE(saved.EmailLinkage, before.EmailLinkage);
}

// The folded alarm bar at the window's bottom shows the newest event: after
// a save that failed, the next save, written or with nothing to write, says
// there what the corner notice says.
TEST_F(EventManagementTest, TheAlarmStripSaysWhatEachSaveDid)
{
    Orka6300::CAlarmEvent panel;
    panel.resize(1024, 35);
    panel.show();
    ASSERT_FALSE(panel.IsExpanded());
    auto* strip = panel.findChild<QLabel*>(QStringLiteral("m_pInformationLabel"));
    ASSERT_NE(strip, nullptr);
    CCamera* camera = Cameras(kRecorder).at(0);
    Select(3, camera);
    auto* enable = W<QCheckBox>("m_pcheckBox_VideoLoss");
    enable->setChecked(!enable->isChecked());
    const auto save = [&] {
        ClearNotice();
        Save();
        const QString notice = LastNotice();
        EXPECT_TRUE(strip->isVisible());
        // The strip shows its event on one line.
        EXPECT_TRUE(assembly::WaitFor([&] { return strip->text() == notice.simplified(); }))
            << strip->text().toStdString() << " in the strip, " << notice.toStdString() << " in the corner";
        return notice;
    };
    VexSim::FailNextCall("VEX_SetDVRConfig", 1003, camera->GetChannelNo(), 1, 17);
    EXPECT_TRUE(save().startsWith("Video Loss Event Configuration Save failed!"));
    ASSERT_TRUE(Page(3)->IsModified());
    EXPECT_EQ(save(), "Save successful.");
    ASSERT_FALSE(Page(3)->IsModified());
    VexSim::FailNextCall("VEX_SetDVRConfig", 1003, camera->GetChannelNo(), 1, 17);
    enable->setChecked(!enable->isChecked());
    EXPECT_TRUE(save().startsWith("Video Loss Event Configuration Save failed!"));
    enable->setChecked(!enable->isChecked());
    ASSERT_FALSE(Page(3)->IsModified());
    EXPECT_EQ(save(), "Save successful.") << "nothing to write";
}

// The tree's selection changing while a save runs (as it follows its
// model) waits for the save: the edits reach the camera that was saved, its
// log row is its own, and the page then shows what the tree shows.
TEST_F(EventManagementTest, SelectionDuringASaveWaitsForIt)
{
    const std::vector<CCamera*> recorder = Cameras(kRecorder);
    ASSERT_GE(recorder.size(), 2u);
    CCamera* saved = recorder[0];
    CCamera* next = recorder[1];
    CTreeViewWidget* tree = W<CTreeViewWidget>("m_pCameraTreeViewWidget");
    struct Case
    {
        const char* name;
        CCamera* select; // null: nothing selected
    };
    for (const Case& c : {Case{"another camera", next}, Case{"nothing", nullptr}}) {
        SCOPED_TRACE(c.name);
        Select(3, saved);
        ASSERT_EQ(Page(3)->State().cameraID, saved->GetID());
        ClientLinkageFlags before;
        ASSERT_TRUE(saved->GetChannelParam(&before, 13));
        Check(W<CCheckTableWidget>("m_pTableWidget_VILost_Other"), 2, !before.EMapAlarm);
        const int savedLogs = EventLogCount(saved->GetID());
        const int nextLogs = EventLogCount(next->GetID());
        OrkaGUIToolkit::CWarningDlgScript script({0});
        CWhileWaiting during([&] {
            if (c.select != nullptr) {
                tree->SetCurrentIndex(CameraRow(c.select->GetID()));
            } else {
                tree->GetView()->selectionModel()->clearCurrentIndex();
                tree->GetView()->selectionModel()->clearSelection();
            }
        });
        Save();
        ASSERT_TRUE(during.Done());
        EXPECT_TRUE(script.Asked().isEmpty()) << "the saved edits are not asked about";
        ClientLinkageFlags after;
        ASSERT_TRUE(saved->GetChannelParam(&after, 13));
        EXPECT_EQ(after.EMapAlarm, !before.EMapAlarm);
        EXPECT_TRUE(assembly::WaitFor([&] { return EventLogCount(saved->GetID()) == savedLogs + 1; }));
        EXPECT_EQ(EventLogCount(next->GetID()), nextLogs);
        const int shown = c.select != nullptr ? c.select->GetID() : -1;
        EXPECT_TRUE(assembly::WaitFor([&] { return Page(3)->State().cameraID == shown; }));
    }
}

// The dialog's items by page kind: shown boxes at their places and their
// first check states; the items come back in the dialog's order.
TEST_F(EventManagementTest, CopyDialogOffersItsKindsItems)
{
    struct Box
    {
        int item, row, column;
        bool checked;
    };
    struct Case
    {
        int kind;
        std::vector<Box> shown;
    };
    const Case cases[] = {
        {1, {{0, 0, 0, true}, {1, 0, 1, true}, {2, 0, 2, false}, {3, 1, 0, false}, {4, 1, 1, true}}},
        {2, {{0, 0, 0, true}, {1, 0, 1, true}, {2, 0, 2, false}, {3, 1, 0, false}, {4, 1, 1, true}, {5, 1, 2, false}}},
        {3, {{0, 0, 0, true}, {1, 0, 1, true}, {4, 0, 2, true}, {5, 1, 0, false}}},
        {4, {{0, 0, 0, true}, {4, 0, 1, true}}},
        {5, {{0, 1, 0, true}, {4, 1, 1, true}}},
        {6, {{0, 0, 0, true}, {1, 0, 1, true}, {2, 0, 2, true}, {4, 1, 0, true}}},
        {7, {{0, 1, 0, true}, {4, 1, 1, true}}},
        {8, {{0, 1, 0, true}, {4, 1, 1, true}}},
    };
    for (const Case& c : cases) {
        CEventParamCopy dialog(c.kind, QStringLiteral("Camera 01"), m_module.get());
        auto* grid = dialog.findChild<QGridLayout*>("m_pGridLayout");
        ASSERT_NE(grid, nullptr);
        int shown = 0;
        for (int item = 0; item < 6; ++item)
            shown += dialog.GetItemBox(item)->isVisibleTo(&dialog) ? 1 : 0;
        EXPECT_EQ(shown, static_cast<int>(c.shown.size())) << c.kind;
        for (const Box& box : c.shown) {
            QCheckBox* check = dialog.GetItemBox(box.item);
            EXPECT_TRUE(check->isVisibleTo(&dialog)) << c.kind << " item " << box.item;
            EXPECT_EQ(check->isChecked(), box.checked) << c.kind << " item " << box.item;
            int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(grid->indexOf(check), &row, &column, &rowSpan, &columnSpan);
            EXPECT_EQ(row, box.row) << c.kind << " item " << box.item;
            EXPECT_EQ(column, box.column) << c.kind << " item " << box.item;
        }
        const EventCopyItems items = dialog.GetCopyItems();
        const bool flags[] = {items.bEnable,      items.bArmSchedule,  items.bArmRegions,
                              items.bSensitivity, items.bLocalLinkage, items.bLinkCamera};
        for (int item = 0; item < 6; ++item)
            EXPECT_EQ(flags[item], dialog.GetItemBox(item)->isChecked()) << c.kind << " item " << item;
    }
    CEventParamCopy alarmInput(6, QStringLiteral("Alarm In 1"), m_module.get());
    EXPECT_EQ(alarmInput.GetItemBox(2)->text(), QStringLiteral("Alarm Status"));
    EXPECT_EQ(alarmInput.size(), QSize(650, 480));
    EXPECT_EQ(alarmInput.findChild<QLabel*>("m_pLabelTitle")->text(),
              QStringLiteral("This operation will copy settings of Alarm In 1 to others."));
}

namespace {

const int kMotionAt = 768;
const int kMotionSize = 6536;
const int kTamperAt = 7304;
const int kTamperSize = 336;

// Answers the copy dialog: checks the cameras and sets the item boxes given.
void AnswerCopyDialog(const std::vector<int>& cameraIDs, const std::map<int, bool>& items)
{
    QTimer::singleShot(0, [cameraIDs, items] {
        auto* dialog = qobject_cast<CEventParamCopy*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (const auto& item : items)
            dialog->GetItemBox(item.first)->setChecked(item.second);
        QAbstractItemModel* model = dialog->findChild<UiDataController::CExpandTreeView*>("m_pCopyTree")->model();
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (index.data(452).isValid() &&
                    std::count(cameraIDs.begin(), cameraIDs.end(), index.data(452).toInt()) > 0)
                    model->setData(index, Qt::Checked, Qt::CheckStateRole);
                walk(index);
            }
        };
        walk(QModelIndex());
        emit dialog->SignalClickedOKBtn();
    });
}

std::vector<unsigned char> Part(const char* address, int channel, int at, int size)
{
    const std::vector<unsigned char> block = VexSim::GetBlock(address, kPort, 1002, channel);
    return std::vector<unsigned char>(block.begin() + at, block.begin() + at + size);
}

void SetVideoOutByte(const char* address, int at, unsigned char value)
{
    std::vector<unsigned char> videoOut = VexSim::GetBlock(address, kPort, 1028, -1);
    videoOut[static_cast<size_t>(at)] = value;
    VexSim::SetBlock(address, kPort, 1028, -1, videoOut);
}

} // namespace

// The motion page against a simulated camera: detection off shown unchecked
// and switched on at level 2; with byte 14 of the video output block set,
// 15 rows of 22 cells shown and collected, a bad grid byte written as 0,
// every byte outside the shown cells kept; the sensitivity edit and slider
// follow each other.
TEST_F(EventManagementTest, MotionPageShowsAndCollectsItsGrid)
{
    CCamera* camera = Cameras(kRecorder).at(1);
    const int channel = camera->GetChannelNo();
    SetVideoOutByte(kRecorder, 14, 1);
    std::vector<unsigned char> picture = VexSim::GetBlock(kRecorder, kPort, 1002, channel);
    for (size_t i = 4; i < picture.size(); ++i)
        picture[i] = static_cast<unsigned char>(i % 3 == 0 ? 1 : i % 7);
    unsigned char* motion = picture.data() + kMotionAt;
    motion[0] = 1; // armed
    motion[1] = 2; // a bad byte: disarmed, written as 0
    motion[2] = 0;
    motion[2 * 96 + 3] = 0; // the cell the click below arms (the fill above armed it)
    motion[6144] = 0xFF;    // detection off
    motion[6145] = 1;
    PutU32(picture, kMotionAt + 6148, 0x4);
    VexSim::SetBlock(kRecorder, kPort, 1002, channel, picture);

    Select(0, camera);
    auto* page = dynamic_cast<CAreaEventConfig*>(Page(1));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->State().cameraID, camera->GetID());
    CEventPlayWindow* window = page->PlayWindow();
    ASSERT_TRUE(window->IsPreviewing());
    EXPECT_EQ(page->AreaRows(), 15);
    EXPECT_EQ(W<QFrame>("m_pPreviewWnd_Motion")->height(), 240);
    std::vector<bool> cells;
    window->GetMotionCells(cells);
    ASSERT_EQ(cells.size(), 330u);
    EXPECT_TRUE(cells[0]);
    EXPECT_FALSE(cells[1]);
    EXPECT_FALSE(W<QCheckBox>("m_pcheckBox_Motion")->isChecked()) << "detection off";

    // Checking "Enable" starts at level 2; a click arms row 2, column 3.
    W<QCheckBox>("m_pcheckBox_Motion")->setChecked(true);
    EXPECT_EQ(W<QSlider>("m_pSlider_Motion_Sensitivity")->value(), 3);
    EXPECT_EQ(W<QLineEdit>("m_pLineEdit_Motion_Sensitivity")->text(), QStringLiteral("3"));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(3 * 16 + 5, 2 * 16 + 5));
    Save();
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful.")) << Events().join(" | ").toStdString();
    const std::vector<unsigned char> held = VexSim::GetBlock(kRecorder, kPort, 1002, channel);
    for (size_t i = 0; i < held.size(); ++i) {
        if (i < size_t(kMotionAt) || i >= size_t(kMotionAt + kMotionSize)) {
            ASSERT_EQ(held[i], picture[i]) << "byte " << i << " outside the motion part";
        }
    }
    const unsigned char* stored = held.data() + kMotionAt;
    EXPECT_EQ(stored[6145], 1);
    EXPECT_EQ(stored[6144], 2);
    EXPECT_EQ(U32(held, kMotionAt + 6148) & 0x4u, 0x4u);
    EXPECT_EQ(stored[0], 1);
    EXPECT_EQ(stored[1], 0) << "the bad byte";
    EXPECT_EQ(stored[2 * 96 + 3], 1);
    for (int r = 0; r < 64; ++r) {
        for (int c = 0; c < 96; ++c) {
            const int at = r * 96 + c;
            if (r >= 15 || c >= 22) {
                ASSERT_EQ(stored[at], motion[at]) << "row " << r << " column " << c << " is kept";
            } else if (at != 1 && at != 2 * 96 + 3) {
                ASSERT_EQ(stored[at], motion[at] == 1 ? 1 : 0) << "row " << r << " column " << c;
            }
        }
    }

    // The edit moves the slider, the slider rewrites the edit; 7 and 0 are refused.
    QLineEdit* edit = W<QLineEdit>("m_pLineEdit_Motion_Sensitivity");
    edit->setText(QStringLiteral("5"));
    emit edit->editingFinished();
    EXPECT_EQ(W<QSlider>("m_pSlider_Motion_Sensitivity")->value(), 5);
    W<QSlider>("m_pSlider_Motion_Sensitivity")->setValue(6);
    EXPECT_EQ(edit->text(), QStringLiteral("6"));
    int pos = 0;
    for (const char* refused : {"7", "0"}) {
        QString text = QString::fromLatin1(refused);
        EXPECT_NE(edit->validator()->validate(text, pos), QValidator::Acceptable) << refused;
    }

    // "Delete All" and "All Area" act on the shown cells only.
    QTest::mouseClick(W<QToolButton>("m_pBtnDeleteAll_Motion"), Qt::LeftButton);
    window->GetMotionCells(cells);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), true), 0);
    QTest::mouseClick(W<QToolButton>("m_pBtnWhole_Motion"), Qt::LeftButton);
    Save();
    const std::vector<unsigned char> whole = Part(kRecorder, channel, kMotionAt, kMotionSize);
    EXPECT_EQ(whole[6144], 5);
    for (int r = 0; r < 64; ++r)
        for (int c = 0; c < 96; ++c)
            ASSERT_EQ(whole[r * 96 + c], r < 15 && c < 22 ? 1 : motion[r * 96 + c]) << r << "," << c;
}

// The motion page's sensitivity shown both ways: level 4 shows 5, unchecking
// keeps the level and clears only the enable value.
TEST_F(EventManagementTest, MotionPageSensitivityAndEnable)
{
    CCamera* camera = Cameras(kRecorder).at(2);
    const int channel = camera->GetChannelNo();
    std::vector<unsigned char> picture = VexSim::GetBlock(kRecorder, kPort, 1002, channel);
    picture[kMotionAt + 6144] = 4;
    picture[kMotionAt + 6145] = 1;
    PutU32(picture, kMotionAt + 6148, 0x4 | 0x8);
    VexSim::SetBlock(kRecorder, kPort, 1002, channel, picture);
    Select(0, camera);
    EXPECT_TRUE(W<QCheckBox>("m_pcheckBox_Motion")->isChecked());
    EXPECT_EQ(W<QSlider>("m_pSlider_Motion_Sensitivity")->value(), 5);
    EXPECT_EQ(W<QLineEdit>("m_pLineEdit_Motion_Sensitivity")->text(), QStringLiteral("5"));
    EXPECT_EQ(dynamic_cast<CAreaEventConfig*>(Page(1))->AreaRows(), 18) << "byte 14 is 0";
    EXPECT_EQ(W<QFrame>("m_pPreviewWnd_Motion")->height(), 288);
    W<QCheckBox>("m_pcheckBox_Motion")->setChecked(false);
    Save();
    const std::vector<unsigned char> part = Part(kRecorder, channel, kMotionAt, kMotionSize);
    EXPECT_EQ(part[6145], 0);
    EXPECT_EQ(part[6144], 4);
    EXPECT_EQ(U32(part, 6148), 0x4u | 0x8u);
}

// Motion detection turned on at the device with "Audio Warning", which this
// client keeps: the client's record goes first. A store that refuses it
// (read-only) leaves the device unwritten and the save says that nothing
// changed; a device that refuses its part gets the record taken back; a
// record the store then refuses to take back stands, is told so, and the
// page shows what is in force. The corner notice and the event list say the
// same.
TEST_F(EventManagementTest, AMotionSaveTellsWhatTookOfTheDeviceAndTheClient)
{
    CCamera* camera = Cameras(kRecorder).at(2);
    const int channel = camera->GetChannelNo();
    const int kind = Alarm::LinkageKind(Alarm::MotionDetection);
    const std::string name = camera->GetName();
    const std::string store = assembly::ProgramDir() + "EncodeDevice";
    const testsupport::Refusal readOnly{"read-only volume", ZUT_FAULT_READ_ONLY, 0, EROFS};
    const auto audioWarning = [&] {
        ClientLinkageFlags flags;
        EXPECT_TRUE(camera->GetChannelParam(&flags, kind));
        return flags.AudioWarning;
    };
    Select(0, camera);
    auto* enable = W<QCheckBox>("m_pcheckBox_Motion");
    auto* actions = W<CCheckTableWidget>("m_pTableWidget_Motion_Other");
    ASSERT_TRUE(enable->isEnabled());
    ASSERT_FALSE(enable->isChecked());
    ASSERT_FALSE(audioWarning());
    const std::vector<unsigned char> device = Part(kRecorder, channel, kMotionAt, kMotionSize);

    const std::string failed = "Motion Detection Event Configuration Save failed! Error item:\n" + name;
    const std::string refusedStore =
        "\nThe event settings could not be stored in " + store +
        ". Its folder is on a read-only volume. Make the folder writable, then save again.";
    const std::string nothing =
        "\n" + name + ": nothing was changed; the device and this client keep their earlier settings.";
    const struct
    {
        const char* label;
        bool storeRefuses, deviceRefuses, takeBackRefused;
        std::string told;
        // What the page shows after it and what this client keeps.
        bool enableShown, audioShown, audioKept, modified;
    } cases[] = {
        {"the store refuses the record", true, false, false, failed + refusedStore + nothing, true, true, false, true},
        {"the device refuses its part", false, true, false, failed + ": Parameter error. (1-17)" + nothing, true, true,
         false, true},
        {"the device refuses and the store refuses to take the record back", false, true, true,
         failed + ": Parameter error. (1-17)" + refusedStore + "\n" + name +
             ": the device's new settings are not in force (it keeps its earlier ones); the new client action "
             "linkage is in force.",
         false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        enable->setChecked(true);
        Check(actions, 0, true);
        VexSim::ClearCallLog();
        if (c.deviceRefuses)
            VexSim::FailNextCall("VEX_SetDVRConfig", 1003, channel, 1, 17);
        std::unique_ptr<testsupport::CRefusingStore> volume;
        if (c.storeRefuses)
            volume.reset(new testsupport::CRefusingStore(assembly::ProgramDir(), "EncodeDevice", readOnly));
        {
            // Once the devices are written, after the record.
            CWhileWaiting refuseTakingBack([&] {
                if (c.takeBackRefused)
                    volume.reset(new testsupport::CRefusingStore(assembly::ProgramDir(), "EncodeDevice", readOnly));
            });
            ClearNotice();
            Save();
        }
        volume.reset();
        EXPECT_EQ(LastNotice().toStdString(), c.told);
        ASSERT_FALSE(Events().isEmpty());
        EXPECT_EQ(Events().last().toStdString(), c.told);
        EXPECT_EQ(SetCalls(1003), c.storeRefuses ? 0 : 1) << "the device is written only after the record";
        EXPECT_EQ(Part(kRecorder, channel, kMotionAt, kMotionSize), device);
        EXPECT_EQ(audioWarning(), c.audioKept);
        EXPECT_EQ(enable->isChecked(), c.enableShown);
        EXPECT_EQ(actions->GetCheckState(0, 0), c.audioShown);
        EXPECT_EQ(Page(Orka6300::MotionPageKey)->IsModified(), c.modified);
    }

    enable->setChecked(true);
    ClearNotice();
    Save();
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful."));
    EXPECT_NE(Part(kRecorder, channel, kMotionAt, kMotionSize), device);
    EXPECT_TRUE(audioWarning());
    EXPECT_FALSE(Page(Orka6300::MotionPageKey)->IsModified());
}

// The tampering page: a rectangle stored at twice the preview's scale is
// shown with the same edges, an untouched level without the report bit is
// written back as it was, rectangles drawn at the edges and inside come
// back as drawn, and the area buttons store the whole frame of the video
// standard or nothing.
TEST_F(EventManagementTest, TamperPageStoresRectanglesInDeviceCoordinates)
{
    CCamera* camera = Cameras(kRecorder).at(3);
    const int channel = camera->GetChannelNo();
    std::vector<unsigned char> picture = VexSim::GetBlock(kRecorder, kPort, 1002, channel);
    for (size_t i = 4; i < picture.size(); ++i)
        picture[i] = static_cast<unsigned char>(i * 5);
    std::memset(picture.data() + kTamperAt, 0, kTamperSize);
    PutU32(picture, kTamperAt, 2); // level 2, report bit clear
    const std::uint16_t rect[] = {20, 40, 198, 98};
    std::memcpy(picture.data() + kTamperAt + 4, rect, sizeof rect);
    VexSim::SetBlock(kRecorder, kPort, 1002, channel, picture);

    auto* page = dynamic_cast<CAreaEventConfig*>(Page(0));
    ASSERT_NE(page, nullptr);
    Select(1, camera);
    ASSERT_EQ(page->State().cameraID, camera->GetID());
    CEventPlayWindow* window = page->PlayWindow();
    ASSERT_TRUE(window->IsPreviewing());
    EXPECT_EQ(window->GetCoverRect(), QRect(QPoint(10, 20), QPoint(109, 69)));
    EXPECT_FALSE(W<QCheckBox>("m_pcheckBox_Cover")->isChecked());
    EXPECT_EQ(W<QSlider>("m_pSlider_Cover_Sensitivity")->value(), 2);
    VexSim::ClearCallLog();
    Save();
    EXPECT_EQ(VexSim::CallCount("VEX_SetDVRConfig"), 0) << "unchanged";

    auto stored = [&] {
        const std::vector<unsigned char> part = Part(kRecorder, channel, kTamperAt, kTamperSize);
        std::uint16_t r[4];
        std::memcpy(r, part.data() + 4, sizeof r);
        return QRect(r[0], r[1], r[2], r[3]);
    };
    // The "Enable" box enables the area and its buttons; checking it keeps level 2.
    QTest::mouseClick(W<QToolButton>("m_pBtnDeleteSelect_Cover"), Qt::LeftButton);
    EXPECT_EQ(window->GetCoverRect(), QRect(QPoint(10, 20), QPoint(109, 69))) << "disabled while unchecked";
    W<QCheckBox>("m_pcheckBox_Cover")->setChecked(true);
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(W<QSlider>("m_pSlider_Cover_Sensitivity")->value(), 2);

    // Drawn at the bottom-right edge, then inside; each stored and shown again as drawn.
    const struct
    {
        QPoint from, to;
        QRect shown, device;
    } drawn[] = {
        {{300, 200}, {500, 500}, QRect(QPoint(300, 200), QPoint(351, 287)), QRect(600, 400, 102, 174)},
        {{0, 0}, {40, 30}, QRect(QPoint(0, 0), QPoint(40, 30)), QRect(0, 0, 80, 60)},
    };
    for (const auto& d : drawn) {
        QTest::mouseClick(W<QToolButton>("m_pBtnDeleteSelect_Cover"), Qt::LeftButton);
        // Sent as events: QTest takes a point of (0, 0) for the widget's centre.
        QMouseEvent press(QEvent::MouseButtonPress, d.from, window->mapToGlobal(d.from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(window, &press);
        QMouseEvent move(QEvent::MouseMove, d.to, window->mapToGlobal(d.to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(window, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, d.to, window->mapToGlobal(d.to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(window, &release);
        EXPECT_EQ(window->GetCoverRect(), d.shown);
        Save();
        EXPECT_EQ(stored(), d.device);
        W<CTreeViewWidget>("m_pCameraTreeViewWidget")->SetCurrentIndex(QModelIndex());
        Select(1, camera);
        EXPECT_EQ(page->PlayWindow()->GetCoverRect(), d.shown) << "shown again";
    }
    EXPECT_EQ(U32(Part(kRecorder, channel, kTamperAt, kTamperSize), 0), 2u) << "the level as it was";
    EXPECT_TRUE(W<QCheckBox>("m_pcheckBox_Cover")->isChecked());

    // "All Area" of the 288-line standard; the report bit set by the checked box.
    QTest::mouseClick(W<QToolButton>("m_pBtnWhole_Cover"), Qt::LeftButton);
    Save();
    EXPECT_EQ(stored(), QRect(0, 0, 704, 576));
    EXPECT_EQ(U32(Part(kRecorder, channel, kTamperAt, kTamperSize), 0), 2u);
    EXPECT_EQ(U32(Part(kRecorder, channel, kTamperAt, kTamperSize), 12) & 0x4u, 0x4u);
    QTest::mouseClick(W<QToolButton>("m_pBtnDeleteSelect_Cover"), Qt::LeftButton);
    Save();
    EXPECT_EQ(stored(), QRect(0, 0, 0, 0));
    const std::vector<unsigned char> held = VexSim::GetBlock(kRecorder, kPort, 1002, channel);
    for (size_t i = 0; i < held.size(); ++i) {
        if (i < size_t(kTamperAt) || i >= size_t(kTamperAt + kTamperSize)) {
            ASSERT_EQ(held[i], picture[i]) << "byte " << i << " outside the tamper part";
        }
    }

    // Another device with byte 4 of its video output block set: the 240-line standard.
    SetVideoOutByte(kEntrance, 4, 1);
    CCamera* entrance = Cameras(kEntrance).at(0);
    Select(1, entrance);
    ASSERT_TRUE(page->PlayWindow()->IsPreviewing());
    EXPECT_EQ(W<QFrame>("m_pPreviewWnd_Cover")->height(), 240);
    W<QCheckBox>("m_pcheckBox_Cover")->setChecked(true);
    EXPECT_EQ(W<QSlider>("m_pSlider_Cover_Sensitivity")->value(), 1) << "a channel at level 0 starts at 1";
    EXPECT_EQ(W<QLineEdit>("m_pLineEdit_Cover_Sensitivity")->text(), QStringLiteral("1"));
    QTest::mouseClick(W<QToolButton>("m_pBtnWhole_Cover"), Qt::LeftButton);
    Save();
    const std::vector<unsigned char> part = Part(kEntrance, entrance->GetChannelNo(), kTamperAt, kTamperSize);
    std::uint16_t r[4];
    std::memcpy(r, part.data() + 4, sizeof r);
    EXPECT_EQ(QRect(r[0], r[1], r[2], r[3]), QRect(0, 0, 704, 480));
    EXPECT_EQ(U32(part, 0), 1u);
}

// Copies: motion "Enable" and "Arm Regions" write the enable value with the
// report bit and all 6144 grid bytes; tamper "Enable" keeps an enabled
// target's level and "Sensitivity" replaces it.
TEST_F(EventManagementTest, AreaPagesCopyTheirItems)
{
    const std::vector<CCamera*> recorder = Cameras(kRecorder);
    CCamera* source = recorder.at(4);
    CCamera* target = recorder.at(5);
    std::vector<unsigned char> picture = VexSim::GetBlock(kRecorder, kPort, 1002, source->GetChannelNo());
    for (int i = 0; i < 6144; ++i)
        picture[static_cast<size_t>(kMotionAt + i)] = static_cast<unsigned char>(i % 5 == 0);
    picture[kMotionAt + 6144] = 1;
    picture[kMotionAt + 6145] = 1;
    PutU32(picture, kMotionAt + 6148, 0x4);
    PutU32(picture, kTamperAt, 1);
    PutU32(picture, kTamperAt + 12, 0x4);
    VexSim::SetBlock(kRecorder, kPort, 1002, source->GetChannelNo(), picture);
    std::vector<unsigned char> other = VexSim::GetBlock(kRecorder, kPort, 1002, target->GetChannelNo());
    PutU32(other, kTamperAt, 3);
    other[kMotionAt + 6152] = 1; // an alarm output of the target's own
    VexSim::SetBlock(kRecorder, kPort, 1002, target->GetChannelNo(), other);

    Select(0, source);
    AnswerCopyDialog({target->GetID()}, {{0, true}, {1, false}, {2, true}, {3, false}, {4, false}});
    QTest::mouseClick(W<QPushButton>("m_pBtnCopyto_Tamper"), Qt::LeftButton);
    ASSERT_EQ(Page(1)->State().copyTargetIDs.size(), 1);
    Save();
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful.")) << Events().join(" | ").toStdString();
    std::vector<unsigned char> copied = Part(kRecorder, target->GetChannelNo(), kMotionAt, kMotionSize);
    EXPECT_EQ(std::vector<unsigned char>(copied.begin(), copied.begin() + 6144),
              std::vector<unsigned char>(picture.begin() + kMotionAt, picture.begin() + kMotionAt + 6144));
    EXPECT_EQ(copied[6145], 1);
    EXPECT_EQ(U32(copied, 6148) & 0x4u, 0x4u);
    EXPECT_EQ(copied[6152], 1) << "alarm outputs are never copied";

    const struct
    {
        std::map<int, bool> items;
        std::uint32_t level;
    } tamper[] = {
        {{{0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {5, false}}, 3},
        {{{0, true}, {1, false}, {2, false}, {3, true}, {4, false}, {5, false}}, 1},
    };
    for (const auto& t : tamper) {
        PutU32(other, kTamperAt, 3);
        PutU32(other, kTamperAt + 12, 0);
        VexSim::SetBlock(kRecorder, kPort, 1002, target->GetChannelNo(), [&] {
            std::vector<unsigned char> now = VexSim::GetBlock(kRecorder, kPort, 1002, target->GetChannelNo());
            std::memcpy(now.data() + kTamperAt, other.data() + kTamperAt, kTamperSize);
            return now;
        }());
        W<CTreeViewWidget>("m_pCameraTreeViewWidget")->SetCurrentIndex(QModelIndex());
        Select(1, source);
        AnswerCopyDialog({target->GetID()}, t.items);
        QTest::mouseClick(W<QPushButton>("m_pBtnCopyto_Tamper"), Qt::LeftButton);
        Save();
        const std::vector<unsigned char> part = Part(kRecorder, target->GetChannelNo(), kTamperAt, kTamperSize);
        EXPECT_EQ(U32(part, 0), t.level);
        EXPECT_EQ(U32(part, 12) & 0x4u, 0x4u);
    }
}

// Hiding the tab stops the page's live view: one live view log row 201.
TEST_F(EventManagementTest, HidingTheAreaWritesOneLiveViewStop)
{
    CCamera* camera = Cameras(kRecorder).at(0);
    auto stops = [&] {
        return std::stoi(assembly::QueryLocal("SELECT COUNT(*) FROM OperationLog WHERE LogType = 201 AND ElementID = " +
                                              std::to_string(camera->GetID())));
    };
    Select(0, camera);
    auto* page = dynamic_cast<CAreaEventConfig*>(Page(1));
    ASSERT_TRUE(page->PlayWindow()->IsPreviewing());
    const int before = stops();
    m_module->OnTabRemoved();
    EXPECT_FALSE(page->PlayWindow()->IsPreviewing());
    QTest::qWait(200);
    EXPECT_TRUE(assembly::WaitFor([&] { return stops() == before + 1; }));
    QTest::qWait(200);
    EXPECT_EQ(stops(), before + 1);
    m_module->OnTabShown();
    EXPECT_TRUE(page->PlayWindow()->IsPreviewing());
}

// "Copy to..." on Camera 01's motion page with the recorder's row ticked:
// a camera's tick shows the device partly ticked, the device's tick ticks
// each camera the tree offers (not the source, nor a channel of another
// type), and the save writes each of them its linkage row.
TEST_F(EventManagementTest, CopyToAWholeDevice)
{
    const std::vector<CCamera*> recorder = Cameras(kRecorder);
    ASSERT_FALSE(recorder.empty());
    CCamera* source = recorder[0];
    std::vector<int> offered;
    for (CCamera* camera : recorder) {
        ClientLinkageFlags none;
        ASSERT_TRUE(camera->SetChannelParam(&none, 11)) << camera->GetName();
        if (camera != source && (camera->GetChannelType() == 0 || camera->GetChannelType() == 1))
            offered.push_back(camera->GetID());
    }
    ASSERT_GE(offered.size(), 2u);
    Select(0, source);
    Check(W<CCheckTableWidget>("m_pTableWidget_Motion_Other"), 0, true); // "Audio Warning"

    int partly = -1;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CEventParamCopy*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* tree = dialog->findChild<UiDataController::CExpandTreeView*>("m_pCopyTree");
        QAbstractItemModel* model = tree->model();
        const QModelIndex device =
            FindRow(model, [](const QModelIndex& index) { return index.data().toString() == "Recorder-8CH"; });
        ASSERT_TRUE(device.isValid());
        testsupport::ClickBox(tree, RowWithID(model, 452, offered[0]));
        partly = device.data(Qt::CheckStateRole).toInt();
        testsupport::ClickBox(tree, device);
        QTest::mouseClick(dialog->GetConfirmBtn(), Qt::LeftButton);
    });
    QTest::mouseClick(W<QPushButton>("m_pBtnCopyto_Tamper"), Qt::LeftButton);
    EXPECT_EQ(partly, Qt::PartiallyChecked);
    std::vector<int> chosen(Page(1)->State().copyTargetIDs.begin(), Page(1)->State().copyTargetIDs.end());
    std::sort(chosen.begin(), chosen.end());
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(chosen, offered);

    Save();
    EXPECT_EQ(LastNotice(), QStringLiteral("Save successful."));
    for (CCamera* camera : recorder) {
        const bool copied = camera == source || std::count(offered.begin(), offered.end(), camera->GetID()) > 0;
        EXPECT_EQ(assembly::QueryText("EncodeDevice", "SELECT AudioWarning FROM Linkage WHERE Owner = 1 AND Kind = 11 "
                                                      "AND OwnerID = " +
                                                          std::to_string(camera->GetChannelID())),
                  copied ? "1" : "0")
            << camera->GetName();
    }
}

// "Copy to..." confirmed with nothing ticked copies nothing, and the save
// says so: alone when nothing else changed, in one notice after its own
// success when the page's edits were written.
TEST_F(EventManagementTest, ACopyWithoutTargetsIsToldAtTheSave)
{
    CCamera* camera = Cameras(kRecorder).at(0);
    const QString noTarget = QStringLiteral("No copy target was selected, nothing was copied.");
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "unchanged");
        Select(0, camera);
        ClientLinkageFlags before;
        ASSERT_TRUE(camera->GetChannelParam(&before, 11));
        if (edited)
            Check(W<CCheckTableWidget>("m_pTableWidget_Motion_Other"), 0, !before.AudioWarning);
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<CEventParamCopy*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(dialog->GetConfirmBtn(), Qt::LeftButton);
        });
        QTest::mouseClick(W<QPushButton>("m_pBtnCopyto_Tamper"), Qt::LeftButton);
        ClearNotice();
        VexSim::ClearCallLog();
        Save();
        const QString told = edited ? QStringLiteral("Save successful.\n") + noTarget : noTarget;
        EXPECT_EQ(LastNotice().toStdString(), told.toStdString());
        ClientLinkageFlags after;
        ASSERT_TRUE(camera->GetChannelParam(&after, 11));
        EXPECT_EQ(after.AudioWarning, edited ? !before.AudioWarning : before.AudioWarning);
        // The choice is told once.
        Save();
        EXPECT_EQ(LastNotice(), QStringLiteral("Save successful."));
    }
}
