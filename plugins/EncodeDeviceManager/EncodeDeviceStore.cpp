/*
 * Keeps devices, channels, alarm inputs, linkages, storage servers and preset names in an SQLite
 * file. Each operation makes its own CDatabase, which opens the file, turns the library's
 * exceptions into a kept StoreFailure and goes away with the scope, so calls share no connection.
 * Writes of several statements run through Transaction, and Answer logs a refusal and returns its
 * cause. Read with `seal` also brings an older file up to date, while the writes to the three
 * later tables create them when needed. IDs are given out as the highest plus one, so they can
 * come back after a deletion.
 */
#include "EncodeDeviceStore.h"

#include <cstring>
#include <sys/stat.h>

#include "Base/Log.h"
#include "Sqlite3DO/SQLite3Database.h"
#include "logical/Common/SecretStore.h"
#include "zut/zut.h"

namespace orka6300 {
namespace EncodeDevice {

namespace {

const char kLogger[] = "EncodeDeviceManager";

using Sqlite3DO::CSQLite3Params;
using Sqlite3DO::CSQLite3Recordset;

// Follows symbolic links, so a link to a regular file counts. A directory, a device node or a path
// that stat cannot reach answers false.
bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// One connection for one operation; nothing from SQLite leaves it as an
// exception, a failure is false with Failure() (the failing step's own error).
class CDatabase
{
public:
    // The constructor reports nothing itself: callers test IsOpen() before the first statement,
    // and when that is false the reason is already in Error().
    explicit CDatabase(const std::string& path)
    {
        // Opening would create a missing file: a store that is not there stays so.
        if (!IsRegularFile(path)) {
            m_failure = StoreFailure{kNotTheLibrary, 0, "no such file"};
            return;
        }
        // The result is dropped because IsOpen() tells it. Guard is here for its catch, which
        // keeps the reason of a failed open.
        Guard([&] {
            m_db.Open(path);
            return true;
        });
    }
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    bool IsOpen() const { return m_db.IsOpen(); }
    const std::string& Error() const { return m_failure.message; }
    StoreResult Refused() const { return StoreResult::Refused(m_failure); }

    // Runs the statement with its values and calls `row` for every result
    // row; false (with Error()) on an error.
    template <class Row>
    bool Query(const char* sql, const CSQLite3Params& values, Row row)
    {
        // The rows are walked inside the guard too, so an exception while stepping or inside `row`
        // is caught in the same way as one from the statement itself.
        return Guard([&] {
            CSQLite3Recordset rows;
            m_db.ExecQuery(sql, rows, values);
            for (; !rows.IsEOF(); rows.MoveNext())
                row(rows);
            // The loop ends both at the last row and at a row that could not be read. Failed()
            // tells the two apart, and LastError() then stores the cause and makes the result
            // false. Rows already handed to `row` stay with the caller, who has to drop them.
            return !rows.Failed() || LastError();
        });
    }

    bool Exec(const char* sql, const CSQLite3Params& values = {})
    {
        return Guard([&] { return m_db.ExecDML(sql, values); });
    }

    // Runs `work` in one write transaction; rolled back when it fails (the
    // connection would commit what is open when it closes). The begin and the
    // commit run as statements, so a refusal of theirs keeps its own error.
    template <class Work>
    bool Transaction(Work work)
    {
        // IMMEDIATE takes the write lock at once, so no other connection can write between a
        // SELECT MAX(ID) in `work` and the INSERT that uses it. When the lock is refused, `work`
        // is not run and there is nothing to roll back.
        if (!Exec("BEGIN IMMEDIATE"))
            return false;
        // COMMIT can be refused as well, for instance while another connection still reads, and
        // then leaves the transaction open for the rollback below.
        if (work() && Exec("COMMIT"))
            return true;
        // SQLite ends the transaction by itself on some errors, such as a full disk, and a second
        // rollback would then be an error. The call bypasses Exec, so m_failure is not replaced by
        // a later success or failure of Exec.
        if (m_db.InTransaction())
            m_db.RollbackTransaction();
        return false;
    }

private:
    // Runs `work` and passes its answer on. A CSQLite3Error becomes false with its code, system
    // error and text in m_failure; other exception types, such as std::bad_alloc, pass through.
    template <class Work>
    bool Guard(Work work)
    {
        try {
            return work();
        } catch (const Sqlite3DO::CSQlite3Error& e) {
            m_failure = StoreFailure{e.GetErrorCode(), e.GetSystemErrno(), e.what()};
            // A write to a file opened to be read only: the system's reason is the open's.
            if (e.IsReadOnlyFile() && m_failure.systemErrno == 0)
                m_failure.systemErrno = m_db.ReadOnlyErrno();
            return false;
        }
    }

