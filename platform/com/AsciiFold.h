#pragma once
// Automation names (member names, ProgIDs) compare without regard to case. They are ASCII, so
// only A-Z fold; any other character compares as it is.

#include <string>
#include <string_view>

inline std::u16string FoldAscii(std::u16string_view text)
{
    std::u16string folded(text);
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return folded;
}
