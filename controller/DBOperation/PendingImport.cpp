#include "controller/DBOperation/PendingImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "DatabaseUpdate/DBUpdate.h"
#include "controller/DBOperation/PendingKey.h"
#include "logical/Common/SecretStore.h"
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

// Makes the file that will replace the live one; false with the reason.
bool Prepare(std::string& why, const std::string& name, const std::string& waiting)
{
    const std::string staged = Staged(name);
    if (IsDatabase(name))
        return BuildImported(why, waiting, LivePath(name), staged);
    if (name == PendingKey::kFileName) {
        if (SecretStore::CopyKeyFile(waiting, staged) && Flush(staged))
            return true;
        why = "not a key file, or it cannot be copied";
        std::remove(staged.c_str());
        return false;
    }
    // The stores hold sealed secrets: their owner's alone. The profile keeps its mode.
    if (CopyTo(waiting, staged, name == "Setup.xml" ? ModeFor(LivePath(name)) : 0600))
        return true;
    why = "it cannot be copied";
    return false;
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

} // namespace

bool BuildImported(std::string& error, const std::string& waiting, const std::string& live, const std::string& staged)
{
    const bool hasLive = IsFile(live);
    const std::string reference = Maintain() + live.substr(live.rfind('/') + 1) + ".benchmark";
    const std::string base = hasLive ? live : (IsFile(reference) ? reference : waiting);
    // The copy is the whole database only without a log beside it.
    if (hasLive && !DatabaseUpdate::FoldWriteAheadLog(live)) {
        error = "the live database cannot be read: " + live;
        return false;
    }
    // A journal a stopped start left is no part of the new copy.
    DatabaseUpdate::RemoveDatabaseCompanions(staged);
    if (!CopyTo(base, staged, 0600)) {
        error = "cannot copy " + base;
        return false;
    }
    DatabaseUpdate::CDBUpdate update;
    const bool system = BaseName(live) == "System";
    // Only a conversion at start brings logs: they join the installation's own.
    const bool added = BaseName(live) == "Local" ? update.AddRows(waiting, staged) : update.ImportData(waiting, staged);
    if (!added || (system && !update.SettleSuperUser(staged, hasLive ? live : std::string())) || !Flush(staged)) {
        // A waiting file that is no sound database is told by what is wrong
        // with it, so that its path, named by the caller, comes once.
        DatabaseUpdate::CDBUpdate check;
        error = check.IsSound(waiting) ? update.GetLastErrorMsg() : check.GetLastErrorMsg();
        std::remove(staged.c_str());
        DatabaseUpdate::RemoveDatabaseCompanions(staged);
        return false;
    }
    return true;
}

bool Apply(QString& error)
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
        // What a start that stopped here made ready is made again.
        std::vector<std::string> names;
        for (const std::string& line : listed)
            names.push_back(BaseName(line));
        RemoveStaged(names);
        std::vector<std::string> made;
        for (const std::string& line : listed) {
            const std::string name = BaseName(line), waiting = maintain + line;
            std::string why = "the file is missing";
            const bool same = IsFile(waiting) && IsFile(LivePath(name)) && SameBytes(waiting, LivePath(name));
            if (!same && !(IsFile(waiting) && Prepare(why, name, waiting))) {
                RemoveStaged(made);
                error = Tr("Failed to import the waiting database:") + " " + QString::fromStdString(waiting) + " (" +
                        QString::fromStdString(why) + "). " +
                        Tr("Remove the list of the waiting import to start without it:") + " " +
                        QString::fromStdString(maintain + "import.pending");
                return false;
            }
            if (!same)
                made.push_back(name);
        }
        std::string text;
        for (const std::string& name : made)
            text += name + "\n";
        if (!DatabaseUpdate::WriteFileWhole(applyList, text)) {
            RemoveStaged(made);
            error =
                Tr("Failed to replace database, unable to copy database.") + " " + QString::fromStdString(applyList);
            return false;
        }
        ready = made;
    }
    if (!Finish(error, ready))
        return false;
    CleanUp(listed);
    return true;
}

} // namespace PendingImport
} // namespace orka6300
