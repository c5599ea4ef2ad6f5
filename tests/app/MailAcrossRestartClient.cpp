// The client for the mail-across-a-restart test, started as the program's
// entry starts it, with a mail server of its own on loopback.
//   MailAcrossRestartClient --prepare <program folder>
//     automatic login
//   MailAcrossRestartClient --exit <program folder> <mails> [<port>] [--fill]
//     sets the e-mail account to a server that takes the connection and never
//     answers (on that port or any, printed as "PORT <n>"), queues <mails> alarm mails
//     (with --fill, once a file in the folder has taken every free byte of
//     its volume, each with a body of over 8 KiB), and once a mail is on its way ("SENDING") quits as File,
//     Exit does
//   MailAcrossRestartClient --silent <program folder> <port>
//     with a server on that port that takes the connection and never
//     answers, waiting 2 s for it: once a try has failed (or after the
//     bound), "HELD <what Email Center says>" and "ROW <subject> | <state>"
//     for each mail, then quits
//   MailAcrossRestartClient --deliver <program folder> <port> <mails>
//     with a server that answers on that port: "DELIVERED <n> <subjects>"
//     once <mails> mails have arrived and none waits, or what arrived within
//     the bound, then quits
// Every message box is printed as "BOX <title> | <text> | on screen <0|1>"
// and closed with its confirm button, as a person would.

#include <QApplication>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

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
    if (!email->Save())
        Print(QStringLiteral("E-MAIL SETTINGS REFUSED"));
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

// Takes every free byte of the folder's volume, as a full disk would.
void Fill(const char* dir)
{
    const int fd = ::open((std::string(dir) + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    static const char block[65536] = {};
    while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
    }
    if (fd >= 0)
        ::close(fd);
    Print(QStringLiteral("FULL"));
}

// Reports once `ready` holds (asked every 20 ms), or once the bound has
// passed, and quits.
void ReportWhen(Orka6300::COrkaApplication& app, const std::function<bool()>& ready,
                const std::function<void()>& report)
{
    auto* poll = new QTimer(&app);
    auto* bound = new QTimer(&app);
    const auto done = [&app, poll, bound, report] {
        poll->stop();
        bound->stop();
        report();
        app.quit();
    };
    QObject::connect(poll, &QTimer::timeout, [ready, done] {
        if (ready())
            done();
    });
    QObject::connect(bound, &QTimer::timeout, done);
    poll->start(20);
    bound->setSingleShot(true);
    bound->start(TestSupport::ScaledMs(30000));
}

QString Cell(int row, int column)
{
    return UiDataController::CEmailManager::Instance()->GetModel()->index(row, column).data().toString();
}

int Exit(int argc, char** argv, const char* dir, int count, int port, bool fill)
{
    // Waits for no answer the whole run: only the exit ends the send.
    SendMail::Settings settings;
    settings.connectTimeoutMs = 3600 * 1000;
    settings.sendTimeoutMs = 3600 * 1000;
    SendMail::SetSettings(settings);
    std::unique_ptr<smtptest::CSmtpTestServer> silent;
    const auto made = [&](Orka6300::COrkaApplication& app, Orka6300::CMainWindow&) {
        testsupport::AnswerBoxes(&app);
        Print(QStringLiteral("PORT %1").arg(silent->Port()));
        if (silent->Port() == 0) {
            app.quit();
            return;
        }
        UseServer(silent->Port());
        if (fill)
            Fill(dir);
        UiDataController::CEmailManager* mails = UiDataController::CEmailManager::Instance();
        const int first = mails->GetModel()->rowCount();
        // On a full volume, larger than the room the queue file's last block
        // may still have, which an addition would take.
        const QString body =
            QStringLiteral("Alarm Source: Gate") + (fill ? QString(8192, QLatin1Char(' ')) : QString());
        for (int i = 1; i <= count; ++i)
            mails->CreateEmail(QStringLiteral("Motion Detection Alarm Start %1").arg(first + i), body, {}, 0, 1);
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, [&app, &silent, mails, poll] {
            bool sending = false;
            for (int row = 0; row < mails->GetModel()->rowCount(); ++row)
                sending = sending || Cell(row, UiDataController::CEmailManager::StateColumn) == "Sending";
            if (!sending || silent->Connections() < 1)
                return;
            poll->stop();
            Print(QStringLiteral("SENDING"));
            app.quit();
        });
        poll->start(20);
    };
    return testsupport::RunClient(argc, argv, dir, made,
                                  MakeServer(silent, smtptest::Mode::Silent, nullptr, std::string(), std::string(),
                                             std::string("PLAIN LOGIN"), port));
}

