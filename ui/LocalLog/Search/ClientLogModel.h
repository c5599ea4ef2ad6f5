#pragma once

// The rows of the client log table: the records a search hands over, kept
// as they came, with each cell's text made when it is asked for (a page
// shows a hundred rows of tens of thousands).

#include <cstdint>
#include <mutex>
#include <vector>

#include <QHash>
#include <QPixmap>

#include "OrkaGUIToolkit/Models/TreeViewModel.h"
#include "ui/LocalLog/Search/LogSearchData.h"

class CClientLogModel : public OrkaGUIToolkit::CRowsModel
{
    Q_OBJECT

public:
    enum
    {
        ColumnCount = 11,
        // The value a column sorts by: the time column its seconds, the others their text.
        SortKeyRole = Qt::UserRole + 400,
        // The action cell's picture and its tip, as the table's row buttons read them.
        ActionPixmapRole = 212,
        ActionTipRole = 227,
    };

    explicit CClientLogModel(QObject* parent = nullptr);

    // Appends the batch's rows in its order; the records move over.
    void Append(ClientLogBatch&& batch);
    void Clear() override;
    int SortRole() const override { return SortKeyRole; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Safe from one reading thread beside the GUI thread while rows do not
    // change (the filter bar collects the texts behind a wait dialog).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Calls read(data) with the search data of the row's record.
    template <class Read>
    QVariant ReadRow(int row, Read read) const;
    QVariant ActionData(const CLogSearchData& data, int role) const;

    // A row: its batch and its place there.
    struct Row
    {
        std::uint32_t batch;
        ClientLogRowRef ref;
    };

    // The batches as they came (their records never move again).
    std::vector<ClientLogBatch> m_batches;
    std::vector<Row> m_rows;

    mutable std::mutex m_cacheLock; // the texts and pictures shared by the rows
    mutable CClientLogTexts m_texts;
    mutable QHash<QString, QPixmap> m_pixmaps;
};
