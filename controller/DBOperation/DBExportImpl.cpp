#include "controller/DBOperation/DBExportImpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "DatabaseUpdate/DBUpdate.h"
#include "DatabaseUpdate/ZipAndUnzip.h"
#include "UiDataController/StorageProblem.h"
#include "controller/DBOperation/PendingImport.h"
#include "controller/DBOperation/PendingKey.h"
#include "controller/DBOperation/PluginFiles.h"
#include "zut/zut.h"

namespace orka6300 {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CDBExportImpl", text); }

// In the working folder: the path the zip is being written under.
const char kRecord[] = "zip";

std::string Maintain() { return Base::FileUtil::GetCurExeDirUtf8() + "maintain/"; }

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A name beside the zip that nothing has: the zip is written whole there.
std::string OwnName(const std::string& zip)
{
    const std::string base = zip + "." + std::to_string(ZUT_GetTickCount());
    std::string own = base + ".part";
    for (int n = 1; Exists(own); ++n)
        own = base + "." + std::to_string(n) + ".part";
    return own;
}

// Copies the program folder's file `name` for the zip as the import will
// take it: "" when done, else why not (damaged: the file's content).
std::string CopyForZip(const std::string& name, const std::string& source, const std::string& copy, bool& damaged)
{
    damaged = false;
    if (name != "Setup.xml" && name != PendingKey::kFileName) {
        // The client's connections may write the store meanwhile: a plain
        // copy could catch a write half done, or miss one still in its log.
        DatabaseUpdate::CDBUpdate store;
        if (store.Snapshot(source, copy))
            return std::string();
        damaged = store.IsLastErrorDamage();
        return store.GetLastErrorMsg();
    }
    if (ZUT_CopyFile(source.c_str(), copy.c_str(), 0) != 0)
        return std::strerror(ZUT_GetLastError());
    if (name == PendingKey::kFileName)
        return std::string();
    QFile in(QString::fromStdString(copy));
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString().toStdString();
    const QString fault = UiDataController::ProfileFault(in.readAll());
    damaged = !fault.isEmpty();
    return fault.toStdString();
}

} // namespace

void CDBExportImpl::Fail(const std::string& zip, const std::string& failure, int systemErrno)
{
    m_error = UiDataController::StorageFailureText(Tr("Failed to export the configuration to"), zip,
                                                   orka6300::StoreFailure{0, systemErrno, failure}, Tr("export again"));
}

bool CDBExportImpl::CopyFiles(const std::string& zip, const std::string& folder, std::vector<std::string>& copies)
{
    std::vector<std::string> names;
    GetManagerPluginFileList(names);
    names.insert(names.end(), {"Entity", "System", "Setup.xml", PendingKey::kFileName});
    const std::string dir = Base::FileUtil::GetCurExeDirUtf8();
    for (const std::string& name : names) {
        const std::string source = dir + name;
        if (!QFileInfo(QString::fromStdString(source)).isFile())
            continue;
        const std::string copy = folder + name;
        bool damaged = false;
        const std::string why = CopyForZip(name, source, copy, damaged);
        if (why.empty()) {
            copies.push_back(copy);
            continue;
        }
        if (damaged)
            m_error = Tr("Failed to export the configuration, this file is damaged:") + " " +
                      QString::fromStdString(source + " (" + why + "). ") +
                      Tr("Restore it from a backup while the program is closed, then export again.");
        else
            Fail(zip, "cannot copy " + source + ": " + why);
        return false;
    }
    return true;
}

