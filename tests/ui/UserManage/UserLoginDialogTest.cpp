#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QCursor>
#include <QLabel>

#include "Base/TimeUtil.h"
#include "logical/Config/LoginThrottle.h"
#include "OrkaGUIToolkit/Core/TemporaryData.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Local/LocalData.h"
#include "logical/Local/LocalLog.h"
#include "tests/support/AssemblyEnvironment.h"
#include "tests/support/ClientControllerFixture.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/PasswordChecks.h"
#include "tests/ui/UserManage/FakeModule.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/UserManage/UserLoginDialog.h"

namespace {

// The dialog shown (not exec'd) so that a test drives it as a person would.
struct Dialog
{
    explicit Dialog(int mode) : dialog(mode, nullptr)
    {
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    template <class T>
    T* Get(const char* name)
    {
        T* w = qobject_cast<T*>(dialog.Field(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void Type(const char* field, const QString& text)
    {
        auto* edit = Get<QLineEdit>(field);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void ClickLogin() { QTest::mouseClick(Get<QPushButton>("pLoginBtn"), Qt::LeftButton); }
    // The refusal the operator sees once the click is over and the event loop
    // ran: the text of a visible tip window over the field, which has the focus.
    QString ShownTip(const char* field)
    {
        QTest::qWait(50);
        QWidget* at = dialog.Field(field);
        EXPECT_EQ(QApplication::focusWidget() == nullptr ? nullptr : QApplication::focusWidget()->window(), &dialog);
        EXPECT_TRUE(at->hasFocus() || at->isAncestorOf(QApplication::focusWidget())) << field;
        const QRect fieldRect(at->mapToGlobal(QPoint(0, 0)), at->size());
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* tip = qobject_cast<QLabel*>(w);
            if (tip != nullptr && tip->windowType() == Qt::ToolTip && tip->isVisible() &&
                fieldRect.contains(tip->geometry().topLeft()))
                return tip->text();
        }
        return QString();
    }
    CUserLoginDialog dialog;
};

std::string CurrentName()
{
    orka6300::CUser* user = GetConfigManager()->GetUserConfig()->GetCurrentUser();
    return user != nullptr ? user->GetName() : std::string();
}

} // namespace

class UserLoginDialogTest : public ClientControllerFixture
{
protected:
    // Stores opened after the file layer that asks the plan, which a test may refuse.
    static void SetUpTestSuite() { testsupport::InstallFaultVfs(); }

    void SetUp() override
    {
        ClientControllerFixture::SetUp();
        // Each test from no failed logins on, with the delays of an installation.
        orka6300::GetLoginThrottle().SetDelays(std::chrono::milliseconds(500), std::chrono::seconds(30));
    }
};

// Runs first: the demo installation has no user yet.
TEST_F(UserLoginDialogTest, RegistersTheSuperUserOnTheFirstRun)
{
    std::vector<orka6300::CUser*> users;
    Users()->GetUserList(users);
    ASSERT_TRUE(users.empty());

    Dialog d(0);
    EXPECT_EQ(d.dialog.GetTitle(), "Register Administrator");
    EXPECT_FALSE(d.Get<QComboBox>("pUserComboBox")->isVisibleTo(&d.dialog));
    EXPECT_TRUE(d.Get<QLineEdit>("pVerPassword")->isVisibleTo(&d.dialog));
    EXPECT_EQ(d.Get<QPushButton>("pLoginBtn")->text(), "Register");

    d.Type("m_pEditUserName", "root");
    d.Type("pPassword", "12345");
    d.Type("pVerPassword", "12345");
    QTest::mouseClick(d.Get<QLineEdit>("pVerPassword"), Qt::LeftButton); // the focus away from the password
    d.ClickLogin();
    EXPECT_EQ(d.ShownTip("pPassword"), "The length of password cannot be less than 6.");
    // It stays until a key is typed.
    QTest::keyClick(d.dialog.Field("pPassword"), Qt::Key_Shift);
    EXPECT_EQ(d.ShownTip("pPassword"), "The length of password cannot be less than 6.");
    QTest::keyClick(d.dialog.Field("pPassword"), Qt::Key_A);
    EXPECT_EQ(d.ShownTip("pPassword"), "");
    d.Type("pPassword", "123456");
    d.Type("pVerPassword", "123450");
    QTest::mouseClick(d.Get<QLineEdit>("pPassword"), Qt::LeftButton);
    QTest::keyClick(&d.dialog, Qt::Key_Return); // Return refuses as the button does
    EXPECT_EQ(d.ShownTip("pVerPassword"), "Password you typed do not match.");
    EXPECT_EQ(d.dialog.result(), QDialog::Rejected);
    Users()->GetUserList(users);
    EXPECT_TRUE(users.empty());

    d.Type("pVerPassword", "123456");
    QTest::keyClick(&d.dialog, Qt::Key_Return); // Return runs the login as the button does
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentName(), "root");
}

TEST_F(UserLoginDialogTest, LogsInOnlyWithTheStoredPassword)
{
    EnsureUser("root", "123456", 0);
    EnsureUser("op", "operator1", 2);
    ASSERT_TRUE(Users()->Login("root", "123456"));

    Dialog d(0);
    EXPECT_EQ(d.dialog.GetTitle(), "Login");
    auto* combo = d.Get<QComboBox>("pUserComboBox");
    EXPECT_EQ(combo->currentText(), "root"); // the last one logged in
    EXPECT_FALSE(d.Get<QLineEdit>("pVerPassword")->isVisibleTo(&d.dialog));
    EXPECT_TRUE(d.Get<QCheckBox>("m_pChkAutoLogin")->isEnabled());

    combo->setCurrentIndex(combo->findText("op"));
    EXPECT_FALSE(d.Get<QCheckBox>("m_pChkAutoLogin")->isEnabled()); // no right 401

    // (A name that differs from a user's in case only becomes that user's
    // as the focus leaves the field: the list matches without case.)
    combo->setEditText("nobody");
    d.Type("pPassword", "operator1");
    d.ClickLogin();
    EXPECT_EQ(d.ShownTip("pUserComboBox"), "User does not exist.");

    combo->setEditText("op");
    d.Type("pPassword", "operator2");
    d.ClickLogin();
    EXPECT_EQ(d.ShownTip("pPassword"), "Password is incorrect.");
    EXPECT_TRUE(d.Get<QLineEdit>("pPassword")->text().isEmpty());
    EXPECT_EQ(d.dialog.result(), QDialog::Rejected);
    EXPECT_EQ(CurrentName(), "root");

    d.Type("pPassword", "operator1");
    d.ClickLogin();
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentName(), "op");
}

TEST_F(UserLoginDialogTest, SwitchingToTheCurrentUserChangesNothing)
{
    EnsureUser("root", "123456", 0);
    ASSERT_TRUE(Users()->Login("root", "123456"));
    const int logins = Users()->GetCurrentUser()->GetLoginTimes();

    Dialog d(1);
    EXPECT_EQ(d.dialog.GetTitle(), "User Switch");
    d.Get<QComboBox>("pUserComboBox")->setEditText("root");
    d.Type("pPassword", "123456");
    d.ClickLogin();
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Users()->GetCurrentUser()->GetLoginTimes(), logins);
}

namespace {

// A page with unsaved edits, which it asks about when left.
class CEditedPage : public CFakeModule
{
public:
    bool AskLeave() override
    {
        return !edited || OrkaGUIToolkit::CWarningDlg::AskToLeaveEdits(
                              QStringLiteral("Information"), QStringLiteral("Edited, save?"), nullptr,
                              [] { return false; }, [this] { edited = false; });
    }
    bool edited = true;
};

} // namespace

// A switch to another user with a page's unsaved edits asks about them
// first: Cancel keeps the edits and the user, the dialog open; Don't Save
// drops them and the switch goes on.
TEST_F(UserLoginDialogTest, ASwitchAsksAboutUnsavedEditsFirst)
{
    EnsureUser("root", "123456", 0);
    EnsureUser("op", "operator1", 2);
    ASSERT_TRUE(Users()->Login("root", "123456"));
    CEditedPage page;
    Orka6300::CViewStoregeManager::Instance()->AddModule(&page, QStringLiteral("test"));
    Dialog d(1);
    d.Get<QComboBox>("pUserComboBox")->setEditText("op");
    d.Type("pPassword", "operator1");
    {
        OrkaGUIToolkit::CWarningDlgScript cancel({OrkaGUIToolkit::CWarningDlg::CancelAnswer});
        d.ClickLogin();
        EXPECT_EQ(cancel.Asked().size(), 1);
    }
    EXPECT_TRUE(page.edited);
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_EQ(d.dialog.result(), QDialog::Rejected);
    EXPECT_EQ(CurrentName(), "root");
    {
        OrkaGUIToolkit::CWarningDlgScript drop({OrkaGUIToolkit::CWarningDlg::DiscardAnswer});
        d.ClickLogin();
        EXPECT_EQ(drop.Asked().size(), 1);
    }
    Orka6300::CViewStoregeManager::Instance()->ReleaseOwnModules();
    EXPECT_FALSE(page.edited);
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentName(), "op");
}

