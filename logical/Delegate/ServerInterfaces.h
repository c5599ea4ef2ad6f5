#pragma once

// The logic interfaces of the stream media servers, the storage servers, the
// views, the configuration, the local log and file store and the alarm
// center. As with the group interfaces, the order of the operations is the
// contract with code built outside this program.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "logical/Common/ElementStruct.h"
#include "logical/Common/WriteAnswer.h"
#include "logical/Common/EntityDBStruct.h"
#include "logical/Plugin/AbstractDevice.h"

namespace orka6300 {

class ISMSManagerObserver;
class IStreamMediaServerObserver;
class IStorageServerObserver;
class IStorageServerManagerObserver;
class IViewObserver;
class IViewManagerObserver;
class IUserConfig;
class ISystemConfig;
class IEmailConfig;
class IJoystickConfig;
class IKeyboardConfig;
class ILocalFile;
class ILogcalLog;
class IAlarmListener;

typedef ViewInfoStruct ViewInfoRecord;

class IStreamMediaServer
{
public:
    virtual ~IStreamMediaServer() = default;
    virtual int GetID() const = 0;
    virtual std::string GetName() const = 0;
    virtual std::string GetAddress() const = 0;
    virtual std::uint16_t GetPort() const = 0;
    virtual int GetProtocol() const = 0;
    virtual StreamMediaServerStruct GetServerInfo() const = 0;
    virtual bool AddObserver(IStreamMediaServerObserver* observer) = 0;
    virtual bool RemoveObserver(IStreamMediaServerObserver* observer) = 0;
    virtual bool RemoveObserverAndWait(IStreamMediaServerObserver* observer) = 0;
};

// Servers handed out belong to the caller until given back through ReleaseServer.
class ISMSManager
{
public:
    virtual ~ISMSManager() = default;
    virtual bool GetServerInfo(StreamMediaServerStruct& info, int serverID) = 0;
    virtual bool GetServerInfoList(std::vector<StreamMediaServerStruct>& infos) = 0;
    virtual IStreamMediaServer* GetServer(int serverID) = 0;
    virtual bool GetServerList(std::vector<IStreamMediaServer*>& servers) = 0;
    virtual bool ReleaseServer(IStreamMediaServer* server) = 0;
    virtual bool AddObserver(ISMSManagerObserver* observer) = 0;
    virtual bool RemoveObserver(ISMSManagerObserver* observer) = 0;
    virtual bool RemoveObserverAndWait(ISMSManagerObserver* observer) = 0;
};

// A device as the plug-ins' device objects and the storage servers present it.
class IAbstractDevice : public IAbstractEntity
{
public:
    virtual bool IsSubsystemDevice() const { return false; }
    virtual int GetID() const = 0;
    virtual std::string GetName() const = 0;
    virtual int GetDeviceType() const = 0;
    virtual int GetDeviceSubType() const = 0;
    virtual DeviceLoginInfo GetLoginInfo() const = 0;
    virtual int GetLoginID() const = 0;
    virtual std::string GetSerialNo() const = 0;
    virtual int GetChannelCount() const = 0;
    virtual int GetStartChannel() const = 0;
    virtual bool Login() = 0;
    virtual void Logout() = 0;
    virtual bool IsLogin() const = 0;
    // Asks the device to report its channels again; false when it cannot.
    virtual bool Refresh() = 0;
    virtual bool GetDeviceFlag() const = 0;
    virtual bool GetRecordParam(void* out, int eventType) = 0;
    // The writes of a device's records and guard state answer as a manager's
    // write does: made, turned down with the device's own code (2: deleted
    // or refused, 3: a type it keeps no record of), or the store's answer.
    virtual WriteAnswer SetRecordParam(int eventType, const void* value) = 0;
    virtual bool IsAutoGuard() const = 0;
    virtual WriteAnswer SetAutoGuard(bool on) = 0;
    // The device's type code (203: a CVR storage server); 0 when unknown.
    virtual int GetDeviceTypeCode() const { return 0; }
    // The records of several event types (type, record) as one write: all of
    // them are kept, or (as SetRecordParam answers) none. A device whose
    // records have no store that writes them at once (a cascading server
    // keeps them in memory) sets them one by one.
    virtual WriteAnswer SetRecordParams(const std::vector<std::pair<int, const void*>>& records)
    {
        for (const auto& record : records)
            if (WriteAnswer answer = SetRecordParam(record.first, record.second); !answer)
                return answer;
        return WriteAnswer();
    }
};

class IStorageServer : public IAbstractDevice
{
public:
    virtual bool AddObserver(IStorageServerObserver* observer) = 0;
    virtual bool RemoveObserver(IStorageServerObserver* observer) = 0;
    virtual bool RemoveObserverAndWait(IStorageServerObserver* observer) = 0;
};

class IStorageServerManager
{
public:
    virtual ~IStorageServerManager() = default;
    virtual bool GetServerInfo(AbstractDeviceStruct& info, int serverID) = 0;
    virtual bool GetServerInfoList(std::vector<AbstractDeviceStruct>& infos) = 0;
    virtual IStorageServer* GetServer(int serverID) = 0;
    virtual bool GetServerList(std::vector<IStorageServer*>& servers) = 0;
    virtual bool ReleaseServer(IStorageServer* server) = 0;
    virtual bool AddObserver(IStorageServerManagerObserver* observer) = 0;
    virtual bool RemoveObserver(IStorageServerManagerObserver* observer) = 0;
    virtual bool RemoveObserverAndWait(IStorageServerManagerObserver* observer) = 0;
};

class IView
{
public:
    virtual ~IView() = default;
    virtual int GetID() const = 0;
    virtual std::string GetName() const = 0;
    virtual bool IsDefaultView() const = 0;
    virtual int GetSplitType() const = 0;
    virtual bool GetCameraList(std::vector<int>& cameraIDs) = 0;
    virtual ViewInfoRecord GetViewInfo() const = 0;
    virtual bool HasCamera(int cameraID) const = 0;
    // Refused (code 2) for a deleted or a default view; the store's refusal
    // leaves the view as it was.
    virtual WriteAnswer SetName(const std::string& name) = 0;
    virtual WriteAnswer SetSplitType(int splitType) = 0;
    // Code 3 unless the list has one entry per window of the split type.
    virtual WriteAnswer SetCameraList(const std::vector<int>& cameraIDs) = 0;
    virtual bool AddObserver(IViewObserver* observer) = 0;
    virtual bool RemoveObserver(IViewObserver* observer) = 0;
    virtual bool RemoveObserverAndWait(IViewObserver* observer) = 0;
};

class IViewManager
{
public:
    virtual ~IViewManager() = default;
    // The new custom view's ID, or -1 when none was created; answer, when
    // given, gets what turned the add down.
    virtual int AddView(const std::string& name, int splitType, const std::vector<int>& cameraIDs,
                        WriteAnswer* answer = nullptr) = 0;
    // Code 2 for an absent ID or a default view.
    virtual WriteAnswer DeleteView(int viewID) = 0;
    virtual bool GetViewInfoList(std::vector<ViewInfoRecord>& views) = 0;
    virtual bool GetDefaultViewInfoList(std::vector<ViewInfoRecord>& views) = 0;
    virtual bool GetCustomViewInfoList(std::vector<ViewInfoRecord>& views) = 0;
    // Empties the camera's window in every view; a view whose store refuses
    // keeps it, and the first refusal is the answer.
    virtual WriteAnswer RemoveCameraFromViews(int cameraID) = 0;
    virtual IView* GetView(int viewID) = 0;
    virtual bool GetViewList(std::vector<IView*>& views) = 0;
    virtual bool GetDefaultViewList(std::vector<IView*>& views) = 0;
    virtual bool GetCustomViewList(std::vector<IView*>& views) = 0;
    virtual bool ReleaseView(IView* view) = 0;
    virtual bool AddObserver(IViewManagerObserver* observer) = 0;
    virtual bool RemoveObserver(IViewManagerObserver* observer) = 0;
    virtual bool RemoveObserverAndWait(IViewManagerObserver* observer) = 0;
};

// The configuration objects stay owned by the configuration holder.
class ISystemManager
{
public:
    virtual ~ISystemManager() = default;
    virtual IUserConfig* GetUserConfig() = 0;
    virtual ISystemConfig* GetSystemConfig() = 0;
    virtual IEmailConfig* GetEmailConfig() = 0;
    virtual IJoystickConfig* GetJoystickConfig() = 0;
    virtual IKeyboardConfig* GetKeyboardConfig() = 0;
};

// The objects stay owned by the local data holder.
class ILocalDataManager
{
public:
    virtual ~ILocalDataManager() = default;
    virtual ILocalFile* GetLocalFile() = 0;
    virtual ILogcalLog* GetLocalLog() = 0;
};

// No destructor in the table: the alarm center delegate is a plain object.
class IAlarmCenter
{
public:
    virtual bool AddAlarmListener(IAlarmListener* listener) = 0;
    virtual bool RemoveAlarmListener(IAlarmListener* listener) = 0;

protected:
    ~IAlarmCenter() = default;
};

} // namespace orka6300
