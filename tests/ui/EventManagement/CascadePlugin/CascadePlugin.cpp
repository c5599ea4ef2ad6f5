// A cascading-server manager plug-in for the tests, over simulated devices.
// It reads its servers from the JSON file beside it (same base name):
//   {"servers": [{"id": 3, "name": "Matrix", "category": 4, "address": "127.0.0.51",
//                 "port": 8000, "user": "admin", "password": "...",
//                 "boards": [{"id": 30, "name": "Board A", "category": 5}]}]}
// At its start it logs in to each server's simulated device; the server's
// boards (encoding sub-systems category 5, decoding 6) share that login. A
// category other than 4 plays a server that reports a wrong category.
// Every device object keeps its client linkage records in memory.

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>

#include "VexNetSDK/VexNetSDK.h"
#include "controller/plugin/PluginAPI.h"
#include "logical/Delegate/DeviceRecord.h"
#include "logical/Plugin/AbstractDeviceManager.h"
#include "logical/Server/LinkageFlags.h"

namespace {

using namespace orka6300;

// The plug-in, its manager and each device record all report this one ID, so a device can be
// matched to the plug-in that owns it.
const char kPid[] = "CascadingServerPlugin";

QString OwnPath()
{
    // dladdr looks up the loaded module that contains an address. OwnPath is itself compiled into
    // the plug-in, so its address yields the plug-in's library, not the host program.
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&OwnPath), &info) == 0 || info.dli_fname == nullptr)
        return QString();
    return QString::fromUtf8(info.dli_fname);
}

// A server or board with the client linkage a device object keeps.
class CLinkageDevice : public CDeviceRecord
{
public:
    using CDeviceRecord::CDeviceRecord;
    // The caller's out must point to a ClientLinkageFlags, whatever the key. A key never written
    // reads as default flags and still returns true, so a reader cannot tell it from a stored
    // default.
    bool GetRecordParam(void* out, int key) override
    {
        auto found = m_records.find(key);
        *static_cast<ClientLinkageFlags*>(out) = found == m_records.end() ? ClientLinkageFlags() : found->second;
        return true;
    }
    WriteAnswer SetRecordParam(int key, const void* value) override
    {
        // Stores a copy, so the caller's value may go afterwards; a second write under the same
        // key replaces the first.
        m_records[key] = *static_cast<const ClientLinkageFlags*>(value);
        return WriteAnswer();
    }

private:
    // Belongs to this one object: a server and its boards share a login but not their linkage. It
    // is lost when the manager's Stop destroys the device.
    std::map<int, ClientLinkageFlags> m_records;
};

// A board as its server's element list names it.
class CBoard : public IAbstractDeviceElement
{
public:
    explicit CBoard(const AbstractDeviceStruct& record) : m_record(record) {}
    std::string GetPID() const override { return m_record.pid; }
    bool IsSubsystemElement() const override { return true; }
    int GetDeviceID() const override { return m_record.deviceID; }
    int GetLoginID() const override { return m_record.loginID; }
    std::string GetDeviceName() const override { return m_record.deviceName; }
    int GetDeviceCategory() const override { return m_record.deviceCategory; }
    int GetDeviceSubValue() const override { return 0; }
    // A board has no credentials or address of its own to report; the device is reached through
    // GetLoginID, the login its server made.
    DeviceLoginInfo GetLoginInfo() const override { return DeviceLoginInfo(); }
    int GetDeviceNumber() const override { return m_record.deviceID; }
    std::string GetDeviceText() const override { return std::string(); }
    std::string GetDeviceAddress() const override { return std::string(); }
    std::uint16_t GetDeviceWord() const override { return 0; }
    int GetDeviceOption() const override { return 0; }

private:
    // A copy, because the record it is built from is a local of the manager's Start loop.
    const AbstractDeviceStruct m_record;
};

struct Server
{
    // Held by pointer so that the addresses handed out stay the same when a Server is moved or the
    // manager's vector grows.
    std::unique_ptr<CLinkageDevice> device;
    std::vector<std::unique_ptr<CBoard>> boards;
    // Runs parallel to boards: the same index is the same record, once as a list element and once
    // as the device that keeps linkage.
    std::vector<std::unique_ptr<CLinkageDevice>> boardDevices;
};

AbstractDeviceStruct Record(const QJsonObject& entry, int loginID, bool subsystem)
{
    AbstractDeviceStruct record;
    record.pid = kPid;
    record.isSubsystem = subsystem;
    record.deviceID = entry.value("id").toInt();
    record.deviceName = entry.value("name").toString().toStdString();
    // A missing or non-numeric category becomes that of a cascading server. For a board this means
    // that neither sub-system list shows it, though GetSubsystemDevice still finds it by ID.
    record.deviceCategory = entry.value("category").toInt(Device::CascadingServer);
    record.loginID = loginID;
    return record;
}

class CCascadingManager : public IAbstractCascadingServerManager
{
public:
    int GetManagerKind() const override { return CascadingServerManager; }
    std::string GetPID() const override { return kPid; }

    // Appends to the list without clearing it, so Stop has to come between two starts or every
    // server would be listed twice.
    void Start(const QJsonArray& servers)
    {
        for (const QJsonValue& value : servers) {
            const QJsonObject entry = value.toObject();
            VEX_DEVICEINFO_V30 info{};
            // The UTF-8 temporaries live until the end of this full expression, so the pointers
            // hold for the whole call. The result is not tested here: a server whose login ID is
            // negative is listed too, with its boards, and Stop skips its logout.
            const int login = VEX_Login_V30(entry.value("address").toString().toUtf8().constData(),
                                            static_cast<unsigned short>(entry.value("port").toInt(8000)),
                                            entry.value("user").toString().toUtf8().constData(),
                                            entry.value("password").toString().toUtf8().constData(), &info);
            Server server;
            server.device = std::make_unique<CLinkageDevice>(Record(entry, login, false));
            for (const QJsonValue& board : entry.value("boards").toArray()) {
                // Boards take the server's login ID instead of logging in again, which is why Stop
                // logs out once per server.
                const AbstractDeviceStruct record = Record(board.toObject(), login, true);
                server.boards.push_back(std::make_unique<CBoard>(record));
                server.boardDevices.push_back(std::make_unique<CLinkageDevice>(record));
            }
            m_servers.push_back(std::move(server));
        }
    }

