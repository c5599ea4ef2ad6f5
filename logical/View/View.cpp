/*
 * Holds one view's name, layout and camera list, and changes them in a fixed order. A setter takes
 * m_mutex, drops out if nothing would change, writes the store, updates the members and builds the
 * record of the change; it posts that record only after the lock is released. Observers are then
 * called from the posted task through NotifyObservers, so they may call the view's getters.
 * Getters return copies made under the same lock.
 */
#include "logical/View/View.h"

#include <algorithm>

#include "Base/Log.h"
#include "logical/Entity/EntityServices.h"
#include "logical/Entity/DatabaseSession/ViewInfoSession.h"
#include "logical/Entity/GroupManager.h"

namespace orka6300 {

namespace {

// The first count entries, with -1 for positions the list does not reach.
std::vector<int> FirstWindows(const std::vector<int>& cameraIDs, int count)
{
    // Prefilling with -1 covers a short list, and the smaller size limits the copy for a long one.
    // With count 4, {7, 8} becomes {7, 8, -1, -1}, and a list of 64 gives its first four entries.
    std::vector<int> windows(static_cast<std::size_t>(count), -1);
    std::copy_n(cameraIDs.begin(), std::min<std::size_t>(cameraIDs.size(), windows.size()), windows.begin());
    return windows;
}

} // namespace

CView::CView(int id, const std::string& name, int viewType, int splitType, const std::vector<int>& cameraIDs)
    : CEntity(id), m_name(name), m_viewType(viewType), m_splitType(splitType), m_cameraIDs(cameraIDs), m_factory(this)
{}

CView::~CView() = default;

std::string CView::GetName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_name;
}

int CView::GetSplitType() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_splitType;
}

ViewInfoStruct CView::GetViewInfo() const
{
    ViewInfoStruct info;
    info.ID = GetID();
    // The view type is constant after construction and needs no lock. The camera list is handed
    // out in full, including positions beyond the windows of the present layout.
    info.ViewType = m_viewType;
    std::lock_guard<std::mutex> lock(m_mutex);
    info.Name = m_name;
    info.SplitType = m_splitType;
    info.CameraIDs = m_cameraIDs;
    return info;
}

bool CView::GetCameraList(std::vector<int>& cameraIDs) const
{
    // GetSplitType locks m_mutex itself, and a std::mutex cannot be locked twice by one thread, so
    // the count is fetched before the lock below.
    const int count = GetSplitWindowCount(GetSplitType());
    if (!IsDefaultView()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        cameraIDs = FirstWindows(m_cameraIDs, count);
        return true;
    }
    // A default view ignores its stored list. With split type 1, which has four windows, and three
    // cameras in the groups, the result is those three IDs and one -1. m_mutex is not held while
    // the group manager is asked.
    cameraIDs.clear();
    for (const CGroup::CameraRef& camera : GetGroupManager()->GetAllCameras()) {
        if (static_cast<int>(cameraIDs.size()) >= count)
            break;
        cameraIDs.push_back(camera->GetID());
    }
    cameraIDs.resize(static_cast<std::size_t>(count), -1);
    return true;
}

bool CView::HasCamera(int cameraID) const
{
    if (!IsValid())
        return false;
    // Searches every stored position, so a camera outside the windows of a smaller layout is still
    // found. For a default view this is its own list, not the cameras of the groups.
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::find(m_cameraIDs.begin(), m_cameraIDs.end(), cameraID) != m_cameraIDs.end();
}

IViewObserver::Param CView::MakeParam(int kind) const
{
    // Reads the members directly: with m_mutex already held, a call to GetName or GetSplitType
    // would lock it again. The record carries the values of this moment, even if another change
    // follows before observers see it.
    IViewObserver::Param param;
    param.viewID = GetID();
    param.kind = kind;
    param.name = m_name;
    param.splitType = m_splitType;
    param.cameraIDs = FirstWindows(m_cameraIDs, GetSplitWindowCount(m_splitType));
    return param;
}

