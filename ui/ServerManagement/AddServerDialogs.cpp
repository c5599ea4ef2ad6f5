/*
 * Runs the add and modify forms for storage and stream media servers on one shared base. A
 * constructor sets the input limits, picks the add mode and, when modifying, loads the caller's
 * record; a click on a mode button passes through ApplyAddMode, which clears and rearranges the
 * rows. On confirm the input is written to the record first and checked there, so after a refusal
 * the record can hold refused values while the dialog stays open; accept() is what tells the
 * caller that they passed. The record stays the caller's and must outlive the dialog's use of it.
 */
#include "ui/ServerManagement/AddServerDialogs.h"

#include <QCoreApplication>
#include <QToolButton>

#include "OrkaGUIToolkit/Core/TemporaryData.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "ui_AddServerDialog.h"

using namespace ServerManagement;

namespace {

// Read by the storage dialog's constructor and written by Remember(), so both must go through this
// one key.
const char* const kUserNameKey = "NVR/UserName";

// A field hidden this way keeps its text, and Fields() still reads it.
void ShowRow(QWidget* label, QWidget* field, bool shown)
{
    label->setVisible(shown);
    field->setVisible(shown);
}

} // namespace

CAddServerDialogBase::CAddServerDialogBase(QWidget* parent, DEVICE_LOGIN_INFO* record, const QSize& size)
    : CBaseDialog(parent, true, true, true, false, true), m_ui(new Ui::CAddServerDialog), m_pRecord(record)
{
    GetCloseBtn()->show();
    m_ui->setupUi(GetSetUpUiWidget());
    resize(size);
    // Closing is left to the confirm handlers, which call accept() once their checks have passed.
    SetConfirmBtnBehavior(false);
}

// Defined here because the header only declares the form class, and the unique_ptr needs the
// complete type to delete it.
CAddServerDialogBase::~CAddServerDialogBase() = default;

// metaObject() is virtual, so the lookup uses the derived dialog's class name as context, where
// tr() in this class would use the base's. From the base constructor it would still give the
// base's name; the derived constructors may call it.
QString CAddServerDialogBase::Text(const char* source) const
{
    return QCoreApplication::translate(metaObject()->className(), source);
}

// Clears the address, name, serial and end address on each call, so FillFromRecord() must come
// after it, or the loaded values are lost. User name and password survive a mode change. With no
// button checked the previous mode stays.
void CAddServerDialogBase::ApplyAddMode(const QString& port)
{
    m_ui->m_pIpLEdit->clear();
    m_ui->m_pLineEditDevName->clear();
    m_ui->m_pLineEditSerial->clear();
    m_ui->m_pEndIpLEdit->clear();
    if (m_ui->m_pRadioBtnIP->isChecked())
        m_addMode = AddModeAddress;
    else if (m_ui->m_pRadioBtnIPRegion->isChecked())
        m_addMode = AddModeRange;
    else if (m_ui->m_pRadioBtnIPServer->isChecked())
        m_addMode = AddModeIPServer;
    if (m_addMode == AddModeAddress) {
        m_ui->m_pLabelIP->setText(Text("Address:"));
        m_ui->m_pPortLEdit->setText(port);
    } else if (m_addMode == AddModeRange) {
        m_ui->m_pLabelIP->setText(Text("Start IP:"));
        m_ui->m_pPortLEdit->setText(port);
    } else {
        // The port text is not reset in this mode: its row is hidden, but Fields() goes on
        // returning what it holds.
        m_ui->m_pLineEditSerial->setToolTip(Text("Require only device Name or device serial."));
        m_ui->m_pLabelSerial->setText(Text("Device Name/Serial:"));
        m_ui->m_pLineEditSerial->setValidator(new OrkaGUIToolkit::CRegExpValidator(48, this));
    }
    // The address row stays in all modes. Address mode adds port and name; range mode adds port
    // and end address but no name, as one name cannot fit several servers; IP server mode adds
    // name and serial but no port.
    ShowRow(m_ui->m_pLabelPort, m_ui->m_pPortLEdit, m_addMode != AddModeIPServer);
    ShowRow(m_ui->m_pLabelDevName, m_ui->m_pLineEditDevName, m_addMode != AddModeRange);
    ShowRow(m_ui->m_pLabelSerial, m_ui->m_pLineEditSerial, m_addMode == AddModeIPServer);
    ShowRow(m_ui->m_pLabelEndIP, m_ui->m_pEndIpLEdit, m_addMode == AddModeRange);
    if (m_addMode == AddModeIPServer)
        m_ui->m_pLabelIP->setText(Text("Server Address:"));
    else
        m_ui->m_pLabelPort->setText(Text("Port:"));
    // The name row is hidden in range mode, so the focus has to start at the start address there.
    if (m_addMode == AddModeRange)
        m_ui->m_pIpLEdit->setFocus();
    else
        m_ui->m_pLineEditDevName->setFocus();
}

