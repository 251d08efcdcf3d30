#pragma once
// ASCII text rules for what the stand-in reads from files and servers: property and parameter
// names, keywords, journal words. Only A-Z fold to a-z; every other byte compares as it is, so
// that no byte of a hostile input can be taken for another. Every function takes any bytes.

#include <string_view>

namespace AsciiText {

constexpr char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// Whether `part` stands anywhere in `text`; an empty `part` stands everywhere.
constexpr bool ContainsNoCase(std::string_view text, std::string_view part)
{
    if (part.empty())
        return true;
    const char first = Lower(part[0]);
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (Lower(text[i]) == first && EqualNoCase(text.substr(i, part.size()), part))
            return true;
    return false;
}

// `text` without the blanks (spaces, tabs) around it.
constexpr std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A parameter value as it is meant: without the blanks around it and without the double quotes
// that enclose it whole ("Canberra, Melbourne, Sydney" gives the name inside).
constexpr std::string_view Unquote(std::string_view value)
{
    value = Trim(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

// The length of the line break that starts with the CR at `at`: CR LF, CR alone (old Mac
// programs), or CR CR LF, which iOS exports end every line with and which is one line break,
// not a line and an empty one, so that cutting an item out takes its whole break along.
constexpr std::size_t LineBreakAt(std::string_view text, std::size_t at)
{
    if (at + 1 < text.size() && text[at + 1] == '\n')
        return 2;
    if (at + 2 < text.size() && text[at + 1] == '\r' && text[at + 2] == '\n')
        return 3;
    return 1;
}

} // namespace AsciiText
