/*
 * Converts 8-bit text, checks addresses and user names, and fits texts into labels. The
 * conversions share one process-wide codec pointer, which falls back to the locale's codec while
 * it is null. The IPv4 functions all rest on one strict splitter. The name check and the two label
 * functions work on whole characters or line-break positions, so that they neither misjudge nor
 * split a character stored as a surrogate pair.
 */
#include "OrkaGUIToolkit/Core/TextUtil.h"

#include <QAtomicPointer>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTextCodec>

#include <algorithm>
#include <vector>

#include <arpa/inet.h>

namespace OrkaGUIToolkit {

namespace {

// Not owned here: the codec set must stay alive as long as conversions may use it.
QAtomicPointer<QTextCodec> g_codec;

QTextCodec* CodecOrDefault(QTextCodec* codec) { return codec != nullptr ? codec : GetGuiTextCodec(); }

// The four parts of a dotted IPv4 address, false when it is none.
bool SplitIp4(const QString& text, quint32 parts[4])
{
    // Empty parts are kept by the split, so "1..2.3" also gives four parts and is refused by the
    // isEmpty test below.
    const QStringList list = text.split(QLatin1Char('.'));
    if (list.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QString& part = list.at(i);
        if (part.isEmpty() || part.size() > 3)
            return false;
        // Checked by hand because toUInt would also take a sign or blanks around the digits. With
        // at most three digits the number cannot overflow, and "010" reads as decimal 10.
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        parts[i] = part.toUInt();
        if (parts[i] > 255)
            return false;
    }
    return true;
}

} // namespace

void InitGuiTextCodec(QTextCodec* codec) { g_codec.storeRelease(codec); }

QTextCodec* GetGuiTextCodec()
{
    QTextCodec* codec = g_codec.loadAcquire();
    return codec != nullptr ? codec : QTextCodec::codecForLocale();
}

void InitGuiLocale(const QLocale& locale) { QLocale::setDefault(locale); }

QString ConvertToUnicode(const char* text, QTextCodec* codec)
{
    if (text == nullptr)
        return QString();
    return CodecOrDefault(codec)->toUnicode(text, int(qstrlen(text)));
}

QString ConvertToUnicode(const QByteArray& text, QTextCodec* codec)
{
    // A fixed-size buffer is read up to its first NUL, or whole when it has none.
    const int end = text.indexOf('\0');
    return CodecOrDefault(codec)->toUnicode(text.constData(), end < 0 ? text.size() : end);
}

QByteArray ConvertFromUnicode(const QString& text, QTextCodec* codec)
{
    return CodecOrDefault(codec)->fromUnicode(text);
}

bool ParseIp4(const QString& text)
{
    quint32 parts[4];
    return SplitIp4(text, parts);
}

bool ParseIpv6(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    // inet_pton reads a C string, so a NUL inside would hide whatever follows it. A zone suffix as
    // in "fe80::1%eth0" is refused as well.
    if (latin.isEmpty() || latin.contains('\0') || text.contains(QLatin1Char('%')))
        return false;
    in6_addr address;
    return inet_pton(AF_INET6, latin.constData(), &address) == 1;
}

bool IsNetMask(const QString& text)
{
    quint32 parts[4];
    if (!SplitIp4(text, parts))
        return false;
    const quint32 mask = (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
    // Ones then zeros: the inverted mask plus one is a power of two (or 0).
    const quint32 inverted = ~mask;
    return (inverted & (inverted + 1)) == 0;
}

QString IPToFullString(const QString& text)
{
    quint32 parts[4];
    if (!SplitIp4(text, parts))
        return text;
    return QString::asprintf("%03u.%03u.%03u.%03u", parts[0], parts[1], parts[2], parts[3]);
}

bool IsInputValid(const QString& text) { return !text.contains(QLatin1Char('\'')); }

bool IsInputValidV2(const QString& text)
{
    return !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\'));
}

namespace {

// Letters that show as nothing: the Unicode default-ignorable code points
// (format characters, variation selectors, Hangul fillers, tag characters and
// the like, whatever their category) and the braille blank.
bool IsInvisibleLetter(uint code)
{
    static const struct
    {
        uint first;
        uint last;
    } kRanges[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160}, {0x17B4, 0x17B5},
        {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F}, {0x2800, 0x2800},
        {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8},
        {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    // Both ends of a range belong to it. The scan is linear, so the ranges need no particular
    // order.
    for (const auto& range : kRanges)
        if (code >= range.first && code <= range.last)
            return true;
    return false;
}

} // namespace

UserNameProblem CheckUserName(const QString& name)
{
    // Trimming serves this test only: a name with blanks around it passes, and FoldedUserName
    // drops them when names are compared.
    if (name.trimmed().isEmpty())
        return UserNameProblem::Empty;
    // As UTF-32, a character beyond the 16-bit range is judged as one code point and not as two
    // surrogates. The first offending character decides which problem is reported.
    const QVector<uint> codes = name.toUcs4();
    for (uint code : codes) {
        switch (QChar::category(code)) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return UserNameProblem::ControlCharacter;
        case QChar::Other_Format:
            return UserNameProblem::InvisibleMark;
        default:
            // Catches the invisible characters whose category is not Other_Format, such as letters
            // and marks.
            if (IsInvisibleLetter(code))
                return UserNameProblem::InvisibleMark;
            break;
        }
    }
    return UserNameProblem::None;
}

QString FoldedUserName(const QString& name) { return name.trimmed().toCaseFolded(); }

QString ElideKeepingEnd(const QString& text, int width, const std::function<int(const QString&)>& advance)
{
    if (advance(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    const int dots = advance(ellipsis);
    const int room = width - dots;
    // No room for any character beside the ellipsis: show it alone if it fits, else nothing.
    if (room <= 0)
        return dots <= width ? ellipsis : QString();
    const int size = static_cast<int>(text.size());
    // A cut never splits a surrogate pair.
    auto isCut = [&text, size](int at) { return at <= 0 || at >= size || !text.at(at).isLowSurrogate(); };
    // Of the lengths in [from, to] that cut whole characters, the longest that fits, else `none`.
    // Widths grow with the length, so the lengths that fit come first: a binary search, not a scan.
    std::vector<int> lengths;
    // partition_point needs the lengths ascending and every fitting one before the first that does
    // not. It reads the shared list, so collect must run before each call.
    auto longest = [&lengths](int none, const std::function<bool(int)>& fits) {
        const auto end = std::partition_point(lengths.begin(), lengths.end(), fits);
        return end == lengths.begin() ? none : *(end - 1);
    };
    // Counted from the end, a piece of n units is cut at size - n; from the start, at n. An empty
    // range leaves no lengths, and longest then returns its fallback.
    auto collect = [&](int from, int to, bool atEnd) {
        lengths.clear();
        for (int n = from; n <= to; ++n)
            if (isCut(atEnd ? size - n : n))
                lengths.push_back(n);
    };
    collect(1, size - 1, true);
    // Three quarters without a division. With units 10 wide, a 20-unit text and a width of 110,
    // the room is 100: the tail takes 7 units (280 <= 300), and the head gets the remaining 30,
    // which is 3 units.
    int tail = longest(0, [&](int n) { return advance(text.right(n)) * 4 <= room * 3; }); // kept at the end
    const int left = room - (tail > 0 ? advance(text.right(tail)) : 0);
    // The upper bound keeps head and tail from meeting, so at least one unit is always left out.
    collect(1, size - tail - 1, false);
    const int head = longest(0, [&](int n) { return advance(text.left(n)) <= left; });
    // What the start leaves of its share goes to the end.
    const int headWidth = advance(text.left(head));
    // Only longer tails are tried; when none fits, the first tail stands.
    collect(tail + 1, size - head - 1, true);
    tail = longest(tail, [&](int n) { return headWidth + advance(text.right(n)) <= room; });
    return text.left(head) + ellipsis + text.right(tail);
}

QString Unbreakable(const QString& text)
{
    QString run;
    // The boundaries are found in the original text, so the positions stay right while the run
    // grows by the joiners.
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    int from = 0;
    // The finder gives -1 when it is done, and the boundary at the text's end needs no joiner. "ab
    // cd" breaks at 3 and becomes "ab", a no-break space, a joiner and "cd". The result is for
    // display, as it no longer equals the input.
    for (int at = lines.toNextBoundary(); at > 0 && at < text.size(); at = lines.toNextBoundary()) {
        run += text.mid(from, at - from);
        run += QChar(0x2060);
        from = at;
    }
    run += text.mid(from);
    // A blank is a place to break whatever joins it.
    for (QChar& c : run)
        if (c == QLatin1Char(' '))
            c = QChar(QChar::Nbsp);
    return run;
}

} // namespace OrkaGUIToolkit
