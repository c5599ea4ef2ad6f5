/*
 * Shows the storage servers as rows of a four-column model and hands add, modify and delete
 * requests to the server manager. Manager and servers report back through observer callbacks,
 * which just emit signals; the connected slots change the rows. Adding or deleting thus does not
 * touch the rows directly: they follow once the event arrives. Entry i of m_servers belongs to row
 * i, so both must change together, and rows must not be sorted or moved inside this model.
 */
#include "ui/ServerManagement/Model/NVRDeviceMgrModel.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "Base/Error.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/PublicClientController.h"
#include "pictures/Icon.h"
#include "ui/ServerManagement/State/ServerRecords.h"

namespace orka6300 {

namespace {

// Set on all cells of a row, so an index in any column leads to the server.
const int kServerIDRole = 33;
// Holds a sort key on address and status cells; the other columns have none.
const int kSortRole = 172;
const int kInvalidParameter = 3;
const char* const kOnlineIcon = ":/Orka6300/Icon/Images/Public/Icon/NetworkAbnormal.png";
const char* const kOfflineIcon = ":/Orka6300/Icon/Images/Public/Icon/NetworkOffline.png";

QString AddressSortKey(const QString& address)
{
    return OrkaGUIToolkit::ParseIp4(address) ? OrkaGUIToolkit::IPToFullString(address) : address;
}

// The status pictures' grey-blue and green vanish into a selected row's blue:
// there the picture sits on a light backing.
QIcon StatusIcon(const char* path)
{
    QIcon icon(QString::fromLatin1(path));
    for (const QSize& size : icon.availableSizes()) {
        const QPixmap plain = icon.pixmap(size);
        QPixmap backed(plain.size());
        // A new pixmap's content is undefined until filled; transparency keeps the corners outside
        // the rounded backing clear.
        backed.fill(Qt::transparent);
        QPainter painter(&backed);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xf4, 0xf7, 0xfa));
        // The corners scale with the picture: 20 pixels of width give a radius of 4.
        const qreal radius = backed.width() / 5.0;
        painter.drawRoundedRect(QRectF(backed.rect()), radius, radius);
        painter.drawPixmap(0, 0, plain);
        // Painting must be finished before the pixmap is handed to the icon.
        painter.end();
        // Added for the selected state alone, so unselected rows keep the plain picture.
        icon.addPixmap(backed, QIcon::Selected);
    }
    return icon;
}

} // namespace

using ServerManagement::FromServerText;

