/*
 * Turns an earlier version's database into a set of current ones, with a working copy in between.
 * The input is first brought to the reference copy's format in that working copy, so the
 * conversions read one layout whatever the input's age. A list of target names then drives one
 * loop, in which the ending of a target's path picks its conversion and names no conversion knows
 * pass as done. The targets made are collected in one list, which is marked as a whole at the end
 * or removed as a whole on a failure. Marking therefore has to come after the last conversion, and
 * the renaming of the input after the marking.
 */
#include "controller/DBOperation/EarlierVersion.h"

#include <algorithm>
#include <string>

#include <QCoreApplication>
#include <QFileInfo>

#include "Base/Encrypt.h"
#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "DatabaseUpdate/DBUpdate.h"
#include "DatabaseUpdate/DBVersion.h"
#include "controller/DBOperation/PluginFiles.h"
#include "logical/Common/RowField.h"
#include "logical/Common/SecretStore.h"
#include "zut/zut.h"

namespace orka6300 {

namespace {

// The context is fixed to the one these messages are translated under, and the English text is the
// lookup key: a changed wording finds no translation and is shown as it stands.
QString Tr(const char* text) { return QCoreApplication::translate("CDBCheckImpl", text); }

const char kNoBenchmark[] = "Failed to copy benchmark database, benchmark database is not existed.";
const char kCannotCopy[] = "Failed to replace database, unable to copy database.";
const char kImportFailed[] = "Failed to import database, error code:";

bool IsFile(const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); }

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size test comes first, as the subtraction would wrap round for a text shorter than the
    // ending: "Sys" against "System" stops there.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Maintain(const std::string& name) { return Base::FileUtil::GetCurExeDirUtf8() + "maintain/" + name; }

// The names are appended directly, so a folder given by the caller must bring its closing "/".
std::string FolderOr(const std::string& folder) { return folder.empty() ? Maintain(std::string()) : folder; }

// Without a "/" rfind gives npos, npos + 1 wraps to 0, and the whole text is the name.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// An earlier version's password (its Base64 text) as the hash the user store
// keeps, of the text a login compares: no secret waits in the clear for the
// user's next login. A text that is already a hash stays; one that is no
// Base64 is no password anyone can give and stays as it is.
bool HashEarlierPassword(const std::string& stored, std::string& hash)
{
    std::string clear;
    // The hash test comes first, so a stored hash is not decoded and hashed a second time.
    if (SecretStore::IsPasswordHash(stored) || !Base::Encrypt::Base64Decode(clear, stored)) {
        hash = stored;
        return true;
    }
    // A longer password is hashed in its cut form, so the limit of 256 has to agree with the text
    // a login compares, or the user's own password would no longer match.
    const bool hashed = SecretStore::HashPassword(CutUtf8Bytes(clear, 256), hash);
    // The result is held in hashed so that the clear text is overwritten after a failed hash too.
    std::fill(clear.begin(), clear.end(), '\0');
    return hashed;
}

// Replaces target with a copy of source.
bool ReplaceWith(const std::string& source, const std::string& target)
{
    // A target that is not there is no failure: only the copy's result counts. What lies beside
    // the old database goes too, as it is no part of the new one. After a failed copy the old
    // target is gone all the same.
    ZUT_DeleteFile(target.c_str());
    DatabaseUpdate::RemoveDatabaseCompanions(target);
    return ZUT_CopyFile(source.c_str(), target.c_str(), 0) == 0;
}

void RemoveFiles(const std::vector<std::string>& files)
{
    // The mark goes with the file, else the database check would be told of a target that is no
    // longer there.
    for (const std::string& file : files) {
        ZUT_DeleteFile(file.c_str());
        DatabaseUpdate::RemoveDatabaseCompanions(file);
        DatabaseUpdate::ClearPendingImport(file);
    }
}

// Runs one conversion: resets target from its reference copy, then lets call fill it with a new
// Conversion object, whose last error becomes the error text when call returns false. The name
// serves the log alone.
template <class Conversion, class Call>
bool Convert(QString& error, std::vector<std::string>& created, const std::string& target, const char* name,
             const char* logger, Call call)
{
    if (!CDBUpdateEarlierVersion::CopyBenchmarkDB(error, target))
        return false;
    // Listed before the conversion runs, so that a half filled target is removed with the others
    // on a failure. A target named twice is listed, and so marked, once.
    if (std::find(created.begin(), created.end(), target) == created.end())
        created.push_back(target);
    Conversion conversion;
    if (call(conversion))
        return true;
    const std::string text = conversion.GetLastErrorMsg();
    ORKA_LOG_ERROR(logger, "Faile to %s, error code: %s", name, text.c_str());
    error = QString::fromStdString(text);
    return false;
}

// Brings the input into the working copy in the reference copy's format.
template <class Parser, class Version, class Update>
bool PrepareWorkingCopy(QString& error, const std::string& input, const std::string& benchmark, const std::string& copy,
                        Version& inputVersion)
{
    Parser parser;
    Version benchmarkVersion;
    // Fills inputVersion as well, which the caller needs afterwards to choose its targets.
    if (!parser.GetVersion(input, inputVersion) || !parser.GetVersion(benchmark, benchmarkVersion)) {
        error = Tr(kImportFailed) + QString::fromStdString(parser.GetLastErrorMsg());
        return false;
    }
    if (inputVersion.Compare(benchmarkVersion) < 0) {
        if (!ReplaceWith(benchmark, copy)) {
            error = Tr(kCannotCopy);
            return false;
        }
        Update update;
        if (!update.ImportData(input, copy, 0)) {
            error = Tr(kImportFailed) + QString::fromStdString(update.GetLastErrorMsg());
            // ConvertAll, which otherwise deletes the working copy, is not reached after this
            // failure.
            ZUT_DeleteFile(copy.c_str());
            return false;
        }
        return true;
    }
    if (!ReplaceWith(input, copy)) {
        error = Tr(kNoBenchmark);
        return false;
    }
    return true;
}

// With keep backup the input goes out of the way under its backup name, so
// the next start does not convert it again over newer data.
bool BackUpInput(QString& error, const std::string& path, std::string* backupName)
{
    // With a tick count of 5000, "NetSys.db" becomes "NetSys.db.bak.5000".
    const std::string backup = path + ".bak." + std::to_string(ZUT_GetTickCount());
    if (ZUT_RenameFile(path.c_str(), backup.c_str()) == 0) {
        ORKA_LOG_INFO("jw", "Converted the earlier database %s; kept as %s", path.c_str(), backup.c_str());
        // May be null; the backup's name is then found in the log alone.
        if (backupName)
            *backupName = backup;
        return true;
    }
    error = Tr("Failed to back up the earlier database, unable to rename it.") + " " + QString::fromStdString(path);
    return false;
}

// The targets wait for the database check (live databases) or their plug-in.
// False, with no mark left, when one cannot be written: the target would
// never arrive.
bool MarkPending(QString& error, const std::vector<std::string>& files)
{
    for (const std::string& file : files) {
        // One failure clears the marks of the whole list, so the database check does not take in
        // part of a conversion.
        if (!DatabaseUpdate::MarkPendingImport(file)) {
            for (const std::string& marked : files)
                DatabaseUpdate::ClearPendingImport(marked);
            error = Tr(kCannotCopy);
            return false;
        }
    }
    return true;
}

// Marks the converted targets, then (with keep backup) moves the input out of
// the way: marked first, so a stop in between converts again rather than
// leaving the targets unmarked behind a renamed input. Removes the targets
// on failure.
bool Finish(QString& error, const std::vector<std::string>& created, const std::string& path, bool keepBackup,
            std::string* backup)
{
    // The order of the tests is the order of the work: a failed mark leaves the input unrenamed,
    // and without keepBackup the input is not touched at all. If the renaming fails, RemoveFiles
    // takes back the marks just set along with the targets.
    if (MarkPending(error, created) && (!keepBackup || BackUpInput(error, path, backup)))
        return true;
    RemoveFiles(created);
    return false;
}

// Fills every target from the working copy in turn, then marks them all
// (and backs up the input); on a failure removes what was made. The working
// copy goes in either case.
template <class Step>
bool ConvertAll(QString& error, const std::vector<std::string>& targets, const std::string& folder,
                const std::string& copy, const std::string& path, bool keepBackup, std::string* backup, Step step)
{
    // Holds only the targets really made: a step that has nothing to do for a name returns true
    // and adds none. With none made, Finish has nothing to mark and still succeeds.
    std::vector<std::string> created;
    bool ok = true;
    for (const std::string& target : targets) {
        if (!step(created, folder + target)) {
            ok = false;
            break;
        }
    }
    if (ok)
        ok = Finish(error, created, path, keepBackup, backup);
    else
        RemoveFiles(created);
    // Deleted only here, as each step reads from it.
    ZUT_DeleteFile(copy.c_str());
    return ok;
}

} // namespace

