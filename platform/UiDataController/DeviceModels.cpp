/*
 * Presents devices and servers as Qt item models. CIDeviceListModel keeps one entry per device,
 * sorted by ID, and the encoding, decoding and cascading models supply its child rows through
 * FillChildren; the storage and stream media models are plain standard item models. Each model
 * registers as an observer, loads the present list, and from then on queues incoming notices to
 * its own thread, where rows are added, removed or updated. Objects obtained from a manager are
 * held while their row exists and given back through that manager's release call. Child rows are
 * usually built when first asked for.
 */
#include "DeviceModels.h"

#include <algorithm>

#include <QFileInfo>
#include <QMetaObject>

#include "ItemRoles.h"
#include "logical/Delegate/ServerInterfaces.h"

namespace UiDataController {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

QStandardItem* MakeItem(const QString& text, int kind)
{
    QStandardItem* item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(kind, ItemKindRole);
    return item;
}

// A sub-system board as its element list describes it.
orka6300::AbstractDeviceStruct BoardOf(orka6300::IAbstractDeviceElement* board, int category)
{
    // The category is passed in because it follows from which of the manager's two lists the board
    // came from; the other fields are copied, so the result does not depend on the element
    // afterwards.
    orka6300::AbstractDeviceStruct device;
    device.pid = board->GetPID();
    device.isSubsystem = true;
    device.deviceID = board->GetDeviceID();
    device.deviceName = board->GetDeviceName();
    device.deviceCategory = category;
    device.loginID = board->GetLoginID();
    device.boardNumber = board->GetDeviceNumber();
    return device;
}

} // namespace

void GetSubsystemBoards(orka6300::IAbstractCascadingServerManager* manager, int serverID,
                        std::vector<orka6300::AbstractDeviceStruct>& boards)
{
    boards.clear();
    if (manager == nullptr)
        return;
    std::vector<orka6300::IAbstractDeviceElement*> list;
    if (manager->GetEncodeSubsystems(list, serverID))
        for (orka6300::IAbstractDeviceElement* board : list)
            boards.push_back(BoardOf(board, orka6300::Device::EncodeSubsystem));
    // The vector is used again; emptying it keeps encoding boards from being listed a second time
    // as decoding boards.
    list.clear();
    if (manager->GetDecodeSubsystems(list, serverID))
        for (orka6300::IAbstractDeviceElement* board : list)
            boards.push_back(BoardOf(board, orka6300::Device::DecodeSubsystem));
}

void GetSubsystemElements(orka6300::IAbstractCascadingServerManager* manager, int serverID,
                          std::vector<SubsystemChannelStruct>& channels,
                          std::vector<SubsystemDecodeOutputStruct>& outputs)
{
    channels.clear();
    outputs.clear();
    std::vector<orka6300::AbstractDeviceStruct> boards;
    // With a null manager this leaves boards empty, so the loop below, which uses manager
    // unchecked, does not run.
    GetSubsystemBoards(manager, serverID, boards);
    for (const orka6300::AbstractDeviceStruct& board : boards) {
        if (board.deviceCategory == orka6300::Device::EncodeSubsystem) {
            std::vector<orka6300::IAbstractChannel*> list;
            // A board whose channels cannot be listed is passed over and the remaining boards are
            // still read.
            if (!manager->GetSubsystemChannels(list, board.deviceID))
                continue;
            for (orka6300::IAbstractChannel* channel : list) {
                SubsystemChannelStruct entry;
                // The entry takes a copy of the board and the channel's ID, not the channel, which
                // is why the channel can be released right after.
                entry.device = board;
                entry.channelValue[0] = channel->GetChannelID();
                channels.push_back(entry);
                manager->ReleaseChannel(channel);
            }
        } else {
            // GetSubsystemBoards yields two categories only, so what is not an encoding board here
            // is a decoding one.
            std::vector<orka6300::IAbstractDecodeOutput*> list;
            if (!manager->GetSubsystemDecodeOutputs(list, board.deviceID))
                continue;
            for (orka6300::IAbstractDecodeOutput* output : list) {
                SubsystemDecodeOutputStruct entry;
                entry.device = board;
                entry.outputValue[0] = output->GetDecodeOutputID();
                outputs.push_back(entry);
                manager->ReleaseDecodeOutput(output);
            }
        }
    }
}

// Device list rows

CDeviceListRow::CDeviceListRow(const QString& text, int kind)
{
    // The text, the kind and the two IDs and the login most rows take.
    m_values.reserve(4);
    m_values.emplace_back(Qt::DisplayRole, text);
    m_values.emplace_back(ItemKindRole, kind);
}

// A linear search, as a row holds only a handful of roles. The edit role is answered with the
// display text, and a role that was never set gives an invalid QVariant.
QVariant CDeviceListRow::Data(int role) const
{
    if (role == Qt::EditRole)
        role = Qt::DisplayRole;
    for (const auto& value : m_values)
        if (value.first == role)
            return value.second;
    return QVariant();
}

// Returns whether the stored data changed, which the models use to decide about sending
// dataChanged. A valid value replaces the role's old one or is appended; an invalid value for a
// stored role removes it, so Data then answers as if it had never been set.
bool CDeviceListRow::SetData(int role, const QVariant& value)
{
    if (role == Qt::EditRole)
        role = Qt::DisplayRole;
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        if (it->first != role)
            continue;
        if (!value.isValid()) {
            m_values.erase(it);
            return true;
        }
        // The types are compared as well because QVariant may convert before comparing: the number
        // 5 and the text "5" could count as equal, and the new type would be lost.
        if (it->second.userType() == value.userType() && it->second == value)
            return false;
        it->second = value;
        return true;
    }
    m_values.emplace_back(role, value);
    return true;
}

