// The explorers' rules without widgets: the search span, the tips, clip and
// thumbnail paths, save-as names, disk space, the backup rights of a
// selection, the copy loop over real files and the print document's cells.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ui/MainWindow/State/LocalFileRules.h"

using namespace LocalFiles;

namespace {

// The text is read as local time. The tips turn seconds back into local time too, so the expected
// texts hold in whatever time zone the test runs. A text that does not match the format would give
// an invalid time.
QDateTime At(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd hh:mm:ss"); }

// The limit is one calendar month from the start, not a fixed number of days, and the limit itself
// is still allowed. A month after 31 January 2026 is 28 February, because the day is cut to the
// length of the shorter month; one second more is too long.
TEST(LocalFileRulesTest, SearchSpan)
{
    const struct
    {
        const char* start;
        const char* stop;
        SpanCheck check;
    } cases[] = {
        {"2026-03-05 10:00:00", "2026-03-05 10:00:00", SpanCheck::Ok},             // start equal to stop
        {"2026-03-05 10:00:01", "2026-03-05 10:00:00", SpanCheck::StartAfterStop}, // one second late
        {"2026-01-31 00:00:00", "2026-02-28 00:00:00", SpanCheck::Ok},             // a calendar month, short February
        {"2026-01-31 00:00:00", "2026-02-28 00:00:01", SpanCheck::LongerThanMonth},
        {"2026-03-05 00:00:00", "2026-04-05 00:00:00", SpanCheck::Ok}, // exactly one month
        {"2026-03-05 00:00:00", "2026-04-05 00:00:01", SpanCheck::LongerThanMonth},
        {"2025-12-20 00:00:00", "2026-01-20 00:00:00", SpanCheck::Ok}, // over the year's end
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckSearchSpan(At(c.start), At(c.stop)), c.check) << c.start << " .. " << c.stop;
    // The end of a day is its last whole second, not midnight of the next day.
    EXPECT_EQ(DayEnd(QDate(2026, 3, 5)), At("2026-03-05 23:59:59"));
}

TEST(LocalFileRulesTest, TipsShowSizesWithTheirFloors)
{
    const std::int64_t time = At("2026-03-05 08:09:10").toSecsSinceEpoch();
    orka6300::PictureFileStruct picture;
    picture.FileName = "1_20260305.jpg";
    picture.FilePath = "/data/pictures/1_20260305.jpg";
    picture.OccurTime = time;
    const struct
    {
        int size;
        const char* text;
    } pictureSizes[] = {{0, "Size(KB):1"}, {1, "Size(KB):1"}, {250, "Size(KB):250"}};
    // Zero is shown as 1 KB, so a picture's tip does not give a size of nothing.
    for (const auto& c : pictureSizes) {
        picture.FileSize = c.size;
        EXPECT_EQ(PictureTip(picture), QStringLiteral("Name: 1_20260305.jpg\nPath: /data/pictures/1_20260305.jpg\n") +
                                           c.text + QStringLiteral("\nCreate Time: 2026-03-05 08:09:10"));
    }

    orka6300::VideoFileInfo clip;
    clip.FileName = "2_clip.mp4";
    clip.FilePath = "/v/2_clip.mp4";
    clip.OccurTime = time;
    const struct
    {
        int size;
        // A clip's size is given in KB and shown in MB with two decimals: 1536 / 1024 is 1.50. 5 /
        // 1024 would round to 0.00, so 0.01 is the least that is shown.
        const char* text;
    } clipSizes[] = {{0, "Size(MB):0.01"}, {5, "Size(MB):0.01"}, {1536, "Size(MB):1.50"}, {10240, "Size(MB):10.00"}};
    for (const auto& c : clipSizes) {
        clip.FileSize = c.size;
        // The size is the third line of the tip. With value() a shorter tip gives an empty text
        // and a failed check instead of an index out of range.
        EXPECT_EQ(ClipTip(clip).split('\n').value(2), QString(c.text)) << c.size;
    }
    // A time past 2038 is shown whole, not cut to 32 bits.
    EXPECT_EQ(CaptureTimeText(At("2040-01-02 03:04:05").toSecsSinceEpoch()), QStringLiteral("2040-01-02 03:04:05"));
}

// The suffix is replaced at the end of the file name alone. Replacing ".mp4" wherever it occurs
// would turn /v/x.mp4.d/a.mp4 into a path in another folder.
TEST(LocalFileRulesTest, OnlyTheFileNamesSuffixChanges)
{
    const struct
    {
        const char* clip;
        const char* thumbnail;
    } cases[] = {
        {"/v/a.mp4", "/v/a.jpg"},
        {"/v/x.mp4.d/a.mp4", "/v/x.mp4.d/a.jpg"}, // a folder with ".mp4" in its name stays
        {"/v/a.mp4.bak/b.mp4", "/v/a.mp4.bak/b.jpg"},
        {"/v/clip.MP4", "/v/clip.MP4"}, // case-sensitive
        {"/v/a.mp4x", "/v/a.mp4x"},
        {"/v.mp4/", "/v.mp4/"}, // no file name
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClipThumbnailPath(c.clip), QString(c.thumbnail)) << c.clip;
        // The way back is tried only where the suffix changed; a path returned as it was is not a
        // thumbnail's path.
        if (QString(c.clip) != QString(c.thumbnail)) {
            EXPECT_EQ(ClipPathOfThumbnail(c.thumbnail), QString(c.clip)) << c.thumbnail;
        }
    }
    // The same rule in the other direction: the folder named p.jpg stays.
    EXPECT_EQ(ClipPathOfThumbnail("/p.jpg/a.jpg"), QStringLiteral("/p.jpg/a.mp4"));
}

// A suffix is added only to a name without one: .jpg for a picture, .mp4 for a clip. One that was
// typed is kept even if it is not the default, and a dot in a folder's name does not count as a
// suffix.
TEST(LocalFileRulesTest, SaveAsNamesAndDiskSpace)
{
    const struct
    {
        const char* chosen;
        bool picture;
        const char* name;
    } names[] = {
        {"/out/shot", true, "/out/shot.jpg"},      {"/out/shot.png", true, "/out/shot.png"},
        {"/out/clip", false, "/out/clip.mp4"},     {"/out/clip.mp4", false, "/out/clip.mp4"},
        {"/out.d/clip", false, "/out.d/clip.mp4"},
    };
    for (const auto& c : names)
        EXPECT_EQ(WithDefaultSuffix(c.chosen, c.picture), QString(c.name)) << c.chosen;

    const QStringList sources{"/a/1.jpg", "/b/2.jpg"};
    EXPECT_EQ(FolderDestinations("/out", sources), QStringList({"/out/1.jpg", "/out/2.jpg"}));
    // The folder may end with a slash or not; neither way doubles it. Of the source only the file
    // name is kept.
    EXPECT_EQ(FolderDestinations("/out/", sources), QStringList({"/out/1.jpg", "/out/2.jpg"}));
    // Each name is led by a line break, the first one too, so the result can follow a line of text
    // directly.
    EXPECT_EQ(JoinFileNames(sources), QStringLiteral("\n1.jpg\n2.jpg"));

    // The query's result is judged first: -1 gives 3 however much space is free. After that 0
    // means enough and 2 too little, and a space exactly as large as the files is enough. The last
    // row does the same at the top of the 64-bit range.
    const struct
    {
        int query;
        std::uint64_t free, total;
        int answer;
    } spaces[] = {{0, 100, 100, 0}, {0, 99, 100, 2}, {-1, 1000, 1, 3}, {0, ~0ull, ~0ull - 1, 0}};
    for (const auto& c : spaces)
        EXPECT_EQ(DiskSpaceAnswer(c.query, c.free, c.total), c.answer) << c.free << " " << c.total;

    // 5242880 is 5 * 1024 * 1024; the limit itself is still allowed and one byte more is not.
    EXPECT_TRUE(MailSizeAllowed(5242880));
    EXPECT_FALSE(MailSizeAllowed(5242881));
}

TEST(LocalFileRulesTest, EveryCameraOfTheSelectionIsAskedOnce)
{
    // Camera 7 passes, camera 8 is refused, camera -1 was deleted.
    QList<int> asked;
    // Notes each question, so the test sees the order and that no camera is asked twice.
    auto right = [&asked](int camera) {
        asked << camera;
        return camera == 7;
    };
    bool refused = true;
    // Camera 7 has two files but is asked once, and its answer serves both. Files of a refused
    // camera are left out while the others go on in their old order.
    EXPECT_EQ(FilesWithRight({{7, "a"}, {8, "b"}, {7, "c"}, {-1, "d"}}, right, refused), QStringList({"a", "c"}));
    EXPECT_TRUE(refused);
    EXPECT_EQ(asked, QList<int>({7, 8, -1}));

    EXPECT_EQ(FilesWithRight({{7, "a"}, {7, "b"}}, right, refused), QStringList({"a", "b"}));
    // The flag was true from the call before, so it must be set anew by each call and not merely
    // raised.
    EXPECT_FALSE(refused);
    // The first file's camera passing lets no later camera through.
    EXPECT_TRUE(FilesWithRight({{8, "b"}}, right, refused).isEmpty());
    EXPECT_TRUE(refused);
}

TEST(LocalFileRulesTest, PrintCellsAndHeader)
{
    // Four rows for each file and one more: 3 * 4 + 1 = 13, and a single row without files.
    EXPECT_EQ(PrintTableRows(0), 1);
    EXPECT_EQ(PrintTableRows(3), 13);
    // The writable cell is in column 1 of the fourth row of each group: rows 3, 7 and 11 for three
    // files. A negative row, which stands for no cell, is refused.
    const struct
    {
        int row, column;
        bool writable;
    } cells[] = {{3, 1, true},  {7, 1, true},  {11, 1, true}, {3, 0, false}, {0, 0, false},
                 {0, 1, false}, {1, 1, false}, {2, 1, false}, {4, 1, false}, {-1, 1, false}};
    for (const auto& c : cells)
        EXPECT_EQ(IsDescriptionCell(c.row, c.column), c.writable) << c.row << "," << c.column;

    // One name is put before the title without a space. With several names the title stands alone,
    // and with none the header is empty.
    EXPECT_EQ(PrintHeaderText({}, "Capture"), QString());
    EXPECT_EQ(PrintHeaderText({"Gate"}, "Capture"), QStringLiteral("GateCapture"));
    EXPECT_EQ(PrintHeaderText({"Gate", "Yard", "Gate"}, "Capture"), QStringLiteral("Capture"));
}

// ---- the copy loop over real files ----

class CopyLoopTest : public ::testing::Test
{
protected:
    // The copies get a folder of their own, so listing it shows nothing but what the loop made.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkdir("out");
    }

