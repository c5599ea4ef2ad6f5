// Every action of the account page and the user dialog, for each role with
// and without the right to manage users, changes the User and UserPermission
// tables exactly as the rules allow and nothing else: adding, modifying by
// the button, by a double click, by Return in the dialog and by the slots
// called directly on any row (hidden ones too), the permission header box,
// and deleting after Ctrl+A with one's own row deselected. Fields a person
// could not type in are filled anyway, so that the save's own checks show.

#include <QItemSelectionModel>

#include "OrkaGUIToolkit/WarningDlg.h"
#include "logical/Config/Permission.h"
#include "tests/ui/UserManage/UserManageDriver.h"
#include "tests/ui/UserManage/UserManageFixture.h"

namespace usertest {
namespace {

namespace Permission = orka6300::Permission;

struct Person
{
    std::string name;
    std::string password;
    int id = -1;
    int role = 2;
    bool mayManage = false; // holds right 406 (the super user holds every right)
};

const char kOwnNewPassword[] = "Fresh.Pass7";

void SetAnyway(QLineEdit* edit, const QString& text)
{
    if (edit->isEnabled())
        Type(edit, text);
    else
        edit->setText(text);
}

class UserPermissionMatrixTest : public UserManageFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UserManageFixture::SetUp());
        const std::vector<int> cameras = AllCameraIds();
        ASSERT_GE(cameras.size(), 4u);
        m_a = cameras[0];
        m_b = cameras[1];
        m_c = cameras[2];
        m_d = cameras[3];
        CUser* root = Users()->GetUserByName("root");
        ASSERT_NE(root, nullptr);
        m_root = {"root", kRootPassword, root->GetID(), 0, true};
        m_admM =
            Make("admM", "Admin.PassM", 1,
                 {Right(Permission::UserManagement), Right(Permission::Preview, m_a), Right(Permission::Preview, m_b)});
        m_admN = Make("admN", "Admin.PassN", 1, {});
        m_admX = Make("admX", "Admin.PassX", 1, {Right(Permission::UserManagement)});
        m_opA = Make("opA", "opA", 2, {Right(Permission::Preview, m_c)});
        m_opB = Make("opB", "opB", 2, {});
        // A right an operator cannot be given here, stored anyway.
        m_opM = Make("opM", "opM", 2, {Right(Permission::UserManagement)});
    }

    void TearDown() override
    {
        UserManageFixture::TearDown();
        // The super user's own password may have changed.
        if (CUser* root = Users()->GetUserByName("root")) {
            EXPECT_TRUE(root->ModifyBasicInfo("root", kRootPassword, 0));
        }
    }

    Person Make(const std::string& name, const std::string& password, int role,
                const std::vector<UserPermissionInfo>& rights)
    {
        CUser* user = MakeUser(name, password, role, rights);
        Person person{name, password, user != nullptr ? user->GetID() : -1, role, false};
        for (const UserPermissionInfo& right : rights)
            person.mayManage = person.mayManage || right.PermissionType == Permission::UserManagement;
        return person;
    }

    std::vector<Person*> Cast() { return {&m_root, &m_admM, &m_admN, &m_admX, &m_opA, &m_opB, &m_opM}; }
    Person* ByID(int id)
    {
        for (Person* person : Cast())
            if (person->id == id)
                return person;
        return nullptr;
    }

    static bool MayModify(const Person& actor, const Person& target)
    {
        return actor.id == target.id || (actor.mayManage && target.role > actor.role);
    }
    static bool MayDelete(const Person& actor, const Person& target)
    {
        return actor.mayManage && actor.id != target.id && target.role != 0 &&
               (actor.role == 0 || target.role > actor.role);
    }
    static bool MayAdd(const Person& actor) { return actor.mayManage && actor.role < 2; }

    // Adds a user through the page, by its button or by the slot.
    void Add(CPageDriver& p, const Person& actor, bool bySlot, const std::string& name)
    {
        SCOPED_TRACE("add " + name + (bySlot ? " by the slot" : " by the button"));
        const std::string before = Tables();
        const bool opened = WithModal<CUserConfigDlg>(
            [&] {
                if (bySlot)
                    p.page.OnAddUser();
                else
                    QTest::mouseClick(p.AddButton(), Qt::LeftButton);
            },
            [&](CUserConfigDlg* dialog) {
                CDialogDriver d(dialog);
                SetAnyway(d.Name(), QString::fromStdString(name));
                SetAnyway(d.Password(), "Abcdef12");
                SetAnyway(d.Verify(), "Abcdef12");
                d.Save();
            });
        CUser* added = Users()->GetUserByName(name);
        if (!MayAdd(actor)) {
            EXPECT_EQ(added, nullptr);
            EXPECT_EQ(Tables(), before);
            return;
        }
        EXPECT_TRUE(opened);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->GetRole(), actor.role == 0 ? 1 : 2); // the first role offered
        EXPECT_EQ(Tables({added->GetID()}), before);
    }

    // Renames another user, or gives one's own account a new password; Return saves.
    void Change(CUserConfigDlg* dialog, const Person& actor, const Person& target)
    {
        CDialogDriver d(dialog);
        const bool own = actor.id == target.id;
        SetAnyway(d.Name(), QString::fromStdString(own ? target.name : target.name + "x"));
        SetAnyway(d.Password(), own ? kOwnNewPassword : "");
        SetAnyway(d.Verify(), own ? kOwnNewPassword : "");
        QTest::keyClick(dialog, Qt::Key_Return);
    }

    // What a modify left: the target changed as allowed, nobody else.
    void ExpectModified(const Person& actor, Person& target, bool allowed, const std::string& before,
                        const std::string& others, const std::string& rights)
    {
        if (!allowed) {
            EXPECT_EQ(Tables(), before);
            return;
        }
        EXPECT_EQ(Tables({target.id}), others);
        EXPECT_EQ(RightsOf(target.id), rights) << "a save of untouched trees keeps the rights";
        CUser* user = Users()->GetUserByID(target.id);
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->GetRole(), target.role);
        if (actor.id == target.id) {
            EXPECT_EQ(user->GetName(), target.name);
            EXPECT_TRUE(user->CheckPassword(kOwnNewPassword));
            target.password = kOwnNewPassword;
        } else {
            EXPECT_EQ(user->GetName(), target.name + "x");
            target.name += "x";
        }
    }

    // Opens the target's dialog by `open` (if it opens) and changes it.
    void Modify(Person& actor, Person& target, const char* how, const std::function<void()>& open)
    {
        SCOPED_TRACE(std::string("modify ") + target.name + " " + how);
        const std::string before = Tables();
        const std::string others = Tables({target.id});
        const std::string rights = RightsOf(target.id);
        WithModal<CUserConfigDlg>(open, [&](CUserConfigDlg* dialog) { Change(dialog, actor, target); });
        ExpectModified(actor, target, MayModify(actor, target), before, others, rights);
    }

    void RunMatrix(Person& actor)
    {
        LoginAs(actor.name, actor.password);
        CPageDriver p;

        // The rows shown, and the buttons.
        QStringList shown;
        for (Person* person : Cast())
            if (person->id == actor.id || (actor.role == 0) || (actor.role == 1 && person->role == 2))
                shown << QString::fromStdString(person->name);
        EXPECT_EQ(p.Shown(), shown);
        EXPECT_EQ(p.AddButton()->isEnabled(), actor.mayManage);

        Add(p, actor, false, "nb" + actor.name);
        Add(p, actor, true, "ns" + actor.name);

        // The modify button and a double click on every row shown.
        for (Person* target : Cast()) {
            const int row = p.RowOf(QString::fromStdString(target->name));
            if (row < 0 || static_cast<QTableView*>(p.View())->isRowHidden(row))
                continue;
            p.Click(QString::fromStdString(target->name));
            EXPECT_EQ(p.ModifyButton()->isEnabled(), MayModify(actor, *target)) << target->name;
            Modify(actor, *target, "by the button", [&] { QTest::mouseClick(p.ModifyButton(), Qt::LeftButton); });
            Modify(actor, *target, "by a double click", [&] { p.DoubleClick(QString::fromStdString(target->name)); });
        }
        // The slot on every row of the list, hidden ones too.
        for (int row = 0; row < p.Model()->rowCount(); ++row) {
            const QVariant id = p.Model()->index(row, 1).data(CUserMgrModel::UserIDRole);
            Person* target = id.type() == QVariant::UInt ? ByID(static_cast<int>(id.toUInt())) : nullptr;
            p.View()->setCurrentIndex(p.Model()->index(row, 0));
            if (target == nullptr) {
                const std::string before = Tables();
                WithModal<CUserConfigDlg>([&] { p.page.OnModifyUser(); }, [](CUserConfigDlg* d) { d->reject(); });
                EXPECT_EQ(Tables(), before) << "row " << row;
                continue;
            }
            Modify(actor, *target, "by the slot", [&] { p.page.OnModifyUser(); });
        }

        // The header box of opB's permissions: only where they may change.
        {
            SCOPED_TRACE("the header box");
            const std::string before = Tables();
            const std::string others = Tables({m_opB.id});
            CUserConfigDlg dialog(1, Users()->GetUserByID(m_opB.id), nullptr);
            dialog.show();
            CDialogDriver d(&dialog);
            const bool editable = actor.mayManage && m_opB.role > actor.role;
            d.HeaderBox();
            dialog.OnLeftTreeHeaderChecked(Qt::Checked); // and the slot, called directly
            QTest::keyClick(&dialog, Qt::Key_Return);
            if (!editable || !MayModify(actor, m_opB)) {
                EXPECT_EQ(Tables(), before);
            } else {
                EXPECT_EQ(Tables({m_opB.id}), others);
                if (actor.role == 1) {
                    // All he may grant is "Preview" on A and B.
                    const std::string preview = std::to_string(Permission::Preview);
                    const std::string ab = preview + ":" + std::to_string(std::min(m_a, m_b)) + ":-1: " + preview +
                                           ":" + std::to_string(std::max(m_a, m_b)) + ":-1:";
                    const std::string rights = RightsOf(m_opB.id);
                    EXPECT_TRUE(rights.empty() || rights == ab) << rights;
                }
            }
        }

        // Ctrl+A takes one's own row too: nothing to remove until it is deselected.
        p.page.Refresh();
        p.View()->setFocus();
        QTest::keyClick(p.View(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_FALSE(p.RemoveButton()->isEnabled());
        std::vector<int> deleted, kept;
        for (int row = 0; row < p.Model()->rowCount(); ++row) {
            const QVariant id = p.Model()->index(row, 1).data(CUserMgrModel::UserIDRole);
            CUser* user = id.type() == QVariant::UInt ? Users()->GetUserByID(static_cast<int>(id.toUInt())) : nullptr;
            if (user == nullptr)
                continue;
            const Person target{user->GetName(), std::string(), user->GetID(), user->GetRole(), false};
            (MayDelete(actor, target) ? deleted : kept).push_back(user->GetID());
        }
        const std::string untouched = Tables(deleted);
        p.Click(QString::fromStdString(actor.name), Qt::ControlModifier);
        EXPECT_EQ(p.RemoveButton()->isEnabled(), actor.mayManage && p.Model()->rowCount() > 1);
        OrkaGUIToolkit::CWarningDlgScript yes({1, 1});
        QTest::mouseClick(p.RemoveButton(), Qt::LeftButton);
        // And the slot, with whatever is selected now.
        p.page.OnRemoveUser();
        for (int id : deleted)
            EXPECT_EQ(Users()->GetUserByID(id), nullptr) << id;
        for (int id : kept)
            EXPECT_NE(Users()->GetUserByID(id), nullptr) << id;
        EXPECT_EQ(Tables(deleted), untouched);
        EXPECT_EQ(System("SELECT COUNT(*) FROM UserPermission WHERE UserID NOT IN (SELECT ID FROM User)"), "0");
    }

    int m_a = -1, m_b = -1, m_c = -1, m_d = -1;
    Person m_root, m_admM, m_admN, m_admX, m_opA, m_opB, m_opM;
};

TEST_F(UserPermissionMatrixTest, SuperUser) { RunMatrix(m_root); }
TEST_F(UserPermissionMatrixTest, AdministratorWithTheRight) { RunMatrix(m_admM); }
TEST_F(UserPermissionMatrixTest, AdministratorWithoutTheRight) { RunMatrix(m_admN); }
TEST_F(UserPermissionMatrixTest, Operator) { RunMatrix(m_opA); }
TEST_F(UserPermissionMatrixTest, OperatorWithAStoredRight) { RunMatrix(m_opM); }

// A page left from an earlier user lists rows the one logged in now may not
// touch: each deletion is checked on its own, and nobody deletes the super user.
TEST_F(UserPermissionMatrixTest, AStaleListDeletesOnlyWhatTheRulesAllow)
{
    CPageDriver p; // the super user's list: everyone
    LoginAs(m_admM.name, m_admM.password);
    static_cast<QTableView*>(p.View())->selectAll();
    OrkaGUIToolkit::CWarningDlgScript yes({1});
    p.page.OnRemoveUser();
    for (Person* person : Cast())
        EXPECT_EQ(Users()->GetUserByID(person->id) != nullptr, person->role != 2 || person->id == m_admM.id)
            << person->name;
    EXPECT_FALSE(Users()->DeleteUser(m_root.id)) << "the store keeps the super user as well";
    EXPECT_EQ(Base::Error::GetLastError().code, 523);
}

// A right the granter lacks, put into the edited list past the trees, is
// refused at the save and told; nothing is stored.
TEST_F(UserPermissionMatrixTest, AGrantForcedPastTheTreesIsRefused)
{
    LoginAs(m_admM.name, m_admM.password);
    const std::string before = Tables();
    CUserConfigDlg dialog(1, Users()->GetUserByID(m_opB.id), nullptr);
    dialog.show();
    CDialogDriver d(&dialog);
    d.Source()->AddPermission(Right(Permission::Preview, m_d));
    ClearNotice();
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(LastNotice(), "Fail to save changes!");
    EXPECT_EQ(Tables(), before);

    // Without it the same save passes.
    d.Source()->RemovePermission(Right(Permission::Preview, m_d));
    d.Source()->AddPermission(Right(Permission::Preview, m_a));
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(RightsOf(m_opB.id), std::to_string(Permission::Preview) + ":" + std::to_string(m_a) + ":-1:");
}

} // namespace
} // namespace usertest
