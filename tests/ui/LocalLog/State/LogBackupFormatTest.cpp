// The log backup file without widgets: the files the writer makes, held
// against whole expected files; the reading rules as a table of small files;
// writer-to-reader round trips; the path rule; and saving through a
// temporary file, which keeps an earlier file on any failure.

#include <sys/resource.h>

#include <atomic>
#include <csignal>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/FaultVfs.h"
#include "tests/support/TestFolder.h"
#include "ui/LocalLog/State/LogBackupFormat.h"

using namespace LocalLogState;

namespace {

// The two resource paths the reader takes as operation icons. A row must carry one of them letter
// for letter, or its clip and capture IDs do not come back from a reading. OperationValues spells
// both out again inside its attribute strings, so a changed path must change there too.
const char kSnap[] = ":/Orka6300/Menu/Images/System/Menu/SnapShot.png";
const char kVideo[] = ":/Orka6300/Menu/Images/System/Menu/Video.png";

// Builds a client row that has no operation: the pixmap and both IDs stay unset, and a test that
// wants a clip sets them on the returned row. The kind code picks the section of the file: 0 goes
// to AlarmLog, 1 to OperationLog, 2 to SystemLog.
LogBackupRow ClientRow(const QString& time, int kind, const QString& comment = QString())
{
    LogBackupRow row;
    // Eleven texts in column order, the same order as the elements of kClientLog below. Column 9
    // is the operation cell, which stays empty because its values travel as attributes, and column
    // 10 is the comment.
    row.texts =
        QStringList{time,     "root", "Operation Log", "Start Preview", "NVR", "Encoding Device", "Lobby", "Camera 01",
                    "Camera", "",     comment};
    row.kind = kind;
    return row;
}

// Eight texts in the column order of the device table, with the description in column 7. Columns 4
// and 6 are left empty so that a written row also shows how empty cells look.
LogBackupRow DeviceRow(const QString& time, const QString& description)
{
    LogBackupRow row;
    row.texts = QStringList{time, "Operation", "Remote Login", "admin", "", "10.0.0.9", "", description};
    return row;
}

// Writes into memory, so the format can be compared byte for byte without the temporary file and
// replace step of SaveLogBackup. The save tests then hold the file on disk against this result.
QByteArray Written(LogFileKind kind, const LogBackupRows& rows)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteLogBackup(buffer, kind, rows);
    return buffer.data();
}

// Reads in two passes, as the column layout depends on the kind: the first finds the kind, the
// second reads the rows with it. A caller that passes no pointer just gets the rows.
LogBackupRows Read(const QByteArray& bytes, LogFileKind* kind = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const LogFileKind found = DetectLogFileKind(buffer);
    if (kind != nullptr)
        *kind = found;
    // Detection has moved the read position, so without going back the second pass would begin in
    // the middle of the document.
    buffer.seek(0);
    return ReadLogBackup(buffer, found);
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // The marker differs from an empty array, so a file that cannot be opened is not taken for one
    // that exists with no bytes in it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The indentation in this literal is part of the expected file. The caller puts the first line
// after twelve spaces, while the lines below bring their own, so moving the literal to suit the
// source layout breaks the comparison.
const char kClientLog[] = R"(<Log>
                <OperationTime>%1</OperationTime>
                <UserName>root</UserName>
                <LogType>Operation Log</LogType>
                <LogDescription>Start Preview</LogDescription>
                <ServerName>NVR</ServerName>
                <ServerType>Encoding Device</ServerType>
                <GroupName>Lobby</GroupName>
                <ObjectName>Camera 01</ObjectName>
                <ObjectType>Camera</ObjectType>
                <Operation ClipFileID="%2" CaptureID="%3" Pixmap="%4"/>
                <Comment>%5</Comment>
            </Log>)";

QString ClientLogXml(const QString& time, const QString& clip, const QString& capture, const QString& pixmap,
                     const QString& comment)
{
    // Passing all the texts in one call replaces the markers in a single pass. With chained calls,
    // a text that itself holds a percent sign and a digit would be filled in again by the next
    // call.
    return QString::fromLatin1(kClientLog).arg(time, clip, capture, pixmap, comment);
}

} // namespace