    QString Source(const QString& name, const QByteArray& content = "data")
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // An EXPECT, because the ASSERT macros can be used only in functions that return void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    QString Out(const QString& name) const { return m_dir.filePath("out/" + name); }
    // A file that cannot be opened reads as empty, so comparing its content fails without a
    // separate check for existence.
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // QFile as the platform copy: overwrite removes the old file first.
    static bool Copy(const QString& from, const QString& to, bool overwrite)
    {
        // QFile::copy refuses an existing destination, so overwriting needs the removal first.
        if (QFile::exists(to)) {
            if (!overwrite)
                return false;
            QFile::remove(to);
        }
        return QFile::copy(from, to);
    }

    QTemporaryDir m_dir;
    // The loop gets this as its stop flag. The tests set it before the call or from within the
    // copy function.
    std::atomic<bool> m_stop{false};
};

// A file that fails does not end the loop: the files after it are still copied and the result is
// false. Lists of unequal length are refused before anything is copied, and no source is reported
// as failed.
TEST_F(CopyLoopTest, Cases)
{
    const QString a = Source("a.jpg", "A"), b = Source("b.jpg", "B"), gone = m_dir.filePath("gone.jpg");
    QFile existing(Out("x.jpg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    // Closed before the loop runs, so that "old" is on disk when the case without overwriting
    // looks for it.
    existing.close();
    // 300 letters are more than the 255 that common file systems allow for a name, so the copy
    // itself fails.
    const QString longName = Out(QString(300, QLatin1Char('n')) + ".jpg");

    const struct
    {
        const char* what;
        QStringList sources, destinations;
        bool overwrite;
        bool result;
        // The sources that failed, not their destinations.
        QStringList failed;
    } cases[] = {
        {"empty lists", {}, {}, true, true, {}},
        {"unequal lists", {a, b}, {Out("1.jpg")}, true, false, {}},
        {"two files", {a, b}, {Out("a.jpg"), Out("b.jpg")}, true, true, {}},
        {"a missing source", {a, gone, b}, {Out("a2.jpg"), Out("g.jpg"), Out("b2.jpg")}, true, false, {gone}},
        {"existing destination kept", {a}, {Out("x.jpg")}, false, false, {a}},
        {"same destination twice", {a, b}, {Out("same.jpg"), Out("same.jpg")}, true, true, {}},
        {"a path the file system refuses", {a, b}, {longName, Out("b3.jpg")}, true, false, {a}},
    };
    for (const auto& c : cases) {
        // An entry from before shows that the loop adds to the list and does not clear it.
        QStringList failed{"earlier"};
        EXPECT_EQ(CopyFileList(c.sources, c.destinations, failed, c.overwrite, m_stop, Copy), c.result) << c.what;
        EXPECT_EQ(failed, QStringList{"earlier"} + c.failed) << c.what;
    }
    EXPECT_EQ(Read(Out("a.jpg")), QByteArray("A"));
    EXPECT_EQ(Read(Out("b2.jpg")), QByteArray("B"));
    EXPECT_FALSE(QFile::exists(Out("g.jpg")));
    EXPECT_FALSE(QFile::exists(Out("1.jpg")));
    EXPECT_EQ(Read(Out("x.jpg")), QByteArray("old"));
    EXPECT_EQ(Read(Out("same.jpg")), QByteArray("B")); // the second replaces the first
    EXPECT_EQ(Read(Out("b3.jpg")), QByteArray("B"));
}

TEST_F(CopyLoopTest, StopIsHonouredBetweenFiles)
{
    const QStringList sources{Source("1.jpg"), Source("2.jpg"), Source("3.jpg")};
    // Out("") ends with a slash, which FolderDestinations accepts.
    const QStringList destinations = FolderDestinations(Out(""), sources);

    // Before the first file: nothing copied, everything listed.
    m_stop = true;
    QStringList failed;
    EXPECT_FALSE(CopyFileList(sources, destinations, failed, true, m_stop, Copy));
    EXPECT_EQ(failed, sources);
    EXPECT_TRUE(QDir(Out("")).entryList(QDir::Files).isEmpty());

    // While file 1 is copied: it completes, the later ones are listed.
    m_stop = false;
    failed.clear();
    int copied = 0;
    // Raises the flag in the middle of the second copy and still finishes it. The loop looks at
    // the flag again before the third file, so that one is listed as failed and not made.
    auto stopDuringSecond = [&](const QString& from, const QString& to, bool overwrite) {
        if (++copied == 2)
            m_stop = true;
        return Copy(from, to, overwrite);
    };
    EXPECT_FALSE(CopyFileList(sources, destinations, failed, true, m_stop, stopDuringSecond));
    EXPECT_EQ(failed, sources.mid(2));
    EXPECT_TRUE(QFile::exists(destinations[1]));
    EXPECT_FALSE(QFile::exists(destinations[2]));
}

} // namespace
