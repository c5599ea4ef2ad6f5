#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Base/Log.h"
#include "Base/TimeUtil.h"
#include "UiDataController/MailQueueFile.h"
#include "tests/support/TestFolder.h"
#include "zut/zut.h"

namespace {

using UiDataController::CMailQueueFile;
using UiDataController::KeptMail;

KeptMail Mail(const std::string& subject, std::vector<std::string> files = {})
{
    KeptMail mail;
    mail.id = CMailQueueFile::NewId();
    mail.time = 1765527302;
    mail.subject = subject;
    mail.body = "Alarm Time: 2025-12-12 08:15:02\nAlarm Source: Gate";
    mail.files = std::move(files);
    mail.sendType = 0;
    mail.operType = 1;
    return mail;
}

bool Same(const KeptMail& a, const KeptMail& b)
{
    return a.id == b.id && a.time == b.time && a.subject == b.subject && a.body == b.body && a.files == b.files &&
           a.sendType == b.sendType && a.operType == b.operType;
}

std::string Line(const std::string& fields) { return "{" + fields + "}\n"; }

// A sound line but for the fields given in place of its own.
std::string LineWith(const std::string& replaced, const std::string& by)
{
    std::string line = "\"id\":\"00112233445566778899aabbccddeeff\",\"time\":1765527302,\"subject\":\"Gate\","
                       "\"body\":\"b\",\"files\":[],\"sendType\":0,\"operType\":1";
    const std::size_t at = line.find(replaced);
    if (at != std::string::npos)
        line.replace(at, replaced.size(), by);
    return Line(line);
}

class MailQueueFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString Path() const { return m_dir.filePath("MailQueue.jsonl"); }

    void Write(const std::string& content) const
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(static_cast<qint64>(content.size()), file.write(content.data(), content.size()));
    }

    // Read anew, the file gives these mails, in order.
    void ExpectLoaded(const std::vector<KeptMail>& expected) const
    {
        std::vector<KeptMail> loaded;
        ASSERT_TRUE(CMailQueueFile(Path()).Load(loaded));
        ASSERT_EQ(expected.size(), loaded.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(Same(expected[i], loaded[i])) << i;
    }

    QTemporaryDir m_dir;
};

