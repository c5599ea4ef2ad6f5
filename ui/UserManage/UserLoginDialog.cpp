#include "ui/UserManage/UserLoginDialog.h"

#include <QCloseEvent>
#include <QCompleter>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

#include <exception>
#include <vector>

#include "Base/Log.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Core/TemporaryData.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/WarningDlg.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/PublicClientController.h"
#include "UiDataController/Widgets/InformationMgr.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/SystemConfig.h"
#include "logical/Config/UserConfig.h"
#include "ui/MainWindow/AbstractWidget.h"
#include "ui/MainWindow/ViewStoregeManager.h"
#include "ui/UserManage/State/LoginCheck.h"

using Orka6300::LoginField;

namespace {

enum SystemLog
{
    kUserLogin = 0,
    kUserLogout = 1,
    kLock = 2,
    kUnlock = 3,
};

// Right 401 ("Local Parameters Settings") enables the automatic login.
const int kAutoLoginRight = 401;

orka6300::CUserConfig* Users() { return GetConfigManager()->GetUserConfig(); }

std::string Local8(const QString& text) { return OrkaGUIToolkit::ConvertFromUnicode(text).toStdString(); }

// The user store as the checks see it; passwords are compared by the store.
class CUserStore : public Orka6300::ILoginStore
{
public:
    bool HasUser(const QString& name) override { return Users()->GetUserByName(Local8(name)) != nullptr; }
    bool CheckPassword(const QString& name, const QString& password) override
    {
        orka6300::CUser* user = Users()->GetUserByName(Local8(name));
        return user != nullptr && user->CheckPassword(Local8(password));
    }
};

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
    orka6300::CUser* last = Users()->GetLastLoginUser();
    return last != nullptr && last->HasPermission(kAutoLoginRight, -1, -1, std::string()) ? last : nullptr;
}

CUserLoginDialog::CUserLoginDialog(int mode, QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, false, false, false, false, true), m_mode(mode)
{
    BuildForm();
    if (m_mode != 2) {
        GetCloseBtn()->setVisible(true);
        disconnect(GetCloseBtn(), nullptr, this, nullptr);
        connect(GetCloseBtn(), &QToolButton::clicked, this, &CUserLoginDialog::OnCancle);
    }
    QFont tipFont = m_pLabelTip->font();
    tipFont.setPointSize(10);
    m_pLabelTip->setFont(tipFont);
    pUserComboBox->lineEdit()->setValidator(new OrkaGUIToolkit::CRegExpValidator(16, this));
    m_pEditUserName->setValidator(new OrkaGUIToolkit::CRegExpValidator(16, this));
    pPassword->setValidator(new OrkaGUIToolkit::CRegExpValidator(16, this));
    pVerPassword->setValidator(new OrkaGUIToolkit::CRegExpValidator(16, this));
    connect(pLoginBtn, &QPushButton::clicked, this, &CUserLoginDialog::OnLogin);
    connect(pCacelBtn, &QPushButton::clicked, this, &CUserLoginDialog::OnCancle);
    connect(pUserComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CUserLoginDialog::OnCurrentUserChanged);

    std::vector<orka6300::CUser*> users;
    Users()->GetUserList(users);
    if (users.empty())
        BuildRegistrationPage();
    else
        BuildLoginPage();

    m_autoLogin = GetConfigManager()->GetSystemConfig()->GetEnableAutoLogin();
    m_pChkAutoLogin->setChecked(m_autoLogin);
}

CUserLoginDialog::~CUserLoginDialog() = default;

