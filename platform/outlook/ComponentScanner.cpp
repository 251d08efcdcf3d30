/*
 * Splits vCard or iCalendar text into its outermost components by their BEGIN and END lines, and
 * reports their offsets, without parsing the lines in between. Both scans walk the text with
 * NextLine and let Delimiter pick out the lines that matter; the vCard scan needs only a depth
 * counter, the calendar scan a stack of names. Inspect judges a block once its end is known,
 * because it looks at the whole range. Damaged blocks are listed too, with their problem set.
 */
#include "platform/outlook/ComponentScanner.h"

#include <cstring>
#include <string>

namespace {
// Folds ASCII letters only and ignores the locale, so the bytes of UTF-8 characters pass
// unchanged.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

struct Line
{
    // Both offsets count from the start of the whole text, not of the line.
    std::size_t begin;
    std::size_t next;      // start of the following line
    std::string_view text; // without its line break
};

// Lines end in CR LF, LF, or (in files of old Mac programs) CR alone.
bool NextLine(std::string_view text, std::size_t position, Line* line)
{
    if (position >= text.size())
        return false;
    // memchr for each of the two, rather than find_first_of, which tests every byte against both.
    const char* start = text.data() + position;
    const std::size_t rest = text.size() - position;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', rest));
    // The search for CR stops at the LF, so a file without any CR is not searched to its end for
    // every line.
    const std::size_t scope = newline ? std::size_t(newline - start) : rest;
    const char* carriage = static_cast<const char*>(std::memchr(start, '\r', scope));
    std::size_t end;
    if (carriage) {
        end = position + std::size_t(carriage - start);
        // The two bytes of a CR LF pair are stepped over together, or an empty line would follow.
        // In "A\r\nB" from 0, end is 1 and next is 3; in "A\rB", next is 2.
        line->next = end + (end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    } else if (newline) {
        end = position + scope;
        line->next = end + 1;
    } else {
        // A last line without a break ends the walk: next equals the text size, and the following
        // call returns false.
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
    // The size must exceed the prefix, so a bare "BEGIN:" is no delimiter. The name is set only
    // when the result is not 0, and it is a view into the line.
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

bool DeclaresCharset(std::string_view text)
{
    static const char kCharset[] = "charset=";
    // Adding 8, the length of "charset=", to i rather than subtracting it from the size keeps a
    // shorter text from wrapping the unsigned value. The test of the first letter avoids a full
    // comparison at most positions.
    for (std::size_t i = 0; i + 8 <= text.size(); ++i)
        if (Lower(text[i]) == 'c' && EqualNoCase(text.substr(i, 8), kCharset))
            return true;
    return false;
}

// The reason a closed component cannot be read, or null.
const char* Inspect(std::string_view text)
{
    // The size is tested first, so an oversized component is refused before the passes over its
    // bytes. Text that is not UTF-8 is still accepted when it declares a charset, since it can
    // then be decoded by that name.
    if (text.size() > ComponentScanner::MaxComponentSize)
        return "larger than 16 MB";
    if (std::memchr(text.data(), '\0', text.size()))
        return "binary data";
    if (!ComponentScanner::IsUtf8(text) && !DeclaresCharset(text))
        return "not UTF-8 text";
    return nullptr;
}

bool DetectCrlf(std::string_view text)
{
    // Only the first LF decides. Text without any LF, empty text included, counts as CR LF.
    const std::size_t newline = text.find('\n');
    return newline == std::string_view::npos || (newline > 0 && text[newline - 1] == '\r');
}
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
        // The lead byte gives the length and the top bits of the code; each following byte adds
        // six bits. The bytes C1 81 give 1 and then 0x41, which is below 0x80 and so refused below
        // as overlong.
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
        // A character cut off by the end of the text is refused before its missing bytes are read.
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

// Only the outermost BEGIN:VCARD opens a block, and the END that brings the depth back to 0 closes
// it. An END without an open card is ignored, so the depth cannot fall below 0.
ComponentScan ComponentScanner::ScanVCards(std::string_view text)
{
    ComponentScan scan;
    scan.crlf = DetectCrlf(text);
    Line line;
    std::size_t position = 0;
    int depth = 0; // nested vCards (a vCard 2.1 AGENT) stay inside their outer one
    Block open;
    while (NextLine(text, position, &line)) {
        position = line.next;
        std::string_view name;
        const int direction = Delimiter(line.text, &name);
        if (direction == 0 || !EqualNoCase(name, "VCARD"))
            continue;
        if (direction > 0) {
            if (depth++ == 0) {
                open = Block{};
                open.kind = BlockKind::VCard;
                open.begin = line.begin;
            }
        } else if (depth > 0 && --depth == 0) {
            open.end = line.next;
            open.problem = Inspect(text.substr(open.begin, open.end - open.begin));
            scan.blocks.push_back(open);
        }
    }
    // With BEGIN, BEGIN, END the depth is still 1 here, so one block from the first BEGIN to the
    // end of the text is reported as truncated.
    if (depth > 0) {
        open.end = text.size();
        open.problem = "truncated: no END:VCARD";
        scan.blocks.push_back(open);
    }
    if (scan.blocks.empty())
        scan.problems.push_back(QStringLiteral("no vCard in the file"));
    return scan;
}

// A block is a component directly inside a VCALENDAR; deeper ones, such as a VALARM, are only
// tracked on the stack and stay within its range. Several calendars may follow one another, each
// with its own frame.
ComponentScan ComponentScanner::ScanCalendar(std::string_view text)
{
    ComponentScan scan;
    scan.crlf = DetectCrlf(text);
    std::vector<std::string> stack; // names of the open components, VCALENDAR at the bottom
    Block open;
    bool blockOpen = false;
    bool headerOpen = false;
    Line line;
    std::size_t position = 0;
    while (NextLine(text, position, &line)) {
        position = line.next;
        std::string_view name;
        const int direction = Delimiter(line.text, &name);
        if (direction > 0) {
            if (stack.empty()) {
                if (!EqualNoCase(name, "VCALENDAR"))
                    continue; // a component outside any calendar is not read
                // The header starts out empty after the BEGIN line. Its end moves to the first
                // inner component, to the line that closes the calendar, or to the end of the
                // text, whichever comes first.
                scan.calendars.push_back(CalendarFrame{line.next, line.next});
                headerOpen = true;
            } else if (stack.size() == 1) {
                if (headerOpen) {
                    scan.calendars.back().headerEnd = line.begin;
                    headerOpen = false;
                }
                open = Block{};
                open.kind = KindOf(name);
                open.calendar = std::uint32_t(scan.calendars.size() - 1);
                open.begin = line.begin;
                blockOpen = true;
            }
            stack.emplace_back(name);
            continue;
        }
        if (direction < 0 && !stack.empty()) {
            // An END must close the innermost open component; one that closes an outer one
            // closes everything inside it, and a component so cut short is not read.
            std::size_t match = stack.size();
            // Searches from the innermost name outwards; match is the position plus one, and 0
            // means not found. With VCALENDAR, VEVENT, VALARM open, END:VEVENT gives 2, which
            // differs from the size 3 and so is not regular.
            while (match > 0 && !EqualNoCase(stack[match - 1], name))
                --match;
            if (match == 0) {
                // A stray END marks the block but does not close it; the problem stays set, and
                // Inspect is skipped when the block ends.
                if (blockOpen)
                    open.problem = "mis-nested BEGIN and END lines";
                continue;
            }
            const bool regular = match == stack.size();
            stack.resize(match - 1);
            // A size of 2 or more means that only a nested component has closed and the block goes
            // on.
            if (blockOpen && stack.size() <= 1) {
                // An END line that is out of order, such as END:VCALENDAR with an event still
                // open, is kept out of the block's range.
                open.end = stack.size() == 1 && regular ? line.next : line.begin;
                if (!regular || stack.empty())
                    open.problem = "mis-nested BEGIN and END lines";
                else if (!open.problem)
                    open.problem = Inspect(text.substr(open.begin, open.end - open.begin));
                scan.blocks.push_back(open);
                blockOpen = false;
            }
            if (stack.empty() && headerOpen) {
                scan.calendars.back().headerEnd = line.begin;
                headerOpen = false;
            }
        }
    }
    if (blockOpen) {
        open.end = text.size();
        open.problem = "truncated: no END line";
        scan.blocks.push_back(open);
    }
    if (headerOpen)
        scan.calendars.back().headerEnd = text.size();
    // A block still open has already been reported as truncated, so the missing calendar end is
    // reported only when there was none.
    if (!stack.empty() && !blockOpen)
        scan.problems.push_back(QStringLiteral("no END:VCALENDAR"));
    if (scan.calendars.empty())
        scan.problems.push_back(QStringLiteral("no VCALENDAR in the file"));
    return scan;
}
