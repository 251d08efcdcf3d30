/*
 * Finds out which time zones a calendar's own definitions stand for, and rewrites components so
 * that their TZID parameters carry names the library can take. The constructor puts the usable
 * definitions and one event for each into a single calendar, has a probe read it, and files each
 * name as resolved to a system zone or as kept, meaning that its definition is still needed. Names
 * with unusual characters get generated ones. Rewrite() then replaces the names in a component and
 * tells which kept definitions must go with it.
 */
#include "platform/outlook/format/CalendarZones.h"

#include "platform/outlook/base/AsciiText.h"
#include "platform/outlook/format/ParseGuard.h"
#include "platform/outlook/format/RawProperties.h"

#include <KCalendarCore/Event>
#include <KCalendarCore/ICalFormat>
#include <KCalendarCore/MemoryCalendar>

#include <QTimeZone>

#include <algorithm>
#include <cstring>

namespace {
using AsciiText::ContainsNoCase;
using AsciiText::Unquote;

// A TZID written as a parameter value: quoted, so that the colons and commas of names such as
// "(UTC+01:00) Amsterdam, Berlin" are part of it. False for names no parameter can hold.
bool AsParameter(std::string_view tzid, std::string* written)
{
    if (tzid.empty())
        return false;
    // Quotes and control characters cannot stand inside a quoted value, except for the tab. The
    // cast matters for UTF-8 names: where char is signed, their bytes are negative and would count
    // as control characters.
    for (const char c : tzid)
        if (c == '"' || (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
            return false;
    *written = '"' + std::string(tzid) + '"';
    return true;
}

// The end of the physical line that starts at `position` and the start of the next one. Lines
// end in CR LF, LF, CR CR LF or CR alone.
std::size_t LineEnd(std::string_view text, std::size_t position, std::size_t* next)
{
    const char* start = text.data() + position;
    const std::size_t rest = text.size() - position;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', rest));
    // The carriage return is looked for only before the line feed, so a text with plain LF endings
    // is not searched to its end for every line. In "A\r\nB" from 0 the line feed is at 2 and the
    // carriage return at 1: the line ends at 1 and the next starts at 3. Without any break both
    // results are the size of the text.
    const std::size_t scope = newline ? std::size_t(newline - start) : rest;
    const char* carriage = static_cast<const char*>(std::memchr(start, '\r', scope));
    if (carriage) {
        const std::size_t end = position + std::size_t(carriage - start);
        *next = end + AsciiText::LineBreakAt(text, end);
        return end;
    }
    *next = newline ? position + scope + 1 : text.size();
    return position + scope;
}

// The zone's text with its TZID line naming `plain` instead.
std::string Renamed(std::string_view zone, const std::string& plain)
{
    std::string renamed;
    std::size_t position = 0;
    bool done = false;
    while (position < zone.size()) {
        std::size_t next = 0;
        std::size_t end = LineEnd(zone, position, &next);
        if (!done && (AsciiText::StartsWithNoCase(zone.substr(position), "TZID:") ||
                      AsciiText::StartsWithNoCase(zone.substr(position), "TZID;"))) {
            // The old name may run over several physical lines; they are dropped with it, and the
            // line break of the last one is kept. Left in place, they would be read as part of the
            // new name.
            while (next < zone.size() && (zone[next] == ' ' || zone[next] == '\t'))
                end = LineEnd(zone, next, &next); // its continuation lines
            renamed += "TZID:" + plain;
            renamed.append(zone.substr(end, next - end));
            done = true;
        } else {
            renamed.append(zone.substr(position, next - position));
        }
        position = next;
    }
    return renamed;
}

// Whether libical takes a zone name whole, as a parameter and as the zone's TZID.
bool Plain(std::string_view tzid)
{
    // "Europe/Berlin" passes; "(UTC+01:00) Amsterdam" does not, because of its parentheses, colon
    // and space.
    for (const char c : tzid)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '_' ||
              c == '-' || c == '+' || c == '.'))
            return false;
    return true;
}

// The parameters of a property line, as spans of `line` (name and value excluded), split at the
// semicolons that stand outside quotes before the colon that starts the value.
std::vector<std::pair<std::size_t, std::size_t>> Parameters(std::string_view line)
{
    // For DTSTART;TZID="A:B":2000 the result is the one span from 8 to 18: the colon at 15 is
    // quoted, and the one at 18 ends the search. `start` is unset until the first semicolon, which
    // keeps the property's name out of the result.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    bool quoted = false;
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ';' || c == ':')) {
            if (start != std::string_view::npos)
                spans.emplace_back(start, i);
            if (c == ':')
                break;
            start = i + 1;
        }
    }
    return spans;
}
} // namespace

