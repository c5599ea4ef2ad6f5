/*
 * Changes a found device's network parameters or restores its default password through the
 * discovery layer. A confirm slot checks the input, copies what the call needs into members and
 * has RunBehindWait run CallLayer, which works on those members and leaves its answer in m_result.
 * The slot then wipes the secret, shows the outcome and closes, whether the call succeeded or not;
 * a refused input keeps the dialog open. The members must therefore be filled before the wait and
 * m_result read after it.
 */
#include "ui/ServerManagement/FenxDialogs.h"

#include <cstring>

#include <QApplication>
#include <QClipboard>

#include "Fenx/Fenx.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "pictures/Dialog.h"
#include "ui_FenxComebackDlg.h"
#include "ui_FenxNetinfoDlg.h"

namespace {

const char* const kLoading = ":/Orka6300/Dialog/Images/Public/Control/Dialog/Loading.gif";

// The answer of a setting written to a device: an event too, as the next
// notice soon replaces the corner's.
void Notice(const QString& text, QWidget* parent)
{
    UiDataController::CInformationMgr::Instance()->ShowInfoAtRightBottomANDAddEvent(text, parent);
}

void Refuse(QWidget* field, const QString& text)
{
    field->setFocus();
    OrkaGUIToolkit::CToolTip::ShowText(field->mapToGlobal(QPoint(0, 0)), text, field);
}

// A secret held for the worker is wiped once it has been used.
void Wipe(QByteArray& secret)
{
    // clear() alone would release the buffer with the secret still in it. fill() detaches a shared
    // array and then zeroes just its own copy, so these members should not be copied to other
    // arrays.
    if (!secret.isEmpty())
        secret.fill('\0');
    secret.clear();
}

// The callers read m_result and wipe the secret on the next lines, so this must not return before
// the work has ended. The dialog is passed both as the object to work on and as the wait dialog's
// parent.
template <class Dialog>
void RunBehindWait(Dialog* dialog, void (Dialog::*work)())
{
    OrkaGUIToolkit::CWaitWatcher::Instance()->RunPageWorkerInWaitDialog(
        dialog, work, dialog, QLatin1String(kLoading), QCoreApplication::translate("CNVRManage", "Processing..."),
        false);
}

} // namespace

CFenxNetinfoDlg::CFenxNetinfoDlg(QWidget* parent, FenxDeviceRecord* record)
    : CBaseDialog(parent, true, true, true, false, true), m_ui(new Ui::CFenxNetinfoDlg), m_pRecord(record)
{
    GetCloseBtn()->show();
    m_ui->setupUi(GetSetUpUiWidget());
    resize(533, 410);
    SetConfirmBtnBehavior(false);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CFenxNetinfoDlg::OnModifyNetInfo);
    connect(m_ui->pushButton, &QPushButton::clicked, this, &CFenxNetinfoDlg::OnCopyMacInfo);
    connect(m_ui->pushButton_2, &QPushButton::clicked, this, &CFenxNetinfoDlg::OnCopySoftvInfo);
    connect(m_ui->pushButton_3, &QPushButton::clicked, this, &CFenxNetinfoDlg::OnCopySeriInfo);
    SetTitle(tr("Modify the selected device"));

    m_ui->m_pLineEditIpAddr->setValidator(new OrkaGUIToolkit::CRegExpValidator(39, this));
    m_ui->m_pLineEditPort->setMaxLength(5);
    m_ui->m_pLineEditPort->setValidator(new OrkaGUIToolkit::CIntValidator(1, 65535, this));
    m_ui->m_pLineEditPort->setToolTip(tr("Port No. ranges from 2000 to 65535."));
    m_ui->m_pLineEditSubnetMask->setValidator(new OrkaGUIToolkit::CRegExpValidator(39, this));
    m_ui->m_pLineEditGateway->setValidator(new OrkaGUIToolkit::CRegExpValidator(39, this));
    m_ui->m_pLineEditPassword_2->setMaxLength(16);

    // Buttons and limits are already set up at this point, so a dialog without a record still
    // opens, with empty fields; its confirm slot returns early as well.
    if (m_pRecord == nullptr)
        return;
    // These labels are more than display: the copy buttons read them, and the change request takes
    // the MAC address from its label.
    m_ui->m_pLabelMac->setText(OrkaGUIToolkit::ConvertToUnicode(m_pRecord->macAddress));
    m_ui->m_pLabelSoftv->setText(OrkaGUIToolkit::ConvertToUnicode(m_pRecord->softwareVersion));
    m_ui->m_pLabelSerial->setText(OrkaGUIToolkit::ConvertToUnicode(m_pRecord->serialNo));
    m_ui->m_pLineEditIpAddr->setText(OrkaGUIToolkit::ConvertToUnicode(m_pRecord->ipv4Address));
    m_ui->m_pLineEditPort->setText(QString::number(m_pRecord->port));
    m_ui->m_pLineEditSubnetMask->setText(OrkaGUIToolkit::ConvertToUnicode(m_pRecord->subnetMask));
    // The same flag reaches the check through Fields(), so a hidden gateway field is reported
    // there as absent.
    if (m_pRecord->hasGateway != 0) {
        m_ui->m_pLineEditGateway->setText(OrkaGUIToolkit::ConvertToUnicode(m_pRecord->gateway));
    } else {
        m_ui->label_11->hide();
        m_ui->m_pLineEditGateway->hide();
    }
}

// The confirm slot has normally wiped the password by now; this covers a dialog that goes away
// with it still set.
CFenxNetinfoDlg::~CFenxNetinfoDlg() { Wipe(m_password); }

