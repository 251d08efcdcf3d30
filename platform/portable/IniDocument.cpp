#include "platform/portable/IniDocument.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The offset of the first line: past a byte-order mark.
std::size_t FirstLine(std::string_view text)
{
    return text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char FoldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

enum class LineKind
{
    Other, // blank, comment, no "=", or an empty key name
    Section,
    Key,
};

struct ParsedLine
{
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
};

ParsedLine ParseLine(std::string_view line)
{
    ParsedLine parsed;
    std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';' || text.front() == '#')
        return parsed;
    if (text.front() == '[') {
        std::size_t close = text.find(']');
        parsed.kind = LineKind::Section;
        parsed.name =
            Trim(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return parsed;
    }
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return parsed;
    parsed.name = Trim(text.substr(0, equals));
    if (parsed.name.empty())
        return parsed;
    parsed.kind = LineKind::Key;
    parsed.value = Trim(text.substr(equals + 1));
    return parsed;
}

// One line of the file: [begin, end) is its text without the LF (a CR before the LF stays in it);
// next is where the following line begins.
struct Line
{
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
};

// Where a key stands: in the first section of the name, its first line.
struct Location
{
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine;
    std::string_view keyName; // as the file spells it
    std::string_view value;   // trimmed
    std::size_t insertAt = 0; // after the section's last key line, else after its header
};

Location FindKey(std::string_view text, std::string_view section, std::string_view key, bool stopAtKey)
{
    Location location;
    std::size_t pos = FirstLine(text);
    bool inSection = false;
    while (pos < text.size()) {
        std::size_t lineFeed = text.find('\n', pos);
        Line line;
        line.begin = pos;
        line.end = lineFeed == std::string_view::npos ? text.size() : lineFeed;
        line.next = lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
        ParsedLine parsed = ParseLine(text.substr(line.begin, line.end - line.begin));
        if (parsed.kind == LineKind::Section) {
            if (inSection)
                break; // the first section of the name has ended; later ones are not looked at
            if (SameName(parsed.name, section)) {
                inSection = true;
                location.sectionFound = true;
                location.insertAt = line.next;
            }
        } else if (inSection && parsed.kind == LineKind::Key) {
            location.insertAt = line.next;
            if (!location.keyFound && SameName(parsed.name, key)) {
                location.keyFound = true;
                location.keyLine = line;
                location.keyName = parsed.name;
                location.value = parsed.value;
                if (stopAtKey)
                    break;
            }
        }
        pos = line.next;
    }
    return location;
}

std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The line end the file already uses; LF for a file without one.
std::string_view LineEnd(std::string_view text)
{
    std::size_t lineFeed = text.find('\n');
    return lineFeed != std::string_view::npos && lineFeed > 0 && text[lineFeed - 1] == '\r' ? "\r\n" : "\n";
}

bool EndsWithBlankLine(std::string_view text)
{
    if (text.empty() || text.back() != '\n')
        return false;
    text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    std::size_t lineFeed = text.rfind('\n');
    return Trim(text.substr(lineFeed == std::string_view::npos ? 0 : lineFeed + 1)).empty();
}

// A value as its line holds it. The reader takes away blanks at either end and one pair of
// enclosing quotation marks; a value that would lose them that way is enclosed in double quotation
// marks, so that what was written reads back unchanged (Windows' reader takes them away too).
std::string Written(std::string_view value)
{
    const bool altered = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                                            Unquote(value).size() != value.size());
    return altered ? '"' + std::string(value) + '"' : std::string(value);
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool IsWritableSection(std::string_view section)
{
    return !section.empty() && !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

bool IsWritableKey(std::string_view key)
{
    return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
           key.front() != '[' && key.front() != ';' && key.front() != '#';
}

} // namespace

std::vector<std::string> IniDocument::Sections() const
{
    std::vector<std::string> sections;
    const std::string_view text = m_text;
    std::size_t pos = FirstLine(text);
    while (pos < text.size()) {
        const std::size_t lineFeed = text.find('\n', pos);
        const std::size_t end = lineFeed == std::string_view::npos ? text.size() : lineFeed;
        const ParsedLine parsed = ParseLine(text.substr(pos, end - pos));
        if (parsed.kind == LineKind::Section) {
            bool known = false;
            for (const std::string& section : sections)
                known = known || SameName(section, parsed.name);
            if (!known)
                sections.emplace_back(parsed.name);
        }
        pos = lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
    }
    return sections;
}

bool IniDocument::Get(std::string_view section, std::string_view key, std::string* value) const
{
    const Location location = FindKey(m_text, Trim(section), Trim(key), true);
    if (!location.keyFound)
        return false;
    value->assign(Unquote(location.value));
    return true;
}

bool IniDocument::Set(std::string_view section, std::string_view key, const char* value)
{
    const std::string_view sectionName = Trim(section);
    const std::string_view keyName = Trim(key);
    if (!IsWritableSection(sectionName) || !IsWritableKey(keyName) || (value && HasLineBreak(value)))
        return false;

    const std::string& text = m_text;
    const Location location = FindKey(text, sectionName, keyName, false);
    const std::string_view lineEnd = LineEnd(text);
    const std::string_view original = text;
    std::string updated;
    if (location.keyFound) {
        const Line& line = location.keyLine;
        if (!value) {
            updated.append(original.substr(0, line.begin)).append(original.substr(line.next));
        } else {
            // The line's own CR, if any, stays with it.
            std::size_t contentEnd = line.end;
            if (contentEnd > line.begin && text[contentEnd - 1] == '\r')
                --contentEnd;
            updated.append(original.substr(0, line.begin))
                .append(location.keyName)
                .append("=")
                .append(Written(value))
                .append(original.substr(contentEnd));
        }
    } else if (!value) {
        return true; // nothing to remove
    } else if (location.sectionFound) {
        const std::size_t at = location.insertAt;
        updated.append(original.substr(0, at));
        if (at > 0 && text[at - 1] != '\n')
            updated.append(lineEnd);
        updated.append(keyName)
            .append("=")
            .append(Written(value))
            .append(lineEnd)
            .append(original.substr(at));
    } else {
        updated = text;
        if (!updated.empty() && updated.back() != '\n')
            updated.append(lineEnd);
        std::string_view body = std::string_view(updated).substr(FirstLine(updated));
        if (body.find_first_not_of(" \t\r\n\v\f") != std::string_view::npos && !EndsWithBlankLine(updated))
            updated.append(lineEnd);
        updated.append("[").append(sectionName).append("]").append(lineEnd);
        updated.append(keyName).append("=").append(Written(value)).append(lineEnd);
    }
    m_text = std::move(updated);
    return true;
}