bool CDBUpdateEarlierVersion::CopyBenchmarkDB(QString& error, const std::string& target)
{
    // The reference copy is looked up under "maintain/" even when the target lies in another
    // folder: "maintain/import.7/System" is reset from "maintain/System.benchmark".
    const std::string benchmark = Maintain(NameOf(target)) + ".benchmark";
    if (!IsFile(benchmark)) {
        error = Tr(kNoBenchmark);
        return false;
    }
    // The old mark goes before the file is touched, so a stop during the conversion leaves no half
    // filled target marked as ready. Only Finish marks it again.
    DatabaseUpdate::ClearPendingImport(target);
    if (!ReplaceWith(benchmark, target)) {
        error = Tr(kCannotCopy);
        return false;
    }
    return true;
}

// Fills one target from the working copy, chosen by the path's ending. None of the endings tested
// is the ending of another, so the order of the tests does not matter.
bool CDBUpdateEarlierVersion::UpdateNetSysDB(QString& error, std::vector<std::string>& created, const std::string& copy,
                                             const std::string& target, bool keepBackup)
{
    using namespace DatabaseUpdate;
    if (EndsWith(target, "Entity"))
        return Convert<CDBConversionToEntity>(
            error, created, target, "FromNetSysToEntity", "jw",
            [&](CDBConversionToEntity& c) { return c.FromNetSysToEntity(copy, target); });
    if (EndsWith(target, "System"))
        return Convert<CDBConversionToSystem>(
            error, created, target, "FromNetSysToSystem", "jw", [&](CDBConversionToSystem& c) {
                // The passwords are hashed in the target once its rows are there; if that fails
                // the whole target counts as failed, so no "System" with unhashed passwords is
                // marked.
                return c.FromNetSysToSystem(copy, target) && c.ProtectPasswords(target, HashEarlierPassword);
            });
    if (EndsWith(target, "Local")) {
        // An import brings no logs: success without a file, so nothing is listed or marked for
        // "Local".
        if (!keepBackup)
            return true;
        // The users converted beside the logs, just before them, and those
        // they join.
        const std::string system = target.substr(0, target.size() - 5) + "System";
        // 5 is the length of "Local": "maintain/Local" gives "maintain/System" above. Without a
        // live "System" an empty path is passed below.
        const std::string live = Base::FileUtil::GetCurExeDirUtf8() + "System";
        return Convert<CDBConversionToLocal>(
            error, created, target, "FromNetSysToLocal", "jw", [&](CDBConversionToLocal& c) {
                return c.FromNetSysToLocal(copy, target) &&
                       c.MoveLogUsers(target, system, IsFile(live) ? live : std::string());
            });
    }
    if (EndsWith(target, "EncodeDevice"))
        return Convert<CDBConversionToEncodeDevice>(
            error, created, target, "FromNetSysToEncodeDevice", "jw",
            [&](CDBConversionToEncodeDevice& c) { return c.FromNetSysToEncodeDevice(copy, target); });
    // The last argument tells the two sources apart: true for a NetSys working copy, false in
    // UpdateResourceSysDB.
    if (EndsWith(target, "DecodeDevice"))
        return Convert<CDBConversionToDecodeDevice>(
            error, created, target, "FromNetSysToDecodeDevice", "jw",
            [&](CDBConversionToDecodeDevice& c) { return c.FromNetSysToDecodeDevice(copy, target, true); });
    if (EndsWith(target, "Emap"))
        return Convert<CDBConversionToEmap>(error, created, target, "FromNetSysToEmap", "jw",
                                            [&](CDBConversionToEmap& c) { return c.FromNetSysToEmap(copy, target); });
    if (EndsWith(target, "MainView"))
        return Convert<CDBConversionToMainView>(
            error, created, target, "FromNetSysToMainView", "jw",
            [&](CDBConversionToMainView& c) { return c.FromNetSysToMainView(copy, target); });
    // A plug-in's file this database has nothing for, such as "TVWall", is no failure.
    return true;
}

