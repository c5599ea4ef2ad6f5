/*
 * Declares the adapter classes that stand between the logic interfaces and the objects that do the
 * work. A caller starts at a manager delegate, which gives out plain records or entity delegates,
 * and returns the latter through the same manager's release method. The configuration and local
 * data delegates give out pointers that have no release call. Observers of a whole manager are
 * registered on the manager delegate, those of a single entity on its entity delegate.
 */
#pragma once

// Delegates of the stream media servers, storage servers, views,
// configuration, local data and alarm center. Entity delegates hold one
// reference to their entity; manager delegates hold nothing and take their
// singleton at the time of each call.

#include "Base/RefCounted.h"
#include "logical/Delegate/EntityDelegate.h"
#include "logical/Delegate/ServerInterfaces.h"

namespace orka6300 {

// Forward declarations are enough here, since the entities appear only as template arguments and
// behind references; members that use them are defined in the source file.
class CStreamMediaServer;
class CStorageServer;
class CView;

// The base template takes the interface, the entity and the observer type. It supplies what is not
// declared here, such as GetID, GetName and the observer calls.
class CStreamMediaServerDelegate
    : public detail::CEntityDelegate<IStreamMediaServer, CStreamMediaServer, IStreamMediaServerObserver>
{
public:
    // Explicit, so an entity reference never turns into a delegate by an implicit conversion. The
    // reference must not be null, because the getters use it unchecked.
    explicit CStreamMediaServerDelegate(const Base::CScopedRefptr<CStreamMediaServer>& server);
    ~CStreamMediaServerDelegate() override;

    std::string GetAddress() const override;
    std::uint16_t GetPort() const override;
    int GetProtocol() const override;
    StreamMediaServerStruct GetServerInfo() const override;
};

// Has no data members, so its instances are interchangeable: a server obtained through one may be
// released through another.
class CSMSManagerDeletage : public ISMSManager
{
public:
    bool GetServerInfo(StreamMediaServerStruct& info, int serverID) override;
    bool GetServerInfoList(std::vector<StreamMediaServerStruct>& infos) override;
    IStreamMediaServer* GetServer(int serverID) override;
    bool GetServerList(std::vector<IStreamMediaServer*>& servers) override;
    // Deletes the delegate and returns true in every case, so the result says nothing about the
    // pointer passed in.
    bool ReleaseServer(IStreamMediaServer* server) override;
    bool AddObserver(ISMSManagerObserver* observer) override;
    bool RemoveObserver(ISMSManagerObserver* observer) override;
    bool RemoveObserverAndWait(ISMSManagerObserver* observer) override;
};

// Presents a storage server through the general device interface, which is why some operations
// have fixed answers instead of asking the entity.
class CStorageServerDelegate : public detail::CEntityDelegate<IStorageServer, CStorageServer, IStorageServerObserver>
{
public:
    explicit CStorageServerDelegate(const Base::CScopedRefptr<CStorageServer>& server);
    ~CStorageServerDelegate() override;

