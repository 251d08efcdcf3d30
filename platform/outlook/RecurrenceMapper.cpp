/*
 * Translates an incidence's first recurrence rule into the fields of an Outlook recurrence
 * pattern. Map first gathers the start date, weekday mask, position, month day and month from the
 * rule, then picks the pattern type from them, and last writes only the fields that type uses,
 * followed by the range. Rules without an exact Outlook counterpart are brought to a near one. An
 * incidence without rules gets IsRecurring false and nothing else.
 */
#include "platform/outlook/RecurrenceMapper.h"

#include "platform/outlook/OutlookDate.h"

#include <KCalendarCore/Incidence>
#include <KCalendarCore/Recurrence>
#include <KCalendarCore/RecurrenceRule>
#include <KCalendarCore/Todo>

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
    // Every negative position becomes "last". Callers pass 0 in no case, since the Nth types are
    // chosen only with a position set.
    if (position < 0 || position >= 5)
        return 5;
    return position;
}
} // namespace

void RecurrenceMapper::Map(const KCalendarCore::Incidence& incidence, ItemValues* values)
{
    const KCalendarCore::Recurrence* recurrence = incidence.recurrence();
    const RecurrenceRule::List rules = recurrence ? recurrence->rRules() : RecurrenceRule::List();
    if (rules.isEmpty()) {
        values->SetBool(MemberId::IsRecurring, false);
        return;
    }
    values->SetBool(MemberId::IsRecurring, true);
    const RecurrenceRule& rule = *rules.first();

    // The start fills in whatever the rule leaves unsaid (weekday, month day, month), so a to-do
    // without a start falls back on its due date.
    QDateTime startMoment = rule.startDt().isValid() ? rule.startDt() : incidence.dtStart();
    if (!startMoment.isValid() && incidence.type() == KCalendarCore::IncidenceBase::TypeTodo)
        startMoment = static_cast<const KCalendarCore::Todo&>(incidence).dtDue();
    const QDate start = rule.allDay() ? startMoment.date() : OutlookDate::LocalDate(startMoment);

    int mask = 0;
    int position = 0;
    // All weekdays go into the mask, but the pattern has room for one position, so the first
    // non-zero one is kept. BYDAY=2TU and BYDAY=TU with BYSETPOS=2 both end up as Tuesday and 2.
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
        // A weekly rule that names no day recurs on the weekday it starts on.
        if (!mask && start.isValid())
            mask = DayBit(start.dayOfWeek());
        break;
    case RecurrenceRule::rMonthly:
        if (nthWeekday) {
            type = kMonthNth;
        } else if (mask) {
            // Every such weekday of the month: Outlook can only say so week by week.
            type = kWeekly;
            // The rule's interval counts months and would be read as weeks here.
            interval = 1;
        } else if (monthDay < 0) {
            // The last day of the month: Outlook's "last day" of the month.
            type = kMonthNth;
            // With every weekday in the mask, the last match in a month is its last day;
            // InstanceOf turns -1 into 5.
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
        // The rule's own interval counts shorter units: every 6 hours must not become every 6
        // days.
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

    // KCalendarCore gives -1 for a rule without end, 0 for one ended by a date, and otherwise the
    // number of occurrences.
    const int count = rule.duration();
    if (count < 0) {
        values->SetBool(MemberId::NoEndDate, true);
        return;
    }
    values->SetBool(MemberId::NoEndDate, false);
    if (count > 0)
        values->SetLong(MemberId::Occurrences, count);
    // The last occurrence: for COUNT the rule's end, for UNTIL the last date on or before it.
    QDateTime last = rule.endDt();
    if (count == 0 && last.isValid()) {
        // getPreviousDate looks strictly before its argument, so the added second lets an
        // occurrence exactly at the end count: for an end at 10:00:00 the search runs before
        // 10:00:01. If nothing is found, the end date itself is used.
        const QDateTime previous = rule.getPreviousDate(last.addSecs(1));
        if (previous.isValid())
            last = previous;
    }
    if (last.isValid())
        values->SetDate(MemberId::PatternEndDate,
                        OutlookDate::FromDate(rule.allDay() ? last.date() : OutlookDate::LocalDate(last)));
}
