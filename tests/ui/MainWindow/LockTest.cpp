// The screen lock with the users of a fresh System database.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include "Base/MessageLoop.h"
#include "Base/Singleton.h"
#include "ShellFixture.h"
#include "logical/Common/BaseDBConn.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "tests/support/DBTestSupport.h"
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

::testing::Environment* const g_programDir = ::testing::AddGlobalTestEnvironment(new dbtest::ProgramDirEnvironment);
::testing::Environment* const g_notifyLoop = ::testing::AddGlobalTestEnvironment(new NotifyLoopEnvironment);

} // namespace

TEST(LockTest, OnlyTheLoggedInUsersPasswordUnlocks)
{
    mainwintest::Shell();
    dbtest::ClearTables(orka6300::GetSystemDBConn(), {"User", "UserPermission"});
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    users->Load();
    ASSERT_NE(users->AddUser("admin", "pw0", orka6300::UserRole::SuperUser), nullptr);
    ASSERT_NE(users->AddUser("op1", "pw1", orka6300::UserRole::Operator), nullptr);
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
