/*
 * Checks which plugin entries PluginListReader takes from a Plugin.xml and what it reports when
 * the list can't be read. Each test writes a real file into its own temporary folder, reads it
 * back through the fixture and compares the three output lists. The parameterised cases cover
 * single elements inside a well-formed list, where a bad entry must not cost its neighbours. The
 * two plain tests cover damaged, missing and folder paths with their error text, and external
 * entities.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

#include "controller/plugin/PluginListReader.h"

using orka6300::PluginListReader;

namespace {

// One list body and what the reader must make of it. apps and drags run in parallel: drags[i]
// belongs to apps[i], while managers carry no flag.
struct ListCase
{
    const char* name;
    const char* body; // the children of PluginList
    std::vector<std::string> apps;
    std::vector<int> drags;
    std::vector<std::string> managers;
};

// The TEST_F tests share this fixture but have no parameter, so they must not call GetParam.
class PluginListReaderTest : public ::testing::TestWithParam<ListCase>
{
protected:
    // Reuses one file name, so a later call in the same test replaces the earlier content. The
    // QFile closes when it goes out of scope, which puts the bytes on disk before the caller reads
    // the path.
    std::string Write(const std::string& xml)
    {
        const QString path = m_dir.filePath("Plugin.xml");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml.data(), static_cast<qint64>(xml.size()));
        return path.toStdString();
    }

    // Fills the outputs with stale values first, so a reader that appends, or that leaves them
    // untouched on failure, shows up in the comparison.
    bool Read(const std::string& path, std::string* error = nullptr)
    {
        m_apps = {"stale"};
        m_drags = {7};
        m_managers = {"stale"};
        return PluginListReader::Read(path, m_apps, m_drags, m_managers, error);
    }

    QTemporaryDir m_dir;
    std::vector<std::string> m_apps;
    std::vector<int> m_drags;
    std::vector<std::string> m_managers;
};

TEST_P(PluginListReaderTest, SkipsOnlyTheBadElement)
{
    const ListCase& c = GetParam();
    Read(Write(std::string("<?xml version=\"1.0\"?>\n<PluginList>\n") + c.body + "\n</PluginList>\n"));
    EXPECT_EQ(m_apps, c.apps);
    EXPECT_EQ(m_drags, c.drags);
    EXPECT_EQ(m_managers, c.managers);
}

// Two valid entries, one of each kind. Every case built on them expects m1.so and a1.so with drag
// 1 to survive.
const char kGood[] = R"(<Plugin id="m1" type="manager">m1.so</Plugin>
<Plugin id="a1" type="application" drag="1">a1.so</Plugin>)";

// Puts the element under test behind the good ones. The results are kept at namespace scope
// because ListCase stores only a pointer to their text.
std::string With(const char* bad) { return std::string(kGood) + "\n" + bad; }

// The same attributes as a good entry, but type before id: the entry is skipped, so attribute
// order matters.
const std::string kReordered = With(R"(<Plugin type="manager" id="x">x.so</Plugin>)");
const std::string kNoId = With(R"(<Plugin name="x" type="manager">x.so</Plugin>)");
const std::string kBadType = With(R"(<Plugin id="x" type="driver">x.so</Plugin>)");
const std::string kTypeFirstOnly = With(R"(<Plugin id="x">x.so</Plugin>)");
// No text at all, and text of blanks only: both count as no file name.
const std::string kEmpty = With(R"(<Plugin id="x" type="manager"></Plugin><Plugin id="y" type="manager">  </Plugin>)");
const std::string kOtherName = With(R"(<Plug id="x" type="manager">x.so</Plug><!-- x -->)");
// Not a bad entry: the predefined entity is decoded, so "&x.so" joins the managers after m1.so.
const std::string kEntity = With(R"(<Plugin id="x" type="manager">&amp;x.so</Plugin>)");

// In DragFlags a missing drag and "0" give 0, while "" and "yes" give 1. The last entry gives 0
// although it has drag="1", because another attribute stands between type and drag.
// OrderKeptPerKind also shows that blanks and line breaks around a name are trimmed.
INSTANTIATE_TEST_SUITE_P(Elements, PluginListReaderTest,
                         ::testing::Values(ListCase{"Good", kGood, {"a1.so"}, {1}, {"m1.so"}},
                                           ListCase{"Reordered", kReordered.c_str(), {"a1.so"}, {1}, {"m1.so"}},
                                           ListCase{"NoId", kNoId.c_str(), {"a1.so"}, {1}, {"m1.so"}},
                                           ListCase{"BadType", kBadType.c_str(), {"a1.so"}, {1}, {"m1.so"}},
                                           ListCase{"NoType", kTypeFirstOnly.c_str(), {"a1.so"}, {1}, {"m1.so"}},
                                           ListCase{"NoContent", kEmpty.c_str(), {"a1.so"}, {1}, {"m1.so"}},
                                           ListCase{"OtherElement", kOtherName.c_str(), {"a1.so"}, {1}, {"m1.so"}},
                                           ListCase{
                                               "PredefinedEntity", kEntity.c_str(), {"a1.so"}, {1}, {"m1.so", "&x.so"}},
                                           ListCase{"DragFlags",
                                                    R"(<Plugin id="a" type="application">a.so</Plugin>
<Plugin id="b" type="application" drag="0">b.so</Plugin>
<Plugin id="c" type="application" drag="">c.so</Plugin>
<Plugin id="d" type="application" drag="yes">d.so</Plugin>
<Plugin id="e" type="application" other="1" drag="1">e.so</Plugin>)",
                                                    {"a.so", "b.so", "c.so", "d.so", "e.so"},
                                                    {0, 0, 1, 1, 0},
                                                    {}},
                                           ListCase{"OrderKeptPerKind",
                                                    R"(<Plugin id="a" type="application">a.so</Plugin>
<Plugin id="m" type="manager"> m.so
</Plugin><Plugin id="n" type="manager">n.so</Plugin>)",
                                                    {"a.so"},
                                                    {0},
                                                    {"m.so", "n.so"}}),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; });

// A missing list lists nothing and is no error; a list that is there but
// cannot be read lists nothing and names the file, and the line where the
// damage is.
TEST_F(PluginListReaderTest, DamagedListsAreNamedWithTheirLine)
{
    const std::string whole = "<?xml version=\"1.0\"?>\n<PluginList>\n"
                              "  <Plugin id=\"m\" type=\"manager\">m.so</Plugin>\n"
                              "  <Plugin id=\"a\" type=\"application\" drag=\"1\">a.so</Plugin>\n"
                              "</PluginList>\n";
    std::string random(4096, '\0');
    // Computed rather than drawn, so every run writes the same bytes: 13, then 151, and so on.
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = static_cast<char>((i * 7919 + 13) % 251);
    std::string overfull = "<PluginList>\n<Plugin id=\"m\" type=\"manager\"";
    // Each attribute gets its own name, since a repeated one would already make the XML malformed
    // and hide the limit being tested.
    for (int i = 0; i < 100000; ++i)
        overfull += " a" + std::to_string(i) + "=\"\"";
    overfull += ">m.so</Plugin></PluginList>";
    const struct
    {
        const char* name;
        std::string content; // written as Plugin.xml
        const char* reason;  // what the error says after the path, line included
    } cases[] = {
        {"empty", "", ": the file is empty"},
        {"cut in half", whole.substr(0, whole.size() / 2), ", line 3: "},
        {"random bytes", random, ", line 1: "},
        {"other root", "<Plugins><Plugin id=\"m\" type=\"manager\">m.so</Plugin></Plugins>",
         ", line 1: the root element is Plugins, not PluginList"},
        {"too many attributes", overfull, ", line 2: an element with too many attributes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.content);
        std::string error;
        EXPECT_FALSE(Read(path, &error));
        EXPECT_TRUE(m_apps.empty() && m_drags.empty() && m_managers.empty());
        // Compares only the beginning, so the XML parser's own wording after the line number is
        // left open.
        EXPECT_EQ(error.compare(0, path.size() + std::strlen(c.reason), path + c.reason), 0) << error;
        EXPECT_GT(error.size(), path.size() + 10) << error;
    }

    std::string error;
    const std::string folder = m_dir.filePath("Folder.xml").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    EXPECT_FALSE(Read(folder, &error));
    EXPECT_EQ(error, folder + ": a folder, not a file");

    // The folder's message must go first, or it would still be there when the missing list is
    // checked for an empty error.
    error.clear();
    EXPECT_TRUE(Read(m_dir.filePath("missing.xml").toStdString(), &error));
    EXPECT_TRUE(m_apps.empty() && m_drags.empty() && m_managers.empty());
    EXPECT_EQ(error, "");

    // The undamaged text reads well, so the failures above come from the damage and not from the
    // sample.
    EXPECT_TRUE(Read(Write(whole), &error));
    EXPECT_EQ(m_managers, std::vector<std::string>{"m.so"});
}

// An external entity is neither fetched nor expanded into a file name.
TEST_F(PluginListReaderTest, ExternalEntitiesAreNotExpanded)
{
    // The file exists and holds a plausible plugin name, so a parser that did expand the entity
    // would put evil.so among the managers.
    QFile secret(m_dir.filePath("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("evil.so");
    secret.close();
    Read(Write("<?xml version=\"1.0\"?>\n<!DOCTYPE PluginList [<!ENTITY e SYSTEM \"" +
               m_dir.filePath("secret.txt").toStdString() +
               "\">]>\n<PluginList><Plugin id=\"m\" type=\"manager\">&e;</Plugin>"
               "<Plugin id=\"n\" type=\"manager\">n.so</Plugin></PluginList>"));
    // The entry with the entity is dropped, and reading goes on to the one after it.
    EXPECT_EQ(m_managers, std::vector<std::string>{"n.so"});
}

} // namespace
