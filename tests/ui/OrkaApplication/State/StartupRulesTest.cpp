/*
 * Checks the start-up rules as plain functions, with numbers, texts and rectangles passed in, so
 * no window or real screen is needed.
 */
#include <gtest/gtest.h>

#include "ui/OrkaApplication/State/StartupRules.h"

using namespace Orka6300;

TEST(StartupRulesTest, ProgressStaysInItsRangeAndEndsAtExactly100)
{
    // The lower bound can be reached, the upper one cannot: {1, 6} allows 1 to 5, so random 5 must
    // already wrap.
    const int ranges[][2] = {{1, 6}, {7, 15}, {16, 25}, {30, 50}, {60, 75}, {80, 92}};
    for (const auto& r : ranges) {
        for (int random : {0, 1, 4, 5, 13, 99, 2147483647}) {
            const int v = ProgressValue(r[0], r[1], random);
            EXPECT_GE(v, r[0]);
            EXPECT_LT(v, r[1]);
        }
    }
    // With no room between the bounds, or with them reversed, the first one is returned.
    EXPECT_EQ(ProgressValue(100, 100, 12345), 100);
    EXPECT_EQ(ProgressValue(9, 3, 7), 9);
}

TEST(StartupRulesTest, StartupPictureByLanguageAndChoice)
{
    const QString dir = ":/Orka6300/StartUp/Images/StartUp/";
    // An empty choice counts as "0".
    EXPECT_EQ(StartupPicturePath(1, ""), dir + "LoadingBgChineseZelt.png");
    EXPECT_EQ(StartupPicturePath(1, "0"), dir + "LoadingBgChineseZelt.png");
    EXPECT_EQ(StartupPicturePath(1, "1"), dir + "LoadingBgChinese.png");
    // Index 11 takes the English pictures; of the indexes tried, 1 alone has Chinese ones.
    EXPECT_EQ(StartupPicturePath(11, "1"), dir + "LoadingBgEnglish.png");
    EXPECT_EQ(StartupPicturePath(0, "0"), dir + "LoadingBgEnglishZelt.png");
}

TEST(StartupRulesTest, ScreenSizeTestTakesWidthAndHeightFromAnyScreen)
{
    EXPECT_TRUE(ScreensFitMinimum({QRect(0, 0, 1024, 768)}));
    EXPECT_FALSE(ScreensFitMinimum({QRect(0, 0, 1023, 768)}));
    // Widths are not added up: two screens of 800 do not make 1600.
    EXPECT_FALSE(ScreensFitMinimum({QRect(0, 0, 800, 600), QRect(800, 0, 800, 600)}));
    // The first screen gives the width, the second the height; neither fits alone.
    EXPECT_TRUE(ScreensFitMinimum({QRect(0, 0, 1280, 600), QRect(0, 600, 600, 800)}));
    EXPECT_FALSE(ScreensFitMinimum({}));
}

TEST(StartupRulesTest, OnlyTheWholeOptionAfterTheProgramTurnsTheWaitsOff)
{
    // The first argument is skipped and the option must match whole.
    const struct
    {
        QStringList arguments;
        bool off;
    } cases[] = {
        {{"Orka6300"}, false},
        {{"Orka6300", "--no-startup-waits"}, true},
        {{"Orka6300", "--data-dir", "/tmp/x", "--no-startup-waits"}, true},
        {{"--no-startup-waits"}, false}, // the program's own name
        {{"Orka6300", "--no-startup-waits=1"}, false},
        {{"Orka6300", "--no-startup"}, false},
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartupWaitsOff(c.arguments), c.off) << c.arguments.join(' ').toStdString();
}
