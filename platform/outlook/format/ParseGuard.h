#pragma once
// Checks made on an item's text before KContacts or KCalendarCore is given it, for inputs on which
// those libraries would loop for ever or work without bound. The loops are inside the libraries,
// where nothing can stop them once they run, so the input is refused beforehand: the item is
// skipped and reported like any unreadable one, and the rest of the file is read. Each check
// costs one pass over the text.

#include <string_view>

class ParseGuard
{
public:
    // At most this many combinations of a recurrence rule's BY parts (BYDAY=MO,TU with BYMONTH=1,2
    // is four): KCalendarCore builds one constraint per combination while it parses the rule.
    static constexpr unsigned long long MaxRuleCombinations = 1000;
    // At most this many RDATE values in a time zone; each is a transition the library matches
    // against every system zone of the same offset.
    static constexpr unsigned long long MaxZoneDates = 1000;

    // Why this vCard must not go to KContacts, or null. KContacts joins a quoted-printable value
    // that ends in "=" with the lines after it; when the joining runs into the last line of its
    // input it starts over from the first line, for ever, and its memory grows without bound.
    static const char* VCardProblem(std::string_view card);
    // Why this event, to-do or journal must not go to KCalendarCore, or null: a recurrence rule
    // (RRULE, EXRULE) with more combinations of BY parts than the library can build in bounded
    // time.
    static const char* RecurrenceProblem(std::string_view component);
    // Why this VTIMEZONE must not go to KCalendarCore, or null. The library expands each rule of
    // the zone from its start to twenty years ahead and matches the result against the system's
    // zones: only yearly rules with few BY parts, and a bounded number of dates, stay cheap.
    static const char* TimeZoneProblem(std::string_view zone);
};
