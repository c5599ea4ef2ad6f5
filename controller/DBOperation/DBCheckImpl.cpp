#include "controller/DBOperation/DBCheckImpl.h"

#include <QCoreApplication>

#include "Base/FileUtil.h"
#include "DatabaseUpdate/DBUpdate.h"
#include "controller/DBOperation/EarlierVersion.h"
#include "controller/DBOperation/PendingKey.h"

namespace orka6300 {

bool CDBCheckImpl::Check()
{
    const std::string dir = Base::FileUtil::GetCurExeDirUtf8();
    if (!CDBUpdateEarlierVersion::UpgradeNetSysDB(m_error, dir + "NetSys.db", true))
        return false;
    for (const char* name : {"Entity", "System", "Local"}) {
        if (!CheckSingleDBExisted(m_error, name))
            return false;
    }
    // After the databases it seals, and before anything opens them.
    if (!PendingKey::Install()) {
        m_error = QCoreApplication::translate("CDBCheckImpl", "Failed to install the imported secret key file.");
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
    error = QString::fromStdString(update.GetLastErrorMsg());
    return false;
}

} // namespace orka6300
