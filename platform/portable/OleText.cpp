/*
 * Converts text between UTF-16 and UTF-8, through the system's calls on Windows and by hand
 * elsewhere. The hand-written path takes one code point at a time: surrogate pairs are joined and
 * then encoded, or bytes are decoded, checked and split into pairs where needed. Malformed input
 * does not stop a conversion; it is replaced and the loop goes on. No state is kept between calls,
 * so text cut inside a character must be joined before it is converted.
 */
#include "platform/portable/OleText.h"

#ifdef _WIN32

// The system's own conversion, without flags: a lone surrogate or a malformed byte becomes U+FFFD.
std::string WideToUtf8(OleStringView text)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    // With no output buffer this call only returns the size needed. The length is explicit, so
    // embedded nulls are converted and no terminator is counted.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(bytes > 0 ? static_cast<std::size_t>(bytes) : 0, '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), bytes, nullptr, nullptr);
    return out;
}

OleString Utf8ToWide(std::string_view text)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    OleString out(units > 0 ? static_cast<std::size_t>(units) : 0, L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), units);
    return out;
}

#else

namespace {
bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Expects a code point that is not a surrogate; the caller replaces those first. U+20AC takes the
// three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
} // namespace

std::string WideToUtf8(OleStringView text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

namespace {
// The character starting at text[i] and its length in bytes; 0 as length for a malformed one.
char32_t DecodeUtf8(std::string_view text, std::size_t i, std::size_t* length)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    std::size_t need;
    char32_t c;
    char32_t smallest;
    if (lead < 0x80) {
        *length = 1;
        return lead;
    }
    // C0 and C1 could only start over-long forms, and leads above F4 only values past U+10FFFF, so
    // both fall through to malformed, as does a stray continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1, c = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2, c = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3, c = lead & 0x07, smallest = 0x10000;
    } else {
        *length = 0;
        return 0;
    }
    // The last continuation byte sits at i + need, so that index must lie inside the text before
    // the loop reads it.
    if (i + need >= text.size()) {
        *length = 0;
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            *length = 0;
            return 0;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // Over-long forms, surrogates and values beyond U+10FFFF are not characters.
    if (c < smallest || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        *length = 0;
        return 0;
    }
    *length = need + 1;
    return c;
}
} // namespace

OleString Utf8ToWide(std::string_view text)
{
    OleString out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        char32_t c = DecodeUtf8(text, i, &length);
        if (length == 0) {
            out += u'\uFFFD';
            // Only the lead is skipped, so a valid character right after a broken one survives: E2
            // 82 41 gives U+FFFD, U+FFFD, "A".
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give D83D
            // DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += length;
    }
    return out;
}

#endif
