#pragma once

// Conversion of the earlier version's databases into the current ones, and
// the import of one database file into another of the same kind.
//
// Every operation returns its result; a failure leaves the reason in the
// same object's GetLastErrorMsg. All paths are UTF-8. A target (or working
// copy) must exist and carry the schema it is filled into; it is filled in
// one transaction, so a failure leaves it as it was.

#include <string>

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

// The plug-ins' stores: the earlier tables are copied into the tables of the
// same name that the store's reference copy holds, over the shared columns.
class CDBConversionToEncodeDevice : public CUpdateBase
{
public:
    bool FromNetSysToEncodeDevice(const std::string& netSys, const std::string& target);
};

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
    bool IsSameKind(const std::string& file, const std::string& reference);
    // True when file is an undamaged database (quick check).
    bool IsSound(const std::string& file);
};

// A converted or imported file under "maintain/" that waits to be imported
// into its live database by the next database check. The mark is a file
// beside it (path + ".pending"), so it survives a restart.
bool MarkPendingImport(const std::string& path);
bool IsPendingImport(const std::string& path);
void ClearPendingImport(const std::string& path);

} // namespace DatabaseUpdate
