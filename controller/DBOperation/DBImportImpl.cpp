#include "controller/DBOperation/DBImportImpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "Base/FileUtil.h"
#include "DatabaseUpdate/DBUpdate.h"
#include "DatabaseUpdate/ZipAndUnzip.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "UiDataController/DBOperation.h"
#include "UiDataController/StorageProblem.h"
#include "controller/DBOperation/EarlierVersion.h"
#include "controller/DBOperation/PendingImport.h"
#include "controller/DBOperation/PendingKey.h"
#include "logical/Common/SecretStore.h"
#include "zut/zut.h"

namespace orka6300 {

namespace {

using UiDataController::ChooseExportedText;

const char kNoValidDatabase[] = "Failed to import database, no valid databasees.";
const char kNoRoom[] = "Failed to import database, the volume has too little free space:";
const char kInvalidKey[] = "Failed to import database, the secret key file is not valid.";
const char kNotMarked[] = "Failed to replace database, unable to copy database.";
const char kKeyNotCopied[] = "Failed to import database, unable to copy the secret key file.";
const char kKeyWithoutStores[] =
    "Failed to import database, the secret key file comes without these databases whose secrets it would replace:";
const char kNotTaken[] = "Failed to import database, this installation cannot take the file:";
const char kSealedElsewhere[] = "Failed to import database, the passwords in this file were sealed by another "
                                "installation and the file holds no key:";
const char kSealedOtherwise[] =
    "Failed to import database, the passwords in this file do not open with the secret key file it holds:";

// Sealed texts tried a store: a few columns' worth.
constexpr std::size_t kSealedSample = 16;

QString Tr(const char* text) { return QCoreApplication::translate("CDBImportImpl", text); }

bool EndsWith(const QString& text, const char* end) { return text.endsWith(QLatin1String(end), Qt::CaseSensitive); }

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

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
    return Tr(kKeyWithoutStores) + " " + missing.join(", ") + ". " + ChooseExportedText();
}

// Why the zip was refused whole, in the operator's words with sizes a
// person reads; empty when it was not refused so.
QString ZipRefusalText(const DatabaseUpdate::CZipAndUnzip& zipper, const QString& zip)
{
    using Refusal = DatabaseUpdate::CZipAndUnzip::Refusal;
    const QString entry = QString::fromStdString(zipper.RefusedEntry());
    // The size beyond the bound rounded up: it never reads as the bound.
    const QString size = OrkaGUIToolkit::GetFileSize(zipper.RefusedSize(), true);
    const QString bound = OrkaGUIToolkit::GetFileSize(zipper.RefusedBound());
    QString why;
    switch (zipper.GetRefusal()) {
    case Refusal::None:
        return QString();
    case Refusal::Missing:
        return Tr("The file %1 is not there: choose the zip again, then import again.").arg(zip);
    case Refusal::NotAZip:
        why = Tr("The file %1 is no zip file, or it is damaged.").arg(zip);
        break;
    case Refusal::TooManyEntries:
        why = Tr("The zip holds %1 files, more than the %2 an import takes.")
                  .arg(zipper.RefusedSize())
                  .arg(zipper.RefusedBound());
        break;
    case Refusal::EntryOutside:
        why = Tr("The zip holds a file named to land outside the folder it is unpacked in: %1.").arg(entry);
        break;
    case Refusal::LinkEntry:
        why = Tr("The zip holds a link, which an import never unpacks: %1.").arg(entry);
        break;
    case Refusal::EntryTooLarge:
        why = Tr("The zip's file %1 unpacks to %2, more than the %3 a file of an import may have.")
                  .arg(entry, size, bound);
        break;
    case Refusal::TooLarge:
        why = Tr("The zip unpacks to more than the %1 an import may have.").arg(bound);
        break;
    }
    return why + " " + ChooseExportedText();
}

} // namespace

