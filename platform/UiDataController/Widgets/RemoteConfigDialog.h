#pragma once

// The remote configuration of a device: a small dialog of what the client
// knows of it (address, account, serial number, channels, login state),
// with a button that asks the device to report its channels again.

#include <QPointer>
#include <QList>

#include "OrkaGUIToolkit/BaseDialog.h"
#include "UiDataController/PublicClientController.h"

class QLabel;
class QPushButton;

namespace UiDataController {

class CRemoteConfigDialog : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    // The device stays owned by the controller's model and must outlive the dialog.
    CRemoteConfigDialog(orka6300::IAbstractDevice* device, QWidget* parent = nullptr);

    // Reads the device's state again.
    void Reload();
    QString FieldText(const QString& field) const;
    QPushButton* GetRefreshBtn() const { return m_refreshBtn; }

private:
    void OnRefresh();

    orka6300::IAbstractDevice* const m_device;
    QList<QPair<QString, QLabel*>> m_fields;
    QPushButton* m_refreshBtn = nullptr;
};

// What the controller calls to open the dialog; one window per device.
class CRemoteConfigPresenter : public QObject, public IRemoteConfigPresenter
{
    Q_OBJECT

public:
    explicit CRemoteConfigPresenter(QObject* parent = nullptr) : QObject(parent) {}
    void ShowRemoteConfig(orka6300::IAbstractDevice* device, int language, QWidget* parent) override;
    void CloseAll() override;

private:
    QList<QPointer<CRemoteConfigDialog>> m_dialogs;
};

} // namespace UiDataController