CNVRDeviceMgrModel::CNVRDeviceMgrModel(QObject* parent) : QStandardItemModel(parent)
{
    GetStorageServerManager()->AddObserver(this);
    // Must come before the headers, since setHeaderData() refuses a column that does not exist
    // yet.
    setColumnCount(4);
    const QStringList headers{tr("Nick Name"), tr("IP"), tr("Serial No."), tr("Net Status")};
    for (int column = 0; column < headers.size(); ++column) {
        setHeaderData(column, Qt::Horizontal, headers[column], Qt::DisplayRole);
        setHeaderData(column, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
    std::vector<ServerRef> servers;
    GetStorageServerManager()->GetStorageServerList(servers);
    for (const ServerRef& server : servers) {
        server->AddObserver(this);
        m_servers.push_back(server);
        AppendServerRow(server);
        const int row = rowCount() - 1;
        // AppendServerRow() leaves the serial empty, so one already known is filled in here. The
        // row starts offline even if the server is logged in; Reload() corrects that.
        item(row, SerialColumn)->setText(FromServerText(server->GetSerialNo()));
    }
    connect(this, &CNVRDeviceMgrModel::SignalDeviceMgrEvent, this, &CNVRDeviceMgrModel::OnSignalDeviceMgrEvent);
    connect(this, &CNVRDeviceMgrModel::SignalDeviceEvent, this, &CNVRDeviceMgrModel::OnSignalDeviceEvent);
}

// Uses the waiting form of removal because the model is about to go: a callback still running
// would otherwise work on a destroyed object.
CNVRDeviceMgrModel::~CNVRDeviceMgrModel()
{
    for (const ServerRef& server : m_servers)
        server->RemoveObserverAndWait(this);
    GetStorageServerManager()->RemoveObserverAndWait(this);
}

// The caller must add the server to m_servers as well, or the row numbers no longer match.
void CNVRDeviceMgrModel::AppendServerRow(const ServerRef& server)
{
    QList<QStandardItem*> items;
    for (int column = 0; column <= StatusColumn; ++column) {
        auto* cell = new QStandardItem;
        cell->setEditable(false);
        cell->setData(static_cast<unsigned int>(server->GetID()), kServerIDRole);
        items << cell;
    }
    items[NickNameColumn]->setText(FromServerText(server->GetName()));
    appendRow(items);
    const int row = rowCount() - 1;
    SetRowOffline(row);
    const DeviceLoginInfo login = server->GetLoginInfo();
    // A server reached through an IP server shows an address only once a login reached it.
    if (login.loginMode == 0)
        SetAddress(row, FromServerText(login.address));
}

// Text and sort key are set together; changing the text alone would leave the row sorted by its
// old address.
void CNVRDeviceMgrModel::SetAddress(int row, const QString& address)
{
    QStandardItem* cell = item(row, AddressColumn);
    cell->setText(address);
    cell->setData(AddressSortKey(address), kSortRole);
}

// Takes the address the server reports after login, which is how a server behind an IP server gets
// one. It also clears the tip of an earlier failed login.
void CNVRDeviceMgrModel::SetRowOnline(int row, const ServerRef& server)
{
    SetAddress(row, FromServerText(server->GetDeviceIP()));
    item(row, SerialColumn)->setText(FromServerText(server->GetSerialNo()));
    QStandardItem* status = item(row, StatusColumn);
    status->setIcon(StatusIcon(kOnlineIcon));
    status->setToolTip(QString());
    // The keys are text, "1" for offline and "2" for online, so an ascending sort puts offline
    // servers first.
    status->setData(QStringLiteral("2"), kSortRole);
}

// Leaves the tip alone, so a failure reason set just before stays readable. Address and serial
// also keep their last values.
void CNVRDeviceMgrModel::SetRowOffline(int row)
{
    QStandardItem* status = item(row, StatusColumn);
    status->setIcon(StatusIcon(kOfflineIcon));
    status->setData(QStringLiteral("1"), kSortRole);
}

// Looks the ID up in the manager, not in m_servers, so the result can be null for a row whose
// deletion has not been processed yet. Callers must test it.
CNVRDeviceMgrModel::ServerRef CNVRDeviceMgrModel::ServerAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return ServerRef();
    return GetStorageServerManager()->GetStorageServer(static_cast<int>(index.data(kServerIDRole).toUInt()));
}

// Compares object identity and returns -1 for a server without a row.
int CNVRDeviceMgrModel::RowOf(const CStorageServer* server) const
{
    for (std::size_t i = 0; i < m_servers.size(); ++i) {
        if (m_servers[i].get() == server)
            return static_cast<int>(i);
    }
    return -1;
}

// Touches no items here: Qt's automatic connection queues the signal when the callback runs on
// another thread than the model's.
void CNVRDeviceMgrModel::OnStorageServerManagerChanged(const IServerManagerObserver::Param& param)
{
    emit SignalDeviceMgrEvent(param.kind, static_cast<unsigned int>(param.serverID));
}

void CNVRDeviceMgrModel::OnStorageServerChanged(const IStorageServerObserver::Param& param)
{
    // The two codes are passed on for a failed login alone; other events carry zeros.
    const bool failed = param.kind == IStorageServerObserver::LoginFailed;
    emit SignalDeviceEvent(param.kind, static_cast<unsigned int>(param.serverID), failed ? param.code1 : 0,
                           failed ? param.code2 : 0);
}

void CNVRDeviceMgrModel::OnSignalDeviceMgrEvent(const int kind, const unsigned int serverID)
{
    if (kind == IServerManagerObserver::ServerAdded) {
        ServerRef server = GetStorageServerManager()->GetStorageServer(static_cast<int>(serverID));
        // By the time the slot runs the server may be gone, or may already have a row from the
        // constructor's list; a second row would break the match with m_servers.
        if (!server || RowOf(server.get()) != -1)
            return;
        // Observing starts before the login, so that the outcome of this first attempt is not
        // missed.
        server->AddObserver(this);
        server->Login(false);
        m_servers.push_back(server);
        AppendServerRow(server);
    } else if (kind == IServerManagerObserver::ServerDeleted) {
        // Searches the model's own list, as the manager may no longer know a deleted server.
        for (std::size_t i = 0; i < m_servers.size(); ++i) {
            if (static_cast<unsigned int>(m_servers[i]->GetID()) != serverID)
                continue;
            // A copy of the reference keeps the server alive until the observer is removed and the
            // entry erased.
            const ServerRef server = m_servers[i];
            // Row and entry go under the same index. With three servers, deleting index 1 moves
            // the last one to index 1 on both sides.
            removeRow(static_cast<int>(i));
            server->RemoveObserver(this);
            m_servers.erase(m_servers.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void CNVRDeviceMgrModel::OnSignalDeviceEvent(const int kind, const unsigned int serverID, int source, int code)
{
    const ServerRef server = GetStorageServerManager()->GetStorageServer(static_cast<int>(serverID));
    // An event can arrive after its server was deleted, or for one without a row; both are
    // ignored.
    if (!server)
        return;
    const int row = RowOf(server.get());
    if (row < 0)
        return;
    switch (kind) {
    case IStorageServerObserver::LoggedIn:
        SetRowOnline(row, server);
        break;
    case IStorageServerObserver::LoginFailed:
        m_tipText = CPublicClientController::GetErrorInfoForOffLineByCode(source, code);
        item(row, StatusColumn)->setToolTip(m_tipText);
        SetRowOffline(row);
        break;
    case IStorageServerObserver::LoggedOut:
        SetRowOffline(row);
        break;
    // The address is refreshed just for servers entered directly; one reached through an IP server
    // keeps the address from its last login.
    case IStorageServerObserver::InfoChanged: {
        item(row, NickNameColumn)->setText(FromServerText(server->GetName()));
        const DeviceLoginInfo login = server->GetLoginInfo();
        if (login.loginMode == 0)
            SetAddress(row, FromServerText(login.address));
        break;
    }
    default:
        break;
    }
}

// Adds no row itself; that happens when the manager's ServerAdded event comes in. On failure the
// manager's own answer is returned.
WriteAnswer CNVRDeviceMgrModel::AddServer(DEVICE_LOGIN_INFO* record, bool force)
{
    if (record == nullptr)
        return WriteAnswer::Code(kInvalidParameter);
    WriteAnswer answer;
    const ServerRef server = GetStorageServerManager()->AddStorageServer(
        ServerManagement::ToServerText(record->nickName), ServerManagement::ToDeviceLoginInfo(*record), &answer);
    if (!server)
        return answer;
    // A login request refused now (too many queued) is retried by the guard
    // cycle; the server exists either way.
    server->Login(force);
    return WriteAnswer();
}

WriteAnswer CNVRDeviceMgrModel::ModifyServer(const QModelIndex& index, DEVICE_LOGIN_INFO* record)
{
    const ServerRef server = ServerAt(index);
    if (!server || record == nullptr)
        return WriteAnswer::Code(2);
    const ServerManagement::ServerChange change = ServerManagement::PlanServerChange(server->GetLoginInfo(), *record);
    if (change.refused)
        return WriteAnswer::Code(kInvalidParameter);
    // A refused change leaves the server as it was, logged in included.
    if (WriteAnswer modified = server->Modify(ServerManagement::ToServerText(record->nickName), change.login);
        !modified)
        return modified;
    // Done after the change was accepted, so a refused one does not cost the running session.
    if (change.loginChanged)
        server->Logout(false);
    // If just the name changed on a server that is online, its session continues. Changed login
    // data, or a server that is offline, leads to a new login attempt.
    if (change.loginChanged || !server->IsLogin())
        server->Login(true);
    return WriteAnswer();
}

bool CNVRDeviceMgrModel::GetLoginInfo(const QModelIndex& index, DEVICE_LOGIN_INFO* record) const
{
    if (!index.isValid())
        return false;
    return GetLoginInfoById(index.data(kServerIDRole).toUInt(), record);
}

// The record is left untouched when false is returned.
bool CNVRDeviceMgrModel::GetLoginInfoById(unsigned int serverID, DEVICE_LOGIN_INFO* record) const
{
    const ServerRef server = GetStorageServerManager()->GetStorageServer(static_cast<int>(serverID));
    if (!server || record == nullptr)
        return false;
    ServerManagement::FillFromServer(*record, server->GetName(), server->GetLoginInfo(), server->GetID());
    return true;
}

// Appends to the list without clearing it, and fills in serial number, address and port alone. The
// address is the one the device reports, not the one entered for the login.
bool CNVRDeviceMgrModel::GetAllLoginInfo(QList<DEVICE_LOGIN_INFO>& records) const
{
    std::vector<ServerRef> servers;
    if (!GetStorageServerManager()->GetStorageServerList(servers))
        return false;
    for (const ServerRef& server : servers) {
        DEVICE_LOGIN_INFO record;
        record.serialNumber = FromServerText(server->GetSerialNo());
        record.address = FromServerText(server->GetDeviceIP());
        record.port = server->GetLoginInfo().port;
        records.append(record);
    }
    return true;
}

// The row disappears with the ServerDeleted event, not with this call.
WriteAnswer CNVRDeviceMgrModel::DeleteServer(unsigned int serverID)
{
    return GetStorageServerManager()->DeleteStorageServer(static_cast<int>(serverID));
}

// A login ID of -1 means not logged in. The output is written on success alone and may be null if
// the caller needs just the answer.
bool CNVRDeviceMgrModel::IsServerOnline(const QModelIndex& index, int* loginID) const
{
    const ServerRef server = ServerAt(index);
    if (!server)
        return false;
    const int id = server->GetLoginID();
    if (id == -1)
        return false;
    if (loginID != nullptr)
        *loginID = id;
    return true;
}

void CNVRDeviceMgrModel::GetStatusTips(const QModelIndex&, QStringList&) const {}

void CNVRDeviceMgrModel::OnStatusClicked(const QModelIndex& index)
{
    if (const ServerRef server = ServerAt(index))
        server->IsLogin();
}

// Brings logged-in servers to the online state; it sets no row offline and adds or removes none. A
// server whose added event is still pending has no row and is skipped.
void CNVRDeviceMgrModel::Reload()
{
    std::vector<ServerRef> servers;
    GetStorageServerManager()->GetStorageServerList(servers);
    for (const ServerRef& server : servers) {
        const int row = RowOf(server.get());
        if (row >= 0 && server->IsLogin())
            SetRowOnline(row, server);
    }
}

} // namespace orka6300