// The text appears under the display role only, since the edit role is never stored as an entry of
// its own.
QMap<int, QVariant> CDeviceListRow::ItemData() const
{
    QMap<int, QVariant> roles;
    for (const auto& value : m_values)
        roles.insert(value.first, value.second);
    return roles;
}

// Device list models

namespace {

// The internal ID of a top-level index; a child row's is its device's ID
// plus one, which stays right while rows come and go around it.
constexpr quintptr kTopLevel = 0;

// The added one keeps device 0 apart from kTopLevel: device 0 gets key 1 and device 5 gets key 6,
// which DeviceOfKey turns back into 5. Both functions have to change together.
quintptr ChildKey(int deviceID) { return static_cast<quintptr>(static_cast<quint32>(deviceID)) + 1; }

int DeviceOfKey(quintptr key) { return static_cast<int>(static_cast<quint32>(key - 1)); }

// Display and edit role share one stored value, so a change of either is announced for both.
QVector<int> ChangedRoles(int role)
{
    return role == Qt::DisplayRole || role == Qt::EditRole ? QVector<int>{Qt::DisplayRole, Qt::EditRole}
                                                           : QVector<int>{role};
}

} // namespace

// Loads nothing itself. FillChildren belongs to the derived class and cannot be reached while the
// base is being constructed, so each derived constructor calls Load once its own members are set.
CIDeviceListModel::CIDeviceListModel(orka6300::IAbstractDeviceList* list, int itemKind, int idRole, QObject* parent)
    : QAbstractItemModel(parent), m_list(list), m_itemKind(itemKind), m_idRole(idRole)
{}

CIDeviceListModel::~CIDeviceListModel()
{
    if (m_list == nullptr)
        return;
    // Notices are stopped before the devices go back, so none arrives for a model that is half
    // torn down.
    StopNotices();
    for (Entry& entry : m_devices)
        m_list->ReleaseAbstractDevice(entry.model->GetDevice());
}

// Builds an entry without touching m_devices or announcing anything; the callers insert it between
// the begin and end calls. The device pointer stays with the entry's CDeviceModel, from where
// RemoveRow and the destructor fetch it for release.
CIDeviceListModel::Entry CIDeviceListModel::MakeEntry(orka6300::IAbstractDevice* device) const
{
    Entry entry;
    entry.id = device->GetID();
    entry.model = std::make_unique<CDeviceModel>(device, entry.id);
    entry.row = CDeviceListRow(Text(device->GetName()), m_itemKind);
    entry.row.SetData(m_idRole, entry.id);
    entry.row.SetData(LoginIDRole, device->GetLoginID());
    // Rows of their own have to be there to be counted.
    if (m_childRowsOnly)
        MakeChildren(entry);
    return entry;
}

// Fills the child rows from the derived class without any row notice. That is right only while no
// view has been told a count for them; once childrenMade is set, a changed set has to go through
// RefillChildren. The casts are needed because the rows are built on demand from const calls such
// as rowCount.
void CIDeviceListModel::MakeChildren(Entry& entry) const
{
    entry.children.clear();
    const_cast<CIDeviceListModel*>(this)->FillChildren(entry.children, entry.id, entry.row.Data(LoginIDRole).toInt());
    // Without a row for the device, each child carries the device's ID itself, so a board's row
    // still tells which server it belongs to.
    if (m_childRowsOnly)
        for (CDeviceListRow& child : entry.children)
            child.SetData(m_idRole, entry.id);
    // Pictures taken before anybody asked for the rows.
    if (entry.picturesTaken)
        for (CDeviceListRow& child : entry.children)
            const_cast<CIDeviceListModel*>(this)->UpdatePicture(child);
    entry.childrenMade = true;
}

// The single way to a device's child rows for index, rowCount and RowAt's child branch. The first
// call builds them and later calls return the same vector, so a device nobody expands costs no
// channel query.
std::vector<CDeviceListRow>& CIDeviceListModel::Children(const Entry& entry) const
{
    Entry& made = const_cast<Entry&>(entry);
    if (!made.childrenMade)
        MakeChildren(made);
    return made.children;
}

void CIDeviceListModel::Load()
{
    if (m_list == nullptr)
        return;
    // Registered before the list is read, so a device added in between is not missed. It may then
    // be both in the list and in a queued notice; Apply ignores an addition whose ID is already
    // there.
    m_list->AddDeviceListObserver(this);
    std::vector<orka6300::IAbstractDevice*> devices;
    m_list->GetDeviceList(devices);
    // PositionOf does a binary search over m_devices, so ascending ID order is a rule of the whole
    // class and not just a matter of display.
    std::sort(devices.begin(), devices.end(),
              [](orka6300::IAbstractDevice* a, orka6300::IAbstractDevice* b) { return a->GetID() < b->GetID(); });
    std::vector<Entry> entries;
    entries.reserve(devices.size());
    int rows = 0;
    for (orka6300::IAbstractDevice* device : devices) {
        // After sorting, equal IDs are neighbours, so comparing with the last entry is enough to
        // keep each ID once.
        if (!entries.empty() && entries.back().id == device->GetID())
            continue;
        entries.push_back(MakeEntry(device));
        rows += m_childRowsOnly ? static_cast<int>(entries.back().children.size()) : 1;
    }
    // Every row in one insertion, in ID order: a row at a time costs a
    // notice each, thousands at a start.
    if (rows == 0) {
        m_devices = std::move(entries);
        return;
    }
    beginInsertRows(QModelIndex(), 0, rows - 1);
    m_devices = std::move(entries);
    endInsertRows();
}

