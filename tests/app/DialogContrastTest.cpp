// Every dialog and message box a page opens, under the client's style sheet
// on the demo installation: each text readable (4.5:1, measured on the
// text's own pixels as the screenshot check measures them) on the dialog's
// face, whatever the page's own rules make of its captions. A dialog is the
// page's child, so a rule of the page that reaches further than its own
// widgets lands on the dialog.
//
// Each page is driven as an operator does: a camera previewed and its PTZ
// panel's preset edited, the live window's menu, and a click on every button
// the page shows; every window that opens under the page is checked and
// closed (cancelled) at once.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

#include "Checks.h"
#include "MainViewPage.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "OrkaPlayWindow/ptz/PTZControlWnd.h"
#include "PreviewLogical/PreviewSim.h"
#include "UiDataController/ItemRoles.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "tests/OrkaPlayWindow/PlayWindowTestSupport.h"
#include "tests/OrkaPlayWindow/PtzPanelReady.h"
#include "tests/support/FindRow.h"
#include "tests/ui/ClientLook.h"
#include "ui/EventManagement/EventManagement.h"
#include "ui/LocalLog/LocalLogWidget.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"
#include "ui/RecordSchedule/RecordSchedule.h"
#include "ui/ServerManagement/NVRManage.h"
#include "ui/ServerManagement/SMSManage.h"
#include "ui/SystemOption/SystemOptionWidget.h"
#include "ui/UserManage/UserManagement.h"

using namespace PlayWindowTest;
using MainView::CMainViewPage;

namespace {

// Watches, while it lives, for windows opened under `page`: each one is
// checked once it shows and then closed, as the operator would cancel it.
class CDialogWatch
{
public:
    explicit CDialogWatch(QWidget* page) : m_page(page)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start();
    }

    // "<class> \"<title>\"" of each window seen, in order.
    QStringList opened;
    // "<class>: <text fault>" of each unreadable text.
    QStringList faults;

private:
    bool UnderPage(QWidget* window) const
    {
        for (QWidget* parent = window->parentWidget(); parent != nullptr; parent = parent->parentWidget())
            if (parent == m_page)
                return true;
        return false;
    }

    void Look()
    {
        if (m_looking)
            return;
        m_looking = true;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window->windowType() == Qt::ToolTip || window == m_page->window() ||
                m_seen.contains(window))
                continue;
            // A window opened elsewhere (without the page as parent) is not
            // the page's to style; it is closed so that the clicks go on.
            if (!UnderPage(window)) {
                if (window->isModal() || qobject_cast<QDialog*>(window) != nullptr)
                    Close(window);
                continue;
            }
            // A menu is a choice, not a dialog: the watch's owner answers it.
            if (qobject_cast<QMenu*>(window) != nullptr)
                continue;
            const QString name = QString::fromLatin1(window->metaObject()->className());
            opened << name + QStringLiteral(" \"%1\"").arg(window->windowTitle());
            // Laid out and polished as it shows to the operator.
            QCoreApplication::processEvents();
            for (const QString& fault : OrkaScreens::UnreadableTexts(window))
                faults << name + QStringLiteral(": ") + fault;
            Close(window);
        }
        m_looking = false;
    }

    void Close(QWidget* window)
    {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
        // One that will not close is left alone (looked at once).
        if (window->isVisible())
            m_seen << window;
    }

    QWidget* m_page;
    // Windows that stayed open when closed.
    QList<QPointer<QWidget>> m_seen;
    bool m_looking = false;
    QTimer m_timer;
};

// Clicks every button the page shows, once; buttons that a click hides or
// removes are passed over.
void ClickEveryButton(QWidget* page)
{
    QList<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
        if (button->window() == page->window())
            buttons << button;
    for (const QPointer<QAbstractButton>& button : buttons) {
        if (button.isNull() || !button->isVisible() || !button->isEnabled())
            continue;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::processEvents();
    }
}

// Clicks the first camera of the page's group tree, as the pages that set a
// camera's parameters want one chosen before their buttons act.
void ChooseFirstCamera(QWidget* page)
{
    for (QTreeView* tree : page->findChildren<QTreeView*>()) {
        if (tree->model() == nullptr || !tree->isVisible())
            continue;
        tree->expandAll();
        const QModelIndex row = FindRow(tree->model(), [](const QModelIndex& i) {
            return i.data(UiDataController::ItemKindRole).toInt() == UiDataController::CameraKind;
        });
        if (!row.isValid())
            continue;
        tree->scrollTo(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
        QCoreApplication::processEvents();
        return;
    }
}

void CameraThenEveryButton(QWidget* page)
{
    ChooseFirstCamera(page);
    ClickEveryButton(page);
}

// Chooses the menu item of that text in the next menu that opens.
void ChooseInNextMenu(const QString& text)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        timer->deleteLater();
        timer->stop();
        for (QAction* action : menu->actions())
            if (action->text() == text && action->isEnabled()) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        menu->close();
    });
    timer->start();
}

} // namespace

class DialogContrastTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(assembly::SilenceDemoAlarms());
        ASSERT_NO_FATAL_FAILURE(StartDemoSession(s_session, "dc-super", false));
        ASSERT_TRUE(assembly::WaitFor([] { return Camera(RecorderCamera(1))->GetLoginID() != -1; }, 10000));
    }
    static void TearDownTestSuite() { StopDemoSession(s_session); }
    void SetUp() override
    {
        ASSERT_TRUE(::GetConfigManager()->GetUserConfig()->Login("dc-super", "Super.Pass1"));
        PreviewSim::Reset();
    }
    void TearDown() override
    {
        PreviewSim::WaitNotices();
        QCoreApplication::processEvents();
        PreviewSim::Reset();
    }

    // Shows the page, runs `drive` on it under the watch, and reports what
    // opened and what could not be read.
    template <class Page>
    void Check(Page* made, const std::function<void(Page*)>& drive, const QStringList& expected)
    {
        std::unique_ptr<Page> page(made);
        page->resize(1200, 800);
        page->show();
        RunEvents(50);
        CDialogWatch watch(page.get());
        drive(page.get());
        for (const QString& name : expected)
            EXPECT_TRUE(watch.opened.filter(name).size() > 0)
                << name.toStdString() << " did not open; opened: " << watch.opened.join(", ").toStdString();
        EXPECT_TRUE(watch.faults.isEmpty()) << watch.faults.join("\n").toStdString();
    }

    static CClientControllerSession* s_session;
    clientlook::StyleScope m_style;
};

CClientControllerSession* DialogContrastTest::s_session = nullptr;

// The PTZ panel's preset dialogs and the live window's menu on a previewed
// camera, then every button of the page.
TEST_F(DialogContrastTest, MainView)
{
    Check<CMainViewPage>(
        new CMainViewPage,
        [](CMainViewPage* page) {
            const int camera = RecorderCamera(1);
            CGroupTreeView* tree = page->GetTree();
            tree->expandAll();
            const QModelIndex row = FindRow(tree->model(), [&](const QModelIndex& i) {
                return i.data(UiDataController::ItemKindRole).toInt() == UiDataController::CameraKind &&
                       i.data(UiDataController::CameraIDRole).toInt() == camera;
            });
            tree->scrollTo(row);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
            CStreamPlayWindow* window = page->GetWindow(0);
            emit window->SignalDropEvent(nullptr);
            ASSERT_TRUE(assembly::WaitFor([&] {
                return window->IsPreview() &&
                       PreviewSim::FramesPainted(*window->GetLiveViewController()->GetPreviewEngine()) > 0;
            }));
            CPTZControlWnd* panel = page->GetPtzPanel();
            ASSERT_TRUE(WaitForPanelSteering(panel, window, Camera(camera)));
            // The preset dialogs act on the current row.
            auto* presets = panel->findChild<OrkaGUIToolkit::CTableWidget*>("m_pTreeViewPreset");
            presets->setCurrentCell(0, 0);
            ASSERT_TRUE(assembly::WaitFor([&] { return presets->currentRow() == 0; }));
            for (const char* button : {"m_pBtnPresetEdit", "m_pBtnPresetRemove"}) {
                ASSERT_TRUE(WaitForPanelSteering(panel, window, Camera(camera)));
                QTest::mouseClick(panel->findChild<QAbstractButton*>(button), Qt::LeftButton);
            }
            // The live window's menu opens on a live stream.
            for (const char* item : {"Email Snapshot", "Print Snapshot"}) {
                ASSERT_TRUE(WaitForPanelSteering(panel, window, Camera(camera)));
                ChooseInNextMenu(QString::fromLatin1(item));
                emit window->customContextMenuRequested(window->rect().center());
                QCoreApplication::processEvents();
            }
            ClickEveryButton(page);
        },
        {"CInputPresetInfoDlg \"Add Preset\"", "CWarningDlg", "CPrintCaptureDialog"});
}

TEST_F(DialogContrastTest, EventPages)
{
    Check<Orka6300::CEventManagement>(new Orka6300::CEventManagement, CameraThenEveryButton, {"CEventParamCopy"});
}

TEST_F(DialogContrastTest, RecordSchedule)
{
    Check<Orka6300::CRecordSchedule>(new Orka6300::CRecordSchedule, CameraThenEveryButton,
                                     {"CCopytoDlg", "ScheduleWidget", "CAdvancedRecordCfg"});
}

TEST_F(DialogContrastTest, ServerPages)
{
    Check<CNVRManage>(new CNVRManage, ClickEveryButton, {"CAddNvrServerDialog"});
    Check<CSMSManage>(new CSMSManage, ClickEveryButton, {"CAddStreamMediaServerDialog"});
}

TEST_F(DialogContrastTest, LogSearch)
{
    Check<CLocalLogWidget>(new CLocalLogWidget, ClickEveryButton, {"CServerMoreConditionDlg"});
}

TEST_F(DialogContrastTest, Accounts)
{
    Check<CUserManagement>(new CUserManagement, ClickEveryButton, {"CUserConfigDlg \"Add User\""});
}

// The options dialog's own message boxes ask only about changed settings:
// the clicks open none on a fresh installation, and its pages are checked.
TEST_F(DialogContrastTest, Options)
{
    Check<CSystemOptionWidget>(new CSystemOptionWidget(nullptr, 0), ClickEveryButton, {});
}
