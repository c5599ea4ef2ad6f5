#include <gtest/gtest.h>

#include "ui/OrkaApplication/State/StartupRules.h"

using namespace Orka6300;

TEST(StartupRulesTest, ProgressStaysInItsRangeAndEndsAtExactly100)
{
    const int ranges[][2] = {{1, 6}, {7, 15}, {16, 25}, {30, 50}, {60, 75}, {80, 92}};
    for (const auto& r : ranges) {
        for (int random : {0, 1, 4, 5, 13, 99, 2147483647}) {
            const int v = ProgressValue(r[0], r[1], random);
            EXPECT_GE(v, r[0]);
            EXPECT_LT(v, r[1]);
        }
    }
    EXPECT_EQ(ProgressValue(100, 100, 12345), 100);
    EXPECT_EQ(ProgressValue(9, 3, 7), 9);
}

TEST(StartupRulesTest, LanguageTable)
{
    struct Row
    {
        int index;
        const char* folder;
        QLocale::Language language;
        QLocale::Country country;
    } rows[] = {
        {0, "English", QLocale::English, QLocale::UnitedStates},
        {1, "Chinese", QLocale::Chinese, QLocale::China},
        {11, "Traditional_Chinese", QLocale::Chinese, QLocale::Taiwan},
        {12, "Malaysia", QLocale::Malay, QLocale::Malaysia},
        {16, "Spainish", QLocale::Spanish, QLocale::Spain},
        {24, "Turkish", QLocale::Turkish, QLocale::Turkey},
    };
    for (const Row& r : rows) {
        LanguageRow row{};
        ASSERT_TRUE(LanguageOf(r.index, row)) << r.index;
        EXPECT_STREQ(row.folder, r.folder);
        EXPECT_EQ(row.language, r.language);
        EXPECT_EQ(row.country, r.country);
    }
    LanguageRow row{};
    EXPECT_FALSE(LanguageOf(25, row));
    EXPECT_FALSE(LanguageOf(-1, row));
    EXPECT_EQ(LanguageIndexFromText("11"), 11);
    EXPECT_EQ(LanguageIndexFromText("abc"), 0);
    EXPECT_EQ(LanguageIndexFromText(""), 0);
    EXPECT_EQ(LanguageFontFamily(10), "Tahoma");
    EXPECT_EQ(LanguageFontFamily(9), "Batang");
    EXPECT_EQ(LanguageFontFamily(1), "Arial");
}

TEST(StartupRulesTest, StartupPictureByLanguageAndChoice)
{
    const QString dir = ":/Orka6300/StartUp/Images/StartUp/";
    EXPECT_EQ(StartupPicturePath(1, ""), dir + "LoadingBgChineseZelt.png");
    EXPECT_EQ(StartupPicturePath(1, "0"), dir + "LoadingBgChineseZelt.png");
    EXPECT_EQ(StartupPicturePath(1, "1"), dir + "LoadingBgChinese.png");
    EXPECT_EQ(StartupPicturePath(11, "1"), dir + "LoadingBgEnglish.png");
    EXPECT_EQ(StartupPicturePath(0, "0"), dir + "LoadingBgEnglishZelt.png");
}

TEST(StartupRulesTest, ScreenSizeTestTakesWidthAndHeightFromAnyScreen)
{
    EXPECT_TRUE(ScreensFitMinimum({QRect(0, 0, 1024, 768)}));
    EXPECT_FALSE(ScreensFitMinimum({QRect(0, 0, 1023, 768)}));
    EXPECT_FALSE(ScreensFitMinimum({QRect(0, 0, 800, 600), QRect(800, 0, 800, 600)}));
    EXPECT_TRUE(ScreensFitMinimum({QRect(0, 0, 1280, 600), QRect(0, 600, 600, 800)}));
    EXPECT_FALSE(ScreensFitMinimum({}));
}
