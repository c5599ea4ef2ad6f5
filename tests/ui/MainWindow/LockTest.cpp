// The screen lock with the users of a fresh System database.

#include <gtest/gtest.h>

#include <chrono>

#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QApplication>
#include <QTest>
#include <QWindow>

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "Base/TimeUtil.h"
#include "ShellFixture.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/LoginThrottle.h"
#include "logical/Config/UserConfig.h"
#include "tests/support/DBTestSupport.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/PasswordChecks.h"
#include "tests/support/Slowdown.h"
#include "ui/MainWindow/LockDlg.h"

using mainwintest::OnNextModal;
using mainwintest::Services;

namespace {

class NotifyLoopEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Start()); }
    void TearDown() override { Base::CSingleton<Base::CMessageLoopForNotify>::Instance().Stop(); }
};

// The file layer that asks the plan of faults, before any connection opens.
class FaultVfsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { testsupport::InstallFaultVfs(); }
};

::testing::Environment* const g_faultVfs = ::testing::AddGlobalTestEnvironment(new FaultVfsEnvironment);
::testing::Environment* const g_programDir = ::testing::AddGlobalTestEnvironment(new dbtest::ProgramDirEnvironment);
::testing::Environment* const g_notifyLoop = ::testing::AddGlobalTestEnvironment(new NotifyLoopEnvironment);

// The shell with "admin" (password "pw0") logged in.
void LogInAdmin()
{
    mainwintest::Shell();
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    if (users->GetUserByName("admin") == nullptr) {
        ASSERT_NE(users->AddUser("admin", "pw0", orka6300::UserRole::SuperUser).User(), nullptr);
    }
    ASSERT_TRUE(users->Login("admin", "pw0"));
}

} // namespace

TEST(LockTest, OnlyTheLoggedInUsersPasswordUnlocks)
{
    mainwintest::Shell();
    dbtest::ClearTables(orka6300::GetSystemDBConn(), {"User", "UserPermission"});
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    users->Load();
    ASSERT_NE(users->AddUser("admin", "pw0", orka6300::UserRole::SuperUser).User(), nullptr);
    ASSERT_NE(users->AddUser("op1", "pw1", orka6300::UserRole::Operator).User(), nullptr);
    ASSERT_TRUE(users->Login("admin", "pw0"));
    const int logins = users->GetCurrentUser()->GetLoginTimes();
    Services().systemLogs.clear();

    CLockDlg lock;
    lock.show();
    EXPECT_EQ(lock.GetInfoLabel()->text(), QStringLiteral("Software currently be locked."));
    EXPECT_EQ(lock.height(), 70);
    EXPECT_TRUE(lock.windowFlags() & Qt::FramelessWindowHint);
    QTest::keyClick(&lock, Qt::Key_Escape);
    EXPECT_TRUE(lock.isVisible());
    lock.close();
    EXPECT_TRUE(lock.isVisible());

    QStringList names;
    bool stillOpenAfterEmpty = false;
    bool clearedAfterWrong = false;
    OnNextModal([&](QDialog* dialog) {
        auto* form = qobject_cast<CLockWnd*>(dialog);
        ASSERT_NE(form, nullptr);
        for (int i = 0; i < form->GetUserBox()->count(); ++i)
            names << form->GetUserBox()->itemText(i);
        QTest::keyClick(form, Qt::Key_Escape);
        QTest::mouseClick(form->GetUnlockButton(), Qt::LeftButton);
        stillOpenAfterEmpty = form->isVisible();
        QTest::keyClicks(form->GetPasswordEdit(), QStringLiteral("pw1"));
        QTest::mouseClick(form->GetUnlockButton(), Qt::LeftButton);
        clearedAfterWrong = form->isVisible() && form->GetPasswordEdit()->text().isEmpty();
        QTest::keyClicks(form->GetPasswordEdit(), QStringLiteral("pw0"));
        QTest::keyClick(form->GetPasswordEdit(), Qt::Key_Return);
    });
    QTest::keyClick(&lock, Qt::Key_Return);
    EXPECT_EQ(names, QStringList{"admin"});
    EXPECT_TRUE(stillOpenAfterEmpty);
    EXPECT_TRUE(clearedAfterWrong);
    EXPECT_EQ(lock.result(), QDialog::Accepted);
    EXPECT_FALSE(lock.isVisible());
    EXPECT_EQ(Services().systemLogs, std::vector<int>{3});
    EXPECT_EQ(users->GetCurrentUser()->GetLoginTimes(), logins + 1);
}

