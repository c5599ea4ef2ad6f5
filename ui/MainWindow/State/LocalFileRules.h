#pragma once

// What the snapshot and clip explorers decide, as plain functions: the
// search span, the label tips, the clip and thumbnail paths, the save-as
// destinations, the mail size, the disk space answer, the backup rights of
// a selection, the copy loop of the copy thread and the print document's
// header and writable cells.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>

#include "logical/Common/LocalDBStruct.h"

namespace LocalFiles {

// ---- the search ----

enum class SpanCheck
{
    Ok,
    StartAfterStop,
    LongerThanMonth,
};
// Start equal to stop and a span of exactly one calendar month pass.
SpanCheck CheckSearchSpan(const QDateTime& start, const QDateTime& stop);
// 23:59:59.000 of the day: the stop time an explorer opens with.
QDateTime DayEnd(const QDate& day);

// ---- labels ----

// "Name: ..", "Path: ..", "Size(KB):n" (at least 1), "Create Time: ..".
QString PictureTip(const orka6300::PictureFileStruct& picture);
// As above with "Size(MB):x.xx" (at least 0.01).
QString ClipTip(const orka6300::VideoFileInfo& clip);
// The picture saved beside a clip: only the file name's ".mp4" suffix
// becomes ".jpg" (a folder named "x.mp4" stays as it is).
QString ClipThumbnailPath(const QString& clipPath);
// The clip of such a thumbnail (".jpg" suffix back to ".mp4").
QString ClipPathOfThumbnail(const QString& thumbnailPath);
// "yyyy-MM-dd hh:mm:ss" of seconds since 1970, local time.
QString CaptureTimeText(std::int64_t seconds);

// ---- save as ----

// The name chosen for one file, with ".jpg" or ".mp4" when it has no suffix.
QString WithDefaultSuffix(const QString& chosen, bool isPicture);
// Each source's file name in the folder, in source order.
QStringList FolderDestinations(const QString& folder, const QStringList& sources);
// "\n" and the file name of each path, in order.
QString JoinFileNames(const QStringList& paths);
// 0 enough room, 2 not enough, 3 the drive query failed (queryResult != 0).
int DiskSpaceAnswer(int queryResult, std::uint64_t freeBytes, std::uint64_t totalBytes);
// The summed size of the files; a missing file counts 0.
std::uint64_t TotalFileSize(const QStringList& paths);

// One selected file: its camera and its path.
struct SelectedFile
{
    int cameraID = -1;
    QString path;
};
// The paths whose camera passes the right check, asked once per distinct
// camera in selection order; `refused` tells whether any camera failed.
QStringList FilesWithRight(const QList<SelectedFile>& files, const std::function<bool(int cameraID)>& hasRight,
                           bool& refused);

// Copies source i to destination i; false when it failed.
typedef std::function<bool(const QString& source, const QString& destination, bool overwrite)> CopyFunction;
// The copy thread's loop. False at once (failed untouched) for lists of
// unequal length. A missing source or a failed copy is listed in `failed`
// and the next file is still copied; once `stop` is set before a file, it
// and every later source are listed and nothing more is copied.
bool CopyFileList(const QStringList& sources, const QStringList& destinations, QStringList& failed, bool overwrite,
                  const std::atomic<bool>& stop, const CopyFunction& copy);

// ---- mail ----

// The attachments of one mail may total this many bytes.
constexpr std::uint64_t kMailSizeLimit = 5242880;
inline bool MailSizeAllowed(std::uint64_t total) { return total <= kMailSizeLimit; }

// ---- the print document ----

// Rows of a document of n pictures: a header and four rows each.
inline int PrintTableRows(int pictures) { return 4 * pictures + 1; }
// The description cells (column 1 of rows 3, 7, 11, ...) are the only ones
// the operator types in.
bool IsDescriptionCell(int row, int column);
// The header: empty for no picture, the camera name and the word for one,
// the word alone for more.
QString PrintHeaderText(const QStringList& cameraNames, const QString& captureWord);

} // namespace LocalFiles
