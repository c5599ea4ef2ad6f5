/*
 * Shows the form for adding or changing a device and leaves the verdict on the input to a
 * callback. The constructor fills the fields from the given device, or leaves them empty when
 * there is none. The OK signal and the Return key both lead to OnOk, which hands the fields to the
 * callback and either closes the form or shows the answer and stays open.
 */
#include "EncodeDeviceDialog.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include "ui_EncodeDeviceDialog.h"

namespace orka6300 {
namespace EncodeDevice {

CEncodeDeviceDialog::CEncodeDeviceDialog(const DeviceRow* device, const QString& state, Apply apply, QWidget* parent)
    : CBaseDialog(parent), m_ui(new Ui::CEncodeDeviceDialog), m_apply(std::move(apply))
{
    m_ui->setupUi(GetSetUpUiWidget());
    GetCloseBtn()->show();
    SetConfirmBtnBehavior(false);
    // Limits typing to five digits but not the value: 0 and 99999 can still be entered, so the
    // range must be checked later.
    m_ui->m_pEditPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_ui->m_pEditPort));
    m_ui->m_pLabelReason->hide();
    if (device == nullptr) {
        SetTitle(tr("Add Device"));
        m_ui->m_pLabelStateCaption->hide();
        m_ui->m_pLabelState->hide();
    } else {
        SetTitle(tr("Modify Device"));
        m_ui->m_pEditName->setText(QString::fromStdString(device->name));
        m_ui->m_pEditAddress->setText(QString::fromStdString(device->loginInfo.address));
        m_ui->m_pEditPort->setText(QString::number(device->loginInfo.port));
        m_ui->m_pEditUserName->setText(QString::fromStdString(device->loginInfo.userName));
        // The stored password is not put in the field; leaving it empty means it stays.
        m_ui->m_pEditPassword->setPlaceholderText(tr("Unchanged"));
        m_ui->m_pLabelState->setText(state);
    }
    connect(this, &CBaseDialog::SignalClickedOKBtn, this, &CEncodeDeviceDialog::OnOk);
    m_ui->m_pEditName->setFocus();
}

CEncodeDeviceDialog::~CEncodeDeviceDialog() = default;

DeviceEdit CEncodeDeviceDialog::Fields() const
{
    DeviceEdit edit;
    edit.name = m_ui->m_pEditName->text().toStdString();
    edit.address = m_ui->m_pEditAddress->text().toStdString();
    edit.port = m_ui->m_pEditPort->text().toStdString();
    edit.userName = m_ui->m_pEditUserName->text().toStdString();
    edit.password = m_ui->m_pEditPassword->text().toStdString();
    return edit;
}

QString CEncodeDeviceDialog::Reason() const
{
    // isVisible is also false while the dialog itself is not shown, so the reason is then empty.
    return m_ui->m_pLabelReason->isVisible() ? m_ui->m_pLabelReason->text() : QString();
}

void CEncodeDeviceDialog::keyPressEvent(QKeyEvent* event)
{
    // Return in any field tries OK; it never closes the form by itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOk();
        return;
    }
    CBaseDialog::keyPressEvent(event);
}

void CEncodeDeviceDialog::OnOk()
{
    // An empty answer means accepted; without a callback the form simply closes.
    const QString reason = m_apply ? m_apply(Fields()) : QString();
    if (reason.isEmpty()) {
        accept();
        return;
    }
    m_ui->m_pLabelReason->setText(reason);
    m_ui->m_pLabelReason->show();
}

} // namespace EncodeDevice
} // namespace orka6300