TEST(LockTest, ClosingTheUnlockFormKeepsTheLock)
{
    CLockDlg lock;
    lock.show();
    Services().systemLogs.clear();
    OnNextModal([](QDialog* dialog) { static_cast<CLockWnd*>(dialog)->GetCloseBtn()->click(); });
    QTest::mouseClick(lock.GetUnlockButton(), Qt::LeftButton);
    EXPECT_TRUE(lock.isVisible());
    EXPECT_NE(lock.result(), QDialog::Accepted);
    EXPECT_TRUE(Services().systemLogs.empty());
}

// The unlock form opens centred on the window the lock covers, not on the
// lock's strip at that window's corner.
TEST(LockTest, UnlockFormOpensCentredOnTheLockedWindow)
{
    ASSERT_NO_FATAL_FAILURE(LogInAdmin());
    QWidget window;
    window.setGeometry(100, 120, 1024, 768);
    window.show();
    CLockDlg lock(&window);
    lock.move(window.mapToGlobal(QPoint(window.width() - lock.width() - 1, 1)));
    lock.show();
    QPoint centre;
    OnNextModal([&](QDialog* dialog) {
        centre = dialog->frameGeometry().center();
        static_cast<CLockWnd*>(dialog)->GetCloseBtn()->click();
    });
    QTest::mouseClick(lock.GetUnlockButton(), Qt::LeftButton);
    const QPoint expected = window.frameGeometry().center();
    EXPECT_LE((centre - expected).manhattanLength(), 4)
        << centre.x() << "," << centre.y() << " against " << expected.x() << "," << expected.y();
}

namespace {

// Keys as the keyboard gives them: to the focus widget of the active window.
void Type(QWidget* window, const char* text)
{
    for (const char* c = text; *c != '\0'; ++c)
        QTest::keyClick(window->windowHandle(), *c);
}

} // namespace

// The unlock form as a person meets it: the focus waits in the password
// field; Return tries the unlock wherever the focus is, and the form closes
// only when it succeeds; a refusal stays readable until the next key.
TEST(LockTest, UnlockFormTakesThePasswordAndClosesOnlyOnSuccess)
{
    ASSERT_NO_FATAL_FAILURE(LogInAdmin());
    Services().systemLogs.clear();

    CLockDlg lock;
    lock.show();
    bool focusInPassword = false;
    bool openAfterEmpty = false;
    bool openAfterWrong = false;
    bool openAfterReturnOnCancel = false;
    QString refusalLater;
    bool goneAfterKey = false;
    OnNextModal([&](QDialog* dialog) {
        auto* form = qobject_cast<CLockWnd*>(dialog);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        // Activation and the focus change arrive as separate events on a busy machine.
        focusInPassword = QTest::qWaitFor([&] { return QApplication::focusWidget() == form->GetPasswordEdit(); },
                                          TestSupport::ScaledMs(5000));
        form->GetPasswordEdit()->setFocus();
        QTest::keyClick(form->windowHandle(), Qt::Key_Return);
        openAfterEmpty = form->isVisible();

        Type(form, "pw1");
        QTest::keyClick(form->windowHandle(), Qt::Key_Return);
        openAfterWrong = form->isVisible();
        // The refusal has no timer: what is posted meanwhile leaves it, a key takes it.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        refusalLater = form->GetShownRefusal();
        Type(form, "x");
        goneAfterKey = form->GetShownRefusal().isEmpty();

        // Return on a button tries the unlock too; it does not close the form.
        form->GetCancelBtn()->setFocus();
        QTest::keyClick(form->windowHandle(), Qt::Key_Return);
        openAfterReturnOnCancel = form->isVisible();

        form->GetPasswordEdit()->setFocus();
        Type(form, "pw0");
        form->GetUserBox()->setFocus();
        QTest::keyClick(form->windowHandle(), Qt::Key_Return);
    });
    QTest::keyClick(&lock, Qt::Key_Return);
    EXPECT_TRUE(focusInPassword);
    EXPECT_TRUE(openAfterEmpty);
    EXPECT_TRUE(openAfterWrong);
    EXPECT_EQ(refusalLater, QStringLiteral("Incorrect username or password, please try again."));
    EXPECT_TRUE(goneAfterKey);
    EXPECT_TRUE(openAfterReturnOnCancel);
    EXPECT_EQ(lock.result(), QDialog::Accepted);
    EXPECT_FALSE(lock.isVisible());
    EXPECT_EQ(Services().systemLogs, std::vector<int>{3});
}