bool CDBUpdateEarlierVersion::UpdateResourceSysDB(QString& error, std::vector<std::string>& created,
                                                  const std::string& copy, const std::string& target)
{
    using namespace DatabaseUpdate;
    if (EndsWith(target, "DecodeDevice"))
        return Convert<CDBConversionToDecodeDevice>(
            error, created, target, "FromNetSysToDecodeDevice", "jw",
            [&](CDBConversionToDecodeDevice& c) { return c.FromNetSysToDecodeDevice(copy, target, false); });
    if (EndsWith(target, "TVWall"))
        return Convert<CDBConversionToTVWall>(
            error, created, target, "FromResourceSysToTVWall", "pmv",
            [&](CDBConversionToTVWall& c) { return c.FromResourceSysToTVWall(copy, target); });
    // Only the two stores above are filled from this database; other names of the plug-in list
    // pass without a file.
    return true;
}

bool CDBUpdateEarlierVersion::UpgradeNetSysDB(QString& error, const std::string& path, bool keepBackup,
                                              const std::string& folder, std::string* backup)
{
    // No earlier database means nothing to convert, which is success; backup is then left as the
    // caller set it.
    if (!IsFile(path))
        return true;
    const std::string benchmark = Maintain("NetSys.db.benchmark");
    if (!IsFile(benchmark)) {
        error = Tr(kNoBenchmark) + " File path: " + QString::fromStdString(benchmark);
        return false;
    }
    // Lies beside the targets and is replaced on each run, so two conversions must not share a
    // folder at the same time.
    const std::string copy = FolderOr(folder) + "NetSys.db";
    // The version of the input as it was found, not of the working copy, which may already have
    // the newer reference format.
    DatabaseUpdate::CNetSysDBVersion version;
    if (!PrepareWorkingCopy<DatabaseUpdate::CNetSysDBParser, DatabaseUpdate::CNetSysDBVersion,
                            DatabaseUpdate::CNetSysUpdate>(error, path, benchmark, copy, version))
        return false;

    const DatabaseUpdate::CNetSysDBVersion v1030("1.0.3.0");
    // "System" has to come before "Local", whose log users are matched against the "System" just
    // converted beside it.
    std::vector<std::string> targets = {"Entity", "System", "Local"};
    if (keepBackup) {
        targets.push_back("EncodeDevice");
        if (DatabaseUpdate::IsNetSysVersionLessOrEqual(version, v1030))
            targets.push_back("DecodeDevice");
        targets.push_back("Emap");
        targets.push_back("MainView");
    } else {
        // An import takes its further targets from the plug-ins' file list instead of a fixed set.
        std::vector<std::string> pluginFiles;
        GetManagerPluginFileList(pluginFiles);
        for (const std::string& name : pluginFiles) {
            if (!(EndsWith(name, "DecodeDevice") && DatabaseUpdate::IsNetSysVersionGreaterOrEqual(version, v1030)))
                targets.push_back(name);
        }
    }

    return ConvertAll(error, targets, FolderOr(folder), copy, path, keepBackup, backup,
                      [&](std::vector<std::string>& created, const std::string& target) {
                          return UpdateNetSysDB(error, created, copy, target, keepBackup);
                      });
}