// Typed as a person types: the whole name, then a click at the middle of the
// password field, in the login at start-up and in the user switch. Nothing of
// the name's completion lies over that point: the focus goes to the password
// field, and the name stays as typed, also where it begins another name
// ("oper1" of "oper10").
TEST_F(UserLoginDialogTest, AClickInThePasswordFieldTakesThePassword)
{
    EnsureUser("root", "123456", 0);
    EnsureUser("guard", "guard1234", 2);
    EnsureUser("oper10", "oper10pass", 2);
    EnsureUser("oper1", "oper1234", 2);
    struct Case
    {
        const char* name;
        const char* password;
    };
    for (const Case& c : {Case{"guard", "guard1234"}, Case{"oper1", "oper1234"}}) {
        for (int mode : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (mode == 0 ? " at the login" : " at the user switch"));
            ASSERT_TRUE(Users()->Login("root", "123456"));
            Dialog d(mode);
            auto* combo = d.Get<QComboBox>("pUserComboBox");
            auto* password = d.Get<QLineEdit>("pPassword");
            if (mode == 0) {
                // The remembered name is filled in: the password waits, a click takes the name.
                ASSERT_TRUE(password->hasFocus());
                QTest::mouseClick(d.dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  combo->lineEdit()->mapTo(&d.dialog, combo->lineEdit()->rect().center()));
                ASSERT_TRUE(assembly::WaitFor([combo] { return combo->lineEdit()->hasFocus(); }, 10000));
            }
            ASSERT_TRUE(combo->lineEdit()->hasFocus());
            combo->lineEdit()->selectAll();
            QTest::keyClicks(combo->lineEdit(), c.name);
            const QPoint middle = password->mapTo(&d.dialog, password->rect().center());
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w != &d.dialog && w->isVisible()) {
                    EXPECT_FALSE(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(d.dialog.mapToGlobal(middle)))
                        << "a " << w->metaObject()->className() << " lies over the password field's middle";
                }
            }
            QTest::mouseClick(d.dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, middle);
            ASSERT_TRUE(assembly::WaitFor([password] { return password->hasFocus(); }, 10000));
            QTest::keyClicks(QApplication::focusWidget(), c.password);
            EXPECT_EQ(combo->currentText(), c.name);
            EXPECT_EQ(password->text(), c.password);
            d.ClickLogin();
            EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
            EXPECT_EQ(CurrentName(), c.name);
        }
    }
    // The tests after this one start from the super user as the last one logged in.
    ASSERT_TRUE(Users()->Login("root", "123456"));
}

