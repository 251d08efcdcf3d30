#pragma once
// Reading the stand-in's journals: a first line that names the journal's format, then one entry a
// line, its words separated by spaces. A last line without its line break was cut short by a
// crash while it was written: it is no entry. What the words mean is each journal's own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JournalLines
{
public:
    explicit JournalLines(std::string_view text) : m_text(text) {}

    // Whether the first line is `magic`; reading goes on after it. Call once, first.
    bool Opens(std::string_view magic);
    // The next whole line and its words; false at the end, or at a line cut short.
    bool Next(std::string_view* line, std::vector<std::string_view>* words);

    // The words of `line`, split at spaces; runs of spaces make no empty words.
    static std::vector<std::string_view> Words(std::string_view line);
    // A decimal number of 1 to `maxDigits` digits and nothing else.
    static bool ToNumber(std::string_view text, std::int64_t* value, std::size_t maxDigits = 18);
    // Bytes as one word of a line: bytes that would end the word or the line (controls, blanks,
    // DEL), and "%", as %XX. Decoding fails on a broken escape and on an empty word.
    static std::string Encoded(std::string_view bytes);
    static bool Decoded(std::string_view word, std::string* bytes);

private:
    std::string_view m_text;
    std::size_t m_position = 0;
};
