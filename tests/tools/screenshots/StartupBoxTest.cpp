// The screenshot program's start-up boxes look as the client's: a damaged
// database ends the start, and the client tells it with the error icon.

#include "tests/tools/screenshots/ShotSupport.h"

namespace {

// Pixels of the error icon's red, which no other part of a box has.
int RedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += ShotSupport::IsRed(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

TEST(StartupBoxTest, DamagedDatabaseShowsTheErrorIcon)
{
    const QImage shot = ShotSupport::Shoot(QStringLiteral("startup-warning-database"));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(RedPixels(shot), 50);
}

} // namespace
