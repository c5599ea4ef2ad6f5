/*
 * Serves registration of the first user, login, user switch and unlock with one form. The
 * constructor builds the page from the user list and m_mode; OnLogin then reads the list again and
 * hands the inputs to RegisterSuperAdmin or CheckLogin. Password work runs through RunWaiting, off
 * the GUI thread, and m_busy makes OnLogin, OnCancle and the key handler return at once meanwhile.
 * After a successful login the previous session's remembered values are dropped before the dialog
 * is accepted, and OnLogin stores a changed automatic login choice last.
 */
#include "ui/UserManage/UserLoginDialog.h"

#include <QCloseEvent>
#include <QCompleter>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "Base/Log.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Core/TemporaryData.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/StorageProblem.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/Permission.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Config/UserConfig.h"
#include "ui/MainWindow/AbstractWidget.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/UserManage/State/LoginCheck.h"
#include "ui_UserLoginWidget.h"

using Orka6300::LoginField;

namespace {

// These reach the controller as plain ints through WriteSystemLog, so the numbers matter and not
// the names: reordering the entries must not change a value.
enum SystemLog
{
    kUserLogin = 0,
    kUserLogout = 1,
    kLock = 2,
    kUnlock = 3,
};

// Callers use the result unchecked, so the user configuration must exist before the dialog is
// created.
orka6300::CUserConfig* Users() { return GetConfigManager()->GetUserConfig(); }

// The byte form in which names and passwords go to the user store. ConvertToUnicode is the way
// back, used for the names shown in the combo box.
std::string Local8(const QString& text) { return OrkaGUIToolkit::ConvertFromUnicode(text).toStdString(); }

// The user store as the checks see it; a password is tried by the store as a
// login attempt at the client, through the login throttle, by the given runner.
class CUserStore : public Orka6300::ILoginStore
{
public:
    explicit CUserStore(std::function<void(const std::function<void()>&)> run) : m_run(std::move(run)) {}

    bool HasUser(const QString& name) override { return Users()->GetUserByName(Local8(name)) != nullptr; }
    Orka6300::PasswordAttempt AttemptPassword(const QString& name, const QString& password) override
    {
        const std::string user = Local8(name);
        const std::string typed = Local8(password);
        // The task refers to the locals above and fills m_attempt, which is read straight
        // afterwards. The runner must therefore return only when the task is done.
        m_run([&] { m_attempt = Users()->AttemptLogin(user, typed, orka6300::CLoginThrottle::kLocalAddress); });
        Orka6300::PasswordAttempt attempt;
        // Any outcome other than Passed and Held counts as Wrong, so an outcome added to
        // LoginAttempt later would be reported as a wrong password until it gets its own case.
        attempt.result = m_attempt.outcome == orka6300::LoginAttempt::Passed ? Orka6300::PasswordAttempt::Right
                         : m_attempt.outcome == orka6300::LoginAttempt::Held ? Orka6300::PasswordAttempt::Held
                                                                             : Orka6300::PasswordAttempt::Wrong;
        attempt.wait = m_attempt.retryAfter;
        return attempt;
    }
    // The last attempt, to log its user in.
    const orka6300::LoginAttempt& Attempt() const { return m_attempt; }

private:
    std::function<void(const std::function<void()>&)> m_run;
    // Holds its default value until AttemptPassword has run. CheckLogin passes it on to Login only
    // after the outcome has passed.
    orka6300::LoginAttempt m_attempt;
};

// Asks for the list anew at each call, so each pass in StopBusyModules works on the modules
// present at that moment.
std::vector<orka6300::IAbstractWidget*> Modules()
{
    std::vector<orka6300::IAbstractWidget*> modules;
    Orka6300::CViewStoregeManager::Instance()->GetModules(modules);
    return modules;
}

} // namespace

orka6300::CUser* AutomaticLoginUser()
{
    orka6300::CSystemConfig* system = GetConfigManager()->GetSystemConfig();
    if (system == nullptr || !system->GetEnableAutoLogin())
        return nullptr;
    // The right is asked again here and not inferred from the stored choice: if the last user has
    // lost it since, the result is null although automatic login is still on.
    orka6300::CUser* last = Users()->GetLastLoginUser();
    return last != nullptr && last->HasPermission(orka6300::Permission::LocalParamSettings, -1, -1, std::string())
               ? last
               : nullptr;
}

