#pragma once

// Conversion of the earlier version's databases into the current ones, and
// the import of one database file into another of the same kind.
//
// Every operation returns its result; a failure leaves the reason in the
// same object's GetLastErrorMsg. All paths are UTF-8. A target (or working
// copy) must exist and carry the schema it is filled into; it is filled in
// one transaction, so a failure leaves it as it was.

#include <functional>
#include <string>
#include <vector>

namespace DatabaseUpdate {

class CUpdateBase
{
public:
    std::string GetLastErrorMsg() const { return m_error; }
    // The last failure was a file's content (damaged, no database, or not of
    // the kind asked for), not a failure to open, read or write it (the
    // disk, the volume, a right, a lock).
    bool IsLastErrorDamage() const { return m_damage; }

protected:
    bool Fail(const std::string& error, bool damage = false)
    {
        m_error = error;
        m_damage = damage;
        return false;
    }
    std::string m_error;
    bool m_damage = false;
};

// Brings an earlier "NetSys.db" of any version into the working copy, which
// is a copy of "maintain/NetSys.db.benchmark" (the newest earlier format).
class CNetSysUpdate : public CUpdateBase
{
public:
    bool ImportData(const std::string& oldFile, const std::string& workingCopy, int flags);
};

class CResourceSysUpdate : public CUpdateBase
{
public:
    bool ImportData(const std::string& oldFile, const std::string& workingCopy, int flags);
};

class CDBConversionToEntity : public CUpdateBase
{
public:
    bool FromNetSysToEntity(const std::string& netSys, const std::string& target);
};

class CDBConversionToSystem : public CUpdateBase
{
public:
    bool FromNetSysToSystem(const std::string& netSys, const std::string& target);
    // Replaces every user's stored password in the "System" database target
    // by what protect makes of it (the earlier version stored Base64 texts),
    // in one transaction; a false from protect changes nothing and fails.
    bool ProtectPasswords(const std::string& target,
                          const std::function<bool(const std::string& stored, std::string& replaced)>& protect);
};

class CDBConversionToLocal : public CUpdateBase
{
public:
    bool FromNetSysToLocal(const std::string& netSys, const std::string& target);
    // The logs of target name the users of system, converted from the same
    // earlier database; when CDBUpdate::SettleSuperUser will move those
    // users' IDs up behind current's super user, the logs' user IDs move
    // with them, so each log stays its user's.
    bool MoveLogUsers(const std::string& target, const std::string& system, const std::string& current);
};

// The encoding-device plug-in's store: devices and their channels from the
// earlier device table.
class CDBConversionToEncodeDevice : public CUpdateBase
{
public:
    bool FromNetSysToEncodeDevice(const std::string& netSys, const std::string& target);
};

// The other plug-ins' stores: the earlier tables are copied into the tables
// of the same name that the store's reference copy holds, over the shared
// columns.
class CDBConversionToDecodeDevice : public CUpdateBase
{
public:
    // fromNetSys: true when the copy is a NetSys copy, false for a ResourceSys copy.
    bool FromNetSysToDecodeDevice(const std::string& copy, const std::string& target, bool fromNetSys);
};

class CDBConversionToEmap : public CUpdateBase
{
public:
    bool FromNetSysToEmap(const std::string& netSys, const std::string& target);
};

class CDBConversionToMainView : public CUpdateBase
{
public:
    bool FromNetSysToMainView(const std::string& netSys, const std::string& target);
};

class CDBConversionToTVWall : public CUpdateBase
{
public:
    bool FromResourceSysToTVWall(const std::string& resourceSys, const std::string& target);
};

// The Access database "NetSys.mdb" of older versions. No Access driver
// exists on this system, so the conversion always fails with a clear text.
class CAccessConversion : public CUpdateBase
{
public:
    // 1 when the working copy holds the Access data; any other value is a failure.
    int FromAccessToSqlite(const std::string& accessFile, const std::string& workingCopy);
};

class CDBUpdate : public CUpdateBase
{
public:
    // Replaces the rows of every table of target that source also holds with
    // source's rows (shared columns), in one transaction. Source must be an
    // undamaged database.
    bool ImportData(const std::string& source, const std::string& target);
    // Adds to every table of target that source also holds the source's rows
    // that target lacks (shared columns), in one transaction, keeping
    // target's own rows: logs are added to, never replaced. An "ID" column is
    // left to target, which numbers the added rows after its own.
    bool AddRows(const std::string& source, const std::string& target);
    // True when file is an undamaged database holding every table of reference.
    // The failure's text says what is wrong with file without naming it (the
    // caller does); a fault of reference names reference.
    bool IsSameKind(const std::string& file, const std::string& reference);
    // True when file is an undamaged database (quick check); its failure's
    // text does not name file either.
    bool IsSound(const std::string& file);
    // Leaves exactly one super user (role 0) in the "System" database
    // system, whose users have just replaced those of current (the live
    // "System", or "" when there is none), in one transaction:
    // - of its own super users the first (lowest ID) stays, the others
    //   become administrators;
    // - with none, current's super user (name, password hash, logins) is
    //   kept, first in ID order, the other users' IDs (and their rights)
    //   moved up behind it when needed;
    // - with none there either, its first administrator (or, without one,
    //   its first user) becomes it.
    // Then one user a name: of users whose stored names give the same
    // nameKey (a user whose key is empty is alike to none), the super user
    // stays, else the first in ID order; the others are left out with their
    // rights, their stored names in leftOut (when given), and their IDs,
    // like a deleted user's, never given again (UserIDMark). Without nameKey
    // no user is left out.
    bool SettleSuperUser(const std::string& system, const std::string& current,
                         const std::function<std::string(const std::string& storedName)>& nameKey = {},
                         std::vector<std::string>* leftOut = nullptr);
    // Up to most texts of file (one a column at most, over every table) that
    // begin with prefix: a sample of what a caller checks. False when file is
    // no database.
    bool FindTexts(const std::string& file, const std::string& prefix, std::size_t most,
                   std::vector<std::string>& texts);
    // Writes into target, which must not exist, a whole copy of the database
    // source read under its lock, so a writer of source meanwhile cuts
    // nothing short and adds nothing it has not committed; mode 0600. A
    // damaged source fails (IsLastErrorDamage). Its failure's text does not
    // name source.
    bool Snapshot(const std::string& source, const std::string& target);
};

// What SQLite keeps beside a database file: its write-ahead log and the log's
// index ("-wal", "-shm", in write-ahead-log mode) or its rollback journal
// ("-journal").
//
// Takes a file out of write-ahead-log mode: a log left beside it (by a
// crash) is copied into it and removed, so the file alone is the whole
// database and readers make no log beside it. False when the file is no
// database or another connection holds it; a file in another mode is not
// touched.
bool FoldWriteAheadLog(const std::string& path);
// Removes those files for a database file that is gone or about to be
// replaced: left behind, they would be taken for the new file's.
void RemoveDatabaseCompanions(const std::string& path);

// Whether a failure's text (the library's, as the classes above give it,
// or a copy's write the system refused)
// tells a write or an open the disk refused (an I/O error, a full volume,
// a read-only file or folder), not a file that is no fit.
bool IsVolumeFailure(const std::string& failure);

// A converted or imported file under "maintain/" that waits to be imported
// into its live database by the next database check. The mark is a file
// beside it (path + ".pending"), so it survives a restart.
bool MarkPendingImport(const std::string& path);
bool IsPendingImport(const std::string& path);
void ClearPendingImport(const std::string& path);

// The files of one import wait together: while a batch lives on a thread,
// marks made there for files of its folder (or of one "import.*" folder in
// it) are only listed; Commit writes the list in one step ("import.pending"
// in the folder, names relative to it), replacing the list of an earlier
// import. A stop before the list is written leaves nothing waiting; the
// next start takes a written list whole or not at all.
class CPendingBatch
{
public:
    explicit CPendingBatch(const std::string& folder); // ending with "/"
    ~CPendingBatch();
    CPendingBatch(const CPendingBatch&) = delete;
    CPendingBatch& operator=(const CPendingBatch&) = delete;

    // The names listed so far, relative to the folder.
    const std::vector<std::string>& Names() const { return m_names; }
    // False when the list could not be written: then the earlier one stays.
    bool Commit();

private:
    friend bool MarkPendingImport(const std::string& path);
    friend bool IsPendingImport(const std::string& path);
    friend void ClearPendingImport(const std::string& path);
    // The name of path within the folder, or "" for a path elsewhere.
    std::string NameOf(const std::string& path) const;

    std::string m_folder;
    std::vector<std::string> m_names;
    CPendingBatch* m_outer;
};

// The list a committed batch left in folder (none: empty). Only names of
// the folder, or of one "import.*" folder in it, are taken. False when a
// list is there but cannot be read.
bool ReadPendingBatch(const std::string& folder, std::vector<std::string>& names);
// Removes the list; false when it stays.
bool RemovePendingBatch(const std::string& folder);
// Writes path whole or not at all (through the file layer's whole-file
// writer: a part of its own, flushed to the disk, then renamed), mode 0600; a link at path is replaced, never written
// through. False, with the error number of the step that failed in `error`,
// leaves path as it was.
bool WriteFileWhole(const std::string& path, const std::string& text, int* error = nullptr);

} // namespace DatabaseUpdate
