// A plug-in for the plug-in manager's tests. It plays the part its file name
// names (copies of one library under different names): "kind0" an encode
// device manager whose PID is the demo plug-in's and which knows no device,
// "kind2" a manager of a kind the client does not keep, "refuse" a plug-in
// that refuses to prepare, "files" one that reports database files. Every
// call is reported to the host through AssemblyPluginEvent.

#include <dlfcn.h>

#include <QFileInfo>
#include <QObject>

#include "controller/DBOperation/PluginFiles.h"
#include "controller/plugin/PluginAPI.h"
#include "logical/Plugin/AbstractDeviceManager.h"

// Defined by the test executable.
extern "C" void AssemblyPluginEvent(const char* plugin, const char* event);

namespace {

// Asks the dynamic loader which file holds this function's own code. Each copy of the library is
// loaded with its own OwnName, so the address leads to that copy's file:
// "plugins/kind0_b_files.so" gives "kind0_b_files", as completeBaseName drops the directory and
// the last suffix.
std::string OwnName()
{
    Dl_info info;
    // dladdr returns 0 when no loaded file matches the address. The name is then empty, so Has
    // finds no part in it and the plug-in prepares without offering a manager or files.
    if (dladdr(reinterpret_cast<void*>(&OwnName), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    return QFileInfo(QString::fromUtf8(info.dli_fname)).completeBaseName().toStdString();
}

// Matches anywhere in the name, so one file name can combine parts: "kind0_b_files" is both a
// manager and a file provider.
bool Has(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// Lookups return null or false and leave the caller's vectors untouched, so a host that finds this
// manager by its PID still gets no channel or alarm input from it.
class CFakeEncodeManager : public orka6300::IAbstractEncodeDeviceManager
{
public:
    explicit CFakeEncodeManager(int kind) : m_kind(kind) {}
    int GetManagerKind() const override { return m_kind; }
    std::string GetPID() const override { return "EncodeDeviceManager"; }
    orka6300::IAbstractChannel* GetChannel(int) override { return nullptr; }
    bool GetImportChannels(std::vector<orka6300::IAbstractChannel*>&, int) override { return false; }
    bool GetChannels(std::vector<orka6300::IAbstractChannel*>&, int) override { return false; }
    bool ReleaseChannel(orka6300::IAbstractChannel*) override { return false; }
    orka6300::IAbstractAlarmInput* GetAlarmInput(int) override { return nullptr; }
    bool GetAlarmInputs(std::vector<orka6300::IAbstractAlarmInput*>&, int) override { return false; }
    bool ReleaseAlarmInput(orka6300::IAbstractAlarmInput*) override { return false; }

private:
    const int m_kind;
};

class CFakeFiles : public orka6300::IManagerPluginDatabase
{
public:
    explicit CFakeFiles(const std::string& own) : m_own(own) {}
    bool ImportFile(const QString&) override { return false; }
    bool IsStoreFile(const QString&, std::string&) override { return false; }
    // Replaces whatever the vector held. "Shared.db" is the same in every copy, so two providers
    // loaded together collide on it, while the second name stays distinct per copy, such as
    // "app_files.db".
    void GetFileNames(std::vector<std::string>& names) override { names = {"Shared.db", m_own + ".db"}; }

private:
    const std::string m_own;
};

// One object implements both interfaces, so the plug-in list's type decides whether a copy is used
// as a manager or as an application.
class CFakePlugin : public QObject, public IClientManagerPluginAPI, public IClientAppPluginAPI
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IClientManagerPluginAPI_iid)
    Q_INTERFACES(IClientManagerPluginAPI IClientAppPluginAPI)

public:
    CFakePlugin() : m_name(OwnName()), m_manager(Has(m_name, "kind2") ? 2 : 0), m_files(m_name) {}

    std::string GetPluginID() override { return m_name; }
    void SetAlarmCenter(orka6300::IAlarmCenter* p) override { Event("SetAlarmCenter", p); }
    void SetSystemManager(orka6300::ISystemManager* p) override { Event("SetSystemManager", p); }
    void SetLocalDataManager(orka6300::ILocalDataManager* p) override { Event("SetLocalDataManager", p); }
    void SetImportGroup(orka6300::IImportGroup* p) override { Event("SetImportGroup", p); }
    bool Prepare() override
    {
        // Reported before the answer, so a refusing copy still shows "Prepare" as its last event,
        // with no "Start" after it.
        Event("Prepare");
        return !Has(m_name, "refuse");
    }
    void Release() override { Event("Release"); }
    orka6300::IBaseAbstractDeviceManager* GetDeviceManager() override
    {
        // Points to a member, so the manager lives only as long as the plug-in object and the host
        // must not delete it.
        return Has(m_name, "kind") ? &m_manager : nullptr;
    }
    orka6300::IPluginCameraObserver* GetCameraObserver() override { return nullptr; }
    orka6300::IManagerPluginDatabase* GetFileProvider() override { return Has(m_name, "files") ? &m_files : nullptr; }
    void Start() override { Event("Start"); }
    void Stop() override { Event("Stop"); }
    // A manager without a device page: the client shows none for it.
    IManagerResourcePage* GetResourcePage() override
    {
        Event("GetResourcePage");
        return nullptr;
    }
    std::string GetPrepareError() override { return Has(m_name, "refuse") ? "its store is damaged" : std::string(); }

    void SetGroupManager(orka6300::IGroupManager* p) override { Event("SetGroupManager", p); }
    void SetViewManager(orka6300::IViewManager* p) override { Event("SetViewManager", p); }
    void SetStorageServerManager(orka6300::IStorageServerManager* p) override { Event("SetStorageServerManager", p); }
    void SetEncodeDeviceManager(orka6300::IAbstractEncodeDeviceManager* p) override
    {
        Event("SetEncodeDeviceManager", p);
    }
    void SetDecodeDeviceManager(orka6300::IAbstractDecodeDeviceManager* p) override
    {
        Event("SetDecodeDeviceManager", p);
    }
    void SetCascadingServerManager(orka6300::IAbstractCascadingServerManager* p) override
    {
        Event("SetCascadingServerManager", p);
    }
    IClientWidgetFactory* GetWidgetFactory() override { return nullptr; }

private:
    void Event(const char* event) { AssemblyPluginEvent(m_name.c_str(), event); }
    // Setters report "Name" or "Name(null)".
    void Event(const char* event, const void* p) { Event((std::string(event) + (p ? "" : "(null)")).c_str()); }

    // Must stay declared before the other two members: members are initialised in declaration
    // order, and both m_manager and m_files are built from this name.
    const std::string m_name;
    CFakeEncodeManager m_manager;
    CFakeFiles m_files;
};

} // namespace

#include "FakePlugin.moc"
