#include "ui/LocalLog/Search/ClientLogModel.h"

#include <QCoreApplication>

namespace {

int StoredRole(int role) { return role == Qt::EditRole ? Qt::DisplayRole : role; }

} // namespace

CClientLogModel::CClientLogModel(QObject* parent) : CRowsModel(parent) {}

void CClientLogModel::Append(ClientLogBatch&& batch)
{
    if (batch.order.empty())
        return;
    const int first = int(m_rows.size());
    const auto number = std::uint32_t(m_batches.size());
    beginInsertRows(QModelIndex(), first, first + int(batch.order.size()) - 1);
    for (const ClientLogRowRef& ref : batch.order)
        m_rows.push_back(Row{number, ref});
    // The records stay in the lists they came in: no record is moved or copied.
    m_batches.push_back(std::move(batch));
    m_batches.back().order = std::vector<ClientLogRowRef>();
    endInsertRows();
}

void CClientLogModel::Clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    m_batches.clear();
    endResetModel();
}

template <class Read>
QVariant CClientLogModel::ReadRow(int row, Read read) const
{
    const Row at = m_rows[std::size_t(row)];
    const ClientLogBatch& batch = m_batches[at.batch];
    switch (at.ref.kind) {
    case 0:
        return read(CAlarmLogSearchData(&batch.alarms[at.ref.position], row));
    case 1:
        return read(COperatorLogSearchData(&batch.operations[at.ref.position], row));
    default:
        return read(CSystemLogSearchData(&batch.systems[at.ref.position], row));
    }
}

QVariant CClientLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const int column = index.column();
    role = StoredRole(role);
    return ReadRow(index.row(), [&](const CLogSearchData& data) -> QVariant {
        if (role == Qt::DisplayRole || role == SortKeyRole) {
            if (role == SortKeyRole && column == 0)
                return qlonglong(data.GetOccurTime());
            std::lock_guard<std::mutex> lock(m_cacheLock);
            return m_texts.Text(data, column);
        }
        if (column == 2 && role == LogTypeRole)
            return data.GetLogKind();
        if (column == 9)
            return ActionData(data, role);
        return QVariant();
    });
}

QVariant CClientLogModel::ActionData(const CLogSearchData& data, int role) const
{
    // Only operation rows with a picture or a clip have an action.
    const char* const icon = data.GetOperationIcon();
    if (*icon == '\0')
        return QVariant();
    switch (role) {
    case PixmapRole:
        return QString::fromLatin1(icon);
    case ObjectIdRole:
        return static_cast<unsigned int>(data.GetObjectID());
    case ClipFileIdRole:
        return static_cast<unsigned int>(data.GetClipFileID());
    case CaptureIdRole:
        return static_cast<unsigned int>(data.GetCaptureID());
    case ActionTipRole:
        return QCoreApplication::translate("CLogDisplayCtrl", "Preview");
    case ActionPixmapRole: {
        // The two pictures are loaded once each.
        std::lock_guard<std::mutex> lock(m_cacheLock);
        const QString path = QString::fromLatin1(icon);
        auto pixmap = m_pixmaps.find(path);
        if (pixmap == m_pixmaps.end())
            pixmap = m_pixmaps.insert(path, QPixmap(path));
        return *pixmap;
    }
    default:
        return QVariant();
    }
}

QModelIndex CClientLogModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex CClientLogModel::parent(const QModelIndex&) const { return QModelIndex(); }

int CClientLogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int CClientLogModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

Qt::ItemFlags CClientLogModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
