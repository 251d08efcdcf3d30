#include "common/misc/TextCut.h"

#include <cstring>

namespace {
bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the UTF-8 sequence that a lead byte announces; 1 for anything that is not a lead byte,
// so stray bytes of invalid text are treated as single characters.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}
} // namespace

std::size_t Utf8CutLength(const char* text, std::size_t maxBytes)
{
    if (!text)
        return 0;
    std::size_t length = strnlen(text, maxBytes + 1);
    if (length <= maxBytes)
        return length;
    // Step back over the continuation bytes of the character that straddles the limit.
    std::size_t cut = maxBytes;
    std::size_t start = cut;
    while (start > 0 && IsContinuationByte(static_cast<unsigned char>(text[start])))
        --start;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (!IsContinuationByte(bytes[start]) && start + SequenceLength(bytes[start]) > cut)
        return start;
    return cut;
}

void CopyText(char* dst, const char* src, std::size_t maxChars)
{
    std::size_t length = Utf8CutLength(src, maxChars);
    if (length)
        std::memcpy(dst, src, length);
    dst[length] = '\0';
}
