#include "platform/outlook/format/ComponentScanner.h"

#include "platform/outlook/base/AsciiText.h"

#include <cstring>
#include <string>

namespace {
using AsciiText::EqualNoCase;

struct Line
{
    std::size_t begin;
    std::size_t next;      // start of the following line
    std::string_view text; // without its line break
};

// Lines end in CR LF, LF, CR CR LF (iOS exports) or (in files of old Mac programs) CR alone. Called for every line of
// every file, so it is kept inline in the scanning loops.
[[gnu::always_inline]] inline bool NextLine(std::string_view text, std::size_t position, Line* line)
{
    if (position >= text.size())
        return false;
    // memchr for each of the two, rather than find_first_of, which tests every byte against both.
    const char* start = text.data() + position;
    const std::size_t rest = text.size() - position;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', rest));
    const std::size_t scope = newline ? std::size_t(newline - start) : rest;
    const char* carriage = static_cast<const char*>(std::memchr(start, '\r', scope));
    std::size_t end;
    if (carriage) {
        end = position + std::size_t(carriage - start);
        line->next = end + AsciiText::LineBreakAt(text, end);
    } else if (newline) {
        end = position + scope;
        line->next = end + 1;
    } else {
        end = text.size();
        line->next = end;
    }
    line->begin = position;
    line->text = text.substr(position, end - position);
    return true;
}

// "BEGIN:NAME" or "END:NAME": sets the component name and returns +1 or -1; 0 for other lines.
int Delimiter(std::string_view line, std::string_view* name)
{
    int direction = 0;
    std::size_t skip = 0;
    if (line.size() > 6 && EqualNoCase(line.substr(0, 6), "BEGIN:")) {
        direction = 1;
        skip = 6;
    } else if (line.size() > 4 && EqualNoCase(line.substr(0, 4), "END:")) {
        direction = -1;
        skip = 4;
    } else {
        return 0;
    }
    std::string_view rest = line.substr(skip);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.remove_suffix(1);
    *name = rest;
    return direction;
}

BlockKind KindOf(std::string_view name)
{
    if (EqualNoCase(name, "VEVENT"))
        return BlockKind::Event;
    if (EqualNoCase(name, "VTODO"))
        return BlockKind::Todo;
    if (EqualNoCase(name, "VJOURNAL"))
        return BlockKind::Journal;
    if (EqualNoCase(name, "VTIMEZONE"))
        return BlockKind::TimeZone;
    return BlockKind::Other;
}

// The reason a closed component cannot be read, or null.
const char* Inspect(std::string_view text)
{
    if (text.size() > ComponentScanner::MaxComponentSize)
        return "larger than 16 MB";
    if (std::memchr(text.data(), '\0', text.size()))
        return "binary data";
    // Character sets are judged per property line once the lines are unfolded (TextCharsets):
    // a character may be split across a folded line, and 8-bit text without a declared
    // character set is still text.
    return nullptr;
}

bool DetectCrlf(std::string_view text)
{
    const std::size_t newline = text.find('\n');
    return newline == std::string_view::npos || (newline > 0 && text[newline - 1] == '\r');
}
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A line's text without a byte-order mark before it: Windows tools write one at the start of a
// file, and files joined from such exports carry one before each part.
std::string_view WithoutMark(std::string_view line)
{
    if (line.size() >= 3 && line[0] == kByteOrderMark[0] && line[1] == kByteOrderMark[1] &&
        line[2] == kByteOrderMark[2])
        line.remove_prefix(3);
    return line;
}

bool IsBlank(std::string_view line)
{
    for (const char c : line)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

// The line that ends where `lineBegin` begins (without its line break); empty for the first.
std::string_view LineBefore(std::string_view text, std::size_t lineBegin)
{
    std::size_t end = lineBegin;
    if (end > 0 && text[end - 1] == '\n')
        --end;
    while (end > 0 && end + 2 >= lineBegin && text[end - 1] == '\r')
        --end; // CR LF, CR, or CR CR LF
    std::size_t begin = end;
    while (begin > 0 && text[begin - 1] != '\n' && text[begin - 1] != '\r')
        --begin;
    return WithoutMark(text.substr(begin, end - begin));
}

// "AGENT:" with nothing after it: in vCard 2.1 the agent's own vCard follows on the next lines.
bool OpensAgent(std::string_view line)
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    if (line.empty() || line.back() != ':')
        return false;
    const std::size_t colon = line.find(':');
    if (!IsBlank(line.substr(colon + 1)))
        return false;
    std::string_view name = line.substr(0, colon);
    name = name.substr(0, name.find(';'));
    if (const std::size_t dot = name.find('.'); dot != std::string_view::npos)
        name.remove_prefix(dot + 1); // a group prefix
    return EqualNoCase(name, "AGENT");
}

// Components that stand directly in a VCALENDAR: one of them beginning ends any such component
// that is still open.
bool IsCalendarLevel(std::string_view name)
{
    for (const char* kind : {"VEVENT", "VTODO", "VJOURNAL", "VFREEBUSY", "VTIMEZONE", "VAVAILABILITY"})
        if (EqualNoCase(name, kind))
            return true;
    return false;
}

// Collects runs of lines that lie outside any component into stray blocks. A blank line or a
// component ends a run.
class StrayText
{
public:
    StrayText(std::vector<Block>* blocks, const char* why) : m_blocks(blocks), m_why(why) {}
    void Add(const Line& line)
    {
        if (!m_open) {
            m_block = Block{};
            m_block.kind = BlockKind::Stray;
            m_block.begin = line.begin;
            m_block.problem = m_why;
            m_open = true;
        }
        m_block.end = line.next;
    }
    void End()
    {
        if (m_open)
            m_blocks->push_back(m_block);
        m_open = false;
    }

private:
    std::vector<Block>* m_blocks;
    const char* m_why;
    Block m_block;
    bool m_open = false;
};
} // namespace

