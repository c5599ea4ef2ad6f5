#pragma once

// The login dialog: mode 0 logs in at start-up, 1 switches the user, 2
// unlocks the locked client. With no user at all it registers the super user.
// exec() is Accepted only once a user is logged in (or the switch names the
// current user).

#include <functional>
#include <memory>

#include <QStringList>

#include "OrkaGUIToolkit/BaseDialog.h"

class QCompleter;
class QWidget;

namespace Ui {
class UserLoginWidget;
}

namespace Orka6300 {
enum class LoginField;
}

namespace orka6300 {
class CUser;
}

// The user the start-up logs in again without the dialog: the last one
// logged in, when automatic login is on and that user may change the local
// parameters (the right that offers "Automatic Login"); else null.
orka6300::CUser* AutomaticLoginUser();

class CUserLoginDialog : public OrkaGUIToolkit::CBaseDialog
{
    Q_OBJECT

public:
    CUserLoginDialog(int mode, QWidget* parent = nullptr);
    ~CUserLoginDialog() override;

    bool RegisterSuperAdmin();
    bool CheckLogin();

    // The form's fields, for the screenshots and tests.
    QWidget* Field(const char* objectName) const;

public slots:
    void OnLogin();
    void OnCancle();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void OnCurrentUserChanged(int index);

private:
    void BuildRegistrationPage();
    void BuildLoginPage();
    void TakeOut(QWidget* widget);
    void ShowTip(Orka6300::LoginField field, const QString& text);
    void NotifyModulesLogin();
    // A switch away from the logged-in user: the modules' unsaved edits asked
    // about, then the busy modules stopped when the operator agrees. False
    // when the operator keeps either: the user stays.
    bool StopBusyModules();
    // Runs the check or store off the GUI thread while the dialog shows it waits.
    void RunWaiting(const std::function<void()>& task);
    static void WriteSystemLog(int type);

    std::unique_ptr<Ui::UserLoginWidget> m_ui;
    int m_mode;
    QCompleter* m_pCompleter = nullptr;
    bool m_autoLogin = false;
    bool m_busy = false;
};
