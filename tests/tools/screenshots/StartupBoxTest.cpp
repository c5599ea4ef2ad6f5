// The screenshot program's start-up boxes look as the client's: a damaged
// database ends the start, and the client tells it with the error icon.

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Pixels of the error icon's red, which no other part of a box has.
int RedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                ++count;
        }
    }
    return count;
}

TEST(StartupBoxTest, DamagedDatabaseShowsTheErrorIcon)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess shots;
    shots.start(QStringLiteral(ORKA_SCREENSHOTS),
                {QStringLiteral("--data-dir"), qEnvironmentVariable("ORKA6300_PROGRAM_TEMPLATE"),
                 QStringLiteral("--out"), out.path(), QStringLiteral("--fresh"),
                 QStringLiteral("startup-warning-database")});
    ASSERT_TRUE(shots.waitForFinished(-1));
    ASSERT_EQ(shots.exitCode(), 0) << shots.readAllStandardError().toStdString();
    const QImage shot(out.filePath(QStringLiteral("startup-warning-database.png")));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(RedPixels(shot), 50);
}

} // namespace
