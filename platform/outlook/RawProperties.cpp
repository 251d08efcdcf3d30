/*
 * Splits vCard-style text into properties and decodes their parameters and values. Walker::Next
 * takes physical lines from PhysicalLine, joins continuation lines into one logical line and cuts
 * that into group, name, params and value. The static helpers then work on one such property:
 * Types and Param read the raw parameters, TextValue and FirstListValue decode the raw value, so
 * nothing is unescaped until it is asked for. The walk's state is the read position, the BEGIN/END
 * depth and the buffer m_unfolded, which the next folded property overwrites.
 */
#include "platform/outlook/RawProperties.h"

namespace {
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i]))
            return false;
    return true;
}

bool ContainsNoCase(std::string_view text, std::string_view part)
{
    if (part.empty())
        return true;
    const char first = Lower(part[0]);
    // Adding on the left keeps the unsigned arithmetic from wrapping when part is longer than
    // text; the loop then does not run at all.
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (Lower(text[i]) == first && StartsWithNoCase(text.substr(i), part))
            return true;
    return false;
}

// Whether parameters mark the value as quoted-printable (vCard 2.1 "ENCODING=QUOTED-PRINTABLE" or a
// bare "QUOTED-PRINTABLE").
bool QuotedPrintable(std::string_view params)
{
    // The name is 16 characters long, so shorter parameters are turned down without a search.
    return params.size() >= 16 && ContainsNoCase(params, "QUOTED-PRINTABLE");
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Splits parameters at ';' outside double quotes.
std::vector<std::string_view> SplitParams(std::string_view params)
{
    std::vector<std::string_view> parts;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= params.size(); ++i) {
        if (i < params.size() && params[i] == '"')
            quoted = !quoted;
        // The pass at i == params.size() closes the last part, which has no ';' after it. Empty
        // parts are dropped, so "a;;b" gives "a" and "b".
        if (i == params.size() || (params[i] == ';' && !quoted)) {
            if (i > start)
                parts.push_back(params.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

std::string Unquote(std::string_view value)
{
    value = Trim(value);
    // The size test keeps a single '"' from counting as both ends; a quote without its partner
    // stays in the value.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

bool RawProperties::Is(std::string_view name, std::string_view wanted)
{
    return name.size() == wanted.size() && StartsWithNoCase(name, wanted);
}

// With TYPE="work,voice";HOME the first part is unquoted and split at the comma and the second is
// taken whole, giving work, voice and home. A bare parameter of another sort, such as
// QUOTED-PRINTABLE, comes back as a type too.
std::vector<std::string> RawProperties::Types(std::string_view params)
{
    std::vector<std::string> types;
    for (std::string_view part : SplitParams(params)) {
        const std::size_t equals = part.find('=');
        std::string values;
        if (equals == std::string_view::npos)
            values = part; // vCard 2.1: a bare kind
        else if (Is(Trim(part.substr(0, equals)), "TYPE"))
            values = Unquote(part.substr(equals + 1)); // "work,voice" quoted as a whole
        else
            continue;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= values.size(); ++i) {
            if (i == values.size() || values[i] == ',') {
                std::string type = Unquote(values.substr(start, i - start));
                for (char& c : type)
                    c = Lower(c);
                if (!type.empty())
                    types.push_back(type);
                start = i + 1;
            }
        }
    }
    return types;
}

std::string RawProperties::Param(std::string_view params, std::string_view name)
{
    // Without an '=' no part can match, which spares the split. A missing parameter and an empty
    // one both give an empty string, and of repeated ones the first counts.
    if (params.find('=') == std::string_view::npos)
        return std::string();
    for (std::string_view part : SplitParams(params)) {
        const std::size_t equals = part.find('=');
        if (equals != std::string_view::npos && Is(Trim(part.substr(0, equals)), name))
            return Unquote(part.substr(equals + 1));
    }
    return std::string();
}

std::string RawProperties::TextValue(const RawProperty& property)
{
    std::string_view value = property.value;
    // Declared outside the branch because value becomes a view of it and is read until the end of
    // the method.
    std::string decoded;
    if (QuotedPrintable(property.params)) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            // An "=" counts as an escape only with two hex digits after it: "=41" gives 4 and 1,
            // so 4 * 16 + 1 = 65, "A". Anything else is copied as it stands.
            const int high = i + 2 < value.size() && value[i] == '=' ? HexDigit(value[i + 1]) : -1;
            const int low = high >= 0 ? HexDigit(value[i + 2]) : -1;
            if (high >= 0 && low >= 0) {
                decoded.push_back(char(high * 16 + low));
                i += 2;
            } else {
                decoded.push_back(value[i]);
            }
        }
        value = decoded;
    }
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Backslash escapes are resolved after the quoted-printable pass, so an encoded backslash
        // takes part too. A backslash at the very end has nothing to escape and is kept.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            text.push_back(next == 'n' || next == 'N' ? '\n' : next);
        } else {
            text.push_back(value[i]);
        }
    }
    return text;
}

// Cuts the raw value before decoding, while an escaped comma can still be told from a separator:
// a\,b,c is cut at index 4 and decodes to "a,b". A backslash at the very end moves end one past
// the size, hence the std::min.
std::string RawProperties::FirstListValue(const RawProperty& property)
{
    std::size_t end = 0;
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
    // Lines end in CR LF, LF, or CR alone.
    std::size_t end = m_text.find_first_of("\r\n", m_position);
    // Holds for a last line without a line end: the following call then starts at the end of the
    // text and returns false.
    std::size_t next = m_text.size();
    if (end == std::string_view::npos)
        end = m_text.size();
    else
        next = end + (m_text[end] == '\r' && end + 1 < m_text.size() && m_text[end + 1] == '\n' ? 2 : 1);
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
        // Settled on the first physical line, because the loop below must know whether a trailing
        // "=" joins lines before the logical line is complete.
        const bool quotedPrintable = colonGuess != std::string_view::npos && paramsGuess < colonGuess &&
                                     QuotedPrintable(line.substr(paramsGuess, colonGuess - paramsGuess));
        bool unfolded = false;
        for (;;) {
            // The end of a property shows only once the line after it has been read; going back to
            // this position leaves that line for the next round or call.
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
            // The text is copied only when a continuation turns up; until then logical views
            // m_text. It is set again after each append, since a growing m_unfolded can move its
            // buffer.
            if (!unfolded) {
                m_unfolded.assign(logical);
                unfolded = true;
            }
            if (softBreak && !folded)
                m_unfolded.pop_back(); // the "=" of the soft break
            m_unfolded.append(folded ? next.substr(1) : next);
            logical = m_unfolded;
        }
        // Only properties at depth 1 are returned. Testing this after unfolding keeps the
        // soft-broken rest of a nested property from being taken for a BEGIN or END line.
        if (m_depth != 1)
            continue;

        // A colon inside quotes belongs to a parameter: in X;P="a:b":v the value is v.
        bool quoted = false;
        std::size_t colon = std::string_view::npos;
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
        property->params = semicolon == std::string_view::npos ? std::string_view() : head.substr(semicolon + 1);
        // For item1.TEL;TYPE=work:123 the group is item1, the name TEL, the params TYPE=work and
        // the value 123.
        const std::size_t dot = name.find('.');
        property->group = dot == std::string_view::npos ? std::string_view() : name.substr(0, dot);
        property->name = Trim(dot == std::string_view::npos ? name : name.substr(dot + 1));
        property->value = logical.substr(colon + 1);
        return true;
    }
    return false;
}
