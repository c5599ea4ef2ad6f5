// The main-view plug-in's page as the client loads it from "Plugin.xml", on
// the demo installation: four windows (three live, one switched to instant
// playback) with the PTZ panel on the selected camera, and sixteen windows
// with every demo camera and a group cycling in one.
#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "screens/LiveWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QLabel>

#include <functional>
#include <vector>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaPlayWindow/LiveView/StreamPlayWindow.h"
#include "PreviewLogical/PreviewSim.h"
#include "UiDataController/ItemRoles.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "controller/plugin/PluginManager.h"
#include "logical/Entity/GroupManager.h"
#include "ui/MainWindow/Common/GroupTree/GroupTreeView.h"
#include "ui/MainWindow/AbstractWidget.h"
#include "ui/MainWindow/ClientWidgetFactory.h"

using OrkaScreens::CControllerSession;
using OrkaScreens::DemoCamera;

namespace {

void WaitUntil(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; waited < ms && !done(); waited += 50)
        OrkaGUIToolkit::qWait(50);
}

QModelIndex FindRow(QAbstractItemModel* model, int role, int value, const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data(role).toInt() == value && (role != UiDataController::GroupIDRole || !index.parent().isValid()))
            return index;
        const QModelIndex below = FindRow(model, role, value, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// The plug-in's page, driven as the operator does: the split chooser, and
// rows of the group tree dropped on windows.
struct CMainView
{
    explicit CMainView(int splitType)
    {
        IClientAppPluginAPI* plugin = orka6300::CPluginManager::Instance().FindAppPlugin("MainViewPlugin");
        if (plugin == nullptr || plugin->GetWidgetFactory() == nullptr)
            return;
        factory = plugin->GetWidgetFactory();
        orka6300::IAbstractWidget* module = factory->GetDefaultWidget();
        page = module == nullptr ? nullptr : module->GetWidget();
        if (page == nullptr)
            return;
        page->setGeometry(40, 40, 850, 680);
        page->show();
        tree = page->findChild<CGroupTreeView*>();
        auto* chooser = page->findChild<QComboBox*>("m_pSplitComboBox");
        chooser->setCurrentIndex(chooser->findData(splitType));
        OrkaGUIToolkit::qWait(200);
        tree->expandAll();
    }
    // As the main window does when it closes, before the session goes.
    ~CMainView()
    {
        if (factory != nullptr)
            factory->OnMainWindowClosing();
    }
    CStreamPlayWindow* Window(int index) const
    {
        for (CStreamPlayWindow* window : page->findChildren<CStreamPlayWindow*>())
            if (window->GetWindowIndex() == index)
                return window;
        return nullptr;
    }
    // The row pressed in the tree and dropped on the window (the window's
    // drop of a tree drag, without a drag session under the screenshot).
    void Drop(int window, int role, int value)
    {
        tree->setCurrentIndex(FindRow(tree->model(), role, value));
        emit Window(window)->SignalDropEvent(nullptr);
    }
    void WaitPainting(int windows)
    {
        WaitUntil(
            [&] {
                for (int i = 0; i < windows; ++i) {
                    CStreamPlayWindow* w = Window(i);
                    if (w->IsPreview() &&
                        PreviewSim::FramesPainted(*w->GetLiveViewController()->GetPreviewEngine()) < 5)
                        return false;
                }
                return true;
            },
            15000);
    }
    QLabel* Shot()
    {
        OrkaGUIToolkit::qWait(600);
        auto* shot = new QLabel;
        shot->setPixmap(page->grab());
        return shot;
    }

    IClientWidgetFactory* factory = nullptr;
    QWidget* page = nullptr;
    CGroupTreeView* tree = nullptr;
};

} // namespace

ORKA_SCREEN("mainview-4")
{
    CControllerSession session(nullptr);
    UiDataController::CInformationMgr::Instance();
    CMainView view(1);
    if (view.page == nullptr)
        return new QLabel("The main-view plug-in did not load.");
    for (int i = 0; i < 4; ++i)
        view.Drop(i, UiDataController::CameraIDRole, DemoCamera(i + 1));
    view.WaitPainting(4);
    CStreamPlayWindow* playback = view.Window(3);
    playback->OnLiveViewActionTriggered(CLiveViewMenuMgr::LIVEVIEW_ACTION_PLAYBACK, 180);
    WaitUntil([&] { return playback->IsInstantPlayback(); }, 5000);
    OrkaGUIToolkit::qWait(2500);
    view.Window(1)->Select(true);
    QCursor::setPos(view.Window(1)->mapToGlobal(view.Window(1)->rect().center()));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(view.Window(1), &enter);
    return view.Shot();
}

ORKA_SCREEN("mainview-16")
{
    CControllerSession session(nullptr);
    UiDataController::CInformationMgr::Instance();
    CMainView view(6);
    if (view.page == nullptr)
        return new QLabel("The main-view plug-in did not load.");
    const std::vector<orka6300::CGroup::CameraRef> cameras = orka6300::GetGroupManager()->GetAllCameras();
    for (std::size_t i = 0; i < cameras.size() && i < 15; ++i)
        view.Drop(static_cast<int>(i), UiDataController::CameraIDRole, cameras[i]->GetID());
    view.Drop(15, UiDataController::GroupIDRole, orka6300::GetGroupManager()->FindGroupByName("Recorder-8CH")->GetID());
    view.WaitPainting(16);
    view.Window(0)->Select(true);
    return view.Shot();
}
