// The OLE Automation date conversions (VariantTimeToSystemTime and back) and the stand-in's local
// dates built on them. A date that converts to calendar fields converts back to a date within
// half a second that gives the same fields again; fields that convert to a date come back
// unchanged (but for the day of week, which is filled in); Outlook's dates format and reconvert
// without fault.

#include "FuzzInput.h"

#include "platform/outlook/format/OutlookDate.h"
#include "platform/win32/OleDate.h"

#include <cmath>
#include <cstdlib>

namespace {
bool SameFields(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool zone = [] {
        ::setenv("TZ", "Europe/Berlin", 1);
        OutlookDate::RefreshLocalZone();
        return true;
    }();
    (void)zone;

    FuzzInput input(data, size);
    const double date = input.Number<double>();
    SYSTEMTIME fields;
    if (VariantTimeToSystemTime(date, &fields)) {
        FUZZ_CHECK(fields.wMilliseconds == 0 && fields.wDayOfWeek <= 6);
        DATE back = 0;
        FUZZ_CHECK(SystemTimeToVariantTime(&fields, &back));
        // The fraction counts forward from the start of the day even before day 0 (-1.25 is
        // 1899-12-29 06:00): moments are compared in seconds, not as numbers.
        SYSTEMTIME again;
        FUZZ_CHECK(VariantTimeToSystemTime(back, &again));
        FUZZ_CHECK(SameFields(fields, again));
        auto moment = [](double ole) {
            return std::trunc(ole) * 86400 + std::fabs(ole - std::trunc(ole)) * 86400;
        };
        FUZZ_CHECK(std::fabs(moment(date) - moment(back)) <= 0.5 + 1e-9 * std::fabs(moment(date)));
    }

    SYSTEMTIME given{};
    given.wYear = input.Number<WORD>();
    given.wMonth = input.Number<WORD>();
    given.wDay = input.Number<WORD>();
    given.wHour = input.Number<WORD>();
    given.wMinute = input.Number<WORD>();
    given.wSecond = input.Number<WORD>();
    DATE joined = 0;
    if (SystemTimeToVariantTime(&given, &joined)) {
        SYSTEMTIME split;
        FUZZ_CHECK(VariantTimeToSystemTime(joined, &split));
        FUZZ_CHECK(SameFields(given, split));
    }

    // Outlook's local dates: whatever the number, formatting and splitting it end.
    QDate localDate;
    QTime localTime;
    if (OutlookDate::ToLocal(date, &localDate, &localTime)) {
        FUZZ_CHECK(localDate.isValid() && localTime.isValid());
        (void)OutlookDate::FromLocal(localDate, localTime);
    }
    (void)OutlookDate::Format(date);
    return 0;
}
