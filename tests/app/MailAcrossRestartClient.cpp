// The client for the mail-across-a-restart test, started as the program's
// entry starts it, with a mail server of its own on loopback.
//   MailAcrossRestartClient --prepare <program folder>
//     automatic login
//   MailAcrossRestartClient --exit <program folder> <mails>
//     sets the e-mail account to a server that takes the connection and never
//     answers (its port printed as "PORT <n>"), queues <mails> alarm mails,
//     and once the first is on its way ("SENDING") quits as File, Exit does
//   MailAcrossRestartClient --deliver <program folder> <port> <mails>
//     with a server that answers on that port: "DELIVERED <n> <subjects>"
//     once <mails> mails have arrived, or what arrived within the bound,
//     then quits
// Every message box is printed as "BOX <title> | <text> | on screen <0|1>"
// and closed with its confirm button, as a person would.

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "OrkaGUIToolkit/WarningDlg.h"
#include "SendMail/SendMail.h"
#include "UiDataController/EmailManager.h"
#include "logical/Config/ConfigManager.h"
#include "logical/Config/EmailConfig.h"
#include "tests/support/AutoLogin.h"
#include "tests/support/Slowdown.h"
#include "tests/support/SmtpTestServer.h"
#include "ui/MainWindow/MainWindow.h"
#include "ui/OrkaApplication/OrkaApplication.h"

namespace {

const char kUser[] = "mailer";
const char kPassword[] = "Mail.Pass1";

void Print(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void WatchBoxes(QObject* owner)
{
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<OrkaGUIToolkit::CWarningDlg*>(window);
            if (box == nullptr || !box->isVisible() || box->property("seen").toBool())
                continue;
            box->setProperty("seen", true);
            const bool shown = QGuiApplication::primaryScreen()->geometry().contains(box->frameGeometry());
            Print(QStringLiteral("BOX %1 | %2 | on screen %3").arg(box->GetTitle(), box->GetText()).arg(shown ? 1 : 0));
            QPointer<QPushButton> ok = box->GetConfirmBtn();
            QTimer::singleShot(0, [ok] {
                if (ok != nullptr)
                    ok->click();
            });
        }
    });
    timer->start(20);
}

void UseServer(int port)
{
    orka6300::CEmailConfig* email = GetConfigManager()->GetEmailConfig();
    email->SetSMTPAddr("localhost");
    email->SetSMTPPort(static_cast<unsigned short>(port));
    email->SetEnableSmtpServerVerify(true);
    email->SetSMTPUserName(kUser);
    email->SetSMTPPwd(kPassword);
    email->SetEmailFrom("cam@site.test");
    email->SetEmailTo("ops@site.test;;");
    email->SetEnableSSL(false);
    email->Save();
}

// The server, made once the application is (it needs its event loops),
// goes with it at the end of the shut-down.
template <typename... Args>
std::function<void(Orka6300::COrkaApplication&)> MakeServer(std::unique_ptr<smtptest::CSmtpTestServer>& server,
                                                            Args... args)
{
    return [&server, args...](Orka6300::COrkaApplication& app) {
        server = std::make_unique<smtptest::CSmtpTestServer>(args...);
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [&server] { server.reset(); });
    };
}

int Exit(int argc, char** argv, const char* dir, int count)
{
    // Waits for no answer the whole run: only the exit ends the send.
    SendMail::Settings settings;
    settings.connectTimeoutMs = 3600 * 1000;
    settings.sendTimeoutMs = 3600 * 1000;
    SendMail::SetSettings(settings);
    std::unique_ptr<smtptest::CSmtpTestServer> silent;
    const auto made = [&](Orka6300::COrkaApplication& app, Orka6300::CMainWindow&) {
        WatchBoxes(&app);
        Print(QStringLiteral("PORT %1").arg(silent->Port()));
        UseServer(silent->Port());
        UiDataController::CEmailManager* mails = UiDataController::CEmailManager::Instance();
        const int first = mails->GetModel()->rowCount();
        for (int i = 1; i <= count; ++i)
            mails->CreateEmail(QStringLiteral("Motion Detection Alarm Start %1").arg(i), "Alarm Source: Gate", {}, 0,
                               1);
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, [&app, &silent, mails, first, poll] {
            const QString state =
                mails->GetModel()->index(first, UiDataController::CEmailManager::StateColumn).data().toString();
            if (state != QLatin1String("Sending") || silent->Connections() < 1)
                return;
            poll->stop();
            Print(QStringLiteral("SENDING"));
            app.quit();
        });
        poll->start(20);
    };
    return testsupport::RunClient(argc, argv, dir, made,
                                  MakeServer(silent, smtptest::Mode::Silent, nullptr, std::string(), std::string(),
                                             std::string("PLAIN LOGIN"), 0));
}

int Deliver(int argc, char** argv, const char* dir, int port, int count)
{
    std::unique_ptr<smtptest::CSmtpTestServer> server;
    const auto made = [&](Orka6300::COrkaApplication& app, Orka6300::CMainWindow&) {
        WatchBoxes(&app);
        if (server->Port() != port) {
            Print(QStringLiteral("PORT TAKEN"));
            app.quit();
            return;
        }
        auto* poll = new QTimer(&app);
        auto* bound = new QTimer(&app);
        const auto report = [&app, &server, poll, bound] {
            poll->stop();
            bound->stop();
            QStringList subjects;
            for (const smtptest::Received& mail : server->Mails()) {
                const int start = mail.data.indexOf("Subject: ");
                subjects << QString::fromUtf8(mail.data.mid(start + 9, mail.data.indexOf('\r', start) - start - 9));
            }
            Print(QStringLiteral("DELIVERED %1 %2 (logins %3)")
                      .arg(subjects.size())
                      .arg(subjects.join(QStringLiteral("; ")))
                      .arg(server->AuthSuccesses()));
            app.quit();
        };
        // The mails kept go first, the moment the client starts.
        QObject::connect(poll, &QTimer::timeout, [&server, report, count] {
            if (static_cast<int>(server->Mails().size()) >= count)
                report();
        });
        QObject::connect(bound, &QTimer::timeout, report);
        poll->start(20);
        bound->setSingleShot(true);
        bound->start(TestSupport::ScaledMs(30000));
    };
    return testsupport::RunClient(argc, argv, dir, made,
                                  MakeServer(server, smtptest::Mode::Plain, nullptr, std::string(kUser),
                                             std::string(kPassword), std::string("PLAIN LOGIN"), port));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--prepare") == 0)
        return testsupport::PrepareAutomaticLogin(argc, argv, argv[2], "mail", "Mail.Admin1");
    if (argc > 3 && std::strcmp(argv[1], "--exit") == 0)
        return Exit(argc, argv, argv[2], std::atoi(argv[3]));
    if (argc > 4 && std::strcmp(argv[1], "--deliver") == 0)
        return Deliver(argc, argv, argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    std::fprintf(stderr, "usage: MailAcrossRestartClient --prepare <folder> | --exit <folder> <mails> | "
                         "--deliver <folder> <port> <mails>\n");
    return 2;
}
