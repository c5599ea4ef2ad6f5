#include "ui/MainWindow/LockDlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include "Base/Log.h"
#include "OrkaGUIToolkit/BasicWidgets.h"
#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/GuiUtil.h"
#include "OrkaGUIToolkit/WaitDialog.h"
#include "OrkaGUIToolkit/Widgets.h"
#include "UiDataController/PublicClientController.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/LoginThrottle.h"
#include "logical/Config/UserConfig.h"
#include "pictures/Icon.h"
#include "ui_LockDlg.h"
#include "ui_LockWnd.h"

namespace {

const int kUnlockLog = 3;

} // namespace

CLockDlg::CLockDlg(QWidget* parent) : QDialog(parent), m_ui(new Ui::CLockDlgUi)
{
    m_ui->setupUi(this);
    m_ui->pInfoLbl->setText(tr("Software currently be locked."));
    setFixedSize(m_ui->pInfoLbl->sizeHint().width() + 130, 70);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    connect(m_ui->pBtnUnlock, &QPushButton::clicked, this, &CLockDlg::OnUnLock);
}

CLockDlg::~CLockDlg() = default;

QPushButton* CLockDlg::GetUnlockButton() const { return m_ui->pBtnUnlock; }

QLabel* CLockDlg::GetInfoLabel() const { return m_ui->pInfoLbl; }

