#include "logical/Common/RowField.h"

namespace orka6300 {

std::size_t Utf8PrefixBytes(const std::string& text, std::size_t maxBytes)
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

} // namespace orka6300