bool CDBUpdateEarlierVersion::UpgradeResourceSysDB(QString& error, const std::string& path, bool keepBackup,
                                                   const std::string& folder, std::string* backup)
{
    if (!IsFile(path))
        return true;
    const std::string benchmark = Maintain("ResourceSys.db.benchmark");
    if (!IsFile(benchmark)) {
        error = Tr(kNoBenchmark);
        return false;
    }
    const std::string copy = FolderOr(folder) + "ResourceSys.db";
    DatabaseUpdate::CResourceSysDBVersion version;
    if (!PrepareWorkingCopy<DatabaseUpdate::CResourceSysParser, DatabaseUpdate::CResourceSysDBVersion,
                            DatabaseUpdate::CResourceSysUpdate>(error, path, benchmark, copy, version))
        return false;

    // At start the two stores are fixed; an import offers the whole plug-in list and
    // UpdateResourceSysDB picks out what it can fill.
    std::vector<std::string> targets;
    if (keepBackup)
        targets = {"DecodeDevice", "TVWall"};
    else
        GetManagerPluginFileList(targets);

    return ConvertAll(error, targets, FolderOr(folder), copy, path, keepBackup, backup,
                      [&](std::vector<std::string>& created, const std::string& target) {
                          return UpdateResourceSysDB(error, created, copy, target);
                      });
}

bool CDBUpdateEarlierVersion::ImportAccessNetSysDB(QString& error, const std::string& path, const std::string& folder)
{
    if (!IsFile(path))
        return true;
    const std::string benchmark = Maintain("NetSys.db.benchmark");
    if (!IsFile(benchmark)) {
        error = Tr(kNoBenchmark);
        return false;
    }
    const std::string copy = FolderOr(folder) + "NetSys.db";
    // The rows go straight into a fresh reference copy, so no versions are compared here and no
    // "DecodeDevice" is left out by version.
    if (!ReplaceWith(benchmark, copy)) {
        error = Tr(kCannotCopy);
        return false;
    }
    DatabaseUpdate::CAccessConversion access;
    // Only 1 is success; any other result, not just 0, is a failure.
    if (access.FromAccessToSqlite(path, copy) != 1) {
        error = Tr(kImportFailed) + QString::fromStdString(access.GetLastErrorMsg());
        ZUT_DeleteFile(copy.c_str());
        return false;
    }

    // "Local" is left out: an import never carries logs over.
    std::vector<std::string> targets = {"Entity", "System"};
    std::vector<std::string> pluginFiles;
    GetManagerPluginFileList(pluginFiles);
    targets.insert(targets.end(), pluginFiles.begin(), pluginFiles.end());
    // Without keepBackup the input keeps its name, so there is no backup name to give back.
    return ConvertAll(error, targets, FolderOr(folder), copy, path, false, nullptr,
                      [&](std::vector<std::string>& created, const std::string& target) {
                          return UpdateNetSysDB(error, created, copy, target, false);
                      });
}

} // namespace orka6300
