/*
 * Turns bytes into a 64-bit hash and converts hashes to and from hexadecimal text. Of mixes in
 * whole 8-byte words, then the 1 to 7 bytes left over, and finishes with HashAvalanche. Hashes are
 * stored in journals and compared later, so changing a constant or a step here makes the stored
 * ones mismatch.
 */
#include "platform/outlook/base/ContentHash.h"

#include "platform/portable/HashAvalanche.h"

#include <bit>
#include <cstring>

namespace {
// Little-endian words, so that a journal means the same on every machine.
std::uint64_t Word(const char* bytes, std::size_t count)
{
    std::uint64_t word = 0;
    if (count == 8 && std::endian::native == std::endian::little) {
        std::memcpy(&word, bytes, 8);
        return word;
    }
    for (std::size_t i = 0; i < count; ++i)
        word |= std::uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return word;
}
} // namespace

std::uint64_t ContentHash::Of(std::string_view bytes)
{
    // The length goes into the start value because a short tail is filled up with zero bits: the
    // text "a" and the text "a" plus a zero byte give the same word and differ only by their
    // length.
    std::uint64_t hash = 0x9e3779b97f4a7c15ull ^ (bytes.size() * 0x100000001b3ull);
    std::size_t position = 0;
    for (; position + 8 <= bytes.size(); position += 8) {
        hash = (hash ^ Word(bytes.data() + position, 8)) * 0x100000001b3ull;
        hash ^= hash >> 29;
    }
    if (position < bytes.size())
        hash = (hash ^ Word(bytes.data() + position, bytes.size() - position)) * 0x100000001b3ull;
    return HashAvalanche(hash);
}

std::string ContentHash::Hex(std::uint64_t hash)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        text[std::size_t(i)] = kDigits[hash & 15];
    return text;
}

bool ContentHash::FromHex(std::string_view text, std::uint64_t* hash)
{
    // Fewer than 16 digits count as the low end of the number: "1f" gives 31.
    if (text.empty() || text.size() > 16)
        return false;
    std::uint64_t value = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value << 4 | std::uint64_t(digit);
    }
    *hash = value;
    return true;
}