WriteAnswer CView::SetName(const std::string& name)
{
    if (!IsValid() || IsDefaultView())
        return WriteAnswer::Code(2);
    IViewObserver::Param param;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An unchanged name counts as done, with no write and no notification.
        if (m_name == name)
            return WriteAnswer();
        // Stored first: a change the store refuses leaves the view as it was.
        if (StoreResult stored = ViewInfoSession::UpdateName(name, GetID()); !stored)
            return stored;
        m_name = name;
        param = MakeParam(IViewObserver::NameChanged);
    }
    PostNotification(param);
    return WriteAnswer();
}

WriteAnswer CView::SetSplitType(int splitType)
{
    if (!IsValid() || IsDefaultView())
        return WriteAnswer::Code(2);
    IViewObserver::Param param;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_splitType == splitType)
            return WriteAnswer();
        // Only the layout is stored. The camera list keeps all its positions, so going from 16
        // windows to 4 and back shows the former cameras again, provided SetCameraList was not
        // called in between.
        if (StoreResult stored = ViewInfoSession::UpdateSplitType(splitType, GetID()); !stored)
            return stored;
        m_splitType = splitType;
        param = MakeParam(IViewObserver::SplitTypeChanged);
    }
    PostNotification(param);
    return WriteAnswer();
}

WriteAnswer CView::SetCameraList(const std::vector<int>& cameraIDs)
{
    if (!IsValid() || IsDefaultView())
        return WriteAnswer::Code(2);
    IViewObserver::Param param;
    std::vector<int> stored;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Checked under the lock that also covers the write, so the layout cannot change between
        // the two.
        const std::size_t count = static_cast<std::size_t>(GetSplitWindowCount(m_splitType));
        if (cameraIDs.size() != count)
            return WriteAnswer::Code(3);
        // Positions past the windows are reset to -1, which drops cameras kept from a larger
        // layout. With four windows, {7, 8, -1, 9} is followed by -1 up to the full length. Taking
        // at least the present length keeps the comparison below between lists of equal size.
        std::vector<int> updated(std::max<std::size_t>(m_cameraIDs.size(), ViewInfoStruct::kCameraCount), -1);
        std::copy(cameraIDs.begin(), cameraIDs.end(), updated.begin());
        if (updated == m_cameraIDs)
            return WriteAnswer();
        if (StoreResult stored = ViewInfoSession::UpdateCameraIDs(updated, GetID()); !stored)
            return stored;
        m_cameraIDs = updated;
        param = MakeParam(IViewObserver::CamerasChanged);
    }
    PostNotification(param);
    return WriteAnswer();
}

StoreResult CView::RemoveCamera(int cameraID)
{
    if (!IsValid())
        return StoreResult();
    IViewObserver::Param param;
    std::vector<int> stored;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find(m_cameraIDs.begin(), m_cameraIDs.end(), cameraID);
        if (it == m_cameraIDs.end())
            return StoreResult();
        // The change is made on a copy, so a refusal leaves m_cameraIDs as it was. Positions keep
        // their place: the entry becomes -1 and is not erased, since the index is the window.
        stored = m_cameraIDs;
        stored[static_cast<std::size_t>(it - m_cameraIDs.begin())] = -1;
        // Stored first: a view the store refuses keeps showing the camera.
        if (StoreResult answer = ViewInfoSession::UpdateCameraIDs(stored, GetID()); !answer) {
            ORKA_LOG_WARN("jw", "View %d keeps deleted camera %d in its store", GetID(), cameraID);
            return answer;
        }
        m_cameraIDs = stored;
        param = MakeParam(IViewObserver::CamerasChanged);
    }
    PostNotification(param);
    return StoreResult();
}

void CView::PostNotification(const IViewObserver::Param& param)
{
    PostNotifyTask(m_factory, &CView::NotifyObservers, param);
}

void CView::NotifyObservers(const IViewObserver::Param& param)
{
    m_observers.Notify(&IViewObserver::OnViewChanged, param);
}

} // namespace orka6300
