#pragma once

// The stream media server page: the servers (at most 16) with add (one
// address or a range), modify, remove, search, sort, and the choice of the
// cameras a server forwards. The device management module shows it in its
// Server tab and the modify-camera dialog in a dialog of its own. It uses
// only the upper half of the form.

#include "ui/ServerManagement/ServerManagePage.h"

namespace orka6300 {
class CSMSMDeviceMgrModel;
}

class CSMSManage : public CServerManagePage
{
    Q_OBJECT

public:
    explicit CSMSManage(QWidget* parent = nullptr);
    ~CSMSManage() override;

    orka6300::CSMSMDeviceMgrModel* Model() const { return m_pModel; }

    void UpdateButtonState() override;
    void ResetButtons();

public slots:
    void OnModifyBtn() override;
    void OnConfigBtn() override;

protected:
    int ManageRight() const override;
    bool RunAddDialog(DEVICE_LOGIN_INFO* record, const std::function<bool()>& addSingle) override;
    orka6300::WriteAnswer AddServer(DEVICE_LOGIN_INFO* record, bool single) override;
    bool ReadServer(unsigned int serverID, DEVICE_LOGIN_INFO* record) override;
    orka6300::WriteAnswer DeleteServer(unsigned int serverID) override;
    void WriteManageLog(LogAction action, const QString& nickName) override;
    QString FailureText(const char* source) const override;
    int SortRole(int column) const override;

private:
    orka6300::CSMSMDeviceMgrModel* m_pModel = nullptr;
};