// Rows of every kind in table order, a row of kind code 5 and one without a
// code left out, a row with a clip, texts with & and <; no line break after
// the last end tag.
TEST(LogBackupFormatTest, ClientFileSortsRowsIntoKindsAndEscapesTexts)
{
    LogBackupRow clip = ClientRow("2026-12-01 08:00:02", 1, "a & b < c");
    // The largest 32-bit unsigned value: a conversion through a signed int anywhere in the writer
    // would put -1 in the attribute.
    clip.clipFileId = 4294967295u;
    clip.captureId = 12u;
    clip.pixmap = QString::fromLatin1(kSnap);
    LogBackupRow noCode = ClientRow("2026-12-01 08:00:05", 0);
    // An unset variant is not the same as kind 0. It converts to the number 0, so a writer that
    // converts without asking whether the value is valid would list this row under AlarmLog.
    noCode.kind = QVariant();
    // The kind codes stand in the order 1, 5, 1, 0, none. The file is expected to start with the
    // last-but-one row, then hold the two rows of kind 1 in their table order, 08:00:01 before
    // 08:00:02, and nothing of the other two.
    const LogBackupRows rows = {ClientRow("2026-12-01 08:00:01", 1), ClientRow("2026-12-01 08:00:03", 5), clip,
                                ClientRow("2026-12-01 08:00:04", 0), noCode};

    const QString expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                            "<LogTypes>\n"
                                            "    <AlarmLog>\n"
                                            "        <Logs>\n"
                                            "            ") +
                             ClientLogXml("2026-12-01 08:00:04", "", "", "", "") +
                             QStringLiteral("\n        </Logs>\n"
                                            "    </AlarmLog>\n"
                                            "    <OperationLog>\n"
                                            "        <Logs>\n"
                                            "            ") +
                             ClientLogXml("2026-12-01 08:00:01", "", "", "", "") + QStringLiteral("\n            ") +
                             ClientLogXml("2026-12-01 08:00:02", "4294967295", "12", kSnap, "a &amp; b &lt; c") +
                             QStringLiteral("\n        </Logs>\n"
                                            "    </OperationLog>\n"
                                            "    <SystemLog/>\n"
                                            "</LogTypes>");
    EXPECT_EQ(QString::fromUtf8(Written(LogFileKind::Client, rows)), expected);
}

// Empty tables keep every kind element; only the device file ends with a
// line break.
TEST(LogBackupFormatTest, EmptyTablesAndTheDeviceFilesLineBreak)
{
    EXPECT_EQ(Written(LogFileKind::Client, {}), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                           "<LogTypes>\n"
                                                           "    <AlarmLog/>\n"
                                                           "    <OperationLog/>\n"
                                                           "    <SystemLog/>\n"
                                                           "</LogTypes>"));
    EXPECT_EQ(Written(LogFileKind::Device, {}), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                           "<LogTypes>\n"
                                                           "    <RemoteLog/>\n"
                                                           "</LogTypes>\n"));
    // Adds the greater-than sign and the quotation marks, which the client file test does not
    // cover. An empty cell keeps a start and an end tag, unlike an empty kind, which shrinks to
    // one self-closing element.
    EXPECT_EQ(Written(LogFileKind::Device, {DeviceRow("2026-12-01 08:00:01", "HDD 1 <ok> & \"good\"")}),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<LogTypes>\n"
                         "    <RemoteLog>\n"
                         "        <Logs>\n"
                         "            <Log>\n"
                         "                <OperationTime>2026-12-01 08:00:01</OperationTime>\n"
                         "                <MajorType>Operation</MajorType>\n"
                         "                <MinorType>Remote Login</MinorType>\n"
                         "                <RemoteOperator>admin</RemoteOperator>\n"
                         "                <LocalOperator></LocalOperator>\n"
                         "                <RemoteHostAddress>10.0.0.9</RemoteHostAddress>\n"
                         "                <ChannelName></ChannelName>\n"
                         "                <Description>HDD 1 &lt;ok&gt; &amp; &quot;good&quot;</Description>\n"
                         "            </Log>\n"
                         "        </Logs>\n"
                         "    </RemoteLog>\n"
                         "</LogTypes>\n"));
}

