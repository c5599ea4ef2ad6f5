#pragma once

// Export of the client's configuration into one zip file (its import: DBImportImpl.h).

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

} // namespace orka6300
