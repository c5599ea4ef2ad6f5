#pragma once

// A small SMTP server on loopback for the mail tests, on a thread of its own:
// plain, STARTTLS offered, or implicit TLS; with or without a login (AUTH
// PLAIN and LOGIN); or silent (it takes the connection and never answers);
// or plain but stalling: no answer to the end of a mail's data, or to QUIT;
// or plain but answering each receiver with a temporary refusal (451, "try
// again later") or a lasting one (550).
// Its certificate comes from a throwaway CA made with the openssl command in
// a temporary folder; a second CA, which signed nothing of it, shows a
// refused server.

#include <mutex>
#include <string>
#include <vector>

#include <QByteArray>
#include <QTemporaryDir>
#include <QThread>

namespace smtptest {

enum class Mode
{
    Plain,
    StartTls,
    ImplicitTls,
    Silent,
    StallAfterData,
    StallAtQuit,
    TryLater,
    RefuseReceivers,
};

// What the receivers get in TryLater and RefuseReceivers.
constexpr char kTryLaterReply[] = "451 4.7.1 Greylisted, try again later";
constexpr char kRefusedReply[] = "550 5.1.1 No such mailbox here";

struct Received
{
    std::string mailFrom;
    std::vector<std::string> rcptTo;
    QByteArray data; // the message as sent, dot-unstuffed
};

// The CA files (PEM) the server certificates come from.
class CTestCa
{
public:
    CTestCa();
    bool IsValid() const { return m_valid; }
    std::string CaFile() const;      // the CA that signed the server's certificate
    std::string OtherCaFile() const; // a CA that signed nothing of the server
    std::string CertFile() const;
    std::string KeyFile() const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

class CSmtpTestServer
{
public:
    // user empty: no login offered or needed; authMechanisms: what EHLO offers;
    // port 0: any free one (Port() is 0 when the port asked for is taken).
    CSmtpTestServer(Mode mode, const CTestCa* ca, const std::string& user = std::string(),
                    const std::string& password = std::string(), const std::string& authMechanisms = "PLAIN LOGIN",
                    int port = 0);
    ~CSmtpTestServer();

    int Port() const { return m_port; }
    std::vector<Received> Mails() const;
    // Every command line received, as received (logins included); for a
    // silent server what each read brought.
    std::vector<std::string> Commands() const;
    // Connections taken, and those the client has closed since.
    int Connections() const;
    int ClosedByClient() const;
    // Logins tried (an AUTH command seen), and those that succeeded.
    int AuthAttempts() const;
    int AuthSuccesses() const;

private:
    class CWorker;
    friend class CWorker;

    Mode m_mode;
    const CTestCa* m_ca;
    std::string m_user;
    std::string m_password;
    std::string m_authMechanisms;
    int m_port = 0;
    QThread m_thread;
    CWorker* m_worker = nullptr;

    mutable std::mutex m_mutex;
    std::vector<Received> m_mails;
    std::vector<std::string> m_commands;
    int m_connections = 0;
    int m_closed = 0;
    int m_authAttempts = 0;
    int m_authSuccesses = 0;
};

} // namespace smtptest
