// The toolkit's widget-free helpers: singletons, texts and addresses, the XML
// store's writing side, files and plug-ins.

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QThread>

#include <gtest/gtest.h>

#include "Base/FileUtil.h"
#include "OrkaGUIToolkit/Core/FileUtil.h"
#include "OrkaGUIToolkit/Core/GenericDS.h"
#include "tests/support/TestFolder.h"
#include "zut/zut.h"
#include "OrkaGUIToolkit/Core/Singleton.h"
#include "OrkaGUIToolkit/Core/TextUtil.h"
#include "OrkaGUIToolkit/Core/UserDataInterface.h"

using namespace OrkaGUIToolkit;

namespace {

// Every test drives the toolkit's functions and classes directly and compares what they return or
// leave on disk. CMonitor, CPlain and CManager keep static state that outlives a test, so each
// serves one test only, which counts on finding it untouched. The codec test changes a default
// shared by the whole process and hands it back to the locale's codec at its end. The XML tests
// save with one CGenericDS and load with another, so the checks read the file and not what the
// writer still holds in memory.
class CMonitor : public QObject, public CObjectSingleton<CMonitor>
{
public:
    explicit CMonitor(QObject* parent) : QObject(parent) {}
};

// Has no constructor that takes a parent, unlike CMonitor, so CreateInstance(&owner) has to attach
// the parent in another way; the parent() check below covers that.
class CPlain : public QObject, public CObjectSingleton<CPlain>
{};

TEST(ObjectSingleton, LivesFromCreateToDeleteOrItsParent)
{
    // Instance() only looks up: it stays null until CreateInstance has run.
    EXPECT_EQ(CMonitor::Instance(), nullptr);
    QObject app;
    CMonitor* first = CMonitor::CreateInstance(&app);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), &app);
    EXPECT_EQ(CMonitor::Instance(), first);
    // Start-up creates it a second time without a parent: the first stays.
    EXPECT_EQ(CMonitor::CreateInstance(), first);
    EXPECT_EQ(first->parent(), &app);

    // A QPointer turns null when its QObject is destroyed, so this tells a real deletion from a
    // mere reset of the stored pointer.
    QPointer<CMonitor> watch(first);
    CMonitor::DeleteInstance();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(CMonitor::Instance(), nullptr);
    CMonitor::DeleteInstance(); // nothing left to delete

    {
        QObject parent;
        // The parent alone ends this instance: its destructor deletes the child at the closing
        // brace, with no call to DeleteInstance.
        CMonitor::CreateInstance(&parent);
    }
    EXPECT_EQ(CMonitor::Instance(), nullptr) << "a parent's deletion must not leave a dangling instance";

    QObject owner;
    CPlain* plain = CPlain::CreateInstance(&owner);
    EXPECT_EQ(plain->parent(), &owner);
    // Deleting the child first takes it off the owner's list of children, so the owner's
    // destructor does not delete it again.
    CPlain::DeleteInstance();
}

class CManager : public CUiSingleton<CManager>
{
public:
    // The counter is atomic because a faulty singleton could run this constructor in several
    // threads at once.
    CManager() { ++made; }
    static std::atomic<int> made;
};
std::atomic<int> CManager::made{0};

TEST(UiSingleton, OneInstanceFromEveryThread)
{
    // One slot per thread, read only after all the threads have been waited for.
    std::atomic<CManager*> seen[8];
    QList<QThread*> threads;
    for (int i = 0; i < 8; ++i)
        threads << QThread::create([&seen, i]() { seen[i] = CManager::Instance(); });
    // Started only once all eight exist, so that their first calls to Instance() come close
    // together and compete for the creation.
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        // A QThread must have finished before it is deleted, and the lambdas write to the local
        // array, which has to outlive them.
        t->wait();
        delete t;
    }
    for (auto& s : seen)
        EXPECT_EQ(s.load(), CManager::Instance());
    // Equal pointers alone would not show a second object that was built and then dropped; the
    // count does.
    EXPECT_EQ(CManager::made.load(), 1);
}