TEST_F(MailQueueFileTest, KeptMailsComeBackAsTheyWereFromAFileOfTheOwnerOnly)
{
    CMailQueueFile file(Path());
    std::vector<KeptMail> loaded{Mail("left over")};
    ASSERT_TRUE(file.Load(loaded)) << "no file: nothing kept";
    EXPECT_TRUE(loaded.empty());

    std::vector<KeptMail> mails{Mail("Motion Detection Alarm Start"),
                                Mail("Bewegung \xC3\xBC\x62\x65r \"Tor\" \\ 1", {"/home/op/capture/a b.jpg", "/c.jpg"}),
                                Mail("Video Loss")};
    mails[1].body = "Zeile 1\r\nZeile 2\tmit Tab \xE2\x82\xAC";
    mails[1].sendType = -3;
    mails[2].time = 0;
    ASSERT_EQ(3, file.Save(mails));
    struct stat info;
    ASSERT_EQ(0, ::stat(Path().toLocal8Bit().constData(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);
    ASSERT_TRUE(CMailQueueFile(Path()).Load(loaded));
    ASSERT_EQ(3u, loaded.size());
    for (std::size_t i = 0; i < mails.size(); ++i)
        EXPECT_TRUE(Same(mails[i], loaded[i])) << i;

    // Nothing left to keep: no file.
    EXPECT_EQ(0, file.Save({}));
    EXPECT_FALSE(QFile::exists(Path()));
}

// Each line that is no sound mail is skipped with a log line naming it; the
// mails around it are read, and nothing of it.
TEST_F(MailQueueFileTest, ALineThatIsNoSoundMailIsSkippedWithALogLine)
{
    const KeptMail first = Mail("first");
    const KeptMail last = Mail("last");
    CMailQueueFile file(Path());
    ASSERT_EQ(2, file.Save({first, last}));
    QFile saved(Path());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::string firstLine = saved.readLine().toStdString();
    const std::string lastLine = saved.readLine().toStdString();
    saved.close();

    struct Case
    {
        const char* name;
        std::string line;
        const char* reason;
    };
    std::string files98;
    for (int i = 0; i < 98; ++i)
        files98 += std::string(i == 0 ? "" : ",") + "\"/capture/" + std::to_string(i) + ".jpg\"";
    const Case cases[] = {
        {"random bytes", std::string("\x8f\x00\xff\x01garbage\n", 12), "not JSON"},
        {"cut short", firstLine.substr(0, firstLine.size() / 2) + "\n", "not JSON"},
        {"not an object", "[1,2,3]\n", "not a JSON object"},
        {"nested without end", std::string(5000, '[') + "\n", "not JSON"},
        {"bytes that are no UTF-8", LineWith("\"Gate\"", "\"G\xC3\x28te\""), "not JSON"},
        {"no ID", LineWith("\"id\":\"00112233445566778899aabbccddeeff\",", ""), "no ID"},
        {"an ID breaking its header", LineWith("00112233445566778899aabbccddeeff", "00112233445566778899>\\r\\nBcc: x"),
         "no sound ID"},
        {"time as text", LineWith("1765527302", "\"yesterday\""), "no time"},
        {"time with a fraction", LineWith("1765527302", "1.5"), "no time"},
        {"time beyond the last date", LineWith("1765527302", "1e13"), "no time"},
        {"subject as a number", LineWith("\"Gate\"", "7"), "no subject"},
        {"subject breaking its header", LineWith("\"Gate\"", "\"Gate\\r\\nBcc: evil@site.test\""), "subject"},
        {"body with a zero byte", LineWith("\"body\":\"b\"", "\"body\":\"b\\u0000c\""), "body"},
        {"attachment list as text", LineWith("\"files\":[]", "\"files\":\"/a.jpg\""), "no attachment list"},
        {"attachment as a number", LineWith("\"files\":[]", "\"files\":[1]"), "no text"},
        {"relative attachment", LineWith("\"files\":[]", "\"files\":[\"capture/a.jpg\"]"), "absolute"},
        {"attachment too long", LineWith("\"files\":[]", "\"files\":[\"/" + std::string(300, 'x') + "\"]"), "absolute"},
        {"98 attachments", LineWith("\"files\":[]", "\"files\":[" + files98 + "]"), "more than 97"},
        {"send type beyond an int", LineWith("\"sendType\":0", "\"sendType\":3e9"), "no send type"},
        {"no operation type", LineWith(",\"operType\":1", ""), "no operation type"},
        {"line over 1 MiB", LineWith("\"body\":\"b\"", "\"body\":\"" + std::string(1 << 20, 'b') + "\""),
         "longer than"},
        {"the ID of an earlier line", firstLine, "the ID of line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(firstLine + c.line + lastLine);
        Base::details::CLogCapture log;
        ExpectLoaded({first, last});
        EXPECT_EQ(1, log.Count("Kept mails skipped in " + Path().toStdString() +
                               ": 1 line(s) that are no sound mail, the first at line 2: "))
            << c.reason;
        EXPECT_EQ(1, log.Count(c.reason));
    }

    // A last line cut short, and nothing but noise.
    Write(firstLine + lastLine.substr(0, 20));
    std::vector<KeptMail> loaded;
    ASSERT_TRUE(CMailQueueFile(Path()).Load(loaded));
    ASSERT_EQ(1u, loaded.size());
    EXPECT_TRUE(Same(first, loaded[0]));
    Write(std::string(4096, '\0'));
    ASSERT_TRUE(CMailQueueFile(Path()).Load(loaded));
    EXPECT_TRUE(loaded.empty());
}

// What cannot be kept whole is not written; a file longer than the bound is
// read up to it.
TEST_F(MailQueueFileTest, TheFileIsBounded)
{
    std::vector<KeptMail> mails;
    for (int i = 0; i < 20; ++i) {
        mails.push_back(Mail("mail " + std::to_string(i)));
        mails.back().body = std::string(1000 * 1000, 'b');
    }
    mails[2].body = std::string(CMailQueueFile::kMaxLineBytes, 'b');
    mails[3].subject = "Gate\r\nBcc: evil@site.test";
    CMailQueueFile file(Path());
    const int kept = file.Save(mails);
    EXPECT_EQ(16, kept) << "the two unsound ones left out, the newest past the bound";
    EXPECT_LE(QFileInfo(Path()).size(), CMailQueueFile::kMaxFileBytes);
    std::vector<KeptMail> loaded;
    ASSERT_TRUE(file.Load(loaded));
    ASSERT_EQ(16u, loaded.size());
    EXPECT_EQ("mail 0", loaded[0].subject);
    EXPECT_EQ("mail 4", loaded[2].subject);
    EXPECT_EQ("mail 17", loaded[15].subject);

    // Written otherwise: what lies past the bound is skipped, told once.
    std::string content;
    for (int i = 0; i < 18; ++i) {
        KeptMail mail = Mail("line " + std::to_string(i));
        mail.body = std::string(1000 * 1000, 'b');
        content += Line("\"id\":\"" + mail.id + "\",\"time\":1,\"subject\":\"" + mail.subject + "\",\"body\":\"" +
                        mail.body + "\",\"files\":[],\"sendType\":0,\"operType\":1");
    }
    Write(content);
    Base::details::CLogCapture log;
    ASSERT_TRUE(file.Load(loaded));
    EXPECT_EQ(16u, loaded.size());
    EXPECT_EQ(1, log.Count("beyond the first"));
}

// A folder or a pipe where the file belongs is not read (a pipe would never
// end) and not replaced.
TEST_F(MailQueueFileTest, WhatIsNoFileIsNeitherReadNorReplaced)
{
    ASSERT_TRUE(QDir().mkdir(Path()));
    CMailQueueFile folder(Path());
    std::vector<KeptMail> loaded;
    QString error;
    EXPECT_FALSE(folder.Load(loaded, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(-1, folder.Save({Mail("Gate")}, &error));
    EXPECT_TRUE(QFileInfo(Path()).isDir());
    ASSERT_TRUE(QDir().rmdir(Path()));

    ASSERT_EQ(0, ::mkfifo(Path().toLocal8Bit().constData(), 0600));
    EXPECT_FALSE(CMailQueueFile(Path()).Load(loaded));
}

// A link where the file belongs is not read, and no write goes through it:
// a save puts a file of its own in the link's place, a save of nothing
// removes the link; what it points at stays as it was.
TEST_F(MailQueueFileTest, NothingIsReadOrWrittenThroughALink)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("other.jsonl");
    const KeptMail sent = Mail("Motion Detection Alarm Start");
    ASSERT_EQ(1, CMailQueueFile(target).Save({sent}));
    ASSERT_EQ(0, ::chmod(target.toLocal8Bit().constData(), 0640));
    const std::string content = localdata_test::ReadFile(target.toStdString());
    const auto unchanged = [&] {
        struct stat info;
        return ::stat(target.toLocal8Bit().constData(), &info) == 0 && (info.st_mode & 0777u) == 0640u &&
               localdata_test::ReadFile(target.toStdString()) == content;
    };

    ASSERT_TRUE(QFile::link(target, Path()));
    CMailQueueFile file(Path());
    std::vector<KeptMail> loaded;
    QString error;
    EXPECT_FALSE(file.Load(loaded, &error));
    EXPECT_EQ("it is a symbolic link", error);
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(1, file.Save({Mail("Video Loss")}));
    EXPECT_TRUE(unchanged());
    EXPECT_FALSE(QFileInfo(Path()).isSymLink());
    ASSERT_TRUE(file.Load(loaded));
    ASSERT_EQ(1u, loaded.size());
    EXPECT_EQ("Video Loss", loaded[0].subject);

    ASSERT_TRUE(QFile::remove(Path()));
    ASSERT_TRUE(QFile::link(target, Path()));
    EXPECT_EQ(0, file.Save({}));
    EXPECT_FALSE(QFileInfo(Path()).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(Path()));
    EXPECT_TRUE(unchanged());
}

// On a volume that refuses the write (full), a save fails, says why and
// leaves the mails kept before as they were, with nothing beside them.
TEST_F(MailQueueFileTest, AWriteTheVolumeRefusesLeavesTheFileAsItWas)
{
    localdata_test::CSmallVolume volume("256k");
    if (!volume.Mounted()) {
        GTEST_SKIP() << "no size-limited folder: mounting a tmpfs needs root";
    }
    const QString path = QString::fromStdString(volume.Path()) + "/MailQueue.jsonl";
    CMailQueueFile file(path);
    const std::vector<KeptMail> earlier{Mail("Motion Detection Alarm Start"), Mail("Video Loss")};
    ASSERT_EQ(2, file.Save(earlier));
    const std::string before = localdata_test::ReadFile(path.toStdString());
    {
        localdata_test::CVolumeFiller filler(volume.Path() + "/filler");
        QString error;
        std::vector<std::string> ids{"left as it was"};
        EXPECT_EQ(-1, file.Save({earlier[0], earlier[1], Mail("Sensor Alarm Start")}, &error, &ids));
        EXPECT_EQ(QString::fromLocal8Bit(std::strerror(ENOSPC)), error);
        EXPECT_EQ(std::vector<std::string>{"left as it was"}, ids);
        EXPECT_EQ(before, localdata_test::ReadFile(path.toStdString()));
        EXPECT_EQ((std::vector<std::string>{"MailQueue.jsonl", "filler"}), localdata_test::List(volume.Path()));
    }
    std::vector<KeptMail> loaded;
    ASSERT_TRUE(file.Load(loaded));
    ASSERT_EQ(2u, loaded.size());
    EXPECT_TRUE(Same(earlier[1], loaded[1]));
}

// One process at a time holds the file; one that died leaves it to the next.
TEST_F(MailQueueFileTest, OneProcessHoldsTheFile)
{
    {
        CMailQueueFile first(Path());
        ASSERT_TRUE(first.Lock());
        QString why;
        EXPECT_FALSE(CMailQueueFile(Path()).Lock(&why));
        EXPECT_EQ("another client holds it", why);
    }
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(process.waitForStarted());
    const qint64 dead = process.processId();
    ASSERT_TRUE(process.waitForFinished());
    // As the dead process would have left it.
    QByteArray content;
    {
        QLockFile model(Path() + ".lock");
        ASSERT_TRUE(model.tryLock(0));
        QFile lock(Path() + ".lock");
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        content = lock.readAll();
    }
    content.replace(0, content.indexOf('\n'), QByteArray::number(dead));
    {
        QFile lock(Path() + ".lock");
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(content);
    }
    EXPECT_TRUE(CMailQueueFile(Path()).Lock());
}

// Whether the call returned within a fixed bound, which never grows with the
// load: a call that waits on a FIFO never returns by itself. `unblock` then
// lets it go, so that the test ends either way.
bool ReturnsWithin(const std::function<void()>& call, const std::function<void()>& unblock)
{
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready)
        return true;
    unblock();
    done.wait();
    return false;
}

// A lock file that is no file (a FIFO, a folder, a link) is refused at once,
// said in the answer, and left as it is: opening a FIFO to read it would
// wait for a writer that never comes.
TEST_F(MailQueueFileTest, ALockFileThatIsNoFileIsRefusedWithoutWaiting)
{
    const QString lock = Path() + ".lock";
    const std::string lockPath = lock.toStdString();
    QTemporaryDir elsewhere;
    const std::string fifoElsewhere = elsewhere.filePath("fifo").toStdString();
    ASSERT_EQ(0, ::mkfifo(fifoElsewhere.c_str(), 0600));
    struct Case
    {
        const char* label;
        std::function<bool()> make;
        const char* kind;
    } const cases[] = {
        {"a FIFO", [&] { return ::mkfifo(lockPath.c_str(), 0600) == 0; }, "is a FIFO"},
        {"a folder", [&] { return QDir().mkdir(lock); }, "is a folder"},
        {"a link to a FIFO", [&] { return ::symlink(fifoElsewhere.c_str(), lockPath.c_str()) == 0; },
         "is a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(c.make());
        CMailQueueFile file(Path());
        bool locked = true;
        QString why;
        const bool returned = ReturnsWithin([&] { locked = file.Lock(&why); },
                                            [&] {
                                                // A writer lets a reader of either FIFO go.
                                                for (const std::string& fifo : {lockPath, fifoElsewhere})
                                                    ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
                                            });
        EXPECT_TRUE(returned) << "the lock waited on " << c.label;
        EXPECT_FALSE(locked);
        EXPECT_TRUE(why.contains(c.kind)) << why.toStdString();
        EXPECT_TRUE(why.contains(lock)) << why.toStdString();
        struct stat info;
        EXPECT_EQ(0, ::lstat(lockPath.c_str(), &info)) << "left as it is";
        ASSERT_EQ(0, QFileInfo(lock).isDir() ? ::rmdir(lockPath.c_str()) : ::unlink(lockPath.c_str()));
    }
    // Gone, the lock is taken.
    CMailQueueFile file(Path());
    EXPECT_TRUE(file.Lock());
}

// A lock file left by a client of another computer (a folder copied or
// restored, or that client's end) is taken once it has not been renewed
// for the stale age, or is dated that far ahead; a fresher one is not: its
// client may still run on a shared folder. Taken, it names this client.
TEST_F(MailQueueFileTest, AStaleLockOfAnotherComputerIsTakenAndAFreshOneIsNot)
{
    const QString lock = Path() + ".lock";
    const std::int64_t stale = CMailQueueFile::kForeignLockStaleSeconds;
    ASSERT_GT(stale, 60);
    const struct
    {
        const char* label;
        std::int64_t age; // seconds since the lock was last renewed
        bool taken;
    } cases[] = {
        {"renewed a minute ago", 60, false},
        {"renewed a minute short of the stale age", stale - 60, false},
        {"renewed a minute beyond the stale age", stale + 60, true},
        {"a day old", 24 * 3600, true},
        {"dated a minute ahead", -60, false},
        {"dated beyond the stale age ahead", -(stale + 60), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        {
            QFile file(lock);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("4242\nOrka6300\nworkstation-elsewhere-7\n");
        }
        const std::int64_t renewed = Base::TimeUtil::Now() - c.age;
        const struct timespec times[2] = {{renewed, 0}, {renewed, 0}};
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, lock.toLocal8Bit().constData(), times, 0));
        CMailQueueFile file(Path());
        QString why;
        EXPECT_EQ(c.taken, file.Lock(&why)) << why.toStdString();
        QFile held(lock);
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = held.readAll().split('\n');
        if (c.taken) {
            EXPECT_EQ(QByteArray::number(QCoreApplication::applicationPid()), lines.value(0));
            EXPECT_EQ(QSysInfo::machineHostName().toUtf8(), lines.value(2));
        } else {
            EXPECT_EQ("workstation-elsewhere-7", lines.value(2));
            EXPECT_TRUE(why.contains("a client on the computer workstation-elsewhere-7 holds it")) << why.toStdString();
        }
    }
}

// A file of many damaged lines is told in one log line with their count and
// the first of them; the sound lines around them are read.
TEST_F(MailQueueFileTest, ManyDamagedLinesAreToldInOneLogLineWithTheirCount)
{
    const KeptMail first = Mail("first");
    const KeptMail last = Mail("last");
    CMailQueueFile file(Path());
    ASSERT_EQ(2, file.Save({first, last}));
    const std::string sound = localdata_test::ReadFile(Path().toStdString());
    const std::size_t cut = sound.find('\n') + 1;
    const int damaged = 200000;
    std::string content = sound.substr(0, cut);
    for (int i = 0; i < damaged; ++i)
        content += i % 2 ? "x\n" : "{\n";
    Write(content + sound.substr(cut));

    Base::details::CLogCapture log;
    ExpectLoaded({first, last});
    EXPECT_EQ(1u, log.Lines().size());
    EXPECT_EQ(1, log.Count("Kept mails skipped in " + Path().toStdString() + ": " + std::to_string(damaged) +
                           " line(s) that are no sound mail, the first at line 2: not JSON ("));
}

// A new mail is added at the end: the bytes before stay as they were, in the
// same file, and it grows by the mail's line alone. A mail done is told by a
// line of its own; the next read leaves it out, and a save writes the file
// anew with what still waits.
TEST_F(MailQueueFileTest, MailsAreAddedAtTheEndAndADoneMailIsToldByALine)
{
    const std::vector<KeptMail> mails{Mail("Motion Detection Alarm Start"), Mail("Video Loss"),
                                      Mail("Sensor Alarm Start")};
    CMailQueueFile file(Path());
    ASSERT_EQ(2, file.Append({mails[0], mails[1]}));
    const std::string before = localdata_test::ReadFile(Path().toStdString());
    struct stat info;
    ASSERT_EQ(0, ::stat(Path().toLocal8Bit().constData(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);
    const ino_t inode = info.st_ino;

    std::vector<std::string> ids;
    ASSERT_EQ(1, file.Append({mails[0], mails[2]}, nullptr, &ids)) << "a mail the file holds is not added again";
    EXPECT_EQ(std::vector<std::string>{mails[2].id}, ids);
    const std::string after = localdata_test::ReadFile(Path().toStdString());
    ASSERT_EQ(0, after.compare(0, before.size(), before)) << "the bytes before are untouched";
    const std::string added = after.substr(before.size());
    EXPECT_EQ(1, std::count(added.begin(), added.end(), '\n'));
    EXPECT_NE(std::string::npos, added.find("Sensor Alarm Start"));
    ASSERT_EQ(0, ::stat(Path().toLocal8Bit().constData(), &info));
    EXPECT_EQ(inode, info.st_ino) << "the same file";

    EXPECT_FALSE(file.OutweighedByDone());
    ASSERT_TRUE(file.MarkDone(mails[0].id));
    EXPECT_TRUE(file.HoldsDone());
    EXPECT_EQ(0, localdata_test::ReadFile(Path().toStdString()).compare(0, after.size(), after));
    ExpectLoaded({mails[1], mails[2]});
    EXPECT_TRUE(file.OutweighedByDone(mails[1].id)) << "two done of three";

    ASSERT_EQ(1, file.Save({mails[2]}));
    EXPECT_FALSE(file.HoldsDone());
    ExpectLoaded({mails[2]});

    // A last line cut short (a stop in the middle of a write) is not joined to the next.
    Write(localdata_test::ReadFile(Path().toStdString()) + "{\"body\":\"cut");
    CMailQueueFile reread(Path());
    std::vector<KeptMail> loaded;
    ASSERT_TRUE(reread.Load(loaded));
    ASSERT_EQ(1, reread.Append({mails[0]}));
    ExpectLoaded({mails[2], mails[0]});
}

// An addition the volume refuses (planned through the file layer) fails,
// says why and leaves the file as it was: no part of the lines stays, not
// even one written before the failure, and nothing lies beside it.
TEST_F(MailQueueFileTest, AnAdditionTheVolumeRefusesLeavesTheFileAsItWas)
{
    KeptMail large = Mail("Sensor Alarm Start");
    // Written in several pieces: the failure meets the second.
    large.body = std::string(200 * 1024, 'b');
    const struct
    {
        const char* label;
        ZUT_Fault fault;
        int error;
    } cases[] = {
        {"full volume", ZUT_FAULT_FULL, ENOSPC},
        {"read-only volume", ZUT_FAULT_READ_ONLY, EROFS},
        {"an I/O error at the second write", ZUT_FAULT_IO_ERROR, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CMailQueueFile file(Path());
        ASSERT_EQ(2, file.Save({Mail("Motion Detection Alarm Start"), Mail("Video Loss")}));
        const std::string before = localdata_test::ReadFile(Path().toStdString());
        ZUT_PlanFault(m_dir.path().toLocal8Bit().constData(), c.fault, 2);
        QString error;
        std::vector<std::string> ids{"left as it was"};
        EXPECT_EQ(-1, file.Append({large}, &error, &ids));
        ZUT_ClearFaults();
        EXPECT_EQ(QString::fromLocal8Bit(std::strerror(c.error)), error);
        EXPECT_EQ(std::vector<std::string>{"left as it was"}, ids);
        EXPECT_FALSE(file.Holds(large.id));
        // Not printed on a failure: it may hold the large line.
        EXPECT_TRUE(before == localdata_test::ReadFile(Path().toStdString()));
        EXPECT_EQ((std::vector<std::string>{"MailQueue.jsonl"}), localdata_test::List(m_dir.path().toStdString()));
        // The next addition goes on from where the file ends.
        ASSERT_EQ(1, file.Append({large}));
        std::vector<KeptMail> loaded;
        ASSERT_TRUE(CMailQueueFile(Path()).Load(loaded));
        EXPECT_EQ(3u, loaded.size());
    }
}

} // namespace
