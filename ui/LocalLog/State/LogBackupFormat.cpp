#include "ui/LocalLog/State/LogBackupFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace LocalLogState {

namespace {

const QString kRemoteLog = QStringLiteral("RemoteLog");
const QString kLog = QStringLiteral("Log");
const QString kOperation = QStringLiteral("Operation");

void WriteTexts(QXmlStreamWriter& xml, const QStringList& columns, const LogBackupRow& row)
{
    for (int column = 0; column < columns.size(); ++column) {
        if (columns.at(column) == kOperation) {
            xml.writeStartElement(kOperation);
            xml.writeAttribute(QStringLiteral("ClipFileID"), row.clipFileId.toString());
            xml.writeAttribute(QStringLiteral("CaptureID"), row.captureId.toString());
            xml.writeAttribute(QStringLiteral("Pixmap"), row.pixmap.toString());
            xml.writeEndElement();
        } else {
            xml.writeTextElement(columns.at(column), row.texts.value(column));
        }
    }
}

void WriteRows(QXmlStreamWriter& xml, const QStringList& columns, const QVector<const LogBackupRow*>& rows)
{
    if (rows.isEmpty())
        return;
    xml.writeStartElement(QStringLiteral("Logs"));
    for (const LogBackupRow* row : rows) {
        xml.writeStartElement(kLog);
        WriteTexts(xml, columns, *row);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// An unsigned decimal attribute; anything else reads as 0.
unsigned int FileId(const QXmlStreamAttributes& attributes, const QString& name)
{
    bool ok = false;
    const unsigned int id = attributes.value(name).toUInt(&ok);
    return ok ? id : 0u;
}

void ReadOperation(const QXmlStreamAttributes& attributes, LogBackupRow& row)
{
    const QString pixmap = attributes.value(QStringLiteral("Pixmap")).toString();
    if (!IsOperationIcon(pixmap)) {
        row.pixmap = row.clipFileId = row.captureId = QVariant();
        return;
    }
    row.pixmap = pixmap;
    row.clipFileId = FileId(attributes, QStringLiteral("ClipFileID"));
    row.captureId = FileId(attributes, QStringLiteral("CaptureID"));
}

// Where the reader stopped, unless it reached the end of the document.
void NoteDamage(const QXmlStreamReader& xml, LogFileDamage* damage)
{
    if (damage == nullptr || !xml.hasError() || damage->damaged)
        return;
    damage->damaged = true;
    damage->line = xml.lineNumber();
    damage->column = xml.columnNumber() + 1;
    damage->reason = xml.errorString();
}

// Finds the first start tag with more than `limit` attributes without an XML
// reader (whose duplicate check grows with the square of the attributes):
// the offset of its '<' and its line, or -1.
class CCrowdedTagScanner
{
public:
    explicit CCrowdedTagScanner(int limit) : m_limit(limit) {}

    qint64 Scan(QIODevice& in, qint64& line)
    {
        char buffer[1 << 16];
        qint64 base = 0;
        for (;;) {
            const qint64 n = in.read(buffer, sizeof(buffer));
            if (n <= 0)
                return -1;
            for (qint64 i = 0; i < n; ++i) {
                if (Step(buffer[i], base + i)) {
                    line = m_tagLine;
                    return m_tagStart;
                }
            }
            base += n;
        }
    }

private:
    enum State
    {
        Text,
        Open,
        Bang,
        Comment,
        CData,
        Instruction,
        Declaration,
        EndTag,
        Tag,
        Quoted
    };

    // True when the tag that `c` belongs to has too many attributes.
    bool Step(char c, qint64 at)
    {
        bool crowded = false;
        switch (m_state) {
        case Text:
            if (c == '<') {
                m_state = Open;
                m_tagStart = at;
                m_tagLine = m_line;
            }
            break;
        case Open:
            m_attributes = 0;
            m_state = c == '!' ? Bang : c == '?' ? Instruction : c == '/' ? EndTag : c == '>' ? Text : Tag;
            m_bang.clear();
            break;
        case Bang: {
            // "<!--" opens a comment, "<![CDATA[" a section, anything else a declaration.
            m_bang += c;
            static const QByteArray comment("--"), cdata("[CDATA[");
            if (m_bang == comment) {
                m_state = Comment;
                c = 0;
            } else if (m_bang == cdata) {
                m_state = CData;
                c = 0;
            } else if (!comment.startsWith(m_bang) && !cdata.startsWith(m_bang)) {
                m_state = Declaration;
                m_depth = 0;
                DeclarationStep(c);
            }
            break;
        }
        case Comment:
            if (c == '>' && m_last == '-' && m_beforeLast == '-')
                m_state = Text;
            break;
        case CData:
            if (c == '>' && m_last == ']' && m_beforeLast == ']')
                m_state = Text;
            break;
        case Instruction:
            if (c == '>' && m_last == '?')
                m_state = Text;
            break;
        case Declaration:
            DeclarationStep(c);
            break;
        case EndTag:
            if (c == '>')
                m_state = Text;
            break;
        case Tag:
            if (c == '"' || c == '\'') {
                m_quote = c;
                m_state = Quoted;
            } else if (c == '=') {
                crowded = ++m_attributes > m_limit;
            } else if (c == '>') {
                m_state = Text;
            }
            break;
        case Quoted:
            if (c == m_quote)
                m_state = Tag;
            break;
        }
        if (c == '\n')
            ++m_line;
        m_beforeLast = m_last;
        m_last = c;
        return crowded;
    }

    void DeclarationStep(char c)
    {
        if (c == '[')
            ++m_depth;
        else if (c == ']')
            --m_depth;
        else if (c == '>' && m_depth <= 0)
            m_state = Text;
    }

    int m_limit;
    State m_state = Text;
    QByteArray m_bang;
    char m_quote = 0;
    char m_last = 0;
    char m_beforeLast = 0;
    int m_attributes = 0;
    int m_depth = 0;
    qint64 m_line = 1;
    qint64 m_tagStart = -1;
    qint64 m_tagLine = 0;
};

// The first `size` bytes of a device, from its start.
class CPrefixDevice : public QIODevice
{
public:
    CPrefixDevice(QIODevice& in, qint64 size) : m_in(in), m_size(size)
    {
        m_in.seek(0);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_size - m_read + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_read >= m_size; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = m_in.read(data, qMin(max, m_size - m_read));
        if (n > 0)
            m_read += n;
        return n < 0 ? -1 : n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& m_in;
    qint64 m_size;
    qint64 m_read = 0;
};

// Opens a regular file for reading without waiting on anything else (a FIFO
// without a writer would block an ordinary open).
LogFileRead::Fault OpenRegular(const QString& path, QFile& file, QString& reason)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        reason = QString::fromLocal8Bit(std::strerror(error));
        return error == ENOENT || error == ENOTDIR ? LogFileRead::Missing : LogFileRead::Unreadable;
    }
    struct stat st
    {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return LogFileRead::NotRegular;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = file.errorString();
        ::close(fd);
        return LogFileRead::Unreadable;
    }
    return LogFileRead::NoFault;
}

} // namespace

const QStringList& ClientLogElements()
{
    static const QStringList columns = {
        QStringLiteral("OperationTime"),  QStringLiteral("UserName"),   QStringLiteral("LogType"),
        QStringLiteral("LogDescription"), QStringLiteral("ServerName"), QStringLiteral("ServerType"),
        QStringLiteral("GroupName"),      QStringLiteral("ObjectName"), QStringLiteral("ObjectType"),
        QStringLiteral("Operation"),      QStringLiteral("Comment")};
    return columns;
}

const QStringList& DeviceLogElements()
{
    static const QStringList columns = {QStringLiteral("OperationTime"), QStringLiteral("MajorType"),
                                        QStringLiteral("MinorType"),     QStringLiteral("RemoteOperator"),
                                        QStringLiteral("LocalOperator"), QStringLiteral("RemoteHostAddress"),
                                        QStringLiteral("ChannelName"),   QStringLiteral("Description")};
    return columns;
}

const QStringList& ClientLogKindElements()
{
    static const QStringList kinds = {QStringLiteral("AlarmLog"), QStringLiteral("OperationLog"),
                                      QStringLiteral("SystemLog")};
    return kinds;
}

bool IsOperationIcon(const QString& path)
{
    return path == QLatin1String(kSnapShotOperationIcon) || path == QLatin1String(kVideoOperationIcon);
}

void WriteLogBackup(QIODevice& out, LogFileKind kind, const LogBackupRows& rows)
{
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("LogTypes"));
    if (kind == LogFileKind::Device) {
        QVector<const LogBackupRow*> all;
        all.reserve(rows.size());
        for (const LogBackupRow& row : rows)
            all << &row;
        xml.writeStartElement(kRemoteLog);
        WriteRows(xml, DeviceLogElements(), all);
        xml.writeEndElement();
        xml.writeEndElement();
        // A device file ends with a line break, a client file does not.
        xml.writeEndDocument();
        return;
    }
    for (int code = 0; code < ClientLogKindElements().size(); ++code) {
        // The code as text, so that an integer and its decimal text both match.
        const QString wanted = QString::number(code);
        QVector<const LogBackupRow*> hits;
        for (const LogBackupRow& row : rows)
            if (row.kind.isValid() && row.kind.toString() == wanted)
                hits << &row;
        xml.writeStartElement(ClientLogKindElements().at(code));
        WriteRows(xml, ClientLogElements(), hits);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

int SaveLogBackup(const QString& path, LogFileKind kind, const LogBackupRows& rows)
{
    const bool earlier = QFile::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qDebug("Error: cannot write file");
        return LogBackupOpenFailed;
    }
    WriteLogBackup(file, kind, rows);
    // Any failed write makes the commit fail; the temporary file goes and an
    // earlier file at the path stays as it was.
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        qDebug() << "Error: writing the log backup failed:" << file.errorString();
        const bool full = file.error() == QFileDevice::ResourceError || error == ENOSPC || error == EDQUOT;
        return (full ? LogBackupNoSpace : LogBackupWriteFailed) | (earlier ? LogBackupEarlierKept : 0);
    }
    return LogBackupWritten;
}

