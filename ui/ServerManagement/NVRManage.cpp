#include "ui/ServerManagement/NVRManage.h"

#include <QCursor>
#include <QHeaderView>
#include <QItemSelectionModel>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/Models/FilterModels.h"
#include "OrkaGUIToolkit/Views.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Config/Permission.h"
#include "logical/Plugin/AbstractDeviceManager.h"
#include "pictures/Alarm.h"
#include "ui/ServerManagement/AddServerDialogs.h"
#include "ui/ServerManagement/Model/NVRDeviceMgrModel.h"
#include "ui/ServerManagement/State/ServerPageRules.h"
#include "ui_TOLVAManageClass.h"

namespace {

const int kSortRole = 172;
const char* const kHideStyle =
    "QPushButton{border: none;margin:0;border-image:url(:/Orka6300/Alarm/Images/Alarm/Hide.png); }";
const char* const kShowStyle =
    "QPushButton{border: none;margin:0;border-image:url(:/Orka6300/Alarm/Images/Alarm/Show.png); }";

CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

std::string Local8(const QString& text) { return OrkaGUIToolkit::ConvertFromUnicode(text).toStdString(); }

} // namespace

CNVRManage::CNVRManage(QWidget* parent) : CServerManagePage(parent)
{
    m_ui->verticalLayout_3->setStretchFactor(m_ui->widget_2, 2);
    m_ui->verticalLayout_3->setStretchFactor(m_ui->widget_3, 1);

    m_ui->m_pBtnModify->setEnabled(false);
    m_ui->m_pBtnDel->setEnabled(false);
    m_ui->m_pBtnRemoteCfg->setEnabled(false);
    m_ui->m_pBtnRemoteCfg->setText(tr("remote config"));
    connect(m_ui->m_pBtnAdd, &QPushButton::clicked, this, &CNVRManage::OnBtnAddClicked);
    connect(m_ui->m_pBtnDel, &QPushButton::clicked, this, &CNVRManage::OnRemoveBtn);
    connect(m_ui->m_pBtnModify, &QPushButton::clicked, this, &CNVRManage::OnModifyBtn);
    connect(m_ui->m_pBtnRemoteCfg, &QPushButton::clicked, this, &CNVRManage::OnConfigBtn);
    connect(m_ui->m_pBtnShowHideContent, &QPushButton::clicked, this, &CNVRManage::OnShowHideBtnClicked);

    m_pModel = new orka6300::CNVRDeviceMgrModel(m_ui->m_pTableViewNVR);
    SetUpManagedTable(m_pModel);
    CTableViewWithStatus* table = m_ui->m_pTableViewNVR;
    connect(table, &CTableViewWithStatus::SignalModelIndexMouseOn, this, &CNVRManage::OnSignalMouseOn);
    connect(table, &CTableViewWithStatus::SignalModelIndexMouseLeave, this, &CNVRManage::OnSignalMouseLeave);
    connect(table, &OrkaGUIToolkit::CTableView::SignalClicked, this,
            [this](const QModelIndex& index, OrkaGUIToolkit::CItemDataRole) { OnSignalRefresh(index); });
    connect(table, &CTableViewWithStatus::SignalOnlineDeviceDrop, this, &CNVRManage::OnSignalOnlineDeviceDrop);
    table->setColumnWidth(0, 100);
    table->setColumnWidth(1, 100);
    table->setColumnWidth(2, 300);

    m_ui->m_pBtnShowHideContent->setStyleSheet(QLatin1String(kHideStyle));
    m_ui->m_pBtnShowHideContent->setToolTip(tr("Hide"));

    // The online devices' half: filled by LAN discovery, its buttons off until then.
    m_ui->m_pBtnRefreshFENX->setEnabled(false);

    ConnectModelCounts();
    MakeProxyRowCurrent(0);
    UpdateButtonState();
}

CNVRManage::~CNVRManage() = default;

int CNVRManage::ManageRight() const { return orka6300::Permission::NVRManagement; }

void CNVRManage::ReloadDeviceList() { m_pModel->Reload(); }

void CNVRManage::OnRereshAllBtnClicked() { m_pModel->Reload(); }

void CNVRManage::RefreshAddedState() {}

void CNVRManage::OnSignalOnlineDeviceDrop() {}

bool CNVRManage::HasConfigRight(const DEVICE_LOGIN_INFO& record, int way)
{
    CPublicClientController* controller = Controller();
    return controller != nullptr &&
           controller->CheckServerOperRight(orka6300::Permission::DeviceParamConfig, std::string(),
                                            record.serverID, orka6300::Device::StorageServer,
                                            Local8(record.nickName), this, way);
}

