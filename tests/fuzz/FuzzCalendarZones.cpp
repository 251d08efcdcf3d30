// The time zones of one calendar resolved for its items, in memory: the input is calendar text;
// its first two VTIMEZONE components, as the component scanner finds them, are given to
// CalendarZones, and every other component is rewritten to name the zones so resolved.
//
// KCalendarCore's own reading of the zones stays out: it matches a zone it cannot name against
// the system's zones, reading their files, some milliseconds per zone (the store programs cover
// it). In its place the input's last byte says what the library found for each zone given to it:
// nothing, a named zone, a fixed offset, UTC, or a name the system does not have. Besides not crashing,
// leaking or hanging: each zone reported names a zone given, once; each rewrite names the zones it still
// needs once, in order, each one given; and a component without a TZID parameter is rewritten to itself.

#include "FuzzInput.h"

#include "platform/outlook/base/AsciiText.h"
#include "platform/outlook/format/CalendarZones.h"
#include "platform/outlook/format/ComponentScanner.h"
#include "platform/outlook/format/RawProperties.h"

#include <algorithm>
#include <vector>

namespace {
// Three bits of `choices` per zone pick what the library found for it.
std::vector<QTimeZone> ProbeByChoice(const std::string& calendar, std::size_t count, std::uint8_t choices)
{
    // Made once: a zone of the system is read from its file when made.
    static const QTimeZone found[8] = {
        QTimeZone(),
        QTimeZone("Europe/Berlin"),
        QTimeZone("Australia/Sydney"),
        QTimeZone("UTC+01:00"),
        QTimeZone::utc(),
        QTimeZone("America/New_York"),
        QTimeZone(3600 * 5 + 1800), // UTC+05:30
        QTimeZone("Not/A_Zone"),
    };
    std::vector<QTimeZone> resolved(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Only a zone with a probe event in the calendar can have been found.
        if (calendar.find("UID:zone-probe-" + std::to_string(i) + "\r\n") == std::string::npos)
            continue;
        resolved[i] = found[(choices >> (3 * i)) & 7];
    }
    return resolved;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Two zones reach every way two names can meet (the same name, a renamed one, one kept).
    constexpr std::size_t MaxZones = 2;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::uint8_t choices = size > 0 ? data[size - 1] : 0;
    const ComponentScan scan = ComponentScanner::ScanCalendar(text);
    std::vector<std::string_view> zones;
    std::vector<std::string_view> others;
    for (const Block& block : scan.blocks) {
        if (block.problem)
            continue;
        const std::string_view component = text.substr(block.begin, block.end - block.begin);
        if (block.kind != BlockKind::TimeZone)
            others.push_back(component);
        else if (zones.size() < MaxZones)
            zones.push_back(component);
    }
    if (zones.empty())
        return 0;

    std::vector<std::pair<std::size_t, QString>> problems;
    const CalendarZones resolved(zones, &problems, [choices](const std::string& calendar, std::size_t count) {
        FUZZ_CHECK(calendar.rfind("BEGIN:VCALENDAR\r\n", 0) == 0);
        return ProbeByChoice(calendar, count, choices);
    });
    for (std::size_t i = 0; i < problems.size(); ++i) {
        FUZZ_CHECK(problems[i].first < zones.size() && !problems[i].second.isEmpty());
        FUZZ_CHECK(i == 0 || problems[i - 1].first < problems[i].first);
    }
    for (const std::string_view component : others) {
        std::vector<std::size_t> needed;
        const std::string rewritten = resolved.Rewrite(component, &needed);
        for (std::size_t i = 0; i < needed.size(); ++i) {
            FUZZ_CHECK(needed[i] < zones.size() && !resolved.Zone(needed[i]).empty());
            FUZZ_CHECK(i == 0 || needed[i - 1] < needed[i]);
        }
        bool namesZone = false;
        RawProperties::ForEachNested(component, [&](const RawProperty& property) {
            const std::string tzid = RawProperties::Param(property.params, "TZID");
            namesZone = namesZone || !tzid.empty();
            if (!tzid.empty())
                (void)resolved.Knows(tzid);
            return true;
        });
        if (!namesZone && !AsciiText::ContainsNoCase(component, "tzid="))
            FUZZ_CHECK(rewritten == component);
    }
    return 0;
}
