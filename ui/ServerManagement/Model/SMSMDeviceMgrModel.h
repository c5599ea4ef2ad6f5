#pragma once

// The stream media servers as a table of nick name and address, one row per
// server of the stream media server manager. The manager's and the servers'
// notices arrive on the notification loop and become queued signals: every
// row changes on the GUI thread. The page adds, changes, reads and deletes
// servers through here.

#include <vector>

#include <QStandardItemModel>

#include "logical/Server/SMSManager.h"
#include "ui/ServerManagement/State/ServerLoginRecord.h"
#include "logical/Common/WriteAnswer.h"

namespace orka6300 {

class CSMSMDeviceMgrModel : public QStandardItemModel, public IStreamMediaServerObserver, public ISMSManagerObserver
{
    Q_OBJECT

public:
    explicit CSMSMDeviceMgrModel(QObject* parent = nullptr);
    ~CSMSMDeviceMgrModel() override;

    // True when the manager made the server; its row comes with the notice.
    WriteAnswer AddServer(DEVICE_LOGIN_INFO* record);
    WriteAnswer ModifyServer(DEVICE_LOGIN_INFO* record, const QModelIndex& index);
    bool GetLoginInfo(const QModelIndex& index, DEVICE_LOGIN_INFO* record) const;
    bool GetLoginInfoById(unsigned int serverID, DEVICE_LOGIN_INFO* record) const;
    // The cameras it forwarded stream straight from their devices again.
    WriteAnswer DeleteServer(unsigned int serverID);

    // Notification loop.
    void OnStreamMediaServerChanged(const IStreamMediaServerObserver::Param& param) override;
    void OnSMSManagerChanged(const IServerManagerObserver::Param& param) override;

signals:
    void SignalDeviceMgrEvent(int kind, unsigned int serverID);
    void SignalDeviceEvent(int kind, unsigned int serverID);

private slots:
    void OnSignalDeviceMgrEvent(int kind, unsigned int serverID);
    void OnSignalDeviceEvent(int kind, unsigned int serverID);

private:
    typedef CSMSManager::ServerRef ServerRef;

    ServerRef ServerAt(const QModelIndex& index) const;
    void FillRow(int row, const ServerRef& server);

    std::vector<ServerRef> m_servers; // row i shows entry i
};

} // namespace orka6300
