/*
 * Makes throwaway certificates with the openssl command and plays the server side of an SMTP talk
 * for a client under test. The owner's constructor moves a worker to its own thread, starts that
 * thread and waits until the worker listens; from then on sockets, sessions and replies belong to
 * that thread alone. Bytes read from a socket are cut into lines, and each line is taken as mail
 * text, as a step of a login or as a command, depending on the session's state. What tests look at
 * later (mails, commands, counters) is kept in the owner under its mutex, and the accessors return
 * copies taken under the same mutex. The destructor has the worker close its sockets while the
 * thread still runs, and only then ends the thread.
 */
#include "tests/support/SmtpTestServer.h"
#include "tests/support/Slowdown.h"

#include "Base/HandOver.h"

#include <memory>

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

namespace smtptest {

namespace {

// True only when openssl started, ended within the bound by itself and returned 0. The bound
// follows the machine: in a build with slowdown 3 at load factor 2 it is 60000 * 3 * 2 = 360000
// ms.
bool Run(const QString& folder, const QStringList& arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    return openssl.waitForFinished(TestSupport::ScaledMs(60000)) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}

// Writes a self-signed CA as name.key and name.crt into the folder. The key is left without a pass
// phrase (-nodes), so the later signing step never stops to ask for one.
bool MakeCa(const QString& folder, const QString& name)
{
    return Run(folder,
               {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                name + ".key", "-out", name + ".crt", "-days", "2", "-subj", "/CN=" + name, "-addext",
                "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
}

} // namespace

CTestCa::CTestCa()
{
    if (!m_dir.isValid())
        return;
    // The early returns leave m_valid false, which is how a caller learns that the files below are
    // not there.
    const QString folder = m_dir.path();
    QFile ext(folder + "/server.ext");
    if (!ext.open(QIODevice::WriteOnly))
        return;
    ext.write("basicConstraints=CA:FALSE\nsubjectAltName=DNS:localhost,IP:127.0.0.1\n"
              "extendedKeyUsage=serverAuth\n");
    // Closing writes the buffered text out; openssl is another process and reads the file from
    // disk.
    ext.close();
    // The order matters: TestCA's key and certificate must exist before the last step signs
    // server.csr with them. The chain stops at the first command that fails and m_valid stays
    // false.
    m_valid = MakeCa(folder, "TestCA") && MakeCa(folder, "OtherCA") &&
              Run(folder, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                           "server.key", "-out", "server.csr", "-subj", "/CN=localhost"}) &&
              Run(folder, {"x509", "-req", "-in", "server.csr", "-CA", "TestCA.crt", "-CAkey", "TestCA.key",
                           "-CAcreateserial", "-out", "server.crt", "-days", "2", "-extfile", "server.ext"});
}

// The four paths are put together whether or not the files were made, so check IsValid first. They
// point into m_dir, which removes its folder when this object goes.
std::string CTestCa::CaFile() const { return (m_dir.path() + "/TestCA.crt").toStdString(); }
std::string CTestCa::OtherCaFile() const { return (m_dir.path() + "/OtherCA.crt").toStdString(); }
std::string CTestCa::CertFile() const { return (m_dir.path() + "/server.crt").toStdString(); }
std::string CTestCa::KeyFile() const { return (m_dir.path() + "/server.key").toStdString(); }

// The listening socket and its sessions, all on the server's thread.
class CSmtpTestServer::CWorker : public QTcpServer
{
    Q_OBJECT

public:
    explicit CWorker(CSmtpTestServer* owner) : m_owner(owner)
    {
        // Runs on the thread that builds the owner, before the move to the server's thread. The
        // owner's mode and CA are already set, as its initializer list comes before its
        // constructor's body.
        if (owner->m_ca != nullptr && owner->m_mode != Mode::Plain) {
            QFile cert(QString::fromStdString(owner->m_ca->CertFile()));
            QFile key(QString::fromStdString(owner->m_ca->KeyFile()));
            if (cert.open(QIODevice::ReadOnly))
                m_cert = QSslCertificate(&cert, QSsl::Pem);
            if (key.open(QIODevice::ReadOnly))
                m_key = QSslKey(&key, QSsl::Ec, QSsl::Pem);
        }
    }

