/*
 * Owns the set of views, keyed by ID, and keeps it in step with the store. Load fills it and
 * creates the default views when there are none; AddView and DeleteView change custom views only.
 * Adding and deleting hold m_mutex over both the store write and the change of the map, then post
 * their notification once the lock is released. Lookups and lists hand out references, so callers
 * work on a view without holding the manager's lock.
 */
#include "logical/View/ViewManager.h"

#include "logical/Entity/EntityServices.h"
#include "logical/Common/SessionUtil.h"
#include "logical/Entity/DatabaseSession/ViewInfoSession.h"
#include "zut/zut.h"

namespace orka6300 {

CViewManager::CViewManager() : m_factory(this) {}

CViewManager::~CViewManager()
{
    // Posted notifications still hold the factory's references.
    while (m_factory.HasRefs())
        ZUT_Sleep(1);
}

void CViewManager::Load()
{
    std::vector<ViewInfoStruct> rows;
    ViewInfoSession::Query(rows);
    bool empty = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (ViewInfoStruct& row : rows) {
            // A short stored list still gets a position for every window.
            if (row.CameraIDs.size() < static_cast<std::size_t>(ViewInfoStruct::kCameraCount))
                row.CameraIDs.resize(ViewInfoStruct::kCameraCount, -1);
            m_views[row.ID] = new CView(row.ID, row.Name, row.ViewType, row.SplitType, row.CameraIDs);
        }
        // Noted under the lock, but acted on after it: CreateView locks m_mutex itself and would
        // block inside this scope.
        empty = m_views.empty();
    }
    if (empty) {
        // These split types give default views of 1, 4, 9 and 16 windows. They get no name and no
        // cameras, because a default view takes its cameras from the groups.
        for (int splitType : {0, 1, 4, 6})
            CreateView(std::string(), CView::DefaultView, splitType, std::vector<int>());
    }
}

CViewManager::ViewRef CViewManager::AddView(const std::string& name, int splitType, const std::vector<int>& cameraIDs,
                                            WriteAnswer* answer)
{
    // An empty list is allowed and means that every window starts empty. Otherwise the length must
    // fit the layout: split type 1 needs exactly four entries, and three are answered with code 3.
    if (!cameraIDs.empty() && cameraIDs.size() != static_cast<std::size_t>(GetSplitWindowCount(splitType))) {
        if (answer != nullptr)
            *answer = WriteAnswer::Code(3);
        return nullptr;
    }
    return CreateView(name, CView::CustomView, splitType, cameraIDs, answer);
}

CViewManager::ViewRef CViewManager::CreateView(const std::string& name, int viewType, int splitType,
                                               const std::vector<int>& cameraIDs, WriteAnswer* answer)
{
    std::vector<int> positions = cameraIDs;
    // Every view is stored with the full number of positions whatever its layout, so a later
    // change to more windows finds an entry for each.
    positions.resize(ViewInfoStruct::kCameraCount, -1);
    ViewRef view;
    {
        // Held from the choice of the ID until the view is in the map. Two calls at once could
        // otherwise both start from the same largest ID.
        std::lock_guard<std::mutex> lock(m_mutex);
        int id = ViewInfoSession::GetMaxID();
        // A failed query must not hand out an ID that is taken.
        if (!m_views.empty() && m_views.rbegin()->first > id)
            id = m_views.rbegin()->first;
        // The starting point is the larger of the store's answer and the last key of the map: if
        // the query fails with -1 while view 7 is loaded, it is 7. When no further ID can be had,
        // the caller gets code 1 and nothing is stored.
        if (!SessionUtil::NextID(id, id)) {
            if (answer != nullptr)
                *answer = WriteAnswer::Code(1);
            return nullptr;
        }

        ViewInfoStruct row;
        row.ID = id;
        row.Name = name;
        row.ViewType = viewType;
        row.SplitType = splitType;
        row.CameraIDs = positions;
        // Stored first: a view the store refuses is not added.
        if (StoreResult stored = ViewInfoSession::Insert(row); !stored) {
            if (answer != nullptr)
                *answer = std::move(stored);
            return nullptr;
        }
        view = new CView(id, name, viewType, splitType, positions);
        m_views[id] = view;
    }
    // Posted after the lock is released and only for a stored view; the refusals above return
    // before it.
    PostNotification(IViewManagerObserver::Param(IViewManagerObserver::ViewAdded, view->GetID()));
    return view;
}

