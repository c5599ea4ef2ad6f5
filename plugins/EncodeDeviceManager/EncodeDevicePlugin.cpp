#include "EncodeDevicePlugin.h"

#include <cstring>
#include <utility>

#include <QFile>
#include <QMetaObject>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "EncodeDeviceManager.h"
#include "EncodeDevicePage.h"
#include "EncodeDeviceStore.h"
#include "logical/Common/SecretStore.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Delegate/ServerInterfaces.h"
#include "zut/zut.h"

namespace orka6300 {
namespace EncodeDevice {

namespace {

const char kPluginID[] = "EncodeDeviceManager";
const char kFileName[] = "EncodeDevice";
const char kLogger[] = "EncodeDeviceManager";

std::string DatabasePath() { return Base::FileUtil::GetCurExeDirUtf8() + kFileName; }

// A store converted from the earlier version (or imported with one) waits
// under "maintain/" with a ".pending" mark until the plug-in's next start.
std::string WaitingPath() { return Base::FileUtil::GetCurExeDirUtf8() + "maintain/" + kFileName; }

// The reference copy a missing store is made from.
std::string ReferencePath() { return Base::FileUtil::GetCurExeDirUtf8() + "maintain/" + kFileName + ".benchmark"; }

} // namespace

bool CDatabaseFiles::IsStoreFile(const QString& path, std::string& why)
{
    // The passwords are the import's to try, with the key that will be live.
    return CDeviceStore(path.toStdString()).Check(why);
}

// Replaces the store by an exported copy; the copy must be a store of this plug-in.
bool CDatabaseFiles::ImportFile(const QString& path)
{
    std::string error;
    if (!IsStoreFile(path, error))
        return false;
    const std::string target = DatabasePath();
    // Owner-only like every store with sealed secrets; put over the live store
    // only once whole, so a stop or a refusing volume leaves one whole store.
    if (ZUT_CopyFile(QFile::encodeName(path).constData(), target.c_str(), 0, 0600 | ZUT_MODE_EXACT) != 0) {
        ORKA_LOG_ERROR(kLogger, "Cannot write the device store %s: %s", target.c_str(),
                       std::strerror(ZUT_GetLastError()));
        return false;
    }
    return true;
}

void CDatabaseFiles::GetFileNames(std::vector<std::string>& names)
{
    names.clear();
    names.push_back(kFileName);
}

CEncodeDevicePlugin::CEncodeDevicePlugin() = default;

CEncodeDevicePlugin::~CEncodeDevicePlugin() = default;

std::string CEncodeDevicePlugin::GetPluginID() { return kPluginID; }

void CEncodeDevicePlugin::SetAlarmCenter(IAlarmCenter*) {}
void CEncodeDevicePlugin::SetSystemManager(ISystemManager* systemManager) { m_systemManager = systemManager; }
void CEncodeDevicePlugin::SetLocalDataManager(ILocalDataManager*) {}
void CEncodeDevicePlugin::SetImportGroup(IImportGroup* importGroup) { m_importGroup = importGroup; }

bool CEncodeDevicePlugin::Prepare()
{
    const QString waiting = QString::fromStdString(WaitingPath());
    if (QFile::exists(waiting + ".pending")) {
        // A waiting store that cannot be read stays waiting; the live one is kept.
        // Taken, it goes: it holds the devices' passwords as the earlier
        // version kept them, which the live store seals.
        if (m_files.ImportFile(waiting)) {
            QFile::remove(waiting + ".pending");
            QFile::remove(waiting);
        } else
            ORKA_LOG_ERROR(kLogger, "Cannot take the waiting device store %s; the current one is kept",
                           WaitingPath().c_str());
    }
    // A fresh program folder starts with the empty reference copy.
    m_prepareError.clear();
    const CDeviceStore store(DatabasePath());
    StoreContents contents;
    if (!store.CreateFromReference(ReferencePath(), m_prepareError) || !store.Read(contents, true, m_prepareError)) {
        ORKA_LOG_ERROR(kLogger, "%s", m_prepareError.c_str());
        return false;
    }
    m_manager.reset(new CManager(kPluginID, std::move(contents.devices), std::move(contents.channels),
                                 std::move(contents.alarmInputs)));
    m_groupsImported = contents.groupsImported;
    // A device added from the client reports its channels at its first login.
    m_manager->SetElementsHook([store](std::vector<ChannelRow>& channels, std::vector<AlarmInputRow>& alarmInputs) {
        return static_cast<bool>(store.InsertElements(channels, alarmInputs));
    });
    // A refused write reaches the page that made it as its answer, naming this store.
    m_manager->SetLinkages(contents.linkages, [store](const std::vector<LinkageRow>& rows) {
        return WriteAnswer(store.SetLinkages(rows), store.Path());
    });
    // A channel's storage server, chosen in Record Schedule, is kept across restarts.
    m_manager->SetStorageServers(contents.storageServers, [store](int channelID, int storageServerID) {
        return WriteAnswer(store.SetStorageServer(channelID, storageServerID), store.Path());
    });
    // The names given to a channel's presets in the PTZ panel, as well.
    m_manager->SetPresetNames(std::move(contents.presetNames),
                              [store](int channelID, int preset, const std::string& name) {
                                  return WriteAnswer(store.SetPresetName(channelID, preset, name), store.Path());
                              });
    // Arming and disarming are kept across logins and restarts.
    m_manager->SetGuardHook(
        [store](int deviceID, bool armed) { return WriteAnswer(store.SetAutoGuard(deviceID, armed), store.Path()); });
    // Channel pictures go to the picture folder of the system settings.
    if (ISystemManager* system = m_systemManager)
        m_manager->SetPictureFolder([system] {
            ISystemConfig* config = system->GetSystemConfig();
            return config == nullptr ? std::string() : config->GetPictureSavedPath();
        });
    return true;
}

IBaseAbstractDeviceManager* CEncodeDevicePlugin::GetDeviceManager() { return m_manager.get(); }

void CEncodeDevicePlugin::Start()
{
    if (!m_manager)
        return;
    m_manager->LoginAll();
    m_manager->StartRelogin(std::chrono::seconds(10));
    // The manager is published only after every manager plug-in has started.
    if (!m_groupsImported)
        QMetaObject::invokeMethod(this, "ImportGroupsOnce", Qt::QueuedConnection);
}

void CEncodeDevicePlugin::ImportGroupsOnce()
{
    if (m_groupsImported || !m_manager || m_importGroup == nullptr)
        return;
    m_groupsImported = true;
    // A device the store refused is imported again at the next start (an
    // import finds the group and the cameras it made before).
    bool stored = true;
    for (int deviceID : m_manager->GetDeviceIDs()) {
        const WriteAnswer imported = m_importGroup->ImportGroup(deviceID, kPluginID, Device::EncodeDevice, false);
        if (imported.Code() == 0 && !imported.Stored()) {
            stored = false;
            ORKA_LOG_WARN(kLogger,
                          "Device %d was not imported as a group, the store refused it (%s): tried again at "
                          "the next start.",
                          deviceID, imported.Stored().Failure().message.c_str());
        }
    }
    if (!stored)
        return;
    // Refused: the import runs again at the next start.
    if (const StoreResult marked = CDeviceStore(DatabasePath()).MarkGroupsImported(); !marked)
        ORKA_LOG_WARN(kLogger,
                      "The devices' import as groups is not marked done (%s): it runs again at the next start.",
                      marked.Failure().message.c_str());
}

void CEncodeDevicePlugin::Stop()
{
    if (m_manager) {
        m_manager->StopRelogin();
        m_manager->StopPictures();
        m_manager->LogoutAll();
    }
}

IManagerResourcePage* CEncodeDevicePlugin::GetResourcePage()
{
    if (!m_manager)
        return nullptr;
    if (!m_page)
        m_page.reset(new CEncodeDevicePage(m_manager.get(), CDeviceStore(DatabasePath()), m_systemManager));
    return m_page.get();
}

void CEncodeDevicePlugin::Release()
{
    m_page.reset();
    m_manager.reset();
    m_importGroup = nullptr;
    m_systemManager = nullptr;
}

} // namespace EncodeDevice
} // namespace orka6300
