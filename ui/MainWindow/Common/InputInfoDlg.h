#pragma once

// Asks for one name ("Add Group", "Modify Group", ...): the caller sets the
// title and, when modifying, the current name; an unchanged name ends as a
// rejection.

#include <functional>

#include "OrkaGUIToolkit/BaseDialog.h"

class QDialog;
class QLabel;
class QLineEdit;

namespace OrkaGUIToolkit {
class CValidateLineEdit;
}

class CInputInfoDlg : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CInputInfoDlg(QWidget* parent = nullptr);

    void SetInputText(const QString& text);
    // The name typed, without leading and trailing blanks.
    QString GetInputText() const;
    OrkaGUIToolkit::CValidateLineEdit* GetEdit() const { return m_pEditName; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void OnOKBtnClicked();

private:
    QLabel* m_pLabelName = nullptr;
    OrkaGUIToolkit::CValidateLineEdit* m_pEditName = nullptr;
    QString m_initialText;
};

// Ends a name dialog on confirm by the name typed against the initial one: an
// empty name shows the tip at the edit and keeps the dialog open, an unchanged
// one rejects it, a new one accepts it once save, when given, took it (a save
// turned down keeps the dialog open with the name typed; save tells why).
void CloseByName(QDialog* dialog, QLineEdit* edit, const QString& initial, const QString& emptyTip,
                 const std::function<bool()>& save = {});
