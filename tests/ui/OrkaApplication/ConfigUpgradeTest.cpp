#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ui/OrkaApplication/ConfigUpgrade.h"

using Orka6300::SetupXmlFiles;

namespace {

// A setup file of that version with (key, value) items; a null value leaves the item's Value empty.
QByteArray Setup(const char* version, std::initializer_list<std::pair<const char*, const char*>> items)
{
    QByteArray xml = QByteArray("<?xml version=\"1.0\"?>\n<Setup Version=\"") + version + "\">";
    for (const auto& item : items)
        xml += QByteArray("<") + item.first + "><Value>" + (item.second ? item.second : "") + "</Value></" +
               item.first + ">";
    return xml + "</Setup>\n";
}

const char kMissing[] = "<missing>";

struct Case
{
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

    const char* name;
    QByteArray current, working, benchmark; // kMissing: no such file
    bool result;
    const char* error;
    // Expected afterwards: the current file's Language / Skin / NewItem values and
    // its version (kMissing: no current file), and whether a working copy remains.
    const char* version;
    const char* language;
    const char* skin;
    const char* newItem;
    bool workingLeft;
};

class ConfigUpgradeTest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath("maintain");
        m_files.current = m_dir.filePath("Setup.xml");
        m_files.working = m_dir.filePath("maintain/Setup.xml");
        m_files.benchmark = m_dir.filePath("maintain/Setup.xml.benchmark");
    }

    static void Write(const QString& path, const QByteArray& data)
    {
        if (data == kMissing)
            return;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    QTemporaryDir m_dir;
    SetupXmlFiles m_files;
};

QString ValueOf(const QByteArray& xml, const char* key)
{
    const QByteArray open = QByteArray("<") + key + ">";
    const int at = xml.indexOf(open);
    if (at < 0)
        return QStringLiteral("<none>");
    const int valueAt = xml.indexOf("<Value>", at);
    if (valueAt < 0)
        return QStringLiteral("<none>");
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
    EXPECT_EQ(error, QString::fromLatin1(c.error));
    EXPECT_EQ(QFile::exists(m_files.working), c.workingLeft);
    QFile f(m_files.current);
    if (QByteArray(c.version) == kMissing) {
        EXPECT_FALSE(f.exists());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    EXPECT_TRUE(xml.contains(QByteArray("Version=\"") + c.version + "\"")) << xml.constData();
    EXPECT_EQ(ValueOf(xml, "Language"), QString::fromLatin1(c.language)) << xml.constData();
    EXPECT_EQ(ValueOf(xml, "Skin"), QString::fromLatin1(c.skin)) << xml.constData();
    EXPECT_EQ(ValueOf(xml, "NewItem"), QString::fromLatin1(c.newItem)) << xml.constData();
}

const QByteArray kBench1 = Setup("1.0.0.0", {{"Language", "0"}, {"Skin", "Default"}});
const QByteArray kBench2 = Setup("1.0.0.2", {{"Language", "0"}, {"Skin", "NewSkin"}, {"NewItem", "n"}});
const QByteArray kOperator1 = Setup("1.0.0.0", {{"Language", "7"}, {"Skin", "Mine"}, {"Dropped", "d"}});
const QByteArray kWorking1 = Setup("1.0.0.0", {{"Language", "3"}, {"Skin", "FromWorking"}});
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

INSTANTIATE_TEST_SUITE_P(Files, ConfigUpgradeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
