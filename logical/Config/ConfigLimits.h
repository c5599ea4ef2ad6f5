#pragma once

// Length limits of the setting texts, counted in characters (UTF-8 code points).

#include <cstddef>
#include <string>

#include "Base/StringUtil.h"

namespace orka6300 {

inline bool FitsChars(const std::string& text, std::size_t maxChars)
{
    return text.size() <= maxChars || Base::StringUtil::Utf8Truncate(text, maxChars).size() == text.size();
}

inline bool HasExactChars(const std::string& text, std::size_t chars)
{
    return FitsChars(text, chars) && (chars == 0 || !FitsChars(text, chars - 1));
}

} // namespace orka6300
