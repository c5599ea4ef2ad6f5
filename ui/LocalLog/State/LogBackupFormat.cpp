/*
 * Writes the rows of a log table as an XML document and reads such a document back into rows.
 * Saving goes from SaveLogBackup through WriteLogBackup into a whole-file writer that is committed
 * at the end. Reading opens a regular file, settles its encoding from the leading bytes, scans the
 * raw bytes for an overcrowded tag, and then runs an XML reader twice over the accepted part,
 * first for the kind and then for the rows. The passes share one device and its read position, so
 * each rewinds before it starts. Writer and reader take their element names from the same column
 * lists, so a change there alters both sides of the format.
 */
#include "ui/LocalLog/State/LogBackupFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "OrkaGUIToolkit/Core/FileUtil.h"

namespace LocalLogState {

namespace {

const QString kRemoteLog = QStringLiteral("RemoteLog");
const QString kLog = QStringLiteral("Log");
const QString kOperation = QStringLiteral("Operation");

// The loop follows the column list and not the row, so each written row has one element per column
// in a fixed order. Operation carries attributes in place of text; for a row without a picture or
// clip the invalid variants become empty strings, which ReadOperation turns back into invalid
// values because an empty Pixmap is no icon.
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
            // value() yields an empty string past the end of the list, so a row with too few texts
            // still gets all its elements.
            xml.writeTextElement(columns.at(column), row.texts.value(column));
        }
    }
}

void WriteRows(QXmlStreamWriter& xml, const QStringList& columns, const QVector<const LogBackupRow*>& rows)
{
    // Without rows the Logs element is left out and the kind element stays empty.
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
        // The IDs have a meaning only together with a known icon, so all three are dropped as one.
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
    // The first damage noted stays. A reading that was cancelled has no reader error and so notes
    // none.
    if (damage == nullptr || !xml.hasError() || damage->damaged)
        return;
    damage->damaged = true;
    damage->line = xml.lineNumber();
    // The reader counts lines from 1 but columns from 0; the added one makes both count from 1.
    damage->column = xml.columnNumber() + 1;
    damage->reason = xml.errorString();
}

bool IsCancelled(const std::atomic<bool>* cancel) { return cancel != nullptr && cancel->load(); }

// What a file's first bytes and its declaration say of its encoding.
struct EncodingCheck
{
    // The defaults describe a file with neither a mark nor a declaration: it is taken as UTF-8.
    LogFileRead::Fault fault = LogFileRead::NoFault;
    QString name;
    LogFileEncoding encoding = LogFileEncoding::Utf8;
};

EncodingCheck Refusal(LogFileRead::Fault fault, const QString& name)
{
    EncodingCheck check;
    check.fault = fault;
    // The name is the file's: shown shortened.
    check.name = name.size() > 40 ? name.left(40) + QChar(0x2026) : name;
    return check;
}

bool IsXmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The values of the declaration's `encoding` pseudo-attributes (between
// "<?xml" and "?>"), as far as the text reads as pseudo-attributes.
QStringList DeclaredEncodings(const QString& declaration)
{
    // A list, because the name may occur more than once and the caller tests each value. The text
    // ' version="1.0" encoding="UTF-8"' gives one entry, UTF-8.
    QStringList encodings;
    int i = 0;
    const int n = declaration.size();
    const auto skipSpace = [&] {
        while (i < n && IsXmlSpace(declaration.at(i)))
            ++i;
    };
    for (;;) {
        skipSpace();
        const int nameStart = i;
        while (i < n && !IsXmlSpace(declaration.at(i)) && declaration.at(i) != QLatin1Char('='))
            ++i;
        const QString name = declaration.mid(nameStart, i - nameStart);
        skipSpace();
        // An empty name is the normal end of the text. Anything that is not a name followed by an
        // equals sign also stops here, with the values found so far kept.
        if (name.isEmpty() || i >= n || declaration.at(i) != QLatin1Char('='))
            return encodings;
        ++i;
        skipSpace();
        if (i >= n || (declaration.at(i) != QLatin1Char('"') && declaration.at(i) != QLatin1Char('\'')))
            return encodings;
        const QChar quote = declaration.at(i++);
        // The value runs to the next quote of the same sort, so the other sort may stand inside
        // it.
        const int end = declaration.indexOf(quote, i);
        if (end < 0)
            return encodings;
        if (name == QLatin1String("encoding"))
            encodings << declaration.mid(i, end - i);
        i = end + 1;
    }
}