bool ComponentScanner::IsUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        // Runs of ASCII are the common case.
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int length;
        std::uint32_t code;
        if ((*p & 0xE0) == 0xC0) {
            length = 2;
            code = *p & 0x1F;
        } else if ((*p & 0xF0) == 0xE0) {
            length = 3;
            code = *p & 0x0F;
        } else if ((*p & 0xF8) == 0xF0) {
            length = 4;
            code = *p & 0x07;
        } else {
            return false;
        }
        if (end - p < length)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        if ((length == 2 && code < 0x80) || (length == 3 && code < 0x800) ||
            (length == 4 && code < 0x10000) || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += length;
    }
    return true;
}

ComponentScan ComponentScanner::ScanVCards(std::string_view text)
{
    ComponentScan scan;
    scan.crlf = DetectCrlf(text);
    StrayText stray(&scan.blocks, "text outside any vCard");
    Line line;
    std::size_t position = 0;
    int depth = 0; // nested vCards (a vCard 2.1 AGENT) stay inside their outer one
    Block open;
    auto begin = [&](const Line& at) {
        open = Block{};
        open.kind = BlockKind::VCard;
        open.begin = at.begin + (at.text.size() - WithoutMark(at.text).size());
        depth = 1;
    };
    while (NextLine(text, position, &line)) {
        position = line.next;
        const std::string_view content = WithoutMark(line.text);
        std::string_view name;
        int direction = Delimiter(content, &name);
        if (direction != 0 && !EqualNoCase(name, "VCARD"))
            direction = 0;
        if (depth == 0) {
            if (direction > 0) {
                stray.End();
                begin(line);
            } else if (IsBlank(content)) {
                stray.End();
            } else {
                stray.Add(line);
            }
            continue;
        }
        if (direction > 0 && !OpensAgent(LineBefore(text, line.begin))) {
            // A vCard begins while another is open: the open one lost its END line.
            open.end = line.begin;
            open.problem = "no END:VCARD before the next vCard";
            scan.blocks.push_back(open);
            begin(line);
        } else if (direction > 0) {
            ++depth;
        } else if (direction < 0 && --depth == 0) {
            open.end = line.next;
            open.problem = Inspect(text.substr(open.begin, open.end - open.begin));
            scan.blocks.push_back(open);
        }
    }
    if (depth > 0) {
        open.end = text.size();
        open.problem = "truncated: no END:VCARD";
        scan.blocks.push_back(open);
    }
    stray.End();
    bool anyCard = false;
    for (const Block& block : scan.blocks)
        anyCard = anyCard || block.kind == BlockKind::VCard;
    if (!anyCard)
        scan.problems.push_back(QStringLiteral("no vCard in the file"));
    return scan;
}

