#include "platform/outlook/format/RecurrenceMapper.h"

#include "platform/outlook/format/OutlookDate.h"

#include <KCalendarCore/Incidence>
#include <KCalendarCore/Recurrence>
#include <KCalendarCore/RecurrenceRule>
#include <KCalendarCore/Todo>

#include <algorithm>

using KCalendarCore::RecurrenceRule;

namespace {
// Outlook's pattern codes.
constexpr int kDaily = 0;
constexpr int kWeekly = 1;
constexpr int kMonthly = 2;
constexpr int kMonthNth = 3;
constexpr int kYearly = 5;
constexpr int kYearNth = 6;
constexpr int kEveryDay = 127;

// Outlook's instance: 1 to 4, and 5 for the last.
int InstanceOf(int position)
{
    if (position < 0 || position >= 5)
        return 5;
    return position;
}

// The longest period of the rule's frequency, in seconds.
double PeriodSeconds(RecurrenceRule::PeriodType type)
{
    switch (type) {
    case RecurrenceRule::rSecondly:
        return 1;
    case RecurrenceRule::rMinutely:
        return 60;
    case RecurrenceRule::rHourly:
        return 3600;
    case RecurrenceRule::rDaily:
        return 86400;
    case RecurrenceRule::rWeekly:
        return 7 * 86400.0;
    case RecurrenceRule::rMonthly:
        return 31 * 86400.0;
    default:
        return 366 * 86400.0;
    }
}

// How many dates the library looks at for one period of the rule: one per combination of its BY
// parts, times the days such a combination can fall on within the period.
double DatesPerPeriod(const RecurrenceRule& rule)
{
    double combinations = 1;
    for (const qsizetype size : {rule.bySeconds().size(), rule.byMinutes().size(), rule.byHours().size(),
                                 rule.byDays().size(), rule.byMonthDays().size(), rule.byYearDays().size(),
                                 rule.byWeekNumbers().size(), rule.byMonths().size()})
        combinations *= double(std::max<qsizetype>(1, size));
    double days = 1;
    if (rule.recurrenceType() == RecurrenceRule::rYearly) {
        if (!rule.byDays().isEmpty())
            days = 53;
        else if (!rule.byMonthDays().isEmpty())
            days = 12;
        else if (!rule.byWeekNumbers().isEmpty())
            days = 7;
    } else if (rule.recurrenceType() == RecurrenceRule::rMonthly && !rule.byDays().isEmpty()) {
        days = 5;
    }
    return combinations * days;
}

// The last occurrence of a rule that ends (COUNT or UNTIL), found with bounded work. The library
// walks period by period: for COUNT from the start until it has that many dates, for UNTIL back
// from UNTIL until it meets one; a rule that seldom or never occurs makes either walk long. So
// the last periods before UNTIL are looked at first, and a longer walk is made only when its
// cost is known to be small. Returns the problem when the end cannot be found in bounded time.
const char* LastOccurrence(const RecurrenceRule& rule, QDateTime* last)
{
    const double perPeriod = DatesPerPeriod(rule);
    const double period = PeriodSeconds(rule.recurrenceType()) * std::max<int>(1, int(rule.frequency()));
    const char* const tooLong = "its recurrence would take too long to work out";
    if (rule.duration() > 0) {
        if (perPeriod * std::min(rule.duration(), 10000) > RecurrenceMapper::EndBudget)
            return tooLong;
        // A yearly or monthly rule that never occurs (the seventh Thursday of November) makes the
        // library walk period after period, each a year's or month's dates to work out, up to a
        // limit of its own (seconds under the sanitizers). Such a rule must occur in its first
        // periods: eight, or for a rare one (a leap day) four hundred, at most four hundred years,
        // a whole turn of the calendar. It is asked without its COUNT, since with it the library
        // would make that walk first.
        const RecurrenceRule::PeriodType type = rule.recurrenceType();
        if (type == RecurrenceRule::rYearly || type == RecurrenceRule::rMonthly) {
            RecurrenceRule endless(rule);
            endless.setDuration(-1);
            const QDateTime start = rule.startDt();
            auto occursWithin = [&](double periods) {
                const double seconds = std::min(period * periods, 400 * 366 * 86400.0);
                return !endless.timesInInterval(start, start.addSecs(qint64(seconds))).isEmpty();
            };
            if (!occursWithin(8) && !occursWithin(400))
                return tooLong;
        }
        *last = rule.endDt();
        return nullptr;
    }
    const QDateTime until = rule.endDt();
    *last = until;
    if (!until.isValid())
        return nullptr;
    // The library gives at most 10000 dates of an interval: a window that holds more is not used.
    constexpr int kWindowPeriods = 8;
    if (perPeriod * kWindowPeriods <= 10000) {
        const double window = std::min(period * kWindowPeriods, 400 * 366 * 86400.0);
        const auto times = rule.timesInInterval(until.addSecs(-qint64(window)), until);
        if (!times.isEmpty()) {
            *last = times.last();
            return nullptr;
        }
    }
    const double periods = std::max(0.0, double(rule.startDt().secsTo(until)) / period) + 1;
    if (periods * perPeriod > RecurrenceMapper::EndBudget)
        return tooLong;
    const QDateTime previous = rule.getPreviousDate(until.addSecs(1));
    if (previous.isValid())
        *last = previous;
    return nullptr;
}
} // namespace

