#include "controller/DBOperation/DBExportImpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Base/FileUtil.h"
#include "DatabaseUpdate/DBUpdate.h"
#include "DatabaseUpdate/ZipAndUnzip.h"
#include "controller/DBOperation/EarlierVersion.h"
#include "controller/DBOperation/PendingKey.h"
#include "controller/DBOperation/PluginFiles.h"
#include "logical/Common/SecretStore.h"
#include "zut/zut.h"

namespace orka6300 {

namespace {

const char kNoValidDatabase[] = "Failed to import database, no valid databasees.";
const char kInvalidKey[] = "Failed to import database, the secret key file is not valid.";
const char kNotMarked[] = "Failed to replace database, unable to copy database.";
const char kKeyNotCopied[] = "Failed to import database, unable to copy the secret key file.";
const char kKeyWithoutStores[] =
    "Failed to import database, the secret key file comes without these databases whose secrets it would replace:";

QString Tr(const char* text) { return QCoreApplication::translate("CDBImportImpl", text); }

std::string Tick() { return std::to_string(ZUT_GetTickCount()); }

// A folder of our own: never reuse (and later delete) one that already exists.
bool MakeNewDir(const std::string& dir) { return ::mkdir(dir.c_str(), 0700) == 0; }

bool EndsWith(const QString& text, const char* end) { return text.endsWith(QLatin1String(end), Qt::CaseSensitive); }

// An empty file of mode 0600 for the zip: libzip keeps an existing file's
// mode, and the zip holds the secret key with the databases it opens.
bool MakePrivateFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return fd >= 0 && ::close(fd) == 0;
}

// A copy only its owner may read.
bool CopyPrivate(const std::string& source, const std::string& target)
{
    return ZUT_CopyFile(source.c_str(), target.c_str(), 1) == 0 && ::chmod(target.c_str(), 0600) == 0;
}

// A key alone is harmless (it is dropped), and so are stores that arrive
// with their key in full. A key with only some of the stores that hold
// sealed secrets would lock away those of the stores left in place: refused.
QString KeyWithoutItsStores(const QStringList& files)
{
    std::vector<std::string> sealing;
    GetManagerPluginFileList(sealing);
    sealing.insert(sealing.begin(), {"Entity", "System"});
    const std::string dir = Base::FileUtil::GetCurExeDirUtf8();
    QStringList missing;
    bool carried = false;
    for (const std::string& name : sealing) {
        if (!QFileInfo(QString::fromStdString(dir + name)).isFile())
            continue; // nothing sealed is left in place
        const bool inZip =
            std::any_of(files.begin(), files.end(), [&](const QString& file) { return EndsWith(file, name.c_str()); });
        carried = carried || inZip;
        if (!inZip)
            missing << QString::fromStdString(name);
    }
    if (!carried || missing.isEmpty())
        return QString();
    return Tr(kKeyWithoutStores) + " " + missing.join(", ");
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

bool CDBImportImpl::Import()
{
    m_replacesUsers = false;
    m_error.clear();
    if (m_path.isEmpty())
        return false;
    // The import's own folder: what waits for an earlier import stays as it
    // is until this one is accepted whole.
    const std::string maintain = Base::FileUtil::GetCurExeDirUtf8() + "maintain/";
    std::string folder = maintain + "import." + Tick();
    for (int n = 0; !MakeNewDir(folder); ++n) {
        if (n == 100) {
            m_error = Tr(kNotMarked) + "\n" + Tr("Nothing was imported from %1.").arg(m_path);
            return false;
        }
        folder = maintain + "import." + Tick() + "." + std::to_string(n);
    }
    m_folder = folder + "/";
    std::vector<std::string> earlier;
    DatabaseUpdate::ReadPendingBatch(maintain, earlier);
    const bool ok = Stage();
    if (!ok) {
        Base::FileUtil::DeleteDir(folder);
        m_replacesUsers = false;
        // Every failure names the chosen file; nothing of the import is left.
        m_error += "\n" + Tr("Nothing was imported from %1.").arg(m_path);
        return false;
    }
    // The files of an import this one replaces.
    for (const std::string& line : earlier) {
        const std::size_t slash = line.find('/');
        if (slash != std::string::npos && maintain + line.substr(0, slash + 1) != m_folder)
            Base::FileUtil::DeleteDir(maintain + line.substr(0, slash));
    }
    return true;
}

bool CDBImportImpl::Stage()
{
    // Whatever this import leaves waiting is listed in one step at its end: a
    // stop on the way leaves the next start with all of it or none.
    DatabaseUpdate::CPendingBatch marks(Base::FileUtil::GetCurExeDirUtf8() + "maintain/");

    QStringList files;
    std::string unpacked;
    std::string key; // the zip's key file, if it holds one
    if (EndsWith(m_path, ".zip")) {
        // Unpacked on the program folder's volume, where the files go.
        unpacked = m_folder + "zip";
        DatabaseUpdate::CZipAndUnzip zipper;
        if (zipper.UnCompressFromZipToFiles(m_path.toStdString(), unpacked, std::string()) != 1) {
            m_error = Tr(kNoValidDatabase) + " " + QString::fromStdString(zipper.GetLastErrorMsg());
            return false;
        }
        const QDir dir(QString::fromStdString(unpacked));
        for (const QString& name : dir.entryList(QStringList() << "*", QDir::Files, QDir::Name | QDir::IgnoreCase)) {
            if (name == QLatin1String(PendingKey::kFileName))
                key = dir.filePath(name).toStdString();
            else
                files << dir.filePath(name);
        }
        // Refused before anything is imported.
        if (!key.empty() && !SecretStore::IsKeyFile(key))
            m_error = Tr(kInvalidKey);
        else if (!key.empty())
            m_error = KeyWithoutItsStores(files);
        if (!m_error.isEmpty())
            return false;
    } else {
        files << m_path;
    }

    bool imported = false;
    bool failed = false;
    QStringList unknown;
    std::vector<std::string> sealed; // "Entity"/"System" now waiting: their secrets are sealed with the zip's key
    for (const QString& file : files) {
        const std::string path = file.toStdString();
        bool ok = true;
        if (EndsWith(file, "NetSys.mdb")) {
            ok = CDBUpdateEarlierVersion::ImportAccessNetSysDB(m_error, path, m_folder);
            m_replacesUsers = true;
        } else if (EndsWith(file, "NetSys.db")) {
            ok = CDBUpdateEarlierVersion::UpgradeNetSysDB(m_error, path, false, m_folder);
            m_replacesUsers = true;
        } else if (EndsWith(file, "ResourceSys.db")) {
            ok = CDBUpdateEarlierVersion::UpgradeResourceSysDB(m_error, path, false, m_folder);
        } else if (EndsWith(file, ".db")) {
            ok = CDBUpdateEarlierVersion::UpgradeNetSysDB(m_error, path, false, m_folder);
            m_replacesUsers = true;
        } else {
            const int result = ImportCurrentVersionFile(file);
            ok = result != 0;
            if (result < 0)
                unknown << QFileInfo(file).fileName();
            if (result == 1 && (EndsWith(file, "Entity") || EndsWith(file, "System")))
                sealed.push_back(EndsWith(file, "Entity") ? "Entity" : "System");
            if (result == 1 && EndsWith(file, "System"))
                m_replacesUsers = true;
            if (result < 0)
                continue;
        }
        if (!ok) {
            failed = true;
            break;
        }
        imported = true;
    }
    if (failed) {
        // The library's texts name the unpacked copies, which are about to go:
        // they name the zip's files instead.
        if (!unpacked.empty())
            m_error.replace(QString::fromStdString(unpacked + "/"), QString());
        return false;
    }

    // The key waits exactly when databases from its zip wait: databases
    // without their key, or a key without them, lose the secrets.
    if (!key.empty() && !sealed.empty()) {
        const std::string waiting = m_folder + PendingKey::kFileName;
        if (!SecretStore::CopyKeyFile(key, waiting) || !DatabaseUpdate::MarkPendingImport(waiting)) {
            m_error = Tr(kKeyNotCopied);
            return false;
        }
    }
    if (!imported) {
        m_error = Tr(kNoValidDatabase) + " " +
                  (unknown.isEmpty() ? Tr("The file holds nothing to import.")
                                     : Tr("Not a database or profile this program knows:") + " " + unknown.join(", "));
        return false;
    }
    if (!unpacked.empty())
        Base::FileUtil::DeleteDir(unpacked);
    if (!marks.Commit()) {
        m_error = Tr(kNotMarked);
        return false;
    }
    // A key an earlier build left waiting on its own no longer fits.
    if (!sealed.empty() && key.empty())
        PendingKey::Withdraw();
    return true;
}

int CDBImportImpl::ImportCurrentVersionFile(const QString& file)
{
    ManagerPluginFileMap plugins;
    GetManagerPluginFileMap(plugins);
    if (EndsWith(file, "Entity"))
        return ImportSingleDB2x(m_error, file, "Entity", m_folder) ? 1 : 0;
    if (EndsWith(file, "System"))
        return ImportSingleDB2x(m_error, file, "System", m_folder) ? 1 : 0;
    if (EndsWith(file, "Setup.xml"))
        return ImportSingleProfile2x(m_error, file, "Setup.xml", m_folder) ? 1 : 0;
    for (const auto& entry : plugins) {
        if (entry.second && EndsWith(file, entry.first.c_str()))
            return ImportPluginStore(file, entry.first, entry.second) ? 1 : 0;
    }
    return -1;
}

bool CDBImportImpl::ImportPluginStore(const QString& file, const std::string& name, IManagerPluginDatabase* store)
{
    std::string why;
    if (!store->IsStoreFile(file, why)) {
        m_error = Tr("Failed to import database, the file is not a valid store of its plug-in:") + " " +
                  QString::fromStdString(name) + " (" + QString::fromStdString(why) + ")";
        return false;
    }
    // Owner-only like every store with sealed secrets.
    const std::string waiting = m_folder + name;
    if (!CopyPrivate(file.toStdString(), waiting) || !DatabaseUpdate::MarkPendingImport(waiting)) {
        m_error = Tr(kNotMarked);
        return false;
    }
    return true;
}

} // namespace orka6300
