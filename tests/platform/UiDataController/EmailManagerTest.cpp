#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QSysInfo>
#include <QTest>
#include <gtest/gtest.h>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "SendMail/SendMail.h"
#include "UiDataController/EmailManager.h"
#include "tests/support/FaultVfs.h"
#include "tests/support/SmtpTestServer.h"
#include "tests/support/Slowdown.h"
#include "tests/support/TestFolder.h"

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

    void UseAccount(int port, const std::string& password, bool ssl, CEmailManager* mails = CEmailManager::Instance())
    {
        mails->SetAccountSource([=](orka6300::EmailParamStruct& p) {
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

    static QString Cell(int row, int column, CEmailManager* mails = CEmailManager::Instance())
    {
        return mails->GetModel()->index(row, column).data().toString();
    }

    static bool WaitState(int row, const QString& state, CEmailManager* mails = CEmailManager::Instance())
    {
        return QTest::qWaitFor([&] { return Cell(row, CEmailManager::StateColumn, mails) == state; },
                               TestSupport::ScaledMs(20000));
    }

    // Keeps the mails in the file and waits until those kept there before are listed.
    static bool KeepIn(CEmailManager& mails, const QString& file)
    {
        return mails.KeepMailsIn(file) &&
               QTest::qWaitFor([&] { return !mails.ReadingKept(); }, TestSupport::ScaledMs(20000));
    }

    // The file the mails still to send are kept in, in a folder of the test's own.
    QString KeptFile() const { return m_dir.filePath("MailQueue.jsonl"); }
    QByteArray KeptContent() const
    {
        QFile file(KeptFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString Picture(const QString& name) const
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("JPEG");
        return file.fileName();
    }

    // A server that takes the connection and never answers, with the
    // time-outs an hour off: only a stop ends a send to it.
    std::unique_ptr<smtptest::CSmtpTestServer> SilentServer()
    {
        SendMail::Settings settings = SendMail::GetSettings();
        settings.connectTimeoutMs = 3600 * 1000;
        settings.sendTimeoutMs = 3600 * 1000;
        SendMail::SetSettings(settings);
        return std::make_unique<smtptest::CSmtpTestServer>(smtptest::Mode::Silent, &m_ca);
    }

    static QByteArray MessageId(const QByteArray& data)
    {
        const int start = data.indexOf("\r\nMessage-ID: ");
        return start < 0 ? QByteArray() : data.mid(start + 2, data.indexOf("\r\n", start + 2) - start - 2);
    }

    smtptest::CTestCa m_ca;
    QTemporaryDir m_dir;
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
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return mails->GetModel()->rowCount() == first + 1; }, TestSupport::ScaledMs(20000)));
    // Not sending yet: every state change queued so far has arrived, and none went out.
    QCoreApplication::processEvents();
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
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return mails->GetModel()->rowCount() == row + 4; }, TestSupport::ScaledMs(20000)));
    QCoreApplication::processEvents();
    EXPECT_EQ("Waiting", Cell(row + 3, CEmailManager::StateColumn));
}