// What the writer wrote reads back as it was: texts with markup characters,
// empty cells, the operation values of rows with an icon and none for rows
// without; client rows in kind order.
TEST(LogBackupFormatTest, WriterToReaderRoundTrips)
{
    // The comment consists of the five characters that XML has predefined entities for, with no
    // plain letter between them.
    LogBackupRow video = ClientRow("2026-12-01 08:00:02", 1, "<&>\"'");
    video.clipFileId = 7u;
    video.captureId = 4294967295u;
    video.pixmap = QString::fromLatin1(kVideo);
    // The kinds run 2, 1, 0, the reverse of the file order, so the rows come back turned round:
    // back[0] is client[2] and back[2] is client[0]. Equal kinds here would not show the sorting.
    const LogBackupRows client = {ClientRow("2026-12-01 08:00:01", 2), video, ClientRow("2026-12-01 08:00:03", 0)};
    LogFileKind kind = LogFileKind::None;
    const LogBackupRows back = Read(Written(LogFileKind::Client, client), &kind);
    EXPECT_EQ(kind, LogFileKind::Client);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0].texts, client[2].texts);
    EXPECT_EQ(back[1].texts, client[1].texts);
    EXPECT_EQ(back[1].pixmap.toString(), kVideo);
    EXPECT_EQ(back[1].clipFileId.toUInt(), 7u);
    EXPECT_EQ(back[1].captureId.toUInt(), 4294967295u);
    EXPECT_EQ(back[2].texts, client[0].texts);
    // The two rows without an icon were written with empty attributes. They must read back as
    // unset values and not as ID 0, which is what a broken ID on a row with an icon gives.
    for (const LogBackupRow* row : {&back[0], &back[2]}) {
        EXPECT_FALSE(row->pixmap.isValid());
        EXPECT_FALSE(row->clipFileId.isValid());
        EXPECT_FALSE(row->captureId.isValid());
    }
    // The reader leaves the kind code unset although the section in the file tells it. As the
    // client writer leaves out rows without a code, rows read from a file need a code again before
    // they can be written as a client backup.
    for (const LogBackupRow& row : back)
        EXPECT_FALSE(row.kind.isValid());

    // A tab inside a text must survive, and the second row has an empty time and description, so a
    // row is not dropped for lacking them.
    const LogBackupRows device = {DeviceRow("2026-12-01 08:00:01", "a\tb & <c>"), DeviceRow("", "")};
    const LogBackupRows deviceBack = Read(Written(LogFileKind::Device, device), &kind);
    EXPECT_EQ(kind, LogFileKind::Device);
    ASSERT_EQ(deviceBack.size(), 2);
    EXPECT_EQ(deviceBack[0].texts, device[0].texts);
    EXPECT_EQ(deviceBack[1].texts, device[1].texts);
}

