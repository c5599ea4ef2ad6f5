#include "StorageProblem.h"

#include <QCoreApplication>

#include "Base/FileUtil.h"
#include "logical/Common/BaseDBConn.h"
#include "zut/zut.h"

namespace UiDataController {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("UiDataController", text); }

} // namespace

QString StorageCauseText(const std::string& file, const QString& then)
{
    unsigned long long free = 0;
    QString cause, remedy;
    switch (ZUT_FindFileProblem(file.c_str(), &free)) {
    case ZUT_FILE_OK:
        return QString();
    case ZUT_FILE_VOLUME_FULL:
        cause = Tr("The volume holding it is full (%1 bytes free).").arg(free);
        remedy = Tr("Free space on it");
        break;
    case ZUT_FILE_READ_ONLY_VOLUME:
        cause = Tr("Its folder is on a read-only volume.");
        remedy = Tr("Make the folder writable");
        break;
    case ZUT_FILE_FOLDER_NOT_WRITABLE:
        cause = Tr("Its folder is not writable.");
        remedy = Tr("Make the folder writable for the user the program runs as");
        break;
    case ZUT_FILE_NOT_READABLE:
        cause = Tr("The program has no permission to read it.");
        remedy = Tr("Give the user the program runs as the right to read and write it");
        break;
    case ZUT_FILE_NOT_WRITABLE:
        cause = Tr("The program has no permission to write it.");
        remedy = Tr("Give the user the program runs as the right to read and write it");
        break;
    }
    return cause + QLatin1Char(' ') + Tr("%1, then %2.").arg(remedy, then);
}

QString StorageFailureText(const QString& what, const std::string& file, const std::string& failure,
                           const QString& then)
{
    const QString path = QString::fromStdString(file);
    const QString cause = StorageCauseText(file, then);
    if (!cause.isEmpty())
        return what + QLatin1Char(' ') + path + QStringLiteral(". ") + cause;
    return what + QLatin1Char(' ') + path + QStringLiteral(" (") + QString::fromStdString(failure) +
           QStringLiteral("). ") + Tr("Check the disk and the rights on the file and its folder, then %1.").arg(then);
}

QString StoreFailureText(const QString& what, const std::string& name, const QString& then)
{
    orka6300::CBaseDBConn* conn = name == "Entity"   ? orka6300::GetEntityDBConn()
                                  : name == "System" ? orka6300::GetSystemDBConn()
                                                     : orka6300::GetLocalDBConn();
    return StorageFailureText(what, Base::FileUtil::GetCurExeDirUtf8() + name, conn->GetLastFailure(), then);
}

} // namespace UiDataController
