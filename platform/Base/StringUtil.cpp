/*
 * Replaces substrings and cuts text at UTF-8 character boundaries. Every replacing overload ends
 * in the first one, which searches the source and builds a separate result. The bounded overload
 * cuts before it replaces, so its limit counts source characters and the result can be longer than
 * that. Nothing is kept between calls.
 */
#include "Base/StringUtil.h"

namespace Base {
namespace StringUtil {

std::string StringReplace(const std::string& src, const std::string& from, const std::string& to)
{
    if (from.empty())
        return src;
    std::string result;
    result.reserve(src.size() + src.size() / 8);
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = src.find(from, pos);
        if (hit == std::string::npos) {
            result.append(src, pos, std::string::npos);
            break;
        }
        result.append(src, pos, hit - pos);
        result += to;
        // The search goes on in the source behind the match, so inserted text is never searched:
        // a'b becomes a''b, and the loop ends although the replacement contains the quote.
        pos = hit + from.size();
    }
    return result;
}

std::string StringReplace(const char* src, const std::string& from, const std::string& to)
{
    return StringReplace(std::string(src ? src : ""), from, to);
}

std::size_t Utf8PrefixBytes(const std::string& text, std::size_t maxChars)
{
    const std::size_t n = text.size();
    // Fewer bytes than characters allowed: nothing to cut.
    if (n <= maxChars)
        return n;
    std::size_t pos = 0;
    std::size_t chars = 0;
    while (pos < n && chars < maxChars) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        std::size_t len = 1;
        if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            len = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            len = 4;
        // Take the whole sequence only when it is well formed; otherwise the
        // lead byte counts as one character of its own.
        if (len > 1) {
            // A sequence cut off by the end of the text has its lead byte counted alone, which
            // also keeps the loop below within the string.
            if (pos + len > n) {
                len = 1;
            } else {
                for (std::size_t k = 1; k < len; ++k) {
                    const unsigned char cc = static_cast<unsigned char>(text[pos + k]);
                    if ((cc & 0xC0) != 0x80) {
                        len = 1;
                        break;
                    }
                }
            }
        }
        pos += len;
        ++chars;
    }
    // With é€x (2 + 3 + 1 bytes) and maxChars 2, pos goes 0, 2, 5 and the result is 5.
    return pos;
}

std::string Utf8Truncate(const std::string& text, std::size_t maxChars)
{
    return text.substr(0, Utf8PrefixBytes(text, maxChars));
}

std::string StringReplace(const std::string& src, std::size_t maxLength, const std::string& from, const std::string& to)
{
    return StringReplace(Utf8Truncate(src, maxLength), from, to);
}

} // namespace StringUtil
} // namespace Base
