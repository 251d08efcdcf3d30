/*
 * Converts between calendar dates and OLE automation dates, which count days from 1899-12-30 and
 * carry the time of day as the fraction. The From functions end in FromLocal, which does the
 * arithmetic and gives Missing for an invalid date; ToLocal and Format go the other way. Moments
 * that are not in local time pass through localtime_r first.
 */
#include "platform/outlook/OleDate.h"

#include "platform/win32/OleDate.h"

#include <algorithm>
#include <ctime>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kSecondsPerDay = 86400.0;
} // namespace

double OleDate::FromLocal(const QDate& date, const QTime& time)
{
    if (!date.isValid())
        return Missing;
    const double days = double(kEpoch.daysTo(date));
    // Milliseconds are dropped and an invalid time counts as midnight; 06:00 is 21600 / 86400 =
    // 0.25.
    const double fraction = time.isValid() ? (time.msecsSinceStartOfDay() / 1000) / kSecondsPerDay : 0.0;
    // The fraction counts away from zero on both sides of the epoch: 1900-01-01 06:00 is 2.25, and
    // 1899-12-29 06:00 is -1.25.
    return days < 0 ? days - fraction : days + fraction;
}

double OleDate::FromDateTime(const QDateTime& moment)
{
    if (!moment.isValid())
        return Missing;
    if (moment.timeSpec() == Qt::LocalTime)
        return FromLocal(moment.date(), moment.time());
    return FromEpochSeconds(moment.toSecsSinceEpoch());
}

double OleDate::FromEpochSeconds(qint64 seconds)
{
    // localtime_r, unlike QDateTime::toLocalTime, does not check the zone file on every call.
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!::localtime_r(&time, &local))
        return Missing;
    // A leap second comes as 60, which QTime rejects; FromLocal would then take the time for
    // midnight.
    return FromLocal(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                     QTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)));
}

QDate OleDate::LocalDate(const QDateTime& moment)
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

// localtime_r need not notice a changed time zone by itself, so the zone data is reloaded here.
void OleDate::RefreshLocalZone()
{
    ::tzset();
}

double OleDate::FromDate(const QDate& date)
{
    return FromLocal(date, QTime(0, 0));
}

bool OleDate::ToLocal(double ole, QDate* date, QTime* time)
{
    SYSTEMTIME fields;
    if (!VariantTimeToSystemTime(ole, &fields))
        return false;
    *date = QDate(fields.wYear, fields.wMonth, fields.wDay);
    *time = QTime(fields.wHour, fields.wMinute, fields.wSecond);
    return true;
}

QString OleDate::Format(double ole)
{
    QDate date;
    QTime time;
    if (ole == Missing || !ToLocal(ole, &date, &time))
        return QString();
    return date.toString(Qt::ISODate) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}