// Can be called more than once: the flag makes the second call do nothing. The cascading model
// calls it from its own destructor and the base destructor calls it again.
void CIDeviceListModel::StopNotices()
{
    // After this no notice runs or comes; queued ones die with this object.
    if (m_list != nullptr && m_observing)
        m_list->RemoveDeviceListObserver(this);
    m_observing = false;
}

void CIDeviceListModel::OnDeviceListChanged(const Param& param)
{
    const int kind = param.kind;
    const int deviceID = param.deviceID;
    // The two numbers are copied because param need not outlive this call. Apply is found by its
    // name and argument types at run time, so renaming it breaks this without a compile error. The
    // queued call runs in the thread this object belongs to, the one that may change rows.
    QMetaObject::invokeMethod(this, "Apply", Qt::QueuedConnection, Q_ARG(int, kind), Q_ARG(int, deviceID));
}

// Runs some time after the notice was sent, so it looks the device up afresh: an added device may
// already be listed or be gone again, and a removed one may never have had an entry.
void CIDeviceListModel::Apply(int kind, int deviceID)
{
    switch (kind) {
    case DeviceAdded:
        if (Find(deviceID) == nullptr) {
            if (orka6300::IAbstractDevice* device = m_list->GetAbstractDevice(deviceID))
                AddRow(device);
        }
        break;
    case DeviceRemoved:
        RemoveRow(deviceID);
        break;
    case DeviceStateChanged:
        UpdateRow(deviceID, false);
        break;
    case ChannelsChanged:
        UpdateRow(deviceID, true);
        break;
    case PicturesTaken:
        UpdatePictures(deviceID);
        break;
    default:
        break;
    }
}

// The place of the first entry whose ID is not below deviceID, which is also where a new one
// belongs. With IDs 2, 5 and 9, asking for 5 gives 1, for 7 gives 2 and for 10 gives 3, the end.
// Whether the ID is really there is for Find to tell.
std::size_t CIDeviceListModel::PositionOf(int deviceID) const
{
    return static_cast<std::size_t>(std::lower_bound(m_devices.begin(), m_devices.end(), deviceID,
                                                     [](const Entry& entry, int id) { return entry.id < id; }) -
                                    m_devices.begin());
}

// The pointer leads into the vector, so it must not be kept across an insertion or removal of a
// device.
const CIDeviceListModel::Entry* CIDeviceListModel::Find(int deviceID) const
{
    const std::size_t position = PositionOf(deviceID);
    return position < m_devices.size() && m_devices[position].id == deviceID ? &m_devices[position] : nullptr;
}

// Used where only child rows are shown: the children of all devices form one flat list, and this
// counts those before position. With 2, 0 and 3 children, position 2 starts at row 2, and position
// 3, the end, gives the total of 5.
int CIDeviceListModel::FirstRowOf(std::size_t position) const
{
    int row = 0;
    for (std::size_t i = 0; i < position && i < m_devices.size(); ++i)
        row += static_cast<int>(m_devices[i].children.size());
    return row;
}

