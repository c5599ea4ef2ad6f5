/*
 * Sends mail through the SendMail functions to local SMTP test servers and checks both sides: the
 * return value and last error of the send, and the mails, commands and logins the server recorded.
 * The fixture sets settings that every send in the process reads, so a test that needs others
 * copies them, changes the copy and sets it again, and the teardown restores the defaults. A mail
 * goes through a fixed order: clear the record, build it, send it, release its attachments. The
 * cases cover transports, refused logins and certificates, time-outs, cancelling, bad input and
 * message identifiers.
 */
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Base/Log.h"
#include "SendMail/SendMail.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/Slowdown.h"

namespace {

using smtptest::CSmtpTestServer;
using smtptest::Mode;

// The test servers and the sends are given the same pair, so a login succeeds unless a test passes
// another password on purpose.
const char kUser[] = "mailer";
const char kPassword[] = "S3cret-Pass";

// Holds what the tests share: one test CA for the whole suite, and two mail records cleared anew
// for each test.
class SendMailTest : public ::testing::Test
{
protected:
    // Runs once before the first test, when no fixture object exists yet, which is why the CA is
    // held by a static pointer.
    static void SetUpTestSuite() { s_ca = new smtptest::CTestCa; }
    static void TearDownTestSuite()
    {
        delete s_ca;
        s_ca = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs with a CA that
        // could not be made. TearDown still runs.
        ASSERT_TRUE(s_ca->IsValid()) << "openssl could not make the test CA";
        SendMail::Settings settings;
        // Sends check the server's certificate against this bundle, so the test servers, which get
        // the same CA, are accepted.
        settings.caBundle = s_ca->CaFile();
        settings.connectTimeoutMs = TestSupport::ScaledMs(10000);
        settings.sendTimeoutMs = TestSupport::ScaledMs(20000);
        // The settings belong to SendMail and not to one mail, so they have to be in place before
        // a send starts.
        SendMail::SetSettings(settings);
        SendMail::ClearMailRecord(m_mail);
        SendMail::ClearMailRecord(m_unused);
    }
    // Without this, a short time-out or another CA's bundle set by one test would still hold in
    // the next.
    void TearDown() override { SendMail::SetSettings(SendMail::Settings()); }

    static MailAddressRecord Address(const std::string& user, const std::string& account, const std::string& address)
    {
        MailAddressRecord record;
        std::memset(&record, 0, sizeof record);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a record.
        EXPECT_TRUE(SendMail::CopyField(record.UserName, sizeof record.UserName, user));
        EXPECT_TRUE(SendMail::CopyField(record.Account, sizeof record.Account, account));
        EXPECT_TRUE(SendMail::CopyField(record.Address, sizeof record.Address, address));
        return record;
    }

    // Builds a mail with two receivers; attachment when a path is given.
    int Build(bool authenticate, const std::string& attachment = std::string())
    {
        const MailAddressRecord sender = Address(authenticate ? kUser : "", authenticate ? kUser : "", "cam@site.test");
        // The third entry stays zeroed and is not used, since the count passed below is 2.
        MailAddressRecord receivers[3] = {
            Address("", "ops@site.test", "ops@site.test"), Address("", "chief@site.test", "chief@site.test"), {}};
        // The b and e of the subject are written as \x62\x65 because a hex escape takes every hex
        // digit that follows: \xBC followed by a plain "be" would be read as one number too large
        // for a char. The r is no hex digit and can stand as it is.
        if (construct_mail(&m_mail, &sender, receivers, 2, "Alarm \xC3\xBC\x62\x65r Kamera", "3",
                           "Bewegung erkannt: \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC", "UTF-8",
                           authenticate ? 1 : 0) < 0)
            return -1;
        // The pointer into attachment is only valid while that string lives, which covers the call
        // below.
        const char* files[] = {attachment.c_str(), ""};
        // With no path the count is 0, nothing is attached and the result is still 0, so callers
        // test for 0 in both cases.
        return add_local_file(&m_mail, files, attachment.empty() ? 0 : 1);
    }

