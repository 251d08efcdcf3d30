/*
 * Checks how CxDateTime turns dates into text and how DateToTimeT turns a DATE into a time_t. The
 * fixture sets one time zone for the process before each test and puts the old one back
 * afterwards, since the expected time_t values hold for that zone alone. Most tests build a DATE
 * through MakeDate(), pass it in and compare the result with a fixed value.
 */
#include "common/misc/CxDateTime.h"

#include "platform/win32/OleDate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {
// Local time matters to these conversions: pin a zone with daylight-saving time.
class CxDateTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // The text is copied because the setenv() below may invalidate the pointer from getenv().
        m_savedTz = tz ? tz : "";
        m_hadTz = tz != nullptr;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override
    {
        // An unset TZ and an empty one mean different things, so a flag and not the empty text
        // decides which is restored.
        if (m_hadTz)
            setenv("TZ", m_savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    static DATE MakeDate(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0)
    {
        // The third field is the day of the week, left at 0. If the conversion fails, the result
        // stays 0.
        SYSTEMTIME st{y, mo, 0, d, h, mi, s, 0};
        DATE date = 0;
        SystemTimeToVariantTime(&st, &date);
        return date;
    }

private:
    std::string m_savedTz;
    bool m_hadTz = false;
};
} // namespace

TEST_F(CxDateTimeTest, FormatsDateTimeAndBothWithPadding)
{
    struct Case
    {
        DATE date;
        const char *dateText, *timeText, *both;
    } cases[] = {
        {MakeDate(2011, 5, 20, 14, 3, 7), "05/20/2011", "14:03:07", "05/20/2011 14:03:07"},
        {MakeDate(2001, 1, 2, 3, 4, 5), "01/02/2001", "03:04:05", "01/02/2001 03:04:05"},
        {0.5, "12/30/1899", "12:00:00", "12/30/1899 12:00:00"},
        {2.0, "01/01/1900", "00:00:00", "01/01/1900 00:00:00"},
        {MakeDate(999, 12, 31, 23, 59, 59), "12/31/0999", "23:59:59", "12/31/0999 23:59:59"},
    };
    for (const Case& c : cases) {
        CxDateTime dt(&c.date);
        char buf[32];
        dt.FormatDate(buf, sizeof(buf));
        EXPECT_STREQ(buf, c.dateText);
        dt.FormatTime(buf, sizeof(buf));
        EXPECT_STREQ(buf, c.timeText);
        dt.FormatDateTime(buf, sizeof(buf));
        EXPECT_STREQ(buf, c.both);
    }
}

TEST_F(CxDateTimeTest, SetSysTimeShowsExactlyTheFieldsGivenWhateverTheDayOfWeek)
{
    SYSTEMTIME st{2011, 5, 3 /* wrong: it was a Friday */, 20, 14, 3, 7, 500};
    CxDateTime dt;
    dt.SetSysTime(&st);
    char buf[32];
    dt.FormatDateTime(buf, sizeof(buf));
    EXPECT_STREQ(buf, "05/20/2011 14:03:07");
    // The wrong weekday is kept as given, while the DATE comes from the other fields.
    EXPECT_EQ(dt.GetSysTime()->wDayOfWeek, 3);
    EXPECT_DOUBLE_EQ(dt.GetDate(), MakeDate(2011, 5, 20, 14, 3, 7));
}

TEST_F(CxDateTimeTest, SetTimeTUsesLocalTime)
{
    time_t t = 1306893787; // 2011-06-01 02:03:07 UTC, 04:03:07 in Berlin (summer time)
    CxDateTime dt;
    dt.SetTimeT(&t);
    char buf[32];
    dt.FormatDateTime(buf, sizeof(buf));
    EXPECT_STREQ(buf, "06/01/2011 04:03:07");
    EXPECT_EQ(dt.GetSysTime()->wDayOfWeek, 3);
    EXPECT_EQ(dt.GetSysTime()->wMilliseconds, 0);
}

TEST_F(CxDateTimeTest, AnOverlongFieldNeverOverrunsTheBuffer)
{
    // Unshortened, the date would take 17 characters. With a size of 11 it is cut to 10 and the
    // closing null, and the marker behind stays untouched.
    SYSTEMTIME st{65535, 65535, 0, 65535, 65535, 65535, 65535, 0};
    CxDateTime dt;
    dt.SetSysTime(&st);
    char buf[12];
    buf[11] = 'X';
    dt.FormatDate(buf, 11);
    EXPECT_EQ(std::string(buf).size(), 10u);
    EXPECT_EQ(buf[11], 'X');
}

TEST_F(CxDateTimeTest, DateToTimeTReadsTheDateAsLocalTime)
{
    struct Case
    {
        DATE date;
        time_t expected;
    } cases[] = {
        {MakeDate(2011, 5, 20, 14, 3, 7), 1305892987},  // summer time, UTC+2
        {MakeDate(2011, 1, 20, 14, 3, 7), 1295528587},  // winter time, UTC+1
        {MakeDate(2040, 1, 1), 2208985200},             // after 2038: no 32-bit limit
        {MakeDate(4500, 12, 31), 79870575600},
        {0.0, -1},                                      // no date
        {MakeDate(1969, 12, 31, 23, 0, 0), -1},         // before 1970
        {MakeDate(1970, 1, 1, 0, 30, 0), -1},           // 1969 in UTC
        {949998.0, -1},                                 // Outlook's missing date
        {MakeDate(9000, 1, 1), -1},
        {-5.0, -1},
    };
    for (const Case& c : cases) {
        // No case expects 7, so an output that was not written shows up. In the first case
        // 14:03:07 in summer is 12:03:07 UTC.
        time_t t = 7;
        DateToTimeT(c.date, &t);
        EXPECT_EQ(t, c.expected) << c.date;
    }
    DateToTimeT(1.0, nullptr); // no output: nothing happens
}

TEST_F(CxDateTimeTest, ConstructionWithoutArgumentIsNow)
{
    time_t before = time(nullptr);
    CxDateTime now;
    time_t fromDate;
    DateToTimeT(now.GetDate(), &fromDate);
    // A second of slack on both sides allows for rounding and for the clock moving on.
    EXPECT_GE(fromDate, before - 1);
    EXPECT_LE(fromDate, time(nullptr) + 1);
}

// Each statement runs in a child process, which must end with the given text in its error output.
TEST(CxDateTimeDeathTest, ANullBufferOrABadDirectionStops)
{
    CxDateTime dt;
    EXPECT_DEATH(dt.FormatDate(nullptr, 0), "szBuf!=NULL");
    EXPECT_DEATH(dt.FormatTime(nullptr, 0), "szBuf!=NULL");
    EXPECT_DEATH(dt.Sync(2), "direction == SYNC_FROM_DATE");
}
