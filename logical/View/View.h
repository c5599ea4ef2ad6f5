#pragma once

// A view: a window layout of the multi-window main view (a split type) with
// the camera shown in each window. Default views (ViewType 0) follow the
// groups and cannot be changed; custom views (ViewType 1) keep their own
// camera list of 64 positions, -1 for an empty window.

#include <mutex>
#include <string>
#include <vector>

#include "Base/Noncopyable.h"
#include "Base/Task.h"
#include "logical/Common/EntityDBStruct.h"
#include "logical/Common/WriteAnswer.h"
#include "logical/Entity/Entity.h"
#include "logical/Entity/ObserverList.h"
#include "logical/Plugin/AbstractDevice.h"
#include "logical/View/SplitWindowCount.h"

namespace orka6300 {

class IViewObserver : public IBaseObserver
{
public:
    enum Kind
    {
        NameChanged = 0,
        SplitTypeChanged = 1,
        CamerasChanged = 2,
    };

    struct Param
    {
        int viewID = -1;
        int kind = 0;
        std::string name;
        int splitType = 0;
        std::vector<int> cameraIDs; // one per window of the split type
    };

    virtual void OnViewChanged(const Param& param) = 0;
};

class CView : public CEntity, private Base::CNonThreadSafe
{
public:
    enum ViewType
    {
        DefaultView = 0,
        CustomView = 1,
    };

    CView(int id, const std::string& name, int viewType, int splitType, const std::vector<int>& cameraIDs);

    std::string GetName() const;
    bool IsDefaultView() const { return m_viewType == DefaultView; }
    int GetSplitType() const;
    ViewInfoStruct GetViewInfo() const;
    // One camera ID per window, -1 for an empty one; a default view takes the
    // cameras of the groups in order.
    bool GetCameraList(std::vector<int>& cameraIDs) const;
    bool HasCamera(int cameraID) const;

    // Refused (false) for a deleted or a default view.
    WriteAnswer SetName(const std::string& name);
    WriteAnswer SetSplitType(int splitType);
    // The list must have one entry per window of the split type.
    WriteAnswer SetCameraList(const std::vector<int>& cameraIDs);
    // Empties the first window that shows the camera; refused, the view
    // keeps it.
    StoreResult RemoveCamera(int cameraID);

    bool AddObserver(IViewObserver* observer) { return m_observers.Add(observer); }
    bool RemoveObserver(IViewObserver* observer) { return m_observers.Remove(observer); }
    bool RemoveObserverAndWait(IViewObserver* observer)
    {
        return observer != nullptr && m_observers.RemoveAndWait(observer);
    }
    void PostNotification(const IViewObserver::Param& param);
    void NotifyObservers(const IViewObserver::Param& param);

protected:
    ~CView() override;

private:
    // The record of a change (the caller holds m_mutex).
    IViewObserver::Param MakeParam(int kind) const;

    mutable std::mutex m_mutex;
    std::string m_name;
    const int m_viewType;
    int m_splitType;
    std::vector<int> m_cameraIDs;
    CObserverList<IViewObserver> m_observers;
    // Destroyed first: waits for a notification running on the loop.
    Base::CScopedRunnableMethodFactory<CView> m_factory;
};

} // namespace orka6300
