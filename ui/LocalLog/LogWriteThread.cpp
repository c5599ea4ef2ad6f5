#include "ui/LocalLog/LogWriteThread.h"

#include <QSortFilterProxyModel>

#include "ui/LocalLog/Search/LogSearchTypes.h"

using namespace LocalLogState;

LogBackupRows CopyBackupRows(const QSortFilterProxyModel& model, bool client)
{
    LogBackupRows rows;
    const int count = model.rowCount();
    const int columns = model.columnCount();
    rows.reserve(count);
    for (int row = 0; row < count; ++row) {
        LogBackupRow copy;
        for (int column = 0; column < columns; ++column)
            copy.texts << model.index(row, column).data(Qt::DisplayRole).toString();
        if (client) {
            copy.kind = model.index(row, 2).data(LogTypeRole);
            const QModelIndex operation = model.index(row, 9);
            copy.clipFileId = operation.data(ClipFileIdRole);
            copy.captureId = operation.data(CaptureIdRole);
            copy.pixmap = operation.data(PixmapRole);
        }
        rows << copy;
    }
    return rows;
}

CLogWriteThread::CLogWriteThread(QObject* parent) : CLogWriteThread(LogFileKind::Client, parent) {}

CLogWriteThread::CLogWriteThread(LogFileKind kind, QObject* parent) : QThread(parent), m_kind(kind) {}

CRemoteLogWriteThread::CRemoteLogWriteThread(QObject* parent) : CLogWriteThread(LogFileKind::Device, parent) {}

CLogWriteThread::~CLogWriteThread() { wait(); }

void CLogWriteThread::SetWriteParam(const QString& path, const LogBackupRows& rows)
{
    m_path = path;
    m_rows = rows;
}

void CLogWriteThread::run()
{
    m_result = SaveLogBackup(m_path, m_kind, m_rows);
    emit SignalSendWriteOver(m_result);
}
