#pragma once
// Turns the first RRULE of an event or to-do into the fields of Outlook's recurrence pattern
// (RecurrenceType, Interval, DayOfWeekMask, DayOfMonth, Instance, MonthOfYear, PatternEndDate and
// their companions), as the member table of OutlookMembers.h describes.

#include "platform/outlook/format/ItemValues.h"

namespace KCalendarCore {
class Incidence;
}

class RecurrenceMapper
{
public:
    // Sets IsRecurring and the pattern members; an incidence without an RRULE gets IsRecurring
    // false and no pattern. Returns why the pattern cannot be worked out in bounded time (a rule
    // with an end but no valid start, or one whose end would take too long to find), or null.
    static const char* Map(const KCalendarCore::Incidence& incidence, ItemValues* values);
    // The most dates the end of a rule may cost the library to look at: a few tenths of a second.
    static constexpr double EndBudget = 200000;
    // Outlook's day-of-week bit of an ISO weekday (1 Monday ... 7 Sunday): Sunday 1 ... Saturday 64.
    static int DayBit(int isoWeekday) { return 1 << (isoWeekday % 7); }
};
