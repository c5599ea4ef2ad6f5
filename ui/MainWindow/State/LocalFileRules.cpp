/*
 * Works out, without any widget, the answers needed for searching, labelling, saving and copying
 * recorded pictures and clips. For a save, FilesWithRight narrows the selection,
 * FolderDestinations builds the target paths and CopyFileList walks both lists by position through
 * a copy function the caller supplies. Rights checks and copying come in as function arguments and
 * the disk figures as plain numbers; file existence and size are read from disk directly. No state
 * outlives a call, and the stop flag is shared with whoever requests the stop.
 */
#include "ui/MainWindow/State/LocalFileRules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <ctime>

#include "OrkaGUIToolkit/Core/TextUtil.h"

namespace LocalFiles {

namespace {

QString Tr(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

QString Text(const std::string& text) { return OrkaGUIToolkit::ConvertToUnicode(text.c_str()); }

// Swaps the file name's suffix `from` for `to` (case as given); other paths stay.
QString SwapSuffix(const QString& path, const QString& from, const QString& to)
{
    // The suffix must end the whole path, so "/x.mp4/a.mp4" becomes "/x.mp4/a.jpg" while
    // "/x.mp4/a.avi" is returned unchanged.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (!path.endsWith(from) || path.size() - from.size() <= slash)
        return path;
    return path.left(path.size() - from.size()) + to;
}

QString Tip(const char* context, const QString& name, const QString& path, const QString& size, std::int64_t time)
{
    return QStringList{Tr(context, "Name:") + QLatin1Char(' ') + name, Tr(context, "Path:") + QLatin1Char(' ') + path,
                       size, Tr(context, "Create Time:") + QLatin1Char(' ') + CaptureTimeText(time)}
        .join(QLatin1Char('\n'));
}

} // namespace

SpanCheck CheckSearchSpan(const QDateTime& start, const QDateTime& stop)
{
    if (start > stop)
        return SpanCheck::StartAfterStop;
    // addMonths keeps the day of the month or falls back to the month's last day: a start on 31
    // January of a common year allows a stop up to the same time on 28 February.
    if (start.addMonths(1) < stop)
        return SpanCheck::LongerThanMonth;
    return SpanCheck::Ok;
}

QDateTime DayEnd(const QDate& day) { return QDateTime(day, QTime(23, 59, 59, 0)); }

QString CaptureTimeText(std::int64_t seconds)
{
    // localtime_r reads the time zone once; Qt's local time goes through
    // mktime, which looks at the zone file again for every file listed.
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[32];
    if (localtime_r(&time, &local) == nullptr)
        return QString();
    // The text takes 19 characters for a four-digit year, well within the buffer. strftime returns
    // the length it wrote, or 0 when the result does not fit, which gives an empty string here.
    return QString::fromLatin1(text, int(std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local)));
}

QString PictureTip(const orka6300::PictureFileStruct& picture)
{
    const char* context = "CSnapShotDisplayPicture";
    const QString size = Tr(context, "Size(KB):") + QString::number(std::max(1, picture.FileSize));
    return Tip(context, Text(picture.FileName), Text(picture.FilePath), size, picture.OccurTime);
}

QString ClipTip(const orka6300::VideoFileInfo& clip)
{
    const char* context = "CVedioDisplay";
    QString megabytes;
    // The division is done in float to keep the fraction: a FileSize of 1536 shows "1.50", and 5
    // would round to "0.00" but is raised to "0.01".
    megabytes.setNum(std::max(0.01f, static_cast<float>(clip.FileSize) / 1024.0f), 'f', 2);
    return Tip(context, Text(clip.FileName), Text(clip.FilePath), Tr(context, "Size(MB):") + megabytes, clip.OccurTime);
}

QString ClipThumbnailPath(const QString& clipPath)
{
    return SwapSuffix(clipPath, QStringLiteral(".mp4"), QStringLiteral(".jpg"));
}

QString ClipPathOfThumbnail(const QString& thumbnailPath)
{
    return SwapSuffix(thumbnailPath, QStringLiteral(".jpg"), QStringLiteral(".mp4"));
}

QString WithDefaultSuffix(const QString& chosen, bool isPicture)
{
    // An empty choice stays empty instead of turning into a bare ".jpg". Whatever follows the last
    // dot of the name counts as a suffix, so "shot.v2" is kept as it is.
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return chosen + (isPicture ? QStringLiteral(".jpg") : QStringLiteral(".mp4"));
}

QStringList FolderDestinations(const QString& folder, const QStringList& sources)
{
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // There is one destination per source in the same order, because CopyFileList pairs the two
    // lists by position. Folder "/out" and source "/a/1.jpg" give "/out/1.jpg".
    QStringList destinations;
    for (const QString& source : sources)
        destinations << base + QFileInfo(source).fileName();
    return destinations;
}

QString JoinFileNames(const QStringList& paths)
{
    QString text;
    for (const QString& path : paths)
        text += QLatin1Char('\n') + QFileInfo(path).fileName();
    return text;
}

int DiskSpaceAnswer(int queryResult, std::uint64_t freeBytes, std::uint64_t totalBytes)
{
    // The byte counts are ignored when the query failed. Free space exactly equal to the total
    // counts as enough.
    if (queryResult != 0)
        return 3;
    return freeBytes >= totalBytes ? 0 : 2;
}

std::uint64_t TotalFileSize(const QStringList& paths)
{
    std::uint64_t total = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isFile())
            total += static_cast<std::uint64_t>(info.size());
    }
    return total;
}

QStringList FilesWithRight(const QList<SelectedFile>& files, const std::function<bool(int cameraID)>& hasRight,
                           bool& refused)
{
    refused = false;
    // Remembers the answer per camera, so files of cameras 5, 7, 5 call hasRight twice. A refused
    // camera drops its own paths but does not end the loop.
    QHash<int, bool> answers;
    QStringList allowed;
    for (const SelectedFile& file : files) {
        auto answer = answers.find(file.cameraID);
        if (answer == answers.end())
            answer = answers.insert(file.cameraID, hasRight(file.cameraID));
        if (answer.value())
            allowed << file.path;
        else
            refused = true;
    }
    return allowed;
}

bool CopyFileList(const QStringList& sources, const QStringList& destinations, QStringList& failed, bool overwrite,
                  const std::atomic<bool>& stop, const CopyFunction& copy)
{
    if (sources.size() != destinations.size())
        return false;
    bool result = true;
    for (int i = 0; i < sources.size(); ++i) {
        // The flag is read between files, so a copy already running is finished first. If it is
        // seen at i = 2 of five sources, sources 2, 3 and 4 go to the failed list.
        if (stop.load()) {
            result = false;
            failed << sources.mid(i);
            break;
        }
        // The existence test comes first, so the copy function is not called for a missing source.
        if (!QFileInfo::exists(sources[i]) || !copy(sources[i], destinations[i], overwrite)) {
            failed << sources[i];
            result = false;
        }
    }
    return result;
}

// The row >= 0 test is needed because row -1 would also satisfy the remainder test.
bool IsDescriptionCell(int row, int column) { return column == 1 && row >= 0 && (row + 1) % 4 == 0; }

QString PrintHeaderText(const QStringList& cameraNames, const QString& captureWord)
{
    if (cameraNames.isEmpty())
        return QString();
    if (cameraNames.size() == 1)
        return cameraNames.first() + captureWord;
    return captureWord;
}

} // namespace LocalFiles
