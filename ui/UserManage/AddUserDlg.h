#pragma once

// The user-information half of the user dialog, one strategy per mode over
// the dialog's form: CAddUserDlg creates a user, CModifyUserDlg changes one.
// Both fill the type box with the roles the logged-in user may give, enable
// the fields the rules allow, check the inputs and store them. The users
// are held by ID, so a user deleted meanwhile is found gone, not freed.

#include <functional>
#include <vector>

#include <QObject>

#include "logical/Common/StoreResult.h"
#include "logical/Common/SystemDBStruct.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace Ui {
class CUserConfigWidget;
}

namespace orka6300 {
class CUser;
class UserWrite;
} // namespace orka6300

namespace Orka6300 {
struct UserDialogCase;
enum class UserField;
} // namespace Orka6300

// Who stands in the dialog now: the logged-in user, the edited one (null to
// add), and the right to manage users asked of the data controller.
Orka6300::UserDialogCase CurrentDialogCase(bool add, orka6300::CUser* edited, QWidget* parent);

class CBaseAddUserDlg : public QObject
{
    Q_OBJECT

public:
    CBaseAddUserDlg(Ui::CUserConfigWidget* form, QObject* parent);
    ~CBaseAddUserDlg() override;

    virtual void InitUserType();
    // The created user (add) or the edited one (modify); null when none (or gone).
    virtual orka6300::CUser* GetCurrentConfigUser() = 0;
    virtual void InitControlState() = 0;

    // What a save must pass before it stores anything, given the chosen role;
    // a refusal shows "Fail to save changes!".
    void SetStoreCheck(std::function<bool(int role)> check) { m_storeCheck = std::move(check); }
    // What runs the store of the user information (slow password hashes),
    // off the GUI thread; without one it runs in place.
    void SetStoreRunner(std::function<void(const std::function<void()>&)> run) { m_storeRunner = std::move(run); }
    // The role the type box names; -1 when it names none.
    int ChosenRole() const;
    // True when the last save stored the rights with the user (an add in one
    // write): there are none left to store.
    bool RightsStored() const { return m_rightsStored; }
    // What a refused save tells: why the store refused it (a full disk, a
    // read-only folder, ...: the write's own error) when it was the store,
    // else `otherwise`.
    static QString FailureText(const orka6300::UserWrite& refused, const QString& otherwise);

public slots:
    virtual bool OnChangedUserInfo() = 0;
    void OnCancelClicked() {}

protected:
    // The inputs' checks with the name look-up; a refusal is shown at its field.
    bool CheckUserInfo(bool modify, const QString& storedName);
    bool HasRegistered();
    bool MayStore(int role);
    // Fills the type box and enables the fields as the rules say for the case.
    void ApplyControlState(const Orka6300::UserDialogCase& dialogCase);
    void ShowNotice(const QString& text);
    QWidget* DialogWindow() const;
    // Runs store through the store runner; false when it threw.
    bool RunStore(const std::function<void()>& store);

    QComboBox* const pUserType;
    QLineEdit* const pUserName;
    QLineEdit* const pPassword;
    QLineEdit* const pVerifyPassword;
    bool m_rightsStored = false;

private:
    std::function<bool(int role)> m_storeCheck;
    std::function<void(const std::function<void()>&)> m_storeRunner;
};

class CAddUserDlg : public CBaseAddUserDlg
{
    Q_OBJECT

public:
    // rights: the rights the new user is stored with, read when it is saved.
    CAddUserDlg(Ui::CUserConfigWidget* form, std::function<std::vector<orka6300::UserPermissionInfo>()> rights,
                QObject* parent);

    orka6300::CUser* GetCurrentConfigUser() override;
    void InitControlState() override;

public slots:
    // A second save after the permissions failed reuses the created user.
    bool OnChangedUserInfo() override;

private:
    const std::function<std::vector<orka6300::UserPermissionInfo>()> m_rights;
    int m_createdID = -1;
};

class CModifyUserDlg : public CBaseAddUserDlg
{
    Q_OBJECT

public:
    CModifyUserDlg(Ui::CUserConfigWidget* form, orka6300::CUser* user, QObject* parent);

    void InitControlState() override;

public slots:
    orka6300::CUser* GetCurrentConfigUser() override;
    // Both password fields start empty; left empty they keep the stored one.
    bool OnChangedUserInfo() override;

private:
    const int m_userID;
};