LogFileKind DetectLogFileKind(QIODevice& in, LogFileDamage* damage)
{
    QXmlStreamReader xml(&in);
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token != QXmlStreamReader::StartElement && token != QXmlStreamReader::EndElement)
            continue;
        if (xml.name() == kRemoteLog)
            return LogFileKind::Device;
        if (ClientLogKindElements().contains(xml.name().toString()))
            return LogFileKind::Client;
    }
    NoteDamage(xml, damage);
    return LogFileKind::None;
}

LogFileRead ReadLogFile(const QString& path)
{
    LogFileRead read;
    QFile file;
    read.fault = OpenRegular(path, file, read.reason);
    if (read.fault != LogFileRead::NoFault)
        return read;
    qint64 crowdedLine = 0;
    const qint64 crowded = CCrowdedTagScanner(kMaxLogFileAttributes).Scan(file, crowdedLine);
    const qint64 readable = crowded >= 0 ? crowded : file.size();
    {
        CPrefixDevice prefix(file, readable);
        read.kind = DetectLogFileKind(prefix, crowded >= 0 ? nullptr : &read.damage);
    }
    if (read.kind != LogFileKind::None) {
        CPrefixDevice prefix(file, readable);
        read.rows = ReadLogBackup(prefix, read.kind, crowded >= 0 ? nullptr : &read.damage);
    }
    if (crowded >= 0) {
        // The crowded element is where the reading stopped, whatever the
        // reader made of the cut document.
        read.damage = LogFileDamage();
        read.damage.damaged = true;
        read.damage.crowded = true;
        read.damage.line = crowdedLine;
    }
    return read;
}