bool CDBImportImpl::Import()
{
    m_replacesUsers = false;
    m_leftOutUsers.clear();
    m_error.clear();
    if (m_path.isEmpty())
        return false;
    // The import's own folder: what waits for an earlier import stays as it
    // is until this one is accepted whole.
    const std::string maintain = Base::FileUtil::GetCurExeDirUtf8() + "maintain/";
    const std::string folder = PendingImport::NewFolder(maintain + "import.");
    if (folder.empty()) {
        m_error = UiDataController::ImportRefusedText(Tr(kNotMarked), std::strerror(errno)) + "\n" +
                  Tr("Nothing was imported from %1.").arg(m_path);
        return false;
    }
    m_folder = folder + "/";
    std::vector<std::string> earlier;
    DatabaseUpdate::ReadPendingBatch(maintain, earlier);
    const bool ok = Stage();
    if (!ok) {
        Base::FileUtil::DeleteDir(folder);
        // A volume that refuses the import's files is told as such, whatever
        // the step it stopped made of it.
        const QString cause =
            UiDataController::StorageCauseText(maintain.substr(0, maintain.size() - 1), Tr("import again"));
        if (!cause.isEmpty() && !m_error.contains(cause))
            m_error = UiDataController::ImportRefusedText(Tr(kNotMarked), std::string());
        m_replacesUsers = false;
        m_leftOutUsers.clear();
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
    const std::string maintain = Base::FileUtil::GetCurExeDirUtf8() + "maintain/";
    DatabaseUpdate::CPendingBatch marks(maintain);

    QStringList files;
    std::string unpacked;
    std::string key;                 // the zip's key file, if it holds one
    std::vector<std::string> sealed; // "Entity"/"System" now waiting: their secrets are sealed with the zip's key
    if (!Unpack(files, unpacked, key) || !StageFiles(files, unpacked, sealed) || !StageKey(key, sealed))
        return false;
    std::vector<std::string> waiting;
    for (const std::string& name : marks.Names())
        waiting.push_back(maintain + name);
    if (!CheckAsTheStartWill(waiting) || !CheckSealedOpen(waiting, !key.empty() && !sealed.empty()))
        return false;
    if (!unpacked.empty())
        Base::FileUtil::DeleteDir(unpacked);
    if (!Settle(waiting) || !MayReplaceWaiting())
        return false;
    if (!marks.Commit()) {
        m_error = UiDataController::ImportRefusedText(Tr(kNotMarked), std::strerror(ZUT_GetLastError()));
        return false;
    }
    // A key an earlier build left waiting on its own no longer fits.
    if (!sealed.empty() && key.empty())
        PendingKey::Withdraw();
    return true;
}

bool CDBImportImpl::Settle(const std::vector<std::string>& waiting)
{
    // A power cut after the list is written must not leave a file of it
    // half on the disk: the next start would take it.
    bool ok = PendingImport::RecordOrigin(m_folder, m_path);
    for (const std::string& file : waiting)
        ok = ok && ZUT_SyncFile(file.c_str()) == 0;
    const std::string maintain = Base::FileUtil::GetCurExeDirUtf8() + "maintain/";
    ok = ok && ZUT_SyncFile(m_folder.c_str()) == 0 && ZUT_SyncFile(maintain.c_str()) == 0;
    if (!ok)
        m_error = UiDataController::ImportRefusedText(Tr(kNotMarked), std::strerror(ZUT_GetLastError()));
    return ok;
}

bool CDBImportImpl::MayReplaceWaiting()
{
    PendingImport::WaitingImport waiting;
    if (!PendingImport::FindWaiting(waiting) || waiting.list == m_replaces)
        return true;
    m_error = Tr("Failed to import database, another import is waiting for the next start:") + " " +
              (waiting.source.isEmpty() ? waiting.files.join(QStringLiteral(", ")) : waiting.source) + ". " +
              Tr("It is kept; import again to replace it.");
    return false;
}

bool CDBImportImpl::Unpack(QStringList& files, std::string& unpacked, std::string& key)
{
    if (!EndsWith(m_path, ".zip")) {
        files << m_path;
        return true;
    }
    // Unpacked on the program folder's volume, where the files go.
    unpacked = m_folder + "zip";
    DatabaseUpdate::CZipAndUnzip zipper;
    if (zipper.UnCompressFromZipToFiles(m_path.toStdString(), unpacked, std::string()) != 1) {
        if (zipper.GetLastWriteError() != 0) {
            m_error = UiDataController::ImportRefusedText(Tr(kNotMarked), std::strerror(zipper.GetLastWriteError()));
            return false;
        }
        // A zip refused whole is told by its own cause: it may hold valid
        // databases, and it is no fault of theirs.
        const QString refused = ZipRefusalText(zipper, m_path);
        const QString library = QString::fromStdString(zipper.GetLastErrorMsg());
        if (zipper.LacksRoom())
            m_error = Tr(kNoRoom) + " " + library + ". " + Tr("Free space on it, then import again.");
        else if (!refused.isEmpty())
            m_error = refused;
        else
            m_error = Tr(kNoValidDatabase) + " " + library + ". " + ChooseExportedText();
        // A space refusal names the folder it measured, this import's, which
        // is about to go: the program folder is on that volume.
        const std::string own = m_folder.substr(0, m_folder.size() - 1) + ":";
        std::string program = Base::FileUtil::GetCurExeDirUtf8();
        program.back() = ':';
        m_error.replace(QString::fromStdString(own), QString::fromStdString(program));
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
        m_error = Tr(kInvalidKey) + " " + ChooseExportedText();
    else if (!key.empty())
        m_error = KeyWithoutItsStores(files);
    return m_error.isEmpty();
}

bool CDBImportImpl::StageFiles(const QStringList& files, const std::string& unpacked, std::vector<std::string>& sealed)
{
    bool imported = false;
    QStringList unknown;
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
            if (result < 0) {
                unknown << QFileInfo(file).fileName();
                continue;
            }
            if (result == 1 && (EndsWith(file, "Entity") || EndsWith(file, "System")))
                sealed.push_back(EndsWith(file, "Entity") ? "Entity" : "System");
            if (result == 1 && EndsWith(file, "System"))
                m_replacesUsers = true;
        }
        if (!ok) {
            // The library's texts name the unpacked copies, which are about
            // to go: they name the zip's files instead.
            if (!unpacked.empty())
                m_error.replace(QString::fromStdString(unpacked + "/"), QString());
            return false;
        }
        imported = true;
    }
    if (imported)
        return true;
    m_error =
        Tr(kNoValidDatabase) + " " +
        (unknown.isEmpty() ? Tr("The file holds nothing to import.")
                           : Tr("Not a database or profile this program knows:") + " " + unknown.join(", ") + ".") +
        " " + ChooseExportedText();
    return false;
}