// The reading rules, one small file each.
TEST(LogBackupFormatTest, ReadingRules)
{
    // One small document with the kind and rows expected from it. The number of entries in cells
    // is also the expected number of rows, so an empty list means that nothing may be read.
    struct Case
    {
        const char* what;
        QByteArray file;
        LogFileKind kind;
        QList<QStringList> cells; // per row: column 0, then the column the case looks at
        int column;
    };
    // A complete row, placed before or after the damage in a case to show where the reading stops.
    // Its two cells fall into columns 0 and 1 of the client table.
    const QByteArray row1 = "<Log><OperationTime>t1</OperationTime><UserName>u1</UserName></Log>";
    // In the first case RemoteLog decides for the device layout, so MajorType lands in column 1
    // even though its row stands under AlarmLog. In the case with a child element, three rows are
    // in the file but one is expected: the broken row is dropped and the good one behind it is not
    // reached.
    const QList<Case> cases = {
        {"the first kind name decides: RemoteLog first",
         "<LogTypes><RemoteLog/><AlarmLog><Logs><Log><OperationTime>t"
         "</OperationTime><MajorType>m</MajorType></Log></Logs>"
         "</AlarmLog></LogTypes>",
         LogFileKind::Device,
         {{"t", "m"}},
         1},
        {"no kind element", "<LogTypes><Logs>" + row1 + "</Logs></LogTypes>", LogFileKind::None, {}, 1},
        {"a file cut mid-row keeps the rows before",
         "<LogTypes><SystemLog><Logs>" + row1 + "<Log><OperationTime>t2</OperationTime><UserN",
         LogFileKind::Client,
         {{"t1", "u1"}},
         1},
        {"a cell twice: the later wins, columns in any order",
         "<LogTypes><OperationLog><Logs><Log><UserName>a</UserName><OperationTime>t</OperationTime>"
         "<UserName>b</UserName><MajorType>x</MajorType></Log></Logs></OperationLog></LogTypes>",
         LogFileKind::Client,
         {{"t", "b"}},
         1},
        {"a child element in a cell ends the reading",
         "<LogTypes><AlarmLog><Logs>" + row1 + "<Log><UserName>a<b/></UserName></Log>" + row1 +
             "</Logs></AlarmLog></LogTypes>",
         LogFileKind::Client,
         {{"t1", "u1"}},
         1},
        {"cells outside rows and nested rows add nothing",
         "<LogTypes><AlarmLog><UserName>z</UserName><Logs><Log><OperationTime>t</OperationTime>"
         "<Log><UserName>n</UserName></Log><UserName>u</UserName></Log></Logs></AlarmLog></LogTypes>",
         LogFileKind::Client,
         {{"t", "u"}},
         1},
        {"entities and comments inside a cell",
         "<LogTypes><AlarmLog><Logs><Log><Comment>a &amp;<!-- c --> &lt;b&gt;</Comment></Log></Logs></AlarmLog>"
         "</LogTypes>",
         LogFileKind::Client,
         {{"", "a & <b>"}},
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogFileKind kind = LogFileKind::None;
        const LogBackupRows rows = Read(c.file, &kind);
        EXPECT_EQ(kind, c.kind);
        // The loop below indexes both lists with the same i, so the sizes must agree first. A
        // failure here leaves the whole test, and the cases after it do not run.
        ASSERT_EQ(rows.size(), c.cells.size());
        for (int i = 0; i < rows.size(); ++i) {
            // value() gives an empty string for a column that does not exist, so a row with too
            // few texts fails the comparison instead of reading past its end.
            EXPECT_EQ(rows[i].texts.value(0), c.cells[i].value(0));
            EXPECT_EQ(rows[i].texts.value(c.column), c.cells[i].value(1));
        }
    }
}

// The operation cell's values: taken only with one of the two operation
// icons; missing or broken IDs read as 0; a foreign path is no icon.
TEST(LogBackupFormatTest, OperationValues)
{
    // One set of attributes for the operation element. The clip and capture numbers count when an
    // icon is expected; in the other cases they are placeholders that are not compared.
    struct Case
    {
        const char* attributes;
        bool icon;
        unsigned int clip;
        unsigned int capture;
    };
    // A CaptureID of -1 counts as broken and gives 0; it must not wrap round to 4294967295. The
    // last four cases carry sound IDs, which shows that the pixmap alone decides whether they are
    // taken.
    const Case cases[] = {
        {"ClipFileID=\"3\" CaptureID=\"4\" Pixmap=\":/Orka6300/Menu/Images/System/Menu/Video.png\"", true, 3, 4},
        {"CaptureID=\"9\" Pixmap=\":/Orka6300/Menu/Images/System/Menu/SnapShot.png\"", true, 0, 9},
        {"ClipFileID=\"x\" CaptureID=\"-1\" Pixmap=\":/Orka6300/Menu/Images/System/Menu/SnapShot.png\"", true, 0, 0},
        {"ClipFileID=\"3\" CaptureID=\"4\" Pixmap=\"\"", false, 0, 0},
        {"ClipFileID=\"3\" CaptureID=\"4\"", false, 0, 0},
        {"ClipFileID=\"3\" CaptureID=\"4\" Pixmap=\"/etc/passwd\"", false, 0, 0},
        {"ClipFileID=\"3\" CaptureID=\"4\" Pixmap=\"file:///home/a.png\"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        const QByteArray file = QByteArray("<LogTypes><OperationLog><Logs><Log><Operation ") + c.attributes +
                                ">text</Operation></Log></Logs></OperationLog></LogTypes>";
        const LogBackupRows rows = Read(file);
        ASSERT_EQ(rows.size(), 1);
        // The element has content on purpose: the word in it must not turn up as the text of
        // column 9.
        EXPECT_EQ(rows[0].texts.value(9), QString());
        EXPECT_EQ(rows[0].pixmap.isValid(), c.icon);
        EXPECT_EQ(rows[0].clipFileId.isValid(), c.icon);
        if (c.icon) {
            EXPECT_EQ(rows[0].clipFileId.toUInt(), c.clip);
            EXPECT_EQ(rows[0].captureId.toUInt(), c.capture);
        }
    }
}

// A path that has .xml anywhere in it stays as it is, be it in a folder name or followed by more
// letters; otherwise the ending is added. Case matters, so a.XML becomes a.XML.xml, and an empty
// path stays empty.
TEST(LogBackupFormatTest, BackupPathRule)
{
    const QList<QPair<QString, QString>> cases = {
        {"", ""},
        {"a", "a.xml"},
        {"a.XML", "a.XML.xml"},
        {"/tmp/x.xml/backup", "/tmp/x.xml/backup"},
        {"/tmp/logs.xml", "/tmp/logs.xml"},
        {"/tmp/logs.xmlfile", "/tmp/logs.xmlfile"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogBackupPath(c.first), c.second) << c.first.toStdString();
}

// A save replaces an earlier file whole; a folder that cannot be written
// reports an open failure; a failure while writing keeps the earlier file
// and leaves no temporary file.
TEST(LogBackupFormatTest, SavesThroughATemporaryFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("backup.xml");
    const LogBackupRows rows = {DeviceRow("2026-12-01 08:00:01", "first")};
    ASSERT_EQ(SaveLogBackup(path, LogFileKind::Device, rows), LogBackupWritten);
    EXPECT_EQ(FileBytes(path), Written(LogFileKind::Device, rows));
    // The empty client file is shorter than the device file it replaces, so writing over the old
    // bytes in place would leave a tail of the first file behind.
    ASSERT_EQ(SaveLogBackup(path, LogFileKind::Client, {}), LogBackupWritten);
    EXPECT_EQ(FileBytes(path), Written(LogFileKind::Client, {}));

    // The folder does not exist, and the save must not create it. With no earlier file at that
    // path, the result carries no note that one was kept.
    EXPECT_EQ(SaveLogBackup(dir.filePath("missing/backup.xml"), LogFileKind::Client, {}), LogBackupOpenFailed);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/backup.xml")));

    // A file size limit fails the writes as a full disk would.
    const QByteArray before = FileBytes(path);
    LogBackupRows many;
    // 2000 descriptions of 100 characters make at least 200,000 bytes before any tags, well over
    // both the 16384-byte limit and the 64k volume used below.
    for (int i = 0; i < 2000; ++i)
        many << DeviceRow("2026-12-01 08:00:01", QString(100, QLatin1Char('d')));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write goes over the limit. Ignored, it lets the
    // write fail with an error that the save can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    rlimit limited = old;
    limited.rlim_cur = 16384;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked later, because the limit holds for the whole process: it has
    // to be lifted before anything else, test output included, writes to a file.
    const int result = SaveLogBackup(path, LogFileKind::Device, many);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    // The result is a set of bits: the reason for the failure, joined by the note that the earlier
    // file is still there.
    EXPECT_EQ(result, LogBackupWriteFailed | LogBackupEarlierKept);
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"backup.xml"});

    // A full volume is named as such, with or without an earlier file.
    localdata_test::CSmallVolume volume("64k");
    if (!volume.Mounted())
        return; // mounting a size-limited folder needs root
    const QString full = QString::fromStdString(volume.Path()) + "/backup.xml";
    // The same failure without an earlier file gives the bare reason, and no partial file may
    // stand under the final name.
    EXPECT_EQ(SaveLogBackup(full, LogFileKind::Device, many), LogBackupNoSpace);
    EXPECT_FALSE(QFile::exists(full));
    // This small save on the volume that was just full also shows that the failed one gave its
    // space back. It leaves the earlier file that the next attempt must keep.
    ASSERT_EQ(SaveLogBackup(full, LogFileKind::Device, rows), LogBackupWritten);
    const QByteArray small = FileBytes(full);
    EXPECT_EQ(SaveLogBackup(full, LogFileKind::Device, many), LogBackupNoSpace | LogBackupEarlierKept);
    EXPECT_EQ(FileBytes(full), small);
}

// A backup of a few rows over an earlier one on a volume that refuses: small
// enough that a buffered writer would fail only at its last flush, after
// every write was taken. The failure is told with its errno, and the earlier
// file stays byte for byte with nothing beside it; on a real full tmpfs too.
TEST(LogBackupFormatTest, AFewRowsOnARefusingVolumeKeepTheEarlierFile)
{
    const LogBackupRows earlierRows = {DeviceRow("2026-12-01 08:00:01", "earlier")};
    const LogBackupRows rows = {DeviceRow("2026-12-01 08:00:02", "first"), DeviceRow("2026-12-01 08:00:03", "second")};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("backup.xml");
    // A fault for the volume with its parameter, then the result bits and the errno the save must
    // report. A read-only volume already fails at the open, and that result comes without the
    // earlier-kept bit, although the file is still compared below.
    struct Case
    {
        const char* label;
        ZUT_Fault fault;
        unsigned long long value;
        int result, error;
    } const cases[] = {
        {"full", ZUT_FAULT_FULL, 0, LogBackupNoSpace | LogBackupEarlierKept, ENOSPC},
        {"an I/O error at the first write", ZUT_FAULT_IO_ERROR, 1, LogBackupWriteFailed | LogBackupEarlierKept, EIO},
        {"read-only", ZUT_FAULT_READ_ONLY, 0, LogBackupOpenFailed, EROFS},
    };
    for (const Case& c : cases) {
        // Each case starts from a file freshly saved while the volume works, so nothing carries
        // over from the case before.
        ASSERT_EQ(SaveLogBackup(path, LogFileKind::Device, earlierRows), LogBackupWritten);
        const QByteArray earlier = FileBytes(path);
        int error = 0;
        {
            // The fault lasts as long as this object. The block ends it before the file is read
            // back, the folder is listed and the next case saves its own earlier file.
            testsupport::CRefusingVolume volume(dir.path().toStdString(), c.fault, c.value);
            EXPECT_EQ(SaveLogBackup(path, LogFileKind::Device, rows, &error), c.result) << c.label;
        }
        EXPECT_EQ(error, c.error) << c.label;
        EXPECT_EQ(FileBytes(path), earlier) << c.label;
        // Hidden entries are listed as well, so a temporary file with a leading dot would be
        // noticed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"backup.xml"}) << c.label;
    }

    localdata_test::CSmallVolume volume("64k");
    if (!volume.Mounted()) {
        // The cases above have already run by now; the skip just makes it visible that the part on
        // a real volume was left out.
        GTEST_SKIP() << "not tried on a real full volume: " << volume.Why();
    }
    const QString full = QString::fromStdString(volume.Path()) + "/backup.xml";
    // The earlier file has to be saved before the filler below takes up the space.
    ASSERT_EQ(SaveLogBackup(full, LogFileKind::Device, earlierRows), LogBackupWritten);
    const QByteArray earlier = FileBytes(full);
    int error = 0;
    int result = 0;
    {
        // The filler's file lies on the same volume, and the listing at the end expects backup.xml
        // alone. The block must therefore close before the checks, which is why error and result
        // are declared outside it.
        localdata_test::CVolumeFiller filler(volume.Path() + "/filler");
        result = SaveLogBackup(full, LogFileKind::Device, rows, &error);
    }
    EXPECT_EQ(result, LogBackupNoSpace | LogBackupEarlierKept);
    EXPECT_EQ(error, ENOSPC);
    EXPECT_EQ(FileBytes(full), earlier);
    EXPECT_EQ(QDir(QString::fromStdString(volume.Path())).entryList(QDir::Files | QDir::Hidden),
              QStringList{"backup.xml"});
}

// Reading a file as the viewer does: attributes counted per element without
// an XML reader (those inside comments, sections and quoted values are no
// attributes), an element with too many is where the reading stops, and an
// XML error is damage at its line.
TEST(LogBackupFormatTest, ReadLogFileStopsAtDamage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each value is itself an equals sign: a count of 2 gives a0='=' a1='=', with four equals
    // signs for two attributes. A counter that does not skip quoted values would report twice the
    // number.
    auto attributes = [](int count) {
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += " a" + QByteArray::number(i) + "='='";
        return text;
    };
    const QByteArray head = "<?xml version=\"1.0\"?>\n<LogTypes>\n<RemoteLog><Logs>\n";
    // The cut case keeps 20 characters of this row: 5 for the Log tag, 13 for the Description tag,
    // the letter d and the opening bracket of the end tag. The file thus breaks off inside a tag,
    // and this unfinished row is not counted.
    const QByteArray row = "<Log><Description>d</Description></Log>\n";
    const QByteArray tail = "</Logs></RemoteLog></LogTypes>\n";
    // The limit lies between 64 and 65 attributes on one element. At 65 the row before it is kept
    // and the sound row after it is not read. A Log element without any cell still counts as a
    // row, which is why the case with 64 expects two.
    struct Case
    {
        const char* name;
        QByteArray text;
        LogFileKind kind;
        int rows;
        bool damaged;
        bool crowded;
        // Counted from 1; 0 stands for a file without damage.
        qint64 line;
    } cases[] = {
        {"whole", head + row + row + tail, LogFileKind::Device, 2, false, false, 0},
        {"64 attributes", head + row + "<Log" + attributes(64) + "></Log>\n" + tail, LogFileKind::Device, 2, false,
         false, 0},
        {"65 attributes", head + row + "<Log" + attributes(65) + "></Log>\n" + row + tail, LogFileKind::Device, 1, true,
         true, 5},
        {"no attributes",
         head + "<!-- " + attributes(100) + " -->\n<![CDATA[" + attributes(100) + "]]>\n" + row + "<Log a='" +
             QByteArray(200, '=') + "'></Log>\n" + tail,
         LogFileKind::Device, 2, false, false, 0},
        {"crowded root", "<?xml version=\"1.0\"?>\n<LogTypes" + attributes(1000) + ">" + tail, LogFileKind::None, 0,
         true, true, 2},
        {"cut", head + row + row.left(20), LogFileKind::Device, 1, true, false, 5},
    };
    for (const Case& c : cases) {
        // The case name becomes the file name, so names must differ, hold no slash, and not be
        // "missing", which the check after the loop needs to be absent.
        const QString path = dir.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        const LogFileRead read = ReadLogFile(path);
        // Damage is reported apart from a fault: even a file that stops at its root element was
        // opened and read, and what came before the damage is still returned.
        EXPECT_EQ(read.fault, LogFileRead::NoFault) << c.name;
        EXPECT_EQ(read.kind, c.kind) << c.name;
        EXPECT_EQ(read.rows.size(), c.rows) << c.name;
        EXPECT_EQ(read.damage.damaged, c.damaged) << c.name;
        EXPECT_EQ(read.damage.crowded, c.crowded) << c.name;
        EXPECT_EQ(read.damage.line, c.line) << c.name;
    }
    EXPECT_EQ(ReadLogFile(dir.filePath("missing")).fault, LogFileRead::Missing);
    EXPECT_EQ(ReadLogFile(dir.path()).fault, LogFileRead::NotRegular);
}

namespace {

// A document in UTF-16 of that byte order, with or without a byte order mark.
QByteArray Utf16(const QString& text, bool littleEndian, bool bom)
{
    QByteArray bytes;
    if (bom)
        bytes += littleEndian ? QByteArray("\xff\xfe", 2) : QByteArray("\xfe\xff", 2);
    // A QChar is one UTF-16 unit, so a character outside the basic plane passes through as its two
    // surrogates without special care. The opening bracket U+003C becomes 3c 00 in little-endian
    // order and 00 3c in big-endian.
    for (const QChar c : text) {
        const char low = char(c.unicode() & 0xff);
        const char high = char(c.unicode() >> 8);
        // The length of 1 is required: the address of a single char is no terminated string, and
        // one of the two bytes is often zero.
        bytes += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
    }
    return bytes;
}

// A buffer that counts the bytes read from it.
class CCountingBuffer : public QBuffer
{
public:
    explicit CCountingBuffer(const QByteArray& bytes)
    {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }
    // Counts what QIODevice fetches through readData, its read-ahead included, which may be more
    // than the caller asked for.
    qint64 read = 0;

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = QBuffer::readData(data, max);
        // readData returns -1 on failure, which must not lower the count.
        read += qMax<qint64>(n, 0);
        return n;
    }
};

// Two rows with different descriptions: finding e in the second one shows that the decoding held
// up to the end of the body.
const QString kDeviceBody = QStringLiteral("<LogTypes><RemoteLog><Logs><Log><Description>d</Description></Log>"
                                           "<Log><Description>e</Description></Log></Logs></RemoteLog></LogTypes>\n");

} // namespace

