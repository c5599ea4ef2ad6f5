/*
 * Shows what the client holds about a device in a small form and keeps one such window per device.
 * CRemoteConfigDialog builds its rows once, and Reload fills them by position. The Refresh button
 * asks the device first and reloads on success. CRemoteConfigPresenter finds an open window by a
 * key stored on the dialog and brings it forward instead of opening a second one.
 */
#include "RemoteConfigDialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVariant>

#include "logical/Delegate/ServerInterfaces.h"
#include "logical/Plugin/AbstractDeviceManager.h"

namespace UiDataController {

namespace {

// A code without a case, such as 3, leaves the Device Type row empty.
QString CategoryText(int category)
{
    switch (category) {
    case 0:
        return CRemoteConfigDialog::tr("Encode Device");
    case 1:
        return CRemoteConfigDialog::tr("Decode Device");
    case 2:
        return CRemoteConfigDialog::tr("Storage Server");
    case 4:
        return CRemoteConfigDialog::tr("Cascading Server");
    default:
        return QString();
    }
}

} // namespace

CRemoteConfigDialog::CRemoteConfigDialog(orka6300::IAbstractDevice* device, QWidget* parent)
    : CBaseDialog(parent, true, false, false, false, true), m_device(device)
{
    SetTitle(tr("Remote Configuration"));
    SetConfirmBtnText(tr("Close"));
    GetCloseBtn()->show();
    auto* form = new QFormLayout(GetSetUpUiWidget());
    // Reload pairs its values with these rows by index, so a field added, removed or moved here
    // needs the same change there.
    for (const QString& field : {tr("Device Name"), tr("Device Type"), tr("Address"), tr("Port"), tr("User Name"),
                                 tr("Serial No."), tr("Channels"), tr("Start Channel"), tr("State")}) {
        auto* value = new QLabel(GetSetUpUiWidget());
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(field, value);
        m_fields.append(qMakePair(field, value));
    }
    m_refreshBtn = new QPushButton(tr("Refresh"), GetSetUpUiWidget());
    form->addRow(QString(), m_refreshBtn);
    connect(m_refreshBtn, &QPushButton::clicked, this, &CRemoteConfigDialog::OnRefresh);
    Reload();
    resize(380, 330);
}

void CRemoteConfigDialog::Reload()
{
    const DeviceLoginInfo login = m_device->GetLoginInfo();
    const bool online = m_device->IsLogin();
    const QStringList values = {
        QString::fromStdString(m_device->GetName()),  CategoryText(m_device->GetDeviceType()),
        QString::fromStdString(login.address),        QString::number(login.port),
        QString::fromStdString(login.userName),       QString::fromStdString(m_device->GetSerialNo()),
        QString::number(m_device->GetChannelCount()), QString::number(m_device->GetStartChannel()),
        online ? tr("Online") : tr("Offline"),
    };
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i].second->setText(values[i]);
    // The button follows the login state as read by this reload; a later change shows at the next
    // one.
    m_refreshBtn->setEnabled(online);
}

// The field is compared with the translated label, so pass the tr() text; an unknown one gives an
// empty string.
QString CRemoteConfigDialog::FieldText(const QString& field) const
{
    for (const auto& entry : m_fields)
        if (entry.first == field)
            return entry.second->text();
    return QString();
}

void CRemoteConfigDialog::OnRefresh()
{
    // On failure the message replaces the State value, the last row, and stays until the next
    // Reload.
    if (!m_device->Refresh())
        m_fields.last().second->setText(tr("The device cannot report its channels now."));
    else
        Reload();
}

namespace {

// Devices with the same ID stay apart when PID or type differs: PID "p", ID 5 and type 0 give
// "p/5/0".
QString DeviceKey(orka6300::IAbstractDevice* device)
{
    return QString::fromStdString(device->GetPID()) + QLatin1Char('/') + QString::number(device->GetID()) +
           QLatin1Char('/') + QString::number(device->GetDeviceType());
}

} // namespace

void CRemoteConfigPresenter::ShowRemoteConfig(orka6300::IAbstractDevice* device, int, QWidget* parent)
{
    const QString key = DeviceKey(device);
    // A closed dialog deletes itself and leaves a null pointer here; those must go before the
    // loop, which uses its entries unchecked.
    m_dialogs.removeAll(nullptr);
    for (const QPointer<CRemoteConfigDialog>& dialog : m_dialogs) {
        if (dialog->property("deviceKey").toString() == key) {
            dialog->Reload();
            dialog->raise();
            return;
        }
    }
    auto* dialog = new CRemoteConfigDialog(device, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setProperty("deviceKey", key);
    m_dialogs.append(dialog);
    dialog->show();
}

void CRemoteConfigPresenter::CloseAll()
{
    // Entries of windows closed since the last ShowRemoteConfig may be null, hence the check.
    for (const QPointer<CRemoteConfigDialog>& dialog : m_dialogs)
        if (dialog != nullptr)
            dialog->close();
    m_dialogs.clear();
}

} // namespace UiDataController
