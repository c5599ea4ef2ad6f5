/*
 * Converts identifiers between their number and text parts and their string form; the parser
 * assigns the number last, so a string refused anywhere keeps kInvalid.
 */
#include "NetworkComm/PsiaID.h"

namespace networkcomm {

PsiaID::PsiaID() : m_number(kInvalid) {}

PsiaID::PsiaID(unsigned number) : m_number(number) {}

PsiaID::PsiaID(unsigned number, const std::string& text) : m_number(number), m_text(text) {}

PsiaID::PsiaID(const std::string& text) : m_number(kInvalid)
{
    std::size_t i = 0;
    unsigned long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // Tested after each digit, so the wide accumulator cannot overflow however many digits
        // follow.
        if (value > kInvalid)
            return;
        ++i;
    }
    if (i == 0)
        return;
    if (i < text.size()) {
        // A colon needs text after it: "7:" stays invalid, while "7:a:b" gives number 7 and text
        // "a:b".
        if (text[i] != ':' || i + 1 == text.size())
            return;
        m_text = text.substr(i + 1);
    }
    m_number = static_cast<unsigned>(value);
}

std::string PsiaID::ToString() const { return ToString(m_number, m_text); }

std::string PsiaID::ToString(unsigned number, const std::string& text)
{
    std::string s = std::to_string(number);
    if (!text.empty()) {
        s.reserve(s.size() + 1 + text.size());
        s += ':';
        s += text;
    }
    return s;
}

} // namespace networkcomm
