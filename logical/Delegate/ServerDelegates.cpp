/*
 * Turns calls on the delegate interfaces into calls on the managers and entities behind them. A
 * manager method fetches its manager, takes references to the entities it finds, and then either
 * copies their records out or wraps them in heap-allocated delegates. Such a delegate forwards to
 * its entity until the caller gives it back to the matching release method, which deletes it.
 * Lists are collected as references first and converted by detail::FillList, so the caller's
 * vector changes only after the fetch has succeeded.
 */
#include "logical/Delegate/ServerDelegates.h"

#include <cstring>

#include "logical/Delegate/ListFill.h"
#include "logical/Server/SMSManager.h"
#include "logical/Server/StorageServerManager.h"
#include "logical/View/ViewManager.h"

namespace orka6300 {

// Stream media servers

CStreamMediaServerDelegate::CStreamMediaServerDelegate(const Base::CScopedRefptr<CStreamMediaServer>& server)
    : CEntityDelegate(server)
{}

// Defined here because the header only forward-declares the entity class; the code that destroys
// the held reference is thus generated where the full class is known.
CStreamMediaServerDelegate::~CStreamMediaServerDelegate() = default;

// The getters ask the entity at each call and keep no copy, so two calls in a row can give
// different values.
std::string CStreamMediaServerDelegate::GetAddress() const { return m_entity->GetAddress(); }
std::uint16_t CStreamMediaServerDelegate::GetPort() const { return m_entity->GetPort(); }
int CStreamMediaServerDelegate::GetProtocol() const { return m_entity->GetProtocol(); }
StreamMediaServerStruct CStreamMediaServerDelegate::GetServerInfo() const { return m_entity->GetServerInfo(); }

bool CSMSManagerDeletage::GetServerInfo(StreamMediaServerStruct& info, int serverID)
{
    // The local reference keeps the server alive until its record has been copied.
    CSMSManager::ServerRef server = GetSMSManager()->GetStreamMediaServer(serverID);
    // An unknown ID returns before info is written, so the caller's record keeps its old content.
    if (!server)
        return false;
    info = server->GetServerInfo();
    return true;
}

bool CSMSManagerDeletage::GetServerInfoList(std::vector<StreamMediaServerStruct>& infos)
{
    std::vector<CSMSManager::ServerRef> servers;
    bool ok = GetSMSManager()->GetStreamMediaServerList(servers);
    // The lambda dereferences each reference untested and so relies on the manager listing no null
    // ones.
    return detail::FillList(ok, servers, infos, [](const CSMSManager::ServerRef& s) { return s->GetServerInfo(); });
}

IStreamMediaServer* CSMSManagerDeletage::GetServer(int serverID)
{
    CSMSManager::ServerRef server = GetSMSManager()->GetStreamMediaServer(serverID);
    // The delegate gets its own reference, which lasts beyond the local one. The caller owns the
    // new object, or gets null for an unknown ID.
    return server ? new CStreamMediaServerDelegate(server) : nullptr;
}

bool CSMSManagerDeletage::GetServerList(std::vector<IStreamMediaServer*>& servers)
{
    std::vector<CSMSManager::ServerRef> refs;
    bool ok = GetSMSManager()->GetStreamMediaServerList(refs);
    // Three servers give three separate delegates, and each needs its own ReleaseServer call.
    // Pointers already in the caller's vector are dropped on success without being deleted, so
    // they have to be released beforehand.
    return detail::FillList(ok, refs, servers, [](const CSMSManager::ServerRef& s) -> IStreamMediaServer* {
        return new CStreamMediaServerDelegate(s);
    });
}

bool CSMSManagerDeletage::ReleaseServer(IStreamMediaServer* server)
{
    // Ends the delegate and its reference; the server itself lives on while others refer to it. A
    // null pointer is a no-op that also returns true.
    delete server;
    return true;
}

// The observer is passed to the manager itself, so the registration does not depend on this
// delegate staying alive.
bool CSMSManagerDeletage::AddObserver(ISMSManagerObserver* observer) { return GetSMSManager()->AddObserver(observer); }

bool CSMSManagerDeletage::RemoveObserver(ISMSManagerObserver* observer)
{
    return GetSMSManager()->RemoveObserver(observer);
}

bool CSMSManagerDeletage::RemoveObserverAndWait(ISMSManagerObserver* observer)
{
    // The manager's call runs on the caller's thread, so any wait it makes blocks the caller.
    return GetSMSManager()->RemoveObserverAndWait(observer);
}

// Storage servers

CStorageServerDelegate::CStorageServerDelegate(const Base::CScopedRefptr<CStorageServer>& server)
    : CEntityDelegate(server)
{}

CStorageServerDelegate::~CStorageServerDelegate() = default;

int CStorageServerDelegate::GetDeviceType() const { return m_entity->GetDeviceType(); }
int CStorageServerDelegate::GetDeviceSubType() const { return m_entity->GetDeviceSubType(); }
DeviceLoginInfo CStorageServerDelegate::GetLoginInfo() const { return m_entity->GetLoginInfo(); }
int CStorageServerDelegate::GetLoginID() const { return m_entity->GetLoginID(); }
std::string CStorageServerDelegate::GetSerialNo() const { return m_entity->GetSerialNo(); }
// A storage server answers this slot with its device type code.
int CStorageServerDelegate::GetChannelCount() const { return m_entity->GetDeviceTypeCode(); }
int CStorageServerDelegate::GetDeviceTypeCode() const { return m_entity->GetDeviceTypeCode(); }
int CStorageServerDelegate::GetStartChannel() const { return m_entity->GetStartChannel(); }
bool CStorageServerDelegate::Login() { return m_entity->Login(true); }
void CStorageServerDelegate::Logout() { m_entity->Logout(true); }
bool CStorageServerDelegate::IsLogin() const { return m_entity->IsLogin(); }

bool CStorageServerDelegate::GetRecordParam(void* out, int eventType)
{
    // The setting is read into a local first, so a failed read leaves the caller's buffer
    // untouched.
    CameraConfigFlags flags;
    if (!m_entity->GetEventSetting(flags, eventType))
        return false;
    // The buffer is untyped and its size cannot be checked here: it must hold at least
    // sizeof(CameraConfigFlags) bytes. A byte copy puts no alignment demand on it.
    std::memcpy(out, &flags, sizeof flags);
    return true;
}

WriteAnswer CStorageServerDelegate::SetRecordParam(int eventType, const void* value)
{
    // One record is written as a list of one, so single and multiple writes share a path. This
    // needs the SetRecordParams override below: the interface's default calls SetRecordParam and
    // the two would recurse without end.
    return SetRecordParams({{eventType, value}});
}

WriteAnswer CStorageServerDelegate::SetRecordParams(const std::vector<std::pair<int, const void*>>& records)
{
    // The untyped records are turned into typed settings before anything is written, keeping the
    // caller's order and any repeated event type.
    std::vector<std::pair<int, CameraConfigFlags>> settings;
    for (const auto& record : records) {
        CameraConfigFlags flags;
        // Each pointer must be non-null and lead to a whole CameraConfigFlags; the bytes are
        // copied, so the caller's memory is not needed after the call.
        std::memcpy(&flags, record.second, sizeof flags);
        settings.emplace_back(record.first, flags);
    }
    // A single call carries the whole list, so two records make one write with one answer. An
    // empty list is passed on as well.
    return m_entity->SetEventSettings(settings);
}

bool CStorageServerDelegate::IsAutoGuard() const { return m_entity->IsAutoGuard(); }
WriteAnswer CStorageServerDelegate::SetAutoGuard(bool on) { return m_entity->SetAutoGuard(on); }

bool CStorageServerManagerDeletage::GetServerInfo(AbstractDeviceStruct& info, int serverID)
{
    CStorageServerManager::ServerRef server = GetStorageServerManager()->GetStorageServer(serverID);
    if (!server)
        return false;
    // The record is the general device one, as storage servers are presented as devices.
    info = server->GetDeviceInfo();
    return true;
}

bool CStorageServerManagerDeletage::GetServerInfoList(std::vector<AbstractDeviceStruct>& infos)
{
    std::vector<CStorageServerManager::ServerRef> servers;
    // A successful fetch of no servers returns true and empties infos; a failed one returns false
    // and leaves it alone.
    bool ok = GetStorageServerManager()->GetStorageServerList(servers);
    return detail::FillList(ok, servers, infos,
                            [](const CStorageServerManager::ServerRef& s) { return s->GetDeviceInfo(); });
}

IStorageServer* CStorageServerManagerDeletage::GetServer(int serverID)
{
    CStorageServerManager::ServerRef server = GetStorageServerManager()->GetStorageServer(serverID);
    // Null means no server has this ID; otherwise the caller owns the delegate until
    // ReleaseServer.
    return server ? new CStorageServerDelegate(server) : nullptr;
}

bool CStorageServerManagerDeletage::GetServerList(std::vector<IStorageServer*>& servers)
{
    std::vector<CStorageServerManager::ServerRef> refs;
    bool ok = GetStorageServerManager()->GetStorageServerList(refs);
    // New delegates are made at every call, so asking twice gives two sets that must both be
    // released.
    return detail::FillList(ok, refs, servers, [](const CStorageServerManager::ServerRef& s) -> IStorageServer* {
        return new CStorageServerDelegate(s);
    });
}

bool CStorageServerManagerDeletage::ReleaseServer(IStorageServer* server)
{
    // The pointer must come from GetServer or GetServerList and be given back once; it is invalid
    // afterwards.
    delete server;
    return true;
}

bool CStorageServerManagerDeletage::AddObserver(IStorageServerManagerObserver* observer)
{
    return GetStorageServerManager()->AddObserver(observer);
}

bool CStorageServerManagerDeletage::RemoveObserver(IStorageServerManagerObserver* observer)
{
    return GetStorageServerManager()->RemoveObserver(observer);
}

bool CStorageServerManagerDeletage::RemoveObserverAndWait(IStorageServerManagerObserver* observer)
{
    return GetStorageServerManager()->RemoveObserverAndWait(observer);
}

// Views

CViewDelegate::CViewDelegate(const Base::CScopedRefptr<CView>& view) : CEntityDelegate(view) {}

CViewDelegate::~CViewDelegate() = default;

bool CViewDelegate::IsDefaultView() const { return m_entity->IsDefaultView(); }
int CViewDelegate::GetSplitType() const { return m_entity->GetSplitType(); }
bool CViewDelegate::GetCameraList(std::vector<int>& cameraIDs) { return m_entity->GetCameraList(cameraIDs); }
ViewInfoRecord CViewDelegate::GetViewInfo() const { return m_entity->GetViewInfo(); }
bool CViewDelegate::HasCamera(int cameraID) const { return m_entity->HasCamera(cameraID); }
// The setters return the view's answer unchanged, so a refusal code such as 2 or 3 reaches the
// caller as the view gave it.
WriteAnswer CViewDelegate::SetName(const std::string& name) { return m_entity->SetName(name); }
WriteAnswer CViewDelegate::SetSplitType(int splitType) { return m_entity->SetSplitType(splitType); }
WriteAnswer CViewDelegate::SetCameraList(const std::vector<int>& cameraIDs)
{
    return m_entity->SetCameraList(cameraIDs);
}

namespace {

// Converter for the three info lists; the records are returned by value and need no release.
ViewInfoRecord ViewInfoOf(const CViewManager::ViewRef& view) { return view->GetViewInfo(); }
// Converter for the three delegate lists and for GetView. Every call allocates, and the caller
// must pass the result to ReleaseView.
IView* MakeViewDelegate(const CViewManager::ViewRef& view) { return new CViewDelegate(view); }

} // namespace

int CViewManagerDelegate::AddView(const std::string& name, int splitType, const std::vector<int>& cameraIDs,
                                  WriteAnswer* answer)
{
    // The answer pointer may be null and is handed on as it is; this method does not write to it.
    CViewManager::ViewRef view = GetViewManager()->AddView(name, splitType, cameraIDs, answer);
    // A created view with ID 7 returns 7, and a null reference returns -1. No delegate is made, so
    // there is nothing to release.
    return view ? view->GetID() : -1;
}

// A delegate already handed out for the view keeps its reference and must still be released.
WriteAnswer CViewManagerDelegate::DeleteView(int viewID) { return GetViewManager()->DeleteView(viewID); }

bool CViewManagerDelegate::GetViewInfoList(std::vector<ViewInfoRecord>& views)
{
    std::vector<CViewManager::ViewRef> refs;
    bool ok = GetViewManager()->GetViewList(refs);
    return detail::FillList(ok, refs, views, ViewInfoOf);
}

bool CViewManagerDelegate::GetDefaultViewInfoList(std::vector<ViewInfoRecord>& views)
{
    std::vector<CViewManager::ViewRef> refs;
    // The info lists differ just in the manager call that selects the views; conversion and
    // failure handling are the same.
    bool ok = GetViewManager()->GetDefaultViewList(refs);
    return detail::FillList(ok, refs, views, ViewInfoOf);
}

bool CViewManagerDelegate::GetCustomViewInfoList(std::vector<ViewInfoRecord>& views)
{
    std::vector<CViewManager::ViewRef> refs;
    bool ok = GetViewManager()->GetCustomViewList(refs);
    return detail::FillList(ok, refs, views, ViewInfoOf);
}

WriteAnswer CViewManagerDelegate::RemoveCameraFromViews(int cameraID)
{
    return GetViewManager()->RemoveCameraFromViews(cameraID);
}

IView* CViewManagerDelegate::GetView(int viewID)
{
    CViewManager::ViewRef view = GetViewManager()->GetView(viewID);
    // The null test comes first because CViewDelegate forwards to its entity without checking it.
    return view ? MakeViewDelegate(view) : nullptr;
}

bool CViewManagerDelegate::GetViewList(std::vector<IView*>& views)
{
    std::vector<CViewManager::ViewRef> refs;
    bool ok = GetViewManager()->GetViewList(refs);
    // A view can be wrapped by several delegates at once, each with its own reference, so pointers
    // cannot be compared to tell whether two views are the same; compare GetID instead.
    return detail::FillList(ok, refs, views, MakeViewDelegate);
}

bool CViewManagerDelegate::GetDefaultViewList(std::vector<IView*>& views)
{
    std::vector<CViewManager::ViewRef> refs;
    bool ok = GetViewManager()->GetDefaultViewList(refs);
    return detail::FillList(ok, refs, views, MakeViewDelegate);
}

bool CViewManagerDelegate::GetCustomViewList(std::vector<IView*>& views)
{
    std::vector<CViewManager::ViewRef> refs;
    bool ok = GetViewManager()->GetCustomViewList(refs);
    // As in the other delegate lists, old pointers in views are overwritten without being deleted.
    return detail::FillList(ok, refs, views, MakeViewDelegate);
}

bool CViewManagerDelegate::ReleaseView(IView* view)
{
    // Gives up the delegate, not the view: removing the view itself is the task of DeleteView.
    delete view;
    return true;
}

bool CViewManagerDelegate::AddObserver(IViewManagerObserver* observer)
{
    return GetViewManager()->AddObserver(observer);
}

bool CViewManagerDelegate::RemoveObserver(IViewManagerObserver* observer)
{
    // The result is the manager's own, so it tells the caller what the manager made of the
    // request.
    return GetViewManager()->RemoveObserver(observer);
}

bool CViewManagerDelegate::RemoveObserverAndWait(IViewManagerObserver* observer)
{
    return GetViewManager()->RemoveObserverAndWait(observer);
}

} // namespace orka6300
