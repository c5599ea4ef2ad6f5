#pragma once

// The storage server page: the managed NVR storage servers (at most 16) with
// add (one address, a range, or through an IP server), modify, remove,
// search, sort and remote configuration. The device management module shows
// it in its Server tab and the record schedule module in a dialog.
//
// The form's lower half, the storage servers found on the local network,
// stays empty here: its buttons are off and RefreshAddedState does nothing
// until LAN discovery fills it (the online model, its proxy and the batch of
// online devices join this class then; OnSignalOnlineDeviceDrop is where a
// drop of online rows on the managed table arrives).

#include <QPersistentModelIndex>

#include "ui/ServerManagement/ServerManagePage.h"

namespace orka6300 {
class CNVRDeviceMgrModel;
}

class CNVRManage : public CServerManagePage
{
    Q_OBJECT

public:
    explicit CNVRManage(QWidget* parent = nullptr);
    ~CNVRManage() override;

    orka6300::CNVRDeviceMgrModel* Model() const { return m_pModel; }

    void ReloadDeviceList();
    void UpdateButtonState() override;
    // Marks the online devices the installation manages ("Be Added").
    void RefreshAddedState();

public slots:
    void OnRereshAllBtnClicked();
    void OnModifyBtn() override;
    void OnConfigBtn() override;
    void OnSignalMouseOn(const QModelIndex& index);
    void OnSignalMouseLeave();
    void OnSignalRefresh(const QModelIndex& index);
    void OnSignalOnlineDeviceDrop();
    void OnShowHideBtnClicked();

protected:
    int ManageRight() const override;
    bool RunAddDialog(DEVICE_LOGIN_INFO* record) override;
    bool AddServer(DEVICE_LOGIN_INFO* record, bool single) override;
    bool ReadServer(unsigned int serverID, DEVICE_LOGIN_INFO* record) override;
    bool DeleteServer(unsigned int serverID) override;
    void WriteManageLog(LogAction action, const QString& nickName) override;
    QString FailureText(const char* source) const override;
    void ServersChanged() override { RefreshAddedState(); }
    int SortRole(int column) const override;

private:
    bool HasConfigRight(const DEVICE_LOGIN_INFO& record, int way);

    orka6300::CNVRDeviceMgrModel* m_pModel = nullptr;
    QPersistentModelIndex m_tipIndex; // the status cell whose tip was shown last
};