// A server that takes the connection and never answers holds no stop up:
// the mail on its way is abandoned long before its time-outs (an hour here),
// the connection dropped, and it waits again, first to go at the next start.
TEST_F(EmailManagerTest, StopAbandonsTheMailOnItsWayToASilentServer)
{
    auto silent = SilentServer();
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

// The run ends while a mail is on its way to a server that took the
// connection and never answered, another waiting behind it: both are kept,
// with nothing of the account, and the next start lists them and sends them,
// first, through a server that answers on the same port.
TEST_F(EmailManagerTest, MailsStillToSendAtTheEndOfARunGoOutAfterTheNextStart)
{
    auto silent = SilentServer();
    const int port = silent->Port();
    const QString picture = Picture("gate.jpg");
    {
        CEmailManager run;
        ASSERT_TRUE(KeepIn(run, KeptFile()));
        UseAccount(port, "Mail.Pass1", false, &run);
        run.CreateEmail("Motion Detection Alarm Start", "Gate", {picture}, 0, 1);
        run.StartSending();
        ASSERT_TRUE(WaitState(0, "Sending", &run));
        ASSERT_TRUE(QTest::qWaitFor([&] { return silent->Connections() == 1; }, TestSupport::ScaledMs(20000)));
        // Written while the first is on its way: as a crash would leave the file, it holds both.
        run.CreateEmail("Video Loss", "Yard", {}, 0, 1);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return KeptContent().contains("Video Loss"); }, TestSupport::ScaledMs(20000)));
        EXPECT_TRUE(KeptContent().contains("Motion Detection Alarm Start"));
        EXPECT_EQ(0, run.StopKeeping());
    }
    silent.reset();
    const QByteArray kept = KeptContent();
    EXPECT_TRUE(kept.contains("Motion Detection Alarm Start")) << kept.constData();
    EXPECT_FALSE(kept.contains("Mail.Pass1"));
    EXPECT_FALSE(kept.contains("localhost"));
    struct stat info;
    ASSERT_EQ(0, ::stat(KeptFile().toLocal8Bit().constData(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);

    SendMail::Settings settings = SendMail::GetSettings();
    settings.connectTimeoutMs = TestSupport::ScaledMs(10000);
    settings.sendTimeoutMs = TestSupport::ScaledMs(20000);
    SendMail::SetSettings(settings);
    smtptest::CSmtpTestServer server(smtptest::Mode::Plain, &m_ca, "mailer", "Mail.Pass2", "PLAIN LOGIN", port);
    ASSERT_EQ(port, server.Port());
    CEmailManager next;
    UseAccount(port, "Mail.Pass2", false, &next);
    ASSERT_TRUE(KeepIn(next, KeptFile()));
    ASSERT_EQ(2, next.GetModel()->rowCount());
    EXPECT_EQ("Motion Detection Alarm Start", Cell(0, CEmailManager::SubjectColumn, &next));
    EXPECT_EQ(picture, Cell(0, CEmailManager::AttachmentColumn, &next));
    EXPECT_EQ("Waiting", Cell(0, CEmailManager::StateColumn, &next));
    EXPECT_EQ("Video Loss", Cell(1, CEmailManager::SubjectColumn, &next));
    next.CreateEmail("Sensor Alarm Start", "Door", {}, 0, 1);
    next.StartSending();
    ASSERT_TRUE(WaitState(2, "Sent", &next));
    EXPECT_EQ("Sent", Cell(0, CEmailManager::StateColumn, &next));
    EXPECT_EQ("Sent", Cell(1, CEmailManager::StateColumn, &next));
    const std::vector<smtptest::Received> mails = server.Mails();
    ASSERT_EQ(3u, mails.size());
    EXPECT_TRUE(mails[0].data.contains("Subject: Motion Detection Alarm Start"));
    EXPECT_TRUE(mails[0].data.contains(QByteArray("Gate").toBase64()));
    EXPECT_TRUE(mails[0].data.contains("filename=\"gate.jpg\""));
    EXPECT_TRUE(mails[1].data.contains("Subject: Video Loss"));
    EXPECT_EQ(3, server.AuthSuccesses()) << "with the login of this run's settings";
    EXPECT_EQ(0, next.StopKeeping());
    EXPECT_FALSE(QFile::exists(KeptFile())) << "nothing left to send";
}

// Two mails kept at the end of a run; at the next start the server takes
// the connection and never answers: the first waits again, both stay kept
// and listed. A later start whose server answers delivers each once.
TEST_F(EmailManagerTest, KeptMailsOutlastAStartWhoseServerIsSilentAndGoOnceOneAnswers)
{
    {
        CEmailManager run;
        ASSERT_TRUE(KeepIn(run, KeptFile()));
        run.CreateEmail("Motion Detection Alarm Start", "Gate", {}, 0, 1);
        run.CreateEmail("Video Loss", "Yard", {}, 0, 1);
        EXPECT_EQ(0, run.StopKeeping());
    }
    const QByteArray kept = KeptContent();
    ASSERT_EQ(2, kept.count('\n'));
    SendMail::Settings settings = SendMail::GetSettings();
    settings.sendTimeoutMs = 500;
    SendMail::SetSettings(settings);
    {
        smtptest::CSmtpTestServer silent(smtptest::Mode::Silent, &m_ca);
        Base::details::CLogCapture log;
        CEmailManager run;
        UseAccount(silent.Port(), "Mail.Pass1", false, &run);
        ASSERT_TRUE(KeepIn(run, KeptFile()));
        run.StartSending();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !run.QueueStateText().isEmpty(); }, TestSupport::ScaledMs(20000)));
        EXPECT_TRUE(run.QueueStateText().contains("is not answering")) << run.QueueStateText().toStdString();
        EXPECT_EQ(1, silent.Connections());
        EXPECT_EQ("Waiting", Cell(0, CEmailManager::StateColumn, &run));
        const QString reason = Cell(0, CEmailManager::ReasonColumn, &run);
        EXPECT_TRUE(reason.contains("no answer") && reason.contains("It is tried again at ")) << reason.toStdString();
        EXPECT_EQ("Waiting", Cell(1, CEmailManager::StateColumn, &run));
        EXPECT_EQ(1, log.Count("Mail \"Motion Detection Alarm Start\" not sent yet, tried again at "));
        EXPECT_EQ(kept, KeptContent());
        EXPECT_EQ(0, run.StopKeeping());
    }
    EXPECT_EQ(kept, KeptContent());

    settings.sendTimeoutMs = TestSupport::ScaledMs(20000);
    SendMail::SetSettings(settings);
    smtptest::CSmtpTestServer server(smtptest::Mode::Plain, &m_ca, "mailer", "Mail.Pass1");
    CEmailManager next;
    UseAccount(server.Port(), "Mail.Pass1", false, &next);
    ASSERT_TRUE(KeepIn(next, KeptFile()));
    ASSERT_EQ(2, next.GetModel()->rowCount());
    next.StartSending();
    ASSERT_TRUE(WaitState(1, "Sent", &next));
    EXPECT_EQ("Sent", Cell(0, CEmailManager::StateColumn, &next));
    EXPECT_EQ(0, next.StopKeeping());
    const std::vector<smtptest::Received> mails = server.Mails();
    ASSERT_EQ(2u, mails.size()) << "each once";
    EXPECT_TRUE(mails[0].data.contains("Subject: Motion Detection Alarm Start"));
    EXPECT_TRUE(mails[1].data.contains("Subject: Video Loss"));
    EXPECT_FALSE(QFile::exists(KeptFile()));
}

