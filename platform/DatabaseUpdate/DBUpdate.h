#pragma once

// Conversion of the earlier version's databases into the current ones, and
// the import of one database file into another of the same kind.
//
// Every operation returns its result; a failure leaves the reason in the
// same object's GetLastErrorMsg. All paths are UTF-8. A target (or working
// copy) must exist and carry the schema it is filled into; it is filled in
// one transaction, so a failure leaves it as it was.

#include <string>
#include <vector>

namespace DatabaseUpdate {

class CUpdateBase
{
public:
    std::string GetLastErrorMsg() const { return m_error; }

protected:
    bool Fail(const std::string& error)
    {
        m_error = error;
        return false;
    }
    std::string m_error;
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
};

class CDBConversionToLocal : public CUpdateBase
{
public:
    bool FromNetSysToLocal(const std::string& netSys, const std::string& target);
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
    // True when file is an undamaged database holding every table of reference.
    // The failure's text says what is wrong with file without naming it (the
    // caller does); a fault of reference names reference.
    bool IsSameKind(const std::string& file, const std::string& reference);
    // True when file is an undamaged database (quick check); its failure's
    // text does not name file either.
    bool IsSound(const std::string& file);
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

// A converted or imported file under "maintain/" that waits to be imported
// into its live database by the next database check. The mark is a file
// beside it (path + ".pending"), so it survives a restart.
bool MarkPendingImport(const std::string& path);
bool IsPendingImport(const std::string& path);
void ClearPendingImport(const std::string& path);

// The marks of one import arrive together or not at all: while a batch lives
// on a thread, marks made there for files of its folder are only listed;
// Commit writes the list in one step ("import.pending" in the folder) and
// turns it into the single marks. A stop before the list is written leaves
// nothing marked; one after it is finished by ExpandPendingBatch at the next
// start.
class CPendingBatch
{
public:
    explicit CPendingBatch(const std::string& folder); // ending with "/"
    ~CPendingBatch();
    CPendingBatch(const CPendingBatch&) = delete;
    CPendingBatch& operator=(const CPendingBatch&) = delete;

    // False when the marks could not be written: then none is.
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

// Marks every file a committed batch in folder lists and removes the list;
// false when a mark could not be made (the list then stays for the next try).
bool ExpandPendingBatch(const std::string& folder);

} // namespace DatabaseUpdate
