#pragma once

// The log backup file: XML that keeps the displayed texts of a log table's
// rows, client logs (sorted into alarm, operation and system kinds) or the
// logs of one device. One writer and one reader over plain rows, so the
// backup threads and the saved-log viewer share them; a file is written to
// a temporary file beside the target and renamed over it only when whole.

#include <atomic>

#include <QString>
#include <QtGlobal>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QIODevice;

namespace LocalLogState {

enum class LogFileKind
{
    None,
    Client,
    Device
};

// One table row as the file keeps it.
struct LogBackupRow
{
    // The displayed text of every column, in column order.
    QStringList texts;
    // Client rows: the kind code of the log type cell (0 alarm, 1 operation,
    // 2 system); a row without a valid code is not written.
    QVariant kind;
    // Client rows: the operation cell's clip file ID, picture ID and icon
    // path; all three invalid for a row without a picture or a clip.
    QVariant clipFileId;
    QVariant captureId;
    QVariant pixmap;
};
using LogBackupRows = QVector<LogBackupRow>;

// Column element names, in column order (11 client, 8 device), and the
// client kind elements in file order.
const QStringList& ClientLogElements();
const QStringList& DeviceLogElements();
const QStringList& ClientLogKindElements();

// The operation icons a client row may carry (a picture, a clip); a file's
// other values are no icon.
inline constexpr char kSnapShotOperationIcon[] = ":/Orka6300/Menu/Images/System/Menu/SnapShot.png";
inline constexpr char kVideoOperationIcon[] = ":/Orka6300/Menu/Images/System/Menu/Video.png";
bool IsOperationIcon(const QString& path);

// The whole document into an open device.
void WriteLogBackup(QIODevice& out, LogFileKind kind, const LogBackupRows& rows);

// What a save reports.
enum LogBackupResult
{
    LogBackupOpenFailed = 0, // nothing was written
    LogBackupWritten = 1,
    LogBackupWriteFailed = 2, // an error after opening; an earlier file is kept
    LogBackupNoSpace = 3,     // the volume is full; an earlier file is kept
    // Added to a failure when a file was at the path before and stays as it was.
    LogBackupEarlierKept = 4,
};
// Writes the file at the path whole or not at all (through the file layer's
// checked writer); a failure after opening may carry LogBackupEarlierKept.
// error (may be null) gets the errno of a failure.
int SaveLogBackup(const QString& path, LogFileKind kind, const LogBackupRows& rows, int* error = nullptr);

// Where a reading stopped before the end of the document; line and column
// count from 1.
struct LogFileDamage
{
    bool damaged = false;
    qint64 line = 0;
    qint64 column = 0;
    // An element with more attributes than a log file holds (crowded), or
    // the XML reader's own words.
    bool crowded = false;
    QString reason;
};

// The kind the first kind element's name (start or end tag) gives; None
// when none comes before the end or the first XML error. A set `cancel`
// ends either reading at its next token.
LogFileKind DetectLogFileKind(QIODevice& in, LogFileDamage* damage = nullptr,
                              const std::atomic<bool>* cancel = nullptr);
// The rows of a file of that kind, in document order, up to the first XML
// error (a row cut by it is dropped). Client rows carry their operation
// values only when the icon is one of the operation icons; `kind` stays invalid.
LogBackupRows ReadLogBackup(QIODevice& in, LogFileKind kind, LogFileDamage* damage = nullptr,
                            const std::atomic<bool>* cancel = nullptr);

// The most attributes an element of a log file may carry; an element with
// more is damage, and nothing from it on is read.
inline constexpr int kMaxLogFileAttributes = 64;

// The forms a log file is read in; any other is refused before an XML
// reader sees the file (a reader would decode it with any codec it names,
// past the checks that count bytes).
enum class LogFileEncoding
{
    Utf8,
    Utf16LE,
    Utf16BE
};
// How far from its start a file's declaration must be closed.
inline constexpr int kLogFileDeclarationWindow = 1024;

// A saved log file as the viewer reads it: a regular file only (a FIFO or a
// device is never opened for reading, so it cannot block), in UTF-8 or
// UTF-16 as its first bytes and its declaration say, its kind and its rows
// up to any damage.
struct LogFileRead
{
    enum Fault
    {
        NoFault,
        Missing,
        NotRegular,
        Unreadable,            // `reason` holds the system's words
        ForeignEncoding,       // `reason` names the encoding (declared, or UTF-32 by its bytes)
        MismatchedEncoding,    // `reason` names the declared encoding, which the bytes are not in
        UnreadableDeclaration, // not closed within kLogFileDeclarationWindow bytes
        Cancelled,
    };
    Fault fault = NoFault;
    QString reason;
    LogFileKind kind = LogFileKind::None;
    LogBackupRows rows;
    LogFileDamage damage;
};
// `cancel`, when given and set, ends the reading at its next block or token
// with Cancelled and no rows.
LogFileRead ReadLogFile(const QString& path, const std::atomic<bool>* cancel = nullptr);
// The same over an open random-access device, read from its start.
LogFileRead ReadLogFile(QIODevice& file, const std::atomic<bool>* cancel = nullptr);

// The file the operator's choice names: ".xml" appended unless the path
// holds ".xml" anywhere (case-sensitive); empty stays empty.
QString LogBackupPath(const QString& chosen);

} // namespace LocalLogState
