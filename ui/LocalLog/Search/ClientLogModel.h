#pragma once

// The rows of the client log table: of each record a search hands over,
// the values the table shows, kept in a small row whose names are numbers
// of texts kept once (names repeat row after row); each cell's text is made
// when it is asked for (a page shows a hundred rows of tens of thousands).
// The records themselves are not kept: a search's tens of thousands of rows
// cost a quarter of their memory, whose first touch is most of a page's cost.

#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    };

    explicit CClientLogModel(QObject* parent = nullptr);

    // Appends the batch's rows in its order.
    void Append(const ClientLogBatch& batch);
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
    // What the rows of one object, server, user and kind of log share: their
    // names as numbers of the model's texts, the object, the codes of its
    // kinds in 16 bits (one out of their range kept as -32768, which no text
    // table lists) and the log's kind.
    struct Names
    {
        std::uint32_t user, server, group, object, comment;
        std::int32_t objectID;
        std::int16_t serverType, objectType, logType;
        std::uint8_t kind;
        bool operator==(const Names& other) const;
    };
    struct NamesHash
    {
        std::size_t operator()(const Names& names) const;
    };
    // A kept row: its time in seconds after the first row's, what it shares
    // with other rows as the number of its names, and where its clip and
    // picture are (few rows have them). 12 bytes.
    struct Row
    {
        std::int32_t time; // kFarTime: in m_farTimes
        std::uint32_t names;
        std::int32_t files; // -1: neither; else the index in m_files
    };
    struct Files
    {
        std::int32_t clipID, captureID;
    };
    static constexpr std::int32_t kFarTime = INT32_MIN;
    class CRowData;

    const Row& RowAt(int row) const { return m_chunks[std::size_t(row) / kChunkRows][std::size_t(row) % kChunkRows]; }
    std::int64_t TimeOf(const Row& row, int index) const
    {
        return row.time != kFarTime ? m_timeBase + row.time : m_farTimes.at(index);
    }
    // Of a kind's search data (its getters called without a virtual call).
    template <class Data>
    void Keep(const Data& data);
    // The number of the text, kept once; `last` the number this field had in the row before.
    std::uint32_t TextNumber(const std::string& text, std::uint32_t last);
    // The number of the names, kept once.
    std::uint32_t NamesNumber(const Names& names);
    QVariant ActionData(const CLogSearchData& data, int role) const;
    // The number of the text a name column shows, or null for other columns.
    static const std::uint32_t* NameOf(const Names& names, int column);
    // The text numbered `number` as shown, made when first asked for.
    const QString& ShownText(std::uint32_t number) const;

    // Rows in chunks: growing never moves a row.
    static constexpr std::size_t kChunkRows = 4096;
    std::vector<std::unique_ptr<Row[]>> m_chunks;
    int m_count = 0;
    // The first row's time; the times of rows too far from it, by row.
    std::int64_t m_timeBase = 0;
    std::unordered_map<int, std::int64_t> m_farTimes;
    std::vector<Files> m_files;
    // The texts of the rows (0: the empty text) and their numbers.
    std::deque<std::string> m_textList;
    std::unordered_map<std::string_view, std::uint32_t> m_textNumbers;
    // The rows' names and their numbers; the names of the row kept before.
    std::vector<Names> m_namesList;
    std::unordered_map<Names, std::uint32_t, NamesHash> m_namesNumbers;
    std::uint32_t m_lastNames = 0;

    mutable std::mutex m_cacheLock;  // the texts shared by the rows
    mutable CClientLogTexts m_texts; // of the codes
    // The texts as shown, by number (null until asked for); cleared with the rows.
    mutable std::vector<QString> m_shownTexts;
};
