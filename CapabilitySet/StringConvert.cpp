#include "CapabilitySet/StringConvert.h"

#include <sstream>

namespace CapabilitySet {

unsigned int StringToInt(const std::string& text)
{
    // An unsigned read: "-1" wraps to the largest value, a number beyond 32
    // bits stops at the largest value instead of wrapping.
    std::istringstream in(text);
    unsigned int value = 0;
    in >> value;
    return value;
}

std::string IntToString(const int& value) { return std::to_string(value); }

} // namespace CapabilitySet