TEST_F(UserLoginDialogTest, TheAutomaticLoginChoiceIsStored)
{
    EnsureUser("root", "123456", 0);
    orka6300::CSystemConfig* system = GetConfigManager()->GetSystemConfig();
    ASSERT_FALSE(system->GetEnableAutoLogin());

    Dialog d(0);
    d.Get<QComboBox>("pUserComboBox")->setEditText("root");
    d.Get<QCheckBox>("m_pChkAutoLogin")->setChecked(true);
    d.Type("pPassword", "123456");
    d.ClickLogin();
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(system->GetEnableAutoLogin());
    system->SetEnableAutoLogin(false);
    ASSERT_TRUE(system->Save());
}

TEST_F(UserLoginDialogTest, UnlockOffersTheCurrentUserAndTheSuperUsers)
{
    EnsureUser("root", "123456", 0);
    EnsureUser("op", "operator1", 2);
    EnsureUser("op2", "operator2", 2);
    ASSERT_TRUE(Users()->Login("op", "operator1"));

    Dialog d(2);
    EXPECT_EQ(d.dialog.GetTitle(), "Unlock");
    auto* combo = d.Get<QComboBox>("pUserComboBox");
    EXPECT_FALSE(combo->isEditable());
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    EXPECT_EQ(offered, QStringList({"root", "op"}));
    EXPECT_FALSE(d.Get<QPushButton>("pCacelBtn")->isVisibleTo(&d.dialog));

    // The window's close command is refused.
    d.dialog.close();
    EXPECT_TRUE(d.dialog.isVisible());

    combo->setCurrentIndex(combo->findText("root"));
    d.Type("pPassword", "123456");
    d.ClickLogin();
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentName(), "root");
}