// Order matters here: the form is set up first, the validators and connections follow, and the
// page is built after them because it may make the combo box read-only and take fields out.
CUserLoginDialog::CUserLoginDialog(int mode, QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, false, false, false, false, true), m_ui(new Ui::UserLoginWidget), m_mode(mode)
{
    m_ui->setupUi(GetSetUpUiWidget());
    // Outside the unlock mode the close button is shown and rerouted. Its existing connections to
    // this dialog are cut first, so that a click goes through OnCancle with its busy check and its
    // storing of held counts.
    if (m_mode != 2) {
        GetCloseBtn()->setVisible(true);
        disconnect(GetCloseBtn(), nullptr, this, nullptr);
        connect(GetCloseBtn(), &QToolButton::clicked, this, &CUserLoginDialog::OnCancle);
    }
    QFont tipFont = m_ui->m_pLabelTip->font();
    tipFont.setPointSize(10);
    m_ui->m_pLabelTip->setFont(tipFont);
    // lineEdit() is null on a combo box that is not editable, so this must come before
    // BuildLoginPage turns editing off for the unlock. The four fields get the same validator
    // setting, so what registration lets through can be typed at a login too.
    m_ui->pUserComboBox->lineEdit()->setValidator(new OrkaGUIToolkit::CRegExpValidator(16, this));
    m_ui->m_pEditUserName->setValidator(new OrkaGUIToolkit::CRegExpValidator(16, this));
    m_ui->pPassword->setValidator(new OrkaGUIToolkit::CRegExpValidator(16, this));
    m_ui->pVerPassword->setValidator(new OrkaGUIToolkit::CRegExpValidator(16, this));
    connect(m_ui->pLoginBtn, &QPushButton::clicked, this, &CUserLoginDialog::OnLogin);
    connect(m_ui->pCacelBtn, &QPushButton::clicked, this, &CUserLoginDialog::OnCancle);
    connect(m_ui->pUserComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CUserLoginDialog::OnCurrentUserChanged);

    // An empty user list leads to registration whatever the mode is.
    std::vector<orka6300::CUser*> users;
    Users()->GetUserList(users);
    if (users.empty())
        BuildRegistrationPage();
    else
        BuildLoginPage();

    // Read after the page is built: BuildLoginPage has already run OnCurrentUserChanged, which set
    // the box from the initial false. The tick is therefore set once more from the stored choice.
    m_autoLogin = GetConfigManager()->GetSystemConfig()->GetEnableAutoLogin();
    m_ui->m_pChkAutoLogin->setChecked(m_autoLogin);
}

// Defined here because the unique_ptr needs the complete Ui::UserLoginWidget to delete it, and the
// header only declares that class.
CUserLoginDialog::~CUserLoginDialog() = default;

// Removing a widget from a layout neither hides nor deletes it, hence the explicit hide(). It
// stays a child of the form, so the m_ui pointer remains valid and RunWaiting can still list it.
void CUserLoginDialog::TakeOut(QWidget* widget)
{
    m_ui->gridLayout->removeWidget(widget);
    widget->hide();
}

// The name is typed into m_pEditUserName here, so the combo box and its label go. The verify field
// stays, since CheckRegistration is given its text.
void CUserLoginDialog::BuildRegistrationPage()
{
    SetTitle(tr("Register Administrator"));
    setWindowTitle(tr("Register Administrator"));
    setFixedSize(380, 240);
    TakeOut(m_ui->m_pLabelName);
    TakeOut(m_ui->pUserComboBox);
    m_ui->m_pEditUserName->raise();
    m_ui->m_pEditUserName->setFocus();
    m_ui->pLoginBtn->setText(tr("Register"));
}

