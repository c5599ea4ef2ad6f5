#pragma once

// The form that adds a device or changes one: name, address, port, user
// name and password. The password is never filled in; on a change an empty
// field keeps the stored one. OK hands the fields to the caller's apply
// step; a refusal shows its reason in the form, which stays open.

#include <functional>
#include <memory>

#include "DeviceEditRules.h"
#include "OrkaGUIToolkit/BaseDialog.h"

namespace Ui {
class CEncodeDeviceDialog;
}

namespace orka6300 {
namespace EncodeDevice {

// Framed and titled as the client's other dialogs, with their OK and Cancel.
class CEncodeDeviceDialog : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    // Empty answer: applied, the form closes; otherwise the reason shown.
    using Apply = std::function<QString(const DeviceEdit& edit)>;

    // `device` null: a new device; otherwise the device changed, whose
    // state line reads `state`.
    CEncodeDeviceDialog(const DeviceRow* device, const QString& state, Apply apply, QWidget* parent = nullptr);
    ~CEncodeDeviceDialog() override;

    DeviceEdit Fields() const;
    QString Reason() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void OnOk();

private:
    std::unique_ptr<Ui::CEncodeDeviceDialog> m_ui;
    Apply m_apply;
};

} // namespace EncodeDevice
} // namespace orka6300