    void Stop()
    {
        // The logouts must precede the clear, since the login IDs are kept only in the objects it
        // destroys. After it, every device or board pointer handed out earlier is dangling.
        for (const Server& server : m_servers)
            if (server.device->GetLoginID() >= 0)
                VEX_Logout_V30(server.device->GetLoginID());
        m_servers.clear();
    }

    // Lists servers only; boards are reached through the sub-system getters. The pointers are
    // borrowed.
    bool GetDeviceList(std::vector<IAbstractDevice*>& devices) override
    {
        devices.clear();
        for (const Server& server : m_servers)
            devices.push_back(server.device.get());
        return true;
    }
    IAbstractDevice* GetAbstractDevice(int deviceID) override
    {
        for (const Server& server : m_servers)
            if (server.device->GetID() == deviceID)
                return server.device.get();
        return nullptr;
    }
    // The objects stay the manager's until it stops.
    bool ReleaseAbstractDevice(IAbstractDevice*) override { return true; }
    // The list never changes.
    bool AddDeviceListObserver(IDeviceListObserver*) override { return true; }
    bool RemoveDeviceListObserver(IDeviceListObserver*) override { return true; }

    bool GetEncodeSubsystems(std::vector<IAbstractDeviceElement*>& out, int serverID) override
    {
        return Boards(out, serverID, Device::EncodeSubsystem);
    }
    bool GetDecodeSubsystems(std::vector<IAbstractDeviceElement*>& out, int serverID) override
    {
        return Boards(out, serverID, Device::DecodeSubsystem);
    }
    // Searches the boards of all servers and does not look at the category, so a caller that needs
    // one kind must check it. A server's ID gives null.
    IAbstractDevice* GetSubsystemDevice(int subsystemID) override
    {
        for (const Server& server : m_servers)
            for (const auto& device : server.boardDevices)
                if (device->GetID() == subsystemID)
                    return device.get();
        return nullptr;
    }

    // No channels or outputs on these boards.
    IAbstractChannel* GetChannel(int) override { return nullptr; }
    bool GetSubsystemChannels(std::vector<IAbstractChannel*>& channels, int) override
    {
        channels.clear();
        return true;
    }
    bool ReleaseChannel(IAbstractChannel*) override { return false; }
    IAbstractDecodeOutput* GetDecodeOutput(int) override { return nullptr; }
    bool GetSubsystemDecodeOutputs(std::vector<IAbstractDecodeOutput*>& outputs, int) override
    {
        outputs.clear();
        return true;
    }
    bool ReleaseDecodeOutput(IAbstractDecodeOutput*) override { return false; }

private:
    // An unknown server or one without such boards gives an empty list and still true. With the
    // example at the top, server 3 and category 5 give Board A, while category 6 gives nothing.
    bool Boards(std::vector<IAbstractDeviceElement*>& out, int serverID, int category)
    {
        out.clear();
        for (const Server& server : m_servers)
            if (server.device->GetID() == serverID)
                for (const auto& board : server.boards)
                    if (board->GetDeviceCategory() == category)
                        out.push_back(board.get());
        return true;
    }

    std::vector<Server> m_servers;
};

// Prepare must run before Start, which logs in to the servers Prepare has read. The class is
// declared in a .cpp, so its moc output has to be included at the end.
class CCascadePlugin : public QObject, public IClientManagerPluginAPI
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IClientManagerPluginAPI_iid)
    Q_INTERFACES(IClientManagerPluginAPI)

public:
    std::string GetPluginID() override { return kPid; }
    void SetAlarmCenter(IAlarmCenter*) override {}
    void SetSystemManager(ISystemManager*) override {}
    void SetLocalDataManager(ILocalDataManager*) override {}
    void SetImportGroup(IImportGroup*) override {}
    bool Prepare() override
    {
        const QFileInfo own(OwnPath());
        // completeBaseName drops only the last suffix: CascadePlugin.so leads to
        // CascadePlugin.json in the same directory.
        QFile file(own.absolutePath() + "/" + own.completeBaseName() + ".json");
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // Only a file that cannot be opened fails Prepare. Malformed JSON or a missing "servers"
        // yields an empty array, and the plug-in then runs with no servers.
        m_servers = QJsonDocument::fromJson(file.readAll()).object().value("servers").toArray();
        return true;
    }
    void Release() override {}
    // Points to a member, so it is valid as long as the plug-in object, but the manager lists
    // nothing before Start.
    IBaseAbstractDeviceManager* GetDeviceManager() override { return &m_manager; }
    IPluginCameraObserver* GetCameraObserver() override { return nullptr; }
    IManagerPluginDatabase* GetFileProvider() override { return nullptr; }
    void Start() override { m_manager.Start(m_servers); }
    void Stop() override { m_manager.Stop(); }
    IManagerResourcePage* GetResourcePage() override { return nullptr; }
    std::string GetPrepareError() override { return "no server list beside the plug-in"; }

private:
    // Kept after Stop, so a later Start can log in again from the same list.
    QJsonArray m_servers;
    CCascadingManager m_manager;
};

} // namespace

#include "CascadePlugin.moc"
