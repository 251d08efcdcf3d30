#pragma once
// Automation text is UTF-16; the programs keep their text in UTF-8, which stands in for the
// Windows ANSI code page.

#include <string>
#include <string_view>

// The UTF-8 form of `text`. A surrogate pair becomes one four-byte character; a lone surrogate
// becomes U+FFFD, as the Windows conversion without flags does.
std::string WideToUtf8(std::u16string_view text);

// The UTF-16 form of UTF-8 `text`; each byte that does not belong to a well-formed character
// becomes U+FFFD.
std::u16string Utf8ToWide(std::string_view text);
