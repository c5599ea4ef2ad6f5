#pragma once

// Export of the client's configuration into one zip file (its import: DBImportImpl.h).

#include <functional>
#include <string>
#include <vector>

#include "UiDataController/DBOperation.h"

namespace orka6300 {

class CDBExportImpl : public UiDataController::CBaseDBExportImpl
{
public:
    void SetPath(const QString& path) override { m_path = path; }
    // Zips "Entity", "System", "Setup.xml", the secret key file and the
    // plug-ins' database files of the program folder (those that exist);
    // never "Local". The zip gets mode 0600. Each store is copied as one
    // read of it, whole while the client writes it, into a working folder
    // under "maintain/" ("export.<n>/"). The zip is written whole under a
    // name of its own beside the path ("<path>.<n>.part", recorded in the
    // working folder), synced, and only then renamed over the path: a file
    // already there stays as it was until then, and whatever fails leaves
    // it so. A store or profile the import would refuse, a name taken by
    // what is no file, or a copy or zip that cannot be written fails the
    // export with its cause.
    bool Export() override;
    QString GetErrorMsg() override { return m_error; }

    // Where an export stands, for a test that stops it there.
    enum class Step
    {
        Copied,  // the stores are copied into the working folder
        Zipping, // part of the zip is written under its own name
        Zipped,  // the zip is whole and synced, not yet renamed over the path
    };
    static void SetStepHook(std::function<void(Step)> hook);

    // Removes what an export stopped on the way left (its working folder
    // and the zip it was writing beside the path): for the start.
    static void ClearLeftovers();

private:
    // The error for a failure to write the zip, with the cause the write met
    // (systemErrno) or, without one, the cause at its volume.
    void Fail(const std::string& zip, const std::string& failure, int systemErrno = 0);
    // Copies the exported files into folder; false with m_error set.
    bool CopyFiles(const std::string& zip, const std::string& folder, std::vector<std::string>& copies);

    QString m_path;
    QString m_error;
};

} // namespace orka6300
