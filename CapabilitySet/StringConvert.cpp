#include "CapabilitySet/StringConvert.h"

#include <sstream>

namespace CapabilitySet {

unsigned int StringToInt(const std::string &text)
{
    // Read through a signed 64-bit value so that "-1" wraps the way an unsigned
    // read does, without relying on the stream's own wrap of negative input.
    std::istringstream in(text);
    long long value = 0;
    in >> value;
    return static_cast<unsigned int>(value);
}

std::string IntToString(const int &value)
{
    return std::to_string(value);
}

} // namespace CapabilitySet
