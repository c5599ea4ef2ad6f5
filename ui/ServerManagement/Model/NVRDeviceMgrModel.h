#pragma once

// The managed storage servers as a table: nick name, address, serial number
// and network status, one row per server of the storage server manager in
// its order. The manager's and the servers' notices arrive on the
// notification loop and become queued signals: every row changes on the GUI
// thread. The page adds, changes, reads and deletes servers through here.

#include <vector>

#include <QList>
#include <QStandardItemModel>
#include <QStringList>

#include "logical/Server/StorageServerManager.h"
#include "ui/ServerManagement/State/ServerLoginRecord.h"
#include "logical/Common/WriteAnswer.h"

namespace orka6300 {

class CNVRDeviceMgrModel : public QStandardItemModel,
                           public IStorageServerObserver,
                           public IStorageServerManagerObserver
{
    Q_OBJECT

public:
    enum Column
    {
        NickNameColumn = 0,
        AddressColumn = 1,
        SerialColumn = 2,
        StatusColumn = 3,
    };

    explicit CNVRDeviceMgrModel(QObject* parent = nullptr);
    ~CNVRDeviceMgrModel() override;

    // True when the server was created (its row comes with the manager's
    // notice); the login is asked for, and its outcome shows in the status.
    // False with the manager's last error otherwise.
    WriteAnswer AddServer(DEVICE_LOGIN_INFO* record, bool force);
    // False with error 3 when the login data go elsewhere without a
    // password (an empty one keeps the stored password otherwise).
    WriteAnswer ModifyServer(const QModelIndex& index, DEVICE_LOGIN_INFO* record);
    // The server's data without its password.
    bool GetLoginInfo(const QModelIndex& index, DEVICE_LOGIN_INFO* record) const;
    bool GetLoginInfoById(unsigned int serverID, DEVICE_LOGIN_INFO* record) const;
    // Serial number, reached address and port of every server.
    bool GetAllLoginInfo(QList<DEVICE_LOGIN_INFO>& records) const;
    WriteAnswer DeleteServer(unsigned int serverID);
    bool IsServerOnline(const QModelIndex& index, int* loginID) const;
    // No cell has status tips beyond the offline text: the list comes back as given.
    void GetStatusTips(const QModelIndex& index, QStringList& tips) const;
    void OnStatusClicked(const QModelIndex& index);
    // The rows of the servers logged in now show them online.
    void Reload();

    // Notification loop.
    void OnStorageServerChanged(const IStorageServerObserver::Param& param) override;
    void OnStorageServerManagerChanged(const IServerManagerObserver::Param& param) override;

signals:
    void SignalDeviceMgrEvent(const int kind, const unsigned int serverID);
    void SignalDeviceEvent(const int kind, const unsigned int serverID, int source, int code);

private slots:
    void OnSignalDeviceMgrEvent(const int kind, const unsigned int serverID);
    void OnSignalDeviceEvent(const int kind, const unsigned int serverID, int source, int code);

private:
    typedef CStorageServerManager::ServerRef ServerRef;

    ServerRef ServerAt(const QModelIndex& index) const;
    int RowOf(const CStorageServer* server) const;
    void AppendServerRow(const ServerRef& server);
    void SetAddress(int row, const QString& address);
    void SetRowOnline(int row, const ServerRef& server);
    void SetRowOffline(int row);

    std::vector<ServerRef> m_servers; // row i shows entry i
    QString m_tipText;                // the last login failure
};

} // namespace orka6300
