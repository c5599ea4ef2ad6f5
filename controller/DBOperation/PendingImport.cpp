#include "controller/DBOperation/PendingImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Base/Encrypt.h"
#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "DatabaseUpdate/DBUpdate.h"
#include "controller/DBOperation/PendingKey.h"
#include "logical/Common/SecretStore.h"
#include "logical/Config/UserConfig.h"
#include "zut/zut.h"

namespace orka6300 {
namespace PendingImport {

namespace {

const char kApplyList[] = "import.apply";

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

// What became of a file to be made ready.
enum class Made
{
    Ready,
    Refused,  // the waiting file: damaged, or rows the live database does not take
    NotTaken, // the installation cannot take it now: a live database unread, a copy unwritten
};

// Makes staged a copy of the live database, or of base when there is none.
Made CopyLive(std::string& why, const std::string& live, const std::string& base, const std::string& staged)
{
    // The copy is the whole database only without a log beside it.
    if (IsFile(live) && !DatabaseUpdate::FoldWriteAheadLog(live)) {
        why = "the live database cannot be read: " + live;
        return Made::NotTaken;
    }
    // A journal a stopped start left is no part of the new copy.
    DatabaseUpdate::RemoveDatabaseCompanions(staged);
    if (!CopyTo(IsFile(live) ? live : base, staged, 0600)) {
        why = "cannot copy " + (IsFile(live) ? live : base);
        return Made::NotTaken;
    }
    return Made::Ready;
}

// The database a missing live one is made from.
std::string BaseFor(const std::string& waiting, const std::string& live)
{
    const std::string reference = Maintain() + BaseName(live) + ".benchmark";
    return IsFile(reference) ? reference : waiting;
}

// Imports the rows of waiting into staged, a copy of the live database, and
// settles its users; the reason of a failure says what is wrong with waiting
// without naming it.
Made Fill(std::string& why, const std::string& waiting, const std::string& live, const std::string& staged,
          std::vector<std::string>* leftOut)
{
    DatabaseUpdate::CDBUpdate update;
    const bool system = BaseName(live) == "System";
    // Only a conversion at start brings logs: they join the installation's own.
    const bool added = BaseName(live) == "Local" ? update.AddRows(waiting, staged) : update.ImportData(waiting, staged);
    if (added &&
        (!system || update.SettleSuperUser(staged, IsFile(live) ? live : std::string(), StoredUserNameKey, leftOut)))
        return Made::Ready;
    DatabaseUpdate::CDBUpdate check;
    why = check.IsSound(waiting) ? update.GetLastErrorMsg() : check.GetLastErrorMsg();
    return Made::Refused;
}

void RemoveDatabase(const std::string& path)
{
    std::remove(path.c_str());
    DatabaseUpdate::RemoveDatabaseCompanions(path);
}

Made Build(std::string& why, const std::string& waiting, const std::string& live, const std::string& staged,
           std::vector<std::string>* leftOut)
{
    Made made = CopyLive(why, live, BaseFor(waiting, live), staged);
    if (made == Made::Ready)
        made = Fill(why, waiting, live, staged, leftOut);
    if (made == Made::Ready && !Flush(staged)) {
        why = "cannot write " + staged;
        made = Made::NotTaken;
    }
    if (made != Made::Ready)
        RemoveDatabase(staged);
    return made;
}

// Makes the file that will replace the live one, or says why not.
Made Prepare(std::string& why, const std::string& name, const std::string& waiting)
{
    if (!IsFile(waiting)) {
        why = "the file is missing";
        return Made::Refused;
    }
    const std::string staged = Staged(name);
    if (IsDatabase(name))
        return Build(why, waiting, LivePath(name), staged, nullptr);
    if (name == PendingKey::kFileName) {
        if (!SecretStore::IsKeyFile(waiting)) {
            why = "not a key file";
            return Made::Refused;
        }
        if (SecretStore::CopyKeyFile(waiting, staged) && Flush(staged))
            return Made::Ready;
        why = "it cannot be copied";
        std::remove(staged.c_str());
        return Made::NotTaken;
    }
    // The stores hold sealed secrets: their owner's alone. The profile keeps its mode.
    if (CopyTo(waiting, staged, name == "Setup.xml" ? ModeFor(LivePath(name)) : 0600))
        return Made::Ready;
    why = "it cannot be copied";
    return Made::NotTaken;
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
            moved = std::rename(staged.c_str(), live.c_str()) == 0;
        }
        if (!moved) {
            error = Tr("Failed to replace database, unable to copy database.") + " " + QString::fromStdString(live);
            return false;
        }
        ORKA_LOG_INFO("jw", "Imported %s", live.c_str());
    }
    const std::string dir = Base::FileUtil::GetCurExeDirUtf8();
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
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
Made MakeReady(const std::vector<std::string>& listed, std::vector<std::string>& ready, std::string& file,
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
        const Made made = Prepare(why, name, file);
        if (made != Made::Ready) {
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
    if (DatabaseUpdate::WriteFileWhole(file, text))
        return Made::Ready;
    why = "it cannot be written";
    RemoveStaged(ready);
    ready.clear();
    return Made::NotTaken;
}

// Moves the import's folders (and files listed on their own), then its list,
// into a new folder; its path, or "" when the list could not be moved (then
// the next start finds the files gone and sets the list aside).
std::string SetAside(const std::vector<std::string>& listed)
{
    const std::string maintain = Maintain();
    const std::string folder = NewFolder(maintain + "set-aside-import.");
    if (folder.empty())
        return folder;
    std::vector<std::string> moved;
    for (const std::string& line : listed) {
        const std::string top = line.substr(0, line.find('/'));
        if (std::find(moved.begin(), moved.end(), top) != moved.end())
            continue;
        moved.push_back(top);
        std::rename((maintain + top).c_str(), (folder + "/" + top).c_str());
    }
    // Last: while it is listed, nothing of the import is taken for a leftover.
    if (std::rename((maintain + "import.pending").c_str(), (folder + "/import.pending").c_str()) != 0)
        return std::string();
    const int fd = ::open(maintain.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return folder;
}

void TellStillWaiting(QStringList& notices, QStringList& files, const std::string& file, const std::string& why)
{
    ORKA_LOG_ERROR("jw", "The waiting import is not taken now: %s (%s)", file.c_str(), why.c_str());
    files << QString::fromStdString(file);
    notices << Tr("The waiting import could not be applied now: %1 (%2). The installation is as it was; the import "
                  "stays waiting for the next start.")
                   .arg(files.back(), QString::fromStdString(why));
}

void TellSetAside(QStringList& notices, QStringList& files, const std::vector<std::string>& listed,
                  const std::string& file, const std::string& why)
{
    const std::string folder = SetAside(listed);
    if (folder.empty()) {
        TellStillWaiting(notices, files, file, why);
        return;
    }
    const std::string kept = folder + "/" + file.substr(Maintain().size());
    ORKA_LOG_ERROR("jw", "The waiting import cannot be applied and is set aside in %s: %s (%s)", folder.c_str(),
                   kept.c_str(), why.c_str());
    files << QString::fromStdString(kept) << QString::fromStdString(folder);
    notices << Tr("The waiting import could not be applied: %1 (%2). The installation is as it was; the import is "
                  "set aside in %3.")
                   .arg(files[files.size() - 2], QString::fromStdString(why), files.back());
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
    return Build(error, waiting, live, staged, leftOut) == Made::Ready;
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
    ok = ok && Fill(error, waiting, live, scratch, leftOut) == Made::Ready;
    if (ok) {
        // As the start checks the store it opens.
        const std::string reference = Maintain() + BaseName(live) + ".benchmark";
        DatabaseUpdate::CDBUpdate check;
        ok = IsFile(reference) ? check.IsSameKind(scratch, reference) : check.IsSound(scratch);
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
        const Made made = MakeReady(listed, ready, file, why);
        if (made == Made::NotTaken) {
            TellStillWaiting(notices, noticeFiles, file, why);
            return true;
        }
        if (made == Made::Refused) {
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