void CNVRManage::UpdateButtonState()
{
    ServerManagement::StorageSelection selection;
    selection.managed = SelectedRowCount();
    selection.manageRight = HasManageRight(0);
    if (selection.managed == 1) {
        DEVICE_LOGIN_INFO record;
        if (m_pModel->GetLoginInfo(CurrentSourceIndex(), &record))
            selection.configRight = HasConfigRight(record, 0);
    }
    const ServerManagement::StorageButtons buttons = ServerManagement::StorageButtonStates(selection);
    m_ui->m_pBtnAdd->setEnabled(buttons.add);
    m_ui->m_pBtnDel->setEnabled(buttons.remove);
    m_ui->m_pBtnModify->setEnabled(buttons.modify);
    m_ui->m_pBtnRemoteCfg->setEnabled(buttons.remoteConfig);
    m_ui->m_pBtnAddAll->setEnabled(buttons.addAll);
    m_ui->m_pBtnAddToClient->setEnabled(buttons.addToClient);
    m_ui->m_pBtnModifyNet->setEnabled(buttons.modifyNet);
    m_ui->m_pBtnComeback->setEnabled(buttons.comeback);
}

bool CNVRManage::RunAddDialog(DEVICE_LOGIN_INFO* record)
{
    CAddNvrServerDialog dialog(this, false, ServerManagement::AddModeAddress, record);
    return RunServerDialog(dialog, "Add");
}

bool CNVRManage::AddServer(DEVICE_LOGIN_INFO* record, bool single) { return m_pModel->AddServer(record, single); }

bool CNVRManage::ReadServer(unsigned int serverID, DEVICE_LOGIN_INFO* record)
{
    return m_pModel->GetLoginInfoById(serverID, record);
}

bool CNVRManage::DeleteServer(unsigned int serverID) { return m_pModel->DeleteServer(serverID); }

void CNVRManage::WriteManageLog(LogAction action, const QString& nickName)
{
    static const int types[] = {4, 5, 6};
    if (CPublicClientController* controller = Controller())
        controller->WriteStorageServerManageLog(types[action], Local8(nickName));
}

QString CNVRManage::FailureText(const char* source) const { return tr(source); }

int CNVRManage::SortRole(int column) const { return column == 1 || column == 3 ? kSortRole : Qt::DisplayRole; }

void CNVRManage::OnModifyBtn()
{
    const QModelIndex index = CurrentSourceIndex();
    if (!index.isValid())
        return;
    DEVICE_LOGIN_INFO record;
    if (!m_pModel->GetLoginInfo(index, &record))
        return;
    if (!HasManageRight(1))
        return;
    CAddNvrServerDialog dialog(this, true, ServerManagement::AddModeAddress, &record);
    if (RunServerDialog(dialog, "Modify") && HasManageRight(1)) {
        if (m_pModel->ModifyServer(index, &record))
            WriteManageLog(LogModified, record.nickName);
        else
            ShowFailure("Modify device failed!");
    }
    RefreshAddedState();
}

void CNVRManage::OnConfigBtn()
{
    if (SelectedRowCount() != 1)
        return;
    DEVICE_LOGIN_INFO record;
    if (!m_pModel->GetLoginInfo(CurrentSourceIndex(), &record))
        return;
    if (HasConfigRight(record, 1))
        Controller()->ShowRemoteConfig(record.serverID, orka6300::Device::StorageServer, this);
}

void CNVRManage::OnSignalMouseOn(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const QModelIndex source = Proxy()->mapToSource(index);
    if (source == m_tipIndex && OrkaGUIToolkit::CToolTipForStatus::IsVisible())
        return;
    OrkaGUIToolkit::CToolTipForStatus::HideTipImmediately();
    m_tipIndex = source;
    if (!m_pModel->IsServerOnline(source, nullptr)) {
        OrkaGUIToolkit::CToolTipForStatus::ShowText(QCursor::pos(), tr("Device is offline"), this);
        return;
    }
    QStringList tips;
    m_pModel->GetStatusTips(source, tips);
    const int position = source.column() - 4;
    if (position >= 0 && position < tips.size())
        OrkaGUIToolkit::CToolTipForStatus::ShowText(QCursor::pos(), tips[position], this);
}

void CNVRManage::OnSignalMouseLeave() { OrkaGUIToolkit::CToolTipForStatus::HideTipImmediately(); }

void CNVRManage::OnSignalRefresh(const QModelIndex& index)
{
    if (index.isValid())
        m_pModel->OnStatusClicked(Proxy()->mapToSource(index));
}

void CNVRManage::OnShowHideBtnClicked()
{
    if (m_ui->frame_2->isVisibleTo(this)) {
        m_ui->verticalLayout_3->setStretchFactor(m_ui->widget_2, 1);
        m_ui->verticalLayout_3->setStretchFactor(m_ui->widget_3, 0);
        m_ui->frame_2->hide();
        m_ui->m_pTableViewFenx->hide();
        m_ui->m_pBtnShowHideContent->setStyleSheet(QLatin1String(kShowStyle));
        m_ui->m_pBtnShowHideContent->setToolTip(tr("Show"));
    } else {
        m_ui->verticalLayout_3->setStretchFactor(m_ui->widget_2, 2);
        m_ui->verticalLayout_3->setStretchFactor(m_ui->widget_3, 1);
        m_ui->frame_2->show();
        m_ui->m_pTableViewFenx->show();
        m_ui->m_pBtnShowHideContent->setStyleSheet(QLatin1String(kHideStyle));
        m_ui->m_pBtnShowHideContent->setToolTip(tr("Hide"));
    }
}
