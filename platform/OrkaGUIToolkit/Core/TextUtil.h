#pragma once

// 8-bit text, locale and address texts.

#include <functional>

#include <QByteArray>
#include <QLocale>
#include <QString>

class QTextCodec;

namespace OrkaGUIToolkit {

// Sets the codec that ConvertToUnicode and ConvertFromUnicode use when given
// none; start-up passes the locale's. A null codec restores the locale's.
void InitGuiTextCodec(QTextCodec* codec);
QTextCodec* GetGuiTextCodec();

// Makes the locale the default one of every QLocale built afterwards.
void InitGuiLocale(const QLocale& locale);

// 8-bit text to QString with the codec, or with the default codec when the
// codec is null. A null pointer gives an empty text; both forms stop at the
// first NUL. Device parameter blocks pass the GBK codec for their
// 32-byte names.
QString ConvertToUnicode(const char* text, QTextCodec* codec = nullptr);
QString ConvertToUnicode(const QByteArray& text, QTextCodec* codec = nullptr);
// QString to 8-bit text, with the codec or the default one.
QByteArray ConvertFromUnicode(const QString& text, QTextCodec* codec = nullptr);

// Four dot-separated decimal parts of 0 to 255, nothing else.
bool ParseIp4(const QString& text);
bool ParseIpv6(const QString& text);
// A dotted IPv4 mask: ones followed by zeros (0.0.0.0 and 255.255.255.255 too).
bool IsNetMask(const QString& text);
// The address with every part padded to three digits, so that addresses sort
// as texts in their numeric order; a text ParseIp4 refuses comes back as is.
QString IPToFullString(const QString& text);

// False when the text holds the single quote.
bool IsInputValid(const QString& text);
// False when the text holds a slash or a backslash (names used in paths).
bool IsInputValidV2(const QString& text);

// The one rule for user names, wherever they are entered: not empty (nor
// blanks only), no control characters (line breaks included) and no
// invisible or bidirectional marks (format characters: zero-width ones,
// direction overrides and isolates; every default-ignorable letter, such as
// the Hangul fillers and variation selectors, and the braille blank).
enum class UserNameProblem
{
    None,
    Empty,
    ControlCharacter,
    InvisibleMark,
};
UserNameProblem CheckUserName(const QString& name);
// Two user names are the same name when these are equal: trimmed and case folded.
QString FoldedUserName(const QString& name);

// The text fitted into `width` (as `advance` measures a text) by putting an
// ellipsis in its middle. Names of a group differ at their ends
// ("Recorder-8CH_Camera 01", "Recorder-8CH_Camera 02"), so the end gets three
// quarters of the room and the start the rest. A text that fits comes back as is.
QString ElideKeepingEnd(const QString& text, int width, const std::function<int(const QString&)>& advance);

// The text as one unbreakable run (a path, a name) for a wrapped label: a
// word joiner at each place a line could break inside it (after "/" or "-",
// at a blank), and its blanks no-break spaces. It reads the same.
QString Unbreakable(const QString& text);

} // namespace OrkaGUIToolkit