// A mail the server did not take waits, first, and is tried again once a
// delay has passed that doubles with each such try, up to five minutes; the
// queue window says when. The try after a server answers on that port
// delivers it.
TEST_F(EmailManagerTest, AMailNotTakenIsTriedAgainAfterAGrowingDelay)
{
    const std::int64_t start = 1765527302;
    Base::TimeUtil::CTestClock clock(start);
    int port = 0;
    {
        smtptest::CSmtpTestServer gone(smtptest::Mode::Plain, &m_ca);
        port = gone.Port();
    }
    CEmailManager run;
    UseAccount(port, "Mail.Pass1", false, &run);
    ASSERT_TRUE(KeepIn(run, KeptFile()));
    run.CreateEmail("Motion Detection Alarm Start", "Gate", {}, 0, 1);
    run.CreateEmail("Video Loss", "Yard", {}, 0, 1);
    run.StartSending();
    const auto nextTry = [&](std::int64_t after) {
        const QString at = QDateTime::fromSecsSinceEpoch(start + after).toString(QStringLiteral("hh:mm:ss"));
        return QTest::qWaitFor(
            [&] {
                return Cell(0, CEmailManager::ReasonColumn, &run).endsWith("It is tried again at " + at + ".") &&
                       run.QueueStateText().endsWith("the next try is at " + at + ".");
            },
            TestSupport::ScaledMs(20000));
    };
    const std::int64_t delays[] = {30, 60, 120, 240, 300, 300};
    std::int64_t passed = 0;
    for (std::size_t i = 0; i < std::size(delays); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(nextTry(passed + delays[i]))
            << Cell(0, CEmailManager::ReasonColumn, &run).toStdString() << " | " << run.QueueStateText().toStdString();
        EXPECT_TRUE(run.QueueStateText().startsWith(
            QStringLiteral("The mail server localhost:%1 cannot be reached. Mails still to send: 2;").arg(port)));
        EXPECT_EQ("Waiting", Cell(1, CEmailManager::StateColumn, &run));
        passed += delays[i];
        if (i + 1 < std::size(delays))
            clock.AdvanceSeconds(delays[i]);
    }
    smtptest::CSmtpTestServer server(smtptest::Mode::Plain, &m_ca, "mailer", "Mail.Pass1", "PLAIN LOGIN", port);
    ASSERT_EQ(port, server.Port());
    clock.AdvanceSeconds(300);
    ASSERT_TRUE(WaitState(1, "Sent", &run));
    EXPECT_EQ("Sent", Cell(0, CEmailManager::StateColumn, &run));
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.QueueStateText().isEmpty(); }, TestSupport::ScaledMs(20000)));
    EXPECT_EQ(2u, server.Mails().size());
    EXPECT_EQ(0, run.StopKeeping());
    EXPECT_FALSE(QFile::exists(KeptFile()));
}

