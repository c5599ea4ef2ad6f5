#include "controller/DBOperation/DBCheckImpl.h"

#include <QCoreApplication>

#include <sys/stat.h>

#include "Base/FileUtil.h"
#include "Base/Log.h"
#include "DatabaseUpdate/DBUpdate.h"
#include "controller/DBOperation/EarlierVersion.h"
#include "controller/DBOperation/PendingKey.h"

namespace orka6300 {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("CDBCheckImpl", text); }

// A live store that is there but is no sound database of its kind stops the
// start; it is never overwritten: restoring or removing it is the user's call.
bool CheckLiveStore(QString& error, QString& file, const std::string& dir, const std::string& name)
{
    const std::string live = dir + name;
    struct stat st;
    if (::lstat(live.c_str(), &st) != 0)
        return true; // missing: made from its reference copy
    std::string reason = "not a regular file";
    if (S_ISREG(st.st_mode)) {
        // A crash can leave the file's write-ahead log beside it: checked and
        // used from here on as one file.
        DatabaseUpdate::FoldWriteAheadLog(live);
        const std::string reference = dir + "maintain/" + name + ".benchmark";
        DatabaseUpdate::CDBUpdate update;
        if (Base::FileUtil::PathExists(reference) ? update.IsSameKind(live, reference) : update.IsSound(live))
            return true;
        reason = update.GetLastErrorMsg();
    }
    file = QString::fromStdString(live);
    error = Tr("The database file is damaged or is not a database:") + " " + file + " (" +
            QString::fromStdString(reason) + "). " +
            Tr("Restore it from a backup, or remove it to start with an empty database.");
    return false;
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
    // The marks of an import that stopped while making them are made first.
    if (!DatabaseUpdate::ExpandPendingBatch(dir + "maintain/")) {
        m_error = Tr("Failed to replace database, unable to copy database.") + " " +
                  QString::fromStdString(dir + "maintain/import.pending");
        return false;
    }
    if (!CDBUpdateEarlierVersion::UpgradeNetSysDB(m_error, dir + "NetSys.db", true))
        return false;
    for (const char* name : {"Entity", "System", "Local"}) {
        if (!CheckLiveStore(m_error, m_errorFile, dir, name) || !CheckSingleDBExisted(m_error, name))
            return false;
    }
    // After the databases it seals, and before anything opens them.
    if (!PendingKey::Install()) {
        m_error = Tr("Failed to install the imported secret key file.") + " " +
                  QString::fromStdString(dir + "maintain/" + PendingKey::kFileName);
        return false;
    }
    // A failed conversion of the resource database fails the start as well,
    // so its data is not silently left behind.
    return CDBUpdateEarlierVersion::UpgradeResourceSysDB(m_error, dir + "ResourceSys.db", true);
}

bool CDBCheckImpl::ImportData(QString& error, const std::string& source, const std::string& target)
{
    DatabaseUpdate::CDBUpdate update;
    if (update.ImportData(source, target))
        return true;
    // A waiting file that is no sound database is told by what is wrong with
    // it, its path named once.
    DatabaseUpdate::CDBUpdate check;
    const std::string reason = check.IsSound(source) ? update.GetLastErrorMsg() : check.GetLastErrorMsg();
    m_errorFile = QString::fromStdString(source);
    error = Tr("Failed to import the waiting database:") + " " + m_errorFile + " (" + QString::fromStdString(reason) +
            "). " + Tr("Remove it (and its .pending mark) to start without it.");
    return false;
}

} // namespace orka6300
