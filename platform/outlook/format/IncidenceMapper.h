#pragma once
// Turns one iCalendar component into the values of an Outlook item: a VEVENT into an
// appointment, a VTODO into a task, a VJOURNAL into a note, following the member table of
// OutlookMembers.h. KCalendarCore gives the parsed component; the component's own text tells
// which of CREATED, LAST-MODIFIED and DTSTAMP are really there (the library fills in the current
// time for missing ones).

#include "platform/outlook/format/ItemValues.h"

#include <string_view>

namespace KCalendarCore {
class Incidence;
}

class IncidenceMapper
{
public:
    // `problem` is set when the item cannot be read in bounded time (its recurrence: see
    // RecurrenceMapper), and then the values are incomplete.
    static ItemClass Map(const KCalendarCore::Incidence& incidence, std::string_view text, ItemValues* values,
                         const char** problem);
    // A note colour code for a CSS colour name (RFC 7986 COLOR), by its hue.
    static int NoteColor(const QString& colorName);
};