// A kept mail the server asks to send later waits, kept; one the server
// refuses, or that can no longer be sent (an import emptied the e-mail
// settings), fails with the reason, logged, and is kept no more.
TEST_F(EmailManagerTest, AKeptMailFailsOnlyWhenItCannotGoAndSaysWhy)
{
    smtptest::CSmtpTestServer later(smtptest::Mode::TryLater, &m_ca);
    smtptest::CSmtpTestServer refusing(smtptest::Mode::RefuseReceivers, &m_ca);
    const struct
    {
        const char* name;
        int port; // 0: no SMTP server set
        const char* state;
        const char* reason;
        const char* logged;
    } cases[] = {
        {"asked to try again later", later.Port(), "Waiting", smtptest::kTryLaterReply, "not sent yet"},
        {"refused", refusing.Port(), "Failed", smtptest::kRefusedReply, "not sent: "},
        {"no SMTP server set", 0, "Failed", "No SMTP server is set.", "not sent: No SMTP server is set."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CEmailManager run;
            ASSERT_TRUE(KeepIn(run, KeptFile()));
            run.CreateEmail("Motion Detection Alarm Start", "Gate", {}, 0, 1);
            ASSERT_EQ(0, run.StopKeeping());
        }
        Base::details::CLogCapture log;
        CEmailManager next;
        if (c.port != 0)
            UseAccount(c.port, "Mail.Pass1", false, &next);
        else
            next.SetAccountSource([](orka6300::EmailParamStruct& p) {
                p = orka6300::EmailParamStruct();
                return true;
            });
        ASSERT_TRUE(KeepIn(next, KeptFile()));
        next.StartSending();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return Cell(0, CEmailManager::StateColumn, &next) == c.state &&
                       !Cell(0, CEmailManager::ReasonColumn, &next).isEmpty();
            },
            TestSupport::ScaledMs(20000)));
        EXPECT_TRUE(Cell(0, CEmailManager::ReasonColumn, &next).contains(c.reason))
            << Cell(0, CEmailManager::ReasonColumn, &next).toStdString();
        EXPECT_EQ(1, log.Count(std::string("Mail \"Motion Detection Alarm Start\" ") + c.logged));
        EXPECT_EQ(0, next.StopKeeping());
        EXPECT_EQ(std::string(c.state) == "Waiting", KeptContent().contains("Motion Detection Alarm Start"));
        QFile::remove(KeptFile());
    }
}

// On a volume that refuses the write (full), the mails kept before stay as
// they were, and the end of the run counts those it could not add, which
// the next start will not send; it sends the others.
TEST_F(EmailManagerTest, AVolumeThatRefusesTheWriteKeepsTheQueueKeptBefore)
{
    localdata_test::CSmallVolume volume("256k");
    if (!volume.Mounted()) {
        GTEST_SKIP() << "no size-limited folder: mounting a tmpfs needs root";
    }
    const QString file = QString::fromStdString(volume.Path()) + "/MailQueue.jsonl";
    {
        CEmailManager run;
        ASSERT_TRUE(KeepIn(run, file));
        run.CreateEmail("Motion Detection Alarm Start", "Gate", {}, 0, 1);
        run.CreateEmail("Video Loss", "Yard", {}, 0, 1);
        ASSERT_EQ(0, run.StopKeeping());
    }
    const std::string earlier = localdata_test::ReadFile(file.toStdString());
    ASSERT_FALSE(earlier.empty());
    {
        CEmailManager run;
        ASSERT_TRUE(KeepIn(run, file));
        Base::details::CLogCapture log;
        localdata_test::CVolumeFiller filler(volume.Path() + "/filler");
        // Larger than the room the file's last block may still have: the
        // part of a line written there is cut off again.
        const QString body(8192, QLatin1Char('b'));
        run.CreateEmail("Sensor Alarm Start", body, {}, 0, 1);
        run.CreateEmail("Tampering Alarm", body, {}, 0, 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return run.GetModel()->rowCount() == 4; }, TestSupport::ScaledMs(20000)));
        EXPECT_EQ(2, run.StopKeeping()) << "the two of this run";
        EXPECT_EQ(1, log.Count("Mails still to send could not be kept in " + file.toStdString() + ": " +
                               std::strerror(ENOSPC)));
        EXPECT_EQ(earlier, localdata_test::ReadFile(file.toStdString()));
    }
    CEmailManager next;
    ASSERT_TRUE(KeepIn(next, file));
    ASSERT_EQ(2, next.GetModel()->rowCount());
    EXPECT_EQ("Motion Detection Alarm Start", Cell(0, CEmailManager::SubjectColumn, &next));
    EXPECT_EQ("Video Loss", Cell(1, CEmailManager::SubjectColumn, &next));
    EXPECT_EQ(0, next.StopKeeping());
}

