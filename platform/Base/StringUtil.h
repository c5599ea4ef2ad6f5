#pragma once

#include <cstddef>
#include <string>

namespace Base {
namespace StringUtil {

// Replaces every occurrence of `from` in the source by `to` (by default it
// doubles every single quote, "'" -> "''", for SQL text) and returns the new
// text; the source is unchanged. An empty `from` returns the source as is.
std::string StringReplace(const std::string& src, const std::string& from = "'", const std::string& to = "''");

// The same for a zero-terminated character field (null reads as "").
std::string StringReplace(const char* src, const std::string& from = "'", const std::string& to = "''");

// Bounded form: first cuts the source to at most maxLength characters (UTF-8
// code points, so a multi-byte character is never split; a byte that is not
// valid UTF-8 counts as one character), then replaces. A quote is thus never
// split from its double, and the result holds at most maxLength source
// characters.
std::string StringReplace(const std::string& src, std::size_t maxLength, const std::string& from = "'",
                          const std::string& to = "''");

// Cuts text to at most maxChars UTF-8 characters (see above).
std::string Utf8Truncate(const std::string& text, std::size_t maxChars);
// The bytes of those characters: the cut without a copy.
std::size_t Utf8PrefixBytes(const std::string& text, std::size_t maxChars);

} // namespace StringUtil
} // namespace Base