    // Called by name with a blocking queued call: a functor would be written
    // on the caller's thread and read here through Qt's uninstrumented queue.
    // The owner waits meanwhile and lends itself.
    Q_INVOKABLE void Listen()
    {
        Base::CBorrowed borrowed(m_owner);
        // With port 0 the system picks a free port and serverPort reads it back. m_port is written
        // without the mutex: the owner's constructor is blocked until this returns, and nothing
        // changes the port later.
        if (listen(QHostAddress::LocalHost, static_cast<quint16>(m_owner->m_port)))
            m_owner->m_port = serverPort();
        else
            m_owner->m_port = 0;
    }

    // Runs on the server's thread because sockets must be deleted on the thread they live in.
    // Listening ends first, so no new socket joins the list; findChildren returns a list of its
    // own, which deleting the children does not disturb.
    Q_INVOKABLE void Shutdown()
    {
        Base::CBorrowed borrowed(m_owner);
        close();
        for (QSslSocket* socket : findChildren<QSslSocket*>())
            delete socket;
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // The worker as parent is what lets Shutdown find the sockets still open.
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_owner->m_mutex);
            ++m_owner->m_connections;
        }
        // Connected before the Silent branch below, so connections to a silent server are counted
        // when they end as well.
        connect(socket, &QSslSocket::disconnected, this, [this] {
            std::lock_guard<std::mutex> lock(m_owner->m_mutex);
            ++m_owner->m_closed;
        });
        if (m_owner->m_mode == Mode::Silent) {
            // Never answered, but what the client sends is kept.
            connect(socket, &QSslSocket::readyRead, this, [this, socket] {
                const std::string data = socket->readAll().toStdString();
                std::lock_guard<std::mutex> lock(m_owner->m_mutex);
                m_owner->m_commands.push_back(data);
            });
            // Leaves before the greeting and the command handler are set up, so the client never
            // gets a line.
            return;
        }
        socket->setLocalCertificate(m_cert);
        socket->setPrivateKey(m_key);
        // The handler's lambda holds the session, so it lives as long as the socket's connection
        // to that handler and each client has its own state.
        auto session = std::make_shared<Session>();
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, session] { OnRead(socket, *session); });
        // Deleted later rather than at once, because the signal comes from the socket itself,
        // which is still running its own code.
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Encryption starts before the greeting is written, so QSslSocket holds the greeting back
        // and sends it encrypted after the handshake. In the other modes it goes out as plain
        // text.
        if (m_owner->m_mode == Mode::ImplicitTls)
            socket->startServerEncryption();
        Reply(socket, "220 localhost test SMTP ready");
    }