void CIDeviceListModel::AddRow(orka6300::IAbstractDevice* device)
{
    // Rows in ascending ID order, as the manager lists them.
    Entry entry = MakeEntry(device);
    const std::size_t position = PositionOf(entry.id);
    const int first = m_childRowsOnly ? FirstRowOf(position) : static_cast<int>(position);
    const int count = m_childRowsOnly ? static_cast<int>(entry.children.size()) : 1;
    // A device without children shows no row in child-row mode. It is stored all the same, so that
    // a later ChannelsChanged notice finds it and can insert its rows.
    if (count == 0) {
        m_devices.insert(m_devices.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
        return;
    }
    beginInsertRows(QModelIndex(), first, first + count - 1);
    m_devices.insert(m_devices.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
    endInsertRows();
}

void CIDeviceListModel::RemoveRow(int deviceID)
{
    if (Find(deviceID) == nullptr)
        return;
    const std::size_t position = PositionOf(deviceID);
    // Fetched now, because the entry is erased before the device is released at the end.
    orka6300::IAbstractDevice* device = m_devices[position].model->GetDevice();
    const int first = m_childRowsOnly ? FirstRowOf(position) : static_cast<int>(position);
    const int count = m_childRowsOnly ? static_cast<int>(m_devices[position].children.size()) : 1;
    // The device is still there while the removal is announced.
    if (count > 0)
        beginRemoveRows(QModelIndex(), first, first + count - 1);
    // Moved out of the entry so that the CDeviceModel outlives the erase and is still there for
    // whoever handles endRemoveRows.
    std::unique_ptr<CDeviceModel> model = std::move(m_devices[position].model);
    m_devices.erase(m_devices.begin() + static_cast<std::ptrdiff_t>(position));
    if (count > 0)
        endRemoveRows();
    m_list->ReleaseAbstractDevice(device);
}

// Replaces a device's child rows by removing all of them and inserting the new set, as two
// separate changes. Between the two the entry truly has no children, so a view that asks in the
// middle gets a count matching what it was told. Call it only when childrenMade is set.
void CIDeviceListModel::RefillChildren(std::size_t position)
{
    Entry& entry = m_devices[position];
    const QModelIndex parent = m_childRowsOnly ? QModelIndex() : index(static_cast<int>(position), 0);
    // Stays right for both steps, since it counts only the rows of devices ahead of this one.
    const int first = m_childRowsOnly ? FirstRowOf(position) : 0;
    const int old = static_cast<int>(entry.children.size());
    if (old > 0) {
        beginRemoveRows(parent, first, first + old - 1);
        entry.children.clear();
        endRemoveRows();
    }
    std::vector<CDeviceListRow> rows;
    FillChildren(rows, entry.id, entry.row.Data(LoginIDRole).toInt());
    if (m_childRowsOnly)
        for (CDeviceListRow& child : rows)
            child.SetData(m_idRole, entry.id);
    if (rows.empty())
        return;
    beginInsertRows(parent, first, first + static_cast<int>(rows.size()) - 1);
    entry.children = std::move(rows);
    endInsertRows();
}

// Brings one device's rows up to date after a notice; children tells that the set of child rows
// may differ as well. dataChanged goes out only for values that really changed, while
// SignalDeviceStateChanged goes out in any case for a known device, and last, so that its
// receivers read the updated rows.
void CIDeviceListModel::UpdateRow(int deviceID, bool children)
{
    const Entry* found = Find(deviceID);
    if (found == nullptr) {
        // No row of its own: the notice still tells the device's change.
        if (m_childRowsOnly)
            emit SignalDeviceStateChanged(deviceID);
        return;
    }
    const std::size_t position = PositionOf(deviceID);
    Entry& entry = m_devices[position];
    const int loginID = LoginIDOf(deviceID);
    if (!m_childRowsOnly) {
        const QModelIndex row = index(static_cast<int>(position), 0);
        // A device renamed in its plug-in reports it as a state change.
        if (entry.row.SetData(Qt::DisplayRole, Text(entry.model->GetDevice()->GetName())))
            emit dataChanged(row, row, ChangedRoles(Qt::DisplayRole));
        if (entry.row.SetData(LoginIDRole, loginID))
            emit dataChanged(row, row, ChangedRoles(LoginIDRole));
    }
    for (std::size_t child = 0; child < entry.children.size(); ++child) {
        if (!entry.children[child].SetData(LoginIDRole, loginID))
            continue;
        const QModelIndex changed = ChildIndex(entry, static_cast<int>(child));
        emit dataChanged(changed, changed, ChangedRoles(LoginIDRole));
    }
    if (children) {
        // Pictures of the channels reported now are awaited again.
        entry.picturesTaken = false;
        // Rows nobody has asked for are not built here; the first request will read the new
        // channels anyway.
        if (entry.childrenMade)
            RefillChildren(position);
    }
    emit SignalDeviceStateChanged(deviceID);
}

// Looks for pictures in the child rows that exist. If they have not been built yet, the flag
// remembers the notice and MakeChildren does the lookup when it builds them.
void CIDeviceListModel::UpdatePictures(int deviceID)
{
    if (m_childRowsOnly || Find(deviceID) == nullptr)
        return;
    Entry& entry = m_devices[PositionOf(deviceID)];
    if (!entry.childrenMade) {
        entry.picturesTaken = true;
        return;
    }
    for (std::size_t child = 0; child < entry.children.size(); ++child) {
        if (!UpdatePicture(entry.children[child]))
            continue;
        const QModelIndex changed = ChildIndex(entry, static_cast<int>(child));
        emit dataChanged(changed, changed, ChangedRoles(SnapshotPathRole));
    }
}

// Read from the device itself and not from the stored role, so UpdateRow can compare the two. An
// unknown device gives -1.
int CIDeviceListModel::LoginIDOf(int deviceID) const
{
    orka6300::IAbstractDevice* device = GetDevice(deviceID);
    return device == nullptr ? -1 : device->GetLoginID();
}

orka6300::IAbstractDevice* CIDeviceListModel::GetDevice(int deviceID) const
{
    const Entry* entry = Find(deviceID);
    return entry == nullptr ? nullptr : entry->model->GetDevice();
}

// Invalid in child-row mode, where a device has no row of its own, and for an unknown ID.
QModelIndex CIDeviceListModel::GetDeviceIndex(int deviceID) const
{
    if (m_childRowsOnly || Find(deviceID) == nullptr)
        return QModelIndex();
    return index(static_cast<int>(PositionOf(deviceID)), 0);
}

QList<CDeviceModel*> CIDeviceListModel::GetAllDeviceModels() const
{
    // In ID order, which is row order where each device has its row.
    QList<CDeviceModel*> models;
    models.reserve(static_cast<int>(m_devices.size()));
    for (const Entry& entry : m_devices)
        models.append(entry.model.get());
    return models;
}

// Goes by the kind and ID roles instead of the row number and does not ask which model the index
// is from, so an index of a sorting or filtering proxy works too. Child rows, and boards shown at
// the top level, fail the kind test and give null.
CDeviceModel* CIDeviceListModel::GetDeviceModel(const QModelIndex& index) const
{
    if (!index.isValid() || index.parent().isValid() || index.data(ItemKindRole).toInt() != m_itemKind)
        return nullptr;
    const Entry* entry = Find(index.data(m_idRole).toInt());
    return entry == nullptr ? nullptr : entry->model.get();
}

bool CIDeviceListModel::RefreshDevice(int deviceID)
{
    orka6300::IAbstractDevice* device = GetDevice(deviceID);
    return device != nullptr && device->Refresh();
}

// In child-row mode the children are top-level rows and take the top-level key; otherwise the key
// names the device. For the first case row has to be the row in the flat list.
QModelIndex CIDeviceListModel::ChildIndex(const Entry& entry, int row) const
{
    return createIndex(row, 0, m_childRowsOnly ? kTopLevel : ChildKey(entry.id));
}

QModelIndex CIDeviceListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column != 0)
        return QModelIndex();
    // Top-level rows carry only their number, so such an index is good until rows move; views that
    // keep one use persistent indexes, which the begin and end calls adjust.
    if (!parent.isValid())
        return row < rowCount() ? createIndex(row, 0, kTopLevel) : QModelIndex();
    // The tree is two levels deep: a child row's index has a key other than kTopLevel and so gets
    // no children of its own.
    if (m_childRowsOnly || parent.internalId() != kTopLevel || parent.column() != 0 || parent.model() != this)
        return QModelIndex();
    const std::size_t position = static_cast<std::size_t>(parent.row());
    if (position >= m_devices.size() || row >= static_cast<int>(Children(m_devices[position]).size()))
        return QModelIndex();
    return ChildIndex(m_devices[position], row);
}

