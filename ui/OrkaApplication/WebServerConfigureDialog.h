#pragma once

// Asks the operator for another web port when the configured one is taken,
// naming the program that holds it. A free port entered is saved to the
// client configuration before the dialog closes.

#include "OrkaGUIToolkit/BaseDialog.h"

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
};

} // namespace Orka6300
