#pragma once

// Asks the operator for another web port when the configured one is taken,
// naming the program that holds it. A free port entered is saved to the
// client configuration before the dialog closes; the store's answer waits
// for the launcher, which tells it with how the start went.

#include "OrkaGUIToolkit/BaseDialog.h"
#include "logical/Common/StoreResult.h"

class QLabel;
class QTextBrowser;

namespace OrkaGUIToolkit {
class CValidateLineEdit;
}

namespace Orka6300 {

class CWebServerConfigureDialog : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    CWebServerConfigureDialog(const QString& port, const QString& processName, QWidget* parent = nullptr);

    // The entered port, trimmed.
    QString GetPort() const;
    QString GetMessage() const;
    // The answer of the save of the port accepted (taken before one is).
    const orka6300::StoreResult& GetSaveAnswer() const { return m_saved; }
    OrkaGUIToolkit::CValidateLineEdit* GetEdit() const { return m_pEdit; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void OnOKBtnClicked();

private:
    void SetMessage(const QString& port, const QString& processName);

    QTextBrowser* m_pTextBrowser = nullptr;
    QLabel* m_pLabelName = nullptr;
    OrkaGUIToolkit::CValidateLineEdit* m_pEdit = nullptr;
    orka6300::StoreResult m_saved;
};

} // namespace Orka6300
