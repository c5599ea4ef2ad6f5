// The event pages' shots show the camera's live video under the armed area,
// as the client's pages do, not the black of a window that shows nothing yet.

#include "tests/tools/screenshots/ShotSupport.h"

namespace {

struct Counts
{
    int red = 0;   // the armed area's outlines
    int black = 0; // a play window without pictures
};

Counts CountPixels(const QImage& image)
{
    Counts counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (ShotSupport::IsRed(c))
                ++counts.red;
            if (c.red() < 24 && c.green() < 24 && c.blue() < 24)
                ++counts.black;
        }
    }
    return counts;
}

class AreaVideoTest : public testing::TestWithParam<const char*>
{};

TEST_P(AreaVideoTest, ShowsVideoWithTheArmedArea)
{
    const QImage shot = ShotSupport::Shoot(QString::fromLatin1(GetParam()));
    ASSERT_FALSE(shot.isNull());
    const Counts counts = CountPixels(shot);
    // The play window holds some 100000 pixels, all black without pictures;
    // the video's caption is the only black in it.
    EXPECT_LT(counts.black, 30000);
    EXPECT_GT(counts.red, 2000);
}

INSTANTIATE_TEST_SUITE_P(Pages, AreaVideoTest, testing::Values("event-management-motion", "event-management-tamper"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return info.index == 0 ? std::string("Motion") : std::string("Tamper");
                         });

} // namespace
