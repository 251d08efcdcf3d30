/*
 * Converts between OLE day numbers and calendar fields by way of days counted from 1970-01-01,
 * with kOleEpochDays shifting one count to the other. The sign of a date belongs to its day part,
 * so both directions treat the time of day as a magnitude. Range checks come before the output is
 * written.
 */
#include "platform/win32/OleDate.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr std::int64_t kSecondsPerDay = 86400;
// Day numbers of 0100-01-01 and 9999-12-31.
constexpr double kFirstDay = -657434.0;
constexpr double kLastDay = 2958466.0; // exclusive: the whole of 9999-12-31

// Days between 1970-01-01 and a proleptic Gregorian date (Howard Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day falls at the very end.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0. For 1 May, (153 * 2 + 2) / 5 = 61, the days of March and April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// Day number 0 (1899-12-30) counted from 1970-01-01.
constexpr std::int64_t kOleEpochDays = -25569;

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}
} // namespace

int VariantTimeToSystemTime(DATE date, SYSTEMTIME* st)
{
    // Times on the first day lie below kFirstDay, so the limit is one lower: -657434.75 is 18:00
    // on 0100-01-01.
    if (!st || !std::isfinite(date) || date <= kFirstDay - 1.0 || date >= kLastDay)
        return 0;
    double wholeDays = std::trunc(date);
    double fraction = std::fabs(date - wholeDays);
    std::int64_t day = static_cast<std::int64_t>(wholeDays);
    std::int64_t seconds = std::llround(fraction * kSecondsPerDay);
    if (seconds >= kSecondsPerDay) { // rounding reached midnight: the next calendar day
        seconds -= kSecondsPerDay;
        ++day;
    }
    // Checked again because rounding up in the last half second of 9999-12-31 moves `day` past the
    // range.
    if (day < static_cast<std::int64_t>(kFirstDay) || day >= static_cast<std::int64_t>(kLastDay))
        return 0;

    std::int64_t year;
    unsigned month, dayOfMonth;
    CivilFromDays(day + kOleEpochDays, year, month, dayOfMonth);
    st->wYear = static_cast<WORD>(year);
    st->wMonth = static_cast<WORD>(month);
    st->wDay = static_cast<WORD>(dayOfMonth);
    // The remainder is negative before day 0, hence the added 7: day -1 gives (-1 + 7 + 6) % 7 =
    // 5, a Friday.
    st->wDayOfWeek = static_cast<WORD>(((day % 7) + 7 + 6) % 7); // day 0 was a Saturday
    st->wHour = static_cast<WORD>(seconds / 3600);
    st->wMinute = static_cast<WORD>(seconds / 60 % 60);
    st->wSecond = static_cast<WORD>(seconds % 60);
    st->wMilliseconds = 0;
    return 1;
}

int SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* date)
{
    if (!st || !date)
        return 0;
    // The month is tested before DaysInMonth uses it as an array index.
    if (st->wYear < 100 || st->wYear > 9999 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
        st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 ||
        st->wSecond > 59)
        return 0;
    std::int64_t day = DaysFromCivil(st->wYear, st->wMonth, st->wDay) - kOleEpochDays;
    // Subtracted from a negative day: 18:00 on 1899-12-28 is -2 - 0.75 = -2.75.
    double fraction = static_cast<double>(st->wHour * 3600 + st->wMinute * 60 + st->wSecond) /
                      static_cast<double>(kSecondsPerDay);
    *date = day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
    return 1;
}
