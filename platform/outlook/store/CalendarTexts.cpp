/*
 * Builds a small self-contained calendar around the components of one item, cutting them out of
 * the file's content at the offsets StoreFile recorded. ItemText and UnknownZone both go through
 * Resolved, which prepares a calendar's frame and time zones on first request and keeps them in
 * m_calendars. Nothing refreshes that cache, and the content is held by reference, so the store
 * file and its content must outlive this object and stay as they were when the offsets were taken.
 */
#include "platform/outlook/store/CalendarTexts.h"

#include "platform/outlook/base/AsciiText.h"
#include "platform/outlook/format/ParseGuard.h"
#include "platform/outlook/format/RawProperties.h"
#include "platform/outlook/base/StandinLog.h"

#include <algorithm>

namespace {
using AsciiText::StartsWithNoCase;

// The BEGIN:VCALENDAR line and the calendar's own properties: the part of the calendar's prefix
// (StoreFile::CalendarPrefix) before the first time zone in it. Every component begins on a line
// of its own, so that is the first line after the first that starts with "BEGIN:".
std::string Frame(std::string_view prefix)
{
    std::size_t end = prefix.size();
    // The search starts behind the first line break, so the calendar's own BEGIN line is never
    // taken for the end of the frame. When no other BEGIN follows, the whole prefix is the frame.
    for (std::size_t line = prefix.find('\n'); line != std::string_view::npos && line + 1 < prefix.size();
         line = prefix.find('\n', line + 1)) {
        std::string_view rest = prefix.substr(line + 1);
        // A byte-order mark may stand before BEGIN at a line start. It is skipped for the
        // comparison only: the frame still ends at the line start, so the mark stays out of it.
        if (rest.substr(0, 3) == "\xEF\xBB\xBF")
            rest.remove_prefix(3);
        if (StartsWithNoCase(rest, "begin:")) {
            end = line + 1;
            break;
        }
    }
    std::string frame(prefix.substr(0, end));
    bool versioned = false;
    RawProperties::ForEach(frame, [&](const RawProperty& property) {
        versioned = RawProperties::Is(property.name, "VERSION");
        // Returning false ends the iteration at the first VERSION, so a later property cannot
        // reset the flag.
        return !versioned;
    });
    if (!versioned) {
        // KCalendarCore refuses a calendar without VERSION; hand-written files and some programs
        // leave it out of what is an iCalendar 2.0 file all the same.
        // The prefix always holds the BEGIN line with its line break.
        const std::size_t first = frame.find('\n');
        // The new line copies the line break of the BEGIN line. In "BEGIN:VCALENDAR\r\n" the line
        // feed is at 16 and the carriage return at 15, so the CR LF form goes in at 17.
        if (first != std::string::npos)
            frame.insert(first + 1,
                         first > 0 && frame[first - 1] == '\r' ? "VERSION:2.0\r\n" : "VERSION:2.0\n");
    }
    return frame;
}

int LineOf(std::string_view text, std::size_t offset)
{
    return 1 +
           int(std::count(text.begin(), text.begin() + std::ptrdiff_t(std::min(offset, text.size())), '\n'));
}
} // namespace

// The returned reference stays valid while other calendars are added, because std::map does not
// move its elements.
CalendarTexts::Calendar& CalendarTexts::Resolved(std::uint32_t calendar)
{
    const auto found = m_calendars.find(calendar);
    if (found != m_calendars.end())
        return found->second;
    Calendar resolved;
    resolved.frame = Frame(m_file.CalendarPrefix(calendar));
    std::vector<std::string_view> zones;
    // Runs parallel to `zones`: a problem's index finds the zone's place in the file here, after
    // `zones` itself has been moved away.
    std::vector<std::size_t> starts;
    for (const StoreFile::Component& component : m_file.Components()) {
        const Block& block = component.block;
        if (block.kind == BlockKind::TimeZone && !block.problem && block.calendar == calendar) {
            zones.push_back(std::string_view(m_content).substr(block.begin, block.end - block.begin));
            starts.push_back(block.begin);
        }
    }
    std::vector<std::pair<std::size_t, QString>> problems;
    resolved.zones = std::make_unique<CalendarZones>(std::move(zones), &problems);
    for (const auto& [index, problem] : problems)
        StandinLog::Report(QStringLiteral("ignored a time zone of %1 at line %2: %3")
                               .arg(FileOps::Display(m_file.Path()))
                               .arg(LineOf(m_content, starts[index]))
                               .arg(problem));
    return m_calendars.emplace(calendar, std::move(resolved)).first->second;
}

std::string CalendarTexts::UnknownZone(std::uint32_t calendar, std::string_view component)
{
    const CalendarZones& zones = *Resolved(calendar).zones;
    std::string unknown;
    RawProperties::ForEach(component, [&](const RawProperty& property) {
        // A cheap test that spares most properties the parameter parsing; true means go on to the
        // next property.
        if (!AsciiText::ContainsNoCase(property.params, "tzid="))
            return true;
        const std::string tzid = RawProperties::Param(property.params, "TZID");
        if (!tzid.empty() && !zones.Knows(tzid))
            unknown = tzid;
        // Stops at the first unknown zone, which is the one returned.
        return unknown.empty();
    });
    return unknown;
}

// `components` must not be empty, and its members must belong to one calendar: the frame and the
// zones are taken from the first one's calendar alone.
const char* CalendarTexts::ItemText(const std::vector<std::size_t>& components, std::string* text)
{
    const std::vector<StoreFile::Component>& all = m_file.Components();
    auto textOf = [&](std::size_t index) {
        const Block& block = all[index].block;
        return std::string_view(m_content).substr(block.begin, block.end - block.begin);
    };
    // Every component is checked before `text` is touched, so a refusal leaves the caller's string
    // as it was.
    for (const std::size_t index : components)
        if (const char* problem = ParseGuard::RecurrenceProblem(textOf(index)))
            return problem;
    const Calendar& calendar = Resolved(all[components.front()].block.calendar);
    const char* lineBreak = m_file.Crlf() ? "\r\n" : "\n";
    std::vector<std::size_t> zones;
    // The zones stand before the components in the result, but which ones are needed is known only
    // once Rewrite has gone through all components. The body is therefore built apart and appended
    // last.
    std::string body;
    for (const std::size_t index : components) {
        body += calendar.zones->Rewrite(textOf(index), &zones);
        // A component that ends the file may lack a line break; without one the next BEGIN or
        // END:VCALENDAR would run into its last line.
        if (!body.empty() && body.back() != '\n')
            body += lineBreak;
    }
    *text = calendar.frame;
    if (!text->empty() && text->back() != '\n')
        *text += lineBreak;
    for (const std::size_t zone : zones) {
        text->append(calendar.zones->Zone(zone));
        if (text->back() != '\n')
            *text += lineBreak;
    }
    *text += body;
    *text += std::string("END:VCALENDAR") + lineBreak;
    return nullptr;
}
