#include "controller/DBOperation/PendingImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Base/Encrypt.h"
#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "DatabaseUpdate/DBUpdate.h"
#include "UiDataController/DBOperation.h"
#include "UiDataController/StorageProblem.h"
#include "controller/DBOperation/PendingKey.h"
#include "controller/DBOperation/PluginFiles.h"
#include "logical/Common/SecretStore.h"
#include "logical/Config/UserConfig.h"
#include "zut/zut.h"

namespace orka6300 {
namespace PendingImport {

namespace {

const char kApplyList[] = "import.apply";
// Beside an import's files: the file it came from and when.
const char kOrigin[] = "Origin";

QString Tr(const char* text) { return QCoreApplication::translate("CDBCheckImpl", text); }

std::string Maintain() { return Base::FileUtil::GetCurExeDirUtf8() + "maintain/"; }

bool IsFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDatabase(const std::string& name) { return name == "Entity" || name == "System" || name == "Local"; }

std::string BaseName(const std::string& listed) { return listed.substr(listed.rfind('/') + 1); }

std::string LivePath(const std::string& name)
{
    return name == PendingKey::kFileName ? SecretStore::KeyFilePath() : Base::FileUtil::GetCurExeDirUtf8() + name;
}

std::string Staged(const std::string& name) { return LivePath(name) + ".staged"; }

bool SameBytes(const std::string& a, const std::string& b)
{
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    if (!x || !y)
        return false;
    return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

bool Flush(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// A copy of mode `mode`, on the disk before it is relied on.
bool CopyTo(const std::string& source, const std::string& target, mode_t mode)
{
    ZUT_DeleteFile(target.c_str());
    if (ZUT_CopyFile(source.c_str(), target.c_str(), 1) != 0)
        return false;
    if (::chmod(target.c_str(), mode) != 0 || !Flush(target)) {
        ZUT_DeleteFile(target.c_str());
        return false;
    }
    return true;
}

// The live file's mode for its replacement; the owner's alone without one.
mode_t ModeFor(const std::string& live)
{
    struct stat st;
    return ::stat(live.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0600;
}

void RemoveStaged(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        const std::string staged = Staged(name);
        std::remove(staged.c_str());
        DatabaseUpdate::RemoveDatabaseCompanions(staged);
    }
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    std::ifstream in(path);
    if (!in)
        return false;
    for (std::string line; std::getline(in, line);) {
        // Names of the program folder only.
        if (!line.empty() && line != "." && line != ".." && line.find('/') == std::string::npos)
            lines.push_back(line);
    }
    return !in.bad();
}

// What becomes of the import for a file to be made ready: it is ready; it
// is set aside, as the waiting file is wrong (damaged, or rows the live
// database does not take); or it stays waiting, as the installation cannot
// take it now (a live database unread, a write the volume refused).
enum class Outcome
{
    Ready,
    SetAside,
    StaysWaiting,
};

// Makes staged a copy of the live database, or of base when there is none.
Outcome CopyLive(std::string& why, const std::string& live, const std::string& base, const std::string& staged)
{
    // The copy is the whole database only without a log beside it.
    if (IsFile(live) && !DatabaseUpdate::FoldWriteAheadLog(live)) {
        why = "the live database cannot be read: " + live;
        return Outcome::StaysWaiting;
    }
    // A journal a stopped start left is no part of the new copy.
    DatabaseUpdate::RemoveDatabaseCompanions(staged);
    if (!CopyTo(IsFile(live) ? live : base, staged, 0600)) {
        why = "cannot copy " + (IsFile(live) ? live : base);
        return Outcome::StaysWaiting;
    }
    return Outcome::Ready;
}

// The database a missing live one is made from.
std::string BaseFor(const std::string& waiting, const std::string& live)
{
    const std::string reference = Maintain() + BaseName(live) + ".benchmark";
    return IsFile(reference) ? reference : waiting;
}

// Imports the rows of waiting into staged, a copy of the live database, and
// settles its users; the reason of a failure says what is wrong without
// naming waiting. Only the waiting file's own fault sets the import aside: a
// write the volume refused (a full volume, an I/O error) leaves it waiting.
Outcome ImportRowsInto(std::string& why, const std::string& waiting, const std::string& live, const std::string& staged,
                       std::vector<std::string>* leftOut)
{
    DatabaseUpdate::CDBUpdate update;
    const bool system = BaseName(live) == "System";
    // Only a conversion at start brings logs: they join the installation's own.
    const bool added = BaseName(live) == "Local" ? update.AddRows(waiting, staged) : update.ImportData(waiting, staged);
    if (added &&
        (!system || update.SettleSuperUser(staged, IsFile(live) ? live : std::string(), StoredUserNameKey, leftOut)))
        return Outcome::Ready;
    why = update.GetLastErrorMsg();
    if (DatabaseUpdate::IsVolumeFailure(why))
        return Outcome::StaysWaiting;
    DatabaseUpdate::CDBUpdate check;
    if (check.IsSound(waiting))
        return Outcome::SetAside;
    why = check.GetLastErrorMsg();
    return check.IsLastErrorDamage() ? Outcome::SetAside : Outcome::StaysWaiting;
}

// As the start checks the store it opens: every table of its reference
// copy, sound.
bool IsStoreOfItsKind(DatabaseUpdate::CDBUpdate& check, const std::string& file, const std::string& name)
{
    const std::string reference = Maintain() + name + ".benchmark";
    return IsFile(reference) ? check.IsSameKind(file, reference) : check.IsSound(file);
}

void RemoveDatabase(const std::string& path)
{
    std::remove(path.c_str());
    DatabaseUpdate::RemoveDatabaseCompanions(path);
}

// Makes staged the live database with the rows of waiting, checked as the
// start checks its stores.
Outcome MakeStagedDatabase(std::string& why, const std::string& waiting, const std::string& live,
                           const std::string& staged, std::vector<std::string>* leftOut)
{
    Outcome made = CopyLive(why, live, BaseFor(waiting, live), staged);
    if (made == Outcome::Ready)
        made = ImportRowsInto(why, waiting, live, staged, leftOut);
    if (made == Outcome::Ready) {
        DatabaseUpdate::CDBUpdate check;
        if (!IsStoreOfItsKind(check, staged, BaseName(live))) {
            why = check.GetLastErrorMsg();
            made = check.IsLastErrorDamage() ? Outcome::SetAside : Outcome::StaysWaiting;
        }
    }
    if (made == Outcome::Ready && !Flush(staged)) {
        why = "cannot write " + staged + ": " + std::strerror(errno);
        made = Outcome::StaysWaiting;
    }
    if (made != Outcome::Ready)
        RemoveDatabase(staged);
    return made;
}

// Checks a waiting file other than a database as what reads it will: the
// key as a key file, the profile as the import checks it, a plug-in's store
// as its plug-in reads it (a store of no plug-in loaded now as the start
// checks a store). A read the system refused leaves the import waiting.
Outcome CheckWaitingFile(std::string& why, const std::string& name, const std::string& waiting)
{
    if (name == PendingKey::kFileName) {
        if (SecretStore::IsKeyFile(waiting))
            return Outcome::Ready;
        why = "not a key file";
        return Outcome::SetAside;
    }
    if (name == "Setup.xml") {
        QFile file(QString::fromStdString(waiting));
        if (!file.open(QIODevice::ReadOnly)) {
            why = "cannot read it: " + file.errorString().toStdString();
            return Outcome::StaysWaiting;
        }
        const QByteArray content = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            why = "cannot read it: " + file.errorString().toStdString();
            return Outcome::StaysWaiting;
        }
        why = UiDataController::ProfileFault(content).toStdString();
        return why.empty() ? Outcome::Ready : Outcome::SetAside;
    }
    ManagerPluginFileMap plugins;
    GetManagerPluginFileMap(plugins);
    const auto plugin = plugins.find(name);
    if (plugin != plugins.end() && plugin->second != nullptr) {
        if (plugin->second->IsStoreFile(QString::fromStdString(waiting), why))
            return Outcome::Ready;
        return DatabaseUpdate::IsVolumeFailure(why) ? Outcome::StaysWaiting : Outcome::SetAside;
    }
    DatabaseUpdate::CDBUpdate check;
    if (IsStoreOfItsKind(check, waiting, name))
        return Outcome::Ready;
    why = check.GetLastErrorMsg();
    return check.IsLastErrorDamage() ? Outcome::SetAside : Outcome::StaysWaiting;
}

// Makes the file that will replace the live one, or says why not.
Outcome Prepare(std::string& why, const std::string& name, const std::string& waiting)
{
    if (!IsFile(waiting)) {
        why = "the file is missing";
        return Outcome::SetAside;
    }
    const std::string staged = Staged(name);
    if (IsDatabase(name))
        return MakeStagedDatabase(why, waiting, LivePath(name), staged, nullptr);
    const Outcome checked = CheckWaitingFile(why, name, waiting);
    if (checked != Outcome::Ready)
        return checked;
    if (name == PendingKey::kFileName) {
        if (SecretStore::CopyKeyFile(waiting, staged) && Flush(staged))
            return Outcome::Ready;
        why = "it cannot be copied";
        std::remove(staged.c_str());
        return Outcome::StaysWaiting;
    }
    // The stores hold sealed secrets: their owner's alone. The profile keeps its mode.
    if (CopyTo(waiting, staged, name == "Setup.xml" ? ModeFor(LivePath(name)) : 0600))
        return Outcome::Ready;
    why = "it cannot be copied";
    return Outcome::StaysWaiting;
}

// Renames the ready files over the live ones; one renamed already (by a
// start that stopped) has no ready file left.
bool Finish(QString& error, const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        const std::string staged = Staged(name), live = LivePath(name);
        if (!IsFile(staged))
            continue;
        bool moved;
        if (name == PendingKey::kFileName) {
            moved = PendingKey::InstallFile(staged);
        } else {
            // What a replaced database left beside it is no part of the new one.
            if (IsDatabase(name))
                DatabaseUpdate::RemoveDatabaseCompanions(live);
            moved = ZUT_RenameFile(staged.c_str(), live.c_str()) == 0;
        }
        if (!moved) {
            error = Tr("Failed to replace database, unable to copy database.") + " " + QString::fromStdString(live);
            return false;
        }
        ORKA_LOG_INFO("jw", "Imported %s", live.c_str());
    }
    ZUT_SyncFile(Base::FileUtil::GetCurExeDirUtf8().c_str());
    return true;
}

// The import folders no list names any more (an import refused, or one
// stopped before its list was written), and parts of lists never finished.
void RemoveLeftovers(const std::vector<std::string>& listed)
{
    const std::string maintain = Maintain();
    const QDir dir(QString::fromStdString(maintain));
    for (const QString& entry : dir.entryList(QStringList() << QStringLiteral("import.*"),
                                              QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const std::string name = entry.toStdString();
        const std::string path = maintain + name;
        if (name == "import.pending.part" || name == std::string(kApplyList) + ".part") {
            std::remove(path.c_str());
            continue;
        }
        if (!QFileInfo(QString::fromStdString(path)).isDir() || QFileInfo(QString::fromStdString(path)).isSymLink())
            continue;
        bool named = false;
        for (const std::string& line : listed)
            named = named || line.compare(0, name.size() + 1, name + "/") == 0;
        if (!named)
            Base::FileUtil::DeleteDir(path);
    }
}

// The waiting files, then the list, then the list of ready files: a stop on
// the way finishes from what is left.
void CleanUp(const std::vector<std::string>& listed)
{
    const std::string maintain = Maintain();
    for (const std::string& line : listed) {
        const std::string waiting = maintain + line;
        std::remove(waiting.c_str());
        DatabaseUpdate::RemoveDatabaseCompanions(waiting);
    }
    DatabaseUpdate::RemovePendingBatch(maintain);
    RemoveLeftovers({});
    std::remove((maintain + kApplyList).c_str());
}

// Makes every listed file ready beside its live file and writes the list of
// them; a file equal to its live one is left out. Otherwise nothing made
// ready is left, and file and why say which file and why.
Outcome MakeReady(const std::vector<std::string>& listed, std::vector<std::string>& ready, std::string& file,
                  std::string& why)
{
    const std::string maintain = Maintain();
    // What a start that stopped here made ready is made again.
    std::vector<std::string> names;
    for (const std::string& line : listed)
        names.push_back(BaseName(line));
    RemoveStaged(names);
    ready.clear();
    for (const std::string& line : listed) {
        const std::string name = BaseName(line);
        file = maintain + line;
        if (IsFile(file) && IsFile(LivePath(name)) && SameBytes(file, LivePath(name)))
            continue;
        const Outcome made = Prepare(why, name, file);
        if (made != Outcome::Ready) {
            RemoveStaged(ready);
            ready.clear();
            return made;
        }
        ready.push_back(name);
    }
    std::string text;
    for (const std::string& name : ready)
        text += name + "\n";
    file = maintain + kApplyList;
    int error = 0;
    if (DatabaseUpdate::WriteFileWhole(file, text, &error))
        return Outcome::Ready;
    why = std::string("it cannot be written: ") + std::strerror(error);
    RemoveStaged(ready);
    ready.clear();
    return Outcome::StaysWaiting;
}

// Moves what was moved of an import back where it was.
void MoveBack(const std::string& folder, const std::vector<std::string>& moved)
{
    const std::string maintain = Maintain();
    for (const std::string& top : moved) {
        if (ZUT_RenameFile((folder + "/" + top).c_str(), (maintain + top).c_str()) != 0)
            ORKA_LOG_ERROR("jw", "Cannot move %s/%s back: %s", folder.c_str(), top.c_str(),
                           std::strerror(ZUT_GetLastError()));
    }
}

// Moves the import's folders (and files listed on their own), then its list,
// into a new folder: all of them, or none (then why says what did not move).
// The new folder's path, or "".
std::string SetAside(const std::vector<std::string>& listed, std::string& why)
{
    const std::string maintain = Maintain();
    const std::string folder = NewFolder(maintain + "set-aside-import.");
    if (folder.empty()) {
        why = "cannot make a folder in " + maintain + ": " + std::strerror(errno);
        return folder;
    }
    std::vector<std::string> tops;
    for (const std::string& line : listed) {
        const std::string top = line.substr(0, line.find('/'));
        if (std::find(tops.begin(), tops.end(), top) == tops.end())
            tops.push_back(top);
    }
    // Last the list: while it is listed, nothing of the import is taken for a leftover.
    tops.push_back("import.pending");
    std::vector<std::string> moved;
    for (const std::string& top : tops) {
        struct stat st;
        if (::lstat((maintain + top).c_str(), &st) != 0 && errno == ENOENT)
            continue; // gone already: nothing of it to keep
        if (ZUT_RenameFile((maintain + top).c_str(), (folder + "/" + top).c_str()) != 0) {
            why = "cannot move " + maintain + top + ": " + std::strerror(ZUT_GetLastError());
            MoveBack(folder, moved);
            ::rmdir(folder.c_str());
            return std::string();
        }
        moved.push_back(top);
    }
    ZUT_SyncFile(maintain.c_str());
    return folder;
}

void TellStillWaiting(QStringList& notices, QStringList& files, const std::string& file, const std::string& why)
{
    ORKA_LOG_ERROR("jw", "The waiting import is not taken now: %s (%s)", file.c_str(), why.c_str());
    files << QString::fromStdString(file);
    // What keeps the file from being written, as its volume and rights show
    // it, and what to do (none found: the reason is all there is to tell).
    const QString cause = UiDataController::StorageCauseText(file, Tr("start the program again"));
    notices << Tr("The waiting import could not be applied now: %1 (%2). The installation is as it was; the import "
                  "stays waiting for the next start.")
                       .arg(files.back(), QString::fromStdString(why)) +
                   (cause.isEmpty() ? QString() : QLatin1Char(' ') + cause);
}

void TellSetAside(QStringList& notices, QStringList& files, const std::vector<std::string>& listed,
                  const std::string& file, const std::string& why)
{
    std::string stuck;
    const std::string folder = SetAside(listed, stuck);
    if (folder.empty()) {
        TellStillWaiting(notices, files, file, why + "; it cannot be set aside: " + stuck);
        return;
    }
    const std::string kept = folder + "/" + file.substr(Maintain().size());
    // The reason names the files where they are now.
    const std::string top = file.substr(Maintain().size(), file.find('/', Maintain().size()) - Maintain().size());
    std::string told = why;
    for (std::size_t at = 0; (at = told.find(Maintain() + top, at)) != std::string::npos; at += folder.size() + 1)
        told.replace(at, Maintain().size(), folder + "/");
    ORKA_LOG_ERROR("jw", "The waiting import cannot be applied and is set aside in %s: %s (%s)", folder.c_str(),
                   kept.c_str(), told.c_str());
    files << QString::fromStdString(kept) << QString::fromStdString(folder);
    notices << Tr("The waiting import could not be applied: %1 (%2). The installation is as it was; the import is "
                  "set aside in %3.")
                   .arg(files[files.size() - 2], QString::fromStdString(told), files.back());
}

} // namespace

std::string NewFolder(const std::string& prefix)
{
    std::string folder = prefix + std::to_string(ZUT_GetTickCount());
    for (int n = 0;; ++n) {
        const int planned = ZUT_PlannedError(folder.c_str(), ZUT_OP_CREATE);
        if (planned == 0 && ::mkdir(folder.c_str(), 0700) == 0)
            break;
        // Only a name taken is worth another.
        if (planned != 0 || errno != EEXIST || n == 100) {
            errno = planned != 0 ? planned : errno;
            return std::string();
        }
        folder = prefix + std::to_string(ZUT_GetTickCount()) + "." + std::to_string(n);
    }
    return folder;
}

bool FindWaiting(WaitingImport& waiting)
{
    waiting = WaitingImport();
    const std::string maintain = Maintain();
    std::vector<std::string> listed;
    if (!DatabaseUpdate::ReadPendingBatch(maintain, listed)) {
        waiting.list = "?";
        return true;
    }
    if (listed.empty())
        return false;
    for (const std::string& line : listed) {
        waiting.list += line + "\n";
        waiting.files << QString::fromStdString(BaseName(line));
    }
    const std::string& first = listed.front();
    if (first.find('/') == std::string::npos)
        return true;
    QFile origin(QString::fromStdString(maintain + first.substr(0, first.find('/')) + "/" + kOrigin));
    if (origin.open(QIODevice::ReadOnly)) {
        waiting.source = QString::fromUtf8(origin.readLine()).trimmed();
        waiting.made = origin.readLine().trimmed().toLongLong();
    }
    return true;
}

bool RecordOrigin(const std::string& folder, const QString& source)
{
    const std::string text = source.toStdString() + "\n" + std::to_string(Base::TimeUtil::Now()) + "\n";
    return ZUT_WriteFileWhole((folder + kOrigin).c_str(), text.data(), text.size(), 0600) == 0;
}

std::string StoredUserNameKey(const std::string& stored)
{
    std::string name;
    return Base::Encrypt::Base64Decode(name, stored) ? AlikeUserNameKey(name) : std::string();
}

QStringList ShownUserNames(const std::vector<std::string>& stored)
{
    QStringList names;
    for (const std::string& text : stored) {
        std::string name;
        names << QString::fromStdString(Base::Encrypt::Base64Decode(name, text) ? name : text);
    }
    return names;
}

bool BuildImported(std::string& error, const std::string& waiting, const std::string& live, const std::string& staged,
                   std::vector<std::string>* leftOut)
{
    return MakeStagedDatabase(error, waiting, live, staged, leftOut) == Outcome::Ready;
}

bool CheckImported(std::string& error, const std::string& waiting, const std::string& live, const std::string& scratch,
                   std::vector<std::string>* leftOut)
{
    RemoveDatabase(scratch);
    // The client has the live database open, and may write it meanwhile.
    DatabaseUpdate::CDBUpdate copy;
    bool ok = IsFile(live) ? copy.Snapshot(live, scratch) : CopyTo(BaseFor(waiting, live), scratch, 0600);
    if (!ok)
        error = IsFile(live) ? copy.GetLastErrorMsg() : "cannot copy " + BaseFor(waiting, live);
    ok = ok && ImportRowsInto(error, waiting, live, scratch, leftOut) == Outcome::Ready;
    if (ok) {
        DatabaseUpdate::CDBUpdate check;
        ok = IsStoreOfItsKind(check, scratch, BaseName(live));
        if (!ok)
            error = check.GetLastErrorMsg();
    }
    RemoveDatabase(scratch);
    return ok;
}

bool Apply(QString& error, QStringList& notices, QStringList& noticeFiles)
{
    const std::string maintain = Maintain();
    const std::string applyList = maintain + kApplyList;
    std::vector<std::string> listed;
    if (!DatabaseUpdate::ReadPendingBatch(maintain, listed)) {
        error = Tr("Failed to replace database, unable to copy database.") + " " +
                QString::fromStdString(maintain + "import.pending");
        return false;
    }
    std::vector<std::string> ready;
    if (IsFile(applyList)) {
        // Every file was made ready by a start that stopped while renaming them.
        if (!ReadLines(applyList, ready)) {
            error =
                Tr("Failed to replace database, unable to copy database.") + " " + QString::fromStdString(applyList);
            return false;
        }
    } else {
        if (listed.empty()) {
            RemoveLeftovers(listed);
            return true;
        }
        std::string file, why;
        const Outcome made = MakeReady(listed, ready, file, why);
        if (made == Outcome::StaysWaiting) {
            TellStillWaiting(notices, noticeFiles, file, why);
            return true;
        }
        if (made == Outcome::SetAside) {
            TellSetAside(notices, noticeFiles, listed, file, why);
            return true;
        }
    }
    if (!Finish(error, ready))
        return false;
    CleanUp(listed);
    return true;
}

} // namespace PendingImport
} // namespace orka6300
