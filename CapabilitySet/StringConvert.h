#pragma once
#include <string>

namespace CapabilitySet {

// Reads the leading decimal number of a text as unsigned: white space is skipped,
// reading stops at the first character that is not part of the number. A text
// "-1" reads back as -1 once the result is taken as int.
unsigned int StringToInt(const std::string& text);

// Decimal text of a value, with a minus sign for negative values.
std::string IntToString(const int& value);

} // namespace CapabilitySet
