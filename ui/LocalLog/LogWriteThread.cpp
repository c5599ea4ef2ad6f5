/*
 * Copies the shown rows of a log table and saves them as a backup file on a worker thread. The
 * caller takes the order with ViewOrder, passes it with SetWriteParam and then starts the thread;
 * run copies the cells through CopyBackupRows, saves them and emits the result.
 */
#include "ui/LocalLog/LogWriteThread.h"

#include <utility>

#include <QSortFilterProxyModel>

#include "ui/LocalLog/Search/LogSearchTypes.h"

using namespace LocalLogState;

// A proxy showing source rows 4 and then 1 gives {4, 1}, so the worker can read the source model
// without touching the proxy.
std::vector<int> ViewOrder(const QSortFilterProxyModel& view)
{
    std::vector<int> order;
    order.reserve(std::size_t(view.rowCount()));
    for (int row = 0; row < view.rowCount(); ++row)
        order.push_back(view.mapToSource(view.index(row, 0)).row());
    return order;
}

LogBackupRows CopyBackupRows(const QAbstractItemModel& model, const std::vector<int>& order, bool client)
{
    LogBackupRows rows;
    const int columns = model.columnCount();
    rows.reserve(int(order.size()));
    for (const int row : order) {
        LogBackupRow copy;
        for (int column = 0; column < columns; ++column)
            copy.texts << model.index(row, column).data(Qt::DisplayRole).toString();
        // Only client rows have values beyond their texts: the kind sits on column 2, the ids and
        // picture on column 9.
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

LogBackupRows CopyBackupRows(const QSortFilterProxyModel& view, bool client)
{
    return CopyBackupRows(*view.sourceModel(), ViewOrder(view), client);
}

CLogWriteThread::CLogWriteThread(QObject* parent) : CLogWriteThread(LogFileKind::Client, parent) {}

CLogWriteThread::CLogWriteThread(LogFileKind kind, QObject* parent) : QThread(parent), m_kind(kind) {}

CRemoteLogWriteThread::CRemoteLogWriteThread(QObject* parent) : CLogWriteThread(LogFileKind::Device, parent) {}

// run() uses the members, and destroying a QThread that still runs ends the program.
CLogWriteThread::~CLogWriteThread() { wait(); }

void CLogWriteThread::SetWriteParam(const QString& path, const QAbstractItemModel* model, std::vector<int> order)
{
    m_path = path;
    m_model = model;
    m_order = std::move(order);
}

void CLogWriteThread::run()
{
    // Stored before the signal, which is emitted while the thread still runs.
    m_result =
        SaveLogBackup(m_path, m_kind, CopyBackupRows(*m_model, m_order, m_kind == LogFileKind::Client), &m_error);
    emit SignalSendWriteOver(m_result);
}
