#pragma once
// Automation names (member names, ProgIDs) compare without regard to case. They are ASCII, so
// only A-Z fold; any other character compares as it is.

#include <cstddef>
#include <string>
#include <string_view>

inline char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

inline std::u16string FoldAscii(std::u16string_view text)
{
    std::u16string folded(text);
    for (char16_t& c : folded)
        c = FoldAscii(c);
    return folded;
}

// Hash and equality of names without regard to case, for maps looked up with any string view
// without first making a folded copy.
struct FoldedNameHash
{
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const
    {
        std::size_t hash = 14695981039346656037ull;
        for (char16_t c : text)
            hash = (hash ^ FoldAscii(c)) * 1099511628211ull;
        return hash;
    }
};

struct FoldedNameEqual
{
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (FoldAscii(a[i]) != FoldAscii(b[i]))
                return false;
        return true;
    }
};