LogBackupRows ReadLogBackup(QIODevice& in, LogFileKind kind, LogFileDamage* damage)
{
    LogBackupRows rows;
    if (kind == LogFileKind::None)
        return rows;
    const bool client = kind == LogFileKind::Client;
    const QStringList& columns = client ? ClientLogElements() : DeviceLogElements();
    QXmlStreamReader xml(&in);
    bool open = false;
    LogBackupRow row;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (xml.hasError())
            break;
        if (token == QXmlStreamReader::EndElement) {
            // A stray end tag adds nothing.
            if (open && xml.name() == kLog) {
                rows.append(row);
                open = false;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (!open) {
            // Column elements outside a row are passed over.
            if (name == kLog) {
                open = true;
                row = LogBackupRow();
                for (int i = 0; i < columns.size(); ++i)
                    row.texts << QString();
            }
            continue;
        }
        const int column = columns.indexOf(name);
        if (column < 0) {
            // Other names, a nested row among them, are skipped whole.
            xml.skipCurrentElement();
            continue;
        }
        if (client && name == kOperation) {
            ReadOperation(xml.attributes(), row);
            xml.skipCurrentElement();
            continue;
        }
        const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml.hasError())
            break;
        row.texts[column] = text;
    }
    NoteDamage(xml, damage);
    return rows;
}

QString LogBackupPath(const QString& chosen)
{
    if (chosen.isEmpty() || chosen.contains(QLatin1String(".xml")))
        return chosen;
    return chosen + QStringLiteral(".xml");
}

} // namespace LocalLogState
