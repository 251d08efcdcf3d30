/*
 * Reads the real-time clock once and splits it into local calendar fields, so the milliseconds
 * belong to the same instant as the seconds.
 */
#include "platform/win32/LocalTime.h"

#include <ctime>

void GetLocalTime(SYSTEMTIME* st)
{
    if (!st)
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    if (!localtime_r(&now.tv_sec, &local)) {
        *st = SYSTEMTIME{};
        return;
    }
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    st->wYear = static_cast<WORD>(local.tm_year + 1900);
    st->wMonth = static_cast<WORD>(local.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    st->wDay = static_cast<WORD>(local.tm_mday);
    st->wHour = static_cast<WORD>(local.tm_hour);
    st->wMinute = static_cast<WORD>(local.tm_min);
    st->wSecond = static_cast<WORD>(local.tm_sec);
    st->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}