// Builds the page for all three modes. An unlock with no current user returns early, with an empty
// name list and nothing preselected.
void CUserLoginDialog::BuildLoginPage()
{
    SetTitle(tr("Login"));
    setWindowTitle(tr("Login"));
    setFixedSize(350, 230);
    m_ui->pUserComboBox->clear();
    m_ui->pUserComboBox->setFocus();
    m_ui->m_pLabelTip->clear();
    TakeOut(m_ui->pVerPasswordLabel);
    TakeOut(m_ui->pVerPassword);
    TakeOut(m_ui->m_pLabelAdminName);
    TakeOut(m_ui->m_pEditUserName);

    std::vector<orka6300::CUser*> users;
    Users()->GetUserList(users);
    if (m_mode != 2) {
        m_ui->m_pChkAutoLogin->show();
        m_ui->pCacelBtn->show();
        SetTitle(m_mode == 1 ? tr("User Switch") : tr("Login"));
        QStringList names;
        // The first item added to an empty combo box becomes current and would signal it. The
        // blocker holds that back until the list is filled; OnCurrentUserChanged is then called by
        // hand below.
        const QSignalBlocker block(m_ui->pUserComboBox);
        for (orka6300::CUser* user : users) {
            const QString name = OrkaGUIToolkit::ConvertToUnicode(user->GetName().c_str());
            // The item data says whether this user has the right for automatic login.
            // OnCurrentUserChanged reads it back to enable the check box.
            m_ui->pUserComboBox->addItem(
                name, user->HasPermission(orka6300::Permission::LocalParamSettings, -1, -1, std::string()));
            names << name;
        }
        // Sorted without case: a name typed whole is proposed before the longer
        // names it begins.
        names.sort(Qt::CaseInsensitive);
        delete m_pCompleter;
        m_pCompleter = new QCompleter(names, this);
        m_pCompleter->setCaseSensitivity(Qt::CaseInsensitive);
        // This tells the completer it may search the names as a sorted list, so it has to match
        // the sort above; a different order would make it miss names.
        m_pCompleter->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
        // Completed within the field: a list below it would lie over the password
        // field and take the click meant for it. The combo box lists every name.
        m_pCompleter->setCompletionMode(QCompleter::InlineCompletion);
        m_ui->pUserComboBox->setCompleter(m_pCompleter);
    } else {
        m_ui->m_pChkAutoLogin->hide();
        m_ui->pCacelBtn->hide();
        SetTitle(tr("Unlock"));
        setFixedHeight(210);
        orka6300::CUser* current = Users()->GetCurrentUser();
        if (current == nullptr)
            return;
        // Opening the unlock page is what records the lock; CheckLogin writes the matching kUnlock
        // once a password has passed.
        WriteSystemLog(kLock);
        // The name can only be picked from the list here, so the loop below decides who may
        // unlock.
        m_ui->pUserComboBox->setEditable(false);
        const QSignalBlocker block(m_ui->pUserComboBox);
        for (orka6300::CUser* user : users) {
            // The current user may unlock, and so may users of role 0 when the current one has
            // another role. With a current user of role 1 the list holds that user and those of
            // role 0; with a current user of role 0 it holds that user alone.
            if (user == current || (current->GetRole() != 0 && user->GetRole() == 0))
                m_ui->pUserComboBox->addItem(OrkaGUIToolkit::ConvertToUnicode(user->GetName().c_str()), QVariant());
        }
    }
    // The last user is preselected if listed, matched with case. Otherwise findText gives -1 and
    // the first entry stays current.
    if (orka6300::CUser* last = Users()->GetLastLoginUser()) {
        const int index = m_ui->pUserComboBox->findText(OrkaGUIToolkit::ConvertToUnicode(last->GetName().c_str()),
                                                        Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            m_ui->pUserComboBox->setCurrentIndex(index);
    }
    // Called directly because the signals were blocked while filling, and setCurrentIndex emits
    // nothing when the index is already current.
    OnCurrentUserChanged(m_ui->pUserComboBox->currentIndex());
    // A name filled in at the login or unlock: what is typed at once is the
    // password, which must not replace the name. A switch is to another name.
    if (m_mode != 1 && !m_ui->pUserComboBox->currentText().isEmpty())
        m_ui->pPassword->setFocus();
}

// Fields taken out of the layout are still found, since they remain children. The result is null
// when no child widget has that name.
QWidget* CUserLoginDialog::Field(const char* objectName) const
{
    return findChild<QWidget*>(QString::fromLatin1(objectName));
}

// Login and registration take the name from different widgets, hence two name cases. A field
// without a case of its own gets its tip at the password.
void CUserLoginDialog::ShowTip(LoginField field, const QString& text)
{
    QWidget* at = m_ui->pPassword;
    switch (field) {
    case LoginField::UserName:
        at = m_ui->pUserComboBox;
        break;
    case LoginField::AdminName:
        at = m_ui->m_pEditUserName;
        break;
    case LoginField::Verify:
        at = m_ui->pVerPassword;
        break;
    default:
        break;
    }
    // Focus first: the tip stays through the focus change until a key is typed.
    at->setFocus();
    OrkaGUIToolkit::CFieldTip::ShowText(at, text);
}

// Without a controller the entry is dropped silently and the caller carries on.
void CUserLoginDialog::WriteSystemLog(int type)
{
    if (CPublicClientController* controller = OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance())
        controller->WriteSystemLog(type);
}

void CUserLoginDialog::NotifyModulesLogin() { Orka6300::CViewStoregeManager::Instance()->NotifyUserLogin(); }

// Stores the typed user with role 0 and logs it in within the same waiting task. True means the
// dialog was accepted; on false it stays open for another try.
bool CUserLoginDialog::RegisterSuperAdmin()
{
    Orka6300::LoginInputs inputs{m_ui->m_pEditUserName->text(), m_ui->pPassword->text(), m_ui->pVerPassword->text()};
    const Orka6300::LoginOutcome outcome = Orka6300::CheckRegistration(inputs);
    if (!outcome.Passed()) {
        ShowTip(outcome.field, outcome.text);
        return false;
    }
    const std::string name = Local8(inputs.name);
    const std::string password = Local8(inputs.password);
    orka6300::UserWrite added;
    bool threw = false;
    bool loggedIn = false;
    // Storing the password and checking it are slow hashes.
    RunWaiting([&] {
        // Caught inside the task, because it runs off the GUI thread; the flag carries the failure
        // back to the code after RunWaiting.
        try {
            added = Users()->AddUser(name, password, 0);
        } catch (const std::exception&) {
            threw = true;
            ORKA_LOG_ERROR("[KELM]", "[dbError: Create SuperAdmin Failed.]");
        }
        // After an exception it is open whether the user was stored, so the login is tried all the
        // same and its answer decides. A plain refusal skips it.
        loggedIn = (added || threw) && Users()->Login(name, password);
    });
    // A refusal by the store is shown with the store's own answer, any other failure with the
    // general text.
    if (!added && !threw) {
        UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(
            added.StoreRefused() ? UiDataController::StoreAnswerText(tr("The super user could not be saved:"), "System",
                                                                     added.Answer(), tr("save again"))
                                 : tr("Create Super Admin Failed."),
            this);
        return false;
    }
    // The dialog stays open unless the new user is really logged in.
    if (!loggedIn)
        return false;
    OrkaGUIToolkit::CTemporaryDataManager::Instance()->ForgetSessionValues();
    WriteSystemLog(kUserLogin);
    NotifyModulesLogin();
    accept();
    return true;
}

// Checks the password first, then does what the mode needs, and logs the user in last. Until that
// Login call the previous user stays the current one, so a false return before it changes no
// session.
bool CUserLoginDialog::CheckLogin()
{
    Orka6300::LoginInputs inputs{m_ui->pUserComboBox->currentText(), m_ui->pPassword->text(), QString()};
    // The store runs its password check through RunWaiting, so the slow part leaves the GUI thread
    // while the name look-up stays on the calling one.
    CUserStore store([this](const std::function<void()>& check) { RunWaiting(check); });
    const Orka6300::LoginOutcome outcome = Orka6300::AttemptLogin(inputs, store);
    if (!outcome.Passed()) {
        if (outcome.clearPassword)
            m_ui->pPassword->clear();
        ShowTip(outcome.field, outcome.text);
        if (outcome.clearPassword)
            m_ui->pPassword->clear();
        return false;
    }
    // A login's own row is written once the user is logged in (below), so it names them.
    bool notify = true;
    if (m_mode == 1) {
        // Nobody logged in (the account was deleted meanwhile): the switch is a login.
        if (orka6300::CUser* current = Users()->GetCurrentUser()) {
            // Switching to oneself ends here once the password has passed: no module is stopped,
            // no log entry is written and the session values stay.
            if (inputs.name == OrkaGUIToolkit::ConvertToUnicode(current->GetName().c_str())) {
                accept();
                return true;
            }
            if (!StopBusyModules())
                return false;
            // Written while the old user is still the current one, and only after the operator has
            // agreed to leave the modules.
            WriteSystemLog(kUserLogout);
        }
    } else if (m_mode == 2) {
        WriteSystemLog(kUnlock);
        orka6300::CUser* current = Users()->GetCurrentUser();
        if (current == nullptr)
            return false;
        // If the user who locked the client also unlocks it, the modules are not told of a login
        // and no login entry is written. Another user from the list, for example one of role 0,
        // gets both.
        notify = inputs.name != OrkaGUIToolkit::ConvertToUnicode(current->GetName().c_str());
    }
    // The user whose password was just checked; a change of it meanwhile keeps the dialog open.
    if (!Users()->Login(store.Attempt()))
        return false;
    // What the previous user left remembered (server credentials) goes with them.
    OrkaGUIToolkit::CTemporaryDataManager::Instance()->ForgetSessionValues();
    if (notify) {
        NotifyModulesLogin();
        WriteSystemLog(kUserLogin);
    }
    accept();
    return true;
}

// Works in three passes: ask about unsaved edits, ask once about running work, then stop it.
// Nothing is stopped before both questions are answered.
bool CUserLoginDialog::StopBusyModules()
{
    // Each page's unsaved edits first, saved or dropped as the operator says; Cancel keeps them and the user.
    for (orka6300::IAbstractWidget* module : Modules()) {
        if (!module->AskLeave())
            return false;
    }
    QString busyText;
    // One text stands for all: with several busy modules the last one in the list supplies it,
    // while the loop below stops each that is busy.
    for (orka6300::IAbstractWidget* module : Modules()) {
        if (module->IsBusy())
            busyText = module->GetBusyText();
    }
    if (busyText.isEmpty())
        return true;
    if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(tr("Information"), busyText + tr(" Stop it now?"), this) != 1)
        return false;
    // Asked again instead of remembered, because a module may have finished while the question was
    // open.
    for (orka6300::IAbstractWidget* module : Modules()) {
        if (module->IsBusy())
            module->StopBusy();
    }
    return true;
}

