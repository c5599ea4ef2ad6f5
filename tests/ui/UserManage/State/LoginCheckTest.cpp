/*
 * Checks the two decisions behind the login form, registering the first user and logging in,
 * without any window. Each test walks a table of inputs and compares the outcome's field, message
 * and clear-password flag with the expected row. Login reads its users from an in-memory
 * ILoginStore, which also plays an account on hold.
 */
#include <gtest/gtest.h>

#include <map>

#include "ui/UserManage/State/LoginCheck.h"

using namespace Orka6300;

namespace {

// Holds names with plain passwords and keeps no count of wrong attempts, so table rows can share
// one store and run in any order.
class FakeStore : public ILoginStore
{
public:
    // The lookup is case-sensitive, which is why "Admin" misses the stored "admin".
    bool HasUser(const QString& name) override { return m_users.count(name) != 0; }
    PasswordAttempt AttemptPassword(const QString& name, const QString& password) override
    {
        auto it = m_users.find(name);
        PasswordAttempt attempt;
        attempt.result =
            it != m_users.end() && it->second == password ? PasswordAttempt::Right : PasswordAttempt::Wrong;
        // Runs after the comparison and overrides it: "held" is refused even with its right
        // password, secret1.
        if (name == "held") {
            attempt.result = PasswordAttempt::Held;
            // One millisecond over two seconds, so the expected "3 s" proves the wait is rounded
            // up; truncating or rounding to nearest would give 2.
            attempt.wait = std::chrono::milliseconds(2001);
        }
        return attempt;
    }
    std::map<QString, QString> m_users{{"admin", "secret1"}, {"held", "secret1"}};
};

struct Expect
{
    LoginInputs in;
    LoginField field;
    // Serves both as the expected message and as the label that identifies a failing row.
    const char* text;
};

} // namespace

TEST(LoginCheckTest, RegistrationRefusesEachBadInputAtItsField)
{
    // Each refused row breaks one rule. 12345 has five characters and is refused, while 123456
    // sits exactly on the minimum of six and passes in the last row.
    const Expect cases[] = {
        {{"a/b", "secret1", "secret1"},
         LoginField::AdminName,
         "A name cannot contain any of the following symbols(//)."},
        {{"", "secret1", "secret1"}, LoginField::AdminName, "Please register super user."},
        {{"root", "", ""}, LoginField::Password, "Password cannot be empty."},
        {{"root", "12345", "12345"}, LoginField::Password, "The length of password cannot be less than 6."},
        {{"root", "123456", "123457"}, LoginField::Verify, "Password you typed do not match."},
        {{"root", "123456", "123456"}, LoginField::None, ""},
    };
    for (const Expect& c : cases) {
        const LoginOutcome out = CheckRegistration(c.in);
        EXPECT_EQ(out.field, c.field) << c.text;
        EXPECT_EQ(out.text, QString::fromLatin1(c.text));
        // Registration leaves the typed passwords in place, even when the password itself is
        // refused.
        EXPECT_FALSE(out.clearPassword);
    }
}

TEST(LoginCheckTest, LoginRefusesUnknownNamesAndWrongPasswords)
{
    FakeStore store;
    const Expect cases[] = {
        {{"", "secret1", ""}, LoginField::UserName, "User name cannot be empty."},
        {{"Admin", "secret1", ""}, LoginField::UserName, "User does not exist."},
        {{"admin", "", ""}, LoginField::Password, "Password cannot be empty."},
        {{"admin", "secret2", ""}, LoginField::Password, "Password is incorrect."},
        {{"admin", "secret1", ""}, LoginField::None, ""},
        // Held by earlier wrong ones: the wait in whole seconds, the field emptied for the next try.
        {{"held", "secret1", ""}, LoginField::Password, "Too many wrong passwords: try again in 3 s."},
    };
    for (const Expect& c : cases) {
        const LoginOutcome out = AttemptLogin(c.in, store);
        EXPECT_EQ(out.field, c.field) << c.text;
        EXPECT_EQ(out.text, QString::fromLatin1(c.text));
        // The field is emptied only when a typed password was refused: "secret2" gives true, while
        // an empty password or an unknown name gives false.
        EXPECT_EQ(out.clearPassword, c.field == LoginField::Password && !c.in.password.isEmpty()) << c.text;
    }
}