// The unlock is a login at the client: three wrong passwords are checked,
// then the form says how long to wait and checks nothing meanwhile, not even
// the right password, and empties the field as after a wrong one; the right
// password typed after the wait unlocks.
TEST(LockTest, AfterThreeWrongPasswordsTheUnlockFormSaysHowLongToWait)
{
    ASSERT_NO_FATAL_FAILURE(LogInAdmin());
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    Base::TimeUtil::CTestClock clock(Base::TimeUtil::Now() + 100);
    orka6300::GetLoginThrottle().SetDelays(std::chrono::seconds(60), std::chrono::seconds(60));
    struct Restore
    {
        ~Restore() { orka6300::GetLoginThrottle().SetDelays(std::chrono::milliseconds(500), std::chrono::seconds(30)); }
    } restore;
    const int logins = users->GetCurrentUser()->GetLoginTimes();

    CLockWnd form;
    form.SetUser(users->GetCurrentUser());
    form.show();
    // Typed into the field as the last refusal left it, as a person types.
    const auto tryPassword = [&form](const QString& password) {
        QTest::keyClicks(form.GetPasswordEdit(), password);
        QTest::mouseClick(form.GetUnlockButton(), Qt::LeftButton);
        return form.GetShownRefusal();
    };
    for (const char* wrong : {"pw1", "pw2", "pw3"})
        EXPECT_EQ(tryPassword(wrong), QStringLiteral("Incorrect username or password, please try again.")) << wrong;
    EXPECT_EQ(tryPassword("pw0"), QStringLiteral("Too many wrong passwords: try again in 60 s."));
    EXPECT_EQ(form.GetPasswordEdit()->text(), QString());
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(users->GetCurrentUser()->GetLoginTimes(), logins);

    clock.AdvanceSeconds(60);
    EXPECT_EQ(tryPassword("pw0"), QString());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(users->GetCurrentUser()->GetLoginTimes(), logins + 1);
}