bool CDBImportImpl::StageKey(const std::string& key, const std::vector<std::string>& sealed)
{
    // The key waits exactly when databases from its zip wait: databases
    // without their key, or a key without them, lose the secrets.
    if (key.empty() || sealed.empty())
        return true;
    const std::string waiting = m_folder + PendingKey::kFileName;
    if (SecretStore::CopyKeyFile(key, waiting) && DatabaseUpdate::MarkPendingImport(waiting))
        return true;
    m_error = Tr(kKeyNotCopied);
    return false;
}

bool CDBImportImpl::CheckAsTheStartWill(const std::vector<std::string>& waiting)
{
    const std::string dir = Base::FileUtil::GetCurExeDirUtf8();
    for (const std::string& file : waiting) {
        const std::string name = NameOf(file);
        if (name != "Entity" && name != "System")
            continue; // the other files are copied as they are, and were checked as such
        std::string why;
        std::vector<std::string> leftOut;
        if (!PendingImport::CheckImported(why, file, dir + name, m_folder + name + ".check", &leftOut)) {
            if (DatabaseUpdate::IsVolumeFailure(why)) {
                m_error = UiDataController::ImportRefusedText(Tr(kNotMarked), why);
                return false;
            }
            // Named by its name alone: this import's folder is about to go.
            QString reason = QString::fromStdString(why);
            reason.replace(QString::fromStdString(m_folder), QString());
            m_error = Tr(kNotTaken) + " " + QString::fromStdString(name) + " (" + reason + "). " + ChooseExportedText();
            return false;
        }
        m_leftOutUsers << PendingImport::ShownUserNames(leftOut);
    }
    return true;
}

bool CDBImportImpl::CheckSealedOpen(const std::vector<std::string>& waiting, bool keyWaits)
{
    // The key the next start leaves live: the zip's when it waits. Each store
    // holding sealed passwords must have one that opens with it.
    const std::string key = keyWaits ? m_folder + PendingKey::kFileName : SecretStore::KeyFilePath();
    QStringList holding;
    for (const std::string& file : waiting) {
        const std::string name = NameOf(file);
        if (name == PendingKey::kFileName || name == "Setup.xml")
            continue;
        std::vector<std::string> texts;
        DatabaseUpdate::CDBUpdate update;
        if (!update.FindTexts(file, SecretStore::kSealedPrefix, kSealedSample, texts) || texts.empty())
            continue;
        // One that opens shows the key is the store's.
        if (std::none_of(texts.begin(), texts.end(),
                         [&](const std::string& text) { return SecretStore::OpensWithKeyFile(text, key); }))
            holding << QString::fromStdString(name);
    }
    if (holding.isEmpty())
        return true;
    // Without its key the zip came from elsewhere: that installation's own
    // export carries it.
    m_error = Tr(keyWaits ? kSealedOtherwise : kSealedElsewhere) + " " + holding.join(", ") + ". " +
              (keyWaits ? ChooseExportedText()
                        : Tr("Choose the zip that installation exported, which holds its key, then import again."));
    return false;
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
                  QString::fromStdString(name) + " (" + QString::fromStdString(why) + "). " + ChooseExportedText();
        return false;
    }
    // Owner-only like every store with sealed secrets.
    const std::string waiting = m_folder + name;
    if (!CopyPrivate(file.toStdString(), waiting) || !DatabaseUpdate::MarkPendingImport(waiting)) {
        m_error = UiDataController::ImportRefusedText(Tr(kNotMarked), std::strerror(ZUT_GetLastError()));
        return false;
    }
    return true;
}

} // namespace orka6300
