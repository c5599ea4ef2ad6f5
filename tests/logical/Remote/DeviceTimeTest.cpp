/*
 * Checks that SetDeviceTimeToLocal sends the local time to the simulated device and reports
 * failures through the last error. A test clock fixes the current time, so the block on the device
 * can be compared field by field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "Base/Error.h"
#include "Base/TimeUtil.h"
#include "logical/Remote/DeviceTime.h"
#include "tests/logical/Remote/SimDevice.h"

namespace {

class DeviceTimeTest : public SimDeviceTest
{};

// Builds the time in the machine's own zone, leaving mktime to decide on daylight saving, so the
// expected fields hold in any zone.
std::int64_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST_F(DeviceTimeTest, SendsTheLocalTimeAsCommand119OnChannel0)
{
    // December 31 exposes a month left counting from 0 or a year left counting from 1900.
    Base::TimeUtil::CTestClock clock(LocalTime(2025, 12, 31, 23, 59, 59));
    ASSERT_TRUE(SetDeviceTimeToLocal(m_login));
    EXPECT_EQ(std::vector<std::string>{Set(119, 0)}, Calls());
    const auto block = DeviceBlock(119, 0);
    ASSERT_EQ(sizeof(VEX_TIME), block.size());
    VEX_TIME sent;
    std::memcpy(&sent, block.data(), sizeof sent);
    EXPECT_EQ(2025u, sent.dwYear);
    EXPECT_EQ(12u, sent.dwMonth);
    EXPECT_EQ(31u, sent.dwDay);
    EXPECT_EQ(23u, sent.dwHour);
    EXPECT_EQ(59u, sent.dwMinute);
    EXPECT_EQ(59u, sent.dwSecond);
}

TEST_F(DeviceTimeTest, LoginMinusOneFailsWithoutTouchingTheDeviceOrTheLastError)
{
    // Plants a known error, so that an unchanged value can be recognised afterwards.
    Base::Error::SetLastError(0, 7);
    EXPECT_FALSE(SetDeviceTimeToLocal(-1));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Base::Error::ErrorCode(0, 7), Base::Error::GetLastError());
}

TEST_F(DeviceTimeTest, RefusalHandsTheSdkCodeOn)
{
    EXPECT_FALSE(SetDeviceTimeToLocal(-5)); // another negative ID reaches the SDK
    EXPECT_EQ(Base::Error::ErrorCode(1, int(VEX_USERNOTEXIST)), Base::Error::GetLastError());

    VexSim::FailNext("VEX_SetDVRConfig", 1, VEX_NOSUPPORT);
    EXPECT_FALSE(SetDeviceTimeToLocal(m_login));
    EXPECT_EQ(Base::Error::ErrorCode(1, int(VEX_NOSUPPORT)), Base::Error::GetLastError());
}

} // namespace
