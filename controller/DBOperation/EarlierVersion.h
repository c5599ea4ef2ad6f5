#pragma once

// Conversion of the earlier version's databases ("NetSys.db",
// "ResourceSys.db", "NetSys.mdb") into the current databases. Each
// conversion fills "<folder><target>" (folder: "maintain/" unless given,
// ending with "/") from its reference copy "maintain/<target>.benchmark";
// once every target converted, the targets are marked to be imported into
// the live databases by the database check. On any failure the targets made
// so far are removed, the input stays as it was, and the error text says why.

#include <string>
#include <vector>

#include <QString>

namespace orka6300 {

class CDBUpdateEarlierVersion
{
public:
    // keepBackup: true at start (the input is then renamed input + ".bak." + n,
    // given in backup, and "Local" is converted too), false for the import.
    static bool UpgradeNetSysDB(QString& error, const std::string& path, bool keepBackup,
                                const std::string& folder = std::string(), std::string* backup = nullptr);
    static bool UpgradeResourceSysDB(QString& error, const std::string& path, bool keepBackup,
                                     const std::string& folder = std::string(), std::string* backup = nullptr);
    static bool ImportAccessNetSysDB(QString& error, const std::string& path,
                                     const std::string& folder = std::string());

    static bool UpdateNetSysDB(QString& error, std::vector<std::string>& created, const std::string& copy,
                               const std::string& target, bool keepBackup);
    static bool UpdateResourceSysDB(QString& error, std::vector<std::string>& created, const std::string& copy,
                                    const std::string& target);
    // Resets target from the reference copy "maintain/<its name>.benchmark".
    static bool CopyBenchmarkDB(QString& error, const std::string& target);
};

} // namespace orka6300
