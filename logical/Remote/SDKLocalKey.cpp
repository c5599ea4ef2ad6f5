/*
 * Splices the current time into the application key, encodes the result as Base64 and spreads it
 * over the output block. Each four characters become eight bytes: a random salt word, then the
 * character word plus the salt and the group number. The block is zeroed first, so the part beyond
 * the last group stays zero.
 */
#include "logical/Remote/SDKLocalKey.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Base/Encrypt.h"
#include "Base/TimeUtil.h"

namespace orka6300 {

namespace {

const int kMinKeyLength = 21;
const int kHeadBytes = 17;
const int kStampDigits = 10;
const int kTextBufferSize = 64;
// The Base64 form of a longer text no longer fits its 64-byte buffer.
const int kMaxTextLength = 45;
// The time digits take 10 of the 45 text bytes, which leaves 35 for the key.
const int kMaxKeyLength = kMaxTextLength - kStampDigits;
const int kLineLength = 80;

} // namespace

int Base64Encode(const unsigned char* data, int length, char* out)
{
    if (data == nullptr || out == nullptr || length <= 0)
        return -1;
    std::string encoded;
    Base::Encrypt::Base64Encode(encoded, std::string(reinterpret_cast<const char*>(data), length));
    int written = 0;
    // The break goes before characters 80, 160 and so on, never after the last one: 80 characters
    // stay 80, while 84 become 86.
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (i > 0 && i % kLineLength == 0) {
            out[written++] = '\r';
            out[written++] = '\n';
        }
        out[written++] = encoded[i];
    }
    return written;
}

int DeriveSdkLocalKey(const unsigned char* key, int keyLength, unsigned char* out, int outSize)
{
    // No built-in key: without the application key there is nothing to derive.
    if (key == nullptr || keyLength < kMinKeyLength || keyLength > kMaxKeyLength)
        return -1;
    if (out == nullptr || outSize != kSdkLocalKeySize)
        return -1;
    std::memset(out, 0, kSdkLocalKeySize);

    char stamp[kStampDigits + 1];
    // Zero padding keeps the stamp at ten characters, so the rest of the key starts at offset 27.
    std::snprintf(stamp, sizeof stamp, "%010d", static_cast<std::int32_t>(Base::TimeUtil::Now()));

    unsigned char text[kTextBufferSize] = {};
    std::memcpy(text, key, kHeadBytes);
    std::memcpy(text + kHeadBytes, stamp, kStampDigits);
    std::memcpy(text + kHeadBytes + kStampDigits, key + kHeadBytes, keyLength - kHeadBytes);

    // The text ends at its first zero byte, which may come from the key.
    const int textLength = static_cast<int>(strnlen(reinterpret_cast<const char*>(text), sizeof text));
    char encoded[kTextBufferSize] = {};
    if (Base64Encode(text, textLength, encoded) <= 0)
        return 0;

    // A 21-byte key gives a 31-byte text, 44 characters and 11 groups, filling 88 bytes. The
    // longest text, 45 bytes, gives 60 characters and 15 groups, or 120 of the 128 bytes.
    const int groups = (static_cast<int>(strnlen(encoded, sizeof encoded)) + 3) / 4;
    for (int i = 0; i < groups; ++i) {
        const unsigned char* group = reinterpret_cast<const unsigned char*>(encoded + 4 * i);
        const std::uint32_t word =
            group[0] | group[1] << 8 | group[2] << 16 | static_cast<std::uint32_t>(group[3]) << 24;
        // The salt lies between 1 and 32767, so it is never zero.
        const std::uint32_t salt = 1 + static_cast<std::uint32_t>(std::rand() % 0x7FFF);
        const std::uint32_t mixed = word + salt + static_cast<std::uint32_t>(i);
        std::memcpy(out + 8 * i, &salt, sizeof salt);
        std::memcpy(out + 8 * i + 4, &mixed, sizeof mixed);
    }
    return 0;
}

} // namespace orka6300
