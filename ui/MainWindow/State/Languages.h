#pragma once

// The client's languages: their translation folders and locales, read from
// the client configuration's language number, and their application fonts.

#include <QLocale>
#include <QString>

namespace Orka6300 {

struct LanguageRow
{
    const char* folder;
    QLocale::Language language;
    QLocale::Country country;
};

constexpr int kLanguageCount = 25;

// The row of a language index; false outside 0 to kLanguageCount - 1.
bool LanguageOf(int index, LanguageRow& row);
// The language index of the client configuration's text; 0 when it is no number.
int LanguageIndexFromText(const QString& text);
// The replacement application font of a language: "Tahoma" (Thai), "Batang"
// (Korean), else "Arial".
QString LanguageFontFamily(int index);

} // namespace Orka6300
