/*
 * Turns a failed read or write of a file into a text that names the cause and the remedy. A cause
 * comes from one of two sources: the errno of the failure, or a probe of the file and its volume
 * as they are now. An empty cause means that the source found nothing, which sends
 * StorageFailureText from the errno to the probe, and FailureText from there to the library's own
 * message. StoreAnswerText leads into the same path for store writes, once StoreFile has made a
 * file path of the store's name.
 */
#include "StorageProblem.h"

#include <cerrno>

#include <QCoreApplication>

#include "Base/FileUtil.h"
#include "zut/zut.h"

namespace UiDataController {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("UiDataController", text); }

// The remedy comes without a full stop, since `then` is joined to it: "Free space on it" and "save
// again" give "Free space on it, then save again." Both go in through one arg call, so a "%1" or
// "%2" inside the remedy is not replaced in turn.
QString CauseAndRemedy(const QString& cause, const QString& remedy, const QString& then)
{
    return cause + QLatin1Char(' ') + Tr("%1, then %2.").arg(remedy, then);
}

QString FullText(const QString& then, unsigned long long free)
{
    return CauseAndRemedy(Tr("The volume holding it is full (%1 bytes free).").arg(free), Tr("Free space on it"), then);
}

QString FailureText(const QString& what, const std::string& file, const QString& cause, const std::string& failure,
                    const QString& then)
{
    const QString path = QString::fromStdString(file);
    if (!cause.isEmpty())
        return what + QLatin1Char(' ') + path + QStringLiteral(". ") + cause;
    return what + QLatin1Char(' ') + path + QStringLiteral(" (") + QString::fromStdString(failure) +
           QStringLiteral("). ") + Tr("Check the disk and the rights on the file and its folder, then %1.").arg(then);
}

} // namespace

QString StorageCauseText(const std::string& file, int systemErrno, const QString& then)
{
    switch (systemErrno) {
    case ENOSPC:
    case EDQUOT: {
        // The errno has already settled the cause, so this figure is only shown and decides
        // nothing.
        unsigned long long free = 0;
        ZUT_GetFreeBytes(file.c_str(), &free);
        return FullText(then, free);
    }
    case EROFS:
        return CauseAndRemedy(Tr("Its folder is on a read-only volume."), Tr("Make the folder writable"), then);
    case EACCES:
    case EPERM:
        return CauseAndRemedy(Tr("The program has no permission to write it or to make files in its folder."),
                              Tr("Give the user the program runs as the right to write it and its folder"), then);
    case EIO:
        return CauseAndRemedy(Tr("The disk failed to write it (an I/O error)."),
                              Tr("Check the disk and its connection"), then);
    default:
        // Any other errno, 0 included, is left to the caller, which can still probe the volume.
        return QString();
    }
}

QString StorageCauseText(const std::string& file, const QString& then)
{
    unsigned long long free = 0;
    QString cause, remedy;
    switch (ZUT_FindFileProblem(file.c_str(), &free)) {
    case ZUT_FILE_OK:
        // The probe sees the state now, not that at the failure, so a trouble that has passed
        // since ends here and the library's message is shown instead.
        return QString();
    case ZUT_FILE_VOLUME_FULL:
        return FullText(then, free);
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
    return CauseAndRemedy(cause, remedy, then);
}

QString StorageFailureText(const QString& what, const std::string& file, const orka6300::StoreFailure& failure,
                           const QString& then)
{
    // SQLite keeps no errno for some failures (a write-ahead log's), and a
    // journal it cannot make on a read-only volume leaves the errno of its
    // read-only retry (no such file): the volume's state tells the cause then.
    QString cause = failure.systemErrno != 0 ? StorageCauseText(file, failure.systemErrno, then) : QString();
    // The errno goes first because it belongs to the failed write itself; the probe only fills in
    // when it is 0 or has no text here.
    if (cause.isEmpty())
        cause = StorageCauseText(file, then);
    return FailureText(what, file, cause, failure.message, then);
}

QString StorageFailureText(const QString& what, const std::string& file, const std::string& failure,
                           const QString& then)
{
    return FailureText(what, file, StorageCauseText(file, then), failure, then);
}

std::string StoreFile(const std::string& store)
{
    // A bare name such as "Entity" is appended straight to the program's folder, with no separator
    // added here; anything with a slash, such as "/data/x.db", is returned unchanged.
    return store.find('/') == std::string::npos ? Base::FileUtil::GetCurExeDirUtf8() + store : store;
}

QString StoreAnswerText(const QString& what, const std::string& store, const orka6300::StoreResult& answer,
                        const QString& then)
{
    if (answer)
        return QString();
    return StorageFailureText(what, StoreFile(store), answer.Failure(), then);
}

} // namespace UiDataController