// Needs the right mode applied beforehand. The end address is not filled, as a modified record is
// not a range.
void CAddServerDialogBase::FillFromRecord()
{
    m_ui->m_pLineEditDevName->setText(m_pRecord->nickName);
    m_ui->m_pIpLEdit->setText(m_pRecord->address);
    m_ui->m_pPortLEdit->setText(QString::number(m_pRecord->port));
    m_ui->m_pUserNameLEdit->setText(m_pRecord->userName);
    m_ui->m_pPasswordLEdit->setText(m_pRecord->password);
    m_ui->m_pLineEditSerial->setText(m_pRecord->deviceSerial);
}

// Returns the raw text, untrimmed and with hidden rows included, so the add mode must be passed on
// with it to tell which fields count.
ServerDialogFields CAddServerDialogBase::Fields() const
{
    ServerDialogFields fields;
    fields.nickName = m_ui->m_pLineEditDevName->text();
    fields.address = m_ui->m_pIpLEdit->text();
    fields.endAddress = m_ui->m_pEndIpLEdit->text();
    fields.port = m_ui->m_pPortLEdit->text();
    fields.deviceSerial = m_ui->m_pLineEditSerial->text();
    fields.userName = m_ui->m_pUserNameLEdit->text();
    fields.password = m_ui->m_pPasswordLEdit->text();
    return fields;
}

// Despite its name it does not close the dialog: it returns whether the check passed, and the
// caller closes. The end address field is brought in line with the record before the outcome is
// looked at, so the operator sees the adjusted range even when another field is refused.
bool CAddServerDialogBase::Accept(const FieldRefusal& refusal)
{
    // The range check writes the end address with the start's first three parts.
    if (m_addMode == AddModeRange && m_pRecord->endAddress != m_ui->m_pEndIpLEdit->text().trimmed())
        m_ui->m_pEndIpLEdit->setText(m_pRecord->endAddress);
    if (refusal.Passed())
        return true;
    QWidget* field = nullptr;
    switch (refusal.field) {
    case ServerField::NickName:
        field = m_ui->m_pLineEditDevName;
        break;
    case ServerField::Address:
        field = m_ui->m_pIpLEdit;
        break;
    case ServerField::EndAddress:
        field = m_ui->m_pEndIpLEdit;
        break;
    case ServerField::Port:
        field = m_ui->m_pPortLEdit;
        break;
    case ServerField::DeviceSerial:
        field = m_ui->m_pLineEditSerial;
        break;
    case ServerField::UserName:
        field = m_ui->m_pUserNameLEdit;
        break;
    // A refusal that names no field lands on the password box, so the pointer is set before it is
    // used below.
    case ServerField::Password:
    case ServerField::None:
        field = m_ui->m_pPasswordLEdit;
        break;
    }
    field->setFocus();
    // The refusal carries source text; it is translated here, in the context of the dialog that
    // shows it.
    OrkaGUIToolkit::CToolTip::ShowText(field->mapToGlobal(QPoint(0, 0)), Text(refusal.text), field);
    return false;
}

// The storage server dialog.

