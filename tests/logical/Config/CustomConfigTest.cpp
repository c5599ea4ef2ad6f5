// The customisation file and the toolkit's XML store under it.

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "OrkaGUIToolkit/Core/GenericDS.h"
#include "logical/Config/CustomConfig.h"

using OrkaGUIToolkit::CGenericDS;

namespace {

// GoogleTest builds a new fixture for each test, so each has an empty folder of its own and file
// names may repeat between tests.
class XmlFileTest : public ::testing::Test
{
protected:
    // Returns the full path of the new file. The QFile is closed as it goes out of scope, so the
    // content is flushed before the caller loads it. The check is an EXPECT because ASSERT cannot
    // be used in a function that returns a value.
    QString Write(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(XmlFileTest, ItemsAreDecodedAndFoundByTheirKey)
{
    // Element names are plain while values are Base64, so 1,2,3,4 stands in the file as
    // MSwyLDMsNA==. The file also holds a comment, a name differing only in case, a repeated name
    // and an unknown one, none of which may disturb the lookup of appkey.
    const QString path = Write("Config.xml", "<?xml version=\"1.0\"?>\n<custom>\n"
                                             "  <appname>" +
                                                 QByteArray("Orka Client").toBase64() +
                                                 "</appname>\n"
                                                 "  <!-- a comment is no item -->\n"
                                                 "  <appkey>" +
                                                 QByteArray("1,2,3,4").toBase64() +
                                                 "</appkey>\n"
                                                 "  <AppKey>" +
                                                 QByteArray("upper").toBase64() +
                                                 "</AppKey>\n"
                                                 "  <appkey>" +
                                                 QByteArray("second").toBase64() +
                                                 "</appkey>\n"
                                                 "  <unknown>" +
                                                 QByteArray("x").toBase64() +
                                                 "</unknown>\n"
                                                 "</custom>\n");
    CCustomConfigManager manager;
    ASSERT_TRUE(manager.Load(path));
    const orka6300::CustomConfig* key = manager.GetItem(CustomAppKey);
    ASSERT_NE(nullptr, key);
    EXPECT_EQ(QString("appkey"), key->GetName());
    EXPECT_EQ(QByteArray("1,2,3,4"), key->GetValue()); // the first of two, case-sensitive
    // CustomAppKey has the number 19, so both calls must give the very same item.
    EXPECT_EQ(key, manager.GetItem(19));
    ASSERT_NE(nullptr, manager.GetItem(CustomAppName));
    EXPECT_EQ(QByteArray("Orka Client"), manager.GetItem(CustomAppName)->GetValue());
    // A valid key with no element in the file gives null, just as the out-of-range keys 20 and -1
    // do below.
    EXPECT_EQ(nullptr, manager.GetItem(CustomMaxUsers));
    EXPECT_EQ(nullptr, manager.GetItem(20));
    EXPECT_EQ(nullptr, manager.GetItem(-1));

    // Each load appends.
    ASSERT_TRUE(manager.Load(path));
    // The second load adds another set of items behind the first. The search stops at the first
    // match, so the answer is unchanged.
    EXPECT_EQ(QByteArray("1,2,3,4"), manager.GetItem(CustomAppKey)->GetValue());
}

TEST_F(XmlFileTest, MissingOrBrokenFileLeavesTheStoreEmpty)
{
    CCustomConfigManager manager;
    EXPECT_FALSE(manager.Load(m_dir.filePath("absent.xml")));
    // The appkey element is never closed, so the parse fails only after a value has already been
    // read. The loop below checks that nothing of it was kept.
    EXPECT_FALSE(manager.Load(Write("broken.xml", "<custom><appkey>MTIz</custom>")));
    EXPECT_FALSE(manager.Load(QString()));
    // One manager takes all three failures, so an item left behind by any of them would show here
    // under its key, 0 to 19.
    for (int key = 0; key < 20; ++key)
        EXPECT_EQ(nullptr, manager.GetItem(key)) << key;
}

TEST(CustomConfigKeyTest, Names)
{
    EXPECT_EQ(QString("logochnetu"), GetCustomConfigKeyName(CustomLogoChNetu));
    // The spelling is pinned letter for letter. The names serve to match elements in the file, as
    // appkey does in the first test, so a corrected spelling would no longer find existing
    // entries.
    EXPECT_EQ(QString("maxmemry"), GetCustomConfigKeyName(CustomMaxMemry));
    EXPECT_EQ(QString("appkey"), GetCustomConfigKeyName(CustomAppKey));
    EXPECT_TRUE(GetCustomConfigKeyName(20).isEmpty());
    // Two calls must give the same pointer: callers share one manager.
    EXPECT_EQ(GetCustomConfigManager(), GetCustomConfigManager());
}

TEST_F(XmlFileTest, GenericDSReadsChangesAndSaves)
{
    const QString path = Write("Setup.xml", "<?xml version=\"1.0\"?>\n<Config Version=\"2.1.0\">\n"
                                            "  <Language><Value>3</Value></Language>\n"
                                            "  <?pi ignored?>\n"
                                            "  <Skin><Value/></Skin>\n"
                                            "  <Layout><Value>Grid &amp; more</Value></Layout>\n"
                                            "</Config>\n");
    CGenericDS ds;
    ASSERT_TRUE(ds.LoadXML(path));
    CGenericDS::Node root = ds.GetRoot();
    EXPECT_EQ(QString("Config"), ds.GetName(root));
    EXPECT_EQ(QString("2.1.0"), ds.GetAttribute(root, "Version"));
    QString missing;
    EXPECT_FALSE(ds.GetAttribute(root, "Other", missing));
    // Only Language, Skin and Layout count. The whitespace between them and the processing
    // instruction are skipped, which makes Skin index 1 and puts index 3 one past the end.
    ASSERT_EQ(3, ds.GetChildCount(root));
    EXPECT_EQ(QString("Skin"), ds.GetName(ds.GetChild(root, 1)));
    EXPECT_EQ(nullptr, ds.GetChild(root, 3));
    EXPECT_EQ(nullptr, ds.GetChild(root, "Nothing"));

    QString value;
    EXPECT_TRUE(ds.GetValue(ds.GetChild(ds.GetChild(root, "Language"), "Value"), value));
    EXPECT_EQ(QString("3"), value);
    // An element without text is reported as having no value, unlike Language above, which yields
    // 3.
    EXPECT_FALSE(ds.GetValue(ds.GetChild(ds.GetChild(root, "Skin"), "Value"), value));
    EXPECT_EQ(QString("Grid & more"), ds.GetValue(ds.GetChild(ds.GetChild(root, "Layout"), "Value")));

    // This gives text to an element that had none. The characters <, > and & have to be escaped on
    // saving, or the file would not load again as the same value.
    ASSERT_TRUE(ds.SetValue(ds.GetChild(ds.GetChild(root, "Skin"), "Value"), "Grey <Red> & \"Blue\""));
    const QString saved = m_dir.filePath("saved.xml");
    ASSERT_TRUE(ds.SaveXML(saved));

    // A second store reads the file, so the checks see what was written and not what ds still
    // holds in memory. The attribute and child count show that the untouched parts were saved too.
    CGenericDS again;
    ASSERT_TRUE(again.LoadXML(saved));
    EXPECT_EQ(QString("Grey <Red> & \"Blue\""),
              again.GetValue(again.GetChild(again.GetChild(again.GetRoot(), "Skin"), "Value")));
    EXPECT_EQ(QString("2.1.0"), again.GetAttribute(again.GetRoot(), "Version"));
    EXPECT_EQ(3, again.GetChildCount(again.GetRoot()));

    // Null handles answer empty.
    EXPECT_EQ(0, ds.GetChildCount(nullptr));
    // GetChild answers null for a child that is not there, so the nested calls used above can pass
    // null on. Setting a value on it is refused rather than ignored.
    EXPECT_FALSE(ds.SetValue(nullptr, "x"));
    EXPECT_TRUE(ds.GetName(nullptr).isEmpty());
}

TEST_F(XmlFileTest, GenericDSNeverExpandsExternalEntities)
{
    // The file really exists and can be read, so its text staying out of the results is due to the
    // parser and not to a missing target.
    const QString secret = Write("secret.txt", "TOP-SECRET");
    const QString path = Write("evil.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" +
                                               secret.toUtf8() + "\">]>\n<r><appkey>&x;</appkey></r>\n");
    CGenericDS ds;
    // The load itself must succeed: an external entity does not make the document invalid, it is
    // just left unexpanded.
    ASSERT_TRUE(ds.LoadXML(path));
    EXPECT_FALSE(ds.GetValue(ds.GetChild(ds.GetRoot(), 0)).contains("TOP-SECRET"));
    const QString saved = m_dir.filePath("evil-saved.xml");
    // The saved copy is checked as well, since the entity could also be expanded while the
    // document is written out.
    ASSERT_TRUE(ds.SaveXML(saved));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("TOP-SECRET"));
}

} // namespace