QModelIndex CIDeviceListModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == kTopLevel)
        return QModelIndex();
    // The parent's row is looked up now and not stored in the child. If device 7 moves from row 2
    // to row 1 because an earlier device left, its children's parent is row 1 without their keys
    // changing.
    const int deviceID = DeviceOfKey(child.internalId());
    return Find(deviceID) == nullptr ? QModelIndex()
                                     : createIndex(static_cast<int>(PositionOf(deviceID)), 0, kTopLevel);
}

// Asking for a device's count builds its child rows on the first call, which can query the
// manager. For the root it is the number of devices, or in child-row mode the sum of their
// children.
int CIDeviceListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_childRowsOnly ? FirstRowOf(m_devices.size()) : static_cast<int>(m_devices.size());
    if (m_childRowsOnly || parent.internalId() != kTopLevel || parent.column() != 0 ||
        static_cast<std::size_t>(parent.row()) >= m_devices.size())
        return 0;
    return static_cast<int>(Children(m_devices[static_cast<std::size_t>(parent.row())]).size());
}

int CIDeviceListModel::columnCount(const QModelIndex&) const { return 1; }

// Turns an index into the stored row behind it, or null when it is foreign, invalid or out of
// date. data, setData, itemData, setItemData and flags all rely on it for that check. The pointer
// is good only until rows change.
CDeviceListRow* CIDeviceListModel::RowAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.column() != 0)
        return nullptr;
    const std::size_t row = static_cast<std::size_t>(index.row());
    if (index.internalId() != kTopLevel) {
        const Entry* entry = Find(DeviceOfKey(index.internalId()));
        if (entry == nullptr)
            return nullptr;
        std::vector<CDeviceListRow>& children = Children(*entry);
        return row < children.size() ? &children[row] : nullptr;
    }
    if (!m_childRowsOnly)
        return row < m_devices.size() ? &m_devices[row].row : nullptr;
    // Walks the flat list by subtracting whole devices. With 2, 0 and 3 children, row 3 is past
    // the first two devices, where first is 2, and is child 1 of the third.
    std::size_t first = 0;
    for (Entry& entry : m_devices) {
        if (row < first + entry.children.size())
            return &entry.children[row - first];
        first += entry.children.size();
    }
    return nullptr;
}

QVariant CIDeviceListModel::data(const QModelIndex& index, int role) const
{
    const CDeviceListRow* row = RowAt(index);
    return row == nullptr ? QVariant() : row->Data(role);
}

bool CIDeviceListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    CDeviceListRow* row = RowAt(index);
    if (row == nullptr)
        return false;
    // Setting an equal value succeeds without a notice, so views do not repaint for nothing.
    if (row->SetData(role, value))
        emit dataChanged(index, index, ChangedRoles(role));
    return true;
}

QMap<int, QVariant> CIDeviceListModel::itemData(const QModelIndex& index) const
{
    const CDeviceListRow* row = RowAt(index);
    return row == nullptr ? QMap<int, QVariant>() : row->ItemData();
}

bool CIDeviceListModel::setItemData(const QModelIndex& index, const QMap<int, QVariant>& roles)
{
    CDeviceListRow* row = RowAt(index);
    if (row == nullptr)
        return false;
    // The changes are gathered so that one notice covers all the roles, instead of one for each.
    QVector<int> changed;
    for (auto it = roles.begin(); it != roles.end(); ++it)
        if (row->SetData(it.key(), it.value()))
            changed += ChangedRoles(it.key());
    if (!changed.isEmpty())
        emit dataChanged(index, index, changed);
    return true;
}