// Callers read what the task wrote right after this returns. The inner block ends the wait state
// before the old tip text comes back and m_busy falls.
void CUserLoginDialog::RunWaiting(const std::function<void()>& task)
{
    // Nothing starts it again or leaves the dialog meanwhile: the buttons and
    // fields are off, and the keys wait (m_busy).
    m_busy = true;
    const QString tip = m_ui->m_pLabelTip->text();
    m_ui->m_pLabelTip->setText(tr("Logging in…"));
    {
        OrkaGUIToolkit::CWaitState wait({m_ui->pLoginBtn, m_ui->pCacelBtn, GetCloseBtn(), m_ui->pUserComboBox,
                                         m_ui->m_pEditUserName, m_ui->pPassword, m_ui->pVerPassword,
                                         m_ui->m_pChkAutoLogin});
        OrkaGUIToolkit::RunOffGuiThread(task);
    }
    m_ui->m_pLabelTip->setText(tip);
    m_busy = false;
}

void CUserLoginDialog::OnLogin()
{
    if (m_busy)
        return;
    std::vector<orka6300::CUser*> users;
    Users()->GetUserList(users);
    const bool ok = users.empty() ? RegisterSuperAdmin() : CheckLogin();
    if (!ok)
        return;
    // accept() has only closed the dialog, so its widgets can still be read here. The choice is
    // stored only if it differs from the configuration.
    const bool checked = m_ui->m_pChkAutoLogin->checkState() == Qt::Checked;
    orka6300::CSystemConfig* system = GetConfigManager()->GetSystemConfig();
    if (checked != system->GetEnableAutoLogin()) {
        system->SetEnableAutoLogin(checked);
        // Refused, the stored choice stays: the login goes on.
        if (!system->Save())
            ORKA_LOG_WARN("kelm", "%s", "The automatic login choice could not be stored.");
    }
}

