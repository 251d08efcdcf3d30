#include "platform/win32/LocalTime.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

bool SameAsLocal(const SYSTEMTIME& st, std::time_t t)
{
    std::tm local{};
    localtime_r(&t, &local);
    return st.wYear == local.tm_year + 1900 && st.wMonth == local.tm_mon + 1 && st.wDay == local.tm_mday &&
           st.wDayOfWeek == local.tm_wday && st.wHour == local.tm_hour && st.wMinute == local.tm_min &&
           st.wSecond == local.tm_sec;
}

TEST(LocalTimeTest, IsTheLocalCalendarTimeOfNow)
{
    SYSTEMTIME st;
    {
        // A zone fourteen hours from UTC, so that a UTC reading would show.
        ScopedEnv zone("TZ", "Pacific/Kiritimati");
        tzset();
        std::time_t before = std::time(nullptr);
        GetLocalTime(&st);
        std::time_t after = std::time(nullptr);
        // time() reads a coarse clock that may lag the precise one by a tick: one second more is
        // still now.
        bool now = false;
        for (std::time_t t = before; t <= after + 1; ++t)
            now = now || SameAsLocal(st, t);
        EXPECT_TRUE(now);
    }
    tzset();
    EXPECT_LT(st.wMilliseconds, 1000);
    GetLocalTime(nullptr); // ignored
}

} // namespace