    // Keeps the connection's last error (a row that could not be read); always false.
    bool LastError()
    {
        // Reset first because the call below fills in the code and the message alone; a
        // systemErrno from an earlier failure would otherwise stay beside them.
        m_failure = StoreFailure();
        m_db.GetLastError(m_failure.code, m_failure.message);
        return false;
    }

    Sqlite3DO::CSQLite3Database m_db;
    // Holds the latest failure and is not cleared by a later success, so it has a meaning just
    // after a step that answered false.
    StoreFailure m_failure;
};

// One row per owner and kind. The primary key is what lets INSERT OR REPLACE in SetLinkages
// overwrite the earlier record instead of adding a second one. DeleteDevice shows the owners: 1 is
// a channel, 2 an alarm input, 3 a device.
const char kLinkageTable[] =
    "CREATE TABLE IF NOT EXISTS Linkage (Owner INTEGER NOT NULL, OwnerID INTEGER NOT NULL, Kind INTEGER NOT NULL, "
    "AudioWarning INTEGER NOT NULL DEFAULT 0, EmailLinkage INTEGER NOT NULL DEFAULT 0, "
    "EMapAlarm INTEGER NOT NULL DEFAULT 0, AlarmAutoPreview INTEGER NOT NULL DEFAULT 0, "
    "WarningOnMonitor INTEGER NOT NULL DEFAULT 0, LinkCameraID INTEGER NOT NULL DEFAULT -1, "
    "PRIMARY KEY (Owner, OwnerID, Kind))";

// Made at the first write in a store from before channels kept their storage server.
const char kStorageServerTable[] = "CREATE TABLE IF NOT EXISTS ChannelStorageServer (ChannelID INTEGER PRIMARY KEY, "
                                   "StorageServerID INTEGER NOT NULL)";

// Made at the first write in a store from before channels kept their preset names.
const char kPresetNameTable[] = "CREATE TABLE IF NOT EXISTS ChannelPresetName (ChannelID INTEGER NOT NULL, "
                                "Preset INTEGER NOT NULL, Name TEXT NOT NULL, PRIMARY KEY (ChannelID, Preset))";

// Whether the store has the table.
bool HasTable(CDatabase& db, const char* table)
{
    // Stays false when the query fails as well, so a caller cannot tell a missing table from an
    // unreadable one by this answer.
    bool has = false;
    db.Query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", {std::string(table)},
             [&](const CSQLite3Recordset&) { has = true; });
    return has;
}

// Returns false every time, so a caller can fill in the error and leave in one statement. "Cannot
// read X" with the reason "no such file" gives "Cannot read X: no such file"; an empty reason
// leaves out the colon.
bool Fail(std::string& error, const std::string& what, const std::string& reason)
{
    error = what + (reason.empty() ? std::string() : ": " + reason);
    return false;
}

// A refusal that is no store's (a password that cannot be sealed).
StoreResult NotStored(const char* why) { return StoreResult::Refused(StoreFailure{kNotTheLibrary, 0, why}); }

// The answer of a write on db, logged when refused.
StoreResult Answer(bool ok, const CDatabase& db, const std::string& what)
{
    // Callers build `ok` as db.IsOpen() && work, so a false one has its cause in db, whether the
    // open or a statement failed.
    if (ok)
        return StoreResult();
    ORKA_LOG_ERROR(kLogger, "%s: %s", what.c_str(), db.Error().c_str());
    return db.Refused();
}

} // namespace

bool CDeviceStore::CreateFromReference(const std::string& reference, std::string& error) const
{
    struct stat info;
    // lstat looks at the entry itself, so even a link that points nowhere counts as a store that
    // is there and is not replaced by the reference copy.
    if (::lstat(m_path.c_str(), &info) == 0)
        return true;
    // Tested before the copy so that the message names both missing files.
    if (!IsRegularFile(reference))
        return Fail(error, "The device store " + m_path + " is missing and so is its reference copy " + reference,
                    std::string());
    // Owner-only like every store with sealed secrets; put in place only once
    // whole, so a stop or a refusing volume leaves no half store.
    if (ZUT_CopyFile(reference.c_str(), m_path.c_str(), 0, 0600 | ZUT_MODE_EXACT) != 0)
        return Fail(error, "Cannot make the device store " + m_path + " from " + reference,
                    std::strerror(ZUT_GetLastError()));
    ORKA_LOG_INFO(kLogger, "Made the device store %s from its reference copy", m_path.c_str());
    return true;
}

// Goes through the same queries as a full read and throws the rows away. The first false keeps
// Read from adding the column or the table and from sealing, the second makes it return before the
// first password is unsealed.
bool CDeviceStore::Check(std::string& error) const
{
    StoreContents contents;
    return Read(contents, false, false, error);
}

// Works in a fixed order: look at what the file has, upgrade it when `seal` is set, load the rows,
// then unseal the passwords. The column and the table must be settled first, because the later
// SELECTs are chosen by them.
bool CDeviceStore::Read(StoreContents& contents, bool seal, bool openPasswords, std::string& error) const
{
    // Emptied at once, so the caller finds no rows of an earlier read when the store cannot be
    // opened.
    contents = StoreContents();
    const std::string what = "Cannot read the device store " + m_path;
    CDatabase db(m_path);
    if (!db.IsOpen())
        return Fail(error, what, db.Error());
    // A store made before devices kept their guard state gains it here, armed
    // as they all were; one only read answers armed.
    bool hasGuard = false;
    db.Query("SELECT 1 FROM pragma_table_info('Device') WHERE name = 'AutoGuard'", {},
             [&](const CSQLite3Recordset&) { hasGuard = true; });
    // Without `seal` the file is left alone and hasGuard stays false, which makes the SELECT below
    // put a literal 1 in the column's place.
    if (!hasGuard && seal) {
        if (!db.Exec("ALTER TABLE Device ADD COLUMN AutoGuard INTEGER NOT NULL DEFAULT 1"))
            return Fail(error, what, db.Error());
        hasGuard = true;
    }
    // A store made before linkage records were kept gains their table here.
    bool hasLinkage = false;
    db.Query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Linkage'", {},
             [&](const CSQLite3Recordset&) { hasLinkage = true; });
    if (!hasLinkage && seal) {
        if (!db.Exec(kLinkageTable))
            return Fail(error, what, db.Error());
        hasLinkage = true;
    }
    // These two tables are not created here, even with `seal`: a missing one simply leaves its
    // list empty, and SetStorageServer, SetPresetName or DeleteDevice makes it.
    const bool hasStorageServers = HasTable(db, "ChannelStorageServer");
    const bool hasPresetNames = HasTable(db, "ChannelPresetName");
    // The callback below reads the columns by position, 0 for ID up to 8 for AutoGuard or the
    // literal 1. A column added in the middle would shift every later index.
    const std::string devices = std::string("SELECT ID, Name, LoginMode, Address, Port, UserName, Password, "
                                            "ResolveID, ") +
                                (hasGuard ? "AutoGuard" : "1") + " FROM Device ORDER BY ID";
    // Room for every row at once: a vector grown row by row moves its rows
    // again and again into memory touched for the first time.
    const auto reserve = [&db](const char* table, auto& rows) {
        // The table name is joined into the text because SQL cannot bind a name as a parameter. It
        // comes from literals in this method and must not come from outside.
        return db.Query((std::string("SELECT COUNT(*) FROM ") + table).c_str(), {},
                        [&rows](const CSQLite3Recordset& s) { rows.reserve(std::size_t(s.GetIntField(0))); });
    };
    // The password as stored until it is unsealed below.
    bool ok = reserve("Device", contents.devices) && reserve("Channel", contents.channels) &&
              db.Query(devices.c_str(), {}, [&](const CSQLite3Recordset& s) {
                  DeviceRow row;
                  row.id = s.GetIntField(0);
                  row.name = s.GetStringField(1);
                  row.loginInfo.loginMode = s.GetIntField(2);
                  row.loginInfo.address = s.GetStringField(3);
                  row.loginInfo.port = static_cast<std::uint16_t>(s.GetIntField(4));
                  row.loginInfo.userName = s.GetStringField(5);
                  row.loginInfo.password = s.GetStringField(6);
                  row.loginInfo.resolveID = s.GetStringField(7);
                  row.autoGuard = s.GetIntField(8) != 0;
                  contents.devices.push_back(std::move(row));
              });
    // Each further query is tied to `ok`, so the first failure skips the rest and db.Error() still
    // belongs to it.
    ok = ok && db.Query("SELECT ID, DeviceID, ChannelNo, Name FROM Channel ORDER BY DeviceID, ChannelNo", {},
                        [&](const CSQLite3Recordset& s) {
                            contents.channels.push_back(
                                ChannelRow{s.GetIntField(0), s.GetIntField(1), s.GetIntField(2), s.GetStringField(3)});
                        });
    ok = ok && db.Query("SELECT ID, DeviceID, AlarmInputNo, Name FROM AlarmInput ORDER BY DeviceID, AlarmInputNo", {},
                        [&](const CSQLite3Recordset& s) {
                            contents.alarmInputs.push_back(AlarmInputRow{s.GetIntField(0), s.GetIntField(1),
                                                                         s.GetIntField(2), s.GetStringField(3)});
                        });
    if (hasLinkage)
        ok = ok && db.Query("SELECT Owner, OwnerID, Kind, AudioWarning, EmailLinkage, EMapAlarm, AlarmAutoPreview, "
                            "WarningOnMonitor, LinkCameraID FROM Linkage ORDER BY Owner, OwnerID, Kind",
                            {}, [&](const CSQLite3Recordset& s) {
                                LinkageRow row;
                                // The number goes back to the enum unchecked, as the counterpart
                                // of int(row.owner) in SetLinkages.
                                row.owner = LinkageOwner(s.GetIntField(0));
                                row.ownerID = s.GetIntField(1);
                                row.kind = s.GetIntField(2);
                                row.flags = ClientLinkageFlags(s.GetIntField(3) != 0, s.GetIntField(4) != 0,
                                                               s.GetIntField(5) != 0, s.GetIntField(6) != 0,
                                                               s.GetIntField(7) != 0, s.GetIntField(8));
                                contents.linkages.push_back(row);
                            });
    if (hasStorageServers)
        ok = ok && db.Query("SELECT ChannelID, StorageServerID FROM ChannelStorageServer ORDER BY ChannelID", {},
                            [&](const CSQLite3Recordset& s) {
                                contents.storageServers.push_back(StorageServerRow{s.GetIntField(0), s.GetIntField(1)});
                            });
    if (hasPresetNames)
        ok = ok && db.Query("SELECT ChannelID, Preset, Name FROM ChannelPresetName ORDER BY ChannelID, Preset", {},
                            [&](const CSQLite3Recordset& s) {
                                contents.presetNames.push_back(
                                    PresetNameRow{s.GetIntField(0), s.GetIntField(1), s.GetStringField(2)});
                            });
    // Just the value "0" makes this false. Without a GroupsImported row the callback does not run
    // and the default of StoreContents, true, stands.
    ok = ok && db.Query("SELECT Value FROM Setting WHERE Name = 'GroupsImported'", {},
                        [&](const CSQLite3Recordset& s) { contents.groupsImported = s.GetStringField(0) != "0"; });
    // A partial read is not handed out: one failing table drops the rows of all of them.
    if (!ok) {
        contents = StoreContents();
        return Fail(error, what, db.Error());
    }

