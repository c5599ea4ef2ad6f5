#pragma once

// The views of the main view: loaded from the ViewInfo table at start (four
// default views are created on an empty table), custom views added and
// deleted on request; every change is written back and posted.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Base/Noncopyable.h"
#include "Base/Task.h"
#include "logical/View/View.h"

namespace orka6300 {

class IViewManagerObserver : public IBaseObserver
{
public:
    enum Kind
    {
        ViewAdded = 0,
        ViewDeleted = 1,
    };

    struct Param
    {
        Param(int kind, int viewID) : kind(kind), viewID(viewID) {}
        int kind;
        int viewID;
    };

    virtual void OnViewManagerChanged(const Param& param) = 0;
};

class CViewManager : private Base::CNoncopyable, private Base::CNonThreadSafe
{
public:
    typedef Base::CScopedRefptr<CView> ViewRef;

    CViewManager();
    ~CViewManager();

    void Load();
    // The views live on until the manager goes at exit.
    void Unload() {}

    // Null when the camera list is neither empty nor one entry per window.
    // answer, when given, gets what turned the add down.
    ViewRef AddView(const std::string& name, int splitType, const std::vector<int>& cameraIDs,
                    WriteAnswer* answer = nullptr);
    // False for an absent ID or a default view.
    WriteAnswer DeleteView(int viewID);
    ViewRef GetView(int viewID) const;
    bool GetViewList(std::vector<ViewRef>& views) const;
    bool GetDefaultViewList(std::vector<ViewRef>& views) const;
    bool GetCustomViewList(std::vector<ViewRef>& views) const;
    // Every view's window of the camera emptied; a view whose store refuses
    // keeps the camera, and the first refusal is the answer.
    WriteAnswer RemoveCameraFromViews(int cameraID);
    // The view offset positions away in ID order, wrapping around; null for an absent ID.
    ViewRef GetAdjacentView(int viewID, int offset) const;

    bool AddObserver(IViewManagerObserver* observer) { return m_observers.Add(observer); }
    bool RemoveObserver(IViewManagerObserver* observer) { return m_observers.Remove(observer); }
    bool RemoveObserverAndWait(IViewManagerObserver* observer)
    {
        return observer != nullptr && m_observers.RemoveAndWait(observer);
    }
    void PostNotification(const IViewManagerObserver::Param& param);
    void NotifyObservers(const IViewManagerObserver::Param& param);

private:
    ViewRef CreateView(const std::string& name, int viewType, int splitType, const std::vector<int>& cameraIDs,
                       WriteAnswer* answer = nullptr);
    // Views of one kind (-1: all), ascending ID.
    void CopyViews(std::vector<ViewRef>& views, int viewType) const;

    std::map<int, ViewRef> m_views;
    mutable std::mutex m_mutex; // the map
    CObserverList<IViewManagerObserver> m_observers;
    // Destroyed first: waits for a notification running on the loop.
    Base::CScopedRunnableMethodFactory<CViewManager> m_factory;
};

// The one view manager, created on first use; never null.
CViewManager* GetViewManager();

} // namespace orka6300
