#pragma once

// Export of the client's configuration into one zip file and its import.

#include "UiDataController/DBOperation.h"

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
    // version. A zip's secret key waits with its "Entity"/"System" for the
    // next start, never alone; a damaged key, or a key that comes with only
    // some of the present stores holding sealed secrets ("Entity", "System",
    // the plug-ins' stores), fails the import untouched. A zip is unpacked
    // within bounds under "maintain/"; a failure says why.
    bool Import() override;
    QString GetErrorMsg() override { return m_error; }

    // 1 imported, 0 failed, -1 not a known file.
    int ImportCurrentVersionFile(const QString& file);

private:
    QString m_path;
    QString m_error;
};

} // namespace orka6300
