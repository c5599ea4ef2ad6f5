#pragma once

// CGroupMgr: the user interface's handle on the shared model of the groups
// with their cameras. It keeps the administrators' camera rights in step with
// the cameras that enter and leave groups, and lists all cameras.

#include <string>
#include <vector>

#include <QObject>

#include "OrkaGUIToolkit/Core/Singleton.h"

class QAbstractItemModel;
class QModelIndex;
class CPublicClientController;

namespace orka6300 {
class ICamera;
}

namespace UiDataController {
class CIGroupManagerModel;
class CRightsRefusal;
} // namespace UiDataController

class CGroupMgr : public QObject, public OrkaGUIToolkit::CUiSingleton<CGroupMgr>
{
    Q_OBJECT

public:
    // Over the model of CPublicClientController::Instance(); when the
    // controller has none yet, it is made here and handed to the controller.
    CGroupMgr();
    explicit CGroupMgr(CPublicClientController* controller);

    UiDataController::CIGroupManagerModel* GetEncodeGroupMgrModel() const { return m_model; }
    // Deletes every camera and alarm input of the device from every group,
    // as the group manage operations do (operation log 105; the cameras'
    // rights go with their rows). For a device that left its plug-in.
    void RemoveDeviceElements(int deviceID, const std::string& pid);
    // Clears the vector, then the cameras of every group in group order.
    void GetAllCameras(std::vector<orka6300::ICamera*>& cameras) const;
    void GetAllCameraIds(std::vector<int>& ids) const;

private slots:
    void OnGroupInsert(const QModelIndex& parent, int first, int last);
    void OnGroupRemove(const QModelIndex& parent, int first, int last);

private:
    // Every row of the range and every row below it: a group arriving or
    // leaving brings or takes its cameras along.
    void ChangeRights(const QModelIndex& parent, int first, int last, UiDataController::CRightsRefusal& refused);

    CPublicClientController* const m_controller;
    UiDataController::CIGroupManagerModel* m_model = nullptr;
};

CGroupMgr* GetGroupMgr();
