#pragma once
// Copying UTF-8 text into fixed-size buffers. A cut never splits a character: it moves back to the
// end of the last whole character.

#include <cstddef>

// Number of bytes of `text` (NUL-terminated) to keep so that at most `maxBytes` bytes remain and
// no multi-byte character is split.
std::size_t Utf8CutLength(const char* text, std::size_t maxBytes);

// Copies at most `maxChars` bytes of `src` into `dst` and terminates it; `dst` must hold
// maxChars + 1 bytes. A null `src` copies the empty text.
void CopyText(char* dst, const char* src, std::size_t maxChars);