CAddNvrServerDialog::CAddNvrServerDialog(QWidget* parent, bool modify, int initialAddMode, DEVICE_LOGIN_INFO* record)
    : CAddServerDialogBase(parent, record, QSize(500, 350))
{
    // clicked() comes from the operator's clicks and not from setChecked(), so the code below
    // calls OnAddModeChanged() itself after checking a button.
    for (QRadioButton* button : {m_ui->m_pRadioBtnIP, m_ui->m_pRadioBtnIPRegion, m_ui->m_pRadioBtnIPServer})
        connect(button, &QRadioButton::clicked, this, &CAddNvrServerDialog::OnAddModeChanged);

    // The user name is remembered for this login only; the form's "admin" is
    // not offered. A password is never kept or pre-filled: it could go to
    // another server than the one it was typed for.
    const OrkaGUIToolkit::CTemporaryDataManager* remembered = OrkaGUIToolkit::CTemporaryDataManager::Instance();
    m_ui->m_pUserNameLEdit->setText(remembered->GetValue(QLatin1String(kUserNameKey), QString()).toString());
    m_ui->m_pPasswordLEdit->clear();

    // Validators hold back typing but not text put in with setText(), so the checks on confirm
    // must not rely on them.
    m_ui->m_pIpLEdit->setValidator(new OrkaGUIToolkit::CRegExpValidator(64, this));
    m_ui->m_pEndIpLEdit->setValidator(new OrkaGUIToolkit::CRegExpValidator(64, this));
    m_ui->m_pPortLEdit->setMaxLength(5);
    m_ui->m_pPortLEdit->setValidator(new OrkaGUIToolkit::CIntValidator(1, 65535, this));
    m_ui->m_pPortLEdit->setToolTip(tr("Port No. ranges from 2000 to 65535."));
    m_ui->m_pLineEditSerial->setValidator(new OrkaGUIToolkit::CRegExpValidator(48, this));
    // A quote typed stays, so that the check refuses it with its reason.
    m_ui->m_pLineEditDevName->setMaxLength(32);
    m_ui->m_pUserNameLEdit->setMaxLength(32);
    m_ui->m_pPasswordLEdit->setMaxLength(16);

    if (modify) {
        // Copied before anything is edited, because OnAddDevice() overwrites the caller's record.
        // A null copy marks the add dialog.
        m_pBefore.reset(new DEVICE_LOGIN_INFO(*record));
        (record->addMode == AddModeIPServer ? m_ui->m_pRadioBtnIPServer : m_ui->m_pRadioBtnIP)->setChecked(true);
        // The order matters: the mode is read from the button checked above, and applying it
        // clears the fields that are filled next.
        OnAddModeChanged();
        FillFromRecord();
        // A range stands for several servers, so one existing server cannot be turned into it.
        m_ui->m_pRadioBtnIPRegion->setEnabled(false);
    } else {
        if (initialAddMode == AddModeNone) {
            m_ui->m_pRadioBtnIPServer->setEnabled(false);
            m_ui->m_pRadioBtnIPRegion->setEnabled(false);
        }
        m_ui->m_pRadioBtnIP->setChecked(true);
        OnAddModeChanged();
    }
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CAddNvrServerDialog::OnAddDevice);
}

// Call it after construction; a later mode change clears the address and puts the default port
// back.
void CAddNvrServerDialog::SetAddressAndPort(const QString& address, const QString& port)
{
    m_ui->m_pIpLEdit->setText(address);
    m_ui->m_pPortLEdit->setText(port);
}

void CAddNvrServerDialog::SetBatchAddMode()
{
    ShowRow(m_ui->m_pLabelDevName, m_ui->m_pLineEditDevName, false);
    ShowRow(m_ui->m_pLabelIP, m_ui->m_pIpLEdit, false);
    ShowRow(m_ui->m_pLabelEndIP, m_ui->m_pEndIpLEdit, false);
    ShowRow(m_ui->m_pLabelPort, m_ui->m_pPortLEdit, false);
    ShowRow(m_ui->m_pLabelSerial, m_ui->m_pLineEditSerial, false);
    // Without the disconnect, one confirm would also run OnAddDevice(), which checks the address
    // fields hidden here.
    disconnect(this, &CBaseDialog::SignalClickedOKBtn, this, &CAddNvrServerDialog::OnAddDevice);
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CAddNvrServerDialog::OnBatchAddDVR);
}

// A port typed earlier is replaced by 8000 when address or range mode is clicked.
void CAddNvrServerDialog::OnAddModeChanged() { ApplyAddMode(QStringLiteral("8000")); }

// Both callers run it after their checks and before accept(), so a refused user name is not
// remembered.
void CAddNvrServerDialog::Remember()
{
    OrkaGUIToolkit::CTemporaryDataManager* remembered = OrkaGUIToolkit::CTemporaryDataManager::Instance();
    remembered->SetSessionValue(QLatin1String(kUserNameKey), m_pRecord->userName);
}

void CAddNvrServerDialog::OnAddDevice()
{
    CopyFields(*m_pRecord, Fields(), m_addMode);
    if (!Accept(CheckStorageServerRecord(*m_pRecord)))
        return;
    // Compares with the values the dialog opened with. The record itself cannot serve, as it
    // already holds the new input, perhaps from an earlier refused attempt.
    if (m_pBefore && !Accept(CheckPasswordForNewDestination(*m_pBefore, *m_pRecord)))
        return;
    Remember();
    accept();
}

