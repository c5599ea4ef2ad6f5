#include "EncodeDevicePlugin.h"

#include <cstdio>

#include <QFile>
#include <QMetaObject>
#include <sqlite3.h>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "EncodeDeviceManager.h"
#include "EncodeDevicePage.h"
#include "logical/Common/SecretStore.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Delegate/GroupInterfaces.h"
#include "logical/Delegate/ServerInterfaces.h"

namespace orka6300 {
namespace EncodeDevice {

namespace {

const char kPluginID[] = "EncodeDeviceManager";
const char kFileName[] = "EncodeDevice";
const char kLogger[] = "EncodeDeviceManager";

std::string DatabasePath() { return Base::FileUtil::GetCurExeDirUtf8() + kFileName; }

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

class CDatabase
{
public:
    CDatabase(const std::string& path, bool writable)
    {
        const int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~CDatabase() { sqlite3_close(m_db); }
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    bool IsOpen() const { return m_db != nullptr; }

    // Runs the query and calls `row` for every result row; false on an error.
    template <class Row>
    bool Query(const char* sql, Row row)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            row(statement);
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE;
    }

    bool Exec(const char* sql, const std::string& text, int id)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_text(statement, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 2, id);
        const bool ok = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_finalize(statement);
        return ok;
    }

private:
    sqlite3* m_db = nullptr;
};

struct StoreContents
{
    std::vector<DeviceRow> devices;
    std::vector<ChannelRow> channels;
    std::vector<AlarmInputRow> alarmInputs;
    bool groupsImported = true;
};

// Reads the store; with `seal`, passwords still in the earlier Base64 form
// are sealed in place.
bool ReadStore(const std::string& path, StoreContents& contents, bool seal)
{
    CDatabase db(path, seal);
    if (!db.IsOpen())
        return false;
    std::vector<std::pair<int, std::string>> storedPasswords;
    bool ok = db.Query("SELECT ID, Name, LoginMode, Address, Port, UserName, Password, ResolveID "
                       "FROM Device ORDER BY ID",
                       [&](sqlite3_stmt* s) {
                           DeviceRow row;
                           row.id = sqlite3_column_int(s, 0);
                           row.name = ColumnText(s, 1);
                           row.loginInfo.loginMode = sqlite3_column_int(s, 2);
                           row.loginInfo.address = ColumnText(s, 3);
                           row.loginInfo.port = static_cast<std::uint16_t>(sqlite3_column_int(s, 4));
                           row.loginInfo.userName = ColumnText(s, 5);
                           storedPasswords.emplace_back(row.id, ColumnText(s, 6));
                           row.loginInfo.resolveID = ColumnText(s, 7);
                           contents.devices.push_back(row);
                       });
    ok = ok && db.Query("SELECT ID, DeviceID, ChannelNo, Name FROM Channel ORDER BY DeviceID, ChannelNo",
                        [&](sqlite3_stmt* s) {
                            contents.channels.push_back(ChannelRow{sqlite3_column_int(s, 0), sqlite3_column_int(s, 1),
                                                                   sqlite3_column_int(s, 2), ColumnText(s, 3)});
                        });
    ok = ok && db.Query("SELECT ID, DeviceID, AlarmInputNo, Name FROM AlarmInput ORDER BY DeviceID, AlarmInputNo",
                        [&](sqlite3_stmt* s) {
                            contents.alarmInputs.push_back(AlarmInputRow{sqlite3_column_int(s, 0),
                                                                         sqlite3_column_int(s, 1),
                                                                         sqlite3_column_int(s, 2), ColumnText(s, 3)});
                        });
    ok = ok && db.Query("SELECT Value FROM Setting WHERE Name = 'GroupsImported'",
                        [&](sqlite3_stmt* s) { contents.groupsImported = ColumnText(s, 0) != "0"; });
    if (!ok)
        return false;

    // All passwords still in the earlier form are sealed in one transaction
    // (one disk sync), begun only when there is one.
    bool sealing = false;
    for (std::size_t i = 0; i < contents.devices.size(); ++i) {
        const std::string& stored = storedPasswords[i].second;
        std::string clear;
        if (!SecretStore::Unseal(stored, clear)) {
            ORKA_LOG_WARN(kLogger, "The password of device %d cannot be read", storedPasswords[i].first);
            continue;
        }
        contents.devices[i].loginInfo.password = clear;
        std::string sealed;
        if (!seal || SecretStore::IsSealed(stored) || !SecretStore::Seal(clear, sealed))
            continue;
        if (!sealing)
            sealing = db.Query("BEGIN", [](sqlite3_stmt*) {});
        db.Exec("UPDATE Device SET Password = ?1 WHERE ID = ?2", sealed, storedPasswords[i].first);
    }
    if (sealing && !db.Query("COMMIT", [](sqlite3_stmt*) {})) {
        ORKA_LOG_WARN(kLogger, "The device passwords could not be sealed; they stay in their earlier form");
        db.Query("ROLLBACK", [](sqlite3_stmt*) {});
    }
    return true;
}

// A store converted from the earlier version (or imported with one) waits
// under "maintain/" with a ".pending" mark until the plug-in's next start.
std::string WaitingPath() { return Base::FileUtil::GetCurExeDirUtf8() + "maintain/" + kFileName; }

void MarkGroupsImported()
{
    CDatabase db(DatabasePath(), true);
    if (db.IsOpen())
        db.Query("UPDATE Setting SET Value = '1' WHERE Name = 'GroupsImported'", [](sqlite3_stmt*) {});
}

} // namespace

// Replaces the store by an exported copy; the copy must be a store of this plug-in.
bool CDatabaseFiles::ImportFile(const QString& path)
{
    StoreContents contents;
    if (!ReadStore(path.toStdString(), contents, false))
        return false;
    const std::string target = DatabasePath();
    const QString staged = QString::fromStdString(target) + ".import";
    QFile::remove(staged);
    // Owner-only like every store with sealed secrets; renamed over the live
    // store in one step, so a stop at any point leaves one whole store.
    if (!QFile::copy(path, staged) || !QFile::setPermissions(staged, QFile::ReadOwner | QFile::WriteOwner) ||
        ::rename(staged.toStdString().c_str(), target.c_str()) != 0) {
        QFile::remove(staged);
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
        if (m_files.ImportFile(waiting))
            QFile::remove(waiting + ".pending");
        else
            ORKA_LOG_ERROR(kLogger, "Cannot take the waiting device store %s; the current one is kept",
                           WaitingPath().c_str());
    }
    StoreContents contents;
    if (!ReadStore(DatabasePath(), contents, true)) {
        ORKA_LOG_ERROR(kLogger, "Cannot read the device store %s", DatabasePath().c_str());
        return false;
    }
    m_manager.reset(new CManager(kPluginID, contents.devices, contents.channels, contents.alarmInputs));
    m_groupsImported = contents.groupsImported;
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
    for (int deviceID : m_manager->GetDeviceIDs())
        m_importGroup->ImportGroup(deviceID, kPluginID, Device::EncodeDevice, false);
    MarkGroupsImported();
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
        m_page.reset(new CEncodeDevicePage(m_manager.get()));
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
