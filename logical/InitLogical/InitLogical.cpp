/*
 * Brings the logic layer up and down as one unit. A start runs from the device SDK and its local
 * configuration through the stream client and the service pointers to the managers, and ends by
 * handing four delegates to the preview and playback engines. A stop takes the engines down first,
 * then the delegates, the managers and the libraries. One flag joins the two: a start is refused
 * while it is set, and a stop while it is clear.
 */
#include "logical/InitLogical/InitLogical.h"

#include <cstring>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>
#include <boost/thread/mutex.hpp>
#include <sqlite3.h>

#include "Base/Log.h"
#include "PlaybackLogical/PlaybackLogical.h"
#include "PreviewLogical/PreviewLogical.h"
#include "VexNetSDK/VexNetSDK.h"
#include "client/StreamClient.h"
#include "logical/Alarm/AlarmCenter.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/CustomConfig.h"
#include "logical/Delegate/ServerDelegates.h"
#include "logical/Entity/GroupManager.h"
#include "logical/InitLogical/LogicalServices.h"
#include "logical/Local/LocalData.h"
#include "logical/Protocol/PSIACommSet.h"
#include "logical/Remote/SDKException.h"
#include "logical/Remote/SDKLocalKey.h"
#include "logical/Server/LogicalWorkThread.h"
#include "logical/Server/SMSManager.h"
#include "logical/Server/StorageServerManager.h"
#include "logical/View/ViewManager.h"

namespace orka6300 {

namespace {

const char kLogger[] = "jw";

// Set as the last step of a start, so an attempt that failed can be repeated. It has no lock and
// relies on both functions being called on one thread.
bool g_started = false;
// The delegates handed to the engines while the layer runs.
ISMSManager* g_smsManager = nullptr;
IStorageServerManager* g_storageServerManager = nullptr;
// Used by both engines, so it can be deleted only after both have been shut down.
ISystemManager* g_systemManager = nullptr;
ILocalDataManager* g_localDataManager = nullptr;

// Writes the local key derived from the "appkey" customisation item into the
// SDK's local configuration; without the item the configuration goes back as read.
void SetSdkLocalConfig()
{
    VEX_LOCAL_CONFIG config;
    std::memset(&config, 0, sizeof config);
    // The current configuration is read first because the whole structure is written back; only
    // byLocalKey may differ.
    VEX_GetSDKLocalConfig(&config);

    const CustomConfig* appKey = GetCustomConfigManager()->GetItem(CustomAppKey);
    if (appKey != nullptr && !appKey->GetValue().isEmpty()) {
        const QStringList parts = QString::fromUtf8(appKey->GetValue()).split(QLatin1Char(','));
        // One byte more than there are parts, and the extra zero is counted in the length passed
        // on. "1a,2b" gives 1a 2b 00 with length 3; a part that is not hexadecimal becomes 0, and
        // 1ff is cut to ff.
        std::vector<unsigned char> key(parts.size() + 1, 0);
        for (int i = 0; i < parts.size(); ++i)
            key[i] = static_cast<unsigned char>(parts[i].toInt(nullptr, 16) & 0xff);
        unsigned char block[kSdkLocalKeySize];
        std::memset(block, 0, sizeof block);
        DeriveSdkLocalKey(key.data(), static_cast<int>(key.size()), block, kSdkLocalKeySize);
        std::memcpy(config.byLocalKey, block, sizeof block);
    }
    VEX_SetSDKLocalConfig(&config);
}

template <class T>
void DeleteAndClear(T*& p)
{
    delete p;
    p = nullptr;
}

} // namespace

CSDKException* GetSDKException()
{
    static std::unique_ptr<CSDKException> instance;
    static boost::mutex mutex;
    if (!instance) {
        boost::mutex::scoped_lock lock(mutex);
        if (!instance)
            instance.reset(new CSDKException);
    }
    return instance.get();
}

bool InitLogical(INetworkDataHub* hub)
{
    if (g_started)
        return false;
    if (!VEX_Init())
        return false;
    SetSdkLocalConfig();

    // The stream client is the last thing that can stop the start: undo the SDK.
    if (InitStreamClientLib() == -1) {
        VEX_Cleanup();
        ORKA_LOG_ERROR(kLogger, "Initial stream clinet failed!");
        ORKA_LOG_ERROR(kLogger, "InitLogical Failed.");
        return false;
    }

    ORKA_LOG_INFO(kLogger, "sqlite3 lib version = %s", sqlite3_libversion());
    ORKA_LOG_INFO(kLogger, "sqlite3 lib version number = %d", sqlite3_libversion_number());
    // SQLite reports its compile-time setting here: 1 is serialized mode, 2 multi-thread mode, 0
    // no mutexes. The value is only logged; the start goes on whatever it is.
    ORKA_LOG_INFO(kLogger,
                  "The following information is very important: SQLITE_THREADSAFE = %d, if the value is not equal "
                  "to 1, the client will have disastrous consequences!",
                  sqlite3_threadsafe());

    // Comes before the worker thread and the managers, so the service pointers are in place when
    // these start. No result is checked from here on.
    InstallLogicalServices(hub);
    GetLogicalWorkThread()->Start();
    GetConfigManager()->Init();
    GetLocalDataHolder()->Init();
    GetGroupManager()->Load();
    GetViewManager()->Load();
    Base::CSingleton<CAlarmCenter>::Instance().InitCenter();
    GetSMSManager()->Load();
    GetStorageServerManager()->Load();
    GetSDKException()->RegisterCallBack();
    GetPSIACommSet().Register();

    g_smsManager = new CSMSManagerDeletage;
    g_storageServerManager = new CStorageServerManagerDeletage;
    g_systemManager = new CSystemManagerDelegate;
    g_localDataManager = new CLocalDataManagerDelegate;
    PreviewLogical::InitPreviewLogical(g_smsManager, g_systemManager, g_localDataManager);
    PlaybackLogical::InitPlaybackLogical(g_storageServerManager, g_systemManager);

    ORKA_LOG_INFO(kLogger, "finish InitLogical");
    g_started = true;
    return true;
}

bool UninitLogical()
{
    if (!g_started)
        return false;

    // The engines let go of the delegates before these go.
    PlaybackLogical::UninitPlaybackLogical();
    PreviewLogical::UninitPreviewLogical();
    DeleteAndClear(g_storageServerManager);
    DeleteAndClear(g_smsManager);
    DeleteAndClear(g_systemManager);
    DeleteAndClear(g_localDataManager);

    // Not a plain mirror of the start: the two server managers unload after the configuration. The
    // worker thread is stopped after all the managers, and the service pointers are withdrawn only
    // after that.
    GetPSIACommSet().Unregister();
    GetSDKException()->UnregisterCallBack();
    Base::CSingleton<CAlarmCenter>::Instance().UnInitCenter();
    GetViewManager()->Unload();
    GetGroupManager()->Unload();
    GetLocalDataHolder()->Uninit();
    GetConfigManager()->UnInit();
    GetSMSManager()->Unload();
    GetStorageServerManager()->Unload();
    GetLogicalWorkThread()->Stop();
    UninstallLogicalServices();

    FiniStreamClientLib();
    VEX_Cleanup();
    g_started = false;
    return true;
}

} // namespace orka6300
