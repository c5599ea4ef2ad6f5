#pragma once

// Export of the client's configuration into one zip file and its import.

#include <string>

#include "UiDataController/DBOperation.h"
#include "controller/DBOperation/PluginFiles.h"

namespace orka6300 {

class CDBExportImpl : public UiDataController::CBaseDBExportImpl
{
public:
    void SetPath(const QString& path) override { m_path = path; }
    // Zips "Entity", "System", "Setup.xml", the secret key file and the
    // plug-ins' database files of the program folder (those that exist);
    // never "Local". The zip gets mode 0600.
    bool Export() override;
    QString GetErrorMsg() override { return m_error; }

private:
    QString m_path;
    QString m_error;
};

class CDBImportImpl : public UiDataController::CBaseDBImportImpl,
                      public UiDataController::CDBImportImplHelper,
                      public UiDataController::CProfileImportImplHelper
{
public:
    void SetPath(const QString& path) override { m_path = path; }
    // A zip of exported files, or one database file of this or an earlier
    // version. Every accepted file waits in the import's own folder under
    // "maintain/" and the whole set is listed in one step at the end, so the
    // next start takes all of it (replacing what an earlier import left
    // waiting) or, when any file is refused, none: the program folder and
    // anything waiting stay as they were. A zip's secret key waits with its
    // "Entity"/"System", never alone; a damaged key, or a key that comes with
    // only some of the present stores holding sealed secrets ("Entity",
    // "System", the plug-ins' stores), fails the import. A zip is unpacked
    // within bounds. A failure names the chosen file and says why.
    bool Import() override;
    QString GetErrorMsg() override { return m_error; }

    // 1 imported, 0 failed, -1 not a known file.
    int ImportCurrentVersionFile(const QString& file);
    // True after an import that replaces the users (a "System" or an
    // earlier version's database).
    bool ReplacesUsers() const { return m_replacesUsers; }

private:
    bool Stage();
    bool ImportPluginStore(const QString& file, const std::string& name, IManagerPluginDatabase* store);

    QString m_path;
    QString m_error;
    std::string m_folder; // this import's folder, ending with "/"
    bool m_replacesUsers = false;
};

} // namespace orka6300