const char* RecurrenceMapper::Map(const KCalendarCore::Incidence& incidence, ItemValues* values)
{
    const KCalendarCore::Recurrence* recurrence = incidence.recurrence();
    const RecurrenceRule::List rules = recurrence ? recurrence->rRules() : RecurrenceRule::List();
    if (rules.isEmpty()) {
        values->SetBool(MemberId::IsRecurring, false);
        return nullptr;
    }
    values->SetBool(MemberId::IsRecurring, true);

    QDateTime startMoment =
        rules.first()->startDt().isValid() ? rules.first()->startDt() : incidence.dtStart();
    if (!startMoment.isValid() && incidence.type() == KCalendarCore::IncidenceBase::TypeTodo)
        startMoment = static_cast<const KCalendarCore::Todo&>(incidence).dtDue();
    // The library walks a rule from the rule's own start, which a to-do without DTSTART lacks:
    // such a rule is walked from the moment the pattern starts at.
    RecurrenceRule anchored(*rules.first());
    if (!anchored.startDt().isValid() && startMoment.isValid())
        anchored.setStartDt(startMoment);
    const RecurrenceRule& rule = anchored;
    const QDate start = rule.allDay() ? startMoment.date() : OutlookDate::LocalDate(startMoment);

    int mask = 0;
    int position = 0;
    for (const RecurrenceRule::WDayPos& day : rule.byDays()) {
        mask |= DayBit(day.day());
        if (position == 0 && day.pos() != 0)
            position = day.pos();
    }
    if (position == 0 && !rule.bySetPos().isEmpty())
        position = rule.bySetPos().first();
    const bool nthWeekday = mask != 0 && position != 0;
    int monthDay = 0;
    for (const int day : rule.byMonthDays())
        if (day != 0) {
            monthDay = day;
            break;
        }
    const int month =
        !rule.byMonths().isEmpty() ? rule.byMonths().first() : (start.isValid() ? start.month() : 0);
    const int startDay = start.isValid() ? start.day() : 0;

    int type = kDaily;
    int interval = std::max<int>(1, int(rule.frequency()));
    switch (rule.recurrenceType()) {
    case RecurrenceRule::rDaily:
        // "Every weekday" is a daily rule limited to some days; Outlook holds it as weekly.
        type = mask ? kWeekly : kDaily;
        break;
    case RecurrenceRule::rWeekly:
        type = kWeekly;
        if (!mask && start.isValid())
            mask = DayBit(start.dayOfWeek());
        break;
    case RecurrenceRule::rMonthly:
        if (nthWeekday) {
            type = kMonthNth;
        } else if (mask) {
            // Every such weekday of the month: Outlook can only say so week by week.
            type = kWeekly;
            interval = 1;
        } else if (monthDay < 0) {
            // The last day of the month: Outlook's "last day" of the month.
            type = kMonthNth;
            mask = kEveryDay;
            position = -1;
        } else {
            type = kMonthly;
        }
        break;
    case RecurrenceRule::rYearly:
        type = nthWeekday ? kYearNth : kYearly;
        break;
    default:
        // Hourly and faster rules have no Outlook form; they recur at least daily.
        type = kDaily;
        interval = 1;
        break;
    }
    values->SetLong(MemberId::RecurrenceType, type);
    values->SetLong(MemberId::Interval, interval);
    if (type == kWeekly || type == kMonthNth || type == kYearNth)
        values->SetLong(MemberId::DayOfWeekMask, mask);
    if (type == kMonthNth || type == kYearNth)
        values->SetLong(MemberId::Instance, InstanceOf(position));
    if (type == kMonthly || type == kYearly)
        values->SetLong(MemberId::DayOfMonth, monthDay > 0 ? monthDay : startDay);
    if (type == kYearly || type == kYearNth)
        values->SetLong(MemberId::MonthOfYear, month);
    if (start.isValid())
        values->SetDate(MemberId::PatternStartDate, OutlookDate::FromDate(start));

    const int count = rule.duration();
    if (count < 0) {
        values->SetBool(MemberId::NoEndDate, true);
        return nullptr;
    }
    // Without a start there is no first occurrence to count from, and the library, asked for the
    // last one, never returns.
    if (!rule.startDt().isValid())
        return "its recurrence has an end but no valid start";
    values->SetBool(MemberId::NoEndDate, false);
    if (count > 0)
        values->SetLong(MemberId::Occurrences, count);
    // The last occurrence: for COUNT the rule's end, for UNTIL the last date on or before it.
    QDateTime last;
    if (const char* problem = LastOccurrence(rule, &last))
        return problem;
    if (last.isValid())
        values->SetDate(MemberId::PatternEndDate,
                        OutlookDate::FromDate(rule.allDay() ? last.date() : OutlookDate::LocalDate(last)));
    return nullptr;
}
