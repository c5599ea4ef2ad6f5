#include <future>
#include <memory>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "Base/Log.h"
#include "SendMail/SendMail.h"
#include "UiDataController/EmailManager.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/Slowdown.h"

namespace {

using UiDataController::CEmailManager;

class EmailManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_ca.IsValid());
        SendMail::Settings settings;
        settings.caBundle = m_ca.CaFile();
        settings.sendTimeoutMs = 10000;
        SendMail::SetSettings(settings);
    }
    void TearDown() override
    {
        CEmailManager::Instance()->StopSending();
        CEmailManager::Instance()->SetAccountSource(nullptr);
        SendMail::SetSettings(SendMail::Settings());
    }

    void UseAccount(int port, const std::string& password, bool ssl)
    {
        CEmailManager::Instance()->SetAccountSource([=](orka6300::EmailParamStruct& p) {
            p.SMTPAddr = "localhost";
            p.SMTPPort = static_cast<std::uint16_t>(port);
            p.SMTPUserName = "mailer";
            p.SMTPPwd = password;
            p.EmailFrom = "cam@site.test";
            p.EmailTo = "ops@site.test;;chief@site.test";
            p.EnableSSL = ssl;
            p.EnableSmtpServerVerify = true;
            return true;
        });
    }

    static QString Cell(int row, int column)
    {
        return CEmailManager::Instance()->GetModel()->index(row, column).data().toString();
    }

    static bool WaitState(int row, const QString& state)
    {
        return QTest::qWaitFor([&] { return Cell(row, CEmailManager::StateColumn) == state; },
                               TestSupport::ScaledMs(20000));
    }

    smtptest::CTestCa m_ca;
};

TEST_F(EmailManagerTest, WaitingMailsAreSentInTurn)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath("gate.jpg");
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("JPEG");
    }
    smtptest::CSmtpTestServer server(smtptest::Mode::StartTls, &m_ca, "mailer", "Mail.Pass1");
    UseAccount(server.Port(), "Mail.Pass1", true);
    CEmailManager* mails = CEmailManager::Instance();
    const int first = mails->GetModel()->rowCount();
    // Queued before sending starts: waits, then goes first.
    mails->CreateEmail("Motion Detection Alarm Start", "Gate", {picture}, 0, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mails->GetModel()->rowCount() == first + 1; }));
    QTest::qWait(50);
    EXPECT_EQ("Waiting", Cell(first, CEmailManager::StateColumn));
    QSignalSpy states(mails, &CEmailManager::SignalEmailStateChanged);
    mails->StartSending();
    mails->CreateEmail("Video Loss", "Yard", {}, 0, 1);
    ASSERT_TRUE(WaitState(first, "Sent"));
    ASSERT_TRUE(WaitState(first + 1, "Sent"));
    ASSERT_EQ(2u, server.Mails().size());
    EXPECT_TRUE(server.Mails()[0].data.contains("filename=\"gate.jpg\""));
    EXPECT_TRUE(server.Mails()[0].data.contains(QByteArray("JPEG").toBase64()));
    EXPECT_EQ((std::vector<std::string>{"<ops@site.test>", "<chief@site.test>"}), server.Mails()[1].rcptTo);
    // Sending, then Sent, for each.
    ASSERT_EQ(4, states.count());
    EXPECT_EQ(CEmailManager::Sending, states[0][1].toInt());
    EXPECT_EQ(CEmailManager::Sent, states[1][1].toInt());
}