// The form of the bytes as an XML reader guesses it from the first four, the
// marks skipped; UTF-32 is refused. Then every encoding the declaration
// names must be that form: a reader would switch to any codec named there.
EncodingCheck CheckEncoding(QIODevice& in)
{
    in.seek(0);
    const QByteArray head = in.read(kLogFileDeclarationWindow);
    // A position past the end reads as -1, which equals no byte value, so a very short file
    // matches none of the patterns below that need it.
    const auto byte = [&head](int i) { return i < head.size() ? int(uchar(head.at(i))) : -1; };
    const int b0 = byte(0), b1 = byte(1), b2 = byte(2), b3 = byte(3);
    // UTF-32 has to be tested first: its little-endian mark ff fe 00 00 begins with the UTF-16
    // mark ff fe, and its plain '<', 3c 00 00 00, begins like a UTF-16 one.
    if ((b0 == 0 && b1 == 0 && b2 == 0xfe && b3 == 0xff) || (b0 == 0xff && b1 == 0xfe && b2 == 0 && b3 == 0) ||
        (b0 == 0x3c && b1 == 0 && b2 == 0 && b3 == 0) || (b0 == 0 && b1 == 0 && b2 == 0 && b3 == 0x3c))
        return Refusal(LogFileRead::ForeignEncoding, QStringLiteral("UTF-32"));
    EncodingCheck check;
    int mark = 0;
    if (b0 == 0xef && b1 == 0xbb && b2 == 0xbf) {
        mark = 3;
    } else if ((b0 == 0xff && b1 == 0xfe) || (b0 == 0x3c && b1 == 0)) {
        // Without a mark the zero byte beside the first '<' shows the order: 3c 00 is
        // little-endian, 00 3c big-endian. The mark length then stays 0.
        check.encoding = LogFileEncoding::Utf16LE;
        mark = b0 == 0xff ? 2 : 0;
    } else if ((b0 == 0xfe && b1 == 0xff) || (b0 == 0 && b1 == 0x3c)) {
        check.encoding = LogFileEncoding::Utf16BE;
        mark = b0 == 0xfe ? 2 : 0;
    }
    QString text;
    if (check.encoding == LogFileEncoding::Utf8) {
        // Latin-1 maps each byte to one character and cannot fail, which is enough to find the
        // ASCII signs of a declaration.
        text = QString::fromLatin1(head.mid(mark));
    } else {
        const bool little = check.encoding == LogFileEncoding::Utf16LE;
        // Two bytes make one unit; an odd byte left at the end is ignored. In little-endian order
        // 3c 00 gives low 0x3c and high 0, which is '<'.
        for (int i = mark; i + 1 < head.size(); i += 2) {
            const ushort low = uchar(head.at(little ? i : i + 1));
            const ushort high = uchar(head.at(little ? i + 1 : i));
            text += QChar(ushort(low | high << 8));
        }
    }
    // "<?xml" and a blank opens the declaration; anything else is none.
    if (!text.startsWith(QLatin1String("<?xml")) || text.size() < 6 || !IsXmlSpace(text.at(5)))
        return check;
    const int end = text.indexOf(QLatin1String("?>"), 5);
    if (end < 0) {
        // A file that ends inside it is damage the reader reports.
        if (head.size() < kLogFileDeclarationWindow)
            return check;
        // Reached only with a full window of 1024 bytes and no closing sign in it. In UTF-16 that
        // is 512 units, or 511 after a mark.
        return Refusal(LogFileRead::UnreadableDeclaration, QString());
    }
    for (const QString& declared : DeclaredEncodings(text.mid(5, end - 5))) {
        // Encoding names are compared without regard to case, so utf-8 is accepted like UTF-8.
        const QString upper = declared.toUpper();
        const bool utf8 = upper == QLatin1String("UTF-8");
        // "UTF-16" keeps the order a mark gave; without one only the named order is sure.
        const bool utf16 = upper == QLatin1String("UTF-16") || upper == QLatin1String("UTF-16LE") ||
                           upper == QLatin1String("UTF-16BE");
        // The spelling must be one of these four names; ISO-8859-1, for instance, is refused here
        // and its name handed back for the message.
        if (!utf8 && !utf16)
            return Refusal(LogFileRead::ForeignEncoding, declared);
        bool matches = false;
        switch (check.encoding) {
        case LogFileEncoding::Utf8:
            matches = utf8;
            break;
        case LogFileEncoding::Utf16LE:
            matches = upper == QLatin1String("UTF-16LE") || (upper == QLatin1String("UTF-16") && mark > 0);
            // A file starting with 3c 00 and declaring plain UTF-16 is refused as mismatched,
            // while the same file after the mark ff fe passes.
            break;
        case LogFileEncoding::Utf16BE:
            matches = upper == QLatin1String("UTF-16BE") || (upper == QLatin1String("UTF-16") && mark > 0);
            break;
        }
        if (!matches)
            return Refusal(LogFileRead::MismatchedEncoding, declared);
    }
    return check;
}

