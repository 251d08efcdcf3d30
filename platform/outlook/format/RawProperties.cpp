/*
 * Cuts the text of one component into property lines and interprets their parts. Walker::Next
 * draws physical lines from PhysicalLine, joins the continuations, follows BEGIN and END to know
 * its depth, and fills a RawProperty with views. Those views point into the component's text or,
 * for a joined line, into the walker's own buffer, so they must be used before Next is called
 * again. The remaining methods keep no state: they work on the parameters or the value of such a
 * property, and those that return strings give copies that outlive the walk.
 */
#include "platform/outlook/format/RawProperties.h"

#include "platform/outlook/base/AsciiText.h"

#include <algorithm>
#include <cstring>

namespace {
using AsciiText::ContainsNoCase;
using AsciiText::Lower;
using AsciiText::StartsWithNoCase;
using AsciiText::Trim;

// Whether parameters mark the value as quoted-printable (vCard 2.1 "ENCODING=QUOTED-PRINTABLE" or a
// bare "QUOTED-PRINTABLE").
bool QuotedPrintable(std::string_view params)
{
    // Sixteen is the length of the word looked for; as any substring counts, the bare form and the
    // ENCODING= form both match.
    return params.size() >= 16 && ContainsNoCase(params, "QUOTED-PRINTABLE");
}

// The next parameter from `*position`, split at ';' outside double quotes; false at the end.
bool NextParam(std::string_view params, std::size_t* position, std::string_view* part)
{
    while (*position < params.size()) {
        bool quoted = false;
        std::size_t i = *position;
        for (; i < params.size() && (params[i] != ';' || quoted); ++i)
            if (params[i] == '"')
                quoted = !quoted;
        *part = params.substr(*position, i - *position);
        *position = i + 1;
        // Empty parts are passed over: "WORK;;VOICE" gives WORK, then VOICE. After the last part
        // the position lies one past the end, which the loop condition also takes as finished.
        if (!part->empty())
            return true;
    }
    return false;
}

std::string Unquote(std::string_view value)
{
    return std::string(AsciiText::Unquote(value));
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // QuotedPrintableBytes relies on -1 to recognise a malformed escape and leave it as it stands.
    return -1;
}
} // namespace

bool RawProperties::Is(std::string_view name, std::string_view wanted)
{
    // With equal sizes the prefix test covers the whole name, so "TEL" does not match "TELEX".
    return name.size() == wanted.size() && StartsWithNoCase(name, wanted);
}

std::size_t RawProperties::TypeViews(std::string_view params, std::string_view* types, std::size_t capacity)
{
    std::size_t count = 0;
    std::size_t position = 0;
    std::string_view part;
    while (NextParam(params, &position, &part)) {
        const std::size_t equals = part.find('=');
        std::string_view values;
        if (equals == std::string_view::npos)
            values = part; // vCard 2.1: a bare kind
        else if (Is(Trim(part.substr(0, equals)), "TYPE"))
            values = AsciiText::Unquote(part.substr(equals + 1)); // "work,voice" quoted as a whole
        else
            continue;
        std::size_t start = 0;
        // Runs one step past the last character so that the element after the last comma is taken
        // too; "work,,voice" gives two kinds, the empty one being skipped.
        for (std::size_t i = 0; i <= values.size(); ++i) {
            if (i == values.size() || values[i] == ',') {
                const std::string_view type = AsciiText::Unquote(values.substr(start, i - start));
                if (!type.empty()) {
                    if (count < capacity)
                        types[count] = type;
                    // Counted even when there was no room to store it, so the result can exceed
                    // the capacity and a caller must limit its reading to the smaller of the two.
                    ++count;
                }
                start = i + 1;
            }
        }
    }
    return count;
}

std::vector<std::string> RawProperties::Types(std::string_view params)
{
    std::string_view views[32];
    // The count found may be larger than the array, so it is cut to 32; kinds beyond that are
    // dropped.
    const std::size_t count = std::min<std::size_t>(TypeViews(params, views, 32), 32);
    std::vector<std::string> types;
    for (std::size_t i = 0; i < count; ++i) {
        std::string type(views[i]);
        for (char& c : type)
            c = Lower(c);
        types.push_back(std::move(type));
    }
    return types;
}

std::string RawProperties::Param(std::string_view params, std::string_view name)
{
    std::size_t position = 0;
    std::string_view part;
    // The first parameter of that name wins. A bare parameter has no '=' and cannot match, and an
    // empty value looks the same to the caller as an absent parameter.
    while (NextParam(params, &position, &part)) {
        const std::size_t equals = part.find('=');
        if (equals != std::string_view::npos && Is(Trim(part.substr(0, equals)), name))
            return Unquote(part.substr(equals + 1));
    }
    return std::string();
}

std::string RawProperties::QuotedPrintableBytes(std::string_view value)
{
    std::string decoded;
    decoded.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Both digits must lie inside the value: "=E4" becomes the one byte 14 * 16 + 4 = 228,
        // while "=E" at the end or "=ZZ" is copied unchanged.
        const int high = i + 2 < value.size() && value[i] == '=' ? HexDigit(value[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(value[i + 2]) : -1;
        if (high >= 0 && low >= 0) {
            decoded.push_back(char(high * 16 + low));
            i += 2;
        } else {
            decoded.push_back(value[i]);
        }
    }
    return decoded;
}

std::string RawProperties::TextValue(const RawProperty& property)
{
    // Quoted-printable is undone before the backslashes, so an encoded "=5Cn" becomes a line feed
    // as well. The view may then point into `decoded`, which has to live until the loop is done.
    std::string_view value = property.value;
    std::string decoded;
    if (QuotedPrintable(property.params)) {
        decoded = QuotedPrintableBytes(value);
        value = decoded;
    }
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash in last place has nothing to escape and is kept.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            text.push_back(next == 'n' || next == 'N' ? '\n' : next);
        } else {
            text.push_back(value[i]);
        }
    }
    return text;
}

