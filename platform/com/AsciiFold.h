#pragma once
// Automation names (member names, ProgIDs) compare without regard to case. They are ASCII, so
// only A-Z fold; any other character compares as it is.

#include "platform/portable/OleText.h"

#include <cstddef>
#include <string>
#include <string_view>

inline OLECHAR FoldAscii(OLECHAR c) { return c >= OLECHAR('A') && c <= OLECHAR('Z') ? static_cast<OLECHAR>(c - OLECHAR('A') + OLECHAR('a')) : c; }

inline OleString FoldAscii(OleStringView text)
{
    OleString folded(text);
    for (OLECHAR& c : folded)
        c = FoldAscii(c);
    return folded;
}

// Hash and equality of names without regard to case, for maps looked up with any string view
// without first making a folded copy.
struct FoldedNameHash
{
    using is_transparent = void;
    std::size_t operator()(OleStringView text) const
    {
        std::size_t hash = 14695981039346656037ull;
        for (OLECHAR c : text)
            hash = (hash ^ FoldAscii(c)) * 1099511628211ull;
        return hash;
    }
};

struct FoldedNameEqual
{
    using is_transparent = void;
    bool operator()(OleStringView a, OleStringView b) const
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (FoldAscii(a[i]) != FoldAscii(b[i]))
                return false;
        return true;
    }
};
