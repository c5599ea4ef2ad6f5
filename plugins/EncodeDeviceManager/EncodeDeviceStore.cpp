#include "EncodeDeviceStore.h"

#include <cstdio>
#include <sys/stat.h>

#include <QFile>
#include <sqlite3.h>

#include "Base/Log.h"
#include "logical/Common/SecretStore.h"

namespace orka6300 {
namespace EncodeDevice {

namespace {

const char kLogger[] = "EncodeDeviceManager";

std::string ColumnText(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

// One bound value of a statement.
struct Value
{
    Value(int number) : isText(false), number(number) {}
    Value(const std::string& text) : isText(true), text(text) {}
    bool isText;
    int number = 0;
    std::string text;
};

class CDatabase
{
public:
    CDatabase(const std::string& path, bool writable)
    {
        const int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
            m_error = m_db != nullptr ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        // The relogin thread may store a device's channels while the page stores a change.
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~CDatabase() { sqlite3_close(m_db); }
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    bool IsOpen() const { return m_db != nullptr; }
    const std::string& Error() const { return m_error; }

    // Runs the statement with its values and calls `row` for every result
    // row; false (with Error()) on an error.
    template <class Row>
    bool Query(const char* sql, const std::vector<Value>& values, Row row)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            m_error = sqlite3_errmsg(m_db);
            return false;
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int index = static_cast<int>(i) + 1;
            if (values[i].isText)
                sqlite3_bind_text(statement, index, values[i].text.c_str(), static_cast<int>(values[i].text.size()),
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_int(statement, index, values[i].number);
        }
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            row(statement);
        if (rc != SQLITE_DONE)
            m_error = sqlite3_errmsg(m_db);
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE;
    }

    bool Exec(const char* sql, const std::vector<Value>& values = {})
    {
        return Query(sql, values, [](sqlite3_stmt*) {});
    }

    // Runs `work` in one write transaction; rolled back when it fails.
    template <class Work>
    bool Transaction(Work work)
    {
        if (!Exec("BEGIN IMMEDIATE"))
            return false;
        if (work() && Exec("COMMIT"))
            return true;
        const std::string error = m_error;
        Exec("ROLLBACK");
        m_error = error;
        return false;
    }

private:
    sqlite3* m_db = nullptr;
    std::string m_error;
};

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Fail(std::string& error, const std::string& what, const std::string& reason)
{
    error = what + (reason.empty() ? std::string() : ": " + reason);
    return false;
}

} // namespace

bool CDeviceStore::CreateFromReference(const std::string& reference, std::string& error) const
{
    struct stat info;
    if (::lstat(m_path.c_str(), &info) == 0)
        return true;
    if (!IsRegularFile(reference))
        return Fail(error, "The device store " + m_path + " is missing and so is its reference copy " + reference,
                    std::string());
    // Owner-only like every store with sealed secrets; renamed into place in
    // one step, so a stop at any point leaves no half store.
    const QString part = QString::fromStdString(m_path + ".part");
    QFile::remove(part);
    if (!QFile::copy(QString::fromStdString(reference), part) ||
        !QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner) ||
        std::rename(part.toStdString().c_str(), m_path.c_str()) != 0) {
        QFile::remove(part);
        return Fail(error, "Cannot make the device store " + m_path + " from " + reference, "the copy failed");
    }
    ORKA_LOG_INFO(kLogger, "Made the device store %s from its reference copy", m_path.c_str());
    return true;
}

bool CDeviceStore::Read(StoreContents& contents, bool seal, std::string& error) const
{
    contents = StoreContents();
    const std::string what = "Cannot read the device store " + m_path;
    if (!IsRegularFile(m_path))
        return Fail(error, what, "no such file");
    CDatabase db(m_path, seal);
    if (!db.IsOpen())
        return Fail(error, what, db.Error());
    // A store made before devices kept their guard state gains it here, armed
    // as they all were; one only read answers armed.
    bool hasGuard = false;
    db.Query("SELECT 1 FROM pragma_table_info('Device') WHERE name = 'AutoGuard'", {},
             [&](sqlite3_stmt*) { hasGuard = true; });
    if (!hasGuard && seal) {
        if (!db.Exec("ALTER TABLE Device ADD COLUMN AutoGuard INTEGER NOT NULL DEFAULT 1"))
            return Fail(error, what, db.Error());
        hasGuard = true;
    }
    const std::string devices = std::string("SELECT ID, Name, LoginMode, Address, Port, UserName, Password, "
                                            "ResolveID, ") +
                                (hasGuard ? "AutoGuard" : "1") + " FROM Device ORDER BY ID";
    std::vector<std::pair<int, std::string>> storedPasswords;
    bool ok = db.Query(devices.c_str(), {}, [&](sqlite3_stmt* s) {
                           DeviceRow row;
                           row.id = sqlite3_column_int(s, 0);
                           row.name = ColumnText(s, 1);
                           row.loginInfo.loginMode = sqlite3_column_int(s, 2);
                           row.loginInfo.address = ColumnText(s, 3);
                           row.loginInfo.port = static_cast<std::uint16_t>(sqlite3_column_int(s, 4));
                           row.loginInfo.userName = ColumnText(s, 5);
                           storedPasswords.emplace_back(row.id, ColumnText(s, 6));
                           row.loginInfo.resolveID = ColumnText(s, 7);
                           row.autoGuard = sqlite3_column_int(s, 8) != 0;
                           contents.devices.push_back(row);
                       });
    ok = ok && db.Query("SELECT ID, DeviceID, ChannelNo, Name FROM Channel ORDER BY DeviceID, ChannelNo", {},
                        [&](sqlite3_stmt* s) {
                            contents.channels.push_back(ChannelRow{sqlite3_column_int(s, 0), sqlite3_column_int(s, 1),
                                                                   sqlite3_column_int(s, 2), ColumnText(s, 3)});
                        });
    ok = ok && db.Query("SELECT ID, DeviceID, AlarmInputNo, Name FROM AlarmInput ORDER BY DeviceID, AlarmInputNo", {},
                        [&](sqlite3_stmt* s) {
                            contents.alarmInputs.push_back(AlarmInputRow{sqlite3_column_int(s, 0),
                                                                         sqlite3_column_int(s, 1),
                                                                         sqlite3_column_int(s, 2), ColumnText(s, 3)});
                        });
    ok = ok && db.Query("SELECT Value FROM Setting WHERE Name = 'GroupsImported'", {},
                        [&](sqlite3_stmt* s) { contents.groupsImported = ColumnText(s, 0) != "0"; });
    if (!ok) {
        contents = StoreContents();
        return Fail(error, what, db.Error());
    }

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
            sealing = db.Exec("BEGIN");
        db.Exec("UPDATE Device SET Password = ?1 WHERE ID = ?2", {sealed, storedPasswords[i].first});
    }
    if (sealing && !db.Exec("COMMIT")) {
        ORKA_LOG_WARN(kLogger, "The device passwords could not be sealed; they stay in their earlier form");
        db.Exec("ROLLBACK");
    }
    return true;
}

bool CDeviceStore::SetAutoGuard(int deviceID, bool armed, std::string& error) const
{
    CDatabase db(m_path, true);
    if (!db.IsOpen() || !db.Exec("UPDATE Device SET AutoGuard = ?1 WHERE ID = ?2", {armed ? 1 : 0, deviceID}))
        return Fail(error, "Cannot keep the guard state of device " + std::to_string(deviceID), db.Error());
    return true;
}

bool CDeviceStore::InsertDevice(DeviceRow& row, std::string& error) const
{
    std::string sealed;
    if (!SecretStore::Seal(row.loginInfo.password, sealed))
        return Fail(error, "Cannot seal the device password", std::string());
    CDatabase db(m_path, true);
    int id = -1;
    const bool ok = db.IsOpen() && db.Transaction([&] {
        return db.Query("SELECT COALESCE(MAX(ID), 0) + 1 FROM Device", {},
                        [&](sqlite3_stmt* s) { id = sqlite3_column_int(s, 0); }) &&
               db.Exec("INSERT INTO Device (ID, Name, LoginMode, Address, Port, UserName, Password, ResolveID) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                       {id, row.name, row.loginInfo.loginMode, row.loginInfo.address, int(row.loginInfo.port),
                        row.loginInfo.userName, sealed, row.loginInfo.resolveID});
    });
    if (!ok)
        return Fail(error, "Cannot store the device in " + m_path, db.Error());
    row.id = id;
    return true;
}