    // The passwords are still in their stored form at this point, and a caller that stops here
    // gets them that way.
    if (!openPasswords)
        return true;
    // All passwords still in the earlier form are sealed in one transaction
    // (one disk sync), begun only when there is one.
    bool sealing = false;
    for (DeviceRow& device : contents.devices) {
        // `stored` keeps the form in the file for the IsSealed test below. The clear() after the
        // move is needed because a moved-from string has no defined content.
        const std::string stored = std::move(device.loginInfo.password);
        device.loginInfo.password.clear();
        // A password that cannot be unsealed does not fail the read: its device stays in the list
        // with an empty password, and the stored value is not touched.
        if (!SecretStore::Unseal(stored, device.loginInfo.password)) {
            device.loginInfo.password.clear();
            ORKA_LOG_WARN(kLogger, "The password of device %d cannot be read", device.id);
            continue;
        }
        std::string sealed;
        // The row is left as stored when this read may not write, when it is sealed already or
        // when sealing fails. The clear password stays in memory in each of these cases.
        if (!seal || SecretStore::IsSealed(stored) || !SecretStore::Seal(device.loginInfo.password, sealed))
            continue;
        // With ten devices of which three have the earlier form, the first of the three begins the
        // transaction and the other two join it; with none, the file is not written.
        if (!sealing)
            sealing = db.Exec("BEGIN");
        db.Exec("UPDATE Device SET Password = ?1 WHERE ID = ?2", {sealed, device.id});
    }
    // A refused commit does not fail the read, as the passwords are already open in memory. The
    // next read with `seal` finds the earlier form and tries again.
    if (sealing && !db.Exec("COMMIT")) {
        ORKA_LOG_WARN(kLogger, "The device passwords could not be sealed; they stay in their earlier form");
        db.Exec("ROLLBACK");
    }
    return true;
}