TEST(Texts, CodecsAndTheDefaultOne)
{
    // Set explicitly, so the expected texts do not depend on the locale of the machine.
    InitGuiTextCodec(QTextCodec::codecForName("UTF-8"));
    // The two bytes c3 a9 are one letter in UTF-8: seven bytes in, six characters out.
    EXPECT_EQ(ConvertToUnicode("Kam\xc3\xa9ra"), QString::fromUtf8("Kam\xc3\xa9ra"));
    EXPECT_EQ(ConvertFromUnicode(QString::fromUtf8("Kam\xc3\xa9ra")), QByteArray("Kam\xc3\xa9ra"));
    EXPECT_EQ(ConvertToUnicode(static_cast<const char*>(nullptr)), QString());
    // A 32-byte name field: zero-filled, read up to its first NUL.
    EXPECT_EQ(ConvertToUnicode(QByteArray("Gate\0\0junk", 10)), "Gate");

    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    // Qt can be built without this codec; the test then stops here instead of passing null on.
    ASSERT_NE(gbk, nullptr);
    const QString name = QString::fromUtf8("\xe5\xa4\xa7\xe9\x97\xa8"); // two CJK characters
    const QByteArray bytes = ConvertFromUnicode(name, gbk);
    // GBK takes two bytes for each of these characters; UTF-8 would have given six.
    EXPECT_EQ(bytes.size(), 4);
    EXPECT_EQ(ConvertToUnicode(bytes.constData(), gbk), name);
    EXPECT_NE(ConvertToUnicode(bytes.constData()), name) << "without a codec the default one applies, not GBK";

    // The same call now follows the new default: the single byte e9 is a whole character, which it
    // could not be in UTF-8.
    InitGuiTextCodec(QTextCodec::codecForName("ISO-8859-1"));
    EXPECT_EQ(ConvertToUnicode("\xe9"), QString(QChar(0xe9)));
    // Null brings back the locale's codec. It comes last, so later tests do not inherit
    // ISO-8859-1.
    InitGuiTextCodec(nullptr);
    EXPECT_EQ(GetGuiTextCodec(), QTextCodec::codecForLocale());
}

TEST(Texts, AddressesAndSymbols)
{
    // One text and the answers of the four functions; full repeats the text unchanged where it is
    // no IPv4 address.
    struct Row
    {
        const char* text;
        bool ip4;
        bool ip6;
        bool mask;
        const char* full;
    };
    const Row rows[] = {
        {"192.168.1.5", true, false, false, "192.168.001.005"},
        {"0.0.0.0", true, false, true, "000.000.000.000"},
        {"255.255.255.0", true, false, true, "255.255.255.000"},
        {"255.255.0.255", true, false, false, "255.255.000.255"},
        {"255.255.255.255", true, false, true, "255.255.255.255"},
        {"256.1.1.1", false, false, false, "256.1.1.1"},
        {"1.2.3", false, false, false, "1.2.3"},
        {"1.2.3.4.5", false, false, false, "1.2.3.4.5"},
        {"1.2..4", false, false, false, "1.2..4"},
        {" 1.2.3.4", false, false, false, " 1.2.3.4"},
        {"1.2.3.+4", false, false, false, "1.2.3.+4"},
        {"0001.2.3.4", false, false, false, "0001.2.3.4"},
        {"fe80::1", false, true, false, "fe80::1"},
        {"::ffff:1.2.3.4", false, true, false, "::ffff:1.2.3.4"},
        {"fe80::1%eth0", false, false, false, "fe80::1%eth0"},
        {"camera.local", false, false, false, "camera.local"},
        {"", false, false, false, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ParseIp4(row.text), row.ip4) << row.text;
        EXPECT_EQ(ParseIpv6(row.text), row.ip6) << row.text;
        EXPECT_EQ(IsNetMask(row.text), row.mask) << row.text;
        EXPECT_EQ(IPToFullString(row.text), row.full) << row.text;
    }
    EXPECT_LT(IPToFullString("10.0.0.9"), IPToFullString("10.0.0.10"));

    // The two checks refuse different characters: the apostrophe fails here but passes V2, which
    // refuses both slashes.
    EXPECT_TRUE(IsInputValid("O'Neil") == false);
    EXPECT_TRUE(IsInputValid("plain name"));
    EXPECT_FALSE(IsInputValidV2("a/b"));
    EXPECT_FALSE(IsInputValidV2("a\\b"));
    EXPECT_TRUE(IsInputValidV2("a'b"));
}