// Reads the calendar with the library and takes each zone from the start of its event. A zone
// without a usable event, or a calendar that cannot be parsed, leaves invalid entries, so the
// result always has `count` of them.
std::vector<QTimeZone> CalendarZones::LibraryProbe(const std::string& calendar, std::size_t count)
{
    KCalendarCore::MemoryCalendar::Ptr parsed(new KCalendarCore::MemoryCalendar(QTimeZone::utc()));
    KCalendarCore::ICalFormat format;
    std::vector<QTimeZone> resolved(count);
    if (!format.fromRawString(parsed, QByteArray::fromRawData(calendar.data(), int(calendar.size()))))
        return resolved;
    for (const KCalendarCore::Event::Ptr& event : parsed->rawEvents()) {
        const QString uid = event->uid();
        if (!uid.startsWith(QLatin1String("zone-probe-")))
            continue;
        bool ok = false;
        // 11 is the length of "zone-probe-", so "zone-probe-3" gives 3. The number is checked
        // against the size before it is used as an index.
        const std::size_t index = uid.mid(11).toULongLong(&ok);
        if (ok && index < resolved.size() && event->dtStart().isValid())
            resolved[index] = event->dtStart().timeZone();
    }
    return resolved;
}

// The zones are held as views, so the text they point into has to outlive this object. Positions
// in `zones` are the numbers used in `problems`, in the events' UIDs and in what Rewrite()
// reports.
CalendarZones::CalendarZones(std::vector<std::string_view> zones,
                             std::vector<std::pair<std::size_t, QString>>* problems, const Probe& probe)
    : m_zones(std::move(zones)), m_renamed(m_zones.size())
{
    // One calendar: the zones the library may be given, and one event per zone whose start is
    // in that zone.
    std::string calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    std::string events;
    std::vector<std::string> names(m_zones.size());
    for (std::size_t i = 0; i < m_zones.size(); ++i) {
        const std::string_view zone = m_zones[i];
        // A zone with a problem never reaches the library. Its name stays empty, by which the
        // second loop knows to pass it over.
        if (const char* problem = ParseGuard::TimeZoneProblem(zone)) {
            problems->emplace_back(i, QString::fromLatin1(problem));
            continue;
        }
        RawProperties::ForEach(zone, [&](const RawProperty& property) {
            if (!RawProperties::Is(property.name, "TZID"))
                return true;
            names[i] = RawProperties::TextValue(property);
            return false;
        });
        std::string written;
        // No event can refer to such a name, so the zone is not probed and its definition is kept.
        if (!AsParameter(names[i], &written)) {
            m_kept[names[i]].push_back(i);
            continue;
        }
        if (!Plain(names[i])) {
            // The index makes the generated name unique. The definition and the event must both
            // use it, or the library would not connect them.
            const std::string plain = "X-KESTRIN-ZONE-" + std::to_string(i);
            m_renamed[i] = Renamed(zone, plain);
            m_plain[names[i]] = plain;
            written = plain;
        }
        calendar.append(Zone(i));
        // Without a line break at its end, the definition would run into the text that follows it.
        if (calendar.back() != '\n')
            calendar += "\r\n";
        events += "BEGIN:VEVENT\r\nUID:zone-probe-" + std::to_string(i) + "\r\nDTSTART;TZID=" + written +
                  ":20000101T120000\r\nEND:VEVENT\r\n";
    }
    if (events.empty())
        return;
    calendar += events + "END:VCALENDAR\r\n";

    std::vector<QTimeZone> resolved = probe(calendar, m_zones.size());
    // A probe may return fewer entries than asked for; the ones added here are invalid, and their
    // zones are kept.
    resolved.resize(m_zones.size());
    for (std::size_t i = 0; i < m_zones.size(); ++i) {
        std::string written;
        if (names[i].empty() || !AsParameter(names[i], &written))
            continue; // reported, or kept above
        const QByteArray id = resolved[i].isValid() ? resolved[i].id() : QByteArray();
        // A fixed offset stands for a zone with daylight saving time only together with the
        // zone's own phases, which only the library's reading of the zone has.
        const bool fixedForDaylight = id.startsWith("UTC") && ContainsNoCase(m_zones[i], "begin:daylight");
        // An identifier "UTC+01:00" for a zone with a daylight part is turned down and the
        // definition kept; the same identifier for a zone without one is accepted if the system
        // knows it.
        if (!id.isEmpty() && QTimeZone::isTimeZoneIdAvailable(id) && !fixedForDaylight) {
            m_resolved[names[i]] = id.toStdString();
            m_kept.erase(names[i]);
        } else {
            // When two zones share a name, the later one decides. Clearing the other map keeps a
            // name from being both resolved and kept, while several unresolved zones of one name
            // are all listed.
            m_resolved.erase(names[i]);
            m_kept[names[i]].push_back(i);
        }
    }
}