WriteAnswer CViewManager::DeleteView(int viewID)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_views.find(viewID);
        // An unknown ID and a default view get the same code 2, and neither reaches the store.
        if (it == m_views.end() || it->second->IsDefaultView())
            return WriteAnswer::Code(2);
        if (StoreResult stored = ViewInfoSession::Delete(viewID); !stored)
            return stored;
        // Must come before the erase, which ends the iterator and drops the map's reference. The
        // task is given a reference of its own to the view.
        CDestroyEntityTask::Post(Base::CScopedRefptr<CEntity>(it->second.get()));
        m_views.erase(it);
    }
    PostNotification(IViewManagerObserver::Param(IViewManagerObserver::ViewDeleted, viewID));
    return WriteAnswer();
}

CViewManager::ViewRef CViewManager::GetView(int viewID) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_views.find(viewID);
    // The caller gets a reference, not a place in the map, so a view deleted meanwhile can still
    // be held; its own setters then refuse once it is no longer valid.
    return it == m_views.end() ? nullptr : it->second;
}

void CViewManager::CopyViews(std::vector<ViewRef>& views, int viewType) const
{
    views.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The views come out in the order of their IDs. A viewType of -1 takes all of them; a view
    // whose type is not the default one counts as custom.
    for (const auto& entry : m_views) {
        const int type = entry.second->IsDefaultView() ? CView::DefaultView : CView::CustomView;
        if (viewType == -1 || viewType == type)
            views.push_back(entry.second);
    }
}

bool CViewManager::GetViewList(std::vector<ViewRef>& views) const
{
    CopyViews(views, -1);
    return true;
}

bool CViewManager::GetDefaultViewList(std::vector<ViewRef>& views) const
{
    CopyViews(views, CView::DefaultView);
    return true;
}

bool CViewManager::GetCustomViewList(std::vector<ViewRef>& views) const
{
    CopyViews(views, CView::CustomView);
    return true;
}

WriteAnswer CViewManager::RemoveCameraFromViews(int cameraID)
{
    std::vector<ViewRef> views;
    // Works on a copy of the list, so the manager's lock is not held while each view writes to the
    // store.
    CopyViews(views, -1);
    // Each view is a write of its own: the others still lose the camera.
    StoreResult first;
    for (const ViewRef& view : views)
        if (StoreResult removed = view->RemoveCamera(cameraID); !removed && first)
            first = std::move(removed);
    return first;
}

CViewManager::ViewRef CViewManager::GetAdjacentView(int viewID, int offset) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_views.find(viewID);
    if (found == m_views.end())
        return nullptr;
    const int count = static_cast<int>(m_views.size());
    const int index = static_cast<int>(std::distance(m_views.begin(), found));
    // Wraps at both ends. The remainder of a negative offset is negative in C++, so count is added
    // first: with 4 views, index 0 and offset -1 give (0 + 4 - 1) % 4 = 3, the last view, and
    // index 3 with offset 1 gives 8 % 4 = 0. The map holds at least the view just found, so count
    // is not 0.
    const int target = (index + count + offset % count) % count;
    auto it = m_views.begin();
    std::advance(it, target);
    return it->second;
}

void CViewManager::PostNotification(const IViewManagerObserver::Param& param)
{
    PostNotifyTask(m_factory, &CViewManager::NotifyObservers, param);
}

void CViewManager::NotifyObservers(const IViewManagerObserver::Param& param)
{
    m_observers.Notify(&IViewManagerObserver::OnViewManagerChanged, param);
}

CViewManager* GetViewManager()
{
    // Created once under the compiler's initialisation guard, destroyed at exit.
    static CViewManager manager;
    return &manager;
}

} // namespace orka6300