// A single statement is atomic by itself, so it runs without Transaction. It needs the AutoGuard
// column, which Read adds to an older store when called with `seal`; before that SQLite refuses
// the statement.
StoreResult CDeviceStore::SetAutoGuard(int deviceID, bool armed) const
{
    CDatabase db(m_path);
    const bool ok = db.IsOpen() && db.Exec("UPDATE Device SET AutoGuard = ?1 WHERE ID = ?2", {armed ? 1 : 0, deviceID});
    return Answer(ok, db, "Cannot keep the guard state of device " + std::to_string(deviceID) + " in " + m_path);
}

StoreResult CDeviceStore::InsertDevice(DeviceRow& row) const
{
    // Sealed before the file is opened, so a password that cannot be sealed costs no lock and
    // leaves the store unchanged.
    std::string sealed;
    if (!SecretStore::Seal(row.loginInfo.password, sealed))
        return NotStored("the device password cannot be sealed");
    CDatabase db(m_path);
    int id = -1;
    const bool ok = db.IsOpen() && db.Transaction([&] {
        // With the IDs 1, 2 and 5 the new one is 6; COALESCE turns the NULL of an empty table into
        // 0, which gives 1. Once device 5 is deleted the next ID is 3.
        return db.Query("SELECT COALESCE(MAX(ID), 0) + 1 FROM Device", {},
                        [&](const CSQLite3Recordset& s) { id = s.GetIntField(0); }) &&
               db.Exec("INSERT INTO Device (ID, Name, LoginMode, Address, Port, UserName, Password, ResolveID) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                       {id, row.name, row.loginInfo.loginMode, row.loginInfo.address, int(row.loginInfo.port),
                        row.loginInfo.userName, sealed, row.loginInfo.resolveID});
    });
    const StoreResult answer = Answer(ok, db, "Cannot store the device in " + m_path);
    // The caller's row gets its ID after the commit and keeps the old one on a refusal.
    if (answer)
        row.id = id;
    return answer;
}