// Finds the first start tag with more than `limit` attributes without an XML
// reader (whose duplicate check grows with the square of the attributes):
// the offset of its '<' and its line, or -1. UTF-16 is read by its units,
// so that no byte of a character outside ASCII passes for a quote or a sign.
class CCrowdedTagScanner
{
public:
    explicit CCrowdedTagScanner(int limit) : m_limit(limit) {}

    // Feeds the bytes, or for UTF-16 the units, one at a time to Step. The parsing state lives in
    // the members, so a tag split between two blocks is followed without a break. It is also why a
    // scanner serves one scan: a second would go on from the old state and line.
    qint64 Scan(QIODevice& in, qint64& line, LogFileEncoding encoding, const std::atomic<bool>* cancel)
    {
        const bool wide = encoding != LogFileEncoding::Utf8;
        const bool little = encoding == LogFileEncoding::Utf16LE;
        char buffer[1 << 16];
        qint64 base = 0;
        int first = -1; // the first byte of a unit split between two reads
        for (;;) {
            if (IsCancelled(cancel)) {
                m_cancelled = true;
                return -1;
            }
            const qint64 n = in.read(buffer, sizeof(buffer));
            if (n <= 0)
                return -1;
            for (qint64 i = 0; i < n; ++i) {
                char c = buffer[i];
                qint64 at = base + i;
                if (wide) {
                    if (first < 0) {
                        first = uchar(c);
                        continue;
                    }
                    const unsigned unit =
                        little ? unsigned(first) | unsigned(uchar(c)) << 8 : unsigned(first) << 8 | unsigned(uchar(c));
                    first = -1;
                    // Units outside ASCII become a plain letter, which no state reacts to. Cutting
                    // them to their low byte would turn a unit such as 0x223c into '<'.
                    c = unit < 0x80 ? char(unit) : 'x';
                    // The position is that of the unit's second byte; one back is its first, so
                    // that a cut at the returned offset falls between two units.
                    --at;
                }
                if (Step(c, at)) {
                    line = m_tagLine;
                    return m_tagStart;
                }
            }
            base += n;
        }
    }

    bool Cancelled() const { return m_cancelled; }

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
                // Offset and line are taken at the '<' itself, as the tag may run over several
                // lines before it proves crowded.
                m_tagStart = at;
                m_tagLine = m_line;
            }
            break;
        case Open:
            // The count starts anew with each tag. The character after '<' alone chooses the
            // state, and an immediate '>' leads back to plain text.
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
                // Hides the opening's second dash from the closing test. Otherwise an opening
                // followed directly by '->' would count as closed, with the opening's dash used
                // twice.
                c = 0;
            } else if (m_bang == cdata) {
                m_state = CData;
                c = 0;
            } else if (!comment.startsWith(m_bang) && !cdata.startsWith(m_bang)) {
                m_state = Declaration;
                m_depth = 0;
                // The character that settled the matter belongs to the declaration too: in '<!>'
                // it is the '>' that already ends it.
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
                // Each attribute has one equals sign outside quotes, so counting these signs
                // counts attributes without storing names. With a limit of 64 the 65th sign
                // reports the tag.
                crowded = ++m_attributes > m_limit;
            } else if (c == '>') {
                m_state = Text;
            }
            break;
        case Quoted:
            // Equals signs and '>' inside a value are passed over until the quote that opened it
            // returns; the other quote sort does not end it.
            if (c == m_quote)
                m_state = Tag;
            break;
        }
        // Counted after the state step, so a line break raises the number only for what follows
        // it. A CR LF pair counts once.
        if (c == '\n')
            ++m_line;
        m_beforeLast = m_last;
        m_last = c;
        return crowded;
    }

    // Brackets are counted because a document type may hold further declarations between them:
    // their '>' must not end the outer one. It ends at the first '>' outside the brackets.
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
    bool m_cancelled = false;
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
        // Unbuffered, so that reads reach readData without a second copy being kept here.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_size - m_read + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_read >= m_size; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        // The request is cut to what is left of the prefix. With size 500 and 400 bytes read, a
        // request for 8192 asks for 100; after that the reads return 0.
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
    // O_NONBLOCK lets the open return at once on a FIFO, O_NOCTTY keeps a terminal from becoming
    // the controlling one, and O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, since later library calls may change errno.
        const int error = errno;
        reason = QString::fromLocal8Bit(std::strerror(error));
        return error == ENOENT || error == ENOTDIR ? LogFileRead::Missing : LogFileRead::Unreadable;
    }
    struct stat st
    {};
    // The check asks the open descriptor and not the path, so it holds for the very file that is
    // read afterwards. A directory opens without error and is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return LogFileRead::NotRegular;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the QFile owns the descriptor and closes it; on failure it is still ours, hence
    // the close below.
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
    // The position in this list is the index into a row's texts, for writing and reading alike.
    // Reordering or renaming entries changes the file format.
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
    // The position is the kind code that WriteLogBackup compares with a row's kind, so the order
    // must stay as it is.
    static const QStringList kinds = {QStringLiteral("AlarmLog"), QStringLiteral("OperationLog"),
                                      QStringLiteral("SystemLog")};
    return kinds;
}

