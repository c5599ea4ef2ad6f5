/*
 * Turns a language number held as text into a translation folder, a locale pair and an application
 * font. The text is parsed first, and the resulting number then serves both the table lookup and
 * the font choice, which do not call each other. Nothing is kept between calls.
 */
#include "ui/MainWindow/State/Languages.h"

namespace Orka6300 {

namespace {

// A row's position is its language number, so a row put in the middle would shift the later
// numbers, including the 9 (Korean) and 10 (Thai) that LanguageFontFamily tests.
const LanguageRow kLanguages[kLanguageCount] = {
    {"English", QLocale::English, QLocale::UnitedStates},
    {"Chinese", QLocale::Chinese, QLocale::China},
    {"Greek", QLocale::Greek, QLocale::Greece},
    {"Dutch", QLocale::Dutch, QLocale::Netherlands},
    {"Czech", QLocale::Czech, QLocale::CzechRepublic},
    {"Slovak", QLocale::Slovak, QLocale::Slovakia},
    {"French", QLocale::French, QLocale::France},
    {"Italian", QLocale::Italian, QLocale::Italy},
    {"Russian", QLocale::Russian, QLocale::RussianFederation},
    {"Korean", QLocale::Korean, QLocale::RepublicOfKorea},
    {"Thai", QLocale::Thai, QLocale::Thailand},
    {"Traditional_Chinese", QLocale::Chinese, QLocale::Taiwan},
    {"Malaysia", QLocale::Malay, QLocale::Malaysia},
    {"Hebrew", QLocale::Hebrew, QLocale::Israel},
    {"Bulgarian", QLocale::Bulgarian, QLocale::Bulgaria},
    {"Portuguese", QLocale::Portuguese, QLocale::Portugal},
    {"Spainish", QLocale::Spanish, QLocale::Spain},
    {"Polish", QLocale::Polish, QLocale::Poland},
    {"Hungarian", QLocale::Hungarian, QLocale::Hungary},
    {"German", QLocale::German, QLocale::Germany},
    {"Croatian", QLocale::Croatian, QLocale::Croatia},
    {"Finnish", QLocale::Finnish, QLocale::Finland},
    {"Vietnamese", QLocale::Vietnamese, QLocale::Vietnam},
    {"Japanese", QLocale::Japanese, QLocale::Japan},
    {"Turkish", QLocale::Turkish, QLocale::Turkey},
};

} // namespace

bool LanguageOf(int index, LanguageRow& row)
{
    // On a refused index the caller's row keeps whatever it held before.
    if (index < 0 || index >= kLanguageCount)
        return false;
    row = kLanguages[index];
    return true;
}

int LanguageIndexFromText(const QString& text)
{
    // Text that is no decimal number falls back to 0, the English row. A number outside the table,
    // such as "99", is returned unchanged and is refused later by LanguageOf.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

QString LanguageFontFamily(int index)
{
    if (index == 10)
        return QStringLiteral("Tahoma");
    if (index == 9)
        return QStringLiteral("Batang");
    return QStringLiteral("Arial");
}

} // namespace Orka6300
