// The time zones of one calendar resolved for its items, in memory: the input is calendar text;
// its first few VTIMEZONE components, as the component scanner finds them, are given to
// CalendarZones (and through it to KCalendarCore), and every other component is rewritten to
// name the zones so resolved. Besides not crashing, leaking or hanging: each zone reported names
// a zone given, once; each rewrite names the zones it still needs once, in order, each one
// given; and a component without a TZID parameter is rewritten to itself.

#include "FuzzInput.h"

#include "platform/outlook/base/AsciiText.h"
#include "platform/outlook/format/CalendarZones.h"
#include "platform/outlook/format/ComponentScanner.h"
#include "platform/outlook/format/RawProperties.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // More zones cost the library more without reaching other code.
    constexpr std::size_t MaxZones = 2;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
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
    const CalendarZones resolved(zones, &problems);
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