// The same through the file layer's seam, where no small volume can be
// mounted: for each way a folder refuses the write, the exit counts the two
// mails of the run, which the text tells will not be sent, and the queue
// kept before stays byte for byte, with nothing beside it. A folder without
// the right to write still lets the file grow, and a write that fails once
// is made again with the next: then the two are kept after the earlier ones.
TEST_F(EmailManagerTest, AnExitOnAFolderThatRefusesTheQueueCountsTheMailsNotKept)
{
    struct Case
    {
        const char* label;
        ZUT_Fault fault;
        const char* logged; // nothing logged when empty
        int notKept;
    } const cases[] = {
        {"full volume", ZUT_FAULT_FULL, std::strerror(ENOSPC), 2},
        {"read-only volume", ZUT_FAULT_READ_ONLY, std::strerror(EROFS), 2},
        {"folder without the right to write", ZUT_FAULT_NOT_WRITABLE, "", 0},
        {"an I/O error at the first write", ZUT_FAULT_IO_ERROR, std::strerror(EIO), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(KeptFile());
        {
            CEmailManager run;
            ASSERT_TRUE(KeepIn(run, KeptFile()));
            run.CreateEmail("Motion Detection Alarm Start", "Gate", {}, 0, 1);
            run.CreateEmail("Video Loss", "Yard", {}, 0, 1);
            ASSERT_EQ(0, run.StopKeeping());
        }
        const QByteArray earlier = KeptContent();
        ASSERT_FALSE(earlier.isEmpty());
        {
            CEmailManager run;
            ASSERT_TRUE(KeepIn(run, KeptFile()));
            Base::details::CLogCapture log;
            testsupport::CRefusingVolume volume(m_dir.path().toStdString(), c.fault, 1);
            run.CreateEmail("Sensor Alarm Start", "Door", {}, 0, 1);
            run.CreateEmail("Tampering Alarm", "Hall", {}, 0, 1);
            const std::string refused =
                "Mails still to send could not be kept in " + KeptFile().toStdString() + ": " + c.logged;
            // The run's own write met the volume first; the exit writes again.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return *c.logged ? log.Count(refused) == 1 : KeptContent().contains("Tampering Alarm"); },
                TestSupport::ScaledMs(20000)));
            EXPECT_EQ(c.notKept, run.StopKeeping());
            EXPECT_EQ(*c.logged ? 1 : 0, log.Count(refused));
            const QByteArray content = KeptContent();
            EXPECT_TRUE(content.startsWith(earlier));
            EXPECT_EQ(c.notKept == 0 ? 4 : 2, content.count('\n'));
            EXPECT_EQ((QStringList{"MailQueue.jsonl"}), QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden));
        }
        EXPECT_TRUE(CEmailManager::NotKeptText(2).contains(": 2. They will not be sent;"));
        CEmailManager next;
        ASSERT_TRUE(KeepIn(next, KeptFile()));
        ASSERT_EQ(c.notKept == 0 ? 4 : 2, next.GetModel()->rowCount());
        EXPECT_EQ("Video Loss", Cell(1, CEmailManager::SubjectColumn, &next));
        if (c.notKept == 0) {
            EXPECT_EQ("Tampering Alarm", Cell(3, CEmailManager::SubjectColumn, &next));
        }
        EXPECT_EQ(0, next.StopKeeping());
    }
}

// A mail sent is forgotten before the queue shows it sent (and before the
// next one goes). A run that stopped in between (a crash) sends it again at
// its next start, with the same Message-ID, which tells the copy.
TEST_F(EmailManagerTest, AMailSentIsForgottenAndASecondSendIsKnownAsTheSameMail)
{
    smtptest::CSmtpTestServer server(smtptest::Mode::Plain, &m_ca, "mailer", "Mail.Pass1");
    QByteArray beforeSending;
    {
        CEmailManager run;
        UseAccount(server.Port(), "Mail.Pass1", false, &run);
        ASSERT_TRUE(KeepIn(run, KeptFile()));
        run.CreateEmail("Motion Detection Alarm Start", "Gate", {}, 0, 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return KeptContent().contains("Motion Detection Alarm Start"); },
                                    TestSupport::ScaledMs(20000)))
            << "kept as soon as it is queued";
        beforeSending = KeptContent();
        bool keptWhenShownSent = true;
        QObject::connect(&run, &CEmailManager::SignalEmailStateChanged, [&](int, int state) {
            if (state == CEmailManager::Sent)
                keptWhenShownSent = QFile::exists(KeptFile());
        });
        run.StartSending();
        ASSERT_TRUE(WaitState(0, "Sent", &run));
        EXPECT_FALSE(keptWhenShownSent);
        EXPECT_EQ(0, run.StopKeeping());
    }
    // As a run that stopped before it could forget the mail leaves the file.
    {
        QFile file(KeptFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(beforeSending);
    }
    CEmailManager next;
    UseAccount(server.Port(), "Mail.Pass1", false, &next);
    ASSERT_TRUE(KeepIn(next, KeptFile()));
    next.StartSending();
    ASSERT_TRUE(WaitState(0, "Sent", &next));
    EXPECT_EQ(0, next.StopKeeping());
    const std::vector<smtptest::Received> mails = server.Mails();
    ASSERT_EQ(2u, mails.size());
    EXPECT_FALSE(MessageId(mails[0].data).isEmpty());
    EXPECT_EQ(MessageId(mails[0].data), MessageId(mails[1].data));
}

