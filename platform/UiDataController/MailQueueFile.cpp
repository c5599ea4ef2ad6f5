/*
 * Keeps the mails still to be sent in a file with one JSON object a line. A finished mail gets a
 * short "done" line appended, so finishing one needs no rewrite; Save writes the file anew with
 * just the mails given. Load reads the file and sets the byte counts and the map of waiting IDs
 * that Append, MarkDone and OutweighedByDone work from, so it comes before them. Open may be
 * called earlier to get hold of the file, which the next Load then reads. Lock guards the file
 * among clients, but the reading and writing methods do not test it: holding it is up to the
 * caller.
 */
#include "MailQueueFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSysInfo>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "SendMail/SendMail.h"
#include "zut/zut.h"

namespace UiDataController {

namespace {

const char kLogger[] = "EmailManager";
// 9999-12-31 23:59:59 UTC: beyond it no date can be shown.
const double kLastTime = 253402300799.0;
// What a mail record's attachment list takes.
const std::size_t kMaxFiles = 97;
const std::size_t kMaxPathBytes = 259;

bool IsUtf8(const std::string& text)
{
    // Decoding puts a replacement character where bytes are not valid UTF-8, so such text comes
    // back with other bytes than it had.
    const QByteArray bytes = QByteArray::fromStdString(text);
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// False for a control character other than those allowed.
bool PlainText(const std::string& text, bool lineEnds)
{
    // Unsigned, because the bytes of a multi-byte UTF-8 character are 0x80 and above: as negative
    // chars they would fall under 0x20 and be refused.
    for (unsigned char c : text) {
        if (c == '\t' || (lineEnds && (c == '\n' || c == '\r')))
            continue;
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

bool WholeNumber(const QJsonValue& value, double low, double high, double& out)
{
    if (!value.isDouble())
        return false;
    // JSON numbers arrive as doubles: 3 passes, 3.5 does not, as its floor is 3. The range is
    // tested here so that the callers' casts to integers cannot overflow.
    out = value.toDouble();
    return std::floor(out) == out && out >= low && out <= high;
}

bool Text(const QJsonObject& row, const char* key, std::string& out)
{
    const QJsonValue value = row.value(QLatin1String(key));
    if (!value.isString())
        return false;
    out = value.toString().toStdString();
    return true;
}

// The mail of one line, or why it is none; with `explain` false a reason
// that costs nothing to make (a file of damaged lines is read quickly).
QString ReadLine(const QByteArray& line, KeptMail& mail, bool explain)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError)
        return explain ? QStringLiteral("not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset)
                       : QStringLiteral("not JSON");
    if (!document.isObject())
        return QStringLiteral("not a JSON object");
    const QJsonObject row = document.object();
    double number = 0;
    if (!Text(row, "id", mail.id))
        return QStringLiteral("no ID");
    if (!WholeNumber(row.value(QLatin1String("time")), 0, kLastTime, number))
        return QStringLiteral("no time");
    mail.time = static_cast<std::int64_t>(number);
    if (!Text(row, "subject", mail.subject) || !Text(row, "body", mail.body))
        return QStringLiteral("no subject or body");
    const QJsonValue files = row.value(QLatin1String("files"));
    if (!files.isArray())
        return QStringLiteral("no attachment list");
    for (const QJsonValue& file : files.toArray()) {
        if (!file.isString())
            return QStringLiteral("an attachment that is no text");
        mail.files.push_back(file.toString().toStdString());
    }
    if (!WholeNumber(row.value(QLatin1String("sendType")), INT_MIN, INT_MAX, number))
        return QStringLiteral("no send type");
    mail.sendType = static_cast<int>(number);
    if (!WholeNumber(row.value(QLatin1String("operType")), INT_MIN, INT_MAX, number))
        return QStringLiteral("no operation type");
    mail.operType = static_cast<int>(number);
    return CMailQueueFile::Unsound(mail);
}

// A line telling a mail done: its ID; empty for any other line.
std::string DoneId(const QByteArray& line)
{
    // Compared byte for byte with what DoneLine writes, without parsing: the same object with a
    // space in it is no done line.
    static const QByteArray start("{\"done\":\"");
    if (!line.startsWith(start) || !line.endsWith("\"}"))
        return std::string();
    // The start takes 9 bytes and the end 2, so {"done":"ab"} with its 13 bytes leaves 13 - 9 - 2
    // = 2 for the ID.
    const std::string id = line.mid(start.size(), line.size() - start.size() - 2).toStdString();
    // With an unsound ID the line is handed on to ReadLine, which finds no "id" in it, and so it
    // counts as damaged.
    return SendMail::IsMessageIdPart(id) ? id : std::string();
}

// The ID is put in unescaped, so it must be one that Unsound has passed, as those in m_waiting
// have.
QByteArray DoneLine(const std::string& id) { return "{\"done\":\"" + QByteArray::fromStdString(id) + "\"}\n"; }

QByteArray Line(const KeptMail& mail)
{
    QJsonArray files;
    for (const std::string& file : mail.files)
        files.append(QString::fromStdString(file));
    // A double holds whole numbers exactly up to 2^53, far beyond kLastTime, so the time is read
    // back unchanged.
    const QJsonObject row{{QStringLiteral("id"), QString::fromStdString(mail.id)},
                          {QStringLiteral("time"), static_cast<double>(mail.time)},
                          {QStringLiteral("subject"), QString::fromStdString(mail.subject)},
                          {QStringLiteral("body"), QString::fromStdString(mail.body)},
                          {QStringLiteral("files"), files},
                          {QStringLiteral("sendType"), mail.sendType},
                          {QStringLiteral("operType"), mail.operType}};
    // The JSON writer escapes line ends inside the texts, so a body of many lines still takes one
    // line of the file.
    return QJsonDocument(row).toJson(QJsonDocument::Compact) + '\n';
}

// The system's text for an error number, and -1.
int Failed(QString* error, int number)
{
    if (error != nullptr)
        *error = QString::fromLocal8Bit(std::strerror(number));
    return -1;
}

bool Refused(QString* error, const QString& why)
{
    if (error != nullptr)
        *error = why;
    return false;
}

QString KindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("a socket");
}

// An inode number is unique only within its device, so both are compared.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// As earlier versions wrote their lock files: process ID, program name,
// computer name, a line each.
QByteArray HolderText()
{
    char exe[4096];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    // When the link cannot be read the second line stays empty but is still written, so that the
    // computer name remains the third line, where HolderHost looks for it.
    const QByteArray program = length > 0 ? QByteArray(exe, static_cast<int>(length)) : QByteArray();
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + program.mid(program.lastIndexOf('/') + 1) +
           '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

// The computer a lock file names (its third line); empty when it names none.
QString HolderHost(int fd)
{
    char text[1024];
    const ssize_t length = ::pread(fd, text, sizeof text, 0);
    if (length <= 0)
        return QString();
    // "12\nprog\nhost\n" splits into "12", "prog", "host" and "", so index 2 is the computer; with
    // fewer lines value() gives an empty text.
    return QString::fromUtf8(QByteArray(text, static_cast<int>(length)).split('\n').value(2));
}

QString WallTime(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

CMailQueueFile::CMailQueueFile(const QString& path) : m_path(path) {}

CMailQueueFile::~CMailQueueFile()
{
    if (m_readFd >= 0)
        ::close(m_readFd);
    if (m_lockFd < 0)
        return;
    // Removed while held, so that no other client takes a lock of nothing.
    const std::string lock = (m_path + QStringLiteral(".lock")).toStdString();
    // The path is removed only while it still names the file locked here; a lock file that another
    // client has put in its place stays.
    struct stat held;
    struct stat there;
    if (::fstat(m_lockFd, &held) == 0 && ::lstat(lock.c_str(), &there) == 0 && SameFile(held, there))
        ::unlink(lock.c_str());
    ::close(m_lockFd);
}

// Each round opens or makes the lock file, takes the system's lock on it without waiting, and then
// checks that the path still names the file it locked. The lock lasts as long as m_lockFd stays
// open, and a further call returns true at once. `heldByAnother` becomes true just when another
// client has the lock, which tells that case from a lock file that cannot be used.
bool CMailQueueFile::Lock(QString* error, bool* heldByAnother)
{
    if (heldByAnother != nullptr)
        *heldByAnother = false;
    if (m_lockFd >= 0)
        return true;
    const QString lockPath = m_path + QStringLiteral(".lock");
    const std::string path = lockPath.toStdString();
    // A few rounds: a lock file may be made, let go or replaced meanwhile.
    for (int round = 0; round < 3; ++round) {
        // lstat does not follow a link, so a symbolic link is refused here as well. A missing file
        // passes and is made below.
        struct stat there;
        if (::lstat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode))
            return Refused(error, QStringLiteral("its lock file %1 is %2, not a file: remove it while no client runs "
                                                 "on this folder")
                                      .arg(lockPath, KindOf(there.st_mode)));
        bool made = false;
        // Never waits: a FIFO or a device put there since is refused.
        int fd = ZUT_OpenRegularFile(path.c_str(), O_RDWR | O_NOFOLLOW, 0);
        if (fd < 0 && errno == ENOENT) {
            // O_EXCL lets one client make the file: another that comes second gets EEXIST and
            // opens the same file in its next round.
            fd = ZUT_OpenRegularFile(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
            made = fd >= 0;
        }
        if (fd < 0) {
            const int number = errno;
            // These errors mean that the path changed between the steps: made by another client,
            // removed, or replaced by something that is no file. The next round looks again, and
            // its lstat names what is there now.
            if (number == EEXIST || number == EINVAL || number == EISDIR || number == ELOOP || number == ENOENT)
                continue;
            return Refused(error, QStringLiteral("its lock file %1 cannot be made: %2")
                                      .arg(lockPath, QString::fromLocal8Bit(std::strerror(number))));
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Saved first, because close may change errno.
            const int number = errno;
            ::close(fd);
            if (heldByAnother != nullptr)
                *heldByAnother = number == EWOULDBLOCK;
            return Refused(error, number == EWOULDBLOCK
                                      ? QStringLiteral("another client holds it")
                                      : QStringLiteral("its lock file %1 cannot be locked: %2")
                                            .arg(lockPath, QString::fromLocal8Bit(std::strerror(number))));
        }
        struct stat held;
        if (::fstat(fd, &held) != 0 || ::lstat(path.c_str(), &there) != 0 || !SameFile(held, there)) {
            // Let go and removed by its holder meanwhile: a lock of nothing.
            ::close(fd);
            continue;
        }
        // A file made just now names nobody yet. One that names this computer may be left from a
        // client that ended without removing it; the system's lock, taken above, already shows
        // that nobody holds it.
        const QString host = made ? QString() : HolderHost(fd);
        if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
            // The system's lock of another computer may not reach here: its
            // holder renews the file's time while it runs.
            const std::int64_t age = Base::TimeUtil::Now() - held.st_mtime;
            // A time further ahead than the bound counts as stale too, or a computer with a wrong
            // clock could shut the others out until their clocks caught up.
            if (age < kForeignLockStaleSeconds && age > -kForeignLockStaleSeconds) {
                ::close(fd);
                if (heldByAnother != nullptr)
                    *heldByAnother = true;
                return Refused(error, QStringLiteral("a client on the computer %1 holds it (its lock %2 was renewed at "
                                                     "%3); a lock not renewed for %4 minutes is taken then")
                                          .arg(host, lockPath, WallTime(held.st_mtime))
                                          .arg(kForeignLockStaleSeconds / 60));
            }
            ORKA_LOG_WARN(kLogger, "The lock %s left by a client on the computer %s (renewed at %s) taken",
                          path.c_str(), host.toUtf8().constData(), WallTime(held.st_mtime).toUtf8().constData());
        }
        // Within this computer the system's lock is what holds; the text is for the others.
        const QByteArray text = HolderText();
        // The write also sets the file's time to now, which starts the age that other computers
        // measure. A failure is just logged, as the system's lock is already held.
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.constData(), text.size(), 0) != text.size())
            ORKA_LOG_WARN(kLogger, "The lock %s does not name this client: %s", path.c_str(), std::strerror(errno));
        m_lockFd = fd;
        return true;
    }
    return Refused(error, QStringLiteral("its lock file %1 keeps changing").arg(lockPath));
}

void CMailQueueFile::RenewLock()
{
    // A null time sets the file's times to now. Clients on other computers judge the lock by that
    // time, so while it is held this must be called more often than every
    // kForeignLockStaleSeconds.
    if (m_lockFd >= 0)
        ::futimens(m_lockFd, nullptr);
}

// Gives the reason why a mail cannot be kept, or an empty text when it can. ReadLine, Append and
// Save share this test, so a mail they write is not refused for its content when it is read back.
QString CMailQueueFile::Unsound(const KeptMail& mail)
{
    if (!SendMail::IsMessageIdPart(mail.id))
        return QStringLiteral("no sound ID");
    if (mail.time < 0 || mail.time > static_cast<std::int64_t>(kLastTime))
        return QStringLiteral("a time out of range");
    if (!IsUtf8(mail.subject) || !PlainText(mail.subject, false))
        return QStringLiteral("a subject that is no plain UTF-8 line");
    if (!IsUtf8(mail.body) || !PlainText(mail.body, true))
        return QStringLiteral("a body that is no plain UTF-8 text");
    if (mail.files.size() > kMaxFiles)
        return QStringLiteral("more than %1 attachments").arg(kMaxFiles);
    for (const std::string& file : mail.files) {
        // The size comes first because front() and back() need a text that is not empty; 2 is the
        // least, as "/" alone names no file. The limit counts bytes, so an "ä" takes two.
        // PlainText lets tabs through, hence the search for them.
        if (file.size() < 2 || file.size() > kMaxPathBytes || file.front() != '/' || file.back() == '/' ||
            !IsUtf8(file) || !PlainText(file, false) || file.find('\t') != std::string::npos)
            return QStringLiteral("an attachment that is no absolute file path of at most %1 bytes").arg(kMaxPathBytes);
    }
    return QString();
}

std::string CMailQueueFile::NewId()
{
    // Four random words of 32 bits, each padded to eight hex digits (0x1f becomes 0000001f),
    // always make 32 characters; the 33rd byte is the closing null.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
    return text;
}

bool CMailQueueFile::Open(QString* error)
{
    if (m_readFd >= 0)
        return true;
    // Never through a link: what it points at is no file of this program's.
    // Not a device or a pipe either, whose reading may never end.
    const int fd = ZUT_OpenRegularFile(m_path.toStdString().c_str(), O_RDONLY | O_NOFOLLOW, 0);
    if (fd >= 0) {
        m_readFd = fd;
        return true;
    }
    const int number = errno;
    // No file yet is no error: m_readFd stays -1, and ReadBounded then gives empty data.
    if (number == ENOENT)
        return true;
    return Refused(error, number == ELOOP                        ? QStringLiteral("it is a symbolic link")
                          : number == EINVAL || number == EISDIR ? QStringLiteral("not a file")
                                                                 : QString::fromLocal8Bit(std::strerror(number)));
}

namespace {

// What the lines of the file tell: the mails in order with the bytes of
// their lines, those told done later, and the lines that are no sound mail.
struct ReadLines
{
    // The number is the bytes of the mail's line with its line end, as Append and Save count them.
    std::vector<std::pair<KeptMail, std::int64_t>> mails;
    // Runs parallel to `mails`: the same index means the same mail.
    std::vector<bool> done;
    int damaged = 0;
    int firstDamaged = 0;
    QString firstWhy;
};

// Why the line (numbered `number`) is no sound mail, or "" with mail read;
// a line telling a mail done marks it in `read` and gives "" with no ID.
QString TakeLine(const QByteArray& line, int number, ReadLines& read, std::map<std::string, int>& lineOf,
                 std::map<std::string, std::size_t>& at, KeptMail& mail)
{
    // Tested before any parsing, so an overlong line costs no more than finding its end.
    if (line.size() > CMailQueueFile::kMaxLineBytes)
        return QStringLiteral("longer than %1 bytes").arg(CMailQueueFile::kMaxLineBytes);
    const std::string doneId = DoneId(line);
    if (!doneId.empty()) {
        // A done line counts for a mail that stands before it; for an ID not met yet it is passed
        // over without being called damaged.
        const auto it = at.find(doneId);
        if (it != at.end())
            read.done[it->second] = true;
        return QString();
    }
    // Only the first damaged line is reported, so later ones need no detailed reason.
    const QString why = ReadLine(line, mail, read.damaged == 0);
    if (!why.isEmpty())
        return why;
    // The first line with an ID wins, even when it has been marked done since: a later mail line
    // with the same ID counts as damaged.
    const auto seen = lineOf.emplace(mail.id, number);
    return seen.second ? QString() : QStringLiteral("the ID of line %1").arg(seen.first->second);
}

ReadLines ReadAllLines(const QByteArray& data)
{
    ReadLines read;
    std::map<std::string, int> lineOf;
    std::map<std::string, std::size_t> at;
    int number = 0;
    for (int start = 0; start < data.size();) {
        int end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        // Empty lines are counted too, though they are skipped, so that the number reported is the
        // one an editor shows.
        ++number;
        const int length = end - start;
        // Shares the bytes of `data` instead of copying them, so the line must not outlive `data`.
        const QByteArray line = QByteArray::fromRawData(data.constData() + start, length);
        start = end + 1;
        if (length == 0)
            continue;
        KeptMail mail;
        const QString why = TakeLine(line, number, read, lineOf, at, mail);
        if (!why.isEmpty()) {
            if (read.damaged++ == 0) {
                read.firstDamaged = number;
                read.firstWhy = why;
            }
            continue;
        }
        if (mail.id.empty())
            continue; // a line telling a mail done
        // The index is taken before the mail is added and the ID read before the mail is moved
        // away, so this must stay ahead of emplace_back.
        at.emplace(mail.id, read.mails.size());
        read.done.push_back(false);
        // The + 1 is the line end. A last line without one is counted alike, as AppendLines adds
        // it before the next line.
        read.mails.emplace_back(std::move(mail), length + 1);
    }
    return read;
}

} // namespace

bool CMailQueueFile::ReadBounded(QByteArray& data, QString* error)
{
    data.clear();
    if (!Open(error))
        return false;
    if (m_readFd < 0)
        return true;
    QFile file;
    struct stat info;
    // The QFile takes over the descriptor and closes it, so the member gives it up first;
    // otherwise the destructor would close that number a second time, when it may belong to
    // another file. When the open fails, it is closed here.
    const int fd = m_readFd;
    m_readFd = -1;
    if (::fstat(fd, &info) != 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Refused(error, QStringLiteral("not a file"));
    }
    // The size of the whole file, even where reading stops at the bound, so that Append and
    // MarkDone add nothing that a later Load would not reach.
    m_bytes = info.st_size;
    // One byte more than the bound tells a longer file from one that fits exactly.
    data = file.read(kMaxFileBytes + 1LL);
    if (file.error() != QFileDevice::NoError)
        return Refused(error, file.errorString());
    if (data.size() > kMaxFileBytes) {
        // With no line end in the data lastIndexOf gives -1, and truncating to 0 drops it all.
        data.truncate(kMaxFileBytes);
        // The line the bound cuts goes with what follows it.
        data.truncate(data.lastIndexOf('\n') + 1);
        ORKA_LOG_WARN(kLogger, "Kept mails beyond the first %d bytes of %s skipped", kMaxFileBytes,
                      m_path.toUtf8().constData());
    }
    // A file whose last line was cut off, as by a broken write, has no line end there; AppendLines
    // must know of it.
    m_endsWithLine = data.isEmpty() || data.endsWith('\n');
    return true;
}

bool CMailQueueFile::Load(std::vector<KeptMail>& mails, QString* error)
{
    // Reset before reading, so that after a failure nothing of an earlier load is left to be taken
    // for the file's content.
    mails.clear();
    m_bytes = 0;
    m_waiting.clear();
    m_waitingBytes = 0;
    m_endsWithLine = true;
    QByteArray data;
    if (!ReadBounded(data, error))
        return false;
    ReadLines read = ReadAllLines(data);
    // One line for them all: a file of damaged lines fills no log.
    if (read.damaged > 0)
        ORKA_LOG_WARN(kLogger, "Kept mails skipped in %s: %d line(s) that are no sound mail, the first at line %d: %s",
                      m_path.toUtf8().constData(), read.damaged, read.firstDamaged, read.firstWhy.toUtf8().constData());
    for (std::size_t i = 0; i < read.mails.size(); ++i) {
        // The bytes of a done mail stay in m_bytes but not in m_waitingBytes; the difference
        // between the two is what a Save would free.
        if (read.done[i])
            continue;
        // Entered before the mail is moved out below, which would take its ID along.
        m_waiting.emplace(read.mails[i].first.id, read.mails[i].second);
        m_waitingBytes += read.mails[i].second;
        mails.push_back(std::move(read.mails[i].first));
    }
    return true;
}

bool CMailQueueFile::AppendLines(const QByteArray& lines, QString* error)
{
    // After a line that was cut off the new data starts with a line end; otherwise its first line
    // would join the broken one and be lost with it. This is the spare byte that the size tests in
    // Append and MarkDone leave room for.
    const QByteArray data = m_endsWithLine ? lines : '\n' + lines;
    if (ZUT_AppendFileSynced(m_path.toStdString().c_str(), data.constData(), static_cast<std::size_t>(data.size()),
                             0600) != 0) {
        Failed(error, ZUT_GetLastError());
        return false;
    }
    m_bytes += data.size();
    m_endsWithLine = true;
    return true;
}

// Adds the mails that are not in the file yet with a single write and gives their number, or -1
// when the write fails. Mails already waiting, given twice, unsound or too long are passed over
// without an error, so a caller who must know which were kept asks for `keptIds`.
int CMailQueueFile::Append(const std::vector<KeptMail>& mails, QString* error, std::vector<std::string>* keptIds)
{
    QByteArray data;
    std::vector<std::pair<std::string, std::int64_t>> added;
    std::set<std::string> ids;
    for (const KeptMail& mail : mails) {
        if (Holds(mail.id) || ids.count(mail.id) != 0 || !Unsound(mail).isEmpty())
            continue;
        const QByteArray line = Line(mail);
        // The line end is counted here but not in TakeLine, so a line that passes is short enough
        // to be read back.
        if (line.size() > kMaxLineBytes)
            continue;
        // Older mails first: what does not fit any more are the newest.
        if (m_bytes + data.size() + line.size() + 1 > kMaxFileBytes)
            break;
        data += line;
        ids.insert(mail.id);
        added.emplace_back(mail.id, line.size());
    }
    // The map and the counts change only after the write has succeeded, so on -1 they still match
    // what was known of the file before.
    if (!added.empty() && !AppendLines(data, error))
        return -1;
    if (keptIds != nullptr)
        keptIds->clear();
    for (const auto& mail : added) {
        m_waiting.emplace(mail.first, mail.second);
        m_waitingBytes += mail.second;
        if (keptIds != nullptr)
            keptIds->push_back(mail.first);
    }
    return static_cast<int>(added.size());
}

bool CMailQueueFile::MarkDone(const std::string& id, QString* error)
{
    // An ID that is not waiting needs no line, so marking a mail done twice does no harm.
    const auto it = m_waiting.find(id);
    if (it == m_waiting.end())
        return true;
    // When the line cannot be added the mail stays in m_waiting, because the next Load would
    // return it again.
    const QByteArray line = DoneLine(id);
    // Beyond the bound it would not be read.
    if (m_bytes + line.size() + 1 > kMaxFileBytes)
        return Refused(error, QStringLiteral("the file has reached %1 bytes").arg(kMaxFileBytes));
    if (!AppendLines(line, error))
        return false;
    // The size is taken off before the erase, which makes `it` invalid.
    m_waitingBytes -= it->second;
    m_waiting.erase(it);
    return true;
}

// Tells whether done mails and their marks take more of the file than waiting ones, with `leaving`
// already counted as done, so a caller can choose Save over MarkDone. With 1000 bytes in the file,
// 600 of them waiting and 200 of those leaving, 400 remain and 1000 - 400 = 600 outweighs them; an
// unknown ID takes off nothing, and 400 against 600 gives false.
bool CMailQueueFile::OutweighedByDone(const std::string& leaving) const
{
    const auto it = m_waiting.find(leaving);
    const std::int64_t waiting = m_waitingBytes - (it == m_waiting.end() ? 0 : it->second);
    return m_bytes - waiting > waiting;
}

int CMailQueueFile::Save(const std::vector<KeptMail>& mails, QString* error, std::vector<std::string>* keptIds)
{
    QByteArray data;
    std::map<std::string, std::int64_t> waiting;
    // Kept beside the map, which sorts by ID, so that `keptIds` follows the order of the mails.
    std::vector<std::string> ids;
    for (const KeptMail& mail : mails) {
        if (waiting.count(mail.id) != 0 || !Unsound(mail).isEmpty())
            continue;
        const QByteArray line = Line(mail);
        if (line.size() > kMaxLineBytes)
            continue;
        // Older mails first: what does not fit any more are the newest.
        if (data.size() + line.size() > kMaxFileBytes)
            break;
        data += line;
        waiting.emplace(mail.id, line.size());
        ids.push_back(mail.id);
    }
    // An empty list removes the file instead of writing an empty one, and a file already gone
    // counts as success. If either step fails, -1 is returned and the members stay as they were.
    const std::string path = m_path.toStdString();
    // Removing a link removes the link, never what it points at.
    if (ids.empty() && ZUT_DeleteFile(path.c_str()) != 0 && ZUT_GetLastError() != ENOENT)
        return Failed(error, ZUT_GetLastError());
    if (!ids.empty() &&
        ZUT_WriteFileWhole(path.c_str(), data.constData(), static_cast<std::size_t>(data.size()), 0600) != 0)
        return Failed(error, ZUT_GetLastError());
    // The new file holds waiting mails and nothing else, so both counts are equal and no bytes of
    // done mails remain.
    m_bytes = data.size();
    m_waiting = std::move(waiting);
    m_waitingBytes = data.size();
    m_endsWithLine = true;
    if (keptIds != nullptr)
        *keptIds = ids;
    return static_cast<int>(ids.size());
}

} // namespace UiDataController
