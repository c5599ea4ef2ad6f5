#pragma once

// Where a label's text falls on its lines, laid out as the label lays it out:
// wrapped at word boundaries in its room, in its font.

#include <algorithm>

#include <QLabel>
#include <QTextLayout>
#include <QTextOption>
#include <QVector>

namespace testsupport {

// The lines (first, last) the text from `from` to `to` falls on, and the
// widest of those lines; first is -1 when it falls on none.
struct Lines
{
    int first = -1;
    int last = -1;
    qreal widest = 0;
};

inline Lines LinesOf(const QLabel* label, int from, int to)
{
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    Lines lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->contentsRect().width());
        const int start = line.textStart();
        const int end = start + line.textLength();
        if (end <= from || start >= to)
            continue;
        lines.first = lines.first < 0 ? line.lineNumber() : lines.first;
        lines.last = line.lineNumber();
        lines.widest = std::max(lines.widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return lines;
}

// Whether each absolute path the label shows (from a "/" at the start or after
// a blank to the next blank, less a closing mark) falls on one line. Read as
// shown: a path kept whole has no-break spaces for its blanks and word
// joiners between its characters, one cut in its middle an ellipsis.
inline bool PathsOnOneLine(const QLabel* label)
{
    const QString shown = label->text();
    QString read;
    QVector<int> at; // index in `shown` of each character of `read`
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i] == QChar(0x2060))
            continue;
        read += shown[i];
        at.append(i);
    }
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\n'); };
    for (int from = 0; from < read.size(); ++from) {
        if (read[from] != QLatin1Char('/') || (from > 0 && !blank(read[from - 1])))
            continue;
        int to = from;
        while (to < read.size() && !blank(read[to]))
            ++to;
        while (to > from + 1 && QStringLiteral(".,;:)").contains(read[to - 1]))
            --to;
        const Lines lines = LinesOf(label, at[from], at[to - 1] + 1);
        if (lines.first < 0 || lines.first != lines.last)
            return false;
        from = to;
    }
    return true;
}

} // namespace testsupport