void CUserLoginDialog::BuildForm()
{
    QWidget* form = GetSetUpUiWidget();
    form->setObjectName(QStringLiteral("UserLoginWidget"));
    auto* outer = new QGridLayout(form);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setHorizontalSpacing(6);
    outer->setVerticalSpacing(8);
    outer->setContentsMargins(20, 10, 20, 15);
    m_pGrid = new QGridLayout;
    m_pGrid->setObjectName(QStringLiteral("gridLayout"));
    m_pGrid->setHorizontalSpacing(6);
    m_pGrid->setVerticalSpacing(8);
    outer->addLayout(m_pGrid, 0, 0);
    outer->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    auto label = [form](const char* name, const QString& text) {
        auto* l = new QLabel(text, form);
        l->setObjectName(QString::fromLatin1(name));
        l->setFixedWidth(100);
        return l;
    };
    auto field = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        w->setFixedWidth(200);
        w->setMinimumHeight(22);
    };
    m_pLabelTip = new QLabel(tr("Please create a super user for login."), form);
    m_pLabelTip->setObjectName(QStringLiteral("m_pLabelTip"));
    m_pLabelTip->setFixedHeight(20);
    m_pLabelTip->setStyleSheet(QStringLiteral("color: rgb(70, 119, 53);"));
    m_pLabelName = label("m_pLabelName", tr("User Name:"));
    pUserComboBox = new OrkaGUIToolkit::CComboBox(form);
    field(pUserComboBox, "pUserComboBox");
    pUserComboBox->setEditable(true);
    m_pLabelName->setBuddy(pUserComboBox);
    m_pLabelAdminName = label("m_pLabelAdminName", tr("Super User:"));
    m_pEditUserName = new OrkaGUIToolkit::CValidateLineEdit(form);
    field(m_pEditUserName, "m_pEditUserName");
    m_pLabelAdminName->setBuddy(m_pEditUserName);
    m_pLabelPassword = label("label_2", tr("Password:"));
    pPassword = new OrkaGUIToolkit::CPasswordLineEdit(form);
    field(pPassword, "pPassword");
    pVerPasswordLabel = label("pVerPasswordLabel", tr("Verification:"));
    pVerPassword = new OrkaGUIToolkit::CPasswordLineEdit(form);
    field(pVerPassword, "pVerPassword");
    m_pChkAutoLogin = new OrkaGUIToolkit::CCheckBox(tr("Automatic Login"), form);
    m_pChkAutoLogin->setObjectName(QStringLiteral("m_pChkAutoLogin"));
    pLoginBtn = new OrkaGUIToolkit::CPushButton(tr("Login"), form);
    pCacelBtn = new OrkaGUIToolkit::CPushButton(tr("Cancel"), form);
    for (auto* button : {pLoginBtn, pCacelBtn}) {
        button->setFixedWidth(90);
        button->setMinimumHeight(24);
        button->setLayoutDirection(Qt::LeftToRight);
    }
    pLoginBtn->setObjectName(QStringLiteral("pLoginBtn"));
    pCacelBtn->setObjectName(QStringLiteral("pCacelBtn"));

    m_pGrid->addWidget(m_pLabelTip, 0, 0, 1, 7);
    m_pGrid->addWidget(m_pLabelName, 1, 0);
    m_pGrid->addWidget(pUserComboBox, 1, 2, 1, 4);
    m_pGrid->addWidget(m_pLabelAdminName, 2, 0);
    m_pGrid->addWidget(m_pEditUserName, 2, 2, 1, 4);
    m_pGrid->addWidget(m_pLabelPassword, 3, 0);
    m_pGrid->addWidget(pPassword, 3, 2, 1, 4);
    m_pGrid->addWidget(pVerPasswordLabel, 4, 0);
    m_pGrid->addWidget(pVerPassword, 4, 2, 1, 4);
    m_pGrid->addWidget(m_pChkAutoLogin, 5, 2, 1, 4);
    m_pGrid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 2);
    m_pGrid->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 10, 2);
    m_pGrid->addWidget(pLoginBtn, 10, 3);
    m_pGrid->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 10, 4);
    m_pGrid->addWidget(pCacelBtn, 10, 5);
    setWindowTitle(tr("Login"));
    QWidget::setTabOrder(pUserComboBox, m_pEditUserName);
    QWidget::setTabOrder(m_pEditUserName, pPassword);
    QWidget::setTabOrder(pPassword, pVerPassword);
    QWidget::setTabOrder(pVerPassword, m_pChkAutoLogin);
    QWidget::setTabOrder(m_pChkAutoLogin, pLoginBtn);
    QWidget::setTabOrder(pLoginBtn, pCacelBtn);
}

