#include "controller/DBOperation/DBCheckImpl.h"

#include <QCoreApplication>

#include <cstdio>

#include <sys/stat.h>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "DatabaseUpdate/DBUpdate.h"
#include "UiDataController/StorageProblem.h"
#include "controller/DBOperation/DBExportImpl.h"
#include "controller/DBOperation/EarlierVersion.h"
#include "controller/DBOperation/PendingImport.h"
#include "controller/DBOperation/PendingKey.h"

namespace orka6300 {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CDBCheckImpl", text); }

// A live store the start cannot read or write stops it, told by the cause
// the system gives (a full volume, a read-only folder, a missing right) with
// what to do; one that is there but no sound database of its kind stops it
// as damaged. The file is never overwritten or removed here: restoring it is
// the user's call, and only a damaged one is worth that advice.
bool CheckLiveStore(QString& error, QString& file, const std::string& dir, const std::string& name)
{
    const std::string live = dir + name;
    const QString then = Tr("start the program again");
    auto refused = [&](const std::string& reason) {
        file = QString::fromStdString(live);
        error = UiDataController::StorageFailureText(Tr("The database file cannot be read or written:"), live, reason,
                                                     then);
        return false;
    };
    if (!UiDataController::StorageCauseText(live, then).isEmpty())
        return refused(std::string());
    struct stat st;
    if (::lstat(live.c_str(), &st) != 0)
        return true; // missing: made from its reference copy
    std::string reason = "not a regular file";
    bool damaged = true;
    if (S_ISREG(st.st_mode)) {
        // A crash can leave the file's write-ahead log beside it: checked and
        // used from here on as one file.
        DatabaseUpdate::FoldWriteAheadLog(live);
        const std::string reference = dir + "maintain/" + name + ".benchmark";
        DatabaseUpdate::CDBUpdate update;
        if (Base::FileUtil::PathExists(reference) ? update.IsSameKind(live, reference) : update.IsSound(live))
            return true;
        reason = update.GetLastErrorMsg();
        damaged = update.IsLastErrorDamage();
    }
    if (!damaged)
        return refused(reason);
    file = QString::fromStdString(live);
    error = Tr("The database file is damaged or is not a database:") + " " + file + " (" +
            QString::fromStdString(reason) + "). " +
            Tr("Restore it from a backup, or remove it to start with an empty database.");
    return false;
}

// The operator is told once of an earlier database converted at start.
void TellConverted(QStringList& notices, QStringList& files, const std::string& input, const std::string& backup)
{
    if (backup.empty())
        return;
    files << QString::fromStdString(input) << QString::fromStdString(backup);
    notices << Tr("The earlier database %1 was converted into this installation; it is kept as %2.")
                   .arg(files[files.size() - 2], files.back());
}

} // namespace

bool CDBCheckImpl::Check()
{
    if (Run())
        return true;
    ORKA_LOG_ERROR("jw", "Database check failed: %s", m_error.toStdString().c_str());
    return false;
}

bool CDBCheckImpl::Run()
{
    const std::string dir = Base::FileUtil::GetCurExeDirUtf8();
    m_notices.clear();
    m_noticeFiles.clear();
    CDBExportImpl::ClearLeftovers();
    for (const char* name : {"Entity", "System", "Local"}) {
        if (!CheckLiveStore(m_error, m_errorFile, dir, name))
            return false;
    }
    // What an import left waiting arrives whole, before anything reads it;
    // one that cannot is told, and the start goes on without it.
    if (!PendingImport::Apply(m_error, m_notices, m_noticeFiles))
        return false;
    std::string backup;
    if (!CDBUpdateEarlierVersion::UpgradeNetSysDB(m_error, dir + "NetSys.db", true, std::string(), &backup))
        return false;
    TellConverted(m_notices, m_noticeFiles, dir + "NetSys.db", backup);
    for (const char* name : {"Entity", "System", "Local"}) {
        if (!CheckSingleDBExisted(m_error, name))
            return false;
        // A converted copy is let go once it is in: it would only hold stale
        // data (and the earlier passwords' hashes) beside the live store.
        const std::string waiting = dir + "maintain/" + name;
        if (!DatabaseUpdate::IsPendingImport(waiting)) {
            std::remove(waiting.c_str());
            DatabaseUpdate::RemoveDatabaseCompanions(waiting);
        }
    }
    // After the databases it seals, and before anything opens them.
    if (!PendingKey::Install()) {
        m_error = Tr("Failed to install the imported secret key file.") + " " +
                  QString::fromStdString(dir + "maintain/" + PendingKey::kFileName);
        return false;
    }
    // A failed conversion of the resource database fails the start as well,
    // so its data is not silently left behind.
    backup.clear();
    if (!CDBUpdateEarlierVersion::UpgradeResourceSysDB(m_error, dir + "ResourceSys.db", true, std::string(), &backup))
        return false;
    TellConverted(m_notices, m_noticeFiles, dir + "ResourceSys.db", backup);
    return true;
}

bool CDBCheckImpl::ImportData(QString& error, const std::string& source, const std::string& target)
{
    // Made ready beside the live file, then renamed over it in one step.
    const std::string staged = target + ".staged";
    std::string why;
    std::vector<std::string> leftOut;
    if (PendingImport::BuildImported(why, source, target, staged, &leftOut)) {
        DatabaseUpdate::RemoveDatabaseCompanions(target);
        if (std::rename(staged.c_str(), target.c_str()) == 0) {
            if (!leftOut.empty())
                m_notices << Tr("Imported users left out with their rights, as a user of the same name is kept: %1.")
                                 .arg(PendingImport::ShownUserNames(leftOut).join(QStringLiteral(", ")));
            return true;
        }
        std::remove(staged.c_str());
        why = "cannot replace " + target;
    }
    m_errorFile = QString::fromStdString(source);
    error = Tr("Failed to import the waiting database:") + " " + m_errorFile + " (" + QString::fromStdString(why) +
            "). " + Tr("Remove it (and its .pending mark) to start without it.");
    return false;
}

} // namespace orka6300
