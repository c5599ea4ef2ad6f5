#pragma once

#include <string>

namespace networkcomm {

// A protocol identifier: an unsigned number and a text part. The string form
// is the number alone, or "<number>:<text>" when the text is not empty.
// A string that does not parse leaves the number at kInvalid.
class PsiaID
{
public:
    static const unsigned kInvalid = ~0u;

    PsiaID();
    explicit PsiaID(unsigned number);
    PsiaID(unsigned number, const std::string& text);
    explicit PsiaID(const std::string& text);

    unsigned Number() const { return m_number; }
    const std::string& Text() const { return m_text; }
    bool IsValid() const { return m_number != kInvalid; }
    std::string ToString() const;
    // The string form of PsiaID(number, text), without making one.
    static std::string ToString(unsigned number, const std::string& text);

private:
    unsigned m_number;
    std::string m_text;
};

} // namespace networkcomm
