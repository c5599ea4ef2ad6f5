#pragma once

// The login dialog's checks as plain functions: from the page, the typed
// inputs and the user store to the field that refuses them with its text,
// or to a pass.

#include <chrono>

#include <QString>

namespace Orka6300 {

enum class LoginField
{
    None,
    UserName,  // the user list's name field (login page)
    AdminName, // the super user's name field (registration page)
    Password,
    Verify,
};

struct LoginOutcome
{
    LoginField field = LoginField::None; // None: the inputs pass
    QString text;                        // translated message shown at the field
    bool clearPassword = false;          // a wrong or held password empties its field

    bool Passed() const { return field == LoginField::None; }
};

struct LoginInputs
{
    QString name;
    QString password;
    QString verify;
};

// What a login attempt with a password came to.
struct PasswordAttempt
{
    enum Result
    {
        Right,
        Wrong,
        Held, // too many wrong ones before: not checked
    };
    Result result = Wrong;
    std::chrono::milliseconds wait{0}; // Held: until another may be tried
};

// What the checks ask of the user store.
class ILoginStore
{
public:
    virtual ~ILoginStore() = default;
    // Exact, case-sensitive name.
    virtual bool HasUser(const QString& name) = 0;
    // One login attempt of the name with the password: counted by the login
    // throttle, which may hold it without checking the password.
    virtual PasswordAttempt AttemptPassword(const QString& name, const QString& password) = 0;
};

// The first-run registration of the super user.
LoginOutcome CheckRegistration(const LoginInputs& inputs);
// Login, user switch and unlock: the name and password fields checked, then
// one attempt of the password made through the store.
LoginOutcome AttemptLogin(const LoginInputs& inputs, ILoginStore& store);

} // namespace Orka6300
