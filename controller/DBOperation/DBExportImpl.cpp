#include "controller/DBOperation/DBExportImpl.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Base/FileUtil.h"
#include "DatabaseUpdate/ZipAndUnzip.h"
#include "controller/DBOperation/PendingKey.h"
#include "controller/DBOperation/PluginFiles.h"
#include "zut/zut.h"

namespace orka6300 {

namespace {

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

} // namespace

bool CDBExportImpl::Export()
{
    const std::string zip = m_path.toStdString();
    if (QFileInfo::exists(m_path) && ZUT_DeleteFile(zip.c_str()) != 0)
        return false;

    std::string folder = zip + "." + Tick();
    if (!MakeNewDir(folder)) {
        folder = zip + Tick();
        if (!MakeNewDir(folder))
            return false;
    }
    folder += "/";

    std::vector<std::string> names;
    GetManagerPluginFileList(names);
    names.insert(names.end(), {"Entity", "System", "Setup.xml", PendingKey::kFileName});
    const std::string dir = Base::FileUtil::GetCurExeDirUtf8();
    std::vector<std::string> copies;
    for (const std::string& name : names) {
        const std::string source = dir + name;
        if (!QFileInfo(QString::fromStdString(source)).isFile())
            continue;
        const std::string copy = folder + name;
        ZUT_DeleteFile(copy.c_str());
        if (ZUT_CopyFile(source.c_str(), copy.c_str(), 0) == 0)
            copies.push_back(copy);
    }

    DatabaseUpdate::CZipAndUnzip zipper;
    const bool ok = MakePrivateFile(zip) && zipper.CompressFromFilesToZip(zip, copies, -1, std::string()) == 1;
    Base::FileUtil::DeleteDir(folder);
    if (!ok)
        ZUT_DeleteFile(zip.c_str());
    return ok;
}

} // namespace orka6300
