#include "platform/outlook/OleDate.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kSecondsPerDay = 86400.0;
// Far enough for any date a store holds; beyond it a value is not a date.
constexpr double kLimit = 2958466.0; // 9999-12-31
} // namespace

double OleDate::FromLocal(const QDate& date, const QTime& time)
{
    if (!date.isValid())
        return Missing;
    const double days = double(kEpoch.daysTo(date));
    const double fraction = time.isValid() ? (time.msecsSinceStartOfDay() / 1000) / kSecondsPerDay : 0.0;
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
    if (!std::isfinite(ole) || ole < -657434.0 || ole > kLimit)
        return false;
    // The integral part is the day (rounded toward zero), the fraction's magnitude the time.
    double days = std::trunc(ole);
    double fraction = std::fabs(ole - days);
    long long seconds = std::llround(fraction * kSecondsPerDay);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += ole < 0 ? -1 : 1;
    }
    *date = kEpoch.addDays(static_cast<qint64>(days));
    *time = QTime(0, 0).addSecs(static_cast<int>(seconds));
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
