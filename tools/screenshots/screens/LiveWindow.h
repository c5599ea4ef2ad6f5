/*
 * Opens a frameless window, starts a preview of one demo camera in it and hands it over once video
 * shows or the wait runs out. A channel number is first turned into a camera id through the
 * recorder's group; the controller then gets its camera from the plugin, which asks the client
 * controller. Callers open a controller session before making the window.
 */
#pragma once

// A play window showing a demo camera live through the live view controller,
// for the screens that show live video.

#include <QWidget>

#include <memory>
#include <vector>

#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaPlayWindow/LiveView/LiveViewMenuMgr.h"
#include "OrkaPlayWindow/LiveViewPlugin.h"
#include "OrkaPlayWindow/controller/LiveView/LiveViewController.h"
#include "PreviewLogical/PreviewSim.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Entity/GroupManager.h"

namespace OrkaScreens {

class CDemoCameras : public CLiveViewControllerPlugin
{
public:
    orka6300::ICamera* GetCamera(int cameraID) override
    {
        CPublicClientController* controller = CPublicClientController::Instance();
        return controller == nullptr ? nullptr : controller->GetICameraByID(cameraID);
    }
};

// The id of the demo recorder's camera on that channel; -1 when there is none.
inline int DemoCamera(int channelNo)
{
    orka6300::CGroupManager::GroupRef group = orka6300::GetGroupManager()->FindGroupByName("Recorder-8CH");
    std::vector<orka6300::CGroup::CameraRef> cameras;
    if (group && group->GetCameraList(cameras))
        for (const auto& camera : cameras)
            if (camera->GetChannelNo() == channelNo)
                return camera->GetID();
    return -1;
}

struct CLiveWindow
{
    explicit CLiveWindow(int channelNo = 1)
    {
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(120, 120, 528, 324);
        window.show();
        menu = new CLiveViewMenuMgr(&window);
        menu->BuildMenu({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
        controller = std::make_unique<CLiveViewController>(&window, &window, menu, &cameras);
        controller->StartPreview(DemoCamera(channelNo), 1);
        // Waits at most 100 times 50 ms, about five seconds, for five painted frames, then goes on
        // either way.
        for (int i = 0; i < 100 && PreviewSim::FramesPainted(*controller->GetPreviewEngine()) < 5; ++i)
            OrkaGUIToolkit::qWait(50);
        OrkaGUIToolkit::qWait(200);
    }
    // The controller was given pointers to the window, menu and cameras, so it goes while they
    // still exist.
    ~CLiveWindow() { controller.reset(); }

    CDemoCameras cameras;
    QWidget window;
    CLiveViewMenuMgr* menu = nullptr;
    std::unique_ptr<CLiveViewController> controller;
};

} // namespace OrkaScreens