namespace {

int SystemLogRows()
{
    orka6300::GetLocalDataHolder()->GetLocalLog()->Flush();
    return std::atoi(assembly::QueryLocal("SELECT COUNT(*) FROM SystemLog").c_str());
}

// The types of the system log rows after the first `from`, in order ("0,0").
std::string SystemLogTypesAfter(int from)
{
    orka6300::GetLocalDataHolder()->GetLocalLog()->Flush();
    return assembly::QueryLocal("SELECT group_concat(LogType) FROM (SELECT LogType FROM SystemLog ORDER BY rowid "
                                "LIMIT -1 OFFSET " +
                                std::to_string(from) + ")");
}

} // namespace

TEST_F(UserLoginDialogTest, EachModeWritesItsSystemLogEntries)
{
    EnsureUser("root", "123456", 0);
    EnsureUser("op", "operator1", 2);
    struct Case
    {
        int mode;
        const char* current; // logged in before; null: nobody (the account was deleted)
        const char* name;
        const char* password;
        const char* logged; // at construction, then after the login
        bool forgets;       // what the previous user left remembered
    } cases[] = {
        {0, "root", "op", "operator1", "0", true},   // the login
        {1, "root", "op", "operator1", "1,0", true}, // logout of the previous user, login
        {1, "root", "root", "123456", "", false},    // the current user: nothing
        {2, "op", "root", "123456", "2,3,0", true},  // lock, unlock, login of another user
        {2, "op", "op", "operator1", "2,3", true},   // the locking user unlocks
        {1, nullptr, "op", "operator1", "0", true},  // a switch with nobody logged in is a login
    };
    for (const Case& c : cases) {
        if (c.current == nullptr)
            ASSERT_TRUE(Users()->Logout());
        else
            ASSERT_TRUE(Users()->Login(c.current, c.current == std::string("root") ? "123456" : "operator1"));
        const int before = SystemLogRows();
        OrkaGUIToolkit::CTemporaryDataManager::Instance()->SetSessionValue("NVR/Password", "Server.Pw");
        Dialog d(c.mode);
        auto* combo = d.Get<QComboBox>("pUserComboBox");
        if (combo->isEditable())
            combo->setEditText(c.name);
        else
            combo->setCurrentIndex(combo->findText(c.name));
        d.Type("pPassword", c.password);
        d.ClickLogin();
        EXPECT_EQ(d.dialog.result(), QDialog::Accepted) << c.mode << " " << c.name;
        EXPECT_EQ(SystemLogTypesAfter(before), c.logged) << c.mode << " " << c.name;
        EXPECT_EQ(CurrentName(), c.name);
        EXPECT_EQ(OrkaGUIToolkit::CTemporaryDataManager::Instance()->GetValue("NVR/Password").isValid(), !c.forgets)
            << c.mode << " " << c.name;
    }
}