void CUserLoginDialog::TakeOut(QWidget* widget)
{
    m_pGrid->removeWidget(widget);
    widget->hide();
}

void CUserLoginDialog::BuildRegistrationPage()
{
    SetTitle(tr("Register Administrator"));
    setWindowTitle(tr("Register Administrator"));
    setFixedSize(380, 240);
    TakeOut(m_pLabelName);
    TakeOut(pUserComboBox);
    m_pEditUserName->raise();
    m_pEditUserName->setFocus();
    pLoginBtn->setText(tr("Register"));
}

void CUserLoginDialog::BuildLoginPage()
{
    SetTitle(tr("Login"));
    setWindowTitle(tr("Login"));
    setFixedSize(350, 230);
    pUserComboBox->clear();
    pUserComboBox->setFocus();
    m_pLabelTip->clear();
    TakeOut(pVerPasswordLabel);
    TakeOut(pVerPassword);
    TakeOut(m_pLabelAdminName);
    TakeOut(m_pEditUserName);

    std::vector<orka6300::CUser*> users;
    Users()->GetUserList(users);
    if (m_mode != 2) {
        m_pChkAutoLogin->show();
        pCacelBtn->show();
        SetTitle(m_mode == 1 ? tr("User Switch") : tr("Login"));
        QStringList names;
        const QSignalBlocker block(pUserComboBox);
        for (orka6300::CUser* user : users) {
            const QString name = OrkaGUIToolkit::ConvertToUnicode(user->GetName().c_str());
            pUserComboBox->addItem(name, user->HasPermission(kAutoLoginRight, -1, -1, std::string()));
            names << name;
        }
        delete m_pCompleter;
        m_pCompleter = new QCompleter(names, this);
        m_pCompleter->setCaseSensitivity(Qt::CaseInsensitive);
        pUserComboBox->setCompleter(m_pCompleter);
    } else {
        m_pChkAutoLogin->hide();
        pCacelBtn->hide();
        SetTitle(tr("Unlock"));
        setFixedHeight(210);
        orka6300::CUser* current = Users()->GetCurrentUser();
        if (current == nullptr)
            return;
        WriteSystemLog(kLock);
        pUserComboBox->setEditable(false);
        const QSignalBlocker block(pUserComboBox);
        for (orka6300::CUser* user : users) {
            if (user == current || (current->GetRole() != 0 && user->GetRole() == 0))
                pUserComboBox->addItem(OrkaGUIToolkit::ConvertToUnicode(user->GetName().c_str()), QVariant());
        }
    }
    if (orka6300::CUser* last = Users()->GetLastLoginUser()) {
        const int index = pUserComboBox->findText(OrkaGUIToolkit::ConvertToUnicode(last->GetName().c_str()),
                                                  Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            pUserComboBox->setCurrentIndex(index);
    }
    OnCurrentUserChanged(pUserComboBox->currentIndex());
}

QWidget* CUserLoginDialog::Field(const char* objectName) const
{
    return findChild<QWidget*>(QString::fromLatin1(objectName));
}

void CUserLoginDialog::ShowTip(LoginField field, const QString& text)
{
    QWidget* at = pPassword;
    switch (field) {
    case LoginField::UserName:
        at = pUserComboBox;
        break;
    case LoginField::AdminName:
        at = m_pEditUserName;
        break;
    case LoginField::Verify:
        at = pVerPassword;
        break;
    default:
        break;
    }
    // Focus first: the tip stays through the focus change until a key is typed.
    at->setFocus();
    OrkaGUIToolkit::CFieldTip::ShowText(at, text);
}

void CUserLoginDialog::WriteSystemLog(int type)
{
    if (CPublicClientController* controller = OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance())
        controller->WriteSystemLog(type);
}

void CUserLoginDialog::NotifyModulesLogin() { Orka6300::CViewStoregeManager::Instance()->NotifyUserLogin(); }

bool CUserLoginDialog::RegisterSuperAdmin()
{
    Orka6300::LoginInputs inputs{m_pEditUserName->text(), pPassword->text(), pVerPassword->text()};
    const Orka6300::LoginOutcome outcome = Orka6300::CheckRegistration(inputs);
    if (!outcome.Passed()) {
        ShowTip(outcome.field, outcome.text);
        return false;
    }
    const std::string name = Local8(inputs.name);
    const std::string password = Local8(inputs.password);
    try {
        if (Users()->AddUser(name, password, 0) == nullptr) {
            UiDataController::CInformationMgr::Instance()->ShowInformationAtScreenRightBottom(
                tr("Create Super Admin Failed."), this);
            return false;
        }
    } catch (const std::exception&) {
        ORKA_LOG_ERROR("[KELM]", "[dbError: Create SuperAdmin Failed.]");
    }
    // The dialog stays open unless the new user is really logged in.
    if (!Users()->Login(name, password))
        return false;
    OrkaGUIToolkit::CTemporaryDataManager::Instance()->ForgetSessionValues();
    WriteSystemLog(kUserLogin);
    NotifyModulesLogin();
    accept();
    return true;
}

bool CUserLoginDialog::CheckLogin()
{
    Orka6300::LoginInputs inputs{pUserComboBox->currentText(), pPassword->text(), QString()};
    CUserStore store;
    const Orka6300::LoginOutcome outcome = Orka6300::CheckLogin(inputs, store);
    if (!outcome.Passed()) {
        if (outcome.clearPassword)
            pPassword->clear();
        ShowTip(outcome.field, outcome.text);
        if (outcome.clearPassword)
            pPassword->clear();
        return false;
    }
    bool notify = true;
    if (m_mode == 0) {
        WriteSystemLog(kUserLogin);
    } else if (m_mode == 1) {
        orka6300::CUser* current = Users()->GetCurrentUser();
        if (current == nullptr)
            return false;
        if (inputs.name == OrkaGUIToolkit::ConvertToUnicode(current->GetName().c_str())) {
            accept();
            return true;
        }
        QString busyText;
        for (orka6300::IAbstractWidget* module : Modules()) {
            if (module->IsBusy())
                busyText = module->GetBusyText();
        }
        if (!busyText.isEmpty()) {
            if (OrkaGUIToolkit::CWarningDlg::CheckMessageInfo(tr("Information"), busyText + tr(" Stop it now?"),
                                                              this) != 1)
                return false;
            for (orka6300::IAbstractWidget* module : Modules()) {
                if (module->IsBusy())
                    module->StopBusy();
            }
        }
        WriteSystemLog(kUserLogout);
    } else if (m_mode == 2) {
        WriteSystemLog(kUnlock);
        orka6300::CUser* current = Users()->GetCurrentUser();
        if (current == nullptr)
            return false;
        notify = inputs.name != OrkaGUIToolkit::ConvertToUnicode(current->GetName().c_str());
    }
    // A login the store refuses keeps the dialog open.
    if (!Users()->Login(Local8(inputs.name), Local8(inputs.password)))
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

void CUserLoginDialog::OnLogin()
{
    std::vector<orka6300::CUser*> users;
    Users()->GetUserList(users);
    const bool ok = users.empty() ? RegisterSuperAdmin() : CheckLogin();
    if (!ok)
        return;
    const bool checked = m_pChkAutoLogin->checkState() == Qt::Checked;
    orka6300::CSystemConfig* system = GetConfigManager()->GetSystemConfig();
    if (checked != system->GetEnableAutoLogin()) {
        system->SetEnableAutoLogin(checked);
        system->Save();
    }
}

void CUserLoginDialog::OnCancle()
{
    if (m_mode == 2)
        pPassword->clear();
    reject();
}

void CUserLoginDialog::OnCurrentUserChanged(int index)
{
    m_pChkAutoLogin->setEnabled(pUserComboBox->itemData(index).toBool());
    m_pChkAutoLogin->setChecked(m_autoLogin);
}

void CUserLoginDialog::keyPressEvent(QKeyEvent* event)
{
    if (OrkaGUIToolkit::IsConfirmKey(event->key())) {
        OnLogin();
        return;
    }
    OrkaGUIToolkit::CBaseDialog::keyPressEvent(event);
}

void CUserLoginDialog::closeEvent(QCloseEvent* event) { event->ignore(); }
