#pragma once

// The screen lock: a small frameless modal dialog that blocks the client
// until the logged-in user gives the password in the unlock form.

#include <QDialog>

#include "OrkaGUIToolkit/BaseDialog.h"

class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;

namespace orka6300 {
class CUser;
}

class CLockDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CLockDlg(QWidget* parent = nullptr);

    QPushButton* GetUnlockButton() const { return m_pBtnUnlock; }
    QLabel* GetInfoLabel() const { return m_pInfoLbl; }

public slots:
    void OnUnLock();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_pInfoLbl;
    QPushButton* m_pBtnUnlock;
};

class CLockWnd : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    explicit CLockWnd(QWidget* parent = nullptr);

    void SetUser(orka6300::CUser* user);
    bool CheckInput();

    QComboBox* GetUserBox() const { return m_pUserComboBox; }
    QLineEdit* GetPasswordEdit() const { return m_pPassword; }
    QPushButton* GetUnlockButton() const { return m_pUnLockBtn; }

public slots:
    void OnUnLock();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QComboBox* m_pUserComboBox;
    QLineEdit* m_pPassword;
    QPushButton* m_pUnLockBtn;
    orka6300::CUser* m_user;
};