// Besides the calendar's own zones, a name counts as known when the system has it as an identifier
// or it is a Windows zone name with a default counterpart.
bool CalendarZones::Knows(std::string_view tzid) const
{
    if (m_resolved.find(tzid) != m_resolved.end() || m_kept.find(tzid) != m_kept.end())
        return true;
    const QByteArray id(tzid.data(), int(tzid.size()));
    return QTimeZone::isTimeZoneIdAvailable(id) || !QTimeZone::windowsIdToDefaultIanaId(id).isEmpty();
}

// Works on unfolded lines but copies a line without replacements byte for byte, with its folds. A
// changed line is written as one physical line. Indexes are added to `needed` without clearing it,
// so one list can serve several components.
std::string CalendarZones::Rewrite(std::string_view component, std::vector<std::size_t>* needed) const
{
    std::string text;
    text.reserve(component.size());
    std::size_t position = 0;
    while (position < component.size()) {
        // A property line with its continuation lines.
        std::size_t next = 0;
        std::size_t end = LineEnd(component, position, &next);
        std::string logical(component.substr(position, end - position));
        std::size_t after = next;
        while (after < component.size() && (component[after] == ' ' || component[after] == '\t')) {
            end = LineEnd(component, after, &next);
            // Skips the one space or tab that marks the continuation, so that a name split by a
            // fold is whole again.
            logical.append(component.substr(after + 1, end - after - 1));
            after = next;
        }
        const std::string_view lineBreak = component.substr(end, next - end);
        bool changed = false;
        if (ContainsNoCase(logical, "tzid=")) {
            std::string rebuilt;
            std::size_t copied = 0;
            for (const auto& [begin, finish] : Parameters(logical)) {
                const std::string_view parameter = std::string_view(logical).substr(begin, finish - begin);
                const std::size_t equals = parameter.find('=');
                if (equals == std::string_view::npos ||
                    !RawProperties::Is(parameter.substr(0, equals), "TZID"))
                    continue;
                const std::string_view name = Unquote(parameter.substr(equals + 1));
                // Collected even when the name itself is not replaced: a kept zone with a plain
                // name stays as written, but its definition is still needed.
                if (const auto kept = m_kept.find(name); kept != m_kept.end()) {
                    for (const std::size_t index : kept->second)
                        if (std::find(needed->begin(), needed->end(), index) == needed->end())
                            needed->push_back(index);
                }
                const auto found = m_resolved.find(name);
                const auto plain = m_plain.find(name);
                if (found == m_resolved.end() && plain == m_plain.end())
                    continue;
                // `copied` marks how far the old line has been taken over. The text between two
                // replaced parameters is copied from there, and the rest of the line once the loop
                // is done.
                rebuilt.append(logical, copied, begin - copied);
                rebuilt += "TZID=\"" + (found != m_resolved.end() ? found->second : plain->second) + '"';
                copied = finish;
                changed = true;
            }
            if (changed) {
                rebuilt.append(logical, copied, std::string::npos);
                text += rebuilt;
                // A changed last line without a break gets one, so that text added after it starts
                // on a new line.
                text += lineBreak.empty() ? std::string_view("\r\n") : lineBreak;
            }
        }
        if (!changed)
            text.append(component.substr(position, next - position));
        position = next;
    }
    std::sort(needed->begin(), needed->end());
    return text;
}
