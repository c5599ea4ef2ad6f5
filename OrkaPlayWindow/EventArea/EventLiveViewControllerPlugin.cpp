/*
 * Turns a camera id into a camera of the client's encode group model, asking the controller
 * singleton anew on each call, so no model pointer is kept between lookups and a null at either
 * step gives null.
 */
#include "OrkaPlayWindow/EventArea/EventLiveViewControllerPlugin.h"

#include "UiDataController/GroupModels.h"
#include "UiDataController/PublicClientController.h"

CEventLiveViewControllerPlugin::CEventLiveViewControllerPlugin() = default;

CEventLiveViewControllerPlugin::~CEventLiveViewControllerPlugin() = default;

orka6300::ICamera* CEventLiveViewControllerPlugin::GetCamera(int cameraID)
{
    CPublicClientController* controller = CPublicClientController::Instance();
    UiDataController::CIGroupManagerModel* model =
        controller == nullptr ? nullptr : controller->GetEncodeGroupMgrModel();
    return model == nullptr ? nullptr : model->GetCamera(cameraID);
}