// Whether there is a gateway comes from the record and not from the field's text, so an emptied
// gateway field still counts as a gateway to check.
ServerManagement::NetInfoFields CFenxNetinfoDlg::Fields() const
{
    ServerManagement::NetInfoFields fields;
    fields.address = m_ui->m_pLineEditIpAddr->text();
    fields.port = m_ui->m_pLineEditPort->text();
    fields.mask = m_ui->m_pLineEditSubnetMask->text();
    fields.gateway = m_ui->m_pLineEditGateway->text();
    fields.hasGateway = m_pRecord != nullptr && m_pRecord->hasGateway != 0;
    return fields;
}

void CFenxNetinfoDlg::OnModifyNetInfo()
{
    m_ui->m_labelModifyTip->clear();
    if (m_pRecord == nullptr)
        return;
    // One snapshot is checked, sent and finally written to the record, so the three cannot differ.
    const ServerManagement::NetInfoFields fields = Fields();
    const ServerManagement::NetInfoRefusal refusal = ServerManagement::CheckNetInfo(fields);
    if (!refusal.Passed()) {
        // The address field is the fallback for a refusal that names none of the three fields
        // below.
        QWidget* field = m_ui->m_pLineEditIpAddr;
        if (refusal.field == ServerManagement::NetInfoField::Port)
            field = m_ui->m_pLineEditPort;
        else if (refusal.field == ServerManagement::NetInfoField::Mask)
            field = m_ui->m_pLineEditSubnetMask;
        else if (refusal.field == ServerManagement::NetInfoField::Gateway)
            field = m_ui->m_pLineEditGateway;
        Refuse(field, tr(refusal.text));
        return;
    }
    // The widgets are read here, on the page's side, because Qt widgets may not be used from a
    // worker thread.
    m_block = ServerManagement::NetParamBlock(fields);
    m_mac = OrkaGUIToolkit::ConvertFromUnicode(m_ui->m_pLabelMac->text());
    m_password = OrkaGUIToolkit::ConvertFromUnicode(m_ui->m_pLineEditPassword_2->text());
    m_result = 0;
    RunBehindWait(this, &CFenxNetinfoDlg::CallLayer);
    // Wiped before the result is looked at, so success and failure both pass through it.
    Wipe(m_password);
    if (m_result == FENX_OK) {
        ServerManagement::ApplyNetInfo(*m_pRecord, fields);
        Notice(tr("Modify network parameter succeed."), this);
    } else {
        Notice(tr("Modify network parameter failed!"), this);
    }
    // A failed change closes the dialog too; for another try the operator has to open it again.
    accept();
}

void CFenxNetinfoDlg::CallLayer()
{
    // The block is prepared as plain bytes. If the layer's structure changed its size, the build
    // would stop here instead of the copy reading past the bytes or leaving part of the structure
    // unset. Copying also avoids the alignment trouble of casting the byte pointer.
    static_assert(sizeof(DeviceNetParamBlock) == ServerManagement::kNetParamBlockSize, "block size");
    DeviceNetParamBlock block;
    std::memcpy(&block, m_block.constData(), sizeof block);
    // The pointers lead into members, which stay unchanged until RunBehindWait returns.
    m_result = FENX_ModifyDeviceNetParam(m_mac.constData(), m_password.constData(), &block);
}

void CFenxNetinfoDlg::OnCopyMacInfo() { QApplication::clipboard()->setText(m_ui->m_pLabelMac->text()); }

void CFenxNetinfoDlg::OnCopySoftvInfo() { QApplication::clipboard()->setText(m_ui->m_pLabelSoftv->text()); }

void CFenxNetinfoDlg::OnCopySeriInfo() { QApplication::clipboard()->setText(m_ui->m_pLabelSerial->text()); }

CFenxComebackDlg::CFenxComebackDlg(QWidget* parent, FenxDeviceRecord* record)
    : CBaseDialog(parent, true, true, true, false, true), m_ui(new Ui::CFenxComebackDlg), m_pRecord(record)
{
    GetCloseBtn()->show();
    m_ui->setupUi(GetSetUpUiWidget());
    resize(413, 175);
    SetConfirmBtnBehavior(false);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CFenxComebackDlg::OnComebackinfo);
    SetTitle(tr("Modify the selected device"));
    m_ui->m_pLineEditPasswordComeback->setMaxLength(32);
}

// Covers a dialog destroyed while the code is still held, as in the network dialog.
CFenxComebackDlg::~CFenxComebackDlg() { Wipe(m_code); }

void CFenxComebackDlg::OnComebackinfo()
{
    m_ui->m_labelComebackTip->clear();
    if (m_pRecord == nullptr)
        return;
    const QString code = m_ui->m_pLineEditPasswordComeback->text();
    // Refused before anything is copied, so the members stay as they were and the operator can
    // type again.
    if (!ServerManagement::MayRestorePassword(code)) {
        Refuse(m_ui->m_pLineEditPasswordComeback, tr("Password cannot be empty."));
        return;
    }
    // The serial is copied straight from the record, up to its terminating null, and not converted
    // back from displayed text, so the layer gets the same bytes that were reported. The worker
    // then no longer depends on the record.
    m_serial = QByteArray(m_pRecord->serialNo);
    m_code = OrkaGUIToolkit::ConvertFromUnicode(code);
    m_result = 0;
    RunBehindWait(this, &CFenxComebackDlg::CallLayer);
    Wipe(m_code);
    Notice(m_result == FENX_OK ? tr("Restore default password succeed.") : tr("Restore default password failed!"),
           this);
    accept();
}

void CFenxComebackDlg::CallLayer() { m_result = FENX_ResetDefaultPasswd(m_serial.constData(), m_code.constData()); }
