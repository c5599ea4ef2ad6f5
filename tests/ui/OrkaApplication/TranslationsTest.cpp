// The English translation gives every source text that is an identifier
// ("ControlPanel") its English title, in the context the code asks with.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

const QString kSource = QStringLiteral(ORKA_SOURCE_DIR);
const QRegularExpression kIdentifier(QStringLiteral("^[A-Za-z][A-Za-z0-9]*(?:[a-z][A-Z]|_)[A-Za-z0-9_]*$"));

struct Message
{
    QString context;
    QString source;
    QString translation;
};

// The messages of the English translation source.
QList<Message> Messages()
{
    QList<Message> messages;
    QFile file(kSource + QStringLiteral("/ui/OrkaApplication/translations/English/Orka6300.ts"));
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            messages.append({context, xml.readElementText(), QString()});
        else if (xml.name() == QLatin1String("translation") && !messages.isEmpty())
            messages.last().translation =
                xml.readElementText(QXmlStreamReader::IncludeChildElements); // plurals hold numerusforms
    }
    return messages;
}

// The source texts the English translation changes.
QSet<QString> Translated()
{
    QSet<QString> texts;
    for (const Message& m : Messages())
        if (m.translation != m.source)
            texts.insert(m.source);
    return texts;
}

// The source texts of the translation by context.
QHash<QString, QSet<QString>> SourcesByContext()
{
    QHash<QString, QSet<QString>> sources;
    for (const Message& m : Messages())
        sources[m.context].insert(m.source);
    return sources;
}

} // namespace

// The windows named here keep every text in the source, in the context they
// ask with: their tr() texts, and their forms' texts, tool tips and titles.
TEST(TranslationsTest, WindowTextsAreInTheSource)
{
    const QHash<QString, QSet<QString>> sources = SourcesByContext();
    const struct
    {
        const char* file;
        const char* context;
    } windows[] = {
        {"ui/MainWindow/Title/DisplayWnd/BasePlayWnd.cpp", "CBasePlayWnd"},
        {"ui/MainWindow/Title/DisplayWnd/BasePlayWnd.ui", "CBasePlayerClass"},
        {"ui/MainWindow/Title/DisplayWnd/PlayWndFrame.cpp", "CPlayWndFrame"},
        {"ui/MainWindow/Title/DisplayWnd/PhotoBrowser.cpp", "CPhotoBrowser"},
        {"ui/LocalLog/LocalLogWidget.cpp", "CLocalLogWidget"},
        {"ui/LocalLog/LocalLogWidget.ui", "CLocalLogWidgetClass"},
        {"ui/LocalLog/State/LogSearchPageState.cpp", "CLocalLogWidget"},
        {"ui/LocalLog/LoadLogFile.cpp", "LoadLogFile"},
        {"ui/LocalLog/LoadLogFile.ui", "CLoadLogFileUi"},
    };
    // tr("X"), and a file's own helper that translates in its window's context (PageText("X")).
    const QRegularExpression code(QStringLiteral("\\b(?:tr|[A-Z][A-Za-z]*Text)\\(\\s*\"([^\"]*)\""));
    const QRegularExpression form(
        QStringLiteral("<property name=\"(?:text|windowTitle|toolTip|title)\">\\s*<string>([^<]+)</string>"));
    QStringList missing;
    int texts = 0;
    for (const auto& window : windows) {
        QFile file(kSource + QLatin1Char('/') + QLatin1String(window.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << window.file;
        const QString text = QString::fromUtf8(file.readAll());
        const QRegularExpression& call = QString::fromLatin1(window.file).endsWith(QLatin1String(".ui")) ? form : code;
        for (auto m = call.globalMatch(text); m.hasNext(); ++texts) {
            const QString source = m.next().captured(1);
            if (!sources.value(QLatin1String(window.context)).contains(source))
                missing << QStringLiteral("%1: %2").arg(QLatin1String(window.context), source);
        }
    }
    EXPECT_GT(texts, 15);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(TranslationsTest, IdentifierTextsHaveEnglishTitles)
{
    const QSet<QString> translated = Translated();
    ASSERT_FALSE(translated.isEmpty());
    // tr("X"), QT_TR_NOOP("X"), translate("C", "X"), QT_TRANSLATE_NOOP("C", "X"), and in files
    // that translate through a helper, its Text("X") and FormText("X").
    const QRegularExpression plain(QStringLiteral("\\b(?:tr|QT_TR_NOOP)\\(\\s*\"([^\"]*)\""));
    const QRegularExpression helper(QStringLiteral("\\b(?:Text|FormText)\\(\\s*\"([^\"]*)\""));
    const QRegularExpression withContext(
        QStringLiteral("\\b(?:translate|QT_TRANSLATE_NOOP)\\(\\s*\"[^\"]*\"\\s*,\\s*\"([^\"]*)\""));
    QStringList missing;
    for (const char* folder : {"ui", "platform", "app", "plugins"}) {
        QDirIterator it(kSource + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            QList<const QRegularExpression*> calls{&plain, &withContext};
            if (text.contains(QLatin1String("::translate(")))
                calls << &helper;
            for (const QRegularExpression* call : calls) {
                for (auto m = call->globalMatch(text); m.hasNext();) {
                    const QString source = m.next().captured(1);
                    if (kIdentifier.match(source).hasMatch() && !translated.contains(source))
                        missing << file.fileName().mid(kSource.size() + 1) + QStringLiteral(": ") + source;
                }
            }
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

// The built translation answers in the contexts the windows ask in.
TEST(TranslationsTest, TheBuiltTranslationAnswersInTheWindowsContexts)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(qEnvironmentVariable("ORKA6300_PROGRAM_TEMPLATE") +
                                QStringLiteral("/translations/English/Orka6300.qm")));
    EXPECT_EQ(translator.translate("CControlPanelFrame", "ControlPanel"), QStringLiteral("Control Panel"));
    EXPECT_EQ(translator.translate("Orka6300::CGuideDlg", "HomePage"), QStringLiteral("Home Page"));
    EXPECT_EQ(translator.translate("CLockWnd", "UnLock"), QStringLiteral("Unlock"));
    EXPECT_EQ(translator.translate("CBasePlayerClass", "CBasePlayWnd"), QStringLiteral("Video Player"));
    // Source texts kept as the system names them, read as English on screen.
    const struct
    {
        const char* context;
        const char* source;
        const char* shown;
    } corrected[] = {
        {"CBroadcastDlg", "EncodeDevice", "Encode Device"},
        {"CBroadcastDlg", "DecodeDevice", "Decode Device"},
        {"CBroadcastDlg", "Ok", "OK"},
        {"CCopytoDlg", "Please slect an item to be copyed.", "Please select an item to be copied."},
        {"CAddGroup", "Please slect at least one device.", "Please select at least one device."},
    };
    for (const auto& c : corrected)
        EXPECT_EQ(translator.translate(c.context, c.source), QString::fromLatin1(c.shown)) << c.source;
}

// The log type combo compares its names with the texts the log search writes
// into the rows: both must read alike in the translation.
TEST(TranslationsTest, TheLogTypeVocabularyReadsAsTheRowTexts)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(qEnvironmentVariable("ORKA6300_PROGRAM_TEMPLATE") +
                                QStringLiteral("/translations/English/Orka6300.qm")));
    for (const char* text : {"AlarmLog", "OperationLog", "SystemLog", "UnLock"})
        EXPECT_EQ(translator.translate("CCustomComboBox", text), translator.translate("QObject", text)) << text;
}
