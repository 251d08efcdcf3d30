#pragma once
// The time zones (VTIMEZONE) of one VCALENDAR, resolved once for all the calendar's items.
//
// KCalendarCore maps a VTIMEZONE to a zone of the system (by its name, or else by matching its
// transitions against every system zone of the same offset, which costs about a millisecond a
// zone) each time it parses a calendar. Items are parsed one at a time, so that a bad item costs
// only itself; giving each the calendar's zones would make an export with many zones cost that
// millisecond per zone for every item. Instead the zones are given to the library once, with one
// probe event per zone, and the system zone each resolves to is noted. An item is then parsed
// with its TZID parameters naming those system zones directly, which the library takes as they
// are, and without the VTIMEZONE text: the same times, at the cost of a name lookup.
//
// A zone that resolves to no named system zone, or to a fixed offset ("UTC+01:00") while it has
// daylight saving time (the library then picks the offset by the phases of the zone itself),
// stays as it is: the items that name it are parsed with its text. A zone whose rules are too
// costly to expand (ParseGuard) is never given to the library: it is reported, and times in it
// are read as the library reads times in an unknown zone.

#include <QString>
#include <QTimeZone>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CalendarZones
{
public:
    // What the library makes of a calendar of the zones and one probe event per zone: per zone
    // index (of `count`), the zone its probe event starts in, invalid where it has none.
    using Probe = std::function<std::vector<QTimeZone>(const std::string& calendar, std::size_t count)>;
    static std::vector<QTimeZone> LibraryProbe(const std::string& calendar, std::size_t count);

    // `zones`: the calendar's VTIMEZONE components as they stand in the file. Each zone the
    // library must not be given is reported in `problems`, with its index in `zones`. `probe`
    // stands in for the library only where its reading of zones is not what is being tested.
    CalendarZones(std::vector<std::string_view> zones, std::vector<std::pair<std::size_t, QString>>* problems,
                  const Probe& probe = LibraryProbe);

    // The text of a component of the calendar as it is to be parsed: TZID parameters naming a
    // resolved zone name its system zone instead. The zones it names that stay as they are go
    // into `needed` (indexes into the zones given, each once, in the calendar's order).
    std::string Rewrite(std::string_view component, std::vector<std::size_t>* needed) const;
    std::string_view Zone(std::size_t index) const
    {
        return m_renamed[index].empty() ? m_zones[index] : std::string_view(m_renamed[index]);
    }
    // Whether a TZID names one of the calendar's zones, or a zone of the system (by its IANA or
    // Windows name), as the library resolves it; otherwise the library reads its times as
    // floating local time.
    bool Knows(std::string_view tzid) const;

private:
    std::vector<std::string_view> m_zones;
    // A zone whose name libical would not take whole (Outlook's "Canberra, Melbourne, Sydney":
    // it splits parameter values at commas) goes to the library under a plain name of ours:
    // its text so renamed, else empty.
    std::vector<std::string> m_renamed;
    // Per TZID as an item names it: the plain name it is given to the library under.
    std::map<std::string, std::string, std::less<>> m_plain;
    // Per TZID as an item names it: the system zone's name, or empty where the zone stays.
    std::map<std::string, std::string, std::less<>> m_resolved;
    // Per TZID: the zones of that name that stay as they are.
    std::map<std::string, std::vector<std::size_t>, std::less<>> m_kept;
};
