#pragma once

// A table of code texts, sorted by code, looked up whole: a code it does not
// list has no text.

#include <algorithm>
#include <iterator>

#include <QCoreApplication>
#include <QString>

struct CodeText
{
    long long code;
    const char* text;
};

// The untranslated text of the code, or null.
template <std::size_t N>
const char* FindCodeText(const CodeText (&table)[N], long long code)
{
    const CodeText* found = std::lower_bound(std::begin(table), std::end(table), code,
                                             [](const CodeText& entry, long long c) { return entry.code < c; });
    return found != std::end(table) && found->code == code ? found->text : nullptr;
}

// The text translated in the context "QObject"; empty, without a look-up, for an unlisted code.
template <std::size_t N>
QString TranslatedCodeText(const CodeText (&table)[N], long long code)
{
    const char* text = FindCodeText(table, code);
    return text ? QCoreApplication::translate("QObject", text) : QString();
}