private:
    struct Session
    {
        // Bytes received but not yet cut into lines; a partial line waits here for the next read.
        QByteArray buffer;
        bool inData = false;
        bool authenticated = false;
        int authStage = 0; // 1 PLAIN awaiting, 2 LOGIN user, 3 LOGIN password
        std::string loginUser;
        // The mail being put together, from MAIL FROM to the final dot.
        Received current;
    };

    static void Reply(QSslSocket* socket, const char* line)
    {
        socket->write(line);
        socket->write("\r\n");
    }

    void Record(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_owner->m_mutex);
        m_owner->m_commands.push_back(line);
    }

    // Ends a login of either mechanism. The expected user and password do not change after
    // construction and are read without the lock; only the counter needs it. The stage goes back
    // to 0 on failure too, so the client's next line is read as a command and it may try again.
    void CheckLogin(QSslSocket* socket, Session& s, const std::string& user, const std::string& password)
    {
        const bool ok = user == m_owner->m_user && password == m_owner->m_password;
        {
            std::lock_guard<std::mutex> lock(m_owner->m_mutex);
            if (ok)
                ++m_owner->m_authSuccesses;
        }
        s.authenticated = ok;
        s.authStage = 0;
        Reply(socket, ok ? "235 Authentication succeeded" : "535 Authentication credentials invalid");
    }

    void CheckPlain(QSslSocket* socket, Session& s, const QByteArray& encoded)
    {
        // The decoded text is an identity, the user and the password with a zero byte between
        // them. An empty identity, then bob, then pw gives three parts, of which the first is
        // ignored; a missing separator gives fewer and is answered 501.
        const QList<QByteArray> parts = QByteArray::fromBase64(encoded).split('\0');
        if (parts.size() != 3) {
            s.authStage = 0;
            Reply(socket, "501 Bad PLAIN response");
            return;
        }
        CheckLogin(socket, s, parts[1].toStdString(), parts[2].toStdString());
    }

    // Handles each complete line in the buffer, as one read may bring several commands or half of
    // one. From "NOOP\r\nQU" it answers NOOP and keeps "QU" until the rest arrives. Mail text is
    // tested first, then an open login, then commands; otherwise a line of a mail reading "QUIT"
    // would end the session.
    void OnRead(QSslSocket* socket, Session& s)
    {
        s.buffer += socket->readAll();
        int end;
        while ((end = s.buffer.indexOf("\r\n")) >= 0) {
            const QByteArray line = s.buffer.left(end);
            s.buffer.remove(0, end + 2);
            if (s.inData) {
                if (line == ".") {
                    s.inData = false;
                    {
                        std::lock_guard<std::mutex> lock(m_owner->m_mutex);
                        // Stored before the reply is written, so a client that has seen the 250
                        // finds its mail in Mails(). In StallAfterData the mail is stored although
                        // no answer follows.
                        m_owner->m_mails.push_back(s.current);
                    }
                    s.current = Received();
                    if (m_owner->m_mode != Mode::StallAfterData)
                        Reply(socket, "250 Queued");
                } else {
                    // A sender doubles a dot that starts a line, so "..x" is stored as ".x". The
                    // line end cut off above is put back.
                    s.current.data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
                }
                continue;
            }
            Record(line.toStdString());
            if (s.authStage == 1) {
                CheckPlain(socket, s, line);
                continue;
            }
            if (s.authStage == 2) {
                s.loginUser = QByteArray::fromBase64(line).toStdString();
                s.authStage = 3;
                Reply(socket, "334 UGFzc3dvcmQ6");
                continue;
            }
            if (s.authStage == 3) {
                CheckLogin(socket, s, s.loginUser, QByteArray::fromBase64(line).toStdString());
                continue;
            }
            // Only the comparison uses upper case; arguments are taken from the line as received,
            // since Base64 and addresses must keep their case.
            const QByteArray upper = line.toUpper();
            if (upper.startsWith("EHLO") || upper.startsWith("HELO")) {
                socket->write("250-localhost\r\n");
                // Offered only until the connection is encrypted, so the EHLO a client repeats
                // after the handshake no longer lists it.
                if (m_owner->m_mode == Mode::StartTls && !socket->isEncrypted())
                    socket->write("250-STARTTLS\r\n");
                if (!m_owner->m_user.empty())
                    socket->write(("250-AUTH " + m_owner->m_authMechanisms + "\r\n").c_str());
                // The space after 250, in place of a hyphen, marks the last line of the reply;
                // without it the client would wait for more.
                Reply(socket, "250 SIZE 10485760");
            } else if (upper == "STARTTLS" && m_owner->m_mode == Mode::StartTls && !socket->isEncrypted()) {
                Reply(socket, "220 Ready to start TLS");
                // The go-ahead has to leave as plain text before the handshake begins, as the
                // client starts TLS only after reading it.
                socket->flush();
                socket->startServerEncryption();
            } else if (upper.startsWith("AUTH")) {
                {
                    std::lock_guard<std::mutex> lock(m_owner->m_mutex);
                    // Counted before the mechanism is looked at, so an AUTH that ends in 503 or
                    // 504 counts as an attempt too.
                    ++m_owner->m_authAttempts;
                }
                const QList<QByteArray> words = line.split(' ');
                // value(1) gives an empty array when the word is missing, so a bare AUTH falls
                // through to an error reply instead of reading past the list.
                const QByteArray mech = words.value(1).toUpper();
                if (m_owner->m_user.empty()) {
                    Reply(socket, "503 No login here");
                } else if (mech == "PLAIN" && words.size() > 2) {
                    CheckPlain(socket, s, words[2]);
                } else if (mech == "PLAIN") {
                    s.authStage = 1;
                    Reply(socket, "334 ");
                } else if (mech == "LOGIN" && words.size() > 2) {
                    s.loginUser = QByteArray::fromBase64(words[2]).toStdString();
                    s.authStage = 3;
                    Reply(socket, "334 UGFzc3dvcmQ6");
                } else if (mech == "LOGIN") {
                    s.authStage = 2;
                    Reply(socket, "334 VXNlcm5hbWU6");
                } else {
                    Reply(socket, "504 Unrecognized authentication type");
                }
            } else if (upper.startsWith("MAIL FROM:")) {
                if (!m_owner->m_user.empty() && !s.authenticated) {
                    Reply(socket, "530 Authentication required");
                } else {
                    // Starts afresh, so receivers of a mail that was begun but never finished do
                    // not end up in this one.
                    s.current = Received();
                    // The path only, without parameters such as SIZE=.
                    const QByteArray path = line.mid(10).trimmed();
                    // A path without a closing bracket is kept whole.
                    const int close = path.indexOf('>');
                    s.current.mailFrom = (close < 0 ? path : path.left(close + 1)).toStdString();
                    Reply(socket, "250 OK");
                }
            } else if (upper.startsWith("RCPT TO:") && m_owner->m_mode == Mode::TryLater) {
                // The refused receiver is not added to the mail; the same holds for the lasting
                // refusal below.
                Reply(socket, kTryLaterReply);
            } else if (upper.startsWith("RCPT TO:") && m_owner->m_mode == Mode::RefuseReceivers) {
                Reply(socket, kRefusedReply);
            } else if (upper.startsWith("RCPT TO:")) {
                s.current.rcptTo.push_back(line.mid(8).trimmed().toStdString());
                Reply(socket, "250 OK");
            } else if (upper == "DATA") {
                s.inData = true;
                Reply(socket, "354 End data with <CR><LF>.<CR><LF>");
            } else if (upper == "QUIT" && m_owner->m_mode == Mode::StallAtQuit) {
                // Holds the connection without a word.
            } else if (upper == "QUIT") {
                Reply(socket, "221 Bye");
                // Closes only after pending data has been written, so the client still gets the
                // 221.
                socket->disconnectFromHost();
            } else if (upper == "RSET" || upper == "NOOP") {
                Reply(socket, "250 OK");
            } else {
                Reply(socket, "502 Command not implemented");
            }
        }
    }

    CSmtpTestServer* m_owner;
    QSslCertificate m_cert;
    QSslKey m_key;
};