// A kept mail whose attachment is gone by its turn is not sent without it:
// it fails, naming the file, and is forgotten; the mail behind it goes.
TEST_F(EmailManagerTest, AKeptMailWhoseAttachmentIsGoneFailsNamingIt)
{
    const QString picture = Picture("yard.jpg");
    {
        CEmailManager run;
        ASSERT_TRUE(KeepIn(run, KeptFile()));
        run.CreateEmail("Email Snapshot (Yard)", "Camera Name: Yard", {picture}, 0, 1);
        run.CreateEmail("Video Loss", "Yard", {}, 0, 1);
        EXPECT_EQ(0, run.StopKeeping());
    }
    ASSERT_TRUE(QFile::remove(picture));
    smtptest::CSmtpTestServer server(smtptest::Mode::Plain, &m_ca, "mailer", "Mail.Pass1");
    CEmailManager next;
    UseAccount(server.Port(), "Mail.Pass1", false, &next);
    ASSERT_TRUE(KeepIn(next, KeptFile()));
    next.StartSending();
    ASSERT_TRUE(WaitState(0, "Failed", &next));
    EXPECT_TRUE(Cell(0, CEmailManager::ReasonColumn, &next).contains(picture))
        << Cell(0, CEmailManager::ReasonColumn, &next).toStdString();
    ASSERT_TRUE(WaitState(1, "Sent", &next));
    ASSERT_EQ(1u, server.Mails().size());
    EXPECT_TRUE(server.Mails()[0].data.contains("Subject: Video Loss"));
    EXPECT_EQ(0, next.StopKeeping());
    EXPECT_FALSE(QFile::exists(KeptFile()));
}

// A client started while a client of another computer holds the file (its
// lock renewed within the stale age) tries the lock again on each renewal
// tick: once that lock is stale it takes the file, and the mails that came
// meanwhile are kept.
TEST_F(EmailManagerTest, AFileAnotherComputerHeldAtTheStartIsTakenOnALaterTick)
{
    Base::TimeUtil::CTestClock clock(1700000000);
    const QString lock = KeptFile() + ".lock";
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("4242\nOrka6300\nworkstation-elsewhere-7\n");
    }
    const std::int64_t renewed = Base::TimeUtil::Now() - 5 * 60;
    const struct timespec times[2] = {{renewed, 0}, {renewed, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, lock.toLocal8Bit().constData(), times, 0));

    CEmailManager run;
    EXPECT_FALSE(run.KeepMailsIn(KeptFile()));
    run.CreateEmail("Video Loss", "Yard", {}, 0, 1);
    // The other client renewed nothing since: its lock is stale at a tick.
    clock.AdvanceSeconds(UiDataController::CMailQueueFile::kForeignLockStaleSeconds);
    run.CreateEmail("Sensor Alarm Start", "Door", {}, 0, 1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return KeptContent().contains("Video Loss") && KeptContent().contains("Sensor Alarm Start"); },
        TestSupport::ScaledMs(20000)))
        << KeptContent().toStdString();
    QFile held(lock);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    EXPECT_EQ(QSysInfo::machineHostName().toUtf8(), held.readAll().split('\n').value(2));
    EXPECT_EQ(0, run.StopKeeping());
}

// The end of a run counts the mails still to send that it could not keep:
// all of them when another client holds the file (which keeps its own, and
// none of them goes to the other), all when the file cannot be written, and
// those that cannot be kept at all; all when a link stands in its place.
TEST_F(EmailManagerTest, TheEndOfARunCountsTheMailsItCouldNotKeep)
{
    {
        CEmailManager first;
        ASSERT_TRUE(KeepIn(first, KeptFile()));
        first.CreateEmail("Motion Detection Alarm Start", "Gate", {}, 0, 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return KeptContent().contains("Motion Detection Alarm Start"); },
                                    TestSupport::ScaledMs(20000)));
        CEmailManager second;
        EXPECT_FALSE(second.KeepMailsIn(KeptFile()));
        EXPECT_EQ(0, second.GetModel()->rowCount()) << "the other client's mails are not taken";
        second.CreateEmail("Video Loss", "Yard", {}, 0, 1);
        second.CreateEmail("Sensor Alarm Start", "Door", {}, 0, 1);
        EXPECT_EQ(2, second.StopKeeping());
        EXPECT_EQ(0, first.StopKeeping());
        EXPECT_FALSE(KeptContent().contains("Video Loss"));
    }
    {
        CEmailManager run;
        ASSERT_TRUE(KeepIn(run, KeptFile()));
        ASSERT_EQ(1, run.GetModel()->rowCount());
        run.CreateEmail("Gate\r\nBcc: evil@site.test", "a subject no header takes", {}, 0, 1);
        run.CreateEmail("Video Loss", "Yard", {}, 0, 1);
        EXPECT_EQ(1, run.StopKeeping());
    }
    {
        // A link in the file's place: not taken, and nothing written through it.
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("other.jsonl");
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("linked"));
        {
            QFile other(target);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.write("not the mail queue\n");
        }
        ASSERT_TRUE(QFile::link(target, m_dir.filePath("linked/MailQueue.jsonl")));
        CEmailManager run;
        EXPECT_FALSE(run.KeepMailsIn(m_dir.filePath("linked/MailQueue.jsonl")));
        run.CreateEmail("Sensor Alarm Start", "Door", {}, 0, 1);
        EXPECT_EQ(1, run.StopKeeping());
        EXPECT_EQ("not the mail queue\n", localdata_test::ReadFile(target.toStdString()));
    }
    {
        // A FIFO in the lock file's place: refused at once (a reader of it
        // would wait for a writer that never comes), the mails kept in
        // memory only and counted.
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("fifo"));
        const QString file = m_dir.filePath("fifo/MailQueue.jsonl");
        const std::string lock = (file + ".lock").toStdString();
        ASSERT_EQ(0, ::mkfifo(lock.c_str(), 0600));
        CEmailManager run;
        std::future<bool> kept = std::async(std::launch::async, [&] { return run.KeepMailsIn(file); });
        // A fixed bound, never scaled: the call either returns at once or never.
        const bool returned = kept.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        if (!returned)
            ::close(::open(lock.c_str(), O_WRONLY | O_NONBLOCK)); // lets a waiting reader go
        EXPECT_TRUE(returned) << "the start waited on the lock file";
        EXPECT_FALSE(kept.get());
        run.CreateEmail("Sensor Alarm Start", "Door", {}, 0, 1);
        EXPECT_EQ(1, run.StopKeeping());
        struct stat info;
        ASSERT_EQ(0, ::lstat(lock.c_str(), &info));
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        EXPECT_FALSE(QFile::exists(file));
    }
    {
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("gone"));
        CEmailManager run;
        ASSERT_TRUE(KeepIn(run, m_dir.filePath("gone/MailQueue.jsonl")));
        ASSERT_TRUE(QDir(m_dir.filePath("gone")).removeRecursively()); // nothing can be written there now
        run.CreateEmail("Sensor Alarm Start", "Door", {}, 0, 1);
        run.CreateEmail("Video Loss", "Yard", {}, 0, 1);
        EXPECT_EQ(2, run.StopKeeping());
    }
}