bool CDeviceStore::UpdateDevice(const DeviceRow& row, bool withPassword, std::string& error) const
{
    std::string sealed;
    if (withPassword && !SecretStore::Seal(row.loginInfo.password, sealed))
        return Fail(error, "Cannot seal the device password", std::string());
    CDatabase db(m_path, true);
    const bool ok = db.IsOpen() && db.Transaction([&] {
        const std::vector<Value> values = {row.id,
                                           row.name,
                                           row.loginInfo.loginMode,
                                           row.loginInfo.address,
                                           int(row.loginInfo.port),
                                           row.loginInfo.userName,
                                           row.loginInfo.resolveID};
        if (!db.Exec("UPDATE Device SET Name = ?2, LoginMode = ?3, Address = ?4, Port = ?5, UserName = ?6, "
                     "ResolveID = ?7 WHERE ID = ?1",
                     values))
            return false;
        return !withPassword || db.Exec("UPDATE Device SET Password = ?2 WHERE ID = ?1", {row.id, sealed});
    });
    return ok || Fail(error, "Cannot store the device in " + m_path, db.Error());
}

bool CDeviceStore::DeleteDevice(int deviceID, std::string& error) const
{
    CDatabase db(m_path, true);
    const bool ok = db.IsOpen() && db.Transaction([&] {
        return db.Exec("DELETE FROM Channel WHERE DeviceID = ?1", {deviceID}) &&
               db.Exec("DELETE FROM AlarmInput WHERE DeviceID = ?1", {deviceID}) &&
               db.Exec("DELETE FROM Device WHERE ID = ?1", {deviceID});
    });
    return ok || Fail(error, "Cannot remove the device from " + m_path, db.Error());
}

