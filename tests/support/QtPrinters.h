#pragma once

// How a failed check prints a QString (alone or in a list): as its text in
// UTF-8 between quotes, with quotes, backslashes and control characters
// escaped. Left to gtest, a QString is a container of QChar and prints as
// raw bytes. The build puts this header in every test's code; a test that
// sees no Qt gets nothing from it.

#if __has_include(<QtCore/QString>)

#include <cstdio>
#include <ostream>

#include <QtCore/QByteArray>
#include <QtCore/QString>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"';
    for (const char c : text.toUtf8()) {
        if (c == '"' || c == '\\') {
            *out << '\\' << c;
        } else if (c == '\n') {
            *out << "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            *out << escaped;
        } else {
            *out << c;
        }
    }
    *out << '"';
}
QT_END_NAMESPACE

#endif