int Silent(int argc, char** argv, const char* dir, int port)
{
    SendMail::Settings settings;
    settings.sendTimeoutMs = 2000;
    SendMail::SetSettings(settings);
    std::unique_ptr<smtptest::CSmtpTestServer> silent;
    const auto made = [&](Orka6300::COrkaApplication& app, Orka6300::CMainWindow&) {
        testsupport::AnswerBoxes(&app);
        if (silent->Port() != port) {
            Print(QStringLiteral("PORT TAKEN"));
            app.quit();
            return;
        }
        UiDataController::CEmailManager* mails = UiDataController::CEmailManager::Instance();
        ReportWhen(
            app, [mails] { return !mails->QueueStateText().isEmpty(); },
            [mails] {
                Print(QStringLiteral("HELD ") + mails->QueueStateText());
                for (int row = 0; row < mails->GetModel()->rowCount(); ++row)
                    Print(QStringLiteral("ROW %1 | %2")
                              .arg(Cell(row, UiDataController::CEmailManager::SubjectColumn),
                                   Cell(row, UiDataController::CEmailManager::StateColumn)));
            });
    };
    return testsupport::RunClient(argc, argv, dir, made,
                                  MakeServer(silent, smtptest::Mode::Silent, nullptr, std::string(), std::string(),
                                             std::string("PLAIN LOGIN"), port));
}

int Deliver(int argc, char** argv, const char* dir, int port, int count)
{
    std::unique_ptr<smtptest::CSmtpTestServer> server;
    const auto made = [&](Orka6300::COrkaApplication& app, Orka6300::CMainWindow&) {
        testsupport::AnswerBoxes(&app);
        if (server->Port() != port) {
            Print(QStringLiteral("PORT TAKEN"));
            app.quit();
            return;
        }
        const auto report = [&server] {
            QStringList subjects;
            for (const smtptest::Received& mail : server->Mails()) {
                const int start = mail.data.indexOf("Subject: ");
                subjects << QString::fromUtf8(mail.data.mid(start + 9, mail.data.indexOf('\r', start) - start - 9));
            }
            Print(QStringLiteral("DELIVERED %1 %2 (logins %3)")
                      .arg(subjects.size())
                      .arg(subjects.join(QStringLiteral("; ")))
                      .arg(server->AuthSuccesses()));
        };
        // The mails kept go first, the moment the client starts; each once.
        const auto delivered = [&server, count] {
            UiDataController::CEmailManager* mails = UiDataController::CEmailManager::Instance();
            for (int row = 0; row < mails->GetModel()->rowCount(); ++row) {
                const QString state = Cell(row, UiDataController::CEmailManager::StateColumn);
                if (state == QLatin1String("Waiting") || state == QLatin1String("Sending"))
                    return false;
            }
            return static_cast<int>(server->Mails().size()) >= count;
        };
        ReportWhen(app, delivered, report);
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
    if (argc > 3 && std::strcmp(argv[1], "--exit") == 0) {
        const bool fill = std::strcmp(argv[argc - 1], "--fill") == 0;
        const int port = argc > (fill ? 5 : 4) ? std::atoi(argv[4]) : 0;
        return Exit(argc, argv, argv[2], std::atoi(argv[3]), port, fill);
    }
    if (argc > 3 && std::strcmp(argv[1], "--silent") == 0)
        return Silent(argc, argv, argv[2], std::atoi(argv[3]));
    if (argc > 4 && std::strcmp(argv[1], "--deliver") == 0)
        return Deliver(argc, argv, argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    std::fprintf(stderr,
                 "usage: MailAcrossRestartClient --prepare <folder> | --exit <folder> <mails> [<port>] [--fill] | "
                 "--silent <folder> <port> | --deliver <folder> <port> <mails>\n");
    return 2;
}
