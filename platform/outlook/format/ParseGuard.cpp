#include "platform/outlook/format/ParseGuard.h"

#include "platform/outlook/base/AsciiText.h"
#include "platform/outlook/format/RawProperties.h"

#include <string>
#include <vector>

namespace {
using AsciiText::ContainsNoCase;
using AsciiText::StartsWithNoCase;

std::size_t TrailingEquals(std::string_view text)
{
    std::size_t count = 0;
    while (count < text.size() && text[text.size() - 1 - count] == '=')
        ++count;
    return count;
}

// The lines of a text as KContacts splits it: at each line feed, a carriage return before it
// dropped. The part after the last line feed is a line too (possibly empty), the only one
// without a line feed of its own.
class CardLines
{
public:
    explicit CardLines(std::string_view text) : m_text(text)
    {
        for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
            m_ends.push_back(at);
    }
    // Lines 0 to Last().
    std::size_t Last() const { return m_ends.size(); }
    std::string_view Line(std::size_t index) const
    {
        const std::size_t begin = index == 0 ? 0 : m_ends[index - 1] + 1;
        const std::size_t end = index < m_ends.size() ? m_ends[index] : m_text.size();
        std::string_view line = m_text.substr(begin, end - begin);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1); // CR LF or CR CR LF
        return line;
    }

private:
    std::string_view m_text;
    std::vector<std::size_t> m_ends;
};

// Calls `visit(name, list)` for each part of a recurrence rule value ("FREQ=DAILY;BYDAY=MO,TU").
template <class Visit> void ForEachRulePart(std::string_view rule, Visit visit)
{
    std::size_t start = 0;
    while (start <= rule.size()) {
        std::size_t end = rule.find(';', start);
        if (end == std::string_view::npos)
            end = rule.size();
        const std::string_view part = rule.substr(start, end - start);
        const std::size_t equals = part.find('=');
        if (equals != std::string_view::npos)
            visit(part.substr(0, equals), part.substr(equals + 1));
        start = end + 1;
    }
}

// How many constraints KCalendarCore builds for a rule: the product of the lengths of its BY
// lists. Saturates far above any limit.
unsigned long long Combinations(std::string_view rule)
{
    static const char* const kLists[] = {"BYSECOND",   "BYMINUTE",  "BYHOUR",   "BYDAY",
                                         "BYMONTHDAY", "BYYEARDAY", "BYWEEKNO", "BYMONTH"};
    unsigned long long product = 1;
    ForEachRulePart(rule, [&](std::string_view name, std::string_view list) {
        for (const char* byList : kLists) {
            if (!RawProperties::Is(name, byList))
                continue;
            unsigned long long entries = 1;
            for (const char c : list)
                entries += c == ',' ? 1 : 0;
            product = product > (1ull << 40) / entries ? (1ull << 40) : product * entries;
        }
    });
    return product;
}

bool IsYearly(std::string_view rule)
{
    bool yearly = false;
    ForEachRulePart(rule, [&](std::string_view name, std::string_view value) {
        if (RawProperties::Is(name, "FREQ"))
            yearly = RawProperties::Is(value, "YEARLY");
    });
    return yearly;
}
} // namespace

const char* ParseGuard::VCardProblem(std::string_view card)
{
    // Only a value that names quoted-printable and ends in "=" is joined with later lines; most
    // vCards have none.
    if (card.find('=') == std::string_view::npos || !ContainsNoCase(card, "quoted-printable"))
        return nullptr;
    // Follow the lines as KContacts does: a logical line is taken apart when the next line that
    // is neither a continuation nor blank has been read, so the joining starts at that line.
    const CardLines lines(card);
    std::string logical;
    bool inCard = false;
    for (std::size_t index = 0; index <= lines.Last(); ++index) {
        std::string_view line = lines.Line(index);
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            logical.append(line.substr(1));
            continue;
        }
        if (line.find_first_not_of(" \t\r\v\f") == std::string_view::npos)
            continue;
        if (inCard && !logical.empty() && logical.find(':') != std::string::npos &&
            ContainsNoCase(logical, "quoted-printable")) {
            std::size_t equals = TrailingEquals(logical);
            while (equals > 0) {
                // Each "=" taken off the end brings in the current line and moves on by one.
                --equals;
                const std::string_view joined = lines.Line(index);
                if (index + 1 >= lines.Last())
                    return "a quoted-printable value runs into the end of the vCard";
                ++index;
                const std::size_t more = TrailingEquals(joined);
                if (!joined.empty())
                    equals = more == joined.size() ? equals + more : more;
            }
            line = lines.Line(index);
        }
        if (StartsWithNoCase(line, "begin:vcard")) {
            inCard = true;
            logical.clear();
        } else if (StartsWithNoCase(line, "end:vcard")) {
            inCard = false;
            logical.clear();
        } else {
            logical.assign(line);
        }
    }
    return nullptr;
}

const char* ParseGuard::RecurrenceProblem(std::string_view component)
{
    const char* problem = nullptr;
    RawProperties::ForEach(component, [&](const RawProperty& property) {
        if ((RawProperties::Is(property.name, "RRULE") || RawProperties::Is(property.name, "EXRULE")) &&
            Combinations(property.value) > MaxRuleCombinations)
            problem = "its recurrence rule combines too many BY parts";
        return problem == nullptr;
    });
    return problem;
}

const char* ParseGuard::TimeZoneProblem(std::string_view zone)
{
    const char* problem = nullptr;
    unsigned long long dates = 0;
    RawProperties::ForEachNested(zone, [&](const RawProperty& property) {
        if (RawProperties::Is(property.name, "RRULE")) {
            // Time zones change on a day of the year: any other rule is no real zone's.
            if (!IsYearly(property.value) || Combinations(property.value) > 64)
                problem = "a time zone rule that is not a plain yearly one";
        } else if (RawProperties::Is(property.name, "RDATE")) {
            dates += 1;
            for (const char c : property.value)
                dates += c == ',' ? 1 : 0;
            if (dates > MaxZoneDates)
                problem = "a time zone with too many dates";
        }
        return problem == nullptr;
    });
    return problem;
}
