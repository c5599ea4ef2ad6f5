/*
 * Resolves a camera ID through the controller singleton and its encoding group model, checking
 * both because either may be missing when the play window asks.
 */
#include "ui/MainWindow/Title/AlarmEvent/AlarmLiveViewPlugin.h"

#include "UiDataController/GroupModels.h"
#include "UiDataController/PublicClientController.h"

orka6300::ICamera* CAlarmLiveViewPlugin::GetCamera(int cameraID)
{
    CPublicClientController* controller = CPublicClientController::Instance();
    UiDataController::CIGroupManagerModel* model =
        controller != nullptr ? controller->GetEncodeGroupMgrModel() : nullptr;
    return model != nullptr ? model->GetCamera(cameraID) : nullptr;
}