// The encoding of a file is told from its first bytes and its declaration,
// before anything else reads it: UTF-8 and UTF-16 (either byte order, with
// or without a mark) are read; another declared encoding, a declaration
// that names another form than the bytes have, UTF-32, or a declaration not
// closed within its window is refused having read no more than that window.
TEST(LogBackupFormatTest, OnlyUtf8AndUtf16AreReadAndOthersAreRefusedBeforeTheBody)
{
    // A body large and crowded enough that any reading of it would show.
    QByteArray crowded = "\n<LogTypes";
    // The attributes alone come to about 1.09 million bytes, so a reader that went on past the
    // declaration would far exceed the allowed count.
    for (int i = 0; i < 100000; ++i)
        crowded += " a" + QByteArray::number(i) + "=\"v\"";
    crowded += "><RemoteLog/></LogTypes>";
    struct Refused
    {
        const char* name;
        // The UTF-32 bytes need an explicit length because they contain zeros. They begin with ff
        // fe, which is also the UTF-16 little-endian mark, so the two zero bytes that follow have
        // to be looked at before settling on UTF-16.
        QByteArray head;
        LogFileRead::Fault fault;
        // The name as the declaration spells it. For UTF-32 it comes from the first bytes, as that
        // case has no declaration, and it is empty when the declaration does not close in time.
        QString encoding;
    } refused[] = {
        {"IBM037", "<?xml version=\"1.0\" encoding=\"IBM037\"?>", LogFileRead::ForeignEncoding, "IBM037"},
        {"Latin-1 in single quotes", "<?xml version='1.0' encoding='ISO-8859-1'?>", LogFileRead::ForeignEncoding,
         "ISO-8859-1"},
        {"spaces around the sign", "<?xml version=\"1.0\"  encoding = \"US-ASCII\" ?>", LogFileRead::ForeignEncoding,
         "US-ASCII"},
        {"UTF-16 declared on single bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
         LogFileRead::MismatchedEncoding, "UTF-16"},
        {"UTF-8 declared on UTF-16", Utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), true, true),
         LogFileRead::MismatchedEncoding, "UTF-8"},
        {"big-endian declared on little-endian",
         Utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>"), true, true),
         LogFileRead::MismatchedEncoding, "UTF-16BE"},
        {"UTF-32", QByteArray("\xff\xfe\0\0<\0\0\0", 8), LogFileRead::ForeignEncoding, "UTF-32"},
        {"declaration not closed", "<?xml version=\"1.0\"" + QByteArray(5000, ' ') + "encoding=\"IBM037\"?>",
         LogFileRead::UnreadableDeclaration, ""},
    };
    for (const Refused& c : refused) {
        // The body stays in single bytes even behind a UTF-16 head. That does not matter, since
        // the refusal has to come before the body is decoded.
        CCountingBuffer file(c.head + crowded);
        const LogFileRead read = ReadLogFile(file);
        EXPECT_EQ(read.fault, c.fault) << c.name;
        EXPECT_EQ(read.reason, c.encoding) << c.name;
        EXPECT_EQ(read.kind, LogFileKind::None) << c.name;
        // A refused file is not also reported as damaged; the fault and its reason are the whole
        // answer.
        EXPECT_FALSE(read.damage.damaged) << c.name;
        EXPECT_LE(file.read, kLogFileDeclarationWindow) << c.name << ": the body was read";
    }

    // Inside this test the struct hides the helper function Read, so the cases go through
    // ReadLogFile on a buffer instead.
    struct Read
    {
        const char* name;
        // The last two cases have no mark, and the final one names no encoding either: there the
        // byte order can be told from where the zero byte stands in the first character.
        QByteArray text;
    } read[] = {
        {"UTF-8 undeclared", "<?xml version=\"1.0\"?>\n" + kDeviceBody.toUtf8()},
        {"UTF-8 declared in lower case", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + kDeviceBody.toUtf8()},
        {"UTF-8 with a mark", "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + kDeviceBody.toUtf8()},
        {"no declaration", kDeviceBody.toUtf8()},
        {"UTF-16LE with a mark", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + kDeviceBody, true, true)},
        {"UTF-16BE with a mark", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + kDeviceBody, false, true)},
        {"UTF-16LE named", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>\n" + kDeviceBody, true, false)},
        {"UTF-16BE undeclared", Utf16("<?xml version=\"1.0\"?>\n" + kDeviceBody, false, false)},
    };
    for (const Read& c : read) {
        QBuffer file;
        file.setData(c.text);
        file.open(QIODevice::ReadOnly);
        const LogFileRead result = ReadLogFile(file);
        EXPECT_EQ(result.fault, LogFileRead::NoFault) << c.name;
        EXPECT_EQ(result.kind, LogFileKind::Device) << c.name;
        // The row count must hold before at(1) below, which does not allow an index out of range.
        ASSERT_EQ(result.rows.size(), 2) << c.name;
        EXPECT_EQ(result.rows.at(1).texts.at(7), "e") << c.name;
        EXPECT_FALSE(result.damage.damaged) << c.name;
    }
}