// Without `withPassword` the password in `row` is ignored and the stored one stays. With it, both
// updates share one transaction, so a new login is not kept beside an old password.
StoreResult CDeviceStore::UpdateDevice(const DeviceRow& row, bool withPassword) const
{
    std::string sealed;
    if (withPassword && !SecretStore::Seal(row.loginInfo.password, sealed))
        return NotStored("the device password cannot be sealed");
    CDatabase db(m_path);
    const bool ok = db.IsOpen() && db.Transaction([&] {
        // The order fixes the parameter numbers: the ID comes first as ?1 although it stands last
        // in the statement.
        const CSQLite3Params values = {row.id,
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
    return Answer(ok, db, "Cannot store the device in " + m_path);
}

StoreResult CDeviceStore::DeleteDevice(int deviceID) const
{
    CDatabase db(m_path);
    const bool ok = db.IsOpen() && db.Transaction([&] {
        // The three tables are made first because a DELETE on a missing table is an error. The
        // rows that hang on channels and alarm inputs go before those, since their subqueries find
        // them through Channel and AlarmInput. Anything left behind would attach itself to a new
        // device or channel given the same ID.
        return db.Exec(kLinkageTable) && db.Exec(kStorageServerTable) && db.Exec(kPresetNameTable) &&
               db.Exec("DELETE FROM ChannelStorageServer WHERE ChannelID IN (SELECT ID FROM Channel WHERE "
                       "DeviceID = ?1)",
                       {deviceID}) &&
               db.Exec("DELETE FROM ChannelPresetName WHERE ChannelID IN (SELECT ID FROM Channel WHERE DeviceID = ?1)",
                       {deviceID}) &&
               db.Exec("DELETE FROM Linkage WHERE (Owner = 3 AND OwnerID = ?1) OR "
                       "(Owner = 1 AND OwnerID IN (SELECT ID FROM Channel WHERE DeviceID = ?1)) OR "
                       "(Owner = 2 AND OwnerID IN (SELECT ID FROM AlarmInput WHERE DeviceID = ?1))",
                       {deviceID}) &&
               db.Exec("DELETE FROM Channel WHERE DeviceID = ?1", {deviceID}) &&
               db.Exec("DELETE FROM AlarmInput WHERE DeviceID = ?1", {deviceID}) &&
               db.Exec("DELETE FROM Device WHERE ID = ?1", {deviceID});
    });
    return Answer(ok, db, "Cannot remove the device from " + m_path);
}

StoreResult CDeviceStore::InsertElements(std::vector<ChannelRow>& channels,
                                         std::vector<AlarmInputRow>& alarmInputs) const
{
    CDatabase db(m_path);
    const bool ok = db.IsOpen() && db.Transaction([&] {
        int channelID = 0;
        int inputID = 0;
        // One row brings both highest IDs, with 0 for an empty table. The write transaction keeps
        // them valid until the inserts are done.
        if (!db.Query(
                "SELECT (SELECT COALESCE(MAX(ID), 0) FROM Channel), (SELECT COALESCE(MAX(ID), 0) FROM AlarmInput)", {},
                [&](const CSQLite3Recordset& s) {
                    channelID = s.GetIntField(0);
                    inputID = s.GetIntField(1);
                }))
            return false;
        // If the highest channel ID is 16, two new channels become 17 and 18; alarm inputs count
        // separately. The IDs are set before the inserts, so after a refusal the rows carry
        // numbers that were not stored, and the caller must look at the answer first.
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
    return Answer(ok, db, "Cannot store the channels in " + m_path);
}

// Replaces the records with the same owner, owner ID and kind; records not named in `rows` stay as
// they are.
StoreResult CDeviceStore::SetLinkages(const std::vector<LinkageRow>& rows) const
{
    CDatabase db(m_path);
    const bool ok = db.IsOpen() && db.Transaction([&] {
        if (!db.Exec(kLinkageTable))
            return false;
        for (const LinkageRow& row : rows) {
            const ClientLinkageFlags& f = row.flags;
            if (!db.Exec("INSERT OR REPLACE INTO Linkage (Owner, OwnerID, Kind, AudioWarning, EmailLinkage, "
                         "EMapAlarm, AlarmAutoPreview, WarningOnMonitor, LinkCameraID) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                         {int(row.owner), row.ownerID, row.kind, f.AudioWarning ? 1 : 0, f.EmailLinkage ? 1 : 0,
                          f.EMapAlarm ? 1 : 0, f.AlarmAutoPreview ? 1 : 0, f.WarningOnMonitor ? 1 : 0,
                          int(f.LinkCameraID)}))
                return false;
        }
        return true;
    });
    return Answer(ok, db, "Cannot store the linkage in " + m_path);
}

StoreResult CDeviceStore::SetStorageServer(int channelID, int storageServerID) const
{
    CDatabase db(m_path);
    const bool ok = db.IsOpen() && db.Transaction([&] {
        if (!db.Exec(kStorageServerTable))
            return false;
        // No server is kept as no row, so Read lists just the channels that have one. Removing a
        // row that does not exist is no error.
        if (storageServerID == -1)
            return db.Exec("DELETE FROM ChannelStorageServer WHERE ChannelID = ?1", {channelID});
        return db.Exec("INSERT OR REPLACE INTO ChannelStorageServer (ChannelID, StorageServerID) VALUES (?1, ?2)",
                       {channelID, storageServerID});
    });
    return Answer(ok, db, "Cannot keep the storage server of channel " + std::to_string(channelID) + " in " + m_path);
}

StoreResult CDeviceStore::SetPresetName(int channelID, int preset, const std::string& name) const
{
    CDatabase db(m_path);
    const bool ok = db.IsOpen() && db.Transaction([&] {
        if (!db.Exec(kPresetNameTable))
            return false;
        // An empty name deletes the row, which keeps Read from returning presets without a name.
        if (name.empty())
            return db.Exec("DELETE FROM ChannelPresetName WHERE ChannelID = ?1 AND Preset = ?2", {channelID, preset});
        return db.Exec("INSERT OR REPLACE INTO ChannelPresetName (ChannelID, Preset, Name) VALUES (?1, ?2, ?3)",
                       {channelID, preset, name});
    });
    return Answer(ok, db,
                  "Cannot keep the name of preset " + std::to_string(preset) + " of channel " +
                      std::to_string(channelID) + " in " + m_path);
}

StoreResult CDeviceStore::MarkGroupsImported() const
{
    CDatabase db(m_path);
    // UPDATE does not add a missing row, and none is needed: Read takes a store without the row as
    // imported already.
    const bool ok = db.IsOpen() && db.Exec("UPDATE Setting SET Value = '1' WHERE Name = 'GroupsImported'");
    return Answer(ok, db, "Cannot update " + m_path);
}

} // namespace EncodeDevice
} // namespace orka6300