CSmtpTestServer::CSmtpTestServer(Mode mode, const CTestCa* ca, const std::string& user, const std::string& password,
                                 const std::string& authMechanisms, int port)
    : m_mode(mode), m_ca(ca), m_user(user), m_password(password), m_authMechanisms(authMechanisms), m_port(port)
{
    // Made without a parent, because an object that has one cannot be moved to another thread.
    m_worker = new CWorker(this);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    // Blocks until Listen has run, so Port() is final when the constructor returns.
    Base::LendWhile(this, [this] { QMetaObject::invokeMethod(m_worker, "Listen", Qt::BlockingQueuedConnection); });
}

CSmtpTestServer::~CSmtpTestServer()
{
    // Must come before quit: the blocking call needs the thread's event loop still running to
    // answer it.
    Base::LendWhile(this, [this] { QMetaObject::invokeMethod(m_worker, "Shutdown", Qt::BlockingQueuedConnection); });
    m_thread.quit();
    m_thread.wait();
    // After wait() the thread has ended, so nothing else can be using the worker.
    delete m_worker;
}

// A copy, so the caller may go through it while the server goes on receiving.
std::vector<Received> CSmtpTestServer::Mails() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mails;
}

std::vector<std::string> CSmtpTestServer::Commands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

int CSmtpTestServer::Connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

int CSmtpTestServer::ClosedByClient() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

int CSmtpTestServer::AuthAttempts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_authAttempts;
}

int CSmtpTestServer::AuthSuccesses() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_authSuccesses;
}

} // namespace smtptest

#include "SmtpTestServer.moc"
