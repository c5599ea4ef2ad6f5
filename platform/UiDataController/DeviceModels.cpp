#include "DeviceModels.h"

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
    GetSubsystemBoards(manager, serverID, boards);
    for (const orka6300::AbstractDeviceStruct& board : boards) {
        if (board.deviceCategory == orka6300::Device::EncodeSubsystem) {
            std::vector<orka6300::IAbstractChannel*> list;
            if (!manager->GetSubsystemChannels(list, board.deviceID))
                continue;
            for (orka6300::IAbstractChannel* channel : list) {
                SubsystemChannelStruct entry;
                entry.device = board;
                entry.channelValue[0] = channel->GetChannelID();
                channels.push_back(entry);
                manager->ReleaseChannel(channel);
            }
        } else {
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

// Device list models

CIDeviceListModel::CIDeviceListModel(orka6300::IAbstractDeviceList* list, int itemKind, int idRole, QObject* parent)
    : QStandardItemModel(parent), m_list(list), m_itemKind(itemKind), m_idRole(idRole)
{}

CIDeviceListModel::~CIDeviceListModel()
{
    if (m_list == nullptr)
        return;
    StopNotices();
    for (auto& entry : m_devices)
        m_list->ReleaseAbstractDevice(entry.second.model->GetDevice());
}

void CIDeviceListModel::Load()
{
    if (m_list == nullptr)
        return;
    m_list->AddDeviceListObserver(this);
    std::vector<orka6300::IAbstractDevice*> devices;
    m_list->GetDeviceList(devices);
    // Every row in one insertion, in ID order: a row at a time costs a
    // notice each, thousands at a start.
    for (orka6300::IAbstractDevice* device : devices) {
        Entry& entry = m_devices[device->GetID()];
        if (entry.model == nullptr)
            entry.model = std::make_unique<CDeviceModel>(device, device->GetID());
    }
    QList<QStandardItem*> items;
    items.reserve(static_cast<int>(m_devices.size()));
    for (auto& [id, entry] : m_devices) {
        QStandardItem* item = MakeDeviceItem(entry.model->GetDevice(), id);
        if (!m_childRowsOnly) {
            entry.rows = {item};
            items.append(item);
            continue;
        }
        const QList<QStandardItem*> children = TakeChildRows(item, id);
        entry.rows.assign(children.begin(), children.end());
        items.append(children);
    }
    if (items.isEmpty())
        return;
    // The column first, as a single insert makes it, not inside the rows' signals.
    if (columnCount() == 0)
        setColumnCount(1);
    invisibleRootItem()->insertRows(rowCount(), items);
}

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
    QMetaObject::invokeMethod(this, "Apply", Qt::QueuedConnection, Q_ARG(int, kind), Q_ARG(int, deviceID));
}

void CIDeviceListModel::Apply(int kind, int deviceID)
{
    switch (kind) {
    case DeviceAdded:
        if (!m_devices.count(deviceID)) {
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
    case PicturesTaken: {
        const QModelIndex index = GetDeviceIndex(deviceID);
        if (index.isValid())
            UpdatePictures(itemFromIndex(index));
        break;
    }
    default:
        break;
    }
}

void CIDeviceListModel::AddRow(orka6300::IAbstractDevice* device)
{
    const int id = device->GetID();
    // Rows in ascending ID order, as the manager lists them.
    const int row = InsertPosition(id);
    m_devices[id].model = std::make_unique<CDeviceModel>(device, id);
    InsertRows(row, id, MakeDeviceItem(device, id));
}

QStandardItem* CIDeviceListModel::MakeDeviceItem(orka6300::IAbstractDevice* device, int deviceID)
{
    QStandardItem* item = MakeItem(Text(device->GetName()), m_itemKind);
    item->setData(deviceID, m_idRole);
    item->setData(device->GetLoginID(), LoginIDRole);
    FillChildren(item, deviceID);
    return item;
}

QList<QStandardItem*> CIDeviceListModel::TakeChildRows(QStandardItem* item, int deviceID)
{
    const QList<QStandardItem*> children = item->takeColumn(0);
    delete item;
    for (QStandardItem* child : children)
        child->setData(deviceID, m_idRole);
    return children;
}

void CIDeviceListModel::InsertRows(int row, int deviceID, QStandardItem* item)
{
    // Known before the insert signals, so that their slots find the rows.
    std::vector<QStandardItem*>& rows = m_devices[deviceID].rows;
    if (!m_childRowsOnly) {
        rows = {item};
        insertRow(row, item);
        return;
    }
    const QList<QStandardItem*> children = TakeChildRows(item, deviceID);
    rows.assign(children.begin(), children.end());
    if (children.isEmpty())
        return;
    // The column first, as a single insert makes it, not inside the rows' signals.
    if (columnCount() == 0)
        setColumnCount(1);
    invisibleRootItem()->insertRows(row, children);
}

void CIDeviceListModel::RemoveRows(int deviceID)
{
    auto it = m_devices.find(deviceID);
    if (it == m_devices.end() || it->second.rows.empty())
        return;
    const int first = it->second.rows.front()->row();
    const int count = static_cast<int>(it->second.rows.size());
    // Forgotten first: the items are gone once the removal signals end.
    it->second.rows.clear();
    removeRows(first, count);
}

QList<int> CIDeviceListModel::RowsOf(int deviceID) const
{
    QList<int> rows;
    auto it = m_devices.find(deviceID);
    if (it == m_devices.end())
        return rows;
    for (auto item = it->second.rows.rbegin(); item != it->second.rows.rend(); ++item)
        rows.append((*item)->row());
    return rows;
}

int CIDeviceListModel::InsertPosition(int deviceID) const
{
    // The first row of the next device in ID order that has rows.
    for (auto it = m_devices.upper_bound(deviceID); it != m_devices.end(); ++it)
        if (!it->second.rows.empty())
            return it->second.rows.front()->row();
    return rowCount();
}

void CIDeviceListModel::RemoveRow(int deviceID)
{
    auto it = m_devices.find(deviceID);
    if (it == m_devices.end())
        return;
    RemoveRows(deviceID);
    m_list->ReleaseAbstractDevice(it->second.model->GetDevice());
    m_devices.erase(it);
}

void CIDeviceListModel::UpdateRow(int deviceID, bool children)
{
    auto it = m_devices.find(deviceID);
    if (m_childRowsOnly) {
        // No row of its own to rename: the login goes to its rows, and new
        // children replace them.
        if (it != m_devices.end()) {
            const int loginID = LoginIDOf(deviceID);
            const std::vector<QStandardItem*> rows = it->second.rows;
            for (QStandardItem* row : rows)
                row->setData(loginID, LoginIDRole);
            if (children) {
                RemoveRows(deviceID);
                QStandardItem* item = MakeItem(QString(), m_itemKind);
                FillChildren(item, deviceID);
                InsertRows(InsertPosition(deviceID), deviceID, item);
            }
        }
        emit SignalDeviceStateChanged(deviceID);
        return;
    }
    if (it == m_devices.end() || it->second.rows.empty())
        return;
    QStandardItem* item = it->second.rows.front();
    // A device renamed in its plug-in reports it as a state change.
    const QString name = Text(it->second.model->GetDevice()->GetName());
    if (item->text() != name)
        item->setText(name);
    const int loginID = LoginIDOf(deviceID);
    item->setData(loginID, LoginIDRole);
    for (int row = 0; row < item->rowCount(); ++row)
        item->child(row)->setData(loginID, LoginIDRole);
    if (children) {
        item->removeRows(0, item->rowCount());
        FillChildren(item, deviceID);
    }
    emit SignalDeviceStateChanged(deviceID);
}

int CIDeviceListModel::LoginIDOf(int deviceID) const
{
    orka6300::IAbstractDevice* device = GetDevice(deviceID);
    return device == nullptr ? -1 : device->GetLoginID();
}

orka6300::IAbstractDevice* CIDeviceListModel::GetDevice(int deviceID) const
{
    auto it = m_devices.find(deviceID);
    return it == m_devices.end() ? nullptr : it->second.model->GetDevice();
}

QModelIndex CIDeviceListModel::GetDeviceIndex(int deviceID) const
{
    if (m_childRowsOnly)
        return QModelIndex();
    auto it = m_devices.find(deviceID);
    return it == m_devices.end() || it->second.rows.empty() ? QModelIndex() : it->second.rows.front()->index();
}

QList<CDeviceModel*> CIDeviceListModel::GetAllDeviceModels() const
{
    // In ID order, which is row order where each device has its row.
    QList<CDeviceModel*> models;
    models.reserve(static_cast<int>(m_devices.size()));
    for (const auto& entry : m_devices)
        models.append(entry.second.model.get());
    return models;
}

CDeviceModel* CIDeviceListModel::GetDeviceModel(const QModelIndex& index) const
{
    if (!index.isValid() || index.parent().isValid() || index.data(ItemKindRole).toInt() != m_itemKind)
        return nullptr;
    auto it = m_devices.find(index.data(m_idRole).toInt());
    return it == m_devices.end() ? nullptr : it->second.model.get();
}

bool CIDeviceListModel::RefreshDevice(int deviceID)
{
    orka6300::IAbstractDevice* device = GetDevice(deviceID);
    return device != nullptr && device->Refresh();
}

// Encoding devices

CIEncodeDeviceMgrModel::CIEncodeDeviceMgrModel(const EncodeDeviceParam& param,
                                               orka6300::IAbstractEncodeDeviceManager* manager, QObject* parent)
    : CIDeviceListModel(manager, EncodeDeviceKind, DeviceIDRole, parent), m_param(param), m_manager(manager)
{
    Load();
}

void CIEncodeDeviceMgrModel::FillChildren(QStandardItem* deviceItem, int deviceID)
{
    const int loginID = deviceItem->data(LoginIDRole).toInt();
    if (m_param.showChannel) {
        std::vector<orka6300::IAbstractChannel*> channels;
        if (m_manager->GetChannels(channels, deviceID)) {
            for (orka6300::IAbstractChannel* channel : channels) {
                QStandardItem* item = MakeItem(Text(channel->GetChannelName()), DeviceChannelKind);
                item->setData(channel->GetChannelID(), ChannelIDRole);
                item->setData(loginID, LoginIDRole);
                // No picture will come; otherwise the role waits for PicturesTaken.
                if (!(channel->IsOnline() && channel->IsPictureTaken()))
                    item->setData(QString(""), SnapshotPathRole);
                deviceItem->appendRow(item);
                m_manager->ReleaseChannel(channel);
            }
        }
    }
    if (m_param.showAlarmInput) {
        std::vector<orka6300::IAbstractAlarmInput*> inputs;
        if (m_manager->GetAlarmInputs(inputs, deviceID)) {
            for (orka6300::IAbstractAlarmInput* input : inputs) {
                QStandardItem* item = MakeItem(Text(input->GetAlarmInputName()), AlarmInputKind);
                item->setData(input->GetAlarmInputID(), DeviceAlarmInputIDRole);
                item->setData(loginID, LoginIDRole);
                deviceItem->appendRow(item);
                m_manager->ReleaseAlarmInput(input);
            }
        }
    }
}

void CIEncodeDeviceMgrModel::UpdatePictures(QStandardItem* deviceItem)
{
    for (int row = 0; row < deviceItem->rowCount(); ++row) {
        QStandardItem* item = deviceItem->child(row);
        if (item->data(ItemKindRole).toInt() != DeviceChannelKind)
            continue;
        orka6300::IAbstractChannel* channel = m_manager->GetChannel(item->data(ChannelIDRole).toInt());
        if (channel == nullptr)
            continue;
        const QString path = Text(channel->GetPicturePath());
        if (!path.isEmpty() && QFileInfo(path).isFile())
            item->setData(path, SnapshotPathRole);
        else if (!(channel->IsOnline() && channel->IsPictureTaken()))
            item->setData(QString(""), SnapshotPathRole);
        m_manager->ReleaseChannel(channel);
    }
}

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

void CIDecodeDeviceMgrModel::FillChildren(QStandardItem* deviceItem, int deviceID)
{
    if (!m_param.showDecodeOutput)
        return;
    std::vector<orka6300::IAbstractDecodeOutput*> outputs;
    if (!m_manager->GetDecodeOutputs(outputs, deviceID))
        return;
    for (orka6300::IAbstractDecodeOutput* output : outputs) {
        QStandardItem* item = MakeItem(Text(output->GetDecodeOutputName()), DecodeOutputKind);
        item->setData(output->GetDecodeOutputID(), DecodeOutputIDRole);
        deviceItem->appendRow(item);
        m_manager->ReleaseDecodeOutput(output);
    }
}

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
    if (!param.showServer && (param.showEncodeSubsystem || param.showDecodeSubsystem))
        SetChildRowsOnly();
    Load();
}

CICascadeServerManagerModel::~CICascadeServerManagerModel()
{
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

void CICascadeServerManagerModel::FillChildren(QStandardItem* deviceItem, int deviceID)
{
    const bool boardsOnly = !m_param.showServer;
    if (!m_param.boardRows && !boardsOnly)
        return;
    std::vector<orka6300::AbstractDeviceStruct> boards;
    GetSubsystemBoards(m_manager, deviceID, boards);
    for (const orka6300::AbstractDeviceStruct& board : boards) {
        const bool encode = board.deviceCategory == orka6300::Device::EncodeSubsystem;
        if (!(encode ? m_param.showEncodeSubsystem : m_param.showDecodeSubsystem))
            continue;
        QStandardItem* item = MakeItem(Text(board.deviceName), encode ? EncodeSubsystemKind : DecodeSubsystemKind);
        item->setData(board.deviceID, DeviceIDRole);
        item->setData(board.loginID, LoginIDRole);
        deviceItem->appendRow(item);
    }
}

// Storage servers

CIStorageServerManagerModel::CIStorageServerManagerModel(const StorageServerParam& param,
                                                         orka6300::IStorageServerManager* manager, QObject* parent)
    : QStandardItemModel(parent), m_manager(manager)
{
    if (m_manager == nullptr)
        return;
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
    m_manager->RemoveObserverAndWait(this);
    for (auto& entry : m_servers) {
        entry.second->RemoveObserverAndWait(this);
        m_manager->ReleaseServer(entry.second);
    }
}

void CIStorageServerManagerModel::OnStorageServerManagerChanged(
    const orka6300::IStorageServerManagerObserver::Param& param)
{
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
    m_rows[serverID] = item;
    appendRow(item);
}

void CIStorageServerManagerModel::RemoveRow(int serverID)
{
    auto it = m_servers.find(serverID);
    if (it == m_servers.end())
        return;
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

void CISMSManagerModel::ApplyServerChange(int kind, int serverID)
{
    if (kind == orka6300::ISMSManagerObserver::ServerAdded)
        AddRow(serverID);
    else if (kind == orka6300::ISMSManagerObserver::ServerDeleted)
        RemoveRow(serverID);
}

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
        const int at = row->second->row();
        m_rows.erase(row);
        removeRow(at);
    }
    m_manager->ReleaseServer(it->second);
    m_servers.erase(it);
}

orka6300::IStreamMediaServer* CISMSManagerModel::GetStreamMediaServer(int serverID) const
{
    auto it = m_servers.find(serverID);
    return it == m_servers.end() ? nullptr : it->second;
}

} // namespace UiDataController