Qt::ItemFlags CIDeviceListModel::flags(const QModelIndex& index) const
{
    // As a standard item's that is not editable; the root takes drops.
    if (RowAt(index) == nullptr)
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

// Encoding devices

CIEncodeDeviceMgrModel::CIEncodeDeviceMgrModel(const EncodeDeviceParam& param,
                                               orka6300::IAbstractEncodeDeviceManager* manager, QObject* parent)
    : CIDeviceListModel(manager, EncodeDeviceKind, DeviceIDRole, parent), m_param(param), m_manager(manager)
{
    Load();
}

// Lists a device's channels first and its alarm inputs after them, each group only if the
// parameters ask for it. The rows take copies of names and IDs and each object is released inside
// the loop, so the rows hold no pointer into the manager. A failed query leaves its group out.
void CIEncodeDeviceMgrModel::FillChildren(std::vector<CDeviceListRow>& rows, int deviceID, int loginID)
{
    if (m_param.showChannel) {
        std::vector<orka6300::IAbstractChannel*> channels;
        if (m_manager->GetChannels(channels, deviceID)) {
            for (orka6300::IAbstractChannel* channel : channels) {
                CDeviceListRow row(Text(channel->GetChannelName()), DeviceChannelKind);
                row.SetData(ChannelIDRole, channel->GetChannelID());
                row.SetData(LoginIDRole, loginID);
                // No picture will come; otherwise the role waits for PicturesTaken.
                if (!(channel->IsOnline() && channel->IsPictureTaken()))
                    row.SetData(SnapshotPathRole, QString(""));
                rows.push_back(std::move(row));
                m_manager->ReleaseChannel(channel);
            }
        }
    }
    if (m_param.showAlarmInput) {
        std::vector<orka6300::IAbstractAlarmInput*> inputs;
        if (m_manager->GetAlarmInputs(inputs, deviceID)) {
            for (orka6300::IAbstractAlarmInput* input : inputs) {
                CDeviceListRow row(Text(input->GetAlarmInputName()), AlarmInputKind);
                row.SetData(DeviceAlarmInputIDRole, input->GetAlarmInputID());
                row.SetData(LoginIDRole, loginID);
                rows.push_back(std::move(row));
                m_manager->ReleaseAlarmInput(input);
            }
        }
    }
}

// Leaves SnapshotPathRole in one of three states: absent while a picture is awaited, empty when
// none will come, or the path of an existing file. If the channel still expects a picture but the
// file is not there, the role is left alone and false is returned. The channel is borrowed only
// for this call.
bool CIEncodeDeviceMgrModel::UpdatePicture(CDeviceListRow& row)
{
    if (row.Data(ItemKindRole).toInt() != DeviceChannelKind)
        return false;
    orka6300::IAbstractChannel* channel = m_manager->GetChannel(row.Data(ChannelIDRole).toInt());
    if (channel == nullptr)
        return false;
    bool changed = false;
    const QString path = Text(channel->GetPicturePath());
    // The path alone is not enough: the file must exist before a view is told to show it.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        changed = row.SetData(SnapshotPathRole, path);
    else if (!(channel->IsOnline() && channel->IsPictureTaken()))
        changed = row.SetData(SnapshotPathRole, QString(""));
    m_manager->ReleaseChannel(channel);
    return changed;
}

// Each channel handed out here has to come back through DestroyChannelCopy, which releases it to
// the same manager. The alarm input pair below works in the same way.
orka6300::IAbstractChannel* CIEncodeDeviceMgrModel::CreateChannelCopy(int channelID)
{
    return m_manager == nullptr ? nullptr : m_manager->GetChannel(channelID);
}

void CIEncodeDeviceMgrModel::DestroyChannelCopy(orka6300::IAbstractChannel* channel)
{
    if (m_manager != nullptr && channel != nullptr)
        m_manager->ReleaseChannel(channel);
}

orka6300::IAbstractAlarmInput* CIEncodeDeviceMgrModel::CreateAlarmInputCopy(int alarmInputID)
{
    return m_manager == nullptr ? nullptr : m_manager->GetAlarmInput(alarmInputID);
}

void CIEncodeDeviceMgrModel::DestroyAlarmInputCopy(orka6300::IAbstractAlarmInput* alarmInput)
{
    if (m_manager != nullptr && alarmInput != nullptr)
        m_manager->ReleaseAlarmInput(alarmInput);
}

// Decoding devices

CIDecodeDeviceMgrModel::CIDecodeDeviceMgrModel(const DecodeDeviceParam& param,
                                               orka6300::IAbstractDecodeDeviceManager* manager, QObject* parent)
    : CIDeviceListModel(manager, DecodeDeviceKind, DeviceIDRole, parent), m_param(param), m_manager(manager)
{
    Load();
}

// Decoding outputs become child rows holding a name and an ID; the login number passed in is not
// used. With outputs switched off the device rows simply have no children.
void CIDecodeDeviceMgrModel::FillChildren(std::vector<CDeviceListRow>& rows, int deviceID, int)
{
    if (!m_param.showDecodeOutput)
        return;
    std::vector<orka6300::IAbstractDecodeOutput*> outputs;
    if (!m_manager->GetDecodeOutputs(outputs, deviceID))
        return;
    for (orka6300::IAbstractDecodeOutput* output : outputs) {
        CDeviceListRow row(Text(output->GetDecodeOutputName()), DecodeOutputKind);
        row.SetData(DecodeOutputIDRole, output->GetDecodeOutputID());
        rows.push_back(std::move(row));
        m_manager->ReleaseDecodeOutput(output);
    }
}

// To be paired with DestroyDecodeOutputCopy; the result may be null, which that method accepts.
orka6300::IAbstractDecodeOutput* CIDecodeDeviceMgrModel::CreateDecodeOutputCopy(int decodeOutputID)
{
    return m_manager == nullptr ? nullptr : m_manager->GetDecodeOutput(decodeOutputID);
}

void CIDecodeDeviceMgrModel::DestroyDecodeOutputCopy(orka6300::IAbstractDecodeOutput* output)
{
    if (m_manager != nullptr && output != nullptr)
        m_manager->ReleaseDecodeOutput(output);
}

// Cascading servers

CICascadeServerManagerModel::CICascadeServerManagerModel(const CascadeServerParam& param,
                                                         orka6300::IAbstractCascadingServerManager* manager,
                                                         QObject* parent)
    : CIDeviceListModel(manager, CascadeServerKind, CascadeServerIDRole, parent), m_param(param), m_manager(manager)
{
    // Boards without their servers are shown as one flat list. This has to be decided before Load,
    // which builds the children at once in that mode and counts rows by them.
    if (!param.showServer && (param.showEncodeSubsystem || param.showDecodeSubsystem))
        SetChildRowsOnly();
    Load();
}

CICascadeServerManagerModel::~CICascadeServerManagerModel()
{
    // Stopped here already, because the members of this class are gone by the time the base
    // destructor runs. The devices in m_subsystems were fetched by GetSubsystem and are separate
    // from those the base releases.
    StopNotices();
    for (auto& entry : m_subsystems)
        m_manager->ReleaseAbstractDevice(entry.second);
}

orka6300::IAbstractDevice* CICascadeServerManagerModel::GetEncodeSubsystem(int subsystemID)
{
    return GetSubsystem(subsystemID, orka6300::Device::EncodeSubsystem);
}

orka6300::IAbstractDevice* CICascadeServerManagerModel::GetDecodeSubsystem(int subsystemID)
{
    return GetSubsystem(subsystemID, orka6300::Device::DecodeSubsystem);
}

// Fetches a board's device once and keeps it until this model is destroyed, so callers do not
// release it. A failed lookup is not remembered and is tried again next time. Both categories
// share the map: an encoding board asked for as a decoding one is kept but answered with null.
orka6300::IAbstractDevice* CICascadeServerManagerModel::GetSubsystem(int subsystemID, int category)
{
    auto found = m_subsystems.find(subsystemID);
    if (found == m_subsystems.end()) {
        orka6300::IAbstractDevice* device = m_manager == nullptr ? nullptr : m_manager->GetSubsystemDevice(subsystemID);
        if (device == nullptr)
            return nullptr;
        found = m_subsystems.emplace(subsystemID, device).first;
    }
    return found->second->GetDeviceType() == category ? found->second : nullptr;
}

void CICascadeServerManagerModel::FillChildren(std::vector<CDeviceListRow>& rows, int deviceID, int)
{
    // Boards appear in two cases: under their server when boardRows is set, or in place of the
    // servers when these are hidden. Otherwise the servers are listed without children.
    const bool boardsOnly = !m_param.showServer;
    if (!m_param.boardRows && !boardsOnly)
        return;
    std::vector<orka6300::AbstractDeviceStruct> boards;
    GetSubsystemBoards(m_manager, deviceID, boards);
    for (const orka6300::AbstractDeviceStruct& board : boards) {
        const bool encode = board.deviceCategory == orka6300::Device::EncodeSubsystem;
        if (!(encode ? m_param.showEncodeSubsystem : m_param.showDecodeSubsystem))
            continue;
        CDeviceListRow row(Text(board.deviceName), encode ? EncodeSubsystemKind : DecodeSubsystemKind);
        // The board's own ID goes under DeviceIDRole; the server's has a role of its own, so in
        // child-row mode a row can carry both.
        row.SetData(DeviceIDRole, board.deviceID);
        row.SetData(LoginIDRole, board.loginID);
        rows.push_back(std::move(row));
    }
}

// Storage servers

CIStorageServerManagerModel::CIStorageServerManagerModel(const StorageServerParam& param,
                                                         orka6300::IStorageServerManager* manager, QObject* parent)
    : QStandardItemModel(parent), m_manager(manager)
{
    if (m_manager == nullptr)
        return;
    // As in the device list, observing starts before the list is read; AddRow ignores an ID it
    // already holds, so a server reported both ways gets one row.
    m_manager->AddObserver(this);
    std::vector<orka6300::AbstractDeviceStruct> infos;
    m_manager->GetServerInfoList(infos);
    for (const orka6300::AbstractDeviceStruct& info : infos)
        AddRow(info.deviceID);
}

CIStorageServerManagerModel::~CIStorageServerManagerModel()
{
    if (m_manager == nullptr)
        return;
    // The manager's notices end first, then those of each server, and only after that is a server
    // released, so no server is given back while this model still observes it.
    m_manager->RemoveObserverAndWait(this);
    for (auto& entry : m_servers) {
        entry.second->RemoveObserverAndWait(this);
        m_manager->ReleaseServer(entry.second);
    }
}

void CIStorageServerManagerModel::OnStorageServerManagerChanged(
    const orka6300::IStorageServerManagerObserver::Param& param)
{
    // Carried over to the model's thread as plain numbers. ApplyServerChange is looked up by name
    // at run time, as UpdateRow is in OnStorageServerChanged below.
    QMetaObject::invokeMethod(this, "ApplyServerChange", Qt::QueuedConnection, Q_ARG(int, param.kind),
                              Q_ARG(int, param.serverID));
}

void CIStorageServerManagerModel::ApplyServerChange(int kind, int serverID)
{
    if (kind == orka6300::IStorageServerManagerObserver::ServerAdded)
        AddRow(serverID);
    else if (kind == orka6300::IStorageServerManagerObserver::ServerDeleted)
        RemoveRow(serverID);
}

void CIStorageServerManagerModel::OnStorageServerChanged(const orka6300::IStorageServerObserver::Param& param)
{
    QMetaObject::invokeMethod(this, "UpdateRow", Qt::QueuedConnection, Q_ARG(int, param.serverID));
}

// Enters a server in three maps under one ID: the server itself, its CDeviceModel and its row
// item. They are filled and emptied together. New rows go to the end, so the order is that of
// arrival and not of IDs.
void CIStorageServerManagerModel::AddRow(int serverID)
{
    if (m_servers.count(serverID))
        return;
    orka6300::IStorageServer* server = m_manager->GetServer(serverID);
    if (server == nullptr)
        return;
    m_servers[serverID] = server;
    m_models[serverID] = std::make_unique<CDeviceModel>(server, serverID);
    server->AddObserver(this);
    QStandardItem* item = MakeItem(Text(server->GetName()), StorageServerKind);
    item->setData(serverID, StorageServerIDRole);
    item->setData(server->GetLoginID(), LoginIDRole);
    // The model owns the item once it is appended; m_rows only points to it, so the pointer has to
    // leave the map whenever the row does.
    m_rows[serverID] = item;
    appendRow(item);
}

void CIStorageServerManagerModel::RemoveRow(int serverID)
{
    auto it = m_servers.find(serverID);
    if (it == m_servers.end())
        return;
    // Taken before the map entry goes, because GetServerIndex finds the row through m_rows.
    // Removing the row deletes the item, and the server follows only when nothing shows it any
    // more.
    const QModelIndex index = GetServerIndex(serverID);
    m_rows.erase(serverID);
    if (index.isValid())
        removeRow(index.row());
    it->second->RemoveObserverAndWait(this);
    m_manager->ReleaseServer(it->second);
    m_servers.erase(it);
    m_models.erase(serverID);
}

void CIStorageServerManagerModel::UpdateRow(int serverID)
{
    const QModelIndex index = GetServerIndex(serverID);
    orka6300::IStorageServer* server = GetStorageServer(serverID);
    // A queued notice can arrive after its server was removed; there is then no row to update.
    if (!index.isValid() || server == nullptr)
        return;
    QStandardItem* item = itemFromIndex(index);
    item->setText(Text(server->GetName()));
    item->setData(server->GetLoginID(), LoginIDRole);
}

orka6300::IStorageServer* CIStorageServerManagerModel::GetStorageServer(int serverID) const
{
    auto it = m_servers.find(serverID);
    return it == m_servers.end() ? nullptr : it->second;
}

QModelIndex CIStorageServerManagerModel::GetServerIndex(int serverID) const
{
    auto it = m_rows.find(serverID);
    return it == m_rows.end() ? QModelIndex() : it->second->index();
}

// Follows the rows, not the maps, so the result is in the order shown.
QList<CDeviceModel*> CIStorageServerManagerModel::GetAllStorageServerModels() const
{
    QList<CDeviceModel*> models;
    for (int row = 0; row < rowCount(); ++row) {
        auto it = m_models.find(index(row, 0).data(StorageServerIDRole).toInt());
        if (it != m_models.end())
            models.append(it->second.get());
    }
    return models;
}

// Stream media servers

CISMSManagerModel::CISMSManagerModel(orka6300::ISMSManager* manager, QObject* parent)
    : QStandardItemModel(parent), m_manager(manager)
{
    if (m_manager == nullptr)
        return;
    // Observes the manager only; the servers themselves are not observed, so a row's text is the
    // name the server had when it was added.
    m_manager->AddObserver(this);
    std::vector<orka6300::StreamMediaServerStruct> infos;
    m_manager->GetServerInfoList(infos);
    for (const orka6300::StreamMediaServerStruct& info : infos)
        AddRow(info.ID);
}

CISMSManagerModel::~CISMSManagerModel()
{
    if (m_manager == nullptr)
        return;
    m_manager->RemoveObserverAndWait(this);
    for (auto& entry : m_servers)
        m_manager->ReleaseServer(entry.second);
}

void CISMSManagerModel::OnSMSManagerChanged(const orka6300::ISMSManagerObserver::Param& param)
{
    QMetaObject::invokeMethod(this, "ApplyServerChange", Qt::QueuedConnection, Q_ARG(int, param.kind),
                              Q_ARG(int, param.serverID));
}

// Kinds other than these two are ignored.
void CISMSManagerModel::ApplyServerChange(int kind, int serverID)
{
    if (kind == orka6300::ISMSManagerObserver::ServerAdded)
        AddRow(serverID);
    else if (kind == orka6300::ISMSManagerObserver::ServerDeleted)
        RemoveRow(serverID);
}

// Holds the server from here until RemoveRow or the destructor releases it. An ID already listed
// is ignored, as is one whose server can no longer be fetched.
void CISMSManagerModel::AddRow(int serverID)
{
    if (m_servers.count(serverID))
        return;
    orka6300::IStreamMediaServer* server = m_manager->GetServer(serverID);
    if (server == nullptr)
        return;
    m_servers[serverID] = server;
    QStandardItem* item = MakeItem(Text(server->GetName()), -1);
    item->setData(serverID, SMSIDRole);
    m_rows[serverID] = item;
    appendRow(item);
}

void CISMSManagerModel::RemoveRow(int serverID)
{
    auto it = m_servers.find(serverID);
    if (it == m_servers.end())
        return;
    auto row = m_rows.find(serverID);
    if (row != m_rows.end()) {
        // The row number is read while the item still exists; removeRow deletes the item, so its
        // pointer leaves m_rows first.
        const int at = row->second->row();
        m_rows.erase(row);
        removeRow(at);
    }
    m_manager->ReleaseServer(it->second);
    m_servers.erase(it);
}

// The pointer still belongs to this model and is released when the server's row is removed, so it
// should not be kept by the caller.
orka6300::IStreamMediaServer* CISMSManagerModel::GetStreamMediaServer(int serverID) const
{
    auto it = m_servers.find(serverID);
    return it == m_servers.end() ? nullptr : it->second;
}

} // namespace UiDataController
