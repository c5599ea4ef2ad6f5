#include "controller/DBOperation/DBExportImpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include "Base/FileUtil.h"
#include "DatabaseUpdate/ZipAndUnzip.h"
#include "controller/DBOperation/EarlierVersion.h"
#include "controller/DBOperation/PluginFiles.h"
#include "zut/zut.h"

namespace orka6300 {

namespace {

const char kNoValidDatabase[] = "Failed to import database, no valid databasees.";

QString Tr(const char* text)
{
    return QCoreApplication::translate("CDBImportImpl", text);
}

std::string Tick()
{
    return std::to_string(ZUT_GetTickCount());
}

// A folder of our own: never reuse (and later delete) one that already exists.
bool MakeNewDir(const std::string& dir)
{
    return ::mkdir(dir.c_str(), 0700) == 0;
}

bool EndsWith(const QString& text, const char* end)
{
    return text.endsWith(QLatin1String(end), Qt::CaseSensitive);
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
    names.insert(names.end(), {"Entity", "System", "Setup.xml"});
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
    const int result = zipper.CompressFromFilesToZip(zip, copies, -1, std::string());
    Base::FileUtil::DeleteDir(folder);
    return result == 1;
}

bool CDBImportImpl::Import()
{
    if (m_path.isEmpty())
        return false;

    QStringList files;
    std::string folder;
    if (EndsWith(m_path, ".zip")) {
        folder = m_path.toStdString() + "." + Tick();
        if (Base::FileUtil::PathExists(folder))
            folder = m_path.toStdString() + "." + Tick();
        DatabaseUpdate::CZipAndUnzip zipper;
        if (Base::FileUtil::PathExists(folder) || !MakeNewDir(folder) ||
            zipper.UnCompressFromZipToFiles(m_path.toStdString(), folder, std::string()) != 1) {
            if (Base::FileUtil::PathExists(folder))
                Base::FileUtil::DeleteDir(folder);
            m_error = Tr(kNoValidDatabase);
            return false;
        }
        const QDir unpacked(QString::fromStdString(folder));
        for (const QString& name : unpacked.entryList(QStringList() << "*", QDir::Files, QDir::Name | QDir::IgnoreCase))
            files << unpacked.filePath(name);
    } else {
        files << m_path;
    }

    bool imported = false;
    bool failed = false;
    for (const QString& file : files) {
        const std::string path = file.toStdString();
        bool ok = true;
        if (EndsWith(file, "NetSys.mdb")) {
            ok = CDBUpdateEarlierVersion::ImportAccessNetSysDB(m_error, path);
        } else if (EndsWith(file, "NetSys.db")) {
            ok = CDBUpdateEarlierVersion::UpgradeNetSysDB(m_error, path, false);
        } else if (EndsWith(file, "ResourceSys.db")) {
            ok = CDBUpdateEarlierVersion::UpgradeResourceSysDB(m_error, path, false);
        } else if (EndsWith(file, ".db")) {
            ok = CDBUpdateEarlierVersion::UpgradeNetSysDB(m_error, path, false);
        } else {
            const int result = ImportCurrentVersionFile(file);
            ok = result != 0;
            if (result == 1)
                imported = true;
            if (!ok) {
                failed = true;
                break;
            }
            continue;
        }
        if (!ok) {
            failed = true;
            break;
        }
        imported = true;
    }

    if (!folder.empty())
        Base::FileUtil::DeleteDir(folder);
    if (failed)
        return false;
    if (imported)
        return true;
    m_error = Tr(kNoValidDatabase);
    return false;
}

int CDBImportImpl::ImportCurrentVersionFile(const QString& file)
{
    ManagerPluginFileMap plugins;
    GetManagerPluginFileMap(plugins);
    if (EndsWith(file, "Entity"))
        return ImportSingleDB2x(m_error, file, "Entity") ? 1 : 0;
    if (EndsWith(file, "System"))
        return ImportSingleDB2x(m_error, file, "System") ? 1 : 0;
    if (EndsWith(file, "Setup.xml"))
        return ImportSingleProfile2x(m_error, file, "Setup.xml") ? 1 : 0;
    for (const auto& entry : plugins) {
        if (entry.second && EndsWith(file, entry.first.c_str()))
            return entry.second->ImportFile(file) ? 1 : 0;
    }
    return -1;
}

} // namespace orka6300
