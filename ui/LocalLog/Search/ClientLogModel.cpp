/*
 * Keeps client log rows in a compact form and makes their cells on request. Append passes each
 * record to Keep, which splits it into a small row, a shared Names entry and numbered texts;
 * data() puts these together again as a CRowData and reads the asked value from it. The numbers
 * are indexes into lists that only grow until Clear, which empties the lists together and puts
 * back the starter entries at index 0. m_lastNames carries over from one kept row to the next,
 * which lets a repeated name skip the look-up.
 */
#include "ui/LocalLog/Search/ClientLogModel.h"

#include "OrkaGUIToolkit/Core/TextUtil.h"

namespace {

// Editing and display ask for the same text, so data() needs to handle only one of the two roles.
int StoredRole(int role) { return role == Qt::EditRole ? Qt::DisplayRole : role; }

} // namespace

// A kept row read through the search data getters, as the texts are made.
class CClientLogModel::CRowData : public CLogSearchData
{
public:
    // Holds references into the model's lists, so it must not outlive the data() call that makes
    // it: a later Append may move the Names entries.
    CRowData(std::int64_t time, const Names& names, const Files* files, const std::deque<std::string>& texts, int index)
        : CLogSearchData(index), m_time(time), m_names(names), m_files(files), m_texts(texts)
    {}

    const std::string& GetUserName() const override { return m_texts[m_names.user]; }
    const std::string& GetServerName() const override { return m_texts[m_names.server]; }
    const char* GetOperationIcon() const override { return OperationIcon(GetCaptureID(), GetClipFileID()); }
    const std::string& GetObjectName() const override { return m_texts[m_names.object]; }
    const std::string& GetGroupName() const override { return m_texts[m_names.group]; }
    // A row without files answers -1, the same value Keep takes as absent.
    int GetClipFileID() const override { return m_files != nullptr ? m_files->clipID : -1; }
    int GetCaptureID() const override { return m_files != nullptr ? m_files->captureID : -1; }
    int GetObjectID() const override { return m_names.objectID; }
    int GetLogType() const override { return m_names.logType; }
    int GetRecordID() const override { return -1; }
    std::int64_t GetOccurTime() const override { return m_time; }
    // Not kept: the table shows the user's name only.
    int GetUserID() const override { return -1; }
    const std::string& GetComment() const override { return m_texts[m_names.comment]; }
    int GetLogKind() const override { return m_names.kind; }
    int GetServerType() const override { return m_names.serverType; }
    int GetObjectType() const override { return m_names.objectType; }

private:
    const std::int64_t m_time;
    const Names& m_names;
    const Files* const m_files;
    const std::deque<std::string>& m_texts;
};

bool CClientLogModel::Names::operator==(const Names& other) const
{
    return user == other.user && server == other.server && group == other.group && object == other.object &&
           comment == other.comment && objectID == other.objectID && serverType == other.serverType &&
           objectType == other.objectType && logType == other.logType && kind == other.kind;
}

std::size_t CClientLogModel::NamesHash::operator()(const Names& names) const
{
    // Signed values pass through the unsigned type of their own width, so a code of -1 adds 65535
    // and not 64 set bits. Type and kind share one value: type 2 with kind 1 gives 2 * 256 + 1 =
    // 513.
    std::uint64_t hash = 0;
    for (const std::uint64_t value :
         {std::uint64_t(names.user), std::uint64_t(names.server), std::uint64_t(names.group),
          std::uint64_t(names.object), std::uint64_t(names.comment), std::uint64_t(std::uint32_t(names.objectID)),
          std::uint64_t(std::uint16_t(names.serverType)), std::uint64_t(std::uint16_t(names.objectType)),
          std::uint64_t(std::uint16_t(names.logType)) << 8 | names.kind})
        hash = (hash ^ value) * 0x100000001b3ULL;
    return std::size_t(hash);
}

// Clear makes the starter entries, without which the first Keep would index an empty m_namesList.
// No reset is signalled, as the count is still 0.
CClientLogModel::CClientLogModel(QObject* parent) : CRowsModel(parent) { Clear(); }

