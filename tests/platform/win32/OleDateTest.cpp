/*
 * Checks the conversion between a DATE day count and SYSTEMTIME fields in both directions. One
 * table drives two tests: the first splits each date into fields, the second joins the fields and
 * expects the date back. The remaining tests cover rounding to whole seconds and input that must
 * be refused without touching the output.
 */
#include "platform/win32/OleDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// One instant in both forms. Days count from 1899-12-30, and dayOfWeek counts from Sunday as 0, so
// 1970-01-01, a Thursday, has 4.
struct DateCase
{
    DATE date;
    int year, month, day, hour, minute, second, dayOfWeek;
};

// For a negative date the whole part picks the day and the size of the fraction picks the time:
// -1.25 is day -1, 1899-12-29, plus a quarter day, 06:00.
const DateCase kCases[] = {
    {0.0, 1899, 12, 30, 0, 0, 0, 6},
    {0.5, 1899, 12, 30, 12, 0, 0, 6},
    {2.0, 1900, 1, 1, 0, 0, 0, 1},
    {-1.25, 1899, 12, 29, 6, 0, 0, 5}, // before day 0 the fraction still counts forward
    {-0.5, 1899, 12, 30, 12, 0, 0, 6},
    {25569.0, 1970, 1, 1, 0, 0, 0, 4},
    {40683.0 + (14 * 3600 + 3 * 60 + 7) / 86400.0, 2011, 5, 20, 14, 3, 7, 5},
    {949998.0, 4501, 1, 1, 0, 0, 0, 6}, // Outlook's missing date
    {36585.0, 2000, 2, 29, 0, 0, 0, 2},
    {2958465.0, 9999, 12, 31, 0, 0, 0, 5},
    {-657434.0, 100, 1, 1, 0, 0, 0, 5},
};
} // namespace

TEST(OleDate, SplitsDatesIntoCalendarFields)
{
    for (const DateCase& c : kCases) {
        SYSTEMTIME st{};
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &st)) << c.date;
        EXPECT_EQ(st.wYear, c.year) << c.date;
        EXPECT_EQ(st.wMonth, c.month) << c.date;
        EXPECT_EQ(st.wDay, c.day) << c.date;
        EXPECT_EQ(st.wHour, c.hour) << c.date;
        EXPECT_EQ(st.wMinute, c.minute) << c.date;
        EXPECT_EQ(st.wSecond, c.second) << c.date;
        EXPECT_EQ(st.wDayOfWeek, c.dayOfWeek) << c.date;
        EXPECT_EQ(st.wMilliseconds, 0);
    }
}

TEST(OleDate, JoinsCalendarFieldsBackIntoTheSameDate)
{
    for (const DateCase& c : kCases) {
        if (c.date == -0.5)
            continue; // -0.5 and 0.5 are the same instant; joining gives 0.5
        SYSTEMTIME st{};
        st.wYear = static_cast<WORD>(c.year);
        st.wMonth = static_cast<WORD>(c.month);
        st.wDay = static_cast<WORD>(c.day);
        st.wHour = static_cast<WORD>(c.hour);
        st.wMinute = static_cast<WORD>(c.minute);
        st.wSecond = static_cast<WORD>(c.second);
        // No row has this date, so a call that returned true without writing would fail the
        // comparison.
        DATE date = 123.0;
        ASSERT_TRUE(SystemTimeToVariantTime(&st, &date));
        // The tolerance is in days: 1e-9 of a day is under 0.1 milliseconds, far below the
        // one-second step of the fields.
        EXPECT_NEAR(date, c.date, 1e-9) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(OleDate, RoundsToWholeSecondsAndCarriesIntoTheNextDay)
{
    SYSTEMTIME st{};
    ASSERT_TRUE(VariantTimeToSystemTime(1.0 + 0.4999 / 86400.0, &st));
    EXPECT_EQ(st.wSecond, 0);
    ASSERT_TRUE(VariantTimeToSystemTime(1.0 + 0.5001 / 86400.0, &st));
    EXPECT_EQ(st.wSecond, 1);
    ASSERT_TRUE(VariantTimeToSystemTime(1.9999999, &st)); // 23:59:59.99 rounds to midnight
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wYear, 1900);
    EXPECT_EQ(st.wHour, 0);
    // Day -1 is 1899-12-29; its fraction rounds up to a full day, so the carry must move forward
    // to the 30th.
    ASSERT_TRUE(VariantTimeToSystemTime(-1.9999999, &st)); // 1899-12-29 23:59:59.99
    EXPECT_EQ(st.wDay, 30);
    EXPECT_EQ(st.wHour, 0);

    // The third field is the day of the week, left at 0 although this date is a Friday; the join
    // still succeeds.
    st = {2011, 5, 0, 20, 14, 3, 7, 999}; // milliseconds are not carried into the date
    DATE date = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&st, &date));
    SYSTEMTIME back{};
    VariantTimeToSystemTime(date, &back);
    EXPECT_EQ(back.wSecond, 7);
}

TEST(OleDate, RefusesWhatDoesNotConvertAndLeavesTheOutputAlone)
{
    // The finite bounds are one day past each end of the range that the table accepts, years 100
    // to 9999.
    const DATE bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        2958466.0, -657435.0, 1e300};
    for (DATE date : bad) {
        SYSTEMTIME st{1, 2, 3, 4, 5, 6, 7, 8};
        EXPECT_FALSE(VariantTimeToSystemTime(date, &st)) << date;
        EXPECT_EQ(st.wYear, 1);
    }
    const SYSTEMTIME badFields[] = {
        {2011, 13, 0, 1, 0, 0, 0, 0}, {2011, 2, 0, 29, 0, 0, 0, 0}, {2011, 1, 0, 0, 0, 0, 0, 0},
        {2011, 1, 0, 1, 24, 0, 0, 0}, {2011, 1, 0, 1, 0, 60, 0, 0}, {99, 1, 0, 1, 0, 0, 0, 0},
    };
    for (const SYSTEMTIME& st : badFields) {
        DATE date = 42.0;
        EXPECT_FALSE(SystemTimeToVariantTime(&st, &date));
        EXPECT_EQ(date, 42.0);
    }
    EXPECT_FALSE(VariantTimeToSystemTime(1.0, nullptr));
    EXPECT_FALSE(SystemTimeToVariantTime(nullptr, nullptr));
}
