#pragma once
// A 64-bit hash of bytes, eight at a time. It identifies an item's stored text (to notice that it
// changed since it was read) and a whole file's content in the deletion journal; it is written
// to disk, so it is defined here rather than taken from std::hash, which may differ between builds.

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
    // A hash as the journals write it: all 16 hex digits, so that one a crash cut short is no hash.
    static bool FromFullHex(std::string_view text, std::uint64_t* hash)
    {
        return text.size() == 16 && FromHex(text, hash);
    }
};
