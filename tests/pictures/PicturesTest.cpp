/*
 * Checks that the pictures the program asks for exist and that the SVG sources were turned into
 * usable resources. Two tests gather picture paths, one by searching the code's text and one by
 * calling the functions that assemble paths, and look each up in the resources linked into the
 * test or in the names read from the modules' .qrc files. The third test goes the other way, from
 * every SVG on disk to its built PNG or GIF. Problems are mostly collected in lists, so one run
 * reports all missing paths together.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include "pictures/All.h"
#include "ui/MainWindow/Common/GroupTree/State/GroupTreeRules.h"
#include "ui/MainWindow/State/GuideState.h"
#include "ui/MainWindow/State/Languages.h"
#include "ui/MainWindow/State/MainWindowState.h"
#include "ui/MainWindow/State/TitleMenuState.h"
#include "ui/OrkaApplication/State/StartupRules.h"

namespace {

// The source root comes in as a build definition. Other functions cut it off paths by its length,
// so file paths must be built from this same string.
const QString kSource = QStringLiteral(ORKA_SOURCE_DIR);

// The folders of the program's code; tests and build folders are not.
const char* const kCodeFolders[] = {"app",     "ui",         "platform", "OrkaPlayWindow", "plugins", "tools",
                                    "logical", "controller", "demo"};

QStringList CodeFiles(const QStringList& patterns)
{
    QStringList files;
    for (const char* folder : kCodeFolders) {
        QDirIterator it(kSource + QLatin1Char('/') + QLatin1String(folder), patterns, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    // QDirIterator promises no order, so sorting keeps failure messages the same from run to run.
    files.sort();
    return files;
}

// The resource names the modules' own .qrc files give, each checked on disk.
QSet<QString> ModuleResources(QStringList& missingFiles)
{
    QSet<QString> names;
    for (const QString& qrc : CodeFiles({QStringLiteral("*.qrc")})) {
        QFile file(qrc);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        QString prefix;
        while (!xml.atEnd()) {
            // This returns false at an end tag too, not only at the end of the document. Carrying
            // on until atEnd() climbs out of one qresource and reaches the next.
            if (!xml.readNextStartElement())
                continue;
            if (xml.name() == QLatin1String("qresource")) {
                prefix = xml.attributes().value(QLatin1String("prefix")).toString();
            } else if (xml.name() == QLatin1String("file")) {
                // The alias has to be read before readElementText(), which moves the reader past
                // the start tag and its attributes.
                const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
                const QString path = xml.readElementText();
                // Paths in a .qrc are relative to the folder of that .qrc, not to the working
                // directory.
                if (!QFile::exists(QFileInfo(qrc).dir().filePath(path)))
                    missingFiles << qrc + QStringLiteral(": ") + path;
                // An alias replaces the path in the resource name. Prefix "/images" with file
                // "a/b.png" gives ":/images/a/b.png", and cleanPath folds the double slash that a
                // prefix of "/" would leave.
                QString name = prefix + QLatin1Char('/') + (alias.isEmpty() ? path : alias);
                names.insert(QLatin1Char(':') + QDir::cleanPath(name));
            }
        }
    }
    return names;
}

bool Resolves(const QString& path, const QSet<QString>& moduleResources)
{
    // QFile::exists sees just the resources linked into this test binary; the set stands in for
    // modules that are not linked here.
    return QFile::exists(path) || moduleResources.contains(path);
}

QStringList Sources()
{
    QStringList files;
    QDirIterator it(kSource + QStringLiteral("/pictures"), {QStringLiteral("*.svg")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// The resource path a source becomes: "X.svg" is "X.png", "X.gif.svg" "X.gif".
QString ResourceOf(const QString& source)
{
    // What remains keeps its leading slash: "<root>/pictures/A/b.svg" becomes "/A/b.svg", then
    // "/A/b" once the four characters of ".svg" are gone, and at last ":/A/b.png".
    QString name = source.mid(kSource.size() + QStringLiteral("/pictures").size());
    name.chop(4);
    return QLatin1Char(':') + (name.endsWith(QLatin1String(".gif")) ? name : name + QStringLiteral(".png"));
}

bool HasInk(const QImage& image)
{
    // Formats without alpha convert to fully opaque pixels, so such an image counts as having ink
    // whatever its colours. A null image has no rows and gives false.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

TEST(PicturesTest, EveryPicturePathTheCodeNamesResolves)
{
    QStringList missingFiles;
    const QSet<QString> modules = ModuleResources(missingFiles);
    EXPECT_TRUE(missingFiles.isEmpty()) << missingFiles.join(QLatin1Char('\n')).toStdString();
    // The character class holds no quotes, spaces or percent signs, so a match stays inside one
    // string literal and a template such as ":/images/%1.png" is passed over.
    const QRegularExpression named(QStringLiteral(":/(?:Orka6300|images)/[A-Za-z0-9_@./-]*\\.(?:png|gif|jpg)"));
    QStringList missing;
    int seen = 0;
    for (const QString& path :
         CodeFiles({QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui"), QStringLiteral("*.qss")})) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = named.globalMatch(text); it.hasNext();) {
            const QString picture = it.next().captured();
            // Counts every mention, so a picture named in two files counts twice.
            ++seen;
            if (!Resolves(picture, modules))
                missing << path.mid(kSource.size() + 1) + QStringLiteral(": ") + picture;
        }
    }
    // Guards against a hollow pass: if the folders or the pattern stopped matching, the list of
    // missing pictures would be empty as well.
    EXPECT_GT(seen, 40);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

// Pictures whose names the code puts together from a folder and a name.
TEST(PicturesTest, EveryPictureTheRulesPutTogetherResolves)
{
    QStringList missingFiles;
    const QSet<QString> modules = ModuleResources(missingFiles);
    QStringList pictures;
    const QString menu = QString::fromLatin1(Orka6300::kMenuIconFolder);
    // Entries with a null icon have no picture to look up and are skipped.
    for (const Orka6300::MenuEntries& entries :
         {Orka6300::SystemMenuEntries(), Orka6300::ToolMenuEntries({}), Orka6300::HelpMenuEntries()})
        for (const Orka6300::MenuEntry& entry : entries)
            if (entry.icon != nullptr)
                pictures << menu + QLatin1String(entry.icon);
    // Each language adds three paths: its flag and two startup pictures.
    for (int language = 0; language < Orka6300::kLanguageCount; ++language) {
        pictures << menu + Orka6300::LanguageFlagFile(language);
        pictures << Orka6300::StartupPicturePath(language, QStringLiteral("0"))
                 << Orka6300::StartupPicturePath(language, QStringLiteral("1"));
    }
    // Three kinds at three usage values give nine status pictures.
    for (int kind = 0; kind < 3; ++kind)
        for (int usage : {0, 70, 90})
            pictures << QStringLiteral(":/Orka6300/Status/Images/System/Status/") +
                            Orka6300::GetStatusPictureName(kind, usage);
    pictures << GroupTree::GroupTreeDragPixmap(GroupTree::TreeRow::Group, 0, true);
    for (int kind : {4, 5, 6})
        pictures << GroupTree::GroupTreeDragPixmap(GroupTree::TreeRow::Member, kind, true);
    for (const QString& language : {QStringLiteral("0"), QStringLiteral("1")})
        pictures << Orka6300::GetGuideLook(language).pictures;
    QStringList missing;
    for (const QString& picture : pictures)
        if (!Resolves(picture, modules))
            missing << picture;
    // As above, a floor on the number gathered keeps empty menus or lists from passing unnoticed.
    EXPECT_GT(pictures.size(), 90);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(PicturesTest, EverySourceRendersAtItsSizeAndIsBuilt)
{
    const QStringList sources = Sources();
    ASSERT_GT(sources.size(), 250);
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        QSvgRenderer svg(source);
        ASSERT_TRUE(svg.isValid());
        const QSize size = svg.defaultSize();
        ASSERT_FALSE(size.isEmpty());
        QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory; without this fill HasInk could find stray
        // pixels in a picture that drew nothing.
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        svg.render(&painter);
        // The painter has to finish before the image is examined.
        painter.end();
        EXPECT_TRUE(HasInk(drawn));
        const QString resource = ResourceOf(source);
        QImageReader reader(resource);
        const QImage built = reader.read();
        // ASSERT leaves the whole test, so sources after the first unreadable resource are not
        // looked at in that run.
        ASSERT_FALSE(built.isNull()) << resource.toStdString();
        EXPECT_EQ(built.size(), size);
        EXPECT_TRUE(HasInk(built));
        if (resource.endsWith(QLatin1String(".gif"))) {
            EXPECT_GT(reader.imageCount(), 1) << "an animation";
            // Animations have no double-size twin to compare, so the check below is for PNGs
            // alone.
            continue;
        }
        QString twice = resource;
        twice.replace(QLatin1String(".png"), QLatin1String("@2x.png"));
        EXPECT_EQ(QImage(twice).size(), size * 2);
    }
}