    // Storage servers belong to no plug-in.
    std::string GetPID() const override { return std::string(); }
    int GetDeviceType() const override;
    int GetDeviceSubType() const override;
    DeviceLoginInfo GetLoginInfo() const override;
    int GetLoginID() const override;
    std::string GetSerialNo() const override;
    int GetChannelCount() const override;
    int GetStartChannel() const override;
    bool Login() override;
    void Logout() override;
    bool IsLogin() const override;
    // A storage server has no channels of its own to report again.
    bool Refresh() override { return false; }
    // A constant: the entity is not consulted.
    bool GetDeviceFlag() const override { return false; }
    // `out` receives a CameraConfigFlags record; `value` is one.
    bool GetRecordParam(void* out, int eventType) override;
    WriteAnswer SetRecordParam(int eventType, const void* value) override;
    // Replaces the interface's one-by-one default, which could stop halfway with earlier records
    // already set, by a single call on the entity.
    WriteAnswer SetRecordParams(const std::vector<std::pair<int, const void*>>& records) override;
    bool IsAutoGuard() const override;
    WriteAnswer SetAutoGuard(bool on) override;
    // Its place at the end does not matter, as an override uses the table slot of the operation it
    // overrides.
    int GetDeviceTypeCode() const override;
};

// Follows the same ownership rules as the stream media manager delegate, with device records in
// place of stream media ones.
class CStorageServerManagerDeletage : public IStorageServerManager
{
public:
    bool GetServerInfo(AbstractDeviceStruct& info, int serverID) override;
    bool GetServerInfoList(std::vector<AbstractDeviceStruct>& infos) override;
    IStorageServer* GetServer(int serverID) override;
    bool GetServerList(std::vector<IStorageServer*>& servers) override;
    bool ReleaseServer(IStorageServer* server) override;
    bool AddObserver(IStorageServerManagerObserver* observer) override;
    bool RemoveObserver(IStorageServerManagerObserver* observer) override;
    bool RemoveObserverAndWait(IStorageServerManagerObserver* observer) override;
};

// Holds no view state of its own, so several delegates of one view all show a change made through
// any of them.
class CViewDelegate : public detail::CEntityDelegate<IView, CView, IViewObserver>
{
public:
    explicit CViewDelegate(const Base::CScopedRefptr<CView>& view);
    ~CViewDelegate() override;

    bool IsDefaultView() const override;
    int GetSplitType() const override;
    bool GetCameraList(std::vector<int>& cameraIDs) override;
    ViewInfoRecord GetViewInfo() const override;
    bool HasCamera(int cameraID) const override;
    WriteAnswer SetName(const std::string& name) override;
    WriteAnswer SetSplitType(int splitType) override;
    WriteAnswer SetCameraList(const std::vector<int>& cameraIDs) override;
};

// Offers each of the three view selections (all, default, custom) both as records and as
// delegates. Records suit read-only use, as they need no release.
class CViewManagerDelegate : public IViewManager
{
public:
    // The default argument must match the interface's, because C++ takes it from the static type
    // of the object used in the call.
    int AddView(const std::string& name, int splitType, const std::vector<int>& cameraIDs,
                WriteAnswer* answer = nullptr) override;
    WriteAnswer DeleteView(int viewID) override;
    bool GetViewInfoList(std::vector<ViewInfoRecord>& views) override;
    bool GetDefaultViewInfoList(std::vector<ViewInfoRecord>& views) override;
    bool GetCustomViewInfoList(std::vector<ViewInfoRecord>& views) override;
    WriteAnswer RemoveCameraFromViews(int cameraID) override;
    IView* GetView(int viewID) override;
    bool GetViewList(std::vector<IView*>& views) override;
    bool GetDefaultViewList(std::vector<IView*>& views) override;
    bool GetCustomViewList(std::vector<IView*>& views) override;
    bool ReleaseView(IView* view) override;
    bool AddObserver(IViewManagerObserver* observer) override;
    bool RemoveObserver(IViewManagerObserver* observer) override;
    bool RemoveObserverAndWait(IViewManagerObserver* observer) override;
};

// Its getters return the configuration objects themselves, not delegates, so the caller must not
// delete them.
class CSystemManagerDelegate : public ISystemManager
{
public:
    IUserConfig* GetUserConfig() override;
    ISystemConfig* GetSystemConfig() override;
    IEmailConfig* GetEmailConfig() override;
    IJoystickConfig* GetJoystickConfig() override;
    IKeyboardConfig* GetKeyboardConfig() override;
};

// Works like the system delegate, with the local data holder as the source.
class CLocalDataManagerDelegate : public ILocalDataManager
{
public:
    ILocalFile* GetLocalFile() override;
    ILogcalLog* GetLocalLog() override;
};

// Final because the interface's destructor is protected and not virtual: the object cannot be
// deleted through IAlarmCenter, and no derived class can be added.
class CAlarmCenterDelegate final : public IAlarmCenter
{
public:
    bool AddAlarmListener(IAlarmListener* listener) override;
    bool RemoveAlarmListener(IAlarmListener* listener) override;
};

} // namespace orka6300
