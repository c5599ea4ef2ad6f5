#pragma once

#include <string>

namespace Base {
namespace Encrypt {

// Standard Base64 (RFC 4648 alphabet "A-Za-z0-9+/", '=' padding, no line
// breaks). Encode always succeeds. Decode fails (false, out cleared) for text
// whose length is not a multiple of 4, with a character outside the alphabet,
// misplaced padding or non-zero bits under the padding; Decode undoes Encode
// byte for byte. out and in may be the same string.
bool Base64Encode(std::string& out, const std::string& in);
bool Base64Decode(std::string& out, const std::string& in);

} // namespace Encrypt
} // namespace Base
