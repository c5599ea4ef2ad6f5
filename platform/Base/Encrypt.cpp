/*
 * Converts between bytes and Base64 text, three bytes to four characters, by way of a 24-bit
 * number cut into 6-bit or 8-bit pieces. Both directions build their result in a local string and
 * swap it in at the end, so the input stays readable while they run even when it is also the
 * output.
 */
#include "Base/Encrypt.h"

namespace Base {
namespace Encrypt {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DecodeChar(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

bool Base64Encode(std::string& out, const std::string& in)
{
    std::string result;
    // Rounds up to whole groups: 4 bytes need 8 characters.
    result.reserve((in.size() + 2) / 3 * 4);
    const std::size_t n = in.size();
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        // The casts matter where char is signed: a byte from 0x80 up would otherwise extend its
        // sign over its neighbours' bits.
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        result += kAlphabet[(v >> 18) & 63];
        result += kAlphabet[(v >> 12) & 63];
        result += kAlphabet[(v >> 6) & 63];
        result += kAlphabet[v & 63];
    }
    // One byte left over fills two characters: "M" is 0x4D0000, which gives "TQ==".
    if (n - i == 1) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16;
        result += kAlphabet[(v >> 18) & 63];
        result += kAlphabet[(v >> 12) & 63];
        result += "==";
    } else if (n - i == 2) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
        result += kAlphabet[(v >> 18) & 63];
        result += kAlphabet[(v >> 12) & 63];
        result += kAlphabet[(v >> 6) & 63];
        result += '=';
    }
    out.swap(result);
    return true;
}

bool Base64Decode(std::string& out, const std::string& in)
{
    const std::size_t n = in.size();
    // Empty text passes this test and decodes to an empty string.
    if (n % 4 != 0) {
        out.clear();
        return false;
    }
    std::string result;
    result.reserve(n / 4 * 3);
    for (std::size_t i = 0; i < n; i += 4) {
        const bool last = (i + 4 == n);
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const unsigned char c = static_cast<unsigned char>(in[i + k]);
            if (c == '=') {
                // Padding only in the last group, only in its last two places,
                // and nothing but padding after it.
                if (!last || k < 2) {
                    // Clearing out may also clear in, so each failure returns at once.
                    out.clear();
                    return false;
                }
                ++pad;
                v[k] = 0;
                continue;
            }
            // A character after padding, as in "TQ=A", is refused.
            if (pad > 0) {
                out.clear();
                return false;
            }
            v[k] = DecodeChar(c);
            if (v[k] < 0) {
                out.clear();
                return false;
            }
        }
        const unsigned bits = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        // Only the top byte counts here. "TQ==" gives 0x4D0000 and passes; "TR==" gives 0x4D1000
        // and is refused, so each byte string has just one accepted spelling.
        if (pad == 2 && (bits & 0xFFFF) != 0) {
            out.clear();
            return false;
        }
        if (pad == 1 && (bits & 0xFF) != 0) {
            out.clear();
            return false;
        }
        result += static_cast<char>((bits >> 16) & 0xFF);
        if (pad < 2)
            result += static_cast<char>((bits >> 8) & 0xFF);
        if (pad < 1)
            result += static_cast<char>(bits & 0xFF);
    }
    out.swap(result);
    return true;
}

} // namespace Encrypt
} // namespace Base
