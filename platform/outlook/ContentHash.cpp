/*
 * Hashes bytes one at a time and converts the 64-bit result to and from hexadecimal text. Hex
 * gives 16 lowercase digits; FromHex also takes shorter text and capitals.
 */
#include "platform/outlook/ContentHash.h"

std::uint64_t ContentHash::Of(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        // Without the cast, a byte above 127 would be sign-extended where char is signed, and the
        // hash would differ between platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string ContentHash::Hex(std::uint64_t hash)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    // Fills from the right, lowest four bits first: 0x1f becomes fourteen zeros and "1f".
    for (int i = 15; i >= 0; --i, hash >>= 4)
        text[std::size_t(i)] = kDigits[hash & 15];
    return text;
}

bool ContentHash::FromHex(std::string_view text, std::uint64_t* hash)
{
    // A seventeenth digit would shift the first one out of the 64 bits unnoticed.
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