// Lets the sending thread take one mail at a time: it reads the account
// once a mail, and waits here for each.
class CSendGate
{
public:
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(TestSupport::ScaledMs(20000)), [this] { return m_open > 0; });
        m_open = std::max(0, m_open - 1);
    }
    void Open(int mails)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open += mails;
        m_wake.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_open = 0;
};

// While no mail goes (the server defers it, or sending waits), a new mail is
// added at the end of the file: its bytes before stay, in the same file,
// and it grows by one line. A mail done is told by a line added the same
// way; once what is done outweighs what waits, the file is written anew
// with what waits alone, and it goes when nothing waits.
TEST_F(EmailManagerTest, ANewMailIsAddedToTheFileAndWhatIsDoneIsDroppedByARewrite)
{
    smtptest::CSmtpTestServer server(smtptest::Mode::Plain, &m_ca, "mailer", "Mail.Pass1");
    CSendGate gate;
    CEmailManager run;
    run.SetAccountSource([&](orka6300::EmailParamStruct& p) {
        gate.Pass();
        p.SMTPAddr = "localhost";
        p.SMTPPort = static_cast<std::uint16_t>(server.Port());
        p.SMTPUserName = "mailer";
        p.SMTPPwd = "Mail.Pass1";
        p.EmailFrom = "cam@site.test";
        p.EmailTo = "ops@site.test";
        p.EnableSmtpServerVerify = true;
        return true;
    });
    const auto inode = [this] {
        struct stat info = {};
        return ::stat(KeptFile().toLocal8Bit().constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const auto keptWith = [this](const char* text) {
        return QTest::qWaitFor([&] { return KeptContent().contains(text); }, TestSupport::ScaledMs(20000));
    };
    ASSERT_TRUE(KeepIn(run, KeptFile()));
    run.CreateEmail("Motion Detection Alarm Start", "Gate", {}, 0, 1);
    run.CreateEmail("Video Loss", "Yard", {}, 0, 1);
    ASSERT_TRUE(keptWith("Video Loss"));
    const QByteArray two = KeptContent();
    const ino_t file = inode();

    run.CreateEmail("Sensor Alarm Start", "Door", {}, 0, 1);
    ASSERT_TRUE(keptWith("Sensor Alarm Start"));
    const QByteArray three = KeptContent();
    EXPECT_TRUE(three.startsWith(two)) << "the bytes before are untouched";
    const QByteArray third = three.mid(two.size());
    EXPECT_EQ(1, third.count('\n'));
    EXPECT_TRUE(third.endsWith('\n'));
    EXPECT_TRUE(third.contains("Sensor Alarm Start"));
    EXPECT_EQ(file, inode()) << "the same file";

    // The first goes: a line tells it done; the sending thread then waits for the gate.
    run.StartSending();
    gate.Open(1);
    ASSERT_TRUE(WaitState(0, "Sent", &run));
    const QByteArray oneDone = KeptContent();
    EXPECT_TRUE(oneDone.startsWith(three));
    EXPECT_TRUE(oneDone.mid(three.size()).startsWith("{\"done\":\""));
    EXPECT_EQ(1, oneDone.mid(three.size()).count('\n'));
    EXPECT_EQ(file, inode());

    // The second goes: two done outweigh the one that waits.
    gate.Open(1);
    ASSERT_TRUE(WaitState(1, "Sent", &run));
    EXPECT_EQ(third, KeptContent());
    EXPECT_NE(file, inode()) << "written anew";

    gate.Open(1);
    ASSERT_TRUE(WaitState(2, "Sent", &run));
    EXPECT_FALSE(QFile::exists(KeptFile())) << "nothing waits";
    EXPECT_EQ(3u, server.Mails().size());
    EXPECT_EQ(0, run.StopKeeping());
}

// Email Center keeps the rows of the newest mails done, up to the most;
// every mail still to send keeps its row.
TEST_F(EmailManagerTest, TheRowsOfMailsDoneAreBounded)
{
    const int most = CEmailManager::kMostDoneRows;
    CEmailManager run;
    // No account: each mail fails at once.
    run.SetAccountSource([](orka6300::EmailParamStruct&) { return false; });
    run.StartSending();
    for (int i = 0; i < most + 10; ++i)
        run.CreateEmail(QStringLiteral("mail %1").arg(i), "body", {}, 0, 1);
    const QString last = QStringLiteral("mail %1").arg(most + 9);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const int rows = run.GetModel()->rowCount();
            return rows > 0 && Cell(rows - 1, CEmailManager::SubjectColumn, &run) == last &&
                   Cell(rows - 1, CEmailManager::StateColumn, &run) == "Failed";
        },
        TestSupport::ScaledMs(60000)));
    ASSERT_EQ(most, run.GetModel()->rowCount());
    EXPECT_EQ("mail 10", Cell(0, CEmailManager::SubjectColumn, &run)) << "the oldest went first";
    EXPECT_EQ("Failed", Cell(0, CEmailManager::StateColumn, &run));

    run.StopSending();
    run.CreateEmail("Sensor Alarm Start", "Door", {}, 0, 1);
    run.CreateEmail("Video Loss", "Yard", {}, 0, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.GetModel()->rowCount() == most + 2; }, TestSupport::ScaledMs(20000)));
    EXPECT_EQ("Waiting", Cell(most, CEmailManager::StateColumn, &run));
    EXPECT_EQ("Video Loss", Cell(most + 1, CEmailManager::SubjectColumn, &run));
    EXPECT_EQ("mail 10", Cell(0, CEmailManager::SubjectColumn, &run));
}

