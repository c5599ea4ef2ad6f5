#include "controller/DBOperation/DBExportImpl.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Base/FileUtil.h"
#include "DatabaseUpdate/DBUpdate.h"
#include "DatabaseUpdate/ZipAndUnzip.h"
#include "UiDataController/StorageProblem.h"
#include "controller/DBOperation/PendingKey.h"
#include "controller/DBOperation/PluginFiles.h"
#include "zut/zut.h"

namespace orka6300 {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CDBExportImpl", text); }

std::string Tick() { return std::to_string(ZUT_GetTickCount()); }

// A folder of our own: never reuse (and later delete) one that already exists.
bool MakeNewDir(const std::string& dir) { return ::mkdir(dir.c_str(), 0700) == 0; }

// An empty file of mode 0600 for the zip: libzip keeps an existing file's
// mode, and the zip holds the secret key with the databases it opens.
bool MakePrivateFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return fd >= 0 && ::close(fd) == 0;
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

void CDBExportImpl::Fail(const std::string& zip, const std::string& failure)
{
    m_error = UiDataController::StorageFailureText(Tr("Failed to export the configuration to"), zip, failure,
                                                   Tr("export again"));
}

bool CDBExportImpl::Export()
{
    const std::string zip = m_path.toStdString();
    if (QFileInfo::exists(m_path) && ZUT_DeleteFile(zip.c_str()) != 0)
        return false;

    std::string folder = zip + "." + Tick();
    if (!MakeNewDir(folder)) {
        folder = zip + Tick();
        if (!MakeNewDir(folder)) {
            Fail(zip, "cannot make the folder " + folder + ": " + std::strerror(errno));
            return false;
        }
    }
    folder += "/";

    std::vector<std::string> names;
    GetManagerPluginFileList(names);
    names.insert(names.end(), {"Entity", "System", "Setup.xml", PendingKey::kFileName});
    const std::string dir = Base::FileUtil::GetCurExeDirUtf8();
    std::vector<std::string> copies;
    bool ok = true;
    for (const std::string& name : names) {
        const std::string source = dir + name;
        if (!QFileInfo(QString::fromStdString(source)).isFile())
            continue;
        const std::string copy = folder + name;
        ZUT_DeleteFile(copy.c_str());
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
        ok = false;
        break;
    }

    if (ok && !MakePrivateFile(zip)) {
        Fail(zip, std::strerror(errno));
        ok = false;
    }
    DatabaseUpdate::CZipAndUnzip zipper;
    if (ok && zipper.CompressFromFilesToZip(zip, copies, -1, std::string()) != 1) {
        // Told while the copies still take their room: the cause as it was.
        Fail(zip, zipper.GetLastErrorMsg());
        ok = false;
    }
    Base::FileUtil::DeleteDir(folder);
    if (!ok)
        ZUT_DeleteFile(zip.c_str());
    return ok;
}

} // namespace orka6300