// At start-up nobody is logged in yet: the login writes one row, and it names the user.
TEST_F(UserLoginDialogTest, ALoginWritesOneRowNamingTheUser)
{
    EnsureUser("root", "123456", 0);
    const orka6300::CUser* op = EnsureUser("op", "operator1", 2);
    ASSERT_TRUE(Users()->Logout());
    const int before = SystemLogRows();
    Dialog d(0);
    d.Get<QComboBox>("pUserComboBox")->setEditText("op");
    d.Type("pPassword", "operator1");
    d.ClickLogin();
    ASSERT_EQ(d.dialog.result(), QDialog::Accepted);
    orka6300::GetLocalDataHolder()->GetLocalLog()->Flush();
    EXPECT_EQ(assembly::QueryLocal("SELECT group_concat(LogType || ' ' || UserName || ' ' || UserID, ', ') FROM "
                                   "(SELECT * FROM SystemLog ORDER BY rowid LIMIT -1 OFFSET " +
                                   std::to_string(before) + ")"),
              "0 op " + std::to_string(op->GetID()));
}

TEST_F(UserLoginDialogTest, AutomaticLoginOnlyForALastUserWithTheLocalParameterRight)
{
    EnsureUser("root", "123456", 0);
    orka6300::CUser* op = EnsureUser("op", "operator1", 2);
    orka6300::CSystemConfig* system = GetConfigManager()->GetSystemConfig();
    // Later than every earlier login, a second apart.
    Base::TimeUtil::CTestClock clock(Base::TimeUtil::Now() + 100);
    ASSERT_TRUE(Users()->Login("root", "123456"));
    EXPECT_EQ(AutomaticLoginUser(), nullptr); // setting off

    system->SetEnableAutoLogin(true);
    EXPECT_EQ(AutomaticLoginUser(), Users()->GetUserByName("root"));
    clock.AdvanceSeconds(1);
    ASSERT_TRUE(Users()->Login("op", "operator1"));
    EXPECT_EQ(AutomaticLoginUser(), nullptr); // an operator without right 401

    ASSERT_TRUE(op->SetPermissions({orka6300::UserPermissionInfo(401, -1, -1, std::string())}));
    EXPECT_EQ(AutomaticLoginUser(), op);
    system->SetEnableAutoLogin(false);
}

// At the client, three wrong passwords are checked freely; then each try
// waits, the dialog says how long, and a password typed within the wait is
// not checked, not even the right one. Guessers elsewhere never hold it.
TEST_F(UserLoginDialogTest, AWrongPasswordIsDelayedAfterThreeAndTheWaitIsTold)
{
    EnsureUser("root", "123456", 0);
    EnsureUser("op", "operator1", 2);
    ASSERT_TRUE(Users()->Login("root", "123456"));
    Base::TimeUtil::CTestClock clock(Base::TimeUtil::Now() + 100);
    for (int n = 0; n < 10; ++n)
        Users()->AttemptLogin("op", "guess", "10.7.0." + std::to_string(n + 1));
    testsupport::CPasswordChecks checks;

    Dialog d(0);
    d.Get<QComboBox>("pUserComboBox")->setEditText("op");
    for (int n = 0; n < 3; ++n) {
        d.Type("pPassword", "wrong" + QString::number(n));
        d.ClickLogin();
        EXPECT_EQ(d.ShownTip("pPassword"), "Password is incorrect.") << n;
    }
    EXPECT_EQ(3, checks.Count());
    d.Type("pPassword", "operator1");
    d.ClickLogin();
    EXPECT_EQ(d.ShownTip("pPassword"), "Too many wrong passwords: try again in 1 s.");
    EXPECT_EQ(3, checks.Count()) << "the right password within the wait is not checked";
    EXPECT_EQ(d.dialog.result(), QDialog::Rejected);
    EXPECT_EQ(CurrentName(), "root");

    // Each wrong one after a wait doubles it.
    for (int wait : {500, 1000}) {
        clock.AdvanceMs(wait);
        d.Type("pPassword", "wrong");
        d.ClickLogin();
        EXPECT_EQ(d.ShownTip("pPassword"), "Password is incorrect.");
    }
    d.Type("pPassword", "operator1");
    d.ClickLogin();
    EXPECT_EQ(d.ShownTip("pPassword"), "Too many wrong passwords: try again in 2 s.");
    clock.AdvanceMs(2000);
    d.Type("pPassword", "operator1");
    d.ClickLogin();
    EXPECT_EQ(6, checks.Count());
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentName(), "op");
}

