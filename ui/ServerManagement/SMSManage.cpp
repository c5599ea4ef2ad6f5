/*
 * Runs the page that lists the stream media servers and adds, modifies, removes and configures
 * them. It supplies the shared server page with its model, right, dialogs and log types, while the
 * model carries out the changes to the servers. Modify and configure start from the current source
 * row, read its record from the model and open a dialog on it. Button states follow from the
 * number of selected rows and the management right.
 */
#include "ui/ServerManagement/SMSManage.h"

#include <QPersistentModelIndex>

#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Config/Permission.h"
#include "ui/ServerManagement/AddServerDialogs.h"
#include "ui/ServerManagement/Model/SMSMDeviceMgrModel.h"
#include "ui/ServerManagement/SMSConfigDlg.h"
#include "ui/ServerManagement/State/ServerPageRules.h"
#include "ui_TOLVAManageClass.h"

namespace {

const int kSortRole = 172;

CPublicClientController* Controller() { return OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance(); }

} // namespace

CSMSManage::CSMSManage(QWidget* parent) : CServerManagePage(parent)
{
    m_ui->widget_3->hide();
    m_ui->m_pBtnRemoteCfg->setText(tr("config"));
    connect(m_ui->m_pBtnAdd, &QPushButton::clicked, this, &CSMSManage::OnBtnAddClicked);
    connect(m_ui->m_pBtnDel, &QPushButton::clicked, this, &CSMSManage::OnRemoveBtn);
    connect(m_ui->m_pBtnModify, &QPushButton::clicked, this, &CSMSManage::OnModifyBtn);
    connect(m_ui->m_pBtnRemoteCfg, &QPushButton::clicked, this, &CSMSManage::OnConfigBtn);

    // The model has to be in the table before ResetButtons, which makes the first row current.
    m_pModel = new orka6300::CSMSMDeviceMgrModel(m_ui->m_pTableViewNVR);
    SetUpManagedTable(m_pModel);
    m_ui->m_pTableViewNVR->setColumnWidth(0, 100);
    m_ui->m_pTableViewNVR->setColumnWidth(1, 100);
    ResetButtons();
    // Runs after ResetButtons, so that the buttons end up matching the selection and the right
    // instead of staying disabled.
    UpdateButtonState();
    ConnectModelCounts();
}

CSMSManage::~CSMSManage() = default;

int CSMSManage::ManageRight() const { return orka6300::Permission::StreamMediaServerManagement; }

void CSMSManage::ResetButtons()
{
    m_ui->m_pBtnModify->setEnabled(false);
    m_ui->m_pBtnDel->setEnabled(false);
    m_ui->m_pBtnRemoteCfg->setEnabled(false);
    MakeProxyRowCurrent(0);
}

void CSMSManage::UpdateButtonState()
{
    const ServerManagement::StreamMediaButtons buttons =
        ServerManagement::StreamMediaButtonStates(SelectedRowCount(), HasManageRight(0));
    m_ui->m_pBtnAdd->setEnabled(buttons.add);
    m_ui->m_pBtnDel->setEnabled(buttons.remove);
    m_ui->m_pBtnModify->setEnabled(buttons.modify);
    m_ui->m_pBtnRemoteCfg->setEnabled(buttons.config);
}

// The dialog works on the caller's record and offers the address mode; addSingle does the storing
// while the dialog is still open.
bool CSMSManage::RunAddDialog(DEVICE_LOGIN_INFO* record, const std::function<bool()>& addSingle)
{
    // A server the store refuses leaves the dialog open with what was typed.
    CAddStreamMediaServerDialog dialog(this, false, ServerManagement::AddModeAddress, record);
    dialog.SetStore(addSingle);
    return RunServerDialog(dialog, "Add");
}

// The flag for a single add is ignored: the model adds the server the same way in both cases.
orka6300::WriteAnswer CSMSManage::AddServer(DEVICE_LOGIN_INFO* record, bool) { return m_pModel->AddServer(record); }

bool CSMSManage::ReadServer(unsigned int serverID, DEVICE_LOGIN_INFO* record)
{
    return m_pModel->GetLoginInfoById(serverID, record);
}

orka6300::WriteAnswer CSMSManage::DeleteServer(unsigned int serverID) { return m_pModel->DeleteServer(serverID); }

void CSMSManage::WriteManageLog(LogAction action, const QString& nickName)
{
    // The action is the index into this table, so LogAction must stay within 0 to 2 and keep the
    // order of these entries.
    static const int types[] = {8, 9, 10};
    if (CPublicClientController* controller = Controller())
        controller->WriteStreamMediaServerManageLog(types[action],
                                                    OrkaGUIToolkit::ConvertFromUnicode(nickName).toStdString());
}

// Looks the text up in the QObject translation context, not in that of CSMSManage, so translations
// of these messages have to be kept there.
QString CSMSManage::FailureText(const char* source) const { return QObject::tr(source); }

// Column 1 sorts by its own role, for which the model must supply a value; other columns sort by
// the displayed text.
int CSMSManage::SortRole(int column) const { return column == 1 ? kSortRole : Qt::DisplayRole; }

void CSMSManage::OnModifyBtn()
{
    const QModelIndex index = CurrentSourceIndex();
    if (!index.isValid())
        return;
    DEVICE_LOGIN_INFO record;
    if (!m_pModel->GetLoginInfo(index, &record))
        return;
    if (!HasManageRight(1))
        return;
    // Overrides whatever mode the stored record carries, so that it agrees with the address mode
    // the dialog is opened in.
    record.addMode = ServerManagement::AddModeAddress;
    CAddStreamMediaServerDialog dialog(this, true, ServerManagement::AddModeAddress, &record);
    // The change is made before the dialog closes: one the store refuses
    // leaves it open with what was typed. The row may go while it is open.
    const QPersistentModelIndex row(index);
    dialog.SetStore([&] {
        // Checked a second time because the right may have gone while the dialog was open.
        // Returning true here ends the attempt with neither a change nor a log entry.
        if (!HasManageRight(1))
            return true;
        if (const orka6300::WriteAnswer modified = m_pModel->ModifyServer(&record, row); !modified) {
            ShowFailure(modified, "Modify device failed!");
            return false;
        }
        // Comes after the store's answer, so a refused change leaves no log entry.
        WriteManageLog(LogModified, record.nickName);
        return true;
    });
    RunServerDialog(dialog, "Modify");
}

void CSMSManage::OnConfigBtn()
{
    const QModelIndex index = CurrentSourceIndex();
    if (!index.isValid() || !HasManageRight(1))
        return;
    DEVICE_LOGIN_INFO record;
    if (!m_pModel->GetLoginInfo(index, &record))
        return;
    // Only the server's ID goes in. The dialog writes the cameras itself, so the result of exec is
    // not needed.
    CSMSConfigDlg dialog(record.serverID, this);
    dialog.exec();
}
