#include "MailQueueFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRandomGenerator>

#include "Base/Log.h"
#include "DatabaseUpdate/DBUpdate.h"
#include "SendMail/SendMail.h"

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
    const QByteArray bytes = QByteArray::fromStdString(text);
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// False for a control character other than those allowed.
bool PlainText(const std::string& text, bool lineEnds)
{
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

// The mail of one line, or why it is none.
QString ReadLine(const QByteArray& line, KeptMail& mail)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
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

QByteArray Line(const KeptMail& mail)
{
    QJsonArray files;
    for (const std::string& file : mail.files)
        files.append(QString::fromStdString(file));
    const QJsonObject row{{QStringLiteral("id"), QString::fromStdString(mail.id)},
                          {QStringLiteral("time"), static_cast<double>(mail.time)},
                          {QStringLiteral("subject"), QString::fromStdString(mail.subject)},
                          {QStringLiteral("body"), QString::fromStdString(mail.body)},
                          {QStringLiteral("files"), files},
                          {QStringLiteral("sendType"), mail.sendType},
                          {QStringLiteral("operType"), mail.operType}};
    return QJsonDocument(row).toJson(QJsonDocument::Compact) + '\n';
}

// The system's text for an error number, and -1.
int Failed(QString* error, int number)
{
    if (error != nullptr)
        *error = QString::fromLocal8Bit(std::strerror(number));
    return -1;
}

} // namespace

CMailQueueFile::CMailQueueFile(const QString& path) : m_path(path) {}

CMailQueueFile::~CMailQueueFile() = default;

bool CMailQueueFile::Lock(QString* error)
{
    if (m_lock)
        return true;
    auto lock = std::make_unique<QLockFile>(m_path + QStringLiteral(".lock"));
    // Held for the whole run: only a process that has died leaves it stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (error != nullptr)
            *error = lock->error() == QLockFile::LockFailedError ? QStringLiteral("another client holds it")
                                                                 : QStringLiteral("its lock file cannot be made");
        return false;
    }
    m_lock = std::move(lock);
    return true;
}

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
        if (file.size() < 2 || file.size() > kMaxPathBytes || file.front() != '/' || file.back() == '/' ||
            !IsUtf8(file) || !PlainText(file, false) || file.find('\t') != std::string::npos)
            return QStringLiteral("an attachment that is no absolute file path of at most %1 bytes").arg(kMaxPathBytes);
    }
    return QString();
}

std::string CMailQueueFile::NewId()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
    return text;
}

bool CMailQueueFile::Load(std::vector<KeptMail>& mails, QString* error)
{
    mails.clear();
    // Never through a link: what it points at is no file of this program's.
    const int fd = ::open(m_path.toStdString().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return true;
    if (fd < 0) {
        const int number = errno;
        if (error != nullptr)
            *error = number == ELOOP ? QStringLiteral("it is a symbolic link")
                                     : QString::fromLocal8Bit(std::strerror(number));
        return false;
    }
    QFile file;
    struct stat info;
    // Not a device or a pipe, whose reading may never end.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error != nullptr)
            *error = QStringLiteral("not a file");
        return false;
    }
    QByteArray data = file.read(kMaxFileBytes + 1LL);
    if (file.error() != QFileDevice::NoError) {
        if (error != nullptr)
            *error = file.errorString();
        return false;
    }
    const QByteArray path = m_path.toUtf8();
    const bool cut = data.size() > kMaxFileBytes;
    if (cut) {
        data.truncate(kMaxFileBytes);
        // The line the bound cuts goes with what follows it.
        data.truncate(data.lastIndexOf('\n') + 1);
        ORKA_LOG_WARN(kLogger, "Kept mails beyond the first %d bytes of %s skipped", kMaxFileBytes, path.constData());
    }
    std::map<std::string, int> ids;
    int number = 0;
    for (int start = 0; start < data.size();) {
        int end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        ++number;
        const int length = end - start;
        QString why;
        KeptMail mail;
        if (length == 0) {
            start = end + 1;
            continue;
        }
        if (length > kMaxLineBytes)
            why = QStringLiteral("longer than %1 bytes").arg(kMaxLineBytes);
        else
            why = ReadLine(data.mid(start, length), mail);
        if (why.isEmpty()) {
            const auto seen = ids.emplace(mail.id, number);
            if (!seen.second)
                why = QStringLiteral("the ID of line %1").arg(seen.first->second);
        }
        if (why.isEmpty())
            mails.push_back(std::move(mail));
        else
            ORKA_LOG_WARN(kLogger, "Kept mail at line %d of %s skipped: %s", number, path.constData(),
                          why.toUtf8().constData());
        start = end + 1;
    }
    return true;
}

int CMailQueueFile::Save(const std::vector<KeptMail>& mails, QString* error, std::vector<std::string>* keptIds)
{
    QByteArray data;
    std::vector<std::string> ids;
    for (const KeptMail& mail : mails) {
        if (!Unsound(mail).isEmpty())
            continue;
        const QByteArray line = Line(mail);
        if (line.size() > kMaxLineBytes)
            continue;
        // Older mails first: what does not fit any more are the newest.
        if (data.size() + line.size() > kMaxFileBytes)
            break;
        data += line;
        ids.push_back(mail.id);
    }
    const std::string path = m_path.toStdString();
    // Removing a link removes the link, never what it points at.
    if (ids.empty() && ::unlink(path.c_str()) != 0 && errno != ENOENT)
        return Failed(error, errno);
    int failure = 0;
    if (!ids.empty() && !DatabaseUpdate::WriteFileWhole(path, data.toStdString(), &failure))
        return Failed(error, failure);
    if (keptIds != nullptr)
        *keptIds = ids;
    return static_cast<int>(ids.size());
}

} // namespace UiDataController
