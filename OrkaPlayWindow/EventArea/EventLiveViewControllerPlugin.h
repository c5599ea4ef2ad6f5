#pragma once

// The camera resolver of the event pages' live view windows: the cameras of
// the data controller's encode group model. Each page with an area window
// owns one.

#include "OrkaPlayWindow/LiveViewPlugin.h"

class CEventLiveViewControllerPlugin : public CLiveViewControllerPlugin
{
public:
    CEventLiveViewControllerPlugin();
    ~CEventLiveViewControllerPlugin() override;
    // Null without a model or without a camera of that id.
    orka6300::ICamera* GetCamera(int cameraID) override;
};
