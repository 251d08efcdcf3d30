#pragma once
// A 64-bit FNV-1a hash of bytes. It identifies an item's stored text (to notice that it changed
// since it was read) and a whole file's content in the deletion journal; it is written to disk, so
// it must be the same in every build, which std::hash does not promise.

#include <cstdint>
#include <string>
#include <string_view>

class ContentHash
{
public:
    static std::uint64_t Of(std::string_view bytes);
    static std::string Hex(std::uint64_t hash);
    // False when the text is not 1 to 16 hex digits.
    static bool FromHex(std::string_view text, std::uint64_t* hash);
};
