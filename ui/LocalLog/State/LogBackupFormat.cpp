#include "ui/LocalLog/State/LogBackupFormat.h"

#include <QDebug>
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

} // namespace

const QStringList& ClientLogElements()
{
    static const QStringList columns = {
        QStringLiteral("OperationTime"), QStringLiteral("UserName"),   QStringLiteral("LogType"),
        QStringLiteral("LogDescription"), QStringLiteral("ServerName"), QStringLiteral("ServerType"),
        QStringLiteral("GroupName"),     QStringLiteral("ObjectName"), QStringLiteral("ObjectType"),
        QStringLiteral("Operation"),     QStringLiteral("Comment")};
    return columns;
}

const QStringList& DeviceLogElements()
{
    static const QStringList columns = {
        QStringLiteral("OperationTime"),  QStringLiteral("MajorType"),         QStringLiteral("MinorType"),
        QStringLiteral("RemoteOperator"), QStringLiteral("LocalOperator"),     QStringLiteral("RemoteHostAddress"),
        QStringLiteral("ChannelName"),    QStringLiteral("Description")};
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

LogBackupResult SaveLogBackup(const QString& path, LogFileKind kind, const LogBackupRows& rows)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qDebug("Error: cannot write file");
        return LogBackupOpenFailed;
    }
    WriteLogBackup(file, kind, rows);
    // Any failed write makes the commit fail; the temporary file goes and an
    // earlier file at the path stays as it was.
    if (!file.commit()) {
        qDebug() << "Error: writing the log backup failed:" << file.errorString();
        return LogBackupWriteFailed;
    }
    return LogBackupWritten;
}

LogFileKind DetectLogFileKind(QIODevice& in)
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
    return LogFileKind::None;
}

LogBackupRows ReadLogBackup(QIODevice& in, LogFileKind kind)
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
    return rows;
}

QString LogBackupPath(const QString& chosen)
{
    if (chosen.isEmpty() || chosen.contains(QLatin1String(".xml")))
        return chosen;
    return chosen + QStringLiteral(".xml");
}

} // namespace LocalLogState
