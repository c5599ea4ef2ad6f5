#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Encrypt.h"
#include "Base/TimeUtil.h"
#include "logical/Remote/SDKLocalKey.h"

namespace {

using orka6300::Base64Encode;
using orka6300::DeriveSdkLocalKey;

const std::int64_t kStart = 1700000000;

// An application key as the logic start passes it: its bytes and a trailing zero.
std::vector<unsigned char> AppKey(int bytes)
{
    std::vector<unsigned char> key;
    for (int i = 0; i < bytes; ++i)
        key.push_back(static_cast<unsigned char>('a' + i % 26));
    key.push_back(0);
    return key;
}

std::vector<unsigned char> Derive(const std::vector<unsigned char>& key)
{
    std::vector<unsigned char> out(128, 0xCC);
    EXPECT_EQ(0, DeriveSdkLocalKey(key.data(), static_cast<int>(key.size()), out.data(), 128));
    return out;
}

// Undoes the salting: the Base64 text the pairs carry.
std::string Unsalt(const std::vector<unsigned char>& block, int pairs)
{
    std::string text;
    for (int i = 0; i < pairs; ++i) {
        std::uint32_t salt, mixed;
        std::memcpy(&salt, &block[8 * i], 4);
        std::memcpy(&mixed, &block[8 * i + 4], 4);
        EXPECT_GE(salt, 1u);
        EXPECT_LE(salt, 0x7FFFu);
        const std::uint32_t word = mixed - salt - static_cast<std::uint32_t>(i);
        for (int b = 0; b < 4; ++b) {
            const char c = static_cast<char>((word >> (8 * b)) & 0xFF);
            if (c != 0)
                text += c;
        }
    }
    return text;
}

std::string Stamp(std::int64_t seconds)
{
    char text[16];
    std::snprintf(text, sizeof text, "%010d", static_cast<int>(seconds));
    return text;
}

TEST(SDKLocalKey, KeyTextIsTheKeyWithTheTimeStampAfterItsSeventeenthByte)
{
    Base::TimeUtil::CTestClock clock(kStart);
    const auto key = AppKey(20);
    const auto block = Derive(key);

    // 30 text bytes, 40 Base64 characters, 10 pairs, then zeros.
    const std::string base64 = Unsalt(block, 10);
    EXPECT_EQ(40u, base64.size());
    std::string text;
    ASSERT_TRUE(Base::Encrypt::Base64Decode(text, base64));
    const std::string k(key.begin(), key.end() - 1);
    EXPECT_EQ(k.substr(0, 17) + Stamp(kStart) + k.substr(17), text);
    EXPECT_EQ(std::vector<unsigned char>(48, 0), std::vector<unsigned char>(block.begin() + 80, block.end()));
}

TEST(SDKLocalKey, LongestAcceptedKeyFillsFifteenPairs)
{
    Base::TimeUtil::CTestClock clock(kStart);
    const auto block = Derive(AppKey(34)); // 35 bytes with its zero: text of 44 bytes
    std::string text;
    ASSERT_TRUE(Base::Encrypt::Base64Decode(text, Unsalt(block, 15)));
    EXPECT_EQ(44u, text.size());
    EXPECT_EQ(std::vector<unsigned char>(8, 0), std::vector<unsigned char>(block.begin() + 120, block.end()));
}

TEST(SDKLocalKey, ZeroByteInsideTheKeyEndsTheText)
{
    Base::TimeUtil::CTestClock clock(kStart);
    auto key = AppKey(24);
    key[5] = 0;
    const auto block = Derive(key);
    EXPECT_EQ("abcde", [&] {
        std::string text;
        Base::Encrypt::Base64Decode(text, Unsalt(block, 2));
        return text;
    }());
    EXPECT_EQ(std::vector<unsigned char>(112, 0), std::vector<unsigned char>(block.begin() + 16, block.end()));
}

TEST(SDKLocalKey, BlocksDifferFromStartToStart)
{
    Base::TimeUtil::CTestClock clock(kStart);
    const auto key = AppKey(24);
    const auto first = Derive(key);
    clock.AdvanceSeconds(1);
    const auto second = Derive(key);
    EXPECT_NE(first, second);
    EXPECT_NE(Unsalt(first, 12), Unsalt(second, 12));
}

TEST(SDKLocalKey, RefusedArgumentsLeaveTheBlockUntouched)
{
    const auto key = AppKey(40);
    struct Case
    {
        const char* name;
        const unsigned char* key;
        int length;
        int outSize;
        bool nullOut;
    };
    const Case cases[] = {
        {"no key", nullptr, 0, 128, false},
        {"empty key", key.data(), 0, 128, false},
        {"null key with a length", nullptr, 25, 128, false},
        {"negative length", key.data(), -1, 128, false},
        {"one byte", key.data(), 1, 128, false},
        {"19-byte application key", key.data(), 20, 128, false},
        {"too long for the buffers", key.data(), 36, 128, false},
        {"output of another size", key.data(), 25, 127, false},
        {"no output", key.data(), 25, 128, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> out(128, 0xCC);
        EXPECT_EQ(-1, DeriveSdkLocalKey(c.key, c.length, c.nullOut ? nullptr : out.data(), c.outSize));
        EXPECT_EQ(std::vector<unsigned char>(128, 0xCC), out);
    }
}

TEST(SDKLocalKey, Base64EncodeWithLineBreaks)
{
    char out[128] = {};
    EXPECT_EQ(8, Base64Encode(reinterpret_cast<const unsigned char*>("foobar"), 6, out));
    EXPECT_STREQ("Zm9vYmFy", out);
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(4, Base64Encode(reinterpret_cast<const unsigned char*>("f"), 1, out));
    EXPECT_STREQ("Zg==", out);

    // 63 bytes give 84 characters: a CR LF after the first 80.
    const std::vector<unsigned char> data(63, 'x');
    std::memset(out, 0, sizeof out);
    ASSERT_EQ(86, Base64Encode(data.data(), 63, out));
    EXPECT_EQ("\r\n", std::string(out + 80, 2));
    std::string joined = std::string(out, 80) + std::string(out + 82, 4);
    std::string decoded;
    ASSERT_TRUE(Base::Encrypt::Base64Decode(decoded, joined));
    EXPECT_EQ(std::string(63, 'x'), decoded);

    EXPECT_EQ(-1, Base64Encode(nullptr, 3, out));
    EXPECT_EQ(-1, Base64Encode(data.data(), 0, out));
    EXPECT_EQ(-1, Base64Encode(data.data(), 3, nullptr));
}

} // namespace
