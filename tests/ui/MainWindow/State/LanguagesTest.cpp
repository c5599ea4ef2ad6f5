/*
 * Looks up languages by number, giving folder, language and country, and checks how a setting's
 * text becomes such a number and which font goes with it.
 */
#include <gtest/gtest.h>

#include "ui/MainWindow/State/Languages.h"

using namespace Orka6300;

TEST(LanguagesTest, LanguageTable)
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
        // Cleared for each lookup, so no value can be left over from the row before.
        LanguageRow row{};
        ASSERT_TRUE(LanguageOf(r.index, row)) << r.index;
        EXPECT_STREQ(row.folder, r.folder);
        EXPECT_EQ(row.language, r.language);
        EXPECT_EQ(row.country, r.country);
    }
    LanguageRow row{};
    // 25 lies just past the highest number tested above, 24.
    EXPECT_FALSE(LanguageOf(25, row));
    EXPECT_FALSE(LanguageOf(-1, row));
    EXPECT_EQ(LanguageIndexFromText("11"), 11);
    // Text that is no number falls back to 0, which is English.
    EXPECT_EQ(LanguageIndexFromText("abc"), 0);
    EXPECT_EQ(LanguageIndexFromText(""), 0);
    // Numbers 9 and 10 have fonts of their own; 1 gets Arial.
    EXPECT_EQ(LanguageFontFamily(10), "Tahoma");
    EXPECT_EQ(LanguageFontFamily(9), "Batang");
    EXPECT_EQ(LanguageFontFamily(1), "Arial");
}
