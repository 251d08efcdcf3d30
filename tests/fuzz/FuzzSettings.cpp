// The one INI reader and writer (IniDocument: the programs' settings file and profiles.ini), on a
// text and one change to it. A written value reads back unchanged, or the write fails and changes
// nothing; removing a key removes exactly that key; every other line of the text survives, in
// its order; a section read before a change is there after it.

#include "FuzzInput.h"

#include "platform/portable/IniDocument.h"

#include <vector>

namespace {
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t lineFeed = text.find('\n');
        lines.push_back(text.substr(0, lineFeed == std::string_view::npos ? text.size() : lineFeed));
        text.remove_prefix(lineFeed == std::string_view::npos ? text.size() : lineFeed + 1);
    }
    return lines;
}

// Two lines alike, but for a line break that a last line without one may have gained.
bool SameLine(std::string_view a, std::string_view b)
{
    if (a.size() == b.size() + 1 && a.back() == '\r')
        a.remove_suffix(1);
    if (b.size() == a.size() + 1 && b.back() == '\r')
        b.remove_suffix(1);
    return a == b;
}

// `after` is `before` with at most `dropped` lines taken out and `added` put in, all in one place:
// every other line stands as it stood, in its order.
bool ChangedInOnePlace(std::string_view before, std::string_view after, std::size_t dropped,
                       std::size_t added)
{
    const std::vector<std::string_view> old = Lines(before);
    const std::vector<std::string_view> now = Lines(after);
    const std::size_t shorter = std::min(old.size(), now.size());
    std::size_t prefix = 0;
    while (prefix < shorter && SameLine(old[prefix], now[prefix]))
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && SameLine(old[old.size() - 1 - suffix], now[now.size() - 1 - suffix]))
        ++suffix;
    return old.size() - prefix - suffix <= dropped && now.size() - prefix - suffix <= added;
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& n : names)
        if (n == name)
            return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t operation = input.Byte();
    const std::string section = input.Short();
    const std::string key = input.Short();
    std::string value = input.Short();
    value.resize(std::strlen(value.c_str())); // a C string, as the settings functions take it
    const std::string text = input.Rest();

    IniDocument document(text);
    const std::vector<std::string> sectionsBefore = document.Sections();
    std::string oldValue;
    const bool hadKey = document.Get(section, key, &oldValue);
    const bool remove = (operation & 1) != 0;
    const bool written = document.Set(section, key, remove ? nullptr : value.c_str());
    if (!written) {
        FUZZ_CHECK(document.Text() == text);
        return 0;
    }
    std::string readBack;
    if (remove) {
        // The key's first line in the section's first occurrence goes; a later line of the same
        // key may then be the one read.
        FUZZ_CHECK(ChangedInOnePlace(text, document.Text(), hadKey ? 1 : 0, 0));
        FUZZ_CHECK(hadKey || document.Text() == text);
    } else {
        FUZZ_CHECK(document.Get(section, key, &readBack));
        FUZZ_CHECK(readBack == value);
        // A new key line, or a blank line, a section header and the key line at the end.
        FUZZ_CHECK(ChangedInOnePlace(text, document.Text(), hadKey ? 1 : 0, hadKey ? 1 : 3));
    }
    for (const std::string& name : sectionsBefore)
        FUZZ_CHECK(Contains(document.Sections(), name));
    return 0;
}
