#include "platform/outlook/OleDate.h"

#include <cmath>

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
    const QDateTime local = moment.timeSpec() == Qt::LocalTime ? moment : moment.toLocalTime();
    return FromLocal(local.date(), local.time());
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