bool IsOperationIcon(const QString& path)
{
    return path == QLatin1String(kSnapShotOperationIcon) || path == QLatin1String(kVideoOperationIcon);
}

// Device rows go out in one block in the given order, their kind unused. Any other file kind takes
// the client path, which goes through the rows once per kind code: table order is kept within a
// kind, but the kinds are no longer mixed as they were in the table.
void WriteLogBackup(QIODevice& out, LogFileKind kind, const LogBackupRows& rows)
{
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("LogTypes"));
    if (kind == LogFileKind::Device) {
        // Pointers spare copying the rows; they stay valid because the list is not changed while
        // writing.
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
        // The kind element is written even without hits, so a client file without rows can still
        // be recognised as one.
        xml.writeStartElement(ClientLogKindElements().at(code));
        WriteRows(xml, ClientLogElements(), hits);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

int SaveLogBackup(const QString& path, LogFileKind kind, const LogBackupRows& rows, int* error)
{
    // Has to be asked before the commit, after which a file at the path would be the new one.
    const bool earlier = QFileInfo(path).isFile();
    OrkaGUIToolkit::CWholeFile file(path);
    const auto failed = [&](int result) {
        if (error != nullptr)
            *error = file.Error();
        return result;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qDebug("Error: cannot write file");
        return failed(LogBackupOpenFailed);
    }
    WriteLogBackup(file, kind, rows);
    // Every write, the flush and the rename are checked; an earlier file at
    // the path stays as it was until the new one is whole.
    if (!file.Commit()) {
        qDebug("Error: writing the log backup failed: %s", std::strerror(file.Error()));
        // An exhausted quota is reported like a full volume.
        const bool full = file.Error() == ENOSPC || file.Error() == EDQUOT;
        // The flag is a bit on top of the code: a full volume with an earlier file gives 3 | 4 =
        // 7, another write error 2 | 4 = 6. Callers must split it off before comparing.
        return failed((full ? LogBackupNoSpace : LogBackupWriteFailed) | (earlier ? LogBackupEarlierKept : 0));
    }
    return LogBackupWritten;
}

// Returns at the first kind element, so damage further on is not noted here; ReadLogBackup meets
// it when it reads the rows. A cancelled search gives None, like a document without a kind.
LogFileKind DetectLogFileKind(QIODevice& in, LogFileDamage* damage, const std::atomic<bool>* cancel)
{
    QXmlStreamReader xml(&in);
    while (!xml.atEnd() && !IsCancelled(cancel)) {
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

LogFileRead ReadLogFile(const QString& path, const std::atomic<bool>* cancel)
{
    QFile file;
    QString reason;
    const LogFileRead::Fault fault = OpenRegular(path, file, reason);
    if (fault == LogFileRead::NoFault)
        return ReadLogFile(file, cancel);
    LogFileRead read;
    read.fault = fault;
    read.reason = reason;
    return read;
}

// The order matters: the encoding is settled first because the scanner needs it to form its units,
// and the scan comes before any XML reader sees the data. A refused encoding returns without a
// kind or rows.
LogFileRead ReadLogFile(QIODevice& file, const std::atomic<bool>* cancel)
{
    LogFileRead read;
    const EncodingCheck encoding = CheckEncoding(file);
    if (encoding.fault != LogFileRead::NoFault) {
        read.fault = encoding.fault;
        read.reason = encoding.name;
        return read;
    }
    file.seek(0);
    qint64 crowdedLine = 0;
    CCrowdedTagScanner scanner(kMaxLogFileAttributes);
    const qint64 crowded = scanner.Scan(file, crowdedLine, encoding.encoding, cancel);
    // The offset of the crowded '<' serves as a length: with 500, bytes 0 to 499 are read and the
    // tag itself is not.
    const qint64 readable = crowded >= 0 ? crowded : file.size();
    if (!scanner.Cancelled()) {
        CPrefixDevice prefix(file, readable);
        // A document cut before a crowded tag ends too early for the reader. Passing null keeps
        // that follow-up error out of the result.
        read.kind = DetectLogFileKind(prefix, crowded >= 0 ? nullptr : &read.damage, cancel);
    }
    if (read.kind != LogFileKind::None) {
        // A new prefix, since the search for the kind has moved the shared device forward.
        CPrefixDevice prefix(file, readable);
        read.rows = ReadLogBackup(prefix, read.kind, crowded >= 0 ? nullptr : &read.damage, cancel);
    }
    if (IsCancelled(cancel)) {
        // A fresh result drops any rows already read, also when the cancel came after the last of
        // them.
        LogFileRead cancelled;
        cancelled.fault = LogFileRead::Cancelled;
        return cancelled;
    }
    if (crowded >= 0) {
        // The crowded element is where the reading stopped, whatever the
        // reader made of the cut document.
        read.damage = LogFileDamage();
        read.damage.damaged = true;
        read.damage.crowded = true;
        // The scanner knows the line but not the column, which stays 0.
        read.damage.line = crowdedLine;
    }
    return read;
}

// Works row by row: a Log start tag opens an empty row, the column elements inside fill it by
// their index, and its end tag appends it. Because rows are added only at the end tag, an error
// leaves the earlier rows whole and drops the open one.
LogBackupRows ReadLogBackup(QIODevice& in, LogFileKind kind, LogFileDamage* damage, const std::atomic<bool>* cancel)
{
    LogBackupRows rows;
    if (kind == LogFileKind::None)
        return rows;
    const bool client = kind == LogFileKind::Client;
    const QStringList& columns = client ? ClientLogElements() : DeviceLogElements();
    QXmlStreamReader xml(&in);
    bool open = false;
    LogBackupRow row;
    while (!xml.atEnd() && !IsCancelled(cancel)) {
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
                // One empty text per column is set up beforehand, so the assignment by index below
                // is in range and a missing element reads as empty.
                for (int i = 0; i < columns.size(); ++i)
                    row.texts << QString();
            }
            continue;
        }
        const int column = columns.indexOf(name);
        // Skipping consumes the element's end tag as well, so the end of a nested Log cannot close
        // the outer row.
        if (column < 0) {
            // Other names, a nested row among them, are skipped whole.
            xml.skipCurrentElement();
            continue;
        }
        // The values are in the attributes, so the text of this column stays empty. The attributes
        // must be read before the skip moves the reader on.
        if (client && name == kOperation) {
            ReadOperation(xml.attributes(), row);
            xml.skipCurrentElement();
            continue;
        }
        // A child element inside a column is an error and ends the reading at this row. The call
        // also consumes the end tag, so the loop goes on with the next element.
        const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml.hasError())
            break;
        // When a column element occurs twice in a row, the later text replaces the earlier.
        row.texts[column] = text;
    }
    NoteDamage(xml, damage);
    return rows;
}

QString LogBackupPath(const QString& chosen)
{
    // So log becomes log.xml and log.xml.bak stays as it is, while log.XML becomes log.XML.xml. A
    // folder name holding .xml also counts.
    if (chosen.isEmpty() || chosen.contains(QLatin1String(".xml")))
        return chosen;
    return chosen + QStringLiteral(".xml");
}

} // namespace LocalLogState
