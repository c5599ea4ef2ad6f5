// The system options dialog on the demo installation: each of its five pages
// for the super user and for an operator without the right "Local Parameters
// Settings" (pages and buttons disabled, the key table gray). The e-mail page
// shows a sample account; its password field stays empty.

#include "ScreenRegistry.h"
#include "ScreenSessions.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/EmailConfig.h"
#include "logical/Config/UserConfig.h"
#include "ui/SystemOption/SystemOptionWidget.h"

namespace {

CSystemOptionWidget* Options(int page, bool withRight)
{
    auto* session = new OrkaScreens::CControllerSession(nullptr);
    orka6300::CEmailConfig* email = GetConfigManager()->GetEmailConfig();
    email->SetSMTPAddr("smtp.example.org");
    email->SetSMTPPort(587);
    email->SetEnableSmtpServerVerify(true);
    email->SetSMTPUserName("alarms");
    email->SetSMTPPwd("Sample.Pass1");
    email->SetEmailFrom("orka@example.org");
    email->SetEmailTo("security@example.org;operator@example.org;");
    email->SetEnableSSL(true);
    OrkaScreens::Staged(email->Save(), "the e-mail settings");
    if (!withRight) {
        orka6300::CUserConfig* users = GetConfigManager()->GetUserConfig();
        OrkaScreens::Staged(users->AddUser("Olaf", "Olaf.Pass1", orka6300::UserRole::Operator), "the operator");
        users->Login("Olaf", "Olaf.Pass1");
    }
    auto* dialog = new CSystemOptionWidget(nullptr, page);
    session->setParent(dialog);
    return dialog;
}

} // namespace

ORKA_SCREEN("system-option-general") { return Options(0, true); }
ORKA_SCREEN("system-option-file") { return Options(1, true); }
ORKA_SCREEN("system-option-keyboard") { return Options(2, true); }
ORKA_SCREEN("system-option-alarm-sound") { return Options(3, true); }
ORKA_SCREEN("system-option-email") { return Options(4, true); }
ORKA_SCREEN("system-option-general-no-right") { return Options(0, false); }
ORKA_SCREEN("system-option-file-no-right") { return Options(1, false); }
ORKA_SCREEN("system-option-keyboard-no-right") { return Options(2, false); }
ORKA_SCREEN("system-option-alarm-sound-no-right") { return Options(3, false); }
ORKA_SCREEN("system-option-email-no-right") { return Options(4, false); }