std::string RawProperties::FirstListValue(const RawProperty& property)
{
    std::size_t end = 0;
    // A backslash is stepped over together with the character it escapes, so "a\,b,c" yields
    // "a,b". One in last place carries `end` past the size, hence the std::min below.
    while (end < property.value.size() && property.value[end] != ',')
        end += property.value[end] == '\\' ? 2 : 1;
    RawProperty first = property;
    first.value = property.value.substr(0, std::min(end, property.value.size()));
    return TextValue(first);
}

bool RawProperties::Walker::PhysicalLine(std::string_view* line)
{
    if (m_position >= m_text.size())
        return false;
    // Lines end in CR LF, LF, CR CR LF or CR alone.
    const char* start = m_text.data() + m_position;
    const std::size_t rest = m_text.size() - m_position;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', rest));
    // The CR is sought only ahead of the first LF, so that one from a later line is not taken for
    // the end of this line.
    const std::size_t scope = newline ? std::size_t(newline - start) : rest;
    const char* carriage = static_cast<const char*>(std::memchr(start, '\r', scope));
    std::size_t end = m_text.size();
    std::size_t next = m_text.size();
    if (carriage) {
        end = m_position + std::size_t(carriage - start);
        next = end + AsciiText::LineBreakAt(m_text, end);
    } else if (newline) {
        end = m_position + scope;
        next = end + 1;
    }
    *line = m_text.substr(m_position, end - m_position);
    m_position = next;
    return true;
}

bool RawProperties::Walker::Next(RawProperty* property)
{
    std::string_view line;
    while (PhysicalLine(&line)) {
        if (line.empty() || line.front() == ' ' || line.front() == '\t')
            continue; // blank, or the continuation of a line passed over
        // The component's own BEGIN line raises the depth to 1, the level ForEach reports, so the
        // text handed over has to include it.
        if (StartsWithNoCase(line, "BEGIN:")) {
            ++m_depth;
            continue;
        }
        if (StartsWithNoCase(line, "END:")) {
            --m_depth;
            continue;
        }
        // Unfold: continuation lines start with a space or tab; a quoted-printable value also
        // continues after a line ending in "=".
        std::string_view logical = line;
        const std::size_t colonGuess = line.find(':');
        const std::size_t paramsGuess = line.find(';');
        // Without a ';' the position is npos, which is not below the colon, so a line with no
        // parameters does not count as quoted-printable.
        const bool quotedPrintable = colonGuess != std::string_view::npos && paramsGuess < colonGuess &&
                                     QuotedPrintable(line.substr(paramsGuess, colonGuess - paramsGuess));
        bool unfolded = false;
        for (;;) {
            // Reading ahead is a trial: if the line is no continuation, the position goes back and
            // the line is read again as one of its own.
            const std::size_t saved = m_position;
            std::string_view next;
            if (!PhysicalLine(&next))
                break;
            const bool folded = !next.empty() && (next.front() == ' ' || next.front() == '\t');
            const bool softBreak = quotedPrintable && !logical.empty() && logical.back() == '=';
            if (!folded && !softBreak) {
                m_position = saved;
                break;
            }
            // The buffer is filled at the first continuation; an unfolded line stays a view into
            // the component's text and costs no copy.
            if (!unfolded) {
                m_unfolded.assign(logical);
                unfolded = true;
            }
            if (softBreak && !folded)
                m_unfolded.pop_back(); // the "=" of the soft break
            m_unfolded.append(folded ? next.substr(1) : next);
            // Taken afresh each time, since appending may have moved the buffer the old view
            // pointed into.
            logical = m_unfolded;
        }
        // Tested after unfolding, so that a nested property is passed over with its soft-break
        // lines; these need not start with a blank and would otherwise be read as properties or as
        // BEGIN and END.
        if (m_depth != 1 && !m_everyLevel)
            continue;

        bool quoted = false;
        std::size_t colon = std::string_view::npos;
        // A colon inside double quotes does not end the parameters: CN="a:b":mailto:x is split at
        // the second colon.
        for (std::size_t i = 0; i < logical.size(); ++i) {
            if (logical[i] == '"')
                quoted = !quoted;
            else if (logical[i] == ':' && !quoted) {
                colon = i;
                break;
            }
        }
        if (colon == std::string_view::npos)
            continue; // not a property line
        std::string_view head = logical.substr(0, colon);
        const std::size_t semicolon = head.find(';');
        std::string_view name = head.substr(0, semicolon);
        property->params =
            semicolon == std::string_view::npos ? std::string_view() : head.substr(semicolon + 1);
        // The dot is sought in the name alone, so dots in parameters do no harm:
        // "item1.TEL;TYPE=home:12" gives group item1, name TEL, parameters TYPE=home and value 12.
        const std::size_t dot = name.find('.');
        property->group = dot == std::string_view::npos ? std::string_view() : name.substr(0, dot);
        property->name = Trim(dot == std::string_view::npos ? name : name.substr(dot + 1));
        property->value = logical.substr(colon + 1);
        return true;
    }
    return false;
}