    static smtptest::CTestCa* s_ca;
    // After a build it may hold attachments, so each test pairs Build with release_attachment
    // before the record is cleared or built again.
    MailRecord m_mail;
    // Never built successfully: it is the target of calls that must be refused, and the example of
    // a record that holds no mail.
    MailRecord m_unused;
};

smtptest::CTestCa* SendMailTest::s_ca = nullptr;

// Sends the same mail once per row and expects the same envelope and content whatever the
// transport. Only the way to TLS may differ.
TEST_F(SendMailTest, DeliversMimeMailInEveryTransport)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("snap.jpg");
    {
        // The inner scope closes the file, and so writes out its buffer, before the mail reads it
        // as an attachment.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The length is given because the data holds a zero byte: 8 letters and 3 bytes make 11,
        // where a plain C string would end after "JPEGDATA".
        file.write(QByteArray("JPEGDATA\x00\x01\x02", 11));
    }
    struct Case
    {
        Mode mode;
        bool ssl;
        const char* name;
    };
    const Case cases[] = {{Mode::Plain, false, "plain"},
                          {Mode::StartTls, false, "STARTTLS taken when offered"},
                          {Mode::StartTls, true, "STARTTLS required"},
                          {Mode::ImplicitTls, true, "implicit TLS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server per row starts its counters at zero, so the checks for one mail and one
        // login hold in each round.
        CSmtpTestServer server(c.mode, s_ca, kUser, kPassword);
        ASSERT_GT(server.Port(), 0);
        SendMail::ClearMailRecord(m_mail);
        ASSERT_EQ(0, Build(true, path.toStdString()));
        // Implicit TLS belongs to one port (465); the test server's stands in.
        SendMail::Settings settings = SendMail::GetSettings();
        // Set in both directions, because the settings last from one round to the next.
        settings.implicitTlsPort = c.mode == Mode::ImplicitTls ? server.Port() : 465;
        SendMail::SetSettings(settings);
        // send_mail_SSL insists on TLS. send_mail also sends without it, and the second row shows
        // that it still takes STARTTLS when the server offers it.
        const int result = c.ssl ? send_mail_SSL("localhost", server.Port(), kUser, kPassword, &m_mail)
                                 : send_mail("localhost", server.Port(), kUser, kPassword, &m_mail);
        // Released before the result is checked, since a failing ASSERT leaves the test at once
        // and would skip the release.
        release_attachment(&m_mail);
        ASSERT_EQ(0, result) << SendMail::LastError();
        ASSERT_EQ(1u, server.Mails().size());
        const smtptest::Received mail = server.Mails().front();
        EXPECT_EQ("<cam@site.test>", mail.mailFrom);
        ASSERT_EQ(2u, mail.rcptTo.size());
        EXPECT_EQ("<ops@site.test>", mail.rcptTo[0]);
        EXPECT_EQ("<chief@site.test>", mail.rcptTo[1]);
        const QByteArray data = mail.data;
        EXPECT_TRUE(data.contains("From: cam@site.test")) << data.constData();
        EXPECT_TRUE(data.contains("To: ops@site.test, chief@site.test"));
        // The subject is 18 bytes in UTF-8, so its base64 has 24 characters and the whole encoded
        // word 36. That is below the limit of 75 for one word, so it is expected in one piece.
        EXPECT_TRUE(
            data.contains("Subject: =?UTF-8?B?" + QByteArray("Alarm \xC3\xBC\x62\x65r Kamera").toBase64() + "?="));
        EXPECT_TRUE(data.contains("text/plain; charset=UTF-8"));
        // The body is 28 bytes, which gives 40 base64 characters. They fit on one line, so the
        // search is not broken by a line end.
        EXPECT_TRUE(data.contains(QByteArray("Bewegung erkannt: \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC").toBase64()));
        EXPECT_TRUE(data.contains("filename=\"snap.jpg\""));
        EXPECT_TRUE(data.contains(QByteArray("JPEGDATA\x00\x01\x02", 11).toBase64()));
        EXPECT_TRUE(data.contains("X-Priority: 3"));
        EXPECT_EQ(1, server.AuthSuccesses());
        bool sawStartTls = false;
        for (const std::string& command : server.Commands())
            sawStartTls = sawStartTls || command == "STARTTLS";
        // Checks both directions: the command must come in the two STARTTLS rows and must not come
        // in the plain and implicit TLS rows.
        EXPECT_EQ(c.mode == Mode::StartTls, sawStartTls);
    }
}

// The steps share one server, whose counters run on through the test, so later checks build on
// earlier ones and the order matters.
TEST_F(SendMailTest, RefusalsAndFailures)
{
    CSmtpTestServer server(Mode::StartTls, s_ca, kUser, kPassword);
    // Created before the first send, so that the dialogue of every send below is in the captured
    // lines.
    Base::details::CLogCapture log;

    // A wrong password.
    ASSERT_EQ(0, Build(true));
    EXPECT_EQ(-1, send_mail_SSL("localhost", server.Port(), kUser, "wrong", &m_mail));
    release_attachment(&m_mail);
    // One attempt and no success: the wrong password reached the server and was not tried a second
    // time.
    EXPECT_EQ(1, server.AuthAttempts());
    EXPECT_EQ(0, server.AuthSuccesses());
    EXPECT_TRUE(server.Mails().empty());

    // A server offering only LOGIN: the user name and password go as lines of
    // their own, which the log must not hold either.
    CSmtpTestServer loginOnly(Mode::StartTls, s_ca, kUser, kPassword, "LOGIN");
    SendMail::ClearMailRecord(m_mail);
    ASSERT_EQ(0, Build(true));
    EXPECT_EQ(0, send_mail_SSL("localhost", loginOnly.Port(), kUser, kPassword, &m_mail));
    release_attachment(&m_mail);
    EXPECT_EQ(1, loginOnly.AuthSuccesses());

    // A certificate from another CA: refused before any login is tried.
    SendMail::Settings settings = SendMail::GetSettings();
    settings.caBundle = s_ca->OtherCaFile();
    SendMail::SetSettings(settings);
    // Both ways of sending must fail. With send_mail, TLS is optional, yet a certificate that does
    // not verify must not lead to a send without TLS.
    for (bool ssl : {false, true}) {
        SendMail::ClearMailRecord(m_mail);
        ASSERT_EQ(0, Build(true));
        EXPECT_EQ(-1, ssl ? send_mail_SSL("localhost", server.Port(), kUser, kPassword, &m_mail)
                          : send_mail("localhost", server.Port(), kUser, kPassword, &m_mail));
        release_attachment(&m_mail);
    }
    // Still the single attempt from the wrong password above, so neither of the two sends got as
    // far as a login.
    EXPECT_EQ(1, server.AuthAttempts());
    EXPECT_TRUE(server.Mails().empty());

    // TLS required from a server that offers none.
    CSmtpTestServer plain(Mode::Plain, s_ca, kUser, kPassword);
    SendMail::ClearMailRecord(m_mail);
    ASSERT_EQ(0, Build(true));
    EXPECT_EQ(-1, send_mail_SSL("localhost", plain.Port(), kUser, kPassword, &m_mail));
    release_attachment(&m_mail);
    // The send stops before the login, so the password never crosses the unencrypted connection.
    EXPECT_EQ(0, plain.AuthAttempts());

    // No credential in any line written, the dialogue included.
    const std::string encoded =
        QByteArray(QByteArray("\0", 1) + kUser + QByteArray("\0", 1) + kPassword).toBase64().toStdString();
    // An empty capture would let all the counts of 0 below pass without proving anything.
    EXPECT_FALSE(log.Lines().empty());
    EXPECT_EQ(0, log.Count(kPassword));
    // This is the AUTH PLAIN form, with user name and password joined by zero bytes and encoded
    // together. The password starts at byte 8, which is no multiple of 3, so its own base64 does
    // not appear in the joined text. The separate forms that LOGIN sends therefore need the
    // searches of their own below.
    EXPECT_EQ(0, log.Count(encoded));
    EXPECT_EQ(0, log.Count(QByteArray(kPassword).toBase64().toStdString()));
    EXPECT_EQ(0, log.Count(QByteArray(kUser).toBase64().toStdString()));
    EXPECT_EQ(std::string::npos, SendMail::LastError().find(kPassword));
}

TEST_F(SendMailTest, SilentServerTimesOut)
{
    CSmtpTestServer server(Mode::Silent, s_ca);
    SendMail::Settings settings = SendMail::GetSettings();
    // Lowered from the fixture's value so that the wait for a server that never speaks stays
    // short.
    settings.sendTimeoutMs = 1500;
    SendMail::SetSettings(settings);
    ASSERT_EQ(0, Build(false));
    EXPECT_EQ(-1, send_mail("localhost", server.Port(), "", "", &m_mail));
    release_attachment(&m_mail);
}

// A failed send says whether the mail may go later: no server listening,
// or a server that asks to try again later (a 4xx answer), or whether the
// server refused it; the reason holds what the server answered.
TEST_F(SendMailTest, AFailureSaysWhetherTheMailMayGoLater)
{
    int closedPort = 0;
    {
        // Takes a free port and gives it up when the scope ends, which leaves a port number that
        // nobody listens on.
        CSmtpTestServer gone(Mode::Plain, s_ca);
        closedPort = gone.Port();
    }
    CSmtpTestServer later(Mode::TryLater, s_ca);
    CSmtpTestServer refusing(Mode::RefuseReceivers, s_ca);
    const struct
    {
        const char* name;
        int port;
        SendMail::Failure failure;
        const char* answer;
    } cases[] = {{"nobody listening", closedPort, SendMail::Failure::Unreachable, ""},
                 {"try again later", later.Port(), SendMail::Failure::TryLater, smtptest::kTryLaterReply},
                 {"refused", refusing.Port(), SendMail::Failure::Other, smtptest::kRefusedReply}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SendMail::ClearMailRecord(m_mail);
        ASSERT_EQ(0, Build(false));
        EXPECT_EQ(-1, send_mail("localhost", c.port, "", "", &m_mail));
        release_attachment(&m_mail);
        // Read straight after the send, because the last failure and its text describe the latest
        // send only.
        EXPECT_EQ(c.failure, SendMail::LastFailure()) << SendMail::LastError();
        EXPECT_NE(std::string::npos, SendMail::LastError().find(c.answer)) << SendMail::LastError();
    }
    EXPECT_TRUE(later.Mails().empty());
    EXPECT_TRUE(refusing.Mails().empty());
}

// A send to a server that takes the connection and never answers ends once
// its cancel fires, its time-outs an hour off, and drops the connection;
// until the cancel is reset a later send fails at its start, connecting
// nowhere. A send that watches no cancel is not touched by one.
TEST_F(SendMailTest, ACancelEndsTheSendWithoutWaitingForTheServer)
{
    CSmtpTestServer server(Mode::Silent, s_ca);
    SendMail::Settings settings = SendMail::GetSettings();
    // An hour is 3,600,000 ms. A cancel that did not work would leave the test hanging, and could
    // not pass as a time-out.
    settings.connectTimeoutMs = 3600 * 1000;
    settings.sendTimeoutMs = 3600 * 1000;
    SendMail::SetSettings(settings);
    SendMail::CCancel cancel;
    struct Outcome
    {
        // Starts at a value that is neither success (0) nor failure (-1), so an outcome the thread
        // never filled in fails the check.
        int result = 1;
        SendMail::Failure failure = SendMail::Failure::None;
        std::string reason;
    };
    // Starts a thread that builds and sends a mail of its own and stores the outcome. The thread
    // uses the server, the cancel and the outcome in place, so it must be joined before any of
    // them goes out of scope.
    const auto sendOn = [&](Outcome& outcome) {
        return std::thread([&, out = &outcome] {
            // send_mail takes no cancel as an argument. This object links the two for as long as
            // it lives, so it has to exist before the send begins.
            SendMail::CWatchCancel watch(cancel);
            MailRecord mail;
            SendMail::ClearMailRecord(mail);
            const MailAddressRecord sender = Address("", "", "cam@site.test");
            const MailAddressRecord receiver = Address("", "ops@site.test", "ops@site.test");
            construct_mail(&mail, &sender, &receiver, 1, "Alarm", "3", "body", "UTF-8", 0);
            out->result = send_mail("localhost", server.Port(), "", "", &mail);
            out->failure = SendMail::LastFailure();
            out->reason = SendMail::LastError();
            release_attachment(&mail);
        });
    };
    Outcome first;
    std::thread sending = sendOn(first);
    // Waits until the send has reached the server, so that the cancel hits a send in progress and
    // not one yet to start. The result is only asserted after the join: returning from the test
    // with a thread still joinable would end the whole process.
    const bool connected = TestSupport::PollUntil([&] { return server.Connections() == 1; });
    cancel.Cancel();
    sending.join();
    ASSERT_TRUE(connected);
    EXPECT_EQ(first.result, -1);
    EXPECT_EQ(first.failure, SendMail::Failure::Cancelled);
    EXPECT_NE(first.reason.find("cancelled"), std::string::npos) << first.reason;
    // Polled, because the server notices the closed connection in its own time, perhaps after the
    // send has returned.
    EXPECT_TRUE(TestSupport::PollUntil([&] { return server.ClosedByClient() == 1; })) << "the connection is dropped";
    EXPECT_TRUE(server.Commands().empty()) << "dropped without a QUIT, whose answer it would wait for";

    Outcome later;
    sendOn(later).join();
    EXPECT_EQ(later.failure, SendMail::Failure::Cancelled);
    // Still the connection of the first send: the second one failed without opening another.
    EXPECT_EQ(server.Connections(), 1);
    cancel.Reset();

    // Unwatched: the silent server ends it at the send time-out, as no answer.
    settings.sendTimeoutMs = 300;
    // The copy still has the connect time-out of an hour, so the short send time-out is what can
    // end the next send.
    SendMail::SetSettings(settings);
    // Fired again after the reset, so the cancel is active during the next send. Otherwise that
    // send would not show that an unwatched send ignores it.
    cancel.Cancel();
    ASSERT_EQ(0, Build(false));
    EXPECT_EQ(-1, send_mail("localhost", server.Port(), "", "", &m_mail));
    EXPECT_EQ(SendMail::LastFailure(), SendMail::Failure::NoAnswer) << SendMail::LastError();
    release_attachment(&m_mail);
}

// How long a send may go on past its time-out: the once-a-second check and
// a loaded machine's delay in running it.
constexpr long long kPastTheTimeOutMs = TestSupport::PromptMs(2000);

TEST_F(SendMailTest, AServerThatStallsIsWaitedForNoLongerThanTheSendTimeOut)
{
    SendMail::Settings settings = SendMail::GetSettings();
    // Long enough for a busy machine to hand the mail over before the stall.
    settings.sendTimeoutMs = TestSupport::ScaledMs(2000);
    SendMail::SetSettings(settings);
    const struct
    {
        Mode mode;
        int result; // a mail the server queued is sent, whatever comes after
    } cases[] = {{Mode::StallAfterData, -1}, {Mode::StallAtQuit, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // A new server for each row, so the count of received mails below starts from zero.
        CSmtpTestServer server(c.mode, s_ca);
        ASSERT_EQ(0, Build(false));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.result, send_mail("localhost", server.Port(), "", "", &m_mail));
        const long long tookMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        release_attachment(&m_mail);
        // Ended by the send time-out (curl's own wait for an answer is 120 s),
        // and soon after it: the deadline is checked at least once a second.
        EXPECT_GE(tookMs, settings.sendTimeoutMs);
        EXPECT_LT(tookMs, settings.sendTimeoutMs + kPastTheTimeOutMs);
        // The server holds the mail in both rows, even where the send returned -1: it stalled
        // after taking the data, so the sender got no answer to go by.
        EXPECT_EQ(1u, server.Mails().size());
    }
}

TEST_F(SendMailTest, MailWithoutLoginAndBadInput)
{
    CSmtpTestServer server(Mode::Plain, s_ca);
    ASSERT_EQ(0, Build(false));
    EXPECT_EQ(0, send_mail("localhost", server.Port(), "", "", &m_mail)) << SendMail::LastError();
    release_attachment(&m_mail);
    EXPECT_EQ(0, server.AuthAttempts());
    ASSERT_EQ(1u, server.Mails().size());

    const MailAddressRecord sender = Address("", "", "cam@site.test");
    // The "four receivers" row passes a count of 4 with this array of 3, so it relies on the count
    // being checked before a fourth entry is read.
    MailAddressRecord receivers[3] = {Address("", "a@site.test", "a@site.test"), {}, {}};
    struct Case
    {
        const char* name;
        std::function<int()> call;
    };
    // Put into a RCPT TO command as it stands, this text would close the first address and add a
    // second command with another receiver.
    MailAddressRecord injected = Address("", "x", "x@site.test>\r\nRCPT TO:<evil@site.test");
    MailAddressRecord unterminated;
    // Fills every byte, so no field has a closing zero and reading one as a C string would run on
    // past its end.
    std::memset(&unterminated, 'a', sizeof unterminated);
    const Case cases[] = {
        {"no receiver", [&] { return construct_mail(&m_unused, &sender, receivers, 0, "s", "3", "b", "UTF-8", 0); }},
        {"four receivers", [&] { return construct_mail(&m_unused, &sender, receivers, 4, "s", "3", "b", "UTF-8", 0); }},
        {"address with a line break",
         [&] { return construct_mail(&m_unused, &sender, &injected, 1, "s", "3", "b", "UTF-8", 0); }},
        {"unterminated field",
         [&] { return construct_mail(&m_unused, &unterminated, receivers, 1, "s", "3", "b", "UTF-8", 0); }},
        {"charset with a line break",
         [&] { return construct_mail(&m_unused, &sender, receivers, 1, "s", "3", "b", "UTF-8\r\nBcc: x", 0); }},
        {"missing attachment",
         [&] {
             const char* files[] = {"/nonexistent/file.jpg"};
             return add_local_file(&m_unused, files, 1);
         }},
        {"folder as attachment",
         [&] {
             // A folder exists and has a readable path, so a check for existence alone would let
             // it through.
             const char* files[] = {"/tmp"};
             return add_local_file(&m_unused, files, 1);
         }},
        {"send of a mail never built", [&] { return send_mail("localhost", server.Port(), "", "", &m_unused); }},
        {"port out of range", [&] { return send_mail("localhost", 70000, "", "", &m_mail); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(-1, c.call()) << c.name;
    release_attachment(&m_unused);
    // The one mail is the good one sent at the start, so none of the refused calls delivered
    // anything.
    EXPECT_EQ(1u, server.Mails().size());

    // A field takes 63 bytes and its zero, never more.
    char field[64];
    EXPECT_TRUE(SendMail::CopyField(field, sizeof field, std::string(63, 'x')));
    EXPECT_FALSE(SendMail::CopyField(field, sizeof field, std::string(64, 'x')));
    // A refused copy empties the field: neither the 63 characters from the call before nor a
    // shortened new text is left in it.
    EXPECT_STREQ("", field);
}

// A mail given the part of its Message-ID carries it at each send, so that a
// second send of the same mail is known as such; without one each send has
// its own. Only lower-case hexadecimal of 16 to 64 digits is taken.
TEST_F(SendMailTest, AGivenMessageIdIsTheSameAtEachSend)
{
    CSmtpTestServer server(Mode::Plain, s_ca);
    const std::string id = "0123456789abcdef0123456789abcdef";
    // Gives four mails in a fixed order: numbers 0 and 1 share the given identifier, 2 and 3 have
    // none set.
    for (bool given : {true, true, false, false}) {
        SendMail::ClearMailRecord(m_mail);
        ASSERT_EQ(0, Build(false));
        // Set only after the build, since a record that holds no mail is refused, as the last
        // check of this test shows.
        if (given) {
            ASSERT_TRUE(SendMail::SetMessageId(&m_mail, id));
        }
        EXPECT_EQ(0, send_mail("localhost", server.Port(), "", "", &m_mail)) << SendMail::LastError();
        release_attachment(&m_mail);
    }
    const std::vector<smtptest::Received> mails = server.Mails();
    ASSERT_EQ(4u, mails.size());
    const auto messageId = [](const QByteArray& data) {
        // The search includes the line break before the header, so the name cannot match in the
        // middle of a line. With the break at 100, the line starts at 102. A header of 56
        // characters ends at 158, and 158 - 102 gives its length. A missing header yields an empty
        // array.
        const int start = data.indexOf("\r\nMessage-ID: ");
        return start < 0 ? QByteArray() : data.mid(start + 2, data.indexOf("\r\n", start + 2) - start - 2);
    };
    EXPECT_EQ("Message-ID: <" + id + "@site.test>", messageId(mails[0].data).toStdString());
    EXPECT_EQ(messageId(mails[0].data), messageId(mails[1].data));
    // Checked first, because two missing headers would both be empty and say nothing about the
    // identifiers.
    EXPECT_FALSE(messageId(mails[2].data).isEmpty());
    EXPECT_NE(messageId(mails[2].data), messageId(mails[3].data));
    EXPECT_NE(messageId(mails[0].data), messageId(mails[2].data));

    SendMail::ClearMailRecord(m_mail);
    ASSERT_EQ(0, Build(false));
    // Each text breaks one rule at its edge: 15 digits is one too few, 65 one too many, and the
    // upper-case text has a valid length of 16, so only its letters can be the reason. The last
    // two hold characters that are not hexadecimal.
    for (const std::string& refused :
         {std::string(), std::string("0123456789abcde"), std::string(65, 'a'), std::string("0123456789ABCDEF"),
          std::string("0123456789abcdef>\r\nBcc: evil@site.test"), std::string("0123456789abcdef@x")})
        EXPECT_FALSE(SendMail::SetMessageId(&m_mail, refused)) << refused;
    // 64 digits is the longest identifier taken. That it is accepted here also shows that the
    // refusals before it left the mail usable.
    EXPECT_TRUE(SendMail::SetMessageId(&m_mail, std::string(64, 'f')));
    release_attachment(&m_mail);
    EXPECT_FALSE(SendMail::SetMessageId(&m_mail, id)) << "a record released is no mail";
}

} // namespace