// While the password is checked (held here in the check) the form says it
// logs in, shows the busy cursor and takes no other try; Cancel stays and
// ends the form, and the check's answer then unlocks nothing, though the
// password was right.
TEST(LockTest, TheUnlockFormWaitsWhileThePasswordIsCheckedAndACancelUnlocksNothing)
{
    ASSERT_NO_FATAL_FAILURE(LogInAdmin());
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    const int logins = users->GetCurrentUser()->GetLoginTimes();
    Services().systemLogs.clear();

    CLockDlg lock;
    lock.show();
    struct Seen
    {
        bool unlock = true, password = true, name = true, cancel = false, close = false;
        QString tip;
        bool tipShown = false;
        bool busyCursor = false;
        int checks = 0;
        bool openAfterCancel = true;
        QString tipAfter = QStringLiteral("?");
    } seen;
    OnNextModal([&](QDialog* dialog) {
        auto* form = qobject_cast<CLockWnd*>(dialog);
        ASSERT_NE(form, nullptr);
        auto* tip = form->findChild<QLabel*>(QStringLiteral("m_pLabelTip"));
        ASSERT_NE(tip, nullptr);
        testsupport::CPasswordChecks checks([&] {
            seen.unlock = form->GetUnlockButton()->isEnabled();
            seen.password = form->GetPasswordEdit()->isEnabled();
            seen.name = form->GetUserBox()->isEnabled();
            seen.cancel = form->GetCancelBtn()->isEnabled();
            seen.close = form->GetCloseBtn()->isEnabled();
            seen.tip = tip->text();
            seen.tipShown = tip->isVisible() && tip->width() >= tip->fontMetrics().horizontalAdvance(tip->text()) &&
                            form->rect().contains(QRect(tip->mapTo(form, QPoint(0, 0)), tip->size()));
            seen.busyCursor =
                QApplication::overrideCursor() != nullptr && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
            QTest::keyClick(form->windowHandle(), Qt::Key_Return);
            QTest::mouseClick(form->GetUnlockButton(), Qt::LeftButton);
            seen.checks = checks.Count();
            QTest::mouseClick(form->GetCancelBtn(), Qt::LeftButton);
            seen.openAfterCancel = form->isVisible();
        });
        QTest::keyClicks(form->GetPasswordEdit(), QStringLiteral("pw0"));
        QTest::keyClick(form->windowHandle(), Qt::Key_Return);
        seen.tipAfter = tip->text();
    });
    QTest::mouseClick(lock.GetUnlockButton(), Qt::LeftButton);

    EXPECT_FALSE(seen.unlock);
    EXPECT_FALSE(seen.password);
    EXPECT_FALSE(seen.name);
    EXPECT_TRUE(seen.cancel);
    EXPECT_TRUE(seen.close);
    EXPECT_EQ(seen.tip, QString::fromUtf8("Logging in\u2026"));
    EXPECT_TRUE(seen.tipShown);
    EXPECT_TRUE(seen.busyCursor);
    EXPECT_EQ(1, seen.checks) << "a key or click during the check starts no other";
    EXPECT_FALSE(seen.openAfterCancel);
    EXPECT_EQ(seen.tipAfter, QString());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(lock.isVisible()) << "the lock stays";
    EXPECT_NE(lock.result(), QDialog::Accepted);
    EXPECT_TRUE(Services().systemLogs.empty());
    EXPECT_EQ(users->GetCurrentUser()->GetLoginTimes(), logins);
}

// A wrong password's count the store refused (a full volume) is written when
// the operator cancels the unlock form, once the store takes writes again, as
// at the login dialog's Cancel: a restart after the Cancel gives a guesser no
// fresh tries.
TEST(LockTest, ACountTheStoreRefusedIsWrittenAtCancel)
{
    ASSERT_NO_FATAL_FAILURE(LogInAdmin());
    orka6300::CLoginThrottle& throttle = orka6300::GetLoginThrottle();
    throttle.UseStore(orka6300::SystemThrottleStore(), {"admin"});
    const auto stored = [] {
        return dbtest::Scalar(orka6300::GetSystemDBConn(),
                              "SELECT Failures FROM LocalLoginFailure WHERE Name = 'admin'");
    };

    CLockDlg lock;
    lock.show();
    std::string refused;
    OnNextModal([&](QDialog* dialog) {
        auto* form = qobject_cast<CLockWnd*>(dialog);
        ASSERT_NE(form, nullptr);
        QTest::keyClicks(form->GetPasswordEdit(), QStringLiteral("wrong1"));
        QTest::mouseClick(form->GetUnlockButton(), Qt::LeftButton);
        {
            testsupport::CRefusingStore full(dbtest::ProgramDirEnvironment::Dir(), "System",
                                             testsupport::StoreWriteRefusals().front());
            QTest::keyClicks(form->GetPasswordEdit(), QStringLiteral("wrong2"));
            QTest::mouseClick(form->GetUnlockButton(), Qt::LeftButton);
        }
        refused = stored();
        QTest::mouseClick(form->GetCancelBtn(), Qt::LeftButton);
    });
    QTest::mouseClick(lock.GetUnlockButton(), Qt::LeftButton);
    EXPECT_EQ(refused, "1") << "the store refused the second";
    EXPECT_EQ(stored(), "2");
    EXPECT_TRUE(lock.isVisible()) << "the lock stays";

    // The next tests start with no count.
    ASSERT_TRUE(orka6300::GetSystemDBConn()->Execute("DELETE FROM LocalLoginFailure"));
    throttle.UseStore(orka6300::SystemThrottleStore(), {"admin"});
}