// Leaves the record's address and port alone. The user name is trimmed, so " admin " becomes
// "admin"; the password is not, since a space can be part of it.
void CAddNvrServerDialog::OnBatchAddDVR()
{
    m_pRecord->userName = m_ui->m_pUserNameLEdit->text().trimmed();
    m_pRecord->password = m_ui->m_pPasswordLEdit->text();
    if (!Accept(CheckCredentials(*m_pRecord)))
        return;
    Remember();
    accept();
}

void CAddNvrServerDialog::OnModifyDevice() {}

void CAddNvrServerDialog::OfflineAddtateChanged(int) {}

// The stream media server dialog.

CAddStreamMediaServerDialog::CAddStreamMediaServerDialog(QWidget* parent, bool modify, int initialAddMode,
                                                         DEVICE_LOGIN_INFO* record)
    : CAddServerDialogBase(parent, record, QSize(500, 280))
{
    // ApplyAddMode() does not touch the user name and password rows, so they stay hidden. The
    // serial row stays hidden too, as IP server mode cannot be chosen here.
    ShowRow(m_ui->m_pLabelSerial, m_ui->m_pLineEditSerial, false);
    ShowRow(m_ui->label_7, m_ui->m_pUserNameLEdit, false);
    ShowRow(m_ui->label_5, m_ui->m_pPasswordLEdit, false);
    m_ui->m_pRadioBtnIPServer->hide();
    for (QRadioButton* button : {m_ui->m_pRadioBtnIP, m_ui->m_pRadioBtnIPRegion})
        connect(button, &QRadioButton::clicked, this, &CAddStreamMediaServerDialog::OnAddModeChanged);

    m_ui->m_pLineEditDevName->setValidator(new OrkaGUIToolkit::CRegExpValidator(32, this));
    m_ui->m_pIpLEdit->setValidator(new OrkaGUIToolkit::CRegExpValidator(64, this));
    m_ui->m_pEndIpLEdit->setValidator(new OrkaGUIToolkit::CRegExpValidator(64, this));
    m_ui->m_pPortLEdit->setMaxLength(5);
    m_ui->m_pPortLEdit->setValidator(new OrkaGUIToolkit::CIntValidator(1, 65535, this));
    m_ui->m_pPortLEdit->setToolTip(tr("Port No. ranges from 1 to 65535."));
    m_ui->m_pLineEditSerial->setValidator(new OrkaGUIToolkit::CRegExpValidator(48, this));
    // A quote typed stays, so that the check refuses it with its reason.
    m_ui->m_pUserNameLEdit->setMaxLength(32);
    m_ui->m_pPasswordLEdit->setMaxLength(16);
    m_ui->m_pRadioBtnIP->setText(tr("IP Address"));

    if (modify) {
        m_ui->m_pRadioBtnIP->setChecked(true);
        OnAddModeChanged();
        FillFromRecord();
        m_ui->m_pRadioBtnIPRegion->setEnabled(false);
    } else {
        if (initialAddMode == AddModeNone)
            m_ui->m_pRadioBtnIPRegion->setEnabled(false);
        m_ui->m_pRadioBtnIP->setChecked(true);
        OnAddModeChanged();
    }
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CAddStreamMediaServerDialog::OnAddDevice);
}

// Both modes on offer show the port, so a click on either puts 554 back.
void CAddStreamMediaServerDialog::OnAddModeChanged() { ApplyAddMode(QStringLiteral("554")); }

void CAddStreamMediaServerDialog::OnAddDevice()
{
    CopyFields(*m_pRecord, Fields(), m_addMode);
    if (!Accept(CheckStreamMediaServerRecord(*m_pRecord)))
        return;
    // The record already holds the checked values when the store runs. An unset store counts as
    // consent and is tested first, because calling an empty std::function throws. A range skips
    // the store and just closes.
    if (m_addMode == AddModeAddress && m_store && !m_store())
        return;
    accept();
}

void CAddStreamMediaServerDialog::OnBatchAddDVR()
{
    m_pRecord->userName = m_ui->m_pUserNameLEdit->text().trimmed();
    m_pRecord->password = m_ui->m_pPasswordLEdit->text();
    if (Accept(CheckCredentials(*m_pRecord)))
        accept();
}

void CAddStreamMediaServerDialog::OnModifyDevice() {}

void CAddStreamMediaServerDialog::OfflineAddtateChanged(int) {}