TEST_F(EmailManagerTest, FailuresShowTheReasonWithoutThePassword)
{
    smtptest::CSmtpTestServer server(smtptest::Mode::Plain, &m_ca, "mailer", "Other.Pass");
    UseAccount(server.Port(), "Mail.Pass1", false);
    Base::details::CLogCapture log;
    CEmailManager* mails = CEmailManager::Instance();
    mails->StartSending();
    const int row = mails->GetModel()->rowCount();
    mails->CreateEmail("Alarm", "body", {}, 0, 1);
    mails->CreateEmail("Alarm with a lost file", "body", {"/nonexistent/x.jpg"}, 0, 1);
    ASSERT_TRUE(WaitState(row, "Failed"));
    ASSERT_TRUE(WaitState(row + 1, "Failed"));
    EXPECT_TRUE(Cell(row, CEmailManager::ReasonColumn).contains("Login denied")) << Cell(row, 4).toStdString();
    EXPECT_FALSE(Cell(row + 1, CEmailManager::ReasonColumn).isEmpty());
    EXPECT_EQ(1, server.AuthAttempts()); // the mail with a missing file was never sent
    EXPECT_EQ(0, log.Count("Mail.Pass1"));

    // Without an account nothing is tried.
    mails->SetAccountSource([](orka6300::EmailParamStruct&) { return false; });
    mails->CreateEmail("No account", "body", {}, 0, 1);
    ASSERT_TRUE(WaitState(row + 2, "Failed"));
    EXPECT_EQ("No SMTP server is set.", Cell(row + 2, CEmailManager::ReasonColumn));

    // Stopped: a new mail waits.
    mails->StopSending();
    EXPECT_FALSE(mails->IsSending());
    mails->CreateEmail("Later", "body", {}, 0, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mails->GetModel()->rowCount() == row + 4; }));
    QTest::qWait(100);
    EXPECT_EQ("Waiting", Cell(row + 3, CEmailManager::StateColumn));
}

// A server that takes the connection and never answers holds no stop up:
// the mail on its way is abandoned long before its time-outs (an hour here),
// the connection dropped, and it waits again, first to go at the next start.
TEST_F(EmailManagerTest, StopAbandonsTheMailOnItsWayToASilentServer)
{
    SendMail::Settings settings = SendMail::GetSettings();
    settings.connectTimeoutMs = 3600 * 1000;
    settings.sendTimeoutMs = 3600 * 1000;
    SendMail::SetSettings(settings);
    auto silent = std::make_unique<smtptest::CSmtpTestServer>(smtptest::Mode::Silent, &m_ca);
    UseAccount(silent->Port(), "Mail.Pass1", false);
    Base::details::CLogCapture log;
    CEmailManager* mails = CEmailManager::Instance();
    const int row = mails->GetModel()->rowCount();
    mails->CreateEmail("Motion Detection Alarm Start", "Gate", {}, 0, 1);
    mails->StartSending();
    // A mail an earlier test left waiting goes first.
    int sending = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int r = 0; r <= row && sending == -1; ++r)
                sending = Cell(r, CEmailManager::StateColumn) == "Sending" ? r : -1;
            return sending != -1 && silent->Connections() == 1;
        },
        TestSupport::ScaledMs(20000)));

    std::future<void> stop = std::async(std::launch::async, [mails] { mails->StopSending(); });
    const bool stopped =
        QTest::qWaitFor([&] { return stop.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                        TestSupport::ScaledMs(20000));
    if (!stopped)
        silent.reset(); // lets a stop that waits for the server end
    stop.get();
    ASSERT_TRUE(stopped) << "the stop waited for the mail server";
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent->ClosedByClient() == 1; }, TestSupport::ScaledMs(20000)))
        << "the connection is dropped";
    EXPECT_TRUE(WaitState(sending, "Waiting"));
    EXPECT_EQ(Cell(sending, CEmailManager::ReasonColumn), "");
    EXPECT_EQ(0, log.Count("not sent"));

    smtptest::CSmtpTestServer server(smtptest::Mode::Plain, &m_ca, "mailer", "Mail.Pass1");
    UseAccount(server.Port(), "Mail.Pass1", false);
    mails->StartSending();
    ASSERT_TRUE(WaitState(sending, "Sent"));
    ASSERT_TRUE(WaitState(row, "Sent"));
    EXPECT_EQ(server.Mails().size(), static_cast<std::size_t>(row - sending + 1)) << "the abandoned mail went first";
}

} // namespace