void CUserLoginDialog::OnCancle()
{
    if (m_busy)
        return;
    if (m_mode == 2)
        m_ui->pPassword->clear();
    // A wrong password's count the store refused goes now: no later failure
    // brings it along once the dialog is gone.
    bool stored = true;
    // This goes through RunWaiting as well, so the buttons are off while the counts are stored. A
    // failure is logged and the dialog still closes.
    RunWaiting([&stored] { stored = orka6300::GetLoginThrottle().StoreHeldCounts(); });
    if (!stored)
        ORKA_LOG_ERROR("[KELM]", "%s", "The count of wrong passwords typed here could not be kept.");
    reject();
}

// An index of -1 yields empty item data, so the box is disabled. The tick returns to the stored
// choice at each change: with automatic login off, a tick made for one user is gone once another
// is selected.
void CUserLoginDialog::OnCurrentUserChanged(int index)
{
    m_ui->m_pChkAutoLogin->setEnabled(m_ui->pUserComboBox->itemData(index).toBool());
    m_ui->m_pChkAutoLogin->setChecked(m_autoLogin);
}

// While busy, keys are swallowed. A confirm key is not passed on to the base class, so one press
// starts one attempt whichever field has the focus.
void CUserLoginDialog::keyPressEvent(QKeyEvent* event)
{
    if (m_busy)
        return;
    if (OrkaGUIToolkit::IsConfirmKey(event->key())) {
        OnLogin();
        return;
    }
    OrkaGUIToolkit::CBaseDialog::keyPressEvent(event);
}

// Turns down a close request from the window system, such as Alt+F4; the dialog is left through
// accept() after a login or through reject() in OnCancle.
void CUserLoginDialog::closeEvent(QCloseEvent* event) { event->ignore(); }
