#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace orka6300 {

// Length of the longest prefix of text that holds at most maxBytes bytes and
// does not end inside a UTF-8 character (bytes that are not UTF-8 count alone).
std::size_t Utf8PrefixBytes(const std::string& text, std::size_t maxBytes);

// Text cut to at most maxBytes bytes on a character boundary.
inline std::string CutUtf8Bytes(const std::string& text, std::size_t maxBytes)
{
    return text.substr(0, Utf8PrefixBytes(text, maxBytes));
}

// The form a text from outside is stored in: up to its first NUL (the
// stored field ends there), cut to maxBytes on a character boundary. Every
// check of a text (uniqueness above all) compares this form.
inline std::string StoredText(const std::string &text, std::size_t maxBytes)
{
    return CutUtf8Bytes(text.substr(0, text.find('\0')), maxBytes);
}

// Copies text into a zero-terminated field of N bytes: the field is zero-filled
// and holds at most N - 1 bytes, cut on a character boundary.
template <std::size_t N>
void CopyToField(char (&field)[N], const std::string& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), Utf8PrefixBytes(text, N - 1));
}

template <std::size_t N>
std::string FieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

inline void CopyToRowField(char (&field)[65], const std::string& text) { CopyToField(field, text); }
inline void CopyToFixed129(char (&field)[129], const std::string& text) { CopyToField(field, text); }
inline void CopyToRowField2(char (&field)[256], const std::string& text) { CopyToField(field, text); }
inline void CopyToFixed513(char (&field)[513], const std::string& text) { CopyToField(field, text); }

} // namespace orka6300
