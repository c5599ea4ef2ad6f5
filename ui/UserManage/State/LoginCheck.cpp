/*
 * Decides whether a registration or a login may go on, without touching the dialog. Each check
 * runs in turn and the first that fails ends the function through Refuse, which names the field
 * and its translated message; a default LoginOutcome is a pass. AttemptLogin reaches the user
 * store only through ILoginStore.
 */
#include "ui/UserManage/State/LoginCheck.h"

#include <QCoreApplication>

#include "OrkaGUIToolkit/Core/TextUtil.h"

namespace Orka6300 {

namespace {

LoginOutcome Refuse(LoginField field, const char* text, bool clearPassword = false)
{
    LoginOutcome outcome;
    outcome.field = field;
    // The text is looked up in the CUserLoginDialog context, so a reworded message needs its
    // translation entry changed too.
    outcome.text = QCoreApplication::translate("CUserLoginDialog", text);
    outcome.clearPassword = clearPassword;
    return outcome;
}

} // namespace

LoginOutcome CheckRegistration(const LoginInputs& inputs)
{
    if (!OrkaGUIToolkit::IsInputValidV2(inputs.name))
        return Refuse(LoginField::AdminName, "A name cannot contain any of the following symbols(//).");
    if (inputs.name.isEmpty())
        return Refuse(LoginField::AdminName, "Please register super user.");
    if (inputs.password.isEmpty())
        return Refuse(LoginField::Password, "Password cannot be empty.");
    // Five characters are refused and six pass.
    if (inputs.password.size() <= 5)
        return Refuse(LoginField::Password, "The length of password cannot be less than 6.");
    if (inputs.verify != inputs.password)
        return Refuse(LoginField::Verify, "Password you typed do not match.");
    return LoginOutcome();
}

LoginOutcome AttemptLogin(const LoginInputs& inputs, ILoginStore& store)
{
    if (inputs.name.isEmpty())
        return Refuse(LoginField::UserName, "User name cannot be empty.");
    if (!store.HasUser(inputs.name))
        return Refuse(LoginField::UserName, "User does not exist.");
    if (inputs.password.isEmpty())
        return Refuse(LoginField::Password, "Password cannot be empty.");
    // Made last, since each attempt counts for the throttle: an empty field or an unknown name
    // uses none up.
    const PasswordAttempt attempt = store.AttemptPassword(inputs.name, inputs.password);
    if (attempt.result == PasswordAttempt::Held) {
        // Whole seconds, rounded up: a try after the told time is checked. The
        // field is emptied as after a wrong one, so that the password typed
        // after the wait is not joined to this one.
        LoginOutcome outcome = Refuse(LoginField::Password, "Too many wrong passwords: try again in %1 s.", true);
        // Adding 999 before the division rounds up: 1000 ms gives 1 s, and 1001 ms gives 2000 /
        // 1000 = 2 s.
        outcome.text = outcome.text.arg((attempt.wait.count() + 999) / 1000);
        return outcome;
    }
    if (attempt.result == PasswordAttempt::Wrong)
        return Refuse(LoginField::Password, "Password is incorrect.", true);
    return LoginOutcome();
}

} // namespace Orka6300