// A password refused unchecked, held by the wrong ones before it, is emptied
// as a wrong one is: the right password typed after the told wait, into the
// field as the refusal left it, logs in. At the login and the user switch.
TEST_F(UserLoginDialogTest, AfterAHeldRefusalTheRightPasswordTypedAfterTheWaitLogsIn)
{
    EnsureUser("root", "123456", 0);
    EnsureUser("op", "operator1", 2);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "login" : "user switch");
        ASSERT_TRUE(Users()->Login("root", "123456"));
        Base::TimeUtil::CTestClock clock(Base::TimeUtil::Now() + 100);
        orka6300::GetLoginThrottle().SetDelays(std::chrono::milliseconds(500), std::chrono::seconds(30));
        Dialog d(mode);
        d.Get<QComboBox>("pUserComboBox")->setEditText("op");
        auto* password = d.Get<QLineEdit>("pPassword");
        for (int n = 0; n < 3; ++n) {
            QTest::keyClicks(password, "wrong" + QString::number(n));
            d.ClickLogin();
            ASSERT_EQ(d.ShownTip("pPassword"), "Password is incorrect.") << n;
        }
        QTest::keyClicks(password, "operator1");
        d.ClickLogin();
        EXPECT_EQ(d.ShownTip("pPassword"), "Too many wrong passwords: try again in 1 s.");
        EXPECT_EQ(password->text(), "");
        clock.AdvanceMs(1000);
        QTest::keyClicks(password, "operator1");
        d.ClickLogin();
        EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
        EXPECT_EQ(CurrentName(), "op");
    }
}

// On a later start the name of the last login is filled in and the focus
// waits in the password field: the keys typed at once are the password.
TEST_F(UserLoginDialogTest, ARememberedNameLeavesTheKeysToThePassword)
{
    EnsureUser("root", "123456", 0);
    EnsureUser("op", "operator1", 2);
    // Logged in last, also when another login of this second (or a test clock's) is as late.
    const auto loginLast = [](const std::string& name, const std::string& password) {
        std::vector<orka6300::CUser*> users;
        Users()->GetUserList(users);
        std::int64_t latest = Base::TimeUtil::Now();
        for (orka6300::CUser* user : users)
            latest = std::max(latest, user->GetLastLoginTime());
        Base::TimeUtil::CTestClock clock(latest + 1);
        return Users()->Login(name, password);
    };
    ASSERT_TRUE(loginLast("op", "operator1"));
    Users()->Logout();
    Dialog d(0);
    auto* password = d.Get<QLineEdit>("pPassword");
    EXPECT_EQ(d.Get<QComboBox>("pUserComboBox")->currentText(), "op");
    ASSERT_TRUE(assembly::WaitFor([password] { return password->hasFocus(); }, 10000));
    for (const char c : std::string("operator1"))
        QTest::keyClick(d.dialog.windowHandle(), c);
    QTest::keyClick(d.dialog.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(d.Get<QComboBox>("pUserComboBox")->currentText(), "op");
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentName(), "op");
    ASSERT_TRUE(loginLast("root", "123456"));
}

