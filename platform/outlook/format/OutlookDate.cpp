/*
 * Turns Qt dates, moments and epoch seconds into OLE dates in local time, and turns OLE dates back
 * into Qt values or text. The conversions to an OLE date end in FromFields, so range failures
 * become Missing in one place. Moments not already in local time go through the C library's zone,
 * which RefreshLocalZone reloads; it is state shared by the whole process.
 */
#include "platform/outlook/format/OutlookDate.h"

#include "platform/win32/OleDate.h"

#include <algorithm>
#include <ctime>

namespace {
// Calendar fields of local time as an OLE date, by the one conversion; Missing when they have none
// (a year outside 100 to 9999).
double FromFields(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME fields{};
    // wYear holds 16 bits, so a year of 65636 would wrap to 100 and pass as a real date. Such a
    // year becomes 0 instead, which lies outside the range.
    fields.wYear = WORD(year > 0 && year < 65536 ? year : 0);
    fields.wMonth = WORD(month);
    fields.wDay = WORD(day);
    fields.wHour = WORD(hour);
    fields.wMinute = WORD(minute);
    fields.wSecond = WORD(second);
    DATE ole = OutlookDate::Missing;
    return SystemTimeToVariantTime(&fields, &ole) ? ole : OutlookDate::Missing;
}
} // namespace

double OutlookDate::FromLocal(const QDate& date, const QTime& time)
{
    if (!date.isValid())
        return Missing;
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    // An invalid time doesn't discard the date: the result is midnight of that day.
    if (!time.isValid())
        return FromFields(year, month, day, 0, 0, 0);
    return FromFields(year, month, day, time.hour(), time.minute(), time.second());
}

double OutlookDate::FromDateTime(const QDateTime& moment)
{
    if (!moment.isValid())
        return Missing;
    if (moment.timeSpec() == Qt::LocalTime)
        return FromLocal(moment.date(), moment.time());
    return FromEpochSeconds(moment.toSecsSinceEpoch());
}

double OutlookDate::FromEpochSeconds(qint64 seconds)
{
    // localtime_r, unlike QDateTime::toLocalTime, does not check the zone file on every call.
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!::localtime_r(&time, &local))
        return Missing;
    // tm counts years from 1900 and months from 0. tm_sec can be 60 in a leap second, which
    // calendar fields can't hold, so it is clamped to 59.
    return FromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      std::min(local.tm_sec, 59));
}

QDate OutlookDate::LocalDate(const QDateTime& moment)
{
    if (!moment.isValid())
        return QDate();
    if (moment.timeSpec() == Qt::LocalTime)
        return moment.date();
    const std::time_t time = static_cast<std::time_t>(moment.toSecsSinceEpoch());
    std::tm local{};
    if (!::localtime_r(&time, &local))
        return QDate();
    return QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void OutlookDate::RefreshLocalZone()
{
    ::tzset();
}

double OutlookDate::FromDate(const QDate& date)
{
    return FromLocal(date, QTime(0, 0));
}

bool OutlookDate::ToLocal(double ole, QDate* date, QTime* time)
{
    SYSTEMTIME fields;
    if (!VariantTimeToSystemTime(ole, &fields))
        return false;
    *date = QDate(fields.wYear, fields.wMonth, fields.wDay);
    *time = QTime(fields.wHour, fields.wMinute, fields.wSecond);
    return true;
}

QString OutlookDate::Format(double ole)
{
    QDate date;
    QTime time;
    // Missing needs its own test because it is also a convertible date: 949998.5 would print as
    // 4501-01-01 12:00:00.
    if (ole == Missing || !ToLocal(ole, &date, &time))
        return QString();
    return date.toString(Qt::ISODate) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}