// A crowded element in UTF-16 is found by its characters, not its bytes: a
// name character whose other byte is a quote (U+0122, "\x22\x01") does not
// hide the attributes from the count.
TEST(LogBackupFormatTest, CrowdedElementsInUtf16AreFound)
{
    QString attributes;
    // 100 attributes, well over the 64 allowed. U+0122 is in each name and each value, and its
    // bytes are 22 01 or 01 22, so a scan by bytes would take the 22 for a quotation mark and lose
    // track of which text is quoted.
    for (int i = 0; i < 100; ++i)
        attributes += QStringLiteral(" a%1\u0122=\"v\u0122\"").arg(i);
    const QString text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<LogTypes><RemoteLog><Logs>\n<Log" + attributes +
                         "><Description>d</Description></Log></Logs></RemoteLog></LogTypes>";
    for (const bool littleEndian : {true, false}) {
        QBuffer file;
        file.setData(Utf16(text, littleEndian, true));
        file.open(QIODevice::ReadOnly);
        const LogFileRead read = ReadLogFile(file);
        EXPECT_EQ(read.fault, LogFileRead::NoFault);
        EXPECT_EQ(read.kind, LogFileKind::Device);
        EXPECT_EQ(read.rows.size(), 0);
        EXPECT_TRUE(read.damage.crowded) << (littleEndian ? "little-endian" : "big-endian");
        EXPECT_EQ(read.damage.line, 3);
    }
}

// A reading asked to stop ends at its next block or token with nothing read.
TEST(LogBackupFormatTest, ACancelledReadingEndsWithNothing)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<LogTypes><RemoteLog><Logs>\n";
    for (int i = 0; i < 1000; ++i)
        text += "<Log><Description>d</Description></Log>\n";
    text += "</Logs></RemoteLog></LogTypes>\n";
    QBuffer file;
    file.setData(text);
    file.open(QIODevice::ReadOnly);
    // Set before the reading starts, so the outcome does not depend on the timing of a second
    // thread.
    std::atomic<bool> cancel{true};
    const LogFileRead read = ReadLogFile(file, &cancel);
    EXPECT_EQ(read.fault, LogFileRead::Cancelled);
    EXPECT_EQ(read.rows.size(), 0);
    // The cancelled attempt may have consumed part of the buffer. Reading the same text again with
    // the flag cleared gives all 1000 rows, which shows that the empty result came from the flag
    // and not from the document.
    file.seek(0);
    cancel = false;
    EXPECT_EQ(ReadLogFile(file, &cancel).rows.size(), 1000);
}
