#pragma once

// Small start-up rules as plain functions: the splash progress value, the
// languages with their translation folders and locales, the start-up picture
// and the screen size test.

#include <QLocale>
#include <QRect>
#include <QString>
#include <QVector>

namespace Orka6300 {

// low when low is not below high, else low + random % (high - low): a value
// in [low, high). random is any non-negative number (qrand()).
int ProgressValue(int low, int high, int random);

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

// The start-up picture's resource path by language and the configured
// picture choice (item 3 as text; missing counts as 0).
QString StartupPicturePath(int language, const QString& pictureChoice);

// True when some screen reaches 1024 wide and some (maybe another) 768 high.
bool ScreensFitMinimum(const QVector<QRect>& screens);

} // namespace Orka6300