// Cut in the middle, three quarters of the room to the end; each code unit one unit wide.
TEST(Texts, ElidingKeepsTheEnd)
{
    // Stands in for font metrics, so widths are plain counts and the results are the same on every
    // machine.
    const auto units = [](const QString& text) { return static_cast<int>(text.size()); };
    const QString name = QStringLiteral("Recorder-8CH_Camera 01");
    const QString dots = QString(QChar(0x2026));
    // The name has 22 units. At width 16 the dots take one and leave 15: three quarters, rounded
    // down, give the end 11 units and the start 4. At width 10, nine remain: 6 and 3. At width 1
    // only the dots fit.
    const struct
    {
        int width;
        QString shown;
    } cases[] = {
        {22, name}, {40, name},     {16, "Reco" + dots + "H_Camera 01"}, {10, "Rec" + dots + "era 01"},
        {1, dots},  {0, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ElideKeepingEnd(name, c.width, units), c.shown) << c.width;
    EXPECT_EQ(ElideKeepingEnd(QString(), 0, units), QString());

    // A character of two code units is kept whole or left out, at every width.
    const QString door = QString::fromUtf8("\xf0\x9f\x9a\xaa");
    // At width 16 the first text, 17 units long, would have an end of 11 units starting at index
    // 6, the second half of the door's pair. The other text puts two pairs in a row where the end
    // begins.
    for (const QString& text : {"Gate " + door + " Camera 01", "Camera 01 " + door + door + " Gate"}) {
        for (int width = 0; width <= text.size(); ++width) {
            const QString shown = ElideKeepingEnd(text, width, units);
            // Less than the width is allowed, since leaving out a split pair leaves a unit unused.
            EXPECT_LE(shown.size(), width) << width;
            const int cut = shown.indexOf(dots);
            // Without dots nothing was cut, so the result must be the whole text or nothing at
            // all.
            if (cut < 0) {
                EXPECT_TRUE(shown == text || shown.isEmpty()) << width;
                continue;
            }
            // What stands before the dots must be a true beginning of the text and what follows
            // them a true end.
            EXPECT_TRUE(text.startsWith(shown.left(cut)) && text.endsWith(shown.mid(cut + 1))) << width;
            for (int i = 0; i < shown.size(); ++i) {
                const bool lone =
                    (shown.at(i).isHighSurrogate() && !(i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate())) ||
                    (shown.at(i).isLowSurrogate() && !(i > 0 && shown.at(i - 1).isHighSurrogate()));
                EXPECT_FALSE(lone) << width << " at " << i;
            }
        }
    }
}

// A name that shows as "admin" is no other name than "admin": every letter
// that shows as nothing is refused, at the end of a name and inside it.
TEST(Texts, UserNamesWithInvisibleLettersAreRefused)
{
    const uint invisible[] = {
        0x00AD, 0x034F,  0x061C,  0x115F,  0x1160,  0x17B4,  0x17B5,  0x180B,  0x180E,  0x180F,  0x200B,  0x200F,
        0x202A, 0x202E,  0x2060,  0x2065,  0x206F,  0x2800,  0x3164,  0xFE00,  0xFE0F,  0xFEFF,  0xFFA0,  0xFFF0,
        0xFFF8, 0x1BCA0, 0x1BCA3, 0x1D173, 0x1D17A, 0xE0000, 0xE0001, 0xE007F, 0xE0100, 0xE01EF, 0xE0FFF,
    };
    // fromUcs4 would take a leading U+FEFF for a byte order mark.
    const auto letterOf = [](uint code) { return code > 0xFFFF ? QString::fromUcs4(&code, 1) : QString(QChar(code)); };
    // Each code is tried behind the name and after its second letter, so a check of the last
    // character alone would fail.
    for (uint code : invisible) {
        const QString letter = letterOf(code);
        for (const QString& name : {QStringLiteral("admin") + letter, QStringLiteral("ad") + letter + "min"})
            EXPECT_EQ(CheckUserName(name), UserNameProblem::InvisibleMark) << std::hex << code;
    }
    // Letters beside them that show.
    const uint visible[] = {0x00AC, 0x115E, 0x1161, 0x2801, 0x3165, 0xFFA1, 0xE1000, 0xAC00};
    // These hold the refused ranges to their edges: 0x115F and 0x1160 are refused above, while
    // 0x115E and 0x1161 pass here.
    for (uint code : visible)
        EXPECT_EQ(CheckUserName(QStringLiteral("admin") + letterOf(code)), UserNameProblem::None) << std::hex << code;
}

// A save the volume refuses (a full one, a read-only one; planned in the
// file layer, and a real full tmpfs where one can be mounted) keeps the
// earlier file whole and leaves no part.
TEST(GenericDS, SaveTheVolumeRefusesKeepsTheEarlierFile)
{
    auto save = [](const QString& path, const QString& value) {
        CGenericDS ds;
        ds.SetAttribute(ds.CreateDocument("Config"), "Value", value);
        return ds.SaveXML(path);
    };
    // A file that fails to load yields a text that can never equal "earlier", so a lost or damaged
    // file fails the comparison too.
    auto kept = [](const QString& path) {
        CGenericDS ds;
        return ds.LoadXML(path) ? ds.GetAttribute(ds.GetRoot(), "Value") : QString("<unreadable>");
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("Setup.xml");
    ASSERT_TRUE(save(path, "earlier"));
    for (ZUT_Fault fault : {ZUT_FAULT_FULL, ZUT_FAULT_READ_ONLY}) {
        ZUT_PlanFault(dir.path().toUtf8().constData(), fault, 0);
        EXPECT_FALSE(save(path, QString(100000, QLatin1Char('x')))) << fault;
        // Cleared before reading back, so that the check itself and the next round's start are not
        // hit by the planned fault.
        ZUT_ClearFaults();
        EXPECT_EQ(kept(path), "earlier") << fault;
        EXPECT_FALSE(QFile::exists(path + ".part")) << fault;
    }
    localdata_test::CSmallVolume volume("1m");
    // GTEST_SKIP leaves the test at once; the planned faults above have been checked by then.
    if (!volume.Mounted()) {
        GTEST_SKIP() << "not tried on a real full volume: " << volume.Why();
    }
    const QString real = QString::fromStdString(volume.Path()) + "/Setup.xml";
    ASSERT_TRUE(save(real, "earlier"));
    {
        // Declared inside the block so that it exists while the save is tried.
        localdata_test::CVolumeFiller filler(volume.Path() + "/filler");
        EXPECT_FALSE(save(real, QString(100000, QLatin1Char('x'))));
    }
    EXPECT_EQ(kept(real), "earlier");
    EXPECT_FALSE(QFile::exists(real + ".part"));
}

TEST(GenericDS, NewDocumentWithElementsAndAttributesReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ClientRestore.xml");
    {
        CGenericDS ds;
        CGenericDS::Node root = ds.CreateDocument("ClientRestoreConfig");
        ASSERT_NE(root, nullptr);
        CGenericDS::Node views = ds.AddChild(root, "Views");
        EXPECT_TRUE(ds.SetAttribute(views, "Screen", "0"));
        EXPECT_TRUE(ds.SetAttribute(views, "Screen", "1")); // replaced, not doubled
        CGenericDS::Node view = ds.AddChild(views, "View");
        // Holds characters that XML must escape in an attribute; the same text is expected from
        // the loaded file below.
        EXPECT_TRUE(ds.SetAttribute(view, "FrameID", "A&B <\"x\">"));
        EXPECT_TRUE(ds.SetAttribute(view, "PluginPID", QString::fromUtf8("\xe5\xa4\xa7")));
        ds.AddChild(views, "View");
        // A name with a blank is no XML name. This and the next three calls are refused by their
        // return value, and the document can still be saved.
        EXPECT_EQ(ds.AddChild(root, "bad name"), nullptr);
        EXPECT_EQ(ds.AddChild(nullptr, "View"), nullptr);
        EXPECT_FALSE(ds.SetAttribute(view, "", "x"));
        EXPECT_FALSE(ds.SetAttribute(nullptr, "X", "x"));
        EXPECT_TRUE(ds.SaveXML(path));
    }
    CGenericDS ds;
    ASSERT_TRUE(ds.LoadXML(path));
    CGenericDS::Node root = ds.GetRoot();
    EXPECT_EQ(ds.GetName(root), "ClientRestoreConfig");
    {
        // An element with a huge attribute list is refused before the parser sees it.
        const QString overfullPath = path + ".overfull";
        QFile overfull(overfullPath);
        ASSERT_TRUE(overfull.open(QIODevice::WriteOnly));
        QByteArray xml = "<Config><E";
        // The names a0 to a99999 are all different, so the XML is well formed and duplicates
        // cannot be the reason for the refusal.
        for (int i = 0; i < 100000; ++i)
            xml += " a" + QByteArray::number(i) + "=\"\"";
        overfull.write(xml + "/></Config>");
        overfull.close();
        CGenericDS other;
        EXPECT_FALSE(other.LoadXML(overfullPath));
    }
    CGenericDS::Node views = ds.GetChild(root, "Views");
    EXPECT_EQ(ds.GetAttribute(views, "Screen"), "1");
    EXPECT_EQ(ds.GetChildCount(views), 2);
    CGenericDS::Node view = ds.GetChild(views, 0);
    EXPECT_EQ(ds.GetAttribute(view, "FrameID"), "A&B <\"x\">");
    EXPECT_EQ(ds.GetAttribute(view, "PluginPID"), QString::fromUtf8("\xe5\xa4\xa7"));

    // A failed creation also drops the document loaded before, so this has to follow the last read
    // from ds.
    EXPECT_EQ(ds.CreateDocument("not valid"), nullptr);
    EXPECT_FALSE(ds.IsLoaded());
}

TEST(Files, TargetPathReadAllAndPluginNames)
{
    QTemporaryDir dir;
    // Has to be set before the next call, which settles the folder that GetTargetPath returns.
    qputenv("ORKA6300_HOME", dir.path().toUtf8());
    Base::FileUtil::InitCurExeDirUtf8();
    EXPECT_EQ(GetTargetPath(), dir.path() + "/");
    EXPECT_EQ(GetTargetPathFile("Setup.xml"), dir.path() + "/Setup.xml");

    for (const char* name : {"a.qss", "b.qss"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(name) + " {}");
    }
    // The order is that of the list, not of the folder; a missing file adds neither text nor an
    // empty line, and no newline follows the last.
    EXPECT_EQ(CFile::ReadAll({"b.qss", "missing.qss", "a.qss"}, dir.path()), "b.qss {}\na.qss {}");

    // An empty name, a separator of either kind or a step to the parent folder gives null.
    for (const char* name : {"", "../skins", "a/b", "..", "x\\y"})
        EXPECT_EQ(CPluginFactory::Load(name, dir.path()), nullptr) << name;
    EXPECT_EQ(CPluginFactory::Load(QStringList{"GreyRedSkin", dir.path() + "/plugins/skins/"}), nullptr);
    // The list form takes the name first and the folder second; with the folder absent the answer
    // is null.
    EXPECT_EQ(CPluginFactory::Load(QStringList{"only a name"}), nullptr);
}

TEST(UserData, RolesNeverSetReadInvalid)
{
    CUserDataInterface data;
    // The value comes first and the role second, as in Qt's setData.
    data.SetData(QStringLiteral("LocalLog"), 2132);
    EXPECT_EQ(data.GetData(2132).toString(), "LocalLog");
    EXPECT_FALSE(data.GetData(2133).isValid());
    // An invalid QVariant converts to an empty string, so callers may convert without asking
    // first.
    EXPECT_EQ(data.GetData(2133).toString(), "");
}

} // namespace