void CClientLogModel::Append(const ClientLogBatch& batch)
{
    // An empty batch would announce a last row before the first one, which beginInsertRows does
    // not allow.
    if (batch.order.empty())
        return;
    // With 100 rows kept and a batch of 50, rows 100 to 149 are announced; Keep then raises
    // m_count by one for each.
    beginInsertRows(QModelIndex(), m_count, m_count + int(batch.order.size()) - 1);
    for (const ClientLogRowRef& ref : batch.order) {
        switch (ref.kind) {
        case 0:
            Keep(CAlarmLogSearchData(&batch.alarms[ref.position], m_count));
            break;
        case 1:
            Keep(COperatorLogSearchData(&batch.operations[ref.position], m_count));
            break;
        default:
            Keep(CSystemLogSearchData(&batch.systems[ref.position], m_count));
            break;
        }
    }
    endInsertRows();
}

namespace {

// 32767 stays as it is, while 40000 becomes -32768.
std::int16_t Code16(int code) { return code > -32768 && code <= 32767 ? std::int16_t(code) : std::int16_t(-32768); }

} // namespace

template <class Data>
void CClientLogModel::Keep(const Data& data)
{
    static_assert(sizeof(Row) == 12, "a kept row is 12 bytes");
    // True for the very first row (0 == 0) and whenever the last chunk is full: at 4096 rows with
    // one chunk a second is added, and the row goes to its place 0.
    if (std::size_t(m_count) == m_chunks.size() * kChunkRows)
        m_chunks.emplace_back(new Row[kChunkRows]);
    Row& row = m_chunks.back()[std::size_t(m_count) % kChunkRows];
    const std::int64_t time = data.GetOccurTime();
    if (m_count == 0)
        m_timeBase = time;
    const std::int64_t after = time - m_timeBase;
    // With a first time of 1000, a row at 1600 keeps 600 and one at 900 keeps -100. A difference
    // equal to kFarTime itself also goes to the map, as that value is the marker.
    if (after > kFarTime && after <= INT32_MAX) {
        row.time = std::int32_t(after);
    } else {
        row.time = kFarTime;
        m_farTimes.emplace(m_count, time);
    }
    const int clipID = data.GetClipFileID();
    const int captureID = data.GetCaptureID();
    // The index is taken before the push, so it names the entry about to be added.
    row.files = clipID == -1 && captureID == -1 ? -1 : std::int32_t(m_files.size());
    if (row.files >= 0)
        m_files.push_back(Files{clipID, captureID});
    // A reference into m_namesList: it holds during the TextNumber calls, which touch only the
    // texts, but NamesNumber may grow the list, so it must not be used after that.
    const Names& last = m_namesList[m_lastNames];
    const Names names{TextNumber(data.GetUserName(), last.user),
                      TextNumber(data.GetServerName(), last.server),
                      TextNumber(data.GetGroupName(), last.group),
                      TextNumber(data.GetObjectName(), last.object),
                      TextNumber(data.GetComment(), last.comment),
                      data.GetObjectID(),
                      Code16(data.GetServerType()),
                      Code16(data.GetObjectType()),
                      Code16(data.GetLogType()),
                      std::uint8_t(data.GetLogKind())};
    row.names = NamesNumber(names);
    // Raised last, because the chunk place and the m_farTimes key above use it as this row's
    // number.
    ++m_count;
}

std::uint32_t CClientLogModel::NamesNumber(const Names& names)
{
    // Rows come in runs of one object: no look-up for them.
    if (m_namesList[m_lastNames] == names)
        return m_lastNames;
    const auto found = m_namesNumbers.find(names);
    if (found != m_namesNumbers.end())
        return m_lastNames = found->second;
    m_lastNames = std::uint32_t(m_namesList.size());
    m_namesList.push_back(names);
    m_namesNumbers.emplace(names, m_lastNames);
    return m_lastNames;
}

std::uint32_t CClientLogModel::TextNumber(const std::string& text, std::uint32_t last)
{
    // Most names are the row before's: no look-up for them.
    if (m_textList[last] == text)
        return last;
    const auto found = m_textNumbers.find(text);
    if (found != m_textNumbers.end())
        return found->second;
    // The map's key is a view of the deque's own string, not of the argument, which may be gone
    // after the call. Appending to a deque never moves its elements, so earlier keys stay valid; a
    // vector would break them.
    const auto number = std::uint32_t(m_textList.size());
    m_textList.push_back(text);
    m_textNumbers.emplace(m_textList.back(), number);
    return number;
}