// While a password is checked (held here in the check) the dialog says it
// logs in, shows the busy cursor and takes no click or key; afterwards it is
// as before.
TEST_F(UserLoginDialogTest, TheDialogWaitsWhileThePasswordIsChecked)
{
    EnsureUser("root", "123456", 0);
    EnsureUser("op", "operator1", 2);
    ASSERT_TRUE(Users()->Login("root", "123456"));
    Dialog d(0);
    d.Get<QComboBox>("pUserComboBox")->setEditText("op");
    d.Type("pPassword", "wrong");

    struct Seen
    {
        bool login = true, cancel = true, password = true, name = true;
        QString tip;
        bool tipShown = false;
        bool busyCursor = false;
        int checksAfterClicks = 0;
    } seen;
    testsupport::CPasswordChecks checks([&] {
        seen.login = d.Get<QPushButton>("pLoginBtn")->isEnabled();
        seen.cancel = d.Get<QPushButton>("pCacelBtn")->isEnabled();
        seen.password = d.Get<QLineEdit>("pPassword")->isEnabled();
        seen.name = d.Get<QComboBox>("pUserComboBox")->isEnabled();
        auto* tip = d.Get<QLabel>("m_pLabelTip");
        seen.tip = tip->text();
        seen.tipShown = tip->isVisible() && tip->width() >= tip->fontMetrics().horizontalAdvance(tip->text());
        seen.busyCursor =
            QApplication::overrideCursor() != nullptr && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        QTest::mouseClick(d.Get<QPushButton>("pLoginBtn"), Qt::LeftButton);
        QTest::keyClick(&d.dialog, Qt::Key_Return);
        QTest::keyClick(&d.dialog, Qt::Key_Escape);
        seen.checksAfterClicks = checks.Count();
    });
    d.ClickLogin();

    EXPECT_FALSE(seen.login);
    EXPECT_FALSE(seen.cancel);
    EXPECT_FALSE(seen.password);
    EXPECT_FALSE(seen.name);
    EXPECT_EQ(seen.tip, QString::fromUtf8("Logging in\u2026"));
    EXPECT_TRUE(seen.tipShown);
    EXPECT_TRUE(seen.busyCursor);
    EXPECT_EQ(1, seen.checksAfterClicks) << "a click or key during the check starts no other";
    EXPECT_EQ(1, checks.Count());
    EXPECT_TRUE(d.dialog.isVisible()) << "Escape during the check closes nothing";

    // Afterwards: the refusal, everything enabled again, the cursor back.
    EXPECT_EQ(d.ShownTip("pPassword"), "Password is incorrect.");
    EXPECT_TRUE(d.Get<QPushButton>("pLoginBtn")->isEnabled());
    EXPECT_TRUE(d.Get<QPushButton>("pCacelBtn")->isEnabled());
    EXPECT_TRUE(d.Get<QLineEdit>("pPassword")->isEnabled());
    EXPECT_TRUE(d.Get<QComboBox>("pUserComboBox")->isEnabled());
    EXPECT_EQ(d.Get<QLabel>("m_pLabelTip")->text(), "");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    d.Type("pPassword", "operator1");
    d.ClickLogin();
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentName(), "op");
}

// A wrong password's count the store refused (a full volume) is written when
// the operator cancels the dialog, once the store takes writes again: a
// restart after the Cancel gives a guesser no fresh tries.
TEST_F(UserLoginDialogTest, ACountTheStoreRefusedIsWrittenAtCancel)
{
    EnsureUser("root", "123456", 0);
    EnsureUser("cancelop", "operator1", 2);
    const auto stored = [] {
        return assembly::QueryText("System", "SELECT Failures FROM LocalLoginFailure WHERE Name = 'cancelop'");
    };
    Dialog d(0);
    d.Get<QComboBox>("pUserComboBox")->setEditText("cancelop");
    {
        testsupport::CRefusingStore full(assembly::ProgramDir(), "System", testsupport::StoreWriteRefusals().front());
        d.Type("pPassword", "wrong");
        d.ClickLogin();
        EXPECT_EQ(d.ShownTip("pPassword"), "Password is incorrect.");
    }
    EXPECT_NE(stored(), "1") << "the store refused it";
    QTest::mouseClick(d.Get<QPushButton>("pCacelBtn"), Qt::LeftButton);
    EXPECT_EQ(d.dialog.result(), QDialog::Rejected);
    EXPECT_EQ(stored(), "1");
}
