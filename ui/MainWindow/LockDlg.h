#pragma once

// The screen lock: a small frameless modal dialog that blocks the client
// until the logged-in user gives the password in the unlock form.

#include <memory>

#include <QDialog>

#include "OrkaGUIToolkit/BaseDialog.h"

class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;

namespace orka6300 {
class CUser;
}

namespace Ui {
class CLockDlgUi;
class CLockWnd;
} // namespace Ui

class CLockDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CLockDlg(QWidget* parent = nullptr);
    ~CLockDlg() override;

    QPushButton* GetUnlockButton() const;
    QLabel* GetInfoLabel() const;

public slots:
    void OnUnLock();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::CLockDlgUi> m_ui;
};

class CLockWnd : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CLockWnd(QWidget* parent = nullptr);
    ~CLockWnd() override;

    void SetUser(orka6300::CUser* user);
    bool CheckInput();

    QComboBox* GetUserBox() const;
    QLineEdit* GetPasswordEdit() const;
    QPushButton* GetUnlockButton() const;
    // The refusal shown now (it stays until the next key press); empty when none.
    QString GetShownRefusal() const;

    // Also during the password check: the form ends and its answer unlocks
    // nothing. A wrong password's count the store refused goes then (after
    // the check): no later failure brings it along once the form is gone.
    void reject() override;

public slots:
    void OnUnLock();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the text under the widget until the next key press.
    void ShowRefusal(QWidget* at, const QString& text);
    void HideRefusal();
    // Writes the counts of wrong passwords the store refused before.
    void StoreHeldCounts();

    std::unique_ptr<Ui::CLockWnd> m_ui;
    orka6300::CUser* m_user;
    QString m_refusal;
    bool m_busy = false;      // a password is being checked
    bool m_cancelled = false; // rejected since the check began
};
