/*
 * Breaks the current time down into local calendar fields, copies them into the SDK's time record
 * and sends it in one call, keeping the SDK's code as the last error on refusal.
 */
#include "logical/Remote/DeviceTime.h"

#include <ctime>

#include "Base/Error.h"
#include "Base/TimeUtil.h"
#include "VexNetSDK/VexNetSDK.h"

bool SetDeviceTimeToLocal(int loginID)
{
    if (loginID == -1)
        return false;

    VEX_TIME record = {};
    const std::int64_t nowSeconds = Base::TimeUtil::Now();
    const std::time_t now = static_cast<std::time_t>(nowSeconds);
    std::tm local = {};
    if (nowSeconds >= 0 && localtime_r(&now, &local) != nullptr) {
        // struct tm counts years from 1900 and months from 0: tm_year 124 and tm_mon 0 become 2024
        // and 1.
        record.dwYear = static_cast<uint32_t>(local.tm_year + 1900);
        record.dwMonth = static_cast<uint32_t>(local.tm_mon + 1);
        record.dwDay = static_cast<uint32_t>(local.tm_mday);
        record.dwHour = static_cast<uint32_t>(local.tm_hour);
        record.dwMinute = static_cast<uint32_t>(local.tm_min);
        record.dwSecond = static_cast<uint32_t>(local.tm_sec);
    }
    if (VEX_SetDVRConfig(loginID, VEX_SET_TIMECFG, 0, &record, sizeof record))
        return true;
    Base::Error::SetLastError(1, static_cast<int>(VEX_GetLastError()));
    return false;
}
