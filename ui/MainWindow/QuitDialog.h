/*
 * Declares two dialogs that lay themselves out in their constructors; the about box also lets
 * callers read its logo, OK button and logging flag.
 */
#pragma once

// The quit confirmation and the about box.

#include "OrkaGUIToolkit/BaseDialog.h"

class QLabel;
class QPushButton;

namespace orka6300 {

class CQuitDialog : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CQuitDialog(QWidget* parent = nullptr);
};

} // namespace orka6300

class CAboutDialog : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CAboutDialog(QWidget* parent = nullptr);

    bool IsSdkLogging() const { return m_sdkLogging; }
    QLabel* GetLogoLabel() const { return m_pLogoLabel; }
    QPushButton* GetOkButton() const { return m_pOkBtn; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnDoubleClickedAboutLogo();

private:
    // Both widgets are created under the dialog's form, so Qt's parent ownership deletes them.
    QLabel* m_pLogoLabel;
    QPushButton* m_pOkBtn;
    bool m_sdkLogging;
};