// A file of many damaged lines holds no start up: it is read off the caller's
// thread (the kept mails are listed only later, by the GUI thread's events),
// its damaged lines are told in one log line with their count, and the
// sound mail is listed within a fixed bound; the file is then written anew
// with it alone.
TEST_F(EmailManagerTest, AKeptFileOfManyDamagedLinesIsReadOffTheCallersThreadAndToldOnce)
{
    {
        CEmailManager run;
        ASSERT_TRUE(KeepIn(run, KeptFile()));
        run.CreateEmail("Motion Detection Alarm Start", "Gate", {}, 0, 1);
        ASSERT_EQ(0, run.StopKeeping());
    }
    const QByteArray sound = KeptContent();
    ASSERT_EQ(1, sound.count('\n'));
    const int damaged = 4 * 1000 * 1000;
    {
        QFile file(KeptFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray noise;
        for (int i = 0; i < damaged; ++i)
            noise += "x\n";
        file.write(noise);
        file.write(sound);
    }
    Base::details::CLogCapture log;
    CEmailManager next;
    ASSERT_TRUE(next.KeepMailsIn(KeptFile()));
    EXPECT_TRUE(next.ReadingKept());
    EXPECT_EQ(0, next.GetModel()->rowCount()) << "read by the caller";
    // The caller was not held (above); the read itself takes as long as the
    // machine and the instrumented build make it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !next.ReadingKept(); }, TestSupport::ScaledMs(60000)));
    ASSERT_EQ(1, next.GetModel()->rowCount());
    EXPECT_EQ("Motion Detection Alarm Start", Cell(0, CEmailManager::SubjectColumn, &next));
    EXPECT_EQ(1, log.Count(KeptFile().toStdString()));
    EXPECT_EQ(1, log.Count("Kept mails skipped in " + KeptFile().toStdString() + ": " + std::to_string(damaged) +
                           " line(s) that are no sound mail, the first at line 1: "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return KeptContent() == sound; }, TestSupport::ScaledMs(20000)));
    EXPECT_EQ(0, next.StopKeeping());
}

} // namespace