void CClientLogModel::Clear()
{
    // Views are told of a reset only if there were rows to lose.
    const bool reset = m_count != 0;
    if (reset)
        beginResetModel();
    m_chunks.clear();
    m_count = 0;
    m_farTimes.clear();
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<Files>().swap(m_files);
    // Its keys are views into m_textList, so it is emptied before the texts go.
    m_textNumbers.clear();
    m_textList.assign(1, std::string());
    m_textNumbers.emplace(m_textList.front(), 0);
    // Names to compare the first row with.
    m_namesList.assign(1, Names{0, 0, 0, 0, 0, -1, -1, -1, -1, 3});
    m_namesNumbers.clear();
    m_namesNumbers.emplace(m_namesList.front(), 0);
    m_lastNames = 0;
    std::vector<QString>().swap(m_shownTexts);
    if (reset)
        endResetModel();
}

QVariant CClientLogModel::data(const QModelIndex& index, int role) const
{
    // Another model's row number would point at an unrelated row, or past the chunks.
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const int column = index.column();
    role = StoredRole(role);
    const Row& row = RowAt(index.row());
    const CRowData data(TimeOf(row, index.row()), m_namesList[row.names],
                        row.files < 0 ? nullptr : &m_files[std::size_t(row.files)], m_textList, index.row());
    if (role == Qt::DisplayRole || role == SortKeyRole) {
        // A number, so that times sort by value and not by their shown text.
        if (role == SortKeyRole && column == 0)
            return qlonglong(data.GetOccurTime());
        const std::uint32_t* name = NameOf(m_namesList[row.names], column);
        // Guards both m_shownTexts and m_texts. The QVariant is built from the returned text
        // before the lock is released, so no reference into the cache gets out.
        std::lock_guard<std::mutex> lock(m_cacheLock);
        return name != nullptr ? ShownText(*name) : m_texts.Text(data, column);
    }
    if (column == 2 && role == LogTypeRole)
        return data.GetLogKind();
    if (column == 9)
        return ActionData(data, role);
    return QVariant();
}

// A pointer, because the number 0 is a valid result, the empty text, and could not also mean "not
// a name column".
const std::uint32_t* CClientLogModel::NameOf(const Names& names, int column)
{
    switch (column) {
    case 1:
        return &names.user;
    case 4:
        return &names.server;
    case 6:
        return &names.group;
    case 7:
        return &names.object;
    case 10:
        return &names.comment;
    default:
        return nullptr;
    }
}

const QString& CClientLogModel::ShownText(std::uint32_t number) const
{
    // Grows to cover every text known now, so a run of new numbers costs one resize. Resizing may
    // move the strings, so a returned reference lasts only until the next call.
    if (m_shownTexts.size() <= number)
        m_shownTexts.resize(m_textList.size());
    QString& shown = m_shownTexts[number];
    if (shown.isNull() && number != 0)
        shown = OrkaGUIToolkit::ConvertToUnicode(m_textList[number].c_str());
    return shown;
}

QVariant CClientLogModel::ActionData(const CLogSearchData& data, int role) const
{
    // Only operation rows with a picture or a clip have an action.
    const char* const icon = data.GetOperationIcon();
    // Without an icon every role on this column stays empty, the ids included.
    if (*icon == '\0')
        return QVariant();
    switch (role) {
    case PixmapRole:
        return QString::fromLatin1(icon);
    case ObjectIdRole:
        return static_cast<unsigned int>(data.GetObjectID());
    // An absent id of -1 comes out as 4294967295.
    case ClipFileIdRole:
        return static_cast<unsigned int>(data.GetClipFileID());
    case CaptureIdRole:
        return static_cast<unsigned int>(data.GetCaptureID());
    case ActionTipRole:
    case ActionPixmapRole:
        return LogActionData(QString::fromLatin1(icon), role);
    default:
        return QVariant();
    }
}

QModelIndex CClientLogModel::index(int row, int column, const QModelIndex& parent) const
{
    // The table is flat: a cell as parent has no children, and views get an invalid index for
    // anything outside the grid.
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex CClientLogModel::parent(const QModelIndex&) const { return QModelIndex(); }

int CClientLogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_count; }

int CClientLogModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

Qt::ItemFlags CClientLogModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