ComponentScan ComponentScanner::ScanCalendar(std::string_view text)
{
    ComponentScan scan;
    scan.crlf = DetectCrlf(text);
    StrayText stray(&scan.blocks, "text outside any calendar component");
    std::vector<std::string> stack; // names of the open components, VCALENDAR at the bottom
    Block open;
    bool blockOpen = false;
    bool headerOpen = false;
    bool calendarCut = false; // a VCALENDAR without its END line was reported
    Line line;
    std::size_t position = 0;
    auto closeHeader = [&](std::size_t at) {
        if (headerOpen)
            scan.calendars.back().headerEnd = at;
        headerOpen = false;
    };
    auto closeBlock = [&](std::size_t end, const char* problem) {
        open.end = end;
        if (problem)
            open.problem = problem;
        else if (!open.problem)
            open.problem = Inspect(text.substr(open.begin, open.end - open.begin));
        scan.blocks.push_back(open);
        blockOpen = false;
    };
    auto beginCalendar = [&](const Line& at) {
        stray.End();
        scan.calendars.push_back(CalendarFrame{at.next, at.next});
        headerOpen = true;
        stack.assign(1, "VCALENDAR");
    };
    auto beginBlock = [&](const Line& at, std::string_view name) {
        stray.End();
        closeHeader(at.begin);
        open = Block{};
        open.kind = KindOf(name);
        open.calendar = std::uint32_t(scan.calendars.size() - 1);
        open.begin = at.begin + (at.text.size() - WithoutMark(at.text).size());
        blockOpen = true;
        stack.resize(1);
        stack.emplace_back(name);
    };
    while (NextLine(text, position, &line)) {
        position = line.next;
        const std::string_view content = WithoutMark(line.text);
        std::string_view name;
        const int direction = Delimiter(content, &name);
        const bool beginsCalendar = direction > 0 && EqualNoCase(name, "VCALENDAR");

        if (stack.empty()) {
            // Outside any calendar: a component here is not read, but its text is kept.
            if (beginsCalendar)
                beginCalendar(line);
            else if (IsBlank(content))
                stray.End();
            else
                stray.Add(line);
            continue;
        }

        if (stack.size() == 1) {
            // Calendar level: its own properties, its components, its END line.
            if (beginsCalendar) {
                closeHeader(line.begin);
                if (!calendarCut)
                    scan.problems.push_back(QStringLiteral("no END:VCALENDAR before the next calendar"));
                calendarCut = true;
                beginCalendar(line);
            } else if (direction > 0) {
                beginBlock(line, name);
            } else if (direction < 0 && EqualNoCase(name, "VCALENDAR")) {
                closeHeader(line.begin);
                stray.End();
                stack.clear();
            } else if (headerOpen) {
                // One of the calendar's own properties, written with each of its items.
            } else if (IsBlank(content)) {
                stray.End();
            } else {
                stray.Add(line); // a calendar line after its components, or an END without a BEGIN
            }
            continue;
        }

        // Inside a component.
        if (direction > 0) {
            if (beginsCalendar) {
                closeBlock(line.begin, "no END line before the next calendar");
                beginCalendar(line);
            } else if (IsCalendarLevel(name)) {
                closeBlock(line.begin, "no END line before the next component");
                beginBlock(line, name);
            } else {
                stack.emplace_back(name); // an alarm, or a time zone's rule
            }
            continue;
        }
        if (direction < 0) {
            // An END must close the innermost open component; one that closes an outer one
            // closes everything inside it, and a component so cut short is not read.
            std::size_t match = stack.size();
            while (match > 0 && !EqualNoCase(stack[match - 1], name))
                --match;
            if (match == 0) {
                open.problem = "mis-nested BEGIN and END lines";
                continue;
            }
            const bool innermost = match == stack.size();
            stack.resize(match - 1);
            if (stack.empty()) {
                // END:VCALENDAR while the component is open: the component ends before it.
                closeBlock(line.begin, "mis-nested BEGIN and END lines");
            } else if (stack.size() == 1) {
                closeBlock(line.next, innermost ? nullptr : "mis-nested BEGIN and END lines");
            } else if (!innermost) {
                open.problem = "mis-nested BEGIN and END lines";
            }
        }
    }
    // A file cut short inside a component is reported with that component.
    const bool cutInComponent = blockOpen;
    if (blockOpen)
        closeBlock(text.size(), "truncated: no END line");
    closeHeader(text.size());
    stray.End();
    if (!stack.empty() && !cutInComponent)
        scan.problems.push_back(QStringLiteral("no END:VCALENDAR"));
    if (scan.calendars.empty())
        scan.problems.push_back(QStringLiteral("no VCALENDAR in the file"));
    return scan;
}
