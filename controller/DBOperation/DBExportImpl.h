#pragma once

// Export of the client's configuration into one zip file (its import: DBImportImpl.h).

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
    // what is no file or by a file its user may not write (as the checked
    // writer refuses it), or a copy or zip that cannot be written fails the
    // export with its cause.
    bool Export() override;
    QString GetErrorMsg() override { return m_error; }

    // Removes what an export stopped on the way left (its working folder
    // and the zip it was writing beside the path): for the start.
    static void ClearLeftovers();

private:
    // The error for a failure to write the zip, with the cause the write met
    // (systemErrno) or, without one, the cause at its volume.
    void Fail(const std::string& zip, const std::string& failure, int systemErrno = 0);
    // Each step of the export: false with m_error set.
    // True when zip is free or names a file (or link) the export may replace:
    // one the checked writer would replace.
    bool NameTakesZip(const std::string& zip, bool& earlier);
    // Makes the working folder under "maintain/" (folder: its path with "/";
    // "" when none was made) and records own in it.
    bool MakeWorkingFolder(const std::string& own, std::string& folder);
    void FailWorkingFolder(int error);
    // Copies the exported files into folder.
    bool CopyFiles(const std::string& zip, const std::string& folder, std::vector<std::string>& copies);
    // Zips the copies whole and synced under own.
    bool WriteZip(const std::string& zip, const std::string& own, const std::vector<std::string>& copies);
    // Renames own over zip.
    bool PutZipInPlace(const std::string& zip, const std::string& own);
    // Adds to the error that the file at the path is as it was.
    void TellEarlierKept();

    QString m_path;
    QString m_error;
};

} // namespace orka6300