void CLockDlg::OnUnLock()
{
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    orka6300::CUser* user = users != nullptr ? users->GetCurrentUser() : nullptr;
    if (user == nullptr)
        return;
    CLockWnd unlock(OrkaGUIToolkit::GetIndependentWindow(this));
    // Over the window the lock covers, not over this strip at its corner.
    OrkaGUIToolkit::MoveToCenterOf(&unlock, parentWidget() != nullptr ? parentWidget() : this);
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
    : OrkaGUIToolkit::CBaseDialog(parent, false, true, true, false, true), m_ui(new Ui::CLockWnd), m_user(nullptr)
{
    SetTitle(tr("UnLock"));
    m_ui->setupUi(GetSetUpUiWidget());
    GetCloseBtn()->setVisible(true);
    setFixedSize(318, 160);
    m_ui->pPassword->setValidator(new OrkaGUIToolkit::CRegExpValidator(16, this));
    // Return anywhere in the form tries the unlock: no button takes it for
    // itself, so the form never closes on Return without one.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    m_ui->pPassword->installEventFilter(this);
    m_ui->pUserComboBox->installEventFilter(this);
    connect(m_ui->pUnLockBtn, &QPushButton::clicked, this, &CLockWnd::OnUnLock);
}

CLockWnd::~CLockWnd() { HideRefusal(); }

QComboBox* CLockWnd::GetUserBox() const { return m_ui->pUserComboBox; }

QLineEdit* CLockWnd::GetPasswordEdit() const { return m_ui->pPassword; }

QPushButton* CLockWnd::GetUnlockButton() const { return m_ui->pUnLockBtn; }

QString CLockWnd::GetShownRefusal() const
{
    return OrkaGUIToolkit::CToolTipForStatus::IsVisible() && OrkaGUIToolkit::CToolTipForStatus::Text() == m_refusal
               ? m_refusal
               : QString();
}

void CLockWnd::SetUser(orka6300::CUser* user)
{
    m_user = user;
    m_ui->pUserComboBox->clear();
    m_ui->pPassword->clear();
    if (user != nullptr)
        m_ui->pUserComboBox->addItem(OrkaGUIToolkit::ConvertToUnicode(user->GetName().c_str()), QVariant());
}

void CLockWnd::ShowRefusal(QWidget* at, const QString& text)
{
    at->setFocus();
    m_refusal = text;
    OrkaGUIToolkit::CToolTipForStatus::ShowText(at->mapToGlobal(QPoint(0, at->height())), text, at);
}

void CLockWnd::HideRefusal()
{
    if (!m_refusal.isEmpty() && OrkaGUIToolkit::CToolTipForStatus::Text() == m_refusal)
        OrkaGUIToolkit::CToolTipForStatus::HideTipImmediately();
    m_refusal.clear();
}

bool CLockWnd::CheckInput()
{
    if (m_ui->pUserComboBox->currentText().isEmpty()) {
        ShowRefusal(m_ui->pUserComboBox, tr("User name cannot be empty."));
        return false;
    }
    if (m_ui->pPassword->text().isEmpty()) {
        ShowRefusal(m_ui->pPassword, tr("Password cannot be empty."));
        return false;
    }
    return true;
}

void CLockWnd::OnUnLock()
{
    if (m_busy)
        return;
    HideRefusal();
    if (!CheckInput())
        return;
    const std::string name = OrkaGUIToolkit::ConvertFromUnicode(m_ui->pUserComboBox->currentText()).toStdString();
    const std::string password = OrkaGUIToolkit::ConvertFromUnicode(m_ui->pPassword->text()).toStdString();
    orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
    orka6300::LoginAttempt attempt;
    if (users != nullptr) {
        // The password check is a slow hash: off the GUI thread, with nothing
        // to start it again meanwhile. Cancel stays: it ends the form, and
        // the check's answer then unlocks nothing.
        m_busy = true;
        m_cancelled = false;
        m_ui->m_pLabelTip->setText(tr("Logging in…"));
        {
            OrkaGUIToolkit::CWaitState busy({m_ui->pUnLockBtn, m_ui->pPassword, m_ui->pUserComboBox});
            OrkaGUIToolkit::RunOffGuiThread(
                [&] { attempt = users->AttemptLogin(name, password, orka6300::CLoginThrottle::kLocalAddress); });
        }
        m_ui->m_pLabelTip->clear();
        m_busy = false;
        if (m_cancelled) {
            // Cancelled during the check: its count goes now, if the store refused it.
            StoreHeldCounts();
            return;
        }
    }
    // Emptied after a refusal of either kind: the password typed next is not joined to this one.
    if (attempt.outcome == orka6300::LoginAttempt::Held) {
        // Not checked: too many wrong passwords before. Whole seconds, rounded up.
        m_ui->pPassword->clear();
        ShowRefusal(m_ui->pPassword,
                    tr("Too many wrong passwords: try again in %1 s.").arg((attempt.retryAfter.count() + 999) / 1000));
        return;
    }
    if (users == nullptr || !users->Login(attempt)) {
        m_ui->pPassword->clear();
        ShowRefusal(m_ui->pPassword, tr("Incorrect username or password, please try again."));
        return;
    }
    if (CPublicClientController* controller = OrkaGUIToolkit::CObjectSingleton<CPublicClientController>::Instance())
        controller->WriteSystemLog(kUnlockLog);
    accept();
}

void CLockWnd::reject()
{
    m_cancelled = true;
    // During a check its end does it.
    if (!m_busy)
        StoreHeldCounts();
    OrkaGUIToolkit::CBaseDialog::reject();
}

void CLockWnd::StoreHeldCounts()
{
    // A slow store: off the GUI thread, with nothing to start meanwhile.
    bool stored = true;
    m_busy = true;
    {
        OrkaGUIToolkit::CWaitState busy(
            {m_ui->pUnLockBtn, m_ui->pPassword, m_ui->pUserComboBox, GetCancelBtn(), GetCloseBtn()});
        OrkaGUIToolkit::RunOffGuiThread([&stored] { stored = orka6300::GetLoginThrottle().StoreHeldCounts(); });
    }
    m_busy = false;
    if (!stored)
        ORKA_LOG_ERROR("[KELM]", "%s", "The count of wrong passwords typed at the unlock could not be kept.");
}

void CLockWnd::keyPressEvent(QKeyEvent* event)
{
    if (m_busy || event->key() == Qt::Key_Escape)
        return;
    if (OrkaGUIToolkit::IsConfirmKey(event->key())) {
        OnUnLock();
        return;
    }
    OrkaGUIToolkit::CBaseDialog::keyPressEvent(event);
}

void CLockWnd::showEvent(QShowEvent* event)
{
    OrkaGUIToolkit::CBaseDialog::showEvent(event);
    // The name is given; the password is what the operator types.
    m_ui->pPassword->setFocus(Qt::OtherFocusReason);
}

void CLockWnd::hideEvent(QHideEvent* event)
{
    HideRefusal();
    OrkaGUIToolkit::CBaseDialog::hideEvent(event);
}

bool CLockWnd::eventFilter(QObject* watched, QEvent* event)
{
    // The refusal stays until the operator types again.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (!OrkaGUIToolkit::IsConfirmKey(key))
            HideRefusal();
    }
    return OrkaGUIToolkit::CBaseDialog::eventFilter(watched, event);
}