bool CDeviceStore::InsertElements(std::vector<ChannelRow>& channels, std::vector<AlarmInputRow>& alarmInputs,
                                  std::string& error) const
{
    CDatabase db(m_path, true);
    const bool ok = db.IsOpen() && db.Transaction([&] {
        int channelID = 0;
        int inputID = 0;
        if (!db.Query("SELECT (SELECT COALESCE(MAX(ID), 0) FROM Channel), (SELECT COALESCE(MAX(ID), 0) FROM AlarmInput)",
                      {}, [&](sqlite3_stmt* s) {
                          channelID = sqlite3_column_int(s, 0);
                          inputID = sqlite3_column_int(s, 1);
                      }))
            return false;
        for (ChannelRow& row : channels)
            row.id = ++channelID;
        for (AlarmInputRow& row : alarmInputs)
            row.id = ++inputID;
        for (const ChannelRow& row : channels)
            if (!db.Exec("INSERT INTO Channel (ID, DeviceID, ChannelNo, Name) VALUES (?1, ?2, ?3, ?4)",
                         {row.id, row.deviceID, row.channelNo, row.name}))
                return false;
        for (const AlarmInputRow& row : alarmInputs)
            if (!db.Exec("INSERT INTO AlarmInput (ID, DeviceID, AlarmInputNo, Name) VALUES (?1, ?2, ?3, ?4)",
                         {row.id, row.deviceID, row.number, row.name}))
                return false;
        return true;
    });
    return ok || Fail(error, "Cannot store the channels in " + m_path, db.Error());
}

bool CDeviceStore::MarkGroupsImported(std::string& error) const
{
    CDatabase db(m_path, true);
    const bool ok = db.IsOpen() && db.Exec("UPDATE Setting SET Value = '1' WHERE Name = 'GroupsImported'");
    return ok || Fail(error, "Cannot update " + m_path, db.Error());
}

} // namespace EncodeDevice
} // namespace orka6300
