// The copy thread over real files in a temporary folder: its one report for
// each case, unequal lists, paths the file system refuses, and a stop
// before the first file.

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Base/HandOver.h"
#include "ui/MainWindow/Title/DisplayWnd/CopyFileThread.h"

namespace {

// Runs the copy thread on small files in a temporary folder and checks the single SendSaveFinish
// report of each run: a success flag and the list of sources not copied. SetUp() writes the
// sources, Run() starts a thread, waits for its end and returns the report, and the tests then
// look at the output folder. File lists and a stop are given to the thread before it is started.
class CopyFileThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("out"));
        // Each file holds its own name as content, so a copy shows which source it came from.
        for (const char* name : {"a.jpg", "b.jpg"}) {
            QFile file(m_dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name);
        }
    }
    QString In(const QString& name) const { return m_dir.filePath(name); }
    QString Out(const QString& name) const { return m_dir.filePath("out/" + name); }

    // Runs the thread to its end; the one report it sent. The spy is filled
    // on the copy thread; its end hands the spy over to this one.
    static QList<QVariant> Run(CCopyFileThread& thread)
    {
        QSignalSpy reports(&thread, &CCopyFileThread::SendSaveFinish);
        // The connection must be direct: a queued call would wait for this thread's event loop,
        // which is blocked in wait().
        QObject::connect(
            &thread, &QThread::finished, &thread, [&thread] { Base::HandOver(&thread); }, Qt::DirectConnection);
        thread.start();
        EXPECT_TRUE(thread.wait(30000));
        Base::TakeOver(&thread);
        EXPECT_EQ(reports.size(), 1);
        // An empty list stands for a missing report; callers check for two values before they
        // index it.
        return reports.isEmpty() ? QList<QVariant>() : reports.first();
    }

    QTemporaryDir m_dir;
};

TEST_F(CopyFileThreadTest, ReportsOnceWithTheSourcesNotCopied)
{
    // 304 characters, over the 255 that common file systems allow for one name.
    const QString tooLong = Out(QString(300, QLatin1Char('x')) + ".jpg");
    // Every part is a legal name, but 40 folders of 120 characters make a path of more than 4800,
    // over the 4096 Linux accepts.
    const QString deep = Out(QVector<QString>(40, QString(120, QLatin1Char('d'))).toList().join('/') + "/a.jpg");
    // The cases share one output folder and depend on their order. "two files" forbids
    // overwriting, so it passes only if the unequal lists before it copied nothing, and it creates
    // the a.jpg that the two "destination exists" cases meet.
    const struct
    {
        const char* what;
        QStringList sources, destinations;
        bool overwrite;
        bool result;
        QStringList failed;
    } cases[] = {
        {"empty lists", {}, {}, false, true, {}},
        {"unequal lists", {In("a.jpg"), In("b.jpg")}, {Out("a.jpg")}, true, false, {In("a.jpg"), In("b.jpg")}},
        {"no sources for a destination", {}, {Out("z.jpg")}, true, false, {}},
        {"two files", {In("a.jpg"), In("b.jpg")}, {Out("a.jpg"), Out("b.jpg")}, false, true, {}},
        {"destination exists, no overwrite", {In("b.jpg")}, {Out("a.jpg")}, false, false, {In("b.jpg")}},
        {"destination exists, overwrite", {In("b.jpg")}, {Out("a.jpg")}, true, true, {}},
        {"a missing source",
         {In("gone.jpg"), In("a.jpg")},
         {Out("g.jpg"), Out("a2.jpg")},
         false,
         false,
         {In("gone.jpg")}},
        {"a file name too long", {In("a.jpg"), In("b.jpg")}, {tooLong, Out("b2.jpg")}, false, false, {In("a.jpg")}},
        {"a path longer than any buffer", {In("a.jpg")}, {deep}, false, false, {In("a.jpg")}},
    };
    for (const auto& c : cases) {
        CCopyFileThread thread;
        thread.SetCopyFiles(c.sources, c.destinations, c.overwrite);
        const QList<QVariant> report = Run(thread);
        ASSERT_EQ(report.size(), 2) << c.what;
        EXPECT_EQ(report[0].toBool(), c.result) << c.what;
        EXPECT_EQ(report[1].toStringList(), c.failed) << c.what;
    }
    // Left by the overwrite case: out/a.jpg now holds the content of b.jpg.
    QFile replaced(Out("a.jpg"));
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), QByteArray("b.jpg"));
    // The good file that followed a failed one in the same run was still copied.
    EXPECT_TRUE(QFile::exists(Out("a2.jpg")));
    EXPECT_TRUE(QFile::exists(Out("b2.jpg")));
    EXPECT_FALSE(QFile::exists(Out("z.jpg")));
}

TEST_F(CopyFileThreadTest, StopBeforeTheFirstFileCopiesNothing)
{
    CCopyFileThread thread;
    thread.SetCopyFiles({In("a.jpg"), In("b.jpg")}, {Out("a.jpg"), Out("b.jpg")}, true);
    // Called before start(), so this also shows that starting the thread does not forget the stop.
    thread.OnStopCopyFileThread();
    const QList<QVariant> report = Run(thread);
    ASSERT_EQ(report.size(), 2);
    EXPECT_FALSE(report[0].toBool());
    EXPECT_EQ(report[1].toStringList(), QStringList({In("a.jpg"), In("b.jpg")}));
    EXPECT_TRUE(QDir(m_dir.filePath("out")).entryList(QDir::Files).isEmpty());
}

} // namespace
