/*
 * Keeps a table row and a list entry per server, so that entry i of m_servers belongs to row i at
 * all times between events. A notice is cut down to a kind and an id, sent through a signal, and
 * its slot looks the server up again by that id before touching the table. Adding, modifying and
 * deleting only ask the manager or the server; the rows follow when the matching notice arrives.
 * Each cell carries its server's id, which is how an index leads back to a server.
 */
#include "ui/ServerManagement/Model/SMSMDeviceMgrModel.h"

#include "Base/Error.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "logical/Entity/GroupManager.h"
#include "ui/ServerManagement/State/ServerRecords.h"

namespace orka6300 {

namespace {

const int kServerIDRole = 33;
const int kSortRole = 172;

} // namespace

using ServerManagement::FromServerText;
using ServerManagement::ToServerText;

// Rows for the servers that exist already are filled here directly; the two connections at the end
// carry later changes.
CSMSMDeviceMgrModel::CSMSMDeviceMgrModel(QObject* parent) : QStandardItemModel(parent)
{
    GetSMSManager()->AddObserver(this);
    setColumnCount(2);
    const QStringList headers{tr("Nick Name"), tr("IP")};
    for (int column = 0; column < headers.size(); ++column) {
        setHeaderData(column, Qt::Horizontal, headers[column], Qt::DisplayRole);
        setHeaderData(column, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
    std::vector<ServerRef> servers;
    GetSMSManager()->GetStreamMediaServerList(servers);
    for (const ServerRef& server : servers) {
        server->AddObserver(this);
        m_servers.push_back(server);
        // The entry was pushed first, so its index is size minus one: the first server gives size
        // 1 and fills row 0.
        FillRow(static_cast<int>(m_servers.size()) - 1, server);
    }
    connect(this, &CSMSMDeviceMgrModel::SignalDeviceMgrEvent, this, &CSMSMDeviceMgrModel::OnSignalDeviceMgrEvent);
    connect(this, &CSMSMDeviceMgrModel::SignalDeviceEvent, this, &CSMSMDeviceMgrModel::OnSignalDeviceEvent);
}

// Takes back each registration made in the constructor and on ServerAdded, since the servers and
// the manager can outlive this observer.
CSMSMDeviceMgrModel::~CSMSMDeviceMgrModel()
{
    for (const ServerRef& server : m_servers)
        server->RemoveObserverAndWait(this);
    GetSMSManager()->RemoveObserverAndWait(this);
}

// Serves new and existing rows alike: missing cells are created first, and setItem makes the table
// grow when row equals the current row count.
void CSMSMDeviceMgrModel::FillRow(int row, const ServerRef& server)
{
    for (int column = 0; column < 2; ++column) {
        if (item(row, column) == nullptr) {
            auto* cell = new QStandardItem;
            cell->setEditable(false);
            setItem(row, column, cell);
        }
        item(row, column)->setData(static_cast<unsigned int>(server->GetID()), kServerIDRole);
    }
    item(row, 0)->setText(FromServerText(server->GetName()));
    const QString address = FromServerText(server->GetAddress());
    item(row, 1)->setText(address);
    item(row, 1)->setData(OrkaGUIToolkit::ParseIp4(address) ? OrkaGUIToolkit::IPToFullString(address) : address,
                          kSortRole);
}

// Goes by the id stored in the cell, not by the row number. The result is empty for an invalid
// index, so callers test it before use.
CSMSMDeviceMgrModel::ServerRef CSMSMDeviceMgrModel::ServerAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return ServerRef();
    return GetSMSManager()->GetStreamMediaServer(static_cast<int>(index.data(kServerIDRole).toUInt()));
}

void CSMSMDeviceMgrModel::OnSMSManagerChanged(const IServerManagerObserver::Param& param)
{
    // Emitted on the notifying thread; the automatic connection queues the slot to this object's
    // thread because the two differ.
    emit SignalDeviceMgrEvent(param.kind, static_cast<unsigned int>(param.serverID));
}

void CSMSMDeviceMgrModel::OnStreamMediaServerChanged(const IStreamMediaServerObserver::Param& param)
{
    emit SignalDeviceEvent(param.kind, static_cast<unsigned int>(param.serverID));
}

void CSMSMDeviceMgrModel::OnSignalDeviceMgrEvent(int kind, unsigned int serverID)
{
    if (kind == IServerManagerObserver::ServerAdded) {
        const ServerRef server = GetSMSManager()->GetStreamMediaServer(static_cast<int>(serverID));
        if (!server)
            return;
        // A server can be in the list from the constructor and still have its added notice
        // waiting; without this check it would get a second row.
        for (const ServerRef& shown : m_servers) {
            if (shown.get() == server.get())
                return;
        }
        server->AddObserver(this);
        m_servers.push_back(server);
        // The row count is still the old one here: with 3 rows it is 3, the index of the entry
        // just pushed.
        FillRow(rowCount(), server);
    } else if (kind == IServerManagerObserver::ServerDeleted) {
        for (std::size_t i = 0; i < m_servers.size(); ++i) {
            if (static_cast<unsigned int>(m_servers[i]->GetID()) != serverID)
                continue;
            const ServerRef server = m_servers[i];
            removeRow(static_cast<int>(i));
            server->RemoveObserver(this);
            m_servers.erase(m_servers.begin() + static_cast<std::ptrdiff_t>(i));
            // Row and entry are both gone, so later servers have moved up by one; the search ends
            // instead of going on with a shifted index.
            return;
        }
    }
}

void CSMSMDeviceMgrModel::OnSignalDeviceEvent(int kind, unsigned int serverID)
{
    if (kind != IStreamMediaServerObserver::AddressChanged)
        return;
    const ServerRef server = GetSMSManager()->GetStreamMediaServer(static_cast<int>(serverID));
    if (!server)
        return;
    for (std::size_t i = 0; i < m_servers.size(); ++i) {
        if (m_servers[i].get() == server.get()) {
            // Rewrites the whole row, so a changed name shows too.
            FillRow(static_cast<int>(i), server);
            return;
        }
    }
}

WriteAnswer CSMSMDeviceMgrModel::AddServer(DEVICE_LOGIN_INFO* record)
{
    if (record == nullptr)
        return WriteAnswer::Code(3);
    WriteAnswer answer;
    GetSMSManager()->AddStreamMediaServer(ToServerText(record->nickName), ToServerText(record->address), record->port,
                                          &answer);
    return answer;
}

WriteAnswer CSMSMDeviceMgrModel::ModifyServer(DEVICE_LOGIN_INFO* record, const QModelIndex& index)
{
    const ServerRef server = ServerAt(index);
    if (!server || record == nullptr)
        return WriteAnswer::Code(2);
    return server->Modify(ToServerText(record->nickName), ToServerText(record->address), record->port);
}

bool CSMSMDeviceMgrModel::GetLoginInfo(const QModelIndex& index, DEVICE_LOGIN_INFO* record) const
{
    if (!index.isValid())
        return false;
    return GetLoginInfoById(index.data(kServerIDRole).toUInt(), record);
}

bool CSMSMDeviceMgrModel::GetLoginInfoById(unsigned int serverID, DEVICE_LOGIN_INFO* record) const
{
    const ServerRef server = GetSMSManager()->GetStreamMediaServer(static_cast<int>(serverID));
    if (!server || record == nullptr)
        return false;
    // Only these four fields are written; the others keep what the caller had in the record.
    record->nickName = FromServerText(server->GetName());
    record->address = FromServerText(server->GetAddress());
    record->port = server->GetPort();
    record->serverID = server->GetID();
    return true;
}

WriteAnswer CSMSMDeviceMgrModel::DeleteServer(unsigned int serverID)
{
    WriteAnswer deleted = GetSMSManager()->DeleteStreamMediaServer(static_cast<int>(serverID));
    // The cameras are detached only after a successful delete, so a refused one leaves their
    // assignment as it was.
    if (deleted)
        GetGroupManager()->ClearCamerasSMS(static_cast<int>(serverID));
    return deleted;
}

} // namespace orka6300
