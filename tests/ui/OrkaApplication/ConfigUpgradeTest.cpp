/*
 * Runs UpgradeSetupXml on real files in a temporary folder and judges it by what is on disk
 * afterwards, together with its result and error text. Three files take part: the current setup
 * file, a working copy and a benchmark, the last two under "maintain". A table of cases drives one
 * parameterised test for the choosing and merging of values. A second test on the same fixture
 * refuses writes at chosen steps and checks that the current file keeps its bytes. Both put the
 * input files in place first, then call the upgrade and read the files back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/FaultVfs.h"
#include "tests/support/TestFolder.h"
#include "ui/OrkaApplication/ConfigUpgrade.h"

using Orka6300::SetupXmlFiles;

namespace {

// A setup file of that version with (key, value) items; a null value leaves the item's Value empty.
QByteArray Setup(const char* version, std::initializer_list<std::pair<const char*, const char*>> items)
{
    // An item becomes an element named by its key with one Value child, the shape ValueOf searches
    // for. Keys and values go in unescaped, so they must not hold XML special characters.
    QByteArray xml = QByteArray("<?xml version=\"1.0\"?>\n<Setup Version=\"") + version + "\">";
    for (const auto& item : items)
        xml += QByteArray("<") + item.first + "><Value>" + (item.second ? item.second : "") + "</Value></" +
               item.first + ">";
    return xml + "</Setup>\n";
}

// Marks an absent file, which an empty array cannot do: Write would create an empty file from
// that. QByteArray compares it by content, so copies of it match too.
const char kMissing[] = "<missing>";

struct Case
{
    // googletest finds this overload and prints the case's name in its messages instead of the raw
    // bytes of the struct.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

    const char* name;
    QByteArray current, working, benchmark; // kMissing: no such file
    bool result;
    const char* error;
    // Expected afterwards: the current file's Language / Skin / NewItem values and
    // its version (kMissing: no current file), and whether a working copy remains.
    const char* version;
    // Compared with what ValueOf returns, so an item that is not in the file needs its marker for
    // "none", not an empty string. With version kMissing these three are not looked at.
    const char* language;
    const char* skin;
    const char* newItem;
    bool workingLeft;
};

// googletest builds a new fixture for each test, so each starts in an empty folder that
// QTemporaryDir removes at the end.
class ConfigUpgradeFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // QFile does not create folders, so without this the working copy and the benchmark could
        // not be written.
        QDir(m_dir.path()).mkpath("maintain");
        m_files.current = m_dir.filePath("Setup.xml");
        m_files.working = m_dir.filePath("maintain/Setup.xml");
        m_files.benchmark = m_dir.filePath("maintain/Setup.xml.benchmark");
    }

    static void Write(const QString& path, const QByteArray& data)
    {
        // A file already at the path stays: this writes nothing, it does not delete. A test that
        // reuses the folder must remove old files itself.
        if (data == kMissing)
            return;
        QFile f(path);
        // A failed ASSERT leaves just this function; the calling test is marked failed but runs
        // on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    QTemporaryDir m_dir;
    SetupXmlFiles m_files;
};

// Kept apart from ConfigUpgradeFiles so that a plain TEST_F can use the same folder without a
// parameter.
class ConfigUpgradeTest : public ConfigUpgradeFiles, public ::testing::WithParamInterface<Case>
{};

// Searches the text instead of parsing it, so it also answers for damaged files: in kDamaged the
// Language tag is found but no Value follows, which gives the "none" marker.
QString ValueOf(const QByteArray& xml, const char* key)
{
    const QByteArray open = QByteArray("<") + key + ">";
    const int at = xml.indexOf(open);
    if (at < 0)
        return QStringLiteral("<none>");
    const int valueAt = xml.indexOf("<Value>", at);
    if (valueAt < 0)
        return QStringLiteral("<none>");
    // Steps over the opening Value tag, which is seven characters long.
    const int v = valueAt + 7;
    return QString::fromUtf8(xml.mid(v, xml.indexOf("</Value>", v) - v));
}

TEST_P(ConfigUpgradeTest, LeavesTheExpectedFiles)
{
    const Case& c = GetParam();
    Write(m_files.current, c.current);
    Write(m_files.working, c.working);
    Write(m_files.benchmark, c.benchmark);

    QString error;
    EXPECT_EQ(Orka6300::UpgradeSetupXml(m_files, error), c.result);
    // Compared whole, so a case that succeeds must also leave the error empty.
    EXPECT_EQ(error, QString::fromLatin1(c.error));
    EXPECT_EQ(QFile::exists(m_files.working), c.workingLeft);
    QFile f(m_files.current);
    // Both sides are character pointers at first; wrapping one in a QByteArray compares the texts,
    // not the addresses.
    if (QByteArray(c.version) == kMissing) {
        EXPECT_FALSE(f.exists());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    // The quotes around the number keep it from matching part of a longer version. The XML
    // declaration cannot match either, as its attribute is a lower-case "version".
    EXPECT_TRUE(xml.contains(QByteArray("Version=\"") + c.version + "\"")) << xml.constData();
    EXPECT_EQ(ValueOf(xml, "Language"), QString::fromLatin1(c.language)) << xml.constData();
    EXPECT_EQ(ValueOf(xml, "Skin"), QString::fromLatin1(c.skin)) << xml.constData();
    EXPECT_EQ(ValueOf(xml, "NewItem"), QString::fromLatin1(c.newItem)) << xml.constData();
}

// These constants are built at start-up in the order they stand here, and kCases copies them, so
// they must stay above it.
const QByteArray kBench1 = Setup("1.0.0.0", {{"Language", "0"}, {"Skin", "Default"}});
const QByteArray kBench2 = Setup("1.0.0.2", {{"Language", "0"}, {"Skin", "NewSkin"}, {"NewItem", "n"}});
// 7 and "Mine" occur in no benchmark and not in kWorking1, so finding them afterwards proves that
// they came from this file.
const QByteArray kOperator1 = Setup("1.0.0.0", {{"Language", "7"}, {"Skin", "Mine"}, {"Dropped", "d"}});
const QByteArray kWorking1 = Setup("1.0.0.0", {{"Language", "3"}, {"Skin", "FromWorking"}});
// Cut off inside Language: not well-formed XML, though the version can still be found as text.
const QByteArray kDamaged = "<Setup Version=\"1.0.0.0\"><Language>";

const Case kCases[] = {
    {"FirstStartCopiesTheBenchmark", kMissing, kMissing, kBench1, true, "", "1.0.0.0", "0", "Default", "<none>", false},
    {"FirstStartWithoutBenchmarkFails", kMissing, kMissing, kMissing, false,
     "Failed to copy benchmark xml, benchmark xml is not existed.", kMissing, "", "", "", false},
    {"SameVersionChangesNothing", kOperator1, kMissing, kBench1, true, "", "1.0.0.0", "7", "Mine", "<none>", false},
    // The benchmark's structure with the operator's values; new items keep the benchmark's.
    {"NewerBenchmarkKeepsOperatorValues", kOperator1, kMissing, kBench2, true, "", "1.0.0.2", "7", "Mine", "n", false},
    // Working copy values win, but not for the skin (and the other display items).
    {"WorkingCopyMergesIntoCurrent", kOperator1, kWorking1, kBench1, true, "", "1.0.0.0", "3", "Mine", "<none>", false},
    {"WorkingCopyOlderThanCurrentIsDropped", Setup("1.0.0.5", {{"Language", "7"}, {"Skin", "Mine"}}), kWorking1,
     kBench1, true, "", "1.0.0.5", "7", "Mine", "<none>", false},
    // Restored, then upgraded to the newer benchmark in the same run.
    {"WorkingCopyRestoresMissingCurrent", kMissing, kWorking1, kBench2, true, "", "1.0.0.2", "3", "FromWorking", "n",
     false},
    {"DamagedWorkingCopyIsDropped", kOperator1, kDamaged, kBench1, true, "", "1.0.0.0", "7", "Mine", "<none>", false},
    {"DamagedCurrentIsKept", kDamaged, kMissing, kBench2, true, "", "1.0.0.0", "<none>", "<none>", "<none>", false},
    {"DamagedBenchmarkChangesNothing", kOperator1, kMissing, kDamaged, true, "", "1.0.0.0", "7", "Mine", "<none>",
     false},
};

// The names become part of the test names, so they must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, ConfigUpgradeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Gives kMissing for a file that cannot be opened, so one comparison with the row's input covers
// both "unchanged" and "still absent".
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(kMissing);
}

// An upgrade (or a first start) on a volume that refuses one of its writes:
// the live profile stays byte for byte (or absent), never replaced by the
// benchmark's values, and the error names the file, the cause and what to do.
TEST_F(ConfigUpgradeFiles, ARefusingVolumeKeepsTheLiveProfileWhole)
{
    struct Refusal
    {
        const char* label;
        QByteArray current;
        ZUT_Fault fault;
        // With the I/O error, 2 lets the merge fail and 3 the replacement of the current file.
        unsigned long long value;
        // May be true although a write failed: the refusal is then told through the error text and
        // writeFailed alone.
        bool result;
        const char* named; // the file the error names
        const char* cause;
        bool workingLeft;
    } const cases[] = {
        {"upgrade, full", kOperator1, ZUT_FAULT_FULL, 0, true, "maintain/Setup.xml",
         "The volume holding it is full (0 bytes free). Free space on it, then start the program again.", false},
        {"upgrade, read-only", kOperator1, ZUT_FAULT_READ_ONLY, 0, true, "maintain/Setup.xml",
         "Its folder is on a read-only volume. Make the folder writable, then start the program again.", false},
        // The working copy is the plain benchmark until the operator's values are merged in.
        {"upgrade, the merge refused", kOperator1, ZUT_FAULT_IO_ERROR, 2, true, "maintain/Setup.xml",
         "The disk failed to write it (an I/O error). Check the disk and its connection, then start the program again.",
         false},
        {"upgrade, the replacement refused", kOperator1, ZUT_FAULT_IO_ERROR, 3, false, "Setup.xml",
         "The disk failed to write it (an I/O error). Check the disk and its connection, then start the program again.",
         true},
        {"first start, full", kMissing, ZUT_FAULT_FULL, 0, false, "Setup.xml",
         "The volume holding it is full (0 bytes free).", false},
    };
    for (const Refusal& c : cases) {
        // The rows share one folder and Write skips kMissing, so files of the row before must go
        // first.
        QFile::remove(m_files.current);
        QFile::remove(m_files.working);
        Write(m_files.current, c.current);
        Write(m_files.benchmark, kBench2);
        QString error;
        bool writeFailed = false;
        bool result = false;
        {
            // Lives for the call alone; the checks below and the next row's writes run after it
            // has gone.
            testsupport::CRefusingVolume volume(m_dir.path().toStdString(), c.fault, c.value);
            result = Orka6300::UpgradeSetupXml(m_files, error, &writeFailed);
        }
        EXPECT_EQ(result, c.result) << c.label;
        EXPECT_TRUE(writeFailed) << c.label;
        EXPECT_TRUE(error.startsWith("The client configuration could not be written: " + m_dir.filePath(c.named)))
            << c.label << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(c.cause)) << c.label << ": " << error.toStdString();
        EXPECT_EQ(Bytes(m_files.current), c.current) << c.label;
        EXPECT_EQ(QFile::exists(m_files.working), c.workingLeft) << c.label;
        // Looks in both folders, since a refused write must not leave a partial file beside its
        // target.
        const QStringList left =
            QDir(m_dir.path()).entryList(QDir::Files) + QDir(m_dir.filePath("maintain")).entryList(QDir::Files);
        EXPECT_TRUE(left.filter(".part").isEmpty()) << c.label;
    }

    // On a real full volume.
    localdata_test::CSmallVolume volume("1m");
    // The rows above have already run, and a failure among them still counts despite the skip.
    if (!volume.Mounted()) {
        GTEST_SKIP() << "not tried on a real full volume: " << volume.Why();
    }
    const QString folder = QString::fromStdString(volume.Path());
    ASSERT_TRUE(QDir(folder).mkpath("maintain"));
    SetupXmlFiles files{folder + "/Setup.xml", folder + "/maintain/Setup.xml",
                        folder + "/maintain/Setup.xml.benchmark"};
    Write(files.current, kOperator1);
    Write(files.benchmark, kBench2);
    QString error;
    bool writeFailed = false;
    {
        // Started after both input files are written, as they need room themselves, and gone
        // before the results are read.
        localdata_test::CVolumeFiller filler(volume.Path() + "/filler");
        EXPECT_TRUE(Orka6300::UpgradeSetupXml(files, error, &writeFailed));
    }
    EXPECT_TRUE(writeFailed);
    EXPECT_TRUE(error.contains("The volume holding it is full")) << error.toStdString();
    EXPECT_EQ(Bytes(files.current), kOperator1);
    EXPECT_FALSE(QFile::exists(files.working));
}

} // namespace
