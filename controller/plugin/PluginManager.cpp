/*
 * Brings plug-in libraries up and takes them down in a fixed order. OnLoad creates the delegates,
 * reads the list, then loads manager plug-ins, whose device managers go to the registry, the group
 * elements and finally the application plug-ins. Each plug-in passes through LoadPlugin, the
 * setters, Prepare and Start; one that fails ends in LeaveOut while the rest go on. OnUnload works
 * back from the application plug-ins to the delegates, since these parts hold plain pointers to
 * one another's objects. CPluginStoreChecks serves the time before OnLoad, offering the file
 * providers of plug-ins that are loaded but not prepared.
 */
#include "controller/plugin/PluginManager.h"

#include <QPluginLoader>
#include <QString>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "controller/plugin/PluginListReader.h"
#include "controller/plugin/PluginStoreChecks.h"
#include "logical/Delegate/GroupManagerDelegate.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/DeviceManager/DeviceManagerPluginRegistry.h"
#include "logical/Entity/GroupManager.h"

namespace orka6300 {

namespace {

const char kLogger[] = "jw";

// Plug-ins load only from inside the program folder: an absolute name or a
// name that climbs out with ".." is refused.
bool PluginPath(const std::string& file, QString& path)
{
    const QString name = QString::fromStdString(file);
    if (name.isEmpty() || name.startsWith('/') || name.startsWith('\\'))
        return false;
    // Only a whole part equal to ".." counts: "sub/../a.so" is refused, while "a..b.so" passes.
    const QStringList parts = name.split(QRegExp("[/\\\\]"));
    if (parts.contains(QStringLiteral("..")))
        return false;
    // No separator is added between folder and name, so GetCurExeDirUtf8 has to end in one.
    path = QString::fromStdString(Base::FileUtil::GetCurExeDirUtf8()) + name;
    return true;
}

// The plug-in of that kind, or null with the reason it is not.
template <class Api>
Api* LoadPlugin(const std::string& file, QPluginLoader& loader, const char* kind, std::string& reason)
{
    QString path;
    if (!PluginPath(file, path)) {
        reason = "it lies outside the program folder";
        return nullptr;
    }
    loader.setFileName(path);
    // instance() loads the library if needed and gives its root object. The loader's destructor
    // does not unload the library, which lets callers keep the pointer after their local loader is
    // gone; letting go takes an explicit unload().
    QObject* instance = loader.instance();
    Api* api = instance ? qobject_cast<Api*>(instance) : nullptr;
    if (api == nullptr) {
        // The text is taken before unload(), which may set an error text of its own.
        reason = instance == nullptr ? loader.errorString().toStdString() : std::string("it is no ") + kind;
        loader.unload();
    }
    return api;
}

// Every store file of the provider, a name keeping its first provider.
void AddFilesOf(IManagerPluginDatabase* provider, ManagerPluginFileMap& files)
{
    if (provider == nullptr)
        return;
    std::vector<std::string> names;
    // The map holds plain provider pointers, so it has to be emptied before their plug-ins are
    // released.
    provider->GetFileNames(names);
    for (const std::string& name : names)
        files.insert(std::make_pair(name, provider));
}

bool Owns(const IBaseAbstractDeviceManager* manager, const std::string& pid)
{
    // A null manager means no loaded plug-in supplied that kind. It owns nothing, so the elements
    // that needed it stay unattached without a log line.
    return manager != nullptr && manager->GetPID() == pid;
}

// When the manager owns the element's PID, looks the device object up and
// hands it to the element (back to the manager when the element refuses it).
// True when the element got it; a device the manager does not know is logged.
template <class Element, class Device, class Manager>
bool TryAttach(Element& element, int id, const std::string& pid, Manager* manager, Device* (Manager::*get)(int),
               bool (Manager::*release)(Device*), const char* kind)
{
    if (!Owns(manager, pid))
        return false;
    // get and release have to be a matching pair of the same manager, as a refused device goes
    // back through release.
    if (Device* device = (manager->*get)(id)) {
        if (element.AttachDevice(device))
            return true;
        (manager->*release)(device);
        return false;
    }
    ORKA_LOG_ERROR(kLogger, "Failed to find %s from plugin, %s id: %d, plugin id: %s", kind, kind, id, pid.c_str());
    return false;
}

} // namespace

// The delegates are made in OnLoad and deleted in OnUnload; outside that span these pointers are
// null.
CPluginManager::CPluginManager()
    : m_systemManager(nullptr), m_localDataManager(nullptr), m_groupManager(nullptr), m_importGroup(nullptr),
      m_storageServerManager(nullptr), m_viewManager(nullptr), m_alarmCenter(nullptr), m_encodeManager(nullptr),
      m_decodeManager(nullptr), m_cascadingManager(nullptr)
{}

// Lives to program exit; the plug-ins have been unloaded by then.
CPluginManager::~CPluginManager() = default;

void CPluginManager::OnLoad()
{
    // The delegates come first because both load steps hand these pointers to the plug-ins.
    m_systemManager = new CSystemManagerDelegate;
    m_localDataManager = new CLocalDataManagerDelegate;
    m_groupManager = new CGroupManagerDeletage;
    m_importGroup = new CImportGroupDelegate;
    m_storageServerManager = new CStorageServerManagerDeletage;
    m_viewManager = new CViewManagerDelegate;
    m_alarmCenter = new CAlarmCenterDelegate;

    std::vector<std::string> appFiles;
    std::vector<int> dragFlags;
    std::vector<std::string> managerFiles;
    m_listError.clear();
    m_failures.clear();
    const std::string list = Base::FileUtil::GetCurExeDirUtf8() + "Plugin.xml";
    // After a failed read the lists are empty, and both load steps still run: null managers are
    // published and no plug-in is loaded. The existence test tells a missing list, for which Read
    // also gives true, from one without entries.
    if (!PluginListReader::Read(list, appFiles, dragFlags, managerFiles, &m_listError))
        ORKA_LOG_ERROR(kLogger, "The plug-in list cannot be read, no plug-in is loaded: %s", m_listError.c_str());
    else if (!Base::FileUtil::PathExists(list))
        ORKA_LOG_INFO(kLogger, "No plug-in list %s: no plug-in is loaded.", list.c_str());

    // Manager plug-ins go first: application plug-ins are given the device managers found here,
    // and a file name reported by both kinds stays with the manager plug-in.
    LoadManagerPlugins(managerFiles);
    LoadAppPlugins(appFiles, dragFlags);

    // The database check, export and import ask for the plug-ins' files through this.
    SetManagerPluginFileSource([](ManagerPluginFileMap& files) {
        // Asked at call time, so the answer follows the manager's current map instead of a copy
        // made during loading.
        Base::CSingleton<CPluginManager>::Instance().GetManagerPluginFileMap(files);
    });
}

void CPluginManager::LoadManagerPlugins(const std::vector<std::string>& files)
{
    for (const std::string& file : files) {
        QPluginLoader loader;
        std::string reason;
        IClientManagerPluginAPI* plugin = LoadPlugin<IClientManagerPluginAPI>(file, loader, "manager plug-in", reason);
        if (plugin == nullptr) {
            LeaveOut(file, reason);
            continue;
        }
        // Set before Prepare, so that the plug-in already has the program's services when it
        // decides whether it can start.
        plugin->SetSystemManager(m_systemManager);
        plugin->SetLocalDataManager(m_localDataManager);
        plugin->SetAlarmCenter(m_alarmCenter);
        plugin->SetImportGroup(m_importGroup);
        if (!plugin->Prepare()) {
            // The reason is taken before the plug-in's code goes.
            reason = plugin->GetPrepareError();
            LeaveOut(file, reason.empty() ? "it refused to start" : reason);
            loader.unload();
            continue;
        }
        if (IBaseAbstractDeviceManager* manager = plugin->GetDeviceManager()) {
            // The kind picks the slot and dynamic_cast confirms the type; a mismatch leaves the
            // slot as it was. With two encode plug-ins A and B, in that order, B's manager
            // replaces A's in m_encodeManager, though both plug-ins stay in m_managerPlugins.
            switch (manager->GetManagerKind()) {
            case IBaseAbstractDeviceManager::EncodeDeviceManager:
                if (auto* encode = dynamic_cast<IAbstractEncodeDeviceManager*>(manager))
                    m_encodeManager = encode;
                break;
            case IBaseAbstractDeviceManager::DecodeDeviceManager:
                if (auto* decode = dynamic_cast<IAbstractDecodeDeviceManager*>(manager))
                    m_decodeManager = decode;
                break;
            case IBaseAbstractDeviceManager::CascadingServerManager:
                if (auto* cascading = dynamic_cast<IAbstractCascadingServerManager*>(manager))
                    m_cascadingManager = cascading;
                break;
            default:
                break;
            }
        }
        if (IPluginCameraObserver* observer = plugin->GetCameraObserver())
            m_cameraObservers.push_back(observer);
        AddFiles(plugin->GetFileProvider());
        plugin->Start();
        m_managerPlugins.push_back(plugin);
    }

    // Published after the loop, so the registry gets the final choice for each kind; a kind that
    // no plug-in supplied is published as null.
    CDeviceManagerPluginRegistry* registry = GetDeviceManagerPluginRegistry();
    registry->SetEncodeDeviceManager(m_encodeManager);
    registry->SetDecodeDeviceManager(m_decodeManager);
    registry->SetCascadingServerManager(m_cascadingManager);
    registry->SetPluginObjects(m_cameraObservers);

    // Needs all three manager slots settled, because elements are matched against them by PID.
    BindGroupElements();
}

void CPluginManager::BindGroupElements()
{
    typedef IAbstractEncodeDeviceManager Encode;
    typedef IAbstractDecodeDeviceManager Decode;
    typedef IAbstractCascadingServerManager Cascading;
    const char channelKind[] = "IAbstractChannel";
    const char alarmInputKind[] = "IAbstractAlarmInput";
    const char decodeOutputKind[] = "IAbstractDecodeOutput";

    for (const CGroup::CameraRef& camera : GetGroupManager()->GetAllCameras()) {
        const int id = camera->GetChannelID();
        const std::string pid = camera->GetPID();
        // The || is there for its short circuit: the cascading manager is asked only when the
        // encode manager did not attach the camera.
        TryAttach(*camera, id, pid, m_encodeManager, &Encode::GetChannel, &Encode::ReleaseChannel, channelKind) ||
            TryAttach(*camera, id, pid, m_cascadingManager, &Cascading::GetChannel, &Cascading::ReleaseChannel,
                      channelKind);
    }

    std::vector<CGroupManager::GroupRef> groups;
    GetGroupManager()->GetGroupList(groups);
    for (const CGroupManager::GroupRef& group : groups) {
        std::vector<CGroup::AlarmInputRef> alarmInputs;
        group->GetAlarmInputList(alarmInputs);
        for (const CGroup::AlarmInputRef& input : alarmInputs) {
            const int id = input->GetAbsAlarmInputID();
            const std::string pid = input->GetPID();
            // Same pattern as for the cameras, with the decode manager as the second choice.
            TryAttach(*input, id, pid, m_encodeManager, &Encode::GetAlarmInput, &Encode::ReleaseAlarmInput,
                      alarmInputKind) ||
                TryAttach(*input, id, pid, m_decodeManager, &Decode::GetAlarmInput, &Decode::ReleaseAlarmInput,
                          alarmInputKind);
        }

        // A decode output is offered to both managers.
        std::vector<CGroup::DecodeOutputRef> decodeOutputs;
        group->GetDecodeOutputList(decodeOutputs);
        for (const CGroup::DecodeOutputRef& output : decodeOutputs) {
            const int id = output->GetAbsDecodeOutputID();
            const std::string pid = output->GetPID();
            TryAttach(*output, id, pid, m_decodeManager, &Decode::GetDecodeOutput, &Decode::ReleaseDecodeOutput,
                      decodeOutputKind);
            TryAttach(*output, id, pid, m_cascadingManager, &Cascading::GetDecodeOutput,
                      &Cascading::ReleaseDecodeOutput, decodeOutputKind);
        }
    }
}

void CPluginManager::LoadAppPlugins(const std::vector<std::string>& files, const std::vector<int>& dragFlags)
{
    for (std::size_t i = 0; i < files.size(); ++i) {
        QPluginLoader loader;
        // A page takes widgets from the program: a program without all of them
        // leaves the plug-in out here rather than failing at the page's first call.
        loader.setLoadHints(loader.loadHints() | QLibrary::ResolveAllSymbolsHint);
        std::string reason;
        IClientAppPluginAPI* plugin = LoadPlugin<IClientAppPluginAPI>(files[i], loader, "application plug-in", reason);
        if (plugin == nullptr) {
            LeaveOut(files[i], reason);
            continue;
        }
        // The three device managers passed below may be null when no manager plug-in supplied
        // them, so a plug-in has to expect that.
        plugin->SetSystemManager(m_systemManager);
        plugin->SetLocalDataManager(m_localDataManager);
        plugin->SetGroupManager(m_groupManager);
        plugin->SetStorageServerManager(m_storageServerManager);
        plugin->SetViewManager(m_viewManager);
        plugin->SetAlarmCenter(m_alarmCenter);
        plugin->SetEncodeDeviceManager(m_encodeManager);
        plugin->SetDecodeDeviceManager(m_decodeManager);
        plugin->SetCascadingServerManager(m_cascadingManager);
        if (!plugin->Prepare()) {
            LeaveOut(files[i], "it refused to start");
            loader.unload();
            continue;
        }
        AddFiles(plugin->GetFileProvider());
        plugin->Start();
        m_appPlugins.push_back(plugin);
        // Pushed together with the plug-in, so the indexes match even when files are left out:
        // with files a, b, c and flags 1, 0, 1, losing b leaves plug-ins a, c and flags 1, 1. A
        // file without a flag counts as not draggable.
        m_dragFlags.push_back(i < dragFlags.size() ? dragFlags[i] : 0);
    }
}

void CPluginManager::AddFiles(IManagerPluginDatabase* provider) { AddFilesOf(provider, m_files); }

CPluginStoreChecks::CPluginStoreChecks()
{
    std::vector<std::string> appFiles, managerFiles;
    std::vector<int> dragFlags;
    // No error string is passed: OnLoad reads the list again and does the reporting.
    if (!PluginListReader::Read(Base::FileUtil::GetCurExeDirUtf8() + "Plugin.xml", appFiles, dragFlags, managerFiles))
        return;
    for (const std::string& file : managerFiles) {
        // Left loaded: the plug-in manager's loader of the same file takes this instance.
        QPluginLoader loader;
        std::string reason;
        // GetFileProvider is called with no setter or Prepare before it, so a manager plug-in has
        // to answer it in that state. A reason for failure is dropped here; LoadManagerPlugins
        // tries the file again and records its own.
        if (IClientManagerPluginAPI* plugin =
                LoadPlugin<IClientManagerPluginAPI>(file, loader, "manager plug-in", reason))
            AddFilesOf(plugin->GetFileProvider(), m_files);
    }
    if (m_files.empty())
        return;
    // The callback keeps its own copy of the map and does not refer to this object. The provider
    // pointers in it still depend on the libraries staying loaded.
    const ManagerPluginFileMap files = m_files;
    SetManagerPluginFileSource([files](ManagerPluginFileMap& out) { out = files; });
}

CPluginStoreChecks::~CPluginStoreChecks()
{
    // Clears the source only if the constructor set one. This object has to end before
    // CPluginManager::OnLoad, whose own source would otherwise be cleared here.
    if (!m_files.empty())
        SetManagerPluginFileSource(nullptr);
}

void CPluginManager::LeaveOut(const std::string& file, const std::string& reason)
{
    ORKA_LOG_ERROR(kLogger, "The plug-in %s was left out: %s", file.c_str(), reason.c_str());
    // Kept until the next OnLoad: OnUnload clears neither m_failures nor m_listError, so the
    // reasons can still be read after it.
    m_failures.push_back(file + ": " + reason);
}

void CPluginManager::OnUnload()
{
    // The source goes first, so that no file query reaches a provider whose plug-in is already
    // stopped.
    SetManagerPluginFileSource(nullptr);

    // Application plug-ins stop before the manager plug-ins, because they were given pointers to
    // the device managers.
    for (IClientAppPluginAPI* plugin : m_appPlugins) {
        plugin->Stop();
        plugin->Release();
    }
    m_appPlugins.clear();
    m_dragFlags.clear();

    // Every element gives its device object back before the plug-in that owns it goes.
    GetGroupManager()->DetachAllDevices();
    // The registry, the slots, the observers and the file map all let go of plug-in objects before
    // Release below may destroy them.
    CDeviceManagerPluginRegistry* registry = GetDeviceManagerPluginRegistry();
    registry->SetEncodeDeviceManager(nullptr);
    registry->SetDecodeDeviceManager(nullptr);
    registry->SetCascadingServerManager(nullptr);
    registry->SetPluginObjects(std::vector<IPluginCameraObserver*>());
    m_encodeManager = nullptr;
    m_decodeManager = nullptr;
    m_cascadingManager = nullptr;
    m_cameraObservers.clear();
    m_files.clear();
    for (IClientManagerPluginAPI* plugin : m_managerPlugins) {
        plugin->Stop();
        plugin->Release();
    }
    m_managerPlugins.clear();

    // The delegates go last, in reverse order of creation, since the plug-ins were given these
    // pointers and may use them until they are released.
    delete m_alarmCenter;
    m_alarmCenter = nullptr;
    delete m_viewManager;
    m_viewManager = nullptr;
    delete m_storageServerManager;
    m_storageServerManager = nullptr;
    delete m_importGroup;
    m_importGroup = nullptr;
    delete m_groupManager;
    m_groupManager = nullptr;
    delete m_localDataManager;
    m_localDataManager = nullptr;
    delete m_systemManager;
    m_systemManager = nullptr;
}

void CPluginManager::GetAppPlugins(std::vector<IClientAppPluginAPI*>& plugins, std::vector<int>& dragFlags) const
{
    // Two parallel copies: the same index means the same plug-in. The pointers are borrowed and
    // must not be used after OnUnload.
    plugins = m_appPlugins;
    dragFlags = m_dragFlags;
}

void CPluginManager::GetManagerPlugins(std::vector<IClientManagerPluginAPI*>& plugins) const
{
    plugins = m_managerPlugins;
}

IClientAppPluginAPI* CPluginManager::FindAppPlugin(const std::string& id) const
{
    // Searched in load order, so the first plug-in wins if two share an id; one that was left out
    // gives null.
    for (IClientAppPluginAPI* plugin : m_appPlugins) {
        if (plugin->GetPluginID() == id)
            return plugin;
    }
    return nullptr;
}

IClientManagerPluginAPI* CPluginManager::FindManagerPlugin(const std::string& id) const
{
    for (IClientManagerPluginAPI* plugin : m_managerPlugins) {
        if (plugin->GetPluginID() == id)
            return plugin;
    }
    return nullptr;
}

void CPluginManager::GetManagerPluginFileList(std::vector<std::string>& files) const
{
    // Application plug-ins' files are listed too, since LoadAppPlugins adds them to the same map.
    files.clear();
    for (const auto& entry : m_files)
        files.push_back(entry.first);
}

// Replaces the caller's map rather than adding to it; the callback set in OnLoad answers through
// here.
void CPluginManager::GetManagerPluginFileMap(ManagerPluginFileMap& files) const { files = m_files; }

} // namespace orka6300
