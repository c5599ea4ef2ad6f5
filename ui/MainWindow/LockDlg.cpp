#include "ui/MainWindow/LockDlg.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/UserConfig.h"
#include "pictures/Icon.h"

namespace {

const int kUnlockLog = 3;

} // namespace

CLockDlg::CLockDlg(QWidget* parent) : QDialog(parent), m_pInfoLbl(nullptr), m_pBtnUnlock(nullptr)
{
    setObjectName(QStringLiteral("CLockDlgUi"));
    setWindowTitle(QStringLiteral("LockDlg"));
    resize(132, 70);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    outer->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(6, 4, 6, 4);
    auto* icon = new QLabel(frame);
    icon->setObjectName(QStringLiteral("label"));
    icon->setFixedSize(40, 40);
    icon->setStyleSheet(QStringLiteral("image: url(:/Orka6300/Icon/Images/Public/Icon/Lock.png);"));
    m_pInfoLbl = new QLabel(frame);
    m_pInfoLbl->setObjectName(QStringLiteral("pInfoLbl"));
    m_pBtnUnlock = new OrkaGUIToolkit::CPushButton(tr("UnLock"), frame);
    m_pBtnUnlock->setObjectName(QStringLiteral("pBtnUnlock"));
    m_pBtnUnlock->setFixedSize(60, 60);
    row->addWidget(icon);
    row->addWidget(m_pInfoLbl);
    row->addWidget(m_pBtnUnlock);

    m_pInfoLbl->setText(tr("Software currently be locked."));
    setFixedSize(m_pInfoLbl->sizeHint().width() + 130, 70);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    connect(m_pBtnUnlock, &QPushButton::clicked, this, &CLockDlg::OnUnLock);
}

void CLockDlg::OnUnLock()
{
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    orka6300::CUser* user = users != nullptr ? users->GetCurrentUser() : nullptr;
    if (user == nullptr)
        return;
    CLockWnd unlock(OrkaGUIToolkit::GetIndependentWindow(this));
    unlock.SetUser(user);
    if (unlock.exec() == QDialog::Accepted)
        accept();
}

void CLockDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    if (OrkaGUIToolkit::IsConfirmKey(event->key())) {
        OnUnLock();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CLockDlg::closeEvent(QCloseEvent* event)
{
    // Only an unlock ends the lock.
    event->ignore();
}

CLockWnd::CLockWnd(QWidget* parent)
    : OrkaGUIToolkit::CBaseDialog(parent, false, true, true, false, true), m_pUserComboBox(nullptr),
      m_pPassword(nullptr), m_pUnLockBtn(nullptr), m_user(nullptr)
{
    SetTitle(tr("UnLock"));
    QWidget* form = GetSetUpUiWidget();
    form->setObjectName(QStringLiteral("CLockWnd"));
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(20, 10, 20, 10);
    auto* nameLabel = new QLabel(tr("User Name:"), form);
    nameLabel->setObjectName(QStringLiteral("m_pLabelName"));
    m_pUserComboBox = new OrkaGUIToolkit::CComboBox(form);
    m_pUserComboBox->setObjectName(QStringLiteral("pUserComboBox"));
    m_pUserComboBox->setEditable(false);
    m_pUserComboBox->setMinimumSize(100, 22);
    auto* passwordLabel = new QLabel(tr("Password:"), form);
    passwordLabel->setObjectName(QStringLiteral("label_2"));
    m_pPassword = new OrkaGUIToolkit::CPasswordLineEdit(form);
    m_pPassword->setObjectName(QStringLiteral("pPassword"));
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pPassword->setMinimumSize(100, 22);
    m_pUnLockBtn = new OrkaGUIToolkit::CPushButton(tr("UnLock"), form);
    m_pUnLockBtn->setObjectName(QStringLiteral("pUnLockBtn"));
    m_pUnLockBtn->setFixedSize(60, 52);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_pUserComboBox, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(m_pPassword, 1, 1);
    grid->addWidget(m_pUnLockBtn, 0, 2, 2, 1);

    GetCloseBtn()->setVisible(true);
    setFixedSize(318, 160);
    m_pPassword->setValidator(new OrkaGUIToolkit::CRegExpValidator(16, this));
    connect(m_pUnLockBtn, &QPushButton::clicked, this, &CLockWnd::OnUnLock);
}

void CLockWnd::SetUser(orka6300::CUser* user)
{
    m_user = user;
    m_pUserComboBox->clear();
    m_pPassword->clear();
    if (user != nullptr)
        m_pUserComboBox->addItem(OrkaGUIToolkit::ConvertToUnicode(user->GetName().c_str()), QVariant());
}

bool CLockWnd::CheckInput()
{
    if (m_pUserComboBox->currentText().isEmpty()) {
        m_pUserComboBox->setFocus();
        OrkaGUIToolkit::CToolTip::ShowText(m_pUserComboBox->mapToGlobal(QPoint(0, 0)), tr("User name cannot be empty."));
        return false;
    }
    if (m_pPassword->text().isEmpty()) {
        m_pPassword->setFocus();
        OrkaGUIToolkit::CToolTip::ShowText(m_pPassword->mapToGlobal(QPoint(0, 0)), tr("Password cannot be empty."));
        return false;
    }
    return true;
}

void CLockWnd::OnUnLock()
{
    if (!CheckInput())
        return;
    const std::string name = OrkaGUIToolkit::ConvertFromUnicode(m_pUserComboBox->currentText()).toStdString();
    const std::string password = OrkaGUIToolkit::ConvertFromUnicode(m_pPassword->text()).toStdString();
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    if (users == nullptr || !users->Login(name, password)) {
        m_pPassword->clear();
        m_pPassword->setFocus();
        OrkaGUIToolkit::CToolTip::ShowText(m_pPassword->mapToGlobal(QPoint(0, 0)),
                                           tr("Incorrect username or password, please try again."));
        return;
    }
    if (CPublicClientController* controller =
            OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance())
        controller->WriteSystemLog(kUnlockLog);
    accept();
}

void CLockWnd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    if (OrkaGUIToolkit::IsConfirmKey(event->key())) {
        OnUnLock();
        return;
    }
    OrkaGUIToolkit::CBaseDialog::keyPressEvent(event);
}