bool CDBExportImpl::NameTakesZip(const std::string& zip, bool& earlier)
{
    struct stat st;
    earlier = ::lstat(zip.c_str(), &st) == 0;
    // Replaced only as the checked writer replaces a file: the rename needs
    // no right on the file itself, its user's right to write it is asked.
    const int refused = ZUT_CheckReplaceable(zip.c_str());
    if (refused == 0 && (!earlier || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        return true;
    if (refused == EACCES || refused == EPERM) {
        m_error = Tr("Failed to export the configuration to") + " " + m_path + ". " +
                  Tr("The user the program runs as may not write that file. Give that user the right to write it, "
                     "or choose another name, then export again.");
        TellEarlierKept();
    } else if (refused == EROFS) {
        Fail(zip, std::strerror(refused), refused);
        TellEarlierKept();
    } else {
        m_error =
            Tr("Failed to export the configuration, the name is taken by a folder or another file that is no zip:") +
            " " + m_path + ". " + Tr("Choose another name, then export again.");
    }
    return false;
}

void CDBExportImpl::TellEarlierKept() { m_error += " " + Tr("The earlier file %1 is kept as it was.").arg(m_path); }

void CDBExportImpl::FailWorkingFolder(int error)
{
    const std::string maintain = Maintain();
    m_error = UiDataController::StorageFailureText(
        Tr("Failed to export the configuration, no working folder could be made in"),
        maintain.substr(0, maintain.size() - 1), orka6300::StoreFailure{0, error, std::strerror(error)},
        Tr("export again"));
}

bool CDBExportImpl::MakeWorkingFolder(const std::string& own, std::string& folder)
{
    folder = PendingImport::NewFolder(Maintain() + "export.");
    if (folder.empty()) {
        FailWorkingFolder(errno);
        return false;
    }
    folder += "/";
    // Recorded before it is made: a stop on the way leaves the next start
    // the path to remove.
    if (ZUT_WriteFileWhole((folder + kRecord).c_str(), own.data(), own.size(), 0600) != 0) {
        FailWorkingFolder(ZUT_GetLastError());
        return false;
    }
    return true;
}

bool CDBExportImpl::WriteZip(const std::string& zip, const std::string& own, const std::vector<std::string>& copies)
{
    DatabaseUpdate::CZipAndUnzip zipper;
    if (zipper.CompressFromFilesToZip(own, copies, -1, std::string()) == 1)
        return true;
    const int written = zipper.GetLastWriteError();
    // When the part that filled the volume leaves room behind it, the
    // write's own error tells.
    const bool roomLeft = UiDataController::StorageCauseText(zip, Tr("export again")).isEmpty();
    if (roomLeft && (written == ENOSPC || written == EDQUOT))
        m_error = Tr("Failed to export the configuration to") + " " + QString::fromStdString(zip) + " (" +
                  QString::fromStdString(zipper.GetLastErrorMsg()) + "). " +
                  Tr("The volume holding it has too little free space for the zip: free space on it or choose "
                     "another folder, then export again.");
    else
        Fail(zip, zipper.GetLastErrorMsg(), written);
    return false;
}

bool CDBExportImpl::PutZipInPlace(const std::string& zip, const std::string& own)
{
    // The earlier zip goes only now, for a whole one.
    if (ZUT_RenameFile(own.c_str(), zip.c_str()) != 0) {
        const int error = ZUT_GetLastError();
        Fail(zip, "cannot replace it: " + std::string(std::strerror(error)), error);
        ZUT_DeleteFile(own.c_str());
        return false;
    }
    ZUT_SyncFile(zip.substr(0, zip.rfind('/') + 1).c_str());
    return true;
}

bool CDBExportImpl::Export()
{
    m_error.clear();
    // Absolute: the next start may have to find what is left beside it.
    const std::string zip = QFileInfo(m_path).absoluteFilePath().toStdString();
    bool earlier = false;
    if (!NameTakesZip(zip, earlier))
        return false;
    // The copies wait in the program folder, never beside the zip.
    const std::string own = OwnName(zip);
    std::string folder;
    std::vector<std::string> copies;
    const bool made = MakeWorkingFolder(own, folder);
    const bool ok = made && CopyFiles(zip, folder, copies) && WriteZip(zip, own, copies) && PutZipInPlace(zip, own);
    if (!folder.empty())
        Base::FileUtil::DeleteDir(folder);
    if (!ok && earlier)
        TellEarlierKept();
    return ok;
}

void CDBExportImpl::ClearLeftovers()
{
    const std::string maintain = Maintain();
    const QDir dir(QString::fromStdString(maintain));
    for (const QString& entry : dir.entryList(QStringList() << QStringLiteral("export.*"),
                                              QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const std::string folder = maintain + entry.toStdString();
        QFile record(QString::fromStdString(folder + "/" + kRecord));
        std::string own;
        if (record.open(QIODevice::ReadOnly))
            own = record.readAll().toStdString();
        struct stat st;
        // Only a zip this program wrote under a name of its own.
        if (!own.empty() && own[0] == '/' && own.size() > 5 && own.compare(own.size() - 5, 5, ".part") == 0 &&
            ::lstat(own.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            ZUT_DeleteFile(own.c_str());
            ORKA_LOG_INFO("jw", "Removed %s, left by an export that stopped", own.c_str());
        }
        Base::FileUtil::DeleteDir(folder);
    }
}

} // namespace orka6300
