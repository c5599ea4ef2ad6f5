#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace orka6300 {

// Length of the longest prefix of text that holds at most maxBytes bytes and
// does not end inside a UTF-8 character (bytes that are not UTF-8 count alone).
inline std::size_t Utf8PrefixBytes(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    // Step back over continuation bytes to the lead byte of the character
    // that would be cut, then keep it only when it ends within the bound.
    std::size_t end = maxBytes;
    std::size_t lead = end;
    while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80 && end - lead < 3)
        --lead;
    const unsigned char c = static_cast<unsigned char>(text[lead]);
    std::size_t length = 1;
    if ((c & 0xE0) == 0xC0)
        length = 2;
    else if ((c & 0xF0) == 0xE0)
        length = 3;
    else if ((c & 0xF8) == 0xF0)
        length = 4;
    if (lead + length <= end)
        return end;
    return lead;
}

// Text cut to at most maxBytes bytes on a character boundary.
inline std::string CutUtf8Bytes(const std::string& text, std::size_t maxBytes)
{
    return text.substr(0, Utf8PrefixBytes(text, maxBytes));
}

// The form a text from outside is stored in: up to its first NUL (the
// stored field ends there), cut to maxBytes on a character boundary. Every
// check of a text (uniqueness above all) compares this form.
inline std::string StoredText(const std::string& text, std::size_t maxBytes)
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
