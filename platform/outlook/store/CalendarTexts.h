#pragma once
// The texts KCalendarCore is given for the items of one calendar file, one item at a time: the
// item's calendar frame (its BEGIN line and own properties), the time zones the item needs, its
// components, and END:VCALENDAR. Each calendar's time zones are resolved once, when its first
// item is asked for (CalendarZones), rather than by the library for every item. A calendar
// without a VERSION line is given as version 2.0, which is what such a file holds. An item whose
// recurrence rule the library could not parse in bounded time is refused (ParseGuard).

#include "platform/outlook/format/CalendarZones.h"
#include "platform/outlook/store/StoreFile.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CalendarTexts
{
public:
    CalendarTexts(const StoreFile& file, const std::string& content) : m_file(file), m_content(content) {}

    // The text of the item made of these components of the file (its main one first), or why it
    // must not be given to the library (then `text` is left alone).
    const char* ItemText(const std::vector<std::size_t>& components, std::string* text);
    // A TZID of the component (of calendar `calendar`) that names no zone: neither one of the
    // calendar's nor one of the system's. Empty when every one it names is known.
    std::string UnknownZone(std::uint32_t calendar, std::string_view component);

private:
    struct Calendar
    {
        std::string frame; // BEGIN:VCALENDAR and the calendar's own properties
        std::unique_ptr<CalendarZones> zones;
    };
    Calendar& Resolved(std::uint32_t calendar);

    const StoreFile& m_file;
    const std::string& m_content;
    std::map<std::uint32_t, Calendar> m_calendars;
};
